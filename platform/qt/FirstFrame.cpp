#include "FirstFrame.h"

#include <utility>

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include "Dispatch.h"

namespace {

// RunAfterFirstFrame's watch over the application's events, gone once the work has run.
class AfterFirstFrame : public QObject {
 public:
  AfterFirstFrame(std::function<void()> work, std::chrono::milliseconds deadline)
      : QObject(QCoreApplication::instance()), work_(std::move(work)) {
    QCoreApplication::instance()->installEventFilter(this);
    // The deadline counts from the event loop's first pass, not from here: a slow start-up
    // (a cold disk, a profiler) must not bring the work before the first frame.
    QMetaObject::invokeMethod(
        this, [this, deadline] { QTimer::singleShot(deadline, this, [this] { Run(); }); },
        Qt::QueuedConnection);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Paint:
        // Queued: it runs once the painting under way is done and flushed to the screen.
        if (!queued_) {
          queued_ = true;
          QMetaObject::invokeMethod(
              this, [this] { Run(); }, Qt::QueuedConnection);
        }
        break;
      case QEvent::ShortcutOverride:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::InputMethod:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::TouchBegin:
      case QEvent::TabletPress:
        Run();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  void Run() {
    if (done_) return;
    done_ = true;
    QCoreApplication::instance()->removeEventFilter(this);
    Dispatch(work_);
    deleteLater();
  }

  std::function<void()> work_;
  bool queued_ = false;
  bool done_ = false;
};

}  // namespace

void RunAfterFirstFrame(std::function<void()> work, std::chrono::milliseconds deadline) {
  new AfterFirstFrame(std::move(work), deadline);  // owned by the application, deletes itself
}
