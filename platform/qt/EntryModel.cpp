#include "EntryModel.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QVersionNumber>

namespace {

// The editing keys in the order they are matched: a key that is bound to more than one of them
// (the platforms' bindings overlap) does what the first says. The two deletions to the end of the
// line are one below the other, as they must be: in an empty text either only takes an unseen
// selection away.
using Command = EntryModel::Command;
constexpr EntryModel::KeyRow kKeys[] = {
    {QKeySequence::Undo, Command::Undo},
    {QKeySequence::Redo, Command::Redo},
    {QKeySequence::SelectAll, Command::SelectAll},
    {QKeySequence::Copy, Command::Copy},
    {QKeySequence::Paste, Command::Paste},
    {QKeySequence::Cut, Command::Cut},
    {QKeySequence::DeleteEndOfLine, Command::DeleteToEnd},
    {QKeySequence::DeleteCompleteLine, Command::DeleteLine},
    {QKeySequence::MoveToStartOfLine, Command::Start},
    {QKeySequence::MoveToStartOfBlock, Command::Start},
    {QKeySequence::MoveToStartOfDocument, Command::Start},
    {QKeySequence::MoveToEndOfLine, Command::End},
    {QKeySequence::MoveToEndOfBlock, Command::End},
    {QKeySequence::MoveToEndOfDocument, Command::End},
    {QKeySequence::SelectStartOfLine, Command::SelectToStart},
    {QKeySequence::SelectStartOfBlock, Command::SelectToStart},
    {QKeySequence::SelectStartOfDocument, Command::SelectToStart},
    {QKeySequence::SelectEndOfLine, Command::SelectToEnd},
    {QKeySequence::SelectEndOfBlock, Command::SelectToEnd},
    {QKeySequence::SelectEndOfDocument, Command::SelectToEnd},
    // By characters or words, to the right or left on the screen, selecting or not.
    {QKeySequence::MoveToNextChar, Command::Step, true, false, QTextLayout::SkipCharacters},
    {QKeySequence::SelectNextChar, Command::Step, true, true, QTextLayout::SkipCharacters},
    {QKeySequence::MoveToPreviousChar, Command::Step, false, false, QTextLayout::SkipCharacters},
    {QKeySequence::SelectPreviousChar, Command::Step, false, true, QTextLayout::SkipCharacters},
    {QKeySequence::MoveToNextWord, Command::Step, true, false, QTextLayout::SkipWords},
    {QKeySequence::MoveToPreviousWord, Command::Step, false, false, QTextLayout::SkipWords},
    {QKeySequence::SelectNextWord, Command::Step, true, true, QTextLayout::SkipWords},
    {QKeySequence::SelectPreviousWord, Command::Step, false, true, QTextLayout::SkipWords},
    {QKeySequence::Delete, Command::Delete},
    {QKeySequence::DeleteEndOfWord, Command::DeleteWordAfter},
    {QKeySequence::DeleteStartOfWord, Command::DeleteWordBefore},
};

// Has no clipboard, no bindings and the input direction left to right.
class Nothing final : public EntryModel::Delegate {
 public:
  void SetClipboardText(const QString&) override {}
  QString ClipboardText(QClipboard::Mode) override { return QString(); }
  bool SupportsSelection() const override { return false; }
  Qt::LayoutDirection InputDirection() const override { return Qt::LeftToRight; }
  bool Matches(const QKeyEvent&, QKeySequence::StandardKey) const override { return false; }
  bool HasBindings(QKeySequence::StandardKey) const override { return false; }
};

Nothing g_nothing;

// The rules where the toolkit's line edit changed between releases, a row each: the first
// release that has the newer way (releases before it, back to 6.4, have the older), and what
// the releases tried do. Releases between those tried are taken to have the way of the release
// tried before them. The entry follows each release but where `followed` is false: there it
// keeps the newer way on every release, a departure (EntryModel.h).
struct ToolkitRuleRow {
  EntryModel::ToolkitRule rule;
  int newer_from;
  const char* older;  // and the releases tried that have it
  const char* newer;
  bool followed;
};
constexpr ToolkitRuleRow kToolkitRules[] = {
    {EntryModel::ToolkitRule::NothingBeforeEndsAtMinusOne, QT_VERSION_CHECK(6, 11, 0),
     "6.4, 6.8: the text before the first character, word or sentence is nothing from -1 to 0",
     "6.11: nothing from -1 to -1", true},
    {EntryModel::ToolkitRule::AnswersAtTheEnds, QT_VERSION_CHECK(6, 11, 0),
     "6.4, 6.8: the word or sentence at the end of the text, and the word at the start of a text "
     "that begins with a blank or punctuation, never come (the query spins)",
     "6.11: nothing from -1 to -1 there, but for the word at the end of a text that ends in blanks "
     "or punctuation, which is that run",
     true},
    {EntryModel::ToolkitRule::WordDeleteTakesJustTheSelection, QT_VERSION_CHECK(6, 8, 0),
     "6.4: Ctrl+BackSpace and Ctrl+Delete over a selection delete it and a word beyond it",
     "6.8, 6.11: just the selection", false},
};

int g_toolkit_version_for_test = 0;

}  // namespace

