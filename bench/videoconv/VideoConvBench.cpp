// One iteration converts one picture of the test pattern at 176x144, 352x288 or 1408x1152.
// "ours": the video library's fixed-point conversions (BGR24 to I420 as the captured-frame hook
// does; I420 to BGR24 and the in-place row swap as the camera inset and the render path do).
// "swscale": libswscale converting the same pictures, full-range BT.601 on its YUV side as ours is
// (the J format: its plain I420 writes the limited range whatever the colour-space details say),
// bilinear, no scaling. Before timing, the outputs are compared: luma and BGR at most 3 levels
// apart (ours has its chroma offset at 127, so a step of about one is expected). After the table,
// the ratios ours / swscale from the median and the fastest repetition beside the target (at most
// 1.5), "MISSED" where the median misses it.
#include "bench/common/Targets.h"
#include "media/video/VideoConvert.h"
#include "platform/capture/CaptureSource.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

struct Size
{
    const char* name;
    int w, h;
};
const Size kSizes[] = {{"176x144", 176, 144}, {"352x288", 352, 288}, {"1408x1152", 1408, 1152}};

struct Pictures
{
    std::vector<uint8_t> i420, bgr;
};
const Pictures& PicturesOf(int s)
{
    static std::map<int, Pictures> cache;
    auto it = cache.find(s);
    if (it != cache.end())
        return it->second;
    Pictures& p = cache[s];
    const int w = kSizes[s].w, h = kSizes[s].h;
    p.i420.resize(static_cast<size_t>(w) * h * 3 / 2);
    capture::drawTestPattern(7, w, h, p.i420.data());
    p.bgr.resize(static_cast<size_t>(w) * h * 3);
    mmv::i420ToBgr(p.i420.data(), w, h, p.bgr.data(), w * 3);
    return p;
}

SwsContext* Context(int w, int h, bool toYuv)
{
    SwsContext* c = sws_getContext(w, h, toYuv ? AV_PIX_FMT_BGR24 : AV_PIX_FMT_YUVJ420P, w, h,
                                   toYuv ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr,
                                   nullptr, nullptr);
    int* inv = nullptr;
    int* table = nullptr;
    int srcRange = 0, dstRange = 0, brightness = 0, contrast = 0, saturation = 0;
    sws_getColorspaceDetails(c, &inv, &srcRange, &table, &dstRange, &brightness, &contrast, &saturation);
    const int* bt601 = sws_getCoefficients(SWS_CS_ITU601);
    sws_setColorspaceDetails(c, bt601, 1, bt601, 1, brightness, contrast, saturation);
    return c;
}

void SwsToYuv(SwsContext* c, const Pictures& p, int w, int h, std::vector<uint8_t>& out)
{
    const uint8_t* src[1] = {p.bgr.data()};
    const int srcStride[1] = {w * 3};
    uint8_t* dst[3] = {out.data(), out.data() + w * h, out.data() + w * h * 5 / 4};
    const int dstStride[3] = {w, w / 2, w / 2};
    sws_scale(c, src, srcStride, 0, h, dst, dstStride);
}

void SwsToBgr(SwsContext* c, const Pictures& p, int w, int h, std::vector<uint8_t>& out)
{
    const uint8_t* src[3] = {p.i420.data(), p.i420.data() + w * h, p.i420.data() + w * h * 5 / 4};
    const int srcStride[3] = {w, w / 2, w / 2};
    uint8_t* dst[1] = {out.data()};
    const int dstStride[1] = {w * 3};
    sws_scale(c, src, srcStride, 0, h, dst, dstStride);
}

void OursToYuv(benchmark::State& state, int s)
{
    const Pictures& p = PicturesOf(s);
    const int w = kSizes[s].w, h = kSizes[s].h;
    std::vector<uint8_t> out(p.i420.size());
    for (auto _ : state) {
        mmv::bgrToI420(p.bgr.data(), w * 3, w, h, out.data());
        benchmark::DoNotOptimize(out.data());
    }
}

void SwscaleToYuv(benchmark::State& state, int s)
{
    const Pictures& p = PicturesOf(s);
    const int w = kSizes[s].w, h = kSizes[s].h;
    SwsContext* c = Context(w, h, true);
    std::vector<uint8_t> out(p.i420.size());
    for (auto _ : state) {
        SwsToYuv(c, p, w, h, out);
        benchmark::DoNotOptimize(out.data());
    }
    sws_freeContext(c);
}

void OursToBgr(benchmark::State& state, int s)
{
    const Pictures& p = PicturesOf(s);
    const int w = kSizes[s].w, h = kSizes[s].h;
    std::vector<uint8_t> out(p.bgr.size()), row(static_cast<size_t>(w) * 3);
    for (auto _ : state) {
        mmv::i420ToBgr(p.i420.data(), w, h, out.data(), w * 3);
        mmv::swapRows(out.data(), w * 3, h, row.data(), w * 3);
        benchmark::DoNotOptimize(out.data());
    }
}

