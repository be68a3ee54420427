// The operator's request reader must take any bytes in any pieces: it ends complete, refused with
// one of its statuses, or waiting for more, and never holds more of a head or a body than its limits.
#include "operator/common/HttpRequestReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses the size of the pieces, as a socket delivers them.
    const size_t step = 1 + data[0] % 64;
    const QByteArray wire(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));
    constexpr int kHead = 512;
    constexpr qint64 kBody = 256;
    mirelpeers::HttpRequestReader reader(kHead, [](const mirelpeers::HttpRequest&) { return kBody; });
    QByteArray input;
    for (int at = 0; at < wire.size(); at += static_cast<int>(step)) {
        input += wire.mid(at, static_cast<int>(step));
        reader.Feed(&input);
        if (reader.Failed()) {
            const int status = reader.FailStatus();
            if (status != 400 && status != 413 && status != 431)
                std::abort();
            return 0;
        }
        if (!reader.HeadDone() && input.size() > kHead + static_cast<int>(step))
            std::abort();
        if (reader.Request().bodyBytes > kBody)
            std::abort();
        if (reader.Complete()) {
            reader.Reset();
        }
    }
    return 0;
}
