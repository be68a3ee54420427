/*
 * Turns frames that are already reassembled from RTP into packets, one StreamerFrame per Parse
 * call. Parse ties the frame's ssrc to one of two track entries and passes it to Audio or Video by
 * codec id. Audio frames are collected by m_aggregator, while a video frame becomes a packet of
 * its own. Both paths put their times on a timeline that starts at the frame's rangeStart, and
 * fill m_mediaInfo as the stream reveals it. m_waiting links them: bit 1 holds video until a key
 * frame, bit 2 holds audio until Video clears the whole field.
 */
#include "media/vidora/Demuxer/Rtp/TmxRtpDemuxer.h"

#include "media/vidora/Common/TmxLog.h"
#include "media/vidora/Common/TmxPacket.h"
#include "media/vidora/Decoder/TmxDecoder.h"
#include "media/vidora/Demuxer/Common/TmxEsFrames.h"
#include "media/vidora/Interface/TmxNotify.h"
#include "media/vidora/Protocol/Rtsp/streamer_frame.h"
#include "media/vidora/codecs/mpeg4/M4vConfig.h"

#include <climits>
#include <cstring>
#include <new>

namespace {

constexpr int32_t kCodecAac = 514;
constexpr int32_t kCodecMpegAudio = 515;
constexpr int32_t kCodecAmr = 516;
constexpr int32_t kCodecH264 = 258;
constexpr int32_t kCodecMpeg4 = 259;
constexpr int32_t kCodecH263 = 260;
constexpr int32_t kAudioFrameLimit = 30001;
constexpr int32_t kAdtsHeader = 7;
constexpr int32_t kEndWindowMs = 10000;

bool IsVideo(int32_t codec)
{
    // The kind sits above the low eight bits: 258 >> 8 is 1 for video, 514 >> 8 is 2 for audio.
    return (codec >> 8) == 1;
}

int32_t Clamp(int64_t v)
{
    return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : v));
}

// 1 when the access unit holds an IDR slice.
int H264Key(const uint8_t* d, int32_t n)
{
    for (int32_t i = 0; i + 3 < n; ++i) {
        if (d[i] == 0 && d[i + 1] == 0 && d[i + 2] == 1) {
            // The low five bits are the NAL unit type, 5 being an IDR slice: 0x65 & 0x1F = 5.
            // Four-byte start codes are found as well, one position later.
            if ((d[i + 3] & 0x1F) == 5)
                return 1;
            i += 2;
        }
    }
    return 0;
}

// 1 for an I-VOP.
int Mpeg4Key(const uint8_t* d, int32_t n)
{
    for (int32_t i = 0; i + 4 < n; ++i) {
        // The first VOP start code decides; its coding type is the top two bits of the next byte,
        // 0 for intra.
        if (d[i] == 0 && d[i + 1] == 0 && d[i + 2] == 1 && d[i + 3] == 0xB6)
            return (d[i + 4] >> 6) == 0 ? 1 : 0;
    }
    return 0;
}

// 1 for an intra picture (picture coding type bit clear).
int H263Key(const uint8_t* d, int32_t n)
{
    if (n < 5 || d[0] != 0 || d[1] != 0 || (d[2] & 0xFC) != 0x80)
        return 0;
    // Source format 7 announces an extended header that keeps the picture type elsewhere, so such
    // a picture is reported as not key.
    if (((d[4] >> 2) & 7) == 7)
        return 0;
    return ((d[4] >> 1) & 1) == 0 ? 1 : 0;
}

}  // namespace

TmxRtpDemuxer::TmxRtpDemuxer(TmxMemPool* pool, TmxNotify* notify) : TmxDemuxer(pool, notify, 2) {}

TmxRtpDemuxer::~TmxRtpDemuxer()
{
    delete m_pending;
}

// Takes ownership in either case: an accepted packet goes to the base, a refused one is deleted
// and not offered again.
void TmxRtpDemuxer::Offer(TmxPacket* packet)
{
    if (!SubmitPacket(packet)) {
        TMX_LOG_ERROR("RTP packet dropped: an earlier one waits.");
        delete packet;
    }
}

