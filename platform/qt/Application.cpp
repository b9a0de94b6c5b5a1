#include "Application.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QScreen>
#include <QSessionManager>
#include <QShowEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include "CaretBlink.h"
#include "DesktopShell.h"
#include "DisplayDepth.h"
#include "NoDisplay.h"
#include "Shell.h"
#include "SysUtils.h"

TApplication* Application = nullptr;

namespace {

int g_start_request = kShowDefault;

std::vector<std::function<void()>>& ExitProcedures() {
  static std::vector<std::function<void()>> procedures;
  return procedures;
}

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The read and write ends of the pipe through which SIGTERM and SIGHUP reach the event loop.
int g_session_end_pipe[2] = {-1, -1};

extern "C" void OnSessionEndSignal(int) {
  const int saved_errno = errno;
  const char byte = 1;
  // A full pipe already holds a pending end; nothing is lost by dropping this byte.
  [[maybe_unused]] const ssize_t written = write(g_session_end_pipe[1], &byte, 1);
  errno = saved_errno;
}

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
          QMetaObject::invokeMethod(this, [this] { Run(); }, Qt::QueuedConnection);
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

// A box that centres itself on a screen once it knows its size: QMessageBox settles its size
// only while it is being shown, and the window is placed on the screen after that.
class FailureBox : public QMessageBox {
 public:
  FailureBox(Icon icon, const QString& caption, const QString& text, QWidget* owner,
             QScreen* centre_on)
      : QMessageBox(icon, caption, QString(), QMessageBox::Ok, owner) {
    // A failure's message is shown as it is: "<b>" typed into an entry stays "<b>".
    setTextFormat(Qt::PlainText);
    setWindowModality(Qt::ApplicationModal);
    Show(icon, caption, text, centre_on);
  }

  // Sets what the box says, for its next exec().
  void Show(Icon icon, const QString& caption, const QString& text, QScreen* centre_on) {
    setIcon(icon);
    setWindowTitle(caption);
    message_ = text;
    const QString shown = ShownText(text);
    setText(shown);
    // A message too long to lay out at once (an entry of a million characters, say) shows its
    // beginning and its end; a screen reader reads it whole, and Ctrl+C copies it whole.
    if (auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
      label->setAccessibleName(shown.size() != text.size() ? text : QString());
    centre_on_ = centre_on;
  }

  // Gives back the native window; the next show makes a new one.
  void ReleaseWindow() { destroy(true, true); }

  // Messages up to this many characters are shown whole in the box.
  static constexpr qsizetype kWholeMessageLimit = 1000;

  static QString ShownText(const QString& text) {
    if (text.size() <= kWholeMessageLimit) return text;
    constexpr qsizetype kHead = 300, kTail = 200;
    qsizetype head = kHead, tail = text.size() - kTail;
    // Never split a character made of two UTF-16 units.
    if (text.at(head - 1).isHighSurrogate()) --head;
    if (text.at(tail).isLowSurrogate()) ++tail;
    return text.left(head) + QChar(0x2026) + text.mid(tail);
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
      QGuiApplication::clipboard()->setText(rule + windowTitle() + QLatin1Char('\n') + rule + message_ +
                                            QLatin1Char('\n') + rule + buttons + QLatin1Char('\n') + rule);
    });
    event->accept();
  }

  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    if (centre_on_ != nullptr && !event->spontaneous()) {
      const QRect monitor = centre_on_->geometry();
      const QPoint centre(monitor.left() + monitor.width() / 2, monitor.top() + monitor.height() / 2);
      // move() places the frame; its size is the window's own until the window manager has
      // framed it.
      const QSize outer = frameGeometry().size();
      move(centre - QPoint(outer.width() / 2, outer.height() / 2));
    }
  }

 private:
  QPointer<QScreen> centre_on_;
  QString message_;
};

