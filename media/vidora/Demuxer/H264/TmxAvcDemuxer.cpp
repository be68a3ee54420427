/*
 * Gathers raw H.264 blocks in a growing buffer and cuts them into one packet per access unit.
 * Parse appends a block with Gather and then runs Cut, which delivers units while the base accepts
 * packets. The bytes from m_read to m_end are not yet cut, and m_scan carries the search for a
 * unit's end from one call to the next.
 */
#include "media/vidora/Demuxer/H264/TmxAvcDemuxer.h"

#include "media/vidora/Common/TmxLog.h"
#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/Common/TmxPacket.h"
#include "media/vidora/Interface/TmxNotify.h"

#include <cstring>
#include <new>

TmxAvcDemuxer::TmxAvcDemuxer(TmxMemPool* pool, TmxNotify* notify) : TmxDemuxer(pool, notify, kTmxDemuxH264)
{
    m_buffer = static_cast<uint8_t*>(TmxMalloc(kInitialBuffer));
    m_capacity = m_buffer ? kInitialBuffer : 0;
}

TmxAvcDemuxer::~TmxAvcDemuxer()
{
    TmxFreeSafe(&m_buffer);
}

bool TmxAvcDemuxer::Seek(int32_t)
{
    return false;
}

// m_configured, m_time and m_count also carry on, so later packets continue the same numbering and
// times.
bool TmxAvcDemuxer::Reset()
{
    return TmxDemuxer::Reset();
}

bool TmxAvcDemuxer::Gather(const uint8_t* data, int32_t length)
{
    // Consumed bytes are removed only when the block would not fit behind m_end, which saves a
    // move on most calls with room left.
    if (length > m_capacity - m_end && m_read > 0) {
        std::memmove(m_buffer, m_buffer + m_read, m_end - m_read);
        m_end -= m_read;
        m_read = 0;
    }
    if (length <= m_capacity - m_end) {
        std::memcpy(m_buffer + m_end, data, length);
        m_end += length;
        return true;
    }
    const int64_t needed = static_cast<int64_t>(m_end) + length;
    if (needed > kMaxBuffer) {
        // No access unit is this large: what was gathered is dropped, and the next unit found
        // starts the stream again.
        TMX_LOG_ERROR("TmxAVCDemuxer unit above %d bytes dropped", kMaxBuffer);
        m_read = m_end = 0;
        m_scan = {};
        if (length > m_capacity)
            return true;  // nor can this block be held: it goes as well
        std::memcpy(m_buffer, data, length);
        m_end = length;
        return true;
    }
    // Doubling from 81920, a need of 200000 gives 327680. The capacity must not be 0 or this would
    // never end; Parse ensures that by refusing blocks without a buffer.
    int64_t size = m_capacity;
    while (size < needed)
        size *= 2;
    void* grown = TmxRealloc(m_buffer, static_cast<size_t>(size));
    // Buffer and capacity are still the old ones here, so the block can be offered again.
    if (!grown)
        return false;
    m_buffer = static_cast<uint8_t*>(grown);
    m_capacity = static_cast<int32_t>(size);
    std::memcpy(m_buffer + m_end, data, length);
    m_end += length;
    return true;
}

void TmxAvcDemuxer::Cut()
{
    while (m_accepting) {
        const uint8_t* unit = m_buffer + m_read;
        const int32_t available = m_end - m_read;
        // 0 means that no end was found in the bytes so far.
        int32_t n = H264AccessUnitEnd(unit, available, &m_scan);
        if (n == 0) {
            if (!EndReached() || available <= 0)
                return;
            n = available;  // the last unit: nothing follows it
            m_scan = {};
        }
        if (!m_configured) {
            // Units before the first parameter sets can't be decoded. They are skipped without
            // advancing m_time, so the first packet starts at 0.
            if (!H264HasParameterSets(unit, n)) {
                m_read += n;
                continue;
            }
            m_configured = true;
            m_mediaInfo.videoCodec = kTmxVideoH264;
            H264PictureSize(unit, n, &m_mediaInfo.width, &m_mediaInfo.height);
            m_mediaInfo.durationMs = 0;
            if (m_notify)
                m_notify->OnDemuxMediaInfo(&m_mediaInfo);
        }
        // Times are counted, not read from the stream: the third packet is stamped 80 ms.
        TmxPacket* packet = new (std::nothrow)
            TmxPacket(m_pool, kTmxVideoH264, 1, 0, 1, m_count, n, kUnitMs, m_time, unit, &m_mediaInfo);
        if (!packet || !packet->GetPacketDataAddr()) {
            TMX_LOG_ERROR(packet ? "pPacket->GetPacketDataAddr()  failed " : "new TmxPacket  failed ");
            delete packet;
            // The unit stays; the scan finds it again next time.
            return;
        }
        if (!SubmitPacket(packet))
            delete packet;
        ++m_count;
        m_time += kUnitMs;
        m_read += n;
    }
}

bool TmxAvcDemuxer::Parse(const uint8_t* data, int32_t length, int64_t, int64_t)
{
    if (!m_accepting || !m_buffer)
        return false;
    if (!data || length <= 0) {
        Cut();
        return false;
    }
    if (!Gather(data, length))
        return false;
    // Cut may stop early when the base is full, but the block is already in the buffer and must
    // not come again, hence true.
    Cut();
    return true;
}
