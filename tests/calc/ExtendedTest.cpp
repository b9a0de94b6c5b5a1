// The software extended format: the promises of its header, and cases whose results the x87
// unit gave, checked bit for bit on every architecture.
#include "Extended.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "Wide.h"

namespace {

constexpr Extended X(std::uint16_t sign_exponent, std::uint64_t significand) {
  return Extended::FromBits(sign_exponent, significand);
}

std::string Hex(Extended x) {
  char text[32];
  std::snprintf(text, sizeof text, "%04X %016llX", x.SignExponent(),
                static_cast<unsigned long long>(x.Significand()));
  return text;
}

std::uint64_t Bits(double x) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

double FromBits(std::uint64_t bits) {
  double x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

const Extended kOne = X(0x3FFF, 0x8000000000000000);
const Extended kTwo = X(0x4000, 0x8000000000000000);
const Extended kThree = X(0x4000, 0xC000000000000000);
const Extended kZero = X(0, 0);
const Extended kInfinity = Extended::Infinity(false);

TEST(Extended, KeepsTheWorkedLinesOfItsHeader) {
  EXPECT_EQ(Hex(Extended::FromDouble(0.1)), "3FFB CCCCCCCCCCCCD000");
  EXPECT_EQ(Hex(Extended::FromDouble(4.9406564584124654e-324)), "3BCD 8000000000000000");
  EXPECT_EQ(Hex(Add(kOne, X(0x3FBF, 0x8000000000000000))), "3FFF 8000000000000000");  // 1 + 2^-64
  EXPECT_EQ(Hex(Add(kOne, X(0x3FBF, 0xC000000000000000))), "3FFF 8000000000000001");  // 1 + 3 x 2^-65
  EXPECT_EQ(Hex(Subtract(kThree, kThree)), "0000 0000000000000000");
  EXPECT_EQ(Hex(Subtract(X(0x8000, 0), kZero)), "8000 0000000000000000");
  EXPECT_EQ(Hex(Multiply(Extended::MaxFinite(), kTwo)), "7FFF 8000000000000000");
  EXPECT_EQ(Hex(Multiply(Extended::MinNormal(), X(0x3FFE, 0x8000000000000000))), "0000 4000000000000000");
  EXPECT_EQ(Hex(Multiply(X(0x3FFF, 0x8000000000000001), X(0, 0x4000000000000000))), "0000 4000000000000000");
  EXPECT_EQ(Hex(Divide(kOne, kThree)), "3FFD AAAAAAAAAAAAAAAB");
  EXPECT_EQ(Hex(Divide(kOne, kZero)), "7FFF 8000000000000000");
  EXPECT_EQ(Hex(Divide(kZero, kZero)), "FFFF C000000000000000");
  EXPECT_EQ(Hex(Add(kInfinity, -kInfinity)), "FFFF C000000000000000");
  EXPECT_EQ(Hex(Multiply(kZero, kInfinity)), "FFFF C000000000000000");
  EXPECT_EQ(X(0x3FFF, 0x8000000000000400).ToDouble(), 1.0);  // 1 + 2^-53
  EXPECT_EQ(X(0x43FF, 0x8000000000000000).ToDouble(), FromBits(0x7FF0000000000000));  // 2^1024
  EXPECT_EQ(Bits(X(0x3BCC, 0xC000000000000000).ToDouble()), 1u);  // 3 x 2^-1076
}

TEST(Extended, ReadsAndWritesTheX87Bytes) {
  const unsigned char bytes[10] = {0x00, 0xD0, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xFB, 0xBF};
  const Extended x = Extended::FromBytes(bytes);
  EXPECT_EQ(Hex(x), "BFFB CCCCCCCCCCCCD000");
  EXPECT_EQ(x, Extended::FromDouble(-0.1));
  unsigned char out[10];
  x.ToBytes(out);
  EXPECT_EQ(std::memcmp(out, bytes, 10), 0);
}

struct GoldenCase {
  char op;
  std::uint16_t a_se;
  std::uint64_t a;
  std::uint16_t b_se;
  std::uint64_t b;
  std::uint16_t r_se;
  std::uint64_t r;
};

const GoldenCase kGoldenCases[] = {
#include "ExtendedCases.inc"
};

// Operands of every class (zeros, subnormals, the ends of the range, infinities, NaNs, ties,
// cancellation, results across the subnormal boundaries) with the x87 unit's results.
TEST(Extended, GivesTheX87ResultsOnEveryArchitecture) {
  int checked = 0;
  for (const GoldenCase& c : kGoldenCases) {
    const Extended a = X(c.a_se, c.a), b = X(c.b_se, c.b), expected = X(c.r_se, c.r);
    SCOPED_TRACE(std::string(1, c.op) + " " + Hex(a) + " " + Hex(b));
    switch (c.op) {
      case '+': EXPECT_EQ(Hex(Add(a, b)), Hex(expected)); break;
      case '-': EXPECT_EQ(Hex(Subtract(a, b)), Hex(expected)); break;
      case '*': EXPECT_EQ(Hex(Multiply(a, b)), Hex(expected)); break;
      case '/': EXPECT_EQ(Hex(Divide(a, b)), Hex(expected)); break;
      case 'w': EXPECT_EQ(Hex(Extended::FromDouble(FromBits(c.a))), Hex(expected)); break;
      case 's': EXPECT_EQ(Bits(a.ToDouble()), c.r); break;
      default: ADD_FAILURE() << "unknown operation " << c.op;
    }
    ++checked;
    if (HasFailure()) return;
  }
  EXPECT_EQ(checked, 6 * 400);
}

// The 128-bit helpers, on the path this build uses (the portable one in the second test
// program), against values worked out by hand.
TEST(Wide, MultipliesAndDividesExactly) {
  const struct {
    std::uint64_t a, b, hi, lo;
  } products[] = {
      {0x8000000000000000ULL, 6, 3, 0},
      {~0ULL, ~0ULL, ~0ULL - 1, 1},
      {0xFFFFFFFF, 0xFFFFFFFF, 0, 0xFFFFFFFE00000001ULL},
      {0x123456789ABCDEF0ULL, 0x0FEDCBA987654321ULL, 0x0121FA00AD77D742ULL, 0x2236D88FE5618CF0ULL},
  };
  for (const auto& p : products) {
    const wide::U128 r = wide::Multiply64(p.a, p.b);
    EXPECT_EQ(r.hi, p.hi) << p.a << " x " << p.b;
    EXPECT_EQ(r.lo, p.lo) << p.a << " x " << p.b;
  }
  const struct {
    std::uint64_t hi, lo, d, q, r;
  } quotients[] = {
      {1, 0, 3, 0x5555555555555555ULL, 1},
      {0, 100, 7, 14, 2},
      {0x7FFFFFFFFFFFFFFFULL, ~0ULL, 0x8000000000000000ULL, ~0ULL, 0x7FFFFFFFFFFFFFFFULL},
      {0xFFFFFFFEULL, 0, 0xFFFFFFFFULL, 0xFFFFFFFEFFFFFFFEULL, 0xFFFFFFFEULL},
      {0x0121FA00AD77D742ULL, 0x2236D88FE5618CF0ULL, 0x0FEDCBA987654321ULL, 0x123456789ABCDEF0ULL, 0},
      {0x0121FA00AD77D742ULL, 0x2236D88FE5618CF5ULL, 0x0FEDCBA987654321ULL, 0x123456789ABCDEF0ULL, 5},
  };
  for (const auto& q : quotients) {
    std::uint64_t remainder = 0;
    EXPECT_EQ(wide::Divide128(q.hi, q.lo, q.d, remainder), q.q) << q.hi << ":" << q.lo << " / " << q.d;
    EXPECT_EQ(remainder, q.r) << q.hi << ":" << q.lo << " / " << q.d;
  }
}

}  // namespace
