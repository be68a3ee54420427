// The converter object: its set calls and their refusals, the work buffer, the byte counts, the
// geometry and kernel choice for each kind of size pair, and the guards: a changed or refused
// input size, sizes too small for a ratio's kernels, and combinations without a kernel.
#include "media/vidora/imgconvert/ImgConvert.h"
#include "tests/media/vidora/imgconvert/ColourFormula.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

struct Planes
{
    int width, height;
    std::vector<uint8_t> y, u, v;
    Planes(int w, int h, uint32_t seed = 1)
        : width(w), height(h), y(size_t(w) * h), u(size_t(w / 2) * (h / 2)), v(u.size())
    {
        std::mt19937 random(seed);
        for (auto* plane : {&y, &u, &v})
            for (auto& b : *plane)
                b = static_cast<uint8_t>(random());
    }
};

// Output big enough for any type, filled with a marker so that writes show.
std::vector<uint8_t> Output(int width, int height)
{
    return std::vector<uint8_t>(size_t(width) * height * 4, 0xA5);
}

struct Geometry
{
    int type;
    bool dither;
    int inW, inH, outW, outH;
    uint32_t flags;
    int cropX, cropY;
    int convW, convH;
    ImgColourKernel colour;
    int argX, argY;
    ImgPlaneKernel scale;
    ImgPlaneKernel rotate;
    int upW, upH;  // checked when the flags say enlarging
};

