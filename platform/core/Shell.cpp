/*
 * Covers the program's dealings with its surroundings that need no window: wording failure
 * reports, answering terminal options, finding its own file and locating the desktop's number
 * format. For a failure, LastResortReportOf passes the exception through DescribeFailure and
 * FailureOriginOf to LastResortReportText, with ProgramFilePath supplying the fallback module
 * name. For the desktop, DesktopOf picks the kind, KdeLocaleFilePath names the file and
 * KdeNumericLocale parses such a file's contents. No function here stores state between calls.
 */
#include "Shell.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <link.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>
#include <typeinfo>

#include "SysUtils.h"

namespace {

// Continuation bytes have the bit form 10xxxxxx, so the top two bits decide: 0x8C gives 0x80 and
// matches, the lead byte 0xD1 gives 0xC0 and does not.
bool IsUtf8Continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The byte whose code stands for the last character of `text` (not empty): the lead byte of
// its last UTF-8 sequence. A run of continuation bytes with no lead before it (not UTF-8)
// counts by its last byte.
unsigned char LastCharacterCode(std::string_view text) {
  std::size_t i = text.size() - 1;
  std::size_t continuations = 0;
  while (IsUtf8Continuation(static_cast<unsigned char>(text[i])) && i > 0 && continuations < 3) {
    --i;
    ++continuations;
  }
  const auto lead = static_cast<unsigned char>(text[i]);
  // 0xC2 is the smallest lead byte valid UTF-8 uses. Landing on anything lower, or still on a
  // continuation byte, means the run has no lead, so the last byte itself counts.
  if (continuations > 0 && (lead < 0xC2 || IsUtf8Continuation(lead))) {
    return static_cast<unsigned char>(text.back());
  }
  return lead;
}

std::string FileNameOf(std::string_view path) {
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string Demangled(const char* mangled) {
  if (mangled == nullptr) return "unknown";
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                              std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

}  // namespace

std::string ErrorBoxText(std::string_view message) {
  std::string text(message);
  if (!text.empty() && LastCharacterCode(text) > static_cast<unsigned char>('.')) text += '.';
  return text;
}

std::string LastResortMessageText(std::string_view message) {
  std::string text(message);
  // Compares the plain last byte, unlike ErrorBoxText, so "Stop!" becomes "Stop!." here and stays
  // "Stop!" there.
  if (!text.empty() && text.back() != '.') text += '.';
  return text;
}

std::string LastResortReportText(std::string_view class_name, std::string_view module,
                                 std::uintptr_t offset, std::string_view message) {
  char address[2 * sizeof(std::uintptr_t) + 1];
  std::snprintf(address, sizeof address, "%08llX", static_cast<unsigned long long>(offset));
  std::string text = "Exception ";
  text += class_name;
  text += " in module ";
  text += module;
  text += " at ";
  text += address;
  text += ".\n";
  text += LastResortMessageText(message);
  return text;
}

FailureOrigin FailureOriginOf(const void* address) {
  // Set before any lookup so that both early returns below already carry the fallback: the
  // program's own file name and offset 0.
  FailureOrigin origin{FileNameOf(ProgramFilePath()), 0};
  if (address == nullptr) return origin;
  Dl_info info{};
  link_map* module = nullptr;
  // RTLD_DL_LINKMAP makes dladdr1 also store the module's link_map entry, whose name tells the
  // main program from a shared library; a zero result means no module holds the address.
  if (dladdr1(address, &info, reinterpret_cast<void**>(&module), RTLD_DL_LINKMAP) == 0 ||
      info.dli_fbase == nullptr) {
    return origin;
  }
  origin.offset = reinterpret_cast<std::uintptr_t>(address) -
                  reinterpret_cast<std::uintptr_t>(info.dli_fbase);
  // The main program's entry has an empty name (dli_fname would then be argv[0]).
  const bool main_program = module != nullptr && (module->l_name == nullptr || module->l_name[0] == '\0');
  if (!main_program && info.dli_fname != nullptr && info.dli_fname[0] != '\0') {
    origin.module = FileNameOf(info.dli_fname);
  }
  return origin;
}

FailureDescription DescribeFailure(const std::exception_ptr& failure) {
  FailureDescription description;
  try {
    std::rethrow_exception(failure);
  } catch (const Exception& e) {
    description.class_name = e.ClassName();
    description.message = e.Message();
    description.raise_address = e.RaiseAddress();
    description.is_exception = true;
    description.is_abort = dynamic_cast<const EAbort*>(&e) != nullptr;
  } catch (const std::exception& e) {
    description.class_name = Demangled(typeid(e).name());
    description.message = e.what();
  } catch (...) {
    // Reached by thrown values such as an int, which carry no message: the type name "i" demangles
    // to "int". A foreign exception has no type info, and Demangled turns the null into "unknown".
    const std::type_info* type = abi::__cxa_current_exception_type();
    description.class_name = Demangled(type != nullptr ? type->name() : nullptr);
  }
  return description;
}

std::string LastResortReportOf(const std::exception_ptr& failure) {
  const FailureDescription description = DescribeFailure(failure);
  // Failures other than Exception have a null raise address, so their report shows the program's
  // file and 00000000.
  const FailureOrigin origin = FailureOriginOf(description.raise_address);
  return LastResortReportText(description.class_name, origin.module, origin.offset,
                              description.message);
}

std::string ProgramFilePath() {
  std::error_code error;
  // The error_code overload reports failure without throwing, which matters because the failure
  // report itself depends on this path.
  const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

TerminalRequest TerminalRequestOf(int argc, const char* const* argv) {
  // Starts at 1 because argv[0] is the program's name. The first match wins, so "--version --help"
  // gives Version; arguments that match nothing are passed over.
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") return TerminalRequest::Help;
    if (argument == "--version") return TerminalRequest::Version;
  }
  return TerminalRequest::None;
}

std::string UsageText() {
  return "Usage: vuzurivov [--show-command=N] [TOOLKIT-OPTION]...\n"
         "Opens a window that works out the current through two resistors in series or in\n"
         "parallel.\n"
         "\n"
         "  --show-command=N  how to show the window: 3 maximised, 7 minimised without\n"
         "                    taking the focus, any other number normally\n"
         "  -h, --help        print this help and exit\n"
         "      --version     print the name and version and exit\n"
         "\n"
         "The Qt toolkit's own options (-platform NAME, -display DISPLAY, -style NAME,\n"
         "...) are passed on to it: the manual page vuzurivov(1) lists the common ones,\n"
         "and Qt's documentation of QGuiApplication and QApplication tells them all.\n";
}

// VUZ_VERSION has to be a macro for a string literal, since adjacent literals are joined at
// compile time.
std::string VersionText() { return "vuzurivov " VUZ_VERSION "\n"; }

Desktop DesktopOf(std::string_view xdg_current_desktop) {
  while (!xdg_current_desktop.empty()) {
    const auto colon = xdg_current_desktop.find(':');
    const std::string_view entry = xdg_current_desktop.substr(0, colon);
    if (entry == "KDE") return Desktop::Kde;
    for (const std::string_view gnome : {"GNOME", "GNOME-Classic", "GNOME-Flashback", "Unity", "Budgie"})
      if (entry == gnome) return Desktop::Gnome;
    if (colon == std::string_view::npos) break;
    // For "ubuntu:GNOME" the first entry matches nothing, seven characters are removed and "GNOME"
    // is tried; an empty entry, as in "::KDE", is skipped the same way.
    xdg_current_desktop.remove_prefix(colon + 1);
  }
  return Desktop::Other;
}

std::string KdeNumericLocale(std::string_view text) {
  // KDE's config format: "[Group]" lines, "key=value" lines, "#" comments; a key may carry
  // flags such as "[$i]" (immutable) or a language tag "[de]" before the "=". Only the plain
  // key counts; a later entry of the same key wins, as in KDE.
  std::string numeric;
  std::string lang;
  bool in_formats = false;
  while (!text.empty()) {
    const auto newline = text.find('\n');
    const std::string_view line = Trimmed(text.substr(0, newline));
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      // Any other group header switches collection off again, so a LANG under "[Translations]" is
      // not taken; a repeated "[Formats]" switches it back on.
      in_formats = line == "[Formats]";
      continue;
    }
    if (!in_formats) continue;
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    std::string_view key = Trimmed(line.substr(0, equals));
    const std::string_view value = Trimmed(line.substr(equals + 1));
    if (key.ends_with("[$i]") || key.ends_with("[$e]")) key = Trimmed(key.substr(0, key.size() - 4));
    if (key == "LC_NUMERIC") numeric = value;
    if (key == "LANG") lang = value;
  }
  // Decided after the whole text is read, as LC_NUMERIC may follow LANG; an empty "LC_NUMERIC="
  // also falls back to LANG.
  return numeric.empty() ? lang : numeric;
}

std::string KdeLocaleFilePath() {
  const std::string config_home = EnvironmentValue("XDG_CONFIG_HOME");
  if (!config_home.empty() && config_home.front() == '/') return config_home + "/plasma-localerc";
  const std::string home = EnvironmentValue("HOME");
  if (!home.empty()) return home + "/.config/plasma-localerc";
  return {};
}
