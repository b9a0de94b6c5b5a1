#include <QWidget>

#include "StartRequest.h"
#include "WindowStartState.h"

void ApplyStartRequest(QWidget& window, int show_command) {
  switch (StartWindowStateOf(show_command)) {
    case StartWindowState::Maximized:
      window.showMaximized();
      break;
    case StartWindowState::MinimizedWithoutActivation: {
      // The window is mapped iconic and, on X11, with a user time of 0, which tells the
      // window manager not to give it the focus. Only this first showing is meant: the
      // attribute is taken off again so that later showings activate as usual.
      const bool had = window.testAttribute(Qt::WA_ShowWithoutActivating);
      window.setAttribute(Qt::WA_ShowWithoutActivating, true);
      window.showMinimized();
      window.setAttribute(Qt::WA_ShowWithoutActivating, had);
      break;
    }
    case StartWindowState::Normal:
      window.show();
      break;
  }
}
