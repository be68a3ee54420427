// The list family: a fixed number of items made up front and linked in a chain from head to tail.
// The items from head up to `current` are filled, oldest first; the items from `current` to tail
// are free (current is null when none is free). Items never come or go after construction: filling
// and releasing only move them in the chain, so the steady path allocates nothing.
//
// TmxDataList is a byte buffer read in fixed-size records (the audio output's PCM staging).
#pragma once

#include "media/vidora/Common/TmxPacket.h"

#include <cstdint>

class TmxListItem
{
public:
    virtual ~TmxListItem();
    virtual void SetPrev(TmxListItem* item) { m_prev = item; }
    virtual TmxListItem* Prev() const { return m_prev; }
    virtual void SetNext(TmxListItem* item) { m_next = item; }
    virtual TmxListItem* Next() const { return m_next; }

private:
    TmxListItem* m_prev = nullptr;
    TmxListItem* m_next = nullptr;
};

// An item that owns one packet (on the heap, no pool).
class TmxPacketListItem : public TmxListItem
{
public:
    explicit TmxPacketListItem(int32_t dataSize);
    ~TmxPacketListItem() override;
    virtual uint8_t* DataAddr() const;
    // Makes the packet's block n bytes (old contents kept only when n is not smaller) and clears
    // it to zeros.
    virtual bool MakeData(int32_t n);
    // Takes `packet`'s header with `length` as its length.
    virtual bool TakeHeader(const TmxPacket& packet, int32_t length);
    // Copies own header and data into `packet`.
    virtual bool CopyInto(TmxPacket* packet) const;
    virtual bool GetPacket(TmxPacket** packet);
    virtual void ClearPacket();

private:
    TmxPacket* m_packet;
};

// An item holding one value; -1 means empty.
class TmxMsgListItem : public TmxListItem
{
public:
    virtual bool SetValue(int32_t value);
    virtual bool GetValue(int32_t* value) const;
    virtual bool ResetValue();

private:
    int32_t m_value = -1;
};

class TmxList
{
public:
    enum Kind { kPacketItems = 0, kMsgItems = 1 };
    TmxList(Kind kind, int32_t count, int32_t dataSize);
    virtual ~TmxList();
    TmxList(const TmxList&) = delete;
    TmxList& operator=(const TmxList&) = delete;

    // Makes the tail item the oldest filled one; false when nothing is free.
    virtual bool PushFront();
    // Fills the current item; false when nothing is free.
    virtual bool Commit();
    // Frees the oldest filled item (moved behind tail); false when nothing is filled.
    virtual bool Release();
    // All items free, contents untouched.
    virtual void Reset();
    virtual bool IsEmpty() const { return m_current == m_head; }
    virtual int32_t Count() const { return m_capacity - m_free; }

    int32_t Capacity() const { return m_capacity; }
    int32_t Free() const { return m_free; }

protected:
    TmxListItem* Head() const { return m_head; }
    TmxListItem* Current() const { return m_current; }

private:
    void Unlink(TmxListItem* item);
    TmxListItem* m_head = nullptr;
    TmxListItem* m_tail = nullptr;
    TmxListItem* m_current = nullptr;
    int32_t m_capacity = 0;
    int32_t m_free = 0;
};

class TmxPacketList : public TmxList
{
public:
    TmxPacketList(int32_t count, int32_t dataSize);
    // Data of the current (first free) item's packet, where a decoder writes; null when full.
    virtual uint8_t* CurrentData() const;
    // The current item takes `packet`'s header with `length`, and is filled.
    virtual bool Push(const TmxPacket& packet, int32_t length);
    virtual bool Pop() { return Release(); }
    // Frees the oldest item and moves its packet into `packet`; false when nothing was filled.
    virtual bool PopInto(TmxPacket* packet);
    // The oldest filled item's packet; false when nothing is filled.
    virtual bool Front(TmxPacket** packet) const;
    // Every item's packet gets a zeroed block of n bytes.
    virtual bool ReserveAll(int32_t n);
};

class TmxDataList
{
public:
    TmxDataList(int32_t recordCount, int32_t recordSize);
    virtual ~TmxDataList();
    TmxDataList(const TmxDataList&) = delete;
    TmxDataList& operator=(const TmxDataList&) = delete;

    // Puts n bytes in front of the unread ones (all moved to the start of the buffer).
    virtual bool PushFront(const uint8_t* data, int32_t n);
    // Appends n bytes, moving the unread ones to the start first when needed.
    virtual bool PushBack(const uint8_t* data, int32_t n);
    // Copies one record out; false (length 0) when less than a record is unread.
    virtual bool PopRecord(uint8_t* destination, int32_t* length);
    virtual void Reset();
    virtual int32_t Size() const { return static_cast<int32_t>(m_write - m_read); }

private:
    uint8_t* m_buffer;
    uint8_t* m_read;
    uint8_t* m_write;
    int32_t m_capacity;
    int32_t m_recordSize;
};
