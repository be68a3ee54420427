// The demuxer of MPEG audio streams (layers I to III, ".mp1", ".mp2", ".mp3"): the duration from a
// Xing/Info frame (which is not played) or from the bit rate.
#pragma once

#include "media/vidora/Demuxer/Es/TmxAudioEsDemuxer.h"

class TmxMp123Demuxer : public TmxAudioEsDemuxer
{
public:
    TmxMp123Demuxer(TmxMemPool* pool, TmxNotify* notify);

protected:
    bool Frame(const uint8_t* data, int32_t length, TmxEsFrame* frame) const override;
    int Describe(const uint8_t* data, int32_t length, bool atEnd, int64_t* durationMs,
                 int32_t* skip) override;
    const char* Name() const override { return "MP3"; }
};
