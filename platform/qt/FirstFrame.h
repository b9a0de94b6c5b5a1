// The first-frame hook: work put off until the program's first frame is on the screen.
#pragma once

#include <chrono>
#include <functional>

// Runs `work` once (through Dispatch), as soon as the program's first frame is on the screen:
// in the event loop right after the first widget has been painted and its window flushed;
// at once when input (a key, a mouse button, the wheel, a touch) arrives before that, ahead of
// the input, so that no input is handled before `work`; at the latest `deadline` after the
// event loop has begun (a window started minimised paints nothing). Needs a QApplication;
// nothing is run when it is destroyed first.
void RunAfterFirstFrame(std::function<void()> work, std::chrono::milliseconds deadline);
