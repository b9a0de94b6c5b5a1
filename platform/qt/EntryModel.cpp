#include "EntryModel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QKeySequence>
#include <QVersionNumber>

#include "X11Selection.h"

namespace {

// The keys that move the caret by characters or words, to the right or left on the screen,
// selecting or not.
struct Move {
  QKeySequence::StandardKey key;
  bool right;
  bool mark;
  QTextLayout::CursorMode mode;
};

const Move* MoveOf(QKeyEvent* e) {
  static constexpr Move kMoves[] = {
      {QKeySequence::MoveToNextChar, true, false, QTextLayout::SkipCharacters},
      {QKeySequence::SelectNextChar, true, true, QTextLayout::SkipCharacters},
      {QKeySequence::MoveToPreviousChar, false, false, QTextLayout::SkipCharacters},
      {QKeySequence::SelectPreviousChar, false, true, QTextLayout::SkipCharacters},
      {QKeySequence::MoveToNextWord, true, false, QTextLayout::SkipWords},
      {QKeySequence::MoveToPreviousWord, false, false, QTextLayout::SkipWords},
      {QKeySequence::SelectNextWord, true, true, QTextLayout::SkipWords},
      {QKeySequence::SelectPreviousWord, false, true, QTextLayout::SkipWords},
  };
  for (const Move& move : kMoves)
    if (e->matches(move.key)) return &move;
  return nullptr;
}

// Whether Left and Right with a selection only go to its edge, as the line edit does with the
// X11 keyboard scheme of the desktops, or move from the caret, as with the Windows scheme (the
// offscreen platform's). The scheme has no public interface; its bindings show it: only the X11
// scheme binds a key to deleting the whole line.
bool ArrowsStopAtSelectionEdge() {
  static const bool stop = !QKeySequence::keyBindings(QKeySequence::DeleteCompleteLine).isEmpty();
  return stop;
}

void Copy(const QString& text) {
  if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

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
  if (listener_ != nullptr) {
    listener_->TextChanged(0, old, text_);
    listener_->CursorChanged(old_cursor, old_anchor);
    listener_->CaretSet();
  }
}

void EntryModel::SetCursor(int cursor, int anchor, bool separate) {
  const int old_cursor = cursor_, old_anchor = anchor_;
  cursor_ = std::clamp(cursor, 0, size());
  anchor_ = std::clamp(anchor, 0, size());
  if (old_cursor == cursor_ && old_anchor == anchor_) return;
  // The caret moving closes the step; the selection going with the caret staying does not.
  if (separate && (cursor_ != old_cursor || HasSelection())) separator_pending_ = true;
  if (listener_ != nullptr) listener_->CursorChanged(old_cursor, old_anchor);
}

void EntryModel::MoveCursor(int position, bool mark) {
  position = std::clamp(position, 0, size());
  const bool had_selection = HadToldSelection();
  hidden_selection_ = false;
  SetCursor(position, mark ? anchor_ : position, true);
  if (listener_ == nullptr) return;
  if (mark || had_selection) {
    listener_->SelectionSet();
  } else {
    listener_->CaretSet();
  }
}

void EntryModel::SetSelection(int start, int length) {
  hidden_selection_ = false;
  const qsizetype end = qsizetype{start} + length;  // no overflow for any int arguments
  SetCursor(static_cast<int>(std::clamp<qsizetype>(end, 0, size())), std::clamp(start, 0, size()),
            true);
  if (listener_ != nullptr) listener_->SelectionSet();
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
  if (had_selection && listener_ != nullptr) listener_->SelectionSet();
}

// The input method's direction counts only for an empty text, and is asked only then.
void EntryModel::UpdateDirection(int from, int removed, int inserted) {
  const Qt::LayoutDirection empty =
      text_.isEmpty() ? QGuiApplication::inputMethod()->inputDirection() : Qt::LeftToRight;
  direction_ = text_direction_.Edited(text_, from, removed, inserted, empty);
}

// ---------------------------------------------------------------------------------------------
// Editing

// A text of a billion characters takes 2 GiB: no copy is made that is not needed. The text
// removed comes from the caller that holds it already; a whole text replaced, as a paste into
// an empty entry or the undo and redo of one, shares what takes its place.
void EntryModel::Apply(int from, int removed_length, const QString& with, QString removed) {
  if (listener_ != nullptr && removed.size() != removed_length)
    removed = text_.mid(from, removed_length);
  if (removed_length == text_.size()) {
    text_ = with;
  } else {
    text_.replace(from, removed_length, with);
  }
  hidden_selection_ = false;
  units_.TextChanged();
  UpdateDirection(from, removed_length, static_cast<int>(with.size()));
  if (listener_ != nullptr) listener_->TextChanged(from, removed, with);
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
    history_.push_back(Command{Kind::Separator, caret, caret, 0, QString(),
                               selection ? cursor_ : caret, selection ? anchor_ : caret});
  }
  separator_pending_ = false;
  Command* last = history_.empty() ? nullptr : &history_.back();
  if (last != nullptr && last->kind == kind) {
    if (kind == Kind::Insert && position == last->position + last->length) {
      last->length += length;
      done_ = history_.size();
      return;
    }
    if (kind == Kind::Backspace && position + length == last->position) {
      last->text.prepend(removed);
      last->position = position;
      last->length += length;
      held_ += length;
      done_ = history_.size();
      EnforceBudget();
      return;
    }
    if (kind == Kind::Delete && position == last->position) {
      last->text.append(removed);
      last->length += length;
      held_ += length;
      done_ = history_.size();
      EnforceBudget();
      return;
    }
  }
  const int first = kind == Kind::Backspace ? position + length - 1 : position;
  history_.push_back(Command{kind, position, first, length, removed, cursor_, anchor_});
  held_ += removed.size();
  done_ = history_.size();
  EnforceBudget();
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
    if (listener_ != nullptr && (old_cursor != cursor_ || old_anchor != anchor_))
      listener_->CursorChanged(old_cursor, old_anchor);
    return;
  }
  if (inserted.isEmpty()) return;
  Record(Kind::Insert, from, static_cast<int>(inserted.size()), QString());
  Apply(from, 0, inserted);
  const int old_cursor = cursor_, old_anchor = anchor_;
  cursor_ = anchor_ = from + static_cast<int>(inserted.size());
  if (listener_ != nullptr) listener_->CursorChanged(old_cursor, old_anchor);
}

