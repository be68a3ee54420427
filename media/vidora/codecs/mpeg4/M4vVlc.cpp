#include "media/vidora/codecs/mpeg4/M4vVlc.h"

#include <cstring>

namespace {

struct VlcEntry
{
    int16_t value;
    uint8_t length;  // 0: no code
};

struct VlcCode
{
    const char* bits;
    int16_t value;
};

// Fills a table indexed by a `width`-bit look-ahead from a code list.
template <size_t N, size_t M>
void BuildVlc(VlcEntry (&table)[N], int width, const VlcCode (&codes)[M])
{
    for (VlcEntry& e : table)
        e = VlcEntry{0, 0};
    for (const VlcCode& c : codes) {
        const int length = int(std::strlen(c.bits));
        uint32_t prefix = 0;
        for (int i = 0; i < length; ++i)
            prefix = prefix << 1 | uint32_t(c.bits[i] == '1');
        const uint32_t first = prefix << (width - length);
        for (uint32_t i = 0; i < (1u << (width - length)); ++i)
            table[first + i] = VlcEntry{c.value, uint8_t(length)};
    }
}

// MCBPC for I pictures (H.263 table 7): type + 16 x CBPC.
const VlcCode kMcbpcIntra[] = {{"1", 3},           {"001", 3 + 16},    {"010", 3 + 32},
                               {"011", 3 + 48},    {"0001", 4},        {"000001", 4 + 16},
                               {"000010", 4 + 32}, {"000011", 4 + 48}, {"000000001", 255}};

// MCBPC for P pictures (H.263 table 8), stuffing as 255.
const VlcCode kMcbpcInter[] = {{"1", 0},          {"0011", 16},      {"0010", 32},      {"000101", 48},
                               {"011", 1},        {"0000111", 17},   {"0000110", 33},   {"000000101", 49},
                               {"010", 2},        {"0000101", 18},   {"0000100", 34},   {"00000101", 50},
                               {"00011", 3},      {"00000100", 19},  {"00000011", 35},  {"0000011", 51},
                               {"000100", 4},     {"000000100", 20}, {"000000011", 36}, {"000000010", 52},
                               {"000000001", 255}};

// Type 5 of the long form, after nine zero bits (the low four bits of a 13-bit look-ahead).
const VlcCode kMcbpcType5[] = {{"10", 5}, {"110", 5 + 16}, {"1110", 5 + 32}, {"1111", 5 + 48}};

// CBPY (H.263 table 13), the intra pattern.
const VlcCode kCbpy[] = {{"0011", 0},   {"00101", 1}, {"00100", 2}, {"1001", 3},   {"00011", 4}, {"0111", 5},
                         {"000010", 6}, {"1011", 7},  {"00010", 8}, {"000011", 9}, {"0101", 10}, {"1010", 11},
                         {"0100", 12},  {"1000", 13}, {"0110", 14}, {"11", 15}};

// Motion vector difference magnitudes 1 to 32 (H.263 table 14, ISO/IEC 14496-2 table B-12); a
// sign bit follows each, 1 for negative. Code 0 is the single bit 1.
const char* const kMvdMagnitudes[32] = {
    "01",          "001",         "0001",         "000011",      "0000101",     "0000100",     "0000011",
    "000001011",   "000001010",   "000001001",    "0000010001",  "0000010000",  "0000001111",  "0000001110",
    "0000001101",  "0000001100",  "0000001011",   "0000001010",  "0000001001",  "0000001000",  "0000000111",
    "0000000110",  "0000000101",  "0000000100",   "00000000111", "00000000110", "00000000101", "00000000100",
    "00000000011", "00000000010", "000000000011", "000000000010"};

struct MvdEntry
{
    int8_t code;
    uint8_t length;  // 0: no code
};

// Indexed by a 13-bit look-ahead v: 512 <= v < 4096 by v / 256 (entries 0 to 15), 128 <= v < 512
// by v / 4 (32 to 127), 4 <= v < 128 by v itself (4 to 127).
struct MvdTable
{
    MvdEntry high[16];
    MvdEntry middle[128];
    MvdEntry low[128];
    MvdTable()
    {
        std::memset(this, 0, sizeof *this);
        for (int magnitude = 1; magnitude <= 32; ++magnitude) {
            const char* bits = kMvdMagnitudes[magnitude - 1];
            const int length = int(std::strlen(bits)) + 1;
            uint32_t prefix = 0;
            for (int i = 0; i < length - 1; ++i)
                prefix = prefix << 1 | uint32_t(bits[i] == '1');
            for (uint32_t sign = 0; sign < 2; ++sign) {
                const MvdEntry e{int8_t(sign ? -magnitude : magnitude), uint8_t(length)};
                const uint32_t first = (prefix << 1 | sign) << (13 - length);
                for (uint32_t v = first; v < first + (1u << (13 - length)); ++v) {
                    if (v >= 512)
                        high[v / 256] = e;
                    else if (v >= 128)
                        middle[v / 4] = e;
                    else
                        low[v] = e;
                }
            }
        }
    }
    const MvdEntry& Find(uint32_t v) const
    {
        return v >= 512 ? high[v / 256] : v >= 128 ? middle[v / 4] : low[v];
    }
};

const MvdTable& Mvd()
{
    static const MvdTable table;
    return table;
}

struct VlcTables
{
    VlcEntry mcbpcIntra[64];   // 6 leading bits of the 9-bit look-ahead
    VlcEntry mcbpcInter[512];  // 9 bits
    VlcEntry mcbpcType5[16];
    VlcEntry cbpy[64];
    VlcTables()
    {
        // The intra codes all fit in 9 bits; the table is indexed by the first 6 after the leading
        // 1 is taken apart, so it is built on 9 bits and folded.
        VlcEntry intra9[512];
        BuildVlc(intra9, 9, kMcbpcIntra);
        for (int i = 0; i < 64; ++i)
            mcbpcIntra[i] = intra9[i * 8];
        BuildVlc(mcbpcInter, 9, kMcbpcInter);
        BuildVlc(mcbpcType5, 4, kMcbpcType5);
        BuildVlc(cbpy, 6, kCbpy);
    }
};

const VlcTables& TheTables()
{
    static const VlcTables tables;
    return tables;
}

int TakeVlc(M4vBitReader* b, const VlcEntry& e, int invalid)
{
    if (e.length == 0)
        return invalid;
    M4vBitsRead(b, e.length);
    return e.value;
}

int LeadingZeros(uint32_t v, int width)
{
    int zeros = 0;
    while (zeros < width && !(v & (1u << (width - 1 - zeros))))
        ++zeros;
    return zeros;
}

}  // namespace

