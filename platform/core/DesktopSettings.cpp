#include "DesktopSettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
    for (const std::string_view gnome :
         {"GNOME", "GNOME-Classic", "GNOME-Flashback", "Unity", "Budgie"})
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
    if (key.ends_with("[$i]") || key.ends_with("[$e]"))
      key = Trimmed(key.substr(0, key.size() - 4));
    if (key == "LC_NUMERIC") numeric = value;
    if (key == "LANG") lang = value;
  }
  return numeric.empty() ? lang : numeric;
}

std::string ReadSettingsFile(const std::string& path, std::size_t limit) {
  if (path.empty()) return {};
  // The type is looked at before the open, so that no device is even opened (some act on an
  // open), and again on what was opened, which may have been put there in between; opening a
  // FIFO without O_NONBLOCK would wait for a writer, for ever.
  struct stat status;
  if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return {};
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text;
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    text.resize(limit);
    std::size_t size = 0;
    while (size < limit) {
      const ssize_t got = read(fd, text.data() + size, limit - size);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      size += static_cast<std::size_t>(got);
    }
    text.resize(size);
  }
  close(fd);
  return text;
}

std::string KdeLocaleFilePath() {
  const std::string config_home = EnvironmentValue("XDG_CONFIG_HOME");
  // A relative value is passed over as if unset, so HOME decides.
  if (!config_home.empty() && config_home.front() == '/') return config_home + "/plasma-localerc";
  const std::string home = EnvironmentValue("HOME");
  if (!home.empty()) return home + "/.config/plasma-localerc";
  return {};
}