void EntryModel::RemoveSelectionCommand() {
  if (!HasSelection()) return;
  Edit(Kind::Selection, SelectionStart(), SelectionEnd(), QString());
  selection_removed_ = true;
}

void EntryModel::EndEdit(bool caret_first) {
  if (listener_ != nullptr) {
    if (caret_first) listener_->CaretSet();
    if (selection_removed_) listener_->SelectionSet();
    listener_->CaretSet();
  }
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
  if (text.isEmpty() && listener_ != nullptr) listener_->TextChanged(cursor_, QString(), QString());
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

void EntryModel::Revert(Command& c) {
  if (c.kind == Kind::Insert) {
    c.text = text_.mid(c.position, c.length);
    held_ += c.length;
    Apply(c.position, c.length, QString(), c.text);
  } else {
    Apply(c.position, 0, c.text);
    held_ -= c.text.size();
    c.text = QString();
  }
}

void EntryModel::Reapply(Command& c) {
  if (c.kind == Kind::Insert) {
    Apply(c.position, 0, c.text);
    held_ -= c.text.size();
    c.text = QString();
  } else {
    c.text = text_.mid(c.position, c.length);
    held_ += c.length;
    Apply(c.position, c.length, QString(), c.text);
  }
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
    Command& c = history_[--done_];
    Revert(c);
    kind = c.kind;
    cursor = c.cursor_before;
    anchor = c.anchor_before;
  } while (done_ > 0 && history_[done_ - 1].kind != Kind::Separator &&
           (history_[done_ - 1].kind == kind || history_[done_ - 1].kind == Kind::Selection));
  cursor_ = std::clamp(cursor, 0, size());
  anchor_ = std::clamp(anchor, 0, size());
  if (listener_ != nullptr) listener_->CursorChanged(old_cursor, old_anchor);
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
    Command& c = history_[done_];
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
    Reapply(c);
    hidden = c.kind == Kind::Selection && c.length == 1 && c.cursor_before < c.anchor_before;
    cursor = anchor = c.position + (c.kind == Kind::Insert ? c.length : 0);
    ++done_;
  }
  hidden = hidden && text_.isEmpty();
  cursor_ = std::clamp(cursor, 0, size());
  anchor_ = std::clamp(anchor, 0, size());
  if (listener_ != nullptr) listener_->CursorChanged(old_cursor, old_anchor);
  selection_removed_ = old_cursor != old_anchor || HasSelection();
  EndEdit();
  hidden_selection_ = hidden;
}

