// The desktop side of the application shell: the title, the icon MAINICON, the start request
// applied to a window, and the decimal separator of a locale name.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QLineEdit>
#include <QStyleHints>
#include <QImage>
#include <QStyle>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <array>
#include <cstring>

#include "CaretBlink.h"
#include "MainIcon.h"
#include "Display.h"
#include "NumberSettings.h"
#include "Title.h"
#include "WindowStartState.h"

namespace {

// Little-endian: the low byte comes first, so the bytes E8 02 read as 0x02E8 = 744. The casts to
// quint8 keep a byte of 0x80 or more from being sign-extended into the high bits. The caller sees
// to it that at + 1 lies within the array.
quint16 U16(const QByteArray& b, int at) { return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8); }
quint32 U32(const QByteArray& b, int at) {
  // The low word comes first. The high word is widened to quint32 before the shift; as a quint16
  // it would be promoted to int, and a value of 0x8000 or more would be shifted into the sign bit.
  return quint32(U16(b, at)) | quint32(U16(b, at + 2)) << 16;
}

// The standard 16-colour palette, index order.
constexpr std::array<QRgb, 16> kPalette = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
// A letter's position is its index in kPalette: K is 0 (black), M is 1 (0x800000), W is 15
// (white). The two tables must keep the same order. Art characters other than '.' have to occur
// here, because the callers use the result of strchr without testing it for null.
constexpr char kLetters[] = "KMGONPTSDRLYBFAW";

// The pixel art MAINICON is drawn from: 32 rows of 32 characters.
QStringList ArtRows() {
  QFile file(QStringLiteral(VUZ_ICON_ART));
  // An art file that cannot be opened gives an empty list, so callers compare the size with 32
  // before they index a row.
  if (!file.open(QIODevice::ReadOnly)) return {};
  QStringList rows;
  for (const QByteArray& line : file.readAll().split('\n')) {
    // Lines that begin with '#' are remarks in the art file. Skipping empty lines also drops the
    // empty piece that split() yields after a final newline, which would otherwise count as a 33rd
    // row.
    if (!line.isEmpty() && !line.startsWith('#')) rows << QString::fromLatin1(line);
  }
  return rows;
}

// Keeps the icon theme settings of the test as they were.
struct ThemeGuard {
  // The settings are captured when the guard is constructed, so it has to be declared before the
  // first change to the theme. The destructor also runs when a failed QVERIFY returns early, which
  // keeps one failure from upsetting the tests that follow.
  QStringList paths = QIcon::themeSearchPaths();
  QString name = QIcon::themeName();
  ~ThemeGuard() {
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(name);
  }
};

}  // namespace

// Qt Test runs the private slots as tests in the order of their declaration; a slot ending in
// _data builds the rows for the slot it is named after. The class has no fields: each test sets up
// what it needs, and the tests that change the icon theme or the environment put them back through
// scope guards.
class DesktopShellTest : public QObject {
  Q_OBJECT

 private slots:
  void title_data();
  void title();

  void iconFileIsWhatItClaims();
  void iconReadsAsTheArt();
  void decodeSixteenColourIcon();
  void loadMainIcon();
  void loadMainIconReadsOtherIconsThroughQt();
  void loadMainIconFallsBackToTheThemeDefault();
  void loadMainIconWithoutThemeIsNull();

  void startRequest_data();
  void startRequest();
  void minimisedStartRestoresToNormal();

  void caretStopsBlinkingWhenIdle();

  void noDisplay_data();
  void noDisplay();
  void noDisplayAfterTheServerAnswered_data();
  void noDisplayAfterTheServerAnswered();
  void usableScaleFactor_data();
  void usableScaleFactor();
  void displayRequestFromProcess();
};

