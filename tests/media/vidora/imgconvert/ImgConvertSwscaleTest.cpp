// The converter beside libswscale on ffmpeg's test patterns (testsrc2 and smptebars at QCIF, CIF,
// 640x480 and 720p): at the picture's own size every component within 3 levels of swscale's
// nearest-neighbour conversion; at every 32-bit enlarging ratio and at 1/2 and 3/4 the region the
// converter fills close to swscale's bilinear scaling of the same source window (the PSNR of each
// is printed), the borders around it black.
#include "media/vidora/imgconvert/ImgConvert.h"
#include "tests/media/vidora/TmxTestMedia.h"
#include "tests/media/vidora/imgconvert/SwsReference.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr double kFloorDb = 22.0;

struct Picture
{
    const char* source = "";
    int w = 0, h = 0;
    QByteArray data;
    const uint8_t* y() const { return reinterpret_cast<const uint8_t*>(data.constData()); }
    const uint8_t* u() const { return y() + w * h; }
    const uint8_t* v() const { return u() + w * h / 4; }
};

Picture Pattern(const char* source, int w, int h)
{
    std::string error;
    Picture p{source, w, h, {}};
    p.data = tmxmedia::Ffmpeg(
        {"-f", "lavfi", "-i", QString("%1=size=%2x%3:rate=25").arg(source).arg(w).arg(h), "-vf",
         "select=eq(n\\,12)", "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"},
        &error);
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_EQ(p.data.size(), w * h * 3 / 2);
    return p;
}

const std::vector<Picture>& Patterns()
{
    static const std::vector<Picture> patterns = [] {
        std::vector<Picture> all;
        for (const char* source : {"testsrc2", "smptebars"})
            for (const auto& size : {std::pair{176, 144}, {352, 288}, {640, 480}, {1280, 720}})
                all.push_back(Pattern(source, size.first, size.second));
        return all;
    }();
    return patterns;
}

std::string Name(const Picture& p, int ow = 0, int oh = 0)
{
    return std::to_string(p.w) + "x" + std::to_string(p.h) +
           (ow ? " to " + std::to_string(ow) + "x" + std::to_string(oh) : "");
}

TEST(ImgConvertBesideSwscale, OwnSizeWithinThreeLevels)
{
    for (const Picture& p : Patterns()) {
        ASSERT_EQ(p.data.size(), p.w * p.h * 3 / 2);
        const auto want = imgref::SwsConvert(p.y(), p.u(), p.v(), p.w, p.w, p.h, p.w, p.h, SWS_POINT);
        // Factor 298: the cropping kernel with no crop; factor 296: the converter at its own size.
        std::vector<uint32_t> got(want.size());
        Yuv420ToRgb32Crop(got.data(), p.y(), p.u(), p.v(), p.w, p.h, 0, 0);
        EXPECT_LE(imgref::Compare(got.data(), p.w, 0, 0, want.data(), p.w, p.h).largest, 3) << Name(p);
        ImgConvert convert;
        convert.SetInSize(p.w, p.h);
        convert.SetOutType(0x3101);
        convert.SetOutSize(p.w, p.h);
        ASSERT_EQ(convert.Convert(p.y(), p.u(), p.v(), reinterpret_cast<uint8_t*>(got.data())),
                  p.w * p.h * 4);
        EXPECT_LE(imgref::Compare(got.data(), p.w, 0, 0, want.data(), p.w, p.h).largest, 3) << Name(p);
    }
}

TEST(ImgConvertBesideSwscale, EveryRatioCloseToSwscale)
{
    struct Ratio
    {
        int l, d;  // d source pixels become l
        uint32_t code;
        int n, m;  // the kernel's block: n source pixels to m
    };
    const Ratio ratios[] = {{9, 8, 0x500, 8, 9}, {5, 4, 0x600, 4, 5}, {4, 3, 0x700, 3, 4},
                            {3, 2, 0x800, 2, 3}, {7, 4, 0x900, 4, 7}, {2, 1, 0xA00, 1, 2},
                            {9, 4, 0xB00, 4, 9}, {5, 2, 0xC00, 2, 5}, {1, 2, 0x000, 0, 0},
                            {3, 4, 0x200, 0, 0}};
    for (const Picture& p : Patterns()) {
        for (const Ratio& r : ratios) {
            const int ow = p.w * r.l / r.d & ~1, oh = p.h * r.l / r.d & ~1;
            ImgConvert convert;
            convert.SetInSize(p.w, p.h);
            convert.SetOutType(0x3101);
            ASSERT_TRUE(convert.SetOutSize(ow, oh));
            ASSERT_EQ(convert.Flags() & ImgConvert::kRatioMask, r.code) << Name(p, ow, oh);
            std::vector<uint32_t> got(size_t(ow) * oh, 0xA5A5A5A5);
            ASSERT_EQ(convert.Convert(p.y(), p.u(), p.v(), reinterpret_cast<uint8_t*>(got.data())),
                      ow * oh * 4);
            // The source window the converter reads and the output region it fills.
            int sx = convert.CropX(), sy = convert.CropY(), sw, sh, rw, rh;
            if (r.n) {
                sw = convert.UpscaleWidth() / r.n * r.n;
                sh = convert.UpscaleHeight() / r.n * r.n;
                rw = sw / r.n * r.m;
                rh = sh / r.n * r.m;
            } else {
                rw = convert.ConvertWidth();
                rh = convert.ConvertHeight();
                sw = rw * r.d / r.l;
                sh = rh * r.d / r.l;
            }
            const int rx = (ow - rw) / 2, ry = (oh - rh) / 2;
            // Enlarging converts first, with each chroma sample over its 2 x 2 block, and scales the
            // colours; shrinking scales the planes, chroma at its own resolution.
            const size_t chroma = size_t(sy / 2) * (p.w / 2) + sx / 2;
            const auto want = (r.n ? imgref::SwsConvertBlockChroma : imgref::SwsConvert)(
                p.y() + sy * p.w + sx, p.u() + chroma, p.v() + chroma, p.w, sw, sh, rw, rh, SWS_BILINEAR);
            const imgref::Difference d = imgref::Compare(got.data(), ow, rx, ry, want.data(), rw, rh);
            // The fixed kernels anchor their phases at block corners where swscale centres its
            // samples and filters wider when shrinking, which on these sharp patterns leaves 24 to
            // 47 dB; a misplaced or misweighted kernel falls far below this floor.
            EXPECT_GE(d.psnr, kFloorDb) << Name(p, ow, oh) << " ratio " << r.l << "/" << r.d;
            // Around the region: black.
            for (int yy = 0; yy < oh; ++yy)
                for (int xx = 0; xx < ow; ++xx)
                    if (xx < rx || xx >= rx + rw || yy < ry || yy >= ry + rh)
                        ASSERT_EQ(got[size_t(yy) * ow + xx] & 0xFFFFFF, 0u)
                            << Name(p, ow, oh) << " " << xx << "," << yy;
            std::printf("%-9s %-22s %d/%d  %.1f dB\n", p.source, Name(p, ow, oh).c_str(), r.l, r.d, d.psnr);
        }
    }
}

}  // namespace
