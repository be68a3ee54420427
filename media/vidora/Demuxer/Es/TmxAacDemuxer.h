// The demuxer of ADTS AAC streams (".aac"): the duration estimated from the first 50 000 bytes of
// frames, and the rate and channels of the decoder's output from a probe decode (scan mode) of the
// first packet. Frames of channel configuration 0 (channels given by a program config element)
// take the channel count of a probe decode of the first such frame.
#pragma once

#include "media/vidora/Demuxer/Es/TmxAudioEsDemuxer.h"

class TmxAacDemuxer : public TmxAudioEsDemuxer
{
public:
    // `localFile`: the source is a local file delivered twice (whole, then paced), whose first
    // delivery is scanned for the exact duration.
    TmxAacDemuxer(TmxMemPool* pool, TmxNotify* notify, bool localFile = false);

    static constexpr int32_t kEstimateBytes = 50000;

protected:
    bool Frame(const uint8_t* data, int32_t length, TmxEsFrame* frame) const override;
    int Describe(const uint8_t* data, int32_t length, bool atEnd, int64_t* durationMs,
                 int32_t* skip) override;
    bool BeforeFirstPacket(const uint8_t* data, int32_t length) override;
    const char* Name() const override { return "AAC"; }

private:
    mutable int32_t m_programChannels = 0;  // channels of configuration 0 frames, once probed
};
