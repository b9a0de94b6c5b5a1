// The toolkit-free parts of the application shell: failure texts, the program file, the
// terminal's --help and --version, and where the desktop keeps its regional format.
//
// Everything here is plain C++ so that it can be tested without a display; the Qt side
// (title, icon, window states, desktop watchers) is in platform/shell.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "NumberSettings.h"
#include "StartRequest.h"

// ---------------------------------------------------------------------------------------------
// Failure texts.

// The text of the error box: `message`, with "." appended when the message is not empty and
// its last character's code is greater than that of ".". Messages are UTF-8; the code of a
// multi-byte character is that of its lead byte (0xC2 or more, so every non-ASCII ending gets
// the "."). "Деление на ноль" -> "Деление на ноль."; "Готово!" and "Стоп." stay as they are.
std::string ErrorBoxText(std::string_view message);

// The second line of the last-resort report: `message`, with "." appended when it is not
// empty and does not already end in ".".
std::string LastResortMessageText(std::string_view message);

// The whole last-resort report:
//   "Exception <class> in module <module> at <offset>.\n<message with its '.'>"
// where <offset> is the address relative to the module's start in upper-case hexadecimal,
// at least 8 digits ("0001A2F0").
std::string LastResortReportText(std::string_view class_name, std::string_view module,
                                 std::uintptr_t offset, std::string_view message);

// Where a code address lies: the file name (without directory) of the module that holds it
// and the address relative to that module's load address.
struct FailureOrigin {
  std::string module;
  std::uintptr_t offset = 0;
};

// Looks `address` up among the loaded modules (dladdr). The main program is named by the file
// /proc/self/exe points to, whatever argv[0] said. A null address, or one in no module, gives
// the program's file name and offset 0.
FailureOrigin FailureOriginOf(const void* address);

// What the last-resort report needs of a failure.
struct FailureDescription {
  std::string class_name;         // Exception::ClassName(), else the demangled C++ type
  std::string message;            // Exception::Message() / what(); empty for other types
  const void* raise_address = nullptr;  // Exception::RaiseAddress(); null for other types
  bool is_exception = false;      // an Exception (the platform's failure classes)
  bool is_abort = false;          // an EAbort or a class derived from it
};

// Describes the failure `failure` holds (which must not be null): rethrows it and looks at it.
FailureDescription DescribeFailure(const std::exception_ptr& failure);

// The full last-resort report text of `failure`: class, module, offset and message.
std::string LastResortReportOf(const std::exception_ptr& failure);

// ---------------------------------------------------------------------------------------------
// The program file.

// The path /proc/self/exe resolves to; empty when it cannot be read.
std::string ProgramFilePath();

// ---------------------------------------------------------------------------------------------
// The terminal's conventions.
//
// `--help` (or `-h`) and `--version` are answered on standard output before anything of the
// toolkit starts, so they need no display. Any other argument goes on as before.

enum class TerminalRequest { None, Help, Version };

// The first of --help, -h and --version among argv[1..argc-1]; None when there is none.
TerminalRequest TerminalRequestOf(int argc, const char* const* argv);

// What --help prints: the usage, the program's own options, and where the toolkit's are told.
std::string UsageText();

// What --version prints: "vuzurivov " and the version, one line.
std::string VersionText();

// ---------------------------------------------------------------------------------------------
// Where the desktop keeps its regional format.
//
// The session exports LC_NUMERIC / LANG once, at login, from the desktop's regional format;
// the desktop keeps the current choice in its own store (GNOME: GSettings, KDE: a config
// file). The program follows that store, so it shows the regional format the user has chosen
// now, whether it started before or after the change. What the setting then gives is decided
// in NumberSettings.h.

// The desktops whose regional format the program follows; on any other the environment
// alone decides, as it does for every other program of such a session.
enum class Desktop { Gnome, Kde, Other };

// The desktop of the session, from XDG_CURRENT_DESKTOP (a ":"-separated list, most specific
// first): the first entry that names KDE or a desktop that keeps GNOME's regional format
// (GNOME, GNOME-Classic, GNOME-Flashback, Unity, Budgie) decides; none, or an empty list: Other.
//   "KDE" -> Kde, "ubuntu:GNOME" -> Gnome, "XFCE" -> Other, "" -> Other
Desktop DesktopOf(std::string_view xdg_current_desktop);

// The number locale that KDE's plasma-localerc (contents `text`) selects: LC_NUMERIC of the
// [Formats] group, else that group's LANG (the region, when the numbers were not set apart);
// empty when neither is there.
std::string KdeNumericLocale(std::string_view text);

// The path of KDE's file: $XDG_CONFIG_HOME/plasma-localerc when XDG_CONFIG_HOME is an absolute
// path, else $HOME/.config/plasma-localerc; empty when neither is known.
std::string KdeLocaleFilePath();
