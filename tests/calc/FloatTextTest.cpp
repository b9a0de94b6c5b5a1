// The entry grammar, the extended value of an entry, and the display format.
#include "FloatText.h"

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

#include "SysUtils.h"

namespace {

using namespace std::string_literals;

constexpr long double kNotANumber = std::numeric_limits<long double>::quiet_NaN();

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

// Expects `text` to convert to exactly `expected` (sign of zero included), or, when expected
// is NaN, to be refused.
void ExpectConverts(const std::string& text, char separator, long double expected) {
  const TextToFloatResult result = TextToFloat(text, separator);
  SCOPED_TRACE("text \"" + Printable(text) + "\" separator '" + separator + "'");
  if (std::isnan(expected)) {
    EXPECT_EQ(result.status, TextToFloatStatus::kNotANumber) << "value " << result.value;
    return;
  }
  ASSERT_EQ(result.status, TextToFloatStatus::kOk);
  EXPECT_EQ(result.value, expected);
  EXPECT_EQ(std::signbit(result.value), std::signbit(expected));
}

locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
  return c;
}

long double ReferenceStrtold(const std::string& text) {
  return strtold_l(text.c_str(), nullptr, CLocale());
}

// ---------------------------------------------------------------------------------------------
// The grammar.

struct GrammarCase {
  std::string text;
  char separator;
  long double value;  // NaN: not a number
};

class GrammarTest : public testing::TestWithParam<GrammarCase> {};

TEST_P(GrammarTest, ConvertsOrRefuses) {
  ExpectConverts(GetParam().text, GetParam().separator, GetParam().value);
}

const GrammarCase kGrammarCases[] = {
    // Blanks: code 32 only, before and after.
    {"12", '.', 12},
    {"  12  ", '.', 12},
    {"   12", ',', 12},
    {"\t12", '.', kNotANumber},
    {"12\t", '.', kNotANumber},
    {"\n12", '.', kNotANumber},
    {"12\r\n", '.', kNotANumber},
    {"\xA0" "12", '.', kNotANumber},  // no-break space of the 8-bit code pages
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
    {"+5", '.', 5},
    {"-5", '.', -5},
    {"  -5  ", '.', -5},
    {"+ 5", '.', kNotANumber},
    {"- 5", '.', kNotANumber},
    {"--5", '.', kNotANumber},
    {"+-5", '.', kNotANumber},
    {"5-", '.', kNotANumber},
    {"+", '.', kNotANumber},
    {"-", '.', kNotANumber},
    {"-0", '.', -0.0L},
    {"-0.000", '.', -0.0L},
    {"+0", '.', 0.0L},
    {"007", '.', 7},
    // Separators.
    {"1.5", '.', 1.5L},
    {"1,5", ',', 1.5L},
    {"1.5", ',', kNotANumber},
    {"1,5", '.', kNotANumber},
    {"5.", '.', 5},
    {"5,", ',', 5},
    {".5", '.', 0.5L},
    {",5", ',', 0.5L},
    {".", '.', 0.0L},
    {",", ',', 0.0L},
    {"+,", ',', 0.0L},
    {"-.", '.', -0.0L},
    {"1,,5", ',', kNotANumber},
    {"1.5.5", '.', kNotANumber},
    {"1,000.5", '.', kNotANumber},
    {"1.000,5", ',', kNotANumber},
    {"12.375", '.', 12.375L},
    // Exponents.
    {"1e3", '.', 1000},
    {"1E3", '.', 1000},
    {"1E+3", '.', 1000},
    {"1E-3", '.', 1e-3L},
    {"1,5e2", ',', 150},
    {".5E1", '.', 5},
    {".E5", '.', 0.0L},
    {"1E", '.', 1},
    {"1E+", '.', 1},
    {"1e-", '.', 1},
    {"1E  ", '.', 1},
    {"E5", '.', kNotANumber},
    {"e5", '.', kNotANumber},
    {"-E5", '.', kNotANumber},
    {"1E+-3", '.', kNotANumber},
    {"1E3.5", '.', kNotANumber},
    {"1EE3", '.', kNotANumber},
    {"1D3", '.', kNotANumber},
    // The exponent limit: digits are taken while the value is below 500.
    {"1E499", '.', 1e499L},
    {"1E500", '.', 1e500L},
    {"1E-500", '.', 1e-500L},
    {"1E0500", '.', 1e500L},
    {"1E00000000000000000000000000000000000000000003", '.', 1000},
    {"1E4999", '.', kNotANumber},  // taken whole, but beyond the extended range
    {"1E-4999", '.', 0.0L},        // taken whole, below the extended range
    {"-1E-4999", '.', -0.0L},
    {"1E5000", '.', kNotANumber},   // the digit after 500 is not taken
    {"1E-5000", '.', kNotANumber},
    {"1E49999", '.', kNotANumber},
    {"0E5000", '.', kNotANumber},
    {"0E4999", '.', 0.0L},
    // Letters and digits other than the ASCII ones.
    {"1\xD0\x95" "3", '.', kNotANumber},  // Cyrillic capital Е (UTF-8)
    {"1\xC5" "3", '.', kNotANumber},      // Cyrillic capital Е (Windows-1251)
    {"1\xD0\xB5" "3", '.', kNotANumber},  // Cyrillic small е
    {"\xEF\xBC\x91", '.', kNotANumber},   // fullwidth digit one
    {"\xD9\xA1", '.', kNotANumber},       // Arabic-Indic digit one
    {"0x10", '.', kNotANumber},
    {"inf", '.', kNotANumber},
    {"INF", '.', kNotANumber},
    {"nan", '.', kNotANumber},
    {"1_000", '.', kNotANumber},
    {"1'000", '.', kNotANumber},
    {"12a", '.', kNotANumber},
};

