// The program file: what the title and the last-resort report name the program by.
#pragma once

#include <string>

// The path /proc/self/exe resolves to; empty when it cannot be read.
std::string ProgramFilePath();