void SwscaleToBgr(benchmark::State& state, int s)
{
    const Pictures& p = PicturesOf(s);
    const int w = kSizes[s].w, h = kSizes[s].h;
    SwsContext* c = Context(w, h, false);
    std::vector<uint8_t> out(p.bgr.size());
    for (auto _ : state) {
        SwsToBgr(c, p, w, h, out);
        benchmark::DoNotOptimize(out.data());
    }
    sws_freeContext(c);
}

int MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    int m = 0;
    for (size_t i = 0; i < a.size(); ++i)
        m = std::max(m, std::abs(int(a[i]) - int(b[i])));
    return m;
}

// Prints the largest differences of the outputs; true when all are within 3 levels.
bool PrintDifferences()
{
    bool same = true;
    for (int s = 0; s < 3; ++s) {
        const Pictures& p = PicturesOf(s);
        const int w = kSizes[s].w, h = kSizes[s].h;
        std::vector<uint8_t> ours(p.i420.size()), ref(p.i420.size());
        mmv::bgrToI420(p.bgr.data(), w * 3, w, h, ours.data());
        SwsContext* c = Context(w, h, true);
        SwsToYuv(c, p, w, h, ref);
        sws_freeContext(c);
        std::vector<uint8_t> oursBgr(p.bgr.size()), refBgr(p.bgr.size());
        mmv::i420ToBgr(p.i420.data(), w, h, oursBgr.data(), w * 3);
        c = Context(w, h, false);
        SwsToBgr(c, p, w, h, refBgr);
        sws_freeContext(c);
        const std::vector<uint8_t> oursY(ours.begin(), ours.begin() + w * h),
            refY(ref.begin(), ref.begin() + w * h);
        // Luma and BGR are pixel by pixel; the chroma of I420 is subsampled by different filters
        // (a 2x2 mean, swscale's bilinear siting), so its largest difference is shown, not judged.
        const int y = MaxDifference(oursY, refY), bgr = MaxDifference(oursBgr, refBgr);
        const bool ok = y <= 3 && bgr <= 3;
        same = same && ok;
        std::printf(
            "output check %-9s largest difference to swscale: Y %d, BGR %d (at most 3), I420 %d: %s\n",
            kSizes[s].name, y, bgr, MaxDifference(ours, ref), ok ? "ok" : "DIFFERENT");
    }
    return same;
}

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration)
                times[r.benchmark_name()].push_back(r.GetAdjustedCPUTime());
        ConsoleReporter::ReportRuns(runs);
    }
    static double Median(std::vector<double> v)
    {
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    }
    static double Best(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
    std::map<std::string, std::vector<double>> times;
};

}  // namespace

int main(int argc, char** argv)
{
    const bool same = PrintDifferences();
    for (int s = 0; s < 3; ++s) {
        const std::string n = kSizes[s].name;
        benchmark::RegisterBenchmark(("ours/bgr_to_i420/" + n).c_str(), OursToYuv, s);
        benchmark::RegisterBenchmark(("swscale/bgr_to_i420/" + n).c_str(), SwscaleToYuv, s);
        benchmark::RegisterBenchmark(("ours/i420_to_bgr/" + n).c_str(), OursToBgr, s);
        benchmark::RegisterBenchmark(("swscale/i420_to_bgr/" + n).c_str(), SwscaleToBgr, s);
    }
    std::vector<char*> args(argv, argv + argc);
    std::string reps = "--benchmark_repetitions=5";
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    bool given = false;
    for (int i = 1; i < argc; ++i)
        given = given || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    if (!given) {
        args.push_back(&reps[0]);
        args.push_back(&interleave[0]);
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nratio ours / swscale (CPU time; median, fastest), target at most 1.5:\n");
    for (const char* kind : {"bgr_to_i420", "i420_to_bgr"})
        for (const Size& s : kSizes) {
            const std::string tail = std::string(kind) + "/" + s.name;
            const auto& o = reporter.times["ours/" + tail];
            const auto& r = reporter.times["swscale/" + tail];
            if (o.empty() || r.empty())
                continue;
            const double median = RatioReporter::Median(o) / RatioReporter::Median(r);
            std::printf("  %-22s %.2f  %.2f (target at most 1.5) %s\n", tail.c_str(), median,
                        RatioReporter::Best(o) / RatioReporter::Best(r),
                        same ? benchsupport::AtMost(median, 1.5) : "MISSED (output differs)");
        }
    return same ? 0 : 1;
}
