// Intra DC and AC prediction and the block decoders: DC scalers, the prediction direction and its
// missing neighbours, rescaled AC predictions, advanced intra DCs, dequantisation and saturation,
// predicted lines without coded coefficients, runs past the block, and the macroblock header's
// quantiser changes under modified quantisation.
#include "media/vidora/codecs/mpeg4/M4vBlocks.h"
#include "media/vidora/codecs/mpeg4/M4vPicture.h"
#include "tests/media/vidora/codecs/mpeg4/M4vTestStreams.h"

#include <gtest/gtest.h>

#include <cstring>

using m4vtest::BitWriter;

namespace {

// A 4 x 3 macroblock picture; every macroblock intra, in packet 0, quantiser 5.
class Blocks
{
public:
    Blocks()
    {
        const uint8_t* none[1] = {nullptr};
        const int32_t zero[1] = {0};
        ok = M4vInitDecoder(&control, none, zero, 1, 64, 48, 0) == 1;
        s = control.state;
        std::memset(s->packetMap, 0, 12);
        std::memset(s->modeMap, 8, 12);
        std::memset(s->acPredictionMap, 0, 12);
        std::memset(s->cbpMap, 0, 12);
        for (int i = 0; i < 12; ++i)
            s->quantMap[i] = 5;
        for (int i = 0; i < 72; ++i)
            s->dcStore[i] = 1024;
        std::memset(s->macroblock, 0, sizeof *s->macroblock);
        s->macroblock->lumaDcScaler = s->macroblock->chromaDcScaler = 8;
        s->shortHeader = 0;
    }
    ~Blocks() { M4vReleaseDecoder(&control); }
    void At(int row, int column)
    {
        s->mbRow = row;
        s->mbColumn = column;
        s->mbIndex = row * s->mbPerRow + column;
    }
    // The bits the block decoders read.
    void Bits(const char* bits)
    {
        m_bits = BitWriter().Bits(bits).Put(0xFFFF, 16).Put(0xFFFF, 16).Data();
        M4vBitsInit(s->bits, m_bits.data(), int32_t(m_bits.size()));
    }
    int16_t* Block(int b) { return s->macroblock->blocks[b]; }

