// The entry's editing model without pixels: its limits (the length, the undo history's memory)
// and word boundaries in words of any length, against the toolkit's line edit where it has the
// same rule.
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QtTest>

#include "Entry.h"
#include "EntryModel.h"
#include "UiTest.h"

namespace {

void Key(EntryModel& model, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
         const QString& text = QString()) {
  QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
  model.Key(&event);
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
    QTest::newRow("paste over a selection") << QString("1234567890") << -1 << QString("abcdefghijkl");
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
               qPrintable(QString("paste %1: %2 characters held").arg(i).arg(model.HistoryCharacters())));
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
};

VUZ_UI_TEST_MAIN(EntryModelTest)
#include "test_entry_model.moc"
