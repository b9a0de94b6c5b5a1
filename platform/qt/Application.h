// The application object: one per process, reached through the global `Application`.
//
// It owns the Qt application and the forms. The program block drives it:
//
//   Application->Initialize();
//   Application->CreateForm(Form1);
//   Application->Run();
//   Halt(0);
//
// Failures that leave an event handler come to HandleException (through Dispatch); the
// event loop then goes on.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>

#include "Classes.h"
#include "Forms.h"

class QApplication;

class TApplication : public TComponent {
 public:
  // Creates the Qt application; `argc` must outlive the application object.
  TApplication(int& argc, char** argv);
  ~TApplication() override;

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
    if (main_form_ == nullptr) main_form_ = ref;
  }

  TForm* MainForm() const { return main_form_; }

  // Shows the main form and runs the event loop; returns when the loop ends.
  void Run();
  // Ends the event loop once the events queued before have been handled.
  void Terminate();

  // What to do with a failure that left an event handler. EAbort is silent; with OnException
  // set, it gets every other failure; otherwise the failure is written to stderr. The loop
  // goes on.
  void HandleException(std::exception_ptr failure) noexcept;
  std::function<void(std::exception_ptr)> OnException;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  std::unique_ptr<QApplication> qt_;
  TForm* main_form_ = nullptr;
};

extern TApplication* Application;

// Ends the process at once with `exit_code`: destroys the forms the application object owns
// (their windows disappear) and the application object, then exits. Never returns; no close
// query runs and nothing is asked.
[[noreturn]] void Halt(int exit_code);
