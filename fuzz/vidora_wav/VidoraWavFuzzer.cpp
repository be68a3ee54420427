// Fuzz target of the WAV demuxer: the first byte chooses the delivery piece size and which packet
// offers the engine refuses, the rest is the file. It is delivered as the engine does (a refused
// block again, empty blocks at the end), then once more after a seek. Hostile headers must give an
// error event or no packets, never a crash, a read outside the input or unbounded growth.
#include "fuzz/common/VidoraDemuxFeed.h"
#include "media/vidora/Demuxer/Wav/TmxWavDemuxer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int64_t piece = int64_t(1) << (data[0] & 15);
    // A copy exactly as long as the file, so that a read past it is caught.
    const std::vector<uint8_t> file(data + 1, data + size);
    const auto total = static_cast<int64_t>(file.size());
    vidorafuzz::Engine engine(data[0] >> 4);
    TmxWavDemuxer demuxer(nullptr, &engine);
    vidorafuzz::Feed(demuxer, file.data(), total, 0, piece);
    if (demuxer.Seek(demuxer.MediaInfo().durationMs / 2)) {
        // Where the source would continue: bounded by the file.
        for (int64_t from = 0; from <= total; from += total / 4 + 1) {
            demuxer.Reset();
            vidorafuzz::Feed(demuxer, file.data(), total, from, piece);
        }
    }
    return 0;
}
