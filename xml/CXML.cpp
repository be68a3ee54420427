// CXML: parsing into element records, navigation by positions, reading, in-place editing and the
// path search.
//
// Invariants kept by every operation:
// - each live record's start and lengths describe its markup in the current text; record 0 spans
//   the whole text;
// - the records form a tree in document order (children in text order; the previous index of a
//   first child is the last child);
// - the positions are consistent: the child position (when set) is a child of the main position,
//   the main position (when set) a child of the parent position (0 = the document level);
// - records are never reused while the text lives; an element whose text an edit removes is
//   marked detached and no position can reach it again.
//
// Edits replace one span of the text and then move the records behind it: the following
// siblings of the edited element and of each of its ancestors (with their subtrees), and the
// lengths of the ancestors. Appending at the end of a document therefore touches only the chain
// of ancestors.
#include "xml/CXML.h"

#include "xml/XmlRecords.h"
#include "xml/XmlScan.h"
#include "xml/XmlText.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

using namespace mirelxml;

namespace {

// Kinds of a saved position.
enum SavedKind { SavedChild, SavedMain, SavedParent };

struct SavedPosition
{
    std::string name;
    int element;
    SavedKind kind;
};

constexpr int kSavedBuckets = 7;

// One step of a path: element name and an optional attribute condition.
struct PathStep
{
    const char* name;
    const char* attrib;
    const char* value;
};

// An open start tag while parsing.
struct OpenTag
{
    int record;
    int nameStart;
    int nameLen;
};

// Result of scanning a start tag for an attribute.
struct AttribScan
{
    bool found = false;
    bool hasValue = false;  // written with "=" (else its own name stands as its value)
    int nameStart = 0, nameEnd = 0;
    int valueStart = 0, valueEnd = 0;  // the value, quotes excluded
    int spanStart = 0, spanEnd = 0;    // the value, quotes included
    int insertAt = 0;                  // after the last token before the end of the tag
};

inline bool IsTagNameDelimiter(char c)
{
    switch (c) {
        case ' ':
        case '\t':
        case '\n':
        case '\r':
        case '<':
        case '>':
        case '=':
        case '\\':
        case '/':
        case '?':
        case '!':
            return true;
        default:
            return false;
    }
}

constexpr size_t kScanWorkLimit = 1 << 16;

// Equal bytes; names are short, so an inline loop beats a library call.
inline bool SameBytes(const char* a, const char* b, int n)
{
    for (int i = 0; i < n; ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

// Copies the short texts of an edit (names, values, line breaks) without a library call for each.
inline char* Put(char* out, const char* from, size_t n)
{
    if (n >= 8 && n <= 16) {
        std::memcpy(out, from, 8);
        std::memcpy(out + n - 8, from + n - 8, 8);
    } else if (n >= 4 && n < 8) {
        std::memcpy(out, from, 4);
        std::memcpy(out + n - 4, from + n - 4, 4);
    } else if (n < 4) {
        for (size_t i = 0; i < n; ++i) {
            out[i] = from[i];
        }
    } else {
        std::memcpy(out, from, n);
    }
    return out + n;
}

// The decimal text of `value` in `buffer`, without leading zeros, with a minus sign when negative.
inline const char* Decimal(char (&buffer)[24], long long value)
{
    char* p = buffer + sizeof buffer - 1;
    *p = '\0';
    unsigned long long v =
        value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    do {
        *--p = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (value < 0) {
        *--p = '-';
    }
    return p;
}

// Offsets are 32-bit: a longer text is held but not parsed ("Document too large"), and Load stops
// reading a file or stream once it would pass this size.
constexpr size_t kMaxDocumentSize = static_cast<size_t>(INT_MAX / 2);

// Counts of the open elements by every end-tag name that would close them: the name itself and
// each prefix of it that the name goes on from with '=', '[' or ']'.
class OpenNameCounts
{
public:
    OpenNameCounts() = default;
    // Counts live only during a parse: a copy starts without them.
    OpenNameCounts(const OpenNameCounts&) {}
    OpenNameCounts& operator=(const OpenNameCounts&) = delete;

    bool Active() const { return m_counts != nullptr; }
    void Start() { m_counts = std::make_unique<std::unordered_map<std::string_view, int>>(); }
    void Stop() { m_counts.reset(); }
    void Add(const char* name, int len, int delta)
    {
        const std::string_view s(name, static_cast<size_t>(len));
        (*m_counts)[s] += delta;
        for (size_t k = 0; k < s.size(); ++k) {
            if (s[k] == '=' || s[k] == '[' || s[k] == ']') {
                (*m_counts)[s.substr(0, k)] += delta;
            }
        }
    }
    bool Has(const char* name, int len) const
    {
        const auto it = m_counts->find(std::string_view(name, static_cast<size_t>(len)));
        return it != m_counts->end() && it->second > 0;
    }

private:
    std::unique_ptr<std::unordered_map<std::string_view, int>> m_counts;
};

// The open start tags of a parse. The first few are held in the object itself, so that parsing
// a small document allocates nothing for them.
class OpenStack
{
public:
    OpenStack() = default;
    // Open tags live only during a parse: a copy starts empty.
    OpenStack(const OpenStack&) {}
    OpenStack& operator=(const OpenStack&) = delete;

    bool empty() const { return m_size == 0; }
    size_t size() const { return m_size; }
    OpenTag& operator[](size_t i) { return m_data[i]; }
    const OpenTag& operator[](size_t i) const { return m_data[i]; }
    OpenTag& back() { return m_data[m_size - 1]; }
    const OpenTag* begin() const { return m_data; }
    const OpenTag* end() const { return m_data + m_size; }
    void clear() { m_size = 0; }
    void pop_back() { --m_size; }
    void resize(size_t n) { m_size = n; }  // only ever to fewer entries
    void push_back(const OpenTag& tag)
    {
        if (m_size == m_capacity) {
            Grow();
        }
        m_data[m_size++] = tag;
    }

private:
    static constexpr size_t kInline = 6;
    void Grow()
    {
        // Twice the size plus 6.
        std::vector<OpenTag> bigger(m_capacity * 2 + 6);
        std::copy(m_data, m_data + m_size, bigger.begin());
        m_heap.swap(bigger);
        m_data = m_heap.data();
        m_capacity = m_heap.size();
    }
    OpenTag m_inline[kInline];
    std::vector<OpenTag> m_heap;
    OpenTag* m_data = m_inline;
    size_t m_size = 0;
    size_t m_capacity = kInline;
};

}  // namespace

struct CXML::Impl
{
    std::string doc;
    std::string error;
    int parent = 0;
    int main = 0;
    int child = 0;
    RecordStore recs;
    int nextFree = 1;
    std::vector<SavedPosition> saved[kSavedBuckets];
    OpenStack stack;            // reused between parses
    std::vector<int> sequence;  // reused when unclosing elements
    OpenNameCounts openNames;   // used only while a parse meets many unmatched end tags
    std::string scratch;        // the text an edit inserts, reused between edits

    Record& R(int i) { return recs[i]; }
    const Record& R(int i) const { return recs[i]; }

    // ---- records

    int NewRecord()
    {
        if (nextFree >= recs.Capacity()) {
            int want = nextFree + nextFree / 2 + 8;
            // At most to the end of the following segment.
            const int limit = ((nextFree >> RecordStore::kSegmentBits) + 2) << RecordStore::kSegmentBits;
            if (want > limit) {
                want = limit;
            }
            recs.Ensure(want);
        }
        const int r = nextFree++;
        R(r) = Record{};
        return r;
    }

    void AppendChild(int p, int r)
    {
        Record& pr = R(p);
        R(r).parent = p;
        R(r).next = 0;
        if (pr.first == 0) {
            pr.first = r;
            R(r).prev = r;
        } else {
            const int first = pr.first;
            const int last = R(first).prev;
            R(last).next = r;
            R(r).prev = last;
            R(first).prev = r;
        }
    }

    // Links the sibling chain f..l (already linked through next, l.next == 0) under p: after `ref`,
    // before it, or without `ref` as the last children (or the first children with `before`).
    void LinkChain(int p, int ref, bool before, int f, int l)
    {
        for (int n = f; n != 0; n = R(n).next) {
            R(n).parent = p;
        }
        const int first = R(p).first;
        if (ref == 0) {
            if (first == 0) {
                R(p).first = f;
                R(f).prev = l;
            } else if (!before) {
                const int last = R(first).prev;
                R(last).next = f;
                R(f).prev = last;
                R(first).prev = l;
            } else {
                R(f).prev = R(first).prev;
                R(l).next = first;
                R(first).prev = l;
                R(p).first = f;
            }
        } else if (before) {
            if (first == ref) {
                R(p).first = f;
                R(f).prev = R(ref).prev;
            } else {
                const int pr = R(ref).prev;
                R(pr).next = f;
                R(f).prev = pr;
            }
            R(l).next = ref;
            R(ref).prev = l;
        } else {
            const int nx = R(ref).next;
            R(ref).next = f;
            R(f).prev = ref;
            R(l).next = nx;
            if (nx != 0) {
                R(nx).prev = l;
            } else {
                R(first).prev = l;
            }
        }
    }

    // Moves the start of every record in the subtree of `s` by `delta`.
    void ShiftSubtree(int s, int delta)
    {
        int n = s;
        for (;;) {
            R(n).start += delta;
            if (R(n).first != 0) {
                n = R(n).first;
                continue;
            }
            while (n != s && R(n).next == 0) {
                n = R(n).parent;
            }
            if (n == s) {
                return;
            }
            n = R(n).next;
        }
    }

    // After the text behind `node` changed by `delta`: moves the following siblings of `node`
    // and of its ancestors, and grows the ancestors' lengths.
    void ShiftFollowing(int node, int delta)
    {
        int n = node;
        while (n != 0) {
            for (int s = R(n).next; s != 0; s = R(s).next) {
                ShiftSubtree(s, delta);
            }
            const int p = R(n).parent;
            if (p != 0) {
                R(p).length += delta;
            }
            n = p;
        }
        R(0).length = static_cast<int>(doc.size());
    }

    // Marks the descendants of `r` detached and unlinks them (their text is gone).
    void DetachChildren(int r)
    {
        const int first = R(r).first;
        if (first == 0) {
            return;
        }
        int n = first;
        while (n != 0) {
            R(n).flags |= RecDetached;
            if (R(n).first != 0) {
                n = R(n).first;
                continue;
            }
            while (n != 0 && R(n).next == 0) {
                n = R(n).parent;
                if (n == r) {
                    n = 0;
                }
            }
            if (n != 0) {
                n = R(n).next;
            }
        }
        R(r).first = 0;
        if (child != 0 && (R(child).flags & RecDetached)) {
            child = 0;
        }
    }

    // ---- text

    void ReplaceText(int pos, int count, const std::string& text)
    {
        const size_t newLen = doc.size() - static_cast<size_t>(count) + text.size();
        if (newLen > doc.capacity()) {
            doc.reserve(newLen + newLen / 2 + 128);
        }
        doc.replace(static_cast<size_t>(pos), static_cast<size_t>(count), text);
    }

    // Replaces `count` bytes at `pos` by `n` bytes to be written at the pointer returned.
    char* Splice(int pos, int count, size_t n)
    {
        const size_t newLen = doc.size() - static_cast<size_t>(count) + n;
        if (newLen > doc.capacity()) {
            doc.reserve(newLen + newLen / 2 + 128);
        }
        doc.replace(static_cast<size_t>(pos), static_cast<size_t>(count), n, '\0');
        return &doc[0] + pos;
    }

    // True when `p` points into the document's own text (which an edit moves).
    bool InDoc(const char* p) const
    {
        const char* d = doc.data();
        return p >= d && p <= d + doc.size();
    }

    // Name of the start tag of `r` as the parser reads it (up to whitespace, '/' or '>').
    std::string StartTagName(int r) const
    {
        const int s = R(r).start + 1;
        return doc.substr(static_cast<size_t>(s), static_cast<size_t>(ScanTagNameLength(
                                                      doc.data(), static_cast<int>(doc.size()), s)));
    }

    // Tag name for matching: after '<' and any whitespace, up to a delimiter.
    bool TagMatches(int r, const char* name) const
    {
        if (name == nullptr || *name == '\0') {
            return true;
        }
        const char* t = doc.data();
        const int len = static_cast<int>(doc.size());
        int i = R(r).start + 1;
        while (i < len && IsSpace(t[i])) {
            ++i;
        }
        int e = i;
        while (e < len && !IsTagNameDelimiter(t[e])) {
            ++e;
        }
        return NameMatches(t + i, static_cast<size_t>(e - i), name);
    }

    // ---- parsing

    void Note(const std::string& message, bool forEdit)
    {
        if (!forEdit && error.empty()) {
            error = message;
        }
    }

    // Unclosing the open elements stack[lo..top): each loses its end tag and its children become
    // its following siblings. Done for all of them at once, so the children of the outermost
    // end up, in document order, under `newParent` (each element moves once per parse).
    void Unclose(size_t lo, int newParent, int childLevel)
    {
        sequence.clear();
        bool malformed = false;
        for (size_t j = lo; j < stack.size(); ++j) {
            const int e = stack[j].record;
            if (j == lo) {
                sequence.push_back(e);
            }
            for (int c = R(e).first; c != 0; c = R(c).next) {
                sequence.push_back(c);
            }
            Record& x = R(e);
            x.first = 0;
            x.length = x.startTagLen;
            x.endTagLen = 0;
            x.flags |= RecNoEndTag;
            if (x.flags & RecMalformed) {
                malformed = true;
                x.flags &= ~RecMalformed;
            }
        }
        if (malformed) {
            R(newParent).flags |= RecMalformed;
        }
        const int outer = sequence.front();
        const int before = R(newParent).first == outer ? 0 : R(outer).prev;
        const size_t n = sequence.size();
        for (size_t i = 0; i < n; ++i) {
            Record& x = R(sequence[i]);
            x.parent = newParent;
            x.level = childLevel;
            x.next = i + 1 < n ? sequence[i + 1] : 0;
            x.prev = i > 0 ? sequence[i - 1] : before;
        }
        if (before == 0) {
            R(newParent).first = outer;
            R(outer).prev = sequence.back();
        } else {
            R(before).next = outer;
            R(R(newParent).first).prev = sequence.back();
        }
        stack.resize(lo);
    }

    std::string NameAt(int start, int len) const
    {
        return doc.substr(static_cast<size_t>(start), static_cast<size_t>(len));
    }

    // Index of the innermost open element that the end-tag name t[ns, ns + nl) closes, or the
    // stack size when none does. The start tag's name plays the given name of the matching rule.
    size_t MatchOpenTag(const char* t, int ns, int nl) const
    {
        for (size_t j = stack.size(); j-- > 0;) {
            const OpenTag& o = stack[j];
            if (nl <= o.nameLen && SameBytes(t + ns, t + o.nameStart, nl)) {
                const char c = nl == o.nameLen ? '\0' : t[o.nameStart + nl];
                if (c == '\0' || c == ' ' || c == '=' || c == '/' || c == '[' || c == ']') {
                    return j;
                }
            }
        }
        return stack.size();
    }

    // Parses the elements of text[from, to) under record `given`, whose new children get level
    // `baseLevel`. Returns the first record created (0 when none). `forEdit` leaves the
    // diagnostic and the document's well-formedness alone (markup added by an edit).
    int ParseElementTree(int given, int from, int to, int baseLevel, bool forEdit)
    {
        if (!forEdit) {
            error.clear();
        }
        const char* t = doc.data();
        int firstCreated = 0;
        bool notWellFormed = false;
        stack.clear();
        if (openNames.Active()) {
            openNames.Stop();
        }
        size_t failedScanWork = 0;
        int pos = from;
        // A start tag: a new record, linked as the last child of the innermost open element.
        auto openElement = [&](int start, int length, bool emptyElement, int nameLen) {
            const int r = NewRecord();
            if (firstCreated == 0) {
                firstCreated = r;
            }
            const int p = stack.empty() ? given : stack.back().record;
            Record& x = R(r);
            x.start = start;
            x.startTagLen = length;
            x.level = baseLevel + static_cast<int>(stack.size());
            AppendChild(p, r);
            if (emptyElement) {
                x.length = length;
            } else {
                stack.push_back(OpenTag{r, start + 1, nameLen});
                if (openNames.Active()) {
                    openNames.Add(t + start + 1, nameLen, 1);
                }
            }
        };
        // An end tag: closes the innermost open element it matches.
        auto closeElement = [&](int start, int length, int nl) {
            const int ns = start + 2;
            size_t match = stack.size();
            if (!openNames.Active() || openNames.Has(t + ns, nl)) {
                match = MatchOpenTag(t, ns, nl);
                if (match == stack.size() && !openNames.Active()) {
                    // Many end tags that match nothing under a deep stack: from here on the
                    // names of the open elements are counted, so that such an end tag costs one
                    // look-up instead of a scan of the whole stack.
                    failedScanWork += stack.size();
                    if (failedScanWork > kScanWorkLimit) {
                        openNames.Start();
                        for (const OpenTag& o : stack) {
                            openNames.Add(t + o.nameStart, o.nameLen, 1);
                        }
                    }
                }
            }
            if (match == stack.size()) {
                notWellFormed = true;
                const int inner = stack.empty() ? given : stack.back().record;
                R(inner).flags |= RecMalformed;
                if (!forEdit && error.empty()) {
                    Note("No start tag for end tag '" + NameAt(ns, nl) + "' at offset " +
                             std::to_string(start),
                         forEdit);
                }
                return;
            }
            if (match + 1 < stack.size()) {
                notWellFormed = true;
                if (!forEdit && error.empty()) {
                    const OpenTag& inner = stack.back();
                    Note("End tag '" + NameAt(ns, nl) + "' at offset " + std::to_string(start + 1) +
                             " does not match start tag '" + NameAt(inner.nameStart, inner.nameLen) +
                             "' at offset " + std::to_string(R(inner.record).start),
                         forEdit);
                }
                if (openNames.Active()) {
                    for (size_t j = match + 1; j < stack.size(); ++j) {
                        openNames.Add(t + stack[j].nameStart, stack[j].nameLen, -1);
                    }
                }
                Unclose(match + 1, stack[match].record, baseLevel + static_cast<int>(match) + 1);
            }
            if (openNames.Active()) {
                openNames.Add(t + stack[match].nameStart, stack[match].nameLen, -1);
            }
            Record& e = R(stack[match].record);
            e.length = start + length - e.start;
            e.endTagLen = length;
            stack.pop_back();
        };
        // The quick paths read up to the zero byte after the text: there is one when the span
        // runs to the end of the document (or stops at a zero byte in it).
        const bool quick = t[to] == '\0';
        const char* const end = t + to;
        for (;;) {
            if (quick) {
                // Text and whitespace make no record: go to the next markup.
                const char* p = quick::NextMarkup(t + pos, end);
                if (p >= end) {
                    break;
                }
                pos = static_cast<int>(p - t);
                const char c1 = p[1];
                int length = 0;
                int nameLen = 0;
                bool emptyElement = false;
                if (c1 == '/') {
                    // Mostly the end tag of the innermost open element, written as "</name>".
                    if (!stack.empty() && !openNames.Active()) {
                        const OpenTag& o = stack.back();
                        const char* n = p + 2;
                        if (o.nameLen < end - n && n[o.nameLen] == '>' &&
                            SameBytes(n, t + o.nameStart, o.nameLen)) {
                            Record& e = R(o.record);
                            e.endTagLen = o.nameLen + 3;
                            e.length = pos + e.endTagLen - e.start;
                            pos += e.endTagLen;
                            stack.pop_back();
                            continue;
                        }
                    }
                    if (quick::EndTag(p, end, &length, &nameLen)) {
                        closeElement(pos, length, nameLen);
                        pos += length;
                        continue;
                    }
                } else if (scandetail::StartsStartTag(static_cast<unsigned char>(c1))) {
                    if (quick::StartTag(p, end, &length, &emptyElement, &nameLen)) {
                        openElement(pos, length, emptyElement, nameLen);
                        pos += length;
                        continue;
                    }
                }
            } else if (pos < to && t[pos] != '<') {
                const void* lt = std::memchr(t + pos, '<', static_cast<size_t>(to - pos));
                pos = lt ? static_cast<int>(static_cast<const char*>(lt) - t) : to;
            }
            const Node node = ScanNode(t, to, pos);
            if (node.kind == NodeEndOfText) {
                break;
            }
            pos = node.start + node.length;
            switch (node.kind) {
                case NodeStartTag:
                    openElement(node.start, node.length, node.emptyElement,
                                ScanTagNameLength(t, to, node.start + 1));
                    break;
                case NodeEndTag:
                    closeElement(node.start, node.length, ScanTagNameLength(t, to, node.start + 2));
                    break;
                case NodeMalformed: {
                    notWellFormed = true;
                    const int inner = stack.empty() ? given : stack.back().record;
                    R(inner).flags |= RecMalformed;
                    if (node.message != MsgNone && !forEdit && error.empty()) {
                        Note(FormatNodeMessage(node), forEdit);
                    }
                    break;
                }
                default:
                    break;
            }
        }
        if (!stack.empty()) {
            notWellFormed = true;
            if (!forEdit && error.empty()) {
                const OpenTag& inner = stack.back();
                Note("Element '" + NameAt(inner.nameStart, inner.nameLen) + "' at offset " +
                         std::to_string(R(inner.record).start) + " not ended",
                     forEdit);
            }
            Unclose(0, given, baseLevel);
        }
        if (notWellFormed && !forEdit) {
            R(0).flags |= RecNotWellFormed;
        }
        return firstCreated;
    }

    // `tooLarge` says the text was refused before it was complete (Load of an endless stream).
    int ParseDocument(bool tooLarge = false)
    {
        const std::string prior = error;
        error.clear();
        parent = main = child = 0;
        for (auto& bucket : saved) {
            bucket.clear();
        }
        nextFree = 1;
        if (tooLarge || doc.size() > kMaxDocumentSize) {
            recs.Ensure(8);
            R(0) = Record{};
            R(0).length = 0;
            R(0).flags = RecNotWellFormed;
            error = "Document too large";
            return 0;
        }
        const int len = static_cast<int>(doc.size());
        // Markup usually holds more than one element per 64 bytes: room (not yet initialised) for
        // one per 24 keeps the growth from copying records.
        recs.Reserve(len / 24 + 16);
        recs.Ensure(len / 64 + 8);
        R(0) = Record{};
        std::string message;
        if (len == 0) {
            message = "Empty document";
        } else {
            const int first = ParseElementTree(0, 0, len, 0, false);
            R(0).length = len;
            if (first == 0) {
                message = "No root element";
            } else if (R(R(0).first).next != 0) {
                message = "Root element has sibling";
            }
        }
        if (!message.empty()) {
            error = message;
        }
        if (!prior.empty()) {
            error = error.empty() ? prior : prior + ", " + error;
        }
        parent = main = child = 0;
        return !(R(0).flags & RecNotWellFormed) && R(0).first != 0 && R(R(0).first).next == 0;
    }

    // ---- navigation

    int FindSibling(int p, int after, const char* name) const
    {
        for (int c = after != 0 ? R(after).next : R(p).first; c != 0; c = R(c).next) {
            if (TagMatches(c, name)) {
                return c;
            }
        }
        return 0;
    }

    int FindElem(const char* name)
    {
        const int c = FindSibling(parent, main, name);
        if (c == 0) {
            return 0;
        }
        main = c;
        child = 0;
        return 1;
    }

    int FindChildElem(const char* name)
    {
        if (main == 0 && !FindElem(nullptr)) {
            return 0;
        }
        const int c = FindSibling(main, child, name);
        if (c == 0) {
            return 0;
        }
        child = c;
        return 1;
    }

    int IntoElem()
    {
        if (main == 0) {
            return 0;
        }
        parent = main;
        main = child;
        child = 0;
        return 1;
    }

    int OutOfElem()
    {
        if (parent == 0) {
            return 0;
        }
        child = main;
        main = parent;
        parent = R(main).parent;
        return 1;
    }

    // ---- saved positions

    static int Bucket(const char* name)
    {
        unsigned sum = 0;
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
            sum += *p;
        }
        return static_cast<int>(sum % kSavedBuckets);
    }

    void SaveNamedPosition(const char* name)
    {
        if (name == nullptr) {
            return;
        }
        SavedPosition pos{name, 0, SavedParent};
        if (child != 0) {
            pos.element = child;
            pos.kind = SavedChild;
        } else if (main != 0) {
            pos.element = main;
            pos.kind = SavedMain;
        } else {
            pos.element = parent;
            pos.kind = SavedParent;
        }
        auto& bucket = saved[Bucket(name)];
        for (auto& entry : bucket) {
            if (entry.name == pos.name) {
                entry = pos;
                return;
            }
        }
        bucket.push_back(pos);
    }

    int RestoreNamedPosition(const char* name)
    {
        if (name == nullptr) {
            return 0;
        }
        for (const auto& entry : saved[Bucket(name)]) {
            if (entry.name != name) {
                continue;
            }
            if (R(entry.element).flags & RecDetached) {
                return 0;
            }
            switch (entry.kind) {
                case SavedChild:
                    child = entry.element;
                    main = R(child).parent;
                    parent = R(main).parent;
                    break;
                case SavedMain:
                    child = 0;
                    main = entry.element;
                    parent = R(main).parent;
                    break;
                case SavedParent:
                    child = 0;
                    main = 0;
                    parent = entry.element;
                    break;
            }
            return 1;
        }
        return 0;
    }

    // ---- reading

    std::string GetDataAt(int r) const
    {
        const Record& x = R(r);
        if (x.first != 0) {
            return std::string();
        }
        const int cs = x.start + x.startTagLen;
        const int ce = x.start + x.length - x.endTagLen;
        if (ce <= cs) {
            return std::string();
        }
        const char* t = doc.data();
        if (std::memchr(t + cs, '<', static_cast<size_t>(ce - cs)) == nullptr) {
            return UnescapeText(t + cs, static_cast<size_t>(ce - cs));
        }
        std::string out;
        int pos = cs;
        while (pos < ce) {
            const Node node = ScanNode(t, ce, pos);
            if (node.kind == NodeEndOfText) {
                break;
            }
            if (node.kind == NodeText) {
                AppendUnescaped(out, t + node.start, static_cast<size_t>(node.length));
            } else if (node.kind == NodeCData && node.length > 12) {
                out.append(t + node.start + 9, static_cast<size_t>(node.length - 12));
            }
            pos = node.start + (node.length > 0 ? node.length : 1);
        }
        return out;
    }

    // Scans the start tag of `r` for the attribute `name` (see AttribScan).
    AttribScan FindAttribInTag(int r, const char* name) const
    {
        AttribScan res;
        const Record& x = R(r);
        const char* t = doc.data();
        int p = x.start + 1;
        const int end = x.start + x.startTagLen - 1;  // the closing '>' is not scanned
        res.insertAt = p;
        bool first = true;
        bool expectValue = false;
        bool pending = false;  // the last name matched; waiting for its "=" and value
        bool pendingEq = false;
        int pendingStart = 0, pendingEnd = 0, eqEnd = 0;
        for (;;) {
            while (p < end && IsSpace(t[p])) {
                ++p;
            }
            if (p >= end) {
                break;
            }
            const char c = t[p];
            const int ts = p;
            int te;
            bool quoted = false;
            if (c == '"' || c == '\'') {
                quoted = true;
                const void* q = std::memchr(t + p + 1, c, static_cast<size_t>(end - p - 1));
                te = q != nullptr ? static_cast<int>(static_cast<const char*>(q) - t) + 1 : end;
            } else if (expectValue) {
                te = p;
                while (te < end && !IsSpace(t[te]) && t[te] != '>') {
                    ++te;
                }
                if (te == p) {
                    te = p + 1;
                }
            } else {
                te = p;
                while (te < end && !IsSpace(t[te]) && t[te] != '=' && t[te] != '>' && t[te] != '/' &&
                       t[te] != '?') {
                    ++te;
                }
                if (te == p) {
                    te = p + 1;
                }
            }
            p = te;
            if (first) {
                first = false;
                res.insertAt = te;
                continue;
            }
            if (expectValue) {
                expectValue = false;
                res.insertAt = te;
                if (pending) {
                    res.found = true;
                    res.hasValue = true;
                    res.nameStart = pendingStart;
                    res.nameEnd = pendingEnd;
                    res.spanStart = ts;
                    res.spanEnd = te;
                    if (quoted) {
                        res.valueStart = ts + 1;
                        res.valueEnd = (te > ts + 1 && t[te - 1] == c) ? te - 1 : te;
                    } else {
                        res.valueStart = ts;
                        res.valueEnd = te;
                    }
                    return res;
                }
                continue;
            }
            if (!quoted && c == '=') {
                expectValue = true;
                res.insertAt = te;
                if (pending) {
                    pendingEq = true;
                    eqEnd = te;
                }
                continue;
            }
            if (!quoted && (c == '>' || c == '/' || c == '?')) {
                break;
            }
            if (pending) {
                break;
            }
            res.insertAt = te;
            if (!quoted && name != nullptr && NameMatches(t + ts, static_cast<size_t>(te - ts), name)) {
                pending = true;
                pendingStart = ts;
                pendingEnd = te;
            }
        }
        if (pending) {
            res.found = true;
            res.nameStart = pendingStart;
            res.nameEnd = pendingEnd;
            if (pendingEq) {
                // "name=" with nothing after it: an empty value.
                res.hasValue = true;
                res.spanStart = res.spanEnd = res.valueStart = res.valueEnd = eqEnd;
            } else {
                res.valueStart = pendingStart;
                res.valueEnd = pendingEnd;
            }
        }
        return res;
    }

    std::string GetAttribAt(int r, const char* name) const
    {
        if (r == 0 || name == nullptr) {
            return std::string();
        }
        const AttribScan a = FindAttribInTag(r, name);
        if (!a.found) {
            return std::string();
        }
        return UnescapeText(doc.data() + a.valueStart, static_cast<size_t>(a.valueEnd - a.valueStart));
    }

    std::string SubDocAt(int r) const
    {
        if (r == 0) {
            return std::string();
        }
        return doc.substr(static_cast<size_t>(R(r).start), static_cast<size_t>(R(r).length));
    }

    // ---- editing

    int SetAttribAt(int r, const char* name, const char* value)
    {
        if (r == 0 || name == nullptr || *name == '\0') {
            return 0;
        }
        if (value == nullptr) {
            value = "";
        }
        const AttribScan a = FindAttribInTag(r, name);
        // The value as written: escaped (with both quotes) only when it has bytes to escape.
        const size_t vl = std::strlen(value);
        const char* v = value;
        size_t vLen = vl;
        std::string nameCopy;
        if (InDoc(name)) {
            // Texts taken from this document's own text, which is about to move, are copied.
            nameCopy.assign(name);
            name = nameCopy.c_str();
        }
        if (PlainLength(value, vl, 0x100) != vl || InDoc(value)) {
            scratch.clear();
            AppendEscaped(scratch, value, vl, 0x100);
            v = scratch.data();
            vLen = scratch.size();
        }
        int pos, count;
        size_t nameLen = 0;  // of the name written before the value, with its "=" (and space)
        if (a.found && a.hasValue) {
            pos = a.spanStart;
            count = a.spanEnd - a.spanStart;
        } else if (a.found) {
            // Written without "=": the name token stays and gets "=" and the value.
            pos = a.nameEnd;
            count = 0;
            nameLen = 1;
        } else {
            pos = a.insertAt;
            count = 0;
            nameLen = std::strlen(name) + 2;
        }
        const size_t total = nameLen + vLen + 2;
        char* out = Splice(pos, count, total);
        if (a.found && !a.hasValue) {
            *out++ = '=';
        } else if (!a.found) {
            *out++ = ' ';
            out = Put(out, name, nameLen - 2);
            *out++ = '=';
        }
        *out++ = '"';
        out = Put(out, v, vLen);
        *out = '"';
        const int delta = static_cast<int>(total) - count;
        R(r).startTagLen += delta;
        R(r).length += delta;
        for (int c = R(r).first; c != 0; c = R(c).next) {
            ShiftSubtree(c, delta);
        }
        ShiftFollowing(r, delta);
        return 1;
    }

    // Places new markup: an element built from name/value/flags, or (with `subdoc`) the markup of
    // one or more elements taken unchanged.
    int AddNodeAt(const char* name, const char* value, int flags, const char* subdoc)
    {
        const bool childForm = (flags & 0x4000) != 0;
        const bool before = (flags & 0x2000) != 0;
        const bool lines = (flags & 0x2) == 0;
        int p, ref;
        if (childForm) {
            if (main == 0) {
                return 0;
            }
            p = main;
            ref = child;
        } else {
            p = parent;
            ref = main;
        }

        // The new element's markup is written straight into the text, in up to three pieces:
        // "<" name ">", the value as written (raw, escaped or as CDATA), "</" name ">"; or the
        // markup of a sub-document, taken whole. Pieces that are built (escaped or CDATA values,
        // sub-documents, texts that point into this document) are held in `scratch` first.
        std::string& built = scratch;
        built.clear();
        size_t nl = 0;
        std::string nameCopy;
        const char* body = nullptr;  // the value or the sub-document markup as written
        size_t bodyLen = 0;
        int startTagLen = 0, endTagLen = 0;
        bool noEnd = false;
        bool withValue = false;
        if (subdoc != nullptr) {
            // The span from the first to the end of the last top-level element of the markup.
            CXML::Impl parsed;
            parsed.doc = subdoc;
            parsed.ParseDocument();
            const int f = parsed.R(0).first;
            if (f == 0) {
                return 0;
            }
            const int l = parsed.R(f).prev;
            const int s = parsed.R(f).start;
            const int e = parsed.R(l).start + parsed.R(l).length;
            built.assign(parsed.doc, static_cast<size_t>(s), static_cast<size_t>(e - s));
            body = built.data();
            bodyLen = built.size();
        } else {
            if (name == nullptr || *name == '\0') {
                return 0;
            }
            if (value == nullptr) {
                value = "";
            }
            if ((flags & 0x10) && *value) {
                return 0;
            }
            nl = std::strlen(name);
            if (*value) {
                withValue = true;
                const size_t vl = std::strlen(value);
                if (flags & 0x1) {
                    AppendCData(built, value, vl);
                } else if (PlainLength(value, vl, flags) != vl || InDoc(value)) {
                    AppendEscaped(built, value, vl, flags);
                }
                const bool isBuilt = (flags & 0x1) || !built.empty();
                body = isBuilt ? built.data() : value;
                bodyLen = isBuilt ? built.size() : vl;
                startTagLen = static_cast<int>(nl) + 2;
                endTagLen = static_cast<int>(nl) + 3;
            } else if (flags & 0x10) {
                startTagLen = static_cast<int>(nl) + 2;
                noEnd = true;
            } else if (flags & 0x4) {
                startTagLen = static_cast<int>(nl) + 4;
            } else {
                startTagLen = static_cast<int>(nl) + 3;
            }
            if (InDoc(name)) {
                // The name is taken from this document's own text, which is about to move.
                nameCopy.assign(name, nl);
                name = nameCopy.c_str();
            }
        }
        const int markupLen = subdoc != nullptr ? static_cast<int>(bodyLen)
                              : withValue       ? static_cast<int>(bodyLen + 2 * nl + 5)
                                                : startTagLen;
        if (doc.size() + static_cast<size_t>(markupLen) + 64 > kMaxDocumentSize) {
            return 0;
        }

        const Record pr = R(p);
        const bool pEmpty = p != 0 && pr.length == pr.startTagLen;
        const bool pNoContent = p != 0 && !pEmpty && pr.length - pr.endTagLen == pr.startTagLen;
        const int docLen = static_cast<int>(doc.size());
        int at = 0;
        if (ref != 0) {
            at = before ? R(ref).start : R(ref).start + R(ref).length;
        } else if (!pEmpty) {
            at = before ? pr.start + pr.startTagLen : pr.start + pr.length - pr.endTagLen;
        }
        if (!pEmpty && lines) {
            int q = at;
            while (q < docLen && IsSpace(doc[static_cast<size_t>(q)])) {
                ++q;
            }
            if (q >= docLen || doc[static_cast<size_t>(q)] == '<') {
                at = q;
            }
        }

        // Around the markup: what opens P or separates it from P's start tag, the line break
        // after it, and the end tag of an opened P.
        int pos, count = 0, newStart;
        bool slash = false;
        int pNameLen = 0;
        const char* lead = "";
        size_t leadLen = 0;
        if (pEmpty) {
            // Open P: "<p/>" loses its '/', "<p>" (start tag only) gets the text before its '>'.
            const int ns = pr.start + 1;
            pNameLen = ScanTagNameLength(doc.data(), docLen, ns);
            slash = !(pr.flags & RecNoEndTag) && pr.startTagLen >= 2 &&
                    doc[static_cast<size_t>(pr.start + pr.startTagLen - 2)] == '/';
            lead = lines ? ">\r\n" : ">";
            leadLen = lines ? 3 : 1;
            if (slash) {
                pos = pr.start + pr.startTagLen - 2;
                count = 1;
            } else {
                pos = pr.start + pr.startTagLen - 1;
            }
            newStart = pos + (lines ? 3 : 1);
        } else if (pNoContent && lines) {
            lead = "\r\n";
            leadLen = 2;
            pos = at;
            newStart = at + 2;
        } else {
            pos = at;
            newStart = at;
        }
        const size_t total = leadLen + static_cast<size_t>(markupLen) + (lines ? 2 : 0) +
                             (pEmpty ? static_cast<size_t>(pNameLen) + 2 : 0);
        // P's name, when P is opened, is read from the text before it moves: it stands before
        // `pos`, so the splice leaves it where it is.
        const int pNameAt = pr.start + 1;
        char* out = Splice(pos, count, total);
        out = Put(out, lead, leadLen);
        if (subdoc != nullptr) {
            out = Put(out, body, bodyLen);
        } else {
            *out++ = '<';
            out = Put(out, name, nl);
            if (withValue) {
                *out++ = '>';
                out = Put(out, body, bodyLen);
                *out++ = '<';
                *out++ = '/';
                out = Put(out, name, nl);
                *out++ = '>';
            } else if (noEnd) {
                *out++ = '>';
            } else if (flags & 0x4) {
                out = Put(out, " />", 3);
            } else {
                *out++ = '/';
                *out++ = '>';
            }
        }
        if (lines) {
            *out++ = '\r';
            *out++ = '\n';
        }
        if (pEmpty) {
            *out++ = '<';
            *out++ = '/';
            Put(out, doc.data() + pNameAt, static_cast<size_t>(pNameLen));
        }
        const int delta = static_cast<int>(total) - count;
        if (pEmpty) {
            Record& x = R(p);
            if (slash) {
                x.startTagLen -= 1;
            }
            x.flags &= ~RecNoEndTag;
            x.endTagLen = pNameLen + 3;
        }

        const int level = p == 0 ? 0 : R(p).level + 1;
        int f, l;
        if (subdoc != nullptr) {
            const int holder = NewRecord();
            ParseElementTree(holder, newStart, newStart + markupLen, level, true);
            f = R(holder).first;
            l = R(f).prev;
            R(holder).first = 0;
            R(holder).flags |= RecDetached;
        } else {
            f = l = NewRecord();
            Record& x = R(f);
            x.start = newStart;
            x.length = markupLen;
            x.startTagLen = startTagLen;
            x.endTagLen = endTagLen;
            x.flags = noEnd ? static_cast<uint32_t>(RecNoEndTag) : 0u;
            x.level = level;
        }
        R(l).next = 0;
        LinkChain(p, ref, before, f, l);
        ShiftFollowing(l, delta);

        if (childForm) {
            child = f;
        } else {
            parent = p;
            main = f;
            child = 0;
        }
        return 1;
    }

    int SetDataAt(int r, const std::string& digits)
    {
        if (r == 0) {
            return 0;
        }
        DetachChildren(r);
        const Record x = R(r);
        int pos, count = 0;
        std::string text;
        if (x.length == x.startTagLen) {
            const std::string name = StartTagName(r);
            const bool slash = !(x.flags & RecNoEndTag) && x.startTagLen >= 2 &&
                               doc[static_cast<size_t>(x.start + x.startTagLen - 2)] == '/';
            text = ">" + digits + "</" + name;
            if (slash) {
                pos = x.start + x.startTagLen - 2;
                count = 1;
            } else {
                pos = x.start + x.startTagLen - 1;
            }
            Record& w = R(r);
            if (slash) {
                w.startTagLen -= 1;
            }
            w.flags &= ~RecNoEndTag;
            w.endTagLen = static_cast<int>(name.size()) + 3;
        } else {
            pos = x.start + x.startTagLen;
            count = x.length - x.endTagLen - x.startTagLen;
            text = digits;
        }
        ReplaceText(pos, count, text);
        const int delta = static_cast<int>(text.size()) - count;
        R(r).length += delta;
        ShiftFollowing(r, delta);
        return 1;
    }

    // ---- path search

    int FindByPath(const char* path, int cont)
    {
        if (path == nullptr) {
            return 0;
        }
        const size_t pathLen = std::strlen(path);
        if (pathLen > 254) {
            return 0;
        }
        char buf[256];
        std::memcpy(buf, path, pathLen + 1);
        PathStep steps[10];
        int count = 0;
        for (char* piece = buf; *piece;) {
            char* slash = std::strchr(piece, '/');
            if (slash != nullptr) {
                *slash = '\0';
            }
            if (*piece) {
                if (count == 10) {
                    return 0;
                }
                // Cut the step at '[', '@', '=', '"' and ']' into name, attribute and value.
                const char* parts[3] = {nullptr, nullptr, nullptr};
                int n = 0;
                char* c = piece;
                while (*c) {
                    while (*c && std::strchr("[@=\"]", *c)) {
                        *c++ = '\0';
                    }
                    if (!*c) {
                        break;
                    }
                    if (n == 3) {
                        return 0;
                    }
                    parts[n++] = c;
                    while (*c && !std::strchr("[@=\"]", *c)) {
                        ++c;
                    }
                }
                if (n == 0 || n == 2) {
                    return 0;
                }
                steps[count++] = PathStep{parts[0], parts[1], parts[2]};
            }
            if (slash == nullptr) {
                break;
            }
            piece = slash + 1;
        }
        if (count == 0) {
            return 0;
        }

        SaveNamedPosition("");
        const int last = count - 1;
        int i = 0;
        if (cont == 0) {
            parent = main = child = 0;
            if (!FindElem(steps[0].name)) {
                return 0;
            }
        } else {
            RestoreNamedPosition("Last");
            int k = last;
            for (;;) {
                if (FindElem(steps[k].name)) {
                    i = k;
                    break;
                }
                if (k == 0) {
                    RestoreNamedPosition("");
                    return 0;
                }
                if (parent != 0) {
                    OutOfElem();
                }
                if (--k == 0) {
                    RestoreNamedPosition("");
                    return 0;
                }
            }
        }

        int floor = 0;
        for (;;) {
            // At step i, the main position names step i.
            bool descend = true;
            if (steps[i].attrib != nullptr) {
                bool met = false;
                do {
                    if (GetAttribAt(main, steps[i].attrib) == steps[i].value) {
                        met = true;
                        break;
                    }
                } while (FindElem(steps[i].name));
                if (met) {
                    if (i != last) {
                        floor = i;
                    }
                } else {
                    descend = false;
                }
            }
            if (descend) {
                if (i == last) {
                    SaveNamedPosition("Last");
                    return 1;
                }
                if (FindChildElem(steps[i + 1].name)) {
                    IntoElem();
                    ++i;
                    continue;
                }
            }
            // Backtrack: up one level and on to the next element of the step below.
            bool resumed = false;
            for (;;) {
                if (parent == 0) {
                    return 0;  // the root stays the main position
                }
                OutOfElem();
                --i;
                if (i == floor) {
                    RestoreNamedPosition("");
                    return 0;
                }
                if (FindChildElem(steps[i + 1].name)) {
                    IntoElem();
                    ++i;
                    resumed = true;
                    break;
                }
            }
            if (!resumed) {
                return 0;
            }
        }
    }
};

// ---- public members

CXML::CXML() : m_p(new Impl)
{
    m_p->ParseDocument();
}

CXML::CXML(const char* text) : m_p(new Impl)
{
    m_p->ParseDocument();
    SetDoc(text);
}

CXML::CXML(const CXML& other) : m_p(new Impl(*other.m_p)) {}

CXML& CXML::operator=(const CXML& other)
{
    if (this != &other) {
        Impl* copy = new Impl(*other.m_p);
        delete m_p;
        m_p = copy;
    }
    return *this;
}

CXML::CXML(CXML&& other) noexcept : m_p(other.m_p)
{
    other.m_p = new Impl;
    other.m_p->ParseDocument();
}

CXML& CXML::operator=(CXML&& other) noexcept
{
    if (this != &other) {
        std::swap(m_p, other.m_p);
        other.m_p->doc.clear();
        other.m_p->error.clear();
        other.m_p->ParseDocument();
    }
    return *this;
}

CXML::~CXML()
{
    delete m_p;
}

int CXML::SetDoc(const char* text)
{
    m_p->doc = text != nullptr ? text : "";
    m_p->error.clear();
    return m_p->ParseDocument();
}

int CXML::Load(const char* path)
{
    if (path == nullptr) {
        return 0;
    }
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) {
        return 0;
    }
    std::string text;
    char chunk[65536];
    size_t n = 0;
    bool tooLarge = false;
    struct stat st;
    if (::fstat(::fileno(f), &st) == 0 && S_ISREG(st.st_mode)) {
        // A plain file tells its size: one that is too large is not read at all.
        if (static_cast<uint64_t>(st.st_size) > kMaxDocumentSize) {
            tooLarge = true;
        } else {
            text.reserve(static_cast<size_t>(st.st_size));
        }
    }
    while (!tooLarge && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        if (n > kMaxDocumentSize - text.size()) {
            // An endless or huge stream: the rest is not read and the part read is not kept.
            tooLarge = true;
            std::string().swap(text);
            break;
        }
        text.append(chunk, n);
    }
    const bool failed = !tooLarge && std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        return 0;
    }
    m_p->doc = std::move(text);
    m_p->error.clear();
    return m_p->ParseDocument(tooLarge);
}

