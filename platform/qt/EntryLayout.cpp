#include "EntryLayout.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QStringView>
#include <QStyle>
#include <QTextLine>
#include <QTextOption>

#include "EntryModel.h"

namespace {

// The text as the line edit shows it: control characters (but tabs) and separators of lines,
// paragraphs and objects as blanks, so that no font draws a box for them.
QString Displayed(QStringView text) {
  QString shown = text.toString();
  for (QChar& c : shown) {
    if ((c.unicode() < 0x20 && c.unicode() != 0x09) || c == QChar::LineSeparator ||
        c == QChar::ParagraphSeparator || c == QChar::ObjectReplacementCharacter)
      c = QChar(0x20);
  }
  return shown;
}

}  // namespace

EntryLayout::EntryLayout(const EntryModel& model, const Preedit& preedit, const QFont& font)
    : model_(model), preedit_(preedit), font_(font) {
  layout_.emplace();
}

void EntryLayout::SetFont(const QFont& font) {
  font_ = font;
  dirty_ = true;
  prefix_widths_.clear();
  prefix_at_ = -1;
}

void EntryLayout::TextChanged(int position) {
  dirty_ = true;
  prefix_widths_.resize(
      std::min(prefix_widths_.size(), static_cast<std::size_t>(position / kPrefixChunk)));
  if (position < prefix_at_) prefix_at_ = -1;
}

void EntryLayout::Invalidate() { dirty_ = true; }

int EntryLayout::Start() {
  Ensure();
  return start_;
}

int EntryLayout::End() {
  Ensure();
  return end_;
}

const QTextLayout& EntryLayout::Laid() {
  Ensure();
  return *layout_;
}

// The line is as high as the font, or as the laid-out text where that is higher (characters
// from a taller fallback font, as an enclosing mark may be: the highest ascent less its leading,
// and the deepest descent, rounded), as the line edit has it (seen with Qt 6.4 and 6.8 on
// fallback fonts of several sizes).
int EntryLayout::Height() {
  const QFontMetrics fm(font_);
  Ensure();
  const QTextLine line = layout_->lineAt(0);
  const qreal ascent = std::max(line.ascent() - line.leading(), QFontMetricsF(font_).ascent());
  return std::max(fm.height(), qRound(ascent + line.descent()));
}

int EntryLayout::Rise() const { return ascent_ - QFontMetrics(font_).ascent(); }

QPointF EntryLayout::Origin(QPoint line) const {
  return QPointF(line - QPoint(hscroll_, Rise())) + QPointF(phase_, 0);
}

int EntryLayout::CaretIndex() const {
  return model_.cursor() - start_ + (preedit_.text.isEmpty() ? 0 : preedit_.cursor);
}

// The whole text where it is short enough; else a stretch of it around the caret.
std::pair<int, int> EntryLayout::Stretch() const {
  const int size = static_cast<int>(model_.text().size());
  if (size <= kWholeLayoutLimit) return {0, size};
  int start = start_;
  int end = end_;
  const bool near_start = start > 0 && model_.cursor() < start + kStretchMargin;
  const bool near_end = end < size && model_.cursor() > end - kStretchMargin;
  if (dirty_ || near_start || near_end || end > size || end - start < kStretch / 2) {
    // Keep the stretch where it is while the caret is well inside (typing keeps the text
    // before the caret in place); else centre it on the caret.
    if (near_start || near_end || model_.cursor() < start || model_.cursor() > end || start >= size)
      start = model_.cursor() - kStretch / 2;
    const int from = std::clamp(start, 0, size - kStretch);
    start = model_.SnapBack(from);
    // A stretch at the end of the text reaches it: where its start falls inside a character, it
    // begins at a character's start after that point instead (taken back, the stretch would stop
    // short of the end, and the last characters and the caret after them stay out of it).
    if (from == size - kStretch && start < from)
      start = model_.SnapBack(from + EntryModel::kLongestCharacter + 1);
    end = model_.SnapBack(std::min(size, start + kStretch));
    if (end < size && model_.text().at(end).isLowSurrogate()) --end;
  }
  return {start, end};
}

void EntryLayout::LayOut(int start, int end) {
  // Made anew for each stretch: nothing of the last one's text, formats or preedit stays.
  layout_.emplace(Displayed(QStringView(model_.text()).mid(start, end - start)), font_);
  layout_->setCacheEnabled(true);
  QTextOption option = layout_->textOption();
  option.setTextDirection(model_.direction());
  option.setFlags(QTextOption::IncludeTrailingSpaces);
  layout_->setTextOption(option);
  if (!preedit_.text.isEmpty() && model_.cursor() >= start && model_.cursor() <= end) {
    layout_->setPreeditArea(model_.cursor() - start, preedit_.text);
    QList<QTextLayout::FormatRange> formats = preedit_.formats;
    for (QTextLayout::FormatRange& range : formats) range.start += model_.cursor() - start;
    layout_->setFormats(formats);
  }
  layout_->beginLayout();
  QTextLine line = layout_->createLine();
  layout_->endLayout();
  ascent_ = qRound(line.ascent());
}

