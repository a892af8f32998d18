/*
 * Turns picture bytes into a QImage, or a QPixmap made from it, choosing the reader by the
 * eight-byte PNG signature.
 */
#include "ui/Picture.h"

#include <QBuffer>
#include <QImageReader>

QImage ImageFromData(const QByteArray& bytes) {
    if (!bytes.startsWith("\x89PNG\r\n\x1a\n")) return QImage::fromData(bytes);
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QPixmap PictureFromData(const QByteArray& bytes) { return QPixmap::fromImage(ImageFromData(bytes)); }
