// The calculation's failure raised as the layer's failure class of the same name, on the
// window's side: the calculation itself only reports it.
//   RaiseFailure({FailureClass::EZeroDivide, "Floating point division by zero"})
//     throws EZeroDivide("Floating point division by zero"), through Raise()
#pragma once

#include "CalculateCurrent.h"

[[noreturn]] void RaiseFailure(const Failure& failure);