int M4vReadMcbpcIntra(M4vBitReader* b)
{
    const uint32_t v = M4vBitsPeek(b, 9);
    if (v < 8)
        return -2;  // stuffing, or no code
    if (v & 0x100) {
        M4vBitsRead(b, 1);
        return 3;
    }
    return TakeVlc(b, TheTables().mcbpcIntra[v / 8], -2);
}

int M4vReadMcbpcInter(M4vBitReader* b)
{
    const uint32_t v = M4vBitsPeek(b, 9);
    if (v == 0)
        return -2;
    return TakeVlc(b, TheTables().mcbpcInter[v], -2);
}

int M4vReadMcbpcInterLong(M4vBitReader* b)
{
    const uint32_t v = M4vBitsPeek(b, 13);
    if (v == 0)
        return -2;
    if (v >= 16)
        return TakeVlc(b, TheTables().mcbpcInter[v / 16], -2);
    const VlcEntry& e = TheTables().mcbpcType5[v];
    if (e.length == 0)
        return -2;
    // Type 5 with CBPC 1 is sent in 13 bits, whatever its last bit.
    M4vBitsRead(b, 9 + (e.value == 5 + 16 ? 4 : e.length));
    return e.value;
}

int M4vReadCbpy(M4vBitReader* b, int intra)
{
    const uint32_t v = M4vBitsPeek(b, 6);
    if (v < 2)
        return -1;
    const int pattern = TakeVlc(b, TheTables().cbpy[v], -1);
    return intra || pattern < 0 ? pattern : 15 - pattern;
}

int M4vReadDcSize(M4vBitReader* b, int block, int* size)
{
    if (block < 4) {
        const uint32_t v = M4vBitsPeek(b, 11);
        const int zeros = LeadingZeros(v, 11);
        if (zeros == 11)
            return 1;
        if (zeros >= 2) {
            *size = zeros + 2;
            M4vBitsRead(b, zeros + 1);
            return 0;
        }
        const uint32_t top = v >> 8;  // three bits
        static const int kSize[8] = {-1, -1, 3, 0, 2, 2, 1, 1};
        *size = kSize[top];
        M4vBitsRead(b, top == 2 || top == 3 ? 3 : 2);
        return 0;
    }
    const uint32_t v = M4vBitsPeek(b, 13);
    const int zeros = LeadingZeros(v, 13);
    if (zeros >= 12)
        return 1;
    if (zeros >= 2) {
        *size = zeros + 1;
        M4vBitsRead(b, zeros + 1);
        return 0;
    }
    *size = 3 - int(v >> 11);  // 11 → 0, 10 → 1, 01 → 2
    M4vBitsRead(b, 2);
    return 0;
}

int M4vReadMvdCode(M4vBitReader* b, int* code)
{
    const uint32_t v = M4vBitsPeek(b, 13);
    if (v & 0x1000) {
        M4vBitsRead(b, 1);
        *code = 0;
        return 0;
    }
    const MvdEntry& e = Mvd().Find(v);
    if (e.length == 0) {
        *code = -1;
        return 1;
    }
    M4vBitsRead(b, e.length);
    *code = e.code;
    return 0;
}