// Paths are bytes, as the file system has them, and titles are text. The rows fix the rule: take
// what follows the last slash, keep at most 255 characters, cut at the first dot, leave the first
// character as it is and lower the rest. So "/opt/VUZ.Test.v2.bin" gives "VUZ.Test.v2.bin", then
// "VUZ", then "Vuz".
void DesktopShellTest::title_data() {
  QTest::addColumn<QByteArray>("path");
  QTest::addColumn<QString>("title");
  QTest::newRow("capitals with extension") << QByteArray("/mnt/c/CALC.EXE") << "Calc";
  QTest::newRow("the program, lower-case") << QByteArray("/usr/bin/vuzurivov") << "vuzurivov";
  QTest::newRow("several dots") << QByteArray("/opt/VUZ.Test.v2.bin") << "Vuz";
  QTest::newRow("lower-case first letter") << QByteArray("/x/cALC.exe") << "calc";
  QTest::newRow("no dot") << QByteArray("/x/MyProgram") << "Myprogram";
  // Nothing stands before the first dot, so the title is empty; there is no falling back to the
  // text after it.
  QTest::newRow("leading dot") << QByteArray("/x/.Hidden.exe") << "";
  // The directory has to be removed before the dot is looked for, or the cut would fall inside
  // "a.b".
  QTest::newRow("dot in a directory only") << QByteArray("/home/a.b/PROG") << "Prog";
  QTest::newRow("no directory") << QByteArray("Ab.c") << "Ab";
  QTest::newRow("trailing slash") << QByteArray("/x/y/") << "";
  QTest::newRow("empty") << QByteArray() << "";
  QTest::newRow("cyrillic") << QByteArray("/home/студент/КАЛЬКУЛЯТОР.ПРОГ") << "Калькулятор";
  QTest::newRow("cyrillic lower first") << QByteArray("/x/вУЗ") << "вуз";
  // Each of these characters is a surrogate pair in a QString. The first pair must be kept whole
  // as the first character, and the second lowered as a pair, from U+10400 to U+10428; working by
  // single UTF-16 units would miss this.
  QTest::newRow("non-BMP first character") << QByteArray("/x/\xF0\x90\x90\x80\xF0\x90\x90\x80.x")
                                           << QString::fromUtf8("\xF0\x90\x90\x80\xF0\x90\x90\xA8");
  // Each undecodable byte turns into one replacement character, and the valid letters around it
  // still follow the rule.
  QTest::newRow("bytes that are not UTF-8")
      << QByteArray("/x/AB\xFF\xFE.x")
      << QString::fromUtf8("A") + "b" + QChar(0xFFFD) + QChar(0xFFFD);
  // The name counts, however long the path before it is; 255 characters of it, whatever their
  // size in bytes.
  const QByteArray dir = "/tmp/";
  QTest::newRow("a name of 300 characters")
      << dir + QByteArray(300, 'A') << "A" + QString(254, u'a');
  // Ж takes two bytes in UTF-8, so this name has 600 bytes. A limit counted in bytes would leave
  // 127 letters instead of 255.
  QTest::newRow("a name of 300 cyrillic characters")
      << dir + QString(300, u'Ж').toUtf8() << QString(u'Ж') + QString(254, u'ж');
  // The dot is the 256th character and is cut off with the rest, which leaves 1 + 254 letters and
  // no dot to stop at.
  QTest::newRow("dot after the cut") << dir + QByteArray(255, 'B') + ".exe"
                                     << "B" + QString(254, u'b');
  // Here the dot is the 255th character and survives the cut, so the title ends before it with 1 +
  // 253 letters.
  QTest::newRow("dot just inside the cut") << dir + QByteArray(254, 'B') + ".exe"
                                           << "B" + QString(253, u'b');
  // Starts at 13 characters and grows by 41 a turn, so it stops at 13 + 15 * 41 = 628.
  QByteArray deep = "/home/student";
  while (deep.size() < 600) deep += "/" + QByteArray(40, 'd');
  QTest::newRow("a path of 600 characters") << deep + "/CALC.EXE"
                                            << "Calc";
  QTest::newRow("a path of 600 cyrillic characters")
      << QString(300, u'Ж').prepend(u'/').toUtf8() +
             QString("/Лабораторная/КАЛЬКУЛЯТОР.ПРОГ").toUtf8()
      << "Калькулятор";
  // The name begins after 5 + 260 + 1 = 266 characters of path. Cutting the whole path at 255
  // before splitting it would lose the name and give a title made of D's.
  QTest::newRow("a long directory, a name beyond the 255th character")
      << dir + QByteArray(260, 'D') + "/" + QByteArray(10, 'N') << "N" + QString(9, u'n');
  QTest::newRow("a long path, no name") << dir + QByteArray(300, 'D') + "/"
                                        << "";
}

void DesktopShellTest::title() {
  QFETCH(QByteArray, path);
  QFETCH(QString, title);
  // The view is built from pointer and size, so its length is the array's own and does not depend
  // on a terminating zero.
  QCOMPARE(ApplicationTitle(std::string_view(path.constData(), size_t(path.size()))), title);
}

