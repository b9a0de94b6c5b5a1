// The toolkit-free parts of the application shell: failure texts, where a failure comes from,
// the start request, and the choice of the number locale.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "DesktopSettings.h"
#include "FailureReport.h"
#include "NumberSettings.h"
#include "ProgramFile.h"
#include "StartRequest.h"
#include "SysUtils.h"
#include "TerminalRequest.h"

namespace {

// ---------------------------------------------------------------------------------------------
// The error box's "." rule.

struct PeriodCase {
  // Both strings are byte sequences in UTF-8. The expected text is the message itself or the
  // message with one period added.
  const char* message;
  const char* text;
};

class ErrorBoxTextTest : public testing::TestWithParam<PeriodCase> {};

// The last byte alone decides. A value above 0x2E, the code of ".", gets a period; a value at or
// below it leaves the text as it is. "Why?" ends in 0x3F and becomes "Why?.", while "Stop!" ends
// in 0x21 and stays.
TEST_P(ErrorBoxTextTest, AppendsPeriodAfterCodesAbovePeriod) {
  EXPECT_EQ(ErrorBoxText(GetParam().message), GetParam().text);
}

// The last byte of a multi-byte UTF-8 character lies in 0x80 to 0xBF, so the comparison has to be
// unsigned. As a signed char it would be negative, count as below ".", and the Cyrillic, euro and
// emoji cases would lose their period. The empty message has no last byte and must come back
// empty.
INSTANTIATE_TEST_SUITE_P(
    Endings, ErrorBoxTextTest,
    testing::Values(PeriodCase{"Done.", "Done."}, PeriodCase{"Why?", "Why?."},
                    PeriodCase{"(see above)", "(see above)"}, PeriodCase{"Stop!", "Stop!"},
                    PeriodCase{"trailing ", "trailing "}, PeriodCase{"'abc'", "'abc'"},
                    PeriodCase{"\"abc\"", "\"abc\""},
                    PeriodCase{"'1x' is not a valid floating point value",
                               "'1x' is not a valid floating point value."},
                    PeriodCase{"code 42", "code 42."}, PeriodCase{"Reason:", "Reason:."},
                    // Just below and just above "." (0x2E).
                    PeriodCase{"a,", "a,"}, PeriodCase{"a-", "a-"}, PeriodCase{"a/", "a/."},
                    // Cyrillic, two bytes each in UTF-8 (lead bytes 0xD0 / 0xD1).
                    PeriodCase{"нужно ввести величину", "нужно ввести величину."},
                    PeriodCase{"Деление на ноль", "Деление на ноль."},
                    PeriodCase{"Ошибка!", "Ошибка!"},
                    // Three- and four-byte characters.
                    PeriodCase{"10 €", "10 €."}, PeriodCase{"ok 🙂", "ok 🙂."},
                    PeriodCase{"", ""}));

// This rule is simpler than the error box's: whatever the last character is, a period follows
// unless it is one already. "Stop!" therefore gains a period here, though ErrorBoxText leaves it
// alone. Empty text stays empty in both.
TEST(LastResortMessageText, AppendsPeriodUnlessThereIsOne) {
  EXPECT_EQ(LastResortMessageText("Floating point overflow"), "Floating point overflow.");
  EXPECT_EQ(LastResortMessageText("Already ends."), "Already ends.");
  EXPECT_EQ(LastResortMessageText("Stop!"), "Stop!.");  // only "." counts here
  EXPECT_EQ(LastResortMessageText("Деление на ноль"), "Деление на ноль.");
  EXPECT_EQ(LastResortMessageText(""), "");
}

// The offset is printed in upper-case hexadecimal, padded with zeros to eight digits, so 0x1A2F0
// appears as 0001A2F0. The message on the second line follows the period rule of
// LastResortMessageText.
TEST(LastResortReportText, NamesClassModuleAndOffset) {
  EXPECT_EQ(LastResortReportText("EConvertError", "vuzurivov", 0x1A2F0,
                                 "'x' is not a valid floating point value"),
            "Exception EConvertError in module vuzurivov at 0001A2F0.\n"
            "'x' is not a valid floating point value.");
  // A message that already ends in a period doesn't get a second one, and offset zero still fills
  // eight digits.
  EXPECT_EQ(LastResortReportText("EZeroDivide", "libvuz.so", 0, "Floating point division by zero."),
            "Exception EZeroDivide in module libvuz.so at 00000000.\n"
            "Floating point division by zero.");
  // Eight digits are a minimum width: 0xABCDEF012 needs nine and must not be cut to 32 bits. With
  // an empty message the report ends right after the line break, without a lone period.
  EXPECT_EQ(LastResortReportText("std::bad_alloc", "vuzurivov", 0xABCDEF012ull, ""),
            "Exception std::bad_alloc in module vuzurivov at ABCDEF012.\n");
}

// ---------------------------------------------------------------------------------------------
// Where a failure comes from.

class EOwnAbort : public EAbort {
 public:
  using EAbort::EAbort;
  // The name differs from EAbort's, so the test below can tell recognition by base class from
  // recognition by name.
  const char* ClassName() const override { return "EOwnAbort"; }
};

// Throws by the static type E, so a derived class such as EOwnAbort is not sliced and a plain int
// works as well. The returned pointer keeps the exception object alive after the handler has
// ended, which lets DescribeFailure examine it later.
template <class E>
std::exception_ptr Captured(E failure) {
  try {
    throw failure;
  } catch (...) {
    return std::current_exception();
  }
}

// The four captured failures go from the most to the least informative: one of the Exception
// family, the aborts, a standard exception, and a value that is no exception class.
TEST(DescribeFailure, TellsClassMessageAndKind) {
  const auto convert = DescribeFailure(Captured(EConvertError("'x' is not a valid floating point value")));
  EXPECT_EQ(convert.class_name, "EConvertError");
  EXPECT_EQ(convert.message, "'x' is not a valid floating point value");
  EXPECT_TRUE(convert.is_exception);
  EXPECT_FALSE(convert.is_abort);

  // An abort is recognised by its type even when its message is empty, and a class derived from
  // EAbort counts too while keeping its own name.
  EXPECT_TRUE(DescribeFailure(Captured(EAbort(""))).is_abort);
  const auto own = DescribeFailure(Captured(EOwnAbort("quiet")));
  EXPECT_TRUE(own.is_abort);
  EXPECT_EQ(own.class_name, "EOwnAbort");

  // A standard exception supplies a readable class name and its what() text, but is_exception
  // stays false because it doesn't belong to the Exception family.
  const auto standard = DescribeFailure(Captured(std::runtime_error("disk on fire")));
  EXPECT_EQ(standard.class_name, "std::runtime_error");
  EXPECT_EQ(standard.message, "disk on fire");
  EXPECT_FALSE(standard.is_exception);

  // A thrown int has a type name and nothing else, so the message is empty and the raise address
  // null.
  const auto other = DescribeFailure(Captured(42));
  EXPECT_EQ(other.class_name, "int");
  EXPECT_EQ(other.message, "");
  EXPECT_FALSE(other.is_exception);
  EXPECT_EQ(other.raise_address, nullptr);
}

// Taken from the running program, so the expectations hold whatever the test executable is called.
std::string ProgramFileName() { return std::filesystem::path(ProgramFilePath()).filename(); }

// Offset of `function` in its module.
std::uintptr_t OffsetOf(const void* function) {
  // dladdr returns zero on failure. Subtracting the module's load base gives a number that doesn't
  // depend on where the loader placed the module, the same kind of value as FailureOrigin's
  // offset.
  Dl_info info{};
  EXPECT_NE(dladdr(function, &info), 0);
  return reinterpret_cast<std::uintptr_t>(function) - reinterpret_cast<std::uintptr_t>(info.dli_fbase);
}

// Inlined into the test body, the raise would lie in the test function, and comparing its offset
// with the start of RaiseHere would mean nothing.
[[gnu::noinline]] void RaiseHere() { Raise(EOverflow("Floating point overflow")); }

// A raise site lies inside the raising function: well past its start, short of a page.
void ExpectInside(std::uintptr_t offset, std::uintptr_t function_offset) {
  // Both bounds are exclusive: for a function at offset 0x5000, offsets 0x5001 to 0x5FFF pass.
  EXPECT_GT(offset, function_offset);
  EXPECT_LT(offset, function_offset + 4096);  // sanitizer builds make functions large
}

// Checks the origin twice, first directly from the raise address and then through the finished
// report.
TEST(FailureOrigin, NamesTheProgramAndTheOffsetOfTheRaise) {
  std::exception_ptr failure;
  try {
    RaiseHere();
  } catch (const Exception& e) {
    // std::current_exception yields the exception only while it is being handled, so it is stored
    // here for the report made after the handler.
    failure = std::current_exception();
    const FailureOrigin origin = FailureOriginOf(e.RaiseAddress());
    EXPECT_EQ(origin.module, ProgramFileName());
    ExpectInside(origin.offset, OffsetOf(reinterpret_cast<const void*>(&RaiseHere)));
  }
  // Also catches the case where RaiseHere returns without throwing: the handler is then skipped
  // and the pointer is still null.
  ASSERT_TRUE(failure);
  const std::string report = LastResortReportOf(failure);
  // Only the two ends of the report are compared, because the hexadecimal digits between them
  // change with each build's code layout.
  EXPECT_TRUE(report.starts_with("Exception EOverflow in module " + ProgramFileName() + " at "))
      << report;
  EXPECT_TRUE(report.ends_with(".\nFloating point overflow.")) << report;
}

// Repeats the origin check with code loaded at run time, where the name and load base must be
// those of the shared object and not of the program that calls it.
TEST(FailureOrigin, NamesTheSharedObjectThatRaised) {
  // RTLD_NOW resolves the module's symbols at once, so an unresolved one fails here with a dlerror
  // text and not in the middle of the raise.
  void* module = dlopen(VUZ_RAISE_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto* raise = reinterpret_cast<void (*)()>(dlsym(module, "RaiseFromModule"));
  ASSERT_NE(raise, nullptr);
  // The expectations sit inside the handler, so without this flag a module that never throws would
  // pass unnoticed.
  bool caught = false;
  try {
    raise();
  } catch (const Exception& e) {
    caught = true;
    const FailureOrigin origin = FailureOriginOf(e.RaiseAddress());
    EXPECT_EQ(origin.module, VUZ_RAISE_MODULE_NAME);
    ExpectInside(origin.offset, OffsetOf(reinterpret_cast<const void*>(raise)));
    // A 64-bit offset needs at most 16 digits and the terminator, so 32 characters are ample. The
    // format repeats the report's own: upper case, at least eight digits.
    char hex[32];
    std::snprintf(hex, sizeof hex, "%08llX", static_cast<unsigned long long>(origin.offset));
    EXPECT_EQ(LastResortReportOf(std::current_exception()),
              std::string("Exception EConvertError in module ") + VUZ_RAISE_MODULE_NAME + " at " +
                  hex + ".\n'x' is not a valid floating point value.");
  }
  EXPECT_TRUE(caught);
  // The module is unloaded only after the handler has ended and the exception is destroyed, since
  // its type information or code may lie in the module.
  dlclose(module);
}

// When no module can be found for an address, the report still has to name something, so it falls
// back to the program with offset zero. Null and a stack address both take this path.
TEST(FailureOrigin, WithoutRaiseAddressNamesTheProgram) {
  const FailureOrigin none = FailureOriginOf(nullptr);
  EXPECT_EQ(none.module, ProgramFileName());
  EXPECT_EQ(none.offset, 0u);
  int on_the_stack = 0;  // in no module
  const FailureOrigin stack = FailureOriginOf(&on_the_stack);
  EXPECT_EQ(stack.module, ProgramFileName());
  EXPECT_EQ(stack.offset, 0u);
  // A standard exception carries no raise address, so the whole report shows the fallback: the
  // program's name, eight zeros, and "x" with its period added.
  EXPECT_EQ(LastResortReportOf(Captured(std::runtime_error("x"))),
            "Exception std::runtime_error in module " + ProgramFileName() + " at 00000000.\nx.");
}

// ---------------------------------------------------------------------------------------------
// The start request.

struct StartCase {
  std::vector<std::string> arguments;  // after the program's name
  // 10 is the result both for an absent option and for a rejected value.
  int show_command;
  std::vector<std::string> left;       // what the toolkit gets after the program's name
};

class TakeStartRequestTest : public testing::TestWithParam<StartCase> {};

// Builds a command line as main would receive it, then checks the returned number and what remains
// of the arguments.
TEST_P(TakeStartRequestTest, ReadsAndRemovesTheOption) {
  // The list must be complete before pointers into it are taken. A later insertion could move the
  // strings and leave argv pointing at freed or stale storage.
  std::vector<std::string> strings{"vuzurivov"};
  strings.insert(strings.end(), GetParam().arguments.begin(), GetParam().arguments.end());
  std::vector<char*> argv;
  for (auto& s : strings) argv.push_back(s.data());
  // The closing null belongs to the argv convention and is not counted in argc.
  argv.push_back(nullptr);
  int argc = static_cast<int>(strings.size());

  // argc is changed by the call along with the array, so the loop below runs over the remaining
  // arguments only.
  EXPECT_EQ(TakeStartRequest(argc, argv.data()), GetParam().show_command);

  std::vector<std::string> left;
  for (int i = 1; i < argc; ++i) left.emplace_back(argv[i]);
  EXPECT_EQ(std::string(argv[0]), "vuzurivov");
  EXPECT_EQ(left, GetParam().left);
  // The null has to move down with the arguments. For "--show-command" "7", argc drops from 3 to 1
  // and argv[1] must be null.
  EXPECT_EQ(argv[argc], nullptr);
}

// Accepted values are plain decimal digits from 0 to 11. When the option is repeated the last one
// decides, even if it is bad: 3 followed by junk gives 10, not 3. A recognised option is removed
// whether or not its value is valid, and a value given as a separate argument goes with it.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, TakeStartRequestTest,
    testing::Values(
        StartCase{{}, 10, {}},
        StartCase{{"-platform", "xcb"}, 10, {"-platform", "xcb"}},
        StartCase{{"--show-command=3"}, 3, {}},
        StartCase{{"--show-command", "7"}, 7, {}},
        StartCase{{"-show-command=7"}, 7, {}},
        StartCase{{"-show-command", "3", "-platform", "xcb"}, 3, {"-platform", "xcb"}},
        StartCase{{"-platform", "xcb", "--show-command=3", "-name", "x"}, 3,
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
        StartCase{{"--show-commands=3", "show-command=3"}, 10, {"--show-commands=3", "show-command=3"}},
        StartCase{{"---show-command=3"}, 10, {"---show-command=3"}}));

TEST(StartWindowStateOf, OnlyThreeAndSevenHaveAnEffect) {
  EXPECT_EQ(StartWindowStateOf(3), StartWindowState::Maximized);
  EXPECT_EQ(StartWindowStateOf(7), StartWindowState::MinimizedWithoutActivation);
  // Together with 3 and 7 these are all the numbers TakeStartRequest is shown to accept, so each
  // of them has a defined window state.
  for (const int other : {0, 1, 2, 4, 5, 6, 8, 9, 10, 11}) {
    EXPECT_EQ(StartWindowStateOf(other), StartWindowState::Normal) << other;
  }
}

// ---------------------------------------------------------------------------------------------
// The terminal's conventions.

TEST(TerminalRequestOf, TheFirstOfHelpAndVersionAnywhereAfterTheProgram) {
  const struct {
    // Holds the program's name first and no closing null, so the scan has to stop by count.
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
  // The argument list is added to the failure text because the cases have no names.
  for (const auto& c : cases) {
    EXPECT_EQ(TerminalRequestOf(static_cast<int>(c.argv.size()), c.argv.data()), c.request)
        << testing::PrintToString(c.argv);
  }
}

TEST(TerminalTexts, UsageNamesTheOptionsAndVersionIsOneLine) {
  const std::string usage = UsageText();
  // Searching backwards from position 0 can match only at the very start, which makes this a
  // prefix test.
  EXPECT_EQ(usage.rfind("Usage: vuzurivov ", 0), 0u) << usage;
  for (const char* part : {"--show-command=N", "-h, --help", "--version", "vuzurivov(1)", "-platform"}) {
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  }
  // Each pass measures one line without its break, in bytes, and then moves start past the break.
  // Text after the last break would never be measured, but it would leave start short of the size
  // and fail the check after the loop.
  std::size_t start = 0;
  for (std::size_t end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_LE(end - start, 80u) << usage.substr(start, end - start);
  }
  EXPECT_EQ(start, usage.size());  // every line ends in a line break
  // The macro is a string literal and is joined with its neighbours at compile time.
  EXPECT_EQ(VersionText(), "vuzurivov " VUZ_PROJECT_VERSION "\n");
}

// ---------------------------------------------------------------------------------------------
// Where the desktop keeps its regional format.

TEST(DesktopOf, WholeEntriesAndTheFirstKnownOneDecides) {
  // The list is split at colons and read from the left, skipping unknown entries: "X-Custom:KDE"
  // gives Kde, "GNOME:KDE" gives Gnome. Names must match in full and in case, so "KDEX", "GNOMEX"
  // and "gnome" count as unknown.
  const struct {
    const char* list;
    Desktop desktop;
  } cases[] = {
      {"KDE", Desktop::Kde},
      {"X-Custom:KDE", Desktop::Kde},
      {"KDE:Plasma", Desktop::Kde},
      {"GNOME", Desktop::Gnome},
      {"ubuntu:GNOME", Desktop::Gnome},
      {"GNOME-Flashback:GNOME", Desktop::Gnome},
      {"GNOME-Classic:GNOME", Desktop::Gnome},
      {"Unity", Desktop::Gnome},
      {"Budgie:GNOME", Desktop::Gnome},
      {"KDE:GNOME", Desktop::Kde},
      {"GNOME:KDE", Desktop::Gnome},
      {"XFCE", Desktop::Other},
      {"X-Cinnamon", Desktop::Other},
      {"LXQt", Desktop::Other},
      {"KDEX:XKDE", Desktop::Other},
      {"gnome", Desktop::Other},
      {"GNOMEX", Desktop::Other},
      {":", Desktop::Other},
      {"", Desktop::Other},
  };
  // The quotes keep an empty list visible in the failure text.
  for (const auto& c : cases) EXPECT_EQ(DesktopOf(c.list), c.desktop) << '"' << c.list << '"';
}

struct KdeCase {
  const char* text;
  // Empty when the file names no usable locale.
  const char* locale;
};

class KdeNumericLocaleTest : public testing::TestWithParam<KdeCase> {};

TEST_P(KdeNumericLocaleTest, ReadsFormatsGroup) {
  EXPECT_EQ(KdeNumericLocale(GetParam().text), GetParam().locale);
}

// LC_NUMERIC beats LANG within [Formats], an empty LC_NUMERIC falls back to LANG, and the last of
// two equal keys wins. The "[$i]" suffix on a key is tolerated, but a language suffix such as
// "[de]" makes it a different key. Blanks and carriage returns around names and values are
// dropped, and a last line without a break still counts.
INSTANTIATE_TEST_SUITE_P(
    Files, KdeNumericLocaleTest,
    testing::Values(
        KdeCase{"[Formats]\nLANG=en_US.UTF-8\nLC_NUMERIC=de_DE.UTF-8\n", "de_DE.UTF-8"},
        KdeCase{"[Formats]\nLANG=ru_RU.UTF-8\n", "ru_RU.UTF-8"},
        KdeCase{"[Translations]\nLANGUAGE=de\n\n[Formats]\nLC_TIME=en_GB.UTF-8\n"
                "LC_NUMERIC=fr_FR.UTF-8\nLC_MONETARY=de_CH.UTF-8\n",
                "fr_FR.UTF-8"},
        KdeCase{"[Other]\nLC_NUMERIC=de_DE.UTF-8\n[Formats]\nLANG=en_US.UTF-8\n", "en_US.UTF-8"},
        KdeCase{"[Formats]\nLC_NUMERIC=de_DE.UTF-8\n[Other]\nLC_NUMERIC=en_US.UTF-8\n", "de_DE.UTF-8"},
        KdeCase{"# comment\r\n[Formats]\r\n  LC_NUMERIC = de_DE.UTF-8  \r\n", "de_DE.UTF-8"},
        KdeCase{"[Formats]\nLC_NUMERIC[$i]=de_DE.UTF-8\n", "de_DE.UTF-8"},
        KdeCase{"[Formats]\nLC_NUMERIC[de]=de_DE.UTF-8\n", ""},
        KdeCase{"[Formats]\nLC_NUMERIC=de_DE.UTF-8\nLC_NUMERIC=ru_RU.UTF-8", "ru_RU.UTF-8"},
        KdeCase{"[Formats]\nLC_NUMERIC=\nLANG=ru_RU.UTF-8\n", "ru_RU.UTF-8"},
        KdeCase{"[Formats]\nLC_NUMERIC\n", ""}, KdeCase{"", ""}));

// The environment belongs to the whole process, so each change made through Set is undone when the
// test ends and can't leak into later tests.
class EnvironmentTest : public testing::Test {
 protected:
  void Set(const char* name, const char* value) {
    // The old value is copied because the pointer from getenv may become invalid once the variable
    // is changed. nullopt records that it was unset, which is not the same as empty.
    saved_.emplace_back(name, std::getenv(name) ? std::optional<std::string>(std::getenv(name)) : std::nullopt);
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~EnvironmentTest() override {
    // Undoing in reverse matters when a name is set more than once. XDG_CONFIG_HOME is set three
    // times in one test, and only the first record holds the value from before the test, so it
    // must be applied last.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        unsetenv(it->first.c_str());
      }
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(EnvironmentTest, KdeFileIsInXdgConfigHomeElseHomeConfig) {
  Set("HOME", "/home/student");
  Set("XDG_CONFIG_HOME", "/tmp/cfg");
  EXPECT_EQ(KdeLocaleFilePath(), "/tmp/cfg/plasma-localerc");
  Set("XDG_CONFIG_HOME", "relative/cfg");  // not absolute: ignored, as the XDG rules say
  EXPECT_EQ(KdeLocaleFilePath(), "/home/student/.config/plasma-localerc");
  Set("XDG_CONFIG_HOME", nullptr);
  EXPECT_EQ(KdeLocaleFilePath(), "/home/student/.config/plasma-localerc");
  // With neither variable usable there is no place to look, and the path is empty instead of being
  // built from a missing home directory.
  Set("HOME", nullptr);
  EXPECT_EQ(KdeLocaleFilePath(), "");
}

// The three values are only read, not ranked: LC_NUMERIC and LANG are both kept, and an unset
// variable appears as an empty string.
TEST_F(EnvironmentTest, LocaleEnvironmentReadsTheThreeVariables) {
  Set("LC_ALL", nullptr);
  Set("LC_NUMERIC", "de_DE.UTF-8");
  Set("LANG", "ru_RU.UTF-8");
  const LocaleEnvironment environment = LocaleEnvironment::FromProcess();
  EXPECT_EQ(environment.lc_all, "");
  EXPECT_EQ(environment.lc_numeric, "de_DE.UTF-8");
  EXPECT_EQ(environment.lang, "ru_RU.UTF-8");
}

}  // namespace
