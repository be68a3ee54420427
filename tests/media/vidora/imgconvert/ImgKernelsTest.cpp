// The converter's kernels against plain test-side versions of their arithmetic: the colour
// formula over every (Y, U, V) for both luma factors, the saturation table, the crop and centring
// placements, the rotations against a byte-wise turn, and the shrinking and enlarging kernels
// against direct per-pixel references on random pictures, the edge rules of the last blocks
// included.
#include "media/vidora/imgconvert/ImgKernels.h"
#include "media/vidora/imgconvert/UpscaleTables.h"
#include "tests/media/vidora/imgconvert/ColourFormula.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The standard fixes the sequence mt19937 gives for a seed, so the same n and seed give the same
// bytes everywhere and a failing picture can be rebuilt from the sizes in its message.
std::vector<uint8_t> Random(size_t n, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v)
        b = static_cast<uint8_t>(random());
    return v;
}

TEST(ColourKernels, EveryYuvValueGivesTheFormulasColour)
{
    // One picture per U value: 256 x 512, V constant along each row pair, the 256 Y values along
    // each row, so that every (Y, V) meets that U.
    constexpr int kW = 256, kH = 512;
    std::vector<uint8_t> y(kW * kH), u(kW / 2 * kH / 2), v(u.size());
    for (int r = 0; r < kH; ++r)
        for (int c = 0; c < kW; ++c)
            y[r * kW + c] = static_cast<uint8_t>(c);
    // The chroma planes have 256 rows of 128 samples. Row r holds V = r and serves luma rows 2r
    // and 2r + 1, which is why the picture must be 512 rows tall to reach V = 255.
    for (int r = 0; r < kH / 2; ++r)
        for (int c = 0; c < kW / 2; ++c)
            v[r * kW / 2 + c] = static_cast<uint8_t>(r);
    std::vector<uint32_t> rgb(kW * kH), spaced(kW * kH), rgb298(kW * kH), spaced298(kW * kH);
    std::vector<uint16_t> rgb565(kW * kH);
    std::vector<uint32_t> spread(kW * kH), spread298(kW * kH);
    // Only U changes between passes; the Y and V planes are filled once. The 256 passes over 256 x
    // 512 pixels meet each of the 2^24 combinations twice, once in each row of a chroma pair.
    for (int cu = 0; cu < 256; ++cu) {
        std::fill(u.begin(), u.end(), static_cast<uint8_t>(cu));
        Yuv420ToRgb32(rgb.data(), y.data(), u.data(), v.data(), kW, kH, 0, 0);
        Yuv420ToSpacedRgb(spaced.data(), y.data(), u.data(), v.data(), kW, kH, 0, 0);
        Yuv420ToRgb565(rgb565.data(), y.data(), u.data(), v.data(), kW, kH, 0, 0);
        // Offsets 0, 0 crop nothing, so the picture is the same as above. The Crop kernels are
        // called because they use luma factor 298, where the plain ones use 296.
        Yuv420ToRgb32Crop(rgb298.data(), y.data(), u.data(), v.data(), kW, kH, 0, 0);
        Yuv420ToSpacedRgbCrop(spaced298.data(), y.data(), u.data(), v.data(), kW, kH, 0, 0);
        Yuv420ToSpreadRgb565(spread.data(), y.data(), u.data(), v.data(), kW, kH, 0, 0);
        Yuv420ToSpreadRgb565Crop(spread298.data(), y.data(), u.data(), v.data(), kW, kH, 0, 0);
        for (int r = 0; r < kH; r += 2) {
            const int cv = r / 2;
            for (int cy = 0; cy < 256; ++cy) {
                // The two rows that share a chroma row are both checked, since a kernel may handle
                // them separately. ASSERT ends the test at the first wrong pixel; a wrong formula
                // would otherwise print millions of messages.
                for (const int at : {r * kW + cy, (r + 1) * kW + cy}) {
                    ASSERT_EQ(rgb[at], imgref::Rgb32Of(296, cy, cu, cv)) << cy << " " << cu << " " << cv;
                    ASSERT_EQ(spaced[at], imgref::SpacedOf(296, cy, cu, cv)) << cy << " " << cu << " " << cv;
                    ASSERT_EQ(rgb565[at], imgref::Rgb565Of(cy, cu, cv)) << cy << " " << cu << " " << cv;
                    ASSERT_EQ(rgb298[at], imgref::Rgb32Of(298, cy, cu, cv)) << cy << " " << cu << " " << cv;
                    ASSERT_EQ(spaced298[at], imgref::SpacedOf(298, cy, cu, cv))
                        << cy << " " << cu << " " << cv;
                    ASSERT_EQ(spread[at], imgref::SpreadOf(296, cy, cu, cv)) << cy << " " << cu << " " << cv;
                    ASSERT_EQ(spread298[at], imgref::SpreadOf(298, cy, cu, cv))
                        << cy << " " << cu << " " << cv;
                }
            }
        }
    }
}

