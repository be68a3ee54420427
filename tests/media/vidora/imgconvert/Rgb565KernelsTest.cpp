// The RGB565 enlarging kernels against test-side references. The dithered kernels share the
// weights of the 32-bit kernels of their ratios (checked on their own against the written-out
// weights), so their reference takes the components from those and applies the dither formula,
// the phase rules, the turn, the placement and the clearing as written. The undithered kernels
// are checked against their position tables computed per component with exact fractions.
#include "media/vidora/imgconvert/ImgKernels.h"
#include "tests/media/vidora/imgconvert/Rgb565Reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace imgref565;

TEST(Rgb565DitheredKernels, MatchTheGridsPhasesAndPlacement)
{
    for (const Dithered& d : kDithered) {
        // 11 blocks a row: rows long enough for several eight-pixel steps and a tail.
        for (const int bw : {2, 5, 11}) {
            for (const int bh : {2, 3}) {
                for (const int extra : {0, 1}) {
                    // Leftover columns and rows are not read; the 3x kernel takes even widths.
                    const int w = bw * d.n + (d.n > 1 ? extra : 0),
                              h = bh * d.n + (d.n > 1 ? d.n - 1 : 0) * extra;
                    for (const int pad : {0, 5}) {
                        const int pw = (d.turn == kNone ? bw : bh) * d.m,
                                  ph = (d.turn == kNone ? bh : bw) * d.m;
                        const int outW = pw + pad, outH = ph + 2 * pad + 1;
                        const auto src = RandomWords(w, h, w * 31 + h + pad, 0, true);
                        std::vector<uint16_t> out(size_t(outW) * outH, 0xA5A5);
                        d.kernel(src.data(), out.data(), w, h, outW, outH);
                        ASSERT_EQ(out, DitherReference(d, src, w, h, outW, outH, 0xA5A5))
                            << d.name << " " << w << "x" << h << " into " << outW << "x" << outH;
                    }
                }
            }
        }
    }
}

TEST(Rgb565DitheredKernels, FlatPicturesGiveTheQuantisedColourInEveryPhase)
{
    struct Flat
    {
        int value;
        uint16_t phase[4];
    };
    const Flat flats[] = {
        {0, {0, 0, 0, 0}},
        {255, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}},
        {128, {0x8410, 0x8410, 0x8410, 0x8410}},
        {4, {0x0821, 0x0020, 0x0020, 0x0821}},
        {200,
         {25 << 11 | 50 << 5 | 25, 25 << 11 | 50 << 5 | 25, 25 << 11 | 50 << 5 | 25,
          25 << 11 | 50 << 5 | 25}},
        {1, {1 << 11 | 1 << 5 | 1, 0, 0, 0}},
    };
    for (const Dithered& d : kDithered) {
        const int w = 4 * d.n, h = 3 * d.n, ew = 4 * d.m, eh = 3 * d.m;
        const int outW = (d.turn == kNone ? ew : eh) + 4, outH = (d.turn == kNone ? eh : ew) + 2;
        const Placement p = Place(ew, eh, d.turn, d.evenColumn, outW, outH);
        for (const Flat& f : flats) {
            const std::vector<uint32_t> src(size_t(w) * h, Spaced(f.value, f.value, f.value));
            std::vector<uint16_t> out(size_t(outW) * outH, 0xA5A5);
            d.kernel(src.data(), out.data(), w, h, outW, outH);
            for (int Y = 0; Y < eh; ++Y)
                for (int X = 0; X < ew; ++X)
                    ASSERT_EQ(out[p.At(outW, X, Y)], f.phase[PhaseOf(d, X, Y, 4, 3)])
                        << d.name << " value " << f.value << " at " << X << "," << Y;
            // Apart from the repeated edges of 5/2, the phases are the 2 x 2 pattern throughout.
            if (d.phases == kPlain && f.value == 4) {
                for (int Y = 0; Y < eh; ++Y)
                    for (int X = 0; X < ew; ++X)
                        ASSERT_EQ(out[p.At(outW, X, Y)], (X + Y) % 2 ? 0x0020 : 0x0821) << d.name;
            }
        }
    }
}

