// The icon MAINICON: decoded from the program's resources, with the desktop's fallbacks.
#pragma once

#include <QByteArrayView>
#include <QIcon>
#include <QImage>
#include <QString>

#include <optional>

// Where the program's resources hold MAINICON (app/icon/MAINICON.qrc).
inline constexpr const char* kMainIconResource = ":/icons/MAINICON";

// The image of an icon file that holds one 16-colour image (4 bits a pixel, uncompressed,
// with its 1-bit transparency mask), as ARGB32: palette colours opaque, masked pixels 0.
// Nothing for any other file (another depth, several images, PNG inside, cut short):
//   MAINICON.ico (766 bytes, 32x32) -> a 32x32 image; its first 765 bytes -> nothing
std::optional<QImage> DecodeSixteenColourIcon(QByteArrayView data);

// MAINICON loaded at the desktop's large-icon size (QStyle::PM_LargeIconSize; the 32x32 image
// is scaled, nearest neighbour, when that size differs). When it cannot be loaded: the
// desktop theme's default application icon ("application-x-executable"), and when the theme
// has none, the null icon, with which the window manager shows its own default.
// Needs a QApplication.
QIcon LoadMainIcon(const QString& resource = QString::fromLatin1(kMainIconResource));
