// Element records of the XML document class, addressed by index and kept in segments of 65,536:
// the upper bits of an index select the segment, the lower 16 bits the record in it. Only the last,
// partly filled segment is ever reallocated; full segments never move. Internal to the library.
#pragma once

#include <algorithm>
#include <cstdint>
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

class RecordStore
{
public:
    static constexpr int kSegmentBits = 16;
    static constexpr int kSegmentSize = 1 << kSegmentBits;

    Record& operator[](int i) { return m_segments[i >> kSegmentBits][i & (kSegmentSize - 1)]; }
    const Record& operator[](int i) const { return m_segments[i >> kSegmentBits][i & (kSegmentSize - 1)]; }

    int Capacity() const { return m_capacity; }

    // Makes room for at least `count` records; existing full segments stay where they are.
    void Ensure(int count)
    {
        while (m_capacity < count) {
            if (m_segments.empty() || m_segments.back().size() == static_cast<size_t>(kSegmentSize)) {
                m_segments.emplace_back();
            }
            std::vector<Record>& last = m_segments.back();
            const size_t want =
                std::min<size_t>(kSegmentSize, last.size() + static_cast<size_t>(count - m_capacity));
            m_capacity += static_cast<int>(want - last.size());
            last.resize(want);
        }
    }

    // Reserves memory (without initialising it) so that growing the last segment up to `count`
    // records, or to its full size, copies nothing.
    void Reserve(int count)
    {
        if (m_segments.empty()) {
            Ensure(1);
        }
        std::vector<Record>& last = m_segments.back();
        const size_t base = static_cast<size_t>(m_capacity) - last.size();
        if (static_cast<size_t>(count) > base) {
            last.reserve(std::min<size_t>(kSegmentSize, static_cast<size_t>(count) - base));
        }
    }

private:
    std::vector<std::vector<Record>> m_segments;
    int m_capacity = 0;
};

}  // namespace mirelxml