// Returns the entry of a known source or claims a free one for it. An id of 0 marks a free entry,
// which is why Parse turns away frames with ssrc 0. Track ids follow the order of arrival, not the
// media kind. A third source gets null.
TmxRtpDemuxer::Entry* TmxRtpDemuxer::FindEntry(const StreamerFrame& frame)
{
    for (Entry& e : m_entries) {
        if (e.id == frame.ssrc)
            return &e;
    }
    for (int i = 0; i < 2; ++i) {
        Entry& e = m_entries[i];
        if (e.id != 0)
            continue;
        e.id = frame.ssrc;
        e.trackId = i;
        e.clockRate = frame.rate;
        e.previous = 0;
        return &e;
    }
    return nullptr;
}

bool TmxRtpDemuxer::Parse(const uint8_t* data, int32_t length, int64_t position, int64_t total)
{
    // The base judges the end by byte positions, which this demuxer does not have.
    m_endReached = 0;
    m_duration = Clamp(total);
    if (!data || length < static_cast<int32_t>(sizeof(StreamerFrame))) {
        if (total != 0 && position >= total)
            m_end = true;  // the engine's call at the end of the stream
        return true;
    }
    StreamerFrame frame;
    // Copied out because `data` need not be aligned for the struct. The payload itself is not
    // copied here; frame.data is only pointed to.
    std::memcpy(&frame, data, sizeof frame);
    if (frame.length < 0 || (frame.length > 0 && !frame.data) || frame.ssrc == 0)
        return true;
    // Must be worked out before FindEntry, which enters the ssrc and would make the source look
    // known.
    const bool fresh = m_entries[0].id != frame.ssrc && m_entries[1].id != frame.ssrc;
    Entry* entry = FindEntry(frame);
    if (!entry) {
        TMX_LOG_ERROR("Find and Create RTP Track Data Error");
        return false;
    }
    if (fresh) {
        m_mediaInfo.durationMs = m_duration;
        if (IsVideo(frame.codecId)) {
            m_hasVideo = true;
            // Without a total duration, the first video frame makes both tracks wait for a key
            // frame, so that sound does not run ahead of a picture that cannot be decoded yet.
            if (total == 0)
                m_waiting = 3;
        }
    }
    if (frame.codecId >= kCodecAac && frame.codecId <= kCodecAmr) {
        Audio(*entry, frame, total);
    } else if (frame.codecId >= kCodecH264 && frame.codecId <= kCodecH263) {
        Video(*entry, frame);
    } else if (m_mediaInfo.audioCodec == 0 || m_mediaInfo.videoCodec == 0) {
        // Both fields become non-zero here, so the condition fails from then on and the report is
        // not repeated.
        m_mediaInfo.audioCodec = 767;
        m_mediaInfo.videoCodec = 511;
        if (m_notify)
            m_notify->OnDemuxMediaInfo(&m_mediaInfo);
    }
    return true;
}

