/*
 * Feeds source blocks to the FLV parser and turns the frames it calls back with into packets for
 * the base class. Parse appends a block, FlvParse calls OnFrame for each complete H.264 or AAC
 * frame, and Video or Audio builds the packet that HandOver submits. Once m_accepting is down,
 * HandOver answers kFlvStop, the tag loop ends and the remaining tags wait in the context's
 * buffer. A packet the base can't take waits in m_spare and goes out before further tags are
 * parsed, which keeps the packets in order.
 */
#include "media/vidora/Demuxer/Flv/TmxFlvDemuxer.h"

#include "media/vidora/Common/TmxLog.h"
#include "media/vidora/Common/TmxPacket.h"
#include "media/vidora/Demuxer/Common/TmxEsFrames.h"
#include "media/vidora/Interface/TmxNotify.h"

#include <algorithm>
#include <climits>
#include <new>

TmxFlvDemuxer::TmxFlvDemuxer(TmxMemPool* pool, TmxNotify* notify) : TmxDemuxer(pool, notify, kTmxDemuxFlv)
{
    // Both the parser's buffers and the aggregation buffer are needed; Parse refuses blocks while
    // this is false.
    m_ready = FlvContextInit(&m_context, &TmxFlvDemuxer::OnFrame, this) == kFlvNone && m_aggregation.aggData;
}

TmxFlvDemuxer::~TmxFlvDemuxer()
{
    delete m_pending;
    delete m_spare;
    FlvContextRelease(&m_context);
}

bool TmxFlvDemuxer::Parse(const uint8_t* data, int32_t length, int64_t, int64_t)
{
    if (!m_ready || (!data && length > 0)) {
        TMX_LOG_ERROR("Error when RecvData in FlvDemuxer");
        return false;
    }
    // The spare is older than everything still in the buffer, so it goes out first. If the base
    // refuses it again, it stays the spare and the caller's block is not taken.
    if (m_spare) {
        if (!SubmitPacket(m_spare))
            return false;
        m_spare = nullptr;  // delivered, or kept by the base
        if (!m_accepting)
            return false;
    }
    if (!m_accepting)
        return false;
    // Only unread bytes count, since FlvInputAppend moves them to the front. With 200000 of 204800
    // bytes unread, a block of 8192 does not fit the 4800 left.
    if (length > kFlvStreamBufSize - (m_context.write - m_context.read)) {
        // The tags already buffered go first; the block comes again when they made room.
        FlvParse(&m_context, nullptr, 0);
        if (!m_accepting || length > kFlvStreamBufSize - (m_context.write - m_context.read))
            return false;
    }
    // The block fits by now, so it counts as taken even when a held frame stops the loop halfway;
    // a later call parses the rest.
    FlvParse(&m_context, data, std::max(length, 0));
    return length > 0;
}

bool TmxFlvDemuxer::Seek(int32_t ms)
{
    if (!m_notify) {
        TMX_LOG_ERROR("FLV Demuxer has NULL Notify");
        return false;
    }
    const int64_t duration = int64_t(m_context.info.duration) * 1000;
    const int64_t size = m_context.info.fileSize;
    if (duration <= 0 || ms > duration || ms < 0)
        return false;
    if (size <= 0) {
        TMX_LOG_ERROR("filesize is 0");
        return false;
    }
    // Proportional and computed in 64 bits: 30000 ms of 120000 ms in a file of 8000000 bytes gives
    // byte 2000000, usually inside a tag.
    const int64_t position = int64_t(ms) * size / duration;
    // The source moves before Reset, so a refused seek leaves the buffered tags and the counters
    // as they were.
    if (position > size || !SeekToByte(position))
        return false;
    Reset();
    return true;
}

bool TmxFlvDemuxer::Reset()
{
    TmxDemuxer::Reset();
    m_aggregator.Empty();
    delete m_spare;
    m_spare = nullptr;
    m_previousVideo = 0;
    m_previousAudioOffset = 0;
    // Makes the next AAC frame take its duration from the sample rate, not from the jump in time
    // across a seek. m_audioTimeBase is kept on purpose of continuity: offsets still count from
    // the same first frame.
    m_audioDescribed = false;
    m_videoCount = 0;
    FlvRestart(&m_context);
    // With bit 0 down, Video drops frames until a key frame comes.
    m_flags = 0;
    m_end = false;
    return true;
}

