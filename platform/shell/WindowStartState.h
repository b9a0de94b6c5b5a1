// The start request applied to the main window: the toolkit's side of StartRequest.h.
#pragma once

class QWidget;

// Shows `window` as the show command asks (see TakeStartRequest in StartRequest.h): 3 maximised,
// 7 minimised without activating it (restoring it shows it in the normal state), anything
// else normally.
void ApplyStartRequest(QWidget& window, int show_command);
