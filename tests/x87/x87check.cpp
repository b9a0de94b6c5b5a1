// The software extended format against the x87 unit, operation by operation, bit for bit.
//
//   vuz_x87check [--cases N] [--seed S] [--threads T] [--ops add,sub,mul,div,widen,store,text]
//   vuz_x87check --ops midpoint --cases N   (exact decimal midpoints, up to 16,000 digits each)
//   vuz_x87check --emit N [--seed S]
//
// runs N cases of each named operation (default: all of them, 10 million each) on operands
// drawn by class, as a floating-point test generator draws them: zeros, subnormals, the
// smallest and largest normals, infinities, quiet and signalling NaNs, significands near powers
// of two and with long runs of ones and zeros, operand pairs whose exponents make exact ties,
// cancellation, results at and across the subnormal boundary of the extended and of the
// double format, and (one operand in 16) the encodings the format never makes: pseudo-denormals,
// unnormals, pseudo-infinities and pseudo-NaNs. Prints, per operation, the cases run, how the
// results fall into classes and the disagreements (the first few in full); exits 1 on any
// disagreement. The exceptions raised are compared too: for the arithmetic and the store those
// the software reports (ExceptionFlags), for the widening the header's rule (invalid for a
// signalling NaN alone), against those the x87 unit sets in its status word, every one masked,
// read around its one instruction (X87Value.h).
//
// --emit prints N cases of each operation (and N / 4 of each but the widening with an operand of
// another encoding) with the x87 unit's results and exceptions, as the C++ table that
// tests/calc/ExtendedCases.inc holds, so that the same cases are checked on every architecture;
// the same N and S give the same table.
//
// Built only where long double is the x87 extended format; it is a reference check, not part
// of the program.
#include <algorithm>
#include <atomic>
#include <cfloat>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <locale.h>

#include "ExactDecimal.h"
#include "Extended.h"
#include "ExtendedPrinter.h"
#include "FloatText.h"
#include "X87Value.h"

static_assert(kLongDoubleIsX87, "the reference is the x87 unit");