void DesktopShellTest::iconFileIsWhatItClaims() {
  QFile file(QString::fromLatin1(kMainIconResource));
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QByteArray ico = file.readAll();
  // The parts of the image are 40 bytes of header, 64 of palette, 512 of colours and 128 of mask,
  // together 744. Checking the total first also makes the fixed offsets below valid to read.
  QCOMPARE(ico.size(), 6 + 16 + 744);
  // The directory: an icon (type 1) with one image.
  QCOMPARE(U16(ico, 0), 0);
  QCOMPARE(U16(ico, 2), 1);
  QCOMPARE(U16(ico, 4), 1);
  // Its entry: 32x32, 16 colours, 1 plane, 4 bits, 744 bytes at offset 22.
  QCOMPARE(quint8(ico[6]), 32);
  QCOMPARE(quint8(ico[7]), 32);
  QCOMPARE(quint8(ico[8]), 16);
  // The entry's reserved byte, which the icon format keeps at zero.
  QCOMPARE(quint8(ico[9]), 0);
  QCOMPARE(U16(ico, 10), 1);
  QCOMPARE(U16(ico, 12), 4);
  QCOMPARE(U32(ico, 14), 744u);
  // 22 is the 6 bytes of the directory plus the 16 of its single entry, so the image follows with
  // no gap.
  QCOMPARE(U32(ico, 18), 22u);
  // The bitmap header: 40 bytes, 32 wide, 64 high (colours and mask), 4 bits, uncompressed.
  const int bmp = 22;
  QCOMPARE(U32(ico, bmp + 0), 40u);
  QCOMPARE(U32(ico, bmp + 4), 32u);
  QCOMPARE(U32(ico, bmp + 8), 64u);
  QCOMPARE(U16(ico, bmp + 12), 1);
  QCOMPARE(U16(ico, bmp + 14), 4);
  QCOMPARE(U32(ico, bmp + 16), 0u);
  // 32 rows of 16 bytes (two pixels a byte) and 32 rows of 4 bytes (eight pixels a byte). Both row
  // lengths are multiples of four, so the rows need no padding.
  QCOMPARE(U32(ico, bmp + 20), 512u + 128u);
  // The standard palette as 16 (blue, green, red, 0) entries.
  for (int i = 0; i < 16; ++i) {
    const int at = bmp + 40 + 4 * i;
    // The file stores blue first, so the bytes are taken in reverse for qRgb. qRgb sets the alpha
    // to 0xFF, which kPalette lacks; hence the added bits on the expected side.
    QCOMPARE(qRgb(quint8(ico[at + 2]), quint8(ico[at + 1]), quint8(ico[at])),
             kPalette[i] | 0xFF000000);
    QCOMPARE(quint8(ico[at + 3]), 0);
  }
  // Transparent pixels carry colour 0, so that the mask alone decides what shows through.
  const QStringList art = ArtRows();
  // Also guards art[y] below, as an unreadable art file gives no rows.
  QCOMPARE(art.size(), 32);
  // The colours begin at 22 + 40 + 64 = 126 and the mask at 126 + 512 = 638; the mask's 128 bytes
  // end at 766, the size of the file.
  const int xor_at = bmp + 40 + 64;
  const int and_at = xor_at + 512;
  for (int y = 0; y < 32; ++y) {
    const int row = 31 - y;  // bottom-up
    for (int x = 0; x < 32; ++x) {
      const char c = art[y].at(x).toLatin1();
      const bool clear = c == '.';
      // The left pixel of a pair is in the high half of the byte: x = 4 reads byte 2 shifted by 4,
      // x = 5 reads the same byte unshifted.
      const int nibble = (quint8(ico[xor_at + row * 16 + x / 2]) >> (x % 2 ? 0 : 4)) & 0xF;
      // The leftmost pixel is the highest bit: x = 10 reads byte 1 of the row, shifted right by 5.
      // A set bit means transparent.
      const bool mask = (quint8(ico[and_at + row * 4 + x / 8]) >> (7 - x % 8)) & 1;
      QCOMPARE(mask, clear);
      QCOMPARE(nibble, clear ? 0 : int(std::strchr(kLetters, c) - kLetters));
    }
  }
}

// Compares the same art with what Qt's image reader makes of the resource, so that agreement does
// not rest on the byte offsets worked out in iconFileIsWhatItClaims.
void DesktopShellTest::iconReadsAsTheArt() {
  const QImage image(QString::fromLatin1(kMainIconResource));
  QCOMPARE(image.size(), QSize(32, 32));
  QVERIFY(image.hasAlphaChannel());
  const QStringList art = ArtRows();
  QCOMPARE(art.size(), 32);
  int clear_pixels = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const char c = art[y].at(x).toLatin1();
      // QImage counts rows from the top, as the art does, so the row is not flipped here.
      const QRgb pixel = image.pixel(x, y);
      if (c == '.') {
        ++clear_pixels;
        QCOMPARE(qAlpha(pixel), 0);
      } else {
        QCOMPARE(qAlpha(pixel), 255);
        // The alpha was compared just above and kPalette has none, so it is masked off.
        QCOMPARE(pixel & 0xFFFFFF, kPalette[std::strchr(kLetters, c) - kLetters]);
      }
    }
  }
  QVERIFY(clear_pixels > 0);    // the corners and the margins
  QVERIFY(clear_pixels < 300);  // the ammeter fills most of the square
}

