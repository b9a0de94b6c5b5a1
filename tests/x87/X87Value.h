// The software extended value and the x87 unit's long double, one into the other by their ten
// bytes. Only where long double is the x87 extended format (x86 with the usual ABI).
#pragma once

#include <cfloat>
#include <cstring>

#include "Extended.h"

static_assert(LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384, "the reference is the x87 unit");

inline long double ToHardware(Extended x) {
  unsigned char bytes[sizeof(long double)] = {};
  x.ToBytes(bytes);
  long double value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

inline Extended FromHardware(long double value) {
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &value, sizeof value);
  return Extended::FromBytes(bytes);
}
