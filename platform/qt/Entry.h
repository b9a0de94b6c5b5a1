// The single-line entry field of the layer: a Qt widget that keeps its whole text but lays out
// and paints only the stretch of it around the caret, so that a text of millions of characters
// is edited as fast as a short one. What it edits and how each key acts is its EntryModel, and
// what of the text is laid out, and where, its EntryLayout; the widget turns events into the
// model's calls, paints the layout and tells screen readers of its changes (ScreenReader.h; its
// accessible interface is in Accessible.cpp).
//
// It looks and behaves as the toolkit's line edit does with the application's style: the same
// frame, text margins and size hints as the style gives a line edit (read from a line edit the
// style has polished, a child of the entry that paints nothing, for which the entry draws its
// frame: styles that animate a line edit's changes of state, as Adwaita fades its focus frame in
// and out, animate the entry's frame as that line edit's, and their repaints of it repaint the
// entry), the colours the application gives a line edit (platform themes may give
// line edits colours of their own), text position, selection colours and caret, and the same
// keys (the platform's standard key bindings for moving, selecting, deleting, undo and redo, the
// clipboard), mouse (click, drag, double and triple click and a drag after them, the other
// buttons but the right one placing the caret too, the middle button's paste of the X selection
// at its release), input methods (clicks on the composition are theirs, one beside it ends it),
// context menu and screen-reader interface (an editable text, with the same events at the same
// moments). A text of up to
// kWholeLayoutLimit characters is laid out whole, exactly as the line edit lays it out; a
// longer one in a stretch of about kStretch characters, moved along with the caret.
//
// Intended departures from the toolkit's line edit, besides those of EntryModel:
// - Undo and redo are told to screen readers (the text removed and inserted, the caret): the
//   line edit of Qt 6.4 tells them nothing, and a reader then reads a text that is gone.
// - The line edit the entry draws its frame for is no part of what screen readers see (the entry
//   has no accessible children), but the toolkit tells them that it is shown and hidden, with
//   the window.
// - A screen reader's insertion past the end of the text appends it, where the line edit pads
//   the text with blanks up to the offset; a selection, deletion or replacement whose ends lie
//   outside the text takes the part inside it, where the line edit refuses a start outside and
//   overflows its ints with the extremes.
// - Between an edit and the next paint, the caret's rectangle and the positions under points
//   are where that paint will put them; the line edit answers with the scroll of its last paint
//   (so an input method told of the caret's move hears where it will be drawn).
// - A screen reader's question for the word or sentence at the end of the text, or for the word
//   at the start of a text that begins with a blank or punctuation, is answered (the last or the
//   first one): with Qt before 6.11 the line edit's answer never comes, its toolkit's default
//   spins there (from 6.11 on the entry answers there as the line edit does).
// - Character extents for screen readers are where the characters are painted (empty for those
//   outside the laid-out stretch), not where a layout of the whole text would put them.
// - Screen readers get a NUL in the text as the blank the entry shows for it: AT-SPI's strings
//   end at a NUL, and the line edit's text, read over it, stops there.
// - A change of more than 2^24 characters is told to screen readers by its first 2^24: the line
//   edit's event of the whole text is too large for D-Bus and never reaches them.
// - A text longer than kWholeLayoutLimit is drawn from its stretch at the fraction of a pixel
//   where the whole text's layout puts it, measured from the text before the stretch; past
//   kMeasuredPrefix characters before it, which would take too long to measure at every jump,
//   the glyphs may lie a fraction of a pixel off and a stretch that moves keeps the caret where
//   it was on the screen. Its line is as high as the stretch's characters make it (the line
//   edit's, as the whole text's).
#pragma once

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include <QBasicTimer>
#include <QClipboard>
#include <QString>
#include <QTextLayout>
#include <QWidget>

#include "EntryLayout.h"
#include "EntryModel.h"

class QLineEdit;
class QStyleOptionFrame;

