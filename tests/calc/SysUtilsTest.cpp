// Failure classes and the number settings of the platform layer.
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include <locale.h>

namespace {

// Checks the failure classes, the raise helper and the decimal separator setting against the C
// library's locales. The failure tests look at one object through several base classes, then throw
// one through Raise and compare the recorded address with the function that raised it. The
// separator setting outlives a test, so the tests that change it save the value first and put it
// back last. Tests that need an installed locale ask HasLocale and skip without it, and the
// environment test changes variables only through ScopedEnv.
TEST(FailureClasses, HierarchyNamesAndMessages) {
  const EZeroDivide zero_divide("Floating point division by zero");
  const Exception& as_exception = zero_divide;
  EXPECT_STREQ(as_exception.ClassName(), "EZeroDivide");
  EXPECT_EQ(as_exception.Message(), "Floating point division by zero");
  // The cast compiles only because the class derives from std::runtime_error, so a handler for
  // standard exceptions gets the same text.
  EXPECT_STREQ(static_cast<const std::runtime_error&>(zero_divide).what(),
               "Floating point division by zero");
  EXPECT_NE(dynamic_cast<const EMathError*>(&as_exception), nullptr);
  EXPECT_NE(dynamic_cast<const EExternal*>(&as_exception), nullptr);

  const EConvertError convert("'x' is not a valid floating point value");
  EXPECT_STREQ(convert.ClassName(), "EConvertError");
  // Going through the base pointer makes this a run-time check: a handler for EExternal must not
  // catch a conversion failure.
  EXPECT_EQ(dynamic_cast<const EExternal*>(static_cast<const Exception*>(&convert)), nullptr);

  EXPECT_STREQ(EInvalidOp("").ClassName(), "EInvalidOp");
  EXPECT_STREQ(EOverflow("").ClassName(), "EOverflow");
  EXPECT_STREQ(EUnderflow("").ClassName(), "EUnderflow");
  EXPECT_STREQ(EMathError("").ClassName(), "EMathError");
  EXPECT_STREQ(EExternal("").ClassName(), "EExternal");
  EXPECT_STREQ(EAbort("").ClassName(), "EAbort");
  EXPECT_STREQ(Exception("").ClassName(), "Exception");
  // An object that was built but not raised has no address yet.
  EXPECT_EQ(Exception("").RaiseAddress(), nullptr);

  // An entry text may hold a NUL byte: the message keeps all of it.
  const std::string with_nul("'1\0' is not a valid floating point value", 40);
  // The length 40 is 4 characters for the quoted part and 36 for the rest; without it the string
  // would end at the NUL, after two characters.
  EXPECT_EQ(EConvertError(with_nul).Message(), with_nul);
}

// Kept out of line so that the raise lies in this function's own code; inlined into the test, the
// address would fall outside the range checked there.
[[gnu::noinline]] void RaiseOverflowHere() { Raise(EOverflow("Floating point overflow")); }

TEST(FailureClasses, RaiseThrowsTheClassAndRecordsWhere) {
  try {
    RaiseOverflowHere();
    FAIL() << "nothing raised";
  } catch (const EMathError& e) {
    EXPECT_STREQ(e.ClassName(), "EOverflow");
    EXPECT_EQ(e.Message(), "Floating point overflow");
    // The address lies inside the function that raised it.
    const auto address = reinterpret_cast<std::uintptr_t>(e.RaiseAddress());
    const auto function = reinterpret_cast<std::uintptr_t>(&RaiseOverflowHere);
    EXPECT_GT(address, function);
    EXPECT_LT(address, function + 4096);
  }
}

TEST(DecimalSeparator, SetAndRead) {
  const char saved = DecimalSeparator();
  SetDecimalSeparator(',');
  EXPECT_EQ(DecimalSeparator(), ',');
  SetDecimalSeparator('.');
  EXPECT_EQ(DecimalSeparator(), '.');
  // EXPECT checks do not end the test when they fail, so this restore is still reached.
  SetDecimalSeparator(saved);
}

// Builds a locale object for the number category alone, which fails when the locale is not
// installed. The global locale is not touched.
bool HasLocale(const char* name) {
  const locale_t locale = newlocale(LC_NUMERIC_MASK, name, locale_t{});
  if (locale == locale_t{}) return false;
  freelocale(locale);
  return true;
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  // Copies the old value before changing it, since setenv may invalidate the pointer getenv
  // returned. A null value removes the variable; an empty one sets it to empty text.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; callers here pass literals.
  const char* name_;
  // No value means the variable was unset, which the destructor restores by removing it; set but
  // empty is a different state.
  std::optional<std::string> old_;
};

struct LocaleCase {
  const char* name;
  char separator;
};

class LocaleSeparatorTest : public testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleSeparatorTest, ReadsTheLocaleDecimalPoint) {
  const LocaleCase& c = GetParam();
  if (!HasLocale(c.name))
    GTEST_SKIP() << "locale " << c.name << " is not generated here (scripts/setup generates it)";
  EXPECT_EQ(DecimalSeparatorOfLocale(c.name), c.separator);
}

