// A guard in front of the toolkit's AT-SPI bridge, on the accessibility bus: the text questions
// of screen readers that the bridge answers badly are answered here, every other message goes
// on to the bridge as it came.
//
// - GetRangeExtents: the bridge joins the rectangles of every offset from the start to the end
//   it is sent, one at a time, so that (0, 2^31-1) never returns and (0, -1) over millions of
//   characters holds the window for seconds. Only offsets inside the text (for the entry, inside
//   the stretch it has laid out; the others have no rectangle) are looked at here, to the same
//   answer.
// - GetCharacterAtOffset with a negative offset: the bridge hands the offset on, and the
//   toolkit's -2 (the caret, of other platforms' readers) answers the character at the caret;
//   AT-SPI has no such offset, and there is no character there.
// - GetStringAtOffset, which the bridge does not know (every call failed): answered from the
//   text interface's segments, as its GetTextAtOffset answers.
// - PasteText: the bridge asks the toolkit for the clipboard's text, which another program on
//   X11 may offer in a size the toolkit's transfer cannot take (X11Selection.h); refused here
//   (answered false) where the entry's own paste is.
// And the bridge's connection takes in a message of any size the bus carries (a text of 10^8
// characters set by a screen reader), where libdbus stopped reading it for good.
#pragma once

// Puts the guard in front of the bridge whenever the bridge comes to serve the accessibility
// bus (at once, if it does already); nothing where there is no such bridge. The first time only.
void InstallAtSpiGuard();
