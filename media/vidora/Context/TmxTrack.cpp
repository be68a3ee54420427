/*
 * Buffers one track's packets in a window of slots addressed by sequence number, where m_base is
 * the number of slot 0, m_readSeq the next to hand out and m_lastSeq the highest stored. Adding
 * copies the payload into pool memory owned by the slot; getting copies it out, releases it and
 * steps over gaps. The video variant also lists key packets in step with the window, so that a
 * seek lands on a key and reading stops at a lost packet. Buffer levels and flushes are reported
 * to the engine along the way.
 */
#include "media/vidora/Context/TmxTrack.h"

#include "media/vidora/Common/TmxLog.h"

#include <cstring>
#include <new>

// Bits 8 to 15 of `type` choose the class: 0x0102 has 1 there and makes a video track, 0x0201 a
// plain one. The result is null when memory runs out, and the caller owns it.
TmxTrack* TmxTrack::Create(TmxNotify* engine, TmxMemPool* pool, uint32_t trackId, uint32_t type)
{
    if (((type >> 8) & 0xFF) == 1)
        return new (std::nothrow) TmxVideoTrack(engine, pool, trackId, type);
    return new (std::nothrow) TmxTrack(engine, pool, trackId, type);
}

TmxTrack::TmxTrack(TmxNotify* engine, TmxMemPool* pool, uint32_t trackId, uint32_t type)
    : m_engine(engine), m_pool(pool), m_trackId(trackId), m_codec(type)
{
    // A failed allocation leaves the object alive without slots, so the methods test m_slots
    // before using it.
    if (m_pool)
        m_slots = reinterpret_cast<TmxPacketSlot*>(m_pool->AllocZero(kCapacity * sizeof(TmxPacketSlot)));
    if (!m_slots)
        TMX_LOG_ERROR("Track alloc header failed");
}

TmxTrack::~TmxTrack()
{
    if (!m_slots)
        return;
    // The payloads have to go back to the pool before the block holding their pointers does. Both
    // steps use m_pool, so the pool must outlive the track.
    TmxTrack::Clear();
    auto* block = reinterpret_cast<uint8_t*>(m_slots);
    m_pool->Release(&block);
}

void TmxTrack::ReleaseSlot(TmxPacketSlot* slot)
{
    if (slot->data)
        m_pool->Release(&slot->data);
    // A zeroed slot counts as empty; a stale data pointer would be taken for a stored packet and
    // released twice.
    std::memset(slot, 0, sizeof(*slot));
}

// Answers 1 when the packet was stored, 0 when it was refused (other track, no room, no memory)
// and -1 when it was dropped as late, duplicate or unusable.
int TmxTrack::AddPacket(TmxPacket* packet)
{
    if (!m_slots) {
        TMX_LOG_ERROR("Track has NULL header");
        return -1;
    }
    if (!packet) {
        TMX_LOG_ERROR("Add Packet is NULL");
        return -1;
    }
    if (!m_pool) {
        TMX_LOG_ERROR("MemPool is NULL");
        return -1;
    }
    const TmxPacketHeader& header = packet->Header();
    if (header.trackId != m_trackId) {
        TMX_LOG_ERROR("Packet TrackID mismatch");
        return 0;
    }
    if (header.length <= 0 || !packet->GetPacketDataAddr()) {
        TMX_LOG_ERROR("Packet frame size is 0");
        return -1;
    }
    const int32_t s = header.seq;
    if (s < m_readSeq)
        return -1;  // late
    // After a clear, the first packet defines where the window starts, so numbering may resume at
    // any value from 0 up.
    if (m_restart) {
        m_base = m_readSeq = m_lastSeq = s;
        m_restart = false;
    }
    // Widened to 64 bits because the distance between two sequence numbers may not fit in 32.
    if (static_cast<int64_t>(s) - m_base >= kCapacity) {
        // Move the window only once something was taken from its front.
        if (static_cast<int64_t>(m_readSeq - m_base) * 1600 <= kCapacity)
            return 0;
        // With base 100, read 130 and last 400, 271 slots move down by 30 and the base becomes
        // 130. Payload ownership moves with the slots, so the vacated end is zeroed to leave one
        // owner per payload.
        const int32_t kept = m_lastSeq - m_readSeq + 1;
        std::memmove(m_slots, Slot(m_readSeq), kept * sizeof(TmxPacketSlot));
        std::memset(m_slots + kept, 0, (kCapacity - kept) * sizeof(TmxPacketSlot));
        m_base = m_readSeq;
        if (static_cast<int64_t>(s) - m_base >= kCapacity)
            return 0;
    }
    TmxPacketSlot* slot = Slot(s);
    if (slot->data)
        return -1;  // duplicate
    uint8_t* data = m_pool->Alloc(header.length);
    if (!data)
        return 0;
    // The slot gets its own copy; the caller keeps its packet and may reuse it.
    std::memcpy(data, packet->GetPacketDataAddr(), header.length);
    slot->header = header;
    slot->data = data;
    if (s > m_lastSeq) {
        // The window was empty, so reading jumps to this packet. After 10 was taken all three
        // positions are 11; if 13 arrives next, reading starts at 13, and 12 is late from then on.
        if (m_lastSeq == m_base && m_readSeq == m_base && !m_slots[0].data)
            m_readSeq = s;
        m_lastSeq = s;
    } else if (m_lastSeq == m_base && m_readSeq == m_base && s == m_base) {
        m_readSeq = s;
    }
    m_addedMs += header.duration;
    if (m_addedMs >= m_reportMs) {
        if (m_engine)
            m_engine->OnTrackBuffered(BufferedTime(), this);
        m_addedMs = m_takenMs = 0;
    }
    // One insertion step: the newest packet's timestamp moves back to its place, so timestamps
    // handed out never decrease.
    const int32_t t = SlotTimestamp(m_lastSeq);
    // Only timestamps move; payloads stay in sequence order. Stored times 0, 80, 120 followed by
    // 40 become 0, 40, 80, 120. Empty slots yield -1 and are stepped over.
    if (t != -1) {
        int32_t target = m_lastSeq;
        for (int32_t i = m_lastSeq - 1; i >= m_readSeq; --i) {
            const int32_t ts = SlotTimestamp(i);
            if (ts == -1)
                continue;
            if (ts <= t)
                break;
            TmxPacket::SetSlotTimestamp(Slot(target), ts);
            target = i;
        }
        TmxPacket::SetSlotTimestamp(Slot(target), t);
    }
    return 1;
}

