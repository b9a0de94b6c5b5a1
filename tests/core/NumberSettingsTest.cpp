// The decimal separator: the one rule over LC_ALL, LC_NUMERIC, LANG and the desktop's setting,
// with installed and missing locales.
#include "NumberSettings.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

#include <locale.h>

#include "ScopedEnv.h"

namespace {

// Checks the rule that picks the decimal separator: which locale name wins, what its decimal point
// is, and what a missing locale gives. The choice of name is first tested on plain values. The
// rule table then runs the whole path through real environment variables,
// LocaleEnvironment::FromProcess and DecimalSeparatorFor, and through ReadLocaleSettings for rows
// without a desktop setting. Tests that change the shared separator save it and put it back, and
// ScopedEnv objects bound the environment changes.
bool HasLocale(const char* name) {
  // Asks for the number category alone, so a locale object is built without changing the global
  // locale.
  const locale_t locale = newlocale(LC_NUMERIC_MASK, name, locale_t{});
  if (locale == locale_t{}) return false;
  freelocale(locale);
  return true;
}

TEST(DecimalSeparator, SetAndRead) {
  const char saved = DecimalSeparator();
  SetDecimalSeparator(',');
  EXPECT_EQ(DecimalSeparator(), ',');
  SetDecimalSeparator('.');
  EXPECT_EQ(DecimalSeparator(), '.');
  // Reached even after a failed EXPECT, so later tests find the separator they would have had.
  SetDecimalSeparator(saved);
}

struct LocaleCase {
  const char* name;
  char separator;
};

class LocaleSeparatorTest : public testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleSeparatorTest, ReadsTheLocaleDecimalPoint) {
  const LocaleCase& c = GetParam();
  if (!HasLocale(c.name))
    GTEST_SKIP() << "locale " << c.name
                 << " is not generated here (scripts/setup --test generates it)";
  EXPECT_EQ(DecimalSeparatorOfLocale(c.name), c.separator);
}