void TmxRtpDemuxer::Audio(Entry& entry, const StreamerFrame& frame, int64_t total)
{
    const int32_t codec = frame.codecId;
    const uint8_t* payload = frame.data;
    const int32_t n = frame.length;
    if (m_mediaInfo.audioCodec == 0) {
        m_mediaInfo.audioCodec = codec;
        if (codec == kCodecMpegAudio) {
            TmxMpegAudioHeader h{};
            if (MpegAudioParseHeader(payload, n, &h)) {
                m_mediaInfo.sampleRate = h.sampleRate;
                m_mediaInfo.channels = h.channels;
            }
            m_mediaInfo.durationMs = Clamp(total);
            if (m_notify)
                m_notify->OnDemuxMediaInfo(&m_mediaInfo);
        } else {
            m_mediaInfo.sampleRate = frame.rate;
            m_mediaInfo.channels = frame.channels;
            // For AAC the report waits until the probe below has confirmed or corrected the rate
            // and channels.
            if (codec != kCodecAac) {
                m_mediaInfo.durationMs = Clamp(total);
                if (m_notify)
                    m_notify->OnDemuxMediaInfo(&m_mediaInfo);
            }
        }
    }
    // Makes the first frame land on its rangeStart: timestamp 5040 with rangeStart 3000 gives base
    // 2040 and t = 3000, and timestamp 5063 then gives 3023. It is set even while audio is held,
    // so the held time still counts.
    if (m_audioBase == -1)
        m_audioBase = static_cast<int64_t>(frame.timestamp) - frame.rangeStart;
    const int32_t t = Clamp(static_cast<int64_t>(frame.timestamp) - m_audioBase);
    if (m_waiting & 2)
        return;
    int32_t d;
    // The duration is the distance to the frame before. With none known, it is estimated; an AAC
    // frame of 1024 samples at 44100 Hz gives 1024000 / 44100 = 23 ms.
    if (entry.previous != 0) {
        d = t - entry.previous;
    } else if (codec == kCodecAac) {
        d = m_mediaInfo.sampleRate > 0 ? 1024000 / m_mediaInfo.sampleRate : 0;
    } else if (codec == kCodecMpegAudio) {
        d = 0;
    } else if (codec == kCodecAmr) {
        int32_t bitRate = 0;
        d = AmrEstimate(payload, n, n, &bitRate);
    } else {
        return;
    }
    entry.previous = t;
    // The end is judged on the stream's own timeline: frames within one packet of the duration
    // go out at once, so that the last ones are not held for frames that never come.
    if (total != 0 && static_cast<int64_t>(t) + d + TmxAudioAggregator::kPacketMs >= total)
        m_end = true;
    TmxAggregation& agg = m_aggregation;
    if (codec == kCodecAac && !m_aacProbed) {
        if (n + agg.aggLength > kTmxAggregationSize - kAdtsHeader) {
            TMX_LOG_ERROR("AAC frame size is too large: %d %d", n, agg.aggLength);
            return;
        }
        // The probe frame is built in a local buffer, so a frame that fails leaves the aggregate
        // as it was. Frames are dropped until one passes.
        uint8_t adts[kTmxAggregationSize];
        const int32_t framed = AdtsBuildHeader(payload, n, frame.rate, frame.channels, adts, sizeof adts);
        int32_t rate = 0, channels = 0;
        const TmxAacProbeResult probe =
            framed > 0 ? TmxAacProbe(adts, framed, &rate, &channels) : TmxAacProbeResult::kFailed;
        if (probe == TmxAacProbeResult::kFailed) {
            TMX_LOG_ERROR("RTP Demuxer Decode AAC Error");
            return;
        }
        if (probe == TmxAacProbeResult::kDescribed) {
            m_mediaInfo.sampleRate = rate;
            if (channels > 0)
                m_mediaInfo.channels = channels;
        }
        m_mediaInfo.durationMs = m_duration;
        if (m_notify)
            m_notify->OnDemuxMediaInfo(&m_mediaInfo);
        m_aacProbed = true;
        // The rate may have changed with the probe, so the duration is worked out again from it.
        d = m_mediaInfo.sampleRate > 0 ? 1024000 / m_mediaInfo.sampleRate : 0;
    }
    if (n + agg.aggLength >= kAudioFrameLimit || n <= 0) {
        if (n > 0)
            TMX_LOG_ERROR("audio frame size is too large: %d %d, codec: %d", n, agg.aggLength, codec);
        return;
    }
    int32_t written = n;
    if (codec == kCodecAac) {
        // The frame is written straight behind the gathered bytes, ADTS header included. Add
        // therefore gets no data pointer, only the number of bytes written.
        written = AdtsBuildHeader(payload, n, frame.rate, frame.channels, agg.aggData + agg.aggLength,
                                  kTmxAggregationSize - agg.aggLength);
        if (written <= 0) {
            TMX_LOG_ERROR("RTP AAC Add ADTS Error");
            return;
        }
    } else if (n > kTmxAggregationSize - agg.aggLength) {
        return;
    } else {
        std::memcpy(agg.aggData + agg.aggLength, payload, static_cast<size_t>(n));
    }
    bool raised = false;
    const auto step =
        m_aggregator.Add(nullptr, {written, t, d, entry.trackId}, m_end, &m_audioLimit, &raised);
    if (step != TmxAudioAggregator::kPacket)
        return;
    if (raised && m_notify)
        m_notify->OnAudioFormat(m_mediaInfo.sampleRate, m_mediaInfo.channels, d);
    TmxPacket* packet = new (std::nothrow)
        TmxPacket(m_pool, static_cast<uint32_t>(codec), 1, 0, static_cast<uint32_t>(agg.aggTrackId),
                  agg.aggCount, agg.aggLength, agg.aggDuration, agg.aggTime, agg.aggData, &m_mediaInfo);
    if (!packet || !packet->GetPacketDataAddr()) {
        delete packet;
        // The aggregator must be told either way: Unsent when no packet could be built, Sent once
        // it was handed to Offer, even if Offer had to drop it.
        m_aggregator.Unsent();
        return;
    }
    Offer(packet);
    m_aggregator.Sent();
}

