// The entry against the toolkit's line edit on random sequences: the same seeded steps (keys of
// the platform's bindings, Latin and Cyrillic typing, the clipboard, undo and redo, mouse
// presses, clicks, double and triple clicks and drags, the middle button and the extra ones (back,
// forward), also as the third press after a double click, input-method compositions and commits,
// clicks on and beside a composition, drops, the program setting the text, the focus leaving and
// coming back by Tab, Shift+Tab, the mouse and the window's deactivation, the context menu and
// each of its entries) go to an Entry and to a QLineEdit of the same geometry and font, each in
// an active window of its own beside a button that takes the focus, one sequence first in the
// line edit, then in the entry. Each paints what it asked to paint between a key's press and its
// release and after every step, as on a screen (no more: the line edit's scroll takes a step at
// each of its paints). After every step their text, caret, selection, undo and redo
// availability, clipboard, focus, the painted scroll (the caret's place and the text positions
// under three points), the input method's anchor rectangle and whether the input method was told
// of a click's move during a composition, the context menu's entries (with their icons) and size
// when one was opened, the answers to a screen reader's text queries and (with an active
// accessibility bridge) the accessibility events they sent, in order, must agree.
//
//   VUZ_ENTRY_SEQUENCES=N   sequences to run (default 60: a few seconds)
//   VUZ_ENTRY_SEED=S        the first sequence's seed (default 1); sequence i uses S + i
//   VUZ_ENTRY_ALL=1         go on after a difference and count them all
// tests/ui/entry-differential runs any number of them. knownSequences replays sequences that once
// differed, with what may follow them.
#include <QAccessible>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QRandomGenerator>
#include <QMenu>
#include <QInputMethod>
#include <QPushButton>
#include <QStyleHints>

#include <algorithm>
#include <functional>
#include <type_traits>
#include <utility>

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
      g_events->push_back({event->type(),
                           static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition(),
                           0,
                           {}});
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
    case QAccessible::Focus:
      // A window activated again tells the focus once or twice, as the X server's focus events
      // happen to come (Qt 6.8, for the line edit as for the entry): one in a row is kept.
      if (g_events->empty() || g_events->back().type != QAccessible::Focus)
        g_events->push_back({event->type(), 0, 0, {}});
      break;
    case QAccessible::TextUpdated: {
      auto* e = static_cast<QAccessibleTextUpdateEvent*>(event);
      g_events->push_back(
          {event->type(), e->changePosition(), 0, e->textRemoved() + "|" + e->textInserted()});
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
  // An intended departure when text is selected, where the toolkit's line edit deletes a word
  // beyond the selection as well (Ctrl+Backspace and Ctrl+Delete; Qt 6.4, not 6.8 or 6.11).
  bool departure_with_selection = false;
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
  QString clipboard, x_selection;  // the X selection where there is one
  int caret_x;                     // where the caret is on the screen (the text's scroll)
  bool focus;
  QString menu;     // the context menu's entries, when the step opened it
  QString queries;  // a screen reader's text queries and their answers
  std::vector<Event> events;
  QString points;        // the text positions under three points: where the text is painted
  int anchor_x = 0;      // the input method's anchor rectangle
  QString input_method;  // what the input method was told, when the step composed
  bool operator==(const State&) const = default;
  QString Show() const {
    return QString(
               "\"%1\" caret %2 at x %9 selection %3 \"%4\" undo %5 redo %6 clipboard \"%7\" X "
               "selection \"%13\" focus %10 events %8%11%12")
               .arg(text)
               .arg(cursor)
               .arg(selected ? selection_start : -1)
               .arg(selection)
               .arg(undo)
               .arg(redo)
               .arg(clipboard, Describe(events))
               .arg(caret_x)
               .arg(focus)
               .arg(menu.isEmpty() ? QString() : "\n    menu: " + menu, "\n    queries: " + queries)
               .arg(x_selection) +
           QString("\n    positions under points %1, anchor at x %2%3")
               .arg(points)
               .arg(anchor_x)
               .arg(input_method.isEmpty() ? QString() : ", input method: " + input_method);
  }
};

QString g_menu;          // what the last context menu offered
QString g_input_method;  // what the input method was told in the last step that composed
int g_told = 0;  // how many times the input method was told that the caret's rectangle changed
// The line edit puts its caret past the end of its text (and may select all) at a click beside a
// composition that falls further than the composition's length before the end: it places the
// caret as many characters further as the composition has. The sequence ends there.
bool g_past_the_end = false;

