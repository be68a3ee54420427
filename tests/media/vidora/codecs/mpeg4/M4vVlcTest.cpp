// Every code of the MCBPC, CBPY and DC size tables, typed here from the standards' tables, decodes
// to its value with exactly its length consumed; invalid codes consume nothing.
#include "media/vidora/codecs/mpeg4/M4vVlc.h"
#include "tests/media/vidora/codecs/mpeg4/M4vTestStreams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using m4vtest::BitWriter;
using m4vtest::CodeLength;
using m4vtest::ReadEvent;

namespace {

// One row of a code table: the code as a string of 0 and 1, and the number its reader must return.
// The spaces only group digits and are no bits, so "0001 01" is a code of six bits.
struct Code
{
    const char* bits;
    int value;
};

// Decodes `code` followed by `tail` (all ones, then all zeros) and checks value and length.
void ExpectCodes(const std::vector<Code>& codes, const std::function<int(M4vBitReader*)>& read)
{
    for (const Code& c : codes) {
        // Both tails are needed because a reader may look further ahead than the code is long. A
        // result or length that depended on the bits behind the code would fail with one of the
        // two. The 16 extra bits also give the one-bit code "1" enough input for a long
        // look-ahead.
        for (uint32_t tail : {0xFFFFu, 0x0000u}) {
            BitWriter w;
            w.Bits(c.bits).Put(tail, 16);
            M4vBitReader r;
            M4vBitsInit(&r, w.Data().data(), int32_t(w.Data().size()));
            EXPECT_EQ(read(&r), c.value) << c.bits;
            // The reader starts at bit 0, so its count after one read is the length it consumed. A
            // right value with a wrong length would shift everything that follows in a stream,
            // which is why both are checked.
            EXPECT_EQ(r.bitCount, CodeLength(c.bits)) << c.bits;
        }
    }
}

// Counterpart of ExpectCodes for patterns that no table entry begins with. The expected failure
// value is a parameter because the readers differ: -2 for MCBPC, -1 for CBPY, and whatever the
// lambdas below make of a status. The bit count must stay 0, so a caller finds the position
// unchanged after a refusal.
void ExpectInvalid(const std::vector<const char*>& codes, const std::function<int(M4vBitReader*)>& read,
                   int invalid)
{
    for (const char* bits : codes) {
        BitWriter w;
        w.Bits(bits).Put(0, 16);
        M4vBitReader r;
        M4vBitsInit(&r, w.Data().data(), int32_t(w.Data().size()));
        EXPECT_EQ(read(&r), invalid) << bits;
        EXPECT_EQ(r.bitCount, 0) << bits;
    }
}

// The low four bits of a value are the macroblock type and the next two the chroma block pattern:
// 35 is 2 * 16 + 3, type 3 with pattern 2. The rows run through patterns 0 to 3 for each of the
// types 0 to 4. The last row is the stuffing code, whose 255 must not be split that way.
const std::vector<Code> kInter = {{"1", 0},
                                  {"0011", 16},
                                  {"0010", 32},
                                  {"0001 01", 48},
                                  {"011", 1},
                                  {"0000 111", 17},
                                  {"0000 110", 33},
                                  {"0000 0010 1", 49},
                                  {"010", 2},
                                  {"0000 101", 18},
                                  {"0000 100", 34},
                                  {"0000 0101", 50},
                                  {"0001 1", 3},
                                  {"0000 0100", 19},
                                  {"0000 0011", 35},
                                  {"0000 011", 51},
                                  {"0001 00", 4},
                                  {"0000 0010 0", 20},
                                  {"0000 0001 1", 36},
                                  {"0000 0001 0", 52},
                                  {"0000 0000 1", 255}};

TEST(M4vVlc, McbpcIntra)
{
    ExpectCodes({{"1", 3},
                 {"001", 19},
                 {"010", 35},
                 {"011", 51},
                 {"0001", 4},
                 {"0000 01", 20},
                 {"0000 10", 36},
                 {"0000 11", 52}},
                M4vReadMcbpcIntra);
    // The first pattern is the one the inter table maps to 255; the intra reader must answer it
    // with -2 instead, so the two readers are not interchangeable even for the bits they share.
    ExpectInvalid({"0000 0000 1", "0000 0000 0"}, M4vReadMcbpcIntra, -2);
}

TEST(M4vVlc, McbpcInterAndItsLongForm)
{
    ExpectCodes(kInter, M4vReadMcbpcInter);
    // No code of this table is longer than nine bits and none is all zeros, so nine zeros rule out
    // every entry.
    ExpectInvalid({"0000 0000 0"}, M4vReadMcbpcInter, -2);
    // The long reader has to accept every short code unchanged, so its list begins as a copy. The
    // added rows all have type 5 in the low four bits: 21 is 1 * 16 + 5 and 53 is 3 * 16 + 5. Two
    // 13-bit codes that differ only in their last bit both give 21, and that bit still counts as
    // consumed.
    std::vector<Code> longForm = kInter;
    longForm.insert(longForm.end(), {{"0000 0000 010", 5},
                                     {"0000 0000 0110 0", 21},
                                     {"0000 0000 0110 1", 21},
                                     {"0000 0000 0111 0", 37},
                                     {"0000 0000 0111 1", 53}});
    ExpectCodes(longForm, M4vReadMcbpcInterLong);
    // The third pattern is the largest 13-bit value below the added code "0000 0000 010", so it
    // marks the upper edge of the refused range; 13 zeros are the lower edge.
    ExpectInvalid({"0000 0000 0000 0", "0000 0000 0001 1", "0000 0000 0011 1"}, M4vReadMcbpcInterLong, -2);
}

TEST(M4vVlc, CbpyIntraAndInter)
{
    // Each value is a four-bit pattern, one bit per luma block. The codes are two to six bits
    // long, and the shortest, "11", belongs to 15, where all four blocks are coded.
    const std::vector<Code> intra = {{"0011", 0},   {"0010 1", 1},  {"0010 0", 2},  {"1001", 3},
                                     {"0001 1", 4}, {"0111", 5},    {"0000 10", 6}, {"1011", 7},
                                     {"0001 0", 8}, {"0000 11", 9}, {"0101", 10},   {"1010", 11},
                                     {"0100", 12},  {"1000", 13},   {"0110", 14},   {"11", 15}};
    std::vector<Code> inter;
    // An inter macroblock uses the same codes with the pattern inverted, so the second list is
    // derived, not typed: "1001" is 3 (0011) for intra and 15 - 3 = 12 (1100) for inter. The code
    // lengths do not change. Copying the pointers is enough, as they refer to string literals.
    for (const Code& c : intra)
        inter.push_back({c.bits, 15 - c.value});
    // The second argument of M4vReadCbpy chooses the meaning: 1 returns the intra pattern, 0 its
    // complement.
    ExpectCodes(intra, [](M4vBitReader* r) { return M4vReadCbpy(r, 1); });
    ExpectCodes(inter, [](M4vBitReader* r) { return M4vReadCbpy(r, 0); });
    // The smallest six-bit code is "0000 10", so these two patterns are all that lies below it.
    ExpectInvalid(
        {"0000 01", "0000 00"}, [](M4vBitReader* r) { return M4vReadCbpy(r, 1); }, -1);
}

TEST(M4vVlc, DcSizeLumaAndChroma)
{
    // M4vReadDcSize returns a status and stores the size through a pointer, while ExpectCodes
    // wants one number. Size 0 is a valid result, so failure is folded to -1. Starting from -1
    // also exposes a reader that reports success without storing a size.
    auto luma = [](M4vBitReader* r) {
        int size = -1;
        return M4vReadDcSize(r, 0, &size) == 0 ? size : -1;
    };
    // The second argument is the block number within the macroblock: 0 above selects the luma
    // table, 5 the chroma table.
    auto chroma = [](M4vBitReader* r) {
        int size = -1;
        return M4vReadDcSize(r, 5, &size) == 0 ? size : -1;
    };
    // From size 4 on, a luma code is size - 2 zeros and a one: size 6 is "0000 1". The shorter
    // codes follow no such rule, so a change there needs a look at the table itself.
    ExpectCodes({{"011", 0},
                 {"11", 1},
                 {"10", 2},
                 {"010", 3},
                 {"001", 4},
                 {"0001", 5},
                 {"0000 1", 6},
                 {"0000 01", 7},
                 {"0000 001", 8},
                 {"0000 0001", 9},
                 {"0000 0000 1", 10},
                 {"0000 0000 01", 11},
                 {"0000 0000 001", 12}},
                luma);
    // The tables disagree on the same bits: "11" is size 1 for luma but 0 here. From size 2 on, a
    // chroma code is size - 1 zeros and a one, which makes size 12 one bit longer than in the luma
    // table.
    ExpectCodes({{"11", 0},
                 {"10", 1},
                 {"01", 2},
                 {"001", 3},
                 {"0001", 4},
                 {"0000 1", 5},
                 {"0000 01", 6},
                 {"0000 001", 7},
                 {"0000 0001", 8},
                 {"0000 0000 1", 9},
                 {"0000 0000 01", 10},
                 {"0000 0000 001", 11},
                 {"0000 0000 0001", 12}},
                chroma);
    // The longest luma code has ten zeros before its one, so eleven zeros match nothing. For
    // chroma eleven zeros can still begin size 12, so the next check uses more.
    ExpectInvalid({"0000 0000 000"}, luma, -1);
    ExpectInvalid({"0000 0000 0000 0"}, chroma, -1);
}

TEST(M4vVlc, MotionVectorDifferenceCodes)
{
    // H.263 table 14 as the standard lists it: differences -16 to 16 in half samples (the code is
    // twice the difference), one code per pair of differences 32 apart.
    const std::vector<Code> table14 = {{"0000 0000 0010 1", -32},
                                       {"0000 0000 0011 1", -31},
                                       {"0000 0000 0101", -30},
                                       {"0000 0000 0111", -29},
                                       {"0000 0000 1001", -28},
                                       {"0000 0000 1011", -27},
                                       {"0000 0000 1101", -26},
                                       {"0000 0000 1111", -25},
                                       {"0000 0001 001", -24},
                                       {"0000 0001 011", -23},
                                       {"0000 0001 101", -22},
                                       {"0000 0001 111", -21},
                                       {"0000 0010 001", -20},
                                       {"0000 0010 011", -19},
                                       {"0000 0010 101", -18},
                                       {"0000 0010 111", -17},
                                       {"0000 0011 001", -16},
                                       {"0000 0011 011", -15},
                                       {"0000 0011 101", -14},
                                       {"0000 0011 111", -13},
                                       {"0000 0100 001", -12},
                                       {"0000 0100 011", -11},
                                       {"0000 0100 11", -10},
                                       {"0000 0101 01", -9},
                                       {"0000 0101 11", -8},
                                       {"0000 0111", -7},
                                       {"0000 1001", -6},
                                       {"0000 1011", -5},
                                       {"0000 111", -4},
                                       {"0001 1", -3},
                                       {"0011", -2},
                                       {"011", -1},
                                       {"1", 0},
                                       {"010", 1},
                                       {"0010", 2},
                                       {"0001 0", 3},
                                       {"0000 110", 4},
                                       {"0000 1010", 5},
                                       {"0000 1000", 6},
                                       {"0000 0110", 7},
                                       {"0000 0101 10", 8},
                                       {"0000 0101 00", 9},
                                       {"0000 0100 10", 10},
                                       {"0000 0100 010", 11},
                                       {"0000 0100 000", 12},
                                       {"0000 0011 110", 13},
                                       {"0000 0011 100", 14},
                                       {"0000 0011 010", 15},
                                       {"0000 0011 000", 16},
                                       {"0000 0010 110", 17},
                                       {"0000 0010 100", 18},
                                       {"0000 0010 010", 19},
                                       {"0000 0010 000", 20},
                                       {"0000 0001 110", 21},
                                       {"0000 0001 100", 22},
                                       {"0000 0001 010", 23},
                                       {"0000 0001 000", 24},
                                       {"0000 0000 1110", 25},
                                       {"0000 0000 1100", 26},
                                       {"0000 0000 1010", 27},
                                       {"0000 0000 1000", 28},
                                       {"0000 0000 0110", 29},
                                       {"0000 0000 0100", 30},
                                       {"0000 0000 0011 0", 31},
                                       {"0000 0000 0010 0", 32}};
    // Success returns the code itself, from -32 to 32. Failure returns 100 plus whatever the
    // reader stored, so the 99 expected below stands for a failure that stored -1; a failure that
    // left the variable alone would give 100 + 99 = 199.
    auto read = [](M4vBitReader* r) {
        int code = 99;
        return M4vReadMvdCode(r, &code) == 0 ? code : 100 + code;
    };
    // Apart from the single "1" for 0, the last bit is the sign: "0000 0100 10" is 10 and "0000
    // 0100 11" is -10. Typing both halves of the table tests the sign for every magnitude.
    ExpectCodes(table14, read);
    // Eleven or more leading zeros: no code, code -1, nothing consumed.
    ExpectInvalid({"0000 0000 0001 1", "0000 0000 0001 0", "0000 0000 0000 1", "0000 0000 0000 0"}, read, 99);
}

}  // namespace

