// Fuzz target of the TMXM demuxer: the first byte chooses the delivery piece size and which packet
// offers the engine refuses, the rest is the stream. It is delivered, sought by its index, then
// delivered again after a reconnect (the header is read anew on a shifted timeline). Any input
// must give packets, a resync or an error: no crash, no read outside the input, no unbounded buffer.
#include "fuzz/common/VidoraDemuxFeed.h"
#include "media/vidora/Demuxer/Tmxm/TmxTmxmDemuxer.h"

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
    TmxTmxmDemuxer demuxer(nullptr, &engine);
    if (!demuxer.Ready())
        return 0;
    vidorafuzz::Feed(demuxer, file.data(), total, 0, piece);
    for (int32_t ms : {0, 500, demuxer.StreamDuration() / 2, demuxer.StreamDuration()})
        demuxer.IndexLookup(ms);
    demuxer.Seek(demuxer.StreamDuration() / 2);
    demuxer.OnProtocolConnTime(1000);
    vidorafuzz::Feed(demuxer, file.data(), total, 0, piece);
    return 0;
}
