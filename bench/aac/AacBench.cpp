// The AAC decoder beside libavcodec and libavutil in one run.
//  - Whole decode: a 600 s stereo 44.1 kHz 128 kbit/s LC file and a 60 s 5.1 48 kHz 384 kbit/s
//    file, made with ffmpeg when the benchmark starts and held in memory, decoded through
//    TAAC_Init's table (the engine's calls: four frames a call) and through libavcodec's aac
//    decoder (its ADTS parser, send_packet / receive_frame, one thread); the same with a 600 s
//    stereo 44.1 kHz Main-profile file with prediction. Before timing, our PCM of each file is
//    checked against libavcodec's decode of it (ffmpeg's s16 output): the same sample count, an
//    RMS difference of at most 0.29 LSB and no sample more than 2 LSB off, as the decoder's tests
//    hold it (the files are made without noise substitution, whose noise no two decoders share).
//    Prints x realtime for each and their ratio beside the target (at least 0.5x
//    libavcodec's speed, 5.1 included), "MISSED" where it is missed.
//  - The transform: the inverse MDCT of 1024 and of 128 coefficients (pre-twiddle, FFT and
//    post-twiddle, giving the half of the output that the windows read) with the plain and the
//    SSE2 kernel set, and av_tx's single-precision inverse MDCT (the float transform a decoder
//    uses) of the same lengths on the same spectra. Before timing, each length's output is checked
//    against av_tx's: the same samples up to av_tx's scale, at most 1e-4 of their RMS off.
#include "bench/common/CodecPcm.h"
#include "bench/common/Targets.h"
#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/codecs/aac/AacCodec.h"
#include "media/vidora/codecs/aac/AacFilterBank.h"
#include "media/vidora/codecs/aac/AacKernels.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/tx.h>
}

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kSpectra = 16;
double* g_spectra = nullptr;      // kSpectra x 1024
float* g_floatSpectra = nullptr;  // the same, in single precision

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
    const float scale = 1.0f;
    if (av_tx_init(&ctx, &fn, AV_TX_FLOAT_MDCT, 1, n, &scale, 0) < 0) {
        state.SkipWithError("av_tx_init failed");
        return;
    }
    auto* out = static_cast<float*>(TmxMallocz(2048 * sizeof(float)));
    int i = 0;
    for (auto _ : state) {
        float* x = g_floatSpectra + 1024 * (i++ % kSpectra);
        fn(ctx, out, x, sizeof(float));
        benchmark::DoNotOptimize(out[n / 2]);
    }
    state.counters["ops/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    av_tx_uninit(&ctx);
    TmxFree(&out);
}

// The relative RMS difference of `ours` from `theirs` brought to our scale by least squares. Our
// transform leaves the n samples the windows read in the order they read them, av_tx the middle
// half of the whole output: the same samples, possibly reversed, their halves swapped or one
// half negated. The least difference over those layouts.
double Difference(const double* ours, const float* theirs, int n)
{
    double best = 1;
    for (int layout = 0; layout < 8; ++layout) {
        const bool reversed = layout & 1, swapped = layout & 2, negated = layout & 4;
        const auto at = [&](int j) {
            int i = reversed ? n - 1 - j : j;
            i = swapped ? (i + n / 2) % n : i;
            return negated && j >= n / 2 ? -ours[i] : ours[i];
        };
        double cross = 0, own = 0;
        for (int j = 0; j < n; ++j) {
            cross += at(j) * theirs[j];
            own += double(theirs[j]) * theirs[j];
        }
        if (own == 0)
            return 1;
        const double a = cross / own;
        double error = 0, energy = 0;
        for (int j = 0; j < n; ++j) {
            error += (at(j) - a * theirs[j]) * (at(j) - a * theirs[j]);
            energy += at(j) * at(j);
        }
        if (energy > 0)
            best = std::min(best, std::sqrt(error / energy));
    }
    return best;
}

