/*
 * Cycles a fixed chain of items: filling moves m_current one item towards the tail, and releasing
 * links the head item behind the tail, where it is free again. m_current and m_free describe the
 * same boundary, so they must change together. In a packet list the writer first fills the block
 * that CurrentData returns, then Push attaches the header and commits the item, and PopInto copies
 * the oldest item out. TmxDataList shares none of this; its unread bytes lie between m_read and
 * m_write in one flat buffer.
 */
#include "media/vidora/Common/TmxList.h"

#include "media/vidora/Common/TmxMemory.h"

#include <cstring>

TmxListItem::~TmxListItem() = default;

TmxPacketListItem::TmxPacketListItem(int32_t dataSize) : m_packet(new TmxPacket(nullptr, dataSize, nullptr))
{
}

TmxPacketListItem::~TmxPacketListItem()
{
    delete m_packet;
}

uint8_t* TmxPacketListItem::DataAddr() const
{
    return m_packet ? m_packet->GetPacketDataAddr() : nullptr;
}

bool TmxPacketListItem::MakeData(int32_t n)
{
    if (!m_packet)
        return false;
    if (!m_packet->ResizeData(n))
        return false;
    // ResizeData may have carried old bytes over, so the whole block is cleared here. With n of 0
    // or less no block is left to clear.
    if (m_packet->GetPacketDataAddr() && n > 0)
        std::memset(m_packet->GetPacketDataAddr(), 0, n);
    return true;
}

bool TmxPacketListItem::TakeHeader(const TmxPacket& packet, int32_t length)
{
    m_packet->CopyHeader(packet);
    // The length has to follow CopyHeader, which replaces the whole header, length included. The
    // data block is not touched.
    m_packet->SetLength(length);
    return true;
}

bool TmxPacketListItem::CopyInto(TmxPacket* packet) const
{
    return packet->CopyFrom(m_packet->Header(), m_packet->GetPacketDataAddr());
}

bool TmxPacketListItem::GetPacket(TmxPacket** packet)
{
    *packet = m_packet;
    return true;
}

void TmxPacketListItem::ClearPacket()
{
    m_packet->Clear();
}

bool TmxMsgListItem::SetValue(int32_t value)
{
    m_value = value;
    return true;
}

bool TmxMsgListItem::GetValue(int32_t* value) const
{
    *value = m_value;
    return true;
}

bool TmxMsgListItem::ResetValue()
{
    m_value = -1;
    return true;
}

TmxList::TmxList(Kind kind, int32_t count, int32_t dataSize)
{
    for (int32_t i = 0; i < count; ++i) {
        TmxListItem* item = kind == kPacketItems ? static_cast<TmxListItem*>(new TmxPacketListItem(dataSize))
                                                 : static_cast<TmxListItem*>(new TmxMsgListItem);
        item->SetPrev(m_tail);
        if (m_tail)
            m_tail->SetNext(item);
        else
            m_head = item;
        m_tail = item;
        ++m_capacity;
    }
    m_current = m_head;
    m_free = m_capacity;
}

TmxList::~TmxList()
{
    for (TmxListItem* item = m_head; item;) {
        TmxListItem* next = item->Next();
        delete item;
        item = next;
    }
}

// Joins the neighbours of the item; where one is missing, m_head or m_tail moves instead.
// m_current and m_free are left alone, so the caller has to keep them right.
void TmxList::Unlink(TmxListItem* item)
{
    if (item->Prev())
        item->Prev()->SetNext(item->Next());
    else
        m_head = item->Next();
    if (item->Next())
        item->Next()->SetPrev(item->Prev());
    else
        m_tail = item->Prev();
    item->SetPrev(nullptr);
    item->SetNext(nullptr);
}

bool TmxList::Commit()
{
    if (m_free <= 0 || !m_current)
        return false;
    // Past the last free item Next is null, and a null m_current marks the full list.
    m_current = m_current->Next();
    --m_free;
    return true;
}

// With A filled and B and C free, the chain A B C becomes C A B: C now counts as the oldest filled
// item, m_current is still B, and one item is free.
bool TmxList::PushFront()
{
    if (m_free <= 0)
        return false;
    TmxListItem* item = m_tail;
    // When the tail is the current item it is the last free one, so nothing is free once it is
    // used.
    if (item == m_current)
        m_current = nullptr;
    if (item != m_head) {
        Unlink(item);
        item->SetNext(m_head);
        m_head->SetPrev(item);
        m_head = item;
    }
    --m_free;
    return true;
}

