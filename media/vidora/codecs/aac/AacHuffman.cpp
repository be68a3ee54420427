#include "media/vidora/codecs/aac/AacHuffman.h"

#include "media/vidora/codecs/aac/AacCodec.h"
#include "media/vidora/codecs/aac/AacHuffmanCodebooks.h"
#include "media/vidora/codecs/aac/AacIcsInfo.h"

#include <cstring>
#include <vector>

namespace {

// A first level of 9 bits takes nearly every codeword of the spectra in one look-up.
constexpr int kFirstLevel[12] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
// Valid bits ensured before a codeword: the longest codeword and its sign bits.
constexpr int kRefill[12] = {19, 11, 9, 20, 16, 13, 11, 14, 12, 17, 14, 14};
// Widest deeper level; keeps the tables small.
constexpr int kDeeperLevel = 6;

// The leaf word of codebook `book` at codebook index `index`, without its bit count.
int LeafValue(int book, int index)
{
    auto field = [](int v, int shift) { return (v & 7) << shift; };
    switch (book) {
        case 0:
            return (index - 60) * 16;
        case 1:
        case 2:
            return field(index / 27 - 1, 13) | field(index / 9 % 3 - 1, 10) | field(index / 3 % 3 - 1, 7) |
                   field(index % 3 - 1, 4);
        case 3:
        case 4:
            return field(index / 27, 13) | field(index / 9 % 3, 10) | field(index / 3 % 3, 7) |
                   field(index % 3, 4);
        default: {
            const int lav = book <= 6 ? 9 : book <= 8 ? 8 : book <= 10 ? 13 : 17;
            int y = index / lav;
            int z = index % lav;
            if (book <= 6) {
                y -= 4;
                z -= 4;
            }
            return y * 1024 + ((z & 63) << 4);
        }
    }
}

struct Code
{
    int length;  // bits not yet taken by the levels above
    uint32_t code;
    int value;
};

class Builder
{
public:
    std::vector<int32_t> out;

