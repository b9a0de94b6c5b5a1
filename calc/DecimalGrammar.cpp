#include "DecimalGrammar.h"

namespace {

// The exponent's digits are taken while its value is below this limit.
constexpr int kExponentLimit = 500;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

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
int ReadExponent(Cursor& cursor) {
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
DigitString Significant(const DigitString& all, std::int64_t& trailing_zeros) {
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
  while (digits.fraction_count != 0 && digits.fraction[digits.fraction_count - 1] == '0') --digits.fraction_count;
  if (digits.fraction_count == 0) {
    while (digits.integer_count != 0 && digits.integer[digits.integer_count - 1] == '0') --digits.integer_count;
  }
  trailing_zeros = count - digits.Count();
  return digits;
}

}  // namespace

std::optional<Decimal> ParseDecimal(std::string_view text, char separator) {
  Cursor cursor{text.data(), text.data() + text.size()};
  cursor.SkipBlanks();
  const bool negative = cursor.TakeSign();
  DigitString all;
  all.integer = cursor.p;
  all.integer_count = cursor.SkipDigits();
  const bool has_separator = cursor.Take(separator);
  all.fraction = cursor.p;
  if (has_separator) all.fraction_count = cursor.SkipDigits();
  if (all.integer_count == 0 && !has_separator) return std::nullopt;  // no mantissa
  int exponent = 0;
  if (cursor.Take('E') || cursor.Take('e')) exponent = ReadExponent(cursor);
  cursor.SkipBlanks();
  if (!cursor.AtEnd()) return std::nullopt;

  // The digits as one integer, times 10^(exponent - digits after the separator).
  std::int64_t trailing_zeros;
  Decimal decimal;
  decimal.negative = negative;
  decimal.digits = Significant(all, trailing_zeros);
  decimal.exponent = exponent - all.fraction_count + trailing_zeros;
  if (decimal.digits.Count() == 0) decimal.exponent = 0;
  return decimal;
}
