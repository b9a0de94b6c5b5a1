#include "Entry.h"

#include <algorithm>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionFrame>

#include "Dispatch.h"

namespace {

// The line edit's own margins around the text line inside the style's contents rectangle.
constexpr int kVerticalMargin = 1;
constexpr int kHorizontalMargin = 2;

// How far around a position word and character boundaries are looked for.
constexpr int kBoundaryWindow = 1024;

// Whether Left and Right with a selection only go to its edge, as on X11 desktops, or move from
// the caret, as on Windows: the platform theme's keyboard scheme, which has no public
// interface, so the toolkit's line edit is asked once.
bool ArrowsStopAtSelectionEdge() {
  static const bool stop = [] {
    QLineEdit probe;
    probe.setText(QStringLiteral("ab"));
    probe.setSelection(0, 1);
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(&probe, &right);
    return probe.cursorPosition() == 1;
  }();
  return stop;
}

// The keys that move the caret by characters or words, to the right or left on the screen,
// selecting or not.
struct Move {
  QKeySequence::StandardKey key;
  bool right;
  bool mark;
  QTextLayout::CursorMode mode;
};

const Move* MoveOf(const QKeyEvent* e) {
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

QString Tr(const char* text) { return QCoreApplication::translate("QLineEdit", text); }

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

class EntryAccessible : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface {
 public:
  explicit EntryAccessible(Entry* entry) : QAccessibleWidget(entry, QAccessible::EditableText) {}

  Entry* entry() const { return static_cast<Entry*>(widget()); }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
      return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return entry()->text();
    return QAccessibleWidget::text(t);
  }
  void setText(QAccessible::Text t, const QString& text) override {
    if (t != QAccessible::Value) {
      QAccessibleWidget::setText(t, text);
      return;
    }
    Dispatch([&] { entry()->setText(text); });
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    state.selectableText = true;
    return state;
  }

  // QAccessibleTextInterface
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    if (index == 0 && entry()->hasSelectedText()) {
      *start = entry()->selectionStart();
      *end = entry()->selectionEnd();
    }
  }
  int selectionCount() const override { return entry()->hasSelectedText() ? 1 : 0; }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int index) override {
    if (index == 0) Dispatch([this] { entry()->deselect(); });
  }
  void setSelection(int index, int start, int end) override {
    if (index != 0) return;
    Dispatch([&] { entry()->setSelection(start, end - start); });
  }
  int cursorPosition() const override { return entry()->cursorPosition(); }
  void setCursorPosition(int position) override {
    Dispatch([&] { entry()->setCursorPosition(position); });
  }
  QString text(int start, int end) const override {
    const QString& all = entry()->text();
    start = std::clamp(start, 0, static_cast<int>(all.size()));
    end = std::clamp(end, start, static_cast<int>(all.size()));
    return all.mid(start, end - start);
  }
  int characterCount() const override { return static_cast<int>(entry()->text().size()); }
  QRect characterRect(int offset) const override {
    const QRect local = entry()->characterRect(offset);
    return local.isValid() ? QRect(entry()->mapToGlobal(local.topLeft()), local.size()) : QRect();
  }
  int offsetAtPoint(const QPoint& point) const override {
    const QPoint local = entry()->mapFromGlobal(point);
    if (!entry()->rect().contains(local)) return -1;
    return entry()->positionAt(local.x());
  }
  void scrollToSubstring(int start, int) override { setCursorPosition(start); }
  QString attributes(int offset, int* start, int* end) const override {
    *start = *end = offset;
    return QString();
  }

  // QAccessibleEditableTextInterface
  void deleteText(int start, int end) override { replaceText(start, end, QString()); }
  void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
  void replaceText(int start, int end, const QString& text) override {
    Dispatch([&] {
      entry()->setSelection(start, end - start);
      entry()->insert(text);
    });
  }
};

QAccessibleInterface* EntryAccessibleFactory(const QString&, QObject* object) {
  if (object == nullptr || !object->isWidgetType()) return nullptr;
  auto* entry = dynamic_cast<Entry*>(object);
  return entry != nullptr ? new EntryAccessible(entry) : nullptr;
}

}  // namespace

Entry::Entry(QWidget* parent) : QWidget(parent) {
  static const bool factory_installed = [] {
    QAccessible::installFactory(EntryAccessibleFactory);
    return true;
  }();
  (void)factory_installed;
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  setAttribute(Qt::WA_KeyCompression);
  setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed, QSizePolicy::LineEdit));
  setBackgroundRole(QPalette::Base);
  setMouseTracking(true);
  setCursor(Qt::IBeamCursor);
  setAcceptDrops(true);  // text dropped on the entry goes in where it is dropped
  layout_.setCacheEnabled(true);
  QObject::connect(QGuiApplication::styleHints(), &QStyleHints::cursorFlashTimeChanged, this,
                   [this](int) { RestartBlink(); });
}

