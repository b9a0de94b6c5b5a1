#include "Extended.h"

#include <bit>
#include <utility>

#include "Wide.h"

// Each operation first refuses the encodings the x87 unit refuses and reads a pseudo-denormal as
// the normal it equals (Admit), then unpacks its operands into sign, exponent and significand,
// settles the special operands (NaN, infinity, zero), computes the exact result or a
// significand with the bits below it folded into one extra word (its top bit the first dropped
// bit, the rest nonzero when any further dropped bit is), and hands that to RoundAndPack, the
// one place that rounds and the one that raises overflow, underflow and inexact. Invalid and
// division by zero are raised where the operands are admitted and the special ones settled.

namespace {

constexpr std::uint64_t kHalf = Extended::kIntegerBit;

// The double format, as far as the widening and the store need it.
namespace binary64 {
constexpr int kFractionBits = 52;
constexpr int kSignificandBits = kFractionBits + 1;
constexpr int kMaxExponent = 0x7FF;  // infinities and NaNs
constexpr int kExponentBias = 1023;
constexpr std::uint64_t kSignBit = 1ULL << 63;
constexpr std::uint64_t kFractionMask = (1ULL << kFractionBits) - 1;
constexpr std::uint64_t kInfinityBits = static_cast<std::uint64_t>(kMaxExponent) << kFractionBits;
constexpr std::uint64_t kQuietBit = 1ULL << (kFractionBits - 1);
}  // namespace binary64

// A double's biased exponent plus this is the extended one (15360).
constexpr int kWideningBias = Extended::kExponentBias - binary64::kExponentBias;
// The bits of an extended significand below those of a double's (11).
constexpr int kDroppedBits = Extended::kSignificandBits - binary64::kSignificandBits;

void Raise(ExceptionFlags& flags, unsigned raised) { flags.raised |= raised; }

Extended Invalid(ExceptionFlags& flags) {
  Raise(flags, ExceptionFlags::kInvalid);
  return Extended::DefaultNaN();
}

Extended Quiet(Extended x) {
  return Extended::FromBits(x.SignExponent(), x.Significand() | Extended::kQuietBit);
}

// The encodings the x87 unit refuses as operands: the integer bit clear with a nonzero exponent
// (unnormals, unnormal zeros, pseudo-infinities, pseudo-NaNs). An operation on one is invalid
// and gives the default NaN, before every other rule, a NaN operand's included.
bool IsUnsupported(Extended x) {
  return x.BiasedExponent() != 0 && (x.Significand() & Extended::kIntegerBit) == 0;
}

// A pseudo-denormal (exponent 0, the integer bit set) read as the unit reads it, with the
// exponent 1: the normal of the same value. Every other encoding as it is.
Extended Canonical(Extended x) {
  if (x.BiasedExponent() != 0 || (x.Significand() & Extended::kIntegerBit) == 0) return x;
  return Extended::FromBits(static_cast<std::uint16_t>(x.SignExponent() | 1), x.Significand());
}

// The operands of an operation made ready for its rules: false (invalid raised) when either is
// one the unit refuses, else both canonical.
bool Admit(Extended& a, Extended& b, ExceptionFlags& flags) {
  if (IsUnsupported(a) || IsUnsupported(b)) {
    Raise(flags, ExceptionFlags::kInvalid);
    return false;
  }
  a = Canonical(a);
  b = Canonical(b);
  return true;
}

// The NaN that an operation with a NaN operand gives; a signalling one is an invalid operation.
Extended PropagateNaN(Extended a, Extended b, ExceptionFlags& flags) {
  const bool a_nan = a.IsNaN(), b_nan = b.IsNaN();
  const bool a_signalling = a.IsSignallingNaN(), b_signalling = b.IsSignallingNaN();
  if (a_signalling || b_signalling) Raise(flags, ExceptionFlags::kInvalid);
  const Extended qa = Quiet(a), qb = Quiet(b);
  if (a_nan && b_nan && a_signalling == b_signalling) {
    if (qa.Significand() != qb.Significand()) return qa.Significand() > qb.Significand() ? qa : qb;
    return qa.SignExponent() < qb.SignExponent() ? qa : qb;
  }
  if (a_nan && !a_signalling) return qa;
  if (b_nan && !b_signalling) return qb;
  return a_nan ? qa : qb;
}

// (significand:extra) shifted right by `count`, every bit shifted out of `extra` folded into its
// lowest bit.
void ShiftRightJamming(std::uint64_t& significand, std::uint64_t& extra, std::int32_t count) {
  if (count == 0) return;
  if (count < 64) {
    extra = (significand << (64 - count)) | (extra >> count) | ((extra << (64 - count)) != 0);
    significand >>= count;
  } else if (count < 128) {
    // Subtraction needs these bits exactly: one bit of normalization may bring them up.
    const int rest = count - 64;
    extra =
        (rest == 0 ? significand : (significand >> rest) | ((significand << (64 - rest)) != 0)) |
        (extra != 0);
    significand = 0;
  } else {
    extra = (significand | extra) != 0;
    significand = 0;
  }
}

// A subnormal operand's significand made normal, its exponent going below 1.
void Normalize(std::uint64_t& significand, std::int32_t& exponent) {
  const int shift = std::countl_zero(significand);
  significand <<= shift;
  exponent = 1 - shift;
}

struct Parts {
  bool negative;
  std::int32_t exponent;  // biased
  std::uint64_t significand;
};

Parts Unpack(Extended x) { return {x.SignBit(), x.BiasedExponent(), x.Significand()}; }

// |a| + |b| with the sign `negative`; neither is a NaN.
Extended AddMagnitudes(Parts a, Parts b, bool negative, ExceptionFlags& flags) {
  if (a.exponent < b.exponent) std::swap(a, b);
  if (a.exponent == Extended::kMaxExponent) return Extended::Infinity(negative);
  if (a.exponent == 0) {
    // Both subnormal or zero: the sum is exact, normal when it reaches the integer bit.
    const std::uint64_t sum = a.significand + b.significand;
    return Extended::FromParts(negative, (sum & kHalf) != 0 ? 1 : 0, sum);
  }
  std::uint64_t significand = b.significand, extra = 0;
  ShiftRightJamming(significand, extra, a.exponent - (b.exponent == 0 ? 1 : b.exponent));
  std::int32_t exponent = a.exponent;
  std::uint64_t sum = a.significand + significand;
  if (sum < a.significand) {
    // Carried out of 64 bits.
    ShiftRightJamming(sum, extra, 1);
    sum |= kHalf;
    ++exponent;
  }
  return Extended::RoundAndPack(negative, exponent, sum, extra, flags);
}

// |a| - |b| with the sign `negative` of a; neither is a NaN.
Extended SubtractMagnitudes(Parts a, Parts b, bool negative, ExceptionFlags& flags) {
  if (a.exponent == Extended::kMaxExponent) {
    if (b.exponent == Extended::kMaxExponent) return Invalid(flags);
    return Extended::Infinity(negative);
  }
  if (b.exponent == Extended::kMaxExponent) return Extended::Infinity(!negative);
  if (a.exponent == 0) a.exponent = 1;
  if (b.exponent == 0) b.exponent = 1;
  if (a.exponent < b.exponent || (a.exponent == b.exponent && a.significand < b.significand)) {
    std::swap(a, b);
    negative = !negative;
  } else if (a.exponent == b.exponent && a.significand == b.significand) {
    return Extended::Zero(false);  // an exact zero is +0 when rounding to nearest
  }
  // a > b: subtract b, shifted and jammed; at most one bit of normalization follows when the
  // shift is 2 or more, so the jammed bit stays below the rounding position.
  std::uint64_t b_significand = b.significand, b_extra = 0;
  ShiftRightJamming(b_significand, b_extra, a.exponent - b.exponent);
  std::uint64_t extra = 0 - b_extra;
  std::uint64_t significand = a.significand - b_significand - (b_extra != 0);
  std::int32_t exponent = a.exponent;
  if (significand == 0) {
    significand = extra;
    extra = 0;
    exponent -= 64;
  }
  const int shift = std::countl_zero(significand);
  if (shift != 0) {
    significand = (significand << shift) | (extra >> (64 - shift));
    extra <<= shift;
    exponent -= shift;
  }
  return Extended::RoundAndPack(negative, exponent, significand, extra, flags);
}

Extended AddSigned(Extended x, Extended y, bool negate_y, ExceptionFlags& flags) {
  if (!Admit(x, y, flags)) return Extended::DefaultNaN();
  if (x.IsNaN() || y.IsNaN()) return PropagateNaN(x, y, flags);
  const Parts a = Unpack(x);
  Parts b = Unpack(y);
  if (negate_y) b.negative = !b.negative;
  if (a.negative == b.negative) return AddMagnitudes(a, b, a.negative, flags);
  return SubtractMagnitudes(a, b, a.negative, flags);
}

// Whether (significand:extra) rounds up to nearest, ties to even.
constexpr bool RoundsUp(std::uint64_t significand, std::uint64_t extra) {
  return extra > kHalf || (extra == kHalf && (significand & 1) != 0);
}

}  // namespace