TEST(ColourKernels, KnownColoursAndTheSaturationTable)
{
    struct Known
    {
        int y, u, v;
        uint32_t rgb296, rgb298;
        uint16_t rgb565;
    };
    const Known known[] = {
        {16, 128, 128, 0x000000, 0x000000, 0x0000},  {235, 128, 128, 0xFDFDFD, 0xFFFFFF, 0xFFFF},
        {128, 128, 128, 0x818281, 0x828382, 0x8410}, {81, 90, 240, 0xFE0000, 0xFE0000, 0xF800},
        {145, 54, 34, 0x00FE00, 0x00FF01, 0x07E0},   {41, 240, 110, 0x0000FF, 0x0100FF, 0x001F},
        {255, 255, 255, 0xFF7CFF, 0xFF7EFF, 0xFBFF}, {0, 0, 0, 0x008800, 0x008800, 0x0440},
    };
    // A 2 x 2 picture is the smallest that one U and one V sample cover. All four luma values are
    // equal, so looking at the last pixel is enough to see the colour.
    for (const Known& k : known) {
        const uint8_t y[4] = {uint8_t(k.y), uint8_t(k.y), uint8_t(k.y), uint8_t(k.y)};
        const uint8_t u = uint8_t(k.u), v = uint8_t(k.v);
        uint32_t a[4], b[4], s[4];
        uint16_t c[4];
        Yuv420ToRgb32(a, y, &u, &v, 2, 2, 0, 0);
        // The last two arguments are the output size here. At 2 x 2 there is no margin to centre
        // in, so the call differs from the one before only in its luma factor, 298.
        Yuv420ToRgb32Pad(b, y, &u, &v, 2, 2, 2, 2);
        Yuv420ToSpacedRgb(s, y, &u, &v, 2, 2, 0, 0);
        Yuv420ToRgb565(c, y, &u, &v, 2, 2, 0, 0);
        EXPECT_EQ(a[3], k.rgb296) << k.y << " " << k.u << " " << k.v;
        EXPECT_EQ(b[3], k.rgb298) << k.y << " " << k.u << " " << k.v;
        // The same three bytes moved to bits 20, 10 and 0: 0x818281 becomes 0x81 << 20 | 0x82 <<
        // 10 | 0x81 = 0x08120881.
        EXPECT_EQ(s[3], (k.rgb296 >> 16) << 20 | ((k.rgb296 >> 8) & 0xFF) << 10 | (k.rgb296 & 0xFF));
        if (k.y >= 16 && k.y <= 235)
            EXPECT_EQ(c[3], k.rgb565) << k.y << " " << k.u << " " << k.v;
    }
    // The three ramps and their margins.
    for (int i = -48; i < 80; ++i)
        ASSERT_EQ(ColourClipTable[kClip5 + i], std::clamp(i, 0, 31)) << i;
    // Each kClip constant is the index of value 0 in its ramp, so negative i reads the margin in
    // front. The loops cover 48 entries on both sides of 0..31, 96 around 0..63 and 192 around
    // 0..255. A sum further out than that is not covered by the lookup checked here.
    for (int i = -96; i < 160; ++i)
        ASSERT_EQ(ColourClipTable[kClip6 + i], std::clamp(i, 0, 63)) << i;
    for (int i = -192; i < 448; ++i)
        ASSERT_EQ(ColourClipTable[kClip8 + i], std::clamp(i, 0, 255)) << i;
}

