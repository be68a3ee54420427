// The inverse transform: the kernel table's slots, every reduced kernel path against the full
// transform, the rounding and clipping of flat blocks, and the accuracy test of IEEE 1180 over
// its three input ranges and both signs.
#include "media/vidora/codecs/mpeg4/M4vIdct.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <vector>

namespace {

struct Kernels
{
    Kernels() { M4vFillIdctKernels(&table); }
    M4vKernelTable table;
};

const int kZigzag[10] = {0, 1, 8, 16, 9, 2, 3, 10, 17, 24};

struct Block
{
    int16_t c[64] = {};
    uint8_t masks[8] = {};
    void Set(int index, int16_t value)
    {
        c[index] = value;
        if (value)
            masks[index % 8] = uint8_t(masks[index % 8] | (0x80 >> (index / 8)));
    }
};

// The block's transform added to a prediction, through the kernel choice of `count`.
std::vector<uint8_t> Add(Block b, int count, const uint8_t* prediction, const M4vKernelTable& kernels,
                         bool* cleared = nullptr)
{
    std::vector<uint8_t> out(8 * 8);
    M4vIdctBlockAdd(out.data(), prediction, b.c, 8, count, b.masks, M4vRowMaskOf(b.masks), &kernels);
    if (cleared) {
        *cleared = true;
        for (int16_t v : b.c)
            *cleared &= v == 0;
    }
    return out;
}

// The full two passes, without any reduced kernel.
std::vector<uint8_t> Full(Block b, const uint8_t* prediction)
{
    for (int c = 0; c < 8; ++c)
        M4vIdctCol8(b.c + c);
    std::vector<uint8_t> out(64);
    M4vIdctRowAdd8(b.c, prediction, out.data(), 8);
    return out;
}

std::vector<uint8_t> Flat(uint8_t value)
{
    return std::vector<uint8_t>(8 * 16, value);
}

TEST(M4vIdct, KernelTableSlots)
{
    Kernels k;
    const M4vColumnKernel none = k.table.kernel[kM4vSlotColumnByMask].column;
    std::set<int> noOps;
    for (int slot = 0; slot < 40; ++slot) {
        if (k.table.kernel[slot].column == none)
            noOps.insert(slot);
    }
    for (int slot = 50; slot < 66; ++slot) {
        if (k.table.kernel[slot].column == none)
            noOps.insert(slot);
    }
    EXPECT_EQ(noOps, (std::set<int>{1, 2, 3, 6, 7, 10, 11, 14, 15, 18, 19, 23, 50}));
    EXPECT_EQ(k.table.kernel[4].column, &M4vIdctColDC);
    EXPECT_EQ(k.table.kernel[5].column, &M4vIdctColDC);
    EXPECT_EQ(k.table.kernel[36].column, &M4vIdctCol4);  // k = 10, column 0: rows 0 to 3
    EXPECT_EQ(k.table.kernel[41].rowAdd, &M4vIdctRowAdd2);
    EXPECT_EQ(k.table.kernel[49].rowAdd, &M4vIdctRowAdd4);
    EXPECT_EQ(k.table.kernel[79].rowPut, &M4vIdctRowPut3);  // k = 6: column 2 at position 5
    EXPECT_EQ(k.table.kernel[51].column, &M4vIdctCol4);     // row 3 only
    EXPECT_EQ(k.table.kernel[58].column, &M4vIdctColDC);    // row 0 only
    EXPECT_EQ(k.table.kernel[66].rowAdd, &M4vIdctRowAdd1);
    EXPECT_EQ(k.table.kernel[66 + 2].rowAdd, &M4vIdctRowAdd3);
    EXPECT_EQ(k.table.kernel[84 + 4].rowPut, &M4vIdctRowPut2);
}

TEST(M4vIdct, FlatBlocksRoundAndClip)
{
    Kernels k;
    // An intra DC of 80: every pixel 10.
    M4vMacroblock work;
    std::memset(&work, 0, sizeof work);
    work.blocks[2][0] = 80;
    work.columnMasks[2][0] = 0x80;
    work.coefficientCount[2] = 1;
    uint8_t picture[8 * 24];
    std::memset(picture, 0xEE, sizeof picture);
    M4vIdctBlockPut(&work, picture + 8, 2, 24, &k.table);
    for (int row = 0; row < 8; ++row) {
        EXPECT_EQ(picture[24 * row + 7], 0xEE);
        for (int col = 0; col < 8; ++col)
            EXPECT_EQ(picture[24 * row + 8 + col], 10);
        EXPECT_EQ(picture[24 * row + 16], 0xEE);
    }
    EXPECT_EQ(work.blocks[2][0], 0);
    // An inter DC of -64 over 100: 92; large DCs clip.
    struct Case
    {
        int16_t dc;
        uint8_t prediction, pixel;
    } cases[] = {{-64, 100, 92}, {2047, 200, 255}, {-2048, 50, 0}, {8, 255, 255}};
    for (const Case& c : cases) {
        Block b;
        b.Set(0, c.dc);
        bool cleared = false;
        const auto out = Add(b, 1, Flat(c.prediction).data(), k.table, &cleared);
        EXPECT_TRUE(cleared);
        for (uint8_t p : out)
            EXPECT_EQ(p, c.pixel) << c.dc;
    }
}

TEST(M4vIdct, EveryReducedPathEqualsTheFullTransform)
{
    Kernels k;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> level(-300, 300), pixel(0, 255), coin(0, 3);
    std::vector<uint8_t> prediction(8 * 16);
    for (int trial = 0; trial < 400; ++trial) {
        for (uint8_t& p : prediction)
            p = uint8_t(pixel(random));
        // By zigzag count: coefficients only in the first k positions, the last one nonzero.
        for (int count = 1; count <= 10; ++count) {
            Block b;
            for (int i = 0; i < count - 1; ++i) {
                if (coin(random))
                    b.Set(kZigzag[i], int16_t(level(random)));
            }
            b.Set(kZigzag[count - 1], int16_t(level(random) | 1));
            bool cleared = false;
            EXPECT_EQ(Add(b, count, prediction.data(), k.table, &cleared), Full(b, prediction.data()))
                << count;
            EXPECT_TRUE(cleared);
        }
        // By masks: a few coefficients anywhere (count above 10), including ones in rows 4 to 7.
        Block b;
        const int limit = trial % 2 ? 32 : 64;
        for (int n = coin(random) + 1; n > 0; --n)
            b.Set(int(random() % limit), int16_t(level(random) | 1));
        bool cleared = false;
        EXPECT_EQ(Add(b, 64, prediction.data(), k.table, &cleared), Full(b, prediction.data()));
        EXPECT_TRUE(cleared);
    }
    // One coefficient at row 5, column 2.
    Block b;
    b.Set(8 * 5 + 2, 100);
    EXPECT_EQ(M4vRowMaskOf(b.masks), 0x20);
    EXPECT_EQ(Add(b, 30, Flat(128).data(), k.table), Full(b, Flat(128).data()));
}

// Blocks with coefficients right of column 3 take the whole-block transform: over the whole 16-bit
// range (where the passes' sums wrap), added and stored, it equals the scalar passes exactly.
TEST(M4vIdct, WholeBlockTransformEqualsTheScalarPasses)
{
    Kernels k;
    std::mt19937 random(11);
    std::vector<uint8_t> prediction(8 * 16);
    const int ranges[] = {32767, 2048, 300, 5};
    for (int trial = 0; trial < 20000; ++trial) {
        const int range = ranges[trial % 4];
        std::uniform_int_distribution<int> level(-range, range);
        Block b;
        for (int n = 1 + int(random() % 64); n > 0; --n)
            b.Set(int(random() % 64), int16_t(level(random)));
        b.Set(8 * int(random() % 8) + 4 + int(random() % 4), int16_t(level(random) | 1));
        for (uint8_t& p : prediction)
            p = uint8_t(random());
        bool cleared = false;
        ASSERT_EQ(Add(b, 64, prediction.data(), k.table, &cleared), Full(b, prediction.data())) << trial;
        ASSERT_TRUE(cleared);
        // Stored: against the scalar passes with the row-and-store kernel.
        M4vMacroblock work{};
        std::memcpy(work.blocks[0], b.c, sizeof b.c);
        std::memcpy(work.columnMasks[0], b.masks, 8);
        work.rowMask[0] = M4vRowMaskOf(b.masks);
        work.coefficientCount[0] = 64;
        std::vector<uint8_t> stored(64), expected(64);
        M4vIdctBlockPut(&work, stored.data(), 0, 8, &k.table);
        for (int c = 0; c < 8; ++c)
            M4vIdctCol8(b.c + c);
        M4vIdctRowPut8(b.c, expected.data(), 8);
        ASSERT_EQ(stored, expected) << trial;
    }
}

// The 8 x 8 DCT in double precision, forward or inverse, one dimension at a time.
void Separable(const double (&cosines)[8][8], const double* in, double* out, bool inverse)
{
    double rows[64];
    for (int r = 0; r < 8; ++r) {
        for (int k = 0; k < 8; ++k) {
            double sum = 0;
            for (int n = 0; n < 8; ++n)
                sum += (inverse ? cosines[n][k] : cosines[k][n]) * in[8 * r + n];
            rows[8 * r + k] = sum;
        }
    }
    for (int c = 0; c < 8; ++c) {
        for (int k = 0; k < 8; ++k) {
            double sum = 0;
            for (int n = 0; n < 8; ++n)
                sum += (inverse ? cosines[n][k] : cosines[k][n]) * rows[8 * n + c];
            out[8 * k + c] = sum;
        }
    }
}

// The pseudo-random generator of IEEE 1180: integers in -low ... high.
class Ieee1180Random
{
public:
    int Next(int low, int high)
    {
        m_x = m_x * 1103515245u + 12345u;
        const double x = double(m_x & 0x7FFFFFFEu) / double(0x7FFFFFFF) * (low + high + 1);
        return int(x) - low;
    }

private:
    uint32_t m_x = 1;
};

TEST(M4vIdct, MeetsTheIeee1180Accuracy)
{
    Kernels k;
    double cosines[8][8];
    for (int u = 0; u < 8; ++u) {
        for (int x = 0; x < 8; ++x)
            cosines[u][x] =
                (u ? 0.5 : 0.5 / std::sqrt(2.0)) * std::cos((2 * x + 1) * u * std::acos(-1.0) / 16);
    }
    struct Range
    {
        int low, high, sign;
    } ranges[] = {{256, 255, 1}, {5, 5, 1}, {300, 300, 1}, {256, 255, -1}, {5, 5, -1}, {300, 300, -1}};
    const std::vector<uint8_t> zero(8 * 16, 0), full(8 * 16, 255);
    for (const Range& range : ranges) {
        Ieee1180Random random;
        double errorSum[64] = {}, squareSum[64] = {};
        int peak = 0;
        const int blocks = 10000;
        for (int n = 0; n < blocks; ++n) {
            double pixels[64], coefficients[64];
            for (double& p : pixels)
                p = range.sign * random.Next(range.low, range.high);
            // Forward transform, rounded and clipped to the coefficient range.
            Separable(cosines, pixels, coefficients, false);
            Block b;
            for (int i = 0; i < 64; ++i) {
                coefficients[i] = std::max(-2048.0, std::min(2047.0, std::round(coefficients[i])));
                b.Set(i, int16_t(coefficients[i]));
            }
            // Our residual, recovered from two predictions: 0 shows it from 0 up, 255 below 0.
            const auto up = Add(b, 64, zero.data(), k.table), down = Add(b, 64, full.data(), k.table);
            double exact[64];
            Separable(cosines, coefficients, exact, true);
            for (int i = 0; i < 64; ++i) {
                const double sum = exact[i];
                const int reference = int(std::max(-255.0, std::min(255.0, std::round(sum))));
                const int ours = up[i] > 0 ? up[i] : down[i] - 255;
                const int error = ours - reference;
                peak = std::max(peak, std::abs(error));
                errorSum[i] += error;
                squareSum[i] += error * error;
            }
        }
        double totalError = 0, totalSquare = 0, worstMeanError = 0, worstSquare = 0;
        for (int i = 0; i < 64; ++i) {
            worstMeanError = std::max(worstMeanError, std::abs(errorSum[i]) / blocks);
            worstSquare = std::max(worstSquare, squareSum[i] / blocks);
            totalError += errorSum[i];
            totalSquare += squareSum[i];
        }
        SCOPED_TRACE(testing::Message()
                     << "range -" << range.low << " ... " << range.high << " sign " << range.sign);
        EXPECT_LE(peak, 1);
        EXPECT_LE(worstSquare, 0.06);
        EXPECT_LE(totalSquare / (64.0 * blocks), 0.02);
        EXPECT_LE(worstMeanError, 0.015);
        EXPECT_LE(std::abs(totalError) / (64.0 * blocks), 0.0015);
    }
    // All-zero input gives all-zero output.
    EXPECT_EQ(Add(Block(), 64, Flat(77).data(), k.table), std::vector<uint8_t>(64, 77));
}

}  // namespace
