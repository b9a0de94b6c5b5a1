#include "Display.h"

#include <sys/stat.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <system_error>

#include <QApplication>
#include <QByteArray>
#include <QRegularExpression>
#include <QString>

#include "ProcessLimits.h"

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The value of the toolkit's option `name` ("-platform", "-display"; also spelt with "--"),
// the last one given; empty when it is not given.
std::string OptionValue(int argc, const char* const* argv, std::string_view name) {
  std::string value;
  for (int i = 1; i + 1 < argc; ++i) {
    std::string_view argument = argv[i];
    if (argument.substr(0, 2) == "--") argument.remove_prefix(1);
    if (argument == name) value = argv[++i];
  }
  return value;
}

struct AskedFor {
  bool x11 = false;
  bool wayland = false;
  bool other = false;
};

// The platforms of the request: a ";"-separated list of names, each with ":options" perhaps.
AskedFor PlatformsOf(const DisplayRequest& request) {
  AskedFor asked;
  if (request.platforms.empty()) {
    asked.x11 = true;
    asked.wayland = request.session_type == "wayland";
    return asked;
  }
  std::string_view list = request.platforms;
  while (!list.empty()) {
    const std::size_t end = list.find(';');
    std::string_view entry = list.substr(0, end);
    list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
    entry = entry.substr(0, entry.find(':'));
    if (entry.empty()) continue;
    if (entry == "xcb") {
      asked.x11 = true;
    } else if (entry.substr(0, 7) == "wayland") {
      asked.wayland = true;
    } else {
      asked.other = true;
    }
  }
  return asked;
}

bool WaylandNamed(const DisplayRequest& request) {
  return !request.wayland_display.empty() || request.wayland_default;
}

// ---------------------------------------------------------------------------------------------
// The toolkit's messages while it starts.

struct HeldMessage {
  QtMsgType type;
  QByteArray file, function, category;
  int line;
  QString text;
};

std::mutex g_hold_mutex;
std::atomic<bool> g_holding = false;
QtMessageHandler g_previous_handler = nullptr;
std::vector<HeldMessage> g_held;
DisplayRequest g_request;

// The platform names the toolkit found no plugin for, as it named them in its messages.
std::vector<std::string> MissingPlatforms() {
  static const QRegularExpression not_found(
      QStringLiteral("Could not find the Qt platform plugin \"([^\"]*)\""));
  std::vector<std::string> names;
  for (const HeldMessage& message : g_held) {
    if (message.category != "qt.qpa.plugin") continue;
    const QRegularExpressionMatch match = not_found.match(message.text);
    if (match.hasMatch()) names.push_back(match.captured(1).toStdString());
  }
  return names;
}

// The plugins the toolkit lists in its last message when none could be started:
// "... Available platform plugins are: wayland-egl, minimal, xcb."
std::vector<std::string> InstalledPlatforms(const QString& fatal_text) {
  static const QRegularExpression available(
      QStringLiteral("Available platform plugins are: ([^\n]*?)\\.?\\s*$"));
  std::vector<std::string> names;
  const QRegularExpressionMatch match = available.match(fatal_text);
  if (!match.hasMatch()) return names;
  for (const QString& name : match.captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts))
    names.push_back(name.trimmed().toStdString());
  return names;
}

// Whether the request names no platform at all, only separators and options (";;", ":x").
bool NamesNoPlatform(const DisplayRequest& request) {
  const AskedFor asked = PlatformsOf(request);
  return !request.platforms.empty() && !asked.x11 && !asked.wayland && !asked.other;
}

[[noreturn]] void EndWithLine(const std::string& line) {
  std::fflush(stdout);
  std::fprintf(stderr, "vuzurivov: %s\n", line.c_str());
  std::fflush(stderr);
  std::_Exit(1);  // inside the toolkit's half-made application: nothing more may run
}

const char* NullOrText(const QByteArray& text) {
  return text.isNull() ? nullptr : text.constData();
}

// Passes the held messages on; call with the mutex held.
void PassOnHeldMessages() {
  for (const HeldMessage& message : g_held) {
    const QMessageLogContext context(NullOrText(message.file), message.line,
                                     NullOrText(message.function), NullOrText(message.category));
    g_previous_handler(message.type, context, message.text);
  }
  g_held.clear();
}

