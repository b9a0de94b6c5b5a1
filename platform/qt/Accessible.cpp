#include "Accessible.h"

#include <algorithm>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QTextBoundaryFinder>

#include "AtSpiGuard.h"
#include "Controls.h"
#include "Dispatch.h"
#include "Entry.h"
#include "FormWidgets.h"
#include "Forms.h"
#include "Graphics.h"
#include "RadioWidget.h"
#include "ScreenReader.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Radio buttons

// Qt announces a checkable button that is not auto-exclusive as a check box: ours are radio
// buttons, named by their caption as stored (no "&" doubling).
class RadioAccessible : public QAccessibleWidget {
 public:
  explicit RadioAccessible(RadioWidget* radio)
      : QAccessibleWidget(radio, QAccessible::RadioButton) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) {
      const QString name = widget()->accessibleName();
      return !name.isEmpty() ? name : QString::fromStdString(Radio()->Owner()->Caption());
    }
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.checkable = true;
    state.checked = Radio()->isChecked();
    return state;
  }
  QStringList actionNames() const override { return {toggleAction()}; }
  void doAction(const QString& action) override {
    if (action == toggleAction() || action == pressAction()) Radio()->click();
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  RadioWidget* Radio() const { return static_cast<RadioWidget*>(widget()); }
};

// A label as a static text for screen readers: its accessible name, and its caption as value
// and as a read-only text. The accessible parent is the client area of the label's parent.
class LabelAccessible : public QAccessibleInterface, public QAccessibleTextInterface {
 public:
  explicit LabelAccessible(const TLabel* label) : label_(label) {}

  bool isValid() const override { return Client() != nullptr; }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override {
    QWidget* client = Client();
    return client != nullptr ? client->window()->windowHandle() : nullptr;
  }

  QAccessibleInterface* parent() const override {
    QWidget* client = Client();
    return client != nullptr ? QAccessible::queryAccessibleInterface(client) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* focusChild() const override { return nullptr; }

  QString text(QAccessible::Text t) const override {
    switch (t) {
      case QAccessible::Name:
        return QString::fromStdString(label_->AccessibleName());
      case QAccessible::Value:
        return Caption();
      default:
        return QString();
    }
  }
  void setText(QAccessible::Text, const QString&) override {}

  QRect rect() const override {
    QWidget* client = Client();
    if (client == nullptr) return QRect();
    return QRect(client->mapToGlobal(label_->BoundsRect().topLeft()), label_->BoundsRect().size());
  }
  QAccessible::Role role() const override { return QAccessible::StaticText; }
  QAccessible::State state() const override {
    QAccessible::State state;
    QWidget* client = Client();
    if (client == nullptr || !client->isVisible()) state.invisible = true;
    state.readOnly = true;
    return state;
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return nullptr;
  }

  // QAccessibleTextInterface: the caption, without caret or selection.
  void selection(int, int* startOffset, int* endOffset) const override {
    *startOffset = 0;
    *endOffset = 0;
  }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QString text(int startOffset, int endOffset) const override {
    const QString caption = Caption();
    startOffset = std::clamp(startOffset, 0, static_cast<int>(caption.size()));
    endOffset = std::clamp(endOffset, startOffset, static_cast<int>(caption.size()));
    return caption.mid(startOffset, endOffset - startOffset);
  }
  int characterCount() const override { return static_cast<int>(Caption().size()); }
  QRect characterRect(int offset) const override {
    const QString caption = Caption();
    if (offset < 0 || offset >= caption.size()) return QRect();
    const QFontMetrics metrics(ToQFont(label_->Font()));
    const QRect area = rect();
    return QRect(area.left() + metrics.horizontalAdvance(caption.left(offset)), area.top(),
                 metrics.horizontalAdvance(caption.mid(offset, 1)), metrics.height());
  }
  int offsetAtPoint(const QPoint& point) const override {
    const QRect area = rect();
    if (!area.contains(point)) return -1;
    const QString caption = Caption();
    const QFontMetrics metrics(ToQFont(label_->Font()));
    for (int i = 0; i < caption.size(); ++i) {
      if (point.x() < area.left() + metrics.horizontalAdvance(caption.left(i + 1))) return i;
    }
    return -1;
  }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* startOffset, int* endOffset) const override {
    *startOffset = 0;
    *endOffset = characterCount();
    return QString();
  }

 private:
  QWidget* Client() const {
    return label_->Parent() != nullptr ? label_->Parent()->ClientWidget() : nullptr;
  }
  QString Caption() const { return QString::fromStdString(label_->Caption()); }

  const TLabel* label_;
};

// ---------------------------------------------------------------------------------------------
// The form