Extended Extended::FromBytes(const unsigned char bytes[10]) {
  std::uint64_t significand = 0;
  for (int i = 7; i >= 0; --i) significand = (significand << 8) | bytes[i];
  return FromBits(static_cast<std::uint16_t>(bytes[8] | (bytes[9] << 8)), significand);
}

void Extended::ToBytes(unsigned char bytes[10]) const {
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(significand_ >> (8 * i));
  bytes[8] = static_cast<unsigned char>(sign_exponent_);
  bytes[9] = static_cast<unsigned char>(sign_exponent_ >> 8);
}

namespace {

// RoundAndPack's rounding, the exceptions handed to raise(flags): gathered, or dropped when the
// caller wants the value alone (the conversion of an entry, which decides by the value).
template <class RaiseFlags>
Extended RoundAndPackWith(bool negative, std::int32_t exponent, std::uint64_t significand,
                          std::uint64_t extra, RaiseFlags raise) {
  constexpr unsigned kOverflowFlags = ExceptionFlags::kOverflow | ExceptionFlags::kInexact;
  if (exponent > Extended::kMaxFiniteExponent) {
    raise(kOverflowFlags);
    return Extended::Infinity(negative);
  }
  // Tiny, as the x87 unit tells it: below the smallest normal after rounding to 64 bits with
  // the exponent unbounded (so not when just below it and rounding up to it).
  const bool tiny = (exponent < 1 || (significand & Extended::kIntegerBit) == 0) &&
                    !(exponent == 0 && significand == ~0ULL && extra >= kHalf);
  if (exponent < 1) {
    ShiftRightJamming(significand, extra, 1 - exponent);
    exponent = 1;
  }
  if (extra != 0)
    raise(tiny ? ExceptionFlags::kInexact | ExceptionFlags::kUnderflow : ExceptionFlags::kInexact);
  if (RoundsUp(significand, extra) && ++significand == 0) {
    significand = Extended::kIntegerBit;
    if (++exponent == Extended::kMaxExponent) {
      raise(kOverflowFlags);
      return Extended::Infinity(negative);
    }
  }
  if ((significand & Extended::kIntegerBit) == 0)
    exponent = 0;  // subnormal or zero (only from exponent 1)
  return Extended::FromParts(negative, exponent, significand);
}

}  // namespace

