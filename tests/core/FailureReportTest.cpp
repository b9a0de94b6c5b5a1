// The failure report: the error box's text, the last-resort report, and where a failure
// comes from.
#include "FailureReport.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>

#include "ProgramFile.h"
#include "SysUtils.h"

namespace {

// ---------------------------------------------------------------------------------------------
// The error box's "." rule.

struct PeriodCase {
  const char* message;
  const char* text;
};

class ErrorBoxTextTest : public testing::TestWithParam<PeriodCase> {};

// The last byte decides: above 0x2E a period is added, so "a/" (0x2F) gets one and "a-" (0x2D)
// does not; "Done." and the empty text stay as they are. Bytes of a multi-byte UTF-8 character are
// 0x80 or more and must count as above the period, which a comparison as signed char would get
// wrong.
TEST_P(ErrorBoxTextTest, AppendsPeriodAfterCodesAbovePeriod) {
  EXPECT_EQ(ErrorBoxText(GetParam().message), GetParam().text);
}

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

// This rule differs from ErrorBoxText, so the two cannot share one function: "Stop!" stays
// unchanged there but becomes "Stop!." here. Empty text stays empty in both.
TEST(LastResortMessageText, AppendsPeriodUnlessThereIsOne) {
  EXPECT_EQ(LastResortMessageText("Floating point overflow"), "Floating point overflow.");
  EXPECT_EQ(LastResortMessageText("Already ends."), "Already ends.");
  EXPECT_EQ(LastResortMessageText("Stop!"), "Stop!.");  // only "." counts here
  EXPECT_EQ(LastResortMessageText("Деление на ноль"), "Деление на ноль.");
  EXPECT_EQ(LastResortMessageText(""), "");
}

TEST(LastResortReportText, NamesClassModuleAndOffset) {
  // The offset is written in upper-case hex, padded with zeros to eight digits: 0x1A2F0 becomes
  // 0001A2F0. The message follows on its own line, under the LastResortMessageText rule.
  EXPECT_EQ(LastResortReportText("EConvertError", "vuzurivov", 0x1A2F0,
                                 "'x' is not a valid floating point value"),
            "Exception EConvertError in module vuzurivov at 0001A2F0.\n"
            "'x' is not a valid floating point value.");
  EXPECT_EQ(LastResortReportText("EZeroDivide", "libvuz.so", 0, "Floating point division by zero."),
            "Exception EZeroDivide in module libvuz.so at 00000000.\n"
            "Floating point division by zero.");
  // Past 32 bits where addresses have more, and the widest offset of this platform, every
  // digit kept (8 on a 32-bit system, 16 on a 64-bit one).
  if constexpr (sizeof(std::uintptr_t) > 4) {
    // Outside a template both branches of if constexpr are still compiled, so the cast makes the
    // narrowing explicit on 32-bit builds, where the constant does not fit. Its nine digits show
    // that eight is a minimum width; an empty message leaves the line break at the end.
    EXPECT_EQ(LastResortReportText("std::bad_alloc", "vuzurivov",
                                   static_cast<std::uintptr_t>(0xABCDEF012ull), ""),
              "Exception std::bad_alloc in module vuzurivov at ABCDEF012.\n");
  }
  EXPECT_EQ(LastResortReportText("std::bad_alloc", "vuzurivov",
                                 std::numeric_limits<std::uintptr_t>::max(), ""),
            "Exception std::bad_alloc in module vuzurivov at " +
                std::string(2 * sizeof(std::uintptr_t), 'F') + ".\n");
}

// ---------------------------------------------------------------------------------------------
// Where a failure comes from.

class EOwnAbort : public EAbort {
 public:
  using EAbort::EAbort;
  // A name other than "EAbort" makes sure is_abort is decided by the type, derived classes
  // included, and not by comparing names.
  const char* ClassName() const override { return "EOwnAbort"; }
};

// Throws a copy of the failure and hands it back as an exception_ptr, which keeps the exception
// alive after the handler ends. The class thrown is E, the static type of the argument.
template <class E>
std::exception_ptr Captured(E failure) {
  try {
    throw failure;
  } catch (...) {
    return std::current_exception();
  }
}

TEST(DescribeFailure, TellsClassMessageAndKind) {
  const auto convert =
      DescribeFailure(Captured(EConvertError("'x' is not a valid floating point value")));
  EXPECT_EQ(convert.class_name, "EConvertError");
  EXPECT_EQ(convert.message, "'x' is not a valid floating point value");
  EXPECT_TRUE(convert.is_exception);
  EXPECT_FALSE(convert.is_abort);

  EXPECT_TRUE(DescribeFailure(Captured(EAbort(""))).is_abort);
  const auto own = DescribeFailure(Captured(EOwnAbort("quiet")));
  EXPECT_TRUE(own.is_abort);
  EXPECT_EQ(own.class_name, "EOwnAbort");

  const auto standard = DescribeFailure(Captured(std::runtime_error("disk on fire")));
  EXPECT_EQ(standard.class_name, "std::runtime_error");
  EXPECT_EQ(standard.message, "disk on fire");
  EXPECT_FALSE(standard.is_exception);

  // C++ lets a program throw values that are no exception objects; such a failure still gets its
  // type's name, with no message and no raise address.
  const auto other = DescribeFailure(Captured(42));
  EXPECT_EQ(other.class_name, "int");
  EXPECT_EQ(other.message, "");
  EXPECT_FALSE(other.is_exception);
  EXPECT_EQ(other.raise_address, nullptr);
}

std::string ProgramFileName() { return std::filesystem::path(ProgramFilePath()).filename(); }

// Offset of `function` in its module.
std::uintptr_t OffsetOf(const void* function) {
  // A module's load address can change from run to run, but a function's distance from its base
  // does not. dladdr finds that base and returns 0 when the address lies in no module.
  Dl_info info{};
  EXPECT_NE(dladdr(function, &info), 0);
  return reinterpret_cast<std::uintptr_t>(function) -
         reinterpret_cast<std::uintptr_t>(info.dli_fbase);
}

// Inlined into the test, the raise would lie in the test's own code, and ExpectInside would
// compare it with the wrong function.
[[gnu::noinline]] void RaiseHere() { Raise(EOverflow("Floating point overflow")); }

// A raise site lies inside the raising function: well past its start, short of a page.
void ExpectInside(std::uintptr_t offset, std::uintptr_t function_offset) {
  EXPECT_GT(offset, function_offset);
  EXPECT_LT(offset, function_offset + 4096);  // sanitizer builds make functions large
}

TEST(FailureOrigin, NamesTheProgramAndTheOffsetOfTheRaise) {
  std::exception_ptr failure;
  try {
    RaiseHere();
  } catch (const Exception& e) {
    // Kept so that the report can be made after the handler has ended; it stays null if nothing
    // was raised, which the ASSERT_TRUE below catches.
    failure = std::current_exception();
    const FailureOrigin origin = FailureOriginOf(e.RaiseAddress());
    EXPECT_EQ(origin.module, ProgramFileName());
    ExpectInside(origin.offset, OffsetOf(reinterpret_cast<const void*>(&RaiseHere)));
  }
  ASSERT_TRUE(failure);
  const std::string report = LastResortReportOf(failure);
  EXPECT_TRUE(report.starts_with("Exception EOverflow in module " + ProgramFileName() + " at "))
      << report;
  EXPECT_TRUE(report.ends_with(".\nFloating point overflow.")) << report;
}

TEST(FailureOrigin, NamesTheSharedObjectThatRaised) {
  void* module = dlopen(VUZ_RAISE_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto* raise = reinterpret_cast<void (*)()>(dlsym(module, "RaiseFromModule"));
  ASSERT_NE(raise, nullptr);
  // Without this flag a call that raised nothing would skip the handler and the test would pass.
  bool caught = false;
  try {
    raise();
  } catch (const Exception& e) {
    caught = true;
    const FailureOrigin origin = FailureOriginOf(e.RaiseAddress());
    EXPECT_EQ(origin.module, VUZ_RAISE_MODULE_NAME);
    ExpectInside(origin.offset, OffsetOf(reinterpret_cast<const void*>(raise)));
    char hex[32];
    // Same form as the report's offset; the cast gives %llX its type whatever the width of
    // uintptr_t.
    std::snprintf(hex, sizeof hex, "%08llX", static_cast<unsigned long long>(origin.offset));
    EXPECT_EQ(LastResortReportOf(std::current_exception()),
              std::string("Exception EConvertError in module ") + VUZ_RAISE_MODULE_NAME + " at " +
                  hex + ".\n'x' is not a valid floating point value.");
  }
  EXPECT_TRUE(caught);
  // The module is unloaded only after the handler has ended, because the raise address and the
  // function's offset are looked up while it is still mapped.
  dlclose(module);
}

TEST(FailureOrigin, WithoutRaiseAddressNamesTheProgram) {
  const FailureOrigin none = FailureOriginOf(nullptr);
  EXPECT_EQ(none.module, ProgramFileName());
  EXPECT_EQ(none.offset, 0u);
  int on_the_stack = 0;  // in no module
  // An address that no module holds is treated like null: the program's name and offset 0, not the
  // raw address.
  const FailureOrigin stack = FailureOriginOf(&on_the_stack);
  EXPECT_EQ(stack.module, ProgramFileName());
  EXPECT_EQ(stack.offset, 0u);
  // A standard exception carries no raise address, so its report falls back the same way and
  // prints 00000000.
  EXPECT_EQ(LastResortReportOf(Captured(std::runtime_error("x"))),
            "Exception std::runtime_error in module " + ProgramFileName() + " at 00000000.\nx.");
}

}  // namespace
