/*
 * Builds the report text first, then chooses between a message box and stderr, catching what
 * either step throws because the function is noexcept.
 */
#include "LastResortReport.h"

#include <cstdio>
#include <string>

#include <QApplication>

#include "FailureBox.h"
#include "FailureReport.h"

void ShowLastResortReport(const std::exception_ptr& failure) noexcept {
  std::string text;
  try {
    text = LastResortReportOf(failure);
  } catch (...) {
    text = "Exception in module vuzurivov.";
  }
  // A plain QCoreApplication fails this cast too, since a box needs widgets.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
    std::fprintf(stderr, "Application Error: %s\n", text.c_str());
    return;
  }
  try {
    RunFailureBox(QStringLiteral("Application Error"), QString::fromStdString(text), false);
  } catch (...) {
    std::fprintf(stderr, "Application Error: %s\n", text.c_str());
  }
}