INSTANTIATE_TEST_SUITE_P(Entries, GrammarTest, testing::ValuesIn(kGrammarCases));

// ---------------------------------------------------------------------------------------------
// The range of the extended format, and values near its ends.

const GrammarCase kRangeCases[] = {
    {"1E400", '.', 1e400L},
    {"1E4932", '.', 1e4932L},
    {"-1E4932", '.', -1e4932L},
    {"2E4932", '.', kNotANumber},
    {"-2E4932", '.', kNotANumber},
    {"1E-400", '.', 1e-400L},
    // The largest extended value, and just past the midpoint to the next power of two.
    {"1.18973149535723176502e4932", '.', LDBL_MAX},
    {"1.1897314953572317650e4932", '.', LDBL_MAX},
    {"1.1897314953572317651e4932", '.', kNotANumber},
    {"0.00011897314953572317651e4936", '.', kNotANumber},
    {"11897314953572317650e4913", '.', LDBL_MAX},
    // The smallest subnormal extended value (2^-16445) and half of it (1.82E-4951).
    {"3.6451995318824746025e-4951", '.', std::numeric_limits<long double>::denorm_min()},
    {"1.9e-4951", '.', std::numeric_limits<long double>::denorm_min()},
    {"1.8e-4951", '.', 0.0L},
    {"-1.8e-4951", '.', -0.0L},
    {"9e-4952", '.', 0.0L},
    {"3.3621031431120935063e-4932", '.', LDBL_MIN},
};

INSTANTIATE_TEST_SUITE_P(Range, GrammarTest, testing::ValuesIn(kRangeCases));

// Digit strings far longer than any extended value needs are rounded exactly from their whole
// decimal value, in time and memory linear in their length.
TEST(TextToFloatLongEntry, RoundsTheWholeDecimalValue) {
  // 1 + 2^-64 is the midpoint between 1 and the next extended value: a tie, to even.
  const std::string midpoint = "1.0000000000000000000542101086242752217003726400434970855712890625";
  const long double next_after_one = std::nextafter(1.0L, 2.0L);
  ExpectConverts(midpoint, '.', 1.0L);
  // A nonzero digit far behind the midpoint, past every digit the rounding could need.
  ExpectConverts(midpoint + std::string(20000, '0') + "1", '.', next_after_one);
  ExpectConverts(midpoint + std::string(20000, '0'), '.', 1.0L);
  std::string below = midpoint;
  below.back() = '4';
  ExpectConverts(below + std::string(20000, '9'), '.', 1.0L);

  // A long mantissa whose digit-by-digit value would leave the extended range.
  ExpectConverts("1." + std::string(6000, '0'), '.', 1.0L);
  ExpectConverts(std::string(6000, '0') + "12", '.', 12.0L);
  ExpectConverts("1" + std::string(4000, '0') + "E-4000", '.', 1.0L);
  ExpectConverts("0." + std::string(4000, '0') + "1E4001", '.', 1.0L);
}

