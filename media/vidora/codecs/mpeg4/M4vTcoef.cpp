#include "media/vidora/codecs/mpeg4/M4vTcoef.h"

#include <cstring>

namespace {

// One row of a coefficient table: the codes (without their sign bit) of levels 1, 2, ... of one
// (last, run), separated by spaces.
struct TcoefRow
{
    uint8_t last, run;
    const char* codes;
};

// H.263 table 16, the MPEG-4 inter table (ISO/IEC 14496-2 table B-17).
const TcoefRow kInter[] = {
    {0, 0,
     "10 1111 010101 0010111 00011111 000100101 000100100 0000100001 0000100000 00000000111 00000000110 "
     "00000100000"},
    {0, 1, "110 010100 00011110 0000001111 00000100001 000001010000"},
    {0, 2, "1110 00011101 0000001110 000001010001"},
    {0, 3, "01101 000100011 0000001101"},
    {0, 4, "01100 000100010 000001010010"},
    {0, 5, "01011 0000001100 000001010011"},
    {0, 6, "010011 0000001011 000001010100"},
    {0, 7, "010010 0000001010"},
    {0, 8, "010001 0000001001"},
    {0, 9, "010000 0000001000"},
    {0, 10, "0010110 000001010101"},
    {0, 11, "0010101"},
    {0, 12, "0010100"},
    {0, 13, "00011100"},
    {0, 14, "00011011"},
    {0, 15, "000100001"},
    {0, 16, "000100000"},
    {0, 17, "000011111"},
    {0, 18, "000011110"},
    {0, 19, "000011101"},
    {0, 20, "000011100"},
    {0, 21, "000011011"},
    {0, 22, "000011010"},
    {0, 23, "00000100010"},
    {0, 24, "00000100011"},
    {0, 25, "000001010110"},
    {0, 26, "000001010111"},
    {1, 0, "0111 000011001 00000000101"},
    {1, 1, "001111 00000000100"},
    {1, 2, "001110"},
    {1, 3, "001101"},
    {1, 4, "001100"},
    {1, 5, "0010011"},
    {1, 6, "0010010"},
    {1, 7, "0010001"},
    {1, 8, "0010000"},
    {1, 9, "00011010"},
    {1, 10, "00011001"},
    {1, 11, "00011000"},
    {1, 12, "00010111"},
    {1, 13, "00010110"},
    {1, 14, "00010101"},
    {1, 15, "00010100"},
    {1, 16, "00010011"},
    {1, 17, "000011000"},
    {1, 18, "000010111"},
    {1, 19, "000010110"},
    {1, 20, "000010101"},
    {1, 21, "000010100"},
    {1, 22, "000010011"},
    {1, 23, "000010010"},
    {1, 24, "000010001"},
    {1, 25, "0000000111"},
    {1, 26, "0000000110"},
    {1, 27, "0000000101"},
    {1, 28, "0000000100"},
    {1, 29, "00000100100"},
    {1, 30, "00000100101"},
    {1, 31, "00000100110"},
    {1, 32, "00000100111"},
    {1, 33, "000001011000"},
    {1, 34, "000001011001"},
    {1, 35, "000001011010"},
    {1, 36, "000001011011"},
    {1, 37, "000001011100"},
    {1, 38, "000001011101"},
    {1, 39, "000001011110"},
    {1, 40, "000001011111"},
};

// The MPEG-4 intra table (ISO/IEC 14496-2 table B-16): the same codes as the inter table, each
// standing for another event.
const TcoefRow kIntra[] = {
    {0, 0,
     "10 110 1111 01101 01100 010101 010011 010010 0010111 00011111 00011110 00011101 000100101 000100100 "
     "000100011 000100001 0000100001 0000100000 0000001111 0000001110 00000000111 00000000110 00000100000 "
     "00000100001 000001010000 000001010001 000001010010"},
    {0, 1,
     "1110 010100 0010110 00011100 000100000 000011111 0000001101 00000100010 000001010011 000001010101"},
    {0, 2, "01011 0010101 000011110 0000001100 000001010110"},
    {0, 3, "010001 00011011 000011101 0000001011"},
    {0, 4, "010000 000100010 0000001010"},
    {0, 5, "001101 000011100 0000001000"},
    {0, 6, "0010010 000011011 000001010100"},
    {0, 7, "0010100 000011010 000001010111"},
    {0, 8, "00011001 0000001001"},
    {0, 9, "00011000 00000100011"},
    {0, 10, "00010111"},
    {0, 11, "000011001"},
    {0, 12, "000011000"},
    {0, 13, "0000000111"},
    {0, 14, "000001011000"},
    {1, 0, "0111 001100 00010110 000010111 0000000110 00000000101 00000000100 000001011001"},
    {1, 1, "001111 000010110 0000000101"},
    {1, 2, "001110 0000000100"},
    {1, 3, "0010001 00000100100"},
    {1, 4, "0010000 00000100101"},
    {1, 5, "0010011 000001011010"},
    {1, 6, "00010101 000001011011"},
    {1, 7, "00010100"},
    {1, 8, "00010011"},
    {1, 9, "00011010"},
    {1, 10, "000010101"},
    {1, 11, "000010100"},
    {1, 12, "000010011"},
    {1, 13, "000010010"},
    {1, 14, "000010001"},
    {1, 15, "00000100110"},
    {1, 16, "00000100111"},
    {1, 17, "000001011100"},
    {1, 18, "000001011101"},
    {1, 19, "000001011110"},
    {1, 20, "000001011111"},
};

// The advanced intra coding table (H.263 table I.2), again over the inter table's codes.
const TcoefRow kAdvancedIntra[] = {
    {0, 0,
     "10 110 1110 01100 01101 010000 010001 010010 0010110 00011011 000100000 000100001 000011010 000011011 "
     "000011100 000011101 000011110 000011111 00000100011 00000100010 000001010111 000001010110 000001010101 "
     "000001010100 000001010011"},
    {0, 1, "1111 010100 0010100 00011110 0000001111 00000100001 000001010000"},
    {0, 2, "01011 0010101 0000001110 0000001001"},
    {0, 3, "010101 00011101 0000001101 000001010001"},
    {0, 4, "010011 000100011 00000000111"},
    {0, 5, "0010111 000100010 000001010010"},
    {0, 6, "00011100 0000001100"},
    {0, 7, "00011111 0000001011"},
    {0, 8, "000100101 0000001010"},
    {0, 9, "000100100 00000000110"},
    {0, 10, "0000100001"},
    {0, 11, "0000100000"},
    {0, 12, "0000001000"},
    {0, 13, "00000100000"},
    {1, 0,
     "0111 001100 0010000 00010011 000010001 000010010 0000000100 00000100111 00000100110 000001011111"},
    {1, 1, "001111 000010011 0000000101 00000100101"},
    {1, 2, "001110 000010100 00000100100"},
    {1, 3, "001101 0000000110 000001011110"},
    {1, 4, "0010001 0000000111"},
    {1, 5, "0010011 000001011101"},
    {1, 6, "0010010 000001011100"},
    {1, 7, "00010100 000001011011"},
    {1, 8, "00010101"},
    {1, 9, "00011010"},
    {1, 10, "00011001"},
    {1, 11, "00011000"},
    {1, 12, "00010111"},
    {1, 13, "00010110"},
    {1, 14, "000011001"},
    {1, 15, "000010101"},
    {1, 16, "000010110"},
    {1, 17, "000011000"},
    {1, 18, "000010111"},
    {1, 19, "00000000100"},
    {1, 20, "00000000101"},
    {1, 21, "000001011000"},
    {1, 22, "000001011001"},
    {1, 23, "000001011010"},
};

// The reversible VLC table (ISO/IEC 14496-2 table B-23): its last-0 events differ between intra
// and inter blocks, its last-1 events are the same.
const TcoefRow kRvlcIntraLast0[] = {
    {0, 0,
     "110 111 1010 01001 010100 010101 0110100 01110100 01110101 011011101 011101100 0111101100 0111101101 "
     "0111110100 01111101100 01111101101 01111110100 011101111101 011110111100 0111110111101 0111111011100 "
     "011110111101 0111111011101 01111110111101 01111111011100 01111111011101 001111111111100"},
    {0, 1,
     "0001 01000 0101101 01101100 01101101 011011100 0111011101 01111011100 01111011101 011101111100 "
     "0111110111100 01111101111101 01111110111100"},
    {0, 2,
     "00100 0101100 010111100 0111011100 01110111100 01110111101 0111011111101 0111101111100 0111101111101 "
     "01111011111101 01111101111100"},
    {0, 3,
     "00101 01011100 010111101 01101111101 011011111100 0111011111100 01110111111101 01111011111100 "
     "001111111111101"},
    {0, 4, "001100 01011101 0110111101 001111111101 011011111101 01101111111101"},
    {0, 5, "001101 001111101 01011111100 010111111100 01101111111100 01110111111100"},
    {0, 6, "0011100 0101111100 01011111101 010111111101 010111111111100"},
    {0, 7, "0011101 0101111101 01101111100 0110111111101 010111111111101"},
    {0, 8, "00111100 0110111100 0101111111101 01011111111101"},
    {0, 9, "00111101 00111111101 0110111111100 011011111111100"},
    {0, 10, "001111100 001111111100"},
    {0, 11, "0011111100 0101111111100"},
    {0, 12, "0011111101 011011111111101"},
    {0, 13, "00111111100"},
    {0, 14, "0011111111100"},
    {0, 15, "0011111111101"},
    {0, 16, "00111111111100"},
    {0, 17, "00111111111101"},
    {0, 18, "01011111111100"},
    {0, 19, "011101111111100"},
};

const TcoefRow kRvlcInterLast0[] = {
    {0, 0,
     "110 0001 00100 0011100 00111100 00111101 001111100 0011111100 0011111101 00111111100 00111111101 "
     "001111111100 0011111111100 0011111111101 0101111111100 0101111111101 00111111111100 00111111111101 "
     "001111111111100"},
    {0, 1,
     "111 001100 01011100 001111101 0101111100 01011111100 001111111101 0110111111100 01011111111100 "
     "01011111111101"},
    {0, 2, "1010 0011101 010111100 01011111101 010111111100 01101111111100 01101111111101"},
    {0, 3, "00101 01011101 0101111101 010111111101 0110111111101 01110111111100 001111111111101"},
    {0, 4, "01000 01101100 01101111100 0111011111100 010111111111100"},
    {0, 5, "01001 010111101 01101111101 0111011111101"},
    {0, 6, "001101 0110111100 011011111100 01110111111101"},
    {0, 7, "010100 0110111101 011011111101 010111111111101"},
    {0, 8, "010101 0111011100 0111101111100"},
    {0, 9, "0101100 0111011101 01111011111100"},
    {0, 10, "0101101 01110111100"},
    {0, 11, "0110100 011101111100"},
    {0, 12, "01101101 0111101111101"},
    {0, 13, "01110100 01111011111101"},
    {0, 14, "01110101 01111101111100"},
    {0, 15, "011011100 01111101111101"},
    {0, 16, "011011101 01111110111100"},
    {0, 17, "011101100 011011111111100"},
    {0, 18, "0111101100"},
    {0, 19, "0111101101"},
    {0, 20, "0111110100"},
    {0, 21, "01110111101"},
    {0, 22, "01111011100"},
    {0, 23, "01111011101"},
    {0, 24, "01111101100"},
    {0, 25, "01111101101"},
    {0, 26, "01111110100"},
    {0, 27, "011101111101"},
    {0, 28, "011110111100"},
    {0, 29, "011110111101"},
    {0, 30, "0111110111100"},
    {0, 31, "0111110111101"},
    {0, 32, "0111111011100"},
    {0, 33, "0111111011101"},
    {0, 34, "01111110111101"},
    {0, 35, "01111111011100"},
    {0, 36, "01111111011101"},
    {0, 37, "011011111111101"},
    {0, 38, "011101111111100"},
};

const TcoefRow kRvlcLast1[] = {
    {1, 0, "1011 01111000 01111110101 0111111101100 01111111101100"},
    {1, 1, "10010 011101101 011111011100 01111111101101 011101111111101"},
    {1, 2, "10011 01111111000 011110111111100"},
    {1, 3, "011000 011111011101"},
    {1, 4, "011001 011111101100"},
    {1, 5, "100010 0111111101101"},
    {1, 6, "100011 0111111110100"},
    {1, 7, "0110101 0111111110101"},
    {1, 8, "0111000 0111111111000"},
    {1, 9, "0111001 0111111111001"},
    {1, 10, "1000010 01111111110100"},
    {1, 11, "1000011 01111111110101"},
    {1, 12, "01111001 01111111111000"},
    {1, 13, "10000010 011110111111101"},
    {1, 14, "10000011"},
    {1, 15, "011110100"},
    {1, 16, "011110101"},
    {1, 17, "011111000"},
    {1, 18, "011111001"},
    {1, 19, "100000010"},
    {1, 20, "100000011"},
    {1, 21, "0111110101"},
    {1, 22, "0111111000"},
    {1, 23, "0111111001"},
    {1, 24, "1000000010"},
    {1, 25, "1000000011"},
    {1, 26, "01111111001"},
    {1, 27, "10000000010"},
    {1, 28, "10000000011"},
    {1, 29, "011111101101"},
    {1, 30, "011111110100"},
    {1, 31, "011111110101"},
    {1, 32, "011111111000"},
    {1, 33, "011111111001"},
    {1, 34, "100000000010"},
    {1, 35, "100000000011"},
    {1, 36, "1000000000010"},
    {1, 37, "1000000000011"},
    {1, 38, "01111111111001"},
    {1, 39, "10000000000010"},
    {1, 40, "10000000000011"},
    {1, 41, "011111011111100"},
    {1, 42, "011111011111101"},
    {1, 43, "011111101111100"},
    {1, 44, "011111101111101"},
};

constexpr const char* kEscape = "0000011";

struct TcoefEntry
{
    uint8_t last, run, level;
    uint8_t length;  // 0: no code; the escape has level 0
};

// Calls fn(entry, code, length) for every code of the rows.
template <size_t N, typename Fn>
void ForEachCode(const TcoefRow (&rows)[N], Fn fn)
{
    for (const TcoefRow& row : rows) {
        uint8_t level = 1;
        for (const char* p = row.codes; *p;) {
            const size_t length = std::strcspn(p, " ");
            fn(TcoefEntry{row.last, row.run, level++, uint8_t(length)}, p, int(length));
            p += length;
            p += *p == ' ';
        }
    }
}

uint32_t CodeValue(const char* bits, int length)
{
    uint32_t value = 0;
    for (int i = 0; i < length; ++i)
        value = value << 1 | uint32_t(bits[i] == '1');
    return value;
}

// The events of a 13-bit look-ahead table: v >= 1024 by v / 64 (16 entries), 256 <= v < 1024 by
// v / 8 (128), 16 <= v < 256 by v / 2 (128), in one array of three parts and an empty entry for
// v < 16. Which part and shift serve v follows from its leading zeros alone, so the look-up has
// no branch. With its LMAX (the largest level of a (last, run)) and RMAX (the largest run of a
// (last, level)).
struct TcoefTable
{
    TcoefEntry entries[3 * 128 + 1];
    // The same events packed in 16 bits and indexed by the look-ahead's first 12 bits (the codes
    // have at most 12), for the block loop: one load and no part choice. Run in bits 0 to 5, last
    // in bit 6, level in bits 7 to 11, the length in bits 12 to 15 (0: no code).
    uint16_t packed[4096];
    uint8_t lmax[2][64];
    int8_t rmax[2][64];