bool TmxTrack::Add(TmxPacket* packet)
{
    // Only a refusal counts as failure; a late or duplicate packet is reported as handled.
    return AddPacket(packet) != 0;
}

bool TmxTrack::Get(TmxPacket* packet)
{
    if (!m_slots) {
        TMX_LOG_ERROR("Track has NULL header");
        return false;
    }
    if (!packet) {
        TMX_LOG_ERROR("Get Packet is NULL");
        return false;
    }
    if (!m_pool) {
        TMX_LOG_ERROR("MemPool is NULL");
        return false;
    }
    // Slot 0 being empty while base and last coincide is the mark of an empty window.
    if (m_base == m_lastSeq && !m_slots[0].data)
        return false;
    TmxPacketSlot* slot = Slot(m_readSeq);
    // When the copy fails, the slot and the read position stay as they were, so the packet is not
    // lost.
    if (!packet->CopyFrom(slot->header, slot->data))
        return false;
    if (!slot->data)
        packet->Header() = TmxPacketHeader{};
    if (slot->data)
        m_pool->Release(&slot->data);
    slot->data = nullptr;
    if (m_readSeq < m_lastSeq) {
        std::memset(slot, 0, sizeof(*slot));
        // Skips missing numbers: after 5, with 6 and 7 absent, reading goes on at 8. The slot at
        // m_lastSeq bounds the walk.
        do {
            ++m_readSeq;
        } while (m_readSeq < m_lastSeq && !Slot(m_readSeq)->data);
    } else {
        // The last packet was taken, so the window restarts empty just behind it: after 10, all
        // three positions are 11.
        m_base = m_readSeq = m_lastSeq = m_readSeq + 1;
        std::memset(m_slots, 0, kCapacity * sizeof(TmxPacketSlot));
    }
    return true;
}

void TmxTrack::FlushBeforeRead()
{
    // Callers set m_readSeq first, since it bounds the release. Slots already handed out are
    // empty, so passing them again does no harm. The base stays put until AddPacket needs the
    // room.
    for (int32_t seq = m_base; seq < m_readSeq; ++seq)
        ReleaseSlot(Slot(seq));
    if (m_engine)
        m_engine->OnTrackFlush(this);
}

