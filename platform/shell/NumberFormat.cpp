// The decimal separator that follows the desktop's regional format.
//
// GIO first: its headers use the word "signals", which Qt would otherwise define away.
#include <gio/gio.h>

#include <QAbstractEventDispatcher>
#include <QByteArray>
#include <QLocale>
#include <QSocketNotifier>

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "DesktopShell.h"
#include "Shell.h"
#include "SysUtils.h"

namespace {

constexpr const char* kGnomeSchema = "org.gnome.system.locale";
constexpr const char* kGnomeKey = "region";

// GNOME's locale settings, or null when the schema is not installed (or not as expected).
// The schema is looked up first: g_settings_new on a missing schema aborts the process.
GSettings* OpenGnomeLocaleSettings() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();  // not owned
  if (source == nullptr) return nullptr;
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, kGnomeSchema, TRUE);
  if (schema == nullptr) return nullptr;
  GSettings* settings = nullptr;
  if (g_settings_schema_get_path(schema) != nullptr && g_settings_schema_has_key(schema, kGnomeKey)) {
    GSettingsSchemaKey* key = g_settings_schema_get_key(schema, kGnomeKey);
    if (g_variant_type_equal(g_settings_schema_key_get_value_type(key), G_VARIANT_TYPE_STRING)) {
      settings = g_settings_new_full(schema, nullptr, nullptr);
    }
    g_settings_schema_key_unref(key);
  }
  g_settings_schema_unref(schema);
  return settings;
}

std::string GnomeRegion(GSettings* settings) {
  gchar* region = g_settings_get_string(settings, kGnomeKey);
  std::string value = region != nullptr ? region : "";
  g_free(region);
  return value;
}

std::string KdeSetting(const std::string& path) {
  if (path.empty()) return {};
  std::ifstream file(path, std::ios::binary);
  if (!file) return {};
  constexpr std::size_t kLimit = 1 << 20;  // far beyond any real file; a runaway one is cut
  std::string text;
  text.resize(kLimit);
  file.read(text.data(), static_cast<std::streamsize>(kLimit));
  text.resize(static_cast<std::size_t>(file.gcount()));
  return KdeNumericLocale(text);
}

Desktop SessionDesktop() {
  const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
  return DesktopOf(desktop != nullptr ? desktop : "");
}

char SetSeparatorFor(const std::string& desktop_setting) {
  const char separator =
      DecimalSeparatorOfLocaleName(NumericLocaleName(LocaleEnvironment::FromProcess(), desktop_setting));
  SetDecimalSeparator(separator);
  return separator;
}

bool LcAllSet() {
  const char* lc_all = std::getenv("LC_ALL");
  return lc_all != nullptr && lc_all[0] != '\0';
}

}  // namespace

char DecimalSeparatorOfLocaleName(const std::string& name) {
  if (!name.empty()) {
    if (const std::optional<char> separator = DecimalSeparatorOfLocale(name)) return *separator;
  }
  const QByteArray point = QLocale(QString::fromUtf8(name)).decimalPoint().toUtf8();
  return point.size() == 1 ? point.at(0) : '.';
}

std::string DesktopNumberLocaleSetting() {
  if (SessionDesktop() == Desktop::Kde) return KdeSetting(KdeLocaleFilePath());
  GSettings* settings = OpenGnomeLocaleSettings();
  if (settings == nullptr) return {};
  std::string region = GnomeRegion(settings);
  g_object_unref(settings);
  return region;
}

char ReadDesktopNumberSettings() {
  // LC_ALL overrides every desktop setting, so the desktop's store is not even opened.
  return SetSeparatorFor(LcAllSet() ? std::string() : DesktopNumberLocaleSetting());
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
      g_signal_handler_disconnect(gnome, gnome_handler);
      g_object_unref(gnome);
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
  if (LcAllSet()) return;  // the locale is fixed for this process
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
          g_signal_connect(watches_->gnome, "changed::region", G_CALLBACK(on_changed), this);
    }
  } else {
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
        watches_->inotify_notifier =
            new QSocketNotifier(watches_->inotify, QSocketNotifier::Read);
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
  SetSeparatorFor(watches_->Setting());
}

DecimalSeparatorWatcher::~DecimalSeparatorWatcher() = default;

bool DecimalSeparatorWatcher::WatchesGnome() const { return watches_->gnome != nullptr; }

bool DecimalSeparatorWatcher::WatchesKde() const { return watches_->inotify_notifier != nullptr; }

void DecimalSeparatorWatcher::OnSettingChanged() {
  emit separatorChanged(SetSeparatorFor(watches_->Setting()));
}
