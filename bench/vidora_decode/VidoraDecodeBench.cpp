// The play engine's decode path beside its references, in one run: a 10 s 720p H.264 stream (made
// by ffmpeg when the program starts) decoded through TmxH264Decoder and through libavcodec's
// avcodec_send_packet/avcodec_receive_frame on the same packets; the equaliser on 44.1 kHz stereo
// and the spectrum analysis as multiples of real time, beside a plain float biquad cascade of the
// same ten bands. Before measuring, both decoders decode the stream once and the pictures they make
// are compared (their number and each picture's luma); each side's rate counts the pictures it made,
// not the packets it was fed. Prints each ratio at the end.
#include "bench/common/Targets.h"
#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/Decoder/TmxDecoder.h"
#include "media/vidora/Playback/TmxEqualizer.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Compares the engine's H.264 decoder, equaliser and spectrum analysis with references on input
// built once at start-up. main fills g_units and g_pcm before anything else runs, and the decode
// passes and benchmarks only read them, so each side works on identical data. The benchmarks
// publish their results as rate counters, which RateReporter collects by benchmark name; main then
// looks those names up to print the ratios. A mismatch between the two decoders' pictures turns
// the H.264 ratio into 0.
std::vector<std::vector<uint8_t>> g_units;  // access units, each in a padded engine block's copy
std::vector<int16_t> g_pcm;                 // 10 s of 44.1 kHz stereo
constexpr int kRate = 44100;
constexpr int kSeconds = 10;

// Encodes the clip into a temporary directory, reads it back whole, deletes it and cuts the bytes
// into g_units. Returns false when ffmpeg fails, the file cannot be opened or no slice is found.
bool MakeStream()
{
    char dir[] = "/tmp/vidora-decode-bench-XXXXXX";
    if (!::mkdtemp(dir))
        return false;
    const std::string path = std::string(dir) + "/clip.264";
    // Baseline profile has no B-frames, so pictures leave a decoder in the order they were fed. 30
    // pictures a second for 10 s make 300.
    const std::string command =
        "ffmpeg -v error -y -f lavfi -i testsrc2=size=1280x720:rate=30 -t 10 -c:v libx264 "
        "-profile:v baseline -g 30 -bsf:v h264_mp4toannexb -threads 1 -f h264 " +
        path;
    if (std::system(command.c_str()) != 0)
        return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::vector<uint8_t> stream;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
        stream.insert(stream.end(), buffer, buffer + n);
    std::fclose(f);
    std::remove(path.c_str());
    ::rmdir(dir);
    // Access units end with their slice (types 1 and 5).
    size_t unitStart = 0;
    // Looks for the three-byte start code 00 00 01; the bound keeps the header byte at i + 3
    // readable.
    for (size_t i = 0; i + 3 < stream.size(); ++i) {
        if (stream[i] || stream[i + 1] || stream[i + 2] != 1)
            continue;
        // The low five bits of the header byte are the NAL unit type: 0x65 gives 5, an IDR slice,
        // and 0x67 gives 7, a sequence parameter set.
        const int type = stream[i + 3] & 0x1F;
        size_t next = i + 3;
        while (next + 3 < stream.size() && (stream[next] || stream[next + 1] || stream[next + 2] != 1))
            ++next;
        // Without a further start code the unit runs to the end of the stream. Otherwise a zero
        // just before the code is its fourth byte (00 00 00 01) and is left to the next unit.
        if (next + 3 >= stream.size())
            next = stream.size();
        else if (next > 0 && stream[next - 1] == 0)
            --next;
        // Only a slice closes a unit, and the unit takes everything since the last cut. Parameter
        // sets ahead of an IDR slice therefore travel in the same unit as that slice. This relies
        // on one slice per picture; a second slice would become a unit of its own.
        if (type == 1 || type == 5) {
            g_units.emplace_back(stream.begin() + unitStart, stream.begin() + next);
            unitStart = next;
        }
        // Together with the loop's own increment this resumes at the header byte, past the start
        // code just handled.
        i += 2;
    }
    return !g_units.empty();
}

// FNV-1a over the rows of a luma plane.
uint64_t LumaHash(const uint8_t* y, int stride, int width, int height)
{
    // Only the first `width` bytes of each row are hashed, so planes with equal pixels but
    // different strides give the same hash.
    uint64_t h = 1469598103934665603ull;
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x)
            h = (h ^ y[row * stride + x]) * 1099511628211ull;
    return h;
}

