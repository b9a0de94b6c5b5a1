/*
 * Turns a reported failure value into a thrown exception of the matching class with the same
 * message; Raise leaves by throwing, so no case needs a break.
 */
#include "CalculationFailure.h"

#include "SysUtils.h"

void RaiseFailure(const Failure& failure) {
  switch (failure.cls) {
    case FailureClass::EConvertError:
      Raise(EConvertError(failure.message));
    case FailureClass::EZeroDivide:
      Raise(EZeroDivide(failure.message));
    case FailureClass::EInvalidOp:
      Raise(EInvalidOp(failure.message));
    case FailureClass::EOverflow:
      Raise(EOverflow(failure.message));
  }
  Raise(Exception(failure.message));  // not reached: every class is handled above
}
