// The start without a display: one line that says what is missing, and exit code 1, in place
// of the toolkit's plugin messages and its abort.
#pragma once

#include <memory>
#include <string>

class QApplication;

// What the toolkit is asked to open, as the command line and the environment tell it.
struct DisplayRequest {
  std::string platforms;        // -platform's value, else QT_QPA_PLATFORM; empty: the default
  std::string session_type;     // XDG_SESSION_TYPE
  std::string x11_display;      // -display's value, else DISPLAY
  std::string wayland_display;  // WAYLAND_DISPLAY
  // A Wayland connection is there without WAYLAND_DISPLAY: WAYLAND_SOCKET is set, or the
  // default socket $XDG_RUNTIME_DIR/wayland-0 exists (looked at only when WAYLAND_DISPLAY is
  // empty and Wayland may be asked for).
  bool wayland_default = false;

  static DisplayRequest FromProcess(int argc, const char* const* argv);
};

// Whether every platform asked for is a display server's: "xcb" (X11) or "wayland..."; the
// default (no platform named) is X11's, and Wayland's first on a Wayland session. Others
// ("offscreen", "vnc", "eglfs", ...) need no display of ours.
bool AsksOnlyForDisplays(const DisplayRequest& request);

// False when the request is only for display servers and none of them has a display named:
// the toolkit would fail. True otherwise (whether the display named answers is not asked).
bool DisplayMayBeThere(const DisplayRequest& request);

// The line, without the program's name, for a request whose displays cannot be opened:
//   "cannot open display: DISPLAY is not set; run this program in a graphical session"
//   "cannot open display: no X server accepts the connection at :5; ..."
std::string NoDisplayMessage(const DisplayRequest& request);

// Creates the program's QApplication. When it cannot open a display, whether the environment
// shows it beforehand or the toolkit finds it while it starts, prints "vuzurivov: " and
// NoDisplayMessage on standard error and ends the process with exit code 1. While the toolkit
// starts, its messages are held back; once it has started they are passed on as they came,
// and so they are when it fails for another reason (a platform plugin that is not installed),
// which it reports and aborts on as ever.
std::unique_ptr<QApplication> OpenDisplay(int& argc, char** argv);
