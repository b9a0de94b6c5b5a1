#include "SessionEnd.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include <QObject>
#include <QSocketNotifier>

namespace {

// The read and write ends of the pipe through which SIGTERM and SIGHUP reach the event loop.
int g_session_end_pipe[2] = {-1, -1};

extern "C" void OnSessionEndSignal(int) {
  const int saved_errno = errno;
  const char byte = 1;
  // A full pipe already holds a pending end; nothing is lost by dropping this byte.
  [[maybe_unused]] const ssize_t written = write(g_session_end_pipe[1], &byte, 1);
  errno = saved_errno;
}

}  // namespace

SessionEndWatcher::SessionEndWatcher() {
  if (pipe2(g_session_end_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    g_session_end_pipe[0] = g_session_end_pipe[1] = -1;
    return;
  }
  struct sigaction action = {};
  action.sa_handler = OnSessionEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  installed_ =
      sigaction(SIGTERM, &action, &old_term_) == 0 && sigaction(SIGHUP, &action, &old_hup_) == 0;
}

SessionEndWatcher::~SessionEndWatcher() {
  delete notifier_;
  if (installed_) {
    sigaction(SIGTERM, &old_term_, nullptr);
    sigaction(SIGHUP, &old_hup_, nullptr);
  }
  for (int& fd : g_session_end_pipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

void SessionEndWatcher::Listen(std::function<void()> on_end) {
  if (!installed_) return;
  notifier_ = new QSocketNotifier(g_session_end_pipe[0], QSocketNotifier::Read);
  QObject::connect(notifier_, &QSocketNotifier::activated, [on_end = std::move(on_end)] {
    char bytes[64];
    while (read(g_session_end_pipe[0], bytes, sizeof bytes) > 0) {
    }
    on_end();
  });
}