TEST(ColourKernels, CropAndCentringPlaceTheirWindows)
{
    const int w = 16, h = 12;
    const auto y = Random(w * h, 1), u = Random(w * h / 4, 2), v = Random(w * h / 4, 3);
    auto colour = [&](int x, int yy) {
        // One chroma sample covers 2 x 2 luma pixels: (5, 3) in this 16-wide picture uses sample 1
        // * 8 + 2 = 10. The factor is 298 because all kernels in this test are Crop or Pad
        // variants.
        const int c = (yy / 2) * (w / 2) + x / 2;
        return imgref::Rgb32Of(298, y[yy * w + x], u[c], v[c]);
    };
    constexpr uint32_t kUntouched = 0xDEADBEEF;
    // Crop 4, 2: exactly the 8 x 8 window.
    std::vector<uint32_t> out(8 * 8 + 4, kUntouched);
    // The offsets are taken off both sides: 16 - 2 * 4 = 8 columns and 12 - 2 * 2 = 8 rows. Rows
    // are packed at the window's width, not the source's.
    Yuv420ToRgb32Crop(out.data(), y.data(), u.data(), v.data(), w, h, 4, 2);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            ASSERT_EQ(out[r * 8 + c], colour(4 + c, 2 + r)) << c << "," << r;
    EXPECT_EQ(out[64], kUntouched);

    struct Placement
    {
        ImgColourKernel kernel;
        int outW, outH;
        // Pad starts at half the surplus rounded down: (22 - 16) / 2 = 3 and (19 - 12) / 2 = 3,
        // which leaves four rows below. In the CropPad rows an odd half goes up to the next even
        // number, for the crop and for the margin: (12 - 6) / 2 = 3 becomes 4, and (18 - 16) / 2 =
        // 1 becomes 2.
        int sx, sy, ox, oy, cw, ch;  // source start, output start, count per direction
    };
    const Placement placements[] = {
        {Yuv420ToRgb32Pad, 22, 19, 0, 0, 3, 3, 16, 12},
        {Yuv420ToRgb32CropPad, 22, 6, 0, 4, 4, 0, 16, 6},
        {Yuv420ToRgb32CropPad, 10, 18, 4, 0, 0, 4, 10, 12},
        {Yuv420ToRgb32CropPad, 18, 12, 0, 0, 2, 0, 16, 12},
    };
    for (const Placement& p : placements) {
        std::vector<uint32_t> o(size_t(p.outW) * p.outH, kUntouched);
        // These kernels take the output size where the Crop kernels take offsets, and work out the
        // window themselves. They leave the margin as it was, so the marker must survive there.
        p.kernel(o.data(), y.data(), u.data(), v.data(), w, h, p.outW, p.outH);
        int written = 0;
        for (int r = 0; r < p.outH; ++r) {
            for (int c = 0; c < p.outW; ++c) {
                const bool inside = c >= p.ox && c < p.ox + p.cw && r >= p.oy && r < p.oy + p.ch;
                const uint32_t want = inside ? colour(p.sx + c - p.ox, p.sy + r - p.oy) : kUntouched;
                ASSERT_EQ(o[r * p.outW + c], want) << p.outW << "x" << p.outH << " at " << c << "," << r;
                written += inside;
            }
        }
        // written counts the pixels the table expects, not what the kernel wrote. It catches a
        // table row whose window sticks out of the output and would otherwise be compared only in
        // part.
        EXPECT_EQ(written, p.cw * p.ch);
    }
}

// Byte-wise turns: (x, y) to (y, W-1-x) anticlockwise, to (H-1-y, x) clockwise.
template <typename Pixel>
Pixel Turned(const std::vector<Pixel>& src, int w, int h, bool ccw, int column, int row)
{
    // The destination is h wide and w tall.
    const int x = ccw ? w - 1 - row : row;
    // This goes backwards, from a place in the turned picture to its source pixel. In a 4 x 3
    // source, destination (0, 0) comes from (3, 0) anticlockwise and from (0, 2) clockwise, the
    // values 3 and 20 in the test below.
    const int y = ccw ? column : h - 1 - column;
    return src[y * w + x];
}

TEST(RotateKernels, PlanesTurnAsByteByByte)
{
    const uint8_t four[12] = {0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23};  // 4 x 3, value = 10 y + x
    uint8_t out[12];
    RotatePlaneCcw(four, out, 4, 3, 0, 0);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 3), (std::vector<uint8_t>{3, 13, 23}));
    RotatePlaneCw(four, out, 4, 3, 0, 0);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 3), (std::vector<uint8_t>{20, 10, 0}));

    // The sizes include 1, odd numbers and heights that are no multiple of 4 or 8, so that a
    // kernel working in blocks also has to get its leftover rows and columns right.
    for (const int h : {1, 2, 4, 6, 10, 12, 14, 20, 27}) {
        for (const int w : {1, 2, 8, 13, 176}) {
            const auto src = Random(size_t(w) * h, w * 100 + h);
            for (const bool ccw : {true, false}) {
                std::vector<uint8_t> dst(src.size() + 8, 0xA5);
                (ccw ? RotatePlaneCcw : RotatePlaneCw)(src.data(), dst.data(), w, h, 0, 0);
                for (int r = 0; r < w; ++r)
                    for (int c = 0; c < h; ++c)
                        ASSERT_EQ(dst[r * h + c], Turned(src, w, h, ccw, c, r))
                            << w << "x" << h << " " << ccw;
                EXPECT_EQ(dst[src.size()], 0xA5);
            }
        }
    }
}

