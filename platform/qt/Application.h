// The application object: one per process, reached through the global `Application`. It
// owns the forms, runs the event loop and reports the failures that leave event handlers.
// StartProgram (StartProgram.h) creates it; the halt (Halt.h) destroys it.
//
// Failures that leave an event handler come to HandleException (through Dispatch): the error
// box shows them, and the event loop goes on.
//
// What the desktop shows of the program on X11: the main window's title bar and window list
// entry carry its caption ("Vuzurivov", _NET_WM_NAME) and the icon MAINICON (_NET_WM_ICON);
// its icon name (_NET_WM_ICON_NAME, shown for it when minimised) is the title; WM_CLASS is
// (the program file's name, the title), or the file's name twice when the title is empty.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <type_traits>

#include "Classes.h"
#include "Dispatch.h"
#include "Forms.h"
#include "StartRequest.h"

class QApplication;
class CaretBlinkTimeout;
class DecimalSeparatorWatcher;
class SessionEndWatcher;

class TApplication : public TComponent, public TFailureHandler {
 public:
  // Creates the Qt application with the title derived from the program file's name and the
  // icon MAINICON. `argc` must outlive the application object. Without a display, says so in
  // one line and ends the process with exit code 1 (OpenDisplay). `start_request` is the show
  // command the program was started with (--show-command=N, see TakeStartRequest).
  TApplication(int& argc, char** argv, int start_request = kShowDefault);
  ~TApplication() override;

  // The title: the program file's name up to its first ".", lower case after the first
  // character ("CALC.EXE" -> "Calc"). Set once; the caption of every error box.
  const std::string& Title() const { return title_; }

  // The start-up step that needs the application object; nothing is done here yet.
  void Initialize();

  // Creates a form of class T owned by the application object. `ref` refers to the instance
  // before its construction runs, so the layout's handlers may already use it; when the
  // construction fails, `ref` is reset to null and the failure goes on. The first form
  // created becomes the main form.
  template <class T>
  void CreateForm(T*& ref) {
    static_assert(std::is_base_of_v<TForm, T>, "CreateForm makes forms");
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    void* storage = ::operator new(sizeof(T));
    ref = static_cast<T*>(storage);
    try {
      ref = ::new (storage) T(this);
    } catch (...) {
      ref = nullptr;
      ::operator delete(storage);  // not the sized form: clang before 19 leaves it off
      throw;
    }
    if (main_form_ == nullptr) SetMainForm(ref);
  }

  TForm* MainForm() const { return main_form_; }

  // The run step: shows the main form as the start request asks, and runs the event loop
  // until the terminate request is set. Returns at once when there is no main form.
  void Run();
  // Ends the event loop once the events queued before have been handled.
  void Terminate();

  // The failure report for a failure that left an event handler. The mouse is released; an
  // EAbort shows nothing; with OnException set, it gets every other failure; otherwise a
  // failure of the platform's classes shows the error box and any other the last-resort
  // report. Either box is modal for the whole program; afterwards the window that was active
  // is active again. The loop goes on.
  void HandleException(std::exception_ptr failure) noexcept override;
  std::function<void(std::exception_ptr)> OnException;

  // The halt's first step: hides the open pop-ups and destroys the forms.
  void CloseForms();

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void SetMainForm(TForm* form);

  std::unique_ptr<SessionEndWatcher> session_end_;  // before Qt: catches SIGTERM from the start
  std::unique_ptr<QApplication> qt_;
  std::unique_ptr<DecimalSeparatorWatcher> separator_watcher_;
  std::unique_ptr<CaretBlinkTimeout> caret_blink_;
  std::string title_;
  TForm* main_form_ = nullptr;
  int start_request_;
  // The terminate request: set when the event loop ends (the main window was closed) or the
  // user's session ends (SIGTERM, SIGHUP, the session manager).
  bool terminated_ = false;
};

extern TApplication* Application;