void DesktopShellTest::decodeSixteenColourIcon() {
  QFile file(QString::fromLatin1(kMainIconResource));
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QByteArray ico = file.readAll();

  // Qt's own reader of icon files is the reference.
  const std::optional<QImage> decoded = DecodeSixteenColourIcon(ico);
  // Must come before the dereferences below: the decoder reports a file it does not know by an
  // empty optional.
  QVERIFY(decoded.has_value());
  // The format is part of what is checked, and the reference image is converted to it because
  // QImage's comparison treats images of different formats as unequal.
  QCOMPARE(decoded->format(), QImage::Format_ARGB32);
  QCOMPARE(*decoded,
           QImage(QString::fromLatin1(kMainIconResource)).convertToFormat(QImage::Format_ARGB32));

  // Cut anywhere: nothing, and nothing read beyond the end (the sanitizer build watches).
  for (qsizetype length = 0; length < ico.size(); ++length)
    QVERIFY2(!DecodeSixteenColourIcon(QByteArrayView(ico).first(length)),
             qPrintable(QString::number(length)));

  // One field changed: not the kind of file this reader knows.
  const struct {
    const char* what;
    // Byte offset in the file. From 22 on it lies in the bitmap header, so 36 is the bit count at
    // 22 + 14. Offset 21 is the top byte of the image's own offset: 1 there turns 22 into
    // 16777238, far beyond the end.
    int at;
    quint8 value;
  } changes[] = {
      {"a cursor, not an icon", 2, 2},
      {"two images", 4, 2},
      {"directory width", 6, 16},
      {"image beyond the end", 21, 1},
      {"header size", 22, 12},
      {"bitmap width", 26, 31},
      {"height not doubled", 30, 32},
      {"two planes", 34, 2},
      {"8 bits a pixel", 36, 8},
      {"compressed", 38, 2},
      {"two colours in the palette", 54, 2},
  };
  for (const auto& change : changes) {
    // A fresh copy each time, so that exactly one byte differs from the good file and a refusal
    // can be put down to that field.
    QByteArray changed = ico;
    changed[change.at] = static_cast<char>(change.value);
    QVERIFY2(!DecodeSixteenColourIcon(changed), change.what);
  }
}

void DesktopShellTest::loadMainIconReadsOtherIconsThroughQt() {
  // An icon of another kind (Qt writes 32 bits a pixel) still loads, through Qt's reader.
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("other.ico"));
  QImage other(32, 32, QImage::Format_ARGB32);
  other.fill(Qt::green);
  // Writing the test's icon needs Qt's plugin too; without it there is nothing to load, so the
  // test is skipped and not failed.
  if (!other.save(path, "ICO")) QSKIP("Qt's icon plugin is not installed");
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadOnly));
  // Establishes that the program's own decoder refuses this file, so an icon loaded from it below
  // must have come by the other route.
  QVERIFY(!DecodeSixteenColourIcon(file.readAll()));
  const QIcon icon = LoadMainIcon(path);
  QVERIFY(!icon.isNull());
  QVERIFY(icon.name().isEmpty());  // not the theme's default
  QCOMPARE(icon.pixmap(32, 32).toImage().pixel(16, 16), QColor(Qt::green).rgb());
}

void DesktopShellTest::loadMainIcon() {
  const QIcon icon = LoadMainIcon();
  QVERIFY(!icon.isNull());
  // Asked of the running style, since the size differs between styles and the test must not assume
  // one.
  const int large = QApplication::style()->pixelMetric(QStyle::PM_LargeIconSize);
  QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(large, large)});
  // scaled() without further arguments picks nearest pixels and smooths nothing, so the comparison
  // below demands that the icon was enlarged in a way that gives the very same pixels.
  const QImage expected = QImage(QString::fromLatin1(kMainIconResource))
                              .scaled(large, large)
                              .convertToFormat(QImage::Format_ARGB32);
  QCOMPARE(icon.pixmap(large, large).toImage().convertToFormat(QImage::Format_ARGB32), expected);
}