TEST(RotateKernels, Rgb565PicturesTurnIntoTheMiddleOfTheOutput)
{
    struct Case
    {
        // x0 is (outW - h) / 2 rounded down to an even number, y0 is plain (outH - w) / 2. For 22
        // x 10 into 16 x 22, (16 - 10) / 2 = 3 gives x0 = 2; for 20 x 14 into 18 x 22, y0 stays 1.
        int w, h, outW, outH, x0, y0;
    };
    const Case cases[] = {
        {20, 14, 18, 22, 2, 1}, {22, 10, 16, 22, 2, 0}, {12, 8, 10, 12, 0, 0}, {6, 2, 4, 8, 0, 1}};
    for (const Case& k : cases) {
        std::vector<uint16_t> src(size_t(k.w) * k.h);
        std::mt19937 random(k.w);
        for (auto& p : src)
            p = static_cast<uint16_t>(random());
        for (const bool ccw : {true, false}) {
            std::vector<uint16_t> out(size_t(k.outW) * k.outH, 0xBEEF);
            (ccw ? RotateRgb565Ccw : RotateRgb565Cw)(src.data(), out.data(), k.w, k.h, k.outW, k.outH);
            for (int r = 0; r < k.outH; ++r) {
                for (int c = 0; c < k.outW; ++c) {
                    // The turned picture is k.h wide and k.w tall, hence the swapped sizes in the
                    // test. Outside it the marker has to remain: these kernels do not clear the
                    // margin.
                    const bool inside = c >= k.x0 && c < k.x0 + k.h && r >= k.y0 && r < k.y0 + k.w;
                    const uint16_t want = inside ? Turned(src, k.w, k.h, ccw, c - k.x0, r - k.y0) : 0xBEEF;
                    ASSERT_EQ(out[r * k.outW + c], want)
                        << k.w << "x" << k.h << " " << ccw << " " << c << "," << r;
                }
            }
        }
    }
}

// Shrinking written out per result pixel: the window, its whole groups, the weights.
std::vector<uint8_t> ShrinkReference(const std::vector<uint8_t>& src, int w, int h, int cropX, int cropY,
                                     bool luma, bool threeQuarters, int turn, int* rw, int* rh)
{
    // A chroma group is half a luma group, so all planes are cut to the same part of the picture.
    // At 3/4, 102 luma columns hold 12 groups of 8 and give 72; the 51 chroma columns hold 12
    // groups of 4 and give 36, exactly half.
    const int group = (threeQuarters ? 8 : 4) / (luma ? 1 : 2);
    const int ww = (w - 2 * cropX) / group * group, wh = (h - 2 * cropY) / group * group;
    *rw = threeQuarters ? ww / 4 * 3 : ww / 2;
    *rh = threeQuarters ? wh / 4 * 3 : wh / 2;
    // The crop moves the start of the window, while pixels beyond the last whole group are dropped
    // at the right and bottom. The result is therefore not centred when there is a remainder.
    auto s = [&](int x, int y) { return int(src[(cropY + y) * w + cropX + x]); };
    std::vector<uint8_t> result(size_t(*rw) * *rh);
    // Four source pixels become three: the outer results lean 3 to 1 on the outer pixels, and the
    // middle one is the mean of the two inner pixels. The divisors are the sums of these rows.
    const int weights[3][4] = {{3, 1, 0, 0}, {0, 1, 1, 0}, {0, 0, 1, 3}};
    const int divisors[3] = {4, 2, 4};
    for (int y = 0; y < *rh; ++y) {
        for (int x = 0; x < *rw; ++x) {
            int value;
            if (!threeQuarters) {
                value =
                    (s(2 * x, 2 * y) + s(2 * x + 1, 2 * y) + s(2 * x, 2 * y + 1) + s(2 * x + 1, 2 * y + 1)) /
                    4;
            } else {
                // px and py are the place within a group of three results, bx and by the start of
                // its four source pixels. For x = 4, px = 1 and bx = 4, so source columns 5 and 6
                // are averaged.
                const int px = x % 3, py = y % 3, bx = x / 3 * 4, by = y / 3 * 4;
                int sum = 0;
                for (int j = 0; j < 4; ++j)
                    for (int i = 0; i < 4; ++i)
                        sum += weights[px][i] * weights[py][j] * s(bx + i, by + j);
                // The two-dimensional sum is divided once, rounding down. Dividing after each
                // direction would lose fractions twice and give different bytes.
                value = sum / (divisors[px] * divisors[py]);
            }
            result[size_t(y) * *rw + x] = static_cast<uint8_t>(value);
        }
    }
    // Turning comes after shrinking, so groups and remainders are those of the unturned picture.
    // rw and rh keep the unturned sizes; the turned vector has rows of rh pixels.
    if (turn == 0)
        return result;
    std::vector<uint8_t> turned(result.size());
    for (int r = 0; r < *rw; ++r)
        for (int c = 0; c < *rh; ++c)
            turned[r * *rh + c] = Turned(result, *rw, *rh, turn < 0, c, r);
    return turned;
}

