#include "TextDirection.h"

#include <QChar>

#include <algorithm>

// The places of the first strong characters are kept (strong_, up to kStrongKept of them) with
// how far that list is complete (known_), so that an edit looks only at what it changed: whether
// a character of a strong direction starts at a place depends on the units there and on either
// side of it (a surrogate pair is one character, its second half starts none), so the starts
// that an edit can change are those from the unit before it to the unit after what it inserted.
// The list before them stays, the list after them moves by the change of length, and the
// inserted text is looked at until the list is full. Only when the list is left empty with text
// beyond known_ is that text looked at, up to its first strong character (see the header).

namespace {

// The direction of the character that starts at `i`, or DirON when none of a strong direction
// starts there.
QChar::Direction StrongAt(const QString& text, int i) {
  char32_t c = text.at(i).unicode();
  if (c < 0x80) return (c | 0x20) - U'a' < 26 ? QChar::DirL : QChar::DirON;  // only letters
  if (QChar::isLowSurrogate(c) && i > 0 && text.at(i - 1).isHighSurrogate()) return QChar::DirON;
  if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
    c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
  const QChar::Direction d = QChar::direction(c);
  return d == QChar::DirL || d == QChar::DirR || d == QChar::DirAL ? d : QChar::DirON;
}

}  // namespace

Qt::LayoutDirection TextDirection::Edited(const QString& text, int from, int removed, int inserted,
                                          Qt::LayoutDirection empty) {
  // The starts the edit may change: [first_start, from + removed + 1) before it,
  // [first_start, from + inserted + 1) after it.
  const int first_start = std::max(0, from - 1);
  if (first_start < known_) {
    Relist(text, first_start, from + removed + 1,
           std::min(from + inserted + 1, static_cast<int>(text.size())), inserted - removed);
  }
  if (strong_.empty()) ListFirstBeyond(text);
  if (strong_.empty()) return text.isEmpty() ? empty : Qt::LeftToRight;
  return StrongAt(text, strong_.front()) == QChar::DirL ? Qt::LeftToRight : Qt::RightToLeft;
}

// The list anew from `first_start` on, where the starts in [first_start, old_end) were replaced
// by those in [first_start, new_end) and the text after them moved by `shift`.
void TextDirection::Relist(const QString& text, int first_start, int old_end, int new_end,
                           int shift) {
  const auto first = std::lower_bound(strong_.begin(), strong_.end(), first_start);
  const auto last = std::lower_bound(first, strong_.end(), old_end);
  std::vector<int> after;
  int known = new_end;  // when the edit reaches past what was known
  if (old_end <= known_) {
    after.assign(last, strong_.end());
    for (int& place : after) place += shift;
    known = known_ + shift;
  }
  strong_.erase(first, strong_.end());
  if (const std::optional<int> unlisted = ListStrong(text, first_start, new_end)) {
    known = *unlisted;
  } else {
    for (const int place : after) strong_.push_back(place);
  }
  known_ = known;
  if (strong_.size() > kStrongKept) {
    known_ = strong_[kStrongKept];
    strong_.resize(kStrongKept);
  }
}

// Lists the strong characters that start in [from, to) until the list is full; returns where the
// first one that found it full starts, if one did.
std::optional<int> TextDirection::ListStrong(const QString& text, int from, int to) {
  for (int i = from; i < to; ++i) {
    if (StrongAt(text, i) == QChar::DirON) continue;
    if (strong_.size() == kStrongKept) return i;
    strong_.push_back(i);
  }
  return std::nullopt;
}

// None is left among those known: the first one beyond, if any.
void TextDirection::ListFirstBeyond(const QString& text) {
  for (; strong_.empty() && known_ < text.size(); ++known_)
    if (StrongAt(text, known_) != QChar::DirON) strong_.push_back(known_);
}
