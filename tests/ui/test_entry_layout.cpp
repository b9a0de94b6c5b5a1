// The entry's layout without a widget (a QGuiApplication for the fonts): which stretch of a long
// text is laid out around the caret, where the stretch lies against a layout of the whole text,
// and the scroll that keeps the caret in view.
#include <QFont>
#include <QGuiApplication>
#include <QTextLayout>
#include <QTextLine>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <utility>

#include "EntryLayout.h"
#include "EntryModel.h"

namespace {

// A model and its layout, which is told of the model's edits as the entry tells it.
struct Field {
  EntryModel model;
  EntryLayout::Preedit preedit;
  EntryLayout layout;

  Field(const QString& text, const QFont& font) : layout(model, preedit, font) {
    model.SetListener({.text_changed = [this](int position, const QString&, const QString&) {
      layout.TextChanged(position);
    }});
    model.SetText(text);
  }
  Field(const Field&) = delete;
  Field& operator=(const Field&) = delete;

  // Where the caret is drawn after a paint: its x in the line.
  int PaintedCaret(int width) {
    layout.Scroll(width, true);
    return layout.CaretRect(width).x() + 5;
  }
};

// From where to where the text is drawn in the line: the left edge of its leftmost character
// and the right edge of its rightmost.
std::pair<int, int> Extent(Field& field, int width) {
  int left = width, right = 0;
  for (int i = 0; i < field.model.size(); ++i) {
    const QRect at = field.layout.CharacterRect(i, width);
    left = std::min(left, at.left());
    right = std::max(right, at.left() + at.width());
  }
  return {left, right};
}

QString Repeated(const QString& piece, int length) {
  QString text;
  while (text.size() < length) text += piece;
  return text.left(length);
}

const QString kDigits = QStringLiteral("0123456789");

// Advances with fractions of a pixel, so that a stretch drawn at a whole pixel would show.
QFont FractionalFont() {
  QFont font;
  font.setPixelSize(13);
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

// The x of each position of `text` laid out whole, as the entry lays out a short text.
QTextLine WholeLine(QTextLayout& whole, const QString& text, const QFont& font) {
  whole.setFont(font);
  whole.setText(text);
  QTextOption option;
  option.setTextDirection(Qt::LeftToRight);
  option.setFlags(QTextOption::IncludeTrailingSpaces);
  whole.setTextOption(option);
  whole.beginLayout();
  const QTextLine line = whole.createLine();
  whole.endLayout();
  return line;
}

}  // namespace

class EntryLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  // The stretch laid out after the caret's moves (the stretch asked for after each) and then
  // some characters typed at the caret.
  void stretch_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("moves");
    QTest::addColumn<int>("typed");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    const QString long_digits = Repeated(kDigits, 10000);
    QTest::newRow("a text at the limit, whole")
        << Repeated(kDigits, EntryLayout::kWholeLayoutLimit) << QList<int>{2000} << 0 << 0
        << EntryLayout::kWholeLayoutLimit;
    QTest::newRow("one more: the stretch at the caret at its end")
        << Repeated(kDigits, EntryLayout::kWholeLayoutLimit + 1) << QList<int>{} << 0 << 2049
        << 4097;
    QTest::newRow("at the start") << long_digits << QList<int>{0} << 0 << 0 << 2048;
    QTest::newRow("centred on the caret") << long_digits << QList<int>{5000} << 0 << 3976 << 6024;
    QTest::newRow("kept while the caret is inside its margins")
        << long_digits << QList<int>{5000, 4232, 5768} << 0 << 3976 << 6024;
    QTest::newRow("moved as the caret comes within the margin of its end")
        << long_digits << QList<int>{5000, 5769} << 0 << 4745 << 6793;
    QTest::newRow("moved as the caret comes within the margin of its start")
        << long_digits << QList<int>{5000, 4231} << 0 << 3207 << 5255;
    QTest::newRow("a jump near the end: the stretch at the end")
        << long_digits << QList<int>{5000, 9500} << 0 << 7952 << 10000;
    QTest::newRow("typing keeps the text before the caret in place")
        << long_digits << QList<int>{5000} << 500 << 3976 << 6024;
    QTest::newRow("typing to the margin moves it")
        << long_digits << QList<int>{5000} << 769 << 4745 << 6793;
    // Letters of two UTF-16 units from offset 2 on: the stretch's ends never split one.
    const QString pairs = QStringLiteral("ab") + Repeated(QString::fromUcs4(U"\U0001D400"), 8000);
    QTest::newRow("pairs: centred") << pairs << QList<int>{5000} << 0 << 3976 << 6024;
    QTest::newRow("pairs: at the end") << pairs << QList<int>{} << 0 << 5954 << 8002;
    // One more at the end: the last 2048 units begin inside a pair. The stretch begins after a
    // later pair's start (at most a longest character on) and takes in the last character, the
    // caret after it.
    QTest::newRow("pairs: the stretch at the end reaches the end")
        << pairs + QStringLiteral("z") << QList<int>{} << 0 << 6468 << 8003;
  }

  void stretch() {
    QFETCH(QString, text);
    QFETCH(QList<int>, moves);
    QFETCH(int, typed);
    QFETCH(int, start);
    QFETCH(int, end);
    Field field(text, QFont());
    field.layout.Start();
    for (const int at : moves) {
      field.model.MoveCursor(at, false);
      field.layout.Start();
    }
    for (int i = 0; i < typed; ++i) {
      field.model.Insert(QStringLiteral("5"));
      field.layout.Start();
    }
    QCOMPARE(field.layout.Start(), start);
    QCOMPARE(field.layout.End(), end);
    QCOMPARE(field.layout.Laid().text().size(), end - start);
    QVERIFY(field.layout.Start() <= field.model.cursor());
    QVERIFY(field.model.cursor() <= field.layout.End());
  }

  // A stretch of a text whose start is short enough to measure is drawn where a layout of the
  // whole text puts its characters: from one character to the next, the entry's pixels are the
  // whole layout's (its x rounded), however the widths before the stretch were measured.
  void prefix_data() {
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("edit_at");  // where a wide letter is inserted afterwards, or -1
    QTest::addColumn<int>("font_px");  // the font's size afterwards, or 0
    QTest::newRow("in the first chunk") << 3000 << -1 << 0;
    QTest::newRow("after several chunks") << 14321 << -1 << 0;
    QTest::newRow("near the measured limit") << 31003 << -1 << 0;
    QTest::newRow("after an edit in a measured chunk") << 14321 << 5000 << 0;
    QTest::newRow("after an edit at the stretch's start") << 14321 << 13297 << 0;
    QTest::newRow("after a change of the font") << 14321 << -1 << 17;
  }

  void prefix() {
    QFETCH(int, caret);
    QFETCH(int, edit_at);
    QFETCH(int, font_px);
    QFont font = FractionalFont();
    const QString text = Repeated(QStringLiteral("1234 567.89 "), 34000);
    Field field(text, font);
    constexpr int kWidth = 400;
    field.model.MoveCursor(caret, false);
    field.layout.Scroll(kWidth, true);
    if (edit_at >= 0) {
      field.model.MoveCursor(edit_at, false);
      field.model.Insert(QStringLiteral("W"));
      field.model.MoveCursor(caret, false);
    }
    if (font_px > 0) {
      font.setPixelSize(font_px);
      field.layout.SetFont(font);
    }
    const int start = field.layout.Start(), end = field.layout.End();
    QVERIFY(start > 0);
    QVERIFY(start <= EntryLayout::kMeasuredPrefix);
    QTextLayout whole;
    const QTextLine line = WholeLine(whole, field.model.text(), font);
    const qreal at_start = line.cursorToX(start);
    QVERIFY2(at_start != std::floor(at_start), "the advances have no fractions: nothing to see");
    const int first = field.layout.CharacterRect(start, kWidth).x();
    for (int i = start; i < end; ++i) {
      const int x = field.layout.CharacterRect(i, kWidth).x();
      if (x - first != qRound(line.cursorToX(i)) - qRound(at_start))
        QFAIL(qPrintable(QStringLiteral("character %1 drawn at %2 from the stretch's start, "
                                        "the whole layout's at %3")
                             .arg(i)
                             .arg(x - first)
                             .arg(qRound(line.cursorToX(i)) - qRound(at_start))));
    }
  }

  // The line edit's scroll: the caret kept in the line after each paint, a text that fits
  // aligned to the side its direction starts from.
  void scroll_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("carets");
    QTest::addColumn<int>("width");
    const QString hebrew = Repeated(QStringLiteral("\u05D0\u05D1\u05D2 "), 300);
    QTest::newRow("short, left to right")
        << Repeated(kDigits, 300) << QList<int>{300, 0, 150, 299} << 100;
    QTest::newRow("short, right to left") << hebrew << QList<int>{300, 0, 150, 1} << 100;
    QTest::newRow("a stretch, left to right")
        << Repeated(kDigits, 20000) << QList<int>{20000, 0, 10000, 10900, 15000, 19999} << 150;
    QTest::newRow("a stretch past the measured start")
        << Repeated(kDigits, 100000) << QList<int>{100000, 60000, 60900, 59100, 0} << 150;
    QTest::newRow("a stretch, right to left")
        << Repeated(QStringLiteral("\u05D0\u05D1\u05D2 "), 20000)
        << QList<int>{20000, 0, 10000, 10900, 19999} << 150;
  }

  void scroll() {
    QFETCH(QString, text);
    QFETCH(QList<int>, carets);
    QFETCH(int, width);
    Field field(text, QFont());
    for (const int at : carets) {
      field.model.MoveCursor(at, false);
      for (int paint = 0; paint < 2; ++paint) {  // the rule's steps
        const int x = field.PaintedCaret(width);
        if (x < 0 || x >= width)
          QFAIL(qPrintable(QStringLiteral("the caret at %1 painted at x %2").arg(at).arg(x)));
      }
    }
  }

  void alignment_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("right");
    QTest::newRow("left to right") << QStringLiteral("12 + 34") << false;
    QTest::newRow("right to left") << QStringLiteral("\u05D0\u05D1\u05D2 12") << true;
    QTest::newRow("neutral") << QStringLiteral("  ") << false;
  }

  void alignment() {
    QFETCH(QString, text);
    QFETCH(bool, right);
    constexpr int kWidth = 200;
    Field field(text, QFont());
    field.model.MoveCursor(1, false);
    field.layout.Scroll(kWidth, true);
    const auto [left, right_edge] = Extent(field, kWidth);
    const bool aligned =
        right ? right_edge >= kWidth - 2 && right_edge <= kWidth && left > kWidth / 2 : left == 0;
    QVERIFY2(aligned,
             qPrintable(QStringLiteral("the text from x %1 to %2").arg(left).arg(right_edge)));
  }

  // An edit that shortens a scrolled text before the caret (300 digits, the caret painted at
  // `caret`, then `removed` characters before it removed): where the text still reaches into the
  // line, the first paint brings the caret to the left edge and the next one the end of the text
  // to the right edge; where it no longer does, the first paint brings the end there. Between
  // paints the layout answers with what the next paint will draw, however often it is asked.
  void stepsAfterShortening_data() {
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("removed");
    QTest::addColumn<bool>("caret_first");
    QTest::newRow("a few characters") << 290 << 10 << true;
    QTest::newRow("more than the line holds") << 300 << 40 << false;
  }

  void stepsAfterShortening() {
    QFETCH(int, caret);
    QFETCH(int, removed);
    QFETCH(bool, caret_first);
    constexpr int kWidth = 100;
    Field field(Repeated(kDigits, 300), QFont());
    field.PaintedCaret(kWidth);
    QCOMPARE(field.PaintedCaret(kWidth), kWidth - 1);  // the caret at the end, at the right edge
    field.model.MoveCursor(caret, false);
    QVERIFY(field.PaintedCaret(kWidth) > 0);
    field.model.SetSelection(caret - removed, removed);
    field.model.RemoveSelection();
    const QRect asked = field.layout.CaretRect(kWidth);
    QCOMPARE(field.layout.CaretRect(kWidth), asked);
    const auto end_at_right = [&] {
      const int right = Extent(field, kWidth).second;
      return right >= kWidth - 2 && right <= kWidth;
    };
    const int first = field.PaintedCaret(kWidth);
    QCOMPARE(first, asked.x() + 5);
    // The caret at the left edge and the end not yet at the right, or the end there at once.
    QCOMPARE(first == 0 && !end_at_right(), caret_first);
    QCOMPARE(end_at_right(), !caret_first);
    field.PaintedCaret(kWidth);
    QVERIFY(end_at_right());
  }

  // A stretch that moves under the caret: where the text before it is measured, the caret goes
  // where the whole text's layout puts it (the scroll follows the stretch's start); past that,
  // it stays where it was on the screen. The line is wide enough to keep the caret in view.
  void movedStretch_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("near");  // the caret's first place, in the stretch at the end
    QTest::addColumn<int>("far");   // its second, for which the stretch moves
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("measured");
    QTest::newRow("measured") << 20000 << 19900 << 18200 << 16000 << true;
    QTest::newRow("past the measured start") << 100000 << 99900 << 60000 << 3000 << false;
  }

  void movedStretch() {
    QFETCH(int, length);
    QFETCH(int, near);
    QFETCH(int, far);
    QFETCH(int, width);
    QFETCH(bool, measured);
    const QFont font = FractionalFont();
    Field field(Repeated(kDigits, length), font);
    field.PaintedCaret(width);
    field.model.MoveCursor(near, false);
    const int before = field.PaintedCaret(width);
    QVERIFY(before > 0 && before < width - 1);
    const int old_start = field.layout.Start();
    field.model.MoveCursor(far, false);
    QVERIFY(field.layout.Start() != old_start);
    int expected = before;
    if (measured) {
      QTextLayout whole;
      const QTextLine line = WholeLine(whole, field.model.text(), font);
      expected += qRound(line.cursorToX(far)) - qRound(line.cursorToX(near));
    }
    QCOMPARE(field.layout.CaretRect(width).x() + 5, expected);
    QCOMPARE(field.PaintedCaret(width), expected);
  }
};

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  EntryLayoutTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_entry_layout.moc"
