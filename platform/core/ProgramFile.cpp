/*
 * Asks the kernel which file this process runs.
 */
#include "ProgramFile.h"

#include <filesystem>
#include <system_error>

std::string ProgramFilePath() {
  std::error_code error;
  // This overload reports a failed read in error instead of throwing.
  const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}
