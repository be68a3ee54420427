// Reading one node token of an XML text: the lexical layer under the parser and under the text
// reader of CXML. Internal to the library.
#pragma once

#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mirelxml {

enum NodeKind {
    NodeEndOfText,
    NodeMalformed,
    NodeEndTag,
    NodeStartTag,
    NodeText,
    NodeWhitespace,
    NodeCData,
    NodeProcessingInstruction,
    NodeComment,
    NodeDoctype,
};

// Which message a malformed node carries; the texts are built by FormatNodeMessage.
enum NodeMessage {
    MsgNone,
    MsgIncorrect,     // "Incorrect %s at offset %d"
    MsgUnterminated,  // "%s at offset %d unterminated"
};

struct Node
{
    NodeKind kind = NodeEndOfText;
    int start = 0;
    int length = 0;
    bool emptyElement = false;  // a start tag ending in "/>"
    NodeMessage message = MsgNone;
    const char* what = nullptr;  // the %s of the message
};

// The diagnostic text of a malformed node.
std::string FormatNodeMessage(const Node& node);

// Byte classes of the scanners: one table look-up per byte instead of a chain of comparisons.
enum ByteClass : unsigned char {
    kNameEnd = 0x1,  // ends a tag name: space, tab, LF, CR, '/', '>'
    kTagStop = 0x2,  // stops the start-tag scan: '"', '\'', '>'
    kZero = 0x4,     // the zero byte that ends the text for the quick paths below
    kSlash = 0x8,    // '/': inside a start tag only as the "/>" of an empty element
};

struct ByteClasses
{
    unsigned char of[256] = {};
    constexpr ByteClasses()
    {
        of[static_cast<unsigned char>(' ')] = kNameEnd;
        of[static_cast<unsigned char>('\t')] = kNameEnd;
        of[static_cast<unsigned char>('\n')] = kNameEnd;
        of[static_cast<unsigned char>('\r')] = kNameEnd;
        of[static_cast<unsigned char>('/')] = kNameEnd | kSlash;
        of[static_cast<unsigned char>('>')] = kNameEnd | kTagStop;
        of[static_cast<unsigned char>('"')] = kTagStop;
        of[static_cast<unsigned char>('\'')] = kTagStop;
        of[0] = kZero;
    }
};

inline constexpr ByteClasses kByteClasses{};

// Length of the name that starts at `from`: up to a space, tab, LF, CR, '/' or '>' (the rule for
// start-tag and end-tag names in the parser).
inline int ScanTagNameLength(const char* text, int len, int from)
{
    int i = from;
    while (i < len && !(kByteClasses.of[static_cast<unsigned char>(text[i])] & kNameEnd)) {
        ++i;
    }
    return i - from;
}

