// What the play engine's demuxer fuzz targets share: an engine stand-in that reads every byte of
// the packets it takes and refuses every n-th offer, and the delivery loop the engine runs (a
// refused block again, empty blocks at the end).
#pragma once

#include "media/vidora/Common/TmxPacket.h"
#include "media/vidora/Demuxer/Common/TmxDemuxer.h"
#include "media/vidora/Interface/TmxNotify.h"

#include <cstdint>

namespace vidorafuzz {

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

inline void Feed(TmxDemuxer& demuxer, const uint8_t* file, int64_t total, int64_t from, int64_t piece)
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

}  // namespace vidorafuzz
