// The application object: one per process, reached through the global `Application`.
//
// The program's entry hands its program block to StartProgram, which starts the platform
// (the start request, the terminal's --help and --version, the number settings, the
// application object, in that order) and runs the block:
//
//   int main(int argc, char** argv) {
//     return StartProgram(argc, argv, [] {
//       Application->Initialize();
//       Application->CreateForm(Form1);
//       Application->Run();
//       Halt(0);
//     });
//   }
//
// Failures that leave an event handler come to HandleException (through Dispatch): the error
// box shows them, and the event loop goes on. A failure that escapes the program block
// itself gets the last-resort report and ends the process with exit code 1.
//
// What the desktop shows of the program on X11: the main window's title bar and window list
// entry carry its caption ("Vuzurivov", _NET_WM_NAME) and the icon MAINICON (_NET_WM_ICON);
// its icon name (_NET_WM_ICON_NAME, shown for it when minimised) is the title; WM_CLASS is
// (the program file's name, the title), or the file's name twice when the title is empty.
#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <type_traits>

#include "Classes.h"
#include "Dispatch.h"
#include "Forms.h"

class QApplication;
class CaretBlinkTimeout;
class DecimalSeparatorWatcher;
class SessionEndWatcher;

class TApplication : public TComponent, public TFailureHandler {
 public:
  // Creates the Qt application with the title derived from the program file's name and the
  // icon MAINICON. `argc` must outlive the application object. Without a display, says so in
  // one line and ends the process with exit code 1 (OpenDisplay).
  TApplication(int& argc, char** argv);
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
      ::operator delete(storage, sizeof(T));
      throw;
    }
    if (main_form_ == nullptr) SetMainForm(ref);
  }

  TForm* MainForm() const { return main_form_; }

  // The run step: registers the application's clean-up as an exit procedure, shows the main
  // form as the start request asks (StartRequest()), and runs the event loop until the
  // terminate request is set. Returns at once when there is no main form.
  void Run();
  // Ends the event loop once the events queued before have been handled.
  void Terminate();
  // The terminate request: set when the event loop ends (the main window was closed) or the
  // user's session ends (SIGTERM, SIGHUP, the session manager).
  bool Terminated() const { return terminated_; }

  // The failure report for a failure that left an event handler. The mouse is released; an
  // EAbort shows nothing; with OnException set, it gets every other failure; otherwise a
  // failure of the platform's classes shows the error box and any other the last-resort
  // report. Either box is modal for the whole program; afterwards the window that was active
  // is active again. The loop goes on.
  void HandleException(std::exception_ptr failure) noexcept override;
  std::function<void(std::exception_ptr)> OnException;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void SetMainForm(TForm* form);
  void ShowFailureBox(int kind, const std::string& caption, const std::string& text);
  void CleanUp();

  std::unique_ptr<SessionEndWatcher> session_end_;  // before Qt: catches SIGTERM from the start
  std::unique_ptr<QApplication> qt_;
  std::unique_ptr<DecimalSeparatorWatcher> separator_watcher_;
  std::unique_ptr<CaretBlinkTimeout> caret_blink_;
  std::string title_;
  TForm* main_form_ = nullptr;
  bool terminated_ = false;
  bool clean_up_registered_ = false;
};

extern TApplication* Application;

// Starts the platform and runs the program block. In this order: the start request is taken
// out of the command line (before Qt sees its own options); --help (-h) or --version prints
// the usage or the version on standard output and ends the process with exit code 0, before
// anything of the toolkit starts; the number settings are read, and the application object is
// created; then `program_block` runs. A failure that escapes
// it gets the last-resort report and the halt with exit code 1. When the block returns, the
// halt with exit code 0. Never returns.
[[noreturn]] void StartProgram(int& argc, char** argv, const std::function<void()>& program_block);

// The show command the program was started with (--show-command=N; 10 when none), as
// StartProgram took it out of the command line.
int StartRequest();

// The last-resort report of `failure`: a box without owner, caption "Application Error",
// the critical icon, one OK button, modal for the whole program, with the text
// LastResortReportOf(failure). Without a Qt application the text goes to stderr.
void ShowLastResortReport(const std::exception_ptr& failure) noexcept;

// Runs `work` once (through Dispatch), as soon as the program's first frame is on the screen:
// in the event loop right after the first widget has been painted and its window flushed;
// at once when input (a key, a mouse button, the wheel, a touch) arrives before that, ahead of
// the input, so that no input is handled before `work`; at the latest `deadline` after the
// event loop has begun (a window started minimised paints nothing). Needs a QApplication;
// nothing is run when it is destroyed first.
void RunAfterFirstFrame(std::function<void()> work, std::chrono::milliseconds deadline);

// Adds a procedure that the halt runs; the newest runs first.
void AddExitProc(std::function<void()> procedure);

// Ends the process at once with `exit_code`: runs the exit procedures, newest first (the
// application's clean-up destroys the forms, so their windows disappear), destroys the
// application object, then exits. Never returns; no close query runs and nothing is asked.
[[noreturn]] void Halt(int exit_code);
