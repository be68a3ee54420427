// The AAC decoder's transform beside libavutil's in one run: the inverse MDCT of 1024 and of 128
// coefficients (pre-twiddle, FFT and post-twiddle, giving the half of the output that the windows
// read) with the plain and the SSE2 kernel set, and av_tx's double-precision inverse MDCT of the
// same lengths on the same spectra. Prints the ratio of each set to libavutil (target: the SSE2
// set at 0.5x libavutil's speed or better).
#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/codecs/aac/AacFilterBank.h"
#include "media/vidora/codecs/aac/AacKernels.h"

extern "C" {
#include <libavutil/tx.h>
}

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>

namespace {

constexpr int kSpectra = 16;
double* g_spectra = nullptr;  // kSpectra x 1024

AacKernelSet g_sets[2];

void BM_Aac(benchmark::State& state)
{
    const AacKernelSet& k = g_sets[state.range(0)];
    const int n = static_cast<int>(state.range(1));
    const bool isLong = n == 1024;
    const void* const* t = AacFilterBankTables();
    const auto* reversal =
        static_cast<const uint16_t*>(t[isLong ? AAC_TABLE_REVERSAL_LONG : AAC_TABLE_REVERSAL_SHORT]);
    const auto* pre = static_cast<const double*>(t[isLong ? AAC_TABLE_PRE_LONG : AAC_TABLE_PRE_SHORT]);
    const auto* fftTable = static_cast<const double*>(t[isLong ? AAC_TABLE_FFT_LONG : AAC_TABLE_FFT_SHORT]);
    const auto* post = static_cast<const double*>(t[isLong ? AAC_TABLE_POST_LONG : AAC_TABLE_POST_SHORT]);
    auto fft = isLong ? k.Fft512 : k.Fft64;
    auto* work = static_cast<double*>(TmxMallocz(1024 * sizeof(double)));
    auto* out = static_cast<double*>(TmxMallocz(1024 * sizeof(double)));
    int i = 0;
    for (auto _ : state) {
        const double* x = g_spectra + 1024 * (i++ % kSpectra);
        k.ImdctPreTwiddle(work, x, reversal, pre, n);
        fft(work, fftTable);
        k.ImdctPostTwiddle(out, work, post, n);
        benchmark::DoNotOptimize(out[n / 2]);
    }
    state.counters["ops/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    TmxFree(&work);
    TmxFree(&out);
}

void BM_AvTx(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    AVTXContext* ctx = nullptr;
    av_tx_fn fn = nullptr;
    const double scale = 1.0;
    if (av_tx_init(&ctx, &fn, AV_TX_DOUBLE_MDCT, 1, n, &scale, 0) < 0) {
        state.SkipWithError("av_tx_init failed");
        return;
    }
    auto* out = static_cast<double*>(TmxMallocz(2048 * sizeof(double)));
    int i = 0;
    for (auto _ : state) {
        double* x = g_spectra + 1024 * (i++ % kSpectra);
        fn(ctx, out, x, sizeof(double));
        benchmark::DoNotOptimize(out[n / 2]);
    }
    state.counters["ops/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    av_tx_uninit(&ctx);
    TmxFree(&out);
}

BENCHMARK(BM_Aac)->ArgNames({"set", "n"})->Args({0, 1024})->Args({1, 1024})->Args({0, 128})->Args({1, 128});
BENCHMARK(BM_AvTx)->ArgName("n")->Arg(1024)->Arg(128);

class RateReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            auto it = run.counters.find("ops/s");
            if (it != run.counters.end())
                rates[run.benchmark_name()] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> rates;
};

}  // namespace

int main(int argc, char** argv)
{
    g_spectra = static_cast<double*>(TmxMallocz(kSpectra * 1024 * sizeof(double)));
    std::mt19937 random(1);
    std::normal_distribution<double> d(0.0, 1000.0);
    for (int i = 0; i < kSpectra * 1024; ++i)
        g_spectra[i] = d(random);
    AacInstallPlainKernels(&g_sets[0]);
    AacInstallPlainKernels(&g_sets[1]);
    AacInstallSse2Kernels(&g_sets[1]);

    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto ratio = [&](const std::string& ours, const std::string& reference) {
        const double a = reporter.rates[ours];
        const double b = reporter.rates[reference];
        return b > 0 ? a / b : 0.0;
    };
    std::printf(
        "\nAAC inverse MDCT against libavutil's av_tx double inverse MDCT (ratio = our speed / its speed)\n");
    for (int n : {1024, 128}) {
        const std::string ref = "BM_AvTx/n:" + std::to_string(n);
        std::printf("  %4d coefficients: plain set %.2fx, SSE2 set %.2fx (target for SSE2: 0.5x)\n", n,
                    ratio("BM_Aac/set:0/n:" + std::to_string(n), ref),
                    ratio("BM_Aac/set:1/n:" + std::to_string(n), ref));
    }
    TmxFree(&g_spectra);
    return 0;
}
