// The current through two resistors, in series or in parallel.
//
// Three entry texts (U, R1, R2), the two connection flags and the decimal separator in; out,
// the ordered list of texts the calculation shows (the current on the ammeter, R1 and R2 in the
// resistor boxes of the chosen circuit) and, when it fails, the failure that follows them.
// Standard C++ alone: the window maps the outputs to its labels and raises the failure.
//
//   U "12", R1 "3", R2 "6", series, separator '.':
//     SeriesR1 "3 Ом", SeriesR2 "6 Ом", ParallelR1 " ", ParallelR2 " ", Current "1.33333333333333
//     А"
//   U "1", R1 "3", R2 "6", parallel:
//     ParallelR1 "3 Ом", ParallelR2 "6 Ом", SeriesR1 " ", SeriesR2 " ", Current "0.5 А"
//   U "0": Current "нужно ввести величину", nothing else
//   R1 "5", R2 "-5", series: the four boxes, then EZeroDivide
//   R1 "x": nothing shown, then EConvertError "'x' is not a valid floating point value"
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the calculation shows: the current, and R1 and R2 in the boxes of either circuit.
enum class Output { Current, ParallelR1, ParallelR2, SeriesR1, SeriesR2 };

struct OutputWrite {
  Output output;
  std::string text;
  bool operator==(const OutputWrite&) const = default;
};

// The failures, by the names of the exception classes the window raises for them.
enum class FailureClass { EConvertError, EZeroDivide, EInvalidOp, EOverflow };

struct Failure {
  FailureClass cls;
  std::string message;
  bool operator==(const Failure&) const = default;
};

struct CalculationResult {
  std::vector<OutputWrite> writes;  // in the order they are made
  std::optional<Failure> failure;   // follows the writes
};

// The fixed texts it shows.
inline constexpr std::string_view kNeedValueMessage = "нужно ввести величину";
inline constexpr std::string_view kOhmSuffix = " Ом";
inline constexpr std::string_view kAmpereSuffix = " А";
inline constexpr std::string_view kBlankBox = " ";

// Runs the calculation with the decimal separator `separator`.
CalculationResult CalculateCurrent(std::string_view u_text, std::string_view r1_text,
                                   std::string_view r2_text, bool series, bool parallel,
                                   char separator);
