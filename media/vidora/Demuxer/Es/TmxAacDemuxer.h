// The demuxer of ADTS AAC streams (".aac"): the duration estimated from the first 50 000 bytes of
// frames, and the output rate and channels from a probe decode of the first packet (an SBR stream
// plays at twice its header's rate).
#pragma once

#include "media/vidora/Demuxer/Es/TmxAudioEsDemuxer.h"

class TmxAacDemuxer : public TmxAudioEsDemuxer
{
public:
    TmxAacDemuxer(TmxMemPool* pool, TmxNotify* notify);

    static constexpr int32_t kEstimateBytes = 50000;

protected:
    bool Frame(const uint8_t* data, int32_t length, TmxEsFrame* frame) const override;
    int Describe(const uint8_t* data, int32_t length, bool atEnd, int64_t* durationMs,
                 int32_t* skip) override;
    bool BeforeFirstPacket(const uint8_t* data, int32_t length) override;
    const char* Name() const override { return "AAC"; }
};
