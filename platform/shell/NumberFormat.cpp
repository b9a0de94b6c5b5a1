// The desktop's regional format fetched and followed; what it gives is NumberSettings.h's rule.
//
// GIO is loaded only where it is needed, on a desktop that keeps GNOME's regional format: it
// brings seven libraries and two threads, which every other start-up would pay for nothing.
// Its headers give the types; the functions come from the library once it is opened.
// GIO first: its headers use the word "signals", which Qt would otherwise define away.
#include <gio/gio.h>

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <iterator>

#include "DesktopSettings.h"
#include "NumberFormat.h"
#include "NumberSettings.h"

namespace {

constexpr const char* kGnomeSchema = "org.gnome.system.locale";
constexpr const char* kGnomeKey = "region";

// The functions of GIO (and of the GLib and GObject it depends on) that the program calls.
struct GioFunctions {
  decltype(&g_settings_schema_source_get_default) schema_source_get_default;
  decltype(&g_settings_schema_source_lookup) schema_source_lookup;
  decltype(&g_settings_schema_get_path) schema_get_path;
  decltype(&g_settings_schema_has_key) schema_has_key;
  decltype(&g_settings_schema_get_key) schema_get_key;
  decltype(&g_settings_schema_key_get_value_type) schema_key_get_value_type;
  decltype(&g_settings_schema_key_unref) schema_key_unref;
  decltype(&g_settings_schema_unref) schema_unref;
  decltype(&g_settings_new_full) settings_new_full;
  decltype(&g_settings_get_string) settings_get_string;
  decltype(&g_variant_type_equal) variant_type_equal;
  decltype(&g_free) free;
  decltype(&g_object_unref) object_unref;
  decltype(&g_signal_connect_data) signal_connect_data;
  decltype(&g_signal_handler_disconnect) signal_handler_disconnect;
};

template <typename Function>
bool Resolve(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

// GIO, opened on first use and kept for the rest of the process (a GLib type system cannot be
// unloaded); null when the library is not installed or lacks a function.
const GioFunctions* Gio() {
  static const GioFunctions* const gio = []() -> const GioFunctions* {
    void* library = dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    static GioFunctions f;
    const bool complete =
        Resolve(library, "g_settings_schema_source_get_default", f.schema_source_get_default) &&
        Resolve(library, "g_settings_schema_source_lookup", f.schema_source_lookup) &&
        Resolve(library, "g_settings_schema_get_path", f.schema_get_path) &&
        Resolve(library, "g_settings_schema_has_key", f.schema_has_key) &&
        Resolve(library, "g_settings_schema_get_key", f.schema_get_key) &&
        Resolve(library, "g_settings_schema_key_get_value_type", f.schema_key_get_value_type) &&
        Resolve(library, "g_settings_schema_key_unref", f.schema_key_unref) &&
        Resolve(library, "g_settings_schema_unref", f.schema_unref) &&
        Resolve(library, "g_settings_new_full", f.settings_new_full) &&
        Resolve(library, "g_settings_get_string", f.settings_get_string) &&
        Resolve(library, "g_variant_type_equal", f.variant_type_equal) &&
        Resolve(library, "g_free", f.free) && Resolve(library, "g_object_unref", f.object_unref) &&
        Resolve(library, "g_signal_connect_data", f.signal_connect_data) &&
        Resolve(library, "g_signal_handler_disconnect", f.signal_handler_disconnect);
    return complete ? &f : nullptr;
  }();
  return gio;
}

// GNOME's locale settings, or null when GIO or the schema is not installed (or not as expected).
// The schema is looked up first: g_settings_new on a missing schema aborts the process.
GSettings* OpenGnomeLocaleSettings() {
  const GioFunctions* gio = Gio();
  if (gio == nullptr) return nullptr;
  GSettingsSchemaSource* source = gio->schema_source_get_default();  // not owned
  if (source == nullptr) return nullptr;
  GSettingsSchema* schema = gio->schema_source_lookup(source, kGnomeSchema, TRUE);
  if (schema == nullptr) return nullptr;
  GSettings* settings = nullptr;
  if (gio->schema_get_path(schema) != nullptr && gio->schema_has_key(schema, kGnomeKey)) {
    GSettingsSchemaKey* key = gio->schema_get_key(schema, kGnomeKey);
    if (gio->variant_type_equal(gio->schema_key_get_value_type(key), G_VARIANT_TYPE_STRING)) {
      settings = gio->settings_new_full(schema, nullptr, nullptr);
    }
    gio->schema_key_unref(key);
  }
  gio->schema_unref(schema);
  return settings;
}

// Only called with settings from OpenGnomeLocaleSettings, so GIO is there.
std::string GnomeRegion(GSettings* settings) {
  const GioFunctions* gio = Gio();
  gchar* region = gio->settings_get_string(settings, kGnomeKey);
  std::string value = region != nullptr ? region : "";
  gio->free(region);
  return value;
}

std::string KdeSetting(const std::string& path) {
  constexpr std::size_t kLimit = 1 << 20;  // far beyond any real file; a runaway one is cut
  return KdeNumericLocale(ReadSettingsFile(path, kLimit));
}

char SetSeparatorFor(const std::string& desktop_setting) {
  const char separator = DecimalSeparatorFor(LocaleEnvironment::FromProcess(), desktop_setting);
  SetDecimalSeparator(separator);
  return separator;
}

bool DesktopSettingCounts() { return DesktopSettingCounts(LocaleEnvironment::FromProcess()); }

}  // namespace

Desktop SessionDesktop() {
  const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
  return DesktopOf(desktop != nullptr ? desktop : "");
}

std::string DesktopNumberLocaleSetting() {
  switch (SessionDesktop()) {
    case Desktop::Kde:
      return KdeSetting(KdeLocaleFilePath());
    case Desktop::Gnome:
      if (GSettings* settings = OpenGnomeLocaleSettings()) {
        std::string region = GnomeRegion(settings);
        Gio()->object_unref(settings);
        return region;
      }
      break;
    case Desktop::Other:
      break;
  }
  return {};
}

char ReadDesktopNumberSettings() {
  // LC_ALL overrides every desktop setting, so the desktop's store is not even opened.
  return SetSeparatorFor(DesktopSettingCounts() ? DesktopNumberLocaleSetting() : std::string());
}

struct DecimalSeparatorWatcher::Watches {
  GSettings* gnome = nullptr;
  gulong gnome_handler = 0;

