// The 80-bit extended format, in software: the same bits on every architecture.
//
// A value is a sign, a 15-bit biased exponent E and a 64-bit significand S whose top bit is the
// explicit integer bit, as the x87 unit stores it in memory (bytes 0-7 the significand, bytes 8-9
// sign and exponent, little-endian):
//   E = 1 .. 32766, S >= 2^63   normal      (-1)^sign x S x 2^(E - 16446)
//   E = 0,          S <  2^63   subnormal   (-1)^sign x S x 2^(1 - 16446), zero when S = 0
//   E = 32767,      S =  2^63   infinity
//   E = 32767,      S >  2^63   NaN; quiet when bit 62 of S is set, signalling otherwise
// Values made by the operations below are always of these forms. The other encodings (integer bit
// not matching the exponent) are not valid operands.
//
// Every operation rounds once, to nearest with ties to even, to 64 significant bits over the
// whole exponent range, subnormals included, as the x87 unit does with its precision control at
// 64 bits and every exception masked:
//   FromDouble(0.1)                      -> 3FFB CCCCCCCCCCCCD000  (exact: every double is)
//   FromDouble(4.9406564584124654e-324)  -> 3BCD 8000000000000000  (2^-1074, normalized)
//   Add(1, 2^-64)                        -> 3FFF 8000000000000000  (a tie: to even, 1)
//   Add(1, 3 x 2^-65)                    -> 3FFF 8000000000000001
//   Subtract(x, x)                       -> 0000 0000000000000000  (+0; -0 only for -0 - +0)
//   Multiply(MaxFinite, 2)               -> 7FFF 8000000000000000  (overflow: infinity)
//   Multiply(2^-16382, 2^-1)             -> 0000 4000000000000000  (exact subnormal)
//   Multiply(1 + 2^-63, 2^-16383)        -> 0000 4000000000000000  (2^-16383 x (1 + 2^-63): a tie,
//                                                                   to even, in the subnormal range)
//   Divide(1, 3)                         -> 3FFD AAAAAAAAAAAAAAAB
//   Divide(1, 0)                         -> 7FFF 8000000000000000  (division by zero)
//   Divide(0, 0), Add(+inf, -inf), Multiply(0, inf)
//                                        -> FFFF C000000000000000  (the default NaN)
//   ToDouble(1 + 2^-53)                  -> 1 (a tie, to even)     ToDouble(2^1024) -> inf
//   ToDouble(3 x 2^-1076)                -> 2^-1074 x 1 (subnormal double, 0.75 rounds up to 1)
// A NaN operand gives a NaN: the quiet form of the operand's NaN; of two NaNs, a quiet one before a
// signalling one, else the one with the larger significand (the positive one when equal). A
// double NaN widens to its quiet form; an extended NaN stores as a double NaN with the top 52 bits
// of its fraction, made quiet.
#pragma once

#include <cstdint>

class Extended {
 public:
  static constexpr std::uint16_t kExponentBias = 16383;
  static constexpr std::uint16_t kMaxExponent = 0x7FFF;  // infinities and NaNs
  static constexpr std::uint64_t kIntegerBit = 0x8000000000000000ULL;
  static constexpr std::uint64_t kQuietBit = 0x4000000000000000ULL;

  // +0.
  constexpr Extended() = default;

  // The value with these 16 bits of sign and exponent and these 64 bits of significand.
  static constexpr Extended FromBits(std::uint16_t sign_exponent, std::uint64_t significand) {
    Extended x;
    x.sign_exponent_ = sign_exponent;
    x.significand_ = significand;
    return x;
  }
  // The ten bytes of the x87 memory layout, little-endian.
  static Extended FromBytes(const unsigned char bytes[10]);
  void ToBytes(unsigned char bytes[10]) const;

  constexpr std::uint16_t SignExponent() const { return sign_exponent_; }
  constexpr std::uint64_t Significand() const { return significand_; }
  constexpr int BiasedExponent() const { return sign_exponent_ & 0x7FFF; }
  constexpr bool SignBit() const { return (sign_exponent_ & 0x8000) != 0; }

  constexpr bool IsZero() const { return BiasedExponent() == 0 && significand_ == 0; }
  constexpr bool IsInfinity() const {
    return BiasedExponent() == kMaxExponent && significand_ == kIntegerBit;
  }
  constexpr bool IsNaN() const {
    return BiasedExponent() == kMaxExponent && (significand_ << 1) != 0;
  }
  constexpr bool IsFinite() const { return BiasedExponent() != kMaxExponent; }

  constexpr Extended operator-() const {
    return FromBits(static_cast<std::uint16_t>(sign_exponent_ ^ 0x8000), significand_);
  }

  // The same 80 bits (so +0 and -0 differ, and a NaN equals itself).
  friend constexpr bool operator==(const Extended&, const Extended&) = default;

  // Exact.
  static Extended FromDouble(double value);

  // The double nearest the value (ties to even, subnormal doubles included); a finite value
  // beyond the doubles rounds to an infinity.
  double ToDouble() const;

  // The value (-1)^negative x (significand + extra / 2^64) x 2^(exponent - 16446), rounded once
  // to the format: the one rounding step of every operation and conversion. `significand` has
  // its top bit set unless exponent <= 1; exponent may lie below 1 (the result is subnormal or
  // zero) or above 32766 (the result is infinite). Only the top bit of `extra` and whether the
  // rest of it is zero matter.
  static Extended RoundAndPack(bool negative, std::int32_t exponent, std::uint64_t significand,
                               std::uint64_t extra);

  static constexpr Extended Infinity(bool negative) {
    return FromBits(negative ? 0xFFFF : kMaxExponent, kIntegerBit);
  }
  static constexpr Extended DefaultNaN() { return FromBits(0xFFFF, kIntegerBit | kQuietBit); }
  static constexpr Extended MaxFinite() { return FromBits(0x7FFE, ~0ULL); }
  static constexpr Extended MinNormal() { return FromBits(1, kIntegerBit); }
  static constexpr Extended MinSubnormal() { return FromBits(0, 1); }

 private:
  std::uint64_t significand_ = 0;
  std::uint16_t sign_exponent_ = 0;
};

Extended Add(Extended a, Extended b);
Extended Subtract(Extended a, Extended b);
Extended Multiply(Extended a, Extended b);
Extended Divide(Extended a, Extended b);
