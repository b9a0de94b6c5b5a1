// The entry against the toolkit's line edit on random sequences: the same seeded steps (keys of
// the platform's bindings, Latin and Cyrillic typing, the clipboard, undo and redo, mouse
// presses, clicks, double and triple clicks and drags, input-method compositions and commits,
// drops)
// go to an Entry and to a QLineEdit of the same geometry and font, and after every step their
// text, caret, selection, undo and redo availability, clipboard and (with an active
// accessibility bridge) the kinds of accessibility events they sent must agree.
//
//   VUZ_ENTRY_SEQUENCES=N   sequences to run (default 150: a few seconds)
//   VUZ_ENTRY_SEED=S        the first sequence's seed (default 1); sequence i uses S + i
//   VUZ_ENTRY_ALL=1         go on after a difference and count them all
// tests/ui/entry-differential runs any number of them.
#include <QAccessible>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QRandomGenerator>
#include <QStyleHints>

#include <functional>

#include "Entry.h"
#include "Graphics.h"
#include "UiTest.h"

namespace {

constexpr int kWidth = 100;

struct Event {
  QAccessible::Event type;
  int a, b;  // caret, or selection start and end, or change position
  QString text;
  bool operator==(const Event&) const = default;
};

std::vector<Event>* g_events = nullptr;
QObject* g_recorded = nullptr;

// Events about a line edit of no window, or about the entry's own line edit, which it draws its
// frame for and which is no part of what a reader sees, by type.
QMap<int, int> g_hidden_events;

void Record(QAccessibleEvent* event) {
  auto* line_edit = qobject_cast<QLineEdit*>(event->object());
  if (line_edit != nullptr && ((line_edit->parent() == nullptr && !line_edit->isVisible()) ||
                               dynamic_cast<Entry*>(line_edit->parent()) != nullptr))
    ++g_hidden_events[event->type()];
  if (g_events == nullptr || event->object() != g_recorded) return;
  switch (event->type()) {
    case QAccessible::TextCaretMoved:
      g_events->push_back({event->type(), static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition(), 0, {}});
      break;
    case QAccessible::TextSelectionChanged: {
      auto* e = static_cast<QAccessibleTextSelectionEvent*>(event);
      g_events->push_back({event->type(), e->selectionStart(), e->selectionEnd(), {}});
      break;
    }
    case QAccessible::TextInserted: {
      auto* e = static_cast<QAccessibleTextInsertEvent*>(event);
      g_events->push_back({event->type(), e->changePosition(), 0, e->textInserted()});
      break;
    }
    case QAccessible::TextRemoved: {
      auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
      g_events->push_back({event->type(), e->changePosition(), 0, e->textRemoved()});
      break;
    }
    case QAccessible::TextUpdated: {
      auto* e = static_cast<QAccessibleTextUpdateEvent*>(event);
      g_events->push_back({event->type(), e->changePosition(), 0, e->textRemoved() + "|" + e->textInserted()});
      break;
    }
    default:
      break;
  }
}

QString Describe(const std::vector<Event>& events) {
  QStringList out;
  for (const Event& e : events)
    out << QString("%1(%2,%3,'%4')").arg(int(e.type), 0, 16).arg(e.a).arg(e.b).arg(e.text);
  return out.join(' ');
}

// One step: a name to show, and what it does to either widget.
struct Step {
  QString name;
  std::function<void(QWidget*)> act;
  bool departure_with_selection = false;  // an intended departure when text is selected
  // Undo and redo: the line edit of Qt 6.4 tells screen readers nothing of them, the entry
  // tells the text removed and inserted and the caret, so their events are not compared.
  bool untold = false;
};

struct State {
  QString text;
  int cursor;
  bool selected;
  int selection_start;
  QString selection;
  bool undo, redo;
  QString clipboard;
  int caret_x;  // where the caret is on the screen (the text's scroll)
  std::vector<Event> events;
  bool operator==(const State&) const = default;
  QString Show() const {
    return QString("\"%1\" caret %2 at x %9 selection %3 \"%4\" undo %5 redo %6 clipboard \"%7\" events %8")
        .arg(text).arg(cursor).arg(selected ? selection_start : -1).arg(selection).arg(undo).arg(redo)
        .arg(clipboard, Describe(events)).arg(caret_x);
  }
};

// After a redo the line edit of Qt 6.4 may say it has selected text while its selection start
// is -1 and nothing is drawn selected: that counts as no selection.
template <class Field>
State StateOf(Field* field, std::vector<Event> events) {
  const bool selected = field->hasSelectedText() && field->selectionStart() >= 0;
  return {field->text(), field->cursorPosition(), selected, selected ? field->selectionStart() : -1,
          selected ? field->selectedText() : QString(), field->isUndoAvailable(), field->isRedoAvailable(),
          QGuiApplication::clipboard()->text(),
          field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x(), std::move(events)};
}

void SendMouse(QWidget* w, QEvent::Type type, int x, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = {}) {
  const QPointF at(x, 10);
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, at, w->mapToGlobal(at), button, buttons, modifiers);
  QCoreApplication::sendEvent(w, &event);
  w->repaint();  // painted between the pointer's events, as on a screen
}

