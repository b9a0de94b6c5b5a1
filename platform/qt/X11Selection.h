// The text of the clipboard or of the primary selection when another program on X11 offers it,
// asked of that program before the toolkit is.
//
// The toolkit's X11 platform reads an incremental transfer (INCR: the owner announces a size, then
// sends the text in pieces) with signed 32-bit offsets: past 2^31 bytes it writes beyond its
// buffer and the program dies. So before the toolkit is asked, the owner is asked here, on a
// connection of our own, for the same conversion (UTF8_STRING, what the toolkit asks first for
// text): an owner that announces 2^31 - 2^24 bytes or more (16 MiB short of the toolkit's limit,
// see X11Selection.cpp) is refused: nothing is pasted, as when the clipboard holds no text (the
// entry takes at most 2^30 characters anyway), and the toolkit's transfer never starts. Below
// that, and where the owner announces no size, the owner's transfer is read here to its end (and
// thrown away: owners wait for a requestor to finish before they serve the next one), refused if
// it comes to that size, and else the toolkit is asked, exactly as without the check. An owner
// that does not answer within a second, or stalls as long in the middle of its transfer, is
// refused too (the toolkit would wait five seconds for it, with the window frozen), and the whole
// check takes at most three seconds.
//
// On other platforms, and where the clipboard is this program's own, nothing is asked here.
#pragma once

#include <QClipboard>
#include <QString>

// Whether the toolkit may be asked for the text of `mode` (QClipboard::Clipboard or Selection).
bool SelectionTextFetchable(QClipboard::Mode mode);

// QGuiApplication::clipboard()->text(mode), or an empty text and a beep where the owner is
// refused.
QString SelectionText(QClipboard::Mode mode);
