// The last-resort report: what is shown of a failure that no handler reports, or that is no
// failure of the platform's classes.
#pragma once

#include <exception>

// Shows the report of `failure`: a failure box without owner, caption "Application Error",
// with the text LastResortReportOf(failure). Without a Qt application the text goes to stderr.
void ShowLastResortReport(const std::exception_ptr& failure) noexcept;