TEST(ImgConvertGeometry, FlagsCropsStageSizesAndKernels)
{
    const Geometry cases[] = {
        {0x3101, false, 320, 240, 320, 240, 0x400, 0, 0, 320, 240, Yuv420ToRgb32, 0, 0, nullptr, nullptr, 0,
         0},
        {0x3101, false, 176, 144, 352, 288, 0xA20, 0, 0, 176, 144, Yuv420ToRgb32, 0, 0, UpscaleRgb32_2of1,
         nullptr, 176, 144},
        {0x3101, false, 176, 144, 320, 240, 0x923, 0, 4, 176, 144, Yuv420ToSpacedRgbCrop, 0, 4,
         UpscaleRgb32_7of4, nullptr, 176, 136},
        {0x3101, false, 176, 144, 1280, 720, 0xD21, 0, 0, 176, 144, Yuv420ToSpacedRgb, 0, 0,
         UpscaleRgb32_3of1, nullptr, 176, 144},
        {0x3101, false, 352, 288, 176, 144, 0x040, 0, 0, 176, 144, Yuv420ToRgb32, 0, 0, HalvePlane, nullptr,
         0, 0},
        {0x3101, false, 640, 480, 480, 360, 0x240, 0, 0, 480, 360, Yuv420ToRgb32, 0, 0, ShrinkPlane3of4,
         nullptr, 0, 0},
        {0x3101, false, 320, 240, 320, 200, 0x241, 0, 0, 240, 180, Yuv420ToRgb32Pad, 320, 200,
         ShrinkPlane3of4, nullptr, 0, 0},
        {0x3101, false, 320, 240, 300, 240, 0x402, 10, 0, 320, 240, Yuv420ToRgb32Crop, 10, 0, nullptr,
         nullptr, 0, 0},
        {0x3101, false, 320, 240, 318, 240, 0x403, 2, 0, 320, 240, Yuv420ToRgb32CropPad, 318, 240, nullptr,
         nullptr, 0, 0},
        {0x3101, false, 320, 240, 400, 200, 0x403, 0, 20, 320, 240, Yuv420ToRgb32CropPad, 400, 200, nullptr,
         nullptr, 0, 0},
        {0x3101, false, 320, 240, 240, 320, 0x410, 0, 0, 240, 320, Yuv420ToRgb32, 0, 0, nullptr,
         RotatePlaneCw, 0, 0},
        {0x3101, false, 176, 144, 240, 320, 0x933, 0, 4, 144, 176, Yuv420ToSpacedRgbCrop, 4, 0,
         UpscaleRgb32_7of4, RotatePlaneCw, 136, 176},
        {0x3101, false, 320, 320, 240, 320, 0x251, 0, 0, 240, 240, Yuv420ToRgb32Pad, 240, 320,
         ShrinkPlane3of4Cw, nullptr, 0, 0},
        {0x3101, false, 240, 320, 300, 300, 0x40B, 0, 10, 320, 240, Yuv420ToRgb32CropPad, 300, 300, nullptr,
         RotatePlaneCcw, 0, 0},
        {0x3101, false, 240, 320, 176, 144, 0x049, 0, 0, 160, 120, Yuv420ToRgb32Pad, 176, 144, HalvePlaneCcw,
         nullptr, 0, 0},
        {0x3101, false, 176, 144, 198, 162, 0x520, 0, 0, 176, 144, Yuv420ToSpacedRgb, 0, 0, UpscaleRgb32_9of8,
         nullptr, 176, 144},
        {0x3101, false, 176, 144, 220, 180, 0x620, 0, 0, 176, 144, Yuv420ToSpacedRgb, 0, 0, UpscaleRgb32_5of4,
         nullptr, 176, 144},
        {0x3101, false, 180, 144, 240, 192, 0x720, 0, 0, 180, 144, Yuv420ToSpacedRgb, 0, 0, UpscaleRgb32_4of3,
         nullptr, 180, 144},
        {0x3101, false, 176, 144, 264, 216, 0x820, 0, 0, 176, 144, Yuv420ToSpacedRgb, 0, 0, UpscaleRgb32_3of2,
         nullptr, 176, 144},
        {0x3101, false, 176, 144, 396, 324, 0xB20, 0, 0, 176, 144, Yuv420ToSpacedRgb, 0, 0, UpscaleRgb32_9of4,
         nullptr, 176, 144},
        {0x3101, false, 176, 144, 440, 360, 0xC20, 0, 0, 176, 144, Yuv420ToSpacedRgb, 0, 0, UpscaleRgb32_5of2,
         nullptr, 176, 144},
        // 0x3102 chooses the same stages without a colour kernel.
        {0x3102, false, 176, 144, 352, 288, 0xA20, 0, 0, 176, 144, nullptr, 0, 0, UpscaleRgb32_2of1, nullptr,
         176, 144},
        // RGB565: the whole picture converted into the work buffer, then turned into the output.
        {0x3105, false, 320, 240, 240, 320, 0x410, 0, 0, 320, 240, Yuv420ToRgb565, 0, 0, nullptr,
         RotateRgb565Cw, 0, 0},
        {0x3105, false, 320, 240, 320, 240, 0x400, 0, 0, 320, 240, Yuv420ToRgb565, 0, 0, nullptr, nullptr, 0,
         0},
        {0x3105, false, 352, 288, 176, 144, 0x040, 0, 0, 176, 144, Yuv420ToRgb565, 0, 0, HalvePlane, nullptr,
         0, 0},
        {0x3104, true, 320, 240, 640, 480, 0xAA0, 0, 0, 320, 240, Yuv420ToSpacedRgb, 0, 0,
         UpscaleRgb565Dither_2of1, nullptr, 320, 240},
        // RGB565 enlarging: undithered 2x reads RGB565 pixels, the other undithered ratios spread
        // words; 4/3 turns in its kernel, 3/2 and up on the planes; dithered 9/4 has no kernel.
        {0x3105, false, 320, 240, 640, 480, 0xA20, 0, 0, 320, 240, Yuv420ToRgb565, 0, 0, UpscaleRgb565_2of1,
         nullptr, 320, 240},
        {0x3104, false, 320, 240, 480, 360, 0x820, 0, 0, 320, 240, Yuv420ToSpreadRgb565, 0, 0,
         UpscaleRgb565_3of2, nullptr, 320, 240},
        {0x3104, true, 320, 240, 320, 428, 0x731, 0, 0, 320, 240, Yuv420ToSpacedRgb, 0, 0,
         UpscaleRgb565Dither_4of3Cw, nullptr, 320, 240},
        {0x3105, true, 320, 240, 360, 480, 0x830, 0, 0, 240, 320, Yuv420ToSpacedRgb, 0, 0,
         UpscaleRgb565Dither_3of2, RotatePlaneCw, 240, 320},
        {0x3104, true, 320, 240, 720, 540, 0xB20, 0, 0, 320, 240, nullptr, 0, 0, nullptr, nullptr, 320, 240},
        {0x3104, false, 320, 240, 320, 240, 0x400, 0, 0, 320, 240, nullptr, 0, 0, nullptr, nullptr, 0, 0},
    };
    for (const Geometry& c : cases) {
        const std::string name = std::to_string(c.type) + " " + std::to_string(c.inW) + "x" +
                                 std::to_string(c.inH) + " into " + std::to_string(c.outW) + "x" +
                                 std::to_string(c.outH);
        ImgConvert convert;
        ASSERT_TRUE(convert.SetInSize(c.inW, c.inH));
        ASSERT_TRUE(convert.SetOutType(c.type));
        ASSERT_TRUE(convert.SetOutSize(c.outW, c.outH));
        ASSERT_TRUE(convert.SetDithering(c.dither));
        EXPECT_EQ(convert.Flags(), c.flags | (c.dither ? 0x80u : 0u)) << name;
        EXPECT_EQ(convert.CropX(), c.cropX) << name;
        EXPECT_EQ(convert.CropY(), c.cropY) << name;
        EXPECT_EQ(convert.ConvertWidth(), c.convW) << name;
        EXPECT_EQ(convert.ConvertHeight(), c.convH) << name;
        EXPECT_EQ(convert.ColourKernel(), c.colour) << name;
        EXPECT_EQ(convert.ColourArgX(), c.argX) << name;
        EXPECT_EQ(convert.ColourArgY(), c.argY) << name;
        EXPECT_EQ(convert.ScaleKernel(), c.scale) << name;
        EXPECT_EQ(convert.RotateKernel(), c.rotate) << name;
        if (c.flags & ImgConvert::kUpscale) {
            EXPECT_EQ(convert.UpscaleWidth(), c.upW) << name;
            EXPECT_EQ(convert.UpscaleHeight(), c.upH) << name;
        }
    }
}