  std::string kde_path;
  std::string kde_name;  // the file's name inside the watched directory
  int inotify = -1;
  QSocketNotifier* inotify_notifier = nullptr;

  ~Watches() {
    delete inotify_notifier;
    if (inotify >= 0) close(inotify);
    if (gnome != nullptr) {
      Gio()->signal_handler_disconnect(gnome, gnome_handler);
      Gio()->object_unref(gnome);
    }
  }

  std::string Setting() const {
    if (gnome != nullptr) return GnomeRegion(gnome);
    if (!kde_path.empty()) return KdeSetting(kde_path);
    return {};
  }

  // Reads every pending event; true when one was about KDE's file or its directory went away.
  bool DrainInotify() {
    bool relevant = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t length = read(inotify, buffer, sizeof buffer);
      if (length <= 0) break;  // EAGAIN: all read
      for (ssize_t at = 0; at < length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if ((event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0) relevant = true;
        if (event->len > 0 && kde_name == event->name) relevant = true;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return relevant;
  }
};

DecimalSeparatorWatcher::DecimalSeparatorWatcher(QObject* parent)
    : QObject(parent), watches_(std::make_unique<Watches>()) {
  if (!DesktopSettingCounts()) return;  // LC_ALL fixes the locale for this process
  if (SessionDesktop() == Desktop::Gnome) {
    // GSettings reports a change through the thread's GLib main context, which only a GLib
    // based event loop runs (Qt's default here; not with QT_NO_GLIB=1).
    const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher != nullptr && dispatcher->inherits("QEventDispatcherGlib")) {
      watches_->gnome = OpenGnomeLocaleSettings();
    }
    if (watches_->gnome != nullptr) {
      using Handler = void (*)(GSettings*, const gchar*, gpointer);
      const Handler on_changed = [](GSettings*, const gchar*, gpointer self) {
        static_cast<DecimalSeparatorWatcher*>(self)->OnSettingChanged();
      };
      watches_->gnome_handler =
          Gio()->signal_connect_data(watches_->gnome, "changed::region", G_CALLBACK(on_changed),
                                     this, nullptr, GConnectFlags{});
    }
  } else if (SessionDesktop() == Desktop::Kde) {
    watches_->kde_path = KdeLocaleFilePath();
    const auto slash = watches_->kde_path.rfind('/');
    if (slash != std::string::npos) {
      watches_->kde_name = watches_->kde_path.substr(slash + 1);
      const std::string directory = slash == 0 ? "/" : watches_->kde_path.substr(0, slash);
      // The directory, not the file: KDE and editors write a new file and rename it over the
      // old one, which a watch on the file itself would not survive.
      watches_->inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
      if (watches_->inotify >= 0 &&
          inotify_add_watch(watches_->inotify, directory.c_str(),
                            IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE |
                                IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR) >= 0) {
        watches_->inotify_notifier = new QSocketNotifier(watches_->inotify, QSocketNotifier::Read);
        connect(watches_->inotify_notifier, &QSocketNotifier::activated, this, [this] {
          if (watches_->DrainInotify()) OnSettingChanged();
        });
      } else if (watches_->inotify >= 0) {
        close(watches_->inotify);
        watches_->inotify = -1;
      }
    }
  }
  // Once now, after the watches are in place, so that no change falls between the start-up
  // reading and the watch. (GSettings also reports changes of a key only once it was read.)
  // Without a watch (GNOME's store under an event loop that is not GLib's) the store is still
  // read once.
  if (watches_->gnome != nullptr) {
    SetSeparatorFor(GnomeRegion(watches_->gnome));
  } else {
    ReadDesktopNumberSettings();
  }
}

DecimalSeparatorWatcher::~DecimalSeparatorWatcher() = default;

bool DecimalSeparatorWatcher::WatchesGnome() const { return watches_->gnome != nullptr; }

bool DecimalSeparatorWatcher::WatchesKde() const { return watches_->inotify_notifier != nullptr; }

void DecimalSeparatorWatcher::OnSettingChanged() {
  emit separatorChanged(SetSeparatorFor(watches_->Setting()));
}
