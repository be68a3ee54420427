#include "media/vidora/codecs/mpeg4/M4vTcoef.h"

#include <cstring>

namespace {

struct TcoefCode
{
    uint8_t last, run, level;
    const char* bits;  // without the sign bit
};

// H.263 table 16 (ISO/IEC 14496-2 table B-17): every code but ESCAPE.
const TcoefCode kInter[] = {{0, 0, 1, "10"},
                            {0, 0, 2, "1111"},
                            {0, 0, 3, "010101"},
                            {0, 0, 4, "0010111"},
                            {0, 0, 5, "00011111"},
                            {0, 0, 6, "000100101"},
                            {0, 0, 7, "000100100"},
                            {0, 0, 8, "0000100001"},
                            {0, 0, 9, "0000100000"},
                            {0, 0, 10, "00000000111"},
                            {0, 0, 11, "00000000110"},
                            {0, 0, 12, "00000100000"},
                            {0, 1, 1, "110"},
                            {0, 1, 2, "010100"},
                            {0, 1, 3, "00011110"},
                            {0, 1, 4, "0000001111"},
                            {0, 1, 5, "00000100001"},
                            {0, 1, 6, "000001010000"},
                            {0, 2, 1, "1110"},
                            {0, 2, 2, "00011101"},
                            {0, 2, 3, "0000001110"},
                            {0, 2, 4, "000001010001"},
                            {0, 3, 1, "01101"},
                            {0, 3, 2, "000100011"},
                            {0, 3, 3, "0000001101"},
                            {0, 4, 1, "01100"},
                            {0, 4, 2, "000100010"},
                            {0, 4, 3, "000001010010"},
                            {0, 5, 1, "01011"},
                            {0, 5, 2, "0000001100"},
                            {0, 5, 3, "000001010011"},
                            {0, 6, 1, "010011"},
                            {0, 6, 2, "0000001011"},
                            {0, 6, 3, "000001010100"},
                            {0, 7, 1, "010010"},
                            {0, 7, 2, "0000001010"},
                            {0, 8, 1, "010001"},
                            {0, 8, 2, "0000001001"},
                            {0, 9, 1, "010000"},
                            {0, 9, 2, "0000001000"},
                            {0, 10, 1, "0010110"},
                            {0, 10, 2, "000001010101"},
                            {0, 11, 1, "0010101"},
                            {0, 12, 1, "0010100"},
                            {0, 13, 1, "00011100"},
                            {0, 14, 1, "00011011"},
                            {0, 15, 1, "000100001"},
                            {0, 16, 1, "000100000"},
                            {0, 17, 1, "000011111"},
                            {0, 18, 1, "000011110"},
                            {0, 19, 1, "000011101"},
                            {0, 20, 1, "000011100"},
                            {0, 21, 1, "000011011"},
                            {0, 22, 1, "000011010"},
                            {0, 23, 1, "00000100010"},
                            {0, 24, 1, "00000100011"},
                            {0, 25, 1, "000001010110"},
                            {0, 26, 1, "000001010111"},
                            {1, 0, 1, "0111"},
                            {1, 0, 2, "000011001"},
                            {1, 0, 3, "00000000101"},
                            {1, 1, 1, "001111"},
                            {1, 1, 2, "00000000100"},
                            {1, 2, 1, "001110"},
                            {1, 3, 1, "001101"},
                            {1, 4, 1, "001100"},
                            {1, 5, 1, "0010011"},
                            {1, 6, 1, "0010010"},
                            {1, 7, 1, "0010001"},
                            {1, 8, 1, "0010000"},
                            {1, 9, 1, "00011010"},
                            {1, 10, 1, "00011001"},
                            {1, 11, 1, "00011000"},
                            {1, 12, 1, "00010111"},
                            {1, 13, 1, "00010110"},
                            {1, 14, 1, "00010101"},
                            {1, 15, 1, "00010100"},
                            {1, 16, 1, "00010011"},
                            {1, 17, 1, "000011000"},
                            {1, 18, 1, "000010111"},
                            {1, 19, 1, "000010110"},
                            {1, 20, 1, "000010101"},
                            {1, 21, 1, "000010100"},
                            {1, 22, 1, "000010011"},
                            {1, 23, 1, "000010010"},
                            {1, 24, 1, "000010001"},
                            {1, 25, 1, "0000000111"},
                            {1, 26, 1, "0000000110"},
                            {1, 27, 1, "0000000101"},
                            {1, 28, 1, "0000000100"},
                            {1, 29, 1, "00000100100"},
                            {1, 30, 1, "00000100101"},
                            {1, 31, 1, "00000100110"},
                            {1, 32, 1, "00000100111"},
                            {1, 33, 1, "000001011000"},
                            {1, 34, 1, "000001011001"},
                            {1, 35, 1, "000001011010"},
                            {1, 36, 1, "000001011011"},
                            {1, 37, 1, "000001011100"},
                            {1, 38, 1, "000001011101"},
                            {1, 39, 1, "000001011110"},
                            {1, 40, 1, "000001011111"}};

constexpr const char* kEscape = "0000011";

struct TcoefEntry
{
    uint8_t last, run, level;
    uint8_t length;  // 0: no code; the escape has level 0
};

// Indexed by the 13-bit look-ahead: v >= 1024 by v / 64 (16 entries), 256 <= v < 1024 by v / 8
// (128), 16 <= v < 256 by v / 2 (128), in one array of three parts.
struct TcoefTable
{
    TcoefEntry parts[3][128];
    uint8_t lmax[2][64];
    int8_t rmax[2][64];