void EntryLayout::Ensure() {
  const auto [start, end] = Stretch();
  if (!dirty_ && start == start_ && end == end_) return;
  // A stretch that moved keeps the caret where it was on the screen.
  const bool moved = start != start_;
  start_ = start;
  end_ = end;
  dirty_ = false;
  LayOut(start, end);
  // Where the text before the stretch is short enough to measure, the stretch lies where the
  // whole text's layout puts it, to the fraction of a pixel, and the scroll is the line edit's;
  // past that, a stretch that moved keeps the caret where it was on the screen.
  const int old_base = base_;
  const bool was_exact = exact_;
  exact_ = start == 0 || (model_.direction() == Qt::LeftToRight && start <= kMeasuredPrefix);
  const qreal before = start == 0 || !exact_ ? 0 : PrefixWidth(start);
  base_ = static_cast<int>(std::floor(before));
  phase_ = before - base_;
  if (moved && exact_ && was_exact) {
    hscroll_ += old_base - base_;
  } else if (moved) {
    hscroll_ = CursorX() - caret_screen_x_;
  }
}

// The width of the text before `position` as the whole text's layout has it, summed over
// chunks whose widths are kept until the text before their end changes.
qreal EntryLayout::PrefixWidth(int position) {
  if (position == prefix_at_) return prefix_width_;
  const QFontMetricsF metrics(font_);
  const QString& text = model_.text();
  const std::size_t chunks = static_cast<std::size_t>(position / kPrefixChunk);
  while (prefix_widths_.size() < chunks) {
    const qsizetype from = static_cast<qsizetype>(prefix_widths_.size()) * kPrefixChunk;
    const qreal sum = prefix_widths_.empty() ? 0 : prefix_widths_.back();
    prefix_widths_.push_back(
        sum + metrics.horizontalAdvance(Displayed(QStringView(text).mid(from, kPrefixChunk))));
  }
  const qsizetype from = static_cast<qsizetype>(chunks) * kPrefixChunk;
  prefix_at_ = position;
  prefix_width_ =
      (chunks > 0 ? prefix_widths_[chunks - 1] : 0) +
      metrics.horizontalAdvance(Displayed(QStringView(text).mid(from, position - from)));
  return prefix_width_;
}

int EntryLayout::CursorX() {
  const QTextLine line = layout_->lineAt(0);
  const int at = std::clamp(model_.cursor(), start_, end_) - start_;
  return qRound(line.cursorToX(at + (preedit_.text.isEmpty() ? 0 : preedit_.cursor)) + phase_);
}

// The line edit's scrolling, over the stretch: the caret stays inside the line, a text that fits
// is aligned, and the ends of the text, where they are laid out, do not leave the edges. The
// rule takes one step each time the line edit paints, and one step may not be its last: after
// an edit that shortens a scrolled text before the caret, the first step puts the caret at the
// left edge, the next brings the end of the text to the right edge. So each paint takes a step
// from the scroll on the screen, as the line edit's does, and only a paint: the entry's other
// questions (the caret's rectangle, where a point falls, which the input method asks after each
// change) answer with the step the next paint will take when what the scroll depends on has
// changed since the last paint, else with the scroll on the screen, and leave it as it is (an
// input method asking twice between two paints takes no second step).
int EntryLayout::Scroll(int width, bool painting) {
  Ensure();
  const int cix = CursorX();
  const int used = qRound(layout_->lineAt(0).naturalTextWidth() + phase_) + 1;
  const bool whole = start_ == 0 && end_ == model_.text().size();
  const ScrollInputs inputs{width,   cix, used, start_, end_, model_.size(), model_.direction(),
                            hscroll_};
  if (!painting && inputs == scroll_inputs_) return hscroll_;
  int scroll = hscroll_;
  if (whole && used <= width) {
    scroll = QStyle::visualAlignment(model_.direction(), Qt::AlignLeft) & Qt::AlignRight
                 ? used - width + 1
                 : 0;
  } else if (cix - scroll >= width) {
    scroll = cix - width + 1;
  } else if (cix - scroll < 0 && (scroll < used || end_ < model_.size())) {
    scroll = cix;
  } else if (used - scroll < width &&
             (whole || model_.direction() == Qt::LeftToRight ? end_ == model_.text().size()
                                                             : start_ == 0)) {
    scroll = used - width + 1;
  } else if (whole ||
             (model_.direction() == Qt::LeftToRight ? start_ == 0 : end_ == model_.text().size())) {
    scroll = std::max(0, scroll);
  }
  if (painting) {
    hscroll_ = scroll;
    caret_screen_x_ = cix - hscroll_;
    scroll_inputs_ = inputs;
    scroll_inputs_.hscroll = hscroll_;
  }
  return scroll;
}

QRect EntryLayout::CaretRect(int width) {
  const int scroll = Scroll(width);
  return CaretRectAtX(CursorX(), scroll);
}

QRect EntryLayout::CaretRectAt(int position, int width) {
  const int scroll = Scroll(width);
  const int at = std::clamp(position, start_, end_) - start_;
  return CaretRectAtX(qRound(layout_->lineAt(0).cursorToX(at) + phase_), scroll);
}

QRect EntryLayout::CaretRectAtX(int layout_x, int scroll) {
  const QTextLine line = layout_->lineAt(0);
  return QRect(layout_x - scroll - 5, -Rise(), 1 + 9, qRound(line.height()) + 1);
}

QRect EntryLayout::CharacterRect(int offset, int width) {
  const int scroll = Scroll(width);
  if (offset < start_ || offset >= end_) return QRect();
  const QTextLine line = layout_->lineAt(0);
  const int x1 = qRound(line.cursorToX(offset - start_) + phase_);
  const int x2 = qRound(line.cursorToX(offset + 1 - start_) + phase_);
  return QRect(std::min(x1, x2) - scroll, -Rise(), std::max(1, std::abs(x2 - x1)),
               qRound(line.height()));
}

int EntryLayout::PositionAt(int x, int width) {
  const int scroll = Scroll(width);
  return start_ + layout_->lineAt(0).xToCursor(x + scroll - phase_);
}