namespace {

// The compiler's 128-bit integers, for the independent counts of ties and the midpoint texts
// (__extension__: not ISO C++, so that -Wpedantic says nothing of it).
__extension__ typedef unsigned __int128 Uint128;

const std::pair<unsigned, const char*> kFlags[5] = {
    {ExceptionFlags::kInvalid, "invalid"},
    {ExceptionFlags::kDivideByZero, "divide-by-zero"},
    {ExceptionFlags::kOverflow, "overflow"},
    {ExceptionFlags::kUnderflow, "underflow"},
    {ExceptionFlags::kInexact, "inexact"}};

std::string FlagNames(unsigned flags) {
  std::string names;
  for (const auto& [flag, name] : kFlags)
    if (flags & flag) names += names.empty() ? name : std::string("|") + name;
  return names.empty() ? "none" : names;
}

// ---------------------------------------------------------------------------------------------
// Operands.

// A random source, and whether the operands drawn from it may be of the encodings the format
// does not make (see NonCanonical). Every draw below is a statement of its own, or the only draw
// of its expression: the order in which one expression's operands are evaluated is the
// compiler's, and --emit must write the same table whichever compiler built it.
class Random {
 public:
  Random(std::uint64_t seed, bool noncanonical) : state_(seed), noncanonical_(noncanonical) {}
  bool NonCanonicalOperands() const { return noncanonical_; }
  std::uint64_t Next() {  // splitmix64
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  std::uint64_t Below(std::uint64_t n) { return Next() % n; }
  bool OneIn(std::uint64_t n) { return Below(n) == 0; }

 private:
  std::uint64_t state_;
  bool noncanonical_;
};

// 64 bits in one of several shapes.
std::uint64_t Bits(Random& random) {
  switch (random.Below(8)) {
    case 0:
    case 1:
      return random.Next();
    case 2: {  // long runs of ones and zeros
      std::uint64_t bits = 0;
      int position = 0;
      bool one = random.OneIn(2);
      while (position < 64) {
        const int run = 1 + static_cast<int>(random.Below(random.OneIn(3) ? 64 : 12));
        for (int i = 0; i < run && position < 64; ++i, ++position)
          if (one) bits |= 1ULL << position;
        one = !one;
      }
      return bits;
    }
    case 3: {  // a few bits
      std::uint64_t bits = 1ULL << random.Below(64);
      if (random.OneIn(2)) bits |= 1ULL << random.Below(64);
      if (random.OneIn(2)) bits |= 1ULL << random.Below(64);
      return bits;
    }
    case 4: {  // all ones but a few
      std::uint64_t bits = 1ULL << random.Below(64);
      if (random.OneIn(2)) bits |= 1ULL << random.Below(64);
      return ~bits;
    }
    case 5:  // small
      return random.Below(1ULL << random.Below(64));
    case 6:  // near all ones
      return ~random.Below(1ULL << random.Below(16));
    default: {  // a short significand: exact results and ties
      const std::uint64_t bits = random.Next();
      return bits << (64 - 1 - random.Below(40));
    }
  }
}

std::uint64_t NormalSignificand(Random& random) {
  switch (random.Below(6)) {
    case 0:
      return Extended::kIntegerBit;
    case 1:
      return Extended::kIntegerBit + random.Below(1ULL << random.Below(20));
    case 2:
      return ~random.Below(1ULL << random.Below(20));
    default:
      return Extended::kIntegerBit | Bits(random);
  }
}

int NormalExponent(Random& random) {
  switch (random.Below(8)) {
    case 0:
      return 1 + static_cast<int>(random.Below(70));  // bottom of the range
    case 1:
      return 0x7FFE - static_cast<int>(random.Below(70));  // top
    case 2:
      return 0x3FFF - 40 + static_cast<int>(random.Below(80));  // near 1
    case 3:
      return 15360 + static_cast<int>(random.Below(2048 + 128)) - 64;  // the doubles' range
    default:
      return 1 + static_cast<int>(random.Below(0x7FFE));
  }
}

// An encoding that the format's operations never make, which the unit takes as it does: a
// pseudo-denormal (exponent 0, the integer bit set: read as exponent 1), or one it refuses as an
// operand (invalid): an unnormal (exponent 1 .. 0x7FFE, the integer bit clear, zero included),
// a pseudo-infinity or a pseudo-NaN (exponent 0x7FFF, the integer bit clear).
Extended NonCanonical(Random& random) {
  const std::uint16_t sign = random.OneIn(2) ? 0x8000 : 0;
  auto make = [sign](int exponent, std::uint64_t significand) {
    return Extended::FromBits(static_cast<std::uint16_t>(sign | exponent), significand);
  };
  switch (random.Below(8)) {
    case 0:
    case 1:
    case 2:
      return make(0, NormalSignificand(random));  // pseudo-denormal
    case 3:
      return make(0, Extended::kIntegerBit | (random.OneIn(2) ? 0 : Bits(random) >> 40));
    case 4: {  // unnormal
      const int exponent = NormalExponent(random);
      return make(exponent, random.OneIn(4) ? 0 : Bits(random) >> 1);
    }
    case 5: {
      const int exponent = 1 + static_cast<int>(random.Below(3));
      return make(exponent, Bits(random) >> 1);
    }
    case 6:
      return make(0x7FFF, 0);  // pseudo-infinity
    default:
      return make(0x7FFF, std::max<std::uint64_t>(1, Bits(random) >> 1));  // pseudo-NaN
  }
}

Extended Operand(Random& random) {
  if (random.NonCanonicalOperands() && random.OneIn(16)) return NonCanonical(random);
  const std::uint16_t sign = random.OneIn(2) ? 0x8000 : 0;
  auto make = [sign](int exponent, std::uint64_t significand) {
    return Extended::FromBits(static_cast<std::uint16_t>(sign | exponent), significand);
  };
  switch (random.Below(32)) {
    case 0:
      return make(0, 0);
    case 1:
    case 2:
      return make(0, Bits(random) >> 1);  // subnormal
    case 3:
      return make(0, random.OneIn(2) ? 1 : (Extended::kIntegerBit - 1));
    case 4:
      return make(0x7FFF, Extended::kIntegerBit);  // infinity
    case 5: {                                      // NaN, quiet or signalling
      const std::uint64_t quiet = random.OneIn(2) ? Extended::kQuietBit : 0;
      return make(0x7FFF,
                  Extended::kIntegerBit | quiet | std::max<std::uint64_t>(1, Bits(random) >> 2));
    }
    case 6:
      return make(1, NormalSignificand(random));
    case 7:
      return make(0x7FFE, NormalSignificand(random));
    default: {
      const std::uint64_t significand = NormalSignificand(random);
      return make(NormalExponent(random), significand);
    }
  }
}

// A second operand related to the first: near its exponent (ties and cancellation), or at the
// exponent that puts the result of `op` near the bottom of the range.
Extended Partner(Random& random, Extended a, char op) {
  Extended b = Operand(random);
  if (!a.IsFinite() || !b.IsFinite() || random.OneIn(3)) return b;
  const int ea = a.BiasedExponent();
  const std::uint16_t sign = b.SignExponent() & 0x8000;
  int eb;
  switch (op) {
    case '*':
      eb = 16382 - ea + static_cast<int>(random.Below(140)) - 70;  // product near 2^-16382
      break;
    case '/':
      eb = ea + 16382 + static_cast<int>(random.Below(140)) - 70;  // quotient near 2^-16382
      if (random.OneIn(2)) eb = ea - 16382 + static_cast<int>(random.Below(140)) - 70;
      break;
    default:
      eb = ea + static_cast<int>(random.Below(140)) - 70;
      if (random.OneIn(4)) {
        // Cancellation: the same exponent and a significand a little away.
        const std::uint64_t up = random.Below(1ULL << random.Below(24));
        std::uint64_t s = a.Significand() + up - random.Below(1ULL << random.Below(24));
        if (ea == 0)
          s &= ~Extended::kIntegerBit;
        else
          s |= Extended::kIntegerBit;
        return Extended::FromBits(static_cast<std::uint16_t>(sign | ea), s);
      }
      break;
  }
  if (eb < 1 || eb > 0x7FFE) return b;
  std::uint64_t s = b.Significand() | Extended::kIntegerBit;
  if (!b.IsFinite() || b.IsZero() || b.BiasedExponent() == 0) s = NormalSignificand(random);
  return Extended::FromBits(static_cast<std::uint16_t>(sign | eb), s);
}

double DoubleOperand(Random& random) {
  const std::uint64_t sign = random.OneIn(2) ? 1ULL << 63 : 0;
  std::uint64_t exponent;
  switch (random.Below(6)) {
    case 0:
      exponent = 0;
      break;
    case 1:
      exponent = 0x7FF;
      break;
    case 2:
      exponent = 1 + random.Below(4);
      break;
    case 3:
      exponent = 0x7FE - random.Below(4);
      break;
    default:
      exponent = random.Below(0x800);
      break;
  }
  const std::uint64_t fraction = Bits(random) & 0xFFFFFFFFFFFFFULL;
  double value;
  const std::uint64_t bits = sign | (exponent << 52) | fraction;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// An extended value for the store to double: near the double range's ends and its subnormal
// boundary, with the bits that rounding looks at in every shape.
Extended StoreOperand(Random& random) {
  if (random.OneIn(4)) return Operand(random);
  const std::uint16_t sign = random.OneIn(2) ? 0x8000 : 0;
  int exponent;
  switch (random.Below(4)) {
    case 0:
      exponent = 15361 - 60 + static_cast<int>(random.Below(120));
      break;  // subnormal doubles
    case 1:
      exponent = 15360 + 2046 - 4 + static_cast<int>(random.Below(8));
      break;  // overflow
    default:
      exponent = 15360 - 70 + static_cast<int>(random.Below(2048 + 140));
      break;
  }
  std::uint64_t significand = NormalSignificand(random);
  if (random.OneIn(3)) {
    // The dropped bits exactly half (or just off half) of the last kept bit, at some shift.
    const int kept = 1 + static_cast<int>(random.Below(63));
    const std::uint64_t half = 1ULL << (63 - kept);
    significand = (significand & ~((half << 1) - 1)) | half;
    if (random.OneIn(3)) significand += random.OneIn(2) ? 1 : -1;
    significand |= Extended::kIntegerBit;
  }
  return Extended::FromBits(static_cast<std::uint16_t>(sign | exponent), significand);
}

// ---------------------------------------------------------------------------------------------
// Texts.

locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
  return c;
}

std::string Text(Random& random) {
  char buffer[128];
  switch (random.Below(4)) {
    case 0: {  // a random extended value to 17 .. 25 digits, the last one nudged
      Extended x = Operand(random);
      if (!x.IsFinite()) x = Extended::FromBits(0x3FFF, Extended::kIntegerBit);
      x = Extended::FromBits(x.SignExponent() & 0x7FFF, x.Significand());
      const int digits = 16 + static_cast<int>(random.Below(10));
      std::snprintf(buffer, sizeof buffer, "%.*Le", digits, ToHardware(x));
      std::string text = buffer;
      const std::size_t e = text.find('e');
      if (random.OneIn(2) && text[e - 1] > '0' && text[e - 1] < '9')
        text[e - 1] = static_cast<char>(text[e - 1] + (random.OneIn(2) ? 1 : -1));
      return text;
    }
    case 1: {  // a double's shortest-ish text
      const double d = DoubleOperand(random);
      std::snprintf(buffer, sizeof buffer, "%.*e", static_cast<int>(random.Below(18)), d);
      return std::string(buffer).find_first_of("in") == std::string::npos ? buffer : "1";
    }
    default: {  // random digits, a separator somewhere, an exponent anywhere in the range
      std::string text;
      const int digits = 1 + static_cast<int>(random.Below(random.OneIn(4) ? 60 : 25));
      for (int i = 0; i < digits; ++i) text += static_cast<char>('0' + random.Below(10));
      text.insert(random.Below(text.size() + 1), ".");
      int exponent;
      switch (random.Below(4)) {
        case 0:
          exponent = 4932 - static_cast<int>(random.Below(digits + 20));
          break;
        case 1:
          exponent = -4950 + static_cast<int>(random.Below(40));
          exponent -= static_cast<int>(random.Below(digits));
          break;
        case 2:
          exponent = static_cast<int>(random.Below(80)) - 40;
          break;
        default:
          exponent = static_cast<int>(random.Below(9900)) - 4960;
          break;
      }
      // Written so that the entry grammar takes every digit of the exponent (below 500 before
      // the last digit): exponents past that are spread over the mantissa as zeros instead.
      if (exponent > 4999 || exponent < -4999) exponent = 0;
      return text + "e" + std::to_string(exponent);
    }
  }
}

// The exact text of the midpoint above a random finite extended value, as it is (a tie), a
// little above or a little below it, or cut short after a random number of digits.
std::string MidpointText(Random& random) {
  Extended x = Operand(random);
  if (!x.IsFinite()) x = Extended::FromBits(0x3FFF, Extended::kIntegerBit);
  switch (random.Below(3)) {  // exponents whose texts are short enough to check many of
    case 0:
      x = Extended::FromBits(static_cast<std::uint16_t>(0x3FFF - 300 + random.Below(600)),
                             x.Significand() | Extended::kIntegerBit);
      break;
    case 1:
      break;
    default:
      x = Extended::FromBits(static_cast<std::uint16_t>(x.BiasedExponent() < 0x3FFF
                                                            ? 0x3FFF - 2000 + random.Below(4000)
                                                            : x.BiasedExponent()),
                             x.Significand() | Extended::kIntegerBit);
      break;
  }
  const int exponent = std::max(x.BiasedExponent(), 1);
  const Uint128 m = (static_cast<Uint128>(x.Significand()) << 1) | 1;
  const Wide wide{static_cast<std::uint64_t>(m >> 64), static_cast<std::uint64_t>(m)};
  std::string text = ExactDecimal(wide, exponent - Extended::kUnitBias - 1);
  const bool integer = text.find('.') == std::string::npos;
  switch (random.Below(4)) {
    case 0:
      break;
    case 1:
      text += std::string(integer ? "." : "") + std::string(random.Below(30), '0') + "1";
      break;
    case 2: {
      for (std::size_t i = text.size(); i-- > 0;) {  // one unit of the last digit less
        if (text[i] == '.') continue;
        if (text[i] != '0') {
          --text[i];
          break;
        }
        text[i] = '9';
      }
      text += std::string(integer ? "." : "") + std::string(1 + random.Below(30), '9');
      break;
    }
    default:
      if (!integer)
        text.resize(
            std::max<std::size_t>(text.find('.') + 2, text.size() - random.Below(text.size())));
      break;
  }
  return text;
}

// ---------------------------------------------------------------------------------------------
// The run.

enum ResultClass { kZero, kSubnormal, kNormal, kInfinity, kNaN, kRefused, kClasses };
const char* const kClassNames[kClasses] = {"zero",     "subnormal", "normal",
                                           "infinity", "NaN",       "refused"};

ResultClass ClassOf(Extended x) {
  if (x.IsNaN()) return kNaN;
  if (x.IsInfinity()) return kInfinity;
  if (x.IsZero()) return kZero;
  return x.BiasedExponent() == 0 ? kSubnormal : kNormal;
}

ResultClass ClassOf(double x) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  if ((bits & 0x7FF0000000000000ULL) == 0 && (bits << 1) != 0) return kSubnormal;  // as a double
  return ClassOf(Extended::FromDouble(x));
}

struct Tally {
  std::uint64_t cases = 0, disagreements = 0, flag_disagreements = 0, ties = 0;
  bool flags_compared = false;
  std::uint64_t raised[5] = {};  // cases in which the unit raised each exception, in kFlags order
  std::uint64_t classes[kClasses] = {};
  std::vector<std::string> examples;
};

// Whether the exact value N x 2^k (N > 0) lies exactly halfway between two neighbours of a
// format with `precision` significant bits whose smallest unit is 2^min_unit: an independent
// count, with 128-bit integers, of how many cases test the tie rule.
bool IsTie(Uint128 n, int k, int precision, int min_unit) {
  int length = 0;
  for (Uint128 t = n; t != 0; t >>= 1) ++length;
  const int unit = std::max(k + length - precision, min_unit);
  const int dropped = unit - k;
  if (dropped < 1 || dropped > 127) return false;
  const Uint128 mask = (static_cast<Uint128>(1) << dropped) - 1;
  return (n & mask) == static_cast<Uint128>(1) << (dropped - 1);
}

// The unit exponent of a finite extended value: S x 2^UnitExponent.
int UnitExponent(Extended x) { return std::max(x.BiasedExponent(), 1) - Extended::kUnitBias; }

bool IsArithmeticTie(char op, Extended a, Extended b) {
  if (!a.IsFinite() || !b.IsFinite() || a.IsZero() || b.IsZero()) return false;
  const int ua = UnitExponent(a), ub = UnitExponent(b);
  if (op == '*')
    return IsTie(static_cast<Uint128>(a.Significand()) * b.Significand(), ua + ub, 64, -16445);
  if (op != '+' && op != '-') return false;
  // Aligned to the smaller unit; too far apart to fit 128 bits cannot be a tie.
  const bool subtract = (op == '-') != (a.SignBit() != b.SignBit());
  Extended hi = a, lo = b;
  if (UnitExponent(hi) < UnitExponent(lo)) std::swap(hi, lo);
  const int shift = UnitExponent(hi) - UnitExponent(lo);
  if (shift > 62) return false;
  const Uint128 big = static_cast<Uint128>(hi.Significand()) << shift;
  const Uint128 small = lo.Significand();
  const Uint128 n = !subtract ? big + small : big > small ? big - small : small - big;
  return n != 0 && IsTie(n, UnitExponent(lo), 64, -16445);
}

bool IsStoreTie(Extended a) {
  if (!a.IsFinite() || a.IsZero()) return false;
  return IsTie(a.Significand(), UnitExponent(a), 53, -1074);
}

std::string HexDouble(double x) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  char text[24];
  std::snprintf(text, sizeof text, "%016" PRIX64, bits);
  return text;
}

