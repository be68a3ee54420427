/*
 * Turns the bytes of a framed audio stream into timed packets of whole frames. Parse drops
 * unwanted bytes, queues the rest and lets ReadHead advance m_state from the search for the first
 * frame, past an ID3v2 tag, to streaming. From there Cut makes packets, unless a first delivery is
 * to be counted by Scan. The subclass decides through Frame, Describe and BeforeFirstPacket what a
 * frame is and how the stream is described. Seek stores the target time, from which Reset derives
 * the bytes to skip and the time of the next packet.
 */
#include "media/vidora/Demuxer/Es/TmxAudioEsDemuxer.h"

#include "media/vidora/Common/TmxLog.h"
#include "media/vidora/Common/TmxPacket.h"
#include "media/vidora/Common/TmxQueue.h"
#include "media/vidora/Interface/TmxNotify.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

TmxAudioEsDemuxer::TmxAudioEsDemuxer(TmxMemPool* pool, TmxNotify* notify, int32_t kind, uint32_t codec)
    : TmxDemuxer(pool, notify, kind), m_codec(codec)
{
    m_mediaInfo.videoCodec = kTmxVideoNone;
    m_mediaInfo.audioCodec = static_cast<int32_t>(codec);
    m_aggregation.aggTime = 0;
    m_queue = new (std::nothrow) TmxQueue(kQueueSize);
    // A queue without capacity is treated as no queue, so that Ready answers false and Parse and
    // Seek refuse.
    if (m_queue && m_queue->Capacity() == 0) {
        delete m_queue;
        m_queue = nullptr;
    }
}

TmxAudioEsDemuxer::~TmxAudioEsDemuxer()
{
    delete m_queue;
}

// Gives the stream up for good: Parse refuses whatever comes later, and the notify is told through
// an unsupported audio codec. The answer is false so that ReadHead can return the call directly.
bool TmxAudioEsDemuxer::Fail()
{
    m_state = kFailed;
    m_mediaInfo.audioCodec = kTmxAudioUnsupported;
    if (m_notify)
        m_notify->OnDemuxMediaInfo(&m_mediaInfo);
    return false;
}

bool TmxAudioEsDemuxer::Parse(const uint8_t* data, int32_t length, int64_t position, int64_t total)
{
    if (m_state == kFailed || !m_queue)
        return false;
    if (m_totalSize == 0)
        m_totalSize = total;
    if (!data || length <= 0) {
        if (m_state == kStreaming && !m_scanning)
            Cut(true, true);
        return false;
    }
    const bool nearEnd = position + length + 1000 >= total;
    // Bytes before the seek point, and the rest of a tag, are dropped.
    int64_t drop = std::max<int64_t>(0, std::min<int64_t>(length, m_skipUntil - position));
    // A tag may run on over several deliveries. With m_skip at 5000 and blocks of 4000 bytes, the
    // first block is dropped whole, and the second loses 1000 bytes and queues 3000.
    if (m_skip > 0) {
        const int64_t tag = std::min<int64_t>(m_skip, length - drop);
        m_skip -= tag;
        drop += tag;
    }
    data += drop;
    length -= static_cast<int32_t>(drop);
    if (length == 0)
        return true;
    if (!m_queue->Push(data, length)) {
        // Full because packets were refused: cut what is queued, then try again.
        if (m_state == kStreaming && !m_scanning)
            Cut(nearEnd, position + length >= total);
        if (!m_queue->Push(data, length)) {
            TMX_LOG_ERROR("Demuxer %s Queue Buf Full", Name());
            return false;
        }
    }
    const bool atEnd = position + length >= total;
    if (m_state != kStreaming && !ReadHead(atEnd))
        return false;
    // ReadHead may have reached kStreaming in this very call, so the delivery that completes the
    // head is also scanned or cut.
    if (m_state == kStreaming && m_scanning)
        Scan(atEnd);
    else if (m_state == kStreaming)
        Cut(nearEnd, atEnd);
    return true;
}

