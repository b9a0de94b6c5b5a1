// The terminal's conventions: --help and --version.
#include "TerminalRequest.h"

#include <gtest/gtest.h>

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
      {{"vuzurivov", "-help", "--helpme", "-version", "-v", "--show-command=3"}, TerminalRequest::None},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TerminalRequestOf(static_cast<int>(c.argv.size()), c.argv.data()), c.request)
        << testing::PrintToString(c.argv);
  }
}

TEST(TerminalTexts, UsageNamesTheOptionsAndVersionIsOneLine) {
  const std::string usage = UsageText();
  EXPECT_EQ(usage.rfind("Usage: vuzurivov ", 0), 0u) << usage;
  for (const char* part : {"--show-command=N", "-h, --help", "--version", "vuzurivov(1)", "-platform"}) {
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  }
  std::size_t start = 0;
  for (std::size_t end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_LE(end - start, 80u) << usage.substr(start, end - start);
  }
  EXPECT_EQ(start, usage.size());  // every line ends in a line break
  EXPECT_EQ(VersionText(), "vuzurivov " VUZ_PROJECT_VERSION "\n");
}

}  // namespace
