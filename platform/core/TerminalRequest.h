// The terminal's conventions.
//
// `--help` (or `-h`) and `--version` are answered on standard output before anything of the
// toolkit starts, so they need no display. Any other argument goes on as before.
#pragma once

#include <string>

enum class TerminalRequest { None, Help, Version };

// The first of --help, -h and --version among argv[1..argc-1]; None when there is none.
TerminalRequest TerminalRequestOf(int argc, const char* const* argv);

// What --help prints: the usage, the program's own options, and where the toolkit's are told.
std::string UsageText();

// What --version prints: "vuzurivov " and the version, one line.
std::string VersionText();
