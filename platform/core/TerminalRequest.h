// The terminal's conventions.
//
// `--help` (or `-h`) and `--version` are answered on standard output before anything of the
// toolkit starts, so they need no display. Any other argument goes on as before.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

enum class TerminalRequest { None, Help, Version };

// The first of --help, -h and --version among argv[1..argc-1]; None when there is none.
TerminalRequest TerminalRequestOf(int argc, const char* const* argv);

// What --help prints: the usage, the program's own options, and where the toolkit's are told.
std::string UsageText();

// What --version prints: "vuzurivov " and the version, one line.
std::string VersionText();

// Writes `text` to `out` and flushes it. When that fails (a full disk, a closed standard
// output), says so on standard error as the GNU tools do, "vuzurivov: write error: No space
// left on device", and returns 1; else returns 0. The exit code of --help and --version.
int WriteTerminalText(std::string_view text, std::FILE* out);
