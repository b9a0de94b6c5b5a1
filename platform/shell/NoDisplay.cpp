#include "NoDisplay.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <vector>

#include <QApplication>
#include <QByteArray>
#include <QString>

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
bool g_holding = false;
QtMessageHandler g_previous_handler = nullptr;
std::vector<HeldMessage> g_held;
DisplayRequest g_request;

// The toolkit found a platform plugin's name that is not installed: no matter of the display.
bool PluginMissing() {
  for (const HeldMessage& message : g_held) {
    if (message.category == "qt.qpa.plugin" && message.text.contains(QLatin1String("Could not find")))
      return true;
  }
  return false;
}

const char* NullOrText(const QByteArray& text) { return text.isNull() ? nullptr : text.constData(); }

// Passes the held messages on; call with the mutex held.
void PassOnHeldMessages() {
  for (const HeldMessage& message : g_held) {
    const QMessageLogContext context(NullOrText(message.file), message.line,
                                     NullOrText(message.function), NullOrText(message.category));
    g_previous_handler(message.type, context, message.text);
  }
  g_held.clear();
}

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  const std::lock_guard lock(g_hold_mutex);
  if (!g_holding) {
    g_previous_handler(type, context, text);
    return;
  }
  if (type == QtFatalMsg) {
    // When no platform could be started and a display was what it needed, that is all there
    // is to say; the toolkit would abort next.
    if (text.contains(QLatin1String("no Qt platform plugin could be initialized")) &&
        AsksOnlyForDisplays(g_request) && !PluginMissing()) {
      std::fflush(stdout);
      std::fprintf(stderr, "vuzurivov: %s\n", NoDisplayMessage(g_request).c_str());
      std::fflush(stderr);
      std::_Exit(1);  // inside the toolkit's half-made application: nothing more may run
    }
    PassOnHeldMessages();
    g_holding = false;
    g_previous_handler(type, context, text);
    return;
  }
  g_held.push_back({type, QByteArray(context.file), QByteArray(context.function),
                    QByteArray(context.category), context.line, text});  // null stays null
}

// Holds the toolkit's messages from its construction to its destruction.
class MessageHold {
 public:
  MessageHold() {
    const std::lock_guard lock(g_hold_mutex);
    g_holding = true;
    g_previous_handler = qInstallMessageHandler(HoldMessage);
  }
  ~MessageHold() {
    const std::lock_guard lock(g_hold_mutex);
    qInstallMessageHandler(g_previous_handler);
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

std::string NoDisplayMessage(const DisplayRequest& request) {
  const AskedFor asked = PlatformsOf(request);
  const std::string wayland_name =
      !request.wayland_display.empty() ? request.wayland_display : std::string("wayland-0");
  std::string reasons;
  if (asked.x11 && asked.wayland && request.x11_display.empty() && !WaylandNamed(request)) {
    reasons = "neither DISPLAY nor WAYLAND_DISPLAY is set";
  } else {
    if (asked.x11) {
      reasons = request.x11_display.empty()
                    ? "DISPLAY is not set"
                    : "no X server accepts the connection at " + request.x11_display;
    }
    if (asked.wayland) {
      if (!reasons.empty()) reasons += ", and ";
      reasons += WaylandNamed(request) ? "no Wayland compositor accepts the connection at " + wayland_name
                                       : std::string("WAYLAND_DISPLAY is not set");
    }
  }
  // A display of the other kind that the toolkit was not asked to use; else the variables
  // that named a display that did not answer.
  std::string fix;
  if (!asked.wayland && WaylandNamed(request)) {
    fix = "QT_QPA_PLATFORM=wayland runs it on the Wayland display " + wayland_name;
  } else if (!asked.x11 && !request.x11_display.empty()) {
    fix = "QT_QPA_PLATFORM=xcb runs it on the X display " + request.x11_display;
  } else {
    const bool check_x11 = asked.x11 && !request.x11_display.empty();
    const bool check_wayland = asked.wayland && !request.wayland_display.empty();
    if (check_x11 || check_wayland) {
      fix = std::string("check ") + (check_x11 ? "DISPLAY" : "") +
            (check_x11 && check_wayland ? " and " : "") + (check_wayland ? "WAYLAND_DISPLAY" : "") +
            ", or ";
    }
    fix += "run this program in a graphical session";
  }
  return "cannot open display: " + reasons + "; " + fix;
}

std::unique_ptr<QApplication> OpenDisplay(int& argc, char** argv) {
  g_request = DisplayRequest::FromProcess(argc, argv);
  if (!DisplayMayBeThere(g_request)) {
    std::fflush(stdout);
    std::fprintf(stderr, "vuzurivov: %s\n", NoDisplayMessage(g_request).c_str());
    std::exit(1);
  }
  const MessageHold hold;
  return std::make_unique<QApplication>(argc, argv);
}