// One pass of the engine's decoder over the stream: the pictures it made, with each one's luma hash
// when `hashes` is given.
int DecodeOurs(std::vector<uint64_t>* hashes)
{
    // A new decoder for each pass means no reference pictures carry over from the last one;
    // opening it is part of the measured time, as it is in DecodeTheirs.
    TmxH264Decoder decoder;
    decoder.Open();
    int pictures = 0;
    for (const auto& unit : g_units) {
        TmxPlanes planes{};
        int size = 0;
        // The byte pointer passed as output is really the TmxPlanes descriptor, which is read back
        // below for the plane pointers and size.
        if (!decoder.Decode(unit.data(), static_cast<int>(unit.size()), reinterpret_cast<uint8_t*>(&planes),
                            &size))
            continue;
        ++pictures;
        if (hashes) {
            // A descriptor without a size falls back to the 1280x720 that MakeStream asks of
            // ffmpeg.
            const int width = planes.width > 0 ? planes.width : 1280;
            const int height = planes.height > 0 ? planes.height : 720;
            // The decoder hands its planes tightly packed: the luma's rows are `width` apart.
            hashes->push_back(LumaHash(planes.y, width, width, height));
        }
    }
    return pictures;
}

// The same pass through libavcodec, with hashes in the order the pictures come out, so the two
// lists can be compared element by element.
int DecodeTheirs(std::vector<uint64_t>* hashes)
{
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    // Set before avcodec_open2, which is where the decoder sets up its threading. One thread keeps
    // libavcodec from spreading the work over several cores.
    context->thread_count = 1;
    avcodec_open2(context, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int pictures = 0;
    for (const auto& unit : g_units) {
        // av_new_packet allocates the padding that libavcodec's bit readers need behind the data,
        // which the vectors in g_units do not have. The copy counts towards the measured time.
        av_new_packet(packet, static_cast<int>(unit.size()));
        std::memcpy(packet->data, unit.data(), unit.size());
        avcodec_send_packet(context, packet);
        av_packet_unref(packet);
        // One packet may yield no picture or several, so frames are taken until the call stops
        // returning 0.
        while (avcodec_receive_frame(context, frame) == 0) {
            ++pictures;
            if (hashes)
                hashes->push_back(LumaHash(frame->data[0], frame->linesize[0], frame->width, frame->height));
            av_frame_unref(frame);
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return pictures;
}

// Pictures add up over all iterations and kIsRate divides the sum by the measured time: 3 passes
// of 300 pictures in 2 s would give 450 frames/s.
void BM_TmxH264Decoder(benchmark::State& state)
{
    double pictures = 0;
    for (auto _ : state)
        pictures += DecodeOurs(nullptr);
    state.counters["frames/s"] = benchmark::Counter(pictures, benchmark::Counter::kIsRate);
}

void BM_Libavcodec(benchmark::State& state)
{
    double pictures = 0;
    for (auto _ : state)
        pictures += DecodeTheirs(nullptr);
    state.counters["frames/s"] = benchmark::Counter(pictures, benchmark::Counter::kIsRate);
}

void BM_Equaliser(benchmark::State& state)
{
    TmxEqState* eq = TmxEqCreate();
    const int32_t bands[kTmxEqBands] = {30, 20, 10, 0, -10, -20, 10, 20, 30, 40};
    TmxEqSet(eq, 1, 10, bands);
    std::vector<int16_t> block(2 * 2048);
    for (auto _ : state) {
        // Only whole blocks are processed: 882,000 samples hold 215 blocks of 4096, and the last
        // 1360 samples are left out.
        for (size_t at = 0; at + block.size() <= g_pcm.size(); at += block.size()) {
            // TmxEqProcess works in place, so each block is copied first; otherwise the gains
            // would pile up in g_pcm from one iteration to the next.
            std::memcpy(block.data(), g_pcm.data() + at, block.size() * 2);
            TmxEqProcess(eq, block.data(), 2048, 2);
        }
        benchmark::DoNotOptimize(block.data());
    }
    TmxEqDestroy(eq);
    // Each iteration stands for 10 s of sound: 100 iterations in 2 s would give 500 times real
    // time.
    state.counters["x realtime"] =
        benchmark::Counter(double(kSeconds) * state.iterations(), benchmark::Counter::kIsRate);
}

// The reference: ten float peaking biquads in a cascade, per channel.
void BM_FloatBiquads(benchmark::State& state)
{
    struct Biquad
    {
        float b0, b1, b2, a1, a2, z1 = 0, z2 = 0;
    };
    std::vector<Biquad> filters;
    // Entries 0 to 9 serve the left channel and 10 to 19 the right, since every filter keeps its
    // own history. Centres double from 31.25 Hz to 16 kHz.
    for (int j = 0; j < 2 * kTmxEqBands; ++j) {
        const double w = 2 * M_PI * 31.25 * std::pow(2.0, j % kTmxEqBands) / kRate;
        // The usual peaking filter form with a gain of 3 dB and a Q of 1. All coefficients are
        // divided by a0 so that the inner loop needs no division.
        const double a = std::pow(10.0, 3.0 / 40), alpha = std::sin(w) / 2.0;
        const double a0 = 1 + alpha / a;
        filters.push_back({float((1 + alpha * a) / a0), float(-2 * std::cos(w) / a0),
                           float((1 - alpha * a) / a0), float(-2 * std::cos(w) / a0),
                           float((1 - alpha / a) / a0)});
    }
    std::vector<int16_t> block(2 * 2048);
    for (auto _ : state) {
        for (size_t at = 0; at + block.size() <= g_pcm.size(); at += block.size()) {
            for (size_t i = 0; i < block.size(); ++i) {
                float x = g_pcm[at + i];
                for (int j = 0; j < kTmxEqBands; ++j) {
                    Biquad& f = filters[(i & 1) * kTmxEqBands + j];
                    // Transposed direct form II. The order matters: y needs the old z1, and z1
                    // needs the old z2, before each is overwritten.
                    const float y = f.b0 * x + f.z1;
                    f.z1 = f.b1 * x - f.a1 * y + f.z2;
                    f.z2 = f.b2 * x - f.a2 * y;
                    x = y;
                }
                // Clamped before the cast, because converting a float outside the int16_t range is
                // undefined; 40000 becomes 32767.
                block[i] = static_cast<int16_t>(x > 32767 ? 32767 : (x < -32768 ? -32768 : x));
            }
        }
        benchmark::DoNotOptimize(block.data());
    }
    state.counters["x realtime"] =
        benchmark::Counter(double(kSeconds) * state.iterations(), benchmark::Counter::kIsRate);
}

// The analyser as the output device runs it: once per 2048 frames played.
void BM_Spectrum(benchmark::State& state)
{
    TmxSpectrumState* spectrum = TmxSpectrumCreate();
    TmxSpectrumSet(spectrum, 1, 0);
    std::vector<int32_t> bins(64), levels(128);
    for (int i = 0; i < 64; ++i)
        bins[i] = 16 * i;
    TmxSpectrumRequest request{levels.data(), 64};
    for (auto _ : state) {
        for (size_t at = 0; at + 2 * 2048 <= g_pcm.size(); at += 2 * 2048)
            TmxSpectrumCompute(spectrum, g_pcm.data() + at, 2048, 2, &request, bins.data());
        benchmark::DoNotOptimize(levels.data());
    }
    TmxSpectrumDestroy(spectrum);
    state.counters["x realtime"] =
        benchmark::Counter(double(kSeconds) * state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_TmxH264Decoder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libavcodec)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Equaliser)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloatBiquads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Spectrum)->Unit(benchmark::kMillisecond);

class RateReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The map keeps one value per benchmark name, which is enough because each benchmark here
        // sets a single counter. A repeated run overwrites the earlier value.
        for (const Run& run : runs)
            for (const auto& counter : run.counters)
                rates[run.benchmark_name()] = counter.second.value;
        // The base class still prints the usual table.
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> rates;
};

}  // namespace