// ---------------------------------------------------------------------------------------------
// Keys

bool EntryModel::Key(QKeyEvent* e) {
  const bool ltr = direction_ == Qt::LeftToRight;
  if (e == QKeySequence::Undo) {
    Undo();
  } else if (e == QKeySequence::Redo) {
    Redo();
  } else if (e == QKeySequence::SelectAll) {
    SelectAll();
  } else if (e == QKeySequence::Copy) {
    Copy(SelectedText());
  } else if (e == QKeySequence::Paste) {
    const bool selection = QGuiApplication::clipboard()->supportsSelection() &&
                           e->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) &&
                           e->key() == Qt::Key_Insert;
    Paste(SelectionText(selection ? QClipboard::Selection : QClipboard::Clipboard));
  } else if (e == QKeySequence::Cut) {
    Copy(SelectedText());
    RemoveSelection();
  } else if (text_.isEmpty() &&
             (e == QKeySequence::DeleteEndOfLine || e == QKeySequence::DeleteCompleteLine)) {
    Deselect();  // nothing to delete; only an unseen selection is told gone
  } else if (e == QKeySequence::DeleteEndOfLine) {
    SetSelection(cursor_, size() - cursor_);
    Copy(SelectedText());
    RemoveSelection();
  } else if (e == QKeySequence::DeleteCompleteLine) {
    if (anchor_ != 0 || cursor_ != size()) SelectAll();  // told only when it changes
    Copy(SelectedText());
    RemoveSelection();
  } else if (e == QKeySequence::MoveToStartOfLine || e == QKeySequence::MoveToStartOfBlock ||
             e == QKeySequence::MoveToStartOfDocument) {
    MoveCursor(0, false);
  } else if (e == QKeySequence::MoveToEndOfLine || e == QKeySequence::MoveToEndOfBlock ||
             e == QKeySequence::MoveToEndOfDocument) {
    MoveCursor(size(), false);
  } else if (e == QKeySequence::SelectStartOfLine || e == QKeySequence::SelectStartOfBlock ||
             e == QKeySequence::SelectStartOfDocument) {
    MoveCursor(0, true);
  } else if (e == QKeySequence::SelectEndOfLine || e == QKeySequence::SelectEndOfBlock ||
             e == QKeySequence::SelectEndOfDocument) {
    MoveCursor(size(), true);
  } else if (const Move* move = MoveOf(e)) {
    // With a selection, the arrows only go to its edge under the X11 scheme.
    const bool forward = move->right == ltr;
    if (!move->mark && move->mode == QTextLayout::SkipCharacters && HasSelection() &&
        ArrowsStopAtSelectionEdge()) {
      MoveCursor(forward ? SelectionEnd() : SelectionStart(), false);
    } else {
      MoveCursor(
          forward ? NextPosition(cursor_, move->mode) : PreviousPosition(cursor_, move->mode),
          move->mark);
    }
  } else if (e == QKeySequence::Delete) {
    Delete();
  } else if (e == QKeySequence::DeleteEndOfWord) {
    if (!HasSelection())
      SetSelection(cursor_, NextPosition(cursor_, QTextLayout::SkipWords) - cursor_);
    RemoveSelection();
  } else if (e == QKeySequence::DeleteStartOfWord) {
    if (!HasSelection())
      SetSelection(cursor_, PreviousPosition(cursor_, QTextLayout::SkipWords) - cursor_);
    RemoveSelection();
  } else if (e->key() == Qt::Key_Backspace &&
             (e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == 0) {
    Backspace();
  } else {
    const QString typed = e->text();
    if (typed.isEmpty() || !(typed.at(0).isPrint() || typed.at(0) == QLatin1Char('\t')) ||
        (e->modifiers() & Qt::ControlModifier) || e->key() == Qt::Key_Tab)
      return false;
    Insert(typed);
  }
  return true;
}
