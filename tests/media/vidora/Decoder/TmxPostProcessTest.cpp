#include "media/vidora/Decoder/TmxPostProcess.h"
#include "tests/media/vidora/TmxLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(TmxAudioProcess, DisplayBandsOverTheSpectrumBins)
{
    TmxAudioProcess process;
    EXPECT_FALSE(process.BuildBands(0));
    ASSERT_TRUE(process.BuildBands(1));
    EXPECT_EQ(process.Bands()[0], 16);

    ASSERT_TRUE(process.BuildBands(23));
    const std::vector<int32_t> bands(process.Bands(), process.Bands() + 23);
    EXPECT_EQ(bands, (std::vector<int32_t>{2,  4,  6,   9,   12,  15,  18,  21,  24,  27,  30,  47,
                                           64, 82, 100, 133, 166, 200, 300, 400, 500, 762, 1024}));
    for (int n : {5, 16, 64, 200, 1100}) {
        ASSERT_TRUE(process.BuildBands(n));
        for (int i = 1; i < n; ++i) {
            if (process.Bands()[i] == 0)
                break;  // fewer bins than bands asked: the rest stays 0
            ASSERT_GT(process.Bands()[i], process.Bands()[i - 1]) << n << " " << i;
            ASSERT_LE(process.Bands()[i], 1024);
        }
    }

    // The levels of the bands: a loud tone at bin 64 shows in the band whose edge is 64.
    ASSERT_TRUE(process.BuildBands(23));
    ASSERT_TRUE(process.SetSpectrum(1, 0));
    std::vector<int16_t> mono(2048);
    for (int n = 0; n < 2048; ++n)
        mono[n] = static_cast<int16_t>(30000 * std::sin(2 * M_PI * 64 * n / 2048));
    std::vector<int32_t> levels(2 * 40, -1);
    TmxSpectrumRequest request{levels.data(), 40};  // more than there are bands: 23 are read
    ASSERT_TRUE(process.ComputeSpectrum(mono.data(), 2 * 2048, 1, &request));
    EXPECT_EQ(levels[12], 100);
    EXPECT_LT(levels[0], 50);
    EXPECT_EQ(levels[46], -1);  // nothing behind the 2 x 23 levels
}

TEST(TmxVideoProcess, ConvertsI420ToTheOutputType)
{
    TmxLogCapture capture;
    TmxVideoProcess process;
    EXPECT_FALSE(process.Configure(320, 240, 12547, 0));
    EXPECT_TRUE(capture.Has("SetOutType error"));
    EXPECT_FALSE(process.Configure(321, 240, 12545, 0));
    EXPECT_TRUE(capture.Has("SetOutSize error"));

    // Pure white and pure black halves (Y 235/16, neutral chroma), doubled to 64x32 in 32-bit RGB
    // and converted at their own size to RGB565.
    std::vector<uint8_t> y(32 * 16), u(16 * 8, 128), v(16 * 8, 128);
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 32; ++c)
            y[r * 32 + c] = c < 16 ? 235 : 16;
    struct Case
    {
        int type, width, height;
    };
    for (const Case c : {Case{12545, 64, 32}, Case{12549, 32, 16}}) {
        ASSERT_TRUE(process.Configure(c.width, c.height, c.type, 0)) << c.type;
        process.Invalidate();
        const int bpp = c.type == 12545 ? 4 : 2;
        std::vector<uint8_t> out(size_t(c.width) * c.height * bpp, 0x55);
        int length = 0;
        ASSERT_TRUE(process.Convert(y.data(), u.data(), v.data(), 32, 16, out.data(), &length)) << c.type;
        EXPECT_EQ(length, c.width * c.height * bpp);
        const uint8_t* white = &out[(c.height / 2 * c.width + 2) * bpp];
        const uint8_t* black = &out[(c.height / 2 * c.width + c.width - 4) * bpp];
        if (bpp == 4) {
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(white[i], 253) << c.type;
                EXPECT_EQ(black[i], 0) << c.type;
            }
            EXPECT_EQ(white[3], 0);
        } else {
            EXPECT_EQ(white[0] | (white[1] << 8), 0xFFFF) << c.type;
            EXPECT_EQ(black[0] | (black[1] << 8), 0) << c.type;
        }
    }
    // Combinations the converter has no kernels for convert nothing and say so: no kernel writes
    // 12546, and undithered doubling reads the RGB565 pixels that only 12549 converts to.
    for (const int type : {12546, 12548}) {
        ASSERT_TRUE(process.Configure(64, 32, type, 0)) << type;
        std::vector<uint8_t> out(64 * 32 * 4);
        int length = -1;
        EXPECT_FALSE(process.Convert(y.data(), u.data(), v.data(), 32, 16, out.data(), &length)) << type;
        EXPECT_EQ(length, 0);
    }
    int length = 0;
    std::vector<uint8_t> out(64 * 32 * 4);
    EXPECT_FALSE(process.Convert(nullptr, u.data(), v.data(), 32, 16, out.data(), &length));
    EXPECT_EQ(length, 0);
}

TEST(TmxVideoProcess, AnOddSizeIsDrawnOneColumnAndRowSmaller)
{
    // A packed 35 x 23 picture (luma rows of 35, chroma rows of 17) is drawn as its 34 x 22 part.
    const int w = 35, h = 23;
    std::vector<uint8_t> y(w * h), u((w / 2) * (h / 2)), v(u.size());
    for (size_t i = 0; i < y.size(); ++i)
        y[i] = uint8_t(16 + (i * 37) % 220);
    for (size_t i = 0; i < u.size(); ++i) {
        u[i] = uint8_t(16 + (i * 11) % 224);
        v[i] = uint8_t(240 - (i * 7) % 224);
    }
    std::vector<uint8_t> croppedY;
    for (int r = 0; r < h - 1; ++r)
        croppedY.insert(croppedY.end(), y.begin() + r * w, y.begin() + r * w + w - 1);
    TmxVideoProcess odd, even;
    ASSERT_TRUE(odd.Configure(w - 1, h - 1, 12545, 0));
    ASSERT_TRUE(even.Configure(w - 1, h - 1, 12545, 0));
    std::vector<uint8_t> got((w - 1) * (h - 1) * 4), want(got.size(), 1);
    int gotLength = 0, wantLength = 0;
    ASSERT_TRUE(odd.Convert(y.data(), u.data(), v.data(), w, h, got.data(), &gotLength));
    ASSERT_TRUE(even.Convert(croppedY.data(), u.data(), v.data(), w - 1, h - 1, want.data(), &wantLength));
    EXPECT_EQ(gotLength, int(got.size()));
    EXPECT_EQ(gotLength, wantLength);
    EXPECT_EQ(got, want);
}