void Note(Tally& tally, std::string example) {
  ++tally.disagreements;
  if (tally.examples.size() < 8) tally.examples.push_back(std::move(example));
}

void NoteFlags(Tally& tally, unsigned ours, unsigned theirs, const std::string& what) {
  tally.flags_compared = true;
  for (int i = 0; i < 5; ++i)
    if (theirs & kFlags[i].first) ++tally.raised[i];
  if (ours == theirs) return;
  ++tally.flag_disagreements;
  if (tally.examples.size() < 8)
    tally.examples.push_back(what + ": flags ours " + FlagNames(ours) + ", x87 " +
                             FlagNames(theirs));
}

bool IsSignallingNaN(double x) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return (bits & 0x7FF0000000000000ULL) == 0x7FF0000000000000ULL &&
         (bits & 0x000FFFFFFFFFFFFFULL) != 0 && (bits & 0x0008000000000000ULL) == 0;
}

// What the header promises of the widening, which takes no flags since it is exact: the unit
// raises invalid for a signalling NaN alone.
unsigned WideningFlags(double a) { return IsSignallingNaN(a) ? ExceptionFlags::kInvalid : 0; }

void RunBinary(char op, std::uint64_t cases, Random& random, Tally& tally) {
  for (std::uint64_t n = 0; n < cases; ++n) {
    const Extended a = Operand(random);
    const Extended b = Partner(random, a, op);
    const x87::Result<long double> unit = x87::Apply(op, ToHardware(a), ToHardware(b));
    ExceptionFlags flags;
    const Extended ours = Apply(op, a, b, flags);
    const Extended reference = FromHardware(unit.value);
    NoteFlags(tally, flags.raised, unit.flags, Hex(a) + " " + op + " " + Hex(b));
    ++tally.classes[ClassOf(reference)];
    if (IsArithmeticTie(op, a, b)) ++tally.ties;
    if (!(ours == reference))
      Note(tally,
           Hex(a) + " " + op + " " + Hex(b) + ": ours " + Hex(ours) + ", x87 " + Hex(reference));
  }
  tally.cases += cases;
}

