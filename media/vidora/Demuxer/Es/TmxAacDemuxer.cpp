/*
 * Adapts ADTS AAC to the shared framing code of the base class. Frame turns one header into the
 * common frame description, Describe estimates duration and bit rate from the queued frames, and
 * BeforeFirstPacket lets a probe decode correct rate and channels before the first packet is cut.
 * For a local file the constructor asks for a scanned first delivery, and the base then takes its
 * figures from the scan and does not call Describe.
 */
#include "media/vidora/Demuxer/Es/TmxAacDemuxer.h"

#include "media/vidora/Common/TmxLog.h"
#include "media/vidora/Decoder/TmxDecoder.h"
#include "media/vidora/Interface/TmxNotify.h"

TmxAacDemuxer::TmxAacDemuxer(TmxMemPool* pool, TmxNotify* notify, bool localFile)
    : TmxAudioEsDemuxer(pool, notify, kTmxDemuxAac, kTmxAudioAac)
{
    if (localFile)
        ScanFirstDelivery();
}

bool TmxAacDemuxer::Frame(const uint8_t* data, int32_t length, TmxEsFrame* frame) const
{
    TmxAdtsHeader h;
    if (!AdtsParseHeader(data, length, &h))
        return false;
    if (h.channels == 0) {
        // Probed once, on a whole frame; a frame not all here yet is of the same stream all the same.
        if (m_programChannels == 0 && length >= h.frameSize) {
            int32_t rate = 0;
            TmxAacProbe(data, h.frameSize, &rate, &m_programChannels);
        }
        // The count goes into the stream id as well: sample index 4 with 2 channels gives 0x402,
        // so a frame with another rate or channel count reads as a different stream.
        h.channels = m_programChannels;
    }
    *frame = {uint32_t(h.sampleIndex) << 8 | uint32_t(h.channels),
              h.sampleRate,
              h.channels,
              h.samples,
              h.frameSize,
              0};
    return true;
}

int TmxAacDemuxer::Describe(const uint8_t* data, int32_t length, bool atEnd, int64_t* durationMs, int32_t*)
{
    if (length < kEstimateBytes && !atEnd)
        return 0;
    // Extrapolated from the whole frames here.
    int64_t frames = 0;
    int64_t bytes = 0;
    int64_t samples = 0;
    TmxEsFrame first{};
    for (int32_t at = 0; at < length;) {
        TmxEsFrame f;
        if (!Frame(data + at, length - at, &f) || at + f.frameSize > length)
            break;
        if (frames == 0)
            first = f;
        ++frames;
        bytes += f.frameSize;
        samples += f.samples;
        at += f.frameSize;
    }
    if (frames == 0 || first.sampleRate == 0)
        return -1;
    // With 4000 bytes holding 10240 samples at 44100 Hz this gives 137812 bit/s, and 1000000 audio
    // bytes then last 58049 ms.
    m_mediaInfo.audioBitrate = static_cast<int32_t>(bytes * first.sampleRate * 8 / samples);
    *durationMs = AudioBytes() * samples * 1000 / (bytes * first.sampleRate);
    return 1;
}

bool TmxAacDemuxer::BeforeFirstPacket(const uint8_t* data, int32_t length)
{
    int32_t rate = 0;
    int32_t channels = 0;
    const TmxAacProbeResult probe = TmxAacProbe(data, length, &rate, &channels);
    if (probe == TmxAacProbeResult::kNoDecoder)
        return true;  // the header's rate and channels stand
    if (probe == TmxAacProbeResult::kFailed) {
        TMX_LOG_ERROR("AAC Demuxer Fix SBR Error");
        // The frames stay queued and Cut probes again on a later call; at the end of the source it
        // gives the stream up.
        return false;
    }
    m_mediaInfo.sampleRate = rate;
    // A decoder that has not counted the channels of a decoded block leaves the header's.
    if (channels > 0)
        m_mediaInfo.channels = channels;
    if (m_notify)
        m_notify->OnDemuxMediaInfo(&m_mediaInfo);
    return true;
}
