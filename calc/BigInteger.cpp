/*
 * Keeps a number in 64-bit limbs, lowest first, of which only the first size_ have meaning; zero
 * has none. Multiplication carries upward through the limbs in place, and powers of five are built
 * from it. Bit length and comparison rely on a nonzero top limb.
 */
#include "BigInteger.h"

#include <cstdlib>

#include "PowersOfFive.h"
#include "Wide.h"

namespace {

// A precondition of the caller's: when it does not hold the program ends here.
void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

BigInteger::BigInteger(std::uint64_t value) : size_(value != 0 ? 1 : 0) { limbs_[0] = value; }

void BigInteger::MultiplyAdd(std::uint64_t factor, std::uint64_t addend) {
  std::uint64_t carry = addend;
  for (int i = 0; i < size_; ++i) {
    const wide::U128 product = wide::Multiply64(limbs_[i], factor);
    const std::uint64_t lo = product.lo + carry;
    // Cannot overflow: limb x factor + carry is at most (2^64 - 1) x 2^64.
    carry = product.hi + (lo < carry);
    limbs_[i] = lo;
  }
  if (carry == 0) return;
  Require(size_ < kLimbs);
  limbs_[size_++] = carry;
}

void BigInteger::MultiplyByPowerOfFive(int k) {
  using powers_of_five::kExactPowers;
  using powers_of_five::kFive;
  Require(k >= 0);
  // For k = 60: twice by 5^27, then once by 5^6.
  for (; k >= kExactPowers; k -= kExactPowers) MultiplyAdd(kFive[kExactPowers], 0);
  if (k > 0) MultiplyAdd(kFive[k], 0);
}

int BigInteger::BitLength() const {
  return size_ == 0 ? 0 : 64 * (size_ - 1) + wide::BitLength(limbs_[size_ - 1]);
}

void BigInteger::ShiftLeft(int count) {
  Require(count >= 0);
  if (size_ == 0 || count == 0) return;
  const int new_size = (BitLength() + count + 63) / 64;
  Require(new_size <= kLimbs);
  const int limbs = count / 64, bits = count % 64;
  // From the top down, so that each source limb is read before it is overwritten.
  for (int i = new_size - 1; i >= 0; --i) {
    const int source = i - limbs;
    const std::uint64_t here = source >= 0 && source < size_ ? limbs_[source] : 0;
    const std::uint64_t below = source - 1 >= 0 && source - 1 < size_ ? limbs_[source - 1] : 0;
    // With bits 0, the right shift would be by 64, which is undefined.
    limbs_[i] = bits == 0 ? here : (here << bits) | (below >> (64 - bits));
  }
  size_ = new_size;
}

int Compare(const BigInteger& a, const BigInteger& b) {
  // With top limbs nonzero, more limbs means a larger number.
  if (a.size_ != b.size_) return a.size_ < b.size_ ? -1 : 1;
  for (int i = a.size_ - 1; i >= 0; --i)
    if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
  return 0;
}