// The exact decimal text of m x 2^e (m up to 2^65), by schoolbook arithmetic in base 10^9.
std::string ExactDecimal(unsigned __int128 m, int e) {
  std::vector<std::uint32_t> limbs;  // little-endian, base 10^9
  for (; m != 0; m /= 1000000000) limbs.push_back(static_cast<std::uint32_t>(m % 1000000000));
  auto multiply = [&limbs](std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs) {
      const std::uint64_t product = static_cast<std::uint64_t>(limb) * factor + carry;
      limb = static_cast<std::uint32_t>(product % 1000000000);
      carry = product / 1000000000;
    }
    for (; carry != 0; carry /= 1000000000) limbs.push_back(static_cast<std::uint32_t>(carry % 1000000000));
  };
  // m x 2^e = m x 2^e for e >= 0, and m x 5^-e / 10^-e for e < 0.
  for (int k = e >= 0 ? e : -e; k > 0; k -= 13) {
    const int step = k < 13 ? k : 13;
    std::uint32_t factor = 1;
    for (int i = 0; i < step; ++i) factor *= e >= 0 ? 2 : 5;
    multiply(factor);
  }
  std::string digits = std::to_string(limbs.back());
  for (std::size_t i = limbs.size() - 1; i-- > 0;) {
    const std::string part = std::to_string(limbs[i]);
    digits += std::string(9 - part.size(), '0') + part;
  }
  if (e >= 0) return digits;
  const std::size_t point = static_cast<std::size_t>(-e);
  if (digits.size() <= point) return "0." + std::string(point - digits.size(), '0') + digits;
  return digits.substr(0, digits.size() - point) + "." + digits.substr(digits.size() - point);
}

// Midpoints between neighbouring extended values, written out in all their digits (up to
// 11,515 significant ones near the bottom of the range): a tie goes to the even neighbour, a
// nonzero digit behind it to the upper one, a little less to the lower one.
TEST(TextToFloatLongEntry, MidpointsRoundExactly) {
  const unsigned __int128 two64 = static_cast<unsigned __int128>(1) << 64;
  const long double kOverflow = kNotANumber;
  const struct {
    unsigned __int128 m;  // odd: the midpoint is m x 2^e
    int e;
    long double lower, upper, tie;
  } cases[] = {
      {two64 + 1, -64, 1.0L, std::nextafter(1.0L, 2.0L), 1.0L},
      {two64 + 3, -64, std::nextafter(1.0L, 2.0L), std::ldexp(1.0L, 0) + std::ldexp(1.0L, -62),
       std::ldexp(1.0L, 0) + std::ldexp(1.0L, -62)},
      {two64 + 1, -397, std::ldexp(1.0L, -333), std::nextafter(std::ldexp(1.0L, -333), 1.0L),
       std::ldexp(1.0L, -333)},
      {two64 + 1, -16446, LDBL_MIN, std::nextafter(LDBL_MIN, 1.0L), LDBL_MIN},
      {3, -16446, std::numeric_limits<long double>::denorm_min(),
       2 * std::numeric_limits<long double>::denorm_min(),
       2 * std::numeric_limits<long double>::denorm_min()},
      {1, -16446, 0.0L, std::numeric_limits<long double>::denorm_min(), 0.0L},
      // Integers of 32 and 38 digits: ties that no 128-bit bracket can decide.
      {two64 + 3, 40, std::ldexp(1.0L, 104) + std::ldexp(1.0L, 41),
       std::ldexp(1.0L, 104) + std::ldexp(1.0L, 42), std::ldexp(1.0L, 104) + std::ldexp(1.0L, 42)},
      {two64 + 1, 60, std::ldexp(1.0L, 124), std::nextafter(std::ldexp(1.0L, 124), INFINITY),
       std::ldexp(1.0L, 124)},
      {2 * two64 - 3, 16319, std::nextafter(LDBL_MAX, 0.0L), LDBL_MAX, std::nextafter(LDBL_MAX, 0.0L)},
      {2 * two64 - 1, 16319, LDBL_MAX, kOverflow, kOverflow},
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
  ExpectConverts("0." + std::string(kLength - 3, '0') + "1", '.', 0.0L);
  ExpectConverts("-0." + std::string(kLength - 4, '0') + "1", '.', -0.0L);
  ExpectConverts("0," + std::string(kLength - 2, '3'), ',', 1.0L / 3.0L);
  ExpectConverts(std::string(kLength - 2, '9') + "E-999990", '.', kNotANumber);  // E-99999 runs past 500
  ExpectConverts("1." + std::string(kLength - 2, '0'), '.', 1.0L);
  ExpectConverts(std::string(kLength - 1, ' ') + "5", '.', 5.0L);
  ExpectConverts("5" + std::string(kLength - 1, ' '), '.', 5.0L);
  ExpectConverts(std::string(kLength, ' '), '.', kNotANumber);
  ExpectConverts(std::string(kLength, 'x'), '.', kNotANumber);
  ExpectConverts(std::string(kLength - 1, '7') + "x", '.', kNotANumber);
  ExpectConverts(std::string(kLength, '.'), '.', kNotANumber);
  ExpectConverts(std::string(kLength, '\0'), '.', kNotANumber);
}

// The conversion keeps the caller's floating-point environment: its flags and control word.
TEST(TextToFloatEnvironment, LeavesFlagsAndControlWordAsTheyWere) {
  fenv_t saved;
  ASSERT_EQ(fegetenv(&saved), 0);
  for (const char* text : {"0.1", "1E-4940", "1E4932", "2E4932", "1.5", "3" /* exact */,
                           "0.1234567890123456789012345"}) {
    SCOPED_TRACE(text);
    feclearexcept(FE_ALL_EXCEPT);
    TextToFloat(text, '.');
    EXPECT_EQ(fetestexcept(FE_ALL_EXCEPT), 0);

    feraiseexcept(FE_OVERFLOW);
    TextToFloat(text, '.');
    EXPECT_EQ(fetestexcept(FE_ALL_EXCEPT), FE_OVERFLOW);
  }
  // Another rounding mode and unmasked traps of the caller do not reach the conversion, and
  // come back as they were.
  ASSERT_EQ(fesetround(FE_UPWARD), 0);
  ExpectConverts("0.1", '.', 0.1L);  // the literal is rounded to nearest by the compiler
  EXPECT_EQ(fegetround(), FE_UPWARD);
  ASSERT_EQ(fesetround(FE_TONEAREST), 0);

  feclearexcept(FE_ALL_EXCEPT);
  ASSERT_NE(feenableexcept(FE_INEXACT | FE_OVERFLOW | FE_UNDERFLOW | FE_INVALID | FE_DIVBYZERO), -1);
  const TextToFloatResult tiny = TextToFloat("1E-4940", '.');
  const TextToFloatResult huge = TextToFloat("2E4932", '.');
  const TextToFloatResult inexact = TextToFloat("0.1", '.');
  const int enabled = fegetexcept();
  fesetenv(&saved);
  EXPECT_EQ(enabled, FE_INEXACT | FE_OVERFLOW | FE_UNDERFLOW | FE_INVALID | FE_DIVBYZERO);
  EXPECT_EQ(tiny.status, TextToFloatStatus::kOk);
  EXPECT_EQ(huge.status, TextToFloatStatus::kNotANumber);
  EXPECT_EQ(inexact.value, 0.1L);
}

TEST(StrToFloat, UsesTheProcessSeparatorAndRaisesConvertError) {
  const char saved = DecimalSeparator();
  SetDecimalSeparator(',');
  EXPECT_EQ(StrToFloat("1,5"), 1.5L);
  for (const std::string text : {"1.5", "", " x ", "1E5000"}) {
    try {
      StrToFloat(text);
      ADD_FAILURE() << "no failure for \"" << text << "\"";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), "'" + text + "' is not a valid floating point value");
      EXPECT_NE(e.RaiseAddress(), nullptr);
    }
  }
  SetDecimalSeparator('.');
  EXPECT_EQ(StrToFloat("1.5"), 1.5L);
  EXPECT_THROW(StrToFloat("1,5"), EConvertError);
  SetDecimalSeparator(saved);
}

