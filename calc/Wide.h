// 128-bit unsigned arithmetic on two 64-bit halves, for the extended format and the conversions.
//
// Where the compiler has `unsigned __int128` it does the work; elsewhere (32-bit targets, or a
// build with VUZ_PORTABLE_WIDE defined, which the tests use to check this path on every host)
// the same functions are written with 64-bit operations only. Both give the same bits.
//   Multiply64(2^63, 6)                 -> {hi 3, lo 0}
//   Divide128(1, 0, 3, r) (2^64 / 3)    -> 0x5555555555555555, r = 1
#pragma once

#include <bit>
#include <cstdint>

#if defined(__SIZEOF_INT128__) && !defined(VUZ_PORTABLE_WIDE)
#define VUZ_WIDE_NATIVE 1
#else
#define VUZ_WIDE_NATIVE 0
#endif

namespace wide {

struct U128 {
  std::uint64_t hi, lo;
};

#if VUZ_WIDE_NATIVE
// The compiler's type (__extension__: not ISO C++, so that -Wpedantic says nothing of it).
__extension__ typedef unsigned __int128 Native128;
#endif

// a x b, exactly.
inline U128 Multiply64(std::uint64_t a, std::uint64_t b) {
#if VUZ_WIDE_NATIVE
  const Native128 p = static_cast<Native128>(a) * b;
  return {static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
#else
  const std::uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32, b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xFFFFFFFFu)};
#endif
}

// (hi:lo) / d with hi < d (so the quotient fits 64 bits); the remainder goes to `remainder`.
inline std::uint64_t Divide128(std::uint64_t hi, std::uint64_t lo, std::uint64_t d,
                               std::uint64_t& remainder) {
#if VUZ_WIDE_NATIVE
  const Native128 n = (static_cast<Native128>(hi) << 64) | lo;
  remainder = static_cast<std::uint64_t>(n % d);
  return static_cast<std::uint64_t>(n / d);
#else
  // Two steps of long division in base 2^32 with the divisor normalized (its top bit set).
  constexpr std::uint64_t kBase = 0x100000000u;
  const int s = std::countl_zero(d);
  d <<= s;
  const std::uint64_t d1 = d >> 32, d0 = d & 0xFFFFFFFFu;
  const std::uint64_t n32 = s == 0 ? hi : (hi << s) | (lo >> (64 - s));
  const std::uint64_t n10 = lo << s;
  const std::uint64_t n1 = n10 >> 32, n0 = n10 & 0xFFFFFFFFu;

  std::uint64_t q1 = n32 / d1, rhat = n32 - q1 * d1;
  while (q1 >= kBase || q1 * d0 > ((rhat << 32) | n1)) {
    --q1;
    rhat += d1;
    if (rhat >= kBase) break;
  }
  const std::uint64_t n21 = (n32 << 32) + n1 - q1 * d;  // below d: fits 64 bits
  std::uint64_t q0 = n21 / d1;
  rhat = n21 - q0 * d1;
  while (q0 >= kBase || q0 * d0 > ((rhat << 32) | n0)) {
    --q0;
    rhat += d1;
    if (rhat >= kBase) break;
  }
  remainder = ((n21 << 32) + n0 - q0 * d) >> s;
  return (q1 << 32) + q0;
#endif
}

// Number of significant bits of x (0 for 0).
inline int BitLength(std::uint64_t x) { return 64 - std::countl_zero(x); }

}  // namespace wide
