// Fuzz target of the MP4 demuxer: the first byte chooses the delivery piece size and which packet
// offers the engine refuses, the rest is the file. It is delivered as the file source does,
// following the demuxer's jumps (over mdat to moov and back), then again after a seek. Hostile
// boxes must give packets, an error event, an unsupported stream or nothing: never a crash, a read
// outside the input or an allocation sized by an unchecked count.
#include "fuzz/common/VidoraDemuxFeed.h"
#include "media/vidora/Demuxer/Mp4/TmxMp4Demuxer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

class JumpingEngine : public vidorafuzz::Engine
{
public:
    using vidorafuzz::Engine::Engine;
    bool OnDemuxSeekSource(int64_t position) override
    {
        jumped = position;
        return true;
    }
    int64_t jumped = -1;
};

void Deliver(TmxMp4Demuxer& demuxer, JumpingEngine& engine, const std::vector<uint8_t>& file, int64_t from,
             int64_t piece)
{
    const auto total = static_cast<int64_t>(file.size());
    int rounds = 0;
    for (int64_t position = from; position >= 0 && position < total && rounds < 4096; ++rounds) {
        const int64_t n = piece < total - position ? piece : total - position;
        engine.jumped = -1;
        const bool taken = demuxer.Input(file.data() + position, static_cast<int32_t>(n), position, total);
        if (engine.jumped >= 0)
            position = engine.jumped;
        else if (taken)
            position += n;
    }
    for (int i = 0; i < 8; ++i)
        demuxer.Input(nullptr, 0, total, total);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int64_t piece = int64_t(1) << (data[0] & 15);
    // A copy exactly as long as the file, so that a read past it is caught.
    const std::vector<uint8_t> file(data + 1, data + size);
    JumpingEngine engine(data[0] >> 4);
    TmxMp4Demuxer demuxer(nullptr, &engine);
    Deliver(demuxer, engine, file, 0, piece);
    engine.jumped = -1;
    if (demuxer.Seek(demuxer.MediaInfo().durationMs / 2) && engine.jumped >= 0)
        Deliver(demuxer, engine, file, engine.jumped, piece);
    return 0;
}
