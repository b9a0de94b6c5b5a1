// The terminal's conventions: --help and --version.
#include "TerminalRequest.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

TEST(TerminalRequestOf, TheFirstOfHelpAndVersionAnywhereAfterTheProgram) {
  const struct {
    std::vector<const char*> argv;
    TerminalRequest request;
  } cases[] = {
      {{"vuzurivov"}, TerminalRequest::None},
      {{"vuzurivov", "--help"}, TerminalRequest::Help},
      {{"vuzurivov", "-h"}, TerminalRequest::Help},
      {{"vuzurivov", "--version"}, TerminalRequest::Version},
      {{"vuzurivov", "-platform", "xcb", "--version", "--help"}, TerminalRequest::Version},
      {{"vuzurivov", "-h", "--version"}, TerminalRequest::Help},
      // The program's own name is no option; look-alikes and Qt's options are none of these.
      {{"--help"}, TerminalRequest::None},
      {{"vuzurivov", "-help", "--helpme", "-version", "-v", "--show-command=3"},
       TerminalRequest::None},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TerminalRequestOf(static_cast<int>(c.argv.size()), c.argv.data()), c.request)
        << testing::PrintToString(c.argv);
  }
}

TEST(TerminalTexts, UsageNamesTheOptionsAndVersionIsOneLine) {
  const std::string usage = UsageText();
  EXPECT_EQ(usage.rfind("Usage: vuzurivov ", 0), 0u) << usage;
  for (const char* part :
       {"--show-command=N", "-h, --help", "--version", "vuzurivov(1)", "-platform"}) {
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  }
  std::size_t start = 0;
  for (std::size_t end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_LE(end - start, 80u) << usage.substr(start, end - start);
  }
  EXPECT_EQ(start, usage.size());  // every line ends in a line break
  EXPECT_EQ(VersionText(), "vuzurivov " VUZ_PROJECT_VERSION "\n");
}

// The exit code and the line on standard error of --help and --version, by where standard
// output goes: a short text and one longer than the stream's buffer, to a device that takes
// everything, to a full one, and to a descriptor that was closed (`>&-`).
TEST(WriteTerminalText, AWriteErrorIsSaidOnStandardErrorWithExitCodeOne) {
  enum class Out { Null, Full, Closed };
  const struct {
    Out out;
    std::size_t size;
    int code;
    std::string errors;
  } cases[] = {
      {Out::Null, 20, 0, ""},
      {Out::Null, 100000, 0, ""},
      {Out::Full, 20, 1, "vuzurivov: write error: No space left on device\n"},
      {Out::Full, 100000, 1, "vuzurivov: write error: No space left on device\n"},
      {Out::Closed, 20, 1, "vuzurivov: write error: Bad file descriptor\n"},
      {Out::Closed, 100000, 1, "vuzurivov: write error: Bad file descriptor\n"},
  };
  for (const auto& c : cases) {
    // Captured first: the capture opens a file, which would take the number of a closed one.
    testing::internal::CaptureStderr();
    const int fd = open(c.out == Out::Full ? "/dev/full" : "/dev/null", O_WRONLY);
    std::FILE* out = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (out == nullptr) {
      testing::internal::GetCapturedStderr();
      FAIL() << "cannot open the stream";
    }
    if (c.out == Out::Closed) close(fd);
    const int code = WriteTerminalText(std::string(c.size, 'x'), out);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, c.code) << static_cast<int>(c.out) << " " << c.size;
    EXPECT_EQ(errors, c.errors) << static_cast<int>(c.out) << " " << c.size;
    std::fclose(out);
  }
}

}  // namespace
