// How the fuzz targets read three entry texts from one input: U, R1 and R2 separated by
// newlines; a missing R1 is empty, a missing R2 is `missing_r2`.
//   "12\n3\n6" -> "12", "3", "6"      "12" -> "12", "", missing_r2
#pragma once

#include <string_view>

struct FuzzEntries {
  std::string_view u, r1, r2;
};

inline FuzzEntries SplitFuzzEntries(std::string_view text, std::string_view missing_r2) {
  const std::size_t first = text.find('\n');
  const std::size_t second = first == std::string_view::npos ? first : text.find('\n', first + 1);
  FuzzEntries entries;
  entries.u = text.substr(0, first);
  if (first != std::string_view::npos) entries.r1 = text.substr(first + 1, second - first - 1);
  entries.r2 = second == std::string_view::npos ? missing_r2 : text.substr(second + 1);
  return entries;
}
