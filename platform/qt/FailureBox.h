// The failure box: a message box with the critical icon and one OK button, modal for the
// whole program, centred on a screen. The error box of a handler's failure and the last-resort
// report are both shown in it.
#pragma once

#include <QString>

class QWidget;

// Shows a failure box and waits until it is dismissed (OK, Enter, Escape or its close box).
// While it is up, no other window of the program takes a click or a key. An `owned` box
// belongs to the active window (else to `main_window` while that is visible) and is centred
// on its screen, or on the primary screen when it has no owner; a box not owned has neither
// owner nor screen to centre on. Afterwards the window that was active before is activated
// again, which gives the focus back to the control that had it; that also happens when the
// box could not be shown. The mouse is released first. A screen of no size (a display left
// without monitors) gives the box the size its contents ask for, centred on its owner. While
// a box is up, a further failure shows no second box (its loop would run inside the first
// one's): its caption and text go to standard error in one line.
void RunFailureBox(const QString& caption, const QString& text, bool owned,
                   QWidget* main_window = nullptr);