void DesktopShellTest::loadMainIconFallsBackToTheThemeDefault() {
  ThemeGuard guard;
  QTemporaryDir themes;
  QVERIFY(themes.isValid());
  QDir root(themes.path());
  QVERIFY(root.mkpath(QStringLiteral("desk/32x32/apps")));
  QFile index(root.filePath(QStringLiteral("desk/index.theme")));
  QVERIFY(index.open(QIODevice::WriteOnly));
  // The least an icon theme needs: the index makes the folder a theme, and Directories names the
  // subfolder in which icons are looked up. An icon in a folder not listed there would not be
  // found.
  index.write(
      "[Icon Theme]\nName=desk\nDirectories=32x32/apps\n\n[32x32/apps]\nSize=32\nType=Fixed\n");
  // Closing flushes the index to disk before Qt is told to look for the theme.
  index.close();
  QImage generic(32, 32, QImage::Format_ARGB32);
  generic.fill(Qt::green);
  QVERIFY(
      generic.save(root.filePath(QStringLiteral("desk/32x32/apps/application-x-executable.png"))));
  // Replaces the search paths instead of adding to them, so that a theme installed on the machine
  // does not supply the icon.
  QIcon::setThemeSearchPaths({themes.path()});
  QIcon::setThemeName(QStringLiteral("desk"));

  const QIcon icon = LoadMainIcon(QStringLiteral(":/icons/no-such-icon"));
  QVERIFY(!icon.isNull());
  // The name shows that the icon was taken from a theme, and the green pixel below that it was
  // this theme's file.
  QCOMPARE(icon.name(), QStringLiteral("application-x-executable"));
  QCOMPARE(icon.pixmap(32, 32).toImage().pixel(16, 16), QColor(Qt::green).rgb());

  // Not an image at all: the same fallback.
  QTemporaryDir dir;
  QFile junk(dir.filePath(QStringLiteral("junk.ico")));
  QVERIFY(junk.open(QIODevice::WriteOnly));
  // The length is given because the text holds zero bytes: 4 + 7 = 11. Without it, write() would
  // stop at the first zero and the file would be empty. The bytes begin like an icon's directory
  // and then make no sense.
  junk.write("\0\0\1\0garbage", 11);
  junk.close();
  QCOMPARE(LoadMainIcon(junk.fileName()).name(), QStringLiteral("application-x-executable"));
}

void DesktopShellTest::loadMainIconWithoutThemeIsNull() {
  ThemeGuard guard;
  QTemporaryDir empty;
  // An empty folder and the name of a theme that is not in it leave the fallback nothing to find.
  // The caller must then get a null icon.
  QIcon::setThemeSearchPaths({empty.path()});
  QIcon::setThemeName(QStringLiteral("none"));
  QVERIFY(LoadMainIcon(QStringLiteral(":/icons/no-such-icon")).isNull());
}

// Only 3 and 7 lead to a state of their own. The other rows, 0 and 2 among them, show an ordinary
// window, so a request to hide does not leave the program invisible.
void DesktopShellTest::startRequest_data() {
  QTest::addColumn<int>("showCommand");
  QTest::addColumn<int>("state");
  QTest::newRow("3 maximised") << 3 << int(Qt::WindowMaximized);
  QTest::newRow("7 minimised") << 7 << int(Qt::WindowMinimized);
  QTest::newRow("10 default") << 10 << int(Qt::WindowNoState);
  QTest::newRow("1 normal") << 1 << int(Qt::WindowNoState);
  QTest::newRow("2 (minimise elsewhere) normal") << 2 << int(Qt::WindowNoState);
  QTest::newRow("0 (hide elsewhere) normal") << 0 << int(Qt::WindowNoState);
}

// Records whether the window was asked to show without activation at the moment it showed.
class ShowWatch : public QObject {
 public:
  // Stays true after the first show event, so that a later one cannot overwrite what was recorded.
  bool shown = false;
  bool without_activation = false;
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Show && !shown) {
      shown = true;
      // The attribute has to be read during the event, since it is cleared again by the time
      // ApplyStartRequest returns. The cast holds because the filter is installed on a QWidget.
      without_activation =
          static_cast<QWidget*>(object)->testAttribute(Qt::WA_ShowWithoutActivating);
    }
    // False lets the event go on to the window; the filter only watches.
    return false;
  }
};

void DesktopShellTest::startRequest() {
  QFETCH(int, showCommand);
  QFETCH(int, state);
  QWidget window;
  window.resize(300, 200);
  ShowWatch watch;
  // Installed before the request is applied, as the showing to be observed happens inside that
  // call.
  window.installEventFilter(&watch);
  ApplyStartRequest(window, showCommand);
  QVERIFY(window.isVisible());
  QVERIFY(watch.shown);
  QCOMPARE(int(window.windowState()), state);
  QCOMPARE(watch.without_activation, showCommand == 7);
  QVERIFY(!window.testAttribute(Qt::WA_ShowWithoutActivating));  // only the first showing
  // A minimised window is not put on the screen, so waiting for its exposure would run into the
  // timeout.
  if (showCommand != 7) QVERIFY(QTest::qWaitForWindowExposed(&window));
}

void DesktopShellTest::minimisedStartRestoresToNormal() {
  QWidget window;
  window.resize(300, 200);
  ApplyStartRequest(window, 7);
  QCOMPARE(window.windowState(), Qt::WindowMinimized);
  // What the window manager does when the user restores it from the taskbar.
  window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
  // Exactly no state: a start with 7 must not leave another flag, such as maximised, behind the
  // minimised one.
  QCOMPARE(window.windowState(), Qt::WindowNoState);
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QCOMPARE(window.size(), QSize(300, 200));
}

