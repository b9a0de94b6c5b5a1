// Conversions between entry texts and numbers, and the display format.
//
// Text to number (the entry grammar), with separator ',' for example:
//   "12"        -> 12          "  12  "  -> 12          "+5" -> 5
//   "1,5"       -> 1.5         ","       -> 0           "-0" -> -0
//   "1e3"       -> 1000        "1E"      -> 1           "1e-" -> 1
//   "1.5"       -> not a number (wrong separator)       "\t1" -> not a number
//   "E5", "", " ", "+ 5", "1 000", "1,,5" -> not a number
//   "1E4999"    -> not a number (beyond the extended range)
//   "1E5000"    -> not a number (the exponent runs past its limit of 500)
//   "1E-400"    -> 1E-400 as an extended value (a double store gives zero)
//
// The extended values, as their 80-bit patterns (sign and exponent, significand):
//   "0.1"       -> 3FFB CCCCCCCCCCCCCCCD   the nearest of the two neighbours
//   "1.0000000000000000000542101086242752217003726400434970855712890625"
//               -> 3FFF 8000000000000000   1 + 2^-64, a tie: to the even neighbour, 1
//   the same followed by 20,000 zeros and a 1
//               -> 3FFF 8000000000000001   just past the tie: every digit counts
//   "1.18973149535723176502E4932" -> 7FFE FFFFFFFFFFFFFFFF   the largest value
//   "1.1897314953572317651E4932"  -> not a number (rounds beyond the largest value)
//   "3.6451995318824746025E-4951" -> 0000 0000000000000001   the smallest subnormal, 2^-16445
//   "1.8E-4951"                   -> 0000 0000000000000000   under half of it: zero
//
// Number to text (general format, 15 significant digits), separator '.':
//   1/3 -> "0.333333333333333"   100 -> "100"   1e-5 -> "1E-5"   1e15 -> "1E15"
//   1000000000000005 -> "1.00000000000001E15"   -0 -> "0"
#pragma once

#include <string>
#include <string_view>

#include "Extended.h"

enum class TextToFloatStatus {
  kOk,
  kNotANumber,  // the text breaks the grammar, or its magnitude is beyond the extended range
};

struct TextToFloatResult {
  Extended value;  // valid when status is kOk
  TextToFloatStatus status = TextToFloatStatus::kNotANumber;
};

// Parses `text` whole by the entry grammar with the decimal separator `separator`. The value
// is the extended value nearest to the text's whole decimal value (ties to even; a value under
// half the smallest subnormal gives a zero of the text's sign); a value that rounds beyond the
// largest extended value is refused. Time is linear in the text's length, memory bounded (the
// exact rounding looks at no more than 11,628 significant digits). Never throws; integer
// arithmetic only, so the floating-point environment is neither read nor changed.
TextToFloatResult TextToFloat(std::string_view text, char separator) noexcept;

// The message of the failure for an entry that is not a number:
// "'<text>' is not a valid floating point value", the text exactly as given.
std::string NotAFloatMessage(std::string_view text);

// The general format with 15 significant digits of `value` (a double, widened exactly), with
// the decimal separator `separator`. Never fails.
std::string FloatToText(double value, char separator);