int main(int argc, char** argv)
{
    if (!MakeStream()) {
        std::fprintf(stderr, "vidora_decode_bench: ffmpeg could not make the test stream\n");
        return 1;
    }
    g_pcm.resize(static_cast<size_t>(kRate) * 2 * kSeconds);
    // Samples are interleaved: even indices carry 1000 Hz on the left, odd ones 440 Hz on the
    // right. i / 2 is the frame number, so samples 2 and 3 both belong to frame 1.
    for (size_t i = 0; i < g_pcm.size(); ++i)
        g_pcm[i] = static_cast<int16_t>(
            12000 * std::sin(2 * M_PI * (i % 2 ? 440.0 : 1000.0) * double(i / 2) / kRate));
    std::vector<uint64_t> ours, theirs;
    DecodeOurs(&ours);
    DecodeTheirs(&theirs);
    // Two empty lists would compare equal, so at least one picture is required as well.
    const bool same = !ours.empty() && ours == theirs;
    std::printf("H.264 check: engine %zu pictures, libavcodec %zu, %s\n", ours.size(), theirs.size(),
                same ? "the same pictures" : "PICTURES DIFFER");
    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto& r = reporter.rates;
    std::printf("\nplay engine decode path against its references\n");
    // A name that a benchmark filter left out reads as 0 from the map, so the test also prevents a
    // division by zero.
    const double h264 = same && r["BM_Libavcodec"] > 0 ? r["BM_TmxH264Decoder"] / r["BM_Libavcodec"] : 0.0;
    std::printf("  H.264 720p through TmxH264Decoder   %.3fx libavcodec's send/receive (target 0.95x) %s\n",
                h264, benchsupport::AtLeast(h264, 0.95));
    std::printf(
        "  equaliser, 44.1 kHz stereo          %.0fx real time (target 50x) %s; float biquads %.0fx\n",
        r["BM_Equaliser"], benchsupport::AtLeast(r["BM_Equaliser"], 50), r["BM_FloatBiquads"]);
    std::printf("  spectrum, one analysis a 2048 frames %.0fx real time (target 50x) %s\n", r["BM_Spectrum"],
                benchsupport::AtLeast(r["BM_Spectrum"], 50));
    // Missed targets and differing pictures are only printed; the exit status is 1 only when the
    // stream could not be made.
    return 0;
}