EntryModel::EntryModel(qsizetype max_length, qsizetype undo_budget)
    : delegate_(&g_nothing), max_length_(max_length), undo_budget_(undo_budget) {
  SetListener({});
}

void EntryModel::SetListener(Listener listener) {
  const Listener nothing;
  listener_ = std::move(listener);
  if (!listener_.text_changed) listener_.text_changed = nothing.text_changed;
  if (!listener_.cursor_changed) listener_.cursor_changed = nothing.cursor_changed;
  if (!listener_.selection_set) listener_.selection_set = nothing.selection_set;
  if (!listener_.caret_set) listener_.caret_set = nothing.caret_set;
}

void EntryModel::SetDelegate(Delegate* delegate) {
  delegate_ = delegate != nullptr ? delegate : &g_nothing;
}

int EntryModel::ToolkitVersion() {
  if (g_toolkit_version_for_test != 0) return g_toolkit_version_for_test;
  static const int version = [] {
    const QVersionNumber v = QVersionNumber::fromString(QLatin1String(qVersion()));
    return QT_VERSION_CHECK(v.majorVersion(), v.minorVersion(), v.microVersion());
  }();
  return version;
}

void EntryModel::SetToolkitVersionForTest(int version) { g_toolkit_version_for_test = version; }

bool EntryModel::LineEditNewer(ToolkitRule rule) {
  for (const ToolkitRuleRow& row : kToolkitRules)
    if (row.rule == rule) return ToolkitVersion() >= row.newer_from;
  return false;
}

bool EntryModel::Newer(ToolkitRule rule) {
  for (const ToolkitRuleRow& row : kToolkitRules)
    if (row.rule == rule) return !row.followed || ToolkitVersion() >= row.newer_from;
  return false;
}

// ---------------------------------------------------------------------------------------------
// Caret and selection

void EntryModel::SetText(const QString& text) {
  const QString old = text_;
  const int old_cursor = cursor_, old_anchor = anchor_;
  text_ = text.left(max_length_);
  units_.TextChanged();
  text_direction_.Reset();
  UpdateDirection(0, 0, 0);
  cursor_ = anchor_ = size();
  history_.clear();
  done_ = 0;
  held_ = 0;
  separator_pending_ = false;
  hidden_selection_ = false;
  listener_.text_changed(0, old, text_);
  listener_.cursor_changed(old_cursor, old_anchor);
  listener_.caret_set();
}

