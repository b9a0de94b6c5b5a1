// The 80-bit extended format, in software: the same bits on every architecture.
//
// A value is a sign, a 15-bit biased exponent E and a 64-bit significand S whose top bit is the
// explicit integer bit, as the x87 unit stores it in memory (bytes 0-7 the significand, bytes 8-9
// sign and exponent, little-endian):
//   E = 1 .. 32766, S >= 2^63   normal      (-1)^sign x S x 2^(E - 16446)
//   E = 0,          S <  2^63   subnormal   (-1)^sign x S x 2^(1 - 16446), zero when S = 0
//   E = 32767,      S =  2^63   infinity
//   E = 32767,      S >  2^63   NaN; quiet when bit 62 of S is set, signalling otherwise
// Values made by the operations below are always of these forms. The other encodings, with the
// integer bit not as the exponent says (FromBits and FromBytes take any 80 bits), the operations
// take as the x87 unit takes them:
//   E = 0,          S >= 2^63   pseudo-denormal: read as E = 1, the normal of the same value
//   E = 1 .. 32767, S <  2^63   unnormal (zero included), pseudo-infinity, pseudo-NaN: refused,
//                               invalid, giving the default NaN (whatever the other operand,
//                               a NaN included); stored to double, the double's default NaN
//
// Every operation rounds once, to nearest with ties to even, to 64 significant bits over the
// whole exponent range, subnormals included, as the x87 unit does with its precision control at
// 64 bits and every exception masked:
//   FromDouble(0.1)                      -> 3FFB CCCCCCCCCCCCD000  (exact: every double is)
//   FromDouble(4.9406564584124654e-324)  -> 3BCD 8000000000000000  (2^-1074, normalized)
//   ExtendedAdd(1, 2^-64)                -> 3FFF 8000000000000000  (a tie: to even, 1)
//   ExtendedAdd(1, 3 x 2^-65)            -> 3FFF 8000000000000001
//   ExtendedSubtract(x, x)               -> 0000 0000000000000000  (+0; -0 only for -0 - +0)
//   ExtendedMultiply(MaxFinite, 2)       -> 7FFF 8000000000000000  (overflow: infinity)
//   ExtendedMultiply(2^-16382, 2^-1)     -> 0000 4000000000000000  (exact subnormal)
//   ExtendedMultiply(1 + 2^-63, 2^-16383) -> 0000 4000000000000000 (2^-16383 x (1 + 2^-63): a tie,
//                                                                   to even, in the subnormal
//                                                                   range)
//   ExtendedDivide(1, 3)                 -> 3FFD AAAAAAAAAAAAAAAB
//   ExtendedDivide(1, 0)                 -> 7FFF 8000000000000000  (division by zero)
//   ExtendedDivide(0, 0), ExtendedAdd(+inf, -inf), ExtendedMultiply(0, inf)
//                                        -> FFFF C000000000000000  (the default NaN: invalid)
//   ToDouble(1 + 2^-53)                  -> 1 (a tie, to even)     ToDouble(2^1024) -> inf
//   ToDouble(3 x 2^-1076)                -> 2^-1074 x 1 (subnormal double, 0.75 rounds up to 1)
// A NaN operand gives a NaN: the quiet form of the operand's NaN; of two NaNs, a quiet one before a
// signalling one, else the one with the larger significand (the positive one when equal). A
// double NaN widens to its quiet form; an extended NaN stores as a double NaN with the top 52 bits
// of its fraction, made quiet.
//
// Every operation that rounds also reports the exceptions it raised, as the x87 unit sets them
// in its status word with every exception masked, into an ExceptionFlags object of the caller's
// (never into any state of the process):
//   invalid          a signalling NaN or refused operand; inf - inf, 0 x inf, 0 / 0, inf / inf
//   division by zero a finite nonzero value divided by zero
//   overflow         a finite result rounded beyond the largest finite value (inexact too)
//   underflow        a result that is tiny and inexact: tiny when it lies below the smallest
//                    normal after rounding to the significand's width with the exponent
//                    unbounded (a result just below it that rounds up to it is not tiny)
//   inexact          the rounded result differs from the exact one
#pragma once

#include <cstdint>

// The exceptions that operations raised, kept by the caller and passed to each operation, which
// adds those it raised and clears none: one object gathers a whole calculation's.
struct ExceptionFlags {
  static constexpr unsigned kInvalid = 1u << 0;
  static constexpr unsigned kDivideByZero = 1u << 1;
  static constexpr unsigned kOverflow = 1u << 2;
  static constexpr unsigned kUnderflow = 1u << 3;
  static constexpr unsigned kInexact = 1u << 4;
  unsigned raised = 0;

  constexpr bool Any(unsigned flags) const { return (raised & flags) != 0; }
};

