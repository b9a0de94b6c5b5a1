#include "TextUnits.h"

#include <QStringView>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// The characters around a position that a boundary is first looked for in; the window doubles
// while the boundary found lies at its edge.
constexpr int kFirstWindow = 64;
// The characters on the far side of the position, away from the boundary looked for, that the
// layout sees of the text.
constexpr int kBehind = 16;

// Letters and digits of scripts whose words have no breaks inside a run of them (the Latin,
// Cyrillic and Greek alphabets, decimal digits): a long run is one word without a look at the
// rules.
bool InAlphabeticRun(QChar c) {
  if (c.unicode() < 0x80)
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('z'));
  const QChar::Script script = c.script();
  return c.isLetterOrNumber() &&
         (script == QChar::Script_Latin || script == QChar::Script_Cyrillic ||
          script == QChar::Script_Greek || c.category() == QChar::Number_DecimalDigit);
}

bool EndsSentence(QChar c) {
  return c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('?') ||
         c == QChar(0x2026) || c == QChar::ParagraphSeparator || c == QChar::LineSeparator ||
         c == QLatin1Char('\n') || c == QChar(0x3002) || c == QChar(0x061F) || c == QChar(0x0964);
}

// Whether the finder's boundary ends a segment: between words, blanks and punctuation make one
// segment, so that only the starts and ends of words count, as the toolkit counts them (and the
// ends of the finder's text, of `length` units).
bool Counts(const QTextBoundaryFinder& finder, int length) {
  const qsizetype at = finder.position();
  return finder.type() != QTextBoundaryFinder::Word || at <= 0 || at >= length ||
         (finder.boundaryReasons() &
          (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem));
}

// The boundary that counts at or before `position`; -1 when there is none.
int CountedAtOrBefore(QTextBoundaryFinder& finder, int position, int length) {
  finder.setPosition(position);
  if (finder.isAtBoundary() && Counts(finder, length)) return position;
  int at = 0;
  do at = static_cast<int>(finder.toPreviousBoundary());
  while (at > 0 && !Counts(finder, length));
  return at;
}

