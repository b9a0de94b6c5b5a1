#include "SysUtils.h"

#include <atomic>
#include <cstring>

#include <langinfo.h>
#include <locale.h>

namespace {

// One character for the whole process. The program has one thread; the atomic only keeps a
// stray reader on another thread (a test runner, a sanitizer) well defined.
std::atomic<char> g_decimal_separator{'.'};

}  // namespace

char DecimalSeparator() { return g_decimal_separator.load(std::memory_order_relaxed); }

void SetDecimalSeparator(char separator) {
  g_decimal_separator.store(separator, std::memory_order_relaxed);
}

std::optional<char> DecimalSeparatorOfLocale(const std::string& name) {
  // A locale object of our own: the global locale (which Qt sets and printf follows) stays
  // as it is. The empty name makes newlocale consult LC_ALL, LC_NUMERIC and LANG.
  locale_t numeric = newlocale(LC_NUMERIC_MASK, name.c_str(), locale_t{});
  if (numeric == locale_t{}) return std::nullopt;
  const char* point = nl_langinfo_l(DECIMAL_POINT, numeric);
  char separator = '.';
  if (point != nullptr && point[0] != '\0' && point[1] == '\0') separator = point[0];
  freelocale(numeric);
  return separator;
}

char ReadLocaleSettings() {
  const char separator = DecimalSeparatorOfLocale("").value_or('.');
  SetDecimalSeparator(separator);
  return separator;
}
