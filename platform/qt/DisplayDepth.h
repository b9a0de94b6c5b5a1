// The colours of the X display: the toolkit paints only on displays of 16 bits and more; on an
// 8-bit one (PseudoColor and the like) every paint fails and the line edit's caret crashes.
#pragma once

// True unless the program runs on an X display whose default visual the toolkit cannot paint
// on; then one line on standard error says so. Needs the Qt application; true on any other
// platform (offscreen, Wayland).
bool DisplayCanBePainted();
