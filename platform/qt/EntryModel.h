// What the entry field edits, apart from how it is drawn: the text, the caret and the selection,
// the undo history, the character and word boundaries, and what each key of the platform's
// bindings does to them. Nothing here paints or lays out for the screen, so every rule can be
// tried without pixels; the widget (Entry) shows the model and turns its events into calls.
// Nor does it need a running application: the clipboard, the input method and the keyboard's
// bindings are asked of its Delegate, which the widget gives it.
//
// The rules are those of the toolkit's line edit as it behaves with the same keys:
//
// - Undo history. Edits are kept as commands (typed or inserted text, a Backspace, a Delete, a
//   removed selection). Moving the caret, or making a selection, closes the step at the next
//   edit; a caret key that moves nothing closes nothing, nor does taking the selection away
//   with the caret staying where it is, while selecting all does even when all was selected
//   (unless the text is empty). Typing, input-method commits and drops join the typing around
//   them; Backspace, Delete and typing each close the step when another of them follows; a
//   removed selection joins what follows it (typing over a selection is one step, and undoing
//   it selects the text again). A paste and the context menu's Delete are steps of their own.
//   Undo and redo leave a close pending from a move as it was. Undo goes back over one step and
//   restores the caret and selection from before it; redo goes forward over one, and where a
//   step follows that began with a move of the caret, leaves the caret and the selection as they
//   were when that step began (after its first typed character), as the line edit does. That
//   start stays when the steps after it are undone and others made in their place, with where
//   the first of them began.
// - Memory of the history: each character is held at most once (a command that is done holds
//   only the text it removed, one that is undone only the text it would insert again), and once
//   the history holds more than kUndoBudget characters its oldest steps are dropped; the newest
//   step stays, so one that alone holds more is all the history keeps.
// - Length: at most kMaxLength characters; an insertion that would pass it is cut to what fits,
//   as the line edit cuts text at its maximum length, so that no size ever overflows an int.
// - Word and character boundaries come from the toolkit's text layout over a window of the text
//   around the position, widened as long as the boundary lies at the window's edge: a word of
//   any length is found whole, and an ordinary step costs a few dozen characters.
//
// Where the line edit changed between releases of the toolkit, the entry does what the line
// edit of the release it runs with does (ToolkitRule below), but where that would be a fault
// (the departures that name releases).
//
// Intended departures from the toolkit's line edit:
// - Ctrl+Home and Ctrl+End (and with Shift) move (select) to the start or end: the line edit
//   (6.4, 6.8 and 6.11) ignores them, while the desktop's other entries and most editors move.
// - Ctrl+BackSpace and Ctrl+Delete over a selection delete just the selection, as later releases
//   of the toolkit do, also with 6.4 (whose line edit deletes a word beyond it as well, text that
//   was not selected).
// - After some redos the line edit (6.4, 6.8 and 6.11) says it has selected text while its
//   selection starts at -1 and nothing is drawn selected, or (6.4) puts its caret past the end
//   of the text, and edits on from there in ways of its own; the entry's caret stays within the
//   text and what it says is selected is what it shows, on every release.
// - A character of more than kLongestCharacter units (a letter with thousands of marks) is cut
//   into characters of about that length; the line edit keeps it one, and every key next to it
//   takes as long as a layout of it all.
#pragma once

#include <QClipboard>
#include <QKeySequence>
#include <QString>
#include <QTextLayout>
#include <Qt>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "TextDirection.h"
#include "TextUnits.h"

class QKeyEvent;

class EntryModel {
 public:
  static constexpr qsizetype kMaxLength = qsizetype{1} << 30;
  // The characters the undo history may hold (2 bytes each: 32 MiB) before its oldest steps go.
  static constexpr qsizetype kUndoBudget = qsizetype{1} << 24;
  // The most UTF-16 units one character has for the caret, the keys and the layout (TextUnits.h).
  static constexpr int kLongestCharacter = TextUnits::kLongestCharacter;

  // Told of every change, after it is made: a call for each kind of change, given by the owner
  // (those not given, and any given empty, do nothing). Calls rather than an interface the owner
  // implements: the model never names what shows it.
  struct Listener {
    // The text from `position` on had `removed` replaced by `inserted`.
    std::function<void(int position, const QString& removed, const QString& inserted)>
        text_changed = [](int, const QString&, const QString&) {};
    // The caret or the selection changed (their values before are given).
    std::function<void(int old_cursor, int old_anchor)> cursor_changed = [](int, int) {};
    // What screen readers are told, at the moments the line edit tells them: a selection was
    // set (also the same one again, or none) by a move or a change of the selection, or an
    // edit took the selection away ...
    std::function<void()> selection_set = [] {};
    // ... and a move of the caret or an edit ended, wherever the caret is now.
    std::function<void()> caret_set = [] {};
  };