// The screen reader's text queries at the caret (-2), the end (-1), the start, the last
// character, the end, past it and at `random`, by characters, words, sentences and lines; and
// the selection queries.
QString Queries(QWidget* field, int random) {
  QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(field)->textInterface();
  const int length = text->characterCount();
  QStringList out;
  for (const QAccessible::TextBoundaryType type :
       {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::SentenceBoundary,
        QAccessible::LineBoundary}) {
    for (const int offset : {-2, -1, 0, length - 1, length, length + 1, random}) {
      for (const int kind : {-1, 0, 1}) {
        // The toolkit's own word and sentence query at the end of the text, and its word query
        // at the start of a text that begins with a blank or punctuation, never return (Qt 6.4
        // and 6.8): the line edit is not asked there, nor is the entry.
        const int at = offset == -2 ? text->cursorPosition() : offset == -1 ? length : offset;
        if (kind == 0 && !EntryModel::LineEditNewer(EntryModel::ToolkitRule::AnswersAtTheEnds) &&
            type != QAccessible::CharBoundary && type != QAccessible::LineBoundary &&
            (at == length || (type == QAccessible::WordBoundary && at == 0 && length > 0 &&
                              !text->text(0, 1).at(0).isLetterOrNumber())))
          continue;
        int start = 7, end = 7;
        const QString answer = kind < 0    ? text->textBeforeOffset(offset, type, &start, &end)
                               : kind == 0 ? text->textAtOffset(offset, type, &start, &end)
                                           : text->textAfterOffset(offset, type, &start, &end);
        out << QString("%1%2@%3='%4'%5-%6")
                   .arg(QChar("bax"[kind + 1]))
                   .arg(int(type))
                   .arg(offset)
                   .arg(answer)
                   .arg(start)
                   .arg(end);
      }
    }
  }
  for (const int index : {0, 1}) {
    int start = 7, end = 7;
    text->selection(index, &start, &end);
    out << QString("sel%1=%2-%3").arg(index).arg(start).arg(end);
  }
  out << QString("count=%1 cursor=%2").arg(text->selectionCount()).arg(text->cursorPosition());
  return out.join(' ');
}

// After a redo the line edit (Qt 6.4, 6.8 and 6.11) may say it has selected text while its
// selection start is -1 and nothing is drawn selected: that counts as no selection.
template <class Field>
State StateOf(Field* field, std::vector<Event> events, int random_offset) {
  const bool selected = field->hasSelectedText() && field->selectionStart() >= 0;
  State state{field->text(),
              field->cursorPosition(),
              selected,
              selected ? field->selectionStart() : -1,
              selected ? field->selectedText() : QString(),
              field->isUndoAvailable(),
              field->isRedoAvailable(),
              QGuiApplication::clipboard()->text(),
              QGuiApplication::clipboard()->text(QClipboard::Selection),
              field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x(),
              field->hasFocus(),
              std::exchange(g_menu, QString()),
              Queries(field, random_offset),
              std::move(events),
              {},
              0,
              {}};
  QStringList points;
  for (const int x : {3, kWidth / 2, kWidth - 4}) {
    if constexpr (std::is_same_v<Field, Entry>) {
      points << QString::number(field->positionAt(x));
    } else {
      points << QString::number(field->cursorPositionAt(QPoint(x, 10)));
    }
  }
  state.points = points.join(' ');
  state.anchor_x = field->inputMethodQuery(Qt::ImAnchorRectangle).toRect().center().x();
  state.input_method = std::exchange(g_input_method, QString());
  return state;
}

// Waits until `window` is the active window (the platform's answer, not a sleep).
void WaitActive(QWidget* window) {
  window->activateWindow();
  QDeadlineTimer deadline(5000);
  while (QApplication::activeWindow() != window && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

QWidget* g_elsewhere = nullptr;  // another window, for the field's window to lose the activation to

QPushButton* NeighbourOf(QWidget* field) { return field->window()->findChild<QPushButton*>(); }

// The context menu, opened as the pointer or the menu key opens it; its entries are noted, and
// then the entry `pick` of its commands (Undo, Redo, Cut, Copy, Paste, Delete, Select All) is
// clicked, or the menu closed with Escape (-1, or when the entry is disabled).
void ContextMenu(QWidget* field, int x, bool by_mouse, int pick) {
  const QPoint at(x, 10);
  QContextMenuEvent event(by_mouse ? QContextMenuEvent::Mouse : QContextMenuEvent::Keyboard, at,
                          field->mapToGlobal(at));
  QCoreApplication::sendEvent(field, &event);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  if (menu == nullptr) {
    g_menu = "none";
    return;
  }
  QStringList entries;
  QList<QAction*> commands;
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) {
      entries << "--";
      continue;
    }
    commands << action;
    entries << QString("%1[%2%3%4%5]")
                   .arg(action->text(), action->isEnabled() ? "" : " disabled",
                        action->isVisible() ? "" : " hidden", action->shortcut().toString(),
                        action->menu() != nullptr ? " submenu" : "");
    // The icon the theme gives it (the GTK platform theme gives the entries icons).
    if (!action->icon().isNull()) entries.last() += QString("{icon %1}").arg(action->icon().name());
    if (!action->objectName().isEmpty())
      entries.last() += QString("{%1}").arg(action->objectName());
  }
  g_menu = entries.join(' ') + " " + menu->objectName() +
           QString(" %1x%2").arg(menu->sizeHint().width()).arg(menu->sizeHint().height());
  if (pick >= 0 && pick < commands.size() && commands.at(pick)->isEnabled()) {
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(commands.at(pick)).center());
  } else {
    QTest::keyClick(menu, Qt::Key_Escape);
  }
  if (QApplication::activePopupWidget() == menu) menu->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The X server's focus events of the menu's closing (its grab let go) come in as it sends
  // them, on a loaded machine after the step's comparison: a round trip to the server takes
  // them all in, for both widgets alike.
  QGuiApplication::sync();
  QCoreApplication::processEvents();
}

