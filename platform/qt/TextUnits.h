// The units of a text that the caret, the keys and screen readers move by: characters, words,
// sentences. Boundaries come from the toolkit's text layout and boundary finder over a window of
// the text around the position, widened as long as the boundary lies at the window's edge: a word
// of any length is found whole, and an ordinary step costs a few dozen characters. A run of
// letters and digits of the alphabetic scripts is measured by a plain scan instead, and a
// character longer than kLongestCharacter is cut, so that no step looks at the whole of a long
// text.
//
// The text is held by its owner (the entry's model); this only looks at it, and must be told of
// every change to it (TextChanged), which forgets the segment it keeps for screen readers.
#pragma once

#include <QString>
#include <QTextLayout>

#include <optional>
#include <utility>

class TextUnits {
 public:
  // The most UTF-16 units one character (a letter with its marks, a sequence of joiners) has for
  // the caret, the keys and the layout: a longer run of marks or joiners, which no script needs
  // (a hundred is much), is cut into characters of about this length, so that a key next to it
  // costs no more than next to an ordinary one (a character of ten million marks held the window
  // eleven seconds a key).
  static constexpr int kLongestCharacter = 512;

  // What a screen reader asks for: the character, word (or blank run, or punctuation), sentence
  // or line (the whole text) an offset lies in.
  enum class Unit { Character, Word, Sentence, Line };

  // Over `text`, which must outlive this object. Not copied: a copy would look at the original's
  // text.
  explicit TextUnits(const QString& text) : text_(text) {}
  TextUnits(const TextUnits&) = delete;
  TextUnits& operator=(const TextUnits&) = delete;

  // The text has changed.
  void TextChanged() { last_segment_.reset(); }

  // The next and previous caret positions by characters or by words.
  int NextPosition(int position, QTextLayout::CursorMode mode) const;
  int PreviousPosition(int position, QTextLayout::CursorMode mode) const;
  // The word under `position` without the blanks after it, for a double click: [start, end).
  std::pair<int, int> WordAt(int position) const;
  // The start of the character (not a low surrogate, mark or format) at `position`, at most
  // kLongestCharacter before it.
  int SnapBack(int position) const;

  // The segment of `unit` that `offset` lies in, as [start, end), for screen readers; at the end
  // of the text, the last one (empty for a character). Cheap at any length: the text is looked
  // at around the offset only, a run of letters and digits of the alphabetic scripts by a plain
  // scan. The last one found is kept for the queries around one offset, until the text changes.
  std::pair<int, int> SegmentAt(int offset, Unit unit) const;

 private:
  struct Span {
    int start, end;
  };
  struct Segment {
    Unit unit;
    int start, end;
  };

  int size() const { return static_cast<int>(text_.size()); }
  // Characters and words.
  int Boundary(int position, QTextLayout::CursorMode mode, bool forward) const;
  Span BoundaryWindow(int position, qsizetype width, bool forward) const;
  int LayoutBoundary(Span window, int position, QTextLayout::CursorMode mode, bool forward) const;
  std::optional<int> PastAlphabeticRun(int position, Span window, qsizetype width,
                                       bool forward) const;
  int RunStart(int position) const;
  int RunEnd(int position) const;
  // Segments.
  std::pair<int, int> FindSegment(int offset, Unit unit) const;
  Span WordStretch(int offset) const;
  Span SentenceStretch(int offset) const;
  Span SegmentWindow(Span stretch, qsizetype width) const;
  std::optional<Span> SegmentWithin(int offset, Unit unit, Span window) const;

  const QString& text_;
  mutable std::optional<Segment> last_segment_;
};
