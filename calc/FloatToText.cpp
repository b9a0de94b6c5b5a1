// Number to text: the general format with 15 significant digits.
#include <charconv>
#include <cmath>

#include "FloatText.h"

namespace {

// The significant digits shown of a magnitude: 0.d1d2...dk x 10^d, k <= 15, dk not 0.
struct ShownDigits {
  char digits[18];
  int count;
  int d;
};

// The magnitude to 18 significant digits, rounded exactly, then cut to 15, rounding half up on
// the 16th; a carry out of the first digit leaves 1.
ShownDigits RoundTo15(double magnitude) {
  // "d.ddddddddddddddddde+XX"
  char scientific[40];
  const char* const scientific_end = std::to_chars(scientific, scientific + sizeof scientific,
                                                   magnitude, std::chars_format::scientific, 17)
                                         .ptr;
  ShownDigits shown;
  shown.digits[0] = scientific[0];
  for (int i = 1; i < 18; ++i) shown.digits[i] = scientific[i + 1];
  int exponent10 = 0;  // of the first digit
  std::from_chars(scientific + 20 + (scientific[20] == '+'), scientific_end, exponent10);

  shown.count = 15;
  if (shown.digits[15] >= '5') {
    int i = 14;
    while (i >= 0 && shown.digits[i] == '9') shown.digits[i--] = '0';
    if (i >= 0) {
      ++shown.digits[i];
    } else {
      shown.digits[0] = '1';
      shown.count = 1;
      ++exponent10;
    }
  }
  while (shown.count > 1 && shown.digits[shown.count - 1] == '0') --shown.count;
  shown.d = exponent10 + 1;
  return shown;
}

// Fixed notation, for -3 <= d <= 15: "123.45", "0.00012".
void AppendFixed(std::string& text, const ShownDigits& shown, char separator) {
  const char* const digits = shown.digits;
  if (shown.d >= 1) {
    for (int i = 0; i < shown.d; ++i) text += i < shown.count ? digits[i] : '0';
    if (shown.count > shown.d) {
      text += separator;
      text.append(digits + shown.d, digits + shown.count);
    }
  } else {
    text += '0';
    text += separator;
    text.append(static_cast<std::size_t>(-shown.d), '0');
    text.append(digits, digits + shown.count);
  }
}

// Scientific notation: "1.5E-5", "1E15".
void AppendScientific(std::string& text, const ShownDigits& shown, char separator) {
  text += shown.digits[0];
  if (shown.count > 1) {
    text += separator;
    text.append(shown.digits + 1, shown.digits + shown.count);
  }
  text += 'E';
  const int exponent = shown.d - 1;
  if (exponent < 0) text += '-';
  char exponent_text[8];
  char* const exponent_end = std::to_chars(exponent_text, exponent_text + sizeof exponent_text,
                                           exponent < 0 ? -exponent : exponent)
                                 .ptr;
  text.append(exponent_text, exponent_end);
}

}  // namespace

std::string FloatToText(double value, char separator) {
  if (value == 0) return "0";
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";

  const ShownDigits shown = RoundTo15(std::fabs(value));
  std::string text;
  text.reserve(24);
  if (value < 0) text += '-';
  if (shown.d >= -3 && shown.d <= 15) {
    AppendFixed(text, shown, separator);
  } else {
    AppendScientific(text, shown, separator);
  }
  return text;
}