// Counts samples and bytes without making packets. The loop consumes runs of whole frames and
// steps over foreign bytes until the rest needs more data; duration and bit rate are set when the
// delivery ends.
void TmxAudioEsDemuxer::Scan(bool atEnd)
{
    for (;;) {
        int32_t unread = 0;
        const uint8_t* q = m_queue->Peek(&unread);
        int32_t n = 0;
        TmxEsFrame h;
        while (Frame(q + n, unread - n, &h) && h.stream == m_info.stream && n + h.frameSize <= unread) {
            m_scanSamples += h.samples;
            m_scanBytes += h.frameSize;
            n += h.frameSize;
        }
        if (n > 0) {
            m_queue->Consume(n);
            continue;
        }
        // Not a frame of the stream (or one cut off by the end of the file): on to the next one.
        if (unread >= 4 && (atEnd || unread > 0x2000)) {
            // Before the end this waits for more than 0x2000 queued bytes, so that a frame still
            // arriving is not mistaken for foreign bytes.
            const int32_t d = FindFrame(q, unread, false, &m_info);
            if (d > 0 || atEnd) {
                // A last frame cut short by the end still has a valid header at offset 0, which
                // makes d 0; one byte goes anyway so that the loop ends.
                m_queue->Consume(std::max(d, 1));
                continue;
            }
        }
        break;
    }
    if (!atEnd)
        return;
    if (m_scanSamples <= 0 || m_info.sampleRate <= 0) {
        Fail();
        return;
    }
    // Rounded up: 1024 samples at 44100 Hz last 23.2 ms and count as 24.
    m_mediaInfo.durationMs = static_cast<int32_t>(
        std::min<int64_t>((m_scanSamples * 1000 + m_info.sampleRate - 1) / m_info.sampleRate, INT32_MAX));
    m_mediaInfo.audioBitrate = static_cast<int32_t>(
        std::min<int64_t>(m_scanBytes * 8 * m_info.sampleRate / m_scanSamples, INT32_MAX));
    if (m_notify)
        m_notify->OnDemuxMediaInfo(&m_mediaInfo);
    // The second delivery starts at the file's start: what precedes the first frame is dropped,
    // and the packets start at sequence 0 and time 0.
    m_scanning = false;
    // Up to 3 bytes can be left over, and they would otherwise stand in front of the second
    // delivery.
    m_queue->Reset();
    m_skip = 0;
    m_skipUntil = m_headerBytes;
    m_residual = 0;
    m_aggregation.aggLength = 0;
    m_aggregation.aggDuration = 0;
    m_aggregation.aggCount = 0;
    m_aggregation.aggTime = 0;
}

// Loops over the states, so one delivery can lead from the first search right to streaming. An
// answer of true does not mean that the head is complete: while m_state is short of kStreaming,
// more bytes are awaited.
bool TmxAudioEsDemuxer::ReadHead(bool atEnd)
{
    for (;;) {
        int32_t unread = 0;
        const uint8_t* q = m_queue->Peek(&unread);
        if (m_state == kFindFirst || m_state == kFindAfterTag) {
            const bool first = m_state == kFindFirst;
            const int32_t d = FindFrame(q, unread, first, nullptr);
            if (d > 0) {
                m_queue->Consume(d);
                m_headerBytes += d;
                // The searches before and after a tag have separate budgets of kMaxSkipped bytes,
                // so junk ahead of the tag does not shorten the search behind it.
                int64_t& skipped = first ? m_skippedBefore : m_skippedAfter;
                skipped += d;
                if (skipped > kMaxSkipped || m_headerBytes >= m_totalSize)
                    return Fail();
                continue;
            }
            // A d of 0 can also mean that fewer than 4 bytes are queued, so the length is checked
            // before the front is compared.
            if (unread < 10)
                return atEnd && unread < 4 ? Fail() : true;
            m_state = first && std::memcmp(q, "ID3", 3) == 0 ? kTag : kStreamInfo;
            continue;
        }
        if (m_state == kTag) {
            const int64_t size = Id3v2TagSize(q, unread);
            if (size == 0) {
                // "ID3" without a usable tag header: not a tag, searched past.
                m_queue->Consume(1);
                m_headerBytes += 1;
                m_state = kFindFirst;
                continue;
            }
            // A tag larger than the queue could never be held whole, so no more than its first
            // kTagTextsRead bytes are awaited.
            if (unread < std::min<int64_t>(size, kTagTextsRead) && !atEnd)
                return true;
            Id3v2ReadTexts(q, unread, m_contentInfo ? m_contentInfo->bytes : nullptr,
                           m_contentInfo ? int32_t(sizeof(m_contentInfo->bytes)) : 0);
            if (m_notify && m_contentInfo)
                m_notify->OnDemuxContentInfo(m_contentInfo);
            m_headerBytes += size;
            const int32_t here = static_cast<int32_t>(std::min<int64_t>(size, unread));
            m_queue->Consume(here);
            // Parse drops this remainder as it arrives. For a tag of 200000 bytes with 70000
            // queued, 130000 are left, while m_headerBytes already counts the whole tag.
            m_skip = size - here;
            m_state = kFindAfterTag;
            if (m_skip > 0)
                return true;
            continue;
        }
        // Stream information from the first frame.
        TmxEsFrame f{};
        int64_t ms = 0;
        int32_t skip = 0;
        if (m_scanning) {
            // The duration comes from the scan of the whole delivery.
            if (!Frame(q, unread, &f))
                return unread < 4 && !atEnd ? true : Fail();
            if (f.sampleRate == 0 || f.channels == 0)
                return Fail();
            m_info = f;
            m_mediaInfo.sampleRate = f.sampleRate;
            m_mediaInfo.channels = f.channels;
            m_state = kStreaming;
            return true;
        }
        // Describe runs only with a frame at the front. Without one, fewer than 4 bytes wait for
        // more, and anything longer gives the stream up.
        const int described =
            Frame(q, unread, &f) ? Describe(q, unread, atEnd, &ms, &skip) : (unread < 4 && !atEnd ? 0 : -1);
        if (described == 0)
            return true;
        if (described < 0 || ms <= 0 || f.sampleRate == 0 || f.channels == 0)
            return Fail();
        if (skip > 0) {
            // A frame that describes the stream and carries no audio.
            if (unread < skip && !atEnd)
                return true;
            m_queue->Consume(std::min(skip, unread));
            // Counted as header, so that AudioBytes and the seek positions leave this frame out.
            m_headerBytes += skip;
        }
        m_info = f;
        m_mediaInfo.sampleRate = f.sampleRate;
        m_mediaInfo.channels = f.channels;
        if (f.bitRate > 0)
            m_mediaInfo.audioBitrate = f.bitRate;
        m_mediaInfo.durationMs = static_cast<int32_t>(std::min<int64_t>(ms, INT32_MAX));
        if (m_notify)
            m_notify->OnDemuxMediaInfo(&m_mediaInfo);
        m_state = kStreaming;
        return true;
    }
}