INSTANTIATE_TEST_SUITE_P(Locales, LocaleSeparatorTest,
                         testing::Values(LocaleCase{"C", '.'}, LocaleCase{"POSIX", '.'},
                                         LocaleCase{"C.UTF-8", '.'},
                                         LocaleCase{"de_DE.UTF-8", ','},
                                         LocaleCase{"ru_RU.UTF-8", ','},
                                         LocaleCase{"en_US.UTF-8", '.'},
                                         // Its decimal point is two bytes (U+066B): "." instead.
                                         LocaleCase{"ps_AF.UTF-8", '.'}),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           // Test names may hold only letters, digits and underscores:
                           // "de_DE.UTF-8" becomes "de_DE_UTF_8".
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

TEST(LocaleSettings, UnknownLocaleHasNoSeparator) {
  EXPECT_EQ(DecimalSeparatorOfLocale("xx_NOWHERE.UTF-8"), std::nullopt);
}

// The empty name and the start-up reading follow LC_ALL, then LC_NUMERIC, then LANG, and leave
// the C library's global locale as it was.
TEST(LocaleSettings, EnvironmentSelectsTheLocale) {
  if (!HasLocale("de_DE.UTF-8"))
    GTEST_SKIP() << "locale de_DE.UTF-8 is not generated here (scripts/setup generates it)";
  const std::string global_before = std::setlocale(LC_ALL, nullptr);
  const char saved = DecimalSeparator();
  {
    // LC_ALL and LC_NUMERIC are cleared because either would outrank LANG. The block ends their
    // life before the closing checks.
    ScopedEnv all("LC_ALL", nullptr), numeric("LC_NUMERIC", nullptr), lang("LANG", "de_DE.UTF-8");
    EXPECT_EQ(DecimalSeparatorOfLocale(""), ',');
    EXPECT_EQ(ReadLocaleSettings(), ',');
    EXPECT_EQ(DecimalSeparator(), ',');
    {
      ScopedEnv numeric_c("LC_NUMERIC", "C");
      EXPECT_EQ(DecimalSeparatorOfLocale(""), '.');
      ScopedEnv all_de("LC_ALL", "de_DE.UTF-8");
      EXPECT_EQ(DecimalSeparatorOfLocale(""), ',');
    }
    // A locale the C library lacks: the start-up reading falls back to ".".
    ScopedEnv all_missing("LC_ALL", "xx_NOWHERE.UTF-8");
    // LANG still names de_DE here, yet the missing LC_ALL locale is not passed over for it.
    EXPECT_EQ(DecimalSeparatorOfLocale(""), std::nullopt);
    EXPECT_EQ(ReadLocaleSettings(), '.');
    EXPECT_EQ(DecimalSeparator(), '.');
  }
  EXPECT_EQ(std::setlocale(LC_ALL, nullptr), global_before);
  EXPECT_STREQ(std::localeconv()->decimal_point, ".");
  SetDecimalSeparator(saved);
}

}  // namespace
