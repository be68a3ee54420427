// The demuxer of AMR-NB files in the storage format ("#!AMR\n" and frames): packets of whole
// frames up to 300 ms, timed by 20 ms a frame.
#pragma once

#include "media/vidora/Demuxer/Common/TmxDemuxer.h"

class TmxQueue;

class TmxAmrDemuxer : public TmxDemuxer
{
public:
    TmxAmrDemuxer(TmxMemPool* pool, TmxNotify* notify);
    ~TmxAmrDemuxer() override;

    bool Ready() const { return m_queue != nullptr; }

    // Moves the source to the frame that holds `ms` (proportionally in the file, on the frame grid
    // after the magic); the next delivery resynchronises on frame headers.
    bool Seek(int32_t ms) override;
    // An empty block queues nothing and answers false, but cuts what is queued.
    bool Parse(const uint8_t* data, int32_t length, int64_t position, int64_t total) override;

    static constexpr int32_t kQueueSize = 100000;
    static constexpr int32_t kPacketMs = 300;

private:
    // Packets of the queued frames while the engine takes them; `nearEnd` lets out the last few
    // bytes too.
    void Cut(bool nearEnd);

    TmxQueue* m_queue = nullptr;
    int64_t m_residual = 0;
    int32_t m_timeMs = 0;
    int32_t m_packetCount = 0;
    int64_t m_seekPosition = 0;
    int32_t m_magic = 0;  // bytes of the file's magic
    int32_t m_rate = 0;   // from the magic
    int32_t m_channels = 0;
    int32_t m_frameSize = 0;  // of the first frame: the grid a seek lands on
    bool m_resync = false;
    bool m_failed = false;
};