// The client area for screen readers: its windowed controls, as Qt finds them, followed by the
// labels that have an accessible name, in creation order. Labels are painted by the client
// area and have no widget of their own.
class FormClientAccessible : public QAccessibleWidget {
 public:
  FormClientAccessible(QWidget* client, const TForm* form)
      : QAccessibleWidget(client, QAccessible::Client), form_(form) {}

  int childCount() const override {
    return QAccessibleWidget::childCount() + static_cast<int>(Labels().size());
  }
  QAccessibleInterface* child(int index) const override {
    const int widgets = QAccessibleWidget::childCount();
    if (index < widgets) return QAccessibleWidget::child(index);
    const std::vector<const TLabel*> labels = Labels();
    const std::size_t at = static_cast<std::size_t>(index - widgets);
    return at < labels.size() ? labels[at]->AccessibleInterface() : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child != nullptr && child->object() != nullptr)
      return QAccessibleWidget::indexOfChild(child);
    const std::vector<const TLabel*> labels = Labels();
    for (std::size_t i = 0; i < labels.size(); ++i) {
      if (labels[i]->AccessibleInterface() == child)
        return QAccessibleWidget::childCount() + static_cast<int>(i);
    }
    return -1;
  }

 private:
  std::vector<const TLabel*> Labels() const {
    std::vector<const TLabel*> labels;
    for (const TControl* control : form_->Controls()) {
      const auto* label = dynamic_cast<const TLabel*>(control);
      if (label != nullptr && !label->AccessibleName().empty()) labels.push_back(label);
    }
    return labels;
  }

  const TForm* form_;
};

// The form's window is a window to screen readers (a frame with the form's caption), not the
// scroll area that it is to Qt.
class FormWindowAccessible : public QAccessibleWidget {
 public:
  explicit FormWindowAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}
};

// ---------------------------------------------------------------------------------------------
// The entry

class EntryAccessible : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface {
 public:
  explicit EntryAccessible(Entry* entry) : QAccessibleWidget(entry, QAccessible::EditableText) {}

  Entry* entry() const { return static_cast<Entry*>(widget()); }