Extended Extended::RoundAndPack(bool negative, std::int32_t exponent, std::uint64_t significand,
                                std::uint64_t extra, ExceptionFlags& flags) {
  return RoundAndPackWith(negative, exponent, significand, extra,
                          [&flags](unsigned raised) { Raise(flags, raised); });
}

Extended Extended::RoundAndPack(bool negative, std::int32_t exponent, std::uint64_t significand,
                                std::uint64_t extra) {
  return RoundAndPackWith(negative, exponent, significand, extra, [](unsigned) {});
}

Extended Extended::FromDouble(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const bool negative = (bits & binary64::kSignBit) != 0;
  const int exponent = static_cast<int>(bits >> binary64::kFractionBits) & binary64::kMaxExponent;
  const std::uint64_t fraction = bits & binary64::kFractionMask;
  if (exponent == binary64::kMaxExponent) {
    if (fraction == 0) return Infinity(negative);
    return FromParts(negative, kMaxExponent, kIntegerBit | kQuietBit | (fraction << kDroppedBits));
  }
  if (exponent == 0) {
    if (fraction == 0) return Zero(negative);
    // f x 2^(1 - 1023 - 52), the fraction's top bit brought to the integer bit.
    const int shift = std::countl_zero(fraction);
    return FromParts(negative, kWideningBias + 1 + kDroppedBits - shift, fraction << shift);
  }
  return FromParts(negative, exponent + kWideningBias, kIntegerBit | (fraction << kDroppedBits));
}