Entry::~Entry() = default;

// ---------------------------------------------------------------------------------------------
// Text, caret and selection

void Entry::setText(const QString& text) {
  const QString old = text_;
  text_ = text;
  UpdateDirection(0);
  cursor_ = anchor_ = static_cast<int>(text_.size());
  undo_.clear();
  undo_done_ = 0;
  undo_separator_ = true;
  layout_dirty_ = true;
  hscroll_ = 0;
  NotifyAccessible(0, old, text_);
  RestartBlink();
  update();
}

QString Entry::selectedText() const {
  return text_.mid(selectionStart(), selectionEnd() - selectionStart());
}

void Entry::setCursorPosition(int position) { MoveCursor(position, false); }

void Entry::setSelection(int start, int length) {
  const int size = static_cast<int>(text_.size());
  const int old_cursor = cursor_, old_anchor = anchor_;
  anchor_ = std::clamp(start, 0, size);
  cursor_ = std::clamp(start + length, 0, size);
  undo_separator_ = true;
  SelectionChanged(old_cursor, old_anchor);
}

void Entry::selectAll() { setSelection(0, static_cast<int>(text_.size())); }

void Entry::deselect() {
  const int old_anchor = anchor_;
  anchor_ = cursor_;
  SelectionChanged(cursor_, old_anchor);
}

void Entry::MoveCursor(int position, bool mark) {
  const int old_cursor = cursor_, old_anchor = anchor_;
  cursor_ = std::clamp(position, 0, static_cast<int>(text_.size()));
  if (!mark) anchor_ = cursor_;
  undo_separator_ = true;
  SelectionChanged(old_cursor, old_anchor);
}

void Entry::SelectionChanged(int old_cursor, int old_anchor) {
  if (old_cursor == cursor_ && old_anchor == anchor_) return;
  if (preedit_.isEmpty()) {
    QStyleOptionFrame option;
    InitStyleOption(&option);
    cursor_visible_ = hasSelectedText()
                          ? style()->styleHint(QStyle::SH_BlinkCursorWhenTextSelected, &option, this) != 0
                          : hasFocus();
  }
  RestartBlink();
  update();
  if (!QAccessible::isActive()) return;
  if (old_anchor != anchor_ || hasSelectedText() != (old_anchor != old_cursor)) {
    QAccessibleTextSelectionEvent selection(this, selectionStart(), selectionEnd());
    selection.setCursorPosition(cursor_);
    QAccessible::updateAccessibility(&selection);
  } else {
    QAccessibleTextCursorEvent moved(this, cursor_);
    QAccessible::updateAccessibility(&moved);
  }
}

// The direction of the text is that of its first strong character; the place of that
// character is kept, so that an edit after it costs nothing and one before it only a look
// from the edit on.
void Entry::UpdateDirection(int from) {
  const int size = static_cast<int>(text_.size());
  if (from > first_strong_ && first_strong_ < size) return;
  first_strong_ = size;
  direction_ = text_.isEmpty() ? QGuiApplication::inputMethod()->inputDirection() : Qt::LeftToRight;
  for (int i = std::max(0, std::min(from, size)); i < size; ++i) {
    char32_t c = text_.at(i).unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < size && text_.at(i + 1).isLowSurrogate())
      c = QChar::surrogateToUcs4(text_.at(i), text_.at(i + 1));
    const QChar::Direction d = QChar::direction(c);
    if (d == QChar::DirL || d == QChar::DirR || d == QChar::DirAL) {
      first_strong_ = i;
      direction_ = d == QChar::DirL ? Qt::LeftToRight : Qt::RightToLeft;
      return;
    }
    if (c > 0xFFFF) ++i;
  }
}

// ---------------------------------------------------------------------------------------------
// Editing

void Entry::Apply(int from, int removed_length, const QString& with) {
  const QString removed = text_.mid(from, removed_length);
  text_.replace(from, removed_length, with);
  UpdateDirection(from);
  layout_dirty_ = true;
  NotifyAccessible(from, removed, with);
}

void Entry::Replace(int from, int to, const QString& with, EditKind kind) {
  if (from == to && with.isEmpty()) return;
  const int old_cursor = cursor_, old_anchor = anchor_;
  Step* last = undo_done_ > 0 && undo_done_ == undo_.size() ? &undo_.back() : nullptr;
  const bool merge = !undo_separator_ && last != nullptr && kind != EditKind::Other && last->kind == kind &&
                     ((kind == EditKind::Typing && from == to &&
                       from == last->position + last->inserted.size()) ||
                      (kind == EditKind::DeleteBackward && with.isEmpty() && to == last->position) ||
                      (kind == EditKind::DeleteForward && with.isEmpty() && from == last->position));
  const QString removed = text_.mid(from, to - from);
  if (merge) {
    if (kind == EditKind::Typing) {
      last->inserted += with;
    } else if (kind == EditKind::DeleteBackward) {
      last->removed.prepend(removed);
      last->position = from;
    } else {
      last->removed += removed;
    }
  } else {
    undo_.resize(undo_done_);
    undo_.push_back(Step{from, removed, with, old_cursor, old_anchor, kind});
    undo_done_ = undo_.size();
  }
  Apply(from, to - from, with);
  cursor_ = anchor_ = from + static_cast<int>(with.size());
  undo_separator_ = kind == EditKind::Other;  // typing over a selection is undone with what follows
  SelectionChanged(old_cursor, old_anchor);
  RestartBlink();
  update();
}

