// The picture converter beside libswscale on the same frames, in one run: 720p I420 to 32-bit RGB
// at its own size (ImgConvert type 0x3101 against sws_scale YUV420P to BGRA with SWS_POINT), and
// CIF doubled (against SWS_BILINEAR). Prints the time per frame of each and the ratio; target: at
// most 1.5 times swscale's time.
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

double g_ours[2], g_reference[2];

void Ours(benchmark::State& state, const Frames& f, int scale)
{
    ImgConvert convert;
    convert.SetInSize(f.w, f.h);
    convert.SetOutType(0x3101);
    convert.SetOutSize(f.w * scale, f.h * scale);
    std::vector<uint8_t> out(size_t(f.w) * scale * f.h * scale * 4);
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

void Reference(benchmark::State& state, const Frames& f, int scale, int flags)
{
    SwsContext* context = sws_getContext(f.w, f.h, AV_PIX_FMT_YUV420P, f.w * scale, f.h * scale,
                                         AV_PIX_FMT_BGRA, flags, nullptr, nullptr, nullptr);
    std::vector<uint8_t> out(size_t(f.w) * scale * f.h * scale * 4);
    int64_t frames = 0;
    for (auto _ : state) {
        const uint8_t* y = f.Y(int(frames % f.Count()));
        const uint8_t* const planes[3] = {y, y + f.w * f.h, y + f.w * f.h * 5 / 4};
        const int pitches[3] = {f.w, f.w / 2, f.w / 2};
        uint8_t* const target[1] = {out.data()};
        const int targetPitch[1] = {f.w * scale * 4};
        sws_scale(context, planes, pitches, 0, f.h, target, targetPitch);
        benchmark::DoNotOptimize(out.data());
        ++frames;
    }
    state.SetItemsProcessed(frames);
    sws_freeContext(context);
}

void BM_ImgConvert720p(benchmark::State& state)
{
    Ours(state, Hd(), 1);
}
void BM_Swscale720pPoint(benchmark::State& state)
{
    Reference(state, Hd(), 1, SWS_POINT);
}
void BM_ImgConvertCifDoubled(benchmark::State& state)
{
    Ours(state, Cif(), 2);
}
void BM_SwscaleCifDoubledBilinear(benchmark::State& state)
{
    Reference(state, Cif(), 2, SWS_BILINEAR);
}

BENCHMARK(BM_ImgConvert720p)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Swscale720pPoint)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ImgConvertCifDoubled)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SwscaleCifDoubledBilinear)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Keeps the CPU time per iteration of each run, by name.
class Keeper : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const double ms = run.GetAdjustedCPUTime();  // in the run's unit (ms)
            const std::string name = run.benchmark_name();
            if (name == "BM_ImgConvert720p/min_time:1.000")
                g_ours[0] = ms;
            else if (name == "BM_Swscale720pPoint/min_time:1.000")
                g_reference[0] = ms;
            else if (name == "BM_ImgConvertCifDoubled/min_time:1.000")
                g_ours[1] = ms;
            else if (name == "BM_SwscaleCifDoubledBilinear/min_time:1.000")
                g_reference[1] = ms;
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
    Keeper reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char* names[2] = {"720p at its own size", "CIF doubled"};
    for (int i = 0; i < 2; ++i) {
        if (g_reference[i] > 0)
            std::printf("%s: ImgConvert %.3f ms, swscale %.3f ms a frame, ratio %.2f (target at most 1.5)\n",
                        names[i], g_ours[i], g_reference[i], g_ours[i] / g_reference[i]);
    }
    benchmark::Shutdown();
    return 0;
}