    void Put(const char* bits, TcoefEntry e)
    {
        const int length = int(std::strlen(bits));
        uint32_t prefix = 0;
        for (int i = 0; i < length; ++i)
            prefix = prefix << 1 | uint32_t(bits[i] == '1');
        e.length = uint8_t(length);
        const uint32_t first = prefix << (13 - length), count = 1u << (13 - length);
        for (uint32_t v = first; v < first + count; ++v) {
            if (v >= 1024)
                parts[0][v / 64] = e;
            else if (v >= 256)
                parts[1][v / 8] = e;
            else if (v >= 16)
                parts[2][v / 2] = e;
        }
    }
    TcoefTable()
    {
        std::memset(this, 0, sizeof *this);
        std::memset(rmax, -1, sizeof rmax);
        for (const TcoefCode& e : kInter) {
            Put(e.bits, TcoefEntry{e.last, e.run, e.level, 0});
            if (e.level > lmax[e.last][e.run])
                lmax[e.last][e.run] = e.level;
            if (e.run > rmax[e.last][e.level])
                rmax[e.last][e.level] = int8_t(e.run);
        }
        Put(kEscape, TcoefEntry{0, 0, 0, 0});
    }
    const TcoefEntry* Find(uint32_t v) const
    {
        const TcoefEntry* e = v >= 1024  ? &parts[0][v / 64]
                              : v >= 256 ? &parts[1][v / 8]
                              : v >= 16  ? &parts[2][v / 2]
                                         : nullptr;
        return e && e->length ? e : nullptr;
    }
};

const TcoefTable& Inter()
{
    static const TcoefTable table;
    return table;
}

// A table code with its sign; 1 for a code outside the table, 2 for ESCAPE (consumed).
int ReadCode(M4vBitReader* b, M4vCoefEvent* event)
{
    uint32_t v = 0;
    M4vBitsShow13(b, &v);
    const TcoefEntry* e = Inter().Find(v);
    if (!e)
        return 1;
    M4vBitsRead(b, e->length);
    if (e->level == 0)
        return 2;
    event->last = e->last;
    event->run = e->run;
    event->level = e->level;
    event->sign = int32_t(M4vBitsRead1(b));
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

int ReadH263(M4vBitReader* b, M4vCoefEvent* event, bool modifiedQuant)
{
    const int r = ReadCode(b, event);
    return r == 2 ? H263Escape(b, event, modifiedQuant) : r;
}

}  // namespace

int M4vInterLmax(int last, int run)
{
    return run >= 0 && run < 64 ? Inter().lmax[last & 1][run] : 0;
}

int M4vInterRmax(int last, int level)
{
    return level >= 0 && level < 64 ? Inter().rmax[last & 1][level] : -1;
}

int M4vReadTcoefH263(M4vBitReader* b, M4vCoefEvent* event)
{
    return ReadH263(b, event, false);
}

int M4vReadTcoefH263Mq(M4vBitReader* b, M4vCoefEvent* event)
{
    return ReadH263(b, event, true);
}

int M4vReadTcoefInter(M4vBitReader* b, M4vCoefEvent* event)
{
    const int r = ReadCode(b, event);
    if (r != 2)
        return r;
    if (M4vBitsRead1(b) == 0) {
        // Mode 1: the level grows by LMAX(last, run).
        if (ReadCode(b, event) != 0 || event->run > (event->last ? 40 : 26))
            return 1;
        event->level += M4vInterLmax(event->last, event->run);
        return 0;
    }
    if (M4vBitsRead1(b) == 0) {
        // Mode 2: the run grows by RMAX(last, level) + 1.
        if (ReadCode(b, event) != 0 || event->level > (event->last ? 3 : 12))
            return 1;
        event->run += M4vInterRmax(event->last, event->level) + 1;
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
