// The video bit reader: reads at and past the end, the alignment and stuffing rules, repositioning,
// start-code location and the marker searches.
#include "media/vidora/codecs/mpeg4/M4vBitReader.h"
#include "tests/media/vidora/codecs/mpeg4/M4vTestStreams.h"

#include <gtest/gtest.h>

#include <random>

using m4vtest::BitWriter;

namespace {

// Peeks at the next n bits without moving the reader. v starts at 0 and the status of M4vBitsShow
// is dropped, so a caller sees just the bits.
uint32_t Show(M4vBitReader* r, int n)
{
    uint32_t v = 0;
    M4vBitsShow(r, n, &v);
    return v;
}

TEST(M4vBitReader, ThreeBytesReadAsZeroBitsPastTheEnd)
{
    const uint8_t data[3] = {0xA1, 0xB2, 0xC3};
    M4vBitReader r;
    M4vBitsInit(&r, data, 3);
    // Eight of the 32 bits asked for lie behind the data and come back as the zero low byte.
    EXPECT_EQ(Show(&r, 32), 0xA1B2C300u);
    EXPECT_EQ(M4vBitsAtEnd(&r), 0);
    EXPECT_EQ(M4vBitsRead(&r, 24), 0xA1B2C3u);
    EXPECT_EQ(M4vBitsAtEnd(&r), 3);
    // Reading goes on past the end: the bits are zero and the count still grows, 24 + 16 = 40,
    // unlike the stops in the stuffing and seek tests.
    EXPECT_EQ(M4vBitsRead(&r, 16), 0u);
    EXPECT_EQ(r.bitCount, 40);
}

TEST(M4vBitReader, ReadsEveryWidthAcrossWordBoundaries)
{
    std::mt19937 random(7);
    std::vector<int> widths;
    BitWriter w;
    std::vector<uint32_t> values;
    for (int i = 0; i < 2000; ++i) {
        const int n = 1 + int(random() % 32);
        // Width 32 takes the whole random word, because shifting 1u by 32 is undefined. The fixed
        // seed repeats the same sequence on each run.
        const uint32_t v = n == 32 ? random() : random() & ((1u << n) - 1);
        widths.push_back(n);
        values.push_back(v);
        w.Put(v, n);
    }
    M4vBitReader r;
    M4vBitsInit(&r, w.Data().data(), int32_t(w.Data().size()));
    for (size_t i = 0; i < widths.size(); ++i) {
        EXPECT_EQ(Show(&r, widths[i]), values[i]) << i;
        // A full word goes through its own read call. The assertion stops the loop because one
        // wrong read would shift all later values.
        ASSERT_EQ(widths[i] == 32 ? M4vBitsRead32(&r) : M4vBitsRead(&r, widths[i]), values[i]) << i;
    }
}

TEST(M4vBitReader, StuffingAndAlignment)
{
    const uint8_t data[4] = {0x12, 0x34, 0x56, 0x78};
    M4vBitReader r;
    M4vBitsInit(&r, data, 4);
    // On a byte boundary, skipping stuffing consumes a whole byte, here whatever its bits are,
    // while aligning moves nothing.
    M4vBitsSkipStuffing(&r);
    EXPECT_EQ(r.bitCount, 8);
    M4vBitsAlign(&r);
    EXPECT_EQ(r.bitCount, 8);
    M4vBitsRead(&r, 3);
    M4vBitsAlign(&r);
    EXPECT_EQ(r.bitCount, 16);
    // Never past the end: the last byte is skipped, the count stops there.
    M4vBitsRead(&r, 12);
    M4vBitsSkipStuffing(&r);
    EXPECT_EQ(r.bitCount, 32);
    M4vBitsSkipStuffing(&r);
    EXPECT_EQ(r.bitCount, 32);
    EXPECT_EQ(M4vBitsAtEnd(&r), 3);
}

TEST(M4vBitReader, CheckStuffing)
{
    // Stuffing is a zero and then ones up to the byte boundary. After skip 5, 011 passes, 010 and
    // 111 fail; one remaining bit must be 0, and on a boundary the full byte 0111 1111 is needed.
    struct Case
    {
        const char* bits;
        int skip;
        int stuffing;
    } cases[] = {{"00000 011", 5, 1}, {"00000 010", 5, 0}, {"00000 111", 5, 0}, {"0111 1111", 0, 1},
                 {"0111 1110", 0, 0}, {"1111 1111", 7, 0}, {"0000 0000", 7, 1}};
    for (const Case& c : cases) {
        BitWriter w;
        w.Bits(c.bits).Put(0xFFFF, 16);
        M4vBitReader r;
        M4vBitsInit(&r, w.Data().data(), int32_t(w.Data().size()));
        M4vBitsRead(&r, c.skip);
        EXPECT_EQ(M4vBitsCheckStuffing(&r), c.stuffing) << c.bits;
    }
    const uint8_t zeros[2] = {0xE0, 0x00};
    M4vBitReader r;
    M4vBitsInit(&r, zeros, 2);
    // On a boundary no bits remain to be checked, so the leading ones of 0xE0 do not matter. From
    // bit 3 the rest is 00000; from bit 1 it is 1100000, which fails.
    EXPECT_EQ(M4vBitsCheckZeroStuffing(&r), 1);
    M4vBitsRead(&r, 3);
    EXPECT_EQ(M4vBitsCheckZeroStuffing(&r), 1);
    M4vBitsSeek(&r, 1);
    EXPECT_EQ(M4vBitsCheckZeroStuffing(&r), 0);
}

TEST(M4vBitReader, SeekRepositionsAbsolutelyAndClampsAtTheEnd)
{
    std::vector<uint8_t> data(64);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 37 + 11);
    M4vBitReader r;
    M4vBitsInit(&r, data.data(), int32_t(data.size()));
    M4vBitsRead(&r, 100);
    M4vBitsSeek(&r, 43);
    EXPECT_EQ(r.bitCount, 43);
    // Bit 43 is bit 3 of byte 5. Bytes 5 to 7 hold 24 bits: the shift drops the last 2, the mask
    // the first 3, leaving 19.
    const uint32_t expected = (uint32_t(data[5]) << 16 | uint32_t(data[6]) << 8 | data[7]) >> 2 & 0x7FFFF;
    EXPECT_EQ(M4vBitsRead(&r, 19), expected);
    M4vBitsSeek(&r, 64 * 8 + 80 + 3);
    // The clamp applies to the byte position and keeps the offset inside the byte, so 595 becomes
    // 512 + 3. A negative position below lands at bit 0.
    EXPECT_EQ(r.bitCount, 64 * 8 + 3);
    EXPECT_EQ(M4vBitsAtEnd(&r), 3);
    M4vBitsSeek(&r, -5);
    EXPECT_EQ(M4vBitsRead(&r, 8), data[0]);
}

