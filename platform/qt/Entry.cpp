#include "Entry.h"

#include <algorithm>
#include <iterator>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QIcon>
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
#include "ScreenReader.h"
#include "X11Selection.h"

namespace {

// The line edit's own margins around the text line inside the style's contents rectangle.
constexpr int kHorizontalMargin = 2;

// How much of the text around the caret input methods are told.
constexpr int kSurroundingText = 1024;

QString Tr(const char* text) { return QCoreApplication::translate("QLineEdit", text); }

// Whether the clipboard offers text that is not empty, as the line edit enables Paste. Another
// program's clipboard, which the platform brings as mime data of its own kind, is asked for its
// formats alone: its text would come over in a transfer of any size, which the toolkit cannot
// take past 2 GiB on X11. Only text this program put there (plain mime data) is looked at.
bool OffersText(const QMimeData* offered) {
  if (offered == nullptr || !offered->hasText()) return false;
  return offered->metaObject() != &QMimeData::staticMetaObject || !offered->text().isEmpty();
}

// The line edit the entry reads how the style treats a line edit from, and draws its frame for: a
// child over the whole entry that paints nothing, takes no focus, no input and no mouse (what
// falls on it goes to the entry). Styles that follow the state of each line edit they have
// polished and animate its changes (a focus frame that fades in) see the entry's frame as this
// line edit's, and their repaints of it, while the animation runs, repaint the entry under it.
class FrameProbe : public QLineEdit {
 public:
  explicit FrameProbe(QWidget* entry) : QLineEdit(entry) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setFocusPolicy(Qt::NoFocus);
    setAcceptDrops(false);
    setContextMenuPolicy(Qt::NoContextMenu);
  }

 protected:
  void paintEvent(QPaintEvent*) override {}
};

// What the model asks of the platform, answered by the toolkit's application: its clipboard, with
// another program's text fetched only where that is safe (X11Selection.h), its input method and
// the platform theme's key bindings.
class ToolkitDelegate final : public EntryModel::Delegate {
 public:
  void SetClipboardText(const QString& text) override {
    QGuiApplication::clipboard()->setText(text);
  }
  QString ClipboardText(QClipboard::Mode mode) override { return SelectionText(mode); }
  bool SupportsSelection() const override {
    return QGuiApplication::clipboard()->supportsSelection();
  }
  Qt::LayoutDirection InputDirection() const override {
    return QGuiApplication::inputMethod()->inputDirection();
  }
  bool Matches(const QKeyEvent& event, QKeySequence::StandardKey key) const override {
    return event.matches(key);
  }
  bool HasBindings(QKeySequence::StandardKey key) const override {
    return !QKeySequence::keyBindings(key).isEmpty();
  }
};

}  // namespace

EntryModel::Delegate& ToolkitEntryDelegate() {
  static ToolkitDelegate delegate;
  return delegate;
}

Entry::Entry(QWidget* parent) : QWidget(parent), probe_(std::make_unique<FrameProbe>(this)) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  setAttribute(Qt::WA_KeyCompression);
  setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed, QSizePolicy::LineEdit));
  setBackgroundRole(QPalette::Base);
  setMouseTracking(true);
  setCursor(Qt::IBeamCursor);
  setAcceptDrops(true);  // text dropped on the entry goes in where it is dropped
  model_.SetListener({
      .text_changed = [this](int position, const QString& removed,
                             const QString& inserted) { TextChanged(position, removed, inserted); },
      .cursor_changed = [this](int old_cursor,
                               int old_anchor) { CursorChanged(old_cursor, old_anchor); },
      .selection_set = [this] { SelectionSet(); },
      .caret_set = [this] { CaretSet(); },
  });
  model_.SetDelegate(&ToolkitEntryDelegate());
  QObject::connect(QGuiApplication::styleHints(), &QStyleHints::cursorFlashTimeChanged, this,
                   [this](int) { RestartBlink(); });
}

Entry::~Entry() = default;

// ---------------------------------------------------------------------------------------------
// Text, caret and selection

template <class Action>
void Entry::Act(Action action) {
  action();
  RestartBlink();
  update();
}

