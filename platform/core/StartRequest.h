// The start request: how the launcher asks the program to show its window.
//
// The launcher tells the program how to show its window with one option, taken out of the
// command line before the toolkit sees it, in any of the spellings the toolkit accepts for
// its own options:
//   --show-command=N   --show-command N   -show-command=N   -show-command N
// N is a show command: 3 opens the window maximised, 7 minimised without taking the focus;
// every other value, a missing or malformed one (not a plain decimal integer), or one
// outside 0..11, leaves the start request at 10 (the default: a normal window). A separate
// value is the next argument unless that begins with "-" (the next option, which is kept).
// When the option is given more than once the last one counts.
#pragma once

inline constexpr int kShowDefault = 10;
inline constexpr int kShowMaximized = 3;
inline constexpr int kShowMinNoActive = 7;

// Reads the start request out of argv and removes every occurrence of the option (with its
// separate value, if any) from argc/argv, keeping the other arguments in order and
// argv[argc] null. Returns the show command, kShowDefault when the option is absent.
int TakeStartRequest(int& argc, char** argv);

enum class StartWindowState { Normal, Maximized, MinimizedWithoutActivation };

// What a show command does to the main window (the toolkit's side applies it:
// ApplyStartRequest in platform/shell).
StartWindowState StartWindowStateOf(int show_command);
