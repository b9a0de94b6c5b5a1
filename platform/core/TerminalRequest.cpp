/*
 * Finds in argv the options that are answered with plain text, builds those texts, and writes text
 * with a check for failure. The functions share no state, and argv is only read.
 */
#include "TerminalRequest.h"

#include <cerrno>
#include <cstring>
#include <string_view>

TerminalRequest TerminalRequestOf(int argc, const char* const* argv) {
  // Whole arguments are compared and the first match wins: "--version --help" gives Version,
  // "--help=x" gives None.
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") return TerminalRequest::Help;
    if (argument == "--version") return TerminalRequest::Version;
  }
  return TerminalRequest::None;
}

std::string UsageText() {
  return "Usage: vuzurivov [--show-command=N] [TOOLKIT-OPTION]...\n"
         "Opens a window that works out the current through two resistors in series or in\n"
         "parallel.\n"
         "\n"
         "  --show-command=N  how to show the window: 3 maximised, 7 minimised without\n"
         "                    taking the focus, any other number normally\n"
         "  -h, --help        print this help and exit\n"
         "      --version     print the name and version and exit\n"
         "\n"
         "The Qt toolkit's own options (-platform NAME, -display DISPLAY, -style NAME,\n"
         "...) are passed on to it: the manual page vuzurivov(1) lists the common ones,\n"
         "and Qt's documentation of QGuiApplication and QApplication tells them all.\n";
}

// VUZ_VERSION must be a string literal, since it is joined to its neighbours at compile time.
std::string VersionText() { return "vuzurivov " VUZ_VERSION "\n"; }

int WriteTerminalText(std::string_view text, std::FILE* out) {
  // Cleared so that an older error is not reported as this one.
  errno = 0;
  std::fwrite(text.data(), 1, text.size(), out);
  const int write_error = errno;
  // ferror also catches a failed fwrite that left fflush nothing to do.
  if (std::fflush(out) == 0 && !std::ferror(out)) return 0;
  const int error = errno != 0 ? errno : write_error;
  std::fprintf(stderr, "vuzurivov: write error%s%s\n", error != 0 ? ": " : "",
               error != 0 ? std::strerror(error) : "");
  std::fflush(stderr);
  return 1;
}
