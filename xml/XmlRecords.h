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

    // The first segment is held directly: most documents never need a second one.
    Record& operator[](int i)
    {
        return i < kSegmentSize ? m_first[static_cast<size_t>(i)]
                                : m_more[static_cast<size_t>((i >> kSegmentBits) - 1)][i & (kSegmentSize - 1)];
    }
    const Record& operator[](int i) const
    {
        return i < kSegmentSize ? m_first[static_cast<size_t>(i)]
                                : m_more[static_cast<size_t>((i >> kSegmentBits) - 1)][i & (kSegmentSize - 1)];
    }

    int Capacity() const { return m_capacity; }

    // Makes room for at least `count` records; existing full segments stay where they are.
    void Ensure(int count)
    {
        while (m_capacity < count) {
            Segment* last = &m_first;
            if (m_first.size() == static_cast<size_t>(kSegmentSize)) {
                if (m_more.empty() || m_more.back().size() == static_cast<size_t>(kSegmentSize)) {
                    m_more.emplace_back();
                }
                last = &m_more.back();
            }
            const size_t want =
                std::min<size_t>(kSegmentSize, last->size() + static_cast<size_t>(count - m_capacity));
            m_capacity += static_cast<int>(want - last->size());
            last->resize(want);
        }
    }

    // Reserves memory (without initialising it) so that growing the last segment up to `count`
    // records, or to its full size, copies nothing.
    void Reserve(int count)
    {
        if (m_capacity == 0) {
            Ensure(1);
        }
        Segment& last = m_more.empty() ? m_first : m_more.back();
        const size_t base = static_cast<size_t>(m_capacity) - last.size();
        if (static_cast<size_t>(count) > base) {
            last.reserve(std::min<size_t>(kSegmentSize, static_cast<size_t>(count) - base));
        }
    }

private:
    using Segment = std::vector<Record, UninitialisedAllocator<Record>>;
    Segment m_first;
    std::vector<Segment> m_more;
    int m_capacity = 0;
};

}  // namespace mirelxml