TEST(M4vBitReader, StartCodeLocation)
{
    const uint8_t data[] = {0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0xB6, 0x00, 0x00, 0x82, 0x00, 0x00};
    M4vBitReader r;
    M4vBitsInit(&r, data, sizeof data);
    M4vBitsRead(&r, 3);
    EXPECT_EQ(M4vBitsNextStartCode(&r), 0);
    EXPECT_EQ(r.bitCount, 3 * 8);  // the last two of the three zeros
    EXPECT_EQ(Show(&r, 32), 0x000001B6u);
    // The short code is matched on 22 bits: 00 00 82 starts with 16 zeros and 100000, and its last
    // two bits belong to what follows.
    EXPECT_EQ(M4vBitsNextShortStartCode(&r), 0);
    EXPECT_EQ(r.bitCount, 7 * 8);
    M4vBitsRead(&r, 1);
    // With no further code the search returns 3 and leaves the reader at the end of the data.
    EXPECT_EQ(M4vBitsNextStartCode(&r), 3);
    EXPECT_EQ(r.bitCount, int(sizeof data) * 8);
}

TEST(M4vBitReader, ResyncMarkerAfterStuffingIsFoundOneByteAhead)
{
    BitWriter w;
    w.Put(0x5A, 8).Bits("0111 1111").Put(1, 17).Put(0x3F, 7).Put(0xAB, 8);
    M4vBitReader r;
    M4vBitsInit(&r, w.Data().data(), int32_t(w.Data().size()));
    M4vBitsRead(&r, 8);
    EXPECT_EQ(M4vFindResyncMarker(&r, 17), 0);
    EXPECT_EQ(r.bitCount, 8);  // in front of the stuffing
    uint32_t marker = 0;
    M4vBitsShowAfterStuffing(&r, 17, &marker);
    EXPECT_EQ(marker, 1u);
    // A search never runs into the next picture: it ends at the next start code.
    BitWriter v;
    v.Put(0x5A5A, 16).Put(0x000001B6, 32).Bits("0111 1111").Put(1, 17).Put(0, 7);
    M4vBitsInit(&r, v.Data().data(), int32_t(v.Data().size()));
    EXPECT_EQ(M4vFindResyncMarker(&r, 17), 3);
    // The search shortens the reader's data to the two bytes in front of the start code, so a new
    // M4vBitsInit is needed to read beyond them.
    EXPECT_EQ(r.dataEnd, 2);
}

