// The start request: the option read out of the command line, and what it does to the window.
#include "StartRequest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs a table of command lines through TakeStartRequest and checks the returned number together
// with what is left in the argument array. Each row pairs the arguments with the expected number
// and the expected remainder, and the parameterized body rebuilds a writable argv from them. A
// separate test then covers the next step, where StartWindowStateOf turns such a number into a
// window state.
struct StartCase {
  std::vector<std::string> arguments;  // after the program's name
  // 10 when the option is absent or its value is rejected; the rows accept 0 and 11 and reject -1
  // and 12.
  int show_command;
  std::vector<std::string> left;  // what the toolkit gets after the program's name
};

class TakeStartRequestTest : public testing::TestWithParam<StartCase> {};

TEST_P(TakeStartRequestTest, ReadsAndRemovesTheOption) {
  std::vector<std::string> strings{"vuzurivov"};
  strings.insert(strings.end(), GetParam().arguments.begin(), GetParam().arguments.end());
  // These pointers lead into the buffers of `strings`, so that vector must not grow or change from
  // here on.
  std::vector<char*> argv;
  for (auto& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  // Counts the program's name but not the closing null. The call lowers it as it removes
  // arguments: {"--show-command", "7"} starts at 3 and ends at 1.
  int argc = static_cast<int>(strings.size());

  EXPECT_EQ(TakeStartRequest(argc, argv.data()), GetParam().show_command);

  std::vector<std::string> left;
  for (int i = 1; i < argc; ++i) left.emplace_back(argv[i]);
  EXPECT_EQ(std::string(argv[0]), "vuzurivov");
  EXPECT_EQ(left, GetParam().left);
  // The null has to move down with the arguments, so that argv still ends at the new argc.
  EXPECT_EQ(argv[argc], nullptr);
}

// The last occurrence decides even when it is malformed: 3 followed by junk gives 10, not 3, and
// both are removed.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, TakeStartRequestTest,
    testing::Values(
        StartCase{{}, 10, {}}, StartCase{{"-platform", "xcb"}, 10, {"-platform", "xcb"}},
        StartCase{{"--show-command=3"}, 3, {}}, StartCase{{"--show-command", "7"}, 7, {}},
        StartCase{{"-show-command=7"}, 7, {}},
        StartCase{{"-show-command", "3", "-platform", "xcb"}, 3, {"-platform", "xcb"}},
        StartCase{{"-platform", "xcb", "--show-command=3", "-name", "x"},
                  3,
                  {"-platform", "xcb", "-name", "x"}},
        StartCase{{"--show-command=3", "--show-command=7"}, 7, {}},
        StartCase{{"--show-command=3", "--show-command=junk"}, 10, {}},
        // Missing values: at the end, or followed by the next option (which survives).
        StartCase{{"--show-command"}, 10, {}},
        StartCase{{"--show-command", "-platform", "xcb"}, 10, {"-platform", "xcb"}},
        StartCase{{"--show-command="}, 10, {}},
        // Malformed and out-of-range values.
        StartCase{{"--show-command=3x"}, 10, {}}, StartCase{{"--show-command=+3"}, 10, {}},
        StartCase{{"--show-command= 3"}, 10, {}}, StartCase{{"--show-command=0x3"}, 10, {}},
        StartCase{{"--show-command=-1"}, 10, {}}, StartCase{{"--show-command=12"}, 10, {}},
        StartCase{{"--show-command=99999999999999999999"}, 10, {}},
        StartCase{{"--show-command=11"}, 11, {}}, StartCase{{"--show-command=0"}, 0, {}},
        // Other options that merely look alike stay.
        StartCase{
            {"--show-commands=3", "show-command=3"}, 10, {"--show-commands=3", "show-command=3"}},
        StartCase{{"---show-command=3"}, 10, {"---show-command=3"}}));

TEST(StartWindowStateOf, OnlyThreeAndSevenHaveAnEffect) {
  EXPECT_EQ(StartWindowStateOf(3), StartWindowState::Maximized);
  EXPECT_EQ(StartWindowStateOf(7), StartWindowState::MinimizedWithoutActivation);
  // The rest of the accepted range, including the default of 10.
  for (const int other : {0, 1, 2, 4, 5, 6, 8, 9, 10, 11}) {
    EXPECT_EQ(StartWindowStateOf(other), StartWindowState::Normal) << other;
  }
}

}  // namespace
