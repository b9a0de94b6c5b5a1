// The entry under each style the toolkit has here (Fusion, Windows, and Adwaita with its forms
// when Debian's adwaita-qt6 is installed), against the line edit under the same style: the same
// size hints and, with the same texts, caret and selection, the same pixels. ctest runs it at
// scale 1 and 2, and again under the GTK platform theme, light and dark, at scale 1 and 2
// (tests/ui/gtk_session.sh), with the style and palette the theme gives the application; the
// pixel table also at the fractional scales 1.25 and 1.5, offscreen and under the light theme.
#include <QCursor>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleHints>

#include <functional>
#include <memory>

#include "Entry.h"
#include "Graphics.h"
#include "UiTest.h"

namespace {

// The form of the GTK theme the test runs under ("light" or "dark"), empty without it.
QString GtkThemeForm() { return qEnvironmentVariable("VUZ_GTK_THEME_FORM"); }

// The styles to compare under: those of the table that this machine has; under the GTK theme,
// the application's own style (an empty name), which the theme chose.
QStringList Styles() {
  if (!GtkThemeForm().isEmpty()) return {QString()};
  QStringList styles;
  const QStringList here = QStyleFactory::keys();
  for (const char* name : {"Fusion", "Windows", "Adwaita", "Adwaita-Dark", "Adwaita-HighContrast",
                           "Adwaita-HighContrastInverse"}) {
    for (const QString& key : here)
      if (key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) styles << key;
  }
  return styles;
}

struct Shown {
  QImage image;
  QSize hint, minimum;
};

// A window of `style` with a field of `width` in it, in the program's font.
template <class Field>
Field* PlaceField(QWidget& window, QStyle* style, int width) {
  window.setStyle(style);
  window.setGeometry(100, 100, width + 20, 60);
  auto* field = new Field;
  field->setParent(&window);
  field->setStyle(style);
  field->setFont(ToQFont(TFont{}));
  return field;
}

// `colour`, when given, sets palettes on the window and the field before they are shown.
template <class Field>
Shown Show(QStyle* style, const QString& text, int cursor, int selected, int width,
           const std::function<void(QWidget& window, QWidget& field)>& colour = {}) {
  QWidget window;
  auto* field = PlaceField<Field>(window, style, width);
  if (colour) colour(window, *field);
  field->setGeometry(10, 10, width, field->sizeHint().height());
  window.show();
  window.activateWindow();
  if (!QTest::qWaitForWindowActive(&window)) return {};
  field->setFocus(Qt::OtherFocusReason);
  field->setText(text);
  if (selected != 0) {
    field->setSelection(cursor, selected);
  } else {
    field->setCursorPosition(cursor);
  }
  QCoreApplication::processEvents();
  return {field->grab().toImage().convertToFormat(QImage::Format_RGB32), field->sizeHint(),
          field->minimumSizeHint()};
}

// The number of pixels in which two pictures of the same size differ.
int Differing(const QImage& a, const QImage& b) {
  int differing = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) differing += a.pixel(x, y) != b.pixel(x, y);
  return differing;
}

// What the field shows right after each of two changes of its state, and once the style has had
// time to end what it animates (its focus frame's fade, say): the field (with no focus) and a
// widget that takes the focus from it in a window, `first` and `second` done to them in turn,
// each followed by a picture at once (the field's first paint in its new state, where the style
// sees the change) and one kSettle ms later. Pictures at other moments would compare two
// animations at times that differ by what the machine was doing; these moments do not, as long
// as the first picture comes before the animation could have ended: a capture whose first
// picture came later than kPrompt ms after its change (a machine that stalled) is taken again.
constexpr int kSettle = 300, kPrompt = 100;
using Change = std::function<void(QWidget& field, QWidget& other)>;

template <class Field>
QList<QImage> Transitions(QStyle* style, int width, const Change& first, const Change& second) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    QWidget window;
    auto* field = PlaceField<Field>(window, style, width);
    field->setText(QString("12,5"));
    field->setGeometry(10, 10, width, field->sizeHint().height());
    auto* other = new QWidget(&window);
    other->setFocusPolicy(Qt::StrongFocus);
    other->setGeometry(10, 45, 10, 10);
    QCursor::setPos(window.geometry().bottomRight() + QPoint(50, 50));
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) return {};
    other->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    QList<QImage> shown;
    bool prompt = true;
    for (const Change* change : {&first, &second}) {
      QElapsedTimer since;
      since.start();
      (*change)(*field, *other);
      shown << field->grab().toImage().convertToFormat(QImage::Format_RGB32);
      prompt = prompt && since.elapsed() < kPrompt;
      QTest::qWait(kSettle);
      shown << field->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    if (prompt) return shown;
  }
  return {};
}

}  // namespace

class EntryStylesTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    const QString form = GtkThemeForm();
    if (form.isEmpty()) return;
    // Qt goes on without a platform theme, and says nothing, when its plugin is missing or
    // cannot start: the theme's plugin must be loaded here, and its palette of the form asked for.
    QFile maps("/proc/self/maps");
    QVERIFY(maps.open(QIODevice::ReadOnly));
    QVERIFY2(maps.readAll().contains("/libqgtk3.so"),
             "the GTK platform theme is not in use (is qt6-gtk-platformtheme installed?)");
    const QPalette palette = QApplication::palette();
    qInfo("GTK theme, %s: style %s, window %s, base %s (line edits' %s), text %s, highlight %s",
          qPrintable(form), qPrintable(QApplication::style()->name()),
          qPrintable(palette.color(QPalette::Window).name()),
          qPrintable(palette.color(QPalette::Base).name()),
          qPrintable(QApplication::palette("QLineEdit").color(QPalette::Base).name()),
          qPrintable(palette.color(QPalette::Text).name()),
          qPrintable(palette.color(QPalette::Highlight).name()));
    const bool dark = form == "dark";
    QCOMPARE(palette.color(QPalette::Window).lightness() < 128, dark);
    QCOMPARE(palette.color(QPalette::Base).lightness() < 128, dark);
    QCOMPARE(palette.color(QPalette::Text).lightness() < 128, !dark);
  }

  void sameAsLineEdit_data() {
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("width");
    for (const QString& style : Styles()) {
      const QByteArray name =
          (style.isEmpty()
               ? QString("GTK theme, %1: %2").arg(GtkThemeForm(), QApplication::style()->name())
               : style)
              .toUtf8();
      QTest::addRow("%s, empty", name.data()) << style << QString() << 0 << 0 << 60;
      QTest::addRow("%s, digits", name.data()) << style << QString("12,5") << 2 << 0 << 60;
      QTest::addRow("%s, selection", name.data())
          << style << QString::fromUtf8("3 Ом") << 0 << 3 << 60;
      QTest::addRow("%s, past the right edge", name.data())
          << style << QString("1.79769313486232E308") << 20 << 0 << 60;
      QTest::addRow("%s, scrolled back to the start", name.data())
          << style << QString("1.79769313486232E308") << 0 << 0 << 60;
      QTest::addRow("%s, wide", name.data())
          << style << QString::fromUtf8("ввод ab") << 4 << -2 << 140;
      // Enclosing marks draw around the character before them, wider than it.
      QTest::addRow("%s, enclosing marks", name.data())
          << style << QString::fromUtf8("1\u20DD 2\u20DD, ab") << 2 << 0 << 60;
      // Characters from other fonts, with the enclosing marks' line height or not.
      QTest::addRow("%s, CJK, Devanagari, emoji", name.data())
          << style << QString::fromUtf8("电流 धारा \U0001F50C 1\u20DD") << 3 << 0 << 80;
      QTest::addRow("%s, enclosing mark, composed over", name.data())
          << style << QString::fromUtf8("e\u0301\u20DD ab") << 5 << -3 << 60;
      // Right-to-left text, at fractional scales too (ctest runs the table at 1.25 and 1.5).
      QTest::addRow("%s, Hebrew", name.data())
          << style << QString::fromUtf8("שלום עולם") << 2 << 0 << 60;
      QTest::addRow("%s, Arabic", name.data())
          << style << QString::fromUtf8("مرحبا بالعالم") << 5 << 0 << 80;
      QTest::addRow("%s, mixed directions", name.data())
          << style << QString::fromUtf8("12 שלום ab") << 6 << 0 << 80;
      QTest::addRow("%s, right to left, selection", name.data())
          << style << QString::fromUtf8("שלום 3,5") << 1 << 3 << 80;
      QTest::addRow("%s, right to left, caret at the end", name.data())
          << style << QString::fromUtf8("שלום עולם") << 9 << 0 << 60;
      QTest::addRow("%s, right to left, caret at the start", name.data())
          << style << QString::fromUtf8("مرحبا") << 0 << 0 << 60;
      QTest::addRow("%s, right to left past the edge", name.data())
          << style << QString::fromUtf8("שלום עולם שלום עולם 12,5") << 24 << 0 << 60;
    }
  }
  void sameAsLineEdit() {
    QFETCH(QString, style);
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(int, selected);
    QFETCH(int, width);
    const std::unique_ptr<QStyle> chosen(style.isEmpty() ? nullptr : QStyleFactory::create(style));
    QStyle* const used = style.isEmpty() ? QApplication::style() : chosen.get();
    QVERIFY(used != nullptr);
    const Shown stock = Show<QLineEdit>(used, text, cursor, selected, width);
    const Shown ours = Show<Entry>(used, text, cursor, selected, width);
    QVERIFY(!stock.image.isNull());
    QCOMPARE(ours.hint, stock.hint);
    QCOMPARE(ours.minimum, stock.minimum);
    QCOMPARE(ours.image.size(), stock.image.size());
    if (ours.image != stock.image) {
      const QString name =
          QString(QTest::currentDataTag()).replace(QRegularExpression("[^A-Za-z0-9]+"), "-");
      stock.image.save(QDir::temp().filePath("entry-style-stock-" + name + ".png"));
      ours.image.save(QDir::temp().filePath("entry-style-ours-" + name + ".png"));
      int differing = 0;
      for (int y = 0; y < ours.image.height(); ++y)
        for (int x = 0; x < ours.image.width(); ++x)
          differing += ours.image.pixel(x, y) != stock.image.pixel(x, y);
      QFAIL(qPrintable(QString("%1 pixels differ (entry-style-*-%2.png in the temp folder)")
                           .arg(differing)
                           .arg(name)));
    }
  }

  // Styles may animate a line edit's changes of state (Adwaita fades its focus frame in and out,
  // with a frame of its own for about 200 ms): the entry's frame goes through the same pictures at
  // the same moments. Offscreen the styles animate nothing; ctest runs this under X11.
  void animatedLikeLineEdit_data() {
    QTest::addColumn<QString>("style");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("pointer");  // the pointer comes in and goes out, else the focus
    for (const QString& style : Styles()) {
      const QByteArray name = style.toUtf8();
      QTest::addRow("%s, focus in and out", name.data()) << style << 60 << false;
      QTest::addRow("%s, pointer in and out", name.data()) << style << 60 << true;
    }
  }
  void animatedLikeLineEdit() {
    if (QGuiApplication::platformName() != "xcb") QSKIP("styles animate nothing offscreen");
    if (!GtkThemeForm().isEmpty()) QSKIP("the run without the GTK theme has its styles");
    QFETCH(QString, style);
    QFETCH(int, width);
    QFETCH(bool, pointer);
    const std::unique_ptr<QStyle> used(QStyleFactory::create(style));
    QVERIFY(used != nullptr);
    const Change in = [&](QWidget& field, QWidget&) {
      if (pointer) {
        QCursor::setPos(field.mapToGlobal(field.rect().center()));
      } else {
        field.setFocus(Qt::OtherFocusReason);
      }
    };
    const Change out = [&](QWidget& field, QWidget& other) {
      if (pointer) {
        QCursor::setPos(field.window()->geometry().bottomRight() + QPoint(50, 50));
      } else {
        other.setFocus(Qt::OtherFocusReason);
      }
    };
    const QList<QImage> stock = Transitions<QLineEdit>(used.get(), width, in, out);
    const QList<QImage> ours = Transitions<Entry>(used.get(), width, in, out);
    QVERIFY2(stock.size() == 4 && ours.size() == 4, "no capture came promptly after its change");
    static const char* const kMoments[] = {"in, at once", "in, settled", "out, at once",
                                           "out, settled"};
    QStringList failures;
    for (int i = 0; i < 4; ++i) {
      QCOMPARE(ours[i].size(), stock[i].size());
      if (const int differing = Differing(ours[i], stock[i])) {
        const QString name = QString("%1-%2")
                                 .arg(QTest::currentDataTag(), kMoments[i])
                                 .replace(QRegularExpression("[^A-Za-z0-9]+"), "-");
        stock[i].save(QDir::temp().filePath("entry-animated-stock-" + name + ".png"));
        ours[i].save(QDir::temp().filePath("entry-animated-ours-" + name + ".png"));
        failures << QString("%1: %2 pixels differ").arg(kMoments[i]).arg(differing);
      }
    }
    if (!failures.isEmpty())
      QFAIL(qPrintable(failures.join("; ") + " (entry-animated-*.png in the temp folder)"));
  }

  // The colours the application gives line edits by class, as platform themes do (the GTK theme
  // of Qt 6.8 gives them a base of their own), are the entry's too; those set on its window or on
  // the field itself go over them, as over a line edit's.
  void colouredLikeLineEdit_data() {
    QTest::addColumn<bool>("window");
    QTest::addColumn<bool>("field");
    QTest::newRow("line edits' colours") << false << false;
    QTest::newRow("and the window's") << true << false;
    QTest::newRow("and the field's") << false << true;
    QTest::newRow("and both") << true << true;
  }
  void colouredLikeLineEdit() {
    QFETCH(bool, window);
    QFETCH(bool, field);
    const QPalette before = QApplication::palette("QLineEdit");
    QPalette lineEdits = QApplication::palette();
    lineEdits.setColor(QPalette::Base, QColor(0xff, 0xe0, 0xc0));
    lineEdits.setColor(QPalette::Text, QColor(0x20, 0x30, 0x60));
    lineEdits.setColor(QPalette::Highlight, QColor(0xa0, 0x30, 0x30));
    lineEdits.setColor(QPalette::HighlightedText, QColor(0xf0, 0xf0, 0x80));
    QApplication::setPalette(lineEdits, "QLineEdit");
    const auto colour = [&](QWidget& w, QWidget& f) {
      if (window) {
        QPalette own = w.palette();
        own.setColor(QPalette::Base, QColor(0xc0, 0xff, 0xc0));
        own.setColor(QPalette::Highlight, QColor(0x30, 0x30, 0xa0));
        w.setPalette(own);
      }
      if (field) {
        QPalette own = f.palette();
        own.setColor(QPalette::Text, QColor(0x90, 0x10, 0x10));
        f.setPalette(own);
      }
    };
    QStyle* const style = QApplication::style();
    const QString text = QString::fromUtf8("3 Ом");
    const Shown stock = Show<QLineEdit>(style, text, 0, 3, 60, colour);
    const Shown ours = Show<Entry>(style, text, 0, 3, 60, colour);
    QApplication::setPalette(before, "QLineEdit");
    QVERIFY(!stock.image.isNull());
    QCOMPARE(ours.image.size(), stock.image.size());
    int differing = 0;
    for (int y = 0; y < ours.image.height(); ++y)
      for (int x = 0; x < ours.image.width(); ++x)
        differing += ours.image.pixel(x, y) != stock.image.pixel(x, y);
    if (differing != 0) {
      stock.image.save(QDir::temp().filePath("entry-coloured-stock.png"));
      ours.image.save(QDir::temp().filePath("entry-coloured-ours.png"));
    }
    QCOMPARE(differing, 0);
  }

  // A text longer than the entry lays out whole, far from its start: the stretch around the
  // caret lies where the line edit's whole layout puts it, the partly visible glyph at the left
  // edge too.
  void longTextLikeLineEdit_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<QList<int>>("keys");  // Qt::Key values, Shift+ as negative
    QTest::newRow("10,000, caret at the end") << 10000 << QList<int>{};
    QTest::newRow("10,000, Left 40 times") << 10000 << QList<int>(40, Qt::Key_Left);
    QTest::newRow("10,000, Shift+Left 30 times") << 10000 << QList<int>(30, -Qt::Key_Left);
    QTest::newRow("10,000, a key typed") << 10000 << QList<int>{Qt::Key_5};
    QTest::newRow("30,000, caret at the end") << 30000 << QList<int>{};
    QTest::newRow("6,000, Home, Right past the stretch's edge")
        << 6000
        << (QList<int>{Qt::Key_Home} +
            QList<int>(Entry::kStretch - Entry::kStretchMargin + 20, Qt::Key_Right));
  }
  void longTextLikeLineEdit() {
    QFETCH(int, length);
    QFETCH(QList<int>, keys);
    QString text;
    while (text.size() < length) text += QString::fromUtf8("1234567890 abcdefgh ввод Ом, 77x ");
    text.truncate(length);
    const auto show = [&](auto* field) {
      QWidget window;
      window.setGeometry(100, 100, 120, 40);
      field->setParent(&window);
      field->setFont(ToQFont(TFont{}));
      field->setGeometry(10, 10, 100, 21);
      window.show();
      window.activateWindow();
      if (!QTest::qWaitForWindowActive(&window)) return QImage();
      field->setFocus(Qt::OtherFocusReason);
      field->setText(text);
      field->repaint();
      for (const int key : keys) {
        QTest::keyClick(field, Qt::Key(std::abs(key)),
                        key < 0 ? Qt::ShiftModifier : Qt::NoModifier);
        field->repaint();
      }
      return field->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    auto* stock = new QLineEdit;
    stock->setMaxLength(1 << 30);
    const QImage expected = show(stock);
    const QImage actual = show(new Entry);
    QVERIFY(!expected.isNull());
    int differing = 0;
    for (int y = 0; y < actual.height(); ++y)
      for (int x = 0; x < actual.width(); ++x)
        differing += actual.pixel(x, y) != expected.pixel(x, y);
    if (differing != 0) {
      expected.save(QDir::temp().filePath("entry-long-stock.png"));
      actual.save(QDir::temp().filePath("entry-long-ours.png"));
    }
    QCOMPARE(differing, 0);
  }
};

VUZ_UI_TEST_MAIN(EntryStylesTest)
#include "test_entry_styles.moc"
