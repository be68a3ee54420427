// Fuzz target of the FLV demuxer: the first byte chooses the delivery piece size and which packet
// offers the engine refuses, the rest is the file. It is delivered as the engine does, then again
// from a quarter of the file after a seek (the next tag is searched for). Any input must give
// packets or nothing: no crash, no read outside the input, no unbounded buffer.
#include "fuzz/common/VidoraDemuxFeed.h"
#include "media/vidora/Demuxer/Flv/TmxFlvDemuxer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int64_t piece = int64_t(1) << ((data[0] & 15) + 1);
    const std::vector<uint8_t> file(data + 1, data + size);
    const auto total = static_cast<int64_t>(file.size());
    vidorafuzz::Engine engine(data[0] >> 4);
    TmxFlvDemuxer demuxer(nullptr, &engine);
    if (!demuxer.Ready())
        return 0;
    vidorafuzz::Feed(demuxer, file.data(), total, 0, piece);
    demuxer.Seek(1000);
    demuxer.Reset();
    vidorafuzz::Feed(demuxer, file.data(), total, total / 4, piece);
    return 0;
}
