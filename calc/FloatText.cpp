#include "FloatText.h"

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <locale.h>

#include "SysUtils.h"

static_assert(LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384,
              "Entries are converted in the 80-bit extended format: long double must be the x87 "
              "extended type (64-bit significand), as on x86-64 Linux");

namespace {

// ---------------------------------------------------------------------------------------------
// The floating-point environment of one conversion.
//
// The conversion runs with a control word of its own (every exception masked, 64-bit
// precision, rounding to nearest), so it never faults, and gives the caller back its control
// word and its exception flags exactly as they were. The common case (the caller already runs
// with this word and no new flag comes up) costs two stores of the status and control words.

constexpr std::uint16_t kConversionControlWord = 0x037F;
constexpr std::uint16_t kX87ExceptionFlags = 0x007F;  // the six flags and the stack fault
constexpr std::uint16_t kX87StackTop = 0x3800;
constexpr std::uint32_t kSseMaskedNearest = 0x1F80;  // MXCSR: every exception masked, nearest
constexpr std::uint32_t kSseExceptionFlags = 0x003F;

struct X87Environment {  // the 28-byte layout of fnstenv / fldenv in 32-bit protected mode
  std::uint16_t control, reserved1, status, reserved2, tag, reserved3;
  std::uint32_t instruction_pointer;
  std::uint16_t instruction_selector, opcode;
  std::uint32_t operand_pointer;
  std::uint16_t operand_selector, reserved4;
};
static_assert(sizeof(X87Environment) == 28);

inline std::uint16_t X87ControlWord() {
  std::uint16_t word;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}
inline void SetX87ControlWord(std::uint16_t word) { asm volatile("fldcw %0" : : "m"(word)); }
inline std::uint16_t X87StatusWord() {
  std::uint16_t word;
  asm volatile("fnstsw %0" : "=m"(word));
  return word;
}
inline std::uint32_t SseControlStatus() {
  std::uint32_t word;
  asm volatile("stmxcsr %0" : "=m"(word));
  return word;
}
inline void SetSseControlStatus(std::uint32_t word) { asm volatile("ldmxcsr %0" : : "m"(word)); }

// Keeps the compiler from moving the computation of `x` across the environment switches.
template <class T>
inline void Pin(T& x) {
  asm volatile("" : "+m"(x));
}

class ConversionEnvironment {
 public:
  ConversionEnvironment() noexcept
      : x87_control_(X87ControlWord()), x87_status_(X87StatusWord()), sse_(SseControlStatus()) {
    if (x87_control_ != kConversionControlWord) SetX87ControlWord(kConversionControlWord);
    if ((sse_ & ~kSseExceptionFlags) != kSseMaskedNearest)
      SetSseControlStatus(kSseMaskedNearest | (sse_ & kSseExceptionFlags));
  }
  ConversionEnvironment(const ConversionEnvironment&) = delete;
  ConversionEnvironment& operator=(const ConversionEnvironment&) = delete;

  ~ConversionEnvironment() {
    const std::uint16_t status = X87StatusWord();
    if ((status & ~x87_status_ & kX87ExceptionFlags) == 0) {
      // Nothing new.
    } else if ((x87_status_ & kX87ExceptionFlags) == 0) {
      // A flag came up and the caller had none (the usual case: the program's own arithmetic
      // on doubles leaves the x87 flags alone).
      asm volatile("fnclex");
    } else {
      // A flag came up beside the caller's own: load the caller's status word back.
      X87Environment environment;
      asm volatile("fnstenv %0" : "=m"(environment));
      environment.status = static_cast<std::uint16_t>((x87_status_ & ~kX87StackTop) |
                                                      (environment.status & kX87StackTop));
      asm volatile("fldenv %0" : : "m"(environment));
    }
    if (x87_control_ != kConversionControlWord) SetX87ControlWord(x87_control_);
    SetSseControlStatus(sse_);  // cheaper than reading it back to compare
  }

