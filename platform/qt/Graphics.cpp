/*
 * Converts the layer's colours, fonts, cursors and scaled sizes into values Qt can use. A font
 * goes from ToQFont through SubstituteFamily, which asks Qt whether a family is installed and
 * remembers the answer per name. TextHeight measures that same converted font.
 */
#include "Graphics.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <map>
#include <vector>

#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QFontMetrics>

QColor ColorToQColor(TColor color, const QPalette& palette) {
  // Red sits in the lowest byte, so clSkyBlue, 0xF0CAA6, gives red 0xA6, green 0xCA and blue 0xF0.
  if ((color & 0x80000000u) == 0)
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
  switch (color) {
    case clBtnFace:
      return palette.color(QPalette::Active, QPalette::Window);
    case clMenu:
    case clWindow:
      return palette.color(QPalette::Active, QPalette::Base);
    case clWindowText:
      return palette.color(QPalette::Active, QPalette::WindowText);
    default:
      return palette.color(QPalette::Active, QPalette::Window);
  }
}

namespace {

// The family `font` resolves to on this system.
QString ResolvedFamily(const QString& family) {
  QFont font(family);
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  // QFontInfo describes the font actually matched; SubstituteFamily takes a name that differs from
  // the requested one to mean the family is missing.
  return QFontInfo(font).family();
}

}  // namespace

std::string SubstituteFamily(const std::string& name) {
  // Looked up once per name: the families installed do not change while the program runs.
  static std::map<std::string, std::string> resolved;
  const auto found = resolved.find(name);
  if (found != resolved.end()) return found->second;

  // DejaVu Sans Condensed has the heights of the bitmap font at 11, 16 and 24 pixels and
  // widths close to it; DejaVu Sans has the same heights and wider text.
  std::vector<std::string> candidates{name};
  if (name == "MS Sans Serif") candidates = {"DejaVu Sans Condensed", "DejaVu Sans"};
  std::string family;
  for (const std::string& candidate : candidates) {
    if (ResolvedFamily(QString::fromStdString(candidate)) == QString::fromStdString(candidate)) {
      family = candidate;
      break;
    }
  }
  // With neither candidate installed the last one is returned all the same. Any name other than
  // "MS Sans Serif" is its own only candidate, so it comes back unchanged and without a warning.
  if (family.empty()) family = candidates.back();
  if (family != candidates.front()) {
    std::fprintf(stderr, "vuzurivov: font \"%s\" is not installed, \"%s\" is used instead\n",
                 candidates.front().c_str(),
                 qPrintable(ResolvedFamily(QString::fromStdString(family))));
  }
  resolved.emplace(name, family);
  return family;
}

QFont ToQFont(const TFont& font) {
  QFont result(QString::fromStdString(SubstituteFamily(font.Name)));
  result.setStyleHint(QFont::SansSerif);
  result.setPixelSize(std::abs(font.Height));
  result.setBold((font.Style & fsBold) != 0);
  return result;
}

int TextHeight(const TFont& font) { return QFontMetrics(ToQFont(font)).height(); }

Qt::CursorShape ToQtCursor(TCursor cursor) {
  switch (cursor) {
    case TCursor::crIBeam:
      return Qt::IBeamCursor;
    case TCursor::crDefault:
    case TCursor::crArrow:
      break;
  }
  return Qt::ArrowCursor;
}

int MulDiv(int a, int b, int c) {
  const std::int64_t product = static_cast<std::int64_t>(a) * b;
  // Adding half the divisor before dividing rounds halves up in magnitude; both sides are doubled
  // so that an odd c loses nothing. MulDiv(2, 120, 96) is (480 + 96) / 192 = 3, for 2.5.
  const std::int64_t magnitude = (std::llabs(product) * 2 + std::llabs(c)) / (std::llabs(c) * 2);
  return static_cast<int>(((product < 0) != (c < 0)) ? -magnitude : magnitude);
}

int ScreenPixelsPerInch() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // At 96 the sizes RadioStyle scales stay 13 and 2 pixels.
  return screen != nullptr ? qRound(screen->logicalDotsPerInchY()) : 96;
}