  // What the model asks of the platform it runs on: the clipboard, the input method and the
  // keyboard's bindings. The widget answers with the toolkit's (which needs a running
  // application); without one set, the model has no clipboard, no bindings and the input
  // direction left to right.
  class Delegate {
   public:
    virtual ~Delegate() = default;
    // The clipboard (QClipboard::Clipboard) or, where the platform has one, the selection.
    virtual void SetClipboardText(const QString& text) = 0;
    virtual QString ClipboardText(QClipboard::Mode mode) = 0;
    virtual bool SupportsSelection() const = 0;
    // The input method's direction: that of an empty text.
    virtual Qt::LayoutDirection InputDirection() const = 0;
    // Whether the key is one of the platform's bindings of `key`, and whether `key` has any.
    virtual bool Matches(const QKeyEvent& event, QKeySequence::StandardKey key) const = 0;
    virtual bool HasBindings(QKeySequence::StandardKey key) const = 0;
  };

  // The limits may be set lower, for tests.
  explicit EntryModel(qsizetype max_length = kMaxLength, qsizetype undo_budget = kUndoBudget);

  // Replaces the listener (an empty one: told nothing). Null sets back the delegate that has
  // nothing.
  void SetListener(Listener listener);
  void SetDelegate(Delegate* delegate);

  const QString& text() const { return text_; }
  int size() const { return static_cast<int>(text_.size()); }
  int cursor() const { return cursor_; }
  int anchor() const { return anchor_; }
  bool HasSelection() const { return anchor_ != cursor_; }
  // What screen readers are told of as a selection that goes: a selection, or the unseen one
  // that a redo leaves in an emptied text (see hidden_selection_).
  bool HadToldSelection() const { return HasSelection() || hidden_selection_; }
  int SelectionStart() const { return std::min(anchor_, cursor_); }
  int SelectionEnd() const { return std::max(anchor_, cursor_); }
  QString SelectedText() const {
    return text_.mid(SelectionStart(), SelectionEnd() - SelectionStart());
  }
  // The direction of the text: that of its first character of a strong direction.
  Qt::LayoutDirection direction() const { return direction_; }

  // Replaces the whole text (cut to kMaxLength); the caret goes to its end; no history.
  void SetText(const QString& text);
  void MoveCursor(int position, bool mark);
  // `length` characters from `start` (negative: backwards); the caret goes to the far end.
  void SetSelection(int start, int length);
  void SelectAll();
  void Deselect();

  // Inserts over the selection, joining the typing around it (typing, input methods, drops,
  // programs and screen readers).
  void Insert(const QString& text);
  // A paste: a step of its own.
  void Paste(const QString& text);
  void Backspace();
  void Delete();
  void RemoveSelection();
  // The context menu's Delete: a step of its own, as a paste is.
  void DeleteSelection();
  // An input method: a composition starting takes the selection away; a commit replaces the
  // selection, or the given characters around the caret, and joins the typing.
  void Compose();
  void Commit(int replacement_start, int replacement_length, const QString& with);
  void Undo();
  void Redo();
  bool CanUndo() const { return done_ > 1 || (done_ == 1 && history_[0].kind != Kind::Separator); }
  bool CanRedo() const { return done_ < history_.size(); }
  // The characters the history holds now.
  qsizetype HistoryCharacters() const { return held_; }

  // The key's action, when it is one of the platform's editing keys (as the delegate matches
  // them), Backspace or a character typed; false when it is none. Left and Right move visually,
  // by the direction of the text.
  bool Key(QKeyEvent* event);

  // The text's characters, words and segments, as TextUnits (TextUnits.h) finds them.
  // What the editing keys do, for the rows of the table of keys.
  enum class Command {
    Undo,
    Redo,
    SelectAll,
    Copy,
    Paste,  // the clipboard's, or the selection's for Ctrl+Shift+Insert where there is one
    Cut,
    DeleteToEnd,  // cut to the end of the text
    DeleteLine,   // cut the whole text
    Start,
    End,
    SelectToStart,
    SelectToEnd,
    Step,  // by a character or a word, to the right or left, selecting or not (KeyRow)
    Delete,
    DeleteWordAfter,   // or the selection
    DeleteWordBefore,  // or the selection
  };
  // A row of the table of keys: the first row whose standard key the event matches gives the
  // command, with the step's way for Command::Step.
  struct KeyRow {
    QKeySequence::StandardKey key;
    Command command;
    bool right = false;
    bool mark = false;
    QTextLayout::CursorMode mode = QTextLayout::SkipCharacters;
  };