    M4vDecControl control;
    M4vDecoderState* s = nullptr;
    bool ok = false;

private:
    std::vector<uint8_t> m_bits;
};

TEST(M4vBlocks, DcScalers)
{
    const int cases[][3] = {{1, 8, 8},   {4, 8, 8},    {5, 10, 9},   {8, 16, 10},
                            {9, 17, 11}, {24, 32, 18}, {25, 34, 19}, {31, 46, 25}};
    for (const auto& c : cases) {
        EXPECT_EQ(M4vDCScaler(c[0], 1), c[1]) << c[0];
        EXPECT_EQ(M4vDCScaler(c[0], 2), c[2]) << c[0];
    }
}

TEST(M4vBlocks, DcAndAcPredictionNeighbours)
{
    Blocks t;
    ASSERT_TRUE(t.ok);
    // The first macroblock: every neighbour missing, 1024 / 8 predicted from the left.
    t.At(0, 0);
    int16_t coef[64] = {};
    EXPECT_EQ(M4vPredictIntraDCAC(t.s, 0, coef), 0);
    EXPECT_EQ(coef[0], 128);
    // Block 3 predicts from its own macroblock: above (block 1) 400 wins when the left and
    // above-left are alike.
    t.s->dcStore[0] = 800, t.s->dcStore[1] = 400, t.s->dcStore[2] = 808;
    std::memset(coef, 0, sizeof coef);
    EXPECT_EQ(M4vPredictIntraDCAC(t.s, 3, coef), 1);
    EXPECT_EQ(coef[0], 50);
    // The left macroblock in another packet: A is missing (1024) for blocks 0, 2, 4 and 5, and a
    // horizontal AC prediction predicts nothing.
    t.At(1, 1);
    t.s->packetMap[4] = 1;
    t.s->acPredictionMap[5] = 1;
    for (int i = 0; i < 32; ++i)
        t.s->leftAcStore[i] = 9;
    for (int b : {0, 2, 4, 5}) {
        t.s->dcStore[6 * 4 + b] = 16;  // what the left macroblock would have given
        std::memset(coef, 0, sizeof coef);
        EXPECT_EQ(M4vPredictIntraDCAC(t.s, b, coef), 0) << b;
        EXPECT_EQ(coef[0], 128) << b;
        for (int i = 1; i < 8; ++i)
            EXPECT_EQ(coef[8 * i], 0) << b;
    }
    // Predicted from above with its quantiser 10 against 5: 3 -> (30 + 2) / 5 = 6, -3 -> -6.
    t.s->packetMap[4] = 0;
    t.At(1, 2);
    t.s->dcStore[6 * 5 + 1] = 40;  // left and above-left alike: from above, (48 + 4) / 8
    t.s->dcStore[6 * 1 + 3] = 40;
    t.s->dcStore[6 * 2 + 2] = 48;
    t.s->quantMap[2] = 10;
    t.s->acPredictionMap[6] = 1;
    int16_t* top = t.s->topAcStore + 32 * 2;
    top[0] = 3, top[1] = -3, top[6] = 700;
    std::memset(coef, 0, sizeof coef);
    EXPECT_EQ(M4vPredictIntraDCAC(t.s, 0, coef), 1);
    EXPECT_EQ(coef[0], 6);
    EXPECT_EQ(coef[1], 6);
    EXPECT_EQ(coef[2], -6);
    EXPECT_EQ(coef[7], 1400);
}

TEST(M4vBlocks, AdvancedIntraPredictionAndDc)
{
    Blocks t;
    ASSERT_TRUE(t.ok);
    t.s->shortHeader = 1;
    t.s->advancedIntra = 1;
    t.s->intraReader = M4vCoefReader::kH263Aic;
    t.s->chromaQuantiser = 5;
    // DC only with both neighbours intra: the mean of 100 and 103.
    t.At(1, 1);
    t.s->dcStore[6 * 4 + 1] = 100;
    t.s->dcStore[6 * 1 + 2] = 103;
    int16_t coef[64] = {};
    M4vPredictAdvancedIntra(t.s, 0, coef);
    EXPECT_EQ(coef[0], 101);
    // An inter neighbour does not count.
    t.s->modeMap[1] = 22;
    std::memset(coef, 0, sizeof coef);
    M4vPredictAdvancedIntra(t.s, 0, coef);
    EXPECT_EQ(coef[0], 100);
    // The reconstructed DC: negative becomes 0, otherwise odd.
    for (int dc : {-4, 100}) {
        t.s->dcStore[6 * 4 + 1] = int16_t(dc);
        std::memset(t.Block(0), 0, 128);
        EXPECT_EQ(M4vDecodeH263IntraBlock(t.s, 0), 1);
        EXPECT_EQ(t.Block(0)[0], dc < 0 ? 0 : 101);
        EXPECT_EQ(t.s->dcStore[6 * 5], dc < 0 ? 0 : 101);
    }
}

TEST(M4vBlocks, DequantisationAndSaturation)
{
    Blocks t;
    ASSERT_TRUE(t.ok);
    t.s->shortHeader = 1;
    t.s->interReader = M4vCoefReader::kH263;
    t.At(0, 0);
    struct Case
    {
        int qp;
        const char* bits;
        int coefficient;
    } cases[] = {
        {7, "0000 0000 101 0", 49},                // last, run 0, level 3
        {8, "0000 0000 101 1", -55},               // level -3
        {31, "0000011 1 000000 00101000", 2047},   // level 40: 2511 saturates
        {31, "0000011 1 000000 11011000", -2048},  // level -40
    };
    for (const Case& c : cases) {
        t.s->quantMap[0] = int16_t(c.qp);
        t.Bits(c.bits);
        EXPECT_EQ(M4vDecodeInterBlock(t.s, 1), 1) << c.bits;
        EXPECT_EQ(t.Block(1)[0], c.coefficient) << c.bits;
        EXPECT_EQ(t.s->macroblock->columnMasks[1][0], 0x80);
        t.Block(1)[0] = 0;
    }
    // A run past the block: -1 for inter blocks.
    t.Bits("10 0 0000011 1 111111 00000001");
    EXPECT_EQ(M4vDecodeInterBlock(t.s, 0), kM4vBlockBadCode);
}

TEST(M4vBlocks, IntraBlocks)
{
    Blocks t;
    ASSERT_TRUE(t.ok);
    t.s->intraReader = M4vCoefReader::kMpeg4Intra;
    // Predicted from the left with nothing coded: the first column is the dequantised
    // prediction, the first row stays zero, and the count is 64.
    t.At(0, 1);
    t.s->acPredictionMap[1] = 1;
    const int16_t column[7] = {2, -1, 0, 0, 0, 0, 5};
    std::memcpy(t.s->leftAcStore, column, sizeof column);
    std::memset(t.Block(0), 0, 128);
    EXPECT_EQ(M4vDecodeIntraBlock(t.s, 0, 0), 64);
    EXPECT_EQ(t.Block(0)[8], 5 * 5);  // Q (2 x 2 + 1), Q odd
    EXPECT_EQ(t.Block(0)[16], -15);
    EXPECT_EQ(t.Block(0)[24], 0);
    EXPECT_EQ(t.Block(0)[56], 55);
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ(t.Block(0)[i], 0);
    EXPECT_EQ(t.s->macroblock->coefficientCount[0], 64);
    EXPECT_EQ(t.s->leftAcStore[6], 5);  // stored as levels
    // A coded block read with an alternate scan also counts 64; a zigzag one its positions.
    t.At(2, 2);
    t.s->acPredictionMap[10] = 0;
    t.s->cbpMap[10] = 0x20;
    std::memset(t.Block(0), 0, 128);
    t.Bits("0000011 11 1 000010 1 000000000011 1");  // last, run 2, level 3: position 3
    EXPECT_EQ(M4vDecodeIntraBlock(t.s, 0, 0), 4);
    EXPECT_EQ(t.s->macroblock->coefficientCount[0], 4);
    EXPECT_EQ(t.Block(0)[16], 35);  // 5 x (2 x 3 + 1)
    // A run reaching position 64: -5.
    std::memset(t.Block(0), 0, 128);
    t.Bits("0000011 11 1 111111 1 000000000001 1");
    EXPECT_EQ(M4vDecodeIntraBlock(t.s, 0, 0), kM4vBlockBadRun);
    // H.263: an INTRADC of level 128 and nothing coded ends as 1024 with the result 1.
    t.s->shortHeader = 1;
    t.s->cbpMap[10] = 0;
    std::memset(t.Block(0), 0, 128);
    t.Block(0)[0] = 128;
    EXPECT_EQ(M4vDecodeH263IntraBlock(t.s, 0), 1);
    EXPECT_EQ(t.Block(0)[0], 1024);
    EXPECT_EQ(t.s->macroblock->columnMasks[0][0], 0x80);
}

TEST(M4vBlocks, IntraDcDifferential)
{
    struct Case
    {
        int block;
        const char* bits;
        int differential, used;
    } cases[] = {{0, "011", 0, 3},
                 {0, "010 011", -4, 6},
                 {0, "010 100", 4, 6},
                 {4, "11", 0, 2},
                 {4, "01 00", -3, 4},
                 {0, "0000 0001 000000001 1", -510, 18},
                 {0, "0000 0001 111111111 1", 511, 18}};
    for (const Case& c : cases) {
        const auto data = BitWriter().Bits(c.bits).Put(0, 16).Data();
        M4vBitReader r;
        M4vBitsInit(&r, data.data(), int32_t(data.size()));
        int16_t d = 99;
        EXPECT_EQ(M4vDecodeIntraDC(c.block, &r, &d), 0) << c.bits;
        EXPECT_EQ(d, c.differential) << c.bits;
        EXPECT_EQ(r.bitCount, c.used) << c.bits;
    }
}

// An H.263 intra macroblock with a quantiser change under modified quantisation: the relative and
// absolute forms, and an absolute QUANT of 0, which is no quantiser at all: the macroblock is
// damaged and the quantiser stays.
TEST(M4vBlocks, ModifiedQuantisationChangesAndQuantZero)
{
    struct Case
    {
        const char* bits;  // MCBPC INTRA+Q (cbpc 00), CBPY 15, DQUANT
        int result;
        int32_t quantiser;
    } cases[] = {
        {"0001 11 1 1", 0, 6},       // relative up from 5: +1
        {"0001 11 1 0", 0, 4},       // relative down from 5: -1
        {"0001 11 0 10111", 0, 23},  // absolute
        {"0001 11 0 00000", 1, 5},   // QUANT 0
    };
    for (const Case& c : cases) {
        Blocks t;
        ASSERT_TRUE(t.ok);
        t.s->shortHeader = 1;
        t.s->modifiedQuant = 1;
        t.s->current->codingType = 0;
        t.At(1, 1);
        t.Bits(c.bits);
        int32_t q = 5;
        EXPECT_EQ(M4vDecodeMBHeader(t.s, &q), c.result) << c.bits;
        EXPECT_EQ(q, c.quantiser) << c.bits;
    }
}

}  // namespace
