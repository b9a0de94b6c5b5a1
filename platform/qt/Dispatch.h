// The one dispatch through which every piece of the program's code that Qt calls (clicks,
// keys, focus changes, painting) runs: whatever it throws is caught and handed to the
// failure handler, so that no exception ever travels through Qt's event loop.
//
//   Dispatch([&] { button->Click(); });   // a failure of the click shows the error box
//
// The application object installs itself as the failure handler while it lives; without one,
// a failure is written to stderr.
#pragma once

#include <exception>
#include <functional>

class TFailureHandler {
 public:
  // Reports `failure`; must not throw.
  virtual void HandleException(std::exception_ptr failure) noexcept = 0;

 protected:
  ~TFailureHandler() = default;
};

// Makes `handler` (null: none) the receiver of every failure that leaves a dispatched piece.
void SetFailureHandler(TFailureHandler* handler) noexcept;

// Runs `work`; whatever it throws goes to the failure handler (to stderr when there is none),
// and Dispatch returns normally.
void Dispatch(const std::function<void()>& work) noexcept;
