// The failure classes of the platform layer.
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Checks the failure classes through their base classes, as a handler sees them: the class name,
// the message, the place in the hierarchy and the address that Raise records. The first test
// builds objects without throwing; the second goes through RaiseOverflowHere and catches what
// arrives.
TEST(FailureClasses, HierarchyNamesAndMessages) {
  const EZeroDivide zero_divide("Floating point division by zero");
  const Exception& as_exception = zero_divide;
  EXPECT_STREQ(as_exception.ClassName(), "EZeroDivide");
  EXPECT_EQ(as_exception.Message(), "Floating point division by zero");
  EXPECT_STREQ(static_cast<const std::runtime_error&>(zero_divide).what(),
               "Floating point division by zero");
  EXPECT_NE(dynamic_cast<const EMathError*>(&as_exception), nullptr);
  EXPECT_NE(dynamic_cast<const EExternal*>(&as_exception), nullptr);

  const EConvertError convert("'x' is not a valid floating point value");
  EXPECT_STREQ(convert.ClassName(), "EConvertError");
  EXPECT_EQ(dynamic_cast<const EExternal*>(static_cast<const Exception*>(&convert)), nullptr);

  EXPECT_STREQ(EInvalidOp("").ClassName(), "EInvalidOp");
  EXPECT_STREQ(EOverflow("").ClassName(), "EOverflow");
  EXPECT_STREQ(EUnderflow("").ClassName(), "EUnderflow");
  EXPECT_STREQ(EMathError("").ClassName(), "EMathError");
  EXPECT_STREQ(EExternal("").ClassName(), "EExternal");
  EXPECT_STREQ(EAbort("").ClassName(), "EAbort");
  EXPECT_STREQ(Exception("").ClassName(), "Exception");
  // An object that did not go through Raise has no address to report.
  EXPECT_EQ(Exception("").RaiseAddress(), nullptr);

  // An entry text may hold a NUL byte: the message keeps all of it.
  const std::string with_nul("'1\0' is not a valid floating point value", 40);
  // Both sides are compared as std::string over all 40 characters; a C string comparison would
  // stop at the NUL, after two.
  EXPECT_EQ(EConvertError(with_nul).Message(), with_nul);
}

// Kept out of line so that the call to Raise stays in this function's own code, where the second
// test expects the recorded address.
[[gnu::noinline]] void RaiseOverflowHere() { Raise(EOverflow("Floating point overflow")); }

TEST(FailureClasses, RaiseThrowsTheClassAndRecordsWhere) {
  try {
    RaiseOverflowHere();
    FAIL() << "nothing raised";
  } catch (const EMathError& e) {
    // Caught as EMathError, the object still names the class it was thrown as.
    EXPECT_STREQ(e.ClassName(), "EOverflow");
    EXPECT_EQ(e.Message(), "Floating point overflow");
    // The address lies inside the function that raised it.
    const auto address = reinterpret_cast<std::uintptr_t>(e.RaiseAddress());
    const auto function = reinterpret_cast<std::uintptr_t>(&RaiseOverflowHere);
    EXPECT_GT(address, function);
    EXPECT_LT(address, function + 4096);
  }
}

}  // namespace
