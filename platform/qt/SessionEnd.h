// The session-end signals: SIGTERM and SIGHUP, the ways the user's session ends a program on
// Linux, become an event of the loop through a pipe: the handler only writes a byte, the loop
// reads it.
#pragma once

#include <signal.h>

#include <functional>

class QSocketNotifier;

// Installs the signal handlers for its lifetime; made before the Qt application, so that a
// SIGTERM from the very start is caught.
class SessionEndWatcher {
 public:
  SessionEndWatcher();
  ~SessionEndWatcher();
  SessionEndWatcher(const SessionEndWatcher&) = delete;
  SessionEndWatcher& operator=(const SessionEndWatcher&) = delete;

  // Calls `on_end` from the event loop after each signal. Needs the Qt application.
  void Listen(std::function<void()> on_end);

 private:
  bool installed_ = false;
  struct sigaction old_term_ = {};
  struct sigaction old_hup_ = {};
  QSocketNotifier* notifier_ = nullptr;
};
