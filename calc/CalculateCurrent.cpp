#include "CalculateCurrent.h"

#include "Extended.h"
#include "FloatText.h"

namespace {

constexpr const char* kZeroDivideMessage = "Floating point division by zero";
constexpr const char* kInvalidOpMessage = "Invalid floating point operation";
constexpr const char* kOverflowMessage = "Floating point overflow";

// Every step of the calculation either yields its value or the failure that ends it. The
// arithmetic is done in the 80-bit extended format, in software (Extended.h), so every
// architecture gives the same bits; a step fails by the exceptions its operations raised.

std::optional<Failure> FailureOf(const ExceptionFlags& flags) {
  if (flags.Any(ExceptionFlags::kInvalid))
    return Failure{FailureClass::EInvalidOp, kInvalidOpMessage};
  if (flags.Any(ExceptionFlags::kDivideByZero))
    return Failure{FailureClass::EZeroDivide, kZeroDivideMessage};
  if (flags.Any(ExceptionFlags::kOverflow))
    return Failure{FailureClass::EOverflow, kOverflowMessage};
  return std::nullopt;  // underflow and inexact are no failures
}

// Rounds an extended value to the double that stores it; the step fails by what the operations
// that made the value (`flags`) and the store raised: a finite value too large for a double is
// an overflow.
std::optional<Failure> Store(Extended value, ExceptionFlags flags, double& stored) {
  stored = value.ToDouble(flags);
  return FailureOf(flags);
}

std::optional<Failure> Convert(std::string_view text, char separator, double& stored) {
  const TextToFloatResult result = TextToFloat(text, separator);
  if (result.status != TextToFloatStatus::kOk)
    return Failure{FailureClass::EConvertError, NotAFloatMessage(text)};
  return Store(result.value, ExceptionFlags(), stored);
}

std::string Ohms(double value, char separator) {
  std::string text = FloatToText(value, separator);
  text += kOhmSuffix;
  return text;
}

}  // namespace

CalculationResult CalculateCurrent(std::string_view u_text, std::string_view r1_text,
                                   std::string_view r2_text, bool series, bool parallel,
                                   char separator) {
  CalculationResult result;
  auto fail = [&result](Failure failure) {
    result.failure = std::move(failure);
    return std::move(result);
  };

  double u = 0, r1 = 0, r2 = 0;
  if (auto failure = Convert(u_text, separator, u)) return fail(std::move(*failure));
  if (auto failure = Convert(r1_text, separator, r1)) return fail(std::move(*failure));
  if (auto failure = Convert(r2_text, separator, r2)) return fail(std::move(*failure));

  // Zero inputs (negative zero included) are refused with a message and nothing else.
  if ((r1 == 0 && r2 == 0) || u == 0) {
    result.writes.push_back({Output::Current, std::string(kNeedValueMessage)});
    return result;
  }

  const Extended x1 = Extended::FromDouble(r1), x2 = Extended::FromDouble(r2);
  double r = 0;
  if (series) {
    ExceptionFlags flags;
    const Extended sum = ExtendedAdd(x1, x2, flags);
    if (auto failure = Store(sum, flags, r)) return fail(std::move(*failure));
  } else {
    // The product and the sum stay extended; only their quotient is rounded to double.
    ExceptionFlags flags;
    const Extended product = ExtendedMultiply(x1, x2, flags);
    const Extended sum = ExtendedAdd(x1, x2, flags);
    const Extended quotient = ExtendedDivide(product, sum, flags);
    if (auto failure = Store(quotient, flags, r)) return fail(std::move(*failure));
  }

  // Two separate tests: with both flags both write, with neither none does.
  if (series) {
    result.writes.push_back({Output::SeriesR1, Ohms(r1, separator)});
    result.writes.push_back({Output::SeriesR2, Ohms(r2, separator)});
    result.writes.push_back({Output::ParallelR1, std::string(kBlankBox)});
    result.writes.push_back({Output::ParallelR2, std::string(kBlankBox)});
  }
  if (parallel) {
    result.writes.push_back({Output::ParallelR1, Ohms(r1, separator)});
    result.writes.push_back({Output::ParallelR2, Ohms(r2, separator)});
    result.writes.push_back({Output::SeriesR1, std::string(kBlankBox)});
    result.writes.push_back({Output::SeriesR2, std::string(kBlankBox)});
  }

  double i = 0;
  ExceptionFlags flags;
  const Extended current = ExtendedDivide(Extended::FromDouble(u), Extended::FromDouble(r), flags);
  if (auto failure = Store(current, flags, i)) return fail(std::move(*failure));
  std::string shown = FloatToText(i, separator);
  shown += kAmpereSuffix;
  result.writes.push_back({Output::Current, std::move(shown)});
  return result;
}