void TmxAudioEsDemuxer::Cut(bool nearEnd, bool atEnd)
{
    // At 44100 Hz the window is 13230000. A frame of 1024 samples takes 1024000 of it, so 12
    // frames fit and a 13th would pass it.
    const int64_t window = int64_t(300) * m_info.sampleRate;  // in samples x 1000 per ms units
    while (m_accepting) {
        int32_t unread = 0;
        const uint8_t* q = m_queue->Peek(&unread);
        if (unread <= 0 || (unread <= 1000 && !nearEnd))
            return;
        if (m_resync) {
            const int32_t d = FindFrame(q, unread, false, &m_info);
            // One search is enough for each reset; foreign bytes met later are stepped over
            // further down.
            m_resync = false;
            if (d > 0) {
                m_queue->Consume(d);
                // The skipped bytes are turned into time at the average rate: 800 bytes of 1600000
                // that last 100000 ms move the start 50 ms past the target.
                const int64_t audio = AudioBytes();
                if (audio > 0)
                    m_aggregation.aggTime = static_cast<int32_t>(std::min<int64_t>(
                        m_targetMs + int64_t(d) * m_mediaInfo.durationMs / audio, INT32_MAX));
            }
            continue;
        }
        // Whole frames of the stream from the front of the queue, up to 300 ms.
        int32_t n = 0;
        int32_t frames = 0;
        int64_t units = 0;
        bool complete = false;  // the next frame would pass the window, or is not of the stream
        // While complete stays false the frames found are left queued, so a packet is not made
        // short merely because a delivery ended inside its window.
        while (true) {
            TmxEsFrame h;
            if (!Frame(q + n, unread - n, &h) || h.stream != m_info.stream) {
                // Fewer than 4 bytes may be the start of a split header, so they count as foreign
                // only at the end.
                complete = n + 4 <= unread || atEnd;
                break;
            }
            const int64_t frameUnits = int64_t(h.samples) * 1000;
            if (units + frameUnits > window || n + h.frameSize > kTmxAggregationSize) {
                complete = true;
                break;
            }
            if (n + h.frameSize > unread) {
                // Only the end of the source cuts a frame short: near it, the rest is still to come.
                complete = atEnd;
                break;
            }
            n += h.frameSize;
            units += frameUnits;
            ++frames;
        }
        if (frames == 0) {
            if (!complete)
                return;  // the next frame is not all here yet
            // Not a frame of the stream: on to the next one.
            const int32_t d = FindFrame(q, unread, false, &m_info);
            // The answer can be 0, as for a last frame cut short, and dropping at least one byte
            // keeps the loop moving.
            m_queue->Consume(std::max(d, 1));
            continue;
        }
        if (!complete)
            return;
        // Reset leaves this flag alone, so once the check has passed it is not repeated after a
        // seek.
        if (!m_probed) {
            if (!BeforeFirstPacket(q, n)) {
                if (atEnd)
                    Fail();
                return;
            }
            m_probed = true;
        }
        // The fraction of a millisecond is carried on so that the times do not drift. 12 frames of
        // 1024 samples at 44100 Hz give 278 ms with 28200 left over, and the next 12 then give
        // 279.
        const int64_t sum = units + m_residual;
        const auto ms = static_cast<int32_t>(sum / m_info.sampleRate);
        TmxPacket* packet = new (std::nothrow) TmxPacket(m_pool, m_codec, 1, 0, 0, m_aggregation.aggCount, n,
                                                         ms, m_aggregation.aggTime, q, &m_mediaInfo);
        if (!packet || !packet->GetPacketDataAddr() || !SubmitPacket(packet)) {
            // Not taken: the frames stay queued and make the packet again later.
            delete packet;
            return;
        }
        // Residual, sequence number, time and queue move on only after the packet was taken;
        // otherwise the repeated packet would carry the wrong number and time.
        m_residual = sum % m_info.sampleRate;
        ++m_aggregation.aggCount;
        m_aggregation.aggTime =
            static_cast<int32_t>(std::min<int64_t>(int64_t(m_aggregation.aggTime) + ms, INT32_MAX));
        m_queue->Consume(n);
    }
}

