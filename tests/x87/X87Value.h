// The software extended value and the host's long double, one into the other by their ten
// bytes: the same value only where long double is the x87 extended format (kLongDoubleIsX87,
// x86 with the usual ABI). Elsewhere the functions still compile but mean nothing.
#pragma once

#include <cfenv>
#include <cfloat>
#include <cstring>

#include "Extended.h"

inline constexpr bool kLongDoubleIsX87 = LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384;

inline long double ToHardware(Extended x) {
  unsigned char bytes[sizeof(long double) > 10 ? sizeof(long double) : 10] = {};
  x.ToBytes(bytes);
  long double value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

inline Extended FromHardware(long double value) {
  unsigned char bytes[sizeof(long double) > 10 ? sizeof(long double) : 10] = {};
  std::memcpy(bytes, &value, sizeof value);
  return Extended::FromBytes(bytes);
}

// The exceptions the unit raised since the last ClearHardwareFlags, as ExceptionFlags.
inline void ClearHardwareFlags() { std::feclearexcept(FE_ALL_EXCEPT); }
inline unsigned HardwareFlags() {
  const int raised = std::fetestexcept(FE_ALL_EXCEPT);
  return (raised & FE_INVALID ? ExceptionFlags::kInvalid : 0) |
         (raised & FE_DIVBYZERO ? ExceptionFlags::kDivideByZero : 0) |
         (raised & FE_OVERFLOW ? ExceptionFlags::kOverflow : 0) |
         (raised & FE_UNDERFLOW ? ExceptionFlags::kUnderflow : 0) |
         (raised & FE_INEXACT ? ExceptionFlags::kInexact : 0);
}