void EntryModel::SetCursor(int cursor, int anchor, bool separate) {
  const int old_cursor = cursor_, old_anchor = anchor_;
  cursor_ = std::clamp(cursor, 0, size());
  anchor_ = std::clamp(anchor, 0, size());
  if (old_cursor == cursor_ && old_anchor == anchor_) return;
  // The caret moving closes the step; the selection going with the caret staying does not.
  if (separate && (cursor_ != old_cursor || HasSelection())) separator_pending_ = true;
  listener_.cursor_changed(old_cursor, old_anchor);
}

void EntryModel::MoveCursor(int position, bool mark) {
  position = std::clamp(position, 0, size());
  const bool had_selection = HadToldSelection();
  hidden_selection_ = false;
  SetCursor(position, mark ? anchor_ : position, true);
  if (mark || had_selection) {
    listener_.selection_set();
  } else {
    listener_.caret_set();
  }
}

void EntryModel::SetSelection(int start, int length) {
  hidden_selection_ = false;
  const qsizetype end = qsizetype{start} + length;  // no overflow for any int arguments
  SetCursor(static_cast<int>(std::clamp<qsizetype>(end, 0, size())), std::clamp(start, 0, size()),
            true);
  listener_.selection_set();
}

// Selecting all closes the step even when all was selected.
void EntryModel::SelectAll() {
  if (!text_.isEmpty()) separator_pending_ = true;
  SetSelection(0, size());
}

void EntryModel::Deselect() {
  const bool had_selection = HadToldSelection();
  hidden_selection_ = false;
  SetCursor(cursor_, cursor_, true);
  if (had_selection) listener_.selection_set();
}

// The input method's direction counts only for an empty text, and is asked only then.
void EntryModel::UpdateDirection(int from, int removed, int inserted) {
  const Qt::LayoutDirection empty = text_.isEmpty() ? delegate_->InputDirection() : Qt::LeftToRight;
  direction_ = text_direction_.Edited(text_, from, removed, inserted, empty);
}

// ---------------------------------------------------------------------------------------------
// Editing

// A text of a billion characters takes 2 GiB: no copy is made that is not needed. The text
// removed comes from the caller that holds it already; a whole text replaced, as a paste into
// an empty entry or the undo and redo of one, shares what takes its place.
void EntryModel::Apply(int from, int removed_length, const QString& with, QString removed) {
  if (removed.size() != removed_length) removed = text_.mid(from, removed_length);
  if (removed_length == text_.size()) {
    text_ = with;
  } else {
    text_.replace(from, removed_length, with);
  }
  hidden_selection_ = false;
  units_.TextChanged();
  UpdateDirection(from, removed_length, static_cast<int>(with.size()));
  listener_.text_changed(from, removed, with);
}

void EntryModel::TruncateRedo() {
  for (std::size_t i = done_; i < history_.size(); ++i) held_ -= history_[i].text.size();
  history_.resize(done_);
}

void EntryModel::Record(Kind kind, int position, int length, const QString& removed) {
  TruncateRedo();
  // The start of a step keeps where the caret and the selection were as its first key acted (after
  // the first character typed), for a redo that stops there; it stays when the steps after it are
  // undone and others made in their place.
  if (separator_pending_ && !history_.empty() && history_.back().kind != Kind::Separator) {
    const int caret =
        kind == Kind::Backspace ? position + length - 1 : position + (kind == Kind::Insert ? 1 : 0);
    const bool selection = kind == Kind::Selection;
    history_.push_back(Step{Kind::Separator, caret, caret, 0, QString(),
                            selection ? cursor_ : caret, selection ? anchor_ : caret});
  }
  separator_pending_ = false;
  if (!history_.empty() && history_.back().Take(kind, position, length, removed)) {
    held_ += removed.size();
    done_ = history_.size();
    if (!removed.isEmpty()) EnforceBudget();
    return;
  }
  const int first = kind == Kind::Backspace ? position + length - 1 : position;
  history_.push_back(Step{kind, position, first, length, removed, cursor_, anchor_});
  held_ += removed.size();
  done_ = history_.size();
  EnforceBudget();
}

