// Text to number, number to text and the whole calculation, each beside the C library's
// conversion of the same inputs (strtold, snprintf "%.15Lg").
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CalculateCurrent.h"
#include "FloatText.h"

namespace {

// Entries by kind (the benchmark argument): 0, what users type (short integers and decimals,
// a few with exponents); 1, full-precision texts, many of them with exponents beyond 1E27 or
// more than 19 digits; 2, both.
const std::vector<std::string> kTypedEntries = {"12",
                                                "3",
                                                "6",
                                                "220",
                                                "1.5",
                                                "0.001",
                                                "4.7",
                                                "1000",
                                                "0.25",
                                                "1E3",
                                                "2.2e-6",
                                                "  10  ",
                                                "-5",
                                                "1234.5678",
                                                "1E-5",
                                                "3.3e-12",
                                                "470000",
                                                "0,5",
                                                "100",
                                                "0.5",
                                                "6.02214076E23",
                                                "1.602176634E-19"};
// By RoundShortDecimal's limits four of these go the exact short way: "9.99999999999999E-5" is 15
// digits with last-digit exponent -19, within 27 of zero. The other six need the power table:
// "6.62607015E-34" ends at exponent -42, and the 36-digit entry exceeds 19 digits.
const std::vector<std::string> kFullPrecisionEntries = {
    "0.333333333333333",       "1.79769313486232E308",
    "4.94065645841247E-324",   "123456789012345678",
    "9.99999999999999E-5",     "1E400",
    "2.2250738585072014E-308", "3.14159265358979323846264338327950288",
    "1.00000000000001E15",     "6.62607015E-34"};

// The reference stays valid after the call, since it names a namespace constant or the static
// below. A kind other than 0 or 1 gives the 32 entries of both lists.
const std::vector<std::string>& Entries(std::int64_t kind) {
  // Built on the first call and kept. The benchmarks call Entries before their timed loop, so the
  // copying is not measured.
  static const std::vector<std::string> both = [] {
    std::vector<std::string> all = kTypedEntries;
    all.insert(all.end(), kFullPrecisionEntries.begin(), kFullPrecisionEntries.end());
    return all;
  }();
  return kind == 0 ? kTypedEntries : kind == 1 ? kFullPrecisionEntries : both;
}

// The values the calculation shows: currents and resistances.
const std::vector<double> kValues = {
    12.0 / 9.0,
    0.5,
    3,
    6,
    1.0 / 9.0,
    220,
    4.7e3,
    1e-5,
    2.5e-7,
    1.5,
    1e15,
    123456.789,
    1000000000000005.0,
    0.1 + 0.2,
    1.7976931348623157e308,
    4.9406564584124654e-324,
};

// "0,5" is refused by ReadDecimal's grammar here, since the separator passed is '.', so one typed
// entry times a refusal. "1.602176634E-19" ends at exponent -28, one past the short way's limit,
// and takes the power table.
void BM_TextToFloat(benchmark::State& state) {
  const std::vector<std::string>& entries = Entries(state.range(0));
  for (auto _ : state)
    for (const std::string& text : entries) benchmark::DoNotOptimize(TextToFloat(text, '.'));
  // An item is one text, so rates can be compared between lists of different lengths.
  state.SetItemsProcessed(state.iterations() * static_cast<long>(entries.size()));
}
BENCHMARK(BM_TextToFloat)->Arg(0)->Arg(1)->Arg(2);

// The null end pointer means that leftover text goes unreported: in the "C" locale "0,5" yields 0,
// where the grammar refuses it.
void BM_strtold(benchmark::State& state) {
  const std::vector<std::string>& entries = Entries(state.range(0));
  for (auto _ : state)
    for (const std::string& text : entries)
      benchmark::DoNotOptimize(std::strtold(text.c_str(), nullptr));
  state.SetItemsProcessed(state.iterations() * static_cast<long>(entries.size()));
}
BENCHMARK(BM_strtold)->Arg(0)->Arg(1)->Arg(2);

// Entries of many digits: the capped exact rounding against the C library on the whole text.
const std::string kLongEntry = "0." + std::string(100000, '3');

// The reading walks the whole text, but the rounding needs only 38 leading digits: they and the
// next integer up round alike, as 1/3 lies well away from a midpoint between extended values.
void BM_TextToFloatLong(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(TextToFloat(kLongEntry, '.'));
  // Counted in bytes, 100,002 a pass, because the time to read grows with the length.
  state.SetBytesProcessed(state.iterations() * static_cast<long>(kLongEntry.size()));
}
BENCHMARK(BM_TextToFloatLong);

void BM_strtoldLong(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(std::strtold(kLongEntry.c_str(), nullptr));
  state.SetBytesProcessed(state.iterations() * static_cast<long>(kLongEntry.size()));
}
BENCHMARK(BM_strtoldLong);

// A million characters of digits, and of junk.
const std::string kMillionDigits = "1." + std::string(999998, '7');
const std::string kMillionJunk = std::string(999999, '7') + "x";  // read to its end

void BM_TextToFloatMillionDigits(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(TextToFloat(kMillionDigits, '.'));
  state.SetBytesProcessed(state.iterations() * static_cast<long>(kMillionDigits.size()));
}
BENCHMARK(BM_TextToFloatMillionDigits);

// The digit scan passes 999,999 sevens before "x", which is no separator, exponent letter or
// blank, so the grammar refuses the text without trimming zeros or rounding. The message for a
// refused text is made by a separate call in Convert and is not timed here.
void BM_TextToFloatMillionJunk(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(TextToFloat(kMillionJunk, '.'));
  state.SetBytesProcessed(state.iterations() * static_cast<long>(kMillionJunk.size()));
}
BENCHMARK(BM_TextToFloatMillionJunk);

void BM_FloatToText(benchmark::State& state) {
  for (auto _ : state)
    for (double value : kValues) benchmark::DoNotOptimize(FloatToText(value, '.'));
  state.SetItemsProcessed(state.iterations() * static_cast<long>(kValues.size()));
}
BENCHMARK(BM_FloatToText);

void BM_snprintf(benchmark::State& state) {
  for (auto _ : state)
    for (double value : kValues) {
      // Ample for these values: the longest text, such as "4.94065645841247e-324", has 21
      // characters and a terminator.
      char text[64];
      // The L in the format reads a long double, so the cast is required: a plain double passed
      // there is undefined behaviour.
      benchmark::DoNotOptimize(
          std::snprintf(text, sizeof text, "%.15Lg", static_cast<long double>(value)));
      // DoNotOptimize holds only the returned length; this makes the compiler treat the characters
      // in the buffer as used too.
      benchmark::ClobberMemory();
    }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(kValues.size()));
}
BENCHMARK(BM_snprintf);