// Our inverse MDCT of the first spectrum (SSE2 set) against av_tx's float one: the relative RMS
// difference once av_tx's output is brought to our scale by least squares (1 when either fails).
double TransformDifference(int n)
{
    const AacKernelSet& k = g_sets[1];
    const bool isLong = n == 1024;
    const void* const* t = AacFilterBankTables();
    const auto* reversal =
        static_cast<const uint16_t*>(t[isLong ? AAC_TABLE_REVERSAL_LONG : AAC_TABLE_REVERSAL_SHORT]);
    const auto* pre = static_cast<const double*>(t[isLong ? AAC_TABLE_PRE_LONG : AAC_TABLE_PRE_SHORT]);
    const auto* fftTable = static_cast<const double*>(t[isLong ? AAC_TABLE_FFT_LONG : AAC_TABLE_FFT_SHORT]);
    const auto* post = static_cast<const double*>(t[isLong ? AAC_TABLE_POST_LONG : AAC_TABLE_POST_SHORT]);
    // Aligned as the kernels and av_tx's SIMD code need.
    auto* work = static_cast<double*>(TmxMallocz(1024 * sizeof(double)));
    auto* ours = static_cast<double*>(TmxMallocz(1024 * sizeof(double)));
    auto* theirs = static_cast<float*>(TmxMallocz(2048 * sizeof(float)));
    k.ImdctPreTwiddle(work, g_spectra, reversal, pre, n);
    (isLong ? k.Fft512 : k.Fft64)(work, fftTable);
    k.ImdctPostTwiddle(ours, work, post, n);
    AVTXContext* ctx = nullptr;
    av_tx_fn fn = nullptr;
    const float scale = 1.0f;
    double difference = 1;
    if (av_tx_init(&ctx, &fn, AV_TX_FLOAT_MDCT, 1, n, &scale, 0) == 0) {
        fn(ctx, theirs, g_floatSpectra, sizeof(float));
        av_tx_uninit(&ctx);
        difference = Difference(ours, theirs, n);
    }
    TmxFree(&work);
    TmxFree(&ours);
    TmxFree(&theirs);
    return difference;
}

// A stream made with ffmpeg, in memory.
struct Stream
{
    std::vector<uint8_t> bytes;
    double seconds;
    std::vector<int16_t> reference;  // libavcodec's decode, s16 interleaved in its channel order
};
Stream g_streams[3];  // 0 stereo, 1 5.1, 2 Main-profile stereo

bool MakeStream(Stream* s, const char* name, const char* source, int seconds, const char* bitrate,
                const char* options = "")
{
    const std::string path = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                             "/aac-bench-" + name + "-" + std::to_string(::getpid()) + ".aac";
    const std::string command = std::string("ffmpeg -v error -y -f lavfi -i \"") + source + "\" -t " +
                                std::to_string(seconds) + " -c:a aac -b:a " + bitrate + " " + options +
                                " -threads 1 -f adts " + path;
    if (std::system(command.c_str()) != 0)
        return false;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        s->bytes.insert(s->bytes.end(), buffer, buffer + n);
    std::fclose(f);
    const std::string pcm = path + ".pcm";
    const std::string decode = "ffmpeg -v error -y -threads 1 -c:a aac -i " + path + " -f s16le " + pcm;
    if (std::system(decode.c_str()) == 0) {
        if (FILE* r = std::fopen(pcm.c_str(), "rb")) {
            int16_t samples[32768];
            while ((n = std::fread(samples, 2, 32768, r)) > 0)
                s->reference.insert(s->reference.end(), samples, samples + n);
            std::fclose(r);
        }
    }
    std::remove(pcm.c_str());
    std::remove(path.c_str());
    s->seconds = seconds;
    return !s->bytes.empty() && !s->reference.empty();
}

// Our PCM of a stream, decoded as the benchmark does, against libavcodec's.
bool SamePcm(const Stream& s, const char* name, int channels)
{
    CodecTable* table = TAAC_Init();
    const std::vector<int16_t> ours = bench::DecodeAllPcm(table, s.bytes, 4);
    TAAC_Close(table);
    // libavcodec's 5.1 order (L R C LFE Ls Rs) in the decoder's (C, L R, Ls Rs, LFE).
    static const int kFrom[6] = {2, 0, 1, 4, 5, 3};
    double sum = 0;
    int largest = 0;
    const size_t n = ours.size() < s.reference.size() ? ours.size() : s.reference.size();
    for (size_t i = 0; i < n; ++i) {
        const size_t frame = i - i % size_t(channels);
        const size_t from = channels == 6 ? frame + size_t(kFrom[i % 6]) : i;
        const int d = ours[i] - s.reference[from];
        sum += double(d) * d;
        largest = std::abs(d) > largest ? std::abs(d) : largest;
    }
    const double rms = n ? std::sqrt(sum / double(n)) : 1e9;
    const bool ok = ours.size() == s.reference.size() && rms <= 0.29 && largest <= 2;
    std::printf("output check %-46s %zu samples, libavcodec %zu, rms %.3f LSB, largest %d LSB: %s\n", name,
                ours.size(), s.reference.size(), rms, largest, ok ? "ok" : "DIFFERENT");
    return ok;
}