// The boundary that counts after `position`; -1 when there is none.
int CountedAfter(QTextBoundaryFinder& finder, int position, int length) {
  finder.setPosition(position);
  int next = 0;
  do next = static_cast<int>(finder.toNextBoundary());
  while (next > 0 && next < length && !Counts(finder, length));
  return next;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Characters and words

int TextUnits::NextPosition(int position, QTextLayout::CursorMode mode) const {
  if (position >= size()) return size();
  const int next = Boundary(position, mode, true);
  return next > position ? next : std::min(size(), position + 1);
}

int TextUnits::PreviousPosition(int position, QTextLayout::CursorMode mode) const {
  if (position <= 0) return 0;
  const int previous = Boundary(position, mode, false);
  return previous < position ? previous : position - 1;
}

std::pair<int, int> TextUnits::WordAt(int at) const {
  const int start =
      PreviousPosition(NextPosition(at, QTextLayout::SkipWords), QTextLayout::SkipWords);
  int end = NextPosition(start, QTextLayout::SkipWords);
  while (end > at && text_.at(end - 1).isSpace()) --end;
  return {start, end};
}

// At most kLongestCharacter back: past that, a run of marks and joiners is no longer one
// character (but a surrogate pair stays whole).
int TextUnits::SnapBack(int position) const {
  const int lowest = std::max(0, position - kLongestCharacter);
  while (position > lowest && position < text_.size() &&
         (text_.at(position).isLowSurrogate() || text_.at(position).isMark() ||
          text_.at(position).category() == QChar::Other_Format))
    --position;
  if (position > 0 && position < text_.size() && text_.at(position).isLowSurrogate()) --position;
  return position;
}

// The layout's boundary next to `position` over a window of the text around it; the window
// grows while the boundary found is the window's own edge and the text goes on beyond it.
int TextUnits::Boundary(int position, QTextLayout::CursorMode mode, bool forward) const {
  for (qsizetype width = kFirstWindow;; width *= 2) {
    const Span window = BoundaryWindow(position, width, forward);
    const int found = LayoutBoundary(window, position, mode, forward);
    // (A window at its edge is not the whole text.)
    const bool at_edge = forward ? found >= window.end && window.end < size()
                                 : found <= window.start && window.start > 0;
    if (!at_edge) return found;
    // A character longer than kLongestCharacter ends at the window's edge.
    if (mode == QTextLayout::SkipCharacters && width > kLongestCharacter) return found;
    if (mode == QTextLayout::SkipWords) {
      if (const std::optional<int> past = PastAlphabeticRun(position, window, width, forward))
        return *past;
    }
  }
}

// `width` characters ahead of `position` in the direction looked in and a few behind it, each
// end at the start of a character.
TextUnits::Span TextUnits::BoundaryWindow(int position, qsizetype width, bool forward) const {
  const int length = size();
  const int before = static_cast<int>(std::min<qsizetype>(position, forward ? kBehind : width));
  const int after =
      static_cast<int>(std::min<qsizetype>(length - position, forward ? width : kBehind));
  const int start = SnapBack(position - before);
  const int end = position + after < length ? SnapBack(position + after) : position + after;
  return {start, std::max(end, position)};
}

int TextUnits::LayoutBoundary(Span window, int position, QTextLayout::CursorMode mode,
                              bool forward) const {
  const QTextLayout layout(text_.mid(window.start, window.end - window.start));
  const int from = position - window.start;
  return window.start + (forward ? layout.nextCursorPosition(from, mode)
                                 : layout.previousCursorPosition(from, mode));
}

// Inside a run of letters and digits nothing stops the caret: where the window (`width` ahead)
// ends inside one that reaches well beyond it, the boundary is that from the run's far end, found
// by a plain scan.
std::optional<int> TextUnits::PastAlphabeticRun(int position, Span window, qsizetype width,
                                                bool forward) const {
  if (forward) {
    // (A window that ends at 0 has nothing before its end.)
    if (window.end == 0 || !InAlphabeticRun(text_.at(window.end - 1)) ||
        !InAlphabeticRun(text_.at(window.end)))
      return std::nullopt;
    const int end = RunEnd(window.end);
    if (end - position > 2 * width) return Boundary(end - 1, QTextLayout::SkipWords, true);
  } else {
    if (!InAlphabeticRun(text_.at(window.start)) || !InAlphabeticRun(text_.at(window.start - 1)))
      return std::nullopt;
    const int start = RunStart(window.start);
    if (position - start > 2 * width) return Boundary(start + 1, QTextLayout::SkipWords, false);
  }
  return std::nullopt;
}

// The first of the run of letters and digits that ends at `position`.
int TextUnits::RunStart(int position) const {
  while (position > 0 && InAlphabeticRun(text_.at(position - 1))) --position;
  return position;
}

// The end of the run of letters and digits that starts at `position`.
int TextUnits::RunEnd(int position) const {
  while (position < size() && InAlphabeticRun(text_.at(position))) ++position;
  return position;
}

// ---------------------------------------------------------------------------------------------
// Segments

std::pair<int, int> TextUnits::SegmentAt(int offset, Unit unit) const {
  const int length = size();
  if (unit == Unit::Line || length == 0) return {0, length};
  offset = std::clamp(offset, 0, length);
  if (unit == Unit::Character) {
    if (offset == length) return {length, length};
    const int start = SnapBack(offset);
    return {start, NextPosition(start, QTextLayout::SkipCharacters)};
  }
  if (offset == length) offset = length - 1;
  if (last_segment_ && last_segment_->unit == unit && last_segment_->start <= offset &&
      offset < last_segment_->end)
    return {last_segment_->start, last_segment_->end};
  const std::pair<int, int> found = FindSegment(offset, unit);
  last_segment_ = Segment{unit, found.first, found.second};
  return found;
}

// The word or sentence at `offset`, from the boundary finder over a window around the stretch
// that holds it; the window doubles while the segment found reaches one of its edges.
std::pair<int, int> TextUnits::FindSegment(int offset, Unit unit) const {
  const Span stretch = unit == Unit::Word ? WordStretch(offset) : SentenceStretch(offset);
  // A long run of letters is one word, so long a stretch without a terminator one sentence; a
  // short one goes to the rules with what is around it.
  const int longest = (unit == Unit::Word ? 4 : 64) * kFirstWindow;
  if (stretch.end - stretch.start > longest) return {stretch.start, stretch.end};
  for (qsizetype width = kFirstWindow;; width *= 2) {
    if (const std::optional<Span> found =
            SegmentWithin(offset, unit, SegmentWindow(stretch, width)))
      return {found->start, found->end};
  }
}

// The run of letters and digits of the alphabetic scripts that `offset` lies in, or the
// character at `offset` when it lies in none.
TextUnits::Span TextUnits::WordStretch(int offset) const {
  if (!InAlphabeticRun(text_.at(offset))) return {offset, offset + 1};
  return {RunStart(offset), RunEnd(offset)};
}

// From the character after the terminator before `offset` to the next terminator.
TextUnits::Span TextUnits::SentenceStretch(int offset) const {
  int from = offset, to = offset + 1;
  while (from > 0 && !EndsSentence(text_.at(from - 1))) --from;
  while (to < size() && !EndsSentence(text_.at(to - 1))) ++to;
  return {from, to};
}

// `width` characters on either side of the stretch, each end at the start of a character.
TextUnits::Span TextUnits::SegmentWindow(Span stretch, qsizetype width) const {
  const int length = size();
  const int start = SnapBack(static_cast<int>(std::max<qsizetype>(0, stretch.start - width)));
  const int end = static_cast<int>(std::min<qsizetype>(length, stretch.end + width));
  return {start, end < length ? SnapBack(end) : end};
}

// The segment at `offset` as the boundary finder finds it in `window`; none when it reaches an
// edge of the window that is not an end of the text.
std::optional<TextUnits::Span> TextUnits::SegmentWithin(int offset, Unit unit, Span window) const {
  const int length = window.end - window.start;
  QTextBoundaryFinder finder(
      unit == Unit::Word ? QTextBoundaryFinder::Word : QTextBoundaryFinder::Sentence,
      QStringView(text_).mid(window.start, length));
  const int at = CountedAtOrBefore(finder, offset - window.start, length);
  const int next = CountedAfter(finder, offset - window.start, length);
  const bool cut =
      (at <= 0 && window.start > 0) || next < 0 || (next >= length && window.end < size());
  if (cut && !(window.start == 0 && window.end == size())) return std::nullopt;
  return Span{window.start + std::max(at, 0), next < 0 ? window.end : window.start + next};
}
