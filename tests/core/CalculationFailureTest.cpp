// The calculation's failures raised as the layer's failure classes.
#include "CalculationFailure.h"

#include <gtest/gtest.h>

#include "SysUtils.h"

namespace {

using F = FailureClass;

// Each failure is raised as its own class, under the classes it derives from.
TEST(RaiseFailure, RaisesTheFailureAsItsOwnClass) {
  const struct {
    Failure failure;
    const char* class_name;
    bool math_error;
  } cases[] = {
      {{F::EConvertError, "'x' is not a valid floating point value"}, "EConvertError", false},
      {{F::EZeroDivide, "Floating point division by zero"}, "EZeroDivide", true},
      {{F::EInvalidOp, "Invalid floating point operation"}, "EInvalidOp", true},
      {{F::EOverflow, "Floating point overflow"}, "EOverflow", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.class_name);
    try {
      RaiseFailure(c.failure);
      // ADD_FAILURE records the failure without throwing, so the loop goes on to the next case;
      // without this line a RaiseFailure that simply returned would pass.
      ADD_FAILURE() << "nothing raised";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.ClassName(), c.class_name);
      EXPECT_EQ(e.Message(), c.failure.message);
      EXPECT_NE(e.RaiseAddress(), nullptr);
      // A pointer dynamic_cast gives null when the object is not of that type, so this checks both
      // ways: the three floating point failures must be EMathError, and EConvertError must not.
      EXPECT_EQ(dynamic_cast<const EMathError*>(&e) != nullptr, c.math_error);
      // ClassName() is only text, while a handler picks by C++ type. The switch checks the type as
      // well, so a right name on the wrong class fails here.
      switch (c.failure.cls) {
        case F::EConvertError:
          EXPECT_NE(dynamic_cast<const EConvertError*>(&e), nullptr);
          break;
        case F::EZeroDivide:
          EXPECT_NE(dynamic_cast<const EZeroDivide*>(&e), nullptr);
          break;
        case F::EInvalidOp:
          EXPECT_NE(dynamic_cast<const EInvalidOp*>(&e), nullptr);
          break;
        case F::EOverflow:
          EXPECT_NE(dynamic_cast<const EOverflow*>(&e), nullptr);
          break;
      }
    }
  }
}

}  // namespace