// On X11 what is selected is the primary selection, as in every other entry: set after each key
// the entry acts on and when the mouse button is released, as the line edit sets it (not at a
// double click before the release, nor for a selection made by the program, by a Tab into the
// entry or by the context menu).
void Entry::SetXSelection() const {
  if (hasSelectedText() && QGuiApplication::clipboard()->supportsSelection())
    QGuiApplication::clipboard()->setText(selectedText(), QClipboard::Selection);
}

// Screen readers are told as the line edit tells them: the selection gone, the caret moved, then
// the text inserted into an empty entry, removed to leave it empty, or else replaced.
void Entry::setText(const QString& text) {
  const QString old = model_.text();
  const bool had_selection = model_.HadToldSelection();
  setting_text_ = true;
  model_.SetText(text);
  setting_text_ = false;
  const int cursor = model_.cursor();
  const bool moved = cursor != announced_cursor_;
  announced_cursor_ = cursor;
  if (had_selection) TellSelectionSet(this, -1, -1, cursor);
  if (moved) TellCaretMoved(this, cursor);
  TellTextSet(this, old, model_.text());
  layout_.ResetScroll();
  RestartBlink();
  update();
}

void Entry::setCursorPosition(int position) { model_.MoveCursor(position, false); }
void Entry::setSelection(int start, int length) { model_.SetSelection(start, length); }
void Entry::selectAll() { model_.SelectAll(); }
void Entry::deselect() { model_.Deselect(); }
void Entry::insert(const QString& text) {
  Act([&] { model_.Insert(text); });
}
void Entry::undo() {
  Act([&] { model_.Undo(); });
}
void Entry::redo() {
  Act([&] { model_.Redo(); });
}

void Entry::copy() const {
  if (hasSelectedText()) QGuiApplication::clipboard()->setText(selectedText());
}

void Entry::cut() {
  if (!hasSelectedText()) return;
  copy();
  Act([&] { model_.RemoveSelection(); });
}

void Entry::paste(QClipboard::Mode mode) {
  const QString clip = SelectionText(mode);
  Act([&] { model_.Paste(clip); });
}

void Entry::TextChanged(int position, const QString& removed, const QString& inserted) {
  layout_.TextChanged(position);
  if (!setting_text_) NotifyAccessible(position, removed, inserted);
  update();
  updateMicroFocus();
}

void Entry::CursorChanged(int old_cursor, int old_anchor) {
  const int cursor = model_.cursor(), anchor = model_.anchor();
  if (old_cursor == cursor && old_anchor == anchor) return;
  if (preedit_.text.isEmpty()) {
    QStyleOptionFrame option;
    InitStyleOption(&option);
    cursor_visible_ = hasSelectedText() ? style()->styleHint(QStyle::SH_BlinkCursorWhenTextSelected,
                                                             &option, this) != 0
                                        : hasFocus();
  }
  RestartBlink();
  update();
  updateMicroFocus();  // the input method's candidates follow the caret
}

// A selection is told with each setting of it, none as -1 to -1; the caret where it moved
// since it was last told, when nothing is selected.
void Entry::SelectionSet() {
  const int cursor = model_.cursor();
  const bool moved = cursor != announced_cursor_;
  announced_cursor_ = cursor;
  const bool selected = hasSelectedText();
  TellSelectionSet(this, selected ? selectionStart() : -1, selected ? selectionEnd() : -1, cursor);
  if (!selected && moved) TellCaretMoved(this, cursor);
}

void Entry::CaretSet() {
  if (setting_text_) return;  // told by setText
  const int cursor = model_.cursor();
  if (cursor == announced_cursor_) return;
  announced_cursor_ = cursor;
  TellCaretMoved(this, cursor);
}

// ---------------------------------------------------------------------------------------------
// Layout and painting

void Entry::InitStyleOption(QStyleOptionFrame* option) const {
  option->initFrom(this);
  option->palette = LinePalette();
  option->rect = contentsRect();
  // Styles may give line edits, by class, a frame of their own.
  option->lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, option, &Probe());
  option->midLineWidth = 0;
  option->state |= QStyle::State_Sunken;
  option->features = QStyleOptionFrame::None;
}