    // By the leading zeros of v within 13 bits (12 for v = 0 or 1): the first entry of the part
    // times 8, plus the shift.
    static constexpr uint16_t kPart[13] = {6,           6,           6,           128 * 8 + 3, 128 * 8 + 3,
                                           256 * 8 + 1, 256 * 8 + 1, 256 * 8 + 1, 256 * 8 + 1, 384 * 8 + 4,
                                           384 * 8 + 4, 384 * 8 + 4, 384 * 8 + 4};

    static uint32_t IndexOf(uint32_t v)
    {
        const uint32_t part = kPart[__builtin_clz(v | 1) - 19];
        return (part >> 3) + (v >> (part & 7));
    }
    void Put(uint32_t prefix, int length, TcoefEntry e)
    {
        const uint32_t first = prefix << (13 - length), count = 1u << (13 - length);
        for (uint32_t v = first; v < first + count; ++v) {
            if (v >= 16)
                entries[IndexOf(v)] = e;
        }
    }
    template <size_t N>
    explicit TcoefTable(const TcoefRow (&rows)[N])
    {
        std::memset(this, 0, sizeof *this);
        std::memset(rmax, -1, sizeof rmax);
        ForEachCode(rows, [this](TcoefEntry e, const char* bits, int length) {
            Put(CodeValue(bits, length), length, e);
            if (e.level > lmax[e.last][e.run])
                lmax[e.last][e.run] = e.level;
            if (e.run > rmax[e.last][e.level])
                rmax[e.last][e.level] = int8_t(e.run);
        });
        Put(CodeValue(kEscape, 7), 7, TcoefEntry{0, 0, 0, 7});
        for (uint32_t i = 0; i < 4096; ++i) {
            const TcoefEntry& e = At(i << 1);
            packed[i] = uint16_t(e.run | e.last << 6 | e.level << 7 | e.length << 12);
        }
    }
    // The entry of a 13-bit look-ahead; its length is 0 when no code starts it.
    const TcoefEntry& At(uint32_t v) const { return entries[IndexOf(v)]; }
    int Lmax(int last, int run) const { return run >= 0 && run < 64 ? lmax[last & 1][run] : 0; }
    int Rmax(int last, int level) const { return level >= 0 && level < 64 ? rmax[last & 1][level] : -1; }
};

const TcoefTable& Inter()
{
    static const TcoefTable table(kInter);
    return table;
}

const TcoefTable& Intra()
{
    static const TcoefTable table(kIntra);
    return table;
}

const TcoefTable& AdvancedIntra()
{
    static const TcoefTable table(kAdvancedIntra);
    return table;
}

// A table code with its sign; 1 for a code outside the table, 2 for ESCAPE (consumed).
inline int ReadCode(const TcoefTable& table, M4vBitReader* b, M4vCoefEvent* event)
{
    uint32_t v = 0;
    M4vBitsShow13(b, &v);
    const TcoefEntry e = table.At(v);
    if (e.length == 0)
        return 1;
    if (e.level == 0) {
        M4vBitsSkipShown(b, e.length);
        return 2;
    }
    // Codes have at most 12 bits, so their sign bit is among the 13 shown: code and sign are
    // consumed together.
    event->last = e.last;
    event->run = e.run;
    event->level = e.level;
    event->sign = int32_t((v >> (12 - e.length)) & 1);
    M4vBitsSkipShown(b, e.length + 1);
    return 0;
}

// The H.263 escape: LAST, RUN (6 bits), LEVEL (8 bits, two's complement; 0 and 128 forbidden, 128
// introducing an extended level under modified quantisation).
int H263Escape(M4vBitReader* b, M4vCoefEvent* event, bool modifiedQuant)
{
    event->last = int32_t(M4vBitsRead1(b));
    event->run = int32_t(M4vBitsRead(b, 6));
    const uint32_t level = M4vBitsRead(b, 8);
    if (level == 0)
        return 1;
    if (level == 128) {
        if (!modifiedQuant)
            return 1;
        // 11 bits: the 5 least significant first, then the 6 most significant.
        const uint32_t low = M4vBitsRead(b, 5);
        const uint32_t value = low + 32 * M4vBitsRead(b, 6);
        event->sign = value > 1024 ? 1 : 0;
        event->level = int32_t(value > 1024 ? 2048 - value : value);
        return event->level == 0 ? 1 : 0;
    }
    event->sign = level > 128 ? 1 : 0;
    event->level = int32_t(level > 128 ? 256 - level : level);
    return 0;
}

int ReadH263(const TcoefTable& table, M4vBitReader* b, M4vCoefEvent* event, bool modifiedQuant)
{
    const int r = ReadCode(table, b, event);
    return r == 2 ? H263Escape(b, event, modifiedQuant) : r;
}

// The three MPEG-4 escape modes over `table`, whose largest runs (mode 1) and levels (mode 2) are
// given per last value.
int ReadMpeg4(const TcoefTable& table, const int (&maxRun)[2], const int (&maxLevel)[2], M4vBitReader* b,
              M4vCoefEvent* event)
{
    const int r = ReadCode(table, b, event);
    if (r != 2)
        return r;
    if (M4vBitsRead1(b) == 0) {
        // Mode 1: the level grows by LMAX(last, run).
        if (ReadCode(table, b, event) != 0 || event->run > maxRun[event->last])
            return 1;
        event->level += table.Lmax(event->last, event->run);
        return 0;
    }
    if (M4vBitsRead1(b) == 0) {
        // Mode 2: the run grows by RMAX(last, level) + 1.
        if (ReadCode(table, b, event) != 0 || event->level > maxLevel[event->last])
            return 1;
        event->run += table.Rmax(event->last, event->level) + 1;
        return 0;
    }
    // Mode 3: last, run (6), a marker, level (12, two's complement), a marker; a level of 0 is
    // forbidden.
    const uint32_t head = M4vBitsRead(b, 8);
    const uint32_t tail = M4vBitsRead(b, 13);
    event->last = int32_t(head >> 7);
    event->run = int32_t((head >> 1) & 63);
    const uint32_t field = tail >> 1;
    event->sign = field >= 2048 ? 1 : 0;
    event->level = int32_t(field >= 2048 ? 4096 - field : field);
    return event->level == 0 ? 1 : 0;
}

// The reversible codes are found from their structure rather than by a look-ahead index. A code
// (its sign bit apart) is either 1 0^k 1 x (k = 0 to 11) or 0 1^a 0 1^b 0 x (a + b = 0 to 11);
// 0000 is the escape.
struct RvlcTable
{
    TcoefEntry startOne[12][2];
    TcoefEntry startZero[12][12][2];

