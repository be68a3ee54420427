// The picture converter beside libswscale on the same frames, in one run: 720p I420 to 32-bit RGB
// at its own size (ImgConvert type 0x3101 against sws_scale YUV420P to BGRA with SWS_POINT); CIF
// doubled and tripled in 32-bit RGB, and doubled and enlarged 3/2 in dithered RGB565 (type
// 0x3104 against sws_scale to RGB565), against SWS_BILINEAR. Prints the time per frame of each and
// the ratio; target: at most 1.5 times swscale's time.
#include "media/vidora/imgconvert/ImgConvert.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <benchmark/benchmark.h>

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
};

const Case kCaseList[kCases] = {
    {"720p at its own size", Hd, 1, 1, 0x3101, false, AV_PIX_FMT_BGRA, SWS_POINT, 4},
    {"CIF doubled", Cif, 2, 1, 0x3101, false, AV_PIX_FMT_BGRA, SWS_BILINEAR, 4},
    {"CIF tripled", Cif, 3, 1, 0x3101, false, AV_PIX_FMT_BGRA, SWS_BILINEAR, 4},
    {"CIF doubled, dithered RGB565", Cif, 2, 1, 0x3104, true, AV_PIX_FMT_RGB565, SWS_BILINEAR, 2},
    {"CIF 3/2, dithered RGB565", Cif, 3, 2, 0x3104, true, AV_PIX_FMT_RGB565, SWS_BILINEAR, 2},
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
    Keeper reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int i = 0; i < kCases; ++i) {
        if (g_reference[i] > 0)
            std::printf("%s: ImgConvert %.3f ms, swscale %.3f ms a frame, ratio %.2f (target at most 1.5)\n",
                        kCaseList[i].name, g_ours[i], g_reference[i], g_ours[i] / g_reference[i]);
    }
    benchmark::Shutdown();
    return 0;
}