void RunWiden(std::uint64_t cases, Random& random, Tally& tally) {
  for (std::uint64_t n = 0; n < cases; ++n) {
    const double a = DoubleOperand(random);
    const x87::Result<long double> unit = x87::Widen(a);
    const Extended ours = Extended::FromDouble(a);
    const Extended reference = FromHardware(unit.value);
    NoteFlags(tally, WideningFlags(a), unit.flags, "widen " + HexDouble(a));
    ++tally.classes[ClassOf(reference)];
    if (!(ours == reference))
      Note(tally, "widen " + HexDouble(a) + ": ours " + Hex(ours) + ", x87 " + Hex(reference));
  }
  tally.cases += cases;
}

void RunStore(std::uint64_t cases, Random& random, Tally& tally) {
  for (std::uint64_t n = 0; n < cases; ++n) {
    const Extended a = StoreOperand(random);
    const x87::Result<double> unit = x87::Store(ToHardware(a));
    ExceptionFlags flags;
    const double ours = a.ToDouble(flags);
    NoteFlags(tally, flags.raised, unit.flags, "store " + Hex(a));
    ++tally.classes[ClassOf(unit.value)];
    if (IsStoreTie(a)) ++tally.ties;
    if (std::memcmp(&ours, &unit.value, sizeof ours) != 0)
      Note(tally,
           "store " + Hex(a) + ": ours " + HexDouble(ours) + ", x87 " + HexDouble(unit.value));
  }
  tally.cases += cases;
}