// Shows a failure box and waits until it is dismissed (OK, Enter, Escape or its close box).
// While it is up, no other window of the program takes a click or a key. Afterwards the
// window that was active before is activated again, which gives the focus back to the
// control that had it; that also happens when the box could not be shown.
void RunFailureBox(QMessageBox::Icon icon, const QString& caption, const QString& text,
                   bool owned) {
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  QPointer<QWidget> active = QApplication::activeWindow();
  // The box of the previous failure, hidden, may still count as active until the window system
  // has moved the activation back to its owner: the owner is meant.
  if (active != nullptr && !active->isVisible() && dynamic_cast<FailureBox*>(active.data()) != nullptr)
    active = active->parentWidget() != nullptr ? active->parentWidget()->window() : nullptr;
  QWidget* owner = nullptr;
  QScreen* screen = nullptr;
  if (owned) {
    owner = active;
    if (owner == nullptr && Application != nullptr && Application->MainForm() != nullptr) {
      QWidget* main_window = Application->MainForm()->Widget()->window();
      if (main_window->isVisible()) owner = main_window;
    }
    screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
  }
  try {
    // The error box of the main window is made once and shown again for every failure: each
    // new box would add its own entries to the style's pixmap cache (its palette is new),
    // about 2 kB a box under X11 until the cache is full. Its native window, though, is made
    // anew each time (ReleaseWindow): Qt 6.4 keeps about 90 bytes for every activation of a
    // window for as long as the window lives.
    static QPointer<FailureBox> kept;
    const bool nested = kept != nullptr && kept->isVisible();  // a failure while the box is up
    if (owned && owner != nullptr && !nested) {
      if (kept != nullptr && kept->parentWidget() == owner) {
        kept->Show(icon, caption, text, screen);
      } else {
        delete kept.data();
        kept = new FailureBox(icon, caption, text, owner, screen);
      }
      kept->exec();
      if (kept != nullptr) kept->ReleaseWindow();  // null when its owner went away meanwhile
    } else {
      const QPointer<FailureBox> box = new FailureBox(icon, caption, text, owner, screen);
      box->exec();
      delete box.data();  // null when its owner went away meanwhile
    }
  } catch (...) {
    std::fputs("vuzurivov: the failure box could not be shown\n", stderr);
  }
  if (active != nullptr && active->isVisible()) active->activateWindow();
}

}  // namespace

// SIGTERM and SIGHUP, the ways the user's session ends a program on Linux, become an event
// of the loop through a pipe: the handler only writes a byte, the loop reads it.
class SessionEndWatcher {
 public:
  SessionEndWatcher() {
    if (pipe2(g_session_end_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
      g_session_end_pipe[0] = g_session_end_pipe[1] = -1;
      return;
    }
    struct sigaction action = {};
    action.sa_handler = OnSessionEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    installed_ = sigaction(SIGTERM, &action, &old_term_) == 0 &&
                 sigaction(SIGHUP, &action, &old_hup_) == 0;
  }

  ~SessionEndWatcher() {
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

  // Calls `on_end` from the event loop after each signal. Needs the Qt application.
  void Listen(std::function<void()> on_end) {
    if (!installed_) return;
    notifier_ = new QSocketNotifier(g_session_end_pipe[0], QSocketNotifier::Read);
    QObject::connect(notifier_, &QSocketNotifier::activated, [on_end = std::move(on_end)] {
      char bytes[64];
      while (read(g_session_end_pipe[0], bytes, sizeof bytes) > 0) {
      }
      on_end();
    });
  }

 private:
  bool installed_ = false;
  struct sigaction old_term_ = {};
  struct sigaction old_hup_ = {};
  QSocketNotifier* notifier_ = nullptr;
};

TApplication::TApplication(int& argc, char** argv)
    : TComponent(nullptr),
      session_end_(std::make_unique<SessionEndWatcher>()),
      qt_(OpenDisplay(argc, argv)) {
  // The main form ends the program when it is closed (TForm::CloseRequested), not the last
  // window that happens to close.
  QApplication::setQuitOnLastWindowClosed(false);
  const std::string program_file = ProgramFilePath();
  title_ = ApplicationTitle(!program_file.empty() ? program_file
                                                  : std::string(argc > 0 && argv[0] ? argv[0] : ""))
               .toStdString();
  // The class of WM_CLASS; the display name stays unset, since Qt would append it to the
  // caption of every window.
  // An empty title leaves it empty, so that an error box, captioned with the title, has no
  // caption rather than the program file's name.
  if (!title_.empty()) {
    QCoreApplication::setApplicationName(FromUtf8(title_));
  } else {
    ClearApplicationName(argv);
  }
  QApplication::setWindowIcon(LoadMainIcon());
  if (SessionDesktop() == Desktop::Gnome) {
    // GNOME's store is read through GIO, whose loading costs more than the rest of the start
    // together; no number is converted before the first input, so it waits for the first frame.
    RunAfterFirstFrame([this] { separator_watcher_ = std::make_unique<DecimalSeparatorWatcher>(); },
                       std::chrono::milliseconds(250));
  } else {
    separator_watcher_ = std::make_unique<DecimalSeparatorWatcher>();
  }
  caret_blink_ = std::make_unique<CaretBlinkTimeout>();
  session_end_->Listen([this] {
    terminated_ = true;
    QCoreApplication::exit(0);
  });
#if QT_CONFIG(sessionmanager)
  // The X session manager: asked whether the session may end, the program agrees (Qt's
  // default: nothing is cancelled); at the end it sends the quit event, which closes the main
  // window, the normal end. The program keeps no state, so it asks not to be started again
  // with the next session.
  QObject::connect(qt_.get(), &QGuiApplication::saveStateRequest, qt_.get(),
                   [](QSessionManager& manager) { manager.setRestartHint(QSessionManager::RestartNever); });
#endif
  Application = this;
  SetFailureHandler(this);
}

TApplication::~TApplication() {
  DestroyComponents();
  caret_blink_.reset();
  separator_watcher_.reset();
  session_end_.reset();
  if (Application == this) {
    Application = nullptr;
    SetFailureHandler(nullptr);
  }
}

void TApplication::Initialize() {}

void TApplication::SetMainForm(TForm* form) {
  main_form_ = form;
  form->SetCloseEndsLoop([this] { Terminate(); });
  // What the desktop shows for the program when the window is minimised, and in lists that
  // name windows by their icon name.
  form->Widget()->window()->setWindowIconText(FromUtf8(title_));
}

void TApplication::Run() {
  if (!clean_up_registered_) {
    clean_up_registered_ = true;
    AddExitProc([] {
      if (Application != nullptr) Application->CleanUp();
    });
  }
  if (main_form_ == nullptr) return;
  QWidget& window = *main_form_->Widget()->window();
  ApplyStartRequest(window, StartRequest());
  if (StartWindowStateOf(StartRequest()) != StartWindowState::MinimizedWithoutActivation) {
    window.activateWindow();
  }
  if (!terminated_) QApplication::exec();
  terminated_ = true;
}

void TApplication::Terminate() {
  // exit(), not quit(): quit() first asks every window to close, and the main window answers
  // a close by asking for the end of the loop again.
  QMetaObject::invokeMethod(
      qt_.get(),
      [this] {
        terminated_ = true;
        QCoreApplication::exit(0);
      },
      Qt::QueuedConnection);
}

void TApplication::HandleException(std::exception_ptr failure) noexcept {
  if (!failure) return;
  try {
    const FailureDescription description = DescribeFailure(failure);
    if (description.is_abort) return;
    if (OnException) {
      OnException(failure);
      return;
    }
    if (!description.is_exception) {
      ShowLastResortReport(failure);
      return;
    }
    RunFailureBox(QMessageBox::Critical, FromUtf8(title_),
                  FromUtf8(ErrorBoxText(description.message)), true);
  } catch (...) {
    std::fputs("vuzurivov: a failure could not be reported\n", stderr);
  }
}

void TApplication::CleanUp() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isVisible() && widget->windowType() == Qt::Popup) widget->hide();
  }
  DestroyComponents();
}