TEST(M4vBitReader, MotionMarkerIsFoundAtItsFirstBitOrAZeroRunEndsTheSearch)
{
    std::mt19937 random(3);
    for (int offset = 0; offset < 64; ++offset) {
        BitWriter w;
        for (int i = 0; i < offset; ++i)
            w.Put(1 | (random() & 1), 1);  // ones only: no marker before it
        // The marker is 11111, eleven zeros and a one. Ones in front cannot form an earlier match,
        // as the zeros would then come too late.
        w.Put(0x1F001, 17).Put(0xFFFF, 16);
        M4vBitReader r;
        M4vBitsInit(&r, w.Data().data(), int32_t(w.Data().size()));
        ASSERT_EQ(M4vFindMotionMarker(&r), 0) << offset;
        EXPECT_EQ(r.bitCount, offset) << offset;
    }
    BitWriter w;
    w.Put(0, 17).Put(0x1F001, 17).Put(0xFF, 8);
    M4vBitReader r;
    M4vBitsInit(&r, w.Data().data(), int32_t(w.Data().size()));
    // The 17 zeros end the search with 1, although a complete marker follows them.
    EXPECT_EQ(M4vFindMotionMarker(&r), 1);
}

TEST(M4vBitReader, DcMarkerAndH263StartCodes)
{
    for (int offset = 0; offset < 40; ++offset) {
        BitWriter w;
        for (int i = 0; i < offset; ++i)
            w.Put(1, 1);
        w.Put(0x6B001, 19).Put(0xFFFF, 16);
        M4vBitReader r;
        M4vBitsInit(&r, w.Data().data(), int32_t(w.Data().size()));
        ASSERT_EQ(M4vFindDCMarker(&r), 0) << offset;
        EXPECT_EQ(r.bitCount, offset) << offset;
    }
    for (int offset = 0; offset < 24; ++offset) {
        BitWriter w;
        w.Put(0xFF, 8);
        for (int i = 0; i < offset; ++i)
            w.Put(1, 1);
        // Sixteen zeros and a one; the ones before it make its first bit unambiguous at every
        // offset.
        w.Put(1, 17).Put(0x15, 5).Put(0xFFFFFF, 24);  // a GOB start code, not byte aligned
        M4vBitReader r;
        M4vBitsInit(&r, w.Data().data(), int32_t(w.Data().size()));
        ASSERT_EQ(M4vFindGobStartCode(&r), 0) << offset;
        EXPECT_EQ(r.bitCount, 8 + offset) << offset;
    }
    BitWriter w;
    w.Put(0xFFFF, 16).Put(1, 17).Put(0x7F, 7).Put(0xFF, 8);
    M4vBitReader r;
    M4vBitsInit(&r, w.Data().data(), int32_t(w.Data().size()));
    M4vBitsRead(&r, 3);
    EXPECT_EQ(M4vFindSliceStartCode(&r), 0);
    // The code starts at bit 16 and the reader stood at bit 3, five bits short of a boundary. It
    // is put at 16 - 5 = 11, so that the aligned peek below lands on the code.
    EXPECT_EQ(r.bitCount, 11);  // in front of the bits up to the aligned code
    uint32_t v = 0;
    M4vBitsShowAligned(&r, 17, &v);
    EXPECT_EQ(v, 1u);
}

}  // namespace
