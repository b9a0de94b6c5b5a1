// The powers of five and ten that the conversion of an entry multiplies by.
//
// The small ones are worked out here at compile time; the large ones, 5^(56a) truncated to 128
// bits, come from the table that calc/PowersOfFive.py generates (PowersOfFiveTable.cpp).
//   kFive[27] = 7450580596923828125 (the largest power of five below 2^63)
//   kExactFive[55] = 5^55 as two 64-bit halves (the largest below 2^128)
//   kTruncated[0] = 5^-5040 as T x 2^-11830, 2^127 <= T < 2^128
#pragma once

#include <array>
#include <cstdint>

#include "Wide.h"

namespace powers_of_five {

// 5^k for k = 0 .. 27 (5^27 < 2^63, so a 64-bit digit string times any of them fits 128 bits).
inline constexpr int kExactPowers = 27;
inline constexpr std::array<std::uint64_t, kExactPowers + 1> kFive = [] {
  std::array<std::uint64_t, kExactPowers + 1> powers{};
  std::uint64_t power = 1;
  for (std::uint64_t& p : powers) {
    p = power;
    power *= 5;
  }
  return powers;
}();

// 10^k for k = 0 .. 19.
inline constexpr std::array<std::uint64_t, 20> kTen = [] {
  std::array<std::uint64_t, 20> powers{};
  std::uint64_t power = 1;
  for (std::uint64_t& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

// 5^b for b = 0 .. 55 exactly, as high:low.
inline constexpr int kStep = 56;  // 5^55 < 2^128
inline constexpr std::array<wide::U128, kStep> kExactFive = [] {
  std::array<wide::U128, kStep> powers{};
  std::uint64_t hi = 0, lo = 1;
  for (wide::U128& p : powers) {
    p = {hi, lo};
    // (hi:lo) x 5 in 32-bit halves.
    const std::uint64_t low = (lo & 0xFFFFFFFFu) * 5;
    const std::uint64_t middle = (lo >> 32) * 5 + (low >> 32);
    lo = (middle << 32) | (low & 0xFFFFFFFFu);
    hi = hi * 5 + (middle >> 32);
  }
  return powers;
}();
static_assert(kFive[kExactPowers] == 7450580596923828125ULL && kTen[19] == 10000000000000000000ULL);
static_assert(kExactFive[27].hi == 0 && kExactFive[27].lo == kFive[27]);
static_assert(kExactFive[55].hi == 0xD0CF4B50CFE20765ULL &&
              kExactFive[55].lo == 0xFFF4B4E3F741CF6DULL);

// 5^(56a) for a = kFirstIndex .. kFirstIndex + kTruncatedCount - 1, truncated:
// T x 2^exponent2 <= 5^(56a) < (T + 1) x 2^exponent2 with 2^127 <= T < 2^128 (T = high:low).
struct TruncatedPower {
  std::uint64_t high, low;
  int exponent2;
};
inline constexpr int kFirstIndex = -90;
inline constexpr int kTruncatedCount = 179;
extern const TruncatedPower kTruncated[kTruncatedCount];

}  // namespace powers_of_five
