#include <QApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QStyle>

#include <cstdint>

#include "MainIcon.h"

namespace {

std::uint32_t Little(QByteArrayView data, qsizetype at, int bytes) {
  std::uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(data[at + i]);
  return value;
}

constexpr int kColours = 16;

// The icon directory's one entry: its size and the bytes of its image.
struct IconEntry {
  int width;
  int height;
  QByteArrayView image;
};

std::optional<IconEntry> ReadDirectory(QByteArrayView data) {
  // The icon directory: reserved 0, type 1 (icon), one image.
  constexpr qsizetype kDirectory = 6;
  constexpr qsizetype kEntry = 16;
  if (data.size() < kDirectory + kEntry) return std::nullopt;
  if (Little(data, 0, 2) != 0 || Little(data, 2, 2) != 1 || Little(data, 4, 2) != 1)
    return std::nullopt;
  const int width = Little(data, 6, 1) == 0 ? 256 : static_cast<int>(Little(data, 6, 1));
  const int height = Little(data, 7, 1) == 0 ? 256 : static_cast<int>(Little(data, 7, 1));
  const std::uint32_t length = Little(data, 14, 4);
  const std::uint32_t offset = Little(data, 18, 4);
  if (offset > static_cast<std::uint64_t>(data.size()) ||
      length > static_cast<std::uint64_t>(data.size()) - offset)
    return std::nullopt;
  return IconEntry{width, height, data.sliced(offset, length)};
}

// Where the bitmap keeps its rows: the colours (4 bits a pixel) and then the mask (1 bit),
// each row padded to 4 bytes, stored bottom-up.
struct BitmapLayout {
  int width;
  int height;
  qsizetype colour_stride;
  qsizetype mask_stride;
  qsizetype palette_at;
  qsizetype colours_at;
  qsizetype mask_at;
};

std::optional<BitmapLayout> ReadBitmapHeader(const IconEntry& entry) {
  // The bitmap: a 40-byte header, height counted twice (colours, then the mask), one plane,
  // 4 bits a pixel, uncompressed, a palette of 16.
  constexpr qsizetype kHeader = 40;
  const QByteArrayView image = entry.image;
  if (image.size() < kHeader || Little(image, 0, 4) != kHeader) return std::nullopt;
  const int width = static_cast<std::int32_t>(Little(image, 4, 4));
  const int double_height = static_cast<std::int32_t>(Little(image, 8, 4));
  if (width != entry.width || double_height != 2 * entry.height) return std::nullopt;
  if (Little(image, 12, 2) != 1 || Little(image, 14, 2) != 4 || Little(image, 16, 4) != 0)
    return std::nullopt;
  const std::uint32_t colours_used = Little(image, 32, 4);
  if (colours_used != 0 && colours_used != kColours) return std::nullopt;
  BitmapLayout layout{};
  layout.width = width;
  layout.height = entry.height;
  layout.colour_stride = (width * 4 + 31) / 32 * 4;
  layout.mask_stride = (width + 31) / 32 * 4;
  layout.palette_at = kHeader;
  layout.colours_at = layout.palette_at + kColours * 4;
  layout.mask_at = layout.colours_at + layout.colour_stride * layout.height;
  if (image.size() < layout.mask_at + layout.mask_stride * layout.height) return std::nullopt;
  return layout;
}

// One row of the image, from the top: palette colours, masked pixels 0.
void DecodeRow(QByteArrayView image, const BitmapLayout& layout, const QRgb (&palette)[kColours],
               int y, QRgb* line) {
  const int row = layout.height - 1 - y;  // stored bottom-up
  const qsizetype colours = layout.colours_at + row * layout.colour_stride;
  const qsizetype mask = layout.mask_at + row * layout.mask_stride;
  for (int x = 0; x < layout.width; ++x) {
    const auto pair = static_cast<std::uint8_t>(image[colours + x / 2]);
    const int index = x % 2 == 0 ? pair >> 4 : pair & 0x0F;
    const auto bits = static_cast<std::uint8_t>(image[mask + x / 8]);
    const bool clear = (bits >> (7 - x % 8) & 1) != 0;
    line[x] = clear ? 0 : palette[index];
  }
}

}  // namespace

std::optional<QImage> DecodeSixteenColourIcon(QByteArrayView data) {
  const std::optional<IconEntry> entry = ReadDirectory(data);
  if (!entry) return std::nullopt;
  const std::optional<BitmapLayout> layout = ReadBitmapHeader(*entry);
  if (!layout) return std::nullopt;
  const QByteArrayView image = entry->image;

  QRgb palette[kColours];
  for (int i = 0; i < kColours; ++i) {
    const qsizetype at = layout->palette_at + 4 * i;  // blue, green, red, unused
    palette[i] =
        qRgb(static_cast<std::uint8_t>(image[at + 2]), static_cast<std::uint8_t>(image[at + 1]),
             static_cast<std::uint8_t>(image[at]));
  }
  QImage result(layout->width, layout->height, QImage::Format_ARGB32);
  if (result.isNull()) return std::nullopt;
  for (int y = 0; y < layout->height; ++y)
    DecodeRow(image, *layout, palette, y, reinterpret_cast<QRgb*>(result.scanLine(y)));
  return result;
}

QIcon LoadMainIcon(const QString& resource) {
  // MAINICON itself is decoded here; anything else goes to Qt's readers. (Qt reads icon files
  // through a plugin, and opening it would cost the start-up more than all of its own work.)
  QImage image;
  QFile file(resource);
  if (file.open(QIODevice::ReadOnly)) {
    const QByteArray data = file.read(64 * 1024);
    if (std::optional<QImage> decoded = DecodeSixteenColourIcon(data)) image = std::move(*decoded);
  }
  if (image.isNull()) image = QImageReader(resource).read();
  if (image.isNull()) {
    // The desktop's default application icon; without one in the theme the null icon leaves
    // the window without an icon of its own, and the window manager draws its default.
    return QIcon::fromTheme(QStringLiteral("application-x-executable"));
  }
  const int large = QApplication::style()->pixelMetric(QStyle::PM_LargeIconSize);
  QIcon icon;
  if (large > 0 && image.size() != QSize(large, large)) {
    icon.addPixmap(QPixmap::fromImage(
        image.scaled(large, large, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
  } else {
    icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}
