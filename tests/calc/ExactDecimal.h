// The exact decimal text of a binary value, for tests that compare a conversion with the truth.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An integer below 2^66 as hi x 2^64 + lo (no 128-bit type on 32-bit targets).
struct Wide {
  std::uint64_t hi, lo;
};

// The exact decimal text of m x 2^e (m up to 2^65), by schoolbook arithmetic in base 10^9.
inline std::string ExactDecimal(Wide m, int e) {
  std::vector<std::uint32_t> limbs;  // little-endian, base 10^9
  auto multiply = [&limbs](std::uint32_t factor, std::uint64_t carry = 0) {
    for (std::uint32_t& limb : limbs) {
      const std::uint64_t product = static_cast<std::uint64_t>(limb) * factor + carry;
      limb = static_cast<std::uint32_t>(product % 1000000000);
      carry = product / 1000000000;
    }
    for (; carry != 0; carry /= 1000000000)
      limbs.push_back(static_cast<std::uint32_t>(carry % 1000000000));
  };
  // hi x 2^64 + lo: hi, four times x 2^16 with the next 16 bits of lo added.
  multiply(1, m.hi);
  for (int shift = 48; shift >= 0; shift -= 16) multiply(65536, (m.lo >> shift) & 0xFFFF);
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
