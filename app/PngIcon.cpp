#include "app/PngIcon.h"

#include <QImage>
#include <QImageReader>
#include <QPixmap>

QIcon pngIcon(const QString &path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (image.isNull())
        return QIcon(path);
    return QIcon(QPixmap::fromImage(image));
}
