// Fuzz target of the bounded picture loader: outside bytes (a picture a peer sent, a head picture
// a server named) as a file. Besides the sanitizers it checks that the frame scan names only a
// start-of-frame code and that no decode comes out larger than the pixel bound.
#include "client/core/KovPictureFunctions.h"
#include "fuzz/common/FuzzTemp.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtGui/QImage>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const int marker = JpegFrameMarker(bytes);
    if (marker != 0 && (marker < 0xC0 || marker > 0xCF || marker == 0xC4 || marker == 0xC8 || marker == 0xCC))
        std::abort();

    static const QString path =
        QString::fromStdString(FuzzTempFolder()) +
        QStringLiteral("/mirel-pictures-fuzz-%1.pic").arg(static_cast<qint64>(::getpid()));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(bytes);
    file.close();
    PictureHeaderSize(path);
    QImage image;
    if (LoadBoundedImage(path, image) && qint64(image.width()) * image.height() > kMaxDecodedPixels)
        std::abort();
    QFile::remove(path);
    return 0;
}
