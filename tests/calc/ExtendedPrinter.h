// How the tests show an extended value: its 80 bits, sign and exponent then significand,
// "3FFF 8000000000000000" for 1. PrintTo is GoogleTest's printer (found by argument-dependent
// lookup), so that EXPECT_EQ on two values shows them so. And the four operations by their
// signs, as the tables of cases name them.
#pragma once

#include <cinttypes>
#include <cstdio>
#include <ostream>
#include <string>

#include "Extended.h"

inline std::string Hex(Extended x) {
  char text[32];
  std::snprintf(text, sizeof text, "%04X %016" PRIX64, x.SignExponent(), x.Significand());
  return text;
}

inline void PrintTo(const Extended& x, std::ostream* os) { *os << Hex(x); }

// One of the four operations by its sign ('+', '-', '*', '/'), its flags added to `flags`.
inline Extended Apply(char op, Extended a, Extended b, ExceptionFlags& flags) {
  switch (op) {
    case '+':
      return ExtendedAdd(a, b, flags);
    case '-':
      return ExtendedSubtract(a, b, flags);
    case '*':
      return ExtendedMultiply(a, b, flags);
    default:
      return ExtendedDivide(a, b, flags);
  }
}
