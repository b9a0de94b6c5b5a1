// The calculation: what it shows, in order, and the failure that follows.
#include "CalculateCurrent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using L = Output;
using F = FailureClass;

// Used only for failure output. The switch has no default, so a compiler that warns about
// unhandled enumerators can point here when one is added.
const char* Name(Output output) {
  switch (output) {
    case L::Current:
      return "Current";
    case L::ParallelR1:
      return "ParallelR1";
    case L::ParallelR2:
      return "ParallelR2";
    case L::SeriesR1:
      return "SeriesR1";
    case L::SeriesR2:
      return "SeriesR2";
  }
  // Reached only by a value that matches no case; without it control would run off the end of a
  // function that returns a value.
  return "?";
}

const char* Name(FailureClass cls) {
  switch (cls) {
    case F::EConvertError:
      return "EConvertError";
    case F::EZeroDivide:
      return "EZeroDivide";
    case F::EInvalidOp:
      return "EInvalidOp";
    case F::EOverflow:
      return "EOverflow";
  }
  return "?";
}

}  // namespace

// Readable failure output (found by argument-dependent lookup).
void PrintTo(const OutputWrite& write, std::ostream* os) {
  *os << Name(write.output) << " \"" << write.text << "\"";
}
// Stays in the global namespace beside Failure: argument-dependent lookup would not find it inside
// the unnamed one.
void PrintTo(const Failure& failure, std::ostream* os) {
  *os << Name(failure.cls) << " \"" << failure.message << "\"";
}