// Moves only the read position, and only for times from the start of the packet at m_readSeq up to
// the end of the last one; on false nothing has changed.
bool TmxTrack::SeekSlots(int32_t time)
{
    const int32_t first = SlotTimestamp(m_readSeq);
    const int32_t last = SlotTimestamp(m_lastSeq);
    const int32_t end = last == -1 ? -1 : last + Slot(m_lastSeq)->header.duration;
    if (first == -1 || end == -1 || time < first || time >= end)
        return false;
    if (time == first)
        return true;
    if (time >= last) {
        m_readSeq = m_lastSeq;
        return true;
    }
    // The last packet starting at or before `time`; a time in a gap after it takes the next one.
    int32_t lo = m_readSeq;
    int32_t hi = m_lastSeq;
    while (hi - lo > 1) {
        int32_t mid = lo + (hi - lo) / 2;
        // An empty slot has no time to compare, so the probe walks back to a filled one.
        while (mid > lo && SlotTimestamp(mid) == -1)
            --mid;
        if (mid == lo)
            break;
        const int32_t ts = SlotTimestamp(mid);
        if (ts == time) {
            lo = mid;
            break;
        }
        if (ts > time)
            hi = mid;
        else
            lo = mid;
    }
    int32_t answer = lo;
    // For packets at 0 and 100, each lasting 40, time 60 lies past the end of the first, so the
    // one at 100 is chosen; time 30 stays with the first.
    if (time >= SlotTimestamp(lo) + Slot(lo)->header.duration) {
        int32_t next = lo + 1;
        while (next <= m_lastSeq && SlotTimestamp(next) == -1)
            ++next;
        if (next <= m_lastSeq && SlotTimestamp(next) > time)
            answer = next;
    }
    m_readSeq = answer;
    return true;
}

bool TmxTrack::Seek(int32_t* timeMs)
{
    if (!m_pool) {
        TMX_LOG_ERROR("MemPool is NULL");
        return false;
    }
    if (!m_slots || !timeMs || SlotTimestamp(m_readSeq) == -1 || SlotTimestamp(m_lastSeq) == -1)
        return false;
    const bool found = SeekSlots(*timeMs);
    if (found && m_readSeq > m_base)
        FlushBeforeRead();
    *timeMs = SlotTimestamp(m_readSeq);
    // A jump makes the running sums meaningless, so both reports start counting afresh. `timeMs`
    // now holds the time of the read position, even when nothing was found.
    m_addedMs = m_takenMs = 0;
    return found;
}

bool TmxTrack::Clear()
{
    if (!m_slots) {
        TMX_LOG_ERROR("Track has NULL Header");
        return false;
    }
    if (!m_pool) {
        TMX_LOG_ERROR("MemPool is NULL");
        return false;
    }
    // Slots before m_readSeq gave up their payloads when they were read or flushed, so the release
    // starts there.
    for (int32_t seq = m_readSeq; seq <= m_lastSeq && seq - m_base < kCapacity; ++seq)
        ReleaseSlot(Slot(seq));
    std::memset(m_slots, 0, kCapacity * sizeof(TmxPacketSlot));
    m_base = m_readSeq = m_lastSeq = 0;
    m_addedMs = m_takenMs = 0;
    m_restart = true;
    return true;
}

int32_t TmxTrack::BufferedTime() const
{
    if (!m_slots)
        return 0;
    // From the start of the next packet to the end of the last, plus m_decodedMs: read at 1000,
    // last at 5000 lasting 40 and 200 decoded give 4240. The 64-bit sum cannot overflow.
    const int64_t t = static_cast<int64_t>(SlotTimestamp(m_lastSeq)) + Slot(m_lastSeq)->header.duration +
                      m_decodedMs - SlotTimestamp(m_readSeq);
    return t > 0 ? static_cast<int32_t>(t) : 0;
}

int32_t TmxTrack::BufferedCount() const
{
    // Measured as a distance between sequence numbers, so missing packets count too.
    const int32_t n = m_decodedCount + m_lastSeq - m_readSeq;
    return n > 0 ? n : 0;
}

void TmxTrack::OnRendered(const TmxPacket* packet)
{
    if (!packet)
        return;
    m_takenMs += packet->GetDuration();
    // With packets of 40 ms, the 25th triggers the report. A report from AddPacket also resets
    // this sum.
    if (m_takenMs >= 1000) {
        if (m_engine)
            m_engine->OnTrackBuffered(BufferedTime(), this);
        m_takenMs = 0;
    }
}

TmxVideoTrack::TmxVideoTrack(TmxNotify* engine, TmxMemPool* pool, uint32_t trackId, uint32_t type)
    : TmxTrack(engine, pool, trackId, type)
{
    // Without the key list the track still stores and delivers packets, but Seek fails.
    if (m_pool && m_slots)
        m_keys = reinterpret_cast<TmxKeyEntry*>(m_pool->AllocZero(kKeyCapacity * sizeof(TmxKeyEntry)));
}

TmxVideoTrack::~TmxVideoTrack()
{
    if (m_keys) {
        auto* block = reinterpret_cast<uint8_t*>(m_keys);
        m_pool->Release(&block);
    }
}

void TmxVideoTrack::ClearKeys()
{
    if (m_keys)
        std::memset(m_keys, 0, kKeyCapacity * sizeof(TmxKeyEntry));
    m_keyRead = m_keyCount = 0;
}

