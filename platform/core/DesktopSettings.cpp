/*
 * Works out which desktop runs the session and which number locale KDE's settings text selects.
 * DesktopOf and KdeNumericLocale depend on their argument alone; only KdeLocaleFilePath consults
 * the environment, and it merely builds the path without checking that the file exists.
 */
#include "DesktopSettings.h"

#include <cstdlib>

namespace {

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable becomes empty text, since building a std::string from null is undefined;
  // callers therefore treat unset and empty alike.
  return value != nullptr ? std::string(value) : std::string();
}

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

}  // namespace

Desktop DesktopOf(std::string_view xdg_current_desktop) {
  while (!xdg_current_desktop.empty()) {
    const auto colon = xdg_current_desktop.find(':');
    const std::string_view entry = xdg_current_desktop.substr(0, colon);
    if (entry == "KDE") return Desktop::Kde;
    for (const std::string_view gnome : {"GNOME", "GNOME-Classic", "GNOME-Flashback", "Unity", "Budgie"})
      if (entry == gnome) return Desktop::Gnome;
    if (colon == std::string_view::npos) break;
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
    // The line is consumed before any continue below can skip it, or the loop would never end; a
    // last line without a newline uses up the rest.
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      in_formats = line == "[Formats]";
      continue;
    }
    if (!in_formats) continue;
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    std::string_view key = Trimmed(line.substr(0, equals));
    const std::string_view value = Trimmed(line.substr(equals + 1));
    // Both flags are four characters long: "LC_NUMERIC[$i]" (14) is cut to "LC_NUMERIC" (10),
    // while "LANG[de]" keeps its tag and matches neither key.
    if (key.ends_with("[$i]") || key.ends_with("[$e]")) key = Trimmed(key.substr(0, key.size() - 4));
    if (key == "LC_NUMERIC") numeric = value;
    if (key == "LANG") lang = value;
  }
  return numeric.empty() ? lang : numeric;
}

std::string KdeLocaleFilePath() {
  const std::string config_home = EnvironmentValue("XDG_CONFIG_HOME");
  // A relative value is passed over as if unset, so HOME decides.
  if (!config_home.empty() && config_home.front() == '/') return config_home + "/plasma-localerc";
  const std::string home = EnvironmentValue("HOME");
  if (!home.empty()) return home + "/.config/plasma-localerc";
  return {};
}
