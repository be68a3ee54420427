// TmxPacket, one or more coded frames of one track with their times, and TmxMemPool, the byte
// budget that caps how much packet data a stage may hold. Plain single-threaded classes: callers
// serialise access to one instance.
//
// Every data block (pool or heap) carries kTmxReadPadding zeroed bytes behind its usable size, so
// that bit readers may run over packet data.
#pragma once

#include "media/vidora/Interface/TmxRecords.h"

#include <cstdint>

// A byte budget, not a free list: every block costs its size plus 4 bytes of bookkeeping (the
// size, in the 4 bytes in front of the block).
class TmxMemPool
{
public:
    explicit TmxMemPool(int32_t limit);
    virtual ~TmxMemPool();  // outstanding blocks are not freed

    // A block of n bytes, or null when n <= 0, the budget has no room or memory runs out.
    uint8_t* Alloc(int32_t n);
    uint8_t* AllocZero(int32_t n);
    // Frees *block and gives its cost back; false for a null address or pointer, or a recorded
    // size that is not positive or larger than the pool has counted. *block is not cleared.
    bool Release(uint8_t** block);
    // The recorded size of a pool block.
    static int32_t BlockSize(const uint8_t* block);

    int32_t Limit() const { return m_limit; }
    int32_t Used() const { return m_used; }

private:
    uint8_t* Take(int32_t n, bool zero);
    int32_t m_limit;
    int32_t m_used = 0;
};

// The 80-byte packet header: copied as one block.
struct TmxPacketHeader
{
    uint32_t type;      // media type in bits 8-15 (1 video, 2 audio), codec in bits 0-7
    uint32_t valid;     // non-zero when filled: 1, or the number of frames gathered
    uint32_t key;       // 0 ordinary, 1 key frame, 2 parameter sets
    uint32_t trackId;   // 0 or 1
    int32_t seq;        // sequence number within the track
    int32_t length;     // data bytes
    int32_t duration;   // ms
    int32_t timestamp;  // ms of the first frame
    TmxMediaInfo mediaInfo;
};
static_assert(sizeof(TmxPacketHeader) == 80, "the packet header is 80 bytes");

// A track's slot record: a header and its data.
struct TmxPacketSlot
{
    TmxPacketHeader header;
    uint8_t* data;
};

struct TmxKeyEntry
{
    int32_t seq;
    int32_t duration;
    int32_t timestamp;
};

class TmxPacket
{
public:
    // An empty packet with a data block of `size` bytes (none for 0) from the pool or the heap.
    TmxPacket(TmxMemPool* pool, int32_t size, const TmxMediaInfo* info);
    // A filled packet with a copy of `length` bytes of `data`; a length of 0 or null data gives no
    // block, and a failed allocation is logged and leaves the data null.
    TmxPacket(TmxMemPool* pool, uint32_t type, uint32_t valid, uint32_t key, uint32_t trackId, int32_t seq,
              int32_t length, int32_t duration, int32_t timestamp, const uint8_t* data,
              const TmxMediaInfo* info);
    ~TmxPacket();
    TmxPacket(const TmxPacket&) = delete;
    TmxPacket& operator=(const TmxPacket&) = delete;

    // A new block of n bytes; the old data is kept only when n >= length. A shorter block cuts
    // `length` to n, so that the header never claims bytes the block does not have.
    bool ResizeData(int32_t n);
    // Data zeroed over `length`, then the header zeroed.
    void Clear();
    // Takes the header and its `length` bytes of data, growing the block when it is too small and
    // zeroing the rest of a larger block.
    bool CopyFrom(const TmxPacketHeader& header, const uint8_t* data);
    // Copies the header out and the data into `destination`; the slot's data pointer is
    // `destination` (null when this packet has no data).
    void CopyTo(TmxPacketSlot* out, uint8_t* destination) const;
    // Takes the other packet's header.
    void CopyHeader(const TmxPacket& other) { m_header = other.m_header; }
    // True when this packet's seq is 0 or the header's seq is seq + 1.
    bool Follows(const TmxPacketHeader& header) const;

    uint8_t* GetPacketDataAddr() const { return m_data; }
    int32_t GetLength() const { return m_header.length; }
    int32_t GetDuration() const { return m_header.duration; }
    uint32_t GetKey() const { return m_header.key; }
    uint32_t GetMediaType() const { return m_header.type & 0xFF00; }
    // -1 (logged) while the header is not filled.
    int32_t GetTrackId() const;
    int32_t GetTimestamp() const { return m_header.valid ? m_header.timestamp : -1; }
    int32_t Capacity() const;
    const TmxPacketHeader& Header() const { return m_header; }
    TmxPacketHeader& Header() { return m_header; }
    const TmxKeyEntry& KeyEntry() const { return m_keyEntry; }

    void SetLength(int32_t length) { m_header.length = length; }
    void SetTimestamp(int32_t timestamp) { m_header.timestamp = timestamp; }

    static int32_t SlotTimestamp(const TmxPacketSlot& slot)
    {
        return slot.header.valid ? slot.header.timestamp : -1;
    }
    static void SetSlotTimestamp(TmxPacketSlot* slot, int32_t timestamp)
    {
        slot->header.timestamp = timestamp;
    }
    // -1 (logged) when the entry has no timestamp.
    static int32_t KeySeq(const TmxKeyEntry& entry);
    static int32_t KeyTimestamp(const TmxKeyEntry& entry)
    {
        return entry.timestamp > 0 ? entry.timestamp : -1;
    }
    static void SetKeyEntry(TmxKeyEntry* entry, int32_t seq, int32_t duration, int32_t timestamp)
    {
        *entry = {seq, duration, timestamp};
    }
    static void ZeroKeyEntry(TmxKeyEntry* entry) { *entry = {0, 0, 0}; }

private:
    uint8_t* NewBlock(int32_t n);
    void FreeBlock();

    TmxMemPool* m_pool;
    TmxPacketHeader m_header;
    uint8_t* m_data = nullptr;
    int32_t m_heapCapacity = 0;  // usable bytes of a heap block
    TmxKeyEntry m_keyEntry{};
};
