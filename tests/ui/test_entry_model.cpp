// The entry's editing model without pixels: its limits (the length, the undo history's memory),
// word boundaries in words of any length, against the toolkit's line edit where it has the same
// rule, and the text's direction kept through edits at the cost of what they touch.
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLineEdit>
#include <QtTest>

#include <ctime>
#include <random>

#include "Entry.h"
#include "EntryModel.h"
#include "../AddressSanitizer.h"
#include "UiTest.h"

namespace {

void Key(EntryModel& model, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
         const QString& text = QString()) {
  QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
  model.Key(&event);
}

// The direction of a text by a plain look from its start: that of its first character of a
// strong direction (a surrogate pair is one character), left to right when it has none, the
// input method's when it is empty.
Qt::LayoutDirection PlainDirection(const QString& text) {
  if (text.isEmpty()) return QGuiApplication::inputMethod()->inputDirection();
  for (qsizetype i = 0; i < text.size(); ++i) {
    char32_t c = text.at(i).unicode();
    if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
      ++i;
    }
    const QChar::Direction d = QChar::direction(c);
    if (d == QChar::DirL) return Qt::LeftToRight;
    if (d == QChar::DirR || d == QChar::DirAL) return Qt::RightToLeft;
  }
  return Qt::LeftToRight;
}

// Strong characters of each kind, one unit and two: Hebrew and Arabic letters (R, AL), a
// Phoenician letter U+10900 (R) and a mathematical capital U+1D400 (L), and their halves alone.
const QString kHebrew(QChar(0x05D0));
const QString kArabic(QChar(0x0628));
const QString kPhoenician = QString::fromUcs4(U"\U00010900");
const QString kMathBold = QString::fromUcs4(U"\U0001D400");
const QString kHigh = kPhoenician.left(1);
const QString kLow = kPhoenician.right(1);

double ThreadMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

}  // namespace

class EntryModelTest : public QObject {
  Q_OBJECT

 private slots:
  // Text beyond the maximum length is cut off as the line edit cuts it at its maxLength.
  void lengthLimit_data() {
    QTest::addColumn<QString>("initial");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("pasted");
    QTest::newRow("paste that fits") << QString("1234") << 4 << QString("56");
    QTest::newRow("paste cut to the room left") << QString("1234") << 2 << QString("abcdefghij");
    QTest::newRow("paste into a full text") << QString("1234567890") << 3 << QString("x");
    QTest::newRow("paste over a selection")
        << QString("1234567890") << -1 << QString("abcdefghijkl");
  }
  void lengthLimit() {
    QFETCH(QString, initial);
    QFETCH(int, cursor);
    QFETCH(QString, pasted);
    constexpr int kLimit = 10;
    QLineEdit stock;
    stock.setMaxLength(kLimit);
    EntryModel model(kLimit);
    stock.setText(initial);
    model.SetText(initial);
    if (cursor < 0) {
      stock.selectAll();
      model.SelectAll();
    } else {
      stock.setCursorPosition(cursor);
      model.MoveCursor(cursor, false);
    }
    stock.insert(pasted);
    model.Paste(pasted);
    QCOMPARE(model.text(), stock.text());
    QCOMPARE(model.cursor(), stock.cursorPosition());
    // A key typed into the full text is refused.
    QTest::keyClick(&stock, Qt::Key_Z);
    Key(model, Qt::Key_Z, Qt::NoModifier, "z");
    QCOMPARE(model.text(), stock.text());
  }

  // The history holds each character once: text appended by pastes, which the text itself
  // holds, costs the history nothing; text replaced is held once by the step that removed it.
  void undoHoldsNothingTwice() {
    EntryModel model;
    const QString block(100000, QChar('7'));
    for (int i = 0; i < 20; ++i) {
      model.Paste(block);
      Key(model, Qt::Key_1, Qt::NoModifier, "1");
    }
    QCOMPARE(model.size(), 20 * 100001);
    QCOMPARE(model.HistoryCharacters(), qsizetype{0});
    model.SelectAll();
    model.Paste("x");
    QCOMPARE(model.HistoryCharacters(), qsizetype{20 * 100001});
    model.Undo();  // the text back, the history holding the one "x" to redo
    QCOMPARE(model.size(), 20 * 100001);
    QCOMPARE(model.HistoryCharacters(), qsizetype{1});
    model.Redo();
    QCOMPARE(model.text(), QString("x"));
  }

