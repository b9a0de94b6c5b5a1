#include "Graphics.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <set>

#include <QFontInfo>
#include <QFontMetrics>

QColor ColorToQColor(TColor color, const QPalette& palette) {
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

std::string SubstituteFamily(const std::string& name) {
  if (name == "MS Sans Serif") return "DejaVu Sans";
  return name;
}

QFont ToQFont(const TFont& font) {
  QFont result(QString::fromStdString(SubstituteFamily(font.Name)));
  result.setStyleHint(QFont::SansSerif);
  result.setPixelSize(std::abs(font.Height));
  result.setBold((font.Style & fsBold) != 0);
  // A family that is not installed silently resolves to another one; say so once.
  static std::set<std::string> checked;
  if (checked.insert(SubstituteFamily(font.Name)).second) {
    const QString resolved = QFontInfo(result).family();
    if (resolved != result.family())
      std::fprintf(stderr, "vuzurivov: font \"%s\" is not installed, \"%s\" is used instead\n",
                   qPrintable(result.family()), qPrintable(resolved));
  }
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
  const std::int64_t magnitude = (std::llabs(product) * 2 + std::llabs(c)) / (std::llabs(c) * 2);
  return static_cast<int>(((product < 0) != (c < 0)) ? -magnitude : magnitude);
}
