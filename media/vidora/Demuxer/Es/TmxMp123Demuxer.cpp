/*
 * Supplies the base class with MPEG audio frames and their duration. Frame builds the stream id
 * from version, layer and sample rate, so frames of differing bit rate still belong to one stream.
 * Describe also reports an information frame, which the base then skips.
 */
#include "media/vidora/Demuxer/Es/TmxMp123Demuxer.h"

TmxMp123Demuxer::TmxMp123Demuxer(TmxMemPool* pool, TmxNotify* notify)
    : TmxAudioEsDemuxer(pool, notify, kTmxDemuxMpegAudio, kTmxAudioMpeg)
{
}

bool TmxMp123Demuxer::Frame(const uint8_t* data, int32_t length, TmxEsFrame* frame) const
{
    TmxMpegAudioHeader h;
    if (!MpegAudioParseHeader(data, length, &h))
        return false;
    *frame = {uint32_t(h.version) << 24 | uint32_t(h.layer) << 20 | uint32_t(h.sampleRate),
              h.sampleRate,
              h.channels,
              h.samples,
              h.frameSize,
              h.bitRate};
    return true;
}

int TmxMp123Demuxer::Describe(const uint8_t* data, int32_t length, bool atEnd, int64_t* durationMs,
                              int32_t* skip)
{
    TmxMpegAudioHeader h{};
    bool infoFrame = false;
    const int64_t ms = MpegAudioDuration(data, length, AudioBytes(), &h, &infoFrame);
    // With under 48 bytes a zero may only mean too little data, so more is awaited.
    if (ms == 0 && length < 48 && !atEnd)
        return 0;
    if (ms <= 0)
        return -1;
    *durationMs = ms;
    *skip = infoFrame ? h.frameSize : 0;
    return 1;
}
