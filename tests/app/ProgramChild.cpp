// The program block of the real program, run by ProgramExitTest as a child process with one
// scripted action (VUZ_CHILD, set only by that test) and a report of what happened on stdout.
//
//   exit      clicks "Выход"
//   close     closes the main window as the window manager's close does
//   quit      the quit event the X session manager's "die" delivers
//   wait      waits for the test's signal (SIGTERM, SIGHUP)
//   box-wait  shows the error box of a failed command and waits there for the signal
//   state     reports the main window's state after the start request
//   fail      the main form's construction fails: the last-resort report, then exit code 1
//   desktop   (under X11) reports what the X server holds of the main window and of the
//             error box of a failed command: names, icon name, class
//   box-map   (under X11) shows the error box of a failed command and reports, half a second
//             later, whether the X server has it mapped, and its size
//   broken-x11, broken-wayland
//             the error box up, the toolkit says that the display connection broke (as its
//             platform says it when the display server dies)
#include <QApplication>
#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Application.h"
#include "Halt.h"
#include "StartProgram.h"
#include "SysUtils.h"
#include "Unit1.h"

namespace {

std::string g_action;

void Say(const QString& line) {
  std::fputs(qPrintable(line + "\n"), stdout);
  std::fflush(stdout);
}

QWidget* MainWindow() { return Form1->Widget()->window(); }

int VisibleWindows() {
  int count = 0;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->isVisible()) ++count;
  return count;
}

QString StateOf(QWidget* window) {
  QString state = window->isMinimized()   ? "minimized"
                  : window->isMaximized() ? "maximized"
                                          : "normal";
  state += window->isVisible() ? " visible" : " hidden";
  state += window->isActiveWindow() ? " active" : " inactive";
  return state;
}

// Reports the box that is up and presses its OK button.
void ReportAndDismissBox() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (box == nullptr) {
    QTimer::singleShot(10, ReportAndDismissBox);
    return;
  }
  Say(QString("box caption: %1").arg(box->windowTitle()));
  Say(QString("box text: %1").arg(box->text()));
  Say(QString("box: icon %1, buttons %2, owner %3, modality %4")
          .arg(box->icon() == QMessageBox::Critical ? "critical" : "other")
          .arg(box->standardButtons() == QMessageBox::Ok && box->buttons().size() == 1 ? "OK"
                                                                                       : "other")
          .arg(box->parentWidget() != nullptr ? "yes" : "none")
          .arg(box->windowModality() == Qt::ApplicationModal ? "application" : "other"));
  QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
}

// The X server's value of the text property `name` of `window` ("(none)" when it is not set;
// WM_CLASS's two strings are shown as "instance" "class").
QString XProperty(QWidget* window, const char* name) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr) return "(not on X11)";
  xcb_connection_t* connection = x11->connection();
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
      nullptr);
  if (atom == nullptr) return "(no atom)";
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection,
      xcb_get_property(connection, 0, static_cast<xcb_window_t>(window->winId()), atom->atom,
                       XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
      nullptr);
  std::free(atom);
  QString value = "(none)";
  if (reply != nullptr && reply->type != XCB_NONE) {
    const QByteArray bytes(static_cast<const char*>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply));
    value.clear();
    for (const QByteArray& part : bytes.split('\0')) {
      if (std::strcmp(name, "WM_CLASS") == 0 && part.isEmpty()) continue;
      value += (value.isEmpty() ? "" : " ") + ("\"" + QString::fromUtf8(part) + "\"");
    }
  }
  std::free(reply);
  return value;
}

void ReportDesktop(const QString& what, QWidget* window) {
  Say(QString("%1: name %2, icon name %3, class %4")
          .arg(what, XProperty(window, "_NET_WM_NAME"), XProperty(window, "_NET_WM_ICON_NAME"),
               XProperty(window, "WM_CLASS")));
}

// Reports every close event the main window gets (the close query and notification run from
// it).
class CloseSpy : public QObject {
 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Close) Say("close event");
    return false;
  }
};

// A form whose construction fails, as a broken layout would make it.
class TBrokenForm : public TForm {
 public:
  explicit TBrokenForm(TComponent* AOwner) : TForm(AOwner) {
    Raise(EComponentError("Form1: the layout is broken"));
  }
};
TBrokenForm* BrokenForm = nullptr;

