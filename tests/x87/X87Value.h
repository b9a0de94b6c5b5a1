// The software extended value and the host's long double, one into the other by their ten
// bytes: the same value only where long double is the x87 extended format (kLongDoubleIsX87,
// x86 with the usual ABI). Elsewhere the functions still compile but mean nothing.
//
// On x86 also the x87 unit's own operations with the exceptions each raised, read from its
// status word: every operation is one x87 instruction between fnclex and fnstsw in one asm
// statement, so that the compiler can neither move the operation away from its flags (it may
// move a plain `a + b` or a call it sees has no side effects past a fetestexcept) nor mix in
// the SSE unit's flags (fetestexcept reads MXCSR as well).
#pragma once

#include <cfloat>
#include <cstdint>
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

#if defined(__x86_64__) || defined(__i386__)

namespace x87 {

// A result of the unit and the exceptions its one instruction raised, as ExceptionFlags.
template <class T>
struct Result {
  T value;
  unsigned flags;
};

// The exception bits of the status word (the denormal-operand bit, 1, has no counterpart in
// ExceptionFlags and is left out).
inline unsigned FlagsOfStatus(std::uint16_t status) {
  return (status & 0x01 ? ExceptionFlags::kInvalid : 0) |
         (status & 0x04 ? ExceptionFlags::kDivideByZero : 0) |
         (status & 0x08 ? ExceptionFlags::kOverflow : 0) |
         (status & 0x10 ? ExceptionFlags::kUnderflow : 0) |
         (status & 0x20 ? ExceptionFlags::kInexact : 0);
}

// a op b for op one of + - * /: st(0) = a, st(1) = b, and `fop %st(1), %st` leaves st(0) op
// st(1) in st(0) (the forms with st(0) as destination mean the same in AT&T and Intel syntax).
#define VUZ_X87_BINARY(name, instruction)                                 \
  inline Result<long double> name(long double a, long double b) {         \
    long double value;                                                    \
    std::uint16_t status;                                                 \
    asm volatile("fnclex\n\t" instruction " %%st(1), %%st\n\tfnstsw %%ax" \
                 : "=t"(value), "=a"(status)                              \
                 : "0"(a), "u"(b));                                       \
    return {value, FlagsOfStatus(status)};                                \
  }
VUZ_X87_BINARY(Add, "fadd")
VUZ_X87_BINARY(Subtract, "fsub")
VUZ_X87_BINARY(Multiply, "fmul")
VUZ_X87_BINARY(Divide, "fdiv")
#undef VUZ_X87_BINARY

inline Result<long double> Apply(char op, long double a, long double b) {
  switch (op) {
    case '+':
      return Add(a, b);
    case '-':
      return Subtract(a, b);
    case '*':
      return Multiply(a, b);
    default:
      return Divide(a, b);
  }
}

// The store of an extended value to a double in memory (fstl: rounded by the unit).
inline Result<double> Store(long double a) {
  double value;
  std::uint16_t status;
  asm volatile("fnclex\n\tfstl %0\n\tfnstsw %%ax" : "=m"(value), "=a"(status) : "t"(a));
  return {value, FlagsOfStatus(status)};
}

// The load of a double from memory onto the unit's stack (fldl: widened exactly).
inline Result<long double> Widen(double a) {
  long double value;
  std::uint16_t status;
  asm volatile("fnclex\n\tfldl %2\n\tfnstsw %%ax" : "=t"(value), "=a"(status) : "m"(a));
  return {value, FlagsOfStatus(status)};
}

}  // namespace x87

#endif