    // Fills the level of 2^width entries at `at` for the codes that continue there.
    void Fill(size_t at, const std::vector<Code>& codes, int width)
    {
        struct Child
        {
            size_t slot, start;
            std::vector<Code> codes;
            int width;
        };
        std::vector<Child> children;
        for (uint32_t index = 0; index < (1u << width); ++index) {
            bool leaf = false;
            std::vector<Code> below;
            int deepest = 0;
            for (const Code& c : codes) {
                if (c.length <= width && (index >> (width - c.length)) == c.code) {
                    out[at + index] = c.value * 32 | c.length;
                    leaf = true;
                    break;
                }
                if (c.length > width && (c.code >> (c.length - width)) == index) {
                    const int rest = c.length - width;
                    below.push_back({rest, c.code & ((1u << rest) - 1), c.value});
                    deepest = rest > deepest ? rest : deepest;
                }
            }
            if (leaf)
                continue;
            const int w = deepest < kDeeperLevel ? deepest : kDeeperLevel;
            const size_t start = out.size();
            out.resize(start + (size_t(1) << w));
            children.push_back({at + index, start, std::move(below), w});
        }
        for (Child& child : children) {
            out[child.slot] = static_cast<int32_t>((child.start - at) << 9) | (child.width << 5);
            Fill(child.start, child.codes, child.width);
        }
    }
};

struct Tables
{
    std::vector<int32_t> packed[12];
    Tables()
    {
        for (int book = 0; book < 12; ++book) {
            std::vector<Code> codes;
            for (int i = 0; i < kAacCodebooks[book].count; ++i) {
                const AacCodeword& w = kAacCodebooks[book].codes[i];
                codes.push_back({w.length, w.code, LeafValue(book, i)});
            }
            Builder b;
            b.out.resize(1 + (size_t(1) << kFirstLevel[book]));
            b.out[0] = kFirstLevel[book];
            b.Fill(1, codes, kFirstLevel[book]);
            packed[book] = std::move(b.out);
        }
    }
};

const Tables& PackedTables()
{
    static const Tables tables;
    return tables;
}

// Made with the library, so that the decoding loops reach the tables without a guard.
const Tables& g_tables = PackedTables();

// 4 + the leading one bits of the index (12 for 0xFF): the escape word's width.
struct EscapePrefix
{
    uint8_t width[256];
    constexpr EscapePrefix() : width()
    {
        for (int i = 0; i < 256; ++i) {
            int ones = 0;
            while (ones < 8 && (i & (0x80 >> ones)))
                ++ones;
            width[i] = static_cast<uint8_t>(4 + ones);
        }
    }
};
constexpr EscapePrefix kEscapePrefix;

inline void Refill(AacHuffReader* r, int needed)
{
    if (r->valid >= needed)
        return;
    // Inside the data: eight bytes at once behind the valid bits; the whole bytes that fit are
    // counted, and the bits of a part byte below them are the same stream bits the next load
    // puts there again.
    if (r->next + 8 <= r->length) {
        uint64_t word;
        std::memcpy(&word, r->data + r->next, 8);
        r->cache |= __builtin_bswap64(word) >> r->valid;
        const int bytes = (63 - r->valid) >> 3;
        r->next += bytes;
        r->valid += 8 * bytes;
        return;
    }
    while (r->valid < needed) {
        const uint64_t byte = r->next < r->length ? r->data[r->next] : 0;
        ++r->next;
        r->cache |= byte << (56 - r->valid);
        r->valid += 8;
    }
}

inline void Drop(AacHuffReader* r, int n)
{
    r->cache <<= n;
    r->valid -= n;
}

// The leaf value of the codeword at the top of the cache, its bits dropped. The cache holds the
// whole codeword (refilled to the codebook's threshold before). Entries: a leaf holds its bit
// count in the low 5 bits and its value above them, a node 0 there, its level's width in bits
// 5-8 and the level's distance from the current level's first entry above.
inline int Lookup(const int32_t* table, AacHuffReader* r)
{
    int width = table[0];
    const int32_t* level = table + 1;
    for (;;) {
        const int32_t e = level[r->cache >> (64 - width)];
        if (e & 31) {
            Drop(r, e & 31);
            return e >> 5;
        }
        Drop(r, width);
        width = (e >> 5) & 15;
        level += e >> 9;
    }
}

// The signed 3-bit field of a quad leaf at bit `low`.
inline int Field3(int e, int low)
{
    const int f = (e >> low) & 7;
    return f >= 4 ? f - 8 : f;
}

// A nonzero magnitude takes the next bit as its sign; without branches, as signs are random.
inline int Signed(int magnitude, AacHuffReader* r)
{
    const int present = magnitude != 0;
    const int negative = static_cast<int>(r->cache >> 63) & present;
    r->cache <<= present;
    r->valid -= present;
    return (magnitude ^ -negative) + negative;
}

inline int Escape(int magnitude, AacHuffReader* r)
{
    if (magnitude != 16)
        return magnitude;
    Refill(r, 21);
    const int p = kEscapePrefix.width[r->cache >> 56];
    Drop(r, p - 3);  // the one bits and the separator
    const int word = static_cast<int>(r->cache >> (64 - p));
    Drop(r, p);
    return (1 << p) + word;
}

}  // namespace

const int32_t* AacHuffTable(int codebook)
{
    return g_tables.packed[codebook].data();
}

void AacHuffBegin(AacHuffReader* r, const TmxCheckedBits& bits)
{
    const int64_t position = bits.Overrun() ? bits.LengthBits() : bits.Position();
    r->data = bits.Data();
    r->length = bits.LengthBits() / 8;
    r->next = position / 8;
    r->cache = 0;
    r->valid = 0;
    const int offset = static_cast<int>(position % 8);
    if (offset) {
        Refill(r, 8);
        Drop(r, offset);
    }
}

int64_t AacHuffPosition(const AacHuffReader& r)
{
    return r.next * 8 - r.valid;
}

void AacHuffEnd(const AacHuffReader& r, TmxCheckedBits* bits)
{
    bits->MoveTo(AacHuffPosition(r));
}

uint32_t AacHuffReadBits(AacHuffReader* r, int n)
{
    Refill(r, n);
    const uint32_t v = static_cast<uint32_t>(r->cache >> (64 - n));
    Drop(r, n);
    return v;
}

int AacHuffScalefactor(AacHuffReader* r)
{
    Refill(r, kRefill[0]);
    return Lookup(AacHuffTable(0), r) >> 4;
}

