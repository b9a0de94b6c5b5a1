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
// Number to text (general format, 15 significant digits), separator '.':
//   1/3 -> "0.333333333333333"   100 -> "100"   1e-5 -> "1E-5"   1e15 -> "1E15"
//   1000000000000005 -> "1.00000000000001E15"   -0 -> "0"
#pragma once

#include <string>
#include <string_view>

enum class TextToFloatStatus {
  kOk,
  kNotANumber,  // the text breaks the grammar, or its magnitude is beyond the extended range
};

struct TextToFloatResult {
  long double value = 0;  // valid when status is kOk
  TextToFloatStatus status = TextToFloatStatus::kNotANumber;
};

// Parses `text` whole by the entry grammar with the decimal separator `separator`. The value
// is the extended value nearest to the text's whole decimal value (ties to even; a value under
// half the smallest subnormal gives a zero of the text's sign); a value that rounds beyond the
// largest extended value is refused. Time and memory are linear in the text's length. Never
// throws, never raises a floating-point fault, leaves the floating-point environment as it was.
TextToFloatResult TextToFloat(std::string_view text, char separator) noexcept;

// The message of the failure for an entry that is not a number:
// "'<text>' is not a valid floating point value", the text exactly as given.
std::string NotAFloatMessage(std::string_view text);

// As TextToFloat with the process-wide separator; throws EConvertError
// "'<text>' is not a valid floating point value" when the text is not a number.
long double StrToFloat(std::string_view text);

// The general format with 15 significant digits of `value` (a double, widened exactly), with
// the decimal separator `separator`. Never fails.
std::string FloatToText(double value, char separator);

// As FloatToText with the process-wide separator.
std::string FloatToStr(double value);
