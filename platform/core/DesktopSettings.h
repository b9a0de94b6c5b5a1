// Where the desktop keeps its regional format.
//
// The session exports LC_NUMERIC / LANG once, at login, from the desktop's regional format;
// the desktop keeps the current choice in its own store (GNOME: GSettings, KDE: a config
// file). The program follows that store, so it shows the regional format the user has chosen
// now, whether it started before or after the change. What the setting then gives is decided
// in NumberSettings.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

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

// The text of a settings file of the desktop at `path`, its first `limit` bytes; empty when it
// cannot be read. Only a regular file is read: a FIFO, a device or a folder in its place (made
// by mistake, or by someone who wants the program to hang) is opened without blocking, if at
// all, and never read.
std::string ReadSettingsFile(const std::string& path, std::size_t limit);

// The path of KDE's file: $XDG_CONFIG_HOME/plasma-localerc when XDG_CONFIG_HOME is an absolute
// path, else $HOME/.config/plasma-localerc; empty when neither is known.
std::string KdeLocaleFilePath();