void Entry::insert(const QString& text) {
  Replace(selectionStart(), selectionEnd(), text, EditKind::Other);
}

void Entry::undo() {
  if (undo_done_ == 0) return;
  const Step& step = undo_[--undo_done_];
  const int old_cursor = cursor_, old_anchor = anchor_;
  Apply(step.position, static_cast<int>(step.inserted.size()), step.removed);
  cursor_ = std::clamp(step.cursor_before, 0, static_cast<int>(text_.size()));
  anchor_ = std::clamp(step.anchor_before, 0, static_cast<int>(text_.size()));
  undo_separator_ = true;
  SelectionChanged(old_cursor, old_anchor);
  update();
}

void Entry::redo() {
  if (undo_done_ >= undo_.size()) return;
  const Step& step = undo_[undo_done_++];
  const int old_cursor = cursor_, old_anchor = anchor_;
  Apply(step.position, static_cast<int>(step.removed.size()), step.inserted);
  cursor_ = anchor_ = step.position + static_cast<int>(step.inserted.size());
  undo_separator_ = true;
  SelectionChanged(old_cursor, old_anchor);
  update();
}

void Entry::copy() const {
  if (hasSelectedText()) QGuiApplication::clipboard()->setText(selectedText());
}

void Entry::cut() {
  if (!hasSelectedText()) return;
  copy();
  Replace(selectionStart(), selectionEnd(), QString(), EditKind::Other);
}

void Entry::paste(QClipboard::Mode mode) {
  const QString clip = QGuiApplication::clipboard()->text(mode);
  if (!clip.isEmpty() || hasSelectedText()) insert(clip);
}

void Entry::DeleteSelectionOrStep(bool forward, QTextLayout::CursorMode mode) {
  if (hasSelectedText()) {
    Replace(selectionStart(), selectionEnd(), QString(), EditKind::Other);
    return;
  }
  if (forward) {
    const int to = NextPosition(cursor_, mode);
    Replace(cursor_, to, QString(), EditKind::DeleteForward);
  } else {
    // Backspace takes one code point (the last mark of a character, half of nothing), as the
    // line edit does; a word at a time with the word mode.
    int from = mode == QTextLayout::SkipWords ? PreviousPosition(cursor_, mode) : cursor_ - 1;
    if (from < 0) return;
    if (mode != QTextLayout::SkipWords && text_.at(from).isLowSurrogate() && from > 0 &&
        text_.at(from - 1).isHighSurrogate())
      --from;
    Replace(from, cursor_, QString(), EditKind::DeleteBackward);
  }
}

// Word and character boundaries come from a layout of the text around the position only.
int Entry::NextPosition(int position, QTextLayout::CursorMode mode) const {
  const int size = static_cast<int>(text_.size());
  if (position >= size) return size;
  const int start = SnapBack(std::max(0, position - 16));
  const int end = std::min(size, position + kBoundaryWindow);
  QTextLayout around(text_.mid(start, end - start));
  const int next = around.nextCursorPosition(position - start, mode) + start;
  return next > position ? next : std::min(size, position + 1);
}

int Entry::PreviousPosition(int position, QTextLayout::CursorMode mode) const {
  if (position <= 0) return 0;
  const int start = SnapBack(std::max(0, position - kBoundaryWindow));
  const int end = std::min(static_cast<int>(text_.size()), position + 16);
  QTextLayout around(text_.mid(start, end - start));
  const int previous = around.previousCursorPosition(position - start, mode) + start;
  return previous < position ? previous : position - 1;
}

int Entry::SnapBack(int position) const {
  while (position > 0 && position < text_.size() &&
         (text_.at(position).isLowSurrogate() || text_.at(position).isMark() ||
          text_.at(position).category() == QChar::Other_Format))
    --position;
  return position;
}

// ---------------------------------------------------------------------------------------------
// Layout and painting

void Entry::InitStyleOption(QStyleOptionFrame* option) const {
  option->initFrom(this);
  option->rect = contentsRect();
  option->lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, option, this);
  option->midLineWidth = 0;
  option->state |= QStyle::State_Sunken;
  option->features = QStyleOptionFrame::None;
}

QRect Entry::ContentsRect() const {
  QStyleOptionFrame panel;
  InitStyleOption(&panel);
  return style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
}

