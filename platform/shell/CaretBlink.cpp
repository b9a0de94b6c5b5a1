#include "CaretBlink.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>

CaretBlinkTimeout::CaretBlinkTimeout(std::chrono::milliseconds timeout, QObject* parent)
    : QObject(parent), flash_time_(QGuiApplication::styleHints()->cursorFlashTime()) {
  timer_.setSingleShot(true);
  timer_.setInterval(timeout);
  connect(&timer_, &QTimer::timeout, this, &CaretBlinkTimeout::Stop);
  // A desktop that does not blink the caret at all leaves nothing to stop.
  if (flash_time_ <= 0) return;
  QCoreApplication::instance()->installEventFilter(this);
  timer_.start();
}

CaretBlinkTimeout::~CaretBlinkTimeout() {
  if (QCoreApplication::instance() != nullptr)
    QCoreApplication::instance()->removeEventFilter(this);
  if (stopped_) QGuiApplication::styleHints()->setCursorFlashTime(flash_time_);
}

void CaretBlinkTimeout::Stop() {
  stopped_ = true;
  // Entry fields follow the change at once: the caret stays drawn and its timer stops.
  QGuiApplication::styleHints()->setCursorFlashTime(0);
}

bool CaretBlinkTimeout::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::FocusIn:
    case QEvent::InputMethod:
      if (stopped_) {
        stopped_ = false;
        QGuiApplication::styleHints()->setCursorFlashTime(flash_time_);
      }
      timer_.start();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}
