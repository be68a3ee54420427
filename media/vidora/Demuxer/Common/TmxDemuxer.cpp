/*
 * Passes source blocks to a subclass's Parse and hands the packets it makes to the notify object.
 * SubmitPacket clears m_accepting when a packet is refused and keeps that packet in m_kept. Until
 * the packet is taken or Reset drops it, Input offers it again instead of parsing, so at most one
 * packet waits here.
 */
#include "media/vidora/Demuxer/Common/TmxDemuxer.h"

#include "media/vidora/Common/TmxLog.h"
#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/Common/TmxPacket.h"
#include "media/vidora/Interface/TmxNotify.h"

TmxDemuxer::TmxDemuxer(TmxMemPool* pool, TmxNotify* notify, int32_t kind) : m_pool(pool), m_notify(notify)
{
    m_mediaInfo.container = kind;
    m_contentInfo = static_cast<TmxContentInfo*>(TmxMallocZero(sizeof(TmxContentInfo)));
    m_aggregation.aggData = static_cast<uint8_t*>(TmxMalloc(kTmxAggregationSize));
    m_aggregation.aggTime = -1;
}

TmxDemuxer::~TmxDemuxer()
{
    delete m_kept;
    TmxFreeSafe(&m_aggregation.aggData);
    TmxFreeSafe(&m_contentInfo);
}

bool TmxDemuxer::SeekToByte(int64_t position)
{
    return m_notify && m_notify->OnDemuxSeekSource(position);
}

bool TmxDemuxer::Reset()
{
    delete m_kept;
    m_kept = nullptr;
    m_accepting = 1;
    m_endReached = 0;
    return true;
}

uint8_t TmxDemuxer::IsAccepting()
{
    return m_accepting;
}

void TmxDemuxer::OnProtocolConnTime(int32_t) {}
void TmxDemuxer::OnProtocolAVTimeStamp(int32_t, int32_t) {}
void TmxDemuxer::OnNewSegment() {}

bool TmxDemuxer::Input(const uint8_t* data, int32_t length, int64_t position, int64_t total)
{
    if (m_accepting) {
        // A total of zero or less leaves the last known size in force. The end flag is set before
        // Parse runs, so Parse can already see it: position 900 with length 100 reaches a total of
        // 1000.
        if (total > 0)
            m_totalSize = total;
        // A block without a place in the source (a negative position: a playlist's segments,
        // whose total is a duration) never ends it.
        if (m_totalSize > 0 && length >= 0 && position >= 0 && position + length >= m_totalSize)
            m_endReached = 1;
        return Parse(data, length, position, total);
    }
    if (m_kept) {
        m_accepting = m_notify && m_notify->OnDemuxPacket(m_kept) ? 1 : 0;
        if (m_accepting) {
            delete m_kept;
            m_kept = nullptr;
        }
    } else {
        TMX_LOG_ERROR("Last Packet == NULL");
    }
    return false;
}

bool TmxDemuxer::SubmitPacket(TmxPacket* packet)
{
    if (!m_accepting)
        return false;
    // Without a notify object the packet counts as refused and is kept.
    m_accepting = m_notify && m_notify->OnDemuxPacket(packet) ? 1 : 0;
    if (m_accepting)
        delete packet;
    else
        m_kept = packet;
    return true;
}