// The style's contents rectangle less the text margins the style gives a line edit (some styles
// set them on every line edit by class, when they polish it).
QRect Entry::ContentsRect() const {
  QStyleOptionFrame panel;
  InitStyleOption(&panel);
  return style()
      ->subElementRect(QStyle::SE_LineEditContents, &panel, &Probe())
      .marginsRemoved(Probe().textMargins());
}

// The frame probe with the entry's style and font, polished by the style: never edited, and
// hidden from screen readers by the entry's accessible interface.
const QLineEdit& Entry::Probe() const {
  if (probe_->style() != style()) probe_->setStyle(style());
  if (probe_->font() != font()) probe_->setFont(font());
  probe_->ensurePolished();
  return *probe_;
}

// The palette of a line edit in the entry's place. Where the application gives line edits
// colours of their own, by class (platform themes do), a line edit takes those, under what is set
// on it and on its parents up to its window; else it inherits its parent's palette, as the entry
// does.
QPalette Entry::LinePalette() const {
  const QPalette& own = palette();  // in the colour group of the entry's state
  const QPalette line_edits = QApplication::palette(&Probe());
  if (line_edits.isCopyOf(QGuiApplication::palette())) return own;
  QPalette::ResolveMask set = 0;
  for (const QWidget* w = this; w != nullptr; w = w->isWindow() ? nullptr : w->parentWidget())
    set |= w->palette().resolveMask();
  QPalette inherited = own;
  inherited.setResolveMask(set);
  QPalette line = inherited.resolve(line_edits);
  line.setCurrentColorGroup(own.currentColorGroup());
  return line;
}

// The line, as high as its layout makes it, centred in the contents, as the line edit centres it.
QRect Entry::LineRect(const QRect& r) const {
  const int height = layout_.Height();
  const int top = r.y() + (r.height() - height + 1) / 2;
  return QRect(r.x() + kHorizontalMargin, top, r.width() - 2 * kHorizontalMargin, height);
}

int Entry::layoutStart() const { return layout_.Start(); }

int Entry::layoutLength() const { return layout_.End() - layout_.Start(); }

void Entry::paintEvent(QPaintEvent*) {
  Dispatch([this] {
    QPainter p(this);
    QStyleOptionFrame panel;
    InitStyleOption(&panel);
    const QPalette& pal = panel.palette;
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &p, &Probe());
    const QRect r = ContentsRect();
    p.setClipRect(r);
    const QRect line_rect = LineRect(r);
    layout_.Scroll(line_rect.width(), true);
    const QPointF top_left = layout_.Origin(line_rect.topLeft());
    p.setPen(pal.text().color());
    const int layout_start = layout_.Start();
    QList<QTextLayout::FormatRange> selections;
    if (hasSelectedText()) {
      const int from = std::max(selectionStart(), layout_start);
      const int to = std::min(selectionEnd(), layout_.End());
      QTextLayout::FormatRange range;
      range.start = from - layout_start;
      range.length = std::max(0, to - from);
      range.format.setBackground(pal.brush(QPalette::Highlight));
      range.format.setForeground(pal.brush(QPalette::HighlightedText));
      selections.append(range);
    }
    const QTextLayout& laid = layout_.Laid();
    laid.draw(&p, top_left, selections, r);
    if (cursor_visible_ && blink_on_) {
      laid.drawCursor(&p, top_left, layout_.CaretIndex(),
                      style()->pixelMetric(QStyle::PM_TextCursorWidth, &panel));
    }
  });
}

QRect Entry::cursorRect() const {
  const QRect line = Line();
  return layout_.CaretRect(line.width()).translated(line.topLeft());
}

// The caret's rectangle if it stood at `position` (in the stretch, or at its nearer end).
QRect Entry::RectAt(int position) const {
  const QRect line = Line();
  return layout_.CaretRectAt(position, line.width()).translated(line.topLeft());
}

QRect Entry::characterRect(int offset) const {
  const QRect line = Line();
  const QRect at = layout_.CharacterRect(offset, line.width());
  return at.isNull() ? QRect() : at.translated(line.topLeft());
}

int Entry::positionAt(int x) const {
  return std::clamp(LayoutPositionAt(x), 0, static_cast<int>(model_.text().size()));
}

// With a composition, positions after the caret in the layout count its characters too.
int Entry::LayoutPositionAt(int x) const {
  const QRect line = Line();
  return layout_.PositionAt(x - line.x(), line.width());
}