    // The entry slot of a code read from the top of a 15-bit value, or null when the bits are no
    // code of that structure.
    const TcoefEntry* Slot(uint32_t v) const
    {
        auto bit = [v](int i) { return int(v >> (14 - i)) & 1; };
        int i = 1;
        if (bit(0)) {
            while (i < 15 && !bit(i))
                ++i;
            const int k = i - 1;
            return k <= 11 && i + 1 < 15 ? &startOne[k][bit(i + 1)] : nullptr;
        }
        while (i < 15 && bit(i))
            ++i;
        const int a = i - 1;
        int j = i + 1;
        while (j < 15 && bit(j))
            ++j;
        const int b = j - i - 1;
        return j + 1 < 15 && a + b <= 11 ? &startZero[a][b][bit(j + 1)] : nullptr;
    }
    template <size_t N, size_t M>
    RvlcTable(const TcoefRow (&last0)[N], const TcoefRow (&last1)[M])
    {
        std::memset(this, 0, sizeof *this);
        auto put = [this](TcoefEntry e, const char* bits, int length) {
            if (const TcoefEntry* slot = Slot(CodeValue(bits, length) << (15 - length)))
                *const_cast<TcoefEntry*>(slot) = e;
        };
        ForEachCode(last0, put);
        ForEachCode(last1, put);
    }
    const TcoefEntry* Find(uint32_t v) const
    {
        const TcoefEntry* e = Slot(v);
        return e && e->length ? e : nullptr;
    }
};

const RvlcTable& RvlcIntra()
{
    static const RvlcTable table(kRvlcIntraLast0, kRvlcLast1);
    return table;
}

const RvlcTable& RvlcInter()
{
    static const RvlcTable table(kRvlcInterLast0, kRvlcLast1);
    return table;
}

int ReadRvlc(const RvlcTable& table, M4vBitReader* b, M4vCoefEvent* event)
{
    uint32_t v = 0;
    M4vBitsShow15(b, &v);
    if (v <= 2047) {
        // Escape: 0000 and a bit, last, run (6), a marker, level (11) and a marker, then 0000 and
        // the sign; a level of 0 is forbidden.
        M4vBitsRead(b, 5);
        event->last = int32_t(M4vBitsRead1(b));
        event->run = int32_t(M4vBitsRead(b, 6));
        M4vBitsRead1(b);
        event->level = int32_t(M4vBitsRead(b, 12) >> 1);
        event->sign = int32_t(M4vBitsRead(b, 5) & 1);
        return event->level == 0 ? 1 : 0;
    }
    const TcoefEntry* e = table.Find(v);
    if (!e)
        return 1;
    M4vBitsRead(b, e->length);
    event->last = e->last;
    event->run = e->run;
    event->level = e->level;
    event->sign = int32_t(M4vBitsRead1(b));
    return 0;
}

// The largest runs (escape mode 1) and levels (mode 2) of the MPEG-4 tables, by last.
constexpr int kIntraMaxRun[2] = {14, 20}, kIntraMaxLevel[2] = {27, 8};
constexpr int kInterMaxRun[2] = {26, 40}, kInterMaxLevel[2] = {12, 3};

}  // namespace