const std::string& CXML::GetDoc() const
{
    return m_p->doc;
}

const std::string& CXML::GetError() const
{
    return m_p->error;
}

int CXML::FindElem(const char* name)
{
    return m_p->FindElem(name);
}

int CXML::FindChildElem(const char* name)
{
    return m_p->FindChildElem(name);
}

int CXML::IntoElem()
{
    return m_p->IntoElem();
}

int CXML::OutOfElem()
{
    return m_p->OutOfElem();
}

void CXML::ResetPos()
{
    m_p->parent = m_p->main = m_p->child = 0;
}

void CXML::ResetMainPos()
{
    m_p->main = m_p->child = 0;
}

void CXML::ResetChildPos()
{
    m_p->child = 0;
}

int CXML::FindByPath(const char* path, int cont)
{
    return m_p->FindByPath(path, cont);
}

int CXML::GetDataByPath(const char* path, std::string& out)
{
    if (!m_p->FindByPath(path, 0)) {
        return 0;
    }
    out = GetData();
    return 1;
}

std::string CXML::GetData() const
{
    return m_p->GetDataAt(m_p->main);
}

std::string CXML::GetChildData() const
{
    if (m_p->child == 0) {
        return std::string();
    }
    return m_p->GetDataAt(m_p->child);
}

