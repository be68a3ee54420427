#include "media/vidora/Common/TmxQueue.h"

#include "media/vidora/Common/TmxLog.h"
#include "media/vidora/Common/TmxMemory.h"

#include <cstring>
#include <new>
#include <utility>

TmxQueue::TmxQueue(int32_t capacity) : m_capacity(capacity > 0 ? capacity : 0)
{
    m_buffer = m_capacity > 0 ? static_cast<uint8_t*>(TmxMallocPadded(m_capacity)) : nullptr;
    if (m_buffer)
        std::memset(m_buffer, 0, m_capacity);
    else
        m_capacity = 0;
    m_read = m_write = m_buffer;
}

TmxQueue::~TmxQueue()
{
    TmxFreeSafe(&m_buffer);
}

uint8_t* TmxQueue::Peek(int32_t* count) const
{
    if (count)
        *count = m_buffer ? Unread() : 0;
    return m_buffer ? m_read : nullptr;
}

bool TmxQueue::Push(const uint8_t* data, int32_t n)
{
    if (!m_buffer || !data || n < 0)
        return false;
    if (n == 0)
        return true;
    // Compact only once a sixteenth of the buffer has been consumed: a move per push of a nearly full
    // queue would cost more than it frees.
    return TmxAppendCompacting(m_buffer, m_capacity, &m_read, &m_write, data, n,
                               static_cast<int64_t>(m_read - m_buffer) * 16 > m_capacity);
}

bool TmxQueue::Consume(int32_t n)
{
    const int32_t unread = Unread();
    if (!m_buffer || unread == 0 || n < 0 || n > unread)
        return false;
    if (n == unread)
        return Reset();
    m_read += n;
    return true;
}

bool TmxQueue::Reset()
{
    if (!m_buffer)
        return false;
    std::memset(m_buffer, 0, m_capacity);
    m_read = m_write = m_buffer;
    return true;
}

TmxPriorityQueue::TmxPriorityQueue(int32_t level)
    : m_level(level), m_nodes(new (std::nothrow) Node[kCapacity])
{
    Clear();
}

TmxPriorityQueue::~TmxPriorityQueue()
{
    delete[] m_nodes;
}

void TmxPriorityQueue::Clear()
{
    m_head = m_tail = nullptr;
    m_count = 0;
    m_spare = nullptr;
    m_markFirst = m_markCount = m_sinceMarks = 0;
    if (!m_nodes)
        return;
    for (int32_t i = kCapacity - 1; i >= 0; --i) {
        m_nodes[i].next = m_spare;
        m_spare = &m_nodes[i];
    }
}

void TmxPriorityQueue::Sort()
{
    // Exchanges node contents, so the chain and `tail` stay as they are; stable for equal times.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (Node* n = m_head; n && n->next; n = n->next) {
            if (n->time > n->next->time) {
                std::swap(n->time, n->next->time);
                std::swap(n->value, n->next->value);
                swapped = true;
            }
        }
    }
    m_sorted = true;
    // The marks are nodes; after an exchange of contents their times may be out of order.
    m_markFirst = m_markCount = m_sinceMarks = 0;
}

void TmxPriorityQueue::Remark()
{
    m_markFirst = m_markCount = m_sinceMarks = 0;
    if (m_count < 2 * kMarks)
        return;  // a short chain is walked from the head
    // kMarks nodes at equal distances, none at the head or the tail.
    const int32_t spacing = m_count / (kMarks + 1);
    int32_t gap = spacing;
    for (Node* n = m_head->next; m_markCount < kMarks; n = n->next) {
        if (--gap == 0) {
            m_marks[m_markCount++] = n;
            gap = spacing;
        }
    }
}

bool TmxPriorityQueue::Insert(uint32_t time, uint32_t value)
{
    if (m_count >= kCapacity || !m_spare)
        return false;
    Node* node = m_spare;
    m_spare = node->next;
    node->time = time;
    node->value = value;
    node->next = nullptr;
    ++m_count;
    if (!m_head || time < m_head->time) {
        node->next = m_head;
        m_head = node;
        if (!m_tail)
            m_tail = node;
        m_sorted = true;
        return true;
    }
    if (m_head == m_tail) {
        m_head->next = node;
        m_tail = node;
        return true;
    }
    if (!m_sorted)
        Sort();
    // Behind the last node whose time is <= time; the tail first, as most timers arm in order.
    if (m_tail->time <= time) {
        m_tail->next = node;
        m_tail = node;
        return true;
    }
    // The walk starts at the last mark whose time is <= time (every node before it is too), else
    // at the head (not later than time, see above); the tail is later than time, so it ends
    // before the end of the chain.
    if (m_markCount <= kMarks / 2 || ++m_sinceMarks > m_count)
        Remark();
    int32_t notLater = 0;
    for (int32_t i = m_markFirst; i < m_markFirst + m_markCount; ++i)
        notLater += m_marks[i]->time <= time;
    Node* after = notLater ? m_marks[m_markFirst + notLater - 1] : m_head;
    while (after->next->time <= time)
        after = after->next;
    node->next = after->next;
    after->next = node;
    return true;
}

TmxWeightQueue::TmxWeightQueue(int32_t)
{
    for (int32_t i = 0; i < kLevels; ++i) {
        m_levels[i] = new (std::nothrow) TmxPriorityQueue(i);
        if (m_levels[i] && !m_levels[i]->Valid()) {
            delete m_levels[i];
            m_levels[i] = nullptr;
        }
    }
}

TmxWeightQueue::~TmxWeightQueue()
{
    for (TmxPriorityQueue* level : m_levels)
        delete level;
}

bool TmxWeightQueue::Push(uint32_t time, uint32_t value, uint32_t level)
{
    if (level >= kLevels || !m_levels[level])
        return false;
    if (time == 0) {
        TMX_LOG_ERROR("Time Queue Push Time = 0");
        return false;
    }
    return m_levels[level]->Insert(time, value);
}

bool TmxWeightQueue::Pop(uint32_t now, uint32_t* time, uint32_t* value)
{
    for (TmxPriorityQueue* level : m_levels) {
        uint32_t earliest;
        if (level && level->Earliest(&earliest) && earliest <= now)
            return level->Take(time, value);
    }
    return false;
}

bool TmxWeightQueue::IsEmpty() const
{
    for (const TmxPriorityQueue* level : m_levels) {
        if (level && !level->IsEmpty())
            return false;
    }
    return true;
}

void TmxWeightQueue::Clear()
{
    for (TmxPriorityQueue* level : m_levels) {
        if (level)
            level->Clear();
    }
}
