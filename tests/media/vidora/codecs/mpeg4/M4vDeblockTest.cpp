// The H.263 deblocking filter: the edge arithmetic at both ends of the strength table, which
// edges a picture of coded and not-coded macroblocks filters and at whose quantiser, and the
// chroma strength under modified quantisation; whole planes against the edge arithmetic applied
// sample by sample.
#include "media/vidora/codecs/mpeg4/M4vDeblock.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

TEST(M4vDeblock, EdgeArithmetic)
{
    struct Case
    {
        int strength;
        uint8_t in[4], out[4];
    } cases[] = {
        {1, {100, 100, 108, 108}, {100, 100, 108, 108}},   // d = 3 > 2S: nothing
        {12, {100, 100, 108, 108}, {101, 103, 105, 107}},  // d1 = 3, d2 = -2 limited to -1
        {7, {100, 100, 127, 127}, {102, 104, 123, 125}},   // S < |d| = 10 <= 2S: d1 = 2S - |d|
        {12, {100, 100, 127, 127}, {105, 110, 117, 122}},  // |d| <= S: d1 = d
        {10, {250, 255, 240, 230}, {248, 250, 245, 232}},  // a falling edge
        {12, {200, 250, 255, 100}, {196, 255, 246, 104}},  // B + d1 clipped at 255
    };
    for (const Case& c : cases) {
        uint8_t v[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
        M4vDeblockEdge(&v[0], &v[1], &v[2], &v[3], c.strength);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(v[i], c.out[i]) << "strength " << c.strength << " sample " << i;
    }
}

// A 2 x 2 macroblock picture, left half 100 and right half `right`: only the vertical edge between
// the columns can change.
std::vector<uint8_t> Halves(int size, uint8_t right)
{
    std::vector<uint8_t> plane(size_t(4 * size * size));
    for (int y = 0; y < 2 * size; ++y) {
        for (int x = 0; x < 2 * size; ++x)
            plane[size_t(y * 2 * size + x)] = x < size ? 100 : right;
    }
    return plane;
}

TEST(M4vDeblock, WhichEdgesAndAtWhichQuantiser)
{
    // Luma: the top right macroblock is not coded, so the edge takes the coded left one's
    // quantiser 31; the bottom two are both not coded and their edge stays.
    const int16_t quant[4] = {31, 1, 31, 31};
    const uint8_t modes[4] = {8, 16, 16, 16};
    auto luma = Halves(16, 108);
    M4vH263Deblock(luma.data(), 32, 32, quant, modes, 0, 0);
    const uint8_t filtered[4] = {101, 103, 105, 107}, kept[4] = {100, 100, 108, 108};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(luma[size_t(5 * 32 + 14 + i)], filtered[i]) << i;
        EXPECT_EQ(luma[size_t(20 * 32 + 14 + i)], kept[i]) << i;
    }
    // Chroma under modified quantisation: quantiser 31 filters with STRENGTH(15) = 7.
    const int16_t quant31[4] = {31, 31, 31, 31};
    const uint8_t coded[4] = {22, 22, 22, 22};
    auto chroma = Halves(8, 127);
    M4vH263Deblock(chroma.data(), 16, 16, quant31, coded, 1, 1);
    const uint8_t seven[4] = {102, 104, 123, 125};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(chroma[size_t(3 * 16 + 6 + i)], seven[i]) << i;
}

// The whole filter written out sample by sample over the edge arithmetic: the 8 x 8 block edges
// inside coded macroblocks and the edges between macroblocks, horizontal ones first.
void ReferenceDeblock(std::vector<uint8_t>& plane, int width, int height, const std::vector<int16_t>& quant,
                      const std::vector<uint8_t>& modes, bool chroma, bool modifiedQuant)
{
    static const uint8_t kStrength[32] = {0, 1, 1, 2, 2, 3, 3, 4,  4,  4,  5,  5,  6,  6,  7,  7,
                                          7, 8, 8, 8, 9, 9, 9, 10, 10, 10, 11, 11, 11, 12, 12, 12};
    const int size = chroma ? 8 : 16, columns = width / size, rows = height / size;
    auto strength = [&](int mb) {
        const int q = quant[size_t(mb)] & 31;
        return int(kStrength[chroma && modifiedQuant ? kM4vChromaQuantiser[q] : q]);
    };
    auto coded = [&](int mb) { return modes[size_t(mb)] != 16; };
    auto edge = [&](int x, int y, bool across, int s) {
        uint8_t* p = &plane[size_t(y * width + x)];
        const int step = across ? width : 1;
        M4vDeblockEdge(p - 2 * step, p - step, p, p + step, s);
    };
    for (int pass = 0; pass < 4; ++pass) {
        const bool across = pass < 2, inner = pass % 2 == 0;
        if (inner && chroma)
            continue;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                const int mb = r * columns + c;
                int s = 0;
                if (inner) {
                    s = coded(mb) ? strength(mb) : 0;
                } else if (across ? r > 0 : c > 0) {
                    const int before = across ? mb - columns : mb - 1;
                    s = coded(mb) ? strength(mb) : coded(before) ? strength(before) : 0;
                }
                for (int i = 0; s && i < size; ++i) {
                    if (across)
                        edge(size * c + i, size * r + (inner ? 8 : 0), true, s);
                    else
                        edge(size * c + (inner ? 8 : 0), size * r + i, false, s);
                }
            }
        }
    }
}

TEST(M4vDeblock, WholePlanesAgainstTheEdgeArithmetic)
{
    std::mt19937 random(5);
    for (int trial = 0; trial < 200; ++trial) {
        const bool chroma = trial % 2, modifiedQuant = trial % 4 >= 2;
        const int size = chroma ? 8 : 16, width = 4 * size, height = 3 * size;
        std::vector<uint8_t> plane(size_t(width * height));
        // Smooth areas with steps and noise, so that every branch of the correction is taken.
        const int level = int(random() % 256), step = int(random() % 64) - 32;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int v = level + ((x / 4 + y / 4) % 2 ? step : 0) + int(random() % 9) - 4;
                plane[size_t(y * width + x)] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
            }
        }
        std::vector<int16_t> quant(12);
        std::vector<uint8_t> modes(12);
        for (int mb = 0; mb < 12; ++mb) {
            quant[size_t(mb)] = int16_t(1 + random() % 31);
            modes[size_t(mb)] = random() % 3 ? 8 : 16;
        }
        std::vector<uint8_t> expected = plane;
        ReferenceDeblock(expected, width, height, quant, modes, chroma, modifiedQuant);
        M4vH263Deblock(plane.data(), width, height, quant.data(), modes.data(), chroma, modifiedQuant);
        ASSERT_EQ(plane, expected) << "trial " << trial;
    }
}

}  // namespace