double Extended::ToDouble(ExceptionFlags& flags) const {
  if (IsUnsupported(*this)) {
    // The unit's answer: invalid, and the double's default NaN (negative, quiet).
    Raise(flags, ExceptionFlags::kInvalid);
    return std::bit_cast<double>(binary64::kSignBit | binary64::kInfinityBits |
                                 binary64::kQuietBit);
  }
  // A pseudo-denormal needs nothing more: exponent 0 is read as 1 below.
  const std::uint64_t sign = SignBit() ? binary64::kSignBit : 0;
  const int exponent = BiasedExponent();
  if (exponent == kMaxExponent) {
    if (IsNaN()) {
      if (IsSignallingNaN()) Raise(flags, ExceptionFlags::kInvalid);
      return std::bit_cast<double>(sign | binary64::kInfinityBits | binary64::kQuietBit |
                                   ((significand_ >> kDroppedBits) & binary64::kFractionMask));
    }
    return std::bit_cast<double>(sign | binary64::kInfinityBits);
  }
  // The value is S x 2^(E - 16446); as a double, m x 2^(d - 1075) with d = E - 15360.
  const int d = (exponent == 0 ? 1 : exponent) - kWideningBias;
  std::uint64_t significand = significand_;
  std::uint64_t extra = 0;
  if (d >= 1) {
    // Normal double: 53 bits of 64.
    extra = significand << binary64::kSignificandBits;
    significand >>= kDroppedBits;
  } else {
    // Subnormal double: the value in units of 2^-1074.
    ShiftRightJamming(significand, extra, kDroppedBits + 1 - d);
  }
  // Tiny as in RoundAndPack: below the smallest normal double after rounding to 53 bits.
  const bool tiny = d < 0 || (d == 0 && significand_ < ~0ULL << (kDroppedBits - 1));
  if (extra != 0)
    Raise(flags,
          tiny ? ExceptionFlags::kInexact | ExceptionFlags::kUnderflow : ExceptionFlags::kInexact);
  int biased = d >= 1 ? d : 0;
  if (RoundsUp(significand, extra)) {
    ++significand;
    if (significand == (1ULL << binary64::kSignificandBits)) {
      significand >>= 1;
      ++biased;
    }
  }
  if (biased >= binary64::kMaxExponent) {
    Raise(flags, ExceptionFlags::kOverflow | ExceptionFlags::kInexact);
    return std::bit_cast<double>(sign | binary64::kInfinityBits);
  }
  if (biased == 0) return std::bit_cast<double>(sign | significand);  // may carry into the normals
  return std::bit_cast<double>(sign |
                               (static_cast<std::uint64_t>(biased) << binary64::kFractionBits) |
                               (significand & binary64::kFractionMask));
}