void Act() {
  Say("ready: " + QCoreApplication::arguments().mid(1).join(' '));
  if (g_action == "exit") {
    QTest::mouseClick(MainWindow()->windowHandle(), Qt::LeftButton, {},
                      Form1->Button2->Widget()->mapTo(MainWindow(), QPoint(10, 10)));
    Say("the click returned");
  } else if (g_action == "close") {
    MainWindow()->windowHandle()->close();
  } else if (g_action == "quit") {
    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(qApp, &quit);
  } else if (g_action == "box-wait") {
    QTimer::singleShot(0, [] {
      if (QApplication::activeModalWidget() != nullptr) Say("box up");
    });
    Form1->Edit1->SetText("x");
    Dispatch([] { Form1->Button1->Click(); });  // as a click runs it
    Say("the box was dismissed");
  } else if (g_action == "boxes") {
    // Three error boxes, each dismissed, then a warning of the program's own.
    for (int i = 0; i < 3; ++i) {
      QTimer::singleShot(0, [] {
        if (QWidget* box = QApplication::activeModalWidget()) box->close();
      });
      Form1->Edit1->SetText("x");
      Dispatch([] { Form1->Button1->Click(); });
    }
    qWarning("a warning after the boxes");
    Halt(0);
  } else if (g_action == "desktop") {
    ReportDesktop("main window", MainWindow());
    QTimer::singleShot(0, [] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        ReportDesktop("error box", box);
        box->close();
      }
    });
    Form1->Edit1->SetText("x");
    Dispatch([] { Form1->Button1->Click(); });
    Halt(0);
  } else if (g_action == "box-map") {
    QTimer::singleShot(500, [] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box == nullptr || !box->isVisible()) continue;
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        QString state = "(not on X11)";
        if (x11 != nullptr) {
          xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
              x11->connection(),
              xcb_get_window_attributes(x11->connection(), static_cast<xcb_window_t>(box->winId())),
              nullptr);
          state = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE
                      ? "mapped"
                      : "not mapped";
          std::free(attributes);
        }
        Say(QString("box: %1, %2x%3").arg(state).arg(box->width()).arg(box->height()));
        box->close();
      }
    });
    Form1->Edit1->SetText("x");
    Dispatch([] { Form1->Button1->Click(); });
    Halt(0);
  } else if (g_action == "broken-x11" || g_action == "broken-wayland") {
    QTimer::singleShot(0, [] {
      if (QApplication::activeModalWidget() == nullptr) return;
      Say("box up");
      if (g_action == "broken-x11") {
        qWarning("The X11 connection broke (error 1). Did the X11 server die?");
      } else {
        qWarning("The Wayland connection broke. Did the Wayland compositor die?");
      }
      Say("went on after the break");
      QApplication::activeModalWidget()->close();
    });
    Form1->Edit1->SetText("x");
    Dispatch([] { Form1->Button1->Click(); });
    Halt(0);
  } else if (g_action == "state") {
    // Give the window system time to activate the window, or to fail to.
    if (MainWindow()->isMinimized()) {
      QTest::qWait(200);
    } else {
      [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(MainWindow(), 2000);
    }
    Say("state: " + StateOf(MainWindow()));
    if (MainWindow()->isMinimized()) {
      MainWindow()->showNormal();
      QTRY_VERIFY_WITH_TIMEOUT(MainWindow()->isVisible(), 2000);
      Say("restored: " + StateOf(MainWindow()));
    }
    Halt(0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char* action = std::getenv("VUZ_CHILD");
  g_action = action != nullptr ? action : "";
  StartProgram(argc, argv, [] {
    Application->Initialize();
    // The halt runs it once the forms are gone.
    AddExitProc([] {
      Say(QString("halt: %1 components, %2 windows visible")
              .arg(Application != nullptr ? Application->ComponentCount() : -1)
              .arg(VisibleWindows()));
    });
    if (g_action == "fail") {
      QTimer::singleShot(0, [] {
        Say(QString("reference reset: %1").arg(BrokenForm == nullptr ? "yes" : "no"));
        ReportAndDismissBox();
      });
      Application->CreateForm(BrokenForm);
      Say("the failed form was created");
    }
    Application->CreateForm(Form1);
    auto* close_spy = new CloseSpy;
    close_spy->setParent(qApp);
    MainWindow()->installEventFilter(close_spy);
    QTimer::singleShot(0, Act);
    Application->Run();
    Say(QString("loop ended, window %1").arg(MainWindow()->isVisible() ? "shown" : "hidden"));
    Halt(0);
  });
}