void RunText(std::uint64_t cases, Random& random, Tally& tally, bool midpoints) {
  for (std::uint64_t n = 0; n < cases; ++n) {
    const std::string text = midpoints ? MidpointText(random) : Text(random);
    const TextToFloatResult ours = TextToFloat(text, '.');
    const long double theirs = strtold_l(text.c_str(), nullptr, CLocale());
    const Extended reference = FromHardware(theirs);
    if (reference.IsInfinity()) {
      ++tally.classes[kRefused];
      if (ours.status != TextToFloatStatus::kNotANumber)
        Note(tally, "text \"" + text.substr(0, 200) + "\": ours " + Hex(ours.value) +
                        ", x87 beyond the range");
    } else {
      ++tally.classes[ClassOf(reference)];
      if (ours.status != TextToFloatStatus::kOk || !(ours.value == reference))
        Note(tally, "text \"" + text.substr(0, 200) + "\": ours " +
                        (ours.status == TextToFloatStatus::kOk ? Hex(ours.value) : "refused") +
                        ", x87 " + Hex(reference));
    }
  }
  tally.cases += cases;
}

struct Operation {
  const char* name;
  void (*run)(std::uint64_t, Random&, Tally&);
  bool noncanonical;  // operands of the other encodings too (the texts are of values alone)
};