int32_t TmxFlvDemuxer::OnFrame(void* user, const uint8_t* data, int32_t length, int32_t timestamp,
                               int32_t codec, int32_t frameType)
{
    auto* self = static_cast<TmxFlvDemuxer*>(user);
    const int64_t d = int64_t(self->m_context.info.duration) * 1000;
    // The metadata holds whole seconds: -1 becomes 0, and 2147484 s, or 2147484000 ms, is cut to
    // INT32_MAX.
    const auto durationMs = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(d, 0), INT32_MAX));
    if (d <= 0)
        self->m_flags = 3;  // a live stream does not wait for a key frame
    else if (timestamp >= d)
        self->m_end = true;
    if (codec == kFlvCodecAvc)
        return self->Video(data, length, timestamp, frameType, durationMs);
    if (codec == kFlvCodecAac)
        return self->Audio(data, length, timestamp, durationMs);
    TMX_LOG_ERROR("not support format");
    return kFlvFormat;
}

int32_t TmxFlvDemuxer::HandOver(TmxPacket* packet)
{
    // A packet that could not be made is lost, but kFlvNone lets the parser go on with the next
    // tag.
    if (!packet || !packet->GetPacketDataAddr()) {
        TMX_LOG_ERROR(packet ? "pPacket->GetPacketDataAddr()  failed " : "new TmxPacket  failed ");
        delete packet;
        return kFlvNone;
    }
    if (!SubmitPacket(packet)) {
        // The base already holds a refused packet: this one waits as the spare, behind it.
        if (m_spare) {
            TMX_LOG_ERROR("Keep Packet != NULL");
            delete m_spare;
        }
        m_spare = packet;
        return kFlvStop;
    }
    // The base has the packet in either case; kFlvStop only keeps the parser from producing more.
    return m_accepting ? kFlvNone : kFlvStop;
}

int32_t TmxFlvDemuxer::Video(const uint8_t* data, int32_t length, int32_t timestamp, int32_t frameType,
                             int32_t durationMs)
{
    // Without the key frame they refer to, these frames can't be decoded. kFlvNone still consumes
    // their tags.
    if (!(m_flags & 1) && frameType != 1)
        return kFlvNone;
    const TmxFlvInfo& info = m_context.info;
    // Repeated for each frame until both dimensions are known. The metadata is asked first, then
    // the parameter sets.
    if (m_mediaInfo.width == 0 || m_mediaInfo.height == 0) {
        m_mediaInfo.videoCodec = info.videoCodec == kFlvCodecAvc ? kTmxVideoH264 : kTmxVideoUnsupported;
        m_mediaInfo.width = info.width > 0 ? info.width : 0;
        m_mediaInfo.height = info.height > 0 ? info.height : 0;
        if ((m_mediaInfo.width == 0 || m_mediaInfo.height == 0) && info.parameterSetsLength > 0)
            H264PictureSize(info.parameterSets, info.parameterSetsLength, &m_mediaInfo.width,
                            &m_mediaInfo.height);
        m_mediaInfo.videoDataRate = info.videoDataRate;
        m_mediaInfo.frameRate = info.frameRate;
        m_mediaInfo.durationMs = durationMs;
        if (m_notify)
            m_notify->OnDemuxMediaInfo(&m_mediaInfo);
    }
    const int32_t t = timestamp;
    int32_t result = kFlvNone;
    // The frame held back at the start goes out just ahead of the first key frame, stamped with
    // that key frame's time.
    if (frameType == 1 && m_pending) {
        TmxPacket* pending = m_pending;
        m_pending = nullptr;
        pending->Header().timestamp = t;
        // A stop here does not end the method: the key frame's tag will not be parsed again, so
        // its packet must still be made and can wait as the spare.
        result = HandOver(pending);
    }
    const int32_t duration =
        (m_flags & 1) ? 0
                      : static_cast<int32_t>(std::max<int64_t>(
                            INT32_MIN, std::min<int64_t>(INT32_MAX, int64_t(t) - m_previousVideo)));
    m_previousVideo = t;
    TmxPacket* packet = new (std::nothrow) TmxPacket(m_pool, kTmxVideoH264, 1, frameType, 1, m_videoCount,
                                                     length, duration, t, data, &m_mediaInfo);
    if (m_videoCount == 0 && frameType != 1 && (m_flags & 1) && packet && packet->GetPacketDataAddr()) {
        // Reset does not clear m_pending, so a frame held from before it may still be here.
        delete m_pending;
        m_pending = packet;
    } else if (HandOver(packet) == kFlvStop) {
        result = kFlvStop;
    }
    ++m_videoCount;
    m_flags |= 1;
    return result;
}