// The sizes the style gives a line edit of the entry's font.
QSize Entry::sizeHint() const {
  ensurePolished();
  return Probe().sizeHint();
}

QSize Entry::minimumSizeHint() const {
  ensurePolished();
  return Probe().minimumSizeHint();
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
         reason == Qt::ShortcutFocusReason) &&
        !hasSelectedText())
      selectAll();
    QStyleOptionFrame option;
    InitStyleOption(&option);
    if (!hasSelectedText() ||
        style()->styleHint(QStyle::SH_BlinkCursorWhenTextSelected, &option, this))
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
      layout_.SetFont(font());
      update();
      break;
    case QEvent::ActivationChange:
      if (!LinePalette().isEqual(QPalette::Active, QPalette::Inactive)) update();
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
  if (event->type() == QEvent::Resize) probe_->setGeometry(rect());
  if (event->type() == QEvent::ShortcutOverride) {
    // Keys the entry acts on are its own, not shortcuts of the window.
    auto* key = static_cast<QKeyEvent*>(event);
    static const QKeySequence::StandardKey kOwn[] = {QKeySequence::Copy,
                                                     QKeySequence::Paste,
                                                     QKeySequence::Cut,
                                                     QKeySequence::Redo,
                                                     QKeySequence::Undo,
                                                     QKeySequence::MoveToNextWord,
                                                     QKeySequence::MoveToPreviousWord,
                                                     QKeySequence::MoveToStartOfDocument,
                                                     QKeySequence::MoveToEndOfDocument,
                                                     QKeySequence::SelectNextWord,
                                                     QKeySequence::SelectPreviousWord,
                                                     QKeySequence::SelectStartOfLine,
                                                     QKeySequence::SelectEndOfLine,
                                                     QKeySequence::SelectStartOfBlock,
                                                     QKeySequence::SelectEndOfBlock,
                                                     QKeySequence::SelectStartOfDocument,
                                                     QKeySequence::SelectAll,
                                                     QKeySequence::SelectEndOfDocument,
                                                     QKeySequence::DeleteStartOfWord,
                                                     QKeySequence::DeleteEndOfWord,
                                                     QKeySequence::DeleteEndOfLine,
                                                     QKeySequence::DeleteCompleteLine};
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
    Act([&] { handled = model_.Key(event); });
    if (handled) SetXSelection();
  });
  if (handled) {
    event->accept();
  } else {
    event->ignore();
  }
}