namespace {
// Pixels of an empty entry dark enough to be the caret (the frame and the background are light).
int DarkPixels(QLineEdit& edit) {
  // grab() paints the widget afresh, caret included if it is in its visible phase. Typed text
  // would be counted as dark too, so the result tells of the caret only while the entry is empty.
  const QImage image = edit.grab().toImage();
  int dark = 0;
  // Leaves out three pixels on each side, where the frame is; of a 60 by 21 entry, 54 by 15 pixels
  // are looked at.
  for (int y = 3; y < image.height() - 3; ++y)
    for (int x = 3; x < image.width() - 3; ++x)
      if (qGray(image.pixel(x, y)) < 80) ++dark;
  return dark;
}
}  // namespace

void DesktopShellTest::caretStopsBlinkingWhenIdle() {
  QStyleHints* hints = QGuiApplication::styleHints();
  const int desktop_flash_time = hints->cursorFlashTime();
  // A desktop that has blinking switched off reports 0, and then there would be no change to
  // observe.
  QVERIFY(desktop_flash_time > 0);
  QLineEdit edit;
  edit.resize(60, 21);
  edit.show();
  // The caret is painted only in an entry that has the focus in an active window.
  QVERIFY(QTest::qWaitForWindowActive(&edit));
  edit.setFocus();
  {
    // The timeout is kept short to make the test quick. The inner block ends its life before the
    // last check, which is about what its destructor leaves behind.
    CaretBlinkTimeout blink(std::chrono::milliseconds(150));
    QVERIFY(blink.Blinking());
    QTRY_VERIFY_WITH_TIMEOUT(!blink.Blinking(), 2000);
    // Blinking is stopped through the flash time of the whole application, where 0 means a steady
    // caret. That is why the value has to be restored.
    QCOMPARE(hints->cursorFlashTime(), 0);
    // Stopped, the caret stays drawn: every grab shows it.
    for (int i = 0; i < 4; ++i) {
      QVERIFY2(DarkPixels(edit) >= 10, "the caret is not drawn");
      // Four grabs, a quarter of the flash time apart, span a full cycle. A caret that still
      // blinked would be hidden for half of it and so missing from at least one grab.
      QTest::qWait(desktop_flash_time / 4);
    }
    // Input makes it blink again, and idleness stops it again.
    QTest::keyClick(&edit, Qt::Key_A);
    // Checked without waiting: the key press itself must restart the blinking.
    QVERIFY(blink.Blinking());
    QCOMPARE(hints->cursorFlashTime(), desktop_flash_time);
    QTRY_VERIFY_WITH_TIMEOUT(!blink.Blinking(), 2000);
  }
  // Gone, it leaves the desktop's flash time as it found it.
  QCOMPARE(hints->cursorFlashTime(), desktop_flash_time);
}

// The first five columns are the request: the platform list, the session type, the two display
// names, and whether Wayland's default socket exists. An empty message marks a request that
// includes a platform needing no display server; for it no message is asked.
void DesktopShellTest::noDisplay_data() {
  QTest::addColumn<QString>("platforms");
  QTest::addColumn<QString>("session");
  QTest::addColumn<QString>("x11");
  QTest::addColumn<QString>("wayland");
  QTest::addColumn<bool>("waylandDefault");
  QTest::addColumn<bool>("mayBeThere");
  QTest::addColumn<QString>("message");

  const QString session = "run this program in a graphical session";
  QTest::newRow("nothing set") << ""
                               << ""
                               << ""
                               << "" << false << false
                               << "cannot open display: DISPLAY is not set; " + session;
  // mayBeThere is true as soon as a display is named, without connecting. The message is the one
  // for when the connection then fails.
  QTest::newRow("X11 session")
      << ""
      << "x11"
      << ":0"
      << "" << false << true
      << "cannot open display: no X server accepts the connection at :0; check DISPLAY, or " +
             session;
  QTest::newRow("Wayland session, no display")
      << ""
      << "wayland"
      << ""
      << "" << false << false
      << "cannot open display: neither DISPLAY nor WAYLAND_DISPLAY is set; " + session;
  QTest::newRow("Wayland session, Wayland display")
      << ""
      << "wayland"
      << ""
      << "wayland-1" << false << true
      << "cannot open display: DISPLAY is not set, and no Wayland compositor accepts the "
         "connection "
         "at wayland-1; check WAYLAND_DISPLAY, or " +
             session;
  // The default platform is X11's outside a Wayland session, whatever else is there.
  QTest::newRow("only a Wayland display, no session")
      << ""
      << ""
      << ""
      << "wayland-1" << false << false
      << "cannot open display: DISPLAY is not set; QT_QPA_PLATFORM=wayland runs it on the Wayland "
         "display wayland-1";
  // No name is set, but the default socket exists, so the attempt is worth making and the message
  // names wayland-0.
  QTest::newRow("Wayland asked, its default socket")
      << "wayland"
      << ""
      << ""
      << "" << true << true
      << "cannot open display: no Wayland compositor accepts the connection at wayland-0; " +
             session;
  // The platform asked for has no display while the other one has, so the advice is to switch
  // platforms and not to set a variable.
  QTest::newRow("Wayland asked, only X11 there")
      << "wayland"
      << ""
      << ":0"
      << "" << false << false
      << "cannot open display: WAYLAND_DISPLAY is not set; QT_QPA_PLATFORM=xcb runs it on the X "
         "display :0";
  // The list is split at semicolons and the options after a colon are dropped; wayland-egl counts
  // as Wayland. With both kinds asked for, the message names both variables.
  QTest::newRow("list with options")
      << "wayland-egl:x=1;xcb"
      << ""
      << ""
      << "" << false << false
      << "cannot open display: neither DISPLAY nor WAYLAND_DISPLAY is set; " + session;
  QTest::newRow("both named")
      << "xcb;wayland"
      << ""
      << ":5"
      << "w" << false << true
      << "cannot open display: no X server accepts the connection at :5, and no Wayland compositor "
         "accepts the connection at w; check DISPLAY and WAYLAND_DISPLAY, or " +
             session;
  // Platforms that need no display server decide for themselves.
  QTest::newRow("offscreen") << "offscreen"
                             << ""
                             << ""
                             << "" << false << true << "";
  // One platform without need of a display is enough, even after xcb in the list, since the
  // toolkit can fall back on it.
  QTest::newRow("offscreen after xcb") << "xcb;offscreen"
                                       << ""
                                       << ""
                                       << "" << false << true << "";
  QTest::newRow("vnc with options") << "vnc:size=800x600"
                                    << ""
                                    << ""
                                    << "" << false << true << "";
}