class Extended {
 public:
  // The 16 bits of sign and exponent, and the 64 bits of the significand.
  static constexpr int kExponentBits = 15;
  static constexpr std::uint16_t kSignBit = 1u << kExponentBits;  // 0x8000
  static constexpr int kMaxExponent = (1 << kExponentBits) - 1;   // infinities and NaNs: 0x7FFF
  static constexpr int kMaxFiniteExponent = kMaxExponent - 1;
  static constexpr int kExponentBias = (1 << (kExponentBits - 1)) - 1;  // 16383: 1 is 0x3FFF
  static constexpr int kSignificandBits = 64;
  static constexpr std::uint64_t kIntegerBit = 1ULL << (kSignificandBits - 1);
  static constexpr std::uint64_t kQuietBit = kIntegerBit >> 1;
  // A value is S x 2^(E - kUnitBias): the exponent of the significand's lowest bit (16446).
  static constexpr int kUnitBias = kExponentBias + kSignificandBits - 1;

  // +0.
  constexpr Extended() = default;

  // The value with these 16 bits of sign and exponent and these 64 bits of significand.
  static constexpr Extended FromBits(std::uint16_t sign_exponent, std::uint64_t significand) {
    Extended x;
    x.sign_exponent_ = sign_exponent;
    x.significand_ = significand;
    return x;
  }
  // The same from a sign, a biased exponent (0 .. kMaxExponent) and a significand.
  static constexpr Extended FromParts(bool negative, int exponent, std::uint64_t significand) {
    return FromBits(static_cast<std::uint16_t>((negative ? kSignBit : 0) | exponent), significand);
  }
  // The ten bytes of the x87 memory layout, little-endian.
  static Extended FromBytes(const unsigned char bytes[10]);
  void ToBytes(unsigned char bytes[10]) const;

  constexpr std::uint16_t SignExponent() const { return sign_exponent_; }
  constexpr std::uint64_t Significand() const { return significand_; }
  constexpr int BiasedExponent() const { return sign_exponent_ & kMaxExponent; }
  constexpr bool SignBit() const { return (sign_exponent_ & kSignBit) != 0; }

  constexpr bool IsZero() const { return BiasedExponent() == 0 && significand_ == 0; }
  constexpr bool IsInfinity() const {
    return BiasedExponent() == kMaxExponent && significand_ == kIntegerBit;
  }
  constexpr bool IsNaN() const {
    return BiasedExponent() == kMaxExponent && (significand_ << 1) != 0;
  }
  constexpr bool IsSignallingNaN() const { return IsNaN() && (significand_ & kQuietBit) == 0; }
  constexpr bool IsFinite() const { return BiasedExponent() != kMaxExponent; }

  constexpr Extended operator-() const {
    return FromBits(static_cast<std::uint16_t>(sign_exponent_ ^ kSignBit), significand_);
  }

  // The same 80 bits (so +0 and -0 differ, and a NaN equals itself).
  friend constexpr bool operator==(const Extended&, const Extended&) = default;

  // Exact, so it takes no flags; a signalling NaN comes back quiet, as the x87 unit loads it
  // (which raises invalid for it: the calculation never meets one).
  static Extended FromDouble(double value);

  // The double nearest the value (ties to even, subnormal doubles included); a finite value
  // beyond the doubles rounds to an infinity (overflow).
  double ToDouble(ExceptionFlags& flags) const;

  // The value (-1)^negative x (significand + extra / 2^64) x 2^(exponent - kUnitBias), rounded
  // once to the format: the one rounding step of every operation and conversion. `significand`
  // has its top bit set unless exponent <= 1; exponent may lie below 1 (the result is subnormal
  // or zero) or above kMaxFiniteExponent (the result is infinite). Only the top bit of `extra`
  // and whether the rest of it is zero matter.
  static Extended RoundAndPack(bool negative, std::int32_t exponent, std::uint64_t significand,
                               std::uint64_t extra, ExceptionFlags& flags);
  // The same rounding for a caller that needs the value alone (the conversion of an entry).
  static Extended RoundAndPack(bool negative, std::int32_t exponent, std::uint64_t significand,
                               std::uint64_t extra);

  // The special values, each built here alone.
  static constexpr Extended Zero(bool negative) { return FromParts(negative, 0, 0); }
  static constexpr Extended Infinity(bool negative) {
    return FromParts(negative, kMaxExponent, kIntegerBit);
  }
  static constexpr Extended DefaultNaN() {
    return FromParts(true, kMaxExponent, kIntegerBit | kQuietBit);
  }
  static constexpr Extended MaxFinite() { return FromParts(false, kMaxFiniteExponent, ~0ULL); }
  static constexpr Extended MinNormal() { return FromParts(false, 1, kIntegerBit); }
  static constexpr Extended MinSubnormal() { return FromParts(false, 0, 1); }

 private:
  std::uint64_t significand_ = 0;
  std::uint16_t sign_exponent_ = 0;
};

// The four operations, each rounded once, adding the exceptions they raised to `flags`.
Extended ExtendedAdd(Extended a, Extended b, ExceptionFlags& flags);
Extended ExtendedSubtract(Extended a, Extended b, ExceptionFlags& flags);
Extended ExtendedMultiply(Extended a, Extended b, ExceptionFlags& flags);
Extended ExtendedDivide(Extended a, Extended b, ExceptionFlags& flags);