TEST(Rgb565DitheredKernels, KnownCases)
{
    // 9/8: a lone blue 64 at column 1, row 0 of 16 x 16 into 18 x 18 (the picture at 0, 0).
    std::vector<uint32_t> src(16 * 16, 0);
    src[1] = 64;
    std::vector<uint16_t> out(18 * 18, 0xFFFF);
    UpscaleRgb565Dither_9of8(src.data(), out.data(), 16, 16, 18, 18);
    EXPECT_EQ(out[1], 6);       // 48 at phase 1
    EXPECT_EQ(out[2], 2);       // 16 at phase 0
    EXPECT_EQ(out[18 + 1], 2);  // 16 at phase 3
    EXPECT_EQ(out[0], 0);

    // 16 x 8 turned anticlockwise into 20 x 20: 9 columns, 18 rows at column 5, row 1; the top
    // left from work column 15, row 0 (phase 1); clockwise from column 0, row 7 (phase 0).
    std::vector<uint32_t> marked(16 * 8, 0);
    marked[15] = Spaced(0, 0, 12);      // blue5 1 at phase 1
    marked[7 * 16] = Spaced(0, 0, 12);  // blue5 2 at phase 0
    for (const auto kernel : {UpscaleRgb565Dither_9of8Ccw, UpscaleRgb565Dither_9of8Cw}) {
        std::vector<uint16_t> o(20 * 20, 0x1234);
        kernel(marked.data(), o.data(), 16, 8, 20, 20);
        EXPECT_EQ(o[1 * 20 + 5], kernel == UpscaleRgb565Dither_9of8Ccw ? 1 : 2);
        EXPECT_EQ(o[1 * 20 + 4], 0x1234);
        EXPECT_EQ(o[0 * 20 + 5], 0x1234);
        EXPECT_NE(o[18 * 20 + 13], 0x1234);
        EXPECT_EQ(o[19 * 20 + 13], 0x1234);
        EXPECT_EQ(o[18 * 20 + 14], 0x1234);
    }

    // 4/3 of 6 x 6 into 10 x 10: 8 x 8 at row 1, column 0 (column 1 rounded down), phase 0 first.
    std::vector<uint32_t> one(6 * 6, Spaced(1, 1, 1));
    std::vector<uint16_t> o43(10 * 10, 0x1234);
    UpscaleRgb565Dither_4of3(one.data(), o43.data(), 6, 6, 10, 10);
    EXPECT_EQ(o43[10], 0x0821);
    EXPECT_EQ(o43[11], 0);
    EXPECT_EQ(o43[8], 0x1234);
    EXPECT_EQ(o43[0], 0x1234);
    EXPECT_EQ(o43[10 + 8], 0x1234);

    // 4/3: a lone blue 128 at column 1, row 0 of a block: 96 below (12 in every phase), a quarter
    // where both positions are mixed.
    std::vector<uint32_t> b(3 * 3, 0);
    b[1] = 128;
    std::vector<uint16_t> ob(4 * 4, 0);
    UpscaleRgb565Dither_4of3(b.data(), ob.data(), 3, 3, 4, 4);
    EXPECT_EQ(ob[1], 12);
    EXPECT_EQ(ob[4 + 1], 4);
    EXPECT_EQ(ob[0], 0);

    // 3/2 of 16 x 16 into 30 x 28: 24 x 24 at column 3, row 2, zeros around.
    const std::vector<uint32_t> white(16 * 16, Spaced(255, 255, 255));
    std::vector<uint16_t> o32(30 * 28, 0x1234);
    UpscaleRgb565Dither_3of2(white.data(), o32.data(), 16, 16, 30, 28);
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(o32[y * 30 + x], x >= 3 && x < 27 && y >= 2 && y < 26 ? 0xFFFF : 0) << x << "," << y;
}

TEST(Rgb565DitheredKernels, TwoTimesTruncatesAndRepeatsTheEdges)
{
    for (const auto& [w, h, outW, outH] :
         std::vector<std::array<int, 4>>{{8, 6, 20, 16}, {8, 6, 22, 16}, {12, 2, 24, 4}}) {
        const auto src = RandomWords(w, h, w + h, 0, true);
        std::vector<uint16_t> out(size_t(outW) * outH, 0xA5A5);
        UpscaleRgb565Dither_2of1(src.data(), out.data(), w, h, outW, outH);
        ASSERT_EQ(out, Dither2of1Reference(src, w, h, outW, outH)) << w << "x" << h << " into " << outW;
    }
    // The mean between two words truncates: blue 12 and 13 give 12, which is 1 at phase 1 (13
    // would be 2).
    std::vector<uint32_t> pair(8 * 2, 0);
    pair[0] = 12;
    pair[1] = 13;
    std::vector<uint16_t> out(16 * 4, 0);
    UpscaleRgb565Dither_2of1(pair.data(), out.data(), 8, 2, 16, 4);
    EXPECT_EQ(out[1] & 0x1F, 1);
}

