// The decimal separator that follows the desktop's regional format: the desktop's setting
// fetched at start-up and followed while the program runs.
//
// Nothing here polls: the watchers are driven by inotify and by GSettings' "changed" signal,
// both of which arrive through the event loop (Qt runs on the GLib main loop).
#pragma once

#include <QObject>

#include <memory>
#include <string>

#include "DesktopSettings.h"

// The session's desktop: DesktopOf(XDG_CURRENT_DESKTOP).
Desktop SessionDesktop();

// The desktop's current number locale setting: GNOME's "region" of org.gnome.system.locale
// (when that schema is installed) or KDE's LC_NUMERIC in plasma-localerc, whichever belongs to
// the session's desktop (SessionDesktop()); empty on any other desktop and when it sets none.
std::string DesktopNumberLocaleSetting();

// Fetches the desktop's setting (unless LC_ALL fixes the locale), derives the decimal separator
// from it by the one rule (DecimalSeparatorFor in NumberSettings.h) and sets it. Returns it.
// Needs no QApplication: it may run before anything else of the toolkit.
char ReadDesktopNumberSettings();

// Follows the desktop's store of the regional format while the program runs: on every change
// it derives the separator again, as at start-up, and sets it, so that the next calculation
// converts and shows numbers with it. Create it after the QApplication, on its thread; it
// watches until destroyed.
class DecimalSeparatorWatcher : public QObject {
  Q_OBJECT

 public:
  explicit DecimalSeparatorWatcher(QObject* parent = nullptr);
  ~DecimalSeparatorWatcher() override;

  // What is being watched (for tests and diagnostics).
  bool WatchesGnome() const;
  bool WatchesKde() const;

 Q_SIGNALS:
  // Emitted after each change of the desktop's setting, with the separator just set.
  void separatorChanged(char separator);

 private:
  void OnSettingChanged();

  struct Watches;
  std::unique_ptr<Watches> watches_;
};