TEST(ShrinkKernels, MatchTheDirectReferenceWithCropsAndTurns)
{
    // Indexed by ratio and by turn + 1: turn -1 is anticlockwise, 0 none, 1 clockwise, matching
    // the sign that ShrinkReference tests.
    const ImgPlaneKernel kernels[2][3] = {{HalvePlaneCcw, HalvePlane, HalvePlaneCw},
                                          {ShrinkPlane3of4Ccw, ShrinkPlane3of4, ShrinkPlane3of4Cw}};
    struct Case
    {
        int w, h, cropX, cropY;
        bool luma;
    };
    const Case cases[] = {{352, 288, 0, 0, true}, {176, 144, 0, 0, false}, {100, 100, 2, 0, true},
                          {50, 50, 1, 0, false},  {102, 40, 0, 4, true},   {51, 21, 0, 2, false},
                          {8, 8, 0, 0, true},     {4, 4, 0, 0, false},     {30, 26, 2, 2, true}};
    for (int ratio = 0; ratio < 2; ++ratio) {
        for (const Case& c : cases) {
            const auto src = Random(size_t(c.w) * c.h, c.w * 7 + c.h);
            for (int turn = -1; turn <= 1; ++turn) {
                int rw = 0, rh = 0;
                const auto want =
                    ShrinkReference(src, c.w, c.h, c.cropX, c.cropY, c.luma, ratio == 1, turn, &rw, &rh);
                std::vector<uint8_t> out(want.size() + 8, 0xA5);
                // The last argument carries two things: the vertical crop, and 0x10000 added to
                // mark a luma plane. The mark decides the group size. Halving 102 columns gives 50
                // as luma (25 groups of 4) but 51 as chroma.
                kernels[ratio][turn + 1](src.data(), out.data(), c.w, c.h, c.cropX,
                                         c.cropY + (c.luma ? 0x10000 : 0));
                EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + want.size()), want)
                    << ratio << " " << c.w << "x" << c.h << " turn " << turn;
                EXPECT_EQ(out[want.size()], 0xA5);
            }
        }
    }
    // Sizes from the examples: 100 x 100 luma with crop x 2 halves to 48 x 50, 102 columns at 3/4
    // give 72.
    int rw = 0, rh = 0;
    // This checks the reference itself, not a kernel. Width and height are folded into one number,
    // so 48050 means 48 x 50.
    ShrinkReference(Random(100 * 100, 1), 100, 100, 2, 0, true, false, 0, &rw, &rh);
    EXPECT_EQ(rw * 1000 + rh, 48050);
    ShrinkReference(Random(102 * 8, 1), 102, 8, 0, 0, true, true, 0, &rw, &rh);
    EXPECT_EQ(rw, 72);
    // A block whose only non-zero pixel is s11 = 16.
    std::vector<uint8_t> block(8 * 8, 0), out(36, 0xFF);
    block[1 * 8 + 1] = 16;
    ShrinkPlane3of4(block.data(), out.data(), 8, 8, 0, 0x10000);
    // The output is 6 wide, so indices 0, 1, 6 and 7 are (0, 0), (1, 0), (0, 1) and (1, 1). With
    // s11 = 16 they get 16 / 16 = 1, 16 / 8 = 2, 16 / 8 = 2 and 16 / 4 = 4.
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(out[6], 2);
    EXPECT_EQ(out[7], 4);
    // The other five results of the first 3 x 3 group do not touch s11. The bytes are added as
    // int, so the sum cannot wrap to 0, and the 0xFF fill shows a place that was never written.
    EXPECT_EQ(out[2] + out[8] + out[12] + out[13] + out[14], 0);
}