TEST(ImgConvert, SetCallsRefuseBadValuesAndConvertReportsTheOutputBytes)
{
    const Planes in(320, 240);
    auto out = Output(640, 480);
    ImgConvert convert;
    EXPECT_EQ(convert.Convert(in.y.data(), in.u.data(), in.v.data(), out.data()), 0);  // nothing set
    EXPECT_EQ(convert.OutType(), ImgConvert::kTypeNone);

    EXPECT_FALSE(convert.SetInSize(321, 240));
    EXPECT_FALSE(convert.SetInSize(-2, 240));
    ASSERT_TRUE(convert.SetInSize(320, 240));
    ASSERT_TRUE(convert.SetOutSize(640, 480));
    EXPECT_EQ(convert.WorkBufferSize(), 1228800u);
    ASSERT_TRUE(convert.SetOutSize(176, 144));
    EXPECT_EQ(convert.WorkBufferSize(), 1228800u);  // kept, never made smaller

    EXPECT_FALSE(convert.SetOutType(0x3103));
    EXPECT_EQ(convert.OutType(), ImgConvert::kTypeNone);
    EXPECT_EQ(convert.Convert(in.y.data(), in.u.data(), in.v.data(), out.data()), 0);

    ASSERT_TRUE(convert.SetOutType(0x3105));
    ASSERT_TRUE(convert.SetOutSize(320, 240));
    EXPECT_EQ(convert.Convert(in.y.data(), in.u.data(), in.v.data(), out.data()), 153600);
    ASSERT_TRUE(convert.SetOutType(0x3101));
    EXPECT_EQ(convert.Convert(in.y.data(), in.u.data(), in.v.data(), out.data()), 307200);
    EXPECT_EQ(convert.Convert(nullptr, in.u.data(), in.v.data(), out.data()), 0);

    EXPECT_FALSE(convert.SetOutSize(320, 239));
    EXPECT_EQ(convert.OutWidth(), 0);
    EXPECT_EQ(convert.Convert(in.y.data(), in.u.data(), in.v.data(), out.data()), 0);
    // A size no work buffer can be had for is refused the same way.
    EXPECT_FALSE(convert.SetOutSize(40000, 40000));
    EXPECT_EQ(convert.OutWidth(), 0);
    EXPECT_EQ(convert.Convert(in.y.data(), in.u.data(), in.v.data(), out.data()), 0);
    ASSERT_TRUE(convert.SetOutSize(320, 240));
    EXPECT_EQ(convert.Convert(in.y.data(), in.u.data(), in.v.data(), out.data()), 307200);
}

TEST(ImgConvert, ConvertsPictureAtItsOwnSizeWithTheWholePictureArithmetic)
{
    const Planes in(64, 48, 7);
    ImgConvert convert;
    ASSERT_TRUE(convert.SetInSize(64, 48));
    ASSERT_TRUE(convert.SetOutType(0x3101));
    ASSERT_TRUE(convert.SetOutSize(64, 48));
    std::vector<uint32_t> out(64 * 48);
    ASSERT_EQ(convert.Convert(in.y.data(), in.u.data(), in.v.data(), reinterpret_cast<uint8_t*>(out.data())),
              64 * 48 * 4);
    EXPECT_EQ(out, imgref::Rgb32Picture(in.y.data(), in.u.data(), in.v.data(), 64, 48));
}

// The output of a fresh converter configured for this input and output.
std::vector<uint8_t> Fresh(const Planes& in, int type, int outW, int outH, int* bytes)
{
    ImgConvert convert;
    convert.SetInSize(in.width, in.height);
    convert.SetOutType(type);
    convert.SetOutSize(outW, outH);
    auto out = Output(outW, outH);
    *bytes = convert.Convert(in.y.data(), in.u.data(), in.v.data(), out.data());
    return out;
}

