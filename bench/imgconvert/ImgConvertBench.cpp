// The picture converter beside libswscale on the same frames, in one run: 720p I420 to 32-bit RGB
// at its own size (ImgConvert type 0x3101 against sws_scale YUV420P to BGRA with SWS_POINT); CIF
// doubled and tripled in 32-bit RGB, and doubled and enlarged 3/2 in dithered RGB565 (type
// 0x3104 against sws_scale to RGB565), against SWS_BILINEAR. Before timing, each case's picture is
// compared with swscale's by PSNR over the colour channels: at least 40 dB at its own size; scaled,
// where the two filters place their phases differently, at least what the converter's own kernel
// reaches on these frames less 0.2 dB, so a worse kernel fails (nearest neighbour reaches 27.5 dB
// where the kernel reaches 28). Prints the time per frame of
// each and the ratio beside its target (at most 1.5 times swscale's time), "MISSED" where missed.
#include "bench/common/Targets.h"
#include "media/vidora/imgconvert/ImgConvert.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Frames
{
    int w = 0, h = 0;
    std::vector<uint8_t> bytes;
    int Count() const { return int(bytes.size() / (size_t(w) * h * 3 / 2)); }
    const uint8_t* Y(int i) const { return bytes.data() + size_t(i) * w * h * 3 / 2; }
};

// Ten frames of ffmpeg's testsrc2 at w x h, I420.
Frames Make(int w, int h)
{
    Frames f{w, h, {}};
    const std::string command = "ffmpeg -v error -f lavfi -i testsrc2=size=" + std::to_string(w) + "x" +
                                std::to_string(h) + ":rate=25 -frames:v 10 -f rawvideo -pix_fmt yuv420p -";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return f;
    f.bytes.resize(size_t(w) * h * 3 / 2 * 10);
    const size_t n = std::fread(f.bytes.data(), 1, f.bytes.size(), pipe);
    ::pclose(pipe);
    f.bytes.resize(n - n % (size_t(w) * h * 3 / 2));
    return f;
}

const Frames& Hd()
{
    static const Frames f = Make(1280, 720);
    return f;
}

const Frames& Cif()
{
    static const Frames f = Make(352, 288);
    return f;
}

constexpr int kCases = 5;
double g_ours[kCases], g_reference[kCases];

// One comparison: the source frames, the output size as num / den of the source, our output type
// and dithering, swscale's pixel format and filter.
struct Case
{
    const char* name;
    const Frames& (*frames)();
    int num, den;
    int type;
    bool dither;
    AVPixelFormat format;
    int flags;
    int bytes;
    double floorDb;  // the least PSNR against swscale's picture
};

const Case kCaseList[kCases] = {
    {"720p at its own size", Hd, 1, 1, 0x3101, false, AV_PIX_FMT_BGRA, SWS_POINT, 4, 40.0},
    {"CIF doubled", Cif, 2, 1, 0x3101, false, AV_PIX_FMT_BGRA, SWS_BILINEAR, 4, 27.9},
    {"CIF tripled", Cif, 3, 1, 0x3101, false, AV_PIX_FMT_BGRA, SWS_BILINEAR, 4, 27.7},
    {"CIF doubled, dithered RGB565", Cif, 2, 1, 0x3104, true, AV_PIX_FMT_RGB565, SWS_BILINEAR, 2, 28.1},
    {"CIF 3/2, dithered RGB565", Cif, 3, 2, 0x3104, true, AV_PIX_FMT_RGB565, SWS_BILINEAR, 2, 28.1},
};

void Ours(benchmark::State& state, int index)
{
    const Case& c = kCaseList[index];
    const Frames& f = c.frames();
    const int ow = f.w * c.num / c.den, oh = f.h * c.num / c.den;
    ImgConvert convert;
    convert.SetInSize(f.w, f.h);
    convert.SetOutType(c.type);
    convert.SetDithering(c.dither);
    convert.SetOutSize(ow, oh);
    std::vector<uint8_t> out(size_t(ow) * oh * c.bytes);
    int64_t frames = 0;
    for (auto _ : state) {
        const uint8_t* y = f.Y(int(frames % f.Count()));
        if (convert.Convert(y, y + f.w * f.h, y + f.w * f.h * 5 / 4, out.data()) == 0) {
            state.SkipWithError("nothing converted");
            return;
        }
        benchmark::DoNotOptimize(out.data());
        ++frames;
    }
    state.SetItemsProcessed(frames);
}

void Reference(benchmark::State& state, int index)
{
    const Case& c = kCaseList[index];
    const Frames& f = c.frames();
    const int ow = f.w * c.num / c.den, oh = f.h * c.num / c.den;
    SwsContext* context =
        sws_getContext(f.w, f.h, AV_PIX_FMT_YUV420P, ow, oh, c.format, c.flags, nullptr, nullptr, nullptr);
    std::vector<uint8_t> out(size_t(ow) * oh * c.bytes);
    int64_t frames = 0;
    for (auto _ : state) {
        const uint8_t* y = f.Y(int(frames % f.Count()));
        const uint8_t* const planes[3] = {y, y + f.w * f.h, y + f.w * f.h * 5 / 4};
        const int pitches[3] = {f.w, f.w / 2, f.w / 2};
        uint8_t* const target[1] = {out.data()};
        const int targetPitch[1] = {ow * c.bytes};
        sws_scale(context, planes, pitches, 0, f.h, target, targetPitch);
        benchmark::DoNotOptimize(out.data());
        ++frames;
    }
    state.SetItemsProcessed(frames);
    sws_freeContext(context);
}