QRect Entry::LineRect(const QRect& r) const {
  const QFontMetrics fm = fontMetrics();
  const int top = r.y() + (r.height() - fm.height() + 1) / 2;
  return QRect(r.x() + kHorizontalMargin, top, r.width() - 2 * kHorizontalMargin, fm.height());
}

int Entry::layoutStart() const {
  EnsureLayout();
  return layout_start_;
}

int Entry::layoutLength() const {
  EnsureLayout();
  return layout_end_ - layout_start_;
}

void Entry::EnsureLayout() const {
  const int size = static_cast<int>(text_.size());
  int start = 0, end = size;
  if (size > kWholeLayoutLimit) {
    start = layout_start_;
    end = layout_end_;
    const bool near_start = start > 0 && cursor_ < start + kStretchMargin;
    const bool near_end = end < size && cursor_ > end - kStretchMargin;
    if (layout_dirty_ || near_start || near_end || end > size || end - start < kStretch / 2) {
      // Keep the stretch where it is while the caret is well inside (typing keeps the text
      // before the caret in place); else centre it on the caret.
      if (near_start || near_end || cursor_ < start || cursor_ > end || start >= size)
        start = cursor_ - kStretch / 2;
      start = SnapBack(std::clamp(start, 0, size - kStretch));
      end = SnapBack(std::min(size, start + kStretch));
      if (end < size && text_.at(end).isLowSurrogate()) --end;
    }
  }
  if (!layout_dirty_ && start == layout_start_ && end == layout_end_) return;
  // A stretch that moved keeps the caret where it was on the screen.
  const bool moved = start != layout_start_;
  layout_start_ = start;
  layout_end_ = end;
  layout_dirty_ = false;
  layout_.setFont(font());
  layout_.setText(Displayed(QStringView(text_).mid(start, end - start)));
  QTextOption option = layout_.textOption();
  option.setTextDirection(direction_);
  option.setFlags(QTextOption::IncludeTrailingSpaces);
  layout_.setTextOption(option);
  if (!preedit_.isEmpty() && cursor_ >= start && cursor_ <= end) {
    layout_.setPreeditArea(cursor_ - start, preedit_);
    QList<QTextLayout::FormatRange> formats = preedit_formats_;
    for (QTextLayout::FormatRange& range : formats) range.start += cursor_ - start;
    layout_.setFormats(formats);
  } else {
    layout_.setPreeditArea(-1, QString());
    layout_.clearFormats();
  }
  layout_.beginLayout();
  QTextLine line = layout_.createLine();
  layout_.endLayout();
  ascent_ = qRound(line.ascent());
  if (moved) hscroll_ = CursorX() - caret_screen_x_;
}

int Entry::CursorX() const {
  const QTextLine line = layout_.lineAt(0);
  const int at = std::clamp(cursor_, layout_start_, layout_end_) - layout_start_;
  return qRound(line.cursorToX(at + (preedit_.isEmpty() ? 0 : preedit_cursor_)));
}

// The line edit's scrolling, over the stretch: the caret stays inside the line, a text that fits
// is aligned, and the ends of the text, where they are laid out, do not leave the edges.
void Entry::UpdateScroll() const {
  EnsureLayout();
  const QRect line_rect = LineRect(ContentsRect());
  const int width = line_rect.width();
  const int cix = CursorX();
  const int used = qRound(layout_.lineAt(0).naturalTextWidth()) + 1;
  const bool whole = layout_start_ == 0 && layout_end_ == text_.size();
  if (whole && used <= width) {
    hscroll_ = QStyle::visualAlignment(direction_, Qt::AlignLeft) & Qt::AlignRight ? used - width + 1 : 0;
  } else if (cix - hscroll_ >= width) {
    hscroll_ = cix - width + 1;
  } else if (cix - hscroll_ < 0 && hscroll_ < used) {
    hscroll_ = cix;
  } else if (used - hscroll_ < width && (whole || direction_ == Qt::LeftToRight ? layout_end_ == text_.size()
                                                                               : layout_start_ == 0)) {
    hscroll_ = used - width + 1;
  } else if (whole || (direction_ == Qt::LeftToRight ? layout_start_ == 0 : layout_end_ == text_.size())) {
    hscroll_ = std::max(0, hscroll_);
  }
  caret_screen_x_ = cix - hscroll_;
}