void BM_DecodeOurs(benchmark::State& state)
{
    const Stream& s = g_streams[state.range(0)];
    CodecTable* table = TAAC_Init();
    for (auto _ : state) {
        void* codec = table->Create();
        table->SetParam(codec, CODEC_PARAM_MAX_FRAMES, 4);
        size_t at = 0;
        int64_t bytes = 0;
        while (at < s.bytes.size()) {
            uint8_t* pcm = nullptr;
            int32_t length = 0;
            const int32_t n = table->Decode(codec, s.bytes.data() + at,
                                            static_cast<int32_t>(s.bytes.size() - at), &pcm, &length);
            bytes += length;
            if (n <= 0)
                break;
            at += static_cast<size_t>(n);
        }
        benchmark::DoNotOptimize(bytes);
        table->Destroy(codec);
    }
    TAAC_Close(table);
    state.counters["xrt"] =
        benchmark::Counter(s.seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_DecodeLibavcodec(benchmark::State& state)
{
    const Stream& s = g_streams[state.range(0)];
    const AVCodec* decoder = avcodec_find_decoder(AV_CODEC_ID_AAC);
    for (auto _ : state) {
        AVCodecContext* c = avcodec_alloc_context3(decoder);
        c->thread_count = 1;
        AVCodecParserContext* parser = av_parser_init(AV_CODEC_ID_AAC);
        if (!c || !parser || avcodec_open2(c, decoder, nullptr) < 0) {
            state.SkipWithError("libavcodec's aac decoder");
            break;
        }
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        const uint8_t* data = s.bytes.data();
        int left = static_cast<int>(s.bytes.size());
        int64_t samples = 0;
        auto drain = [&] {
            while (avcodec_receive_frame(c, frame) == 0)
                samples += frame->nb_samples;
        };
        while (left > 0) {
            const int used = av_parser_parse2(parser, c, &packet->data, &packet->size, data, left,
                                              AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
            data += used;
            left -= used;
            if (packet->size > 0 && avcodec_send_packet(c, packet) == 0)
                drain();
        }
        av_parser_parse2(parser, c, &packet->data, &packet->size, nullptr, 0, AV_NOPTS_VALUE, AV_NOPTS_VALUE,
                         0);
        if (packet->size > 0 && avcodec_send_packet(c, packet) == 0)
            drain();
        avcodec_send_packet(c, nullptr);
        drain();
        benchmark::DoNotOptimize(samples);
        av_frame_free(&frame);
        av_packet_free(&packet);
        av_parser_close(parser);
        avcodec_free_context(&c);
    }
    state.counters["xrt"] =
        benchmark::Counter(s.seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_DecodeOurs)
    ->ArgName("stream")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_DecodeLibavcodec)
    ->ArgName("stream")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_Aac)->ArgNames({"set", "n"})->Args({0, 1024})->Args({1, 1024})->Args({0, 128})->Args({1, 128});
BENCHMARK(BM_AvTx)->ArgName("n")->Arg(1024)->Arg(128);

class RateReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            for (const char* counter : {"ops/s", "xrt"}) {
                auto it = run.counters.find(counter);
                if (it != run.counters.end())
                    rates[run.benchmark_name()] = it->second.value;
            }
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
    g_floatSpectra = static_cast<float*>(TmxMallocz(kSpectra * 1024 * sizeof(float)));
    for (int i = 0; i < kSpectra * 1024; ++i) {
        g_spectra[i] = d(random);
        g_floatSpectra[i] = static_cast<float>(g_spectra[i]);
    }
    AacInstallPlainKernels(&g_sets[0]);
    AacInstallPlainKernels(&g_sets[1]);
    AacInstallSse2Kernels(&g_sets[1]);
    if (!MakeStream(&g_streams[0], "stereo",
                    "aevalsrc=0.3*sin(2*PI*440*t)+0.2*sin(2*PI*3000*t*t/3)+0.05*(random(0)-0.5)|"
                    "0.3*sin(2*PI*660*t)+0.1*(random(1)-0.5):s=44100",
                    600, "128k", "-aac_pns 0") ||
        !MakeStream(
            &g_streams[1], "surround",
            "aevalsrc=0.3*sin(2*PI*440*t)|0.3*sin(2*PI*550*t)+0.05*(random(0)-0.5)|0.3*sin(2*PI*660*t)|"
            "0.2*sin(2*PI*70*t)|0.3*sin(2*PI*880*t)+0.05*(random(1)-0.5)|0.3*sin(2*PI*990*t):s=48000:c=5.1",
            60, "384k", "-aac_pns 0") ||
        !MakeStream(&g_streams[2], "main",
                    "aevalsrc=0.3*sin(2*PI*440*t)+0.2*sin(2*PI*3000*t*t/3)+0.05*(random(0)-0.5)|"
                    "0.3*sin(2*PI*660*t)+0.1*(random(1)-0.5):s=44100",
                    600, "128k", "-profile:a aac_main -aac_pred 1 -aac_pns 0")) {
        std::fprintf(stderr, "aac_bench: ffmpeg could not make the test streams\n");
        return 1;
    }

    const char* names[3] = {"600 s stereo 44.1 kHz 128 kbit/s", "60 s 5.1 48 kHz 384 kbit/s",
                            "600 s stereo 44.1 kHz 128 kbit/s Main profile"};
    bool same[3];
    for (int i = 0; i < 3; ++i)
        same[i] = SamePcm(g_streams[i], names[i], i == 1 ? 6 : 2);

    bool sameTransform = true;
    for (int n : {1024, 128}) {
        const double difference = TransformDifference(n);
        const bool ok = difference <= 1e-4;
        sameTransform = sameTransform && ok;
        std::printf(
            "output check inverse MDCT of %d: %.2g of the RMS off av_tx's float transform (at most 1e-4) "
            "%s\n",
            n, difference, ok ? "equal" : "DIFFERENT");
    }

    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // A run's name may carry suffixes such as its minimum time: the first name that starts so.
    auto rate = [&](const std::string& name) {
        auto it = reporter.rates.lower_bound(name);
        return it != reporter.rates.end() && it->first.compare(0, name.size(), name) == 0 ? it->second : 0.0;
    };
    auto ratio = [&](const std::string& ours, const std::string& reference) {
        const double a = rate(ours);
        const double b = rate(reference);
        return b > 0 ? a / b : 0.0;
    };
    std::printf(
        "\nAAC whole decode against libavcodec's aac decoder (x realtime; ratio = our speed / its speed)\n");
    for (int i = 0; i < 3; ++i) {
        const std::string ours = "BM_DecodeOurs/stream:" + std::to_string(i);
        const std::string reference = "BM_DecodeLibavcodec/stream:" + std::to_string(i);
        const double x = ratio(ours, reference);
        std::printf("  %s: ours %.0fx, libavcodec %.0fx, ratio %.2fx (target 0.5x) %s\n", names[i],
                    rate(ours), rate(reference), x,
                    same[i] ? benchsupport::AtLeast(x, 0.5) : "MISSED (output differs)");
    }
    std::printf(
        "\nAAC inverse MDCT against libavutil's av_tx float inverse MDCT (ratio = our speed / its speed)\n");
    for (int n : {1024, 128}) {
        const std::string ref = "BM_AvTx/n:" + std::to_string(n);
        const double sse2 = ratio("BM_Aac/set:1/n:" + std::to_string(n), ref);
        std::printf("  %4d coefficients: plain set %.2fx, SSE2 set %.2fx (target for SSE2: 0.5x) %s\n", n,
                    ratio("BM_Aac/set:0/n:" + std::to_string(n), ref), sse2,
                    sameTransform ? benchsupport::AtLeast(sse2, 0.5) : "MISSED (output differs)");
    }
    TmxFree(&g_spectra);
    TmxFree(&g_floatSpectra);
    return same[0] && same[1] && same[2] && sameTransform ? 0 : 1;
}