// swscale's picture of frame 0 with the filter.
std::vector<uint8_t> SwscalePicture(const Case& c, int flags)
{
    const Frames& f = c.frames();
    const int ow = f.w * c.num / c.den, oh = f.h * c.num / c.den;
    std::vector<uint8_t> out(size_t(ow) * oh * c.bytes);
    const uint8_t* y = f.Y(0);
    SwsContext* context =
        sws_getContext(f.w, f.h, AV_PIX_FMT_YUV420P, ow, oh, c.format, flags, nullptr, nullptr, nullptr);
    const uint8_t* const planes[3] = {y, y + f.w * f.h, y + f.w * f.h * 5 / 4};
    const int pitches[3] = {f.w, f.w / 2, f.w / 2};
    uint8_t* const target[1] = {out.data()};
    const int targetPitch[1] = {ow * c.bytes};
    sws_scale(context, planes, pitches, 0, f.h, target, targetPitch);
    sws_freeContext(context);
    return out;
}

// The PSNR of one picture against another over the colour channels (8-bit each, or RGB565's
// fields scaled to 8 bits).
double Psnr(const Case& c, const std::vector<uint8_t>& ours, const std::vector<uint8_t>& theirs)
{
    double sum = 0;
    size_t n = 0;
    for (size_t p = 0; p < ours.size() / c.bytes; ++p) {
        int a[3], b[3];
        if (c.bytes == 4) {
            for (int k = 0; k < 3; ++k)
                a[k] = ours[4 * p + k], b[k] = theirs[4 * p + k];
        } else {
            const int u = ours[2 * p] | ours[2 * p + 1] << 8, v = theirs[2 * p] | theirs[2 * p + 1] << 8;
            a[0] = (u >> 11) << 3, a[1] = ((u >> 5) & 63) << 2, a[2] = (u & 31) << 3;
            b[0] = (v >> 11) << 3, b[1] = ((v >> 5) & 63) << 2, b[2] = (v & 31) << 3;
        }
        for (int k = 0; k < 3; ++k, ++n)
            sum += double(a[k] - b[k]) * (a[k] - b[k]);
    }
    return sum == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * double(n) / sum);
}

// The PSNR of our picture of frame 0 against swscale's.
double PictureCheck(int index)
{
    const Case& c = kCaseList[index];
    const Frames& f = c.frames();
    const int ow = f.w * c.num / c.den, oh = f.h * c.num / c.den;
    ImgConvert convert;
    convert.SetInSize(f.w, f.h);
    convert.SetOutType(c.type);
    convert.SetDithering(c.dither);
    convert.SetOutSize(ow, oh);
    std::vector<uint8_t> ours(size_t(ow) * oh * c.bytes);
    const uint8_t* y = f.Y(0);
    if (convert.Convert(y, y + f.w * f.h, y + f.w * f.h * 5 / 4, ours.data()) == 0)
        return 0;
    return Psnr(c, ours, SwscalePicture(c, c.flags));
}

// Keeps the CPU time per iteration of each run, by name.
class Keeper : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const double ms = run.GetAdjustedCPUTime();  // in the run's unit (ms)
            const std::string name = run.benchmark_name();
            for (int i = 0; i < kCases; ++i) {
                if (name.rfind("ImgConvert/" + std::to_string(i) + "/", 0) == 0)
                    g_ours[i] = ms;
                else if (name.rfind("Swscale/" + std::to_string(i) + "/", 0) == 0)
                    g_reference[i] = ms;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (Hd().Count() == 0 || Cif().Count() == 0) {
        std::fprintf(stderr, "ffmpeg could not make the test frames\n");
        return 1;
    }
    for (int i = 0; i < kCases; ++i) {
        benchmark::RegisterBenchmark(("ImgConvert/" + std::to_string(i) + "/").c_str(), Ours, i)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
        benchmark::RegisterBenchmark(("Swscale/" + std::to_string(i) + "/").c_str(), Reference, i)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
    }
    bool same[kCases];
    bool all = true;
    for (int i = 0; i < kCases; ++i) {
        const double psnr = PictureCheck(i);
        const double floor = kCaseList[i].floorDb;
        same[i] = psnr >= floor;
        std::printf("output check %s: %.2f dB against swscale (target: at least %.1f) %s\n",
                    kCaseList[i].name, psnr, floor, benchsupport::AtLeast(psnr, floor));
        // The bound must tell the kernel from nearest neighbour, which the same frames show.
        if (kCaseList[i].num != kCaseList[i].den) {
            const double nearest = Psnr(kCaseList[i], SwscalePicture(kCaseList[i], SWS_POINT),
                                        SwscalePicture(kCaseList[i], kCaseList[i].flags));
            std::printf("  nearest neighbour reaches %.2f dB: the bound %s\n", nearest,
                        nearest < floor ? "tells them apart" : "passes it, MISSED");
            same[i] = same[i] && nearest < floor;
        }
        all = all && same[i];
    }
    Keeper reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int i = 0; i < kCases; ++i) {
        if (g_reference[i] > 0) {
            const double x = g_ours[i] / g_reference[i];
            std::printf(
                "%s: ImgConvert %.3f ms, swscale %.3f ms a frame, ratio %.2f (target at most 1.5) %s\n",
                kCaseList[i].name, g_ours[i], g_reference[i], x,
                same[i] ? benchsupport::AtMost(x, 1.5) : "MISSED (output differs)");
        }
    }
    benchmark::Shutdown();
    return all ? 0 : 1;
}
