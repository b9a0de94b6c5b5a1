// The application shell's side of the desktop: the title, the icon MAINICON, the start
// request applied to the main window, and the decimal separator that follows the desktop's
// regional format.
//
// Nothing here polls: the watchers are driven by inotify and by GSettings' "changed" signal,
// both of which arrive through the event loop (Qt runs on the GLib main loop).
#pragma once

#include <QByteArrayView>
#include <QIcon>
#include <QImage>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Shell.h"

class QWidget;

// ---------------------------------------------------------------------------------------------
// The title.

// The program's title, from the path of its program file (UTF-8, as /proc/self/exe gives it):
//   1. the path, cut after its first 255 characters (Unicode code points, so that no
//      character is split; bytes that are not UTF-8 count as one character each, shown as
//      U+FFFD);
//   2. everything up to and including the last "/" removed;
//   3. cut at its first ".";
//   4. every character after the first lower-cased by Unicode rules; the first keeps its case.
// "/usr/bin/CALC.EXE" -> "Calc", "/opt/x/.hidden" -> "".
QString ApplicationTitle(std::string_view program_path);

// Makes QCoreApplication::applicationName() empty. The toolkit captions a window whose caption
// is empty with that name, which is by default the program file's name (".hidden" for the
// program file ".hidden", whose title is empty); with the name empty, the caption stays empty.
// `argv` is the array the QApplication was made with (its argv[0] is restored).
void ClearApplicationName(char** argv);

// ---------------------------------------------------------------------------------------------
// The icon.

// Where the program's resources hold MAINICON (app/icon/MAINICON.qrc).
inline constexpr const char* kMainIconResource = ":/icons/MAINICON";

// The image of an icon file that holds one 16-colour image (4 bits a pixel, uncompressed,
// with its 1-bit transparency mask), as ARGB32: palette colours opaque, masked pixels 0.
// Nothing for any other file (another depth, several images, PNG inside, cut short):
//   MAINICON.ico (766 bytes, 32x32) -> a 32x32 image; its first 765 bytes -> nothing
std::optional<QImage> DecodeSixteenColourIcon(QByteArrayView data);

// MAINICON loaded at the desktop's large-icon size (QStyle::PM_LargeIconSize; the 32x32 image
// is scaled, nearest neighbour, when that size differs). When it cannot be loaded: the
// desktop theme's default application icon ("application-x-executable"), and when the theme
// has none, the null icon, with which the window manager shows its own default.
// Needs a QApplication.
QIcon LoadMainIcon(const QString& resource = QString::fromLatin1(kMainIconResource));

// ---------------------------------------------------------------------------------------------
// The start request.

// Shows `window` as the show command asks (see TakeStartRequest in Shell.h): 3 maximised,
// 7 minimised without activating it (restoring it shows it in the normal state), anything
// else normally.
void ApplyStartRequest(QWidget& window, int show_command);

// ---------------------------------------------------------------------------------------------
// The decimal separator.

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