void TmxRtpDemuxer::Video(Entry& entry, const StreamerFrame& frame)
{
    const int32_t codec = frame.codecId;
    const uint8_t* payload = frame.data;
    const int32_t n = frame.length;
    // Tried on each frame until a size is found, since the headers that carry it need not be in
    // the first one. The video codec is announced together with the size.
    if (m_mediaInfo.width == 0 || m_mediaInfo.height == 0) {
        int32_t width = 0, height = 0;
        if (codec == kCodecH264) {
            H264PictureSize(payload, n, &width, &height);
        } else {
            int32_t codedWidth = 0, codedHeight = 0;
            Mpeg4H263PictureSize(payload, n, &codedWidth, &codedHeight, &width, &height);
            if (width == 0 || height == 0) {
                width = codedWidth;
                height = codedHeight;
            }
        }
        if (width > 0 && height > 0) {
            m_mediaInfo.videoCodec = codec;
            m_mediaInfo.width = width;
            m_mediaInfo.height = height;
            if (m_notify)
                m_notify->OnDemuxMediaInfo(&m_mediaInfo);
        }
    }
    if (m_videoBase == -1)
        m_videoBase = static_cast<int64_t>(frame.timestamp) - frame.rangeStart;
    const int32_t t = Clamp(static_cast<int64_t>(frame.timestamp) - m_videoBase);
    const int key = codec == kCodecH264 ? H264Key(payload, n)
                                        : (codec == kCodecH263 ? H263Key(payload, n) : Mpeg4Key(payload, n));
    // The held frame goes out ahead of the key frame it precedes and takes that frame's time.
    if (key && m_pending) {
        TmxPacket* pending = m_pending;
        m_pending = nullptr;
        pending->SetTimestamp(t);
        Offer(pending);
    }
    // Frames numbered 0 pass the wait, so an H.264 one can still be held below. The first key
    // frame with another number ends the wait for audio as well.
    if ((m_waiting & 1) && frame.frameNumber != 0) {
        if (!key)
            return;
        m_waiting = 0;
        // Makes the duration of this first frame 0 instead of the time spent waiting.
        entry.previous = t;
    }
    const int32_t duration = t - entry.previous;
    entry.previous = t;
    if (n <= 0)
        return;
    TmxPacket* packet = new (std::nothrow) TmxPacket(
        m_pool, static_cast<uint32_t>(codec), 1, static_cast<uint32_t>(key),
        static_cast<uint32_t>(entry.trackId), frame.frameNumber, n, duration, t, payload, &m_mediaInfo);
    if (!packet || !packet->GetPacketDataAddr()) {
        delete packet;
        return;
    }
    // An H.264 frame numbered 0 without an IDR slice is held until a key frame arrives; a later
    // one of the same kind replaces it.
    if (frame.frameNumber != 0 || codec != kCodecH264 || key) {
        Offer(packet);
    } else {
        delete m_pending;
        m_pending = packet;
    }
}

bool TmxRtpDemuxer::Seek(int32_t ms)
{
    if (!m_notify) {
        TMX_LOG_ERROR("Rtp Demuxer has NULL Notify");
        return false;
    }
    // A duration of 0 means unknown, and then no upper limit applies.
    if (ms < 0 || (m_duration != 0 && m_duration < ms))
        return false;
    if (ms == 0)
        ms = 1;
    SeekToByte(ms);  // for this demuxer the position is a time
    // Near the end the flag is set at once: with a duration of 60000, a seek to 50000 or later
    // does so. Audio passes it on to the aggregator.
    if (m_duration != 0 && static_cast<int64_t>(ms) + kEndWindowMs >= m_duration)
        m_end = true;
    return true;
}

bool TmxRtpDemuxer::Reset()
{
    TmxDemuxer::Reset();
    if (!m_end && m_hasVideo)
        m_waiting = 3;
    m_aggregator.Empty();
    // Ids and track ids survive, so the same sources keep their tracks. Only the previous time is
    // cleared, as a distance measured across the jump would be meaningless.
    for (Entry& e : m_entries) {
        if (e.id != 0)
            e.previous = 0;
    }
    // The next frame of each kind sets its base anew from its own rangeStart.
    m_audioBase = m_videoBase = -1;
    return true;
}