bool EntryModel::Step::Take(Kind edit, int at, int edit_length, const QString& removed) {
  if (edit != kind) return false;
  if (kind == Kind::Insert && at == position + length) {
    length += edit_length;
  } else if (kind == Kind::Backspace && at + edit_length == position) {
    text.prepend(removed);
    position = at;
    length += edit_length;
  } else if (kind == Kind::Delete && at == position) {
    text.append(removed);
    length += edit_length;
  } else {
    return false;
  }
  return true;
}

// Past the budget the oldest steps go, whole steps at a time, as few as free enough; the
// newest step stays whatever it holds, so when it alone passes the budget it is all that stays.
void EntryModel::EnforceBudget() {
  if (held_ <= undo_budget_) return;
  const qsizetype excess = held_ - undo_budget_;
  qsizetype running = 0, freed = 0;
  std::size_t cut = 0;
  for (std::size_t k = 1; k < done_; ++k) {
    running += history_[k - 1].text.size();
    const Kind before = history_[k - 1].kind, kind = history_[k].kind;
    const bool step_starts =
        kind == Kind::Separator ||
        (before != Kind::Separator && before != kind && before != Kind::Selection);
    if (step_starts) {
      cut = k;
      freed = running;
      if (freed >= excess) break;
    }
  }
  if (cut == 0) return;
  if (history_[cut].kind == Kind::Separator) ++cut;  // a step's start
  history_.erase(history_.begin(), history_.begin() + static_cast<std::ptrdiff_t>(cut));
  done_ -= cut;
  held_ -= freed;
}

void EntryModel::Edit(Kind kind, int from, int to, const QString& with) {
  // Room for what is inserted: what would pass the limit is cut off.
  const qsizetype room = max_length_ - (text_.size() - (to - from));
  const QString inserted = with.size() > room ? with.left(std::max<qsizetype>(0, room)) : with;
  if (kind != Kind::Insert) {
    if (from == to) return;
    const QString removed = text_.mid(from, to - from);
    Record(kind, from, to - from, removed);
    Apply(from, to - from, QString(), removed);
    const int old_cursor = cursor_, old_anchor = anchor_;
    cursor_ = anchor_ = from;
    if (old_cursor != cursor_ || old_anchor != anchor_)
      listener_.cursor_changed(old_cursor, old_anchor);
    return;
  }
  if (inserted.isEmpty()) return;
  Record(Kind::Insert, from, static_cast<int>(inserted.size()), QString());
  Apply(from, 0, inserted);
  const int old_cursor = cursor_, old_anchor = anchor_;
  cursor_ = anchor_ = from + static_cast<int>(inserted.size());
  listener_.cursor_changed(old_cursor, old_anchor);
}

void EntryModel::RemoveSelectionCommand() {
  if (!HasSelection()) return;
  Edit(Kind::Selection, SelectionStart(), SelectionEnd(), QString());
  selection_removed_ = true;
}

void EntryModel::EndEdit(bool caret_first) {
  if (caret_first) listener_.caret_set();
  if (selection_removed_) listener_.selection_set();
  listener_.caret_set();
  selection_removed_ = false;
}

void EntryModel::Typed(const QString& text) {
  RemoveSelectionCommand();
  Edit(Kind::Insert, cursor_, cursor_, text);
}

void EntryModel::Insert(const QString& text) {
  Typed(text);
  EndEdit();
}

void EntryModel::Paste(const QString& text) {
  if (text.isEmpty() && !HasSelection()) return;
  separator_pending_ = true;
  Typed(text);
  // Nothing pasted over a selection is still told as an insertion, as the line edit tells it.
  if (text.isEmpty()) listener_.text_changed(cursor_, QString(), QString());
  separator_pending_ = true;
  EndEdit();
}

void EntryModel::Compose() {
  RemoveSelectionCommand();
  EndEdit();
}