  // Past the budget the oldest steps go: the newest can still be undone, the oldest not; a
  // step larger than the whole budget is the only one kept.
  void undoMemoryIsBounded_data() {
    QTest::addColumn<int>("piece");
    QTest::addColumn<int>("leastUndone");
    QTest::addColumn<int>("mostUndone");
    QTest::newRow("steps below the budget") << 300 << 2 << 19;
    QTest::newRow("steps above the budget") << 3000 << 1 << 1;
  }
  void undoMemoryIsBounded() {
    QFETCH(int, piece);
    QFETCH(int, leastUndone);
    QFETCH(int, mostUndone);
    constexpr qsizetype kBudget = 1000;
    const qsizetype bound = std::max<qsizetype>(kBudget, piece);
    EntryModel model(EntryModel::kMaxLength, kBudget);
    for (int i = 0; i < 20; ++i) {
      model.SelectAll();
      model.Paste(QString(piece, QChar('a' + i)));
      QVERIFY2(model.HistoryCharacters() <= bound,
               qPrintable(
                   QString("paste %1: %2 characters held").arg(i).arg(model.HistoryCharacters())));
    }
    int undone = 0;
    while (model.CanUndo()) {
      model.Undo();
      ++undone;
      QCOMPARE(model.text(), QString(piece, QChar('a' + 19 - undone)));
    }
    QVERIFY2(undone >= leastUndone && undone <= mostUndone,
             qPrintable(QString("%1 steps undone").arg(undone)));
    // Redo goes all the way forward again.
    while (model.CanRedo()) model.Redo();
    QCOMPARE(model.text(), QString(piece, QChar('a' + 19)));
  }

  // A whole text that is replaced is not copied (at the length limit each copy is 2 GiB): a
  // paste into an empty entry holds the pasted string itself, and its undo and redo hand that
  // one string between the history, the text and what the listener is told.
  void wholeTextsAreNotCopied() {
    struct Told : EntryModel::Listener {
      std::vector<const QChar*> removed, inserted;
      void TextChanged(int, const QString& r, const QString& i) override {
        if (!r.isEmpty()) removed.push_back(r.constData());
        if (!i.isEmpty()) inserted.push_back(i.constData());
      }
      void CursorChanged(int, int) override {}
      void SelectionSet() override {}
      void CaretSet() override {}
    } told;
    EntryModel model;
    model.SetListener(&told);
    const QString pasted(1 << 20, QChar('7'));
    const QChar* const storage = pasted.constData();
    model.Paste(pasted);
    QCOMPARE(model.text().constData(), storage);
    model.Undo();
    QVERIFY(model.text().isEmpty());
    model.Redo();
    QCOMPARE(model.text().constData(), storage);
    QCOMPARE(told.inserted, (std::vector<const QChar*>{storage, storage}));
    QCOMPARE(told.removed, (std::vector<const QChar*>{storage}));
    // Cut whole: the history's copy is the one the listener is told of.
    model.SelectAll();
    model.RemoveSelection();
    QCOMPARE(told.removed.size(), std::size_t{2});
    model.Undo();
    QCOMPARE(model.text(), pasted);
    QCOMPARE(model.text().constData(), told.removed.back());
    model.SetListener(nullptr);
  }

