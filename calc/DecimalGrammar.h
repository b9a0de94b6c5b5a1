// The entry grammar: a text read as a sign, a string of decimal digits and a power of ten,
// or refused. No rounding happens here (DecimalToExtended.h does it). Header alone, so that the
// reading is compiled into the entry's conversion.
//
//   blanks? sign? digits? (separator digits?)? (("E" | "e") sign? digits?)? blanks?
//
// with at least one digit or the separator in the mantissa, blanks the character 32 alone,
// sign "+" or "-", digits "0" to "9". The exponent's digits are taken while its value is below
// 500: a further digit is left over and refuses the text. With separator ',':
//   "  -1,50E3 " -> negative, digits "15", exponent 2       (-15 x 10^2)
//   "0,000"      -> digits "" (zero), exponent 0            "-," -> negative zero
//   "1E"         -> digits "1", exponent 0                  "1E5000", "1.5", "E5" -> refused
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// A string of decimal digits held in two pieces of the text (before and after the separator),
// seen as one.
struct DigitString {
  const char* integer = nullptr;
  std::int64_t integer_count = 0;
  const char* fraction = nullptr;
  std::int64_t fraction_count = 0;

  std::int64_t Count() const { return integer_count + fraction_count; }
  unsigned At(std::int64_t i) const {
    return static_cast<unsigned>((i < integer_count ? integer[i] : fraction[i - integer_count]) -
                                 '0');
  }
  // visit(digit) for the first `count` digits, in order.
  template <class Visit>
  void ForEach(std::int64_t count, Visit visit) const {
    const std::int64_t in_integer = count < integer_count ? count : integer_count;
    for (const char* p = integer; p != integer + in_integer; ++p)
      visit(static_cast<unsigned>(*p - '0'));
    for (const char* p = fraction; p != fraction + (count - in_integer); ++p)
      visit(static_cast<unsigned>(*p - '0'));
  }
};

// (-1)^negative x (digits as an integer) x 10^exponent.
struct Decimal {
  bool negative = false;
  DigitString digits;         // neither its first nor its last digit is 0; empty for a zero
  std::int64_t exponent = 0;  // of the last digit
};

namespace decimal_grammar {

// The exponent's digits are taken while its value is below this limit.
inline constexpr int kExponentLimit = 500;

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The text still to read.
struct Cursor {
  const char* p;
  const char* end;

  bool AtEnd() const { return p == end; }
  bool Take(char c) {
    if (p == end || *p != c) return false;
    ++p;
    return true;
  }
  // A sign if there is one: whether it is "-".
  bool TakeSign() {
    if (Take('-')) return true;
    Take('+');
    return false;
  }
  void SkipBlanks() {
    while (p != end && *p == ' ') ++p;
  }
  std::int64_t SkipDigits() {
    const char* const start = p;
    while (p != end && IsDigit(*p)) ++p;
    return p - start;
  }
};

// The exponent after its letter: one digit at a time, stopping after the digit that brings the
// value to the limit; a further digit is left over and refuses the text.
inline int ReadExponent(Cursor& cursor) {
  const bool negative = cursor.TakeSign();
  int exponent = 0;
  while (!cursor.AtEnd() && IsDigit(*cursor.p) && exponent < kExponentLimit) {
    exponent = exponent * 10 + (*cursor.p - '0');
    ++cursor.p;
  }
  return negative ? -exponent : exponent;
}

// The digits from the first nonzero one to the last nonzero one, and how many zeros follow
// the last (0 and an empty string when every digit is 0).
inline DigitString Significant(const DigitString& all, std::int64_t& trailing_zeros) {
  DigitString digits = all;
  // Leading zeros: of the integer part, then, when it has no other digit, of the fraction.
  while (digits.integer_count != 0 && *digits.integer == '0') {
    ++digits.integer;
    --digits.integer_count;
  }
  if (digits.integer_count == 0) {
    while (digits.fraction_count != 0 && *digits.fraction == '0') {
      ++digits.fraction;
      --digits.fraction_count;
    }
  }
  // Trailing zeros: of the fraction, then, when it has no other digit, of the integer part.
  const std::int64_t count = digits.Count();
  while (digits.fraction_count != 0 && digits.fraction[digits.fraction_count - 1] == '0')
    --digits.fraction_count;
  if (digits.fraction_count == 0) {
    while (digits.integer_count != 0 && digits.integer[digits.integer_count - 1] == '0')
      --digits.integer_count;
  }
  trailing_zeros = count - digits.Count();
  return digits;
}

}  // namespace decimal_grammar

// Reads the text whole by the grammar with the decimal separator `separator` and hands what it
// read to `then`: the decimal, or nothing when the text breaks the grammar; returns what `then`
// returns. (A function of the caller's rather than a returned value, so that the compiler sees
// the reading and the caller's use of the decimal as one.)
template <class Then>
auto ReadDecimal(std::string_view text, char separator, Then then) {
  using decimal_grammar::Cursor;
  Cursor cursor{text.data(), text.data() + text.size()};
  cursor.SkipBlanks();
  const bool negative = cursor.TakeSign();
  DigitString all;
  all.integer = cursor.p;
  all.integer_count = cursor.SkipDigits();
  const bool has_separator = cursor.Take(separator);
  all.fraction = cursor.p;
  if (has_separator) all.fraction_count = cursor.SkipDigits();
  if (all.integer_count == 0 && !has_separator)
    return then(std::optional<Decimal>());  // no mantissa
  int exponent = 0;
  if (cursor.Take('E') || cursor.Take('e')) exponent = decimal_grammar::ReadExponent(cursor);
  cursor.SkipBlanks();
  if (!cursor.AtEnd()) return then(std::optional<Decimal>());

  // The digits as one integer, times 10^(exponent - digits after the separator).
  std::int64_t trailing_zeros;
  Decimal decimal;
  decimal.negative = negative;
  decimal.digits = decimal_grammar::Significant(all, trailing_zeros);
  decimal.exponent = exponent - all.fraction_count + trailing_zeros;
  if (decimal.digits.Count() == 0) decimal.exponent = 0;
  return then(std::optional<Decimal>(decimal));
}

// The same, the decimal returned.
inline std::optional<Decimal> ParseDecimal(std::string_view text, char separator) {
  return ReadDecimal(text, separator, [](std::optional<Decimal> decimal) { return decimal; });
}
