// The entry grammar: a text read as a sign, a string of decimal digits and a power of ten,
// or refused. No rounding happens here (DecimalToExtended.h does it).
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
    return static_cast<unsigned>((i < integer_count ? integer[i] : fraction[i - integer_count]) - '0');
  }
  // visit(digit) for the first `count` digits, in order.
  template <class Visit>
  void ForEach(std::int64_t count, Visit visit) const {
    const std::int64_t in_integer = count < integer_count ? count : integer_count;
    for (const char* p = integer; p != integer + in_integer; ++p) visit(static_cast<unsigned>(*p - '0'));
    for (const char* p = fraction; p != fraction + (count - in_integer); ++p) visit(static_cast<unsigned>(*p - '0'));
  }
};

// (-1)^negative x (digits as an integer) x 10^exponent.
struct Decimal {
  bool negative = false;
  DigitString digits;         // neither its first nor its last digit is 0; empty for a zero
  std::int64_t exponent = 0;  // of the last digit
};

// The text read whole by the grammar with the decimal separator `separator`; nothing when the
// text breaks it.
std::optional<Decimal> ParseDecimal(std::string_view text, char separator);