 private:
  std::uint16_t x87_control_;
  std::uint16_t x87_status_;
  std::uint32_t sse_;
};

// ---------------------------------------------------------------------------------------------
// Text to number.

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The exponent's digits are taken while its value is below this limit.
constexpr int kExponentLimit = 500;

// Powers of ten up to 10^27 are handled exactly with integers: 5^27 < 2^63, so a 64-bit
// digit string times 5^k fits 128 bits.
constexpr int kExactPowers = 27;
constexpr std::uint64_t kPowersOfFive[kExactPowers + 1] = {
    1ULL,
    5ULL,
    25ULL,
    125ULL,
    625ULL,
    3125ULL,
    15625ULL,
    78125ULL,
    390625ULL,
    1953125ULL,
    9765625ULL,
    48828125ULL,
    244140625ULL,
    1220703125ULL,
    6103515625ULL,
    30517578125ULL,
    152587890625ULL,
    762939453125ULL,
    3814697265625ULL,
    19073486328125ULL,
    95367431640625ULL,
    476837158203125ULL,
    2384185791015625ULL,
    11920928955078125ULL,
    59604644775390625ULL,
    298023223876953125ULL,
    1490116119384765625ULL,
    7450580596923828125ULL};
constexpr std::uint64_t kIntegerPowersOfTen[20] = {1ULL,
                                                    10ULL,
                                                    100ULL,
                                                    1000ULL,
                                                    10000ULL,
                                                    100000ULL,
                                                    1000000ULL,
                                                    10000000ULL,
                                                    100000000ULL,
                                                    1000000000ULL,
                                                    10000000000ULL,
                                                    100000000000ULL,
                                                    1000000000000ULL,
                                                    10000000000000ULL,
                                                    100000000000000ULL,
                                                    1000000000000000ULL,
                                                    10000000000000000ULL,
                                                    100000000000000000ULL,
                                                    1000000000000000000ULL,
                                                    10000000000000000000ULL};

// Range of the decimal exponent D of a value 0.d1d2... x 10^D (d1 not zero):
// above kMaxDecimalExponent the value exceeds the largest extended value (about 1.19E4932),
// below kMinDecimalExponent it is under half the smallest subnormal (about 3.65E-4951) and
// rounds to zero. Between the two, the C library rounds the digits exactly.
constexpr std::int64_t kMaxDecimalExponent = 4933;
constexpr std::int64_t kMinDecimalExponent = -4950;

// Significant digits passed on to the C library. Rounding to extended is decided by where the
// value lies against the midpoints between neighbouring extended values (and the extended
// values themselves, for the ties). For a value 0.d1d2... x 10^D in [2^E, 2^(E+1)), these are
// the multiples of 2^(E-64) (of 2^-16446 below the normal range). When E >= 64 they are
// integers of at most D digits; otherwise their expansion ends 64 - E digits after the point,
// and E >= (D - 1) log2(10) - 1 leaves at most 68.33 - 2.33 D significant digits, 11,518 at
// the bottom of the normal range (D = -4931) and 16446 + D below it. So the first
// SignificantDigitsNeeded(D) digits, followed by one nonzero digit standing for all the
// dropped nonzero ones, round exactly as the whole digit string does.
constexpr std::int64_t SignificantDigitsNeeded(std::int64_t decimal_exponent) {
  if (decimal_exponent > 0) return (decimal_exponent > 69 ? decimal_exponent : 69) + 8;
  return 77 + (7 * -decimal_exponent + 2) / 3;
}
constexpr std::int64_t kMaxDigits = SignificantDigitsNeeded(kMinDecimalExponent);
static_assert(kMaxDigits >= 16446 + kMinDecimalExponent && kMaxDigits < 12000);

// The digits of the mantissa, before and after the separator, seen as one digit string.
struct Mantissa {
  const char* integer;
  std::int64_t integer_count;
  const char* fraction;
  std::int64_t fraction_count;