  // A word of any length is one word for the word keys and the double click, as in the line
  // edit.
  void longWords_data() {
    QTest::addColumn<int>("length");
    QTest::newRow("ten thousand") << 10000;
    QTest::newRow("a hundred thousand") << 100000;
  }
  void longWords() {
    QFETCH(int, length);
    const QString text = "ab " + QString(length, QChar('w')) + " cd";
    QLineEdit stock;
    stock.setMaxLength(1 << 30);
    EntryModel model;
    stock.setText(text);
    model.SetText(text);
    const auto both = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
      QTest::keyClick(&stock, key, modifiers);
      Key(model, key, modifiers);
      QCOMPARE(model.cursor(), stock.cursorPosition());
      QCOMPARE(model.SelectedText().size(), stock.selectedText().size());
      QCOMPARE(model.text(), stock.text());
    };
    both(Qt::Key_Left, Qt::ControlModifier);
    both(Qt::Key_Left, Qt::ControlModifier);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(model.cursor(), 3);
    both(Qt::Key_Right, Qt::ControlModifier);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(model.cursor(), 3 + length + 1);
    both(Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    both(Qt::Key_End, Qt::NoModifier);
    both(Qt::Key_Left, Qt::ControlModifier);
    both(Qt::Key_Backspace, Qt::ControlModifier);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(model.text(), QString("ab cd"));
    model.SetText(text);
    const auto [start, end] = model.WordAt(3 + length / 2);
    QCOMPARE(start, 3);
    QCOMPARE(end, 3 + length);
  }

  // One edit of each kind against a plain look over the whole text, and its undo and redo:
  // before, at and after the first strong character, in texts with none, and at the seams of
  // surrogate pairs (a pair split or joined by the edit changes the characters beside it).
  void directionAfterAnEdit_data() {
    QTest::addColumn<QString>("initial");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("removed");
    QTest::addColumn<QString>("inserted");
    const QString h = kHebrew, a = kArabic, p = kPhoenician, m = kMathBold;
    QTest::newRow("none: a digit typed first") << "12345" << 0 << 0 << "6";
    QTest::newRow("none: the first digit removed") << "12345" << 0 << 1 << "";
    QTest::newRow("none: a letter typed first") << "12345" << 0 << 0 << "a";
    QTest::newRow("none: a Hebrew letter in the middle") << "12345" << 2 << 0 << h;
    QTest::newRow("none: an Arabic letter at the end") << "12345" << 5 << 0 << a;
    QTest::newRow("before it: a digit") << "12" + h + "34" << 1 << 0 << "5";
    QTest::newRow("before it: a letter of the other way") << "12" + h + "34" << 1 << 0 << "a";
    QTest::newRow("before it: digits removed") << "12" + h + "34" << 0 << 2 << "";
    QTest::newRow("before it: digits replaced by a letter") << "12" + h + "34" << 0 << 2 << "a";
    QTest::newRow("at it: typed in front") << "12" + h + "34" << 2 << 0 << "b";
    QTest::newRow("at it: removed, the next one the other way") << "12" + h + "3a4" << 2 << 1 << "";
    QTest::newRow("at it: removed, none left") << "12" + h + "34" << 2 << 1 << "";
    QTest::newRow("at it: replaced by the other way") << "12" + h + "34" << 2 << 1 << "b";
    QTest::newRow("at it: removed with digits after") << "1" + h + "23b" << 1 << 3 << "";
    QTest::newRow("after it: removal") << h + "12b" << 1 << 2 << "";
    QTest::newRow("after it: the other way typed") << h + "12" << 3 << 0 << "b";
    QTest::newRow("after it: the rest removed") << h + "b" << 1 << 1 << "";
    QTest::newRow("the whole text removed") << h + "12" << 0 << 3 << "";
    QTest::newRow("into an empty text") << "" << 0 << 0 << h;
    QTest::newRow("pair: removed first") << p + "1" + m << 0 << 2 << "";
    QTest::newRow("pair: the other way typed before") << "1" + p << 1 << 0 << m;
    QTest::newRow("pair: split by a digit") << "12" + p + "34" << 3 << 0 << "5";
    QTest::newRow("pair: first, split by a digit") << p + "1" << 1 << 0 << "5";
    QTest::newRow("pair: first, its second half removed") << p + "12" << 1 << 1 << "";
    QTest::newRow("pair: first, its first half removed") << "1" + p << 1 << 1 << "";
    QTest::newRow("pair: first, half replaced") << p + m << 1 << 2 << m.right(1);
    QTest::newRow("pair: joined by a removal") << "1" + kHigh + "5" + kLow + "b" << 2 << 1 << "";
    QTest::newRow("pair: joined, the second half typed") << "12" + kHigh + "b" << 3 << 0 << kLow;
    QTest::newRow("pair: joined, the first half typed") << "12" + kLow + "b" << 2 << 0 << kHigh;
    QTest::newRow("pair: the halves of two joined") << m.left(1) + "1" + kLow << 1 << 1 << "";
    // An emoji is of no strong direction; either half of it alone is left to right.
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    QTest::newRow("pair: an emoji split") << "1" + emoji + h << 2 << 0 << "5";
    QTest::newRow("pair: an emoji's second half removed") << "1" + emoji + h << 2 << 1 << "";
    QTest::newRow("pair: an emoji joined")
        << "1" + emoji.left(1) + "5" + emoji.right(1) + h << 2 << 1 << "";
  }
  void directionAfterAnEdit() {
    QFETCH(QString, initial);
    QFETCH(int, start);
    QFETCH(int, removed);
    QFETCH(QString, inserted);
    EntryModel model;
    model.SetText(initial);
    QCOMPARE(model.direction(), PlainDirection(initial));
    model.SetSelection(start, removed);
    if (inserted.isEmpty()) {
      model.RemoveSelection();
    } else {
      model.Insert(inserted);
    }
    const QString edited = initial.left(start) + inserted + initial.mid(start + removed);
    QCOMPARE(model.text(), edited);
    QCOMPARE(model.direction(), PlainDirection(edited));
    model.Undo();
    QCOMPARE(model.text(), initial);
    QCOMPARE(model.direction(), PlainDirection(initial));
    model.Redo();
    QCOMPARE(model.text(), edited);
    QCOMPARE(model.direction(), PlainDirection(edited));
  }