// Reads the node that starts at `start` of `text` (of `len` bytes); inline, as it is the inner
// loop of parsing.
namespace scandetail {

inline bool IsWs(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

inline bool StartsStartTag(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x61;
}

// Offset just after the first occurrence of `pat` (of `n` bytes) at or after `from`, or -1.
inline int FindAfter(const char* text, int len, int from, const char* pat, int n)
{
    if (from < 0) {
        from = 0;
    }
    while (from + n <= len) {
        const void* hit = std::memchr(text + from, pat[0], static_cast<size_t>(len - from - n + 1));
        if (hit == nullptr) {
            return -1;
        }
        const int at = static_cast<int>(static_cast<const char*>(hit) - text);
        if (std::memcmp(text + at, pat, static_cast<size_t>(n)) == 0) {
            return at + n;
        }
        from = at + 1;
    }
    return -1;
}

// End (exclusive) of a malformed node that started at `start`: through the next '>', or just
// before a '<' that comes first; -1 when the text ends first.
inline int MalformedEnd(const char* text, int len, int from)
{
    for (int i = from; i < len; ++i) {
        if (text[i] == '>') {
            return i + 1;
        }
        if (text[i] == '<') {
            return i;
        }
    }
    return -1;
}

inline void SetUnterminated(Node& node, int len, const char* what)
{
    node.kind = NodeMalformed;
    node.length = len - node.start;
    node.message = MsgUnterminated;
    node.what = what;
}

inline void SetIncorrect(Node& node, const char* text, int len, const char* what)
{
    const int end = MalformedEnd(text, len, node.start + 1);
    if (end < 0) {
        SetUnterminated(node, len, "tag");
        return;
    }
    node.kind = NodeMalformed;
    node.length = end - node.start;
    node.message = what ? MsgIncorrect : MsgNone;
    node.what = what;
}

// A start tag ends at the first '>' outside a quoted value.
__attribute__((always_inline)) inline void ScanStartTag(Node& node, const char* text, int len)
{
    int i = node.start + 1;
    for (;;) {
        while (i < len && !(kByteClasses.of[static_cast<unsigned char>(text[i])] & (kTagStop | kSlash))) {
            ++i;
        }
        if (i >= len) {
            break;
        }
        const char c = text[i];
        if (c == '>') {
            node.kind = NodeStartTag;
            node.length = i + 1 - node.start;
            node.emptyElement = false;
            return;
        }
        if (c == '/') {
            // Outside a quoted value a '/' only ends an empty element: "<a//>" or "<a/ b>" is no
            // tag, as an edit of it would write an element that no longer says what it held.
            if (i + 1 < len && text[i + 1] == '>') {
                node.kind = NodeStartTag;
                node.length = i + 2 - node.start;
                node.emptyElement = true;
                return;
            }
            SetIncorrect(node, text, len, "element tag");
            return;
        }
        // A quoted value: up to its closing quote, where anything goes.
        const void* close = std::memchr(text + i + 1, c, static_cast<size_t>(len - i - 1));
        if (close == nullptr) {
            break;
        }
        i = static_cast<int>(static_cast<const char*>(close) - text) + 1;
    }
    SetUnterminated(node, len, "Element tag");
}

// Scans one markup node that starts with '<' at node.start, except a DOCTYPE (the caller handles
// those so that nested ones need no recursion). Sets kind NodeDoctype and length 0 for a DOCTYPE.
__attribute__((always_inline)) inline void ScanMarkup(Node& node, const char* text, int len)
{
    const int s = node.start;
    if (s + 1 >= len) {
        SetUnterminated(node, len, "tag");
        return;
    }
    const unsigned char c1 = static_cast<unsigned char>(text[s + 1]);
    if (StartsStartTag(c1)) {
        ScanStartTag(node, text, len);
        return;
    }
    if (c1 == '/') {
        // End tags are short: look at the next bytes before handing a long one to memchr.
        int i = s + 2;
        const int near = len - i > 32 ? i + 32 : len;
        while (i < near && text[i] != '>') {
            ++i;
        }
        if (i == near && i < len) {
            const void* gt = std::memchr(text + i, '>', static_cast<size_t>(len - i));
            i = gt ? static_cast<int>(static_cast<const char*>(gt) - text) : len;
        }
        if (i >= len) {
            SetUnterminated(node, len, "Element end tag");
            return;
        }
        node.kind = NodeEndTag;
        node.length = i + 1 - s;
        return;
    }
    if (c1 == '?') {
        const int end = FindAfter(text, len, s + 1, "?>", 2);
        if (end < 0) {
            SetUnterminated(node, len, "Processing instruction");
            return;
        }
        node.kind = NodeProcessingInstruction;
        node.length = end - s;
        return;
    }
    if (c1 == '!') {
        const char c2 = s + 2 < len ? text[s + 2] : '\0';
        if (s + 2 >= len) {
            SetUnterminated(node, len, "tag");
            return;
        }
        if (c2 == '-') {
            if (s + 3 >= len) {
                SetUnterminated(node, len, "tag");
                return;
            }
            if (text[s + 3] != '-') {
                SetIncorrect(node, text, len, "comment tag");
                return;
            }
            const int end = FindAfter(text, len, s + 2, "-->", 3);
            if (end < 0) {
                SetUnterminated(node, len, "Comment");
                return;
            }
            node.kind = NodeComment;
            node.length = end - s;
            return;
        }
        if (c2 == '[') {
            if (s + 3 >= len) {
                SetUnterminated(node, len, "tag");
                return;
            }
            if (text[s + 3] != 'C') {
                SetIncorrect(node, text, len, "tag");
                return;
            }
            const int end = FindAfter(text, len, s + 4, "]]>", 3);
            if (end < 0) {
                SetUnterminated(node, len, "CDATA Section");
                return;
            }
            node.kind = NodeCData;
            node.length = end - s;
            return;
        }
        if (c2 == 'D') {
            node.kind = NodeDoctype;
            node.length = 0;
            return;
        }
        if (c2 == 'E' || c2 == 'A' || c2 == 'N') {
            SetIncorrect(node, text, len, nullptr);
            return;
        }
        SetIncorrect(node, text, len, "! tag");
        return;
    }
    SetIncorrect(node, text, len, "tag name character");
}

// A DOCTYPE ends at the first '>' that closes no inner markup; inner markup (declarations,
// comments, processing instructions, nested DOCTYPEs) is skipped to its own end.
inline void ScanDoctype(Node& node, const char* text, int len)
{
    int depth = 1;  // open DOCTYPEs, the outer one included
    int i = node.start + 2;
    while (i < len) {
        const char c = text[i];
        if (c == '>') {
            if (--depth == 0) {
                node.kind = NodeDoctype;
                node.length = i + 1 - node.start;
                return;
            }
            ++i;
            continue;
        }
        if (c != '<') {
            ++i;
            continue;
        }
        Node inner;
        inner.start = i;
        ScanMarkup(inner, text, len);
        if (inner.kind == NodeDoctype) {
            ++depth;
            i += 2;
            continue;
        }
        if (inner.message == MsgUnterminated) {
            break;
        }
        i += inner.length > 0 ? inner.length : 1;
    }
    SetUnterminated(node, len, "Doctype");
}

}  // namespace scandetail

// The parser's quick paths for the commonest nodes. They need a zero byte at the end of the
// text they read (text[len] == 0, as a std::string has), which stops their loops without a bounds
// check on every byte; a zero byte inside the text is read as any other byte. Each gives the same
// node as ScanNode would; a function that returns false has decided nothing (a quote inside a tag
// name, a tag the text ends inside) and the caller hands the node to ScanNode.
namespace quick {

// Advances `p` to the first byte whose class has a bit of `mask`, or to `end` (where the zero
// byte stands).
template <unsigned char Mask>
__attribute__((always_inline)) inline const char* SkipTo(const char* p, const char* end)
{
    for (;;) {
        while (!(kByteClasses.of[static_cast<unsigned char>(*p)] & (Mask | kZero))) {
            ++p;
        }
        if (*p != '\0' || p >= end) {
            return p;
        }
        ++p;  // a zero byte inside the text
    }
}

// The next '<' at or after `p`, or `end`: the end of a text or whitespace node.
__attribute__((always_inline)) inline const char* NextMarkup(const char* p, const char* end)
{
#if defined(__SSE2__)
    const __m128i lt = _mm_set1_epi8('<');
    while (end - p >= 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int hits = _mm_movemask_epi8(_mm_cmpeq_epi8(chunk, lt));
        if (hits != 0) {
            return p + __builtin_ctz(static_cast<unsigned>(hits));
        }
        p += 16;
    }
#endif
    for (;;) {
        while (*p != '<' && *p != '\0') {
            ++p;
        }
        if (*p == '<' || p >= end) {
            return p;
        }
        ++p;
    }
}

// A start tag at `s` (*s == '<', a name character after it): its length, whether it is an empty
// element, and the length of its name (up to a space, tab, LF, CR, '/' or '>').
__attribute__((always_inline)) inline bool StartTag(const char* s, const char* end, int* length,
                                                    bool* emptyElement, int* nameLen)
{
    const char* p = SkipTo<kNameEnd | kTagStop>(s + 1, end);
    if (p >= end || !(kByteClasses.of[static_cast<unsigned char>(*p)] & kNameEnd)) {
        return false;  // the text ends in the name, or a quote stands in it
    }
    *nameLen = static_cast<int>(p - s - 1);
    for (;;) {
        p = SkipTo<kTagStop | kSlash>(p, end);
        if (p >= end) {
            return false;
        }
        const char q = *p;
        if (q == '>') {
            *length = static_cast<int>(p + 1 - s);
            *emptyElement = false;
            return true;
        }
        if (q == '/') {
            // Only as "/>"; any other '/' outside a value leaves the tag to the full scan, which
            // reports it.
            if (p[1] != '>') {
                return false;
            }
            *length = static_cast<int>(p + 2 - s);
            *emptyElement = true;
            return true;
        }
        // A quoted value: up to its closing quote, where anything goes.
        ++p;
        for (;;) {
            while (*p != q && *p != '\0') {
                ++p;
            }
            if (*p == q) {
                break;
            }
            if (p >= end) {
                return false;
            }
            ++p;
        }
        ++p;
    }
}

// An end tag at `s` (*s == '<', s[1] == '/'): its length through the next '>' and the length of
// its name.
__attribute__((always_inline)) inline bool EndTag(const char* s, const char* end, int* length, int* nameLen)
{
    const char* p = SkipTo<kNameEnd>(s + 2, end);
    if (p >= end) {
        return false;
    }
    *nameLen = static_cast<int>(p - s - 2);
    if (*p != '>') {
        const void* gt = std::memchr(p, '>', static_cast<size_t>(end - p));
        if (gt == nullptr) {
            return false;
        }
        p = static_cast<const char*>(gt);
    }
    *length = static_cast<int>(p + 1 - s);
    return true;
}

}  // namespace quick

__attribute__((always_inline)) inline Node ScanNode(const char* text, int len, int start)
{
    Node node;
    node.start = start;
    if (start >= len) {
        node.kind = NodeEndOfText;
        node.length = 0;
        return node;
    }
    const char c = text[start];
    if (c == '<') {
        scandetail::ScanMarkup(node, text, len);
        if (node.kind == NodeDoctype && node.length == 0) {
            scandetail::ScanDoctype(node, text, len);
        }
        return node;
    }
    int i = start;
    if (scandetail::IsWs(c)) {
        while (i < len && scandetail::IsWs(text[i])) {
            ++i;
        }
        if (i >= len || text[i] == '<') {
            node.kind = NodeWhitespace;
            node.length = i - start;
            return node;
        }
    }
    const void* lt = std::memchr(text + i, '<', static_cast<size_t>(len - i));
    const int end = lt ? static_cast<int>(static_cast<const char*>(lt) - text) : len;
    node.kind = NodeText;
    node.length = end - start;
    return node;
}

}  // namespace mirelxml