const Operation kOperations[] = {
    {"add", [](std::uint64_t c, Random& r, Tally& t) { RunBinary('+', c, r, t); }, true},
    {"sub", [](std::uint64_t c, Random& r, Tally& t) { RunBinary('-', c, r, t); }, true},
    {"mul", [](std::uint64_t c, Random& r, Tally& t) { RunBinary('*', c, r, t); }, true},
    {"div", [](std::uint64_t c, Random& r, Tally& t) { RunBinary('/', c, r, t); }, true},
    {"widen", RunWiden, false},
    {"store", RunStore, true},
    {"text", [](std::uint64_t c, Random& r, Tally& t) { RunText(c, r, t, false); }, false},
    // Not among the default operations: up to 16,000 digits a case.
    {"midpoint", [](std::uint64_t c, Random& r, Tally& t) { RunText(c, r, t, true); }, false},
};

// The flags as the table writes them: the names of tests/calc/ExtendedTest.cpp's constants.
std::string FlagExpression(unsigned flags) {
  static const char* const kNames[5] = {"kInvalid", "kDivideByZero", "kOverflow", "kUnderflow",
                                        "kInexact"};
  std::string text;
  for (int i = 0; i < 5; ++i)
    if (flags & kFlags[i].first) text += (text.empty() ? "" : " | ") + std::string(kNames[i]);
  return text.empty() ? "0" : text;
}

