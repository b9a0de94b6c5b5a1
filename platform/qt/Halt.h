// The halt: the end of the process from anywhere in the program (the program block's end,
// "Выход", a failed start).
#pragma once

#include <functional>

// Adds a procedure that the halt runs once the forms are gone; the newest runs first.
void AddExitProc(std::function<void()> procedure);

// Ends the process at once with `exit_code`: destroys the forms of the application object
// (their windows disappear), runs the exit procedures, newest first, destroys the application
// object, then exits. Never returns; no close query runs and nothing is asked.
[[noreturn]] void Halt(int exit_code);