TEST(ImgConvert, AChangedInputSizeIsSelectedAfreshAndARefusedOneConvertsNothing)
{
    const Planes small(176, 144, 3), large(352, 288, 4);
    ImgConvert convert;
    ASSERT_TRUE(convert.SetInSize(176, 144));
    ASSERT_TRUE(convert.SetOutType(0x3101));
    ASSERT_TRUE(convert.SetOutSize(352, 288));
    auto out = Output(352, 288);
    ASSERT_EQ(convert.Convert(small.y.data(), small.u.data(), small.v.data(), out.data()), 352 * 288 * 4);
    // A larger picture without Reconfigure: the old geometry would read and write past the buffers.
    ASSERT_TRUE(convert.SetInSize(352, 288));
    ASSERT_EQ(convert.Convert(large.y.data(), large.u.data(), large.v.data(), out.data()), 352 * 288 * 4);
    EXPECT_EQ(convert.Flags(), 0x400u);
    int bytes = 0;
    EXPECT_EQ(out, Fresh(large, 0x3101, 352, 288, &bytes));

    EXPECT_FALSE(convert.SetInSize(353, 288));
    EXPECT_EQ(convert.Convert(large.y.data(), large.u.data(), large.v.data(), out.data()), 0);
}

TEST(ImgConvert, CombinationsWithoutAKernelConvertNothing)
{
    const Planes in(320, 240);
    struct Case
    {
        int type;
        bool dither;
        int outW, outH;
    };
    const Case cases[] = {
        {0x3102, false, 320, 240},  // no colour kernel writes this type
        {0x3104, true, 720, 540},   // dithered 9/4
        {0x3104, false, 640, 480},  // undithered 2x reads RGB565 pixels, which only 0x3105 converts to
        {0x3104, false, 320, 240},  // undithered 0x3104
        {0x3105, false, 330, 250},  // centred without a turn
    };
    for (const Case& c : cases) {
        ImgConvert convert;
        convert.SetInSize(320, 240);
        convert.SetOutType(c.type);
        convert.SetOutSize(c.outW, c.outH);
        convert.SetDithering(c.dither);
        auto out = Output(c.outW, c.outH);
        const auto before = out;
        EXPECT_EQ(convert.Convert(in.y.data(), in.u.data(), in.v.data(), out.data()), 0)
            << c.type << " " << c.outW;
        EXPECT_FALSE(convert.Runnable());
        EXPECT_EQ(out, before) << c.type << " " << c.outW;
    }
}

// Every pair of small sizes and every type: Convert either writes a picture inside the output and
// reports its bytes, or reports 0; never a write outside it (the canary bytes behind the output)
// nor a read outside the planes (the sanitizers' builds check those).
TEST(ImgConvert, SmallSizesStayInsideTheirBuffers)
{
    const int sizes[] = {2, 4, 6, 8, 10, 14, 16, 18, 24};
    for (const int type : {0x3101, 0x3104, 0x3105}) {
        for (const int iw : sizes) {
            for (const int ih : sizes) {
                const Planes in(iw, ih, iw * 31 + ih);
                for (const int ow : sizes) {
                    for (const int oh : sizes) {
                        ImgConvert convert;
                        convert.SetInSize(iw, ih);
                        convert.SetOutType(type);
                        convert.SetOutSize(ow, oh);
                        const size_t bytes = size_t(ow) * oh * (type == 0x3101 ? 4 : 2);
                        std::vector<uint8_t> out(bytes + 64, 0xA5);
                        const int n = convert.Convert(in.y.data(), in.u.data(), in.v.data(), out.data());
                        ASSERT_TRUE(n == 0 || size_t(n) == bytes)
                            << iw << "x" << ih << " " << ow << "x" << oh;
                        for (size_t i = bytes; i < out.size(); ++i)
                            ASSERT_EQ(out[i], 0xA5) << iw << "x" << ih << " into " << ow << "x" << oh;
                    }
                }
            }
        }
    }
    // Halving 6x6 into 2x2 leaves no whole group of the shrinking kernel after the crop: the picture
    // is cut to the output at its own size instead.
    ImgConvert convert;
    convert.SetInSize(6, 6);
    convert.SetOutType(0x3101);
    convert.SetOutSize(2, 2);
    EXPECT_EQ(convert.Flags(), 0x402u);
    EXPECT_EQ(convert.ColourKernel(), Yuv420ToRgb32Crop);
    EXPECT_TRUE(convert.Runnable());
}

}  // namespace