// The line for a thread the toolkit could not create: what it said ("QThread::start: Thread
// creation error (Resource temporarily unavailable)") and what of the process's limits is short.
std::string ThreadFailureLine(const QString& text) {
  const std::string shortage = ResourceShortage();
  if (!shortage.empty())
    return "cannot start: " + shortage + " (the toolkit could not create a thread)";
  const qsizetype open = text.indexOf(QLatin1Char('('));
  const std::string reason = open >= 0 ? " " + text.mid(open).toStdString() : std::string();
  return "cannot start: the toolkit could not create a thread" + reason;
}

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  // A thread the toolkit needed and could not make: the part of it that waits for the thread
  // would wait for ever (the accessibility bridge's session bus does, before the window is up).
  if (text.startsWith(QLatin1String("QThread::start: Thread creation error")))
    EndWithLine(ThreadFailureLine(text));
  if (!g_holding) {
    g_previous_handler(type, context, text);
    // The display server went away: nothing more can be shown, and whatever the toolkit does
    // next (its X11 platform ends the process with exit code 1; its Wayland platform, in some
    // versions, only ends the event loop, which would end the program as a normal close does,
    // with exit code 0) the end is a failure.
    if (text.startsWith(QLatin1String("The X11 connection broke")) ||
        text.startsWith(QLatin1String("The Wayland connection broke"))) {
      std::fflush(stdout);
      std::fflush(stderr);
      std::_Exit(1);
    }
    return;
  }
  const std::lock_guard lock(g_hold_mutex);
  if (!g_holding) {
    g_previous_handler(type, context, text);
    return;
  }
  if (type == QtFatalMsg) {
    // When no platform could be started, because a platform asked for is not installed or a
    // display was what it needed, that is all there is to say; the toolkit would abort next.
    // Unless the process is short of memory or files: then it could not load its plugins, and
    // that is what there is to say.
    if (text.contains(QLatin1String("no Qt platform plugin could be initialized"))) {
      if (const std::string shortage = ResourceShortage(); !shortage.empty())
        EndWithLine("cannot start: " + shortage);
      const std::vector<std::string> missing = MissingPlatforms();
      if (!missing.empty() || NamesNoPlatform(g_request))
        EndWithLine(NoPlatformMessage(g_request, missing, InstalledPlatforms(text)));
      if (AsksOnlyForDisplays(g_request))
        EndWithLine(NoDisplayMessage(g_request, ProbeX11Display(g_request)));
    }
    PassOnHeldMessages();
    g_holding = false;
    g_previous_handler(type, context, text);
    return;
  }
  g_held.push_back({type, QByteArray(context.file), QByteArray(context.function),
                    QByteArray(context.category), context.line, text});  // null stays null
}

// Holds the toolkit's messages while the QApplication is being made.
class MessageHold {
 public:
  MessageHold() {
    const std::lock_guard lock(g_hold_mutex);
    g_holding = true;
    g_previous_handler = qInstallMessageHandler(HoldMessage);
  }
  // The handler stays: it passes every message on from now on, and watches for a thread the
  // toolkit could not create.
  ~MessageHold() {
    const std::lock_guard lock(g_hold_mutex);
    if (g_holding) PassOnHeldMessages();
    g_holding = false;
  }
  MessageHold(const MessageHold&) = delete;
  MessageHold& operator=(const MessageHold&) = delete;
};

}  // namespace

DisplayRequest DisplayRequest::FromProcess(int argc, const char* const* argv) {
  DisplayRequest request;
  request.platforms = OptionValue(argc, argv, "-platform");
  if (request.platforms.empty()) request.platforms = Environment("QT_QPA_PLATFORM");
  request.session_type = Environment("XDG_SESSION_TYPE");
  request.x11_display = OptionValue(argc, argv, "-display");
  if (request.x11_display.empty()) request.x11_display = Environment("DISPLAY");
  request.wayland_display = Environment("WAYLAND_DISPLAY");
  // The socket is looked for only when it can decide something: on an X11 session with
  // DISPLAY set and no Wayland platform asked for, nothing more is read.
  if (request.wayland_display.empty() &&
      (request.x11_display.empty() || PlatformsOf(request).wayland)) {
    request.wayland_default = std::getenv("WAYLAND_SOCKET") != nullptr;
    const std::string runtime = Environment("XDG_RUNTIME_DIR");
    if (!request.wayland_default && !runtime.empty()) {
      struct stat status;
      request.wayland_default = stat((runtime + "/wayland-0").c_str(), &status) == 0;
    }
  }
  return request;
}

bool AsksOnlyForDisplays(const DisplayRequest& request) {
  const AskedFor asked = PlatformsOf(request);
  return !asked.other && (asked.x11 || asked.wayland);
}

