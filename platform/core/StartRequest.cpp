#include "StartRequest.h"

#include <charconv>
#include <string_view>
#include <system_error>

namespace {

// The show command that the text `value` names: the number when it is a plain decimal
// integer in 0..11, else kShowDefault.
int ParseShowCommand(std::string_view value) {
  int number = 0;
  const char* end = value.data() + value.size();
  const auto [ptr, ec] = std::from_chars(value.data(), end, number);
  if (value.empty() || ec != std::errc() || ptr != end || number < 0 || number > 11) {
    return kShowDefault;
  }
  return number;
}

}  // namespace

int TakeStartRequest(int& argc, char** argv) {
  static constexpr std::string_view kNames[] = {"--show-command", "-show-command"};
  int show_command = kShowDefault;
  int kept = argc > 0 ? 1 : 0;  // argv[0] is the program, never an option
  for (int i = kept; i < argc; ++i) {
    const std::string_view argument = argv[i];
    bool taken = false;
    for (const std::string_view name : kNames) {
      if (argument == name) {
        // The value is the next argument, unless there is none or it is the next option
        // (it begins with "-"): then the value is missing.
        const bool has_value = i + 1 < argc && argv[i + 1][0] != '-';
        show_command = has_value ? ParseShowCommand(argv[i + 1]) : kShowDefault;
        if (has_value) ++i;
        taken = true;
      } else if (argument.size() > name.size() && argument.substr(0, name.size()) == name &&
                 argument[name.size()] == '=') {
        show_command = ParseShowCommand(argument.substr(name.size() + 1));
        taken = true;
      }
      if (taken) break;
    }
    if (!taken) argv[kept++] = argv[i];
  }
  if (argc > 0) {
    argc = kept;
    argv[argc] = nullptr;
  }
  return show_command;
}

StartWindowState StartWindowStateOf(int show_command) {
  switch (show_command) {
    case kShowMaximized:
      return StartWindowState::Maximized;
    case kShowMinNoActive:
      return StartWindowState::MinimizedWithoutActivation;
    default:
      return StartWindowState::Normal;
  }
}