// The enlarging kernels as the weights are written out: one-dimensional phases ("w·pK" terms, pN
// the next block) with the rule for their products, or the two-dimensional cells of the 7/4 and
// 9/4 kernels ("3b1" = weight 3 on column b, row 1; e and 4 the next block), read per output pixel.
struct Spec
{
    // In each direction n source pixels become m output pixels. Exactly one of phases and rows is
    // filled; Cell takes the two-dimensional form whenever rows is not empty.
    ImgPlaneKernel kernel;
    int n, m;
    std::vector<std::string> phases;  // one-dimensional kernels
    bool mixedIsFlat;
    std::vector<std::string> rows;  // two-dimensional kernels: cells separated by '|'
};

struct Term
{
    // Offsets count from the block's first pixel and may equal n, which is the first pixel of the
    // next block.
    int dx, dy, w;
};

// Only the first and last byte of a term are read, so the several bytes of the dot between them do
// no harm. Weights and indices must stay single digits. The index goes into dx for both
// directions; Cell moves it to dy for rows.
std::vector<Term> Terms1d(const std::string& phase)
{
    std::vector<Term> terms;
    std::istringstream in(phase);
    std::string term;
    while (in >> term) {
        if (term == "+")
            continue;
        terms.push_back({term.back() - '0', 0, term[0] - '0'});  // "3·p1": weight, source index
    }
    return terms;
}

// j is the output row within the block and i the output column. The result is the list of source
// pixels that blend into that output pixel, with weights that add up to 4.
std::vector<Term> Cell(const Spec& s, int j, int i)
{
    std::vector<Term> terms;
    if (!s.rows.empty()) {
        std::vector<std::string> cells;
        std::istringstream row(s.rows[j]);
        std::string cell;
        while (std::getline(row, cell, '|'))
            cells.push_back(cell);
        std::istringstream in(cells[i]);
        std::string t;
        while (in >> t)
            terms.push_back({t[1] - 'a', t[2] - '0', t[0] - '0'});
        return terms;
    }
    const auto cols = Terms1d(s.phases[i]), rows = Terms1d(s.phases[j]);
    for (const Term& r : rows) {
        for (const Term& c : cols) {
            int w;
            if (s.mixedIsFlat && cols.size() == 2 && rows.size() == 2) {
                w = 1;
            } else {
                // c.w x r.w / 4 to the nearest whole, halves to even.
                const double exact = c.w * r.w / 4.0;
                // Halves to even keeps the total at 4. Phases 2+2 and 1+3 give the products 0.5,
                // 1.5, 0.5, 1.5, which round to 0, 2, 0, 2; rounding halves up would give 1, 2, 1,
                // 2, a total of 6. Phases 1+3 both ways give 0.25, 0.75, 0.75, 2.25, so 0, 1, 1,
                // 2. std::nearbyint does this in the default rounding mode, std::round would not.
                w = static_cast<int>(std::nearbyint(exact));
            }
            if (w)
                terms.push_back({c.dx, r.dx, w});
        }
    }
    return terms;
}

// A phase counts as reaching as soon as one of its cells reads the next block. The edge rule then
// applies to that whole output column or row of the last block, including cells that stay inside.
bool Reaches(const Spec& s, int phase, bool across)
{
    for (int k = 0; k < s.m; ++k)
        for (const Term& t : across ? Cell(s, k, phase) : Cell(s, phase, k))
            if ((across ? t.dx : t.dy) == s.n)
                return true;
    return false;
}

