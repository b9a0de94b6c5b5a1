// The display the program opens, and the starts that cannot have one: no display, a platform
// of the toolkit that is not installed, or an X display the toolkit cannot draw on. Each gets
// one line on standard error that says what is wrong, and exit code 1, in place of the
// toolkit's plugin messages and its abort (or a crash after a flood of painter warnings).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

// What the X server of the request's display answers, asked only once the toolkit has failed
// to open it: whether it accepts a connection, the screen the display names (":0.7" names 7)
// and how many screens the server has. Nothing is asked when X11 is not asked for or no X
// display is named.
struct X11Answer {
  bool accepts = false;
  int screen = 0;
  int screens = 0;
};
X11Answer ProbeX11Display(const DisplayRequest& request);

// The line, without the program's name, for a request whose displays cannot be opened, with
// what the X server answered (`x11`; by default: it did not):
//   "cannot open display: DISPLAY is not set; run this program in a graphical session"
//   "cannot open display: no X server accepts the connection at :5; ..."
//   "cannot open display: the X server at :5 has no screen 7 (its only screen is :5.0); ..."
std::string NoDisplayMessage(const DisplayRequest& request, const X11Answer& x11 = {});

// The line, without the program's name, for a request of platforms none of which the toolkit
// has: `missing` are the names it did not find (empty when the request named none, as ";;"
// does), `installed` the names of the platform plugins it has.
//   "the toolkit has no platform \"bogus\"; installed: eglfs, offscreen, xcb (...)"
std::string NoPlatformMessage(const DisplayRequest& request,
                              const std::vector<std::string>& missing,
                              std::vector<std::string> installed);

// Whether the toolkit can draw on an X display whose default visual has `depth` bits and is of
// true or direct colour (`true_colour`): its backing store has image formats for 15, 16, 24,
// 30 and 32 bits of those. Colour-mapped visuals (8-bit PseudoColor and the like) it cannot
// draw on: every paint fails and the line edit's caret crashes.
bool ToolkitDrawsOn(int depth, bool true_colour);

// The line, without the program's name, for an X display of `depth` bits that the toolkit
// cannot draw on.
std::string UndrawableDisplayMessage(int depth);

// Whether `value`, the value of QT_SCALE_FACTOR, is a scale the toolkit can draw the window
// at: a decimal number from 0.1 to 16. The toolkit takes any number, and at 0, "nan", 1e-300 or
// 1000 it makes no window at all (or takes half a minute for one of a million pixels).
bool UsableScaleFactor(std::string_view value);

// Creates the program's QApplication. When it cannot open a display, whether the environment
// shows it beforehand or the toolkit finds it while it starts, prints "vuzurivov: " and
// NoDisplayMessage on standard error and ends the process with exit code 1; so it does, with
// NoPlatformMessage, when none of the platforms asked for is installed, and, with
// UndrawableDisplayMessage, when the X display it opened is one the toolkit cannot draw on.
// When the process is short of memory or file descriptors (ResourceShortage), that is what
// the line says in place of the others. From then on, for the life of the process, a thread
// the toolkit cannot create (it would wait for it for ever) ends the process with such a line
// and exit code 1 too, and so does a display connection that broke (the toolkit's own line,
// "The X11 connection broke ..." or "The Wayland connection broke ...": exit code 1 on both).
// GTK's accessibility bridge is kept out (NO_AT_BRIDGE=1, unless set): under the toolkit's GTK
// theme it would register the program with the screen reader's bus a second time, empty.
// A QT_SCALE_FACTOR that is no usable scale factor is left out of the environment first (the
// window is drawn at the scale it would have without it), said in one line on standard error.
// While the toolkit starts, its messages are held back; once it has started they are passed
// on as they came, and so they are when it fails for another reason, which it reports and
// aborts on as ever.
std::unique_ptr<QApplication> OpenDisplay(int& argc, char** argv);