// The table of tests/calc/ExtendedCases.inc: {op, a, b, x87 result, the exceptions it raised},
// doubles as their bits. First `cases` of each operation on the operands the check draws
// (the format's own encodings), then a quarter as many with an operand of another encoding,
// from a second generator: the first part stays as it is when the second changes.
void Emit(std::uint64_t cases, std::uint64_t seed) {
  std::printf(
      "// Written by the x87 unit: build/tests/x87/vuz_x87check --emit %" PRIu64 " --seed %" PRIu64
      " > tests/calc/ExtendedCases.inc\n"
      "// (the test x87check.table checks that it writes this file). Op, a, b, result, exceptions\n"
      "// ('w': a's 64 bits are a double, widened; 's': a stored to double, the result's 64 "
      "bits).\n",
      cases, seed);
  auto line = [](char op, std::uint16_t ae, std::uint64_t as, std::uint16_t be, std::uint64_t bs,
                 std::uint16_t re, std::uint64_t rs, unsigned flags) {
    std::printf("{'%c', 0x%04X, 0x%016" PRIX64 ", 0x%04X, 0x%016" PRIX64 ", 0x%04X, 0x%016" PRIX64
                ", %s},\n",
                op, ae, as, be, bs, re, rs, FlagExpression(flags).c_str());
  };
  auto binary = [&line](char op, Extended a, Extended b) {
    const x87::Result<long double> r = x87::Apply(op, ToHardware(a), ToHardware(b));
    const Extended x = FromHardware(r.value);
    line(op, a.SignExponent(), a.Significand(), b.SignExponent(), b.Significand(), x.SignExponent(),
         x.Significand(), r.flags);
  };
  auto store = [&line](Extended a) {
    const x87::Result<double> r = x87::Store(ToHardware(a));
    std::uint64_t bits;
    std::memcpy(&bits, &r.value, sizeof bits);
    line('s', a.SignExponent(), a.Significand(), 0, 0, 0, bits, r.flags);
  };
  Random random(seed, false);
  for (const char op : {'+', '-', '*', '/'}) {
    for (std::uint64_t n = 0; n < cases; ++n) {
      const Extended a = Operand(random);
      binary(op, a, Partner(random, a, op));
    }
  }
  for (std::uint64_t n = 0; n < cases; ++n) {
    const double a = DoubleOperand(random);
    std::uint64_t bits;
    std::memcpy(&bits, &a, sizeof bits);
    const x87::Result<long double> r = x87::Widen(a);
    const Extended x = FromHardware(r.value);
    line('w', 0, bits, 0, 0, x.SignExponent(), x.Significand(), r.flags);
  }
  for (std::uint64_t n = 0; n < cases; ++n) store(StoreOperand(random));

  Random other(seed ^ 0x5EED0F0DDBA11ULL, true);
  for (const char op : {'+', '-', '*', '/'}) {
    for (std::uint64_t n = 0; n < cases / 4; ++n) {
      const bool first = other.OneIn(2);
      const Extended a = first ? NonCanonical(other) : Operand(other);
      binary(op, a, first && other.OneIn(2) ? Partner(other, a, op) : NonCanonical(other));
    }
  }
  for (std::uint64_t n = 0; n < cases / 4; ++n) store(NonCanonical(other));
}

