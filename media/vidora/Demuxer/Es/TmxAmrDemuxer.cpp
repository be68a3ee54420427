#include "media/vidora/Demuxer/Es/TmxAmrDemuxer.h"

#include "media/vidora/Common/TmxLog.h"
#include "media/vidora/Common/TmxPacket.h"
#include "media/vidora/Common/TmxQueue.h"
#include "media/vidora/Demuxer/Common/TmxEsFrames.h"
#include "media/vidora/Interface/TmxNotify.h"

#include <new>

TmxAmrDemuxer::TmxAmrDemuxer(TmxMemPool* pool, TmxNotify* notify) : TmxDemuxer(pool, notify, kTmxDemuxAmr)
{
    m_mediaInfo.videoCodec = kTmxVideoNone;
    m_mediaInfo.audioCodec = kTmxAudioAmrNb;
    m_queue = new (std::nothrow) TmxQueue(kQueueSize);
    if (m_queue && m_queue->Capacity() == 0) {
        delete m_queue;
        m_queue = nullptr;
    }
}

TmxAmrDemuxer::~TmxAmrDemuxer()
{
    delete m_queue;
}

bool TmxAmrDemuxer::Parse(const uint8_t* data, int32_t length, int64_t position, int64_t total)
{
    m_totalSize = total;
    if (!m_queue || m_failed)
        return false;
    if (!data || length <= 0) {
        // No new bytes; what refused packets left queued goes now (at the end of the source
        // nothing else would cut it).
        Cut(position + 1000 >= total);
        return false;
    }
    const uint8_t* bytes = data;
    int32_t count = length;
    if (position == 0) {
        m_magic = AmrMagicLength(data, length);
        if (m_magic == 0) {
            // Not AMR-NB storage format (AMR-WB included): said once, and nothing more is read.
            m_failed = true;
            if (m_notify)
                m_notify->OnDemuxError(4095);
            return true;
        }
        AmrStreamInfo(data, length, &m_rate, &m_channels);
        bytes += m_magic;
        count -= m_magic;
    }
    const bool nearEnd = position + length + 1000 >= total;
    if (!m_queue->Push(bytes, count)) {
        // Full because packets were refused: cut what is queued, then try again.
        Cut(nearEnd);
        if (!m_queue->Push(bytes, count)) {
            TMX_LOG_ERROR("Demuxer AMR Queue Buf Full");
            return false;
        }
    }
    if (m_queue->Unread() == 0) {
        TMX_LOG_ERROR("Demuxer Queue Buf Empty");
        return true;
    }
    Cut(nearEnd);
    return true;
}

void TmxAmrDemuxer::Cut(bool nearEnd)
{
    int32_t unread = 0;
    uint8_t* queued = m_queue->Peek(&unread);
    if (unread <= 0)
        return;
    if (m_resync) {
        // After a seek: on to the first byte from which frame headers chain up.
        const int32_t skip = AmrFindSync(queued, unread);
        if (skip > 0)
            m_queue->Consume(skip);
        m_resync = false;
        queued = m_queue->Peek(&unread);
        if (unread <= 0)
            return;
    }
    if (m_mediaInfo.durationMs == 0) {
        int32_t bitRate = 0;
        const int32_t ms = AmrEstimate(queued, unread, m_totalSize, &bitRate);
        if (ms == 0)
            return;
        m_mediaInfo.durationMs = ms;
        m_mediaInfo.audioBitrate = bitRate;
        m_frameSize = AmrFrameSize(queued[0]);
    }
    if (m_mediaInfo.sampleRate == 0 || m_mediaInfo.channels == 0) {
        // From the magic of the first delivery, which need not have held a whole frame.
        if (m_rate == 0 || m_channels == 0)
            return;
        m_mediaInfo.sampleRate = m_rate;
        m_mediaInfo.channels = m_channels;
        if (m_notify)
            m_notify->OnDemuxMediaInfo(&m_mediaInfo);
    }
    for (int round = 0; round < 100 && m_accepting; ++round) {
        queued = m_queue->Peek(&unread);
        if (unread <= 0 || !(unread > 10 || nearEnd))
            break;
        int64_t units = 0;
        int32_t n = 0;
        const int32_t frames = AmrSeek(kPacketMs, queued, unread, &units, &n);
        if (n == 0 || n > unread)
            break;
        const int64_t sum = m_residual + units;
        const auto ms = static_cast<int32_t>(sum / 8000);
        TmxPacket* packet =
            new (std::nothrow) TmxPacket(m_pool, kTmxAudioAmrNb, static_cast<uint32_t>(frames), 0, 0,
                                         m_packetCount, n, ms, m_timeMs, queued, &m_mediaInfo);
        if (!packet || !packet->GetPacketDataAddr() || !SubmitPacket(packet)) {
            // Not taken: the frames stay queued and make the packet again later.
            delete packet;
            break;
        }
        m_residual = sum % 8000;
        if (ms > 0) {
            ++m_packetCount;
            m_timeMs += ms;
        }
        m_queue->Consume(n);
    }
}

bool TmxAmrDemuxer::Seek(int32_t ms)
{
    if (!m_queue || m_totalSize <= 0 || m_mediaInfo.durationMs <= 0 || ms < 0)
        return false;
    const int32_t magic = m_mediaInfo.channels > 1 ? 16 : 6;
    const int64_t frames = m_totalSize - magic;
    int64_t b = static_cast<int64_t>(ms) * frames / m_mediaInfo.durationMs;
    if (b > m_totalSize)
        return false;
    // On the grid of whole frames after the magic, so that a constant-rate file lands on a header;
    // other files find one through the resynchronisation of the next delivery.
    if (m_frameSize > 0)
        b -= b % m_frameSize;
    b += magic;
    if (b > m_totalSize)
        b = m_totalSize;
    const bool moved = SeekToByte(b);
    if (moved) {
        TmxDemuxer::Reset();
        m_queue->Reset();
        m_residual = 0;
        m_packetCount = 0;
        m_timeMs = ms;
        m_seekPosition = b;
        m_resync = true;
    }
    return moved;
}
