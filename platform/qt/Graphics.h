// Colours, fonts and pointer shapes of the layer, and their Qt counterparts.
//
// A colour is either a fixed colour, 0x00BBGGRR, or a role colour of the desktop (high bit
// set), looked up in the Qt palette whenever something is painted:
//
//   clBtnFace    -> QPalette::Window     (window and dialog background; Qt draws the group
//                                         box, radio buttons and labels of a window on it)
//   clMenu       -> QPalette::Base       (Qt's Fusion style paints menu panels from Base)
//   clWindow     -> QPalette::Base       (background of entry fields)
//   clWindowText -> QPalette::WindowText (text drawn on the window background)
//
// Fonts are given as the character height in pixels (negative, without internal leading):
// -11 is 8 points at 96 pixels per inch. "MS Sans Serif" is not available on Linux; DejaVu
// Sans Condensed at the same pixel sizes (11, 16, 24) takes its place: text heights of 13, 19
// and 28 pixels, and widths close to the bitmap font's (the title line 395 pixels against
// 386). Where it is not installed, DejaVu Sans (same heights, wider) stands in, with a
// warning on stderr.
#pragma once

#include <cstdint>
#include <string>

#include <QColor>
#include <QFont>
#include <QPalette>

using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clSkyBlue = 0xF0CAA6;

inline constexpr TColor clMenu = 0x80000004;
inline constexpr TColor clWindow = 0x80000005;
inline constexpr TColor clWindowText = 0x80000008;
inline constexpr TColor clBtnFace = 0x8000000F;

// The colour as painted, with role colours taken from `palette` (active colour group).
QColor ColorToQColor(TColor color, const QPalette& palette);

using TFontStyles = unsigned;
inline constexpr TFontStyles fsBold = 1;

struct TFont {
  std::string Name = "MS Sans Serif";
  int Height = -11;  // negative: character height in pixels
  TFontStyles Style = 0;
  TColor Color = clWindowText;
  bool operator==(const TFont&) const = default;
};

// The Qt font that draws `font`: the family after substitution, the pixel size -Height.
QFont ToQFont(const TFont& font);
// The family that stands in for `name` on this system: for "MS Sans Serif" "DejaVu Sans
// Condensed", else "DejaVu Sans", checked with QFontInfo; a warning goes to stderr once when
// the first choice is not installed.
std::string SubstituteFamily(const std::string& name);
// The text height of `font`: ascent plus descent of its Qt font, in pixels.
int TextHeight(const TFont& font);

enum class TCursor { crDefault, crArrow, crIBeam };

Qt::CursorShape ToQtCursor(TCursor cursor);

// a * b / c rounded to the nearest integer, halves away from zero (c != 0).
int MulDiv(int a, int b, int c);

// The screen's logical pixels per inch, rounded; 96 without a screen.
int ScreenPixelsPerInch();