void DesktopShellTest::noDisplay() {
  QFETCH(QString, platforms);
  QFETCH(QString, session);
  QFETCH(QString, x11);
  QFETCH(QString, wayland);
  QFETCH(bool, waylandDefault);
  QFETCH(bool, mayBeThere);
  QFETCH(QString, message);
  // Filled by position, and the first four members are all strings: exchanging two of them would
  // still compile and only show up as wrong messages.
  const DisplayRequest request{platforms.toStdString(), session.toStdString(), x11.toStdString(),
                               wayland.toStdString(), waylandDefault};
  QCOMPARE(DisplayMayBeThere(request), mayBeThere);
  QCOMPARE(AsksOnlyForDisplays(request), !message.isEmpty());
  if (!message.isEmpty()) QCOMPARE(QString::fromStdString(NoDisplayMessage(request)), message);
}

// Once the toolkit has failed on an X display, what the server answered decides the line: a
// screen it does not have is named as such, not as a server that is not there.
void DesktopShellTest::noDisplayAfterTheServerAnswered_data() {
  QTest::addColumn<QString>("x11");
  QTest::addColumn<bool>("accepts");
  QTest::addColumn<int>("screen");
  QTest::addColumn<int>("screens");
  QTest::addColumn<QString>("message");
  const QString fix = "; check DISPLAY, or run this program in a graphical session";
  // Without an answer the number of screens is unknown, so the message says nothing of screen 7
  // and gives the display name unaltered.
  QTest::newRow("no answer")
      << ":390.7" << false << 7 << 0
      << "cannot open display: no X server accepts the connection at :390.7" + fix;
  // Screens count from 0, so a server with one screen has only number 0. The server is named
  // without its screen suffix, ":390" and not ":390.7".
  QTest::newRow("screen 7 of one")
      << ":390.7" << true << 7 << 1
      << "cannot open display: the X server at :390 has no screen 7 (its only screen is :390.0)" +
             fix;
  // With two screens the last is number 2 - 1 = 1, so asking for 2 is just past the end.
  QTest::newRow("screen 2 of two, on a host")
      << "host:3.2" << true << 2 << 2
      << "cannot open display: the X server at host:3 has no screen 2 (its screens are host:3.0 to "
         "host:3.1)" +
             fix;
  // The server answers and screen 0 is below the count of 1, so neither can be blamed and the
  // message turns to the toolkit.
  QTest::newRow("the screen is there")
      << ":0" << true << 0 << 1
      << "cannot open display: the toolkit could not start on the X display :0" + fix;
}

void DesktopShellTest::noDisplayAfterTheServerAnswered() {
  QFETCH(QString, x11);
  QFETCH(bool, accepts);
  QFETCH(int, screen);
  QFETCH(int, screens);
  QFETCH(QString, message);
  const DisplayRequest request{"", "x11", x11.toStdString(), "", false};
  QCOMPARE(QString::fromStdString(NoDisplayMessage(request, X11Answer{accepts, screen, screens})),
           message);
}

