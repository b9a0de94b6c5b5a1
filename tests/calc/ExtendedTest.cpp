// The software extended format: the promises of its header, and cases whose results the x87
// unit gave, checked bit for bit on every architecture.
#include "Extended.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "ExtendedPrinter.h"
#include "Wide.h"

namespace {

constexpr Extended X(std::uint16_t sign_exponent, std::uint64_t significand) {
  return Extended::FromBits(sign_exponent, significand);
}

// Copying the bytes makes comparison exact: as bits, -0 differs from 0 and a NaN can equal itself,
// which == on doubles would not give.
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

// The value is significand x 2^(exponent - 16383 - 63), with the leading one stored explicitly.
// For kThree, 0xC000000000000000 is 1.5 x 2^63 and exponent 0x4000 doubles it, giving 3.
const Extended kOne = X(0x3FFF, 0x8000000000000000);
const Extended kTwo = X(0x4000, 0x8000000000000000);
const Extended kThree = X(0x4000, 0xC000000000000000);
const Extended kZero = X(0, 0);
const Extended kInfinity = Extended::Infinity(false);

constexpr unsigned kInvalid = ExceptionFlags::kInvalid,
                   kDivideByZero = ExceptionFlags::kDivideByZero,
                   kOverflow = ExceptionFlags::kOverflow, kUnderflow = ExceptionFlags::kUnderflow,
                   kInexact = ExceptionFlags::kInexact;

// An operation of a table, its result's bits as Hex shows them and the exceptions it raises;
// a store to double, the double's bits and its exceptions.
struct OperationCase {
  char op;
  Extended a, b;
  const char* result;
  unsigned flags;
};
struct StoreCase {
  Extended value;
  std::uint64_t bits;
  unsigned flags;
};

template <std::size_t N>
void ExpectOperations(const OperationCase (&lines)[N]) {
  for (const auto& line : lines) {
    SCOPED_TRACE(std::string(1, line.op) + " " + Hex(line.a) + " " + Hex(line.b));
    ExceptionFlags flags;
    EXPECT_EQ(Hex(Apply(line.op, line.a, line.b, flags)), line.result);
    EXPECT_EQ(flags.raised, line.flags);
  }
}

template <std::size_t N>
void ExpectStores(const StoreCase (&stores)[N]) {
  for (const auto& store : stores) {
    ExceptionFlags flags;
    EXPECT_EQ(Bits(store.value.ToDouble(flags)), store.bits) << Hex(store.value);
    EXPECT_EQ(flags.raised, store.flags) << Hex(store.value);
  }
}

TEST(Extended, KeepsTheWorkedLinesOfItsHeader) {
  EXPECT_EQ(Hex(Extended::FromDouble(0.1)), "3FFB CCCCCCCCCCCCD000");
  EXPECT_EQ(Hex(Extended::FromDouble(4.9406564584124654e-324)), "3BCD 8000000000000000");
  const OperationCase lines[] = {
      {'+', kOne, X(0x3FBF, 0x8000000000000000), "3FFF 8000000000000000", kInexact},  // 1 + 2^-64
      {'+', kOne, X(0x3FBF, 0xC000000000000000), "3FFF 8000000000000001",
       kInexact},  // 1 + 3 x 2^-65
      {'-', kThree, kThree, "0000 0000000000000000", 0},
      {'-', X(0x8000, 0), kZero, "8000 0000000000000000", 0},
      {'*', Extended::MaxFinite(), kTwo, "7FFF 8000000000000000", kOverflow | kInexact},
      {'*', Extended::MinNormal(), X(0x3FFE, 0x8000000000000000), "0000 4000000000000000", 0},
      {'*', X(0x3FFF, 0x8000000000000001), X(0, 0x4000000000000000), "0000 4000000000000000",
       kUnderflow | kInexact},
      {'/', kOne, kThree, "3FFD AAAAAAAAAAAAAAAB", kInexact},
      {'/', kOne, kZero, "7FFF 8000000000000000", kDivideByZero},
      {'/', kZero, kZero, "FFFF C000000000000000", kInvalid},
      {'+', kInfinity, -kInfinity, "FFFF C000000000000000", kInvalid},
      {'*', kZero, kInfinity, "FFFF C000000000000000", kInvalid},
  };
  ExpectOperations(lines);
  const StoreCase stores[] = {
      {X(0x3FFF, 0x8000000000000400), Bits(1.0), kInexact},                       // 1 + 2^-53
      {X(0x43FF, 0x8000000000000000), 0x7FF0000000000000, kOverflow | kInexact},  // 2^1024
      {X(0x3BCC, 0xC000000000000000), 1, kUnderflow | kInexact},                  // 3 x 2^-1076
  };
  ExpectStores(stores);
}

// The exceptions gather in the caller's object: each operation adds its own and clears none.
// Signalling NaNs are invalid operands, quiet ones raise nothing; an exact result raises
// nothing, even a subnormal one.
TEST(Extended, RaisesItsExceptionsIntoTheCallersFlags) {
  // Bit 62 of the significand tells the two kinds apart: set in the quiet NaN, clear in the
  // signalling one, whose remaining low bit keeps it from being an infinity.
  const Extended quiet = X(0x7FFF, 0xC000000000000001), signalling = X(0xFFFF, 0x8000000000000001);
  const Extended subnormal = X(0, 0x4000000000000000);
  // One signalling operand is enough for invalid, even beside a quiet NaN. Infinity / 0 is an
  // exact infinity and raises nothing, whereas a finite nonzero value / 0, even a subnormal,
  // raises divide-by-zero.
  const struct {
    char op;
    Extended a, b;
    unsigned flags;
  } cases[] = {
      {'+', quiet, kOne, 0},
      {'*', kOne, signalling, kInvalid},
      {'/', quiet, signalling, kInvalid},
      {'-', kInfinity, kInfinity, kInvalid},
      {'/', kInfinity, kInfinity, kInvalid},
      {'/', kInfinity, kZero, 0},
      {'/', kZero, kInfinity, 0},
      {'/', subnormal, kZero, kDivideByZero},
      {'+', subnormal, subnormal, 0},
      {'-', Extended::MinNormal(), subnormal, 0},
      {'*', Extended::MinSubnormal(), X(0x3FFE, 0x8000000000000000), kUnderflow | kInexact},
      {'+', Extended::MaxFinite(), Extended::MaxFinite(), kOverflow | kInexact},
      {'/', Extended::MinSubnormal(), Extended::MaxFinite(), kUnderflow | kInexact},
  };
  for (const auto& c : cases) {
    ExceptionFlags flags;
    Apply(c.op, c.a, c.b, flags);
    EXPECT_EQ(flags.raised, c.flags) << c.op << " " << Hex(c.a) << " " << Hex(c.b);
  }
  // From here one object is shared by all the calls, so each expectation holds the sum of
  // everything raised so far and the order of the calls matters.
  ExceptionFlags flags;
  ExtendedDivide(kOne, kZero, flags);
  ExtendedAdd(kOne, kOne, flags);
  ExtendedMultiply(kZero, kInfinity, flags);
  EXPECT_EQ(flags.raised, kDivideByZero | kInvalid);
  // Invalid is already set, so this call and the two after it must leave the flags unchanged.
  signalling.ToDouble(flags);
  quiet.ToDouble(flags);
  kOne.ToDouble(flags);
  EXPECT_EQ(flags.raised, kDivideByZero | kInvalid);
  Extended::MaxFinite().ToDouble(flags);
  EXPECT_EQ(flags.raised, kDivideByZero | kInvalid | kOverflow | kInexact);
  // Any asks for at least one flag of the mask: overflow is raised and underflow is not, so the
  // pair is true and underflow alone false.
  EXPECT_TRUE(flags.Any(kOverflow | kUnderflow));
  EXPECT_FALSE(flags.Any(kUnderflow));
}

TEST(Extended, ReadsAndWritesTheX87Bytes) {
  // Little-endian: eight bytes of significand, lowest first, then sign and exponent, so the final
  // 0xFB, 0xBF read as 0xBFFB, the exponent of 0.1 with the sign bit set.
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
  unsigned flags;  // the exceptions the unit raised
};

bool IsSignallingNaN(double x) {
  const std::uint64_t bits = Bits(x);
  return (bits & 0x7FF0000000000000ULL) == 0x7FF0000000000000ULL &&
         (bits & 0x000FFFFFFFFFFFFFULL) != 0 && (bits & 0x0008000000000000ULL) == 0;
}

const GoldenCase kGoldenCases[] = {
#include "ExtendedCases.inc"
};

// Operands of every class (zeros, subnormals, the ends of the range, infinities, NaNs, ties,
// cancellation, results across the subnormal boundaries, and the encodings the format never
// makes) with the x87 unit's results and the exceptions it raised.
TEST(Extended, GivesTheX87ResultsOnEveryArchitecture) {
  int checked = 0;
  for (const GoldenCase& c : kGoldenCases) {
    const Extended a = X(c.a_se, c.a), b = X(c.b_se, c.b), expected = X(c.r_se, c.r);
    SCOPED_TRACE(std::string(1, c.op) + " " + Hex(a) + " " + Hex(b));
    ExceptionFlags flags;
    switch (c.op) {
      case '+':
      case '-':
      case '*':
      case '/':
        EXPECT_EQ(Apply(c.op, a, b, flags), expected);
        break;
      case 'w':
        // Exact, so it takes no flags: the unit raises invalid for a signalling NaN alone.
        EXPECT_EQ(Extended::FromDouble(FromBits(c.a)), expected);
        if (IsSignallingNaN(FromBits(c.a))) flags.raised = kInvalid;
        break;
      case 's':
        EXPECT_EQ(Bits(a.ToDouble(flags)), c.r);
        break;
      default:
        ADD_FAILURE() << "unknown operation " << c.op;
    }
    EXPECT_EQ(flags.raised, c.flags);
    ++checked;
    if (HasFailure()) return;
  }
  EXPECT_EQ(checked, 6 * 400 + 5 * 100);
}

// The encodings the format never makes, as the x87 unit takes them (its results): a
// pseudo-denormal is the normal of exponent 1; an unnormal, a pseudo-infinity or a pseudo-NaN
// makes any operation invalid with the default NaN, whatever the other operand.
TEST(Extended, TakesTheOtherEncodingsAsTheX87UnitDoes) {
  const Extended pseudo_denormal = X(0x8000, 0x8000000000000000);  // -2^-16382
  const Extended unnormal = X(0x7FFC, 0x3F00FFFFFE000000), unnormal_zero = X(0x0005, 0);
  const Extended pseudo_infinity = X(0x7FFF, 0), pseudo_nan = X(0x7FFF, 0x4000000000000001);
  const Extended quiet = X(0xFFFF, 0xC000000000000005), signalling = X(0x7FFF, 0x8000000000000001);
  const char* const kDefaultNaN = "FFFF C000000000000000";
  const OperationCase lines[] = {
      {'+', pseudo_denormal, kOne, "3FFF 8000000000000000", kInexact},
      {'+', pseudo_denormal, pseudo_denormal, "8002 8000000000000000", 0},
      {'*', pseudo_denormal, kOne, "8001 8000000000000000", 0},
      {'*', pseudo_denormal, X(0x3FFE, 0x8000000000000000), "8000 4000000000000000", 0},  // exact
      {'/', pseudo_denormal, kZero, "FFFF 8000000000000000", kDivideByZero},
      {'/', pseudo_denormal, unnormal, kDefaultNaN, kInvalid},
      {'+', unnormal, kOne, kDefaultNaN, kInvalid},
      {'+', unnormal_zero, kOne, kDefaultNaN, kInvalid},
      {'*', unnormal_zero, kZero, kDefaultNaN, kInvalid},
      {'/', unnormal, kZero, kDefaultNaN, kInvalid},
      {'/', kOne, unnormal, kDefaultNaN, kInvalid},
      {'*', kInfinity, unnormal, kDefaultNaN, kInvalid},
      {'+', pseudo_infinity, kOne, kDefaultNaN, kInvalid},
      {'-', pseudo_nan, kOne, kDefaultNaN, kInvalid},
      {'+', quiet, unnormal, kDefaultNaN, kInvalid},
      {'+', unnormal, signalling, kDefaultNaN, kInvalid},
      {'-', quiet, pseudo_nan, kDefaultNaN, kInvalid},
  };
  ExpectOperations(lines);
  const StoreCase stores[] = {
      {pseudo_denormal, 0x8000000000000000, kUnderflow | kInexact},
      {unnormal, 0xFFF8000000000000, kInvalid},
      {unnormal_zero, 0xFFF8000000000000, kInvalid},
      {pseudo_infinity, 0xFFF8000000000000, kInvalid},
      {pseudo_nan, 0xFFF8000000000000, kInvalid},
  };
  ExpectStores(stores);
  // Every normal operand of exponent 1 in the unit's table written as a pseudo-denormal
  // instead: the same result and exceptions.
  auto normal_at_one = [](Extended x) {
    return x.BiasedExponent() == 1 && (x.Significand() & Extended::kIntegerBit) != 0;
  };
  auto pseudo = [&normal_at_one](Extended x) {
    return normal_at_one(x) ? X(static_cast<std::uint16_t>(x.SignExponent() & ~1), x.Significand())
                            : x;
  };
  int rewritten = 0;
  for (const GoldenCase& c : kGoldenCases) {
    const Extended a = X(c.a_se, c.a), b = X(c.b_se, c.b);
    if (c.op == 'w' || (!normal_at_one(a) && !normal_at_one(b))) continue;
    SCOPED_TRACE(std::string(1, c.op) + " " + Hex(pseudo(a)) + " " + Hex(pseudo(b)));
    ExceptionFlags flags;
    if (c.op == 's')
      EXPECT_EQ(Bits(pseudo(a).ToDouble(flags)), c.r);
    else
      EXPECT_EQ(Apply(c.op, pseudo(a), pseudo(b), flags), X(c.r_se, c.r));
    EXPECT_EQ(flags.raised, c.flags);
    ++rewritten;
  }
  EXPECT_GT(rewritten, 50);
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
      {0x0121FA00AD77D742ULL, 0x2236D88FE5618CF0ULL, 0x0FEDCBA987654321ULL, 0x123456789ABCDEF0ULL,
       0},
      {0x0121FA00AD77D742ULL, 0x2236D88FE5618CF5ULL, 0x0FEDCBA987654321ULL, 0x123456789ABCDEF0ULL,
       5},
  };
  for (const auto& q : quotients) {
    std::uint64_t remainder = 0;
    EXPECT_EQ(wide::Divide128(q.hi, q.lo, q.d, remainder), q.q)
        << q.hi << ":" << q.lo << " / " << q.d;
    EXPECT_EQ(remainder, q.r) << q.hi << ":" << q.lo << " / " << q.d;
  }
}

}  // namespace