void EntryModel::Commit(int replacement_start, int replacement_length, const QString& with) {
  RemoveSelectionCommand();
  const qsizetype from = std::clamp<qsizetype>(qsizetype{cursor_} + replacement_start, 0, size());
  const qsizetype to = std::clamp<qsizetype>(from + replacement_length, from, size());
  if (from < to) {
    SetCursor(static_cast<int>(to), static_cast<int>(from), false);
    RemoveSelectionCommand();
  }
  SetCursor(static_cast<int>(from), static_cast<int>(from), false);
  Edit(Kind::Insert, static_cast<int>(from), static_cast<int>(from), with);
  EndEdit(true);
}

void EntryModel::RemoveSelection() {
  RemoveSelectionCommand();
  EndEdit();
}

void EntryModel::DeleteSelection() {
  if (!HasSelection()) return;
  separator_pending_ = true;  // closes the step before
  RemoveSelectionCommand();
  separator_pending_ = true;  // and what follows starts its own
  EndEdit();
}

void EntryModel::Backspace() {
  if (HasSelection()) {
    RemoveSelection();
    return;
  }
  // One code point (the last mark of a character, half of nothing), as the line edit takes.
  int from = cursor_ - 1;
  if (from < 0) return;
  if (text_.at(from).isLowSurrogate() && from > 0 && text_.at(from - 1).isHighSurrogate()) --from;
  Edit(Kind::Backspace, from, cursor_, QString());
  EndEdit();
}

void EntryModel::Delete() {
  if (HasSelection()) {
    RemoveSelection();
    return;
  }
  Edit(Kind::Delete, cursor_, NextPosition(cursor_, QTextLayout::SkipCharacters), QString());
  EndEdit();
}

// ---------------------------------------------------------------------------------------------
// Undo and redo

// One of the two texts is empty: a step only inserts or only removes. A whole text that goes
// or comes back is handed over, not copied.
void EntryModel::Flip(Step& step) {
  const int out = step.InText();
  QString taken = text_.mid(step.position, out);
  Apply(step.position, out, step.text, taken);
  held_ += taken.size() - step.text.size();
  step.text = std::move(taken);
  step.applied = !step.applied;
}

void EntryModel::Undo() {
  std::size_t done = done_;
  while (done > 0 && history_[done - 1].kind == Kind::Separator) --done;
  if (done == 0) return;
  done_ = done;
  const int old_cursor = cursor_, old_anchor = anchor_;
  Kind kind;
  int cursor = cursor_, anchor = anchor_;
  do {
    Step& c = history_[--done_];
    Flip(c);
    kind = c.kind;
    cursor = c.cursor_before;
    anchor = c.anchor_before;
  } while (done_ > 0 && history_[done_ - 1].kind != Kind::Separator &&
           (history_[done_ - 1].kind == kind || history_[done_ - 1].kind == Kind::Selection));
  cursor_ = std::clamp(cursor, 0, size());
  anchor_ = std::clamp(anchor, 0, size());
  listener_.cursor_changed(old_cursor, old_anchor);
  selection_removed_ = old_cursor != old_anchor || HasSelection();
  EndEdit();
}

void EntryModel::Redo() {
  if (done_ >= history_.size()) return;
  const int old_cursor = cursor_, old_anchor = anchor_;
  int cursor = cursor_, anchor = anchor_;
  Kind kind = history_[done_].kind;
  bool hidden = false;
  while (done_ < history_.size()) {
    Step& c = history_[done_];
    if (c.kind == Kind::Separator) {
      ++done_;
      // The caret goes where the following step began, as the step's start kept it.
      if (done_ < history_.size()) {
        cursor = c.cursor_before;
        anchor = c.anchor_before;
      }
      break;
    }
    if (c.kind != kind && kind != Kind::Selection) break;
    kind = c.kind;
    Flip(c);
    hidden = c.kind == Kind::Selection && c.length == 1 && c.cursor_before < c.anchor_before;
    cursor = anchor = c.position + (c.kind == Kind::Insert ? c.length : 0);
    ++done_;
  }
  hidden = hidden && text_.isEmpty();
  cursor_ = std::clamp(cursor, 0, size());
  anchor_ = std::clamp(anchor, 0, size());
  listener_.cursor_changed(old_cursor, old_anchor);
  selection_removed_ = old_cursor != old_anchor || HasSelection();
  EndEdit();
  hidden_selection_ = hidden;
}

