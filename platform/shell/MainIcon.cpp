#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QStyle>

#include "DesktopShell.h"

QIcon LoadMainIcon(const QString& resource) {
  QImageReader reader(resource);
  const QImage image = reader.read();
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