bool TmxAudioEsDemuxer::Seek(int32_t ms)
{
    if (!m_queue || m_scanning || m_totalSize <= 0 || m_mediaInfo.durationMs <= 0 || ms < 0)
        return false;
    // Reset works from this value, so it is set before the source is moved.
    m_targetMs = ms;
    // In proportion to the time: 30000 ms of 120000 in 2000000 audio bytes gives offset 500000, to
    // which the header bytes are added.
    const int64_t c = int64_t(ms) * AudioBytes() / m_mediaInfo.durationMs;
    if (c > AudioBytes())
        return false;
    SeekToByte(m_headerBytes + c);
    return true;
}

// Leaves m_state as it is, so a stream already described goes on with packets and its head is not
// read again.
bool TmxAudioEsDemuxer::Reset()
{
    const bool reset = TmxDemuxer::Reset();
    if (m_queue)
        m_queue->Reset();
    m_resync = true;
    m_residual = 0;
    m_skip = 0;
    // The same byte that Seek aims at. Parse drops what arrives before it, should the source
    // resume earlier; without a known duration nothing is dropped.
    m_skipUntil =
        m_mediaInfo.durationMs > 0 ? AudioBytes() * m_targetMs / m_mediaInfo.durationMs + m_headerBytes : 0;
    m_aggregation.aggLength = 0;
    m_aggregation.aggDuration = 0;
    m_aggregation.aggCount = 0;
    m_aggregation.aggTime = m_targetMs;
    return reset;
}

int32_t TmxAudioEsDemuxer::FindFrame(const uint8_t* data, int32_t length, bool stopAtId3,
                                     const TmxEsFrame* match) const
{
    if (!data || length < 4)
        return 0;
    for (int32_t i = 0; i + 4 <= length; ++i) {
        if (stopAtId3 && std::memcmp(data + i, "ID3", 3) == 0)
            return i;
        TmxEsFrame f;
        if (!Frame(data + i, length - i, &f) || (match && f.stream != match->stream))
            continue;
        // Audio data can look like a header, so the following one must agree. When it lies beyond
        // the data, the candidate is accepted without this check.
        if (int64_t(i) + f.frameSize + 4 <= length) {
            TmxEsFrame next;
            if (!Frame(data + i + f.frameSize, length - i - f.frameSize, &next) || next.stream != f.stream)
                continue;
        }
        return i;
    }
    // The last 3 bytes are too few to test and may begin a header, so the caller keeps them: 1000
    // bytes give 997.
    return length - 3;
}