// ---------------------------------------------------------------------------------------------
// Keys

bool EntryModel::Key(QKeyEvent* e) {
  for (const KeyRow& row : kKeys) {
    if (delegate_->Matches(*e, row.key)) {
      Execute(row, *e);
      return true;
    }
  }
  if (e->key() == Qt::Key_Backspace &&
      (e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == 0) {
    Backspace();
    return true;
  }
  const QString typed = e->text();
  if (typed.isEmpty() || !(typed.at(0).isPrint() || typed.at(0) == QLatin1Char('\t')) ||
      (e->modifiers() & Qt::ControlModifier) || e->key() == Qt::Key_Tab)
    return false;
  Insert(typed);
  return true;
}

void EntryModel::Execute(const KeyRow& row, const QKeyEvent& e) {
  const auto copy_selection = [this] {
    if (HasSelection()) delegate_->SetClipboardText(SelectedText());
  };
  switch (row.command) {
    case Command::Undo:
      Undo();
      break;
    case Command::Redo:
      Redo();
      break;
    case Command::SelectAll:
      SelectAll();
      break;
    case Command::Copy:
      copy_selection();
      break;
    case Command::Paste: {
      const bool selection = delegate_->SupportsSelection() &&
                             e.modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) &&
                             e.key() == Qt::Key_Insert;
      Paste(delegate_->ClipboardText(selection ? QClipboard::Selection : QClipboard::Clipboard));
      break;
    }
    case Command::Cut:
      copy_selection();
      RemoveSelection();
      break;
    case Command::DeleteToEnd:
    case Command::DeleteLine:
      if (text_.isEmpty()) {
        Deselect();  // nothing to delete; only an unseen selection is told gone
        break;
      }
      if (row.command == Command::DeleteToEnd) {
        SetSelection(cursor_, size() - cursor_);
      } else if (anchor_ != 0 || cursor_ != size()) {
        SelectAll();  // told only when it changes
      }
      copy_selection();
      RemoveSelection();
      break;
    case Command::Start:
    case Command::SelectToStart:
      MoveCursor(0, row.command == Command::SelectToStart);
      break;
    case Command::End:
    case Command::SelectToEnd:
      MoveCursor(size(), row.command == Command::SelectToEnd);
      break;
    case Command::Step:
      StepBy(row);
      break;
    case Command::Delete:
      Delete();
      break;
    case Command::DeleteWordAfter:
    case Command::DeleteWordBefore: {
      const bool after = row.command == Command::DeleteWordAfter;
      if (!HasSelection())
        SetSelection(cursor_, (after ? NextPosition(cursor_, QTextLayout::SkipWords)
                                     : PreviousPosition(cursor_, QTextLayout::SkipWords)) -
                                  cursor_);
      RemoveSelection();
      break;
    }
  }
}

// With a selection, the arrows only go to its edge under the X11 keyboard scheme of the desktops,
// as the line edit does, and move from the caret under the Windows scheme (the offscreen
// platform's). The scheme has no public interface; its bindings show it: only the X11 scheme
// binds a key to deleting the whole line.
void EntryModel::StepBy(const KeyRow& row) {
  const bool forward = row.right == (direction_ == Qt::LeftToRight);
  if (!row.mark && row.mode == QTextLayout::SkipCharacters && HasSelection() &&
      delegate_->HasBindings(QKeySequence::DeleteCompleteLine)) {
    MoveCursor(forward ? SelectionEnd() : SelectionStart(), false);
  } else {
    MoveCursor(forward ? NextPosition(cursor_, row.mode) : PreviousPosition(cursor_, row.mode),
               row.mark);
  }
}