TEST(Rgb565SpreadKernels, MatchThePositionTables)
{
    for (const Spread& s : Spreads()) {
        for (const int bw : {2, 5}) {
            for (const int bh : {2, 3}) {
                for (const int extra : {0, 2}) {
                    const int w = bw * s.d + (s.d > 2 ? extra : 0),
                              h = bh * s.d + (s.d > 1 ? s.d - 1 : 0) * (extra / 2);
                    for (const int pad : {0, 5}) {
                        const int pw = (s.turn == kNone ? bw : bh) * s.l,
                                  ph = (s.turn == kNone ? bh : bw) * s.l;
                        const int outW = pw + pad, outH = ph + 2 * pad + 1;
                        std::mt19937 random(w * 7 + h + pad);
                        std::vector<uint32_t> src(size_t(w) * h);
                        for (auto& v : src)
                            v = SpreadOf(random() & 31, random() & 63, random() & 31);
                        std::vector<uint16_t> out(size_t(outW) * outH, 0xA5A5);
                        s.kernel(src.data(), out.data(), w, h, outW, outH);
                        ASSERT_EQ(out, SpreadReference(s, src, w, h, outW, outH, 0xA5A5))
                            << s.name << " " << w << "x" << h << " into " << outW << "x" << outH;
                    }
                }
            }
        }
    }
}

