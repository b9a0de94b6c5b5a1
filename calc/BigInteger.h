// Nonnegative integers of up to 40,960 bits, for the exact comparison of an entry's digits with
// a rounding boundary between two extended values.
//
//   BigInteger x(7);  x.MultiplyAdd(10, 3);        x = 73
//   x.MultiplyByPowerOfFive(2);  x.ShiftLeft(2);   x = 73 x 5^2 x 2^2 = 7300
//   Compare(x, BigInteger(7300)) == 0
//
// Every operation requires that its result fits the capacity (kLimbs limbs); the conversion's
// bounds see to it for every entry (DecimalToExtended.cpp). A result that would not fit is a
// fault of the caller, and ends the program (std::abort) rather than going on with a wrong
// value.
#pragma once

#include <cstdint>

class BigInteger {
 public:
  // Enough for the digits of any entry that gets to the exact comparison (at most 11,628 of
  // them, below 2^38628) and for 5^16578 times a 65-bit integer.
  static constexpr int kLimbs = 640;

  explicit BigInteger(std::uint64_t value);

  // this = this x factor + addend.
  void MultiplyAdd(std::uint64_t factor, std::uint64_t addend);
  // this = this x 5^k, k >= 0.
  void MultiplyByPowerOfFive(int k);
  // this = this x 2^count, count >= 0.
  void ShiftLeft(int count);

  // The number of significant bits (0 for 0).
  int BitLength() const;
  // The limbs, little-endian: Limb(0) .. Limb(Size() - 1), the last nonzero.
  int Size() const { return size_; }
  std::uint64_t Limb(int i) const { return limbs_[i]; }

  // -1, 0 or 1 as a is below, equal to or above b.
  friend int Compare(const BigInteger& a, const BigInteger& b);

 private:
  int size_;
  std::uint64_t limbs_[kLimbs];
};
