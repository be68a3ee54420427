// The demuxer of raw H.264 streams (Annex B): one packet per access unit, 40 ms apart, from the
// first unit that carries parameter sets on.
#pragma once

#include "media/vidora/Demuxer/Common/TmxDemuxer.h"
#include "media/vidora/Demuxer/Common/TmxEsFrames.h"

class TmxAvcDemuxer : public TmxDemuxer
{
public:
    TmxAvcDemuxer(TmxMemPool* pool, TmxNotify* notify);
    ~TmxAvcDemuxer() override;

    bool Ready() const { return m_buffer != nullptr; }

    // The stream has no timing to seek by.
    bool Seek(int32_t ms) override;
    // The base's reset; what is gathered stays.
    bool Reset() override;
    // False when not accepting or the block could not be gathered (it comes again). An empty block
    // gathers nothing and answers false, but cuts what is complete, and at the end of the source
    // the last unit.
    bool Parse(const uint8_t* data, int32_t length, int64_t position, int64_t total) override;

    static constexpr int32_t kUnitMs = 40;
    static constexpr int32_t kInitialBuffer = 81920;
    static constexpr int32_t kMaxBuffer = 4 << 20;

private:
    bool Gather(const uint8_t* data, int32_t length);
    void Cut();

    uint8_t* m_buffer = nullptr;
    int32_t m_capacity = 0;
    int32_t m_read = 0;
    int32_t m_end = 0;
    TmxH264Scan m_scan{};
    bool m_configured = false;
    int32_t m_time = 0;
    int32_t m_count = 0;
};
