// The entry's text laid out on its one line, below the widget: which stretch of the text is laid
// out (the whole text up to kWholeLayoutLimit characters; else about kStretch characters around
// the caret, moved along with it), where that stretch lies in the whole text's layout, and how far
// the line is scrolled to show the caret. It reads the model and the composition it is given as
// they are when it is asked, lays out with the font it was last given, and answers in the line's
// coordinates: x from the left edge of the line the text is shown in (`width` wide), y from the
// line's top. It paints nothing; the widget draws what it lays out.
//
// A text longer than kWholeLayoutLimit is drawn from its stretch at the fraction of a pixel where
// the whole text's layout puts it, measured from the text before the stretch; past
// kMeasuredPrefix characters before it, which would take too long to measure at every jump, the
// glyphs may lie a fraction of a pixel off and a stretch that moves keeps the caret where it was
// on the screen.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QFont>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QTextLayout>
#include <Qt>

class EntryModel;

class EntryLayout {
 public:
  // Texts up to this length are laid out whole.
  static constexpr int kWholeLayoutLimit = 4096;
  // The length of the stretch laid out of a longer text, and how near its ends the caret may
  // come before the stretch moves.
  static constexpr int kStretch = 2048;
  static constexpr int kStretchMargin = 256;
  // The text before the stretch is measured up to this length, in chunks whose widths are kept.
  static constexpr int kMeasuredPrefix = 1 << 15;
  static constexpr int kPrefixChunk = 4096;

  // What an input method is composing at the caret: its text, its caret and its formats.
  struct Preedit {
    QString text;
    int cursor = 0;
    QList<QTextLayout::FormatRange> formats;
  };

  // The model and the composition must outlive the layout.
  EntryLayout(const EntryModel& model, const Preedit& preedit, const QFont& font);

  // What the layout is told.
  void SetFont(const QFont& font);  // laid out again, the text before the stretch measured again
  void TextChanged(int position);   // the text from `position` on changed
  void Invalidate();                // the composition changed: laid out again when next asked
  void ResetScroll() { hscroll_ = 0; }  // a new text starts unscrolled

  // The characters laid out: [Start(), End()), and their layout (the composition in it).
  int Start();
  int End();
  const QTextLayout& Laid();
  // The line's height: the font's, or the laid-out text's where that is higher.
  int Height();
  // Where the laid-out text is drawn, with the scroll of the last paint, for a line whose top
  // left corner is at `line`.
  QPointF Origin(QPoint line) const;
  // The caret's index in the laid-out text (the composition's caret counted), for drawing it.
  int CaretIndex() const;

  // The horizontal scroll that shows the caret in a line `width` wide: one step of the line
  // edit's rule at each paint; for the other questions, the step the next paint will take where
  // what it depends on has changed since the last paint (the scroll on the screen is left as it
  // is).
  int Scroll(int width, bool painting = false);

  // The caret's rectangle, as input methods are told it, at the caret or as if it stood at
  // `position` (in the stretch, or at its nearer end).
  QRect CaretRect(int width);
  QRect CaretRectAt(int position, int width);
  // Where the character at `offset` is drawn; empty when it is not laid out.
  QRect CharacterRect(int offset, int width);
  // The text position nearest to x, counting a composition's characters after the caret.
  int PositionAt(int x, int width);

 private:
  void Ensure();                                 // the stretch around the caret laid out
  std::pair<int, int> Stretch() const;           // the part of the text to lay out: start, end
  void LayOut(int start, int end);               // that part laid out in layout_, with the preedit
  qreal PrefixWidth(int position);               // the whole layout's width of the text before
  int CursorX();                                 // the caret's x in the layout
  QRect CaretRectAtX(int layout_x, int scroll);  // at an x of the layout
  int Rise() const;  // how far the laid-out line's top lies above the line's

  const EntryModel& model_;
  const Preedit& preedit_;
  QFont font_;

  std::optional<QTextLayout> layout_;  // always made
  bool dirty_ = true;
  int start_ = 0, end_ = 0;
  int ascent_ = 0;
  int hscroll_ = 0;
  int caret_screen_x_ = 0;
  // What the scroll's step at the last paint saw (with the scroll it left).
  struct ScrollInputs {
    int width = -1, cursor_x = 0, used = 0, layout_start = 0, layout_end = 0, size = 0;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    int hscroll = 0;
    bool operator==(const ScrollInputs&) const = default;
  };
  ScrollInputs scroll_inputs_;
  // The width of the text before the stretch, where it is measured: its whole pixels (base_) and
  // the fraction (phase_).
  std::vector<qreal> prefix_widths_;  // the text's width up to the end of each chunk
  int prefix_at_ = -1;                // the last width measured, and up to where
  qreal prefix_width_ = 0;
  bool exact_ = true;
  int base_ = 0;
  qreal phase_ = 0;
};
