// The demuxer of RIFF WAVE files with PCM samples: 200 ms packets of 16-bit PCM (8-bit samples are
// widened on the way).
#pragma once

#include "media/vidora/Demuxer/Common/TmxDemuxer.h"
#include "media/vidora/Demuxer/Wav/TmxWavParse.h"

class TmxWavDemuxer : public TmxDemuxer
{
public:
    TmxWavDemuxer(TmxMemPool* pool, TmxNotify* notify);
    ~TmxWavDemuxer() override;

    // False when the parse context could not be made.
    bool Ready() const { return m_ready; }

    bool Seek(int32_t ms) override;
    bool Reset() override;
    // An empty block adds nothing and answers false, but cuts the chunks still buffered.
    bool Parse(const uint8_t* data, int32_t length, int64_t position, int64_t total) override;

    static constexpr int32_t kChunkMs = 200;

private:
    static bool OnChunk(const uint8_t* data, int32_t length, int32_t durationMs, void* user);
    bool Deliver(const uint8_t* data, int32_t length, int32_t durationMs);

    TmxWavContext m_context{};
    bool m_ready = false;
    int32_t m_count = 0;
    int32_t m_time = 0;
    int16_t* m_wide = nullptr;  // 8-bit samples widened, two bytes per sample of a chunk
    int32_t m_wideSamples = 0;
};
