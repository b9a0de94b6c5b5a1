#include "NumberSettings.h"

#include <atomic>
#include <cstdlib>

#include <langinfo.h>
#include <locale.h>

namespace {

// One character for the whole process. The program has one thread; the atomic only keeps a
// stray reader on another thread (a test runner, a sanitizer) well defined.
std::atomic<char> g_decimal_separator{'.'};

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

LocaleEnvironment LocaleEnvironment::FromProcess() {
  return {EnvironmentValue("LC_ALL"), EnvironmentValue("LC_NUMERIC"), EnvironmentValue("LANG")};
}

std::string NumericLocaleName(const LocaleEnvironment& environment,
                              std::string_view desktop_setting) {
  if (!environment.lc_all.empty()) return environment.lc_all;
  if (!desktop_setting.empty()) return std::string(desktop_setting);
  if (!environment.lc_numeric.empty()) return environment.lc_numeric;
  if (!environment.lang.empty()) return environment.lang;
  return "C";
}

bool DesktopSettingCounts(const LocaleEnvironment& environment) {
  return environment.lc_all.empty();
}

std::optional<char> DecimalSeparatorOfLocale(const std::string& name) {
  // A locale object of our own: the global locale (which Qt sets and printf follows) stays
  // as it is. The empty name would make newlocale consult the environment: never passed.
  if (name.empty()) return std::nullopt;
  locale_t numeric = newlocale(LC_NUMERIC_MASK, name.c_str(), locale_t{});
  if (numeric == locale_t{}) return std::nullopt;
  const char* point = nl_langinfo_l(DECIMAL_POINT, numeric);
  char separator = '.';
  if (point != nullptr && point[0] != '\0' && point[1] == '\0') separator = point[0];
  freelocale(numeric);
  return separator;
}

char DecimalSeparatorFor(const LocaleEnvironment& environment, std::string_view desktop_setting) {
  return DecimalSeparatorOfLocale(NumericLocaleName(environment, desktop_setting)).value_or('.');
}

char DecimalSeparator() { return g_decimal_separator.load(std::memory_order_relaxed); }

void SetDecimalSeparator(char separator) {
  g_decimal_separator.store(separator, std::memory_order_relaxed);
}

char ReadLocaleSettings() {
  const char separator = DecimalSeparatorFor(LocaleEnvironment::FromProcess(), {});
  SetDecimalSeparator(separator);
  return separator;
}