std::string CXML::GetAttrib(const char* name) const
{
    return m_p->GetAttribAt(m_p->main, name);
}

std::string CXML::GetChildAttrib(const char* name) const
{
    return m_p->GetAttribAt(m_p->child, name);
}

int CXML::FindAttrib(const char* name) const
{
    if (m_p->main == 0 || name == nullptr) {
        return 0;
    }
    return m_p->FindAttribInTag(m_p->main, name).found ? 1 : 0;
}

std::string CXML::GetSubDoc() const
{
    return m_p->SubDocAt(m_p->main);
}

std::string CXML::GetChildSubDoc() const
{
    return m_p->SubDocAt(m_p->child);
}

std::string CXML::GetElemContent() const
{
    const int r = m_p->main;
    if (r == 0) {
        return std::string();
    }
    const Record& x = m_p->R(r);
    const int cs = x.start + x.startTagLen;
    const int ce = x.start + x.length - x.endTagLen;
    if (x.endTagLen == 0 || ce <= cs) {
        return std::string();
    }
    return m_p->doc.substr(static_cast<size_t>(cs), static_cast<size_t>(ce - cs));
}

int CXML::AddElem(const char* name, const char* value, int flags)
{
    return m_p->AddNodeAt(name, value, flags, nullptr);
}

