// A decimal, digits x 10^exponent, rounded once to the nearest extended value (ties to even),
// in integers only: no floating-point operation, so the floating-point environment is never
// read or changed.
//   "1" x 10^-1    -> 3FFB CCCCCCCCCCCCCCCD   (0.1)
//   "2" x 10^4932  -> 7FFF 8000000000000000   (beyond the largest value: infinity)
//   "18" x 10^-4952 -> 0000 0000000000000000  (under half the smallest subnormal: zero)
#pragma once

#include <cstdint>

#include "DecimalGrammar.h"
#include "Extended.h"

// The extended value nearest to digits x 10^exponent (the digit string without leading or
// trailing zeros), positive; an infinity when it rounds beyond the largest finite value, +0
// for an empty digit string or a value under half the smallest subnormal. Time is linear in the
// number of digits; the exact rounding looks at no more than 11,628 of them.
Extended DecimalToExtended(const DigitString& digits, std::int64_t exponent);
