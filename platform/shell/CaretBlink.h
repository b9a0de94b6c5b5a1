// The text caret stops blinking once the user has left the program alone for a while, as on
// the GNOME desktop (its cursor-blink-timeout, 10 s by default), so that an idle program wakes
// up for nothing: the blink is the only timer an entry field runs. A key press, a click or a
// focus change makes it blink again.
#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

class CaretBlinkTimeout : public QObject {
 public:
  // Watches the input of the whole application; `timeout` without input stops the blinking.
  // The caret then stays visible.
  explicit CaretBlinkTimeout(std::chrono::milliseconds timeout = std::chrono::seconds(10),
                             QObject* parent = nullptr);
  ~CaretBlinkTimeout() override;

  bool Blinking() const { return !stopped_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Stop();

  QTimer timer_;
  int flash_time_;  // the desktop's flash time, restored when input comes
  bool stopped_ = false;
};