int CXML::AddElem(const char* name, int value, int flags)
{
    char digits[24];
    return m_p->AddNodeAt(name, Decimal(digits, value), flags, nullptr);
}

int CXML::InsertElem(const char* name, const char* value, int flags)
{
    return m_p->AddNodeAt(name, value, flags | 0x2000, nullptr);
}

int CXML::AddChildElem(const char* name, const char* value, int flags)
{
    return m_p->AddNodeAt(name, value, flags | 0x4000, nullptr);
}

int CXML::AddChildElem(const char* name, int value, int flags)
{
    char digits[24];
    return m_p->AddNodeAt(name, Decimal(digits, value), flags | 0x4000, nullptr);
}

int CXML::AddChildULElem(const char* name, unsigned int value, int flags)
{
    char digits[24];
    return m_p->AddNodeAt(name, Decimal(digits, value), flags | 0x4000, nullptr);
}

int CXML::InsertChildElem(const char* name, const char* value, int flags)
{
    return m_p->AddNodeAt(name, value, flags | 0x6000, nullptr);
}

int CXML::AddSubDoc(const char* markup)
{
    if (markup == nullptr) {
        return 0;
    }
    return m_p->AddNodeAt(nullptr, nullptr, 0, markup);
}

int CXML::AddChildSubDoc(const char* markup)
{
    if (markup == nullptr) {
        return 0;
    }
    return m_p->AddNodeAt(nullptr, nullptr, 0x4000, markup);
}

int CXML::AddAttrib(const char* name, const char* value)
{
    return m_p->SetAttribAt(m_p->main, name, value);
}

int CXML::AddAttrib(const char* name, int value)
{
    char digits[24];
    return m_p->SetAttribAt(m_p->main, name, Decimal(digits, value));
}

int CXML::SetAttrib(const char* name, const char* value)
{
    return m_p->SetAttribAt(m_p->main, name, value);
}

int CXML::AddChildAttrib(const char* name, const char* value)
{
    return m_p->SetAttribAt(m_p->child, name, value);
}

int CXML::AddChildAttrib(const char* name, int value)
{
    char digits[24];
    return m_p->SetAttribAt(m_p->child, name, Decimal(digits, value));
}

int CXML::SetData(int value)
{
    return m_p->SetDataAt(m_p->main, std::to_string(value));
}
