// Fuzz target of the raw H.264 demuxer: the first byte chooses the delivery piece size and which
// packet offers the engine refuses, the rest is the stream, delivered as the engine does. No
// crash, no read outside the input, no growth beyond the demuxer's bound; the picture size comes
// from hostile parameter sets too.
#include "fuzz/common/VidoraDemuxFeed.h"
#include "media/vidora/Demuxer/H264/TmxAvcDemuxer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int64_t piece = int64_t(1) << (data[0] & 15);
    // A copy exactly as long as the stream, so that a read past it is caught.
    const std::vector<uint8_t> stream(data + 1, data + size);
    vidorafuzz::Engine engine(data[0] >> 4);
    TmxAvcDemuxer demuxer(nullptr, &engine);
    vidorafuzz::Feed(demuxer, stream.data(), static_cast<int64_t>(stream.size()), 0, piece);
    return 0;
}