bool TmxList::Release()
{
    if (Count() <= 0)
        return false;
    TmxListItem* item = m_head;
    if (item != m_tail) {
        Unlink(item);
        item->SetPrev(m_tail);
        m_tail->SetNext(item);
        m_tail = item;
    }
    // m_current is null here only if the list was full. A full chain A B C becomes B C A, and A is
    // the one free item.
    if (!m_current)
        m_current = item;
    ++m_free;
    return true;
}

void TmxList::Reset()
{
    m_current = m_head;
    m_free = m_capacity;
}

TmxPacketList::TmxPacketList(int32_t count, int32_t dataSize) : TmxList(kPacketItems, count, dataSize) {}

uint8_t* TmxPacketList::CurrentData() const
{
    auto* item = static_cast<TmxPacketListItem*>(Current());
    return item && Free() > 0 ? item->DataAddr() : nullptr;
}

bool TmxPacketList::Push(const TmxPacket& packet, int32_t length)
{
    auto* item = static_cast<TmxPacketListItem*>(Current());
    if (Free() <= 0 || !item)
        return false;
    // Only the header is taken over. The data must already be in the block from CurrentData,
    // because Commit moves m_current on to the next item.
    item->TakeHeader(packet, length);
    return Commit();
}

bool TmxPacketList::PopInto(TmxPacket* packet)
{
    // The head is fetched before Release moves it behind the tail. The item stays allocated, so
    // its packet can still be copied and cleared afterwards.
    auto* item = static_cast<TmxPacketListItem*>(Head());
    if (!Release())
        return false;
    item->CopyInto(packet);
    item->ClearPacket();
    return true;
}

bool TmxPacketList::Front(TmxPacket** packet) const
{
    if (Count() <= 0)
        return false;
    return static_cast<TmxPacketListItem*>(Head())->GetPacket(packet);
}

bool TmxPacketList::ReserveAll(int32_t n)
{
    bool ok = true;
    // MakeData stands in front of ok, so the remaining items are still resized after one has
    // failed.
    for (TmxListItem* item = Head(); item; item = item->Next())
        ok = static_cast<TmxPacketListItem*>(item)->MakeData(n) && ok;
    return ok;
}

// The product is checked in 64 bits: 65536 records of 65536 bytes would wrap to 0 in 32 bits. A
// refused size gives capacity 0 and no buffer, and the push and pop methods then return false.
TmxDataList::TmxDataList(int32_t recordCount, int32_t recordSize)
    : m_capacity(recordCount > 0 && recordSize > 0 && int64_t(recordCount) * recordSize <= 0x7FFFFFEF
                     ? recordCount * recordSize
                     : 0),
      m_recordSize(recordSize)
{
    // This belongs in the body: m_buffer is declared before m_capacity, so an initializer for it
    // would run before the capacity is set.
    m_buffer = m_capacity > 0 ? static_cast<uint8_t*>(TmxMallocZero(m_capacity)) : nullptr;
    if (!m_buffer)
        m_capacity = 0;
    m_read = m_write = m_buffer;
}

TmxDataList::~TmxDataList()
{
    TmxFreeSafe(&m_buffer);
}

bool TmxDataList::PushFront(const uint8_t* data, int32_t n)
{
    if (!m_buffer || !data || n < 0)
        return false;
    const int32_t unread = Size();
    // Room in front of `read` alone is not enough: everything moves to the start of the buffer.
    if (static_cast<int64_t>(unread) + n > m_capacity)
        return false;
    // The unread bytes must move before the new ones are written over the start. With capacity 10,
    // 4 unread bytes at offset 4 and n = 3, they move to offsets 3 to 6, m_write becomes offset 7
    // and the last 3 bytes are zeroed.
    std::memmove(m_buffer + n, m_read, unread);
    std::memcpy(m_buffer, data, n);
    m_read = m_buffer;
    m_write = m_buffer + n + unread;
    std::memset(m_write, 0, m_capacity - (n + unread));
    return true;
}

bool TmxDataList::PushBack(const uint8_t* data, int32_t n)
{
    if (!m_buffer || !data || n < 0)
        return false;
    // Compacting helps only when something was read.
    return TmxAppendCompacting(m_buffer, m_capacity, &m_read, &m_write, data, n, m_read > m_buffer);
}

bool TmxDataList::PopRecord(uint8_t* destination, int32_t* length)
{
    *length = 0;
    if (!m_buffer || Size() < m_recordSize || m_recordSize <= 0)
        return false;
    std::memcpy(destination, m_read, m_recordSize);
    m_read += m_recordSize;
    *length = m_recordSize;
    // Rewinding an emptied buffer makes its full capacity available to the next PushBack without
    // compacting.
    if (m_read == m_write)
        Reset();
    return true;
}

void TmxDataList::Reset()
{
    m_read = m_write = m_buffer;
    if (m_buffer)
        std::memset(m_buffer, 0, m_capacity);
}
