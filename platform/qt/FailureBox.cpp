#include "FailureBox.h"

#include <algorithm>
#include <cstdio>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <QTextBoundaryFinder>

#include "Dispatch.h"

namespace {

// A box that centres itself on a screen once it knows its size: QMessageBox settles its size
// only while it is being shown, and the window is placed on the screen after that.
class FailureBox : public QMessageBox {
 public:
  FailureBox(const QString& caption, const QString& text, QWidget* owner, QScreen* centre_on)
      : QMessageBox(QMessageBox::Critical, caption, QString(), QMessageBox::Ok, owner) {
    // A failure's message is shown as it is: "<b>" typed into an entry stays "<b>".
    setTextFormat(Qt::PlainText);
    setWindowModality(Qt::ApplicationModal);
    Show(caption, text, centre_on);
  }

  // Sets what the box says, for its next exec().
  void Show(const QString& caption, const QString& text, QScreen* centre_on) {
    setWindowTitle(caption);
    message_ = text;
    const QString shown = ShownText(text);
    setText(shown);
    // What the box shows may differ from the message (see ShownText); a screen reader reads
    // the message as it is, and Ctrl+C copies it so.
    if (auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
      label->setAccessibleName(shown != text ? text : QString());
    centre_on_ = centre_on;
  }

  // Gives back the native window; the next show makes a new one.
  void ReleaseWindow() { destroy(true, true); }

  // Messages up to this many characters are shown whole in the box.
  static constexpr qsizetype kWholeMessageLimit = 1000;

  // What the box shows of a message, for display only:
  // - A message too long to lay out at once (an entry of a million characters, say) shows its
  //   beginning and its end.
  // - The quoted text, between the first and the last "'" (the entry of "'%s' is not a valid
  //   floating point value"), is a bidirectional isolate of its own, so that direction marks
  //   typed into the entry (U+202E, U+2067 without their ends) cannot reorder the box's words.
  // - A run of characters without a blank too long for a line can break anywhere.
  static QString ShownText(const QString& text) {
    QString shown = text;
    if (text.size() > kWholeMessageLimit) {
      constexpr qsizetype kHead = 300, kTail = 200;
      qsizetype head = kHead, tail = text.size() - kTail;
      // Never split a character made of two UTF-16 units.
      if (text.at(head - 1).isHighSurrogate()) --head;
      if (text.at(tail).isLowSurrogate()) ++tail;
      shown = text.left(head) + QChar(0x2026) + text.mid(tail);
    }
    return BreakableRuns(IsolatedQuote(shown));
  }

  static QString IsolatedQuote(const QString& text) {
    const qsizetype open = text.indexOf(QLatin1Char('\'')),
                    close = text.lastIndexOf(QLatin1Char('\''));
    if (open < 0 || close <= open) return text;
    constexpr char16_t kFirstStrongIsolate = 0x2068, kPopIsolate = 0x2069;
    QString isolated = text.left(open + 1) + QChar(kFirstStrongIsolate);
    // A pop of an isolate that the quoted text did not open would end ours early: it is left
    // out (inside the isolate it would do nothing); isolates that it leaves open are closed
    // before ours. Embeddings and overrides that it leaves open end with the isolate.
    int depth = 0;
    for (qsizetype i = open + 1; i < close; ++i) {
      const QChar c = text.at(i);
      if (c == QChar(0x2066) || c == QChar(0x2067) || c == QChar(kFirstStrongIsolate)) {
        ++depth;
      } else if (c == QChar(kPopIsolate)) {
        if (depth == 0) continue;
        --depth;
      }
      isolated += c;
    }
    return isolated + QString(depth + 1, QChar(kPopIsolate)) + text.mid(close);
  }

  // The label breaks lines only between words: in a run of more than kLongRun characters
  // without a blank, a zero-width space after every character (grapheme) lets it break there.
  static QString BreakableRuns(const QString& text) {
    constexpr qsizetype kLongRun = 30;
    constexpr char16_t kZeroWidthSpace = 0x200B;
    QString result;
    qsizetype i = 0;
    while (i < text.size()) {
      qsizetype end = i;
      while (end < text.size() && !text.at(end).isSpace()) ++end;
      if (end - i > kLongRun) {
        const QString run = text.mid(i, end - i);
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, run);
        qsizetype from = 0;
        for (qsizetype to = graphemes.toNextBoundary(); to > 0; to = graphemes.toNextBoundary()) {
          result += QStringView(run).mid(from, to - from);
          if (to < run.size()) result += QChar(kZeroWidthSpace);
          from = to;
        }
      } else {
        result += QStringView(text).mid(i, end - i);
      }
      while (end < text.size() && text.at(end).isSpace()) result += text.at(end++);
      i = end;
    }
    return result;
  }