void Entry::paintEvent(QPaintEvent*) {
  Dispatch([this] {
    QPainter p(this);
    const QPalette pal = palette();
    QStyleOptionFrame panel;
    InitStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &p, this);
    const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    p.setClipRect(r);
    UpdateScroll();
    const QRect line_rect = LineRect(r);
    const QFontMetrics fm = fontMetrics();
    const QPoint top_left = line_rect.topLeft() - QPoint(hscroll_, ascent_ - fm.ascent());
    p.setPen(pal.text().color());
    QList<QTextLayout::FormatRange> selections;
    if (hasSelectedText()) {
      const int from = std::max(selectionStart(), layout_start_);
      const int to = std::min(selectionEnd(), layout_end_);
      QTextLayout::FormatRange range;
      range.start = from - layout_start_;
      range.length = std::max(0, to - from);
      range.format.setBackground(pal.brush(QPalette::Highlight));
      range.format.setForeground(pal.brush(QPalette::HighlightedText));
      selections.append(range);
    }
    layout_.draw(&p, top_left, selections, r);
    if (cursor_visible_ && blink_on_) {
      const int at = cursor_ - layout_start_ + (preedit_.isEmpty() ? 0 : preedit_cursor_);
      layout_.drawCursor(&p, top_left, at, style()->pixelMetric(QStyle::PM_TextCursorWidth, &panel));
    }
  });
}

QRect Entry::cursorRect() const {
  UpdateScroll();
  const QRect line_rect = LineRect(ContentsRect());
  const QTextLine line = layout_.lineAt(0);
  const int x = line_rect.x() - hscroll_ + CursorX();
  const int y = line_rect.y() - (ascent_ - fontMetrics().ascent());
  return QRect(x - 5, y, 1 + 9, qRound(line.height()) + 1);
}

QRect Entry::characterRect(int offset) const {
  UpdateScroll();
  if (offset < layout_start_ || offset >= layout_end_) return QRect();
  const QRect line_rect = LineRect(ContentsRect());
  const QTextLine line = layout_.lineAt(0);
  const int x1 = qRound(line.cursorToX(offset - layout_start_));
  const int x2 = qRound(line.cursorToX(offset + 1 - layout_start_));
  const int y = line_rect.y() - (ascent_ - fontMetrics().ascent());
  return QRect(line_rect.x() - hscroll_ + std::min(x1, x2), y, std::max(1, std::abs(x2 - x1)),
               qRound(line.height()));
}

int Entry::positionAt(int x) const {
  UpdateScroll();
  const QRect line_rect = LineRect(ContentsRect());
  const int at = layout_.lineAt(0).xToCursor(x - line_rect.x() + hscroll_);
  return std::clamp(layout_start_ + at, 0, static_cast<int>(text_.size()));
}

QSize Entry::sizeHint() const {
  ensurePolished();
  const QFontMetrics fm(font());
  const int h = std::max(fm.height(), 14) + 2 * kVerticalMargin;
  const int w = fm.horizontalAdvance(QLatin1Char('x')) * 17 + 2 * kHorizontalMargin;
  QStyleOptionFrame option;
  InitStyleOption(&option);
  return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(w, h), this);
}

QSize Entry::minimumSizeHint() const {
  ensurePolished();
  const QFontMetrics fm = fontMetrics();
  const int h = fm.height() + std::max(2 * kVerticalMargin, fm.leading());
  const int w = fm.maxWidth();
  QStyleOptionFrame option;
  InitStyleOption(&option);
  return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(w, h), this);
}

// ---------------------------------------------------------------------------------------------
// The caret's blinking

void Entry::RestartBlink() {
  blink_on_ = true;
  blink_.stop();
  const int flash = QGuiApplication::styleHints()->cursorFlashTime();
  if (cursor_visible_ && flash > 0) blink_.start(flash / 2, this);
  if (cursor_visible_) update();
}

void Entry::timerEvent(QTimerEvent* event) {
  if (event->timerId() == blink_.timerId()) {
    blink_on_ = !blink_on_;
    update();
  } else if (event->timerId() == triple_click_.timerId()) {
    triple_click_.stop();
  } else {
    QWidget::timerEvent(event);
  }
}

void Entry::focusInEvent(QFocusEvent* event) {
  Dispatch([&] {
    const Qt::FocusReason reason = event->reason();
    if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
         reason == Qt::ShortcutFocusReason) && !hasSelectedText())
      selectAll();
    QStyleOptionFrame option;
    InitStyleOption(&option);
    if (!hasSelectedText() || style()->styleHint(QStyle::SH_BlinkCursorWhenTextSelected, &option, this))
      cursor_visible_ = true;
    RestartBlink();
    update();
  });
  QWidget::focusInEvent(event);
}

void Entry::focusOutEvent(QFocusEvent* event) {
  Dispatch([&] {
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) deselect();
    cursor_visible_ = false;
    blink_.stop();
    update();
  });
  QWidget::focusOutEvent(event);
}

void Entry::changeEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::FontChange:
      layout_dirty_ = true;
      update();
      break;
    case QEvent::ActivationChange:
      if (!palette().isEqual(QPalette::Active, QPalette::Inactive)) update();
      break;
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
      update();
      break;
    default:
      break;
  }
  QWidget::changeEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Keys