void SetTextOf(QWidget* field, const QString& text) {
  if (auto* stock = qobject_cast<QLineEdit*>(field)) {
    stock->setText(text);
  } else {
    static_cast<Entry*>(field)->setText(text);
  }
}

void SendMouse(QWidget* w, QEvent::Type type, int x, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = {}) {
  const QPointF at(x, 10);
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, at, w->mapToGlobal(at), button, buttons, modifiers);
  QCoreApplication::sendEvent(w, &event);
  w->repaint();  // painted between the pointer's events, as on a screen
}

// The paints a widget has asked for, made now: what a screen shows once the events before have
// been handled, where a forced repaint would show more (the line edit's scroll takes a step at
// each of its paints).
void PaintPending(QWidget*) { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); }

// Paints what a key's press asked for before its release comes, as on a screen, where the two
// come one after the other.
class PaintBeforeRelease : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyRelease) PaintPending(static_cast<QWidget*>(watched));
    return false;
  }
};

// A press, move or release of any button; what it asked to paint painted after it.
void SendButton(QWidget* w, QEvent::Type type, int x, Qt::MouseButton button,
                Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = {}) {
  const QPointF at(x, 10);
  QMouseEvent event(type, at, w->mapToGlobal(at), button, buttons, modifiers);
  QCoreApplication::sendEvent(w, &event);
  PaintPending(w);
}

// A double click of the left button at `x`: a third press within the double-click interval
// selects all.
void DoubleClick(QWidget* w, int x) {
  SendButton(w, QEvent::MouseButtonPress, x, Qt::LeftButton, Qt::LeftButton);
  SendButton(w, QEvent::MouseButtonRelease, x, Qt::LeftButton, Qt::NoButton);
  SendButton(w, QEvent::MouseButtonPress, x, Qt::LeftButton, Qt::LeftButton);
  SendButton(w, QEvent::MouseButtonDblClick, x, Qt::LeftButton, Qt::LeftButton);
  SendButton(w, QEvent::MouseButtonRelease, x, Qt::LeftButton, Qt::NoButton);
}

// An input method composes `preedit`; the user clicks on the composition (`on`), or beside it:
// at `x`, or (with `before` in [0, 1)) at that fraction of the way to where the composition
// starts; the input method then commits `commit` (or nothing). Noted: where the caret is drawn
// after the click and, when the click moved it, whether the input method was told (so that its
// candidates follow the caret).
void ComposeAndClick(QWidget* w, const QString& preedit, bool on, int x, double before,
                     const QString& commit) {
  const int start = w->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
  QInputMethodEvent composing(preedit, {});
  QCoreApplication::sendEvent(w, &composing);
  PaintPending(w);
  const int after = w->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
  if (on) {
    x = (start + after) / 2;
  } else if (before >= 0) {
    x = static_cast<int>(start * before);
  }
  if (auto* stock = qobject_cast<QLineEdit*>(w))
    g_past_the_end = stock->cursorPositionAt(QPoint(x, 10)) > stock->text().size();
  const int told = g_told, caret = w->inputMethodQuery(Qt::ImCursorPosition).toInt();
  SendButton(w, QEvent::MouseButtonPress, x, Qt::LeftButton, Qt::LeftButton);
  SendButton(w, QEvent::MouseButtonRelease, x, Qt::LeftButton, Qt::NoButton);
  const bool moved = w->inputMethodQuery(Qt::ImCursorPosition).toInt() != caret;
  // Where the caret is drawn now: after the composition while it stays, where the click put it
  // once it is taken down.
  const int caret_x = w->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
  g_input_method = QString("clicked at %1, caret at x %2%3")
                       .arg(x)
                       .arg(caret_x)
                       .arg(!moved           ? ""
                            : g_told != told ? ", told of the caret's move"
                                             : ", not told of the caret's move");
  QInputMethodEvent done(QString(), {});
  done.setCommitString(commit);
  QCoreApplication::sendEvent(w, &done);
}

class Generator {
 public:
  explicit Generator(quint32 seed) : random_(seed) {}

  int Below(int n) { return static_cast<int>(random_.bounded(n)); }

  QString Text(int max) {
    static const QString kChars = QString::fromUtf8("abcxyz 0123.,-вводОмЖж  ");
    QString text;
    for (int n = Below(max + 1); n > 0; --n)
      text += kChars.at(Below(static_cast<int>(kChars.size())));
    return text;
  }