class Generator {
 public:
  explicit Generator(quint32 seed) : random_(seed) {}

  int Below(int n) { return static_cast<int>(random_.bounded(n)); }

  QString Text(int max) {
    static const QString kChars = QString::fromUtf8("abcxyz 0123.,-вводОмЖж  ");
    QString text;
    for (int n = Below(max + 1); n > 0; --n) text += kChars.at(Below(static_cast<int>(kChars.size())));
    return text;
  }

  Step Next() {
    static const QKeySequence::StandardKey kBound[] = {
        QKeySequence::MoveToNextChar, QKeySequence::MoveToPreviousChar, QKeySequence::SelectNextChar,
        QKeySequence::SelectPreviousChar, QKeySequence::MoveToNextWord, QKeySequence::MoveToPreviousWord,
        QKeySequence::SelectNextWord, QKeySequence::SelectPreviousWord, QKeySequence::MoveToStartOfLine,
        QKeySequence::MoveToEndOfLine, QKeySequence::SelectStartOfLine, QKeySequence::SelectEndOfLine,
        QKeySequence::Undo, QKeySequence::Redo, QKeySequence::Undo, QKeySequence::Redo,
        QKeySequence::Cut, QKeySequence::Copy, QKeySequence::Paste, QKeySequence::SelectAll,
        QKeySequence::Delete, QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord,
        QKeySequence::DeleteEndOfLine, QKeySequence::DeleteCompleteLine};
    const int kind = Below(100);
    if (kind < 35) {
      QString typed;
      while (typed.isEmpty()) typed = Text(1);
      const QChar c = typed.at(0);
      return {QString("type '%1'").arg(c), [c](QWidget* w) {
                const Qt::Key key = c == ' ' ? Qt::Key_Space : Qt::Key(c.toUpper().unicode());
                QTest::sendKeyEvent(QTest::Press, w, key, QString(c), Qt::NoModifier);
                QTest::sendKeyEvent(QTest::Release, w, key, QString(c), Qt::NoModifier);
              }};
    }
    if (kind < 42) {
      const Qt::KeyboardModifiers m = Below(4) == 0 ? Qt::ShiftModifier : Qt::NoModifier;
      return {m ? "Shift+Backspace" : "Backspace", [m](QWidget* w) { QTest::keyClick(w, Qt::Key_Backspace, m); }};
    }
    if (kind < 80) {
      const QKeySequence::StandardKey standard = kBound[Below(std::size(kBound))];
      const QList<QKeySequence> bindings = QKeySequence::keyBindings(standard);
      if (bindings.isEmpty()) return Next();
      const QKeySequence sequence = bindings.at(Below(static_cast<int>(bindings.size())));
      const QKeyCombination combination = sequence[0];
      const bool word_delete = standard == QKeySequence::DeleteStartOfWord || standard == QKeySequence::DeleteEndOfWord;
      const bool untold = standard == QKeySequence::Undo || standard == QKeySequence::Redo;
      return {sequence.toString(), [combination](QWidget* w) {
                QTest::keyClick(w, combination.key(), combination.keyboardModifiers());
              }, word_delete, untold};
    }
    if (kind < 84) {
      const QString clip = Text(5);
      return {QString("clipboard '%1'").arg(clip), [clip](QWidget*) { QGuiApplication::clipboard()->setText(clip); }};
    }
    const int x = Below(kWidth);
    if (kind < 88) {
      const Qt::KeyboardModifiers m = Below(3) == 0 ? Qt::ShiftModifier : Qt::NoModifier;
      return {QString("%1click at %2").arg(m ? "Shift+" : "").arg(x), [x, m](QWidget* w) {
                SendMouse(w, QEvent::MouseButtonPress, x, Qt::LeftButton, m);
                SendMouse(w, QEvent::MouseButtonRelease, x, Qt::NoButton, m);
              }};
    }
    if (kind < 92) {
      const int to = Below(kWidth);
      const int clicks = 1 + Below(3);
      return {QString("%1-click at %2, drag to %3").arg(clicks).arg(x).arg(to), [x, to, clicks](QWidget* w) {
                for (int i = 0; i < clicks; ++i) {
                  SendMouse(w, QEvent::MouseButtonPress, x, Qt::LeftButton);
                  if (i == 1) SendMouse(w, QEvent::MouseButtonDblClick, x, Qt::LeftButton);
                  if (i + 1 < clicks) SendMouse(w, QEvent::MouseButtonRelease, x, Qt::NoButton);
                }
                SendMouse(w, QEvent::MouseMove, (x + to) / 2, Qt::LeftButton);
                SendMouse(w, QEvent::MouseMove, to, Qt::LeftButton);
                SendMouse(w, QEvent::MouseButtonRelease, to, Qt::NoButton);
              }};
    }
    if (kind < 94) {
      const QString commit = Text(3);
      return {QString("input method commits '%1'").arg(commit), [commit](QWidget* w) {
                QInputMethodEvent event(QString(), {});
                event.setCommitString(commit);
                QCoreApplication::sendEvent(w, &event);
              }};
    }
    if (kind < 98) {
      const QString dropped = Text(3);
      return {QString("drop of '%1' at %2").arg(dropped).arg(x), [dropped, x](QWidget* w) {
                QMimeData data;
                data.setText(dropped);
                const QPointF at(x, 10);
                QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(w, &enter);
                w->repaint();
                QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(w, &move);
                w->repaint();
                QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(w, &drop);
              }};
    }
    const QString preedit = Text(2).isEmpty() ? QString("e") : Text(2);
    const QString commit = Below(2) ? preedit : QString();
    return {QString("input method composes '%1', commits '%2'").arg(preedit, commit), [preedit, commit](QWidget* w) {
              QInputMethodEvent composing(preedit, {});
              QCoreApplication::sendEvent(w, &composing);
              QInputMethodEvent done(QString(), {});
              done.setCommitString(commit);
              QCoreApplication::sendEvent(w, &done);
            }};
  }