[[noreturn]] void Usage() {
  std::fprintf(stderr,
               "usage: vuz_x87check [--cases N] [--seed S] [--threads T] "
               "[--ops add,sub,mul,div,widen,store,text,midpoint] | --emit N [--seed S]\n");
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t cases = 10000000, seed = 1;
  unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::string ops = "add,sub,mul,div,widen,store,text";
  std::uint64_t emit = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (i + 1 >= argc) Usage();
    if (arg == "--cases")
      cases = std::strtoull(argv[++i], nullptr, 10);
    else if (arg == "--seed")
      seed = std::strtoull(argv[++i], nullptr, 10);
    else if (arg == "--threads")
      threads = std::max(1ul, std::strtoul(argv[++i], nullptr, 10));
    else if (arg == "--ops")
      ops = argv[++i];
    else if (arg == "--emit")
      emit = std::strtoull(argv[++i], nullptr, 10);
    else
      Usage();
  }

  if (emit != 0) {
    Emit(emit, seed);
    return 0;
  }

  bool all_agree = true;
  std::size_t begin = 0;
  while (begin <= ops.size()) {
    std::size_t end = ops.find(',', begin);
    if (end == std::string::npos) end = ops.size();
    const std::string name = ops.substr(begin, end - begin);
    begin = end + 1;
    const Operation* operation = nullptr;
    for (const Operation& o : kOperations)
      if (name == o.name) operation = &o;
    if (operation == nullptr) Usage();

    const auto start = std::chrono::steady_clock::now();
    std::vector<Tally> tallies(threads);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
      workers.emplace_back([&, t] {
        Random random(
            seed * 0x100000001B3ULL + t * 0x9E3779B97F4A7C15ULL + name.size() * 7919 + name[0],
            operation->noncanonical);
        const std::uint64_t share = cases / threads + (t < cases % threads ? 1 : 0);
        operation->run(share, random, tallies[t]);
      });
    }
    for (std::thread& worker : workers) worker.join();
    Tally total;
    for (const Tally& tally : tallies) {
      total.cases += tally.cases;
      total.disagreements += tally.disagreements;
      total.flag_disagreements += tally.flag_disagreements;
      total.flags_compared = total.flags_compared || tally.flags_compared;
      for (int i = 0; i < 5; ++i) total.raised[i] += tally.raised[i];
      total.ties += tally.ties;
      for (int c = 0; c < kClasses; ++c) total.classes[c] += tally.classes[c];
      for (const std::string& example : tally.examples)
        if (total.examples.size() < 8) total.examples.push_back(example);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-5s %12" PRIu64 " cases  %" PRIu64 " disagreements  ", name.c_str(), total.cases,
                total.disagreements);
    if (total.flags_compared)
      std::printf("%" PRIu64 " in the exceptions  ", total.flag_disagreements);
    std::printf("%.1f s  results:", seconds);
    for (int c = 0; c < kClasses; ++c)
      if (total.classes[c] != 0) std::printf(" %s %" PRIu64, kClassNames[c], total.classes[c]);
    if (total.ties != 0) std::printf("; exact ties %" PRIu64, total.ties);
    if (total.flags_compared) {
      std::printf("; raised:");
      for (int i = 0; i < 5; ++i) std::printf(" %s %" PRIu64, kFlags[i].second, total.raised[i]);
    }
    std::printf("\n");
    for (const std::string& example : total.examples) std::printf("  %s\n", example.c_str());
    std::fflush(stdout);
    if (total.disagreements != 0 || total.flag_disagreements != 0) all_agree = false;
  }
  std::printf("%s\n", all_agree ? "the software type agrees with the x87 unit" : "DISAGREEMENTS");
  return all_agree ? 0 : 1;
}