bool Entry::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    // Keys the entry acts on are its own, not shortcuts of the window.
    auto* key = static_cast<QKeyEvent*>(event);
    static const QKeySequence::StandardKey kOwn[] = {
        QKeySequence::Copy, QKeySequence::Paste, QKeySequence::Cut, QKeySequence::Redo,
        QKeySequence::Undo, QKeySequence::MoveToNextWord, QKeySequence::MoveToPreviousWord,
        QKeySequence::MoveToStartOfDocument, QKeySequence::MoveToEndOfDocument,
        QKeySequence::SelectNextWord, QKeySequence::SelectPreviousWord,
        QKeySequence::SelectStartOfLine, QKeySequence::SelectEndOfLine,
        QKeySequence::SelectStartOfBlock, QKeySequence::SelectEndOfBlock,
        QKeySequence::SelectStartOfDocument, QKeySequence::SelectAll,
        QKeySequence::SelectEndOfDocument, QKeySequence::DeleteStartOfWord,
        QKeySequence::DeleteEndOfWord, QKeySequence::DeleteEndOfLine, QKeySequence::DeleteCompleteLine};
    for (const QKeySequence::StandardKey own : kOwn) {
      if (key->matches(own)) {
        key->accept();
        return true;
      }
    }
    if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::ShiftModifier ||
        key->modifiers() == Qt::KeypadModifier) {
      if (key->key() < Qt::Key_Escape || key->key() == Qt::Key_Home || key->key() == Qt::Key_End ||
          key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace ||
          key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) {
        key->accept();
        return true;
      }
    }
  }
  return QWidget::event(event);
}

void Entry::keyPressEvent(QKeyEvent* event) {
  bool handled = false;
  Dispatch([&] {
    handled = HandleKey(event);
    // On X11 what is selected is the primary selection, as in every other entry.
    if (handled && hasSelectedText() && QGuiApplication::clipboard()->supportsSelection())
      QGuiApplication::clipboard()->setText(selectedText(), QClipboard::Selection);
  });
  if (handled) {
    event->accept();
  } else {
    event->ignore();
  }
}

