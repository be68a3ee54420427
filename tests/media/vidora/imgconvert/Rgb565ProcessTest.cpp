// RGB565 end to end: an x264-made CIF stream decoded by the engine's video decode engine, every
// picture converted by the video post-process configured as a renderer configures it (types
// 0x3104 and 0x3105, dithering on and off, enlarged 3/2, 2x, 3x and a turned 4/3). Each output is
// bit for bit the test-side reference (the colour formula over the window the converter reads,
// the planes turned first from 3/2 up, then the kernel's reference) and close to libswscale's
// bilinear RGB565 of the same window (the PSNR is printed).
#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/Decoder/TmxDecodeEngine.h"
#include "media/vidora/Decoder/TmxPostProcess.h"
#include "tests/common/TestSupport.h"
#include "tests/media/vidora/System/TmxManualClock.h"
#include "tests/media/vidora/TmxTestMedia.h"
#include "tests/media/vidora/imgconvert/ColourFormula.h"
#include "tests/media/vidora/imgconvert/Rgb565Reference.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <gtest/gtest.h>

#include <QtCore/QFile>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace imgref565;

namespace {

// The sides are even, so each chroma plane holds kW * kH / 4 bytes: in an I420 picture of 152064
// bytes, U starts at 101376 and V at kW * kH * 5 / 4 = 126720.
constexpr int kW = 352;
constexpr int kH = 288;
constexpr int kFrames = 20;

// Owner handed to the track and the decode engine. Its timers come from a manual clock, so the
// test moves time on itself with AdvanceMs instead of waiting.
class Engine : public TmxNotify
{
public:
    bool CreateTimer(TmxTimer** timer, TmxNotify* owner) override { return server.NewTimer(timer, owner); }
    int DestroyTimer(TmxTimer** timer) override { return server.DeleteTimer(timer) ? 0 : -1; }
    TmxManualClock clock;
    // Holds the address of clock, so clock has to stay declared above it: members are built in
    // declaration order and destroyed in reverse.
    TmxManualTimerServer server{&clock};
};

// The clip's pictures as the engine's H.264 decode engine gives them, I420.
std::vector<std::vector<uint8_t>> DecodedByTheEngine(std::string* error)
{
    mireltest::TempFolder folder;
    const QString stream = folder.FilePath("clip.264");
    // Baseline has no B pictures, so pictures come out in the order the units go in. The Annex B
    // form supplies the start codes that the key picture search below looks for.
    tmxmedia::Ffmpeg({"-f", "lavfi", "-i", QString("testsrc2=size=%1x%2:rate=10").arg(kW).arg(kH),
                      "-frames:v", QString::number(kFrames), "-c:v", "libx264", "-profile:v", "baseline",
                      "-g", "10", "-bsf:v", "h264_mp4toannexb", "-f", "h264", stream},
                     error);
    std::vector<std::vector<uint8_t>> pictures;
    QFile file(stream);
    // Failures return an empty list. A file that does not open leaves the error text empty, so
    // callers have to check the pictures as well as the error.
    if (!error->empty() || !file.open(QIODevice::ReadOnly))
        return pictures;
    const std::vector<QByteArray> units = tmxmedia::H264AccessUnits(file.readAll());
    Engine engine;
    // Declared before the track and the decode engine that are given them, so the pools are
    // destroyed after both.
    TmxMemPool trackPool{8 << 20}, decodePool{16 << 20};
    std::unique_ptr<TmxTrack> track(TmxTrack::Create(&engine, &trackPool, 0, kTmxVideoH264));
    TmxVideoDecodeEngine video(&engine, &decodePool, track.get(), 1);
    if (!video.ReserveOutput())
        return pictures;
    TmxMediaInfo info{};
    info.videoCodec = kTmxVideoH264;
    info.width = kW;
    info.height = kH;
    size_t fed = 0;
    video.Start();
    // One picture at most is taken per step. The bound of 4000 steps, 20 seconds of manual time,
    // ends the loop if fewer pictures than units ever come out.
    for (int step = 0; step < 4000 && pictures.size() < units.size(); ++step) {
        while (fed < units.size()) {
            const QByteArray& unit = units[fed];
            // Finds a start code followed by an IDR slice header. The length 4 is given because
            // the pattern begins with zero bytes, which would otherwise end the string at once.
            const bool key = unit.indexOf(QByteArray("\x00\x00\x01\x65", 4)) >= 0;
            TmxPacket packet(nullptr, kTmxVideoH264, 1, key ? 1 : 0, 0, static_cast<int32_t>(fed + 1),
                             unit.size(), 100, static_cast<int32_t>(fed * 100 + 1),
                             reinterpret_cast<const uint8_t*>(unit.constData()), &info);
            // A refused unit is not counted in fed, so the same unit is offered again in the next
            // step, after the clock has moved.
            if (!track->Add(&packet))
                break;
            ++fed;
        }
        TmxPacket* item = nullptr;
        if (video.Peek(&item)) {
            // The item's data begins with a table of plane pointers, so the pixels are copied
            // through it while the item is still held, before Pop.
            const auto* planes = reinterpret_cast<const TmxPlanes*>(item->GetPacketDataAddr());
            std::vector<uint8_t> picture(kW * kH * 3 / 2);
            // One copy per plane takes the rows as packed: kW bytes apart for luma and kW / 2 for
            // chroma, with no padding between them.
            std::memcpy(picture.data(), planes->y, kW * kH);
            std::memcpy(picture.data() + kW * kH, planes->u, kW * kH / 4);
            std::memcpy(picture.data() + kW * kH * 5 / 4, planes->v, kW * kH / 4);
            pictures.push_back(std::move(picture));
            video.Pop(&item);
        }
        engine.server.AdvanceMs(5);
    }
    return pictures;
}

// A w x h plane turned a quarter clockwise (or anticlockwise) byte by byte.
std::vector<uint8_t> TurnPlane(const uint8_t* p, int w, int h, bool clockwise)
{
    // The result is h wide and w high. Rows abc, def become da, eb, fc clockwise and cf, be, ad
    // anticlockwise.
    std::vector<uint8_t> out(size_t(w) * h);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            out[clockwise ? size_t(c) * h + (h - 1 - r) : size_t(w - 1 - c) * h + r] = p[size_t(r) * w + c];
    return out;
}

struct Window
{
    std::vector<uint8_t> y, u, v;  // the planes the converter reads (turned where it turns them)
    // All in luma pixels of the planes as held here, so after a turn they refer to the turned
    // picture. The chroma pitch is taken as half of pitch.
    int pitch, x, y0, w, h;        // the window: luma pitch, start and size
};

Window WindowOf(const ImgConvert& g, const std::vector<uint8_t>& picture)
{
    const uint8_t* y = picture.data();
    const uint8_t* u = y + kW * kH;
    const uint8_t* v = u + kW * kH / 4;
    Window win;
    // Only a separate rotate step turns the planes here. When the scale kernel does the turning,
    // the planes stay upright and the kernel's reference applies the turn.
    const bool turned = g.RotateKernel() != nullptr;
    const bool cw = g.Flags() & ImgConvert::kTurnCw;
    win.y = turned ? TurnPlane(y, kW, kH, cw) : std::vector<uint8_t>(y, y + kW * kH);
    win.u = turned ? TurnPlane(u, kW / 2, kH / 2, cw) : std::vector<uint8_t>(u, u + kW * kH / 4);
    win.v = turned ? TurnPlane(v, kW / 2, kH / 2, cw) : std::vector<uint8_t>(v, v + kW * kH / 4);
    // Serves as the row length of win.y, so it must be kW for upright planes and kH for turned
    // ones.
    win.pitch = g.ConvertWidth();
    win.x = g.ColourArgX();
    win.y0 = g.ColourArgY();
    win.w = g.UpscaleWidth();
    win.h = g.UpscaleHeight();
    return win;
}

std::vector<uint16_t> Expected(const ImgConvert& g, const Window& win)
{
    // The two cropping colour kernels use a luma factor of 298, the others 296. The comparison is
    // exact, so the reference has to follow the kernel that was chosen.
    const bool cropping =
        g.ColourKernel() == Yuv420ToSpacedRgbCrop || g.ColourKernel() == Yuv420ToSpreadRgb565Crop;
    const int k = cropping ? 298 : 296;
    const bool dithered = g.Flags() & ImgConvert::kDither;
    std::vector<uint32_t> words(size_t(win.w) * win.h);
    for (int r = 0; r < win.h; ++r) {
        for (int c = 0; c < win.w; ++c) {
            // The window start is added before halving, so an odd start still picks the right
            // chroma sample: start 1 and column 1 give 2 / 2 = 1, while halving each first would
            // give 0.
            const int yy = win.y0 + r, xx = win.x + c;
            const int cy = win.y[size_t(yy) * win.pitch + xx];
            const size_t ci = size_t(yy / 2) * (win.pitch / 2) + xx / 2;
            // Dithered kernels take 8-bit components and reduce them themselves, depending on the
            // phase; undithered ones take components already cut to 5, 6 and 5 bits.
            words[size_t(r) * win.w + c] = dithered ? imgref::SpacedOf(k, cy, win.u[ci], win.v[ci])
                                                    : imgref::SpreadOf(k, cy, win.u[ci], win.v[ci]);
        }
    }
    // The kernel's address selects its reference. The final 0 is the fill expected wherever the
    // kernel writes nothing, so callers must pass output buffers that start as zeros.
    for (const Dithered& d : kDithered)
        if (d.kernel == g.ScaleKernel())
            return DitherReference(d, words, win.w, win.h, g.OutWidth(), g.OutHeight(), 0);
    if (g.ScaleKernel() == UpscaleRgb565Dither_2of1)
        return Dither2of1Reference(words, win.w, win.h, g.OutWidth(), g.OutHeight());
    for (const Spread& s : Spreads())
        if (s.kernel == g.ScaleKernel())
            return SpreadReference(s, words, win.w, win.h, g.OutWidth(), g.OutHeight(), 0);
    // This records a failure but does not stop the function; the empty result then fails the
    // caller's comparison too.
    ADD_FAILURE() << "no reference for the chosen kernel";
    return {};
}

// PSNR of the rw x rh region at (rx, ry) of `got` against swscale's bilinear RGB565 of the window,
// with the chroma repeated over its 2 x 2 blocks as the converter takes it, turned for the 4/3
// kernels that turn while they scale.
double PsnrBesideSwscale(const std::vector<uint16_t>& got, int outW, const Window& win, int rx, int ry,
                         int rw, int rh, bool turnedByKernel, bool clockwise)
{
    // c holds two full-size planes, U and then V, because the chroma is repeated to one sample per
    // pixel.
    std::vector<uint8_t> y(size_t(win.w) * win.h), c(size_t(win.w) * win.h * 2);
    for (int r = 0; r < win.h; ++r) {
        for (int col = 0; col < win.w; ++col) {
            const int yy = win.y0 + r, xx = win.x + col;
            const size_t ci = size_t(yy / 2) * (win.pitch / 2) + xx / 2;
            y[size_t(r) * win.w + col] = win.y[size_t(yy) * win.pitch + xx];
            c[size_t(r) * win.w + col] = win.u[ci];
            c[size_t(win.w) * win.h + size_t(r) * win.w + col] = win.v[ci];
        }
    }
    // swscale enlarges without turning, so its size is the region's with the sides swapped: a
    // turned region of 384 x 468 is compared with a 468 x 384 picture.
    const int sw = turnedByKernel ? rh : rw, sh = turnedByKernel ? rw : rh;
    std::vector<uint16_t> want(size_t(sw) * sh);
    // With 4:4:4 input the chroma is already at luma size, so swscale does not apply its own
    // chroma siting, which would differ from the converter's repeated blocks.
    SwsContext* context = sws_getContext(win.w, win.h, AV_PIX_FMT_YUV444P, sw, sh, AV_PIX_FMT_RGB565,
                                         SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    const int* bt601 = sws_getCoefficients(SWS_CS_ITU601);
    // BT.601 with limited range input and full range output; brightness 0, and contrast and
    // saturation 1.0 in 16.16 fixed point.
    sws_setColorspaceDetails(context, bt601, 0, bt601, 1, 0, 1 << 16, 1 << 16);
    const uint8_t* const planes[3] = {y.data(), c.data(), c.data() + size_t(win.w) * win.h};
    const int pitches[3] = {win.w, win.w, win.w};
    uint8_t* const target[1] = {reinterpret_cast<uint8_t*>(want.data())};
    // Pitches are in bytes, and an RGB565 pixel takes two.
    const int targetPitch[1] = {sw * 2};
    sws_scale(context, planes, pitches, 0, win.h, target, targetPitch);
    sws_freeContext(context);
    double sum = 0;
    for (int r = 0; r < rh; ++r) {
        for (int col = 0; col < rw; ++col) {
            // Placed (col, r) shows enlarged (X, Y).
            const int X = !turnedByKernel ? col : clockwise ? r : sw - 1 - r;
            // Clockwise, the region's top left shows the enlarged picture's bottom left (0, sh -
            // 1); anticlockwise it shows the top right (sw - 1, 0).
            const int Y = !turnedByKernel ? r : clockwise ? sh - 1 - col : col;
            const uint16_t a = got[size_t(ry + r) * outW + rx + col], b = want[size_t(Y) * sw + X];
            // Each component scaled to 8 bits.
            const int da[3] = {(a >> 11) * 255 / 31, (a >> 5 & 63) * 255 / 63, (a & 31) * 255 / 31};
            // Brings 5-bit and 6-bit steps to one scale before they are summed: red 16 becomes 131
            // and green 32 becomes 129. Multiplying first keeps full scale at exactly 255.
            const int db[3] = {(b >> 11) * 255 / 31, (b >> 5 & 63) * 255 / 63, (b & 31) * 255 / 31};
            for (int i = 0; i < 3; ++i)
                sum += double(da[i] - db[i]) * (da[i] - db[i]);
        }
    }
    const double mse = sum / (3.0 * rw * rh);
    // Identical pictures would divide by zero, so they count as 99 dB.
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

struct Setting
{
    int type;
    bool dither;
    int outW, outH;
    // The kernel the converter is expected to choose for this type, size and dithering; the test
    // asserts it before converting.
    ImgPlaneKernel kernel;
};

class Rgb565Process : public ::testing::TestWithParam<Setting>
{
};

TEST_P(Rgb565Process, EveryDecodedPictureIsTheReferenceAndCloseToSwscale)
{
    const Setting s = GetParam();
    std::string error;
    // Decoded once, by the first setting to run, and shared by the rest. Later settings see an
    // empty error even if decoding failed, so the count check below is what stops them.
    static const std::vector<std::vector<uint8_t>> pictures = DecodedByTheEngine(&error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_EQ(pictures.size(), size_t(kFrames));

    TmxVideoProcess process;
    ASSERT_TRUE(process.Configure(s.outW, s.outH, s.type, s.dither));
    // The same configuration, for the geometry the reference needs.
    ImgConvert geometry;
    geometry.SetInSize(kW, kH);
    geometry.SetOutType(s.type);
    geometry.SetOutSize(s.outW, s.outH);
    geometry.SetDithering(s.dither);
    ASSERT_EQ(geometry.ScaleKernel(), s.kernel);
    ASSERT_TRUE(geometry.Runnable());
    // Where a rotate kernel exists, WindowOf has already turned the planes, and turning again in
    // the PSNR comparison would compare different pixels.
    const bool turnedByKernel = geometry.RotateKernel() == nullptr && (geometry.Flags() & 0x18);
    const bool clockwise = geometry.Flags() & ImgConvert::kTurnCw;

    double worst = 99;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const auto& picture = pictures[i];
        std::vector<uint16_t> out(size_t(s.outW) * s.outH, 0);
        int length = 0;
        ASSERT_TRUE(process.Convert(picture.data(), picture.data() + kW * kH,
                                    picture.data() + kW * kH * 5 / 4, kW, kH,
                                    reinterpret_cast<uint8_t*>(out.data()), &length));
        ASSERT_EQ(length, s.outW * s.outH * 2);
        const Window win = WindowOf(geometry, picture);
        ASSERT_EQ(out, Expected(geometry, win)) << "picture " << i;
        // The region the kernel fills: whole blocks of the window, enlarged, centred.
        const struct
        {
            ImgPlaneKernel k;
            int n, m;
        } blocks[] = {{UpscaleRgb565Dither_3of2, 2, 3},
                      {UpscaleRgb565Dither_2of1, 1, 2},
                      {UpscaleRgb565_3of1, 1, 3},
                      {UpscaleRgb565_4of3Cw, 3, 4},
                      {UpscaleRgb565Dither_4of3Cw, 3, 4}};
        // Each kernel in the settings needs a row in this table; without one no PSNR is taken and
        // worst keeps its starting 99.
        for (const auto& b : blocks) {
            if (b.k != s.kernel)
                continue;
            // Dividing first drops the columns and rows that do not fill a block: 352 / 3 * 4 is
            // 468, while 352 * 4 / 3 would be 469.
            const int ew = win.w / b.n * b.m, eh = win.h / b.n * b.m;
            const int rw = turnedByKernel ? eh : ew, rh = turnedByKernel ? ew : eh;
            int rx = (s.outW - rw) / 2;
            // The 4/3 and 2x kernels start on an even column, so a centred margin of 3 becomes 2.
            // The comparison has to start on the same pixel.
            if (b.m == 4 || b.m == 2)
                rx -= rx % 2;
            const int ry = (s.outH - rh) / 2;
            worst = std::min(worst,
                             PsnrBesideSwscale(out, s.outW, win, rx, ry, rw, rh, turnedByKernel, clockwise));
        }
    }
    std::printf("type %#x dither %d %dx%d: %d pictures, worst %.1f dB beside swscale\n", s.type, s.dither,
                s.outW, s.outH, kFrames, worst);
    // 25 dB is a mean squared error of about 206, or 14 levels of 255. The exact check cannot show
    // a mistake shared by kernel and reference; this one compares with an independent scaler.
    EXPECT_GE(worst, 25.0);
}

// Every RGB565 ratio, dithered and not, on one decoded picture: the kernel of the ratio, the
// reference bit for bit and the PSNR beside swscale; dithered 9/4 has no kernel and converts
// nothing.
TEST(Rgb565Ratios, EveryRatioDitheredOrNot)
{
    std::string error;
    const std::vector<std::vector<uint8_t>> pictures = DecodedByTheEngine(&error);
    ASSERT_FALSE(pictures.empty()) << error;
    const auto& picture = pictures.back();
    const struct
    {
        // l / d is the enlargement; n source pixels become m output pixels in each direction, so n
        // equals d and m equals l in every row.
        int l, d, n, m;
    } ratios[] = {{9, 8, 8, 9}, {5, 4, 4, 5}, {4, 3, 3, 4}, {3, 2, 2, 3}, {7, 4, 4, 7},
                  {2, 1, 1, 2}, {9, 4, 4, 9}, {5, 2, 2, 5}, {3, 1, 1, 3}};
    for (const auto& r : ratios) {
        for (const bool dither : {false, true}) {
            // The mask applies to the whole quotient and makes it even: at 4/3 the width 469
            // becomes 468.
            const int outW = kW * r.l / r.d & ~1, outH = kH * r.l / r.d & ~1;
            ImgConvert convert;
            convert.SetInSize(kW, kH);
            convert.SetOutType(0x3105);
            convert.SetOutSize(outW, outH);
            convert.SetDithering(dither);
            std::vector<uint16_t> out(size_t(outW) * outH, 0);
            // The result is the number of bytes written, two per pixel, or 0 when nothing was
            // converted.
            const int n =
                convert.Convert(picture.data(), picture.data() + kW * kH, picture.data() + kW * kH * 5 / 4,
                                reinterpret_cast<uint8_t*>(out.data()));
            if (dither && r.l == 9 && r.d == 4) {
                EXPECT_EQ(n, 0);
                continue;
            }
            ASSERT_EQ(n, outW * outH * 2) << r.l << "/" << r.d << " dither " << dither;
            const Window win = WindowOf(convert, picture);
            // This kernel reads 16-bit pixels instead of 32-bit words, so Expected has no entry
            // for it and would report a failure; here only the PSNR covers it.
            if (convert.ScaleKernel() != UpscaleRgb565_2of1)  // its reference is in the kernel tests
                ASSERT_EQ(out, Expected(convert, win)) << r.l << "/" << r.d << " dither " << dither;
            const int ew = win.w / r.n * r.m, eh = win.h / r.n * r.m;
            int rx = (outW - ew) / 2;
            if (r.m == 4 || r.m == 2)
                rx -= rx % 2;
            const double psnr = PsnrBesideSwscale(out, outW, win, rx, (outH - eh) / 2, ew, eh, false, false);
            std::printf("%d/%d dither %d: %.1f dB beside swscale\n", r.l, r.d, dither, psnr);
            EXPECT_GE(psnr, 25.0) << r.l << "/" << r.d << " dither " << dither;
        }
    }
}

// 384 x 468 is the turned case: 288 * 4 / 3 wide and 352 / 3 * 4 high. The other sizes are 3/2, 2
// and 3 times 352 x 288, upright.
INSTANTIATE_TEST_SUITE_P(RendererSettings, Rgb565Process,
                         ::testing::Values(Setting{0x3104, true, 528, 432, UpscaleRgb565Dither_3of2},
                                           Setting{0x3105, true, 704, 576, UpscaleRgb565Dither_2of1},
                                           Setting{0x3104, false, 1056, 864, UpscaleRgb565_3of1},
                                           Setting{0x3105, false, 384, 468, UpscaleRgb565_4of3Cw},
                                           Setting{0x3104, true, 384, 468, UpscaleRgb565Dither_4of3Cw}));

}  // namespace
