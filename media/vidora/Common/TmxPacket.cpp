/*
 * Stores packet data in blocks that come either from a budgeted pool or straight from the heap,
 * depending on whether the packet was given a pool. NewBlock and FreeBlock hide that choice from
 * the rest of the class. A packet keeps a plain pointer to its pool and releases its block through
 * it, so the pool must outlive its packets. The data block and the header's length are separate: a
 * block may be larger than the length, and Clear keeps it for reuse.
 */
#include "media/vidora/Common/TmxPacket.h"

#include "media/vidora/Common/TmxLog.h"
#include "media/vidora/Common/TmxMemory.h"

#include <cstring>

namespace {

// A block's size sits in the 4 bytes before it, inside a 16-byte prefix so that the block keeps
// TmxMalloc's 16-byte alignment (tracks keep their slot tables, pointers included, in pool blocks).
constexpr size_t kPrefix = 16;

}  // namespace

TmxMemPool::TmxMemPool(int32_t limit) : m_limit(limit) {}

TmxMemPool::~TmxMemPool() = default;

uint8_t* TmxMemPool::Take(int32_t n, bool zero)
{
    // Only n + 4 bytes count against the limit, not the full prefix or the padding. With a limit
    // of 100 and 64 used, a block of 32 just fits and one of 33 is refused.
    if (n <= 0 || static_cast<int64_t>(m_used) + n + 4 > m_limit)
        return nullptr;
    auto* system = static_cast<uint8_t*>(TmxMalloc(kPrefix + static_cast<size_t>(n) + kTmxReadPadding));
    if (!system)
        return nullptr;
    uint8_t* block = system + kPrefix;
    std::memcpy(block - 4, &n, 4);
    if (zero)
        std::memset(block, 0, n);
    std::memset(block + n, 0, kTmxReadPadding);
    m_used += n + 4;
    return block;
}

uint8_t* TmxMemPool::Alloc(int32_t n)
{
    return Take(n, false);
}

uint8_t* TmxMemPool::AllocZero(int32_t n)
{
    return Take(n, true);
}

int32_t TmxMemPool::BlockSize(const uint8_t* block)
{
    int32_t size;
    std::memcpy(&size, block - 4, 4);
    return size;
}

bool TmxMemPool::Release(uint8_t** block)
{
    if (!block || !*block)
        return false;
    const int32_t size = BlockSize(*block);
    // A size that the used count cannot cover is refused before anything is freed. With 64 used, a
    // block of 60 passes and brings the count to 0.
    if (size <= 0 || size > m_used - 4)
        return false;
    // TmxFree needs the address TmxMalloc returned, as its distance byte lies directly in front of
    // that and not in front of the data block.
    void* system = *block - kPrefix;
    TmxFree(&system);
    m_used -= size + 4;
    return true;
}

TmxPacket::TmxPacket(TmxMemPool* pool, int32_t size, const TmxMediaInfo* info) : m_pool(pool), m_header{}
{
    if (info)
        m_header.mediaInfo = *info;
    // The size only provides room; the header's length stays 0 until a header or SetLength
    // supplies one.
    if (size > 0)
        m_data = NewBlock(size);
}

TmxPacket::TmxPacket(TmxMemPool* pool, uint32_t type, uint32_t valid, uint32_t key, uint32_t trackId,
                     int32_t seq, int32_t length, int32_t duration, int32_t timestamp, const uint8_t* data,
                     const TmxMediaInfo* info)
    : m_pool(pool),
      m_header{type, valid, key, trackId, seq, length, duration, timestamp, {}},
      m_keyEntry{seq, duration, timestamp}
{
    if (info)
        m_header.mediaInfo = *info;
    if (length > 0 && data) {
        m_data = NewBlock(length);
        if (m_data)
            std::memcpy(m_data, data, length);
        else
            TMX_LOG_ERROR("TmxPacket Header Alloc Error");
    }
}

TmxPacket::~TmxPacket()
{
    FreeBlock();
}

// Returns the block without storing it in m_data, but a heap block already updates m_heapCapacity.
// A request for 5 bytes gives a heap capacity of 8, while a pool block records exactly 5.
uint8_t* TmxPacket::NewBlock(int32_t n)
{
    if (n <= 0)
        return nullptr;
    if (m_pool)
        return m_pool->AllocZero(n);
    // Heap blocks are rounded up to a multiple of 4 bytes.
    const int64_t rounded = (static_cast<int64_t>(n) + 3) & ~int64_t(3);
    auto* block = static_cast<uint8_t*>(TmxMallocPadded(static_cast<size_t>(rounded)));
    if (block) {
        std::memset(block, 0, static_cast<size_t>(rounded));
        m_heapCapacity = static_cast<int32_t>(rounded);
    }
    return block;
}