bool DisplayMayBeThere(const DisplayRequest& request) {
  const AskedFor asked = PlatformsOf(request);
  if (asked.other || (!asked.x11 && !asked.wayland)) return true;
  return (asked.x11 && !request.x11_display.empty()) || (asked.wayland && WaylandNamed(request));
}

namespace {

// The X display without its screen: ":5.1" -> ":5".
std::string X11Server(const std::string& display) {
  std::string server = display;
  const std::size_t colon = server.rfind(':');
  const std::size_t dot = colon != std::string::npos ? server.find('.', colon) : std::string::npos;
  if (dot != std::string::npos) server.erase(dot);
  return server;
}

}  // namespace

X11Answer ProbeX11Display(const DisplayRequest& request) {
  X11Answer answer;
  if (!PlatformsOf(request).x11 || request.x11_display.empty()) return answer;
  int screen = 0;
  xcb_connection_t* connection = xcb_connect(request.x11_display.c_str(), &screen);
  int error = xcb_connection_has_error(connection);
  answer.screen = screen;
  if (error == XCB_CONN_CLOSED_INVALID_SCREEN) {
    // The server answered, without the screen: its screens are counted on a connection to it.
    xcb_disconnect(connection);
    connection = xcb_connect(X11Server(request.x11_display).c_str(), nullptr);
    error = xcb_connection_has_error(connection);
  }
  if (error == 0) {
    answer.accepts = true;
    answer.screens = xcb_setup_roots_length(xcb_get_setup(connection));
  }
  xcb_disconnect(connection);
  return answer;
}

namespace {

// Why the X display asked for did not open.
std::string X11Reason(const DisplayRequest& request, const X11Answer& x11) {
  if (request.x11_display.empty()) return "DISPLAY is not set";
  if (!x11.accepts) return "no X server accepts the connection at " + request.x11_display;
  // The server is there: the display names a screen it does not have, or the toolkit
  // could not start on it for a reason of its own.
  if (x11.screen < x11.screens) {
    return "the toolkit could not start on the X display " + request.x11_display;
  }
  const std::string server = X11Server(request.x11_display);
  return "the X server at " + server + " has no screen " + std::to_string(x11.screen) +
         (x11.screens == 1 ? " (its only screen is " + server + ".0)"
                           : " (its screens are " + server + ".0 to " + server + "." +
                                 std::to_string(x11.screens - 1) + ")");
}

// Why none of the displays asked for opened.
std::string NoDisplayReasons(const DisplayRequest& request, const AskedFor& asked,
                             const X11Answer& x11, const std::string& wayland_name) {
  if (asked.x11 && asked.wayland && request.x11_display.empty() && !WaylandNamed(request)) {
    return "neither DISPLAY nor WAYLAND_DISPLAY is set";
  }
  std::string reasons;
  if (asked.x11) reasons = X11Reason(request, x11);
  if (asked.wayland) {
    if (!reasons.empty()) reasons += ", and ";
    reasons += WaylandNamed(request)
                   ? "no Wayland compositor accepts the connection at " + wayland_name
                   : std::string("WAYLAND_DISPLAY is not set");
  }
  return reasons;
}

// A display of the other kind that the toolkit was not asked to use; else the variables
// that named a display that did not answer.
std::string NoDisplayFix(const DisplayRequest& request, const AskedFor& asked,
                         const std::string& wayland_name) {
  if (!asked.wayland && WaylandNamed(request)) {
    return "QT_QPA_PLATFORM=wayland runs it on the Wayland display " + wayland_name;
  }
  if (!asked.x11 && !request.x11_display.empty()) {
    return "QT_QPA_PLATFORM=xcb runs it on the X display " + request.x11_display;
  }
  const bool check_x11 = asked.x11 && !request.x11_display.empty();
  const bool check_wayland = asked.wayland && !request.wayland_display.empty();
  std::string fix;
  if (check_x11 || check_wayland) {
    fix = std::string("check ") + (check_x11 ? "DISPLAY" : "") +
          (check_x11 && check_wayland ? " and " : "") + (check_wayland ? "WAYLAND_DISPLAY" : "") +
          ", or ";
  }
  return fix + "run this program in a graphical session";
}

}  // namespace

std::string NoDisplayMessage(const DisplayRequest& request, const X11Answer& x11) {
  const AskedFor asked = PlatformsOf(request);
  const std::string wayland_name =
      !request.wayland_display.empty() ? request.wayland_display : std::string("wayland-0");
  return "cannot open display: " + NoDisplayReasons(request, asked, x11, wayland_name) + "; " +
         NoDisplayFix(request, asked, wayland_name);
}

