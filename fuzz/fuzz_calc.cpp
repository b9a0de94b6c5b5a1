// Any byte string given to the entry conversion, the display format and the calculation:
// nothing may crash or invoke undefined behaviour, and the results must agree with
// independent checks.
//
// On amd64 the software extended format is also compared with the x87 unit: the first 20 bytes
// of the text as two extended operands (any encoding, those the format never makes included),
// through add, subtract, multiply, divide and the store to double (the values and the
// exceptions raised, read from the unit's status word around each instruction), and its first
// 8 bytes as a double widened. Any disagreement is a crash.
//
// Input: one control byte (bit 0: separator "," instead of "."; bit 1: series; bit 2:
// parallel; bit 7: the next byte is the separator, any byte), then the text. The text is
// converted whole, and, split at its first two newlines, gives U, R1 and R2.
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <locale.h>

#include "CalculateCurrent.h"
#include "Extended.h"
#include "FloatText.h"
#include "FuzzEntries.h"
#include "CalculationFailure.h"
#include "SysUtils.h"
#if defined(__x86_64__)
#include "X87Value.h"
static_assert(kLongDoubleIsX87, "the reference is the x87 unit");
#endif

namespace {

[[noreturn]] void Fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "invariant broken: %s\ntext (%zu bytes): \"", what, text.size());
  for (unsigned char c : text.substr(0, 400)) {
    if (c >= 32 && c < 127)
      std::fputc(c, stderr);
    else
      std::fprintf(stderr, "\\x%02X", c);
  }
  std::fprintf(stderr, "\"\n");
  std::abort();
}

double Stored(Extended value) {
  ExceptionFlags ignored;
  return value.ToDouble(ignored);
}

#define CHECK(condition, text)                \
  do {                                        \
    if (!(condition)) Fail(#condition, text); \
  } while (0)

#if defined(__x86_64__)
#define VUZ_X87_REFERENCE 1

bool Same(Extended a, long double b) { return a == FromHardware(b); }

// The first 20 bytes as two operands, against the x87 unit.
void CheckArithmetic(std::string_view text) {
  if (text.size() < 20) return;
  auto operand = [&text](std::size_t at) {
    unsigned char bytes[10];
    std::memcpy(bytes, text.data() + at, 10);
    return Extended::FromBytes(bytes);
  };
  const Extended a = operand(0), b = operand(10);
  const long double ha = ToHardware(a), hb = ToHardware(b);
  // Each operation gives the unit's value and raises the unit's exceptions.
  for (const char op : {'+', '-', '*', '/'}) {
    const x87::Result<long double> unit = x87::Apply(op, ha, hb);
    ExceptionFlags flags;
    const Extended ours = op == '+'   ? ExtendedAdd(a, b, flags)
                          : op == '-' ? ExtendedSubtract(a, b, flags)
                          : op == '*' ? ExtendedMultiply(a, b, flags)
                                      : ExtendedDivide(a, b, flags);
    CHECK(Same(ours, unit.value), text);
    CHECK(flags.raised == unit.flags, text);
  }
  const x87::Result<double> stored = x87::Store(ha);
  ExceptionFlags flags;
  const double ours = a.ToDouble(flags);
  CHECK(std::memcmp(&ours, &stored.value, sizeof ours) == 0, text);
  CHECK(flags.raised == stored.flags, text);
  double d;
  std::memcpy(&d, text.data(), sizeof d);
  CHECK(Same(Extended::FromDouble(d), x87::Widen(d).value), text);
}
#endif

locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
  return c;
}

// The entry grammar, written out a second way: trim, split at the exponent letter, check each
// part. For "." and "," only. Returns the text in the C library's syntax, or false.
bool ReferenceGrammar(std::string_view text, char separator, std::string& c_text) {
  std::size_t begin = text.find_first_not_of(' ');
  if (begin == std::string_view::npos) return false;
  std::size_t end = text.find_last_not_of(' ') + 1;
  std::string_view t = text.substr(begin, end - begin);
  std::string sign;
  if (t[0] == '+' || t[0] == '-') {
    if (t[0] == '-') sign = "-";
    t.remove_prefix(1);
  }
  const std::size_t e = t.find_first_of("Ee");
  std::string_view mantissa = t.substr(0, e);
  std::string_view exponent = e == std::string_view::npos ? std::string_view() : t.substr(e + 1);
  if (mantissa.empty()) return false;
  int separators = 0, digits = 0;
  for (char c : mantissa) {
    if (c == separator) {
      if (++separators > 1) return false;
    } else if (c >= '0' && c <= '9') {
      ++digits;
    } else {
      return false;
    }
  }
  std::string exponent_sign;
  if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
    exponent_sign = exponent.substr(0, 1);
    exponent.remove_prefix(1);
  }
  for (char c : exponent)
    if (c < '0' || c > '9') return false;
  if (exponent.size() > 1) {
    // Every digit is taken only if the value before the last one is below 500.
    std::string_view before_last = exponent.substr(0, exponent.size() - 1);
    const std::size_t nonzero = before_last.find_first_not_of('0');
    if (nonzero != std::string_view::npos) {
      before_last.remove_prefix(nonzero);
      if (before_last.size() > 3 || std::stoi(std::string(before_last)) >= 500) return false;
    }
  }
  std::string m(mantissa);
  for (char& c : m)
    if (c == separator) c = '.';
  if (digits == 0) m = "0";
  c_text = sign + m;
  if (!exponent.empty()) c_text += "e" + exponent_sign + std::string(exponent);
  return true;
}

