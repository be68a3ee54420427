// The H.263 deblocking filter: the edge arithmetic at both ends of the strength table, which
// edges a picture of coded and not-coded macroblocks filters and at whose quantiser, and the
// chroma strength under modified quantisation.
#include "media/vidora/codecs/mpeg4/M4vDeblock.h"

#include <gtest/gtest.h>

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

}  // namespace
