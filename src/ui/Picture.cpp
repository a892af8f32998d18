#include "ui/Picture.h"

#include <QBuffer>
#include <QImageReader>

QPixmap PictureFromData(const QByteArray& bytes) {
    QPixmap picture;
    if (!bytes.startsWith("\x89PNG\r\n\x1a\n")) {
        picture.loadFromData(bytes);
        return picture;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}
