// Element records of the XML document class, addressed by index and kept in segments of 65,536:
// the upper bits of an index select the segment, the lower 16 bits the record in it. Only the last,
// partly filled segment is ever reallocated; full segments never move. Internal to the library.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace mirelxml {

// Record flags (the nesting level is a field of its own, so documents of any depth keep it).
enum RecordFlags : uint32_t {
    RecNoEndTag = 0x100000,       // added start-tag-only, or its end tag was missing
    RecMalformed = 0x200000,      // malformed markup was met inside the element
    RecNotWellFormed = 0x800000,  // on record 0 only: the document is not well-formed
    RecDetached = 0x1000000,      // no longer part of the document (its text was replaced)
};

// One element. Record 0 stands for the document: start 0, length = text length, no tags.
// The previous index of a first child points at the last child of the same parent.
struct Record
{
    int32_t start;        // offset of the '<' of the start tag
    int32_t length;       // through the '>' of the end tag, or of the start tag without end tag
    int32_t startTagLen;  // full width: start tags and end tags of any length
    int32_t endTagLen;    // 0 for an element without end tag
    uint32_t flags;
    int32_t level;  // 0 for the root, 1 for its children, and so on
    int32_t parent;
    int32_t first;  // first child, 0 for none
    int32_t next;   // next sibling, 0 after the last child
    int32_t prev;   // previous sibling; of a first child: the last child
};

// Leaves new records uninitialised: every record is written in full when it is taken.
template <typename T>
struct UninitialisedAllocator : std::allocator<T>
{
    template <typename U>
    struct rebind
    {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <typename U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept
    {
    }
    template <typename U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

class RecordStore
{
public:
    static constexpr int kSegmentBits = 16;
    static constexpr int kSegmentSize = 1 << kSegmentBits;
    // The first records are held in the store itself, so that a small document (a command, a
    // notification) takes no memory of its own for them.
    static constexpr int kInline = 12;

    RecordStore() = default;
    RecordStore(const RecordStore& other)
        : m_heap(other.m_heap),
          m_firstSize(other.m_firstSize),
          m_more(other.m_more),
          m_capacity(other.m_capacity),
          m_reserveHint(other.m_reserveHint)
    {
        if (other.m_firstData == other.m_inline) {
            std::copy(other.m_inline, other.m_inline + other.m_firstSize, m_inline);
            m_firstData = m_inline;
        } else {
            m_firstData = m_heap.data();
        }
    }
    RecordStore& operator=(const RecordStore&) = delete;

    // The first segment is addressed directly: most documents never need a second one.
    Record& operator[](int i)
    {
        return i < kSegmentSize
                   ? m_firstData[i]
                   : m_more[static_cast<size_t>((i >> kSegmentBits) - 1)][i & (kSegmentSize - 1)];
    }
    const Record& operator[](int i) const
    {
        return i < kSegmentSize
                   ? m_firstData[i]
                   : m_more[static_cast<size_t>((i >> kSegmentBits) - 1)][i & (kSegmentSize - 1)];
    }

    int Capacity() const { return m_capacity; }

    // Makes room for at least `count` records; existing full segments stay where they are.
    void Ensure(int count)
    {
        while (m_capacity < count) {
            if (m_firstSize < static_cast<size_t>(kSegmentSize)) {
                const size_t want =
                    std::min<size_t>(kSegmentSize, m_firstSize + static_cast<size_t>(count - m_capacity));
                m_capacity += static_cast<int>(want - m_firstSize);
                GrowFirst(want);
                continue;
            }
            if (m_more.empty() || m_more.back().size() == static_cast<size_t>(kSegmentSize)) {
                m_more.emplace_back();
            }
            Segment* last = &m_more.back();
            const size_t want =
                std::min<size_t>(kSegmentSize, last->size() + static_cast<size_t>(count - m_capacity));
            m_capacity += static_cast<int>(want - last->size());
            last->resize(want);
        }
    }

    // Reserves memory (without initialising it) so that growing the last segment up to `count`
    // records, or to its full size, copies nothing (beyond the records held in the store).
    void Reserve(int count)
    {
        if (m_capacity == 0) {
            Ensure(1);
        }
        if (m_more.empty()) {
            const size_t want = std::min<size_t>(kSegmentSize, static_cast<size_t>(count));
            if (m_firstData == m_inline) {
                m_reserveHint = want;  // taken when the records leave the store
            } else {
                m_heap.reserve(want);
                m_firstData = m_heap.data();
            }
            return;
        }
        Segment& last = m_more.back();
        const size_t base = static_cast<size_t>(m_capacity) - last.size();
        if (static_cast<size_t>(count) > base) {
            last.reserve(std::min<size_t>(kSegmentSize, static_cast<size_t>(count) - base));
        }
    }

private:
    using Segment = std::vector<Record, UninitialisedAllocator<Record>>;

    void GrowFirst(size_t want)
    {
        if (m_firstData == m_inline) {
            if (want <= static_cast<size_t>(kInline)) {
                m_firstSize = want;
                return;
            }
            m_heap.reserve(std::max(want, m_reserveHint));
            m_heap.resize(want);
            std::copy(m_inline, m_inline + m_firstSize, m_heap.data());
        } else {
            m_heap.resize(want);
        }
        m_firstData = m_heap.data();
        m_firstSize = want;
    }

    Record m_inline[kInline];
    Segment m_heap;  // the first segment once it outgrows the store
    Record* m_firstData = m_inline;
    size_t m_firstSize = 0;  // records of the first segment
    std::vector<Segment> m_more;
    int m_capacity = 0;
    size_t m_reserveHint = 0;
};

}  // namespace mirelxml