std::string NoPlatformMessage(const DisplayRequest& request,
                              const std::vector<std::string>& missing,
                              std::vector<std::string> installed) {
  std::string names;
  if (missing.empty()) {
    names = "\"" + request.platforms + "\"";
  } else {
    for (const std::string& name : missing) names += (names.empty() ? "\"" : ", \"") + name + "\"";
  }
  std::sort(installed.begin(), installed.end());
  std::string list;
  for (const std::string& name : installed) list += (list.empty() ? "" : ", ") + name;
  return "the toolkit has no platform " + names + "; installed: " + (list.empty() ? "none" : list) +
         " (-platform NAME or QT_QPA_PLATFORM=NAME chooses one)";
}

bool ToolkitDrawsOn(int depth, bool true_colour) { return true_colour && depth >= 15; }

std::string UndrawableDisplayMessage(int depth) {
  return "the display has " + std::to_string(depth) +
         "-bit colour, which the toolkit cannot draw on; start the X server with 15-bit colour "
         "or more (24 is usual)";
}

namespace {

// The screen of $DISPLAY (":0.1" is screen 1); Qt's first screen.
int ScreenNumber() {
  const char* display = std::getenv("DISPLAY");
  const char* colon = display != nullptr ? std::strrchr(display, ':') : nullptr;
  const char* dot = colon != nullptr ? std::strchr(colon, '.') : nullptr;
  return dot != nullptr ? std::atoi(dot + 1) : 0;
}

// The depth of the X display the toolkit opened when it cannot draw on it, else 0 (also on
// every other platform).
int UndrawableDepth() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return 0;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
  if (connection == nullptr) return 0;
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = ScreenNumber(); i > 0 && screens.rem > 0; --i) xcb_screen_next(&screens);
  if (screens.rem == 0) return 0;
  const xcb_screen_t* screen = screens.data;
  bool true_colour = false;  // the default visual's class
  for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(screen); d.rem > 0;
       xcb_depth_next(&d)) {
    if (d.data->depth != screen->root_depth) continue;
    for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem > 0;
         xcb_visualtype_next(&v)) {
      if (v.data->visual_id == screen->root_visual)
        true_colour = v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR ||
                      v.data->_class == XCB_VISUAL_CLASS_DIRECT_COLOR;
    }
  }
  return ToolkitDrawsOn(screen->root_depth, true_colour) ? 0 : screen->root_depth;
}

}  // namespace

bool UsableScaleFactor(std::string_view value) {
  const std::string_view blanks = " \t";
  value.remove_prefix(std::min(value.find_first_not_of(blanks), value.size()));
  value.remove_suffix(value.size() - (value.find_last_not_of(blanks) + 1));
  double scale = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), scale);
  return error == std::errc() && end == value.data() + value.size() && scale >= 0.1 && scale <= 16;
}

std::unique_ptr<QApplication> OpenDisplay(int& argc, char** argv) {
  // The toolkit's GTK platform theme (GNOME's and others' default) starts GTK, whose own
  // accessibility bridge would register the program a second time with the screen reader's
  // bus: an application of the program's name with nothing in it, beside the toolkit's. That
  // bridge (GTK's only; the toolkit has its own) stays out, unless the variable was set.
  setenv("NO_AT_BRIDGE", "1", 0);
  if (const char* scale = std::getenv("QT_SCALE_FACTOR");
      scale != nullptr && *scale != '\0' && !UsableScaleFactor(scale)) {
    std::fprintf(
        stderr,
        "vuzurivov: QT_SCALE_FACTOR=%s ignored: a scale factor is a number from 0.1 to 16\n",
        scale);
    unsetenv("QT_SCALE_FACTOR");
  }
  g_request = DisplayRequest::FromProcess(argc, argv);
  if (!DisplayMayBeThere(g_request)) {
    std::fflush(stdout);
    std::fprintf(stderr, "vuzurivov: %s\n", NoDisplayMessage(g_request).c_str());
    std::exit(1);
  }
  if (const std::string shortage = StartMemoryShortage(); !shortage.empty())
    EndWithLine("cannot start: " + shortage);
  std::unique_ptr<QApplication> application;
  {
    const MessageHold hold;
    application = std::make_unique<QApplication>(argc, argv);
  }
  if (const int depth = UndrawableDepth(); depth != 0) {
    std::fflush(stdout);
    std::fprintf(stderr, "vuzurivov: %s\n", UndrawableDisplayMessage(depth).c_str());
    application.reset();
    std::exit(1);
  }
  return application;
}