bool Entry::HandleKey(QKeyEvent* e) {
  const bool ltr = direction_ == Qt::LeftToRight;
  const int size = static_cast<int>(text_.size());
  const auto forward = [&](bool mark, QTextLayout::CursorMode mode) {
    MoveCursor(NextPosition(cursor_, mode), mark);
  };
  const auto backward = [&](bool mark, QTextLayout::CursorMode mode) {
    MoveCursor(PreviousPosition(cursor_, mode), mark);
  };
  if (e == QKeySequence::Undo) {
    undo();
  } else if (e == QKeySequence::Redo) {
    redo();
  } else if (e == QKeySequence::SelectAll) {
    selectAll();
  } else if (e == QKeySequence::Copy) {
    copy();
  } else if (e == QKeySequence::Paste) {
    const bool selection = QGuiApplication::clipboard()->supportsSelection() &&
                           e->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) &&
                           e->key() == Qt::Key_Insert;
    paste(selection ? QClipboard::Selection : QClipboard::Clipboard);
  } else if (e == QKeySequence::Cut) {
    cut();
  } else if (e == QKeySequence::DeleteEndOfLine) {
    setSelection(cursor_, size - cursor_);
    copy();
    DeleteSelectionOrStep(true, QTextLayout::SkipCharacters);
  } else if (e == QKeySequence::DeleteCompleteLine) {
    selectAll();
    copy();
    DeleteSelectionOrStep(true, QTextLayout::SkipCharacters);
  } else if (e == QKeySequence::MoveToStartOfLine || e == QKeySequence::MoveToStartOfBlock ||
             e == QKeySequence::MoveToStartOfDocument) {
    MoveCursor(0, false);
  } else if (e == QKeySequence::MoveToEndOfLine || e == QKeySequence::MoveToEndOfBlock ||
             e == QKeySequence::MoveToEndOfDocument) {
    MoveCursor(size, false);
  } else if (e == QKeySequence::SelectStartOfLine || e == QKeySequence::SelectStartOfBlock ||
             e == QKeySequence::SelectStartOfDocument) {
    MoveCursor(0, true);
  } else if (e == QKeySequence::SelectEndOfLine || e == QKeySequence::SelectEndOfBlock ||
             e == QKeySequence::SelectEndOfDocument) {
    MoveCursor(size, true);
  } else if (const Move* move = MoveOf(e)) {
    // With a selection, the arrows only go to its edge on X11 desktops.
    const bool forward_in_text = move->right == ltr;
    if (!move->mark && move->mode == QTextLayout::SkipCharacters && hasSelectedText() &&
        ArrowsStopAtSelectionEdge()) {
      MoveCursor(forward_in_text ? selectionEnd() : selectionStart(), false);
    } else if (forward_in_text) {
      forward(move->mark, move->mode);
    } else {
      backward(move->mark, move->mode);
    }
  } else if (e == QKeySequence::Delete) {
    DeleteSelectionOrStep(true, QTextLayout::SkipCharacters);
  } else if (e == QKeySequence::DeleteEndOfWord) {
    if (!hasSelectedText()) forward(true, QTextLayout::SkipWords);
    DeleteSelectionOrStep(true, QTextLayout::SkipCharacters);
  } else if (e == QKeySequence::DeleteStartOfWord) {
    if (!hasSelectedText()) backward(true, QTextLayout::SkipWords);
    DeleteSelectionOrStep(true, QTextLayout::SkipCharacters);
  } else if (e->key() == Qt::Key_Backspace &&
             (e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == 0) {
    DeleteSelectionOrStep(false, QTextLayout::SkipCharacters);
  } else {
    const QString typed = e->text();
    if (typed.isEmpty() || !(typed.at(0).isPrint() || typed.at(0) == QLatin1Char('\t')) ||
        (e->modifiers() & Qt::ControlModifier) || e->key() == Qt::Key_Tab)
      return false;
    if (hasSelectedText()) undo_separator_ = true;
    Replace(selectionStart(), selectionEnd(), typed, EditKind::Typing);
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Input methods

void Entry::inputMethodEvent(QInputMethodEvent* event) {
  Dispatch([&] {
    int selection_start = -1, selection_length = 0;
    preedit_formats_.clear();
    preedit_cursor_ = static_cast<int>(event->preeditString().size());
    for (const QInputMethodEvent::Attribute& a : event->attributes()) {
      if (a.type == QInputMethodEvent::Cursor) {
        preedit_cursor_ = a.start;
      } else if (a.type == QInputMethodEvent::TextFormat) {
        const QTextCharFormat format = qvariant_cast<QTextFormat>(a.value).toCharFormat();
        if (format.isValid()) preedit_formats_.append({a.start, a.length, format});
      } else if (a.type == QInputMethodEvent::Selection) {
        selection_start = a.start;
        selection_length = a.length;
      }
    }
    if (event->replacementLength() > 0 || !event->commitString().isEmpty()) {
      int from = selectionStart(), to = selectionEnd();
      if (!hasSelectedText() && event->replacementLength() > 0) {
        from = std::clamp(cursor_ + event->replacementStart(), 0, static_cast<int>(text_.size()));
        to = std::clamp(from + event->replacementLength(), from, static_cast<int>(text_.size()));
      }
      Replace(from, to, event->commitString(), EditKind::Other);
    }
    preedit_ = event->preeditString();
    if (selection_start >= 0 && preedit_.isEmpty()) setSelection(selection_start, selection_length);
    layout_dirty_ = true;
    update();
  });
  event->accept();
}

QVariant Entry::inputMethodQuery(Qt::InputMethodQuery query) const {
  // The text around the caret, not the whole of a long text.
  const int around_start = SnapBack(std::max(0, cursor_ - kBoundaryWindow));
  const int around_end = std::min(static_cast<int>(text_.size()), cursor_ + kBoundaryWindow);
  switch (query) {
    case Qt::ImEnabled:
      return isEnabled();
    case Qt::ImCursorRectangle:
      return cursorRect();
    case Qt::ImAnchorRectangle:
      return cursorRect();
    case Qt::ImFont:
      return font();
    case Qt::ImCursorPosition:
      return cursor_ - around_start;
    case Qt::ImAnchorPosition:
      return std::clamp(anchor_, around_start, around_end) - around_start;
    case Qt::ImSurroundingText:
      return text_.mid(around_start, around_end - around_start);
    case Qt::ImCurrentSelection:
      return selectedText();
    case Qt::ImMaximumTextLength:
      return QVariant();
    case Qt::ImHints:
      return QVariant(int(inputMethodHints()));
    case Qt::ImTextBeforeCursor:
      return text_.mid(around_start, cursor_ - around_start);
    case Qt::ImTextAfterCursor:
      return text_.mid(cursor_, around_end - cursor_);
    case Qt::ImReadOnly:
      return false;
    default:
      return QWidget::inputMethodQuery(query);
  }
}

// ---------------------------------------------------------------------------------------------
// Mouse and context menu

void Entry::mousePressEvent(QMouseEvent* event) {
  Dispatch([&] {
    const int x = qRound(event->position().x());
    if (event->button() == Qt::LeftButton) {
      if (triple_click_.isActive() &&
          (event->position().toPoint() - triple_click_at_).manhattanLength() <
              QApplication::startDragDistance()) {
        selectAll();
        return;
      }
      MoveCursor(positionAt(x), event->modifiers() & Qt::ShiftModifier);
      selecting_ = true;
    } else if (event->button() == Qt::MiddleButton &&
               QGuiApplication::clipboard()->supportsSelection()) {
      deselect();
      MoveCursor(positionAt(x), false);
      paste(QClipboard::Selection);
    }
  });
  event->accept();
}

void Entry::mouseMoveEvent(QMouseEvent* event) {
  Dispatch([&] {
    if (selecting_ && (event->buttons() & Qt::LeftButton))
      MoveCursor(positionAt(qRound(event->position().x())), true);
  });
}

void Entry::mouseReleaseEvent(QMouseEvent* event) {
  Dispatch([&] {
    if (event->button() == Qt::LeftButton) selecting_ = false;
    if (event->button() == Qt::LeftButton && hasSelectedText() &&
        QGuiApplication::clipboard()->supportsSelection())
      QGuiApplication::clipboard()->setText(selectedText(), QClipboard::Selection);
  });
}

void Entry::mouseDoubleClickEvent(QMouseEvent* event) {
  Dispatch([&] {
    if (event->button() != Qt::LeftButton) return;
    // The word under the pointer, without the blanks after it.
    const int at = positionAt(qRound(event->position().x()));
    const int start = PreviousPosition(NextPosition(at, QTextLayout::SkipWords), QTextLayout::SkipWords);
    int end = NextPosition(start, QTextLayout::SkipWords);
    while (end > at && text_.at(end - 1).isSpace()) --end;
    MoveCursor(start, false);
    MoveCursor(end, true);
    triple_click_.start(QApplication::doubleClickInterval(), this);
    triple_click_at_ = event->position().toPoint();
    if (hasSelectedText() && QGuiApplication::clipboard()->supportsSelection())
      QGuiApplication::clipboard()->setText(selectedText(), QClipboard::Selection);
  });
}

void Entry::contextMenuEvent(QContextMenuEvent* event) {
  Dispatch([&] {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("qt_edit_menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto add = [&](const QString& label, QKeySequence::StandardKey key, bool enabled, auto action) {
      QString text = label;
      const QKeySequence shortcut(key);
      if (key != QKeySequence::UnknownKey && !shortcut.isEmpty())
        text += QLatin1Char('\t') + shortcut.toString(QKeySequence::NativeText);
      QAction* item = menu->addAction(text);
      item->setEnabled(enabled);
      QObject::connect(item, &QAction::triggered, this, [this, action] { Dispatch([&] { action(); }); });
    };
    add(Tr("&Undo"), QKeySequence::Undo, isUndoAvailable(), [this] { undo(); });
    add(Tr("&Redo"), QKeySequence::Redo, isRedoAvailable(), [this] { redo(); });
    menu->addSeparator();
    add(Tr("Cu&t"), QKeySequence::Cut, hasSelectedText(), [this] { cut(); });
    add(Tr("&Copy"), QKeySequence::Copy, hasSelectedText(), [this] { copy(); });
    add(Tr("&Paste"), QKeySequence::Paste, !QGuiApplication::clipboard()->text().isEmpty(),
        [this] { paste(); });
    add(Tr("Delete"), QKeySequence::UnknownKey, hasSelectedText(),
        [this] { DeleteSelectionOrStep(true, QTextLayout::SkipCharacters); });
    menu->addSeparator();
    add(Tr("Select All"), QKeySequence::SelectAll,
        !text_.isEmpty() && !(selectionStart() == 0 && selectionEnd() == text_.size()),
        [this] { selectAll(); });
    menu->popup(event->globalPos());
  });
}

// ---------------------------------------------------------------------------------------------
// Text dropped on the entry (dragging text out of it is off, as in the line edit)

void Entry::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void Entry::dragMoveEvent(QDragMoveEvent* event) {
  Dispatch([&] {
    if (!event->mimeData()->hasFormat(QStringLiteral("text/plain"))) return;
    event->acceptProposedAction();
    MoveCursor(positionAt(qRound(event->position().x())), false);
    cursor_visible_ = true;
    update();
  });
}

void Entry::dragLeaveEvent(QDragLeaveEvent*) {
  Dispatch([this] {
    cursor_visible_ = hasFocus();
    update();
  });
}

void Entry::dropEvent(QDropEvent* event) {
  Dispatch([&] {
    const QString dropped = event->mimeData()->text();
    if (dropped.isNull()) {
      event->ignore();
      return;
    }
    MoveCursor(positionAt(qRound(event->position().x())), false);
    event->acceptProposedAction();
    insert(dropped);
    cursor_visible_ = hasFocus();
  });
}

// ---------------------------------------------------------------------------------------------
// Screen readers

void Entry::NotifyAccessible(int position, const QString& removed, const QString& inserted) {
  if (!QAccessible::isActive()) return;
  if (!removed.isEmpty()) {
    QAccessibleTextRemoveEvent event(this, position, removed);
    QAccessible::updateAccessibility(&event);
  }
  if (!inserted.isEmpty()) {
    QAccessibleTextInsertEvent event(this, position, inserted);
    QAccessible::updateAccessibility(&event);
  }
}
