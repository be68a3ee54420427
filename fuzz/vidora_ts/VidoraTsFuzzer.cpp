// Fuzz target of the MPEG-TS demuxer: the first byte chooses the delivery piece size and which
// packet offers the engine refuses, the rest is the stream. It is delivered as a file, then again
// after a reset as a live stream (size 0, where clock jumps re-base the timeline), and as a playlist's
// segments (no places, a new segment halfway, an end block). Any input must
// give packets, a resync or an error event: no crash, no read outside the input, no unbounded
// buffer.
#include "fuzz/common/VidoraDemuxFeed.h"
#include "media/vidora/Demuxer/Ts/TmxMpegTSDemuxer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int64_t piece = int64_t(1) << ((data[0] & 15) + 2);
    const std::vector<uint8_t> file(data + 1, data + size);
    const auto total = static_cast<int64_t>(file.size());
    vidorafuzz::Engine engine(data[0] >> 4);
    TmxMpegTSDemuxer demuxer(nullptr, &engine);
    if (!demuxer.Ready())
        return 0;
    vidorafuzz::Feed(demuxer, file.data(), total, 0, piece);
    demuxer.Reset();
    demuxer.OnNewSegment();
    TmxMpegTSDemuxer live(nullptr, &engine);
    for (int64_t at = 0; at < total; at += piece) {
        const int64_t n = piece < total - at ? piece : total - at;
        for (int tries = 0; tries < 8 && !live.Input(file.data() + at, static_cast<int32_t>(n), at, 0);
             ++tries) {
        }
    }
    // As a playlist's segments: pieces without a place, a new segment halfway, the end block.
    TmxMpegTSDemuxer segments(nullptr, &engine);
    const int64_t durationMs = 10000;
    for (int64_t at = 0; at < total; at += piece) {
        if (at > 0 && at / piece == total / piece / 2)
            segments.OnNewSegment();
        const int64_t n = piece < total - at ? piece : total - at;
        for (int tries = 0;
             tries < 8 && !segments.Input(file.data() + at, static_cast<int32_t>(n), -1, durationMs);
             ++tries) {
        }
    }
    for (int tries = 0; tries < 8 && !segments.Input(nullptr, 0, durationMs, durationMs); ++tries) {
    }
    return 0;
}