void DesktopShellTest::usableScaleFactor_data() {
  QTest::addColumn<QByteArray>("value");
  QTest::addColumn<bool>("usable");
  // Both ends of the range, 0.1 and 16, are accepted; blanks around the number and an exponent are
  // too.
  for (const char* value : {"1", "2", "0.5", "1.25", "0.1", "16", " 2 ", "1e0", "3.0"})
    QTest::newRow(value) << QByteArray(value) << true;
  // 16.01 and 0.09 lie just outside the range, and 1e-300 is positive but far too small. "2x" and
  // "1 2" begin with a good number, so the whole text must be consumed; a decimal comma is
  // refused.
  for (const char* value : {"0", "0.0", "-1", "nan", "inf", "-inf", "1e-300", "1000", "16.01",
                            "0.09", "", "x", "1,5", "2x", "1 2"})
    QTest::newRow(value[0] != '\0' ? value : "(empty)") << QByteArray(value) << false;
}

void DesktopShellTest::usableScaleFactor() {
  QFETCH(QByteArray, value);
  QFETCH(bool, usable);
  QCOMPARE(UsableScaleFactor(std::string_view(value.constData(), std::size_t(value.size()))),
           usable);
}

// The command line's -platform and -display (either spelling) come before the environment's
// QT_QPA_PLATFORM and DISPLAY; Wayland's default socket is found in XDG_RUNTIME_DIR.
void DesktopShellTest::displayRequestFromProcess() {
  // Lists each variable the test sets or unsets. One that is added below must be added here too,
  // or its change would outlast the test.
  const QStringList names = {"QT_QPA_PLATFORM", "DISPLAY",         "WAYLAND_DISPLAY",
                             "WAYLAND_SOCKET",  "XDG_RUNTIME_DIR", "XDG_SESSION_TYPE"};
  // Holds only the variables that were set. A missing key means "unset", which the restoring keeps
  // apart from "set but empty".
  QHash<QString, QByteArray> saved;
  for (const QString& name : names) {
    if (qEnvironmentVariableIsSet(qPrintable(name))) saved[name] = qgetenv(qPrintable(name));
  }
  // Made before the first change, so that every early return restores the environment. It refers
  // to names and saved, which are declared earlier and therefore outlive it.
  const auto restore = qScopeGuard([&] {
    for (const QString& name : names) {
      if (saved.contains(name)) {
        qputenv(qPrintable(name), saved[name]);
      } else {
        qunsetenv(qPrintable(name));
      }
    }
  });
  QTemporaryDir runtime;
  QVERIFY(runtime.isValid());
  // A new, empty folder hides a Wayland socket that the desktop running the test may have.
  qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
  qputenv("QT_QPA_PLATFORM", "xcb");
  qputenv("DISPLAY", ":1");
  qputenv("XDG_SESSION_TYPE", "x11");
  qunsetenv("WAYLAND_DISPLAY");
  qunsetenv("WAYLAND_SOCKET");

  // Two dashes on one option and one on the other, to cover both spellings; the trailing "x" is an
  // ordinary argument.
  const char* const options[] = {"prog", "--platform", "wayland", "-display", ":7", "x"};
  DisplayRequest request = DisplayRequest::FromProcess(6, options);
  QCOMPARE(QString::fromStdString(request.platforms), QString("wayland"));
  QCOMPARE(QString::fromStdString(request.x11_display), QString(":7"));
  QCOMPARE(QString::fromStdString(request.session_type), QString("x11"));
  QVERIFY(!request.wayland_default);
  // The X display :7 does not help here, because the options ask for Wayland alone and it has
  // neither a name nor a socket yet.
  QVERIFY(!DisplayMayBeThere(request));

  // An ordinary file is enough: the request looks for the name wayland-0 in the folder and does
  // not connect to it.
  QFile socket(runtime.filePath("wayland-0"));
  QVERIFY(socket.open(QIODevice::WriteOnly));
  socket.close();
  request = DisplayRequest::FromProcess(6, options);
  QVERIFY(request.wayland_default);
  QVERIFY(DisplayMayBeThere(request));

  // Without options the environment decides; a value missing at the end is no value.
  const char* const plain[] = {"prog", "-platform"};
  // The array ends right after "-platform", with no closing null, so the count is all that keeps
  // the parser from reading past it.
  request = DisplayRequest::FromProcess(2, plain);
  QCOMPARE(QString::fromStdString(request.platforms), QString("xcb"));
  QCOMPARE(QString::fromStdString(request.x11_display), QString(":1"));
  QVERIFY(DisplayMayBeThere(request));
}

// Creates a QApplication before the tests run, which the widgets, the style and the pixmaps used
// above require.
QTEST_MAIN(DesktopShellTest)
#include "DesktopShellTest.moc"
