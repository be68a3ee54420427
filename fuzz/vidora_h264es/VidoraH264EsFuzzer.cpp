// Fuzz target of the raw H.264 demuxer: the first byte chooses the delivery piece size and which
// packet offers the engine refuses, the rest is the stream, delivered as the engine does (a refused
// block again, empty blocks at the end). No crash, no read outside the input, no growth beyond the
// demuxer's bound; the picture size comes from hostile parameter sets too.
#include "media/vidora/Common/TmxPacket.h"
#include "media/vidora/Demuxer/H264/TmxAvcDemuxer.h"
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
        const uint8_t* data = packet->GetPacketDataAddr();
        for (int32_t i = 0; data && i < packet->GetLength(); ++i)
            m_sum += data[i];
        return true;
    }

private:
    int m_refuseEvery;
    int m_offers = 0;
    unsigned m_sum = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int64_t piece = int64_t(1) << (data[0] & 15);
    const std::vector<uint8_t> stream(data + 1, data + size);
    const auto total = static_cast<int64_t>(stream.size());
    Engine engine(data[0] >> 4);
    TmxAvcDemuxer demuxer(nullptr, &engine);
    int retries = 0;
    for (int64_t position = 0; position < total && retries < 64;) {
        const int64_t n = piece < total - position ? piece : total - position;
        if (demuxer.Input(stream.data() + position, static_cast<int32_t>(n), position, total))
            position += n;
        else
            ++retries;
    }
    for (int i = 0; i < 8; ++i)
        demuxer.Input(nullptr, 0, total, total);
    return 0;
}
