// The current through two resistors, in series or in parallel.
//
// Three entry texts (U, R1, R2) and the two connection flags in; out, the ordered list of
// caption writes the command makes and, when it fails, the failure that follows them.
//
//   U "12", R1 "3", R2 "6", series:
//     Label5 "3 Ом", Label6 "6 Ом", Label3 " ", Label4 " ", Label2 "1.33333333333333 А"
//   U "1", R1 "3", R2 "6", parallel:
//     Label3 "3 Ом", Label4 "6 Ом", Label5 " ", Label6 " ", Label2 "0.5 А"
//   U "0": Label2 "нужно ввести величину", nothing else
//   R1 "5", R2 "-5", series: the four boxes, then EZeroDivide
//   R1 "x": no writes, then EConvertError "'x' is not a valid floating point value"
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The five labels the calculation writes.
enum class CaptionLabel { Label2, Label3, Label4, Label5, Label6 };

struct CaptionWrite {
  CaptionLabel label;
  std::string text;
  bool operator==(const CaptionWrite&) const = default;
};

enum class FailureClass { EConvertError, EZeroDivide, EInvalidOp, EOverflow };

struct Failure {
  FailureClass cls;
  std::string message;
  bool operator==(const Failure&) const = default;
};

struct CalculationResult {
  std::vector<CaptionWrite> writes;  // in the order they are made
  std::optional<Failure> failure;    // follows the writes
};

// The texts of the window.
inline constexpr std::string_view kNeedValueMessage = "нужно ввести величину";
inline constexpr std::string_view kOhmSuffix = " Ом";
inline constexpr std::string_view kAmpereSuffix = " А";
inline constexpr std::string_view kBlankBox = " ";

// Runs the calculation with the decimal separator `separator`.
CalculationResult CalculateCurrent(std::string_view u_text, std::string_view r1_text,
                                   std::string_view r2_text, bool series, bool parallel,
                                   char separator);

// As above with the process-wide decimal separator.
CalculationResult CalculateCurrent(std::string_view u_text, std::string_view r1_text,
                                   std::string_view r2_text, bool series, bool parallel);

// Throws `failure` as an exception of its own class (EConvertError, EZeroDivide, ...).
[[noreturn]] void RaiseFailure(const Failure& failure);
