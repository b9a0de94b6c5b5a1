// The big integers of the exact comparison, on their own: values worked out with exact
// integers elsewhere, the powers of five against repeated multiplication by ten, and the
// capacity (what the conversion needs fits; past it the program ends).
#include "BigInteger.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

std::vector<std::uint64_t> Limbs(const BigInteger& x) {
  std::vector<std::uint64_t> limbs;
  for (int i = 0; i < x.Size(); ++i) limbs.push_back(x.Limb(i));
  return limbs;
}

BigInteger PowerOfTen(int k) {
  BigInteger x(1);
  for (int i = 0; i < k; ++i) x.MultiplyAdd(10, 0);
  return x;
}

TEST(BigInteger, MultipliesAndAddsExactly) {
  EXPECT_EQ(Limbs(BigInteger(0)), std::vector<std::uint64_t>{});
  BigInteger x(7);
  x.MultiplyAdd(10, 3);
  x.MultiplyByPowerOfFive(2);
  x.ShiftLeft(2);
  EXPECT_EQ(Limbs(x), std::vector<std::uint64_t>{7300});

  // (2^64 - 1)^2 + 2^64 - 1 = 2^128 - 2^64: a carry into a new limb.
  BigInteger all_ones(~0ULL);
  all_ones.MultiplyAdd(~0ULL, ~0ULL);
  EXPECT_EQ(Limbs(all_ones), (std::vector<std::uint64_t>{0, ~0ULL}));

  // An addend on zero makes a limb; zero times anything stays empty.
  BigInteger zero(0);
  zero.MultiplyAdd(12345, 0);
  EXPECT_EQ(zero.Size(), 0);
  zero.MultiplyAdd(12345, 9);
  EXPECT_EQ(Limbs(zero), std::vector<std::uint64_t>{9});

  EXPECT_EQ(Limbs(PowerOfTen(40)),
            (std::vector<std::uint64_t>{0xB9F5610000000000ULL, 0x6329F1C35CA4BFABULL, 0x1DULL}));
  BigInteger five(1);
  five.MultiplyByPowerOfFive(100);
  EXPECT_EQ(Limbs(five),
            (std::vector<std::uint64_t>{0xCAAB24308A82E8F1ULL, 0xBF38ACE408E211A7ULL,
                                        0x37CEB0B2784C4CE0ULL, 0x000001249AD2594CULL}));
}

// 5^k x 2^k is 10^k, for k around the steps of 5^27 the power is taken in and far beyond.
TEST(BigInteger, PowersOfFiveAndShiftsMakePowersOfTen) {
  for (int k : {0, 1, 26, 27, 28, 54, 55, 63, 64, 65, 100, 1000, 4933}) {
    BigInteger x(1);
    x.MultiplyByPowerOfFive(k);
    x.ShiftLeft(k);
    EXPECT_EQ(Compare(x, PowerOfTen(k)), 0) << k;
  }
}

TEST(BigInteger, ShiftsByAnyCount) {
  const std::uint64_t lo = 0x0123456789ABCDEFULL, hi = 0xFEDCBA9876543210ULL;
  const struct {
    int count;
    std::vector<std::uint64_t> limbs;
  } cases[] = {
      {0, {lo, hi}},
      {1, {0x02468ACF13579BDEULL, 0xFDB97530ECA86420ULL, 1}},
      {63, {0x8000000000000000ULL, 0x0091A2B3C4D5E6F7ULL, 0x7F6E5D4C3B2A1908ULL}},
      {64, {0, lo, hi}},
      {65, {0, 0x02468ACF13579BDEULL, 0xFDB97530ECA86420ULL, 1}},
      {127, {0, 0x8000000000000000ULL, 0x0091A2B3C4D5E6F7ULL, 0x7F6E5D4C3B2A1908ULL}},
      {128, {0, 0, lo, hi}},
  };
  for (const auto& c : cases) {
    BigInteger x(hi);
    x.ShiftLeft(64);
    x.MultiplyAdd(1, lo);
    ASSERT_EQ(Limbs(x), (std::vector<std::uint64_t>{lo, hi}));
    EXPECT_EQ(x.BitLength(), 128);
    x.ShiftLeft(c.count);
    EXPECT_EQ(Limbs(x), c.limbs) << c.count;
    EXPECT_EQ(x.BitLength(), 128 + c.count) << c.count;
  }
  BigInteger zero(0);
  zero.ShiftLeft(1000);
  EXPECT_EQ(zero.Size(), 0);
  EXPECT_EQ(zero.BitLength(), 0);
}

TEST(BigInteger, ComparesByLengthThenFromTheTop) {
  BigInteger two_limbs(1);
  two_limbs.ShiftLeft(64);  // 2^64
  const BigInteger one_limb(~0ULL);
  EXPECT_EQ(Compare(one_limb, two_limbs), -1);
  EXPECT_EQ(Compare(two_limbs, one_limb), 1);
  BigInteger low_differs = two_limbs;
  low_differs.MultiplyAdd(1, 1);
  EXPECT_EQ(Compare(low_differs, two_limbs), 1);
  EXPECT_EQ(Compare(two_limbs, low_differs), -1);
  BigInteger high_differs(3);
  high_differs.ShiftLeft(64);
  EXPECT_EQ(Compare(high_differs, low_differs), 1);
  EXPECT_EQ(Compare(two_limbs, two_limbs), 0);
  EXPECT_EQ(Compare(BigInteger(0), BigInteger(0)), 0);
  EXPECT_EQ(Compare(BigInteger(0), BigInteger(1)), -1);
}

// The largest operands of the exact comparison: 11,628 digits, and the boundary (2S + 1, below
// 2^65) times 5^16578.
TEST(BigInteger, HoldsTheLargestOperandsOfTheConversion) {
  BigInteger digits(0);
  for (int i = 0; i < 11628; ++i) digits.MultiplyAdd(10, 9);
  EXPECT_EQ(digits.BitLength(), 38628);
  BigInteger boundary(~0ULL);
  boundary.MultiplyAdd(2, 1);
  boundary.MultiplyByPowerOfFive(16578);
  EXPECT_EQ(boundary.BitLength(), 38558);
  EXPECT_LE(boundary.Size(), BigInteger::kLimbs);
  boundary.ShiftLeft(64 * BigInteger::kLimbs - 38558);
  EXPECT_EQ(boundary.Size(), BigInteger::kLimbs);
}

// Past the capacity, or with a negative count, the program ends instead of going on with a
// value cut short.
TEST(BigIntegerDeathTest, EndsTheProgramPastItsCapacity) {
#ifdef VUZ_UNDER_EMULATOR
  GTEST_SKIP() << "a forked child that aborts hangs qemu-user";
#endif
  GTEST_FLAG_SET(death_test_style, "fast");  // fork alone, no new program
  BigInteger full(1);
  full.ShiftLeft(64 * BigInteger::kLimbs - 1);
  ASSERT_EQ(full.Size(), BigInteger::kLimbs);
  EXPECT_DEATH(full.ShiftLeft(1), "");
  EXPECT_DEATH(full.MultiplyAdd(2, 0), "");
  EXPECT_DEATH(full.MultiplyByPowerOfFive(1), "");
  EXPECT_DEATH(full.ShiftLeft(-1), "");
  EXPECT_DEATH(full.MultiplyByPowerOfFive(-1), "");
  full.MultiplyAdd(1, 0);  // no carry: still fits
  EXPECT_EQ(full.BitLength(), 64 * BigInteger::kLimbs);
}

}  // namespace