void TApplication::Notification(TComponent* component, TOperation operation) {
  if (operation == TOperation::opRemove && component == main_form_) main_form_ = nullptr;
}

void StartProgram(int& argc, char** argv, const std::function<void()>& program_block) {
  g_start_request = TakeStartRequest(argc, argv);
  switch (TerminalRequestOf(argc, argv)) {
    case TerminalRequest::Help:
      std::fputs(UsageText().c_str(), stdout);
      Halt(0);
    case TerminalRequest::Version:
      std::fputs(VersionText().c_str(), stdout);
      Halt(0);
    case TerminalRequest::None:
      break;
  }
  ReadLocaleSettings();  // the environment's; the desktop's regional format follows with the watcher
  try {
    new TApplication(argc, argv);  // reached through Application; the halt destroys it
    if (!DisplayCanBePainted()) Halt(1);
    program_block();
  } catch (...) {
    ShowLastResortReport(std::current_exception());
    Halt(1);
  }
  Halt(0);
}

int StartRequest() { return g_start_request; }

void RunAfterFirstFrame(std::function<void()> work, std::chrono::milliseconds deadline) {
  new AfterFirstFrame(std::move(work), deadline);  // owned by the application, deletes itself
}

void ShowLastResortReport(const std::exception_ptr& failure) noexcept {
  std::string text;
  try {
    text = LastResortReportOf(failure);
  } catch (...) {
    text = "Exception in module vuzurivov.";
  }
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
    std::fprintf(stderr, "Application Error: %s\n", text.c_str());
    return;
  }
  try {
    RunFailureBox(QMessageBox::Critical, QStringLiteral("Application Error"), FromUtf8(text), false);
  } catch (...) {
    std::fprintf(stderr, "Application Error: %s\n", text.c_str());
  }
}

void AddExitProc(std::function<void()> procedure) {
  ExitProcedures().push_back(std::move(procedure));
}

void Halt(int exit_code) {
  // Newest first; a procedure that halts again carries on with the rest.
  auto& procedures = ExitProcedures();
  while (!procedures.empty()) {
    const std::function<void()> procedure = std::move(procedures.back());
    procedures.pop_back();
    try {
      procedure();
    } catch (...) {
      std::fputs("vuzurivov: an exit procedure failed\n", stderr);
    }
  }
  delete Application;
  std::fflush(stdout);
  std::fflush(stderr);
  std::exit(exit_code);
}
