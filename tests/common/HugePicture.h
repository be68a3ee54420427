// A picture small on disk that names a huge size: a one-colour 1-bit PNG of side x side pixels
// (16000 x 16000 is some 40 KB), for the cases that check a bound read from a picture's header.
#pragma once

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtGui/QImage>

namespace mireltest {

inline QByteArray HugeMonoPng(int side)
{
    QImage image(side, side, QImage::Format_Mono);
    image.fill(0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace mireltest