Extended ExtendedAdd(Extended a, Extended b, ExceptionFlags& flags) {
  return AddSigned(a, b, false, flags);
}

Extended ExtendedSubtract(Extended a, Extended b, ExceptionFlags& flags) {
  return AddSigned(a, b, true, flags);
}

Extended ExtendedMultiply(Extended x, Extended y, ExceptionFlags& flags) {
  if (!Admit(x, y, flags)) return Extended::DefaultNaN();
  if (x.IsNaN() || y.IsNaN()) return PropagateNaN(x, y, flags);
  Parts a = Unpack(x), b = Unpack(y);
  const bool negative = a.negative != b.negative;
  if (a.exponent == Extended::kMaxExponent || b.exponent == Extended::kMaxExponent) {
    if (x.IsZero() || y.IsZero()) return Invalid(flags);
    return Extended::Infinity(negative);
  }
  if (a.significand == 0 || b.significand == 0) return Extended::Zero(negative);
  if (a.exponent == 0) Normalize(a.significand, a.exponent);
  if (b.exponent == 0) Normalize(b.significand, b.exponent);
  // The product's top word, its top bit at 127 of 128, has the exponent Ea + Eb - bias + 1.
  std::int32_t exponent = a.exponent + b.exponent - Extended::kExponentBias + 1;
  wide::U128 product = wide::Multiply64(a.significand, b.significand);
  if ((product.hi & kHalf) == 0) {
    product.hi = (product.hi << 1) | (product.lo >> 63);
    product.lo <<= 1;
    --exponent;
  }
  return Extended::RoundAndPack(negative, exponent, product.hi, product.lo, flags);
}

Extended ExtendedDivide(Extended x, Extended y, ExceptionFlags& flags) {
  if (!Admit(x, y, flags)) return Extended::DefaultNaN();
  if (x.IsNaN() || y.IsNaN()) return PropagateNaN(x, y, flags);
  Parts a = Unpack(x), b = Unpack(y);
  const bool negative = a.negative != b.negative;
  if (a.exponent == Extended::kMaxExponent) {
    if (b.exponent == Extended::kMaxExponent) return Invalid(flags);
    return Extended::Infinity(negative);
  }
  if (b.exponent == Extended::kMaxExponent) return Extended::Zero(negative);
  if (b.significand == 0) {
    if (a.significand == 0) return Invalid(flags);
    Raise(flags, ExceptionFlags::kDivideByZero);
    return Extended::Infinity(negative);
  }
  if (a.significand == 0) return Extended::Zero(negative);
  if (a.exponent == 0) Normalize(a.significand, a.exponent);
  if (b.exponent == 0) Normalize(b.significand, b.exponent);
  // A quotient of 64 bits with its top bit set: (a << 64) / b, with the exponent
  // Ea - Eb + bias - 1, or (a << 63) / b when a >= b.
  std::int32_t exponent = a.exponent - b.exponent + Extended::kExponentBias - 1;
  std::uint64_t hi = a.significand, lo = 0;
  if (a.significand >= b.significand) {
    lo = hi << 63;
    hi >>= 1;
    ++exponent;
  }
  std::uint64_t remainder;
  const std::uint64_t quotient = wide::Divide128(hi, lo, b.significand, remainder);
  // The remainder against half the divisor gives the first dropped bit and the rest.
  std::uint64_t extra = 0;
  if (remainder != 0) {
    const std::uint64_t other = b.significand - remainder;
    extra = remainder > other ? kHalf | 1 : remainder == other ? kHalf : 1;
  }
  return Extended::RoundAndPack(negative, exponent, quotient, extra, flags);
}