  // The entry's one child widget is the line edit it draws its frame for, which is no part of
  // what a reader sees.
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
      return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return ForScreenReaders(entry()->text());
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
  // No selection is -1 to -1, as the line edit says; there is no other than the first (0 to 0).
  void selection(int index, int* start, int* end) const override {
    *start = *end = index == 0 ? -1 : 0;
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
    Dispatch([&] { Select(start, end); });
  }
  int cursorPosition() const override { return entry()->cursorPosition(); }
  void setCursorPosition(int position) override {
    Dispatch([&] { entry()->setCursorPosition(position); });
  }
  QString text(int start, int end) const override {
    const QString& all = entry()->text();
    start = std::clamp(start, 0, static_cast<int>(all.size()));
    end = std::clamp(end, start, static_cast<int>(all.size()));
    return ForScreenReaders(all.mid(start, end - start));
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

  // The text by characters, words, sentences and lines, from the entry's own boundaries.
  QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                       int* end) const override {
    return ForScreenReaders(Segment(offset, type, 0, start, end));
  }
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                           int* end) const override {
    return ForScreenReaders(Segment(offset, type, -1, start, end));
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                          int* end) const override {
    return ForScreenReaders(Segment(offset, type, 1, start, end));
  }
  QString attributes(int offset, int* start, int* end) const override {
    *start = *end = offset;
    return QString();
  }

  // QAccessibleEditableTextInterface
  void deleteText(int start, int end) override { replaceText(start, end, QString()); }
  void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
  void replaceText(int start, int end, const QString& text) override {
    Dispatch([&] {
      // What lies between the two ends; nothing when the end comes first, as the line edit
      // replaces.
      const int length = entry()->model().size();
      start = std::clamp(start, 0, length);
      entry()->setSelection(start, std::clamp(end, start, length) - start);
      entry()->insert(text);
    });
  }

 private:
  // A screen reader's range as a selection: each end into the text first, so that no ints it
  // sends overflow; an end before the start selects backwards, as the line edit selects.
  void Select(int start, int end) const {
    const int length = entry()->model().size();
    start = std::clamp(start, 0, length);
    end = std::clamp(end, 0, length);
    entry()->setSelection(start, end - start);
  }

  // The segment at `offset` (direction 0), the one before it (-1) or after it (1), as the line
  // edit answers: -2 is the caret, -1 the end; past the end, and in an empty text, nothing (-1
  // to -1). Segments are bounded by the starts and ends of characters, of words, of sentences;
  // the one before ends at the last bound not after the offset (none: -1 to 0, or -1 to -1 as
  // the toolkit's release has it) and the one after starts at the first bound after it, but
  // nothing after the last.
  QString Segment(int offset, QAccessible::TextBoundaryType type, int direction, int* start,
                  int* end) const {
    const EntryModel& model = entry()->model();
    const int length = model.size();
    if (offset == -2) offset = model.cursor();
    if (offset == -1) offset = length;
    *start = *end = -1;
    if (length == 0 || offset < 0 || offset > length) return QString();
    if (type == QAccessible::NoBoundary || type == QAccessible::LineBoundary ||
        type == QAccessible::ParagraphBoundary) {  // one line: nothing before or after it
      if (direction != 0) return QString();
      *start = 0;
      *end = length;
      return model.text();
    }
    const EntryModel::Unit unit = type == QAccessible::CharBoundary   ? EntryModel::Unit::Character
                                  : type == QAccessible::WordBoundary ? EntryModel::Unit::Word
                                                                      : EntryModel::Unit::Sentence;
    const std::pair<int, int> segment = direction == 0  ? SegmentAt(model, offset, unit)
                                        : direction < 0 ? SegmentBefore(model, offset, unit)
                                                        : SegmentAfter(model, offset, unit);
    *start = segment.first;
    *end = segment.second;
    return segment.first < 0 ? QString() : model.text().mid(*start, *end - *start);
  }

  // The segment at `offset` (0 to the length), or -1 to -1 for none. At the end: no character;
  // the last word or sentence (where the toolkit's own answer never comes, before 6.11). From
  // 6.11 on the line edit answers there and at the start of a text that begins with a blank or
  // punctuation: nothing, but for the blanks or punctuation that end a text, by words.
  static std::pair<int, int> SegmentAt(const EntryModel& model, int offset, EntryModel::Unit unit) {
    const int length = model.size();
    const bool nothing =
        EntryModel::Newer(EntryModel::ToolkitRule::AnswersAtTheEnds) &&
        ((offset == length && (unit == EntryModel::Unit::Sentence ||
                               (unit == EntryModel::Unit::Word && EndsWord(model)))) ||
         (offset == 0 && unit == EntryModel::Unit::Word && !model.text().at(0).isLetterOrNumber()));
    if (nothing || (offset == length && unit == EntryModel::Unit::Character)) return {-1, -1};
    return model.SegmentAt(offset, unit);
  }

  // The segment before `offset` (0 to the length): it ends at the last bound not after the
  // offset; none before the first (-1 to 0, or -1 to -1 as the toolkit's release has it), and
  // nothing (-1 to -1) at the start.
  static std::pair<int, int> SegmentBefore(const EntryModel& model, int offset,
                                           EntryModel::Unit unit) {
    if (offset <= 0) return {-1, -1};
    const int length = model.size();
    // The end of the text bounds a segment unless the text ends in blanks or punctuation
    // (by words).
    const bool bound = offset < length || unit != EntryModel::Unit::Word || EndsWord(model);
    const int last = offset == length && bound
                         ? length
                         : model.SegmentAt(std::min(offset, length - 1), unit).first;
    if (last > 0) return {model.SegmentAt(last - 1, unit).first, last};
    return {-1, EntryModel::Newer(EntryModel::ToolkitRule::NothingBeforeEndsAtMinusOne) ? -1 : 0};
  }

  // The segment after `offset` (0 to the length): it starts at the first bound after it; nothing
  // (-1 to -1) after the last.
  static std::pair<int, int> SegmentAfter(const EntryModel& model, int offset,
                                          EntryModel::Unit unit) {
    const int length = model.size();
    if (offset >= length) return {-1, -1};
    const int next = model.SegmentAt(offset, unit).second;
    if (next >= length) return {-1, -1};
    return {next, model.SegmentAt(next, unit).second};
  }

  // Whether a word ends at the end of the text (it does not end in blanks or punctuation).
  static bool EndsWord(const EntryModel& model) {
    const QString& text = model.text();
    const int from = model.SnapBack(std::max(0, model.size() - 64));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, QStringView(text).mid(from));
    finder.toEnd();
    return (finder.boundaryReasons() & QTextBoundaryFinder::EndOfItem) != 0;
  }
};

QAccessibleInterface* LayerFactory(const QString&, QObject* object) {
  if (object == nullptr || !object->isWidgetType()) return nullptr;
  if (auto* entry = dynamic_cast<Entry*>(object)) return new EntryAccessible(entry);
  if (auto* radio = dynamic_cast<RadioWidget*>(object)) return new RadioAccessible(radio);
  if (auto* client = dynamic_cast<FormClient*>(object))
    return new FormClientAccessible(client, client->Form());
  if (auto* window = dynamic_cast<FormWindow*>(object)) return new FormWindowAccessible(window);
  return nullptr;
}

}  // namespace

void InstallAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(LayerFactory);
    SetLabelAccessibleMaker(
        [](const TLabel* label) -> QAccessibleInterface* { return new LabelAccessible(label); });
    InstallAtSpiGuard();
    return true;
  }();
  (void)installed;
}
