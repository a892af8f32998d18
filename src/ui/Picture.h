// Pictures from bytes, without Qt's image plugins where they are not needed.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QPixmap>

// A PNG is read by Qt's built-in reader alone: left to guess, Qt first loads
// every image plugin (four more libraries at start-up). Any other format is
// left to the plugins. Null when the bytes hold no picture.
QPixmap PictureFromData(const QByteArray& bytes);
// The same as an image, which any thread may read.
QImage ImageFromData(const QByteArray& bytes);
