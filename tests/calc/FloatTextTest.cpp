// The entry grammar, the extended value of an entry, and the display format.
#include "FloatText.h"
#include "ExactDecimal.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <fenv.h>
#include <locale.h>

#include "DecimalGrammar.h"
#include "Extended.h"
#include "ExtendedPrinter.h"
#include "X87Value.h"

namespace {

using namespace std::string_literals;

// Expected values as 80-bit patterns (sign and exponent, significand), so that they hold on
// every architecture; X(d) is the double d, widened exactly.
constexpr Extended X(std::uint16_t sign_exponent, std::uint64_t significand) {
  return Extended::FromBits(sign_exponent, significand);
}
Extended X(double value) { return Extended::FromDouble(value); }

// The double that stores an extended value.
double Stored(Extended value) {
  ExceptionFlags ignored;
  return value.ToDouble(ignored);
}

// The expectation "not a number" (the conversion never gives a NaN).
const Extended kNotANumber = Extended::DefaultNaN();

const Extended kOne = X(0x3FFF, 0x8000000000000000);
const Extended kNextAfterOne = X(0x3FFF, 0x8000000000000001);
const Extended kOneThird = X(0x3FFD, 0xAAAAAAAAAAAAAAAB);
const Extended kMax = Extended::MaxFinite();  // 1.18973149535723176502E4932
const Extended kBelowMax = X(0x7FFE, 0xFFFFFFFFFFFFFFFE);
const Extended kMinNormal = Extended::MinNormal();     // 2^-16382
const Extended kDenormMin = Extended::MinSubnormal();  // 2^-16445
const Extended kZero = X(0x0000, 0), kMinusZero = X(0x8000, 0);

std::string Printable(const std::string& text) {
  if (text.size() > 60) return "<" + std::to_string(text.size()) + " characters>";
  std::string out;
  for (unsigned char c : text) {
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

// Expects `text` to convert to exactly the 80 bits `expected` (sign of zero included), or, when
// expected is kNotANumber, to be refused.
void ExpectConverts(const std::string& text, char separator, Extended expected) {
  const TextToFloatResult result = TextToFloat(text, separator);
  SCOPED_TRACE("text \"" + Printable(text) + "\" separator '" + separator + "'");
  if (expected == kNotANumber) {
    EXPECT_EQ(result.status, TextToFloatStatus::kNotANumber) << "value " << Hex(result.value);
    return;
  }
  ASSERT_EQ(result.status, TextToFloatStatus::kOk);
  EXPECT_EQ(Hex(result.value), Hex(expected));
}

// ---------------------------------------------------------------------------------------------
// The grammar.

struct GrammarCase {
  std::string text;
  char separator;
  Extended value;  // kNotANumber: not a number
};

class GrammarTest : public testing::TestWithParam<GrammarCase> {};

TEST_P(GrammarTest, ConvertsOrRefuses) {
  ExpectConverts(GetParam().text, GetParam().separator, GetParam().value);
}

const GrammarCase kGrammarCases[] = {
    // Blanks: code 32 only, before and after.
    {"12", '.', X(12.0)},
    {"  12  ", '.', X(12.0)},
    {"   12", ',', X(12.0)},
    {"\t12", '.', kNotANumber},
    {"12\t", '.', kNotANumber},
    {"\n12", '.', kNotANumber},
    {"12\r\n", '.', kNotANumber},
    {"\xA0"
     "12",
     '.', kNotANumber},  // no-break space of the 8-bit code pages
    {"", '.', kNotANumber},
    {" ", '.', kNotANumber},
    {"     ", ',', kNotANumber},
    {"1 000", '.', kNotANumber},
    {"1 .5", '.', kNotANumber},
    {"1. 5", '.', kNotANumber},
    {"1 E5", '.', kNotANumber},
    {"1E 5", '.', kNotANumber},
    {"1E5 x", '.', kNotANumber},
    {"1\0"s, '.', kNotANumber},
    // Signs.
    {"+5", '.', X(5.0)},
    {"-5", '.', X(-5.0)},
    {"  -5  ", '.', X(-5.0)},
    {"+ 5", '.', kNotANumber},
    {"- 5", '.', kNotANumber},
    {"--5", '.', kNotANumber},
    {"+-5", '.', kNotANumber},
    {"5-", '.', kNotANumber},
    {"+", '.', kNotANumber},
    {"-", '.', kNotANumber},
    {"-0", '.', kMinusZero},
    {"-0.000", '.', kMinusZero},
    {"+0", '.', kZero},
    {"007", '.', X(7.0)},
    // Separators.
    {"1.5", '.', X(1.5)},
    {"1,5", ',', X(1.5)},
    {"1.5", ',', kNotANumber},
    {"1,5", '.', kNotANumber},
    {"5.", '.', X(5.0)},
    {"5,", ',', X(5.0)},
    {".5", '.', X(0.5)},
    {",5", ',', X(0.5)},
    {".", '.', kZero},
    {",", ',', kZero},
    {"+,", ',', kZero},
    {"-.", '.', kMinusZero},
    {"1,,5", ',', kNotANumber},
    {"1.5.5", '.', kNotANumber},
    {"1,000.5", '.', kNotANumber},
    {"1.000,5", ',', kNotANumber},
    {"12.375", '.', X(12.375)},
    // Exponents.
    {"1e3", '.', X(1000.0)},
    {"1E3", '.', X(1000.0)},
    {"1E+3", '.', X(1000.0)},
    {"1E-3", '.', X(0x3FF5, 0x83126E978D4FDF3B)},
    {"1,5e2", ',', X(150.0)},
    {".5E1", '.', X(5.0)},
    {".E5", '.', kZero},
    {"1E", '.', X(1.0)},
    {"1E+", '.', X(1.0)},
    {"1e-", '.', X(1.0)},
    {"1E  ", '.', X(1.0)},
    {"E5", '.', kNotANumber},
    {"e5", '.', kNotANumber},
    {"-E5", '.', kNotANumber},
    {"1E+-3", '.', kNotANumber},
    {"1E3.5", '.', kNotANumber},
    {"1EE3", '.', kNotANumber},
    {"1D3", '.', kNotANumber},
    // The exponent limit: digits are taken while the value is below 500.
    {"1E499", '.', X(0x4678, 0xC7C265EA160544AC)},
    {"1E500", '.', X(0x467B, 0xF9B2FF649B8695D7)},
    {"1E-500", '.', X(0x3982, 0x833ADA2003DB9A80)},
    {"1E0500", '.', X(0x467B, 0xF9B2FF649B8695D7)},
    {"1E00000000000000000000000000000000000000000003", '.', X(1000.0)},
    {"1E4999", '.', kNotANumber},  // taken whole, but beyond the extended range
    {"1E-4999", '.', kZero},       // taken whole, below the extended range
    {"-1E-4999", '.', kMinusZero},
    {"1E5000", '.', kNotANumber},  // the digit after 500 is not taken
    {"1E-5000", '.', kNotANumber},
    {"1E49999", '.', kNotANumber},
    {"0E5000", '.', kNotANumber},
    {"0E4999", '.', kZero},
    // Letters and digits other than the ASCII ones.
    {"1\xD0\x95"
     "3",
     '.', kNotANumber},  // Cyrillic capital Е (UTF-8)
    {"1\xC5"
     "3",
     '.', kNotANumber},  // Cyrillic capital Е (Windows-1251)
    {"1\xD0\xB5"
     "3",
     '.', kNotANumber},                  // Cyrillic small е
    {"\xEF\xBC\x91", '.', kNotANumber},  // fullwidth digit one
    {"\xD9\xA1", '.', kNotANumber},      // Arabic-Indic digit one
    {"0x10", '.', kNotANumber},
    {"inf", '.', kNotANumber},
    {"INF", '.', kNotANumber},
    {"nan", '.', kNotANumber},
    {"1_000", '.', kNotANumber},
    {"1'000", '.', kNotANumber},
    {"12a", '.', kNotANumber},
};

INSTANTIATE_TEST_SUITE_P(Entries, GrammarTest, testing::ValuesIn(kGrammarCases));

// The grammar's decimal before any rounding: the significant digits, wherever the separator
// falls among them and the zeros around them, and the power of ten of the last one.
TEST(DecimalGrammar, GivesTheSignificantDigitsAndTheirExponent) {
  const struct {
    const char* text;
    char separator;
    bool negative;
    const char* digits;
    std::int64_t exponent;
  } cases[] = {
      {"  -1,50E3 ", ',', true, "15", 2},
      {"0,000", ',', false, "", 0},
      {"-,", ',', true, "", 0},
      {"1E", '.', false, "1", 0},
      {"1200", '.', false, "12", 2},
      {"1200.00", '.', false, "12", 2},
      {"0012.3400", '.', false, "1234", -2},
      {"000.00120", '.', false, "12", -4},
      {"10.01", '.', false, "1001", -2},
      {".5e-2", '.', false, "5", -3},
      {"+7e499", '.', false, "7", 499},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<Decimal> decimal = ParseDecimal(c.text, c.separator);
    ASSERT_TRUE(decimal.has_value());
    std::string digits;
    for (std::int64_t i = 0; i < decimal->digits.Count(); ++i)
      digits += static_cast<char>('0' + decimal->digits.At(i));
    EXPECT_EQ(decimal->negative, c.negative);
    EXPECT_EQ(digits, c.digits);
    EXPECT_EQ(decimal->exponent, c.exponent);
  }
  for (const char* refused : {"1E5000", "1.5", "E5", "", " ", "1 000"})
    EXPECT_FALSE(ParseDecimal(refused, ',').has_value()) << refused;
}

// ---------------------------------------------------------------------------------------------
// The range of the extended format, and values near its ends.

const GrammarCase kRangeCases[] = {
    {"1E400", '.', X(0x452F, 0xDA763FC8CB9FF9E6)},
    {"1E4932", '.', X(0x7FFE, 0xD72CB2A95C7EF6CD)},
    {"-1E4932", '.', X(0xFFFE, 0xD72CB2A95C7EF6CD)},
    {"2E4932", '.', kNotANumber},
    {"-2E4932", '.', kNotANumber},
    {"1E-400", '.', X(0x3ACE, 0x95FE7E07C91EFAFA)},
    // The largest extended value, and just past the midpoint to the next power of two.
    {"1.18973149535723176502e4932", '.', kMax},
    {"1.1897314953572317650e4932", '.', kMax},
    {"1.1897314953572317651e4932", '.', kNotANumber},
    {"0.00011897314953572317651e4936", '.', kNotANumber},
    {"11897314953572317650e4913", '.', kMax},
    // The smallest subnormal extended value (2^-16445) and half of it (1.82E-4951).
    {"3.6451995318824746025e-4951", '.', kDenormMin},
    {"1.9e-4951", '.', kDenormMin},
    {"1.8e-4951", '.', kZero},
    {"-1.8e-4951", '.', kMinusZero},
    {"9e-4952", '.', kZero},
    {"3.3621031431120935063e-4932", '.', kMinNormal},
};

INSTANTIATE_TEST_SUITE_P(Range, GrammarTest, testing::ValuesIn(kRangeCases));

// Digit strings far longer than any extended value needs are rounded exactly from their whole
// decimal value, in time and memory linear in their length.
TEST(TextToFloatLongEntry, RoundsTheWholeDecimalValue) {
  // 1 + 2^-64 is the midpoint between 1 and the next extended value: a tie, to even.
  const std::string midpoint = "1.0000000000000000000542101086242752217003726400434970855712890625";
  const Extended next_after_one = kNextAfterOne;
  ExpectConverts(midpoint, '.', kOne);
  // A nonzero digit far behind the midpoint, past every digit the rounding could need.
  ExpectConverts(midpoint + std::string(20000, '0') + "1", '.', next_after_one);
  ExpectConverts(midpoint + std::string(20000, '0'), '.', kOne);
  std::string below = midpoint;
  below.back() = '4';
  ExpectConverts(below + std::string(20000, '9'), '.', kOne);

  // A long mantissa whose digit-by-digit value would leave the extended range.
  ExpectConverts("1." + std::string(6000, '0'), '.', kOne);
  ExpectConverts(std::string(6000, '0') + "12", '.', X(12.0));
  ExpectConverts("1" + std::string(4000, '0') + "E-4000", '.', kOne);
  ExpectConverts("0." + std::string(4000, '0') + "1E4001", '.', kOne);
}

// Midpoints between neighbouring extended values, written out in all their digits (up to
// 11,515 significant ones near the bottom of the range): a tie goes to the even neighbour, a
// nonzero digit behind it to the upper one, a little less to the lower one.
TEST(TextToFloatLongEntry, MidpointsRoundExactly) {
  const Extended kOverflow = kNotANumber;
  const Extended two_pow_minus_333 = X(0x3EB2, 0x8000000000000000);
  const Extended two_pow_124 = X(0x407B, 0x8000000000000000);
  const struct {
    Wide m;  // odd: the midpoint is m x 2^e
    int e;
    Extended lower, upper, tie;
  } cases[] = {
      {{1, 1}, -64, kOne, kNextAfterOne, kOne},
      // 1 + 2^-63 and 1 + 2^-62.
      {{1, 3}, -64, kNextAfterOne, X(0x3FFF, 0x8000000000000002), X(0x3FFF, 0x8000000000000002)},
      {{1, 1}, -397, two_pow_minus_333, X(0x3EB2, 0x8000000000000001), two_pow_minus_333},
      {{1, 1}, -16446, kMinNormal, X(0x0001, 0x8000000000000001), kMinNormal},
      {{0, 3}, -16446, kDenormMin, X(0x0000, 2), X(0x0000, 2)},
      {{0, 1}, -16446, kZero, kDenormMin, kZero},
      // Integers of 32 and 38 digits: ties that no 128-bit bracket can decide. 2^104 + 2^41,
      // 2^104 + 2^42; 2^124 and its upper neighbour.
      {{1, 3},
       40,
       X(0x4067, 0x8000000000000001),
       X(0x4067, 0x8000000000000002),
       X(0x4067, 0x8000000000000002)},
      {{1, 1}, 60, two_pow_124, X(0x407B, 0x8000000000000001), two_pow_124},
      {{1, ~0ULL - 2}, 16319, kBelowMax, kMax, kBelowMax},
      {{1, ~0ULL}, 16319, kMax, kOverflow, kOverflow},
  };
  for (const auto& c : cases) {
    const std::string midpoint = ExactDecimal(c.m, c.e);
    SCOPED_TRACE("midpoint of " + std::to_string(midpoint.size()) + " characters");
    ExpectConverts(midpoint, '.', c.tie);
    const bool integer = midpoint.find('.') == std::string::npos;
    ExpectConverts(midpoint + (integer ? "." : "") + std::string(30, '0') + "1", '.', c.upper);
    std::string below = midpoint;
    ASSERT_NE(below.back(), '0');
    --below.back();
    ExpectConverts(below + (integer ? "." : "") + std::string(30, '9'), '.', c.lower);
  }
}

TEST(TextToFloatLongEntry, MillionCharacters) {
  constexpr std::size_t kLength = 1000000;
  ExpectConverts("1" + std::string(kLength - 1, '0'), '.', kNotANumber);  // 1E999999
  ExpectConverts("0." + std::string(kLength - 3, '0') + "1", '.', kZero);
  ExpectConverts("-0." + std::string(kLength - 4, '0') + "1", '.', kMinusZero);
  ExpectConverts("0," + std::string(kLength - 2, '3'), ',', kOneThird);
  ExpectConverts(std::string(kLength - 2, '9') + "E-999990", '.',
                 kNotANumber);  // E-99999 runs past 500
  ExpectConverts("1." + std::string(kLength - 2, '0'), '.', kOne);
  ExpectConverts(std::string(kLength - 1, ' ') + "5", '.', X(5.0));
  ExpectConverts("5" + std::string(kLength - 1, ' '), '.', X(5.0));
  ExpectConverts(std::string(kLength, ' '), '.', kNotANumber);
  ExpectConverts(std::string(kLength, 'x'), '.', kNotANumber);
  ExpectConverts(std::string(kLength - 1, '7') + "x", '.', kNotANumber);
  ExpectConverts(std::string(kLength, '.'), '.', kNotANumber);
  ExpectConverts(std::string(kLength, '\0'), '.', kNotANumber);

  // The hardest kind: the midpoint above the smallest normal, all 16,448 characters of it,
  // that only the exact comparison decides, padded to a million characters.
  const std::string midpoint = ExactDecimal({1, 1}, -16446);
  const Extended above = X(0x0001, 0x8000000000000001);
  ExpectConverts(midpoint + std::string(kLength - midpoint.size() - 1, '0') + "1", '.', above);
  ExpectConverts(midpoint + std::string(kLength - midpoint.size(), '0'), '.', kMinNormal);
  std::string below = midpoint;
  --below.back();
  ExpectConverts(below + std::string(kLength - below.size(), '9'), '.', kMinNormal);
}

// The conversion keeps the caller's floating-point environment: its flags, its rounding mode
// and its traps (it does integer arithmetic only).
TEST(TextToFloatEnvironment, LeavesFlagsRoundingAndTrapsAsTheyWere) {
  fenv_t saved;
  ASSERT_EQ(fegetenv(&saved), 0);
  for (const char* text : {"0.1", "1E-4940", "1E4932", "2E4932", "1.5", "3" /* exact */,
                           "0.1234567890123456789012345"}) {
    SCOPED_TRACE(text);
    feclearexcept(FE_ALL_EXCEPT);
    TextToFloat(text, '.');
    EXPECT_EQ(fetestexcept(FE_ALL_EXCEPT), 0);

    // Raising the overflow flag may raise others with it (on arm64 and s390x the C library
    // does it by an overflowing operation, which is inexact too): whatever the caller's flags
    // are, the conversion leaves them so.
    feraiseexcept(FE_OVERFLOW);
    const int raised = fetestexcept(FE_ALL_EXCEPT);
    ASSERT_NE(raised & FE_OVERFLOW, 0);
    TextToFloat(text, '.');
    EXPECT_EQ(fetestexcept(FE_ALL_EXCEPT), raised);
  }
  // Another rounding mode of the caller does not reach the conversion, and comes back as it was.
  ASSERT_EQ(fesetround(FE_UPWARD), 0);
  ExpectConverts("0.1", '.', X(0x3FFB, 0xCCCCCCCCCCCCCCCD));  // rounded to nearest
  EXPECT_EQ(fegetround(), FE_UPWARD);
  ASSERT_EQ(fesetround(FE_TONEAREST), 0);

  // Unmasked traps: on x86, s390x and ppc64el the unit can trap, so enabling them must work and
  // the conversions must still not trap; ARM units mostly cannot and RISC-V units never can
  // (feenableexcept fails, as it does under qemu), and then only the results are checked.
  constexpr int kTraps = FE_INEXACT | FE_OVERFLOW | FE_UNDERFLOW | FE_INVALID | FE_DIVBYZERO;
  feclearexcept(FE_ALL_EXCEPT);
  const int enabled_before = feenableexcept(kTraps);
#if defined(__arm__) || defined(__aarch64__) || defined(__riscv)
  const bool traps = enabled_before != -1;
#else
  ASSERT_NE(enabled_before, -1);
  const bool traps = true;
#endif
  const TextToFloatResult tiny = TextToFloat("1E-4940", '.');
  const TextToFloatResult huge = TextToFloat("2E4932", '.');
  const TextToFloatResult inexact = TextToFloat("0.1", '.');
  const int enabled = fegetexcept();
  fesetenv(&saved);
  if (traps) {
    EXPECT_EQ(enabled, kTraps);
  }
  EXPECT_EQ(tiny.status, TextToFloatStatus::kOk);
  EXPECT_EQ(huge.status, TextToFloatStatus::kNotANumber);
  EXPECT_EQ(Hex(inexact.value), Hex(X(0x3FFB, 0xCCCCCCCCCCCCCCCD)));
}

// ---------------------------------------------------------------------------------------------
// Against the C library, which rounds exactly, over many random values. Its long double is
// the x87 extended format on x86 only: elsewhere the midpoint property below stands in.

#if defined(__x86_64__) || defined(__i386__)
constexpr bool kHostLongDoubleIsExtended = kLongDoubleIsX87;
#else
constexpr bool kHostLongDoubleIsExtended = false;
#endif

locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
  return c;
}

Extended ReferenceStrtold(const std::string& text) {
  return FromHardware(strtold_l(text.c_str(), nullptr, CLocale()));
}

// The 21 significant digits of a random extended value name it exactly; its 17-digit and
// 21-digit texts, and random decimal texts, convert as the C library converts them.
TEST(TextToFloatProperty, MatchesExactRounding) {
  if (!kHostLongDoubleIsExtended)
    GTEST_SKIP() << "the C library's long double is not the extended format here";
  std::mt19937_64 random(20261222);
  int fast_path = 0;
  for (int n = 0; n < 200000; ++n) {
    char text[64];
    // A random double, as 17 and as 21 significant digits, with either separator.
    double x;
    do {
      const std::uint64_t bits = random();
      std::memcpy(&x, &bits, sizeof x);
    } while (!std::isfinite(x));
    std::snprintf(text, sizeof text, "%.16e", x);
    ExpectConverts(text, '.', ReferenceStrtold(text));
    EXPECT_EQ(Stored(TextToFloat(text, '.').value), x) << text;
    std::snprintf(text, sizeof text, "%.20Le", static_cast<long double>(x));
    ExpectConverts(text, '.', ReferenceStrtold(text));
    *std::strchr(text, '.') = ',';
    ExpectConverts(text, ',', X(x));

    // A random extended value, normal or subnormal.
    long double y;
    const std::uint64_t mantissa = random() | (n % 7 ? 0x8000000000000000ULL : 0);
    const int exponent = static_cast<int>(random() % 32766) - 16382 - 63;
    y = std::ldexp(static_cast<long double>(mantissa), exponent);
    if (y != 0 && std::isfinite(y)) {
      std::snprintf(text, sizeof text, "%.20Le", y);
      ExpectConverts(text, '.', FromHardware(y));
    }

    // A random decimal of 1 to 22 digits and a random exponent, mostly near zero so that the
    // exact short way is taken.
    const int digits = 1 + static_cast<int>(random() % 22);
    std::string decimal;
    for (int i = 0; i < digits; ++i) decimal += static_cast<char>('0' + random() % 10);
    const int point = static_cast<int>(random() % (digits + 1));
    decimal.insert(static_cast<std::size_t>(point), ".");
    const int e = static_cast<int>(random() % 80) - 40;
    decimal += "e" + std::to_string(e);
    if (digits <= 19 && e >= -20 && e <= 20) ++fast_path;
    ExpectConverts(decimal, '.', ReferenceStrtold(decimal));
    if (HasFailure()) return;
  }
  EXPECT_GT(fast_path, 50000);
}

// On every architecture: random extended values, normal and subnormal, each with the exact
// decimal texts of the midpoint above it, a little above and a little below: a tie goes to
// the even neighbour, the others to the nearer one.
TEST(TextToFloatProperty, RandomMidpointsRoundExactly) {
  std::mt19937_64 random(1224);
  for (int n = 0; n < 1200; ++n) {
    // S x 2^q with 2^63 <= S < 2^64 (or a subnormal S at the bottom), the next value (S + 1) x 2^q.
    std::uint64_t s = random();
    int exponent;
    switch (n % 4) {
      case 0:
        exponent = static_cast<int>(random() % 0x7FFE) + 1;
        break;
      case 1:
        exponent = static_cast<int>(random() % 200) + 1;
        break;  // near the bottom
      case 2:
        exponent = 0x3FFF - 70 + static_cast<int>(random() % 140);
        break;
      default:
        exponent = 0;
        break;  // subnormal
    }
    if (exponent == 0)
      s >>= 1 + random() % 63;
    else
      s |= 0x8000000000000000ULL;
    if (exponent == 0x7FFE && s == ~0ULL) --s;
    const Extended x = X(static_cast<std::uint16_t>(exponent), s);
    ExceptionFlags ignored;
    const Extended next = Extended::RoundAndPack(false, exponent == 0 ? 1 : exponent, s,
                                                 0x8000000000000001ULL, ignored);
    const int q = (exponent == 0 ? 1 : exponent) - 16446;
    const Wide m{s >> 63, (s << 1) | 1};  // the midpoint is m x 2^(q - 1)
    const std::string midpoint = ExactDecimal(m, q - 1);
    const bool integer = midpoint.find('.') == std::string::npos;
    SCOPED_TRACE(Hex(x) + ", midpoint of " + std::to_string(midpoint.size()) + " characters");
    ExpectConverts(midpoint, '.', (s & 1) != 0 ? next : x);
    ExpectConverts(midpoint + (integer ? "." : "") + "0001", '.', next);
    // One unit of the last digit less (borrowing), then 9999: just below the midpoint.
    std::string below = midpoint;
    for (std::size_t i = below.size(); i-- > 0;) {
      if (below[i] == '.') continue;
      if (below[i] != '0') {
        --below[i];
        break;
      }
      below[i] = '9';
    }
    ExpectConverts(below + (integer ? "." : "") + "9999", '.', x);
    if (HasFailure()) return;
  }
}

// ---------------------------------------------------------------------------------------------
// The display format.

struct DisplayCase {
  double value;
  const char* text;  // with the separator "."
};

class DisplayTest : public testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayTest, FormatsWithEitherSeparator) {
  EXPECT_EQ(FloatToText(GetParam().value, '.'), GetParam().text);
  std::string with_comma = GetParam().text;
  for (char& c : with_comma)
    if (c == '.') c = ',';
  EXPECT_EQ(FloatToText(GetParam().value, ','), with_comma);
}

const DisplayCase kDisplayCases[] = {
    {1.0 / 3.0, "0.333333333333333"},
    {2.5, "2.5"},
    {-2.5, "-2.5"},
    {100, "100"},
    {0.0001, "0.0001"},
    {0.00012345, "0.00012345"},
    {1e-5, "1E-5"},
    {1.5e-5, "1.5E-5"},
    {1e-6, "1E-6"},
    {1e14, "100000000000000"},
    {999999999999999, "999999999999999"},
    {1e15, "1E15"},
    {1e16, "1E16"},
    {1000000000000005, "1.00000000000001E15"},
    {123456789012345678.0, "1.23456789012346E17"},
    {0.1 + 0.2, "0.3"},
    {DBL_MAX, "1.79769313486232E308"},
    {-DBL_MAX, "-1.79769313486232E308"},
    {4.9406564584124654e-324, "4.94065645841247E-324"},
    {-0.0, "0"},
    {0.0, "0"},
    // The edges of the fixed notation and of the rounding.
    {999999999999999.5, "1E15"},             // a carry out of the first digit
    {99999999999999.95, "100000000000000"},  // a carry that stays in fixed notation
    {123456789012345.6, "123456789012346"},
    {0.000999999999999999, "0.000999999999999999"},
    {0.0000999999999999999, "9.99999999999999E-5"},
    {9.999999999999996e-4, "0.001"},    // 9.99999999999999587E-4 rounds up into 1E-3
    {9.9999999999999996e-5, "0.0001"},  // rounds up out of scientific notation
    {-0.00001, "-1E-5"},
    {1e21, "1E21"},
    {1.5e300, "1.5E300"},
    {1e-300, "1E-300"},
    {12345.678, "12345.678"},
    {1.0 / 9.0, "0.111111111111111"},
    {12.0 / 9.0, "1.33333333333333"},
    {2.0 / 3.0, "0.666666666666667"},
    {1.000000000000005, "1.00000000000001"},  // its double is 1.00000000000000511...
    {1.0000000000000049, "1"},                // 1.00000000000000488...: the 16th digit is 4
    {9.999999999999995, "9.99999999999999"},  // 9.99999999999999467...
    {1e-310, "9.99999999999997E-311"},
    {DBL_MIN, "2.2250738585072E-308"},
    {std::numeric_limits<double>::infinity(), "INF"},
    {-std::numeric_limits<double>::infinity(), "-INF"},
    {std::numeric_limits<double>::quiet_NaN(), "NAN"},
};

INSTANTIATE_TEST_SUITE_P(Values, DisplayTest, testing::ValuesIn(kDisplayCases));

// An independent display text: the C library's 18 exact digits, cut to 15 by integer
// arithmetic, then laid out by printf's %.15g (whose switch to scientific notation happens at
// the same magnitudes) and its exponent rewritten without "+" and leading zeros.
std::string ReferenceText(double x, char separator) {
  char exact[64];
  std::snprintf(exact, sizeof exact, "%.17e", std::fabs(x));  // d.ddddddddddddddddde±XX
  std::string digits = std::string(1, exact[0]) + std::string(exact + 2, 17);
  int exponent = std::atoi(exact + 20);
  std::uint64_t rounded = (std::stoull(digits) + 500) / 1000;  // half up on the 16th digit
  if (rounded == 1000000000000000ULL) {
    rounded /= 10;
    ++exponent;
  }
  char decimal[64];
  std::snprintf(decimal, sizeof decimal, "%llue%d", static_cast<unsigned long long>(rounded),
                exponent - 14);
  char general[64];
  std::snprintf(general, sizeof general, "%.15g", std::copysign(std::strtod(decimal, nullptr), x));
  std::string text = general;
  const std::size_t e = text.find('e');
  if (e != std::string::npos) {
    const bool negative = text[e + 1] == '-';
    std::string magnitude = text.substr(e + 2);
    magnitude.erase(0, std::min(magnitude.find_first_not_of('0'), magnitude.size() - 1));
    text = text.substr(0, e) + "E" + (negative ? "-" : "") + magnitude;
  }
  for (char& c : text)
    if (c == '.') c = separator;
  return text;
}

TEST(FloatToTextProperty, MatchesIndependentFormatting) {
  std::mt19937_64 random(1222);
  for (int n = 0; n < 200000; ++n) {
    double x;
    if (n % 2) {
      const std::uint64_t bits = random();
      std::memcpy(&x, &bits, sizeof x);
      if (!std::isfinite(x) || x == 0) continue;
    } else {
      // Short decimals around the switch between fixed and scientific notation.
      const double mantissa = static_cast<double>(random() % 100000000000000000ULL);
      x = mantissa * std::pow(10.0, static_cast<int>(random() % 50) - 40);
      if (x == 0) continue;
    }
    const char separator = n % 3 ? '.' : ',';
    ASSERT_EQ(FloatToText(x, separator), ReferenceText(x, separator))
        << std::hexfloat << x << std::defaultfloat << " " << x;
  }
}

// A displayed text converts back to a double that displays the same.
TEST(FloatToTextProperty, DisplayedTextIsStable) {
  std::mt19937_64 random(5);
  for (int n = 0; n < 100000; ++n) {
    double x;
    const std::uint64_t bits = random();
    std::memcpy(&x, &bits, sizeof x);
    if (!std::isfinite(x)) continue;
    const std::string text = FloatToText(x, ',');
    const TextToFloatResult back = TextToFloat(text, ',');
    ASSERT_EQ(back.status, TextToFloatStatus::kOk) << text;
    ASSERT_EQ(FloatToText(Stored(back.value), ','), text);
  }
}

}  // namespace