TEST(Rgb565SpreadKernels, KnownCases)
{
    // Green ramps: 9/8 reads 0, 7, 14, 20, 28, 36, 42, 49, 56 in rows 0, 4, 8 and 0, 6, ..., 50,
    // 56 in the others; 4/3 0, 9, 15, 24 and 0, 6, 18, 24; 7/4 (ramp continued into the next block).
    struct Ramp
    {
        ImgPlaneKernel kernel;
        int d, l;
        std::vector<int> ramp;
        std::vector<std::pair<std::vector<int>, std::vector<int>>> rows;  // output rows, values
    };
    const Ramp ramps[] = {
        {UpscaleRgb565_9of8,
         8,
         9,
         {0, 8, 16, 24, 32, 40, 48, 56},
         {{{0, 4, 8}, {0, 7, 14, 20, 28, 36, 42, 49, 56}},
          {{1, 2, 3, 5, 6, 7}, {0, 6, 14, 20, 28, 36, 42, 50, 56}}}},
        {UpscaleRgb565_4of3, 3, 4, {0, 12, 24}, {{{0, 3}, {0, 9, 15, 24}}, {{1, 2}, {0, 6, 18, 24}}}},
        {UpscaleRgb565_7of4,
         4,
         7,
         {0, 8, 16, 24, 32, 40, 48, 56},
         {{{0}, {0, 4, 9, 14, 18, 23, 28}},
          {{1, 3, 4, 6}, {0, 4, 10, 14, 18, 22, 28}},
          {{2, 5}, {0, 4, 10, 12, 20, 22, 28}}}},
    };
    for (const Ramp& r : ramps) {
        const int w = 2 * r.d, h = 2 * r.d;
        std::vector<uint32_t> src(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                src[size_t(y) * w + x] = SpreadOf(0, r.ramp[x % r.ramp.size()], 0);
        const int outW = 2 * r.l, outH = 2 * r.l;
        std::vector<uint16_t> out(size_t(outW) * outH, 0);
        r.kernel(src.data(), out.data(), w, h, outW, outH);
        for (const auto& [rows, values] : r.rows)
            for (const int row : rows)
                for (size_t x = 0; x < values.size(); ++x)
                    EXPECT_EQ(out[size_t(row) * outW + x] >> 5 & 63, values[x])
                        << r.l << " row " << row << " col " << x;
    }

    // 3x: a lone green 32 at (1, 1) into the exact size: 32 at (3, 3), 24 beside, 8 diagonally.
    std::vector<uint32_t> lone(4 * 4, 0);
    lone[5] = SpreadOf(0, 32, 0);
    std::vector<uint16_t> o(12 * 12, 0xFFFF);
    UpscaleRgb565_3of1(lone.data(), o.data(), 4, 4, 12, 12);
    EXPECT_EQ(o[3 * 12 + 3] >> 5, 32);
    EXPECT_EQ(o[3 * 12 + 4] >> 5, 24);
    EXPECT_EQ(o[4 * 12 + 4] >> 5, 8);
    // 9/8: a lone green 32 at block position (1, 1) gives 9/16 of it at (1, 1).
    std::vector<uint32_t> block(8 * 8, 0);
    block[9] = SpreadOf(0, 32, 0);
    std::vector<uint16_t> o98(9 * 9, 0);
    UpscaleRgb565_9of8(block.data(), o98.data(), 8, 8, 9, 9);
    EXPECT_EQ(o98[9 + 1] >> 5, 18);
}

TEST(Rgb565SpreadKernels, TwoTimesRoundsTheMeansUpAndRepeatsTheEdges)
{
    auto mean = [](uint16_t a, uint16_t b) {
        const int shifts[3] = {11, 5, 0}, masks[3] = {31, 63, 31};
        int r = 0;
        for (int k = 0; k < 3; ++k)
            r |= (((a >> shifts[k] & masks[k]) + (b >> shifts[k] & masks[k]) + 1) / 2) << shifts[k];
        return uint16_t(r);
    };
    for (const auto& [w, h, outW, outH] : std::vector<std::array<int, 4>>{{8, 6, 20, 16}, {8, 6, 22, 16}}) {
        std::mt19937 random(w * h + outW);
        std::vector<uint16_t> src(size_t(w) * h);
        for (auto& v : src)
            v = uint16_t(random());
        std::vector<uint16_t> out(size_t(outW) * outH, 0xA5A5), expected(size_t(outW) * outH, 0);
        UpscaleRgb565_2of1(src.data(), out.data(), w, h, outW, outH);
        const int x0 = 2, y0 = 2;  // 22 wide: the centred column 3 rounded down
        for (int i = 0; i < h; ++i) {
            for (int j = 0; j < w; ++j) {
                const int i1 = std::min(i + 1, h - 1), j1 = std::min(j + 1, w - 1);
                const uint16_t s = src[i * w + j], right = src[i * w + j1];
                const uint16_t v = mean(s, src[i1 * w + j]), vNext = mean(right, src[i1 * w + j1]);
                expected[(y0 + 2 * i) * outW + x0 + 2 * j] = s;
                expected[(y0 + 2 * i) * outW + x0 + 2 * j + 1] = mean(s, right);
                expected[(y0 + 2 * i + 1) * outW + x0 + 2 * j] = v;
                expected[(y0 + 2 * i + 1) * outW + x0 + 2 * j + 1] = mean(v, vNext);
            }
        }
        ASSERT_EQ(out, expected) << outW;
    }
    // (31, 63, 31) and (2, 2, 2) diagonally: (9, 17, 9).
    const uint16_t bright = 0xFFFF, dim = 2 << 11 | 2 << 5 | 2;
    std::vector<uint16_t> src(8 * 2, 0);
    src[0] = bright;
    src[8 + 1] = dim;
    std::vector<uint16_t> out(16 * 4, 0);
    UpscaleRgb565_2of1(src.data(), out.data(), 8, 2, 16, 4);
    EXPECT_EQ(out[16 + 1], 9 << 11 | 17 << 5 | 9);
}

TEST(Rgb565Kernels, RefuseSourcesBelowTheirRange)
{
    struct Case
    {
        ImgPlaneKernel kernel;
        int w, h;
        bool fits;
    };
    const Case cases[] = {
        {UpscaleRgb565Dither_2of1, 8, 2, true},  {UpscaleRgb565Dither_2of1, 6, 2, false},
        {UpscaleRgb565_2of1, 8, 1, false},       {UpscaleRgb565Dither_3of2, 4, 4, true},
        {UpscaleRgb565Dither_3of2, 2, 4, false}, {UpscaleRgb565_3of2, 5, 4, false},
        {UpscaleRgb565_5of2, 6, 4, true},        {UpscaleRgb565_5of2, 7, 4, false},
        {UpscaleRgb565_3of1, 3, 2, false},       {UpscaleRgb565_3of1, 2, 2, true},
        {UpscaleRgb32_3of1, 2, 2, false},        {UpscaleRgb32_3of1, 4, 2, true},
        {UpscaleRgb565Dither_3of1, 5, 2, false}, {UpscaleRgb565Dither_9of8Ccw, 7, 8, false},
        {UpscaleRgb565_9of4, 4, 8, false},       {UpscaleRgb565_9of4, 8, 8, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpscaleFits(c.kernel, c.w, c.h, 64, 64), c.fits) << c.w << "x" << c.h;
    // A turned kernel fits by its turned picture: 16 x 8 at 9/8 is 9 wide and 18 high.
    EXPECT_TRUE(UpscaleFits(UpscaleRgb565_9of8Cw, 16, 8, 9, 18));
    EXPECT_FALSE(UpscaleFits(UpscaleRgb565_9of8Cw, 16, 8, 18, 9));
}

}  // namespace