  // Random edits, undos and redos against the plain look after each: pieces of every kind of
  // character, halves of pairs among them, and runs of letters long enough that only the first
  // of them are kept, before runs of digits; every ASCII unit typed once.
  void directionThroughRandomEdits() {
    EntryModel model;
    for (int u = 0; u < 0x80; ++u) {  // before a right-to-left letter
      model.SetText("1" + kHebrew);
      model.MoveCursor(1, false);
      model.Insert(QString(QChar(u)));
      QVERIFY2(model.direction() == PlainDirection(model.text()),
               qPrintable(QString("unit %1").arg(u)));
    }
    const QString pieces[] = {"7",
                              "0",
                              " ",
                              ".",
                              "a",
                              kHebrew,
                              kArabic,
                              kPhoenician,
                              kMathBold,
                              kHigh,
                              kLow,
                              QString(QChar(0x0301)),
                              QString(QChar(0x200F)),
                              QString(QChar(0x061C)),
                              QString(QChar(0x0660))};
    for (unsigned seed = 1; seed <= 300; ++seed) {
      std::mt19937 random(seed);
      const auto below = [&](int n) { return n <= 0 ? 0 : int(random() % unsigned(n)); };
      const auto piece = [&] {
        QString made;
        switch (below(8)) {
          case 0:  // more letters than are kept
            for (int i = below(120) + 40; i > 0; --i) made += below(2) ? "b" : kHebrew;
            break;
          case 1:
            made = QString(below(200) + 1, QChar('7'));
            break;
          default:
            for (int i = below(6); i > 0; --i) made += pieces[below(std::size(pieces))];
        }
        return made;
      };
      model.SetText(below(2) ? piece() + piece() : QString());
      for (int step = 0; step < 150; ++step) {
        const int length = model.size();
        const int what = length > 800 ? 0 : below(9);
        const int at = below(length + 1);
        if (what == 0) {
          model.SetSelection(at, below(length - at + 1));
          model.RemoveSelection();
        } else if (what <= 3) {
          model.SetSelection(at, below(std::min(8, length - at) + 1));
          model.Insert(piece());
        } else if (what == 4) {
          model.MoveCursor(at, false);
          model.Backspace();
        } else if (what == 5) {
          model.MoveCursor(at, false);
          model.Delete();
        } else if (what == 6) {
          model.Undo();
        } else if (what == 7) {
          model.Redo();
        } else {
          model.SetText(piece() + piece() + piece());
        }
        if (model.direction() != PlainDirection(model.text()))
          QFAIL(qPrintable(QString("seed %1, step %2 (%3): the direction is %4 in \"%5\"")
                               .arg(seed)
                               .arg(step)
                               .arg(what)
                               .arg(int(model.direction()))
                               .arg(model.text())));
      }
    }
  }