int M4vInterLmax(int last, int run)
{
    return Inter().Lmax(last, run);
}

int M4vInterRmax(int last, int level)
{
    return Inter().Rmax(last, level);
}

int M4vIntraLmax(int last, int run)
{
    return Intra().Lmax(last, run);
}

int M4vIntraRmax(int last, int level)
{
    return Intra().Rmax(last, level);
}

int M4vReadTcoefH263(M4vBitReader* b, M4vCoefEvent* event)
{
    return ReadH263(Inter(), b, event, false);
}

int M4vReadTcoefH263Mq(M4vBitReader* b, M4vCoefEvent* event)
{
    return ReadH263(Inter(), b, event, true);
}

int M4vReadTcoefH263Aic(M4vBitReader* b, M4vCoefEvent* event)
{
    return ReadH263(AdvancedIntra(), b, event, false);
}

int M4vReadTcoefH263AicMq(M4vBitReader* b, M4vCoefEvent* event)
{
    return ReadH263(AdvancedIntra(), b, event, true);
}

int M4vReadTcoefIntra(M4vBitReader* b, M4vCoefEvent* event)
{
    return ReadMpeg4(Intra(), kIntraMaxRun, kIntraMaxLevel, b, event);
}

int M4vReadTcoefInter(M4vBitReader* b, M4vCoefEvent* event)
{
    return ReadMpeg4(Inter(), kInterMaxRun, kInterMaxLevel, b, event);
}