// ---------------------------------------------------------------------------------------------
// Against the C library, which rounds exactly, over many random values.

// The 21 significant digits of a random extended value name it exactly; its 17-digit and
// 21-digit texts, and random decimal texts, convert as the C library converts them.
TEST(TextToFloatProperty, MatchesExactRounding) {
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
    EXPECT_EQ(static_cast<double>(TextToFloat(text, '.').value), x) << text;
    std::snprintf(text, sizeof text, "%.20Le", static_cast<long double>(x));
    ExpectConverts(text, '.', ReferenceStrtold(text));
    *std::strchr(text, '.') = ',';
    ExpectConverts(text, ',', static_cast<long double>(x));

    // A random extended value, normal or subnormal.
    long double y;
    const std::uint64_t mantissa = random() | (n % 7 ? 0x8000000000000000ULL : 0);
    const int exponent = static_cast<int>(random() % 32766) - 16382 - 63;
    y = std::ldexp(static_cast<long double>(mantissa), exponent);
    if (y != 0 && std::isfinite(y)) {
      std::snprintf(text, sizeof text, "%.20Le", y);
      ExpectConverts(text, '.', y);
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
    {999999999999999.5, "1E15"},                 // a carry out of the first digit
    {99999999999999.95, "100000000000000"},      // a carry that stays in fixed notation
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
    ASSERT_EQ(FloatToText(static_cast<double>(back.value), ','), text);
  }
}

}  // namespace
