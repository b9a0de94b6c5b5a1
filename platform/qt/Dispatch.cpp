/*
 * Catches whatever a piece of work throws and passes it to one process-wide handler pointer, which
 * is not owned and is read only on a failure.
 */
#include "Dispatch.h"

#include <cstdio>

namespace {
TFailureHandler* g_failure_handler = nullptr;
}  // namespace

void SetFailureHandler(TFailureHandler* handler) noexcept { g_failure_handler = handler; }

void Dispatch(const std::function<void()>& work) noexcept {
  try {
    work();
  } catch (...) {
    if (g_failure_handler != nullptr) {
      g_failure_handler->HandleException(std::current_exception());
    } else {
      std::fputs("vuzurivov: a failure reached no application object\n", stderr);
    }
  }
}
