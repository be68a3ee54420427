#include "media/vidora/codecs/aac/SbrHuffman.h"

#include "media/vidora/codecs/aac/SbrCodebooks.h"

#include <cstddef>
#include <vector>

namespace {

// Slots 9 and 11 (the noise floors' frequency codebooks) are the envelopes' 3.0 dB ones.
constexpr int kSlotCodebook[SBR_SLOT_COUNT] = {
    SBR_T_ENV_1_5DB,   SBR_F_ENV_1_5DB, SBR_T_ENV_BAL_1_5DB,   SBR_F_ENV_BAL_1_5DB,
    SBR_T_ENV_3_0DB,   SBR_F_ENV_3_0DB, SBR_T_ENV_BAL_3_0DB,   SBR_F_ENV_BAL_3_0DB,
    SBR_T_NOISE_3_0DB, SBR_F_ENV_3_0DB, SBR_T_NOISE_BAL_3_0DB, SBR_F_ENV_BAL_3_0DB,
};

struct Code
{
    int length;  // bits not yet taken by the levels above
    uint32_t code;
    int value;
};

struct Level
{
    size_t start;  // index of the level's first entry
    int width;
    std::vector<Code> codes;
};

// Packs one codebook behind `out`: the first level's width, then the levels breadth first, so
// that a node's level lies close behind its own. Returns false when a distance does not fit the
// entry's 10 bits (the caller tries narrower levels) or a level's part of a code would not fit
// the 3-bit count.
bool Pack(std::vector<int16_t>* out, const std::vector<Code>& codes, int first, int deeper)
{
    const size_t base = out->size();
    out->push_back(static_cast<int16_t>(first));
    std::vector<Level> queue;
    queue.push_back({out->size(), first, codes});
    out->resize(out->size() + (size_t(1) << first));
    for (size_t q = 0; q < queue.size(); ++q) {
        const Level level = queue[q];
        for (uint32_t index = 0; index < (1u << level.width); ++index) {
            int16_t& slot = (*out)[level.start + index];
            std::vector<Code> below;
            int deepest = 0;
            bool leaf = false;
            for (const Code& c : level.codes) {
                if (c.length <= level.width && (index >> (level.width - c.length)) == c.code) {
                    slot = static_cast<int16_t>(c.value * 16 + c.length);
                    leaf = true;
                    break;
                }
                if (c.length > level.width && (c.code >> (c.length - level.width)) == index) {
                    const int rest = c.length - level.width;
                    below.push_back({rest, c.code & ((1u << rest) - 1), c.value});
                    deepest = rest > deepest ? rest : deepest;
                }
            }
            if (leaf)
                continue;
            if (below.empty()) {
                // No codeword starts so (an incomplete code): take the level's bits as 0.
                slot = static_cast<int16_t>(level.width);
                continue;
            }
            const int w = deepest < deeper ? deepest : deeper;
            const size_t start = out->size();
            const int64_t distance = int64_t(start) - int64_t(level.start);
            if (distance > 511) {
                out->resize(base);
                return false;
            }
            (*out)[level.start + index] = static_cast<int16_t>(distance * 64 + w * 8);
            out->resize(start + (size_t(1) << w));
            queue.push_back({start, w, std::move(below)});
        }
    }
    return true;
}

// The packed form: a slot's entries start with its first level's index width. A leaf entry holds
// its value << 4 and, in bits 0..2, the bits of the codeword its level takes (1..7); a node has 0
// there, the next level's width (1..7) in bits 3..5 and that level's distance in entries from the
// first entry of the current level, signed, in bits 6..15.
struct PackedSlot
{
    int offset;   // of the width word in the table
    int longest;  // the longest codeword, bits
};

struct Packed
{
    std::vector<int16_t> table;
    PackedSlot slots[SBR_SLOT_COUNT];
    Packed()
    {
        int bookOffset[SBR_CODEBOOK_COUNT];
        int longest[SBR_CODEBOOK_COUNT];  // the refill need: never below the longest codeword
        for (int id = 0; id < SBR_CODEBOOK_COUNT; ++id) {
            const SbrCodebook& book = kSbrCodebooks[id];
            std::vector<Code> codes;
            longest[id] = book.longest;
            for (int i = 0; i < book.count; ++i) {
                codes.push_back({book.codes[i].length, book.codes[i].code, book.minValue + i});
                longest[id] = book.codes[i].length > longest[id] ? book.codes[i].length : longest[id];
            }
            bookOffset[id] = static_cast<int>(table.size());
            // The widest levels whose distances fit; one-bit levels always do (a code of at most
            // 121 words has at most 240 entries then).
            bool done = false;
            for (int first = 7; first >= 1 && !done; --first) {
                for (int deeper = first < 4 ? first : 4; deeper >= 1 && !done; --deeper)
                    done = Pack(&table, codes, first, deeper);
            }
        }
        for (int s = 0; s < SBR_SLOT_COUNT; ++s)
            slots[s] = {bookOffset[kSlotCodebook[s]], longest[kSlotCodebook[s]]};
    }
};

// Built at first use, after the codeword lists of the other unit exist.
const Packed& PackedCodebooks()
{
    static const Packed packed;
    return packed;
}

inline void Refill(SbrHuffReader* r, int needed)
{
    while (r->valid < needed) {
        uint32_t byte = 0;
        if (r->next < r->end) {
            byte = r->data[r->next >> 3];
            const int64_t past = r->next + 8 - r->end;  // bits of the byte behind the payload
            if (past > 0)
                byte &= 0xFFu << past;
        }
        r->next += 8;
        r->cache |= byte << (24 - r->valid);
        r->valid += 8;
    }
}

inline void Drop(SbrHuffReader* r, int n)
{
    r->cache <<= n;
    r->valid -= n;
}

}  // namespace

void SbrHuffBegin(SbrHuffReader* r, const SbrBits& bits)
{
    r->data = bits.Data();
    r->end = bits.End();
    r->cache = 0;
    r->valid = 0;
    const int64_t pos = bits.Position();
    r->next = pos & ~int64_t(7);
    // The rest of a part byte first.
    const int used = static_cast<int>(pos & 7);
    if (used) {
        Refill(r, 1);
        Drop(r, used);
    }
}

int64_t SbrHuffPosition(const SbrHuffReader& r)
{
    return r.next - r.valid;
}

void SbrHuffSync(const SbrHuffReader& r, SbrBits* bits)
{
    const int64_t pos = SbrHuffPosition(r);
    if (pos > bits->Position())
        bits->Seek(pos);
}

uint32_t SbrHuffReadBits(SbrHuffReader* r, int n)
{
    Refill(r, n);
    const uint32_t v = r->cache >> (32 - n);
    Drop(r, n);
    return v;
}

void SbrHuffmanDecode(int8_t* out, SbrHuffReader* r, int slot, int count)
{
    const Packed& p = PackedCodebooks();
    const PackedSlot s = p.slots[slot];
    const int16_t* table = p.table.data() + s.offset;
    for (int i = 0; i < count; ++i) {
        Refill(r, s.longest);
        int width = table[0];
        const int16_t* level = table + 1;
        for (;;) {
            const int e = level[r->cache >> (32 - width)];
            if (e & 7) {
                Drop(r, e & 7);
                out[i] = static_cast<int8_t>(e >> 4);
                break;
            }
            Drop(r, width);
            width = (e >> 3) & 7;
            level += e >> 6;
        }
    }
}

int SbrSlotCodebook(int slot)
{
    return kSlotCodebook[slot];
}