bool TmxVideoTrack::Add(TmxPacket* packet)
{
    if (!m_keys)
        return TmxTrack::Add(packet);
    const bool key = packet && packet->GetKey() != 0;
    // Entries before m_keyRead are used up, so a full list is shifted down over them. If none is
    // used up, the key packet is refused before it is stored, as a seek could not find it without
    // an entry.
    if (key && m_keyCount + 1 > kKeyCapacity) {
        const int32_t unread = m_keyCount - m_keyRead;
        std::memmove(m_keys, m_keys + m_keyRead, unread * sizeof(TmxKeyEntry));
        std::memset(m_keys + unread, 0, (kKeyCapacity - unread) * sizeof(TmxKeyEntry));
        m_keyRead = 0;
        m_keyCount = unread;
        if (m_keyCount + 1 > kKeyCapacity)
            return false;
    }
    const int r = AddPacket(packet);
    // Only a stored packet gets an entry; a duplicate key would otherwise be listed twice and put
    // the list out of step with the slots.
    if (r == 1 && key) {
        const TmxPacketHeader& h = packet->Header();
        TmxPacket::SetKeyEntry(&m_keys[m_keyCount++], h.seq, h.duration, h.timestamp);
    }
    return r != 0;
}

bool TmxVideoTrack::Get(TmxPacket* packet)
{
    if (!m_slots || !packet)
        return TmxTrack::Get(packet);
    if (m_base == m_lastSeq && !m_slots[0].data)
        return false;
    const TmxPacketSlot* slot = Slot(m_readSeq);
    if (!slot->data)
        return false;
    // A seq of 0 in m_lastOut stands for no predecessor, so the first packet after a seek or clear
    // may carry any number. With 10 handed out and 13 next, the call fails.
    if (m_lastOut.seq != 0 &&
        static_cast<int64_t>(slot->header.seq) != static_cast<int64_t>(m_lastOut.seq) + 1)
        return false;  // a packet was lost: nothing until a seek or clear
    if (!TmxTrack::Get(packet))
        return false;
    m_lastOut = packet->Header();
    // The key just delivered is the first unread entry, so the list advances with it; once used
    // up, it starts again at index 0.
    if (packet->GetKey() && m_keys && m_keyRead < m_keyCount) {
        TmxPacket::ZeroKeyEntry(&m_keys[m_keyRead]);
        if (++m_keyRead >= m_keyCount)
            ClearKeys();
    }
    return true;
}

bool TmxVideoTrack::Seek(int32_t* timeMs)
{
    if (!m_pool) {
        TMX_LOG_ERROR("MemPool is NULL");
        return false;
    }
    if (!m_keys || !timeMs || m_keyCount <= m_keyRead)
        return false;
    const int32_t first = TmxPacket::KeyTimestamp(m_keys[m_keyRead]);
    const TmxKeyEntry& lastEntry = m_keys[m_keyCount - 1];
    const int32_t lastTs = TmxPacket::KeyTimestamp(lastEntry);
    if (first == -1 || lastTs == -1)
        return false;
    const int32_t end = lastTs + lastEntry.duration;
    const int32_t time = *timeMs;
    bool found = false;
    if (time >= first && time < end) {
        int32_t lo = m_keyRead;
        int32_t hi = m_keyCount - 1;
        // Finds the last key at or before `time`, so the landing is never later than asked: with
        // keys at 0, 2000 and 4000, time 3500 lands on 2000.
        if (time >= lastTs) {
            lo = hi;
        } else {
            while (hi - lo > 1) {
                const int32_t mid = lo + (hi - lo) / 2;
                if (TmxPacket::KeyTimestamp(m_keys[mid]) <= time)
                    lo = mid;
                else
                    hi = mid;
            }
        }
        const int32_t seq = TmxPacket::KeySeq(m_keys[lo]);
        // The listed key must still lie between the read position and the last stored packet;
        // otherwise the seek fails and the position stays.
        if (seq >= m_readSeq && seq <= m_lastSeq) {
            m_readSeq = seq;
            // Entries before the target go together with their packets, so the first unread entry
            // again matches the next key Get will deliver.
            for (int32_t i = m_keyRead; i < lo; ++i)
                TmxPacket::ZeroKeyEntry(&m_keys[i]);
            m_keyRead = lo;
            if (m_readSeq > m_base)
                FlushBeforeRead();
            found = true;
        }
    }
    *timeMs = SlotTimestamp(m_readSeq);
    // Forgetting the last packet lifts the gap check in Get, even when the seek found nothing.
    m_lastOut = TmxPacketHeader{};
    m_addedMs = m_takenMs = 0;
    return found;
}

bool TmxVideoTrack::Clear()
{
    // Keys refer to packets by sequence number, so they must not outlive the slots, which the base
    // call empties.
    ClearKeys();
    m_lastOut = TmxPacketHeader{};
    return TmxTrack::Clear();
}
