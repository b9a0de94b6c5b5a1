#include "Application.h"

#include <cstdio>
#include <utility>

#include <QApplication>
#include <QMetaObject>
#include <QSessionManager>
#include <QWidget>

#include "Accessible.h"
#include "CaretBlink.h"
#include "DesktopSettings.h"
#include "FailureBox.h"
#include "FailureReport.h"
#include "FirstFrame.h"
#include "LastResortReport.h"
#include "MainIcon.h"
#include "Display.h"
#include "NumberFormat.h"
#include "ProgramFile.h"
#include "SessionEnd.h"
#include "StartRequest.h"
#include "SysUtils.h"
#include "Title.h"
#include "WindowStartState.h"

TApplication* Application = nullptr;

namespace {

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The offscreen platform warns "This plugin does not support propagateSizeHints()" each time a
// window's size limits are set, once for every error box: a message that says nothing of the
// program. That one message is dropped; every other goes on to the handler before.
QtMessageHandler g_earlier_message_handler = nullptr;

void DropSizeHintsWarning(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtWarningMsg &&
      text == QLatin1String("This plugin does not support propagateSizeHints()"))
    return;
  if (g_earlier_message_handler != nullptr) g_earlier_message_handler(type, context, text);
}

}  // namespace

TApplication::TApplication(int& argc, char** argv, int start_request)
    : TComponent(nullptr),
      session_end_(std::make_unique<SessionEndWatcher>()),
      qt_(OpenDisplay(argc, argv)),
      start_request_(start_request) {
  if (QGuiApplication::platformName() == QLatin1String("offscreen"))
    g_earlier_message_handler = qInstallMessageHandler(DropSizeHintsWarning);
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
  QObject::connect(
      qt_.get(), &QGuiApplication::saveStateRequest, qt_.get(),
      [](QSessionManager& manager) { manager.setRestartHint(QSessionManager::RestartNever); });
#endif
  // Every widget of the layer is made after this: screen readers get their interfaces from it.
  InstallAccessibility();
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
  if (main_form_ == nullptr) return;
  QWidget& window = *main_form_->Widget()->window();
  ApplyStartRequest(window, start_request_);
  if (StartWindowStateOf(start_request_) != StartWindowState::MinimizedWithoutActivation) {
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
    RunFailureBox(FromUtf8(title_), FromUtf8(ErrorBoxText(description.message)), true,
                  main_form_ != nullptr ? main_form_->Widget()->window() : nullptr);
  } catch (...) {
    std::fputs("vuzurivov: a failure could not be reported\n", stderr);
  }
}

void TApplication::CloseForms() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isVisible() && widget->windowType() == Qt::Popup) widget->hide();
  }
  DestroyComponents();
}

void TApplication::Notification(TComponent* component, TOperation operation) {
  if (operation == TOperation::opRemove && component == main_form_) main_form_ = nullptr;
}
