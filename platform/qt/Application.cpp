#include "Application.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <QApplication>
#include <QMetaObject>

TApplication* Application = nullptr;

TApplication::TApplication(int& argc, char** argv)
    : TComponent(nullptr), qt_(std::make_unique<QApplication>(argc, argv)) {
  // The main form ends the program when it is closed (TForm::CloseRequested), not the last
  // window that happens to close.
  QApplication::setQuitOnLastWindowClosed(false);
  Application = this;
}

TApplication::~TApplication() {
  DestroyComponents();
  if (Application == this) Application = nullptr;
}

void TApplication::Initialize() {}

void TApplication::Run() {
  if (main_form_ != nullptr) main_form_->Show();
  QApplication::exec();
}

void TApplication::Terminate() {
  // exit(), not quit(): quit() first asks every window to close, and the main window answers
  // a close by asking for the end of the loop again.
  QMetaObject::invokeMethod(qt_.get(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void TApplication::HandleException(std::exception_ptr failure) noexcept {
  try {
    try {
      std::rethrow_exception(failure);
    } catch (const EAbort&) {
      return;
    } catch (...) {
      if (OnException) {
        OnException(std::current_exception());
        return;
      }
      throw;
    }
  } catch (const Exception& exception) {
    std::fprintf(stderr, "%s: %s\n", exception.ClassName(), exception.Message().c_str());
  } catch (const std::exception& exception) {
    std::fprintf(stderr, "failure: %s\n", exception.what());
  } catch (...) {
    std::fputs("failure of an unknown kind\n", stderr);
  }
}

void TApplication::Notification(TComponent* component, TOperation operation) {
  if (operation == TOperation::opRemove && component == main_form_) main_form_ = nullptr;
}

void Halt(int exit_code) {
  if (Application != nullptr) {
    Application->DestroyComponents();
    delete Application;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  std::exit(exit_code);
}