void CheckConversion(std::string_view text, char separator) {
  const TextToFloatResult result = TextToFloat(text, separator);
  CHECK(result.status == TextToFloatStatus::kOk || result.status == TextToFloatStatus::kNotANumber,
        text);
  if (result.status == TextToFloatStatus::kOk) CHECK(result.value.IsFinite(), text);

#ifdef VUZ_X87_REFERENCE
  if (separator == '.' || separator == ',') {
    std::string c_text;
    const bool valid = ReferenceGrammar(text, separator, c_text);
    if (!valid) {
      CHECK(result.status == TextToFloatStatus::kNotANumber, text);
    } else {
      const long double reference = strtold_l(c_text.c_str(), nullptr, CLocale());
      if (std::isinf(reference)) {
        CHECK(result.status == TextToFloatStatus::kNotANumber, text);
      } else {
        CHECK(result.status == TextToFloatStatus::kOk, text);
        CHECK(Same(result.value, reference), text);
      }
    }
  }
#endif

  // A value, stored as a double and displayed, reads back as a double that displays the same.
  if (result.status == TextToFloatStatus::kOk) {
    const double stored = Stored(result.value);
    if (std::isfinite(stored) && separator != 'E' && separator != 'e' && separator != '-' &&
        separator != ' ' && (separator < '0' || separator > '9')) {
      const std::string shown = FloatToText(stored, separator);
      const TextToFloatResult again = TextToFloat(shown, separator);
      CHECK(again.status == TextToFloatStatus::kOk, shown);
      CHECK(FloatToText(Stored(again.value), separator) == shown, shown);
    }
  }
}

void CheckDisplay(double value, char separator) {
  const std::string shown = FloatToText(value, separator);
  CHECK(!shown.empty() && shown.size() <= 22, shown);
  if (std::isnan(value)) {
    CHECK(shown == "NAN", shown);
    return;
  }
  if (std::isinf(value)) {
    CHECK(shown == (value < 0 ? "-INF" : "INF"), shown);
    return;
  }
  // Within half a unit of the 15th digit (and a little for the 18-digit step).
  if (separator == '.' || separator == ',') {
    const TextToFloatResult back = TextToFloat(shown, separator);
    CHECK(back.status == TextToFloatStatus::kOk, shown);
    if (value != 0 && std::fabs(value) >= 1e-307) {
      const Extended wide_value = Extended::FromDouble(value);
      ExceptionFlags flags;
      const Extended difference = ExtendedSubtract(back.value, wide_value, flags);
      const double error = std::fabs(ExtendedDivide(difference, wide_value, flags).ToDouble(flags));
      CHECK(error <= 5.01e-15, shown);
    }
  }
}

void CheckCalculation(std::string_view u, std::string_view r1, std::string_view r2, bool series,
                      bool parallel, char separator) {
  const CalculationResult result = CalculateCurrent(u, r1, r2, series, parallel, separator);
  const std::size_t n = result.writes.size();
  CHECK(n == 0 || n == 1 || n == 4 || n == 5 || n == 8 || n == 9, u);
  if (result.failure) {
    if (result.failure->cls == FailureClass::EConvertError) {
      CHECK(n == 0, u);
      // The first entry that is not a number is the one reported.
      std::string_view bad = TextToFloat(u, separator).status != TextToFloatStatus::kOk    ? u
                             : TextToFloat(r1, separator).status != TextToFloatStatus::kOk ? r1
                                                                                           : r2;
      CHECK(result.failure->message == NotAFloatMessage(bad), bad);
    }
    try {
      RaiseFailure(*result.failure);
      Fail("RaiseFailure returned", u);
    } catch (const Exception& e) {
      CHECK(e.Message() == result.failure->message, u);
    }
    return;
  }
  CHECK(n >= 1 && result.writes.back().output == Output::Current, u);
  const std::string& last = result.writes.back().text;
  if (n == 1 && last == kNeedValueMessage) return;
  CHECK(last.size() > kAmpereSuffix.size() &&
            last.compare(last.size() - kAmpereSuffix.size(), kAmpereSuffix.size(), kAmpereSuffix) ==
                0,
        last);
  CHECK(n == 1u + (series ? 4u : 0u) + (parallel ? 4u : 0u), u);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t control = data[0];
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  char separator = control & 1 ? ',' : '.';
  if ((control & 0x80) && !text.empty()) {
    separator = text[0];
    text.remove_prefix(1);
  }
  const bool series = control & 2, parallel = control & 4;

  CheckConversion(text, separator);
#ifdef VUZ_X87_REFERENCE
  CheckArithmetic(text);
#endif

  if (text.size() >= 8) {
    double value;
    std::memcpy(&value, text.data(), sizeof value);
    CheckDisplay(value, separator);
  }

  const FuzzEntries entries = SplitFuzzEntries(text, "1");
  CheckCalculation(entries.u, entries.r1, entries.r2, series, parallel, separator);
  return 0;
}
