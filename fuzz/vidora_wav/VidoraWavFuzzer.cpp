// Fuzz target of the WAV demuxer: the first byte chooses the delivery piece size and which packet
// offers the engine refuses, the rest is the file. It is delivered as the engine does (a refused
// block again, empty blocks at the end), then once more after a seek. Hostile headers must give an
// error event or no packets, never a crash, a read outside the input or unbounded growth.
#include "media/vidora/Common/TmxPacket.h"
#include "media/vidora/Demuxer/Wav/TmxWavDemuxer.h"
#include "media/vidora/Interface/TmxNotify.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

class Engine : public TmxNotify
{
public:
    explicit Engine(int refuseEvery) : m_refuseEvery(refuseEvery) {}
    bool OnDemuxPacket(TmxPacket* packet) override
    {
        ++m_offers;
        if (m_refuseEvery > 1 && m_offers % m_refuseEvery == 0)
            return false;
        // Touch every byte the packet claims.
        const uint8_t* data = packet->GetPacketDataAddr();
        for (int32_t i = 0; data && i < packet->GetLength(); ++i)
            m_sum += data[i];
        return true;
    }
    bool OnDemuxSeekSource(int64_t) override { return true; }

private:
    int m_refuseEvery;
    int m_offers = 0;
    unsigned m_sum = 0;
};

void Feed(TmxDemuxer& demuxer, const uint8_t* file, int64_t total, int64_t from, int64_t piece)
{
    int retries = 0;
    for (int64_t position = from; position < total && retries < 64;) {
        const int64_t n = piece < total - position ? piece : total - position;
        if (demuxer.Input(file + position, static_cast<int32_t>(n), position, total))
            position += n;
        else
            ++retries;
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
    const auto total = static_cast<int64_t>(file.size());
    Engine engine(data[0] >> 4);
    TmxWavDemuxer demuxer(nullptr, &engine);
    Feed(demuxer, file.data(), total, 0, piece);
    if (demuxer.Seek(demuxer.MediaInfo().durationMs / 2)) {
        // Where the source would continue: bounded by the file.
        for (int64_t from = 0; from <= total; from += total / 4 + 1) {
            demuxer.Reset();
            Feed(demuxer, file.data(), total, from, piece);
        }
    }
    return 0;
}