int M4vReadRvlcIntra(M4vBitReader* b, M4vCoefEvent* event)
{
    return ReadRvlc(RvlcIntra(), b, event);
}

int M4vReadRvlcInter(M4vBitReader* b, M4vCoefEvent* event)
{
    return ReadRvlc(RvlcInter(), b, event);
}

M4vTcoefReadFn M4vTcoefReaderFor(M4vCoefReader reader)
{
    switch (reader) {
        case M4vCoefReader::kH263Aic:
            return M4vReadTcoefH263Aic;
        case M4vCoefReader::kH263Mq:
            return M4vReadTcoefH263Mq;
        case M4vCoefReader::kH263AicMq:
            return M4vReadTcoefH263AicMq;
        case M4vCoefReader::kMpeg4Intra:
            return M4vReadTcoefIntra;
        case M4vCoefReader::kMpeg4Inter:
            return M4vReadTcoefInter;
        case M4vCoefReader::kRvlcIntra:
            return M4vReadRvlcIntra;
        case M4vCoefReader::kRvlcInter:
            return M4vReadRvlcInter;
        case M4vCoefReader::kH263:
            break;
    }
    return M4vReadTcoefH263;
}

namespace {

// The hot fields of a bit reader as scalars, for the loop below: a copy of the struct would be
// kept whole in vector registers by the compiler.
struct Window
{
    uint32_t word, next;
    int32_t readPoint, valid, nextValid, bitCount;

