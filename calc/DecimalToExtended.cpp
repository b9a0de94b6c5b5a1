#include "DecimalToExtended.h"

#include "BigInteger.h"
#include "PowersOfFive.h"
#include "Wide.h"

// Three ways, each taken when the one before cannot decide: a short digit string exactly; up to
// 38 leading digits by a 128-bit bracket of their value from the power table; and, when the
// bracket straddles a rounding boundary, the exact comparison with that boundary in big
// integers.

namespace {

using powers_of_five::kExactPowers;
using wide::U128;

// Range of the decimal exponent D of a value 0.d1d2... x 10^D (d1 not zero):
// above kMaxDecimalExponent the value exceeds the largest extended value (about 1.19E4932),
// below kMinDecimalExponent it is under half the smallest subnormal (about 3.65E-4951) and
// rounds to zero. Between the two, the digits are rounded exactly.
constexpr std::int64_t kMaxDecimalExponent = 4933;
constexpr std::int64_t kMinDecimalExponent = -4950;

// The biased exponent of a value whose 64-bit significand's lowest bit is worth 2^unit.
constexpr std::int32_t ExponentOfUnit(std::int32_t unit) { return Extended::kUnitBias + unit; }

// The value (hi:lo) x 2^scale with hi's top bit set, rounded to extended: hi is the
// significand, lo the bits below it.
Extended RoundNormalized(std::uint64_t hi, std::uint64_t lo, int scale) {
  return Extended::RoundAndPack(false, ExponentOfUnit(scale + Extended::kSignificandBits), hi, lo);
}

// ---------------------------------------------------------------------------------------------
// The exact short way: up to 19 digits times 10^k, |k| <= 27.

// x * 10 + digit.
U128 TimesTenPlus(U128 x, unsigned digit) {
  const U128 low = wide::Multiply64(x.lo, 10);
  const std::uint64_t lo = low.lo + digit;
  return {x.hi * 10 + low.hi + (lo < low.lo), lo};
}

// The value (hi:lo) x 2^scale (hi:lo nonzero), with `sticky` standing for anything nonzero
// below it, rounded to extended.
Extended Round128(std::uint64_t hi, std::uint64_t lo, int scale, bool sticky) {
  int length;
  std::uint64_t significand, extra;
  if (hi == 0) {
    length = wide::BitLength(lo);
    significand = lo << (64 - length);
    extra = 0;
  } else {
    length = 64 + wide::BitLength(hi);
    const int shift = 128 - length;
    significand = shift == 0 ? hi : (hi << shift) | (lo >> (64 - shift));
    extra = lo << shift;
  }
  // The significand's lowest bit is worth 2^(length - 64 + scale).
  return Extended::RoundAndPack(false, ExponentOfUnit(length - Extended::kSignificandBits + scale),
                                significand, extra | sticky);
}

// `digits` x 10^exponent10 (digits nonzero, |exponent10| <= 27) rounded to the nearest extended
// value, ties to even: digits x 5^k x 2^k exactly, or digits / (5^k x 2^k) with the digits
// shifted up to 128 bits, so that the quotient by 5^k (below 2^63) keeps at least 65 bits, and
// the remainder deciding the sticky bit.
Extended RoundSmallDecimal(std::uint64_t digits, int exponent10) {
  if (exponent10 >= 0) {
    const U128 exact = wide::Multiply64(digits, powers_of_five::kFive[exponent10]);
    return Round128(exact.hi, exact.lo, exponent10, false);
  }
  const int k = -exponent10;
  // digits < 2^64, so the shift is 64 or more: the numerator is (digits << (shift - 64)):0.
  const int shift = 128 - wide::BitLength(digits);
  const std::uint64_t top = digits << (shift - 64);
  const std::uint64_t divisor = powers_of_five::kFive[k];
  const std::uint64_t quotient_hi = top / divisor;
  std::uint64_t remainder;
  const std::uint64_t quotient_lo = wide::Divide128(top % divisor, 0, divisor, remainder);
  return Round128(quotient_hi, quotient_lo, -shift - k, remainder != 0);
}

// The short way when it applies: up to 19 digits, and a power of ten within 10^+-27 once the
// digits have taken up what of a larger power they can.
bool RoundShortDecimal(const DigitString& digits, std::int64_t exponent, Extended& value) {
  const std::int64_t count = digits.Count();
  if (count > 19) return false;
  // Up to 19 digits fit an unsigned 64-bit integer.
  std::uint64_t integer = 0;
  digits.ForEach(count, [&integer](unsigned digit) { integer = integer * 10 + digit; });
  if (exponent > kExactPowers && count + (exponent - kExactPowers) <= 19) {
    integer *= powers_of_five::kTen[exponent - kExactPowers];
    exponent = kExactPowers;
  }
  if (exponent < -kExactPowers || exponent > kExactPowers) return false;
  value = RoundSmallDecimal(integer, static_cast<int>(exponent));
  return true;
}

// ---------------------------------------------------------------------------------------------
// Up to 38 significant digits at any exponent: the digits times a 128-bit truncation of the
// power of five, which brackets the value within three units of its 128th bit. When both ends
// of the bracket round to the same extended value, that is the exactly rounded result;
// otherwise (a tie, or within three units of one: about one entry in 2^62) the exact
// comparison below decides.

// Every exponent of a last digit that reaches here: 0.d1...dk x 10^D with D in
// [kMinDecimalExponent, kMaxDecimalExponent], k <= 38.
static_assert(powers_of_five::kFirstIndex * powers_of_five::kStep <= kMinDecimalExponent - 38);
static_assert((powers_of_five::kFirstIndex + powers_of_five::kTruncatedCount) *
                  powers_of_five::kStep >
              kMaxDecimalExponent);

// Multiplies the little-endian 64-bit limbs a[0..na) by b[0..nb) into out[0..na+nb).
void MultiplyLimbs(const std::uint64_t* a, int na, const std::uint64_t* b, int nb,
                   std::uint64_t* out) {
  for (int i = 0; i < na + nb; ++i) out[i] = 0;
  for (int i = 0; i < na; ++i) {
    std::uint64_t carry = 0;
    for (int j = 0; j < nb; ++j) {
      const U128 product = wide::Multiply64(a[i], b[j]);
      std::uint64_t lo = product.lo + out[i + j];
      std::uint64_t hi = product.hi + (lo < product.lo);
      lo += carry;
      hi += lo < carry;
      out[i + j] = lo;
      carry = hi;
    }
    out[i + nb] = carry;
  }
}

// The lower end L of the bracket of digits x 10^exponent10 (digits nonzero): the value lies in
// [L, L + 3 x 2^scale) with L = (hi:lo) x 2^scale and hi's top bit set.
struct Bracket {
  std::uint64_t hi, lo;
  int scale;
};

Bracket PowerTableBracket(U128 digits, int exponent10) {
  using powers_of_five::kStep;
  const int a = exponent10 >= 0 ? exponent10 / kStep : -((-exponent10 + kStep - 1) / kStep);
  const int b = exponent10 - a * kStep;  // 0 .. 55
  const powers_of_five::TruncatedPower& power =
      powers_of_five::kTruncated[a - powers_of_five::kFirstIndex];

  // digits x 5^b exactly (256 bits), then times the truncated 5^(56a) (384 bits).
  const U128 exact_power = powers_of_five::kExactFive[b];
  const std::uint64_t d[2] = {digits.lo, digits.hi};
  const std::uint64_t f[2] = {exact_power.lo, exact_power.hi};
  std::uint64_t y[4];
  MultiplyLimbs(d, 2, f, 2, y);
  const std::uint64_t t[2] = {power.low, power.high};
  std::uint64_t p[6];
  MultiplyLimbs(y, 4, t, 2, p);

  // The top 128 bits of the product.
  int top = 5;
  while (p[top] == 0) --top;  // the product is at least 2^127: top >= 1
  const int length = 64 * top + wide::BitLength(p[top]);
  const int shift = length - 128;
  const int limb = shift / 64, bit = shift % 64;
  auto at = [&p](int i) { return i < 6 ? p[i] : 0; };
  std::uint64_t low = at(limb), high = at(limb + 1);
  if (bit != 0) {
    low = (low >> bit) | (high << (64 - bit));
    high = (high >> bit) | (at(limb + 2) << (64 - bit));
  }
  return {high, low, shift + power.exponent2 + exponent10};
}

Extended RoundBracketEnd(const Bracket& end) { return RoundNormalized(end.hi, end.lo, end.scale); }

// The rounded value when it lies in [lower, upper] x 10^exponent10 and both ends of that range,
// bracketed by the power table, round alike; false when they do not.
bool RoundWithPowerTable(U128 lower, U128 upper, int exponent10, Extended& value) {
  const Bracket low = PowerTableBracket(lower, exponent10);
  const Bracket high =
      upper.hi == lower.hi && upper.lo == lower.lo ? low : PowerTableBracket(upper, exponent10);
  const std::uint64_t top_lo = high.lo + 3;
  const std::uint64_t top_hi = high.hi + (top_lo < 3);
  if (top_hi == 0) return false;  // 2^128 at the top of the bracket: leave it to the exact way
  const Extended from = RoundBracketEnd(low);
  if (RoundNormalized(top_hi, top_lo, high.scale) != from) return false;
  value = from;
  return true;
}

// The bracket's way for any number of digits: the first 38; when there are more, the value
// lies strictly between them and the next integer of 38 digits (the last digit is nonzero).
bool RoundLeadingDigits(const DigitString& digits, std::int64_t exponent, Extended& value) {
  const std::int64_t count = digits.Count();
  const std::int64_t taken = count < 38 ? count : 38;
  U128 lower{0, 0};
  digits.ForEach(taken, [&lower](unsigned digit) { lower = TimesTenPlus(lower, digit); });
  U128 upper = lower;
  if (taken < count) upper = {lower.hi + (lower.lo == ~0ULL), lower.lo + 1};
  return RoundWithPowerTable(lower, upper, static_cast<int>(exponent + count - taken), value);
}

// ---------------------------------------------------------------------------------------------
// Exact comparison in big integers, for what the bracket leaves undecided.

// Significant digits the exact rounding looks at. Rounding to extended is decided by where the
// value lies against the midpoints between neighbouring extended values (and the extended
// values themselves, for the ties). For a value 0.d1d2... x 10^D in [2^E, 2^(E+1)), these are
// the multiples of 2^(E-64) (of 2^-16446 below the normal range). When E >= 64 they are
// integers of at most D digits; otherwise their expansion ends 64 - E digits after the point,
// and E >= (D - 1) log2(10) - 1 leaves at most 68.33 - 2.33 D significant digits, 11,518 at
// the bottom of the normal range (D = -4931) and 16446 + D below it. So the first
// SignificantDigitsNeeded(D) digits, followed by one nonzero digit standing for all the
// dropped nonzero ones, round exactly as the whole digit string does.
constexpr std::int64_t SignificantDigitsNeeded(std::int64_t decimal_exponent) {
  if (decimal_exponent > 0) return (decimal_exponent > 69 ? decimal_exponent : 69) + 8;
  return 77 + (7 * -decimal_exponent + 2) / 3;
}
constexpr std::int64_t kMaxDigits = SignificantDigitsNeeded(kMinDecimalExponent);
static_assert(kMaxDigits >= Extended::kUnitBias + kMinDecimalExponent && kMaxDigits < 12000);
// Every digit string that gets to the exact comparison, and the boundary times a power of five,
// fits BigInteger: 10^(kMaxDigits + 1) < 2^(64 x kLimbs), and the boundary (below 2^66) times
// 5^(-(kMinDecimalExponent - kMaxDigits - 1)) too.
static_assert((kMaxDigits + 1) * 3322 / 1000 + 1 < 64 * BigInteger::kLimbs);
static_assert(66 + (kMaxDigits + 1 - kMinDecimalExponent) * 2322 / 1000 + 1 <
              64 * BigInteger::kLimbs);

// The digits 0..end of `digits` followed, when `sticky_digit`, by a digit 1: the digit string
// the exact comparison looks at.
struct CappedDigits {
  const DigitString& digits;
  std::int64_t end;
  bool sticky_digit;