int32_t TmxFlvDemuxer::Audio(const uint8_t* data, int32_t length, int32_t timestamp, int32_t durationMs)
{
    const TmxFlvInfo& info = m_context.info;
    if (m_mediaInfo.audioCodec == 0) {
        m_mediaInfo.audioCodec = kTmxAudioAac;
        m_mediaInfo.audioBitrate = info.audioDataRate;
        m_mediaInfo.sampleRate = info.sampleRate;
        m_mediaInfo.channels = info.channels;
        m_mediaInfo.durationMs = durationMs;
        if (m_notify)
            m_notify->OnDemuxMediaInfo(&m_mediaInfo);
    }
    TmxAggregation& agg = m_aggregation;
    const int32_t room = kTmxAggregationSize - agg.aggLength;
    // The frame is written with its 7-byte header straight behind those already gathered. Until
    // Add counts it, aggLength is unchanged, so after an error the next frame overwrites it.
    const int32_t n =
        AdtsBuildHeader(data, length, info.sampleRate, info.channels, agg.aggData + agg.aggLength, room);
    if (n == 0 || n > length + 7) {
        TMX_LOG_ERROR("FLV AAC Add ADTS Error");
        return kFlvNone;
    }
    if (m_audioTimeBase < 0)
        m_audioTimeBase = timestamp;
    // Tag timestamps use all 32 bits: the differences are taken wide and clamped.
    const auto clamp = [](int64_t v) {
        return static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v)));
    };
    const int32_t offset = clamp(int64_t(timestamp) - m_audioTimeBase);
    int32_t d;
    if (m_audioDescribed) {
        d = clamp(int64_t(offset) - m_previousAudioOffset);
    } else {
        // An AAC frame holds 1024 samples, so its length in ms is 1024000 / rate: 23 at 44100 Hz.
        // Later frames use the distance between timestamps.
        d = info.sampleRate > 0 ? 1024000 / info.sampleRate : 0;
        m_audioDescribed = true;
        if (m_notify)
            m_notify->OnDemuxMediaInfo(&m_mediaInfo);
    }
    m_previousAudioOffset = offset;
    bool raised = false;
    // No data pointer is passed because the bytes already lie in aggData.
    const auto step = m_aggregator.Add(nullptr, {n, timestamp, d, 0}, m_end, &m_audioLimit, &raised);
    if (step != TmxAudioAggregator::kPacket)
        return kFlvNone;
    if (raised && m_notify)
        m_notify->OnAudioFormat(info.sampleRate, info.channels, d);
    TmxPacket* packet =
        new (std::nothrow) TmxPacket(m_pool, kTmxAudioAac, 1, 0, 0, agg.aggCount, agg.aggLength,
                                     agg.aggDuration, agg.aggTime, agg.aggData, &m_mediaInfo);
    // Checked here although HandOver checks too, because the aggregator has to learn that the
    // packet was not made.
    if (!packet || !packet->GetPacketDataAddr()) {
        TMX_LOG_ERROR(packet ? "pPacket->GetPacketDataAddr()  failed " : "new TmxPacket  failed ");
        delete packet;
        m_aggregator.Unsent();
        return kFlvNone;
    }
    const int32_t result = HandOver(packet);
    // Also right after kFlvStop: a held packet will be delivered later, so its frames must not be
    // gathered twice.
    m_aggregator.Sent();
    return result;
}