  Step Next() {
    // One step in ten is one of these, which the sequences before had not.
    if (Below(10) == 0) return NextRare();
    static const QKeySequence::StandardKey kBound[] = {QKeySequence::MoveToNextChar,
                                                       QKeySequence::MoveToPreviousChar,
                                                       QKeySequence::SelectNextChar,
                                                       QKeySequence::SelectPreviousChar,
                                                       QKeySequence::MoveToNextWord,
                                                       QKeySequence::MoveToPreviousWord,
                                                       QKeySequence::SelectNextWord,
                                                       QKeySequence::SelectPreviousWord,
                                                       QKeySequence::MoveToStartOfLine,
                                                       QKeySequence::MoveToEndOfLine,
                                                       QKeySequence::SelectStartOfLine,
                                                       QKeySequence::SelectEndOfLine,
                                                       QKeySequence::Undo,
                                                       QKeySequence::Redo,
                                                       QKeySequence::Undo,
                                                       QKeySequence::Redo,
                                                       QKeySequence::Cut,
                                                       QKeySequence::Copy,
                                                       QKeySequence::Paste,
                                                       QKeySequence::SelectAll,
                                                       QKeySequence::Delete,
                                                       QKeySequence::DeleteStartOfWord,
                                                       QKeySequence::DeleteEndOfWord,
                                                       QKeySequence::DeleteEndOfLine,
                                                       QKeySequence::DeleteCompleteLine};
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
      return {m ? "Shift+Backspace" : "Backspace",
              [m](QWidget* w) { QTest::keyClick(w, Qt::Key_Backspace, m); }};
    }
    if (kind < 80) {
      const QKeySequence::StandardKey standard = kBound[Below(std::size(kBound))];
      const QList<QKeySequence> bindings = QKeySequence::keyBindings(standard);
      if (bindings.isEmpty()) return Next();
      const QKeySequence sequence = bindings.at(Below(static_cast<int>(bindings.size())));
      const QKeyCombination combination = sequence[0];
      const bool word_delete =
          standard == QKeySequence::DeleteStartOfWord || standard == QKeySequence::DeleteEndOfWord;
      const bool untold = standard == QKeySequence::Undo || standard == QKeySequence::Redo;
      return {sequence.toString(),
              [combination](QWidget* w) {
                QTest::keyClick(w, combination.key(), combination.keyboardModifiers());
              },
              word_delete, untold};
    }
    if (kind < 84) {
      const QString clip = Text(5);
      return {QString("clipboard '%1'").arg(clip),
              [clip](QWidget*) { QGuiApplication::clipboard()->setText(clip); }};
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
      return {QString("%1-click at %2, drag to %3").arg(clicks).arg(x).arg(to),
              [x, to, clicks](QWidget* w) {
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
    if (kind < 96) {
      const QString dropped = Text(3);
      return {QString("drop of '%1' at %2").arg(dropped).arg(x), [dropped, x](QWidget* w) {
                QMimeData data;
                data.setText(dropped);
                const QPointF at(x, 10);
                QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton,
                                      Qt::NoModifier);
                QCoreApplication::sendEvent(w, &enter);
                w->repaint();
                QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton,
                                    Qt::NoModifier);
                QCoreApplication::sendEvent(w, &move);
                w->repaint();
                QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(w, &drop);
              }};
    }
    const QString preedit = Text(2).isEmpty() ? QString("e") : Text(2);
    const QString commit = Below(2) ? preedit : QString();
    return {QString("input method composes '%1', commits '%2'").arg(preedit, commit),
            [preedit, commit](QWidget* w) {
              QInputMethodEvent composing(preedit, {});
              QCoreApplication::sendEvent(w, &composing);
              QInputMethodEvent done(QString(), {});
              done.setCommitString(commit);
              QCoreApplication::sendEvent(w, &done);
            }};
  }

 private:
  // The program setting the text, the focus going away and back, the context menu.
  Step NextRare() {
    const int kind = Below(16);
    const int x = Below(kWidth);
    if (kind >= 12) return NextButtons(kind - 12, x);
    if (kind < 2) {
      const QString text = Below(4) == 0 ? QString() : Text(8);
      return {QString("set text '%1'").arg(text), [text](QWidget* w) { SetTextOf(w, text); }};
    }
    if (kind < 5) {
      static const char* const kNames[] = {"Tab away, Tab back", "Tab away, Shift+Tab back",
                                           "Shift+Tab away, Tab back"};
      const int how = Below(3);
      return {kNames[how], [how](QWidget* w) {
                QTest::keyClick(w, how == 2 ? Qt::Key_Backtab : Qt::Key_Tab,
                                how == 2 ? Qt::ShiftModifier : Qt::NoModifier);
                QTest::keyClick(NeighbourOf(w), how == 1 ? Qt::Key_Backtab : Qt::Key_Tab,
                                how == 1 ? Qt::ShiftModifier : Qt::NoModifier);
              }};
    }
    if (kind < 6) {
      return {QString("click away, click back at %1").arg(x), [x](QWidget* w) {
                QPushButton* neighbour = NeighbourOf(w);
                const QPoint centre = neighbour->rect().center();
                QMouseEvent press(QEvent::MouseButtonPress, centre, neighbour->mapToGlobal(centre),
                                  Qt::LeftButton, Qt::LeftButton, {});
                QCoreApplication::sendEvent(neighbour, &press);
                QMouseEvent release(QEvent::MouseButtonRelease, centre,
                                    neighbour->mapToGlobal(centre), Qt::LeftButton, Qt::NoButton,
                                    {});
                QCoreApplication::sendEvent(neighbour, &release);
                SendMouse(w, QEvent::MouseButtonPress, x, Qt::LeftButton);
                SendMouse(w, QEvent::MouseButtonRelease, x, Qt::NoButton);
              }};
    }
    if (kind < 7) {
      return {"window deactivated and activated", [](QWidget* w) {
                WaitActive(g_elsewhere);
                WaitActive(w->window());
              }};
    }
    static const char* const kCommands[] = {"Undo",  "Redo",   "Cut",       "Copy",
                                            "Paste", "Delete", "Select All"};
    const int pick = Below(8) - 1;
    const bool by_mouse = Below(2) == 0;
    return {QString("context menu by %1 at %2, %3")
                .arg(by_mouse ? "mouse" : "key")
                .arg(x)
                .arg(pick < 0 ? "Escape" : kCommands[pick]),
            [x, by_mouse, pick](QWidget* w) { ContextMenu(w, x, by_mouse, pick); }, false,
            pick == 0 || pick == 1};
  }

