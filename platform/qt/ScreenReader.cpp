#include "ScreenReader.h"

#include <QAccessible>

namespace {

// A text inserted or removed as screen readers are told of it: at most kToldText characters, its
// first ones. The event goes over D-Bus, whose messages hold at most 128 MiB; a longer one is not
// sent, only made (the text converted to UTF-8, then copied into the message: gigabytes at the
// length limit). A reader that wants more asks for the text.
constexpr qsizetype kToldText = qsizetype{1} << 24;  // at most 48 MiB in UTF-8

QString Told(const QString& text) {
  return ForScreenReaders(text.size() > kToldText ? text.left(kToldText) : text);
}

// The toolkit's selection event with the caret given at once (the toolkit puts it at the end of
// the selection, at 0 for none), as a subclass may set it.
class SelectionEvent : public QAccessibleTextSelectionEvent {
 public:
  SelectionEvent(QObject* widget, int start, int end, int cursor)
      : QAccessibleTextSelectionEvent(widget, start, end) {
    m_cursorPosition = cursor;
  }
};

LabelAccessibleMaker g_label_maker = nullptr;

}  // namespace

QString ForScreenReaders(QString text) {
  text.replace(QChar::Null, QChar::Space);  // no copy without a NUL
  return text;
}

void TellTextInserted(QObject* widget, int position, const QString& text) {
  if (!QAccessible::isActive()) return;
  QAccessibleTextInsertEvent event(widget, position, Told(text));
  QAccessible::updateAccessibility(&event);
}

void TellTextRemoved(QObject* widget, int position, const QString& text) {
  if (!QAccessible::isActive()) return;
  QAccessibleTextRemoveEvent event(widget, position, Told(text));
  QAccessible::updateAccessibility(&event);
}

void TellTextSet(QObject* widget, const QString& old_text, const QString& new_text) {
  if (!QAccessible::isActive()) return;
  if (old_text.isEmpty()) {
    TellTextInserted(widget, 0, new_text);
  } else if (new_text.isEmpty()) {
    TellTextRemoved(widget, 0, old_text);
  } else {
    QAccessibleTextUpdateEvent event(widget, 0, Told(old_text), Told(new_text));
    QAccessible::updateAccessibility(&event);
  }
}

void TellCaretMoved(QObject* widget, int cursor) {
  if (!QAccessible::isActive()) return;
  QAccessibleTextCursorEvent caret(widget, cursor);
  QAccessible::updateAccessibility(&caret);
}

void TellSelectionSet(QObject* widget, int start, int end, int cursor) {
  if (!QAccessible::isActive()) return;
  SelectionEvent selection(widget, start, end, cursor);
  QAccessible::updateAccessibility(&selection);
}

void TellCaptionChanged(QAccessibleInterface* label, const QString& old_caption,
                        const QString& new_caption) {
  if (!old_caption.isEmpty()) {
    QAccessibleTextRemoveEvent removed(label, 0, old_caption);
    QAccessible::updateAccessibility(&removed);
  }
  if (!new_caption.isEmpty()) {
    QAccessibleTextInsertEvent inserted(label, 0, new_caption);
    QAccessible::updateAccessibility(&inserted);
  }
}

void TellNameChanged(QAccessibleInterface* label) {
  QAccessibleEvent changed(label, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&changed);
}

void SetLabelAccessibleMaker(LabelAccessibleMaker maker) { g_label_maker = maker; }

QAccessibleInterface* NewLabelAccessible(const TLabel* label) {
  return g_label_maker != nullptr ? g_label_maker(label) : nullptr;
}