std::vector<uint32_t> EnlargeReference(const Spec& s, const std::vector<uint32_t>& src, int w, int h,
                                       int outW, int outH)
{
    // The zero fill is part of what is expected: unlike the colour and rotation kernels, the
    // enlarging ones must clear the area around the picture.
    std::vector<uint32_t> out(size_t(outW) * outH, 0);
    const int bw = w / s.n, bh = h / s.n;
    std::vector<std::vector<Term>> cells(s.m * s.m);
    std::vector<bool> reachesX(s.m), reachesY(s.m);
    for (int k = 0; k < s.m; ++k) {
        reachesX[k] = Reaches(s, k, true);
        reachesY[k] = Reaches(s, k, false);
        for (int i = 0; i < s.m; ++i)
            cells[k * s.m + i] = Cell(s, k, i);
    }
    // Only whole blocks count. 16 x 16 at 9/8 is two blocks of 9 each way, so 18 x 18 in a 24 x 23
    // output starts at column 3 and row 2.
    const int x0 = (outW - bw * s.m) / 2, y0 = (outH - bh * s.m) / 2;
    for (int oy = 0; oy < bh * s.m; ++oy) {
        for (int ox = 0; ox < bw * s.m; ++ox) {
            const int by = oy / s.m, j = oy % s.m, bx = ox / s.m, i = ox % s.m;
            const bool lastColumn = bx == bw - 1 && reachesX[i];
            const bool lastRow = by == bh - 1 && reachesY[j];
            std::vector<Term> terms;
            // Beyond the last block there is nothing to blend with. A corner that reaches out both
            // ways repeats the block's last pixel at full weight.
            if (lastColumn && lastRow) {
                terms = {{s.n - 1, s.n - 1, 4}};
            } else if (lastColumn) {
                // The blend across is dropped and the one down is kept: the terms of column phase
                // 0 in the same row phase, read from the block's last column. At 3/2 in row phase
                // 1 that is weights 1 and 3 on rows 0 and 1 of column 1. The last row below
                // mirrors this.
                for (Term t : cells[j * s.m])
                    terms.push_back({s.n - 1, t.dy, t.w});
            } else if (lastRow) {
                for (Term t : cells[i])
                    terms.push_back({t.dx, s.n - 1, t.w});
            } else {
                terms = cells[j * s.m + i];
            }
            uint32_t word = 0;
            // Source channels sit 10 bits apart, result channels 8 bits apart, so shift 20 lands
            // at bit 16. With weights adding up to 4, a channel reaches at most 4 * 255 = 1020,
            // which still fits in 10 bits; a kernel can thus add whole words without carries
            // between channels.
            for (int shift : {0, 10, 20}) {
                int sum = 0, weights = 0;
                for (const Term& t : terms) {
                    sum += t.w * int((src[(by * s.n + t.dy) * w + bx * s.n + t.dx] >> shift) & 0x3FF);
                    weights += t.w;
                }
                // A check on the weight strings themselves: a mistyped phase or cell shows up here
                // and not just as a wrong pixel.
                EXPECT_EQ(weights, 4);
                word |= uint32_t(sum / 4) << (shift / 10 * 8);
            }
            out[(y0 + oy) * outW + x0 + ox] = word;
        }
    }
    return out;
}

// The 2x kernel is absent because it works on packed bytes instead of spaced words; KnownCases
// covers it. The 7/4 and 9/4 cells are taken from UpscaleTables.h, one string per output row.
const std::vector<Spec>& Specs()
{
    static const std::vector<Spec> specs = {
        {UpscaleRgb32_9of8,
         8,
         9,
         {"4·p0", "1·p0 + 3·p1", "1·p1 + 3·p2", "2·p2 + 2·p3", "2·p3 + 2·p4", "2·p4 + 2·p5", "3·p5 + 1·p6",
          "3·p6 + 1·p7", "4·p7"},
         false,
         {}},
        {UpscaleRgb32_5of4, 4, 5, {"4·p0", "1·p0 + 3·p1", "2·p1 + 2·p2", "3·p2 + 1·p3", "4·p3"}, false, {}},
        {UpscaleRgb32_4of3, 3, 4, {"4·p0", "1·p0 + 3·p1", "3·p1 + 1·p2", "4·p2"}, true, {}},
        {UpscaleRgb32_3of2, 2, 3, {"4·p0", "1·p0 + 3·p1", "3·p1 + 1·p2"}, true, {}},
        {UpscaleRgb32_3of1, 1, 3, {"4·p0", "3·p0 + 1·p1", "1·p0 + 3·p1"}, true, {}},
        {UpscaleRgb32_5of2,
         2,
         5,
         {"4·p0", "2·p0 + 2·p1", "1·p0 + 3·p1", "3·p1 + 1·p2", "2·p1 + 2·p2"},
         false,
         {}},
        {UpscaleRgb32_7of4, 4, 7, {}, false, {std::begin(kUpscale7of4Rows), std::end(kUpscale7of4Rows)}},
        {UpscaleRgb32_9of4, 4, 9, {}, false, {std::begin(kUpscale9of4Rows), std::end(kUpscale9of4Rows)}},
    };
    return specs;
}

// Each 10-bit field gets an 8-bit value, leaving its top two bits clear for the weighted sums. C++
// does not fix the order of the three calls in one expression, so which draw lands in which
// channel may differ between compilers.
std::vector<uint32_t> RandomSpaced(int w, int h, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint32_t> v(size_t(w) * h);
    for (auto& p : v)
        p = (random() & 0xFF) << 20 | (random() & 0xFF) << 10 | (random() & 0xFF);
    return v;
}