 private:
  QRandomGenerator random_;
};

struct Window {
  QWidget window;
  explicit Window(QWidget* field, int y) {
    window.setGeometry(100, y, kWidth + 20, 41);
    field->setParent(&window);
    field->setGeometry(10, 10, kWidth, 21);
    field->setFont(ToQFont(TFont{}));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
  }
};

// Runs one sequence; the first difference as text, or an empty string.
QString RunSequence(quint32 seed, int length, int* steps_run, int* glitches) {
  Generator generate(seed);
  auto* stock = new QLineEdit;
  Window stock_window(stock, 100);
  auto* ours = new Entry;
  Window ours_window(ours, 200);
  QGuiApplication::clipboard()->setText(generate.Text(4));
  const QString initial = generate.Below(3) == 0 ? QString() : generate.Text(12);
  stock->setText(initial);
  ours->setText(initial);
  QStringList done;
  for (int i = 0; i < length; ++i) {
    const Step step = generate.Next();
    if (step.departure_with_selection && (stock->hasSelectedText() || ours->hasSelectedText())) continue;
    const QString clipboard = QGuiApplication::clipboard()->text();
    std::vector<Event> stock_events, our_events;
    g_events = &stock_events;
    g_recorded = stock;
    step.act(stock);
    stock->repaint();  // the line edit scrolls as it paints
    State expected = StateOf(stock, stock_events);
    QGuiApplication::clipboard()->setText(clipboard);
    g_events = &our_events;
    g_recorded = ours;
    step.act(ours);
    ours->repaint();
    g_events = nullptr;
    // Without an accessibility bridge no screen reader hears anything, and what a line edit
    // hands the update handler then differs between toolkit versions (6.4's sends nothing,
    // 6.8's some selection events): the events are compared where a reader is listening.
    if (step.untold || !QAccessible::isActive()) {
      expected.events.clear();
      our_events.clear();
    }
    const State actual = StateOf(ours, our_events);
    done << step.name;
    ++*steps_run;
    // Qt 6.4's line edit, after some redos, says it has selected text while its selection
    // start is -1, or puts its caret past the end of the text, and edits from there on its own
    // way: the sequence ends there.
    if ((stock->hasSelectedText() && stock->selectionStart() < 0) || stock->cursorPosition() > stock->text().size()) {
      ++*glitches;
      return QString();
    }
    if (!(actual == expected)) {
      return QString("seed %1, initial \"%2\", steps: %3\n  line edit: %4\n  entry:     %5")
          .arg(seed).arg(initial, done.join(", "), expected.Show(), actual.Show());
    }
  }
  return QString();
}

}  // namespace

class EntryDifferentialTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    QAccessible::installUpdateHandler(Record);
    if (qEnvironmentVariableIsSet("VUZ_A11Y_SESSION")) QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);
  }
  void cleanupTestCase() { QAccessible::installUpdateHandler(nullptr); }

  void randomSequences() {
    const int sequences = qEnvironmentVariableIsSet("VUZ_ENTRY_SEQUENCES")
                              ? qEnvironmentVariableIntValue("VUZ_ENTRY_SEQUENCES") : 150;
    const quint32 seed = qEnvironmentVariableIsSet("VUZ_ENTRY_SEED")
                             ? static_cast<quint32>(qEnvironmentVariableIntValue("VUZ_ENTRY_SEED")) : 1;
    const bool all = qEnvironmentVariableIsSet("VUZ_ENTRY_ALL");
    int differing = 0, steps = 0, glitches = 0;
    for (int i = 0; i < sequences; ++i) {
      const QString difference = RunSequence(seed + static_cast<quint32>(i), 5 + static_cast<int>((seed + i) % 36), &steps, &glitches);
      if (difference.isEmpty()) continue;
      ++differing;
      if (!all) QFAIL(qPrintable(difference));
      qWarning("%s", qPrintable(difference));
    }
    qInfo("%d sequences (%d steps) from seed %u; %d differ; %d ended at a glitch of the line edit%s",
          sequences, steps, seed, differing, glitches,
          QAccessible::isActive() ? ", accessibility events compared" : "");
    QCOMPARE(differing, 0);
    // Nothing told of an object a screen reader cannot find, but that the entry's line edit was
    // shown and hidden with its window.
    const int shown = g_hidden_events.take(QAccessible::ObjectShow);
    QCOMPARE(g_hidden_events.take(QAccessible::ObjectHide), shown);
    QCOMPARE(g_hidden_events, (QMap<int, int>{}));
  }
};

VUZ_UI_TEST_MAIN(EntryDifferentialTest)
#include "test_entry_differential.moc"