  std::int64_t Count() const { return end + (sticky_digit ? 1 : 0); }
  template <class Visit>
  void ForEach(Visit visit) const {
    digits.ForEach(end, visit);
    if (sticky_digit) visit(1u);
  }
};

// The digit string capped as described at SignificantDigitsNeeded: its first digits, and a 1
// standing for every nonzero digit dropped; `exponent` becomes that of the last one kept.
CappedDigits Cap(const DigitString& digits, std::int64_t& exponent) {
  const std::int64_t count = digits.Count();
  const std::int64_t needed = SignificantDigitsNeeded(exponent + count);
  if (count <= needed) return {digits, count, false};
  exponent += count - needed - 1;
  return {digits, needed, true};
}

// The digit string as a big integer, 19 digits at a time.
BigInteger ToBigInteger(const CappedDigits& capped) {
  BigInteger value(0);
  std::uint64_t chunk = 0;
  int chunk_digits = 0;
  capped.ForEach([&](unsigned digit) {
    chunk = chunk * 10 + digit;
    if (++chunk_digits == 19) {
      value.MultiplyAdd(powers_of_five::kTen[19], chunk);
      chunk = 0;
      chunk_digits = 0;
    }
  });
  if (chunk_digits != 0) value.MultiplyAdd(powers_of_five::kTen[chunk_digits], chunk);
  return value;
}

// -1, 0 or 1 as digits x 10^e lies below, at or above boundary x 2^boundary_exponent:
// digits x 5^max(e, 0) x 2^e against boundary x 5^max(-e, 0) x 2^b.
int CompareWithBoundary(const CappedDigits& capped, int e, std::uint64_t boundary_significand,
                        std::int64_t boundary_exponent) {
  BigInteger digits = ToBigInteger(capped);
  BigInteger boundary(boundary_significand);
  boundary.MultiplyAdd(2, 1);
  if (e >= 0) {
    digits.MultiplyByPowerOfFive(e);
  } else {
    boundary.MultiplyByPowerOfFive(-e);
  }
  const std::int64_t shift = e - boundary_exponent;
  const std::int64_t digits_length = digits.BitLength() + (shift > 0 ? shift : 0);
  const std::int64_t boundary_length = boundary.BitLength() + (shift < 0 ? -shift : 0);
  if (digits_length != boundary_length) return digits_length < boundary_length ? -1 : 1;
  if (shift > 0) digits.ShiftLeft(static_cast<int>(shift));
  if (shift < 0) boundary.ShiftLeft(static_cast<int>(-shift));
  return Compare(digits, boundary);
}

// The extended value nearest to digits x 10^exponent, ties to even, by exact comparison;
// infinity when it rounds beyond the largest extended value.
Extended RoundExactly(const DigitString& digits, std::int64_t exponent) {
  const CappedDigits capped = Cap(digits, exponent);
  const std::int64_t count = capped.Count();

  // A candidate from the first 38 digits: the value is at least its lower bracket end, and at
  // most one rounding boundary lies between that end and the value.
  U128 top{0, 0};
  std::int64_t taken = 0;
  capped.ForEach([&](unsigned digit) {
    if (taken < 38) top = TimesTenPlus(top, digit);
    ++taken;
  });
  const Bracket bracket =
      PowerTableBracket(top, static_cast<int>(exponent + (count - (count < 38 ? count : 38))));
  const Extended candidate = RoundBracketEnd(bracket);
  if (!candidate.IsFinite()) return candidate;

  // The boundary above the candidate: (2S + 1) x 2^(q - 1), where the candidate is S x 2^q.
  const std::int32_t biased = candidate.BiasedExponent() == 0 ? 1 : candidate.BiasedExponent();
  const std::uint64_t s = candidate.Significand();
  const int order =
      CompareWithBoundary(capped, static_cast<int>(exponent), s, biased - Extended::kUnitBias - 1);
  if (order < 0) return candidate;
  return Extended::RoundAndPack(false, biased, s,
                                order == 0 ? Extended::kIntegerBit : Extended::kIntegerBit | 1);
}

}  // namespace

Extended DecimalToExtended(const DigitString& digits, std::int64_t exponent) {
  const std::int64_t count = digits.Count();
  if (count == 0) return Extended::Zero(false);
  const std::int64_t decimal_exponent = exponent + count;  // 0.ddd x 10^D
  if (decimal_exponent > kMaxDecimalExponent) return Extended::Infinity(false);
  if (decimal_exponent < kMinDecimalExponent) return Extended::Zero(false);
  Extended value;
  if (RoundShortDecimal(digits, exponent, value)) return value;
  if (RoundLeadingDigits(digits, exponent, value)) return value;
  return RoundExactly(digits, exponent);
}
