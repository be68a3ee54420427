// TmxQueue, the byte FIFO the demuxers gather source bytes in, and TmxWeightQueue, the due-time
// queue of the timer service: five levels of time-ordered entries, level 0 served first. Plain
// single-threaded containers.
#pragma once

#include <cstdint>

class TmxQueue
{
public:
    explicit TmxQueue(int32_t capacity);
    virtual ~TmxQueue();
    TmxQueue(const TmxQueue&) = delete;
    TmxQueue& operator=(const TmxQueue&) = delete;

    // The unread bytes (null without buffer) and their count. The buffer keeps kTmxReadPadding
    // zeroed bytes behind its capacity, so bit readers may run over the unread bytes.
    uint8_t* Peek(int32_t* count) const;
    // Appends n bytes. When they do not fit behind `write`, the unread bytes move to the start,
    // but only when the consumed part x 16 exceeds the capacity; false when they still do not fit.
    bool Push(const uint8_t* data, int32_t n);
    // Consumes n bytes; consuming all of them resets the queue. False when empty or n is too large.
    bool Consume(int32_t n);
    bool Reset();
    int32_t Capacity() const { return m_capacity; }
    int32_t Unread() const { return static_cast<int32_t>(m_write - m_read); }

private:
    int32_t m_capacity;
    uint8_t* m_buffer;
    uint8_t* m_read;
    uint8_t* m_write;
};

// One level of a TmxWeightQueue: at most 1024 entries in a chain kept in ascending time order,
// entries with equal times in arrival order. Nodes come from a block made with the level.
// A few marks, nodes spread along the chain in chain order, let an insertion start its walk
// near its place instead of at the head; entries leave only at the head, so a mark stays valid
// until its node is taken, and the marks are laid out afresh once half of them are gone or as
// many entries have arrived as the level holds.
class TmxPriorityQueue
{
public:
    static constexpr int32_t kCapacity = 1024;
    explicit TmxPriorityQueue(int32_t level);
    ~TmxPriorityQueue();
    TmxPriorityQueue(const TmxPriorityQueue&) = delete;
    TmxPriorityQueue& operator=(const TmxPriorityQueue&) = delete;

    bool Insert(uint32_t time, uint32_t value);
    // The earliest entry's time; false when empty.
    bool Earliest(uint32_t* time) const
    {
        if (!m_head)
            return false;
        *time = m_head->time;
        return true;
    }
    bool Take(uint32_t* time, uint32_t* value)
    {
        Node* node = m_head;
        if (!node)
            return false;
        *time = node->time;
        *value = node->value;
        m_head = node->next;
        if (!m_head)
            m_tail = nullptr;
        if (m_markCount && m_marks[m_markFirst] == node) {
            ++m_markFirst;
            --m_markCount;
        }
        node->next = m_spare;
        m_spare = node;
        --m_count;
        return true;
    }
    void Clear();
    bool IsEmpty() const { return m_count == 0; }
    int32_t Count() const { return m_count; }
    bool Valid() const { return m_nodes != nullptr; }

private:
    struct Node
    {
        uint32_t time;
        uint32_t value;
        Node* next;
    };
    static constexpr int32_t kMarks = 8;
    void Sort();
    void Remark();
    int32_t m_level;
    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    bool m_sorted = false;
    int32_t m_count = 0;
    Node* m_nodes;
    Node* m_spare = nullptr;
    Node* m_marks[kMarks] = {};
    int32_t m_markFirst = 0;  // m_marks[m_markFirst, m_markFirst + m_markCount) are in use
    int32_t m_markCount = 0;
    int32_t m_sinceMarks = 0;  // insertions since the marks were laid out
};

class TmxWeightQueue
{
public:
    static constexpr int32_t kLevels = 5;
    explicit TmxWeightQueue(int32_t unused = 0);
    ~TmxWeightQueue();
    TmxWeightQueue(const TmxWeightQueue&) = delete;
    TmxWeightQueue& operator=(const TmxWeightQueue&) = delete;

    // False for a level above 4, a missing level or a full level; a time of 0 is refused (logged).
    bool Push(uint32_t time, uint32_t value, uint32_t level);
    // Takes the earliest entry of the first level (0..4) whose earliest entry is due
    // (time <= now); false when none is due.
    bool Pop(uint32_t now, uint32_t* time, uint32_t* value);
    bool IsEmpty() const;
    void Clear();

private:
    TmxPriorityQueue* m_levels[kLevels];
};