  // The next and previous caret positions by characters or by words.
  int NextPosition(int position, QTextLayout::CursorMode mode) const {
    return units_.NextPosition(position, mode);
  }
  int PreviousPosition(int position, QTextLayout::CursorMode mode) const {
    return units_.PreviousPosition(position, mode);
  }
  // The word under `position` without the blanks after it, for a double click: [start, end).
  std::pair<int, int> WordAt(int position) const { return units_.WordAt(position); }
  // The start of the character (not a low surrogate, mark or format) at `position`, at most
  // kLongestCharacter before it.
  int SnapBack(int position) const { return units_.SnapBack(position); }
  // The character, word (or blank run, or punctuation), sentence or line (the whole text) that
  // `offset` lies in, as [start, end), for screen readers; at the end of the text, the last
  // one (empty for a character).
  using Unit = TextUnits::Unit;
  std::pair<int, int> SegmentAt(int offset, Unit unit) const {
    return units_.SegmentAt(offset, unit);
  }

  // The rules where the toolkit's line edit changed between its releases. The entry follows the
  // release it runs with, as read at run time (qVersion(), not the release it was built with):
  // kToolkitRules in EntryModel.cpp has a row for each, naming the releases tried and what each
  // does.
  enum class ToolkitRule {
    // The screen reader's text before the first segment of the text: nothing from -1 to 0, or
    // nothing from -1 to -1.
    NothingBeforeEndsAtMinusOne,
    // The screen reader's word or sentence at the end of the text, and word at the start of a
    // text that begins with a blank or punctuation: never answered (the toolkit's query spins,
    // and the entry answers the last or first one), or answered as nothing from -1 to -1 (but
    // for the word at the end of a text that ends in blanks or punctuation: that run).
    AnswersAtTheEnds,
    // Ctrl+BackSpace and Ctrl+Delete over a selection: delete it and a word beyond it, or just
    // the selection. The entry deletes just the selection on every release (a departure, above).
    WordDeleteTakesJustTheSelection,
  };
  // Whether the entry takes the newer way of `rule`: as the toolkit's line edit does, but for the
  // rules it departs from, where it always does.
  static bool Newer(ToolkitRule rule);
  // Whether the toolkit's line edit takes the newer way of `rule`.
  static bool LineEditNewer(ToolkitRule rule);
  // The toolkit's release as QT_VERSION_CHECK gives it: that of qVersion(), unless a test has
  // set another (0 sets it back).
  static int ToolkitVersion();
  static void SetToolkitVersionForTest(int version);

 private:
  enum class Kind { Separator, Insert, Backspace, Delete, Selection };
  // A step of the history: `length` characters inserted or removed at `position`.
  struct Step {
    Kind kind;
    int position;  // where the text starts
    int first;     // where the step's first key acted (Backspace runs grow leftwards)
    int length;    // characters inserted or removed
    // Held only while needed: the text it removed while it is applied, the text it would insert
    // again while it is undone.
    QString text;
    int cursor_before, anchor_before;
    bool applied = true;
    // Whether the edit continues this step (typing on at its end, Backspace on before it,
    // Delete on at it); if so, the step takes it.
    bool Take(Kind edit, int at, int edit_length, const QString& removed);
    // The characters of the step that are in the text now (from `position` on).
    int InText() const { return (kind == Kind::Insert) == applied ? length : 0; }
  };

  // No history; `removed`: the text there, where the caller has it already.
  void Apply(int from, int removed_length, const QString& with, QString removed = QString());
  void Typed(const QString& text);         // Insert without the end of the edit
  void EndEdit(bool caret_first = false);  // what every edit ends with
  void Record(Kind kind, int position, int length, const QString& removed);
  void Edit(Kind kind, int from, int to, const QString& with);
  void RemoveSelectionCommand();
  void SetCursor(int cursor, int anchor, bool separate);
  // Undoes an applied step or redoes an undone one: the text it holds goes in, and what of it
  // is in the text comes out to be held.
  void Flip(Step& step);
  void Execute(const KeyRow& row, const QKeyEvent& event);
  void StepBy(const KeyRow& row);
  void TruncateRedo();
  void EnforceBudget();
  // After `removed` characters at `from` were replaced by `inserted`: at the cost of what the
  // edit touches (TextDirection.h).
  void UpdateDirection(int from, int removed, int inserted);

  QString text_;
  int cursor_ = 0;
  int anchor_ = 0;
  Qt::LayoutDirection direction_ = Qt::LeftToRight;
  TextDirection text_direction_;

  std::vector<Step> history_;
  std::size_t done_ = 0;
  qsizetype held_ = 0;
  bool separator_pending_ = false;  // the caret moved: the next edit starts a step
  // A redo of the removal of one selected character with the caret at its start (selected
  // leftwards, or by Ctrl+Backspace), by any key or the menu, which left the text empty: the
  // line edit keeps that selection, unseen, and tells it gone (-1 to -1) at the next move of the
  // caret or of the selection (not so after a selection made rightwards, nor of more).
  bool hidden_selection_ = false;
  bool selection_removed_ = false;  // by the edit being made

  Listener listener_;   // every call set
  Delegate* delegate_;  // never null
  TextUnits units_{text_};
  qsizetype max_length_;
  qsizetype undo_budget_;
};