// The runs work on a copy of the reader, which stays in registers, and write each value as it
// comes.
void AacHuffQuads(int16_t* out, AacHuffReader* r, int codebook, int count)
{
    const int32_t* table = AacHuffTable(codebook);
    const int refill = kRefill[codebook];
    AacHuffReader reader = *r;
    if (codebook >= 3) {
        for (int i = 0; i < count; i += 4) {
            Refill(&reader, refill);
            const int e = Lookup(table, &reader);
            out[i] = static_cast<int16_t>(Signed(Field3(e, 13), &reader));
            out[i + 1] = static_cast<int16_t>(Signed(Field3(e, 10), &reader));
            out[i + 2] = static_cast<int16_t>(Signed(Field3(e, 7), &reader));
            out[i + 3] = static_cast<int16_t>(Signed(Field3(e, 4), &reader));
        }
    } else {
        for (int i = 0; i < count; i += 4) {
            Refill(&reader, refill);
            const int e = Lookup(table, &reader);
            out[i] = static_cast<int16_t>(Field3(e, 13));
            out[i + 1] = static_cast<int16_t>(Field3(e, 10));
            out[i + 2] = static_cast<int16_t>(Field3(e, 7));
            out[i + 3] = static_cast<int16_t>(Field3(e, 4));
        }
    }
    *r = reader;
}

void AacHuffPairs(int count, int16_t* out, AacHuffReader* r, int codebook)
{
    const int32_t* table = AacHuffTable(codebook);
    const int refill = kRefill[codebook];
    const bool unsignedBook = codebook >= 7;
    AacHuffReader reader = *r;
    for (int i = 0; i < count; i += 2) {
        Refill(&reader, refill);
        const int e = Lookup(table, &reader);
        int y = e >> 10;
        int z = (e >> 4) & 63;
        z = z >= 32 ? z - 64 : z;
        if (unsignedBook) {
            y = Signed(y, &reader);
            z = Signed(z, &reader);
            if (codebook == 11) {
                y = y < 0 ? -Escape(-y, &reader) : Escape(y, &reader);
                z = z < 0 ? -Escape(-z, &reader) : Escape(z, &reader);
            }
        }
        out[i] = static_cast<int16_t>(y);
        out[i + 1] = static_cast<int16_t>(z);
    }
    *r = reader;
}

namespace {

void DecodeBand(int16_t* out, AacHuffReader* r, int codebook, int width)
{
    if (codebook >= 1 && codebook <= 4)
        AacHuffQuads(out, r, codebook, width);
    else
        AacHuffPairs(width, out, r, codebook);
}

}  // namespace

void AacDecodeSpectrumLong(int16_t* spectrum, TmxCheckedBits* bits, const uint8_t* codebooks,
                           const AacIcsInfo* ics, const AacStreamInfo* info)
{
    AacHuffReader r;
    AacHuffBegin(&r, *bits);
    const int bands = ics->maxSfb < info->numLongBands ? ics->maxSfb : info->numLongBands;
    for (int b = 0; b < bands; ++b) {
        const int codebook = codebooks[b];
        if (codebook >= 1 && codebook <= 11)
            DecodeBand(spectrum + info->longBandOffsets[b], &r, codebook, info->longBandWidths[b]);
    }
    AacHuffEnd(r, bits);
}

void AacDecodeSpectrumShort(int16_t* spectrum, TmxCheckedBits* bits, const uint8_t* codebooks,
                            const AacIcsInfo* ics, const AacStreamInfo* info)
{
    AacHuffReader r;
    AacHuffBegin(&r, *bits);
    const int bands = ics->maxSfb < info->numShortBands ? ics->maxSfb : info->numShortBands;
    int16_t* out = spectrum;
    int windows = 0;
    for (int g = 0; g < ics->numWindowGroups && g < 8; ++g) {
        const int groupWindows = ics->windowGroupLengths[g];
        // Never more than eight windows of 128 lines in a frame.
        if (groupWindows <= 0 || windows + groupWindows > 8)
            break;
        windows += groupWindows;
        for (int b = 0; b < bands; ++b) {
            const int codebook = codebooks[g * ics->maxSfb + b];
            if (codebook < 1 || codebook > 11)
                continue;
            const int width = info->shortBandWidths[b];
            for (int w = 0; w < groupWindows; ++w) {
                DecodeBand(out, &r, codebook, width);
                out += width;
            }
        }
    }
    AacHuffEnd(r, bits);
}