namespace {

// The message, the blank and the two suffixes come from constants not spelled out here, so the
// tables check where these texts go, not their wording. Objects at this level are initialized from
// top to bottom, so these must stay above the tables built from them.
const std::string kMessage(kNeedValueMessage);
const std::string kBlank(kBlankBox);
std::string Ohm(const std::string& number) { return number + std::string(kOhmSuffix); }
std::string Amp(const std::string& number) { return number + std::string(kAmpereSuffix); }

// The four box writes of a series calculation: its own two boxes first, then the parallel pair
// blanked. The vectors are compared element by element, so this order is part of the expectation.
std::vector<OutputWrite> Series(const std::string& r1, const std::string& r2) {
  return {{L::SeriesR1, Ohm(r1)},
          {L::SeriesR2, Ohm(r2)},
          {L::ParallelR1, kBlank},
          {L::ParallelR2, kBlank}};
}
// The mirror image of Series. With both flags the expectation is Series followed by Parallel, so
// the later blanks land on the series boxes that were just filled.
std::vector<OutputWrite> Parallel(const std::string& r1, const std::string& r2) {
  return {{L::ParallelR1, Ohm(r1)},
          {L::ParallelR2, Ohm(r2)},
          {L::SeriesR1, kBlank},
          {L::SeriesR2, kBlank}};
}
// Joins expected writes in the order they happen. The left operand is a copy, so appending to it
// leaves shared constants such as kNeedValue untouched.
std::vector<OutputWrite> operator+(std::vector<OutputWrite> a, const std::vector<OutputWrite>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
std::vector<OutputWrite> Current(const std::string& number) { return {{L::Current, Amp(number)}}; }
// A single write: in these cases the resistance boxes are neither filled nor blanked.
const std::vector<OutputWrite> kNeedValue = {{L::Current, kMessage}};

const Failure kZeroDivide{F::EZeroDivide, "Floating point division by zero"};
const Failure kOverflow{F::EOverflow, "Floating point overflow"};
// The entry is quoted exactly as typed, blanks and tabs included, so "  1 2  " keeps its outer
// blanks in the message.
Failure NotANumber(const std::string& text) {
  return {F::EConvertError, "'" + text + "' is not a valid floating point value"};
}

// One row: the three entries as text, the two flags, the decimal separator, then what is expected.
// The failure comes last and defaults to none, so rows that succeed can leave it out.
struct Case {
  const char* name;
  std::string u, r1, r2;
  bool series, parallel;
  char separator;
  std::vector<OutputWrite> writes;
  std::optional<Failure> failure = std::nullopt;
};

// Inside the unnamed namespace because Case is declared there. It prints the row's name instead of
// its contents.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CalculateCurrentTest : public testing::TestWithParam<Case> {};

// Both halves are checked for every row: a failure does not excuse missing or extra writes, and a
// row without a failure requires that none is reported.
TEST_P(CalculateCurrentTest, WritesThenFails) {
  const Case& c = GetParam();
  const CalculationResult result =
      CalculateCurrent(c.u, c.r1, c.r2, c.series, c.parallel, c.separator);
  EXPECT_EQ(result.writes, c.writes);
  EXPECT_EQ(result.failure, c.failure);
}

// Shorthand for the two flag columns. S and P are both plain true, and the letter only shows which
// column is set: "S, _" is series alone, "_, P" parallel alone.
const bool S = true, P = true, _ = false;

// Currents show at most 15 significant digits: 12 / (3 + 6) gives 1.33333333333333. The series
// flag alone picks the formula: BothFlags gives 1 / 9, while NeitherFlag gives 1 / (3 x 6 / 9) =
// 0.5 and writes no boxes. An exponent without digits counts as zero, so "1E" and "1e-" are both 1
// and 1000 / 2 is 500. SubnormalResistance gives a whole 2024 because both stored values are
// multiples of the smallest double. A negative zero shows as "0".
const Case kResults[] = {
    {"SeriesTwelveVolts", "12", "3", "6", S, _, '.',
     Series("3", "6") + Current("1.33333333333333")},
    {"SeriesOneVolt", "1", "3", "6", S, _, '.', Series("3", "6") + Current("0.111111111111111")},
    {"ParallelOneVolt", "1", "3", "6", _, P, '.', Parallel("3", "6") + Current("0.5")},
    {"ParallelComma", "1,5", "0,5", "0,5", _, P, ',', Parallel("0,5", "0,5") + Current("6")},
    {"SeriesComma", "1", "1,5", "1,5", S, _, ',',
     Series("1,5", "1,5") + Current("0,333333333333333")},
    {"LeadingZerosAndBlanks", " 10 ", "007", "  3", S, _, '.', Series("7", "3") + Current("1")},
    {"ExponentForms", "1e3", "1E", "1e-", S, _, '.', Series("1", "1") + Current("500")},
    {"FormatEdgeInBox", "1", "1000000000000005", "1E15", S, _, '.',
     Series("1.00000000000001E15", "1E15") + Current("4.99999999999999E-16")},
    {"NegativeVoltage", "-12", "3", "6", S, _, '.',
     Series("3", "6") + Current("-1.33333333333333")},
    {"NegativeResistance", "12", "-3", "-6", S, _, '.',
     Series("-3", "-6") + Current("-1.33333333333333")},
    {"ParallelOneNegative", "1", "3", "-6", _, P, '.',
     Parallel("3", "-6") + Current("0.166666666666667")},
    // The parallel product and sum stay extended: 1E200 x 1E200 is no overflow.
    {"ParallelHugeProduct", "1E200", "1E200", "1E200", _, P, '.',
     Parallel("1E200", "1E200") + Current("2")},
    {"ParallelTinyProduct", "1E-200", "1E-200", "1E-200", _, P, '.',
     Parallel("1E-200", "1E-200") + Current("2")},
    // Zero resistances beside a nonzero one.
    {"SeriesR1Zero", "10", "0", "5", S, _, '.', Series("0", "5") + Current("2")},
    {"SeriesR1NegativeZero", "10", "-0", "5", S, _, '.', Series("0", "5") + Current("2")},
    // Subnormal and vanishing values: no failure.
    {"EntryBelowDoubleRange", "10", "1E-400", "5", S, _, '.', Series("0", "5") + Current("2")},
    {"SubnormalCurrent", "1E-310", "1", "0", S, _, '.',
     Series("1", "0") + Current("9.99999999999997E-311")},
    {"SmallestCurrent", "4.94065645841247E-324", "1", "0", S, _, '.',
     Series("1", "0") + Current("4.94065645841247E-324")},
    {"CurrentUnderflowsToZero", "1E-300", "1E300", "0", S, _, '.',
     Series("1E300", "0") + Current("0")},
    {"NegativeCurrentUnderflows", "-1E-300", "1E300", "0", S, _, '.',
     Series("1E300", "0") + Current("0")},
    {"SubnormalResistance", "1E-320", "4.94065645841247E-324", "0", S, _, '.',
     Series("4.94065645841247E-324", "0") + Current("2024")},
    // The two flags are two separate tests.
    {"BothFlags", "1", "3", "6", S, P, '.',
     Series("3", "6") + Parallel("3", "6") + Current("0.111111111111111")},
    {"NeitherFlag", "1", "3", "6", _, _, '.', Current("0.5")},
};
// The row's name becomes part of the test's name, so GoogleTest needs it unique within its table
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Results, CalculateCurrentTest, testing::ValuesIn(kResults),
                         [](const auto& info) { return std::string(info.param.name); });

// A zero voltage, or two zero resistances, asks for a value and is not a failure; one zero
// resistance is an ordinary input. The test sees the stored doubles, which is why 1E-400 counts as
// zero here.
const Case kZeroInputs[] = {
    {"VoltageZero", "0", "3", "6", S, _, '.', kNeedValue},
    {"VoltageNegativeZero", "-0", "3", "6", S, _, '.', kNeedValue},
    {"VoltageSeparatorOnly", "+.", "3", "6", _, P, '.', kNeedValue},
    {"VoltageBelowDoubleRange", "1E-400", "3", "6", S, _, '.', kNeedValue},
    {"BothResistancesZeroSeries", "5", "0", "0", S, _, '.', kNeedValue},
    {"BothResistancesZeroParallel", "5", "0", "-0", _, P, '.', kNeedValue},
    {"AllZero", "0", "0", "0", S, _, ',', kNeedValue},
};
INSTANTIATE_TEST_SUITE_P(ZeroInputs, CalculateCurrentTest, testing::ValuesIn(kZeroInputs),
                         [](const auto& info) { return std::string(info.param.name); });

// The rows pin the order of steps. Each entry is converted and stored before the next is read, so
// 1E400 overflows before "x" is looked at, and -1E309 overflows although the voltage is zero.
// Resistances 5 and -5 fail in parallel while forming R (division by 5 - 5), before any write; in
// series R is 0 and only the later U / R fails, after the boxes. 1E4932 still fits the extended
// format and overflows as a double, while 2E4932 is already a conversion error. CyrillicE splits
// its literal because "\x95" would otherwise take in the 3 as another hex digit.
const Case kFailures[] = {
    // Conversion: no writes; the first bad entry of U, R1, R2 is the one reported.
    {"VoltageNotANumber", "x", "3", "6", S, _, '.', {}, NotANumber("x")},
    {"ResistanceNotANumberBesideZeroVoltage", "0", "abc", "6", S, _, '.', {}, NotANumber("abc")},
    {"FirstBadEntryWins", "1", "a", "b", S, _, '.', {}, NotANumber("a")},
    {"EmptyEntry", "1", "2", "", S, _, '.', {}, NotANumber("")},
    {"BlanksKept", "  1 2  ", "2", "3", S, _, '.', {}, NotANumber("  1 2  ")},
    {"WrongSeparator", "1.5", "2", "3", S, _, ',', {}, NotANumber("1.5")},
    {"WrongSeparatorDot", "1", "1,5", "3", S, _, '.', {}, NotANumber("1,5")},
    {"TabBefore", "1", "\t2", "3", S, _, '.', {}, NotANumber("\t2")},
    {"CyrillicE",
     "1\xD0\x95"
     "3",
     "2",
     "3",
     S,
     _,
     '.',
     {},
     NotANumber("1\xD0\x95"
                "3")},
    {"BeyondExtended2E4932", "1", "2E4932", "3", S, _, '.', {}, NotANumber("2E4932")},
    {"BeyondExtended1E4999", "1", "2", "1E4999", S, _, '.', {}, NotANumber("1E4999")},
    {"ExponentPastLimit", "1E5000", "2", "3", S, _, '.', {}, NotANumber("1E5000")},
    // Storing an entry beyond the range of a double.
    {"VoltageOverflowsDouble", "1E400", "3", "6", S, _, '.', {}, kOverflow},
    {"ResistanceOverflowsDouble", "1", "3", "1E4932", _, P, '.', {}, kOverflow},
    {"OverflowBeforeZeroTest", "0", "-1E309", "6", S, _, '.', {}, kOverflow},
    {"ConvertErrorAfterOverflowIsNotReached", "1E400", "x", "6", S, _, '.', {}, kOverflow},
    // Forming R.
    {"ParallelOppositeResistances", "1", "5", "-5", _, P, '.', {}, kZeroDivide},
    {"SeriesSumOverflows", "1", "1E308", "1E308", S, _, '.', {}, kOverflow},
    {"ParallelQuotientOverflows", "1", "1E308", "-9.99999999999999E307", _, P, '.', {}, kOverflow},
    // Forming I: the four boxes are written first.
    {"SeriesOppositeResistances", "1", "5", "-5", S, _, '.', Series("5", "-5"), kZeroDivide},
    {"ParallelR1Zero", "1", "0", "5", _, P, '.', Parallel("0", "5"), kZeroDivide},
    {"ParallelR2Zero", "1", "5", "-0", _, P, '.', Parallel("5", "0"), kZeroDivide},
    {"CurrentOverflows", "1E300", "1E-300", "1E-300", S, _, '.', Series("1E-300", "1E-300"),
     kOverflow},
    {"CurrentOverflowsParallel", "-1E300", "1E-300", "1E-300", _, P, ',',
     Parallel("1E-300", "1E-300"), kOverflow},
    {"BothFlagsThenZeroDivide", "1", "5", "-5", S, P, '.', Series("5", "-5") + Parallel("5", "-5"),
     kZeroDivide},
};
INSTANTIATE_TEST_SUITE_P(Failures, CalculateCurrentTest, testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// Entry length has no limit up to a million characters, for a rejected entry as well as for a
// valid one.
TEST(CalculateCurrentLongEntry, MillionCharacterEntries) {
  const std::string junk(1000000, 'x');
  CalculationResult result = CalculateCurrent("1", junk, "2", true, false, '.');
  EXPECT_TRUE(result.writes.empty());
  // The message must carry the whole entry, not a shortened one.
  EXPECT_EQ(result.failure, NotANumber(junk));

  // Two characters plus 999,998 zeros make exactly a million, and the value is still 1. In
  // parallel, R = 1 x 1 / (1 + 1) = 0.5 and the current is 1 / 0.5 = 2.
  const std::string one = "1." + std::string(999998, '0');
  result = CalculateCurrent(one, one, one, false, true, '.');
  EXPECT_EQ(result.writes, Parallel("1", "1") + Current("2"));
  EXPECT_EQ(result.failure, std::nullopt);
}

}  // namespace