#include "media/vidora/codecs/mpeg4/M4vDecoder.h"
#include "media/vidora/codecs/mpeg4/M4vTcoef.h"

namespace {

// One coefficient event: run counts the zero coefficients before this one, level is its magnitude,
// and last is 1 when no further coefficient follows in the block. The sign is not part of bits; it
// is one more bit behind the code.
struct Tcoef
{
    int last, run, level;
    const char* bits;
};

// H.263 table 16, typed from the standard.
const Tcoef kTable16[] = {{0, 0, 1, "10"},
                          {0, 0, 2, "1111"},
                          {0, 0, 3, "0101 01"},
                          {0, 0, 4, "0010 111"},
                          {0, 0, 5, "0001 1111"},
                          {0, 0, 6, "0001 0010 1"},
                          {0, 0, 7, "0001 0010 0"},
                          {0, 0, 8, "0000 1000 01"},
                          {0, 0, 9, "0000 1000 00"},
                          {0, 0, 10, "0000 0000 111"},
                          {0, 0, 11, "0000 0000 110"},
                          {0, 0, 12, "0000 0100 000"},
                          {0, 1, 1, "110"},
                          {0, 1, 2, "0101 00"},
                          {0, 1, 3, "0001 1110"},
                          {0, 1, 4, "0000 0011 11"},
                          {0, 1, 5, "0000 0100 001"},
                          {0, 1, 6, "0000 0101 0000"},
                          {0, 2, 1, "1110"},
                          {0, 2, 2, "0001 1101"},
                          {0, 2, 3, "0000 0011 10"},
                          {0, 2, 4, "0000 0101 0001"},
                          {0, 3, 1, "0110 1"},
                          {0, 3, 2, "0001 0001 1"},
                          {0, 3, 3, "0000 0011 01"},
                          {0, 4, 1, "0110 0"},
                          {0, 4, 2, "0001 0001 0"},
                          {0, 4, 3, "0000 0101 0010"},
                          {0, 5, 1, "0101 1"},
                          {0, 5, 2, "0000 0011 00"},
                          {0, 5, 3, "0000 0101 0011"},
                          {0, 6, 1, "0100 11"},
                          {0, 6, 2, "0000 0010 11"},
                          {0, 6, 3, "0000 0101 0100"},
                          {0, 7, 1, "0100 10"},
                          {0, 7, 2, "0000 0010 10"},
                          {0, 8, 1, "0100 01"},
                          {0, 8, 2, "0000 0010 01"},
                          {0, 9, 1, "0100 00"},
                          {0, 9, 2, "0000 0010 00"},
                          {0, 10, 1, "0010 110"},
                          {0, 10, 2, "0000 0101 0101"},
                          {0, 11, 1, "0010 101"},
                          {0, 12, 1, "0010 100"},
                          {0, 13, 1, "0001 1100"},
                          {0, 14, 1, "0001 1011"},
                          {0, 15, 1, "0001 0000 1"},
                          {0, 16, 1, "0001 0000 0"},
                          {0, 17, 1, "0000 1111 1"},
                          {0, 18, 1, "0000 1111 0"},
                          {0, 19, 1, "0000 1110 1"},
                          {0, 20, 1, "0000 1110 0"},
                          {0, 21, 1, "0000 1101 1"},
                          {0, 22, 1, "0000 1101 0"},
                          {0, 23, 1, "0000 0100 010"},
                          {0, 24, 1, "0000 0100 011"},
                          {0, 25, 1, "0000 0101 0110"},
                          {0, 26, 1, "0000 0101 0111"},
                          {1, 0, 1, "0111"},
                          {1, 0, 2, "0000 1100 1"},
                          {1, 0, 3, "0000 0000 101"},
                          {1, 1, 1, "0011 11"},
                          {1, 1, 2, "0000 0000 100"},
                          {1, 2, 1, "0011 10"},
                          {1, 3, 1, "0011 01"},
                          {1, 4, 1, "0011 00"},
                          {1, 5, 1, "0010 011"},
                          {1, 6, 1, "0010 010"},
                          {1, 7, 1, "0010 001"},
                          {1, 8, 1, "0010 000"},
                          {1, 9, 1, "0001 1010"},
                          {1, 10, 1, "0001 1001"},
                          {1, 11, 1, "0001 1000"},
                          {1, 12, 1, "0001 0111"},
                          {1, 13, 1, "0001 0110"},
                          {1, 14, 1, "0001 0101"},
                          {1, 15, 1, "0001 0100"},
                          {1, 16, 1, "0001 0011"},
                          {1, 17, 1, "0000 1100 0"},
                          {1, 18, 1, "0000 1011 1"},
                          {1, 19, 1, "0000 1011 0"},
                          {1, 20, 1, "0000 1010 1"},
                          {1, 21, 1, "0000 1010 0"},
                          {1, 22, 1, "0000 1001 1"},
                          {1, 23, 1, "0000 1001 0"},
                          {1, 24, 1, "0000 1000 1"},
                          {1, 25, 1, "0000 0001 11"},
                          {1, 26, 1, "0000 0001 10"},
                          {1, 27, 1, "0000 0001 01"},
                          {1, 28, 1, "0000 0001 00"},
                          {1, 29, 1, "0000 0100 100"},
                          {1, 30, 1, "0000 0100 101"},
                          {1, 31, 1, "0000 0100 110"},
                          {1, 32, 1, "0000 0100 111"},
                          {1, 33, 1, "0000 0101 1000"},
                          {1, 34, 1, "0000 0101 1001"},
                          {1, 35, 1, "0000 0101 1010"},
                          {1, 36, 1, "0000 0101 1011"},
                          {1, 37, 1, "0000 0101 1100"},
                          {1, 38, 1, "0000 0101 1101"},
                          {1, 39, 1, "0000 0101 1110"},
                          {1, 40, 1, "0000 0101 1111"}};

using TcoefReader = M4vTcoefReadFn;

TEST(M4vVlc, EveryInterTableCodeWithBothSigns)
{
    // The three readers differ in their escape codes only, which EscapeForms covers, so one table
    // has to hold for all of them.
    for (TcoefReader read : {M4vReadTcoefH263, M4vReadTcoefH263Mq, M4vReadTcoefInter}) {
        for (const Tcoef& c : kTable16) {
            for (uint32_t sign : {0u, 1u}) {
                BitWriter w;
                w.Bits(c.bits).Put(sign, 1);
                M4vCoefEvent e;
                int used = 0;
                // A fatal check, because the fields of the event are not initialised here and mean
                // nothing unless the read succeeded.
                ASSERT_EQ(ReadEvent(read, w, &e, &used), 0) << c.bits;
                // The sign bit adds one: "10" followed by 1 uses three bits and gives level 1 with
                // sign 1.
                EXPECT_EQ(used, CodeLength(c.bits) + 1) << c.bits;
                EXPECT_EQ(e.last, c.last) << c.bits;
                EXPECT_EQ(e.run, c.run) << c.bits;
                EXPECT_EQ(e.level, c.level) << c.bits;
                EXPECT_EQ(e.sign, int(sign)) << c.bits;
            }
        }
        // Look-aheads below 16 are no code and consume nothing.
        M4vCoefEvent e;
        // Starting from -1 shows that the 0 expected below was really stored. The look-ahead is 13
        // bits, the longest code of 12 plus its sign; the smallest code, "0000 0000 100", padded
        // to 13 bits is 16, hence the limit.
        int used = -1;
        EXPECT_EQ(ReadEvent(read, BitWriter().Put(0, 13).Put(0, 16), &e, &used), 1);
        EXPECT_EQ(used, 0);
    }
}

TEST(M4vVlc, LmaxAndRmaxOfTheInterTable)
{
    for (int run = 0; run < 64; ++run) {
        // The largest level the table holds for each run, and 0 where it has no code for that run:
        // kTable16 ends at run 26 for last 0 and at run 40 for last 1. The loop goes on to 63, the
        // longest run a block of 64 coefficients can ask for. Escape mode 1 adds these numbers to
        // a level, so a wrong entry would decode to a wrong coefficient.
        const int last0 = run == 0    ? 12
                          : run == 1  ? 6
                          : run == 2  ? 4
                          : run <= 6  ? 3
                          : run <= 10 ? 2
                          : run <= 26 ? 1
                                      : 0;
        const int last1 = run == 0 ? 3 : run == 1 ? 2 : run <= 40 ? 1 : 0;
        EXPECT_EQ(M4vInterLmax(0, run), last0) << run;
        EXPECT_EQ(M4vInterLmax(1, run), last1) << run;
    }
    // The reverse lookup: the longest run the table holds for each level. Level 3 with last 0
    // occurs up to run 6, so entry 3 is 6. Index 0 is only a filler, as the loops start at level
    // 1.
    const int rmax0[13] = {-1, 26, 10, 6, 2, 1, 1, 0, 0, 0, 0, 0, 0};
    const int rmax1[4] = {-1, 40, 1, 0};
    for (int level = 1; level <= 12; ++level)
        EXPECT_EQ(M4vInterRmax(0, level), rmax0[level]) << level;
    for (int level = 1; level <= 3; ++level)
        EXPECT_EQ(M4vInterRmax(1, level), rmax1[level]) << level;
}

TEST(M4vVlc, EscapeForms)
{
    // The H.263 escape takes 7 + 1 + 6 + 8 = 22 bits, and its level is a signed byte: 11111111 is
    // -1, stored as level 1 with sign 1. The modified form adds 11 bits, making 33. There 00001
    // 100000 is 32 * 32 + 1 = 1025, which as a signed 11-bit number is 1025 - 2048 = -1023.
    struct Case
    {
        TcoefReader read;
        // The spaces separate the fields. In mode 1, "110" is run 1, level 1, and LMAX for run 1
        // is 6, so the level becomes 7. In mode 2, "10" is run 0, level 1, and RMAX for level 1 is
        // 26, so the run becomes 0 + 26 + 1 = 27. Mode 3 takes 7 + 2 + 1 + 6 + 1 + 12 + 1 = 30
        // bits, with a marker bit on each side of the level.
        const char* bits;
        int result, last, run, level, sign, used;
    } cases[] = {
        // H.263: LAST, RUN, LEVEL; 0 and 128 forbidden; 129 and above negative.
        {M4vReadTcoefH263, "0000011 1 000101 00001010", 0, 1, 5, 10, 0, 22},
        {M4vReadTcoefH263, "0000011 0 111111 11111111", 0, 0, 63, 1, 1, 22},
        {M4vReadTcoefH263, "0000011 0 000000 10000001", 0, 0, 0, 127, 1, 22},
        {M4vReadTcoefH263, "0000011 0 000000 00000000", 1, 0, 0, 0, 0, 22},
        {M4vReadTcoefH263, "0000011 0 000000 10000000", 1, 0, 0, 0, 0, 22},
        // Modified quantisation: 128 introduces an 11-bit level, low 5 bits first.
        {M4vReadTcoefH263Mq, "0000011 0 000011 10000000 00001 100000", 0, 0, 3, 1023, 1, 33},
        {M4vReadTcoefH263Mq, "0000011 0 000011 10000000 00100 000001", 0, 0, 3, 36, 0, 33},
        {M4vReadTcoefH263Mq, "0000011 0 000000 00000000", 1, 0, 0, 0, 0, 22},
        // MPEG-4 mode 1: level + LMAX; mode 2: run + RMAX + 1; mode 3: fixed length.
        {M4vReadTcoefInter, "0000011 0 110 1", 0, 0, 1, 7, 1, 12},
        {M4vReadTcoefInter, "0000011 0 0111 0", 0, 1, 0, 4, 0, 13},
        {M4vReadTcoefInter, "0000011 10 10 0", 0, 0, 27, 1, 0, 12},
        {M4vReadTcoefInter, "0000011 10 0000 1100 1 1", 0, 1, 2, 2, 1, 19},
        {M4vReadTcoefInter, "0000011 11 1 010101 1 000000100001 1", 0, 1, 21, 33, 0, 30},
        {M4vReadTcoefInter, "0000011 11 0 000001 1 111111111111 1", 0, 0, 1, 1, 1, 30},
        {M4vReadTcoefInter, "0000011 11 0 000001 1 000000000000 1", 1, 0, 1, 0, 0, 30},
    };
    for (const Case& c : cases) {
        M4vCoefEvent e;
        int used = 0;
        BitWriter w;
        w.Bits(c.bits);
        EXPECT_EQ(ReadEvent(c.read, w, &e, &used), c.result) << c.bits;
        // Checked for refused cases too: an escape with a forbidden level has already consumed its
        // full length, 22 or 30 bits, unlike a pattern that is no code, which consumes nothing.
        EXPECT_EQ(used, c.used) << c.bits;
        // A refused case has no event to compare; the field values in its row are placeholders.
        if (c.result == 0) {
            EXPECT_EQ(e.last, c.last) << c.bits;
            EXPECT_EQ(e.run, c.run) << c.bits;
            EXPECT_EQ(e.level, c.level) << c.bits;
            EXPECT_EQ(e.sign, c.sign) << c.bits;
        }
    }
}

// Every macroblock of ffmpeg's H.263 intra pictures parses through the MCBPC, CBPY and TCOEF
// readers and ends exactly where the next picture begins: the tables agree with a real encoder.
TEST(M4vVlc, FfmpegIntraPicturesParseToTheirEnd)
{
    for (const char* size : {"176x144", "352x288"}) {
        std::string error;
        // A group size of 1 makes every picture intra, which the loop below relies on because it
        // calls only the intra readers.
        const auto stream = m4vtest::Encode(size, "h263", "h263", {"-g", "1", "-q:v", "2"}, 4, &error);
        ASSERT_FALSE(stream.empty()) << error;
        const int width = size[0] == '1' ? 176 : 352, height = width == 176 ? 144 : 288;
        M4vDecControl control;
        // The one layer passed has no header data, a null pointer and length 0, so the picture
        // size comes from the width and height arguments.
        const uint8_t* none[1] = {nullptr};
        const int32_t zero[1] = {0};
        // This call reports success with 1, while the bit readers below use 0. It has to come
        // first, as control.state is read right after it.
        ASSERT_EQ(M4vInitDecoder(&control, none, zero, 1, width, height, 0), 1);
        M4vDecoderState* s = control.state;
        // All readers below share this one bit reader, so each starts where the one before
        // stopped. A single wrong code length anywhere therefore derails the rest of the picture
        // and shows up in a later check.
        M4vBitsInit(s->bits, stream.data(), int32_t(stream.size()));
        int pictures = 0;
        while (M4vBitsNextShortStartCode(s->bits) == 0) {
            ASSERT_EQ(M4vReadShortHeader(s, s->current), 0);
            ASSERT_EQ(s->current->codingType, 0);
            for (int mb = 0; mb < s->mbTotal; ++mb) {
                // The order of the reads is the order in the bitstream: MCBPC, CBPY, the optional
                // DQUANT, then the six blocks.
                int mcbpc = M4vReadMcbpcIntra(s->bits);
                ASSERT_GE(mcbpc, 0) << "macroblock " << mb;
                const int cbpy = M4vReadCbpy(s->bits, 1);
                ASSERT_GE(cbpy, 0) << "macroblock " << mb;
                // Type 4 is the intra type that also changes the quantiser. Its two extra bits
                // have to be taken here, or the first block would start two bits early.
                if ((mcbpc & 15) == 4)
                    M4vBitsRead(s->bits, 2);  // DQUANT
                // Six bits, block 0 highest: four luma bits, then two chroma bits. With cbpy 9 and
                // mcbpc 19 this is 36 | 1 = 37, binary 100101, so blocks 0, 3 and 5 have
                // coefficients.
                const int cbp = cbpy << 2 | mcbpc >> 4;
                for (int block = 0; block < 6; ++block) {
                    // Read before the pattern is tested, because every intra block carries its DC
                    // value even when it has no other coefficients.
                    M4vBitsRead(s->bits, 8);  // INTRADC
                    if (!(cbp & (32 >> block)))
                        continue;
                    M4vCoefEvent e;
                    // Position 0 belongs to the DC value. Each event moves on by its run of zeros
                    // plus the coefficient itself, so a run of 62 right at the start gives 1 + 63
                    // = 64, exactly full, and one more would be past the block.
                    int position = 1;
                    do {
                        ASSERT_EQ(M4vReadTcoefH263(s->bits, &e), 0) << "macroblock " << mb;
                        position += e.run + 1;
                        ASSERT_LE(position, 64);
                    } while (!e.last);
                }
            }
            // Only zero stuffing up to the next picture start code (or the end).
            EXPECT_EQ(M4vBitsCheckZeroStuffing(s->bits), 1);
            // A picture start code begins on a byte boundary, so the remaining stuffing bits are
            // dropped before looking for it.
            M4vBitsAlign(s->bits);
            uint32_t next = 0;
            // Only looks, without consuming: the loop condition must still find this start code.
            // The 22 bits are sixteen zeros, a one and five zeros, which is 32.
            M4vBitsShow(s->bits, 22, &next);
            EXPECT_TRUE(next == 32 || M4vBitsAtEnd(s->bits)) << pictures;
            ++pictures;
        }
        // Without this count a loop that ended early, or never ran, would pass unnoticed.
        EXPECT_EQ(pictures, 4);
        M4vReleaseDecoder(&control);
    }
}

}  // namespace