 protected:
  // Ctrl+C copies the box as the desktops the layouts come from do: caption, the whole
  // message and the button, between lines of dashes. (Qt's box does so only on Windows.)
  void keyPressEvent(QKeyEvent* event) override {
    if (event != QKeySequence::Copy) {
      QMessageBox::keyPressEvent(event);
      return;
    }
    Dispatch([this] {
      const QString rule = QStringLiteral("---------------------------\n");
      QString buttons;
      for (QAbstractButton* button : this->buttons())
        buttons += QString(button->text()).remove(QLatin1Char('&')) + QStringLiteral("   ");
      QGuiApplication::clipboard()->setText(rule + windowTitle() + QLatin1Char('\n') + rule +
                                            message_ + QLatin1Char('\n') + rule + buttons +
                                            QLatin1Char('\n') + rule);
    });
    event->accept();
  }

  // The box lays itself out for the width of its screen. A display left without monitors
  // (its screen made smaller than its only output, then larger again) gives the toolkit a
  // screen of no size: the box would be 0 pixels wide, a window the window system does not
  // map, and the user would never see it. It takes the size its contents ask for then, each
  // time it lays itself out again.
  bool event(QEvent* event) override {
    const bool handled = QMessageBox::event(event);
    if (event->type() == QEvent::LayoutRequest) FitWithoutScreen();
    return handled;
  }

  void FitWithoutScreen() {
    if (layout() == nullptr || (width() >= 1 && height() >= 1)) return;
    constexpr int kWidestWithoutScreen = 500;
    const int width = std::max(std::min(layout()->totalSizeHint().width(), kWidestWithoutScreen),
                               layout()->totalMinimumSize().width());
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width)
                                                     : layout()->totalSizeHint().height();
    setFixedSize(std::max(width, 1), std::max(height, 1));
  }

  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    FitWithoutScreen();
    if (centre_on_ != nullptr && !event->spontaneous()) {
      QRect monitor = centre_on_->geometry();
      // A screen of no size (see event()): the box is centred on its owner instead, or put at
      // the origin.
      const bool no_monitor = monitor.isEmpty();
      if (no_monitor)
        monitor = parentWidget() != nullptr ? parentWidget()->window()->frameGeometry() : QRect();
      const QPoint centre(monitor.left() + monitor.width() / 2,
                          monitor.top() + monitor.height() / 2);
      // move() places the frame; its size is the window's own until the window manager has
      // framed it.
      const QSize outer = frameGeometry().size();
      QPoint place = centre - QPoint(outer.width() / 2, outer.height() / 2);
      if (no_monitor) place = QPoint(std::max(0, place.x()), std::max(0, place.y()));
      move(place);
    }
  }

 private:
  QPointer<QScreen> centre_on_;
  QString message_;
};

// The boxes whose loop is running.
int g_open_boxes = 0;

struct OpenBox {
  OpenBox() { ++g_open_boxes; }
  ~OpenBox() { --g_open_boxes; }
  OpenBox(const OpenBox&) = delete;
  OpenBox& operator=(const OpenBox&) = delete;
};

}  // namespace

void RunFailureBox(const QString& caption, const QString& text, bool owned, QWidget* main_window) {
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  QPointer<QWidget> active = QApplication::activeWindow();
  // The box of the previous failure, hidden, may still count as active until the window system
  // has moved the activation back to its owner: the owner is meant.
  if (active != nullptr && !active->isVisible() &&
      dynamic_cast<FailureBox*>(active.data()) != nullptr)
    active = active->parentWidget() != nullptr ? active->parentWidget()->window() : nullptr;
  QWidget* owner = nullptr;
  QScreen* screen = nullptr;
  if (owned) {
    owner = active;
    if (owner == nullptr && main_window != nullptr && main_window->isVisible()) owner = main_window;
    screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
  }
  try {
    // The error box of the main window is made once and shown again for every failure: each
    // new box would add its own entries to the style's pixmap cache (its palette is new),
    // about 2 kB a box under X11 until the cache is full. Its native window, though, is made
    // anew each time (ReleaseWindow): Qt 6.4 keeps about 90 bytes for every activation of a
    // window for as long as the window lives.
    static QPointer<FailureBox> kept;
    // A failure while a box is up (a timer's, say): no second box, whose loop would run inside
    // the first one's; the failure is written on standard error instead, and the box that is up
    // stays the one to answer.
    if (g_open_boxes > 0) {
      std::fprintf(stderr, "vuzurivov: %s: %s\n", qPrintable(caption),
                   qPrintable(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
      return;
    }
    const OpenBox open_box;
    if (owned && owner != nullptr) {
      if (kept != nullptr && kept->parentWidget() == owner) {
        kept->Show(caption, text, screen);
      } else {
        delete kept.data();
        kept = new FailureBox(caption, text, owner, screen);
      }
      kept->exec();
      if (kept != nullptr) kept->ReleaseWindow();  // null when its owner went away meanwhile
    } else {
      const QPointer<FailureBox> box = new FailureBox(caption, text, owner, screen);
      box->exec();
      delete box.data();  // null when its owner went away meanwhile
    }
  } catch (...) {
    std::fputs("vuzurivov: the failure box could not be shown\n", stderr);
  }
  if (active != nullptr && active->isVisible()) active->activateWindow();
}