  // The middle button and the extra ones (back, forward), also as the third click after a double
  // click; compositions clicked on and beside.
  Step NextButtons(int kind, int x) {
    const bool after_double = Below(2) == 0;
    const int near = std::clamp(x + Below(5) - 2, 0, kWidth - 1);
    const QString first = after_double ? QString("double-click at %1, ").arg(near) : QString();
    if (kind == 0) {
      const int release = Below(4) == 0 ? -16 : x;
      const Qt::KeyboardModifiers m = Below(4) == 0 ? Qt::ShiftModifier : Qt::NoModifier;
      return {QString("%1%2middle-click at %3, released at %4")
                  .arg(first, m ? "Shift+" : "")
                  .arg(x)
                  .arg(release),
              [=](QWidget* w) {
                if (after_double) DoubleClick(w, near);
                SendButton(w, QEvent::MouseButtonPress, x, Qt::MiddleButton, Qt::MiddleButton, m);
                if (release != x)
                  SendButton(w, QEvent::MouseMove, release, Qt::NoButton, Qt::MiddleButton, m);
                SendButton(w, QEvent::MouseButtonRelease, release, Qt::MiddleButton, Qt::NoButton,
                           m);
              }};
    }
    if (kind == 1) {
      const Qt::MouseButton button = Below(2) == 0 ? Qt::BackButton : Qt::ForwardButton;
      const Qt::KeyboardModifiers m = Below(3) == 0 ? Qt::ShiftModifier : Qt::NoModifier;
      const int to = Below(3) == 0 ? Below(kWidth) : x;
      return {QString("%1%2%3 button at %4, moved to %5")
                  .arg(first, m ? "Shift+" : "", button == Qt::BackButton ? "back" : "forward")
                  .arg(x)
                  .arg(to),
              [=](QWidget* w) {
                if (after_double) DoubleClick(w, near);
                SendButton(w, QEvent::MouseButtonPress, x, button, button, m);
                if (to != x) SendButton(w, QEvent::MouseMove, to, Qt::NoButton, button, m);
                SendButton(w, QEvent::MouseButtonRelease, to, button, Qt::NoButton, m);
              }};
    }
    QString preedit = Text(3);
    if (preedit.isEmpty()) preedit = QString("ni");
    const QString commit = Below(2) ? preedit : QString();
    const bool on = Below(2) == 0;
    const double before = Below(4) == 0 ? -1 : Below(100) / 100.0;
    const QString where = on            ? QString("on it")
                          : before >= 0 ? QString("before it (%1)").arg(before)
                                        : QString("at %1").arg(x);
    return {
        QString("input method composes '%1', click %2, commits '%3'").arg(preedit, where, commit),
        [=](QWidget* w) { ComposeAndClick(w, preedit, on, x, before, commit); }};
  }

  QRandomGenerator random_;
};

// The field and, after it in the tab order, a button that takes the focus.
struct Window {
  QWidget window;
  explicit Window(QWidget* field, int y) {
    window.setGeometry(100, y, kWidth + 80, 41);
    field->setParent(&window);
    field->setGeometry(10, 10, kWidth, 21);
    field->setFont(ToQFont(TFont{}));
    auto* neighbour = new QPushButton("OK", &window);
    neighbour->setFocusPolicy(Qt::StrongFocus);
    neighbour->setGeometry(kWidth + 20, 10, 50, 21);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
  }
};

// One sequence in one field: its state after each step, and the steps.
struct Run {
  std::vector<State> states;
  std::vector<bool> skipped;
  std::vector<QString> clipboards, x_selections;  // before each step
  int glitch_at = -1;
};

