/*
 * Shuts down in a fixed order: the forms, then the registered exit procedures, then the
 * application object, which is therefore still there while the procedures run.
 */
#include "Halt.h"

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "Application.h"

namespace {

std::vector<std::function<void()>>& ExitProcedures() {
  static std::vector<std::function<void()>> procedures;
  return procedures;
}

}  // namespace

void AddExitProc(std::function<void()> procedure) {
  ExitProcedures().push_back(std::move(procedure));
}

void Halt(int exit_code) {
  if (Application != nullptr) Application->CloseForms();
  // Newest first; a procedure that halts again carries on with the rest.
  auto& procedures = ExitProcedures();
  while (!procedures.empty()) {
    // Taken off the list before it runs, so a nested Halt finds only the remaining procedures and
    // cannot run this one twice.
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