    explicit Window(const M4vBitReader* r)
        : word(r->word),
          next(r->next),
          readPoint(r->readPoint),
          valid(r->valid),
          nextValid(r->nextValid),
          bitCount(r->bitCount)
    {
    }
    void To(M4vBitReader* r) const
    {
        r->word = word;
        r->next = next;
        r->readPoint = readPoint;
        r->valid = valid;
        r->nextValid = nextValid;
        r->bitCount = bitCount;
    }
};

// The events of a block with the table codes read inline and `slow` (the event-by-event reader)
// called for the escapes and the codes outside the table. The reader's window is worked on in
// locals and the positions are gathered locally, so that neither the position stores nor the
// calls keep the window in memory; `bits` is brought up to date around each call and at the end.
// The refill is M4vBitsRefillWhole's, on the locals.
// The MPEG-4 escapes are read inline too, from a full window, when `maxRun` and `maxLevel` (those
// of ReadMpeg4) are given; any escape that fails is left to `slow`, which reads it again.
template <typename Slow>
int ReadEventsWith(const TcoefTable& table, Slow slow, M4vBitReader* bits, int start, uint8_t* positions,
                   int16_t* levels, M4vEventsEnd* end, const int* maxRun = nullptr,
                   const int* maxLevel = nullptr)
{
    Window w(bits);
    const uint8_t* const data = bits->data;
    const int32_t dataEnd = bits->dataEnd;
    uint8_t at[64];
    int p = start, n = 0;
    *end = M4vEventsEnd::kLast;
    // M4vBitsRefillWhole on the locals: a full window of 32 bits.
    auto whole = [&]() {
        uint64_t window = (uint64_t(w.word) << 32) | (uint64_t(w.next) << (32 - w.valid));
        int32_t held = w.valid + w.nextValid;
        if (held < 32) {
            const uint8_t* q = data + w.readPoint;
            const uint32_t loaded = uint32_t(q[0]) << 24 | uint32_t(q[1]) << 16 | uint32_t(q[2]) << 8 | q[3];
            w.readPoint += 4;
            window |= uint64_t(loaded) << (32 - held);
            held += 32;
        }
        w.word = uint32_t(window >> 32);
        w.next = uint32_t(window);
        w.valid = 32;
        w.nextValid = held - 32;
    };
    auto canRefill = [&]() { return w.valid >= 0 && dataEnd - w.readPoint >= 4; };
    // An escape with its mode bits and fields takes at most 30 bits.
    auto escape = [&](int* last, int* run, int* level) {
        const uint32_t word = w.word;
        int used;
        if (!((word >> 24) & 1) || !((word >> 23) & 1)) {
            // Modes 1 and 2: a table code after one or two mode bits.
            const int mode = (word >> 24) & 1 ? 2 : 1;
            const uint32_t v = (word << (7 + mode)) >> 19;
            const uint32_t e = table.packed[v >> 1];
            if (!(e & 0xF80))
                return false;
            const int length = int(e >> 12), magnitude = int((e >> 7) & 31);
            *last = int((e >> 6) & 1);
            *run = int(e & 63);
            int size = magnitude;
            if (mode == 1) {
                if (*run > maxRun[*last])
                    return false;
                size += table.Lmax(*last, *run);
            } else {
                if (magnitude > maxLevel[*last])
                    return false;
                *run += table.Rmax(*last, magnitude) + 1;
            }
            *level = ((v >> (12 - length)) & 1) ? -size : size;
            used = 7 + mode + length + 1;
        } else {
            // Mode 3: last, run (6), a marker, level (12, two's complement), a marker.
            const uint32_t head = (word << 9) >> 24, field = ((word << 17) >> 19) >> 1;
            if (field == 0)
                return false;
            *last = int(head >> 7);
            *run = int((head >> 1) & 63);
            *level = field >= 2048 ? -int(4096 - field) : int(field);
            used = 30;
        }
        w.word <<= used;
        w.valid -= used;
        w.bitCount += used;
        return true;
    };
    for (;;) {
        if (w.valid < 13) {
            if (canRefill()) {
                whole();
            } else {
                w.To(bits);
                M4vBitsFill(bits);
                w = Window(bits);
            }
        }
        const uint32_t v = w.word >> 19;
        const uint32_t e = table.packed[v >> 1];
        int last, run, level;
        if (e & 0xF80) {
            const int length = int(e >> 12), magnitude = int((e >> 7) & 31);
            last = int((e >> 6) & 1);
            run = int(e & 63);
            level = ((v >> (12 - length)) & 1) ? -magnitude : magnitude;
            const int used = length + 1;
            w.word <<= used;
            w.valid -= used;
            w.bitCount += used;
        } else if (maxRun && e == 7u << 12 && (w.valid == 32 || (canRefill() && (whole(), true))) &&
                   escape(&last, &run, &level)) {
            // read inline
        } else {
            w.To(bits);
            M4vCoefEvent event;
            const int failed = slow(bits, &event);
            w = Window(bits);
            if (failed != 0) {
                *end = M4vEventsEnd::kBadCode;
                break;
            }
            last = event.last;
            run = event.run;
            level = event.sign ? -event.level : event.level;
        }
        if (p + run > 63) {
            *end = M4vEventsEnd::kBadRun;
            break;
        }
        p += run;
        at[n] = uint8_t(p);
        levels[n] = int16_t(level);
        ++n;
        ++p;
        if (last)
            break;
    }
    w.To(bits);
    if (n > 0)
        std::memcpy(positions, at, size_t(n));
    return n;
}

template <typename Read>
int ReadEvents(Read read, M4vBitReader* b, int start, uint8_t* positions, int16_t* levels, M4vEventsEnd* end)
{
    M4vCoefEvent e;
    int p = start, n = 0;
    *end = M4vEventsEnd::kLast;
    do {
        if (read(b, &e) != 0) {
            *end = M4vEventsEnd::kBadCode;
            break;
        }
        if (p + e.run > 63) {
            *end = M4vEventsEnd::kBadRun;
            break;
        }
        p += e.run;
        positions[n] = uint8_t(p);
        levels[n] = int16_t(e.sign ? -e.level : e.level);
        ++n;
        ++p;
    } while (!e.last);
    return n;
}

}  // namespace

