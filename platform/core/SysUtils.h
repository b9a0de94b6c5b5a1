// The failure classes of the platform layer.
//
// This part of the platform layer uses no toolkit: the window and the application object
// build on it.
//
// Failure classes (every one derives from std::runtime_error through Exception):
//
//   Exception
//   +-- EAbort          silent failure: the failure report shows nothing
//   +-- EConvertError   a text that is not a number
//   +-- EExternal
//       +-- EMathError
//           +-- EZeroDivide   "Floating point division by zero"
//           +-- EInvalidOp    "Invalid floating point operation"
//           +-- EOverflow     "Floating point overflow"
//           +-- EUnderflow    "Floating point underflow"
//
// Every failure is thrown through Raise(), which records the code address of the place that
// raised it, so that the last-resort report can name the module and the offset.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message), message_(message) {}

  // The failure's message, as shown in the error box (before its "." rule). Whole, even when
  // it holds a NUL byte (an entry text may), where what() stops.
  std::string Message() const { return message_; }
  // The class name, as the last-resort report shows it ("EConvertError", ...).
  virtual const char* ClassName() const { return "Exception"; }

  // The code address at which the failure was raised; null when it was thrown directly.
  const void* RaiseAddress() const { return raise_address_; }
  void SetRaiseAddress(const void* address) { raise_address_ = address; }

 private:
  std::string message_;
  const void* raise_address_ = nullptr;
};

#define VUZ_EXCEPTION_CLASS(Name, Base)                      \
  class Name : public Base {                                 \
   public:                                                   \
    using Base::Base;                                        \
    const char* ClassName() const override { return #Name; } \
  }

VUZ_EXCEPTION_CLASS(EAbort, Exception);
VUZ_EXCEPTION_CLASS(EConvertError, Exception);
VUZ_EXCEPTION_CLASS(EExternal, Exception);
VUZ_EXCEPTION_CLASS(EMathError, EExternal);
VUZ_EXCEPTION_CLASS(EZeroDivide, EMathError);
VUZ_EXCEPTION_CLASS(EInvalidOp, EMathError);
VUZ_EXCEPTION_CLASS(EOverflow, EMathError);
VUZ_EXCEPTION_CLASS(EUnderflow, EMathError);

#undef VUZ_EXCEPTION_CLASS

// Throws `failure`, first recording where it was raised. The one way the program throws.
//   Raise(EConvertError("'x' is not a valid floating point value"));
template <class E>
[[noreturn, gnu::noinline]] void Raise(E failure) {
  failure.SetRaiseAddress(__builtin_extract_return_addr(__builtin_return_address(0)));
  throw failure;
}