INSTANTIATE_TEST_SUITE_P(Locales, LocaleSeparatorTest,
                         testing::Values(LocaleCase{"C", '.'}, LocaleCase{"POSIX", '.'},
                                         LocaleCase{"C.UTF-8", '.'}, LocaleCase{"de_DE.UTF-8", ','},
                                         LocaleCase{"ru_RU.UTF-8", ','},
                                         LocaleCase{"en_US.UTF-8", '.'},
                                         // Its decimal point is two bytes (U+066B): "." instead.
                                         LocaleCase{"ps_AF.UTF-8", '.'}),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

TEST(DecimalSeparatorOfLocale, MissingOrEmptyNameHasNone) {
  EXPECT_EQ(DecimalSeparatorOfLocale("xx_NOWHERE.UTF-8"), std::nullopt);
  // A name shaped like a path also has no separator.
  EXPECT_EQ(DecimalSeparatorOfLocale("../../etc"), std::nullopt);
  // Never the environment's locale in disguise.
  ScopedEnv all("LC_ALL", "C.UTF-8");
  // To newlocale an empty name means the environment's locale, here C.UTF-8, which could answer
  // "."; the function must treat the empty name as no locale instead.
  EXPECT_EQ(DecimalSeparatorOfLocale(""), std::nullopt);
}

TEST(NumericLocaleName, LcAllThenDesktopThenLcNumericThenLang) {
  // The values stand in the order LC_ALL, LC_NUMERIC, LANG; an empty one is passed over.
  const LocaleEnvironment all{"C", "de_DE.UTF-8", "ru_RU.UTF-8"};
  EXPECT_EQ(NumericLocaleName(all, "fr_FR.UTF-8"), "C");
  const LocaleEnvironment session{"", "de_DE.UTF-8", "ru_RU.UTF-8"};
  // The desktop's setting beats LC_NUMERIC and LANG, but not LC_ALL as in the case above.
  EXPECT_EQ(NumericLocaleName(session, "en_GB.UTF-8"), "en_GB.UTF-8");
  EXPECT_EQ(NumericLocaleName(session, ""), "de_DE.UTF-8");
  EXPECT_EQ(NumericLocaleName({"", "", "ru_RU.UTF-8"}, ""), "ru_RU.UTF-8");
  // With nothing set at all the name is "C", so there is always a locale to look up.
  EXPECT_EQ(NumericLocaleName({"", "", ""}, ""), "C");
  EXPECT_EQ(NumericLocaleName({"", "", ""}, "de_AT.UTF-8"), "de_AT.UTF-8");
  // With LC_ALL set, the desktop's setting cannot change the result.
  EXPECT_FALSE(DesktopSettingCounts(all));
  EXPECT_TRUE(DesktopSettingCounts(session));
}

// The whole rule, each variable unset or naming an installed locale ("," de_DE, "." en_US) or a
// missing one, with and without a desktop setting. Each row goes through the process's
// environment, as at start-up and in the watcher. The missing one is a name no system has, whose
// decimal point a toolkit's own locale data would still give as "," (it reads it as Dutch).
constexpr const char* kComma = "de_DE.UTF-8";
constexpr const char* kPoint = "en_US.UTF-8";
constexpr const char* kMissing = "nl_NOWHERE.UTF-8";

struct RuleCase {
  // Becomes the test's name, so it must be unique and hold only letters, digits and underscores.
  const char* row;
  const char* lc_all;      // null: unset
  const char* lc_numeric;  // null: unset
  const char* lang;        // null: unset
  const char* desktop;     // null: no desktop setting
  char separator;
};

class SeparatorRuleTest : public testing::TestWithParam<RuleCase> {};

TEST_P(SeparatorRuleTest, OneRuleOneFallback) {
  for (const char* name : {kComma, kPoint})
    if (!HasLocale(name))
      GTEST_SKIP() << "locale " << name << " is not generated (scripts/setup --test)";
  ASSERT_FALSE(HasLocale(kMissing)) << kMissing << " is generated here: not a missing locale";
  const RuleCase& c = GetParam();
  const std::string global_before = std::setlocale(LC_ALL, nullptr);
  const char saved = DecimalSeparator();
  {
    ScopedEnv all("LC_ALL", c.lc_all), numeric("LC_NUMERIC", c.lc_numeric), lang("LANG", c.lang);
    const LocaleEnvironment environment = LocaleEnvironment::FromProcess();
    EXPECT_EQ(DecimalSeparatorFor(environment, c.desktop != nullptr ? c.desktop : ""), c.separator);
    if (c.desktop == nullptr) {
      SetDecimalSeparator('?');
      EXPECT_EQ(ReadLocaleSettings(), c.separator);
      EXPECT_EQ(DecimalSeparator(), c.separator);
    }
  }
  SetDecimalSeparator(saved);
  // Deciding never touches the C library's global locale.
  EXPECT_EQ(std::setlocale(LC_ALL, nullptr), global_before);
  EXPECT_STREQ(std::localeconv()->decimal_point, ".");
}

// The rule first picks one name and only then looks it up. In "lang_comma_desktop_missing" the
// desktop's nl_NL wins over LANG, is not installed and gives "."; the comma locale in LANG is not
// tried again. "all_missing_desktop_comma" ends the same way, one level higher. The last row holds
// whether or not ps_AF is installed: missing, it falls back to ".", and installed, its two-byte
// point does too.
INSTANTIATE_TEST_SUITE_P(
    Environment, SeparatorRuleTest,
    testing::Values(
        // Nothing set: "C".
        RuleCase{"nothing", nullptr, nullptr, nullptr, nullptr, '.'},
        RuleCase{"nothing_desktop_comma", nullptr, nullptr, nullptr, kComma, ','},
        RuleCase{"nothing_desktop_missing", nullptr, nullptr, nullptr, kMissing, '.'},
        // LANG alone.
        RuleCase{"lang_comma", nullptr, nullptr, kComma, nullptr, ','},
        RuleCase{"lang_point", nullptr, nullptr, kPoint, nullptr, '.'},
        RuleCase{"lang_missing", nullptr, nullptr, kMissing, nullptr, '.'},
        RuleCase{"lang_comma_desktop_point", nullptr, nullptr, kComma, kPoint, '.'},
        RuleCase{"lang_point_desktop_comma", nullptr, nullptr, kPoint, kComma, ','},
        RuleCase{"lang_comma_desktop_missing", nullptr, nullptr, kComma, kMissing, '.'},
        RuleCase{"lang_missing_desktop_comma", nullptr, nullptr, kMissing, kComma, ','},
        // LC_NUMERIC over LANG; a missing one is not passed over for LANG.
        RuleCase{"numeric_comma", nullptr, kComma, nullptr, nullptr, ','},
        RuleCase{"numeric_missing", nullptr, kMissing, nullptr, nullptr, '.'},
        RuleCase{"numeric_comma_lang_point", nullptr, kComma, kPoint, nullptr, ','},
        RuleCase{"numeric_point_lang_comma", nullptr, kPoint, kComma, nullptr, '.'},
        RuleCase{"numeric_missing_lang_comma", nullptr, kMissing, kComma, nullptr, '.'},
        RuleCase{"numeric_comma_lang_missing", nullptr, kComma, kMissing, nullptr, ','},
        RuleCase{"numeric_comma_desktop_point", nullptr, kComma, nullptr, kPoint, '.'},
        RuleCase{"numeric_missing_desktop_comma", nullptr, kMissing, nullptr, kComma, ','},
        RuleCase{"numeric_point_desktop_missing", nullptr, kPoint, kComma, kMissing, '.'},
        // LC_ALL over everything, the desktop's setting included.
        RuleCase{"all_comma", kComma, nullptr, nullptr, nullptr, ','},
        RuleCase{"all_missing", kMissing, nullptr, nullptr, nullptr, '.'},
        RuleCase{"all_point_numeric_comma_lang_comma", kPoint, kComma, kComma, nullptr, '.'},
        RuleCase{"all_comma_numeric_point_lang_point", kComma, kPoint, kPoint, nullptr, ','},
        RuleCase{"all_missing_numeric_comma_lang_comma", kMissing, kComma, kComma, nullptr, '.'},
        RuleCase{"all_point_desktop_comma", kPoint, nullptr, nullptr, kComma, '.'},
        RuleCase{"all_comma_desktop_point", kComma, nullptr, nullptr, kPoint, ','},
        RuleCase{"all_missing_desktop_comma", kMissing, nullptr, nullptr, kComma, '.'},
        RuleCase{"all_c_desktop_comma", "C", kComma, kComma, kComma, '.'},
        // Set but empty counts as unset.
        RuleCase{"empty_all_and_numeric", "", "", kComma, nullptr, ','},
        // A decimal point of two bytes.
        RuleCase{"lang_two_byte_point", nullptr, nullptr, "ps_AF.UTF-8", nullptr, '.'}),
    [](const auto& info) { return std::string(info.param.row); });

TEST(LocaleEnvironment, FromProcessReadsTheThreeVariables) {
  const ScopedEnv all("LC_ALL", nullptr);
  const ScopedEnv numeric("LC_NUMERIC", "de_DE.UTF-8");
  const ScopedEnv lang("LANG", "ru_RU.UTF-8");
  const LocaleEnvironment environment = LocaleEnvironment::FromProcess();
  // An unset variable reads as empty text, so unset and set but empty look the same to the rule.
  EXPECT_EQ(environment.lc_all, "");
  EXPECT_EQ(environment.lc_numeric, "de_DE.UTF-8");
  EXPECT_EQ(environment.lang, "ru_RU.UTF-8");
}

}  // namespace