  // More strong characters than the model keeps the places of, then digits, then one of the
  // other direction: the first ones taken away, the direction is that of the next one, however
  // the text was made (typed one by one with one more put in front, or inserted at once before
  // one of the other direction).
  void directionPastTheKeptLetters() {
    EntryModel model;
    const auto check = [&](const char* when) {
      QVERIFY2(model.direction() == PlainDirection(model.text()), when);
    };
    model.SetText("1");
    for (int i = 0; i < 64; ++i) model.Insert("b1");
    model.Insert(QString(10, QChar('7')) + kHebrew);
    check("typed");
    model.MoveCursor(0, false);
    model.Insert("c");
    check("one more in front");
    model.SetSelection(0, 127);  // all but the last "b1" and the digit before it
    model.RemoveSelection();
    QCOMPARE(model.text().left(2), QString("1b"));
    check("the first ones removed");
    model.Undo();
    check("undone");
    model.SetText("1" + QString(10, QChar('7')) + "b");
    model.MoveCursor(1, false);
    model.Insert(QString(64, kHebrew.at(0)) + QString(5, QChar('7')) + kHebrew);
    check("inserted at once");
    model.SetSelection(1, 64);
    model.RemoveSelection();
    QCOMPARE(model.direction(), Qt::RightToLeft);
    check("the first ones removed");
  }

  // Typing and Backspace at the start of ten million digits cost each key about what they cost
  // at the end, counted in the thread's processor time (each was 16 ms, a look over the whole
  // text); so does a letter typed there and taken away again, the first strong character. What
  // is left is the moving of the text in memory (0.3 ms here), on average over the keys: the
  // first of them may move the text to a larger buffer once. AddressSanitizer's build is
  // allowed thirty times as much (its large allocations poison and quarantine their memory).
  void directionCostsWhatTheEditTouches() {
    constexpr int kSlowdown = kAddressSanitizerSlowdown;
    EntryModel model;
    model.Paste(QString(10000000, QChar('7')));
    double total[2] = {0, 0}, worst[2] = {0, 0};
    int keys = 0;
    for (const int end : {0, 1}) {
      Key(model, end ? Qt::Key_End : Qt::Key_Home);
      keys = 0;
      const auto timed = [&](Qt::Key key, const QString& text) {
        const double begin = ThreadMs();
        Key(model, key, Qt::NoModifier, text);
        const double ms = ThreadMs() - begin;
        total[end] += ms;
        worst[end] = std::max(worst[end], ms);
        ++keys;
      };
      for (int i = 0; i < 10; ++i) timed(Qt::Key_1, "1");
      for (int i = 0; i < 10; ++i) timed(Qt::Key_Backspace, QString());
      timed(Qt::Key_A, kHebrew);
      QCOMPARE(model.direction(), Qt::RightToLeft);
      timed(Qt::Key_B, "b");
      timed(Qt::Key_Backspace, QString());
      QCOMPARE(model.direction(), Qt::RightToLeft);
      timed(Qt::Key_Backspace, QString());
      QCOMPARE(model.direction(), Qt::LeftToRight);
    }
    const double start_ms = total[0] / keys, end_ms = total[1] / keys;
    QVERIFY2(
        start_ms < 5 * kSlowdown + 2 * end_ms,
        qPrintable(QString("a key at the start: %1 ms (at most %2), at the end %3 ms (at most %4)")
                       .arg(start_ms)
                       .arg(worst[0])
                       .arg(end_ms)
                       .arg(worst[1])));
    QCOMPARE(model.text(), QString(10000000, QChar('7')));
  }
};

VUZ_UI_TEST_MAIN(EntryModelTest)
#include "test_entry_model.moc"