// snprintf into a std::string, as FloatToText returns one.
void BM_snprintfString(benchmark::State& state) {
  for (auto _ : state)
    for (double value : kValues) {
      char text[64];
      const int n = std::snprintf(text, sizeof text, "%.15Lg", static_cast<long double>(value));
      // The length from snprintf leaves out the terminator and is below 64 here, so it counts
      // exactly the characters to copy.
      std::string s(text, static_cast<std::size_t>(n));
      benchmark::DoNotOptimize(s);
    }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(kValues.size()));
}
BENCHMARK(BM_snprintfString);

// One click: three conversions, the formulas and three display texts.
void BM_CalculateCurrent(benchmark::State& state) {
  // One series and one parallel click, so both branches run: 12 / (3 + 6) gives 1.33333333333333,
  // and 1.5 over 10340 / 2204.7 about 0.32.
  for (auto _ : state) {
    benchmark::DoNotOptimize(CalculateCurrent("12", "3", "6", true, false, '.'));
    benchmark::DoNotOptimize(CalculateCurrent("1.5", "4.7", "2.2e3", false, true, '.'));
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_CalculateCurrent);

// The same click with the C library's conversions (three strtold, three snprintf).
void BM_CalculateCurrentWithCLibrary(benchmark::State& state) {
  // Both rows go through the sum and one quotient below, with no zero test, parallel formula or
  // unit suffixes, so the figure is chiefly the cost of the conversions and strings.
  const char* inputs[2][3] = {{"12", "3", "6"}, {"1.5", "4.7", "2.2e3"}};
  for (auto _ : state) {
    for (const auto& in : inputs) {
      const double u = static_cast<double>(std::strtold(in[0], nullptr));
      const double r1 = static_cast<double>(std::strtold(in[1], nullptr));
      const double r2 = static_cast<double>(std::strtold(in[2], nullptr));
      // Added in long double and then rounded to double before the division, the order
      // CalculateCurrent keeps by storing r between its two steps.
      const double r = static_cast<double>(static_cast<long double>(r1) + r2);
      const double i = static_cast<double>(static_cast<long double>(u) / r);
      char text[3][64];
      std::snprintf(text[0], 64, "%.15Lg", static_cast<long double>(r1));
      std::snprintf(text[1], 64, "%.15Lg", static_cast<long double>(r2));
      std::snprintf(text[2], 64, "%.15Lg", static_cast<long double>(i));
      // Five strings, as many as a successful click with one circuit chosen writes, so their
      // construction is timed as well.
      std::vector<std::string> writes = {text[0], text[1], " ", " ", text[2]};
      benchmark::DoNotOptimize(writes);
    }
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_CalculateCurrentWithCLibrary);

}  // namespace

// Defines main, so it has to stand outside the unnamed namespace; it runs the benchmarks
// registered above, subject to the command line's filter.
BENCHMARK_MAIN();