TEST(UpscaleKernels, MatchTheWeightsWithTheLastBlockRules)
{
    for (const Spec& s : Specs()) {
        // Whole blocks and leftovers; one to a few blocks each way; exact and larger outputs.
        for (const int bw : {1, 2, 5}) {
            for (const int bh : {1, 3}) {
                for (const int extra : {0, 1}) {
                    // With extra set there is one leftover column and n - 1 leftover rows: 5/4
                    // with 2 x 3 blocks gets 9 x 15. At n = 1 every size is whole, so extra
                    // changes nothing.
                    const int w = bw * s.n + (s.n > 1 ? extra : 0),
                              h = bh * s.n + (s.n > 1 ? s.n - 1 : 0) * extra;
                    for (const int pad : {0, 6}) {
                        // The output is always at least one row too tall. With pad 0 that single
                        // row falls below the picture, since 1 / 2 = 0; with pad 6 there are three
                        // columns on each side and two rows above and below.
                        const int outW = bw * s.m + pad, outH = bh * s.m + pad / 2 + 1;
                        const auto src = RandomSpaced(w, h, w * 13 + h);
                        std::vector<uint32_t> out(size_t(outW) * outH, 0xA5A5A5A5);
                        s.kernel(src.data(), out.data(), w, h, outW, outH);
                        ASSERT_EQ(out, EnlargeReference(s, src, w, h, outW, outH))
                            << s.n << "->" << s.m << " " << w << "x" << h << " into " << outW << "x" << outH;
                    }
                }
            }
        }
    }
}

TEST(UpscaleKernels, KnownCases)
{
    // 9/8 of 16 x 16 into 24 x 23: at column 3, row 2, the rest 0; a lone blue 64 at (1, 0).
    std::vector<uint32_t> src(16 * 16, 0), out(24 * 23, 0xFFFFFFFF);
    src[1] = 64;
    UpscaleRgb32_9of8(src.data(), out.data(), 16, 16, 24, 23);
    // Column phase 1 is 1·p0 + 3·p1, so 64 gives 48; phase 2 is 1·p1 + 3·p2 and gives 16. One row
    // down the weight is 3 * 1 / 4 = 0.75, rounded to 1, so 16 again, while 1 * 1 / 4 rounds to 0
    // and leaves the next pixel black.
    EXPECT_EQ(out[2 * 24 + 3 + 1], 48u);
    EXPECT_EQ(out[2 * 24 + 3 + 2], 16u);
    EXPECT_EQ(out[3 * 24 + 3 + 1], 16u);
    EXPECT_EQ(out[2 * 24 + 3], 0u);
    int nonZero = 0;
    for (uint32_t p : out)
        nonZero += p != 0;
    EXPECT_EQ(nonZero, 3);  // (1,0), (2,0) and (1,1)

    // 2x: the corner repeats the last source pixel; the mean rounds up.
    std::vector<uint32_t> p(8 * 8), o(16 * 16);
    // The largest factor is 63, and 63 * 3 = 189 still fits in a byte, so no channel carries into
    // the next and the bytes can be averaged on their own.
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = static_cast<uint32_t>(i * 0x010203);
    p[0] = 1;
    p[1] = 2;
    UpscaleRgb32_2of1(p.data(), o.data(), 8, 8, 16, 16);
    EXPECT_EQ(o[15 * 16 + 15], p[63]);
    EXPECT_EQ(o[1], 2u);
    // The 2x kernel against the rounded-up byte means, edges repeated.
    auto avg = [](uint32_t a, uint32_t b) {
        uint32_t r = 0;
        for (int s = 0; s < 32; s += 8)
            r |= (((a >> s & 0xFF) + (b >> s & 0xFF) + 1) / 2) << s;
        return r;
    };
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const int x1 = std::min(x + 1, 7), y1 = std::min(y + 1, 7);
            const uint32_t a = p[y * 8 + x], b = p[y * 8 + x1], c = p[y1 * 8 + x], d = p[y1 * 8 + x1];
            ASSERT_EQ(o[2 * y * 16 + 2 * x], a);
            ASSERT_EQ(o[2 * y * 16 + 2 * x + 1], avg(a, b));
            ASSERT_EQ(o[(2 * y + 1) * 16 + 2 * x], avg(a, c));
            // The order of the means matters because each one rounds up. With a = 0, b = 2, c = 1,
            // d = 1, the means down are 1 and 2 and give 2; taking the means across first gives 1
            // and 1, and so 1.
            ASSERT_EQ(o[(2 * y + 1) * 16 + 2 * x + 1], avg(avg(a, c), avg(b, d)));
        }
    }
}

}  // namespace