  std::int64_t Count() const { return integer_count + fraction_count; }
  char At(std::int64_t i) const { return i < integer_count ? integer[i] : fraction[i - integer_count]; }
};

// The extended value 1.f x 2^exponent2 with the 64 significand bits `significand` (top bit
// set), put together bit by bit: no floating-point operation, so no flag.
long double MakeExtended(std::uint64_t significand, int exponent2) {
  unsigned char bytes[sizeof(long double)] = {};
  const std::uint16_t sign_exponent = static_cast<std::uint16_t>(exponent2 + 16383);
  std::memcpy(bytes, &significand, sizeof significand);
  std::memcpy(bytes + 8, &sign_exponent, sizeof sign_exponent);
  long double value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

int BitLength(unsigned __int128 x) {
  const auto high = static_cast<std::uint64_t>(x >> 64);
  if (high != 0) return 128 - __builtin_clzll(high);
  return 64 - __builtin_clzll(static_cast<std::uint64_t>(x));
}

// `digits` x 10^exponent10 (digits nonzero, |exponent10| <= 27) rounded to the nearest extended
// value, ties to even, in integer arithmetic. The value is exact * 2^scale, where `exact` is a
// 65- to 128-bit integer and `sticky` tells whether anything nonzero lies below it.
long double RoundSmallDecimal(std::uint64_t digits, int exponent10) {
  unsigned __int128 exact;
  int scale;
  bool sticky = false;
  if (exponent10 >= 0) {
    // digits x 5^k x 2^k.
    exact = static_cast<unsigned __int128>(digits) * kPowersOfFive[exponent10];
    scale = exponent10;
  } else {
    // digits / (5^k x 2^k): shift the digits up to 128 bits, so that the quotient by 5^k
    // (below 2^63) keeps at least 65 bits, and let the remainder decide the sticky bit.
    const int k = -exponent10;
    const int shift = 128 - BitLength(digits);
    const unsigned __int128 numerator = static_cast<unsigned __int128>(digits) << shift;
    exact = numerator / kPowersOfFive[k];
    sticky = numerator % kPowersOfFive[k] != 0;
    scale = -shift - k;
  }
  const int length = BitLength(exact);
  if (length <= 64) {
    // Exact (only for exponent10 >= 0): no rounding.
    const auto significand = static_cast<std::uint64_t>(exact) << (64 - length);
    return MakeExtended(significand, length - 1 + scale);
  }
  const int dropped = length - 64;
  auto significand = static_cast<std::uint64_t>(exact >> dropped);
  const unsigned __int128 rest = exact & ((static_cast<unsigned __int128>(1) << dropped) - 1);
  const unsigned __int128 half = static_cast<unsigned __int128>(1) << (dropped - 1);
  int exponent2 = length - 1 + scale;
  if (rest > half || (rest == half && (sticky || (significand & 1) != 0))) {
    if (++significand == 0) {  // carried out of the top bit
      significand = 0x8000000000000000ULL;
      ++exponent2;
    }
  }
  return MakeExtended(significand, exponent2);
}

locale_t CLocale() {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  return c_locale;
}

// The extended value nearest to the digits first..last of `mantissa` as an integer times
// 10^last_digit_exponent, by the C library, with the digit string capped as described above.
long double RoundDecimal(const Mantissa& mantissa, std::int64_t first, std::int64_t last,
                         std::int64_t last_digit_exponent) {
  char buffer[kMaxDigits + 2 + 24];
  char* out = buffer;
  std::int64_t end = last + 1;
  const std::int64_t needed =
      SignificantDigitsNeeded(last_digit_exponent + (end - first));  // of 0.ddd x 10^D
  bool dropped_nonzero = false;
  if (end - first > needed) {
    // The digits are trimmed of trailing zeros: the last dropped one is nonzero.
    dropped_nonzero = true;
    last_digit_exponent += end - (first + needed);
    end = first + needed;
  }
  for (std::int64_t i = first; i < end; ++i) *out++ = mantissa.At(i);
  if (dropped_nonzero) {
    *out++ = '1';
    last_digit_exponent -= 1;
  }
  *out++ = 'e';
  out = std::to_chars(out, buffer + sizeof buffer - 1, last_digit_exponent).ptr;
  *out = '\0';

  const int saved_errno = errno;
  const locale_t c_locale = CLocale();
  const long double value = c_locale != locale_t{} ? strtold_l(buffer, nullptr, c_locale)
                                                   : std::strtold(buffer, nullptr);
  errno = saved_errno;
  return value;
}

}  // namespace

TextToFloatResult TextToFloat(std::string_view text, char separator) noexcept {
  const char* p = text.data();
  const char* const end = p + text.size();

  while (p != end && *p == ' ') ++p;
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  const char* const integer = p;
  while (p != end && IsDigit(*p)) ++p;
  const char* const integer_end = p;
  const char* fraction = p;
  const char* fraction_end = p;
  bool has_separator = false;
  if (p != end && *p == separator) {
    has_separator = true;
    fraction = ++p;
    while (p != end && IsDigit(*p)) ++p;
    fraction_end = p;
  }
  if (integer == integer_end && !has_separator) return {};  // no mantissa
  int exponent = 0;
  if (p != end && (*p == 'E' || *p == 'e')) {
    ++p;
    bool exponent_negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
      exponent_negative = *p == '-';
      ++p;
    }
    // One digit at a time, stopping after the digit that brings the value to the limit; a
    // further digit is left over and makes the text invalid below.
    while (p != end && IsDigit(*p) && exponent < kExponentLimit) {
      exponent = exponent * 10 + (*p - '0');
      ++p;
    }
    if (exponent_negative) exponent = -exponent;
  }
  while (p != end && *p == ' ') ++p;
  if (p != end) return {};

