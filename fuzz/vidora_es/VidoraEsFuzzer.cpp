// Fuzz target of the elementary audio stream demuxers: the first byte chooses the demuxer (bits 3
// and 4: AMR-NB, MPEG audio, AAC), the delivery piece size and which packet offers the engine
// refuses; the
// rest is the file, delivered as the engine does, then again from a seek's position (after the
// engine's Reset) and from a position inside a frame. No crash, no read outside the input, no
// growth.
#include "fuzz/common/VidoraDemuxFeed.h"
#include "media/vidora/Demuxer/Es/TmxAacDemuxer.h"
#include "media/vidora/Demuxer/Es/TmxAmrDemuxer.h"
#include "media/vidora/Demuxer/Es/TmxMp123Demuxer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// What a seek asks the source for: where the next delivery starts.
class SeekingEngine : public vidorafuzz::Engine
{
public:
    using Engine::Engine;
    bool OnDemuxSeekSource(int64_t position) override
    {
        asked = position;
        return true;
    }
    int64_t asked = -1;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int64_t piece = int64_t(16) << (data[0] & 7);
    const std::vector<uint8_t> file(data + 1, data + size);
    const auto total = static_cast<int64_t>(file.size());
    SeekingEngine engine(data[0] >> 5);
    std::unique_ptr<TmxDemuxer> demuxer;
    switch (data[0] >> 3 & 3) {
        case 0:
            demuxer = std::make_unique<TmxAmrDemuxer>(nullptr, &engine);
            break;
        case 1:
            demuxer = std::make_unique<TmxMp123Demuxer>(nullptr, &engine);
            break;
        default:
            demuxer = std::make_unique<TmxAacDemuxer>(nullptr, &engine);
            break;
    }
    vidorafuzz::Feed(*demuxer, file.data(), total, 0, piece);
    if (demuxer->Seek(demuxer->MediaInfo().durationMs / 3) && engine.asked >= 0 && engine.asked <= total) {
        demuxer->Reset();
        vidorafuzz::Feed(*demuxer, file.data(), total, engine.asked, piece);
        if (demuxer->Seek(0) && engine.asked + 7 <= total) {
            demuxer->Reset();
            vidorafuzz::Feed(*demuxer, file.data(), total, engine.asked + 7, piece);
        }
    }
    return 0;
}