// Runs the steps from `initial`; the first difference as text, or an empty string.
QString RunSteps(const QString& name, const QString& initial, const QString& clipboard,
                 const std::vector<Step>& steps, const std::vector<int>& offsets, int* steps_run,
                 int* glitches) {
  const int length = static_cast<int>(steps.size());
  auto* stock = new QLineEdit;
  Window stock_window(stock, 100);
  auto* ours = new Entry;
  Window ours_window(ours, 200);
  // The line edit first, then the entry on the same steps from the same clipboards.
  Run runs[2];
  QWidget* fields[2] = {stock, ours};
  for (int f = 0; f < 2; ++f) {
    QWidget* field = fields[f];
    Run& run = runs[f];
    SetTextOf(field, initial);
    WaitActive(field->window());
    field->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    g_recorded = field;
    PaintBeforeRelease painter;
    field->installEventFilter(&painter);
    for (int i = 0; i < length; ++i) {
      if (f == 1 && runs[0].glitch_at >= 0 && i >= runs[0].glitch_at) break;
      QClipboard* board = QGuiApplication::clipboard();
      if (f == 0) {
        if (i == 0) {
          board->setText(clipboard);
          if (board->supportsSelection()) board->setText(clipboard, QClipboard::Selection);
        }
        run.clipboards.push_back(board->text());
        run.x_selections.push_back(board->text(QClipboard::Selection));
      } else {
        board->setText(runs[0].clipboards[i]);
        if (board->supportsSelection())
          board->setText(runs[0].x_selections[i], QClipboard::Selection);
      }
      const Step& step = steps[i];
      auto* line_edit = qobject_cast<QLineEdit*>(field);
      const bool selected = line_edit != nullptr ? line_edit->hasSelectedText()
                                                 : static_cast<Entry*>(field)->hasSelectedText();
      const bool skip = f == 0 ? step.departure_with_selection && selected &&
                                     !EntryModel::LineEditNewer(
                                         EntryModel::ToolkitRule::WordDeleteTakesJustTheSelection)
                               : runs[0].skipped[i];
      run.skipped.push_back(skip);
      if (skip) {
        run.states.push_back({});
        continue;
      }
      std::vector<Event> events;
      g_events = &events;
      step.act(field);
      PaintPending(field);  // the line edit scrolls as it paints
      g_events = nullptr;
      // Without an accessibility bridge no screen reader hears anything, and what a line edit
      // hands the update handler then differs between toolkit versions (6.4's sends nothing,
      // 6.8's some selection events): the events are compared where a reader is listening.
      if (step.untold || !QAccessible::isActive()) events.clear();
      run.states.push_back(line_edit != nullptr ? StateOf(line_edit, std::move(events), offsets[i])
                                                : StateOf(static_cast<Entry*>(field),
                                                          std::move(events), offsets[i]));
      // The line edit, after some redos, says it has selected text while its selection start
      // is -1 (Qt 6.4, 6.8 and 6.11), or puts its caret past the end of the text (6.4), and
      // edits from there on its own way: the sequence ends there.
      if (line_edit != nullptr &&
          ((line_edit->hasSelectedText() && line_edit->selectionStart() < 0) ||
           line_edit->cursorPosition() > line_edit->text().size() ||
           std::exchange(g_past_the_end, false))) {
        run.glitch_at = i;
        break;
      }
    }
    g_recorded = nullptr;
    field->removeEventFilter(&painter);
  }
  QStringList done;
  for (int i = 0; i < length; ++i) {
    if (i == runs[0].glitch_at) {
      ++*glitches;
      return QString();
    }
    if (runs[0].skipped[i]) continue;
    done << steps[i].name;
    ++*steps_run;
    if (!(runs[1].states[i] == runs[0].states[i])) {
      return QString("%1, initial \"%2\", steps: %3\n  line edit: %4\n  entry:     %5")
          .arg(name, initial, done.join(", "), runs[0].states[i].Show(), runs[1].states[i].Show());
    }
  }
  return QString();
}

// Runs one sequence of random steps.
QString RunSequence(quint32 seed, int length, int* steps_run, int* glitches) {
  Generator generate(seed);
  const QString clipboard = generate.Text(4);
  const QString initial = generate.Below(3) == 0 ? QString() : generate.Text(12);
  std::vector<Step> steps;
  std::vector<int> offsets;
  for (int i = 0; i < length; ++i) {
    steps.push_back(generate.Next());
    offsets.push_back(generate.Below(16) - 1);
  }
  return RunSteps(QString("seed %1").arg(seed), initial, clipboard, steps, offsets, steps_run,
                  glitches);
}

// A key of the platform's bindings for `key`.
Step KeyStep(QKeySequence::StandardKey key) {
  const QKeyCombination combination = QKeySequence::keyBindings(key).value(0)[0];
  return {QKeySequence(combination).toString(),
          [combination](QWidget* w) {
            QTest::keyClick(w, combination.key(), combination.keyboardModifiers());
          },
          false, key == QKeySequence::Undo || key == QKeySequence::Redo};
}

Step TypeStep(QChar c) {
  return {QString("type '%1'").arg(c), [c](QWidget* w) { QTest::keyClick(w, c.toLatin1()); }};
}

Step ClicksStep(int clicks, int x, int to) {
  return {QString("%1-click at %2, drag to %3").arg(clicks).arg(x).arg(to),
          [clicks, x, to](QWidget* w) {
            for (int i = 0; i < clicks; ++i) {
              SendMouse(w, QEvent::MouseButtonPress, x, Qt::LeftButton);
              if (i == 1) SendMouse(w, QEvent::MouseButtonDblClick, x, Qt::LeftButton);
              if (i + 1 < clicks) SendMouse(w, QEvent::MouseButtonRelease, x, Qt::NoButton);
            }
            SendMouse(w, QEvent::MouseMove, to, Qt::LeftButton);
            SendMouse(w, QEvent::MouseButtonRelease, to, Qt::NoButton);
          }};
}

}  // namespace

Q_DECLARE_METATYPE(Step)

class EntryDifferentialTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    elsewhere_.setGeometry(400, 100, 50, 41);
    elsewhere_.show();
    QVERIFY(QTest::qWaitForWindowExposed(&elsewhere_));
    g_elsewhere = &elsewhere_;
    QAccessible::installUpdateHandler(Record);
    QObject::connect(QGuiApplication::inputMethod(), &QInputMethod::cursorRectangleChanged, this,
                     [] { ++g_told; });
    if (qEnvironmentVariableIsSet("VUZ_A11Y_SESSION"))
      QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);
  }
  void cleanupTestCase() { QAccessible::installUpdateHandler(nullptr); }

  void randomSequences() {
    const int sequences = qEnvironmentVariableIsSet("VUZ_ENTRY_SEQUENCES")
                              ? qEnvironmentVariableIntValue("VUZ_ENTRY_SEQUENCES")
                              : 60;
    const quint32 seed = qEnvironmentVariableIsSet("VUZ_ENTRY_SEED")
                             ? static_cast<quint32>(qEnvironmentVariableIntValue("VUZ_ENTRY_SEED"))
                             : 1;
    const bool all = qEnvironmentVariableIsSet("VUZ_ENTRY_ALL");
    int differing = 0, steps = 0, glitches = 0;
    for (int i = 0; i < sequences; ++i) {
      const QString difference = RunSequence(
          seed + static_cast<quint32>(i), 5 + static_cast<int>((seed + i) % 36), &steps, &glitches);
      if (difference.isEmpty()) continue;
      ++differing;
      if (!all) QFAIL(qPrintable(difference));
      qWarning("%s", qPrintable(difference));
    }
    qInfo(
        "%d sequences (%d steps) from seed %u; %d differ; %d ended at a glitch of the line edit%s",
        sequences, steps, seed, differing, glitches,
        QAccessible::isActive() ? ", accessibility events compared" : "");
    QCOMPARE(differing, 0);
    // Nothing told of an object a screen reader cannot find, but that the entry's line edit was
    // shown and hidden with its window.
    const int shown = g_hidden_events.take(QAccessible::ObjectShow);
    QCOMPARE(g_hidden_events.take(QAccessible::ObjectHide), shown);
    QCOMPARE(g_hidden_events, (QMap<int, int>{}));
  }

  // Sequences that once differed, and what follows them.
  void knownSequences_data() {
    QTest::addColumn<QString>("initial");
    QTest::addColumn<std::vector<Step>>("steps");
    // A redo of a removed selection that empties the text leaves the line edit an unseen
    // selection, which it tells gone at the next move (seed 5006655 of the sequences before).
    const std::vector<Step> emptied = {TypeStep('2'),
                                       KeyStep(QKeySequence::DeleteStartOfWord),
                                       KeyStep(QKeySequence::Undo),
                                       KeyStep(QKeySequence::MoveToNextWord),
                                       KeyStep(QKeySequence::SelectAll),
                                       KeyStep(QKeySequence::Redo)};
    const std::pair<const char*, Step> nexts[] = {
        {"triple click and drag", ClicksStep(3, 34, 64)},
        {"double click", ClicksStep(2, 34, 34)},
        {"click", ClicksStep(1, 30, 30)},
        {"Left", KeyStep(QKeySequence::MoveToPreviousChar)},
        {"End", KeyStep(QKeySequence::MoveToEndOfLine)},
        {"Shift+Left", KeyStep(QKeySequence::SelectPreviousChar)},
        {"Backspace", {"Backspace", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Backspace); }}},
        {"set text", {"set text ''", [](QWidget* w) { SetTextOf(w, QString()); }}},
        {"Tab away and back",
         {"Tab away, Tab back",
          [](QWidget* w) {
            QTest::keyClick(w, Qt::Key_Tab);
            QTest::keyClick(NeighbourOf(w), Qt::Key_Tab);
          }}},
    };
    for (const auto& [name, next] : nexts) {
      std::vector<Step> steps = emptied;
      steps.push_back(next);
      steps.push_back(next);
      QTest::newRow(qPrintable(QString("redo empties the text, then %1 twice").arg(name)))
          << QString() << steps;
    }
    // Whether the unseen selection stays goes by the removed selection's direction, not by the key
    // that removed it: kept when the caret was at its start (seeds 70019478, 80015520 of the
    // sequences before). Not so when the redo removes more than one character.
    const Step left = KeyStep(QKeySequence::MoveToPreviousChar);
    const Step bs{"Backspace", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Backspace); }};
    const std::pair<const char*, std::vector<Step>> selections[] = {
        {"leftwards", {KeyStep(QKeySequence::SelectPreviousChar)}},
        {"rightwards",
         {KeyStep(QKeySequence::MoveToStartOfLine), KeyStep(QKeySequence::SelectEndOfLine)}},
    };
    const Step menu_delete{"context menu, Delete", [](QWidget* w) { ContextMenu(w, 10, true, 5); }};
    const std::pair<const char*, Step> removals[] = {{"Backspace", bs},
                                                     {"Delete", KeyStep(QKeySequence::Delete)},
                                                     {"Cut", KeyStep(QKeySequence::Cut)},
                                                     {"the context menu's Delete", menu_delete}};
    for (const auto& [direction, select] : selections) {
      for (const auto& [removal, remove] : removals) {
        std::vector<Step> steps{TypeStep('a')};
        steps.insert(steps.end(), select.begin(), select.end());
        for (const Step& s :
             {remove, KeyStep(QKeySequence::Undo), KeyStep(QKeySequence::Redo), left, left})
          steps.push_back(s);
        QTest::newRow(
            qPrintable(QString("selected %1, %2, undo, redo, Left twice").arg(direction, removal)))
            << QString() << steps;
      }
    }
    QTest::newRow("selected rightwards, removed, undo, selected leftwards, redo, Left twice")
        << QString()
        << std::vector<Step>{TypeStep('a'),
                             KeyStep(QKeySequence::SelectAll),
                             bs,
                             KeyStep(QKeySequence::Undo),
                             KeyStep(QKeySequence::MoveToEndOfLine),
                             KeyStep(QKeySequence::SelectPreviousChar),
                             KeyStep(QKeySequence::Redo),
                             left,
                             left};
    QTest::newRow("redo of Ctrl+Backspace over two characters, then Left twice")
        << QString()
        << std::vector<Step>{TypeStep('a'),
                             TypeStep('b'),
                             KeyStep(QKeySequence::DeleteStartOfWord),
                             KeyStep(QKeySequence::Undo),
                             KeyStep(QKeySequence::Redo),
                             left,
                             left};
    QTest::newRow("redo of a cut of one character, then Left twice")
        << QString()
        << std::vector<Step>{TypeStep('a'),
                             KeyStep(QKeySequence::SelectAll),
                             KeyStep(QKeySequence::Cut),
                             KeyStep(QKeySequence::Undo),
                             KeyStep(QKeySequence::Redo),
                             left,
                             left};
    // The context menu's Delete is a step of its own: the typing after it is undone alone.
    QTest::newRow("context menu's Delete, typing, undo")
        << QString("ab")
        << std::vector<Step>{KeyStep(QKeySequence::SelectStartOfLine), menu_delete, TypeStep('c'),
                             KeyStep(QKeySequence::Undo), KeyStep(QKeySequence::Undo)};
    // The start of a step stays when the steps after it are undone and others made in its place,
    // and keeps where the caret and the selection were when it was made: a redo that stops there
    // puts them back so (seeds 30010462, 50009862 of the sequences before; the context menu's
    // Undo as the keys').
    const Step undo = KeyStep(QKeySequence::Undo), redo = KeyStep(QKeySequence::Redo);
    const Step right = KeyStep(QKeySequence::MoveToNextChar),
               end = KeyStep(QKeySequence::MoveToEndOfLine);
    const Step select_all = KeyStep(QKeySequence::SelectAll);
    const Step menu_undo{"context menu, Undo", [](QWidget* w) { ContextMenu(w, 10, true, 0); },
                         false, true};
    QTest::newRow("redo to a kept step start, the caret as it was")
        << QString()
        << std::vector<Step>{TypeStep('a'), TypeStep('b'), TypeStep('c'), left,          left,
                             TypeStep('x'), undo,          right,         TypeStep('q'), undo,
                             undo,          redo,          TypeStep('z')};
    QTest::newRow("redo to a kept step start, the selection as it was")
        << QString()
        << std::vector<Step>{
               TypeStep('a'), TypeStep('b'), TypeStep('c'),
               left,          left,          KeyStep(QKeySequence::SelectPreviousChar),
               TypeStep('x'), undo,          right,
               TypeStep('q'), undo,          menu_undo,
               redo,          TypeStep('z')};
    // The selection going while the caret stays closes no step: typing after a redo joins the
    // redone step (seeds 40003001, 50015086); selecting all does, even when all was selected,
    // unless the text is empty.
    QTest::newRow("deselect, redo, typing")
        << QString()
        << std::vector<Step>{TypeStep('a'), TypeStep('b'), select_all,    TypeStep('c'), undo,
                             end,           redo,          TypeStep('q'), undo};
    QTest::newRow("select all again, redo, typing")
        << QString()
        << std::vector<Step>{TypeStep('a'), TypeStep('b'), select_all,    TypeStep('c'), undo,
                             select_all,    redo,          TypeStep('q'), undo};
    QTest::newRow("redo empties the text, select all, typing")
        << QString()
        << std::vector<Step>{TypeStep('a'),
                             TypeStep('b'),
                             KeyStep(QKeySequence::MoveToStartOfLine),
                             KeyStep(QKeySequence::DeleteEndOfWord),
                             undo,
                             end,
                             redo,
                             select_all,
                             TypeStep('q'),
                             undo};
    // An undo that shortens a scrolled text before the caret: the scroll's first step puts the
    // caret at the left edge, the next (at the key's release) brings the end of the text to the
    // right edge; a drag at once selects from where the second step put the text.
    const Step clip_long{
        "clipboard 'Clip бу 12 Clip бу 12'", [](QWidget*) {
          QGuiApplication::clipboard()->setText(QString::fromUtf8("Clip бу 12 Clip бу 12"));
        }};
    QTest::newRow("undo of a paste before the end, a drag at once")
        << QString::fromUtf8("Clip бу 12 Clip бу 128р")
        << std::vector<Step>{clip_long, KeyStep(QKeySequence::MoveToPreviousWord),
                             KeyStep(QKeySequence::Paste), undo, ClicksStep(1, 18, -16)};
  }
  void knownSequences() {
    QFETCH(QString, initial);
    QFETCH(std::vector<Step>, steps);
    int steps_run = 0, glitches = 0;
    const QString difference = RunSteps("known", initial, QString("c"), steps,
                                        std::vector<int>(steps.size(), 0), &steps_run, &glitches);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(glitches, 0);
    QCOMPARE(steps_run, int(steps.size()));
  }

 private:
  QWidget elsewhere_;
};

VUZ_UI_TEST_MAIN(EntryDifferentialTest)
#include "test_entry_differential.moc"