// A key's release shows the caret again and paints the entry, as the line edit does: the scroll
// takes its next step then (after an edit that shortened a scrolled text, the one that brings the
// end of the text to the edge), not at the caret's next blink.
void Entry::keyReleaseEvent(QKeyEvent* event) {
  Dispatch([this] {
    RestartBlink();
    update();
  });
  QWidget::keyReleaseEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Input methods

void Entry::inputMethodEvent(QInputMethodEvent* event) {
  Dispatch([&] {
    int selection_start = -1, selection_length = 0;
    preedit_.formats.clear();
    preedit_.cursor = static_cast<int>(event->preeditString().size());
    for (const QInputMethodEvent::Attribute& a : event->attributes()) {
      if (a.type == QInputMethodEvent::Cursor) {
        preedit_.cursor = a.start;
      } else if (a.type == QInputMethodEvent::TextFormat) {
        const QTextCharFormat format = qvariant_cast<QTextFormat>(a.value).toCharFormat();
        if (format.isValid()) preedit_.formats.append({a.start, a.length, format});
      } else if (a.type == QInputMethodEvent::Selection) {
        selection_start = a.start;
        selection_length = a.length;
      }
    }
    Act([&] {
      // A composition or a commit replaces the selection at once; the commit joins the typing.
      if (event->replacementLength() > 0 || !event->commitString().isEmpty()) {
        model_.Commit(event->replacementStart(), event->replacementLength(), event->commitString());
      } else if (!event->preeditString().isEmpty()) {
        model_.Compose();
      }
      preedit_.text = event->preeditString();
      if (selection_start >= 0 && preedit_.text.isEmpty())
        model_.SetSelection(selection_start, selection_length);
    });
    layout_.Invalidate();
    updateMicroFocus();
  });
  event->accept();
}

QVariant Entry::inputMethodQuery(Qt::InputMethodQuery query) const {
  // The text around the caret, not the whole of a long text.
  const QString& text = model_.text();
  const int cursor = model_.cursor();
  const int around_start = model_.SnapBack(std::max(0, cursor - kSurroundingText));
  const int around_end = std::min(model_.size(), cursor + kSurroundingText);
  switch (query) {
    case Qt::ImEnabled:
      return isEnabled();
    case Qt::ImCursorRectangle:
      return cursorRect();
    case Qt::ImAnchorRectangle:
      return hasSelectedText() ? RectAt(model_.anchor()) : cursorRect();
    case Qt::ImFont:
      return font();
    case Qt::ImCursorPosition:
      return cursor - around_start;
    case Qt::ImAnchorPosition:
      return std::clamp(model_.anchor(), around_start, around_end) - around_start;
    case Qt::ImSurroundingText:
      return text.mid(around_start, around_end - around_start);
    case Qt::ImCurrentSelection:
      return selectedText();
    case Qt::ImMaximumTextLength:
      return static_cast<int>(EntryModel::kMaxLength);
    case Qt::ImHints:
      return QVariant(int(inputMethodHints()));
    case Qt::ImTextBeforeCursor:
      return text.mid(around_start, cursor - around_start);
    case Qt::ImTextAfterCursor:
      return text.mid(cursor, around_end - cursor);
    case Qt::ImReadOnly:
      return false;
    default:
      return QWidget::inputMethodQuery(query);
  }
}

// ---------------------------------------------------------------------------------------------
// Mouse and context menu

// While a text is being composed, the mouse's events on it (also at its ends) are the input
// method's, as in the line edit: a click there tells the input method where in the composition
// it fell, when the button is released; nothing else happens to the entry.
bool Entry::MouseToInputMethod(QMouseEvent* event) {
  if (preedit_.text.isEmpty()) return false;
  const int in_preedit = LayoutPositionAt(qRound(event->position().x())) - model_.cursor();
  if (in_preedit < 0 || in_preedit > preedit_.text.size()) return false;
  if (event->type() == QEvent::MouseButtonRelease)
    QGuiApplication::inputMethod()->invokeAction(QInputMethod::Click, in_preedit);
  return true;
}

// A click beside the composition ends it before the caret moves, as the line edit's does: the
// input method is asked to commit it, and what it leaves composed is taken down.
void Entry::CommitPreedit() {
  if (preedit_.text.isEmpty()) return;
  QGuiApplication::inputMethod()->commit();
  if (preedit_.text.isEmpty()) return;
  preedit_ = EntryLayout::Preedit();
  layout_.Invalidate();
  update();
}

// Every button but the right one places the caret (with Shift, extends the selection), or
// selects all as the third click after a double click; the left one starts a selection by
// dragging, and the middle one pastes the X selection where the caret is when it is released.
void Entry::mousePressEvent(QMouseEvent* event) {
  Dispatch([&] {
    if (MouseToInputMethod(event) || event->button() == Qt::RightButton) return;
    const int position = positionAt(qRound(event->position().x()));
    CommitPreedit();
    if (triple_click_.isActive() &&
        (event->position().toPoint() - triple_click_at_).manhattanLength() <
            QApplication::startDragDistance()) {
      Act([&] { model_.SelectAll(); });
    } else {
      Act([&] { model_.MoveCursor(position, event->modifiers() & Qt::ShiftModifier); });
    }
    if (event->button() == Qt::LeftButton) selecting_ = true;
  });
  event->accept();
}

// A drag, also after a double or triple click, extends the selection from its anchor.
void Entry::mouseMoveEvent(QMouseEvent* event) {
  Dispatch([&] {
    if (MouseToInputMethod(event)) return;
    if (selecting_ && (event->buttons() & Qt::LeftButton))
      model_.MoveCursor(positionAt(qRound(event->position().x())), true);
  });
}

void Entry::mouseReleaseEvent(QMouseEvent* event) {
  Dispatch([&] {
    if (MouseToInputMethod(event)) return;
    if (event->button() == Qt::LeftButton) {
      selecting_ = false;
      SetXSelection();
    } else if (event->button() == Qt::MiddleButton &&
               QGuiApplication::clipboard()->supportsSelection()) {
      Act([&] {
        model_.Deselect();
        model_.Paste(SelectionText(QClipboard::Selection));
      });
    }
  });
}

void Entry::mouseDoubleClickEvent(QMouseEvent* event) {
  Dispatch([&] {
    if (MouseToInputMethod(event)) return;
    if (event->button() != Qt::LeftButton) return;
    // The word under the pointer, without the blanks after it.
    const std::pair<int, int> word = model_.WordAt(positionAt(qRound(event->position().x())));
    Act([&] {
      model_.MoveCursor(word.first, false);
      model_.MoveCursor(word.second, true);
    });
    selecting_ = true;
    triple_click_.start(QApplication::doubleClickInterval(), this);
    triple_click_at_ = event->position().toPoint();
  });
}

void Entry::contextMenuEvent(QContextMenuEvent* event) {
  Dispatch([&] {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("qt_edit_menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto add = [&](const QString& label, QKeySequence::StandardKey key, bool enabled,
                         auto action) {
      QString text = label;
      const QKeySequence shortcut(key);
      if (key != QKeySequence::UnknownKey && !shortcut.isEmpty())
        text += QLatin1Char('\t') + shortcut.toString(QKeySequence::NativeText);
      QAction* item = menu->addAction(text);
      item->setEnabled(enabled);
      QObject::connect(item, &QAction::triggered, this, [action] { Dispatch([&] { action(); }); });
    };
    add(Tr("&Undo"), QKeySequence::Undo, isUndoAvailable(), [this] { undo(); });
    add(Tr("&Redo"), QKeySequence::Redo, isRedoAvailable(), [this] { redo(); });
    menu->addSeparator();
    add(Tr("Cu&t"), QKeySequence::Cut, hasSelectedText(), [this] { cut(); });
    add(Tr("&Copy"), QKeySequence::Copy, hasSelectedText(), [this] { copy(); });
    add(Tr("&Paste"), QKeySequence::Paste, OffersText(QGuiApplication::clipboard()->mimeData()),
        [this] { paste(); });
    add(Tr("Delete"), QKeySequence::UnknownKey, hasSelectedText(),
        [this] { Act([this] { model_.DeleteSelection(); }); });
    menu->addSeparator();
    add(Tr("Select All"), QKeySequence::SelectAll,
        !text().isEmpty() && !(selectionStart() == 0 && selectionEnd() == text().size()),
        [this] { Act([this] { model_.SelectAll(); }); });
    // The icon theme's icons of the entries' kinds, where the theme has them (the GTK platform
    // theme's has), and the names the line edit of Qt 6.8 gives them (6.4's have none), as the
    // line edit's.
    static const char* const kKinds[][2] = {
        {"edit-undo", "edit-undo"},       {"edit-redo", "edit-redo"},
        {"edit-cut", "edit-cut"},         {"edit-copy", "edit-copy"},
        {"edit-paste", "edit-paste"},     {"edit-delete", "edit-delete"},
        {"edit-select-all", "select-all"}};
    std::size_t kind = 0;
    for (QAction* item : menu->actions()) {
      if (item->isSeparator() || kind == std::size(kKinds)) continue;
      const QString icon = QLatin1String(kKinds[kind][0]);
      if (QIcon::hasThemeIcon(icon)) item->setIcon(QIcon::fromTheme(icon));
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
      item->setObjectName(QLatin1String(kKinds[kind][1]));
#endif
      ++kind;
    }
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
    model_.MoveCursor(positionAt(qRound(event->position().x())), false);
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
    model_.MoveCursor(positionAt(qRound(event->position().x())), false);
    event->acceptProposedAction();
    insert(dropped);
    cursor_visible_ = hasFocus();
  });
}

// ---------------------------------------------------------------------------------------------
// Screen readers

void Entry::NotifyAccessible(int position, const QString& removed, const QString& inserted) {
  if (!removed.isEmpty()) TellTextRemoved(this, position, removed);
  // An insertion of nothing is told as such.
  if (!inserted.isEmpty() || removed.isEmpty()) TellTextInserted(this, position, inserted);
}