  // The value: the digits as one integer, times 10^(exponent - digits after the separator).
  const Mantissa mantissa{integer, integer_end - integer, fraction, fraction_end - fraction};
  const std::int64_t count = mantissa.Count();
  std::int64_t first = 0;
  while (first < count && mantissa.At(first) == '0') ++first;
  if (first == count) return {negative ? -0.0L : 0.0L, TextToFloatStatus::kOk};
  std::int64_t last = count - 1;
  while (mantissa.At(last) == '0') --last;

  const std::int64_t significant = last - first + 1;
  const std::int64_t decimal_exponent = mantissa.integer_count - first + exponent;  // 0.ddd x 10^D
  if (decimal_exponent > kMaxDecimalExponent) return {};  // beyond the extended range
  if (decimal_exponent < kMinDecimalExponent)
    return {negative ? -0.0L : 0.0L, TextToFloatStatus::kOk};
  std::int64_t last_digit_exponent = decimal_exponent - significant;

  long double magnitude;
  bool exact = false;
  if (significant <= 19) {
    // Up to 19 digits fit an unsigned 64-bit integer.
    std::uint64_t digits = 0;
    for (std::int64_t i = first; i <= last; ++i)
      digits = digits * 10 + static_cast<unsigned>(mantissa.At(i) - '0');
    if (last_digit_exponent > kExactPowers &&
        significant + (last_digit_exponent - kExactPowers) <= 19) {
      digits *= kIntegerPowersOfTen[last_digit_exponent - kExactPowers];
      last_digit_exponent = kExactPowers;
    }
    if (last_digit_exponent >= -kExactPowers && last_digit_exponent <= kExactPowers) {
      magnitude = RoundSmallDecimal(digits, static_cast<int>(last_digit_exponent));
      exact = true;
    }
  }
  if (!exact) {
    ConversionEnvironment environment;
    magnitude = RoundDecimal(mantissa, first, last, last_digit_exponent);
    Pin(magnitude);
  }
  if (std::isinf(magnitude)) return {};  // rounds beyond the largest extended value
  return {negative ? -magnitude : magnitude, TextToFloatStatus::kOk};
}

std::string NotAFloatMessage(std::string_view text) {
  std::string message;
  message.reserve(text.size() + 40);
  message += '\'';
  message += text;
  message += "' is not a valid floating point value";
  return message;
}

long double StrToFloat(std::string_view text) {
  const TextToFloatResult result = TextToFloat(text, DecimalSeparator());
  if (result.status != TextToFloatStatus::kOk) Raise(EConvertError(NotAFloatMessage(text)));
  return result.value;
}

// ---------------------------------------------------------------------------------------------
// Number to text.

std::string FloatToText(double value, char separator) {
  if (value == 0) return "0";
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";

  // The magnitude to 18 significant digits, rounded exactly: "d.ddddddddddddddddde+XX".
  char scientific[40];
  const char* const scientific_end =
      std::to_chars(scientific, scientific + sizeof scientific, std::fabs(value),
                    std::chars_format::scientific, 17)
          .ptr;
  char digits[18];
  digits[0] = scientific[0];
  for (int i = 1; i < 18; ++i) digits[i] = scientific[i + 1];
  int exponent10 = 0;  // of the first digit
  std::from_chars(scientific + 20 + (scientific[20] == '+'), scientific_end, exponent10);

  // Cut to 15 digits, rounding half up on the 16th; a carry out of the first digit leaves 1.
  int count = 15;
  if (digits[15] >= '5') {
    int i = 14;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits[0] = '1';
      count = 1;
      ++exponent10;
    }
  }
  while (count > 1 && digits[count - 1] == '0') --count;
  const int d = exponent10 + 1;  // the rounded magnitude is 0.d1d2...dk x 10^d

  std::string text;
  text.reserve(24);
  if (value < 0) text += '-';
  if (d >= -3 && d <= 15) {
    if (d >= 1) {
      for (int i = 0; i < d; ++i) text += i < count ? digits[i] : '0';
      if (count > d) {
        text += separator;
        text.append(digits + d, digits + count);
      }
    } else {
      text += '0';
      text += separator;
      text.append(static_cast<std::size_t>(-d), '0');
      text.append(digits, digits + count);
    }
  } else {
    text += digits[0];
    if (count > 1) {
      text += separator;
      text.append(digits + 1, digits + count);
    }
    text += 'E';
    const int shown = d - 1;
    if (shown < 0) text += '-';
    char exponent_text[8];
    char* exponent_end =
        std::to_chars(exponent_text, exponent_text + sizeof exponent_text, shown < 0 ? -shown : shown)
            .ptr;
    text.append(exponent_text, exponent_end);
  }
  return text;
}

std::string FloatToStr(double value) { return FloatToText(value, DecimalSeparator()); }