// What the entry's model asks of the platform, answered by the toolkit's application (its
// clipboard, with another program's text fetched only where that is safe, its input method and
// the platform theme's key bindings): the delegate every entry gives its model.
EntryModel::Delegate& ToolkitEntryDelegate();

class Entry : public QWidget {
 public:
  // Texts up to this length are laid out whole; a longer one in a stretch of about kStretch
  // characters, which moves when the caret comes within kStretchMargin of its ends (EntryLayout).
  static constexpr int kWholeLayoutLimit = EntryLayout::kWholeLayoutLimit;
  static constexpr int kStretch = EntryLayout::kStretch;
  static constexpr int kStretchMargin = EntryLayout::kStretchMargin;

  explicit Entry(QWidget* parent = nullptr);
  ~Entry() override;

  const QString& text() const { return model_.text(); }
  // Replaces the text; the caret goes to its end, the selection and the undo history are cleared.
  void setText(const QString& text);

  int cursorPosition() const { return model_.cursor(); }
  void setCursorPosition(int position);  // clears the selection

  bool hasSelectedText() const { return model_.HasSelection(); }
  QString selectedText() const { return model_.SelectedText(); }
  int selectionStart() const { return model_.SelectionStart(); }
  int selectionEnd() const { return model_.SelectionEnd(); }
  // Selects `length` characters from `start` (negative: backwards); the caret goes to the far end.
  void setSelection(int start, int length);
  void selectAll();
  void deselect();

  // Editing as the user does it, with the undo history's rules of EntryModel.
  void insert(const QString& text);  // replaces the selection
  void undo();
  void redo();
  bool isUndoAvailable() const { return model_.CanUndo(); }
  bool isRedoAvailable() const { return model_.CanRedo(); }
  void cut();
  void copy() const;
  void paste(QClipboard::Mode mode = QClipboard::Clipboard);

  const EntryModel& model() const { return model_; }

  // The caret's rectangle, in widget coordinates, as input methods are told it.
  QRect cursorRect() const;
  // Where the character at `offset` is painted, in widget coordinates; empty when it is not
  // laid out.
  QRect characterRect(int offset) const;
  // The text position nearest to widget x-coordinate `x`.
  int positionAt(int x) const;
  // The characters laid out for painting: [first, first + count).
  int layoutStart() const;
  int layoutLength() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // What the model tells (EntryModel::Listener).
  void TextChanged(int position, const QString& removed, const QString& inserted);
  void CursorChanged(int old_cursor, int old_anchor);
  void SelectionSet();
  void CaretSet();

  // Every change made by the user: the model's action, then what follows each edit (the caret's
  // blinking, a repaint).
  template <class Action>
  void Act(Action action);
  void SetXSelection() const;

  void InitStyleOption(QStyleOptionFrame* option) const;
  QRect ContentsRect() const;  // where the text may be painted
  const QLineEdit& Probe() const;
  QPalette LinePalette() const;  // the colours a line edit would be painted in here
  QRect LineRect(const QRect& contents) const;
  QRect Line() const { return LineRect(ContentsRect()); }  // the line the text is shown in
  QRect RectAt(int position) const;   // the caret's rectangle at a position, for input methods
  int LayoutPositionAt(int x) const;  // positionAt counting a composition's characters
  bool MouseToInputMethod(QMouseEvent* event);  // true: a mouse event on the composition
  void CommitPreedit();
  void RestartBlink();
  void NotifyAccessible(int position, const QString& removed, const QString& inserted);

  EntryModel model_;

  EntryLayout::Preedit preedit_;

  const std::unique_ptr<QLineEdit> probe_;
  // The text as it is laid out and scrolled: the widget's questions, const, lay it out.
  mutable EntryLayout layout_{model_, preedit_, font()};

  bool cursor_visible_ = false;
  bool blink_on_ = true;
  QBasicTimer blink_;
  QBasicTimer triple_click_;
  QPoint triple_click_at_;
  bool selecting_ = false;
  int announced_cursor_ = 0;   // the caret's place screen readers were told last
  bool setting_text_ = false;  // setText tells screen readers itself
};