int M4vReadBlockEvents(M4vCoefReader reader, M4vBitReader* b, int start, uint8_t* positions, int16_t* levels,
                       M4vEventsEnd* end)
{
    // The common readers read their table codes inline; the others are called through their
    // pointers.
    switch (reader) {
        case M4vCoefReader::kMpeg4Inter:
            return ReadEventsWith(Inter(), M4vReadTcoefInter, b, start, positions, levels, end, kInterMaxRun,
                                  kInterMaxLevel);
        case M4vCoefReader::kMpeg4Intra:
            return ReadEventsWith(Intra(), M4vReadTcoefIntra, b, start, positions, levels, end, kIntraMaxRun,
                                  kIntraMaxLevel);
        case M4vCoefReader::kH263:
            return ReadEventsWith(Inter(), M4vReadTcoefH263, b, start, positions, levels, end);
        case M4vCoefReader::kH263Mq:
            return ReadEventsWith(Inter(), M4vReadTcoefH263Mq, b, start, positions, levels, end);
        case M4vCoefReader::kH263Aic:
            return ReadEventsWith(AdvancedIntra(), M4vReadTcoefH263Aic, b, start, positions, levels, end);
        case M4vCoefReader::kH263AicMq:
            return ReadEventsWith(AdvancedIntra(), M4vReadTcoefH263AicMq, b, start, positions, levels, end);
        default:
            return ReadEvents(M4vTcoefReaderFor(reader), b, start, positions, levels, end);
    }
}

int M4vReadInterBlockEvents(M4vCoefReader reader, M4vBitReader* b, uint8_t* positions, int16_t* levels)
{
    M4vEventsEnd end;
    const int n = M4vReadBlockEvents(reader, b, 0, positions, levels, &end);
    return end == M4vEventsEnd::kLast ? n : -1;
}