void TmxPacket::FreeBlock()
{
    if (!m_data)
        return;
    if (m_pool)
        m_pool->Release(&m_data);
    else
        TmxFree(&m_data);
    m_data = nullptr;
    m_heapCapacity = 0;
}

int32_t TmxPacket::Capacity() const
{
    if (!m_data)
        return 0;
    // Heap blocks have no size in front of them, so BlockSize must be used for pool blocks only.
    return m_pool ? TmxMemPool::BlockSize(m_data) : m_heapCapacity;
}

// The old block is held until the new one exists, so that a failure leaves the packet as it was. A
// pool therefore needs room for both: with a limit of 100, going from 40 to 60 bytes needs 44 + 64
// and fails.
bool TmxPacket::ResizeData(int32_t n)
{
    uint8_t* old = m_data;
    const int32_t oldCapacity = m_heapCapacity;
    m_data = nullptr;
    uint8_t* block = NewBlock(n);
    if (!block && n > 0) {
        m_data = old;
        m_heapCapacity = oldCapacity;
        return false;
    }
    // When the new block is shorter than the length nothing is copied: going from length 100 to n
    // = 80 leaves 80 zero bytes and a length of 80.
    if (old && block && n >= m_header.length && m_header.length > 0)
        std::memcpy(block, old, m_header.length);
    if (old) {
        if (m_pool)
            m_pool->Release(&old);
        else
            TmxFree(&old);
    }
    m_data = block;
    if (!block)
        m_heapCapacity = 0;
    if (m_header.length > n)
        m_header.length = n > 0 ? n : 0;
    return true;
}

void TmxPacket::Clear()
{
    // The data is cleared first because its length comes from the header that is zeroed next.
    if (m_data && m_header.length > 0)
        std::memset(m_data, 0, m_header.length);
    m_header = TmxPacketHeader{};
}

bool TmxPacket::CopyFrom(const TmxPacketHeader& header, const uint8_t* data)
{
    const int32_t length = header.length > 0 ? header.length : 0;
    if (Capacity() < length) {
        // Unlike in ResizeData, the old block goes first, so its cost is back in the pool before
        // the larger one is requested. The old data is lost if that request fails.
        FreeBlock();
        m_data = NewBlock(length);
        if (!m_data)
            return false;
    }
    m_header = header;
    if (!m_data)
        return length == 0;
    if (length > 0 && data)
        std::memcpy(m_data, data, length);
    const int32_t capacity = Capacity();
    // Clears what an earlier, longer packet left behind: 60 bytes copied into a block of 100 zero
    // the last 40.
    if (capacity > length)
        std::memset(m_data + length, 0, capacity - length);
    return true;
}

void TmxPacket::CopyTo(TmxPacketSlot* out, uint8_t* destination) const
{
    out->header = m_header;
    if (m_data && destination) {
        if (m_header.length > 0)
            std::memcpy(destination, m_data, m_header.length);
        // The slot points at the caller's memory, not at the packet's block, so it stays usable
        // after the packet is gone. The destination must have room for the header's length.
        out->data = destination;
    } else {
        out->data = nullptr;
    }
}

bool TmxPacket::Follows(const TmxPacketHeader& header) const
{
    // The sum is formed in 64 bits so that the largest seq cannot overflow. A packet with seq 7
    // accepts only 8, and one with seq 0 accepts any header.
    return m_header.seq == 0 || static_cast<int64_t>(header.seq) == static_cast<int64_t>(m_header.seq) + 1;
}

int32_t TmxPacket::GetTrackId() const
{
    if (!m_header.valid) {
        TMX_LOG_ERROR("TmxPacket Error TrackID");
        return -1;
    }
    return static_cast<int32_t>(m_header.trackId);
}

int32_t TmxPacket::KeySeq(const TmxKeyEntry& entry)
{
    // A timestamp of 0 counts as unset, so an entry cleared by ZeroKeyEntry yields -1 rather than
    // its seq of 0.
    if (entry.timestamp <= 0) {
        TMX_LOG_ERROR("TmxPacket Error KeySeqID");
        return -1;
    }
    return entry.seq;
}
