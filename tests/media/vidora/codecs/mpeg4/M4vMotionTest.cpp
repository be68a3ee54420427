// Motion vector decoding: the differences with f_code residuals and their wrap, the median
// prediction with neighbours outside the picture or in other packets, and one and four vectors
// read from the bits of a macroblock.
#include "media/vidora/codecs/mpeg4/M4vMotion.h"
#include "tests/media/vidora/codecs/mpeg4/M4vTestStreams.h"

#include <gtest/gtest.h>

#include <cstring>

using m4vtest::BitWriter;

namespace {

TEST(M4vMotion, DifferencesAndTheirWrap)
{
    struct Case
    {
        int fcode, residual, code, start, result;
    } cases[] = {
        {1, 0, 5, 30, -29},      // 35 wraps into -32 ... 31
        {2, 1, -3, 0, -6},       // -((3 - 1) x 2 + 1 + 1)
        {2, 1, 0, 17, 17},       // code 0: no difference, whatever the residual
        {3, 3, 32, 0, -128},     // 31 x 4 + 3 + 1 = 128 wraps to -R
        {3, 2, -1, -128, 125},   // -128 - 3
        {7, 63, -32, 0, -2048},  // the largest difference of the largest range
    };
    for (const Case& c : cases) {
        int16_t v = int16_t(c.start);
        M4vAddMvDifference(c.fcode, c.residual, c.code, &v);
        EXPECT_EQ(v, c.result) << c.fcode << " " << c.code;
    }
}

// A 4 x 3 macroblock picture whose vector maps and packet numbers the tests set.
class Picture
{
public:
    Picture()
    {
        const uint8_t* none[1] = {nullptr};
        const int32_t zero[1] = {0};
        ok = M4vInitDecoder(&control, none, zero, 1, 64, 48, 0) == 1;
        s = control.state;
        std::memset(s->packetMap, 0, size_t(s->mbTotal));
    }
    ~Picture() { M4vReleaseDecoder(&control); }
    void At(int row, int column)
    {
        s->mbRow = row;
        s->mbColumn = column;
        s->mbIndex = row * s->mbPerRow + column;
    }
    void SetVector(int row, int column, int block, int16_t h, int16_t v)
    {
        s->mvHorizontal[M4vMvIndex(s, row, column, block)] = h;
        s->mvVertical[M4vMvIndex(s, row, column, block)] = v;
    }
    std::pair<int, int> Vector(int row, int column, int block) const
    {
        const int32_t i = M4vMvIndex(s, row, column, block);
        return {s->mvHorizontal[i], s->mvVertical[i]};
    }
    std::pair<int, int> Predict(int block) const
    {
        int16_t h = 99, v = 99;
        M4vPredictMotionVector(s, block, &h, &v);
        return {h, v};
    }

    M4vDecControl control;
    M4vDecoderState* s = nullptr;
    bool ok = false;
};

TEST(M4vMotion, MedianPredictionAndItsNeighbours)
{
    Picture p;
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(p.s->mbPerRow, 4);
    // The first macroblock has no neighbours; block 1 takes block 0's vector.
    p.At(0, 0);
    p.SetVector(0, 0, 0, 5, -3);
    EXPECT_EQ(p.Predict(0), std::make_pair(0, 0));
    EXPECT_EQ(p.Predict(1), std::make_pair(5, -3));
    // Row 1, column 1: left (block 1 of the left), above (block 2 of above), above right (block 2).
    p.SetVector(1, 0, 1, 10, 1);
    p.SetVector(0, 1, 2, -4, 7);
    p.SetVector(0, 2, 2, 2, 3);
    p.At(1, 1);
    EXPECT_EQ(p.Predict(0), std::make_pair(2, 3));
    // Above and above right in another packet: the left vector alone.
    p.s->packetMap[5] = 1;
    p.s->packetMap[4] = 1;
    EXPECT_EQ(p.Predict(0), std::make_pair(10, 1));
    // Only the left neighbour in another packet: the median with a zero candidate.
    p.s->packetMap[4] = 0;
    p.s->packetMap[1] = p.s->packetMap[2] = 1;
    EXPECT_EQ(p.Predict(0), std::make_pair(0, 3));
    // The last column has no above-right neighbour: the median of left, above and zero.
    std::memset(p.s->packetMap, 0, 12);
    p.SetVector(1, 2, 1, -6, -6);
    p.SetVector(0, 3, 2, 8, 8);
    p.At(1, 3);
    EXPECT_EQ(p.Predict(0), std::make_pair(0, 0));
    // Blocks 2 and 3 use blocks 0 and 1 of their own macroblock.
    p.At(2, 1);
    p.SetVector(2, 1, 0, 1, 1);
    p.SetVector(2, 1, 1, 3, 9);
    p.SetVector(2, 1, 2, 2, 4);
    p.SetVector(2, 0, 3, 7, -7);
    EXPECT_EQ(p.Predict(2), std::make_pair(3, 1));  // median of (7, -7), (1, 1), (3, 9)
    EXPECT_EQ(p.Predict(3), std::make_pair(2, 4));  // median of (2, 4), (1, 1), (3, 9)
}

TEST(M4vMotion, OneAndFourVectorsFromTheBits)
{
    Picture p;
    ASSERT_TRUE(p.ok);
    p.At(0, 0);
    // f_code 1, one vector: codes +1 and -2 over a zero prediction, stored in all four blocks.
    p.s->current->fcodeForward = 1;
    BitWriter w;
    w.Bits("010 0011").Put(0, 16);
    M4vBitsInit(p.s->bits, w.Data().data(), int32_t(w.Data().size()));
    ASSERT_EQ(M4vDecodeMotionVectors(p.s, 22), 0);
    EXPECT_EQ(p.s->bits->bitCount, 7);
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ(p.Vector(0, 0, b), std::make_pair(1, -2));
    // f_code 2, four vectors, each predicted from the ones before: block 1 is block 0's vector
    // plus (code +1, residual 1) = +2 horizontally; the others add nothing to their median.
    p.At(0, 1);
    p.s->current->fcodeForward = 2;
    BitWriter four;
    four.Bits("1 1").Bits("010 1 1").Bits("1 1").Bits("1 1").Put(0, 16);
    M4vBitsInit(p.s->bits, four.Data().data(), int32_t(four.Data().size()));
    ASSERT_EQ(M4vDecodeMotionVectors(p.s, 20), 0);
    EXPECT_EQ(p.s->bits->bitCount, 11);
    EXPECT_EQ(p.Vector(0, 1, 0), std::make_pair(1, -2));  // the left macroblock's alone
    EXPECT_EQ(p.Vector(0, 1, 1), std::make_pair(3, -2));
    EXPECT_EQ(p.Vector(0, 1, 2), std::make_pair(1, -2));  // median of (1, -2), (1, -2), (3, -2)
    EXPECT_EQ(p.Vector(0, 1, 3), std::make_pair(1, -2));
    // An invalid code ends the macroblock with an error.
    p.At(1, 0);
    BitWriter bad;
    bad.Bits("0000 0000 0000 0").Put(0, 16);
    M4vBitsInit(p.s->bits, bad.Data().data(), int32_t(bad.Data().size()));
    EXPECT_EQ(M4vDecodeMotionVectors(p.s, 22), 1);
}

}  // namespace
