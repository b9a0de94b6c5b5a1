// The direction of a text, that of its first character of a strong direction, kept through the
// text's edits. The text is held by its owner (the entry's model), which tells this of each edit
// once it is made.
//
// An edit costs what it touches, at any length of the text: it looks at the characters on either
// side of it and at the inserted text (until kStrongKept strong characters are listed), and moves
// at most kStrongKept places. One cost is bounded otherwise: when an edit takes away every strong
// character listed while the list is not complete (the text holds more than kStrongKept of them,
// or was set whole and looked at only up to its first one), the text after the list is looked at
// up to its next strong character. That look is made once: what it passed stays known, until an
// insertion of strong characters passes kStrongKept and the list forgets its end. So only a text
// with more than kStrongKept letters before a long run without any, those letters taken away and
// put back by single edits again and again (an undo and redo of them), pays a look over the run
// each time, as every key paid before; the entry's numbers have no letters.
#pragma once

#include <QString>
#include <Qt>

#include <cstddef>
#include <optional>
#include <vector>

class TextDirection {
 public:
  static constexpr std::size_t kStrongKept = 64;

  // The text is new as a whole: nothing of it is known (the next edit, Edited(text, 0, 0, 0, ...)
  // for a text set, looks at it up to its first strong character).
  void Reset() {
    strong_.clear();
    known_ = 0;
  }

  // In `text`, `removed` units at `from` have just been replaced by `inserted` ones. Returns the
  // direction of `text`: that of its first strong character, left to right when it has none, and
  // `empty` when it is empty (the input method's, which only the caller knows).
  Qt::LayoutDirection Edited(const QString& text, int from, int removed, int inserted,
                             Qt::LayoutDirection empty);

 private:
  void Relist(const QString& text, int first_start, int old_end, int new_end, int shift);
  std::optional<int> ListStrong(const QString& text, int from, int to);
  void ListFirstBeyond(const QString& text);

  // Where the first characters of a strong direction start, in order: all those before known_,
  // which is the text's length when the list is complete; empty only when it is complete.
  std::vector<int> strong_;
  int known_ = 0;
};
