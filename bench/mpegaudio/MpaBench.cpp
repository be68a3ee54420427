// The MPEG audio decoder beside libavcodec's float decoders in one run, on the same streams in
// memory: 600 s of 192 kbit/s stereo Layer II at 48 kHz made by ffmpeg's encoder, decoded through
// TBMA_Init's table and through mp2float (one thread); and 60 s of generated Layer I frames
// (448 kbit/s stereo) through both, against mp1float; and Layer III by lame (without its tag
// frame): 600 s of 128 kbit/s joint stereo at 44.1 kHz and 120 s of -V 2, against mp3float.
// Before timing, our PCM of each stream is checked against the float decoder's (rounded to 16 bits):
// the same sample count, an RMS difference below 0.29 LSB and no sample more than 2 LSB off, as
// the decoder's tests hold it. Prints x realtime for each and the ratio beside its target (at
// least 0.5x libavcodec for Layers II and III), "MISSED" where it is missed; with
// --benchmark_repetitions, of the medians.
#include "bench/common/CodecPcm.h"
#include "bench/common/Targets.h"
#include "media/vidora/codecs/mpegaudio/MpaCodec.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// The streams by benchmark argument: 2 Layer II, 1 Layer I, 3 Layer III CBR, 4 Layer III -V 2.
struct Stream
{
    std::vector<uint8_t> bytes;
    double seconds = 0;
    const char* reference = "";
};
std::map<int64_t, Stream> g_streams;

std::vector<uint8_t> RunPipe(const char* command)
{
    FILE* pipe = popen(command, "r");
    std::vector<uint8_t> out;
    if (!pipe)
        return out;
    uint8_t buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.insert(out.end(), buffer, buffer + n);
    pclose(pipe);
    return out;
}

std::vector<uint8_t> EncodeLayer2()
{
    return RunPipe(
        "ffmpeg -v error -f lavfi -i 'aevalsrc=0.4*sin(2*PI*440*t)+0.2*sin(2*PI*3000*t)|"
        "0.3*sin(2*PI*660*t)+0.1*sin(2*PI*7000*t):s=48000:d=600' -c:a mp2 -b:a 192k -f mp2 -");
}

// A Layer III stream by lame from tones with noise (so that every part of the decoder works).
std::vector<uint8_t> EncodeLayer3(int seconds, const char* lameArgs)
{
    const std::string command =
        "ffmpeg -v error -f lavfi -i 'aevalsrc=0.3*sin(2*PI*440*t)+0.2*sin(2*PI*3000*t)+0.05*random(0)|"
        "0.3*sin(2*PI*660*t)+0.1*sin(2*PI*7000*t)+0.05*random(1):s=44100:d=" +
        std::to_string(seconds) + "' -f wav - | lame --quiet -t " + lameArgs + " - -";
    return RunPipe(command.c_str());
}

// Layer I frames at 448 kbit/s, 48 kHz stereo: every subband with 3-bit samples of random codes
// and random scale factors.
std::vector<uint8_t> GenerateLayer1(int frames)
{
    std::mt19937 rng(1);
    std::vector<uint8_t> out;
    for (int f = 0; f < frames; ++f) {
        std::vector<uint8_t> frame(448, 0);
        size_t bit = 0;
        auto put = [&](uint32_t v, int n) {
            for (int i = n - 1; i >= 0; --i, ++bit)
                if ((v >> i) & 1)
                    frame[bit / 8] |= static_cast<uint8_t>(0x80 >> (bit % 8));
        };
        put(0xFFFFE400, 32);  // MPEG-1 Layer I, no CRC, 448 kbit/s, 48 kHz, stereo
        for (int i = 0; i < 64; ++i)
            put(2, 4);
        for (int i = 0; i < 64; ++i)
            put(20 + rng() % 40, 6);
        for (int i = 0; i < 12 * 64; ++i)
            put(rng() % 7, 3);
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}

void BM_Ours(benchmark::State& state)
{
    const std::vector<uint8_t>& stream = g_streams[state.range(0)].bytes;
    const double seconds = g_streams[state.range(0)].seconds;
    CodecTable* table = TBMA_Init();
    for (auto _ : state) {
        void* codec = table->Create();
        table->SetParam(codec, CODEC_PARAM_MAX_FRAMES, 1);
        size_t at = 0;
        int64_t bytes = 0;
        while (at < stream.size()) {
            uint8_t* pcm = nullptr;
            int32_t length = 0;
            const int32_t n = table->Decode(codec, stream.data() + at,
                                            static_cast<int32_t>(stream.size() - at), &pcm, &length);
            bytes += length;
            if (n <= 0)
                break;
            at += static_cast<size_t>(n);
        }
        benchmark::DoNotOptimize(bytes);
        table->Destroy(codec);
    }
    TBMA_Close(table);
    state.counters["xrt"] =
        benchmark::Counter(seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Libavcodec(benchmark::State& state)
{
    const std::vector<uint8_t>& stream = g_streams[state.range(0)].bytes;
    const double seconds = g_streams[state.range(0)].seconds;
    const AVCodec* decoder = avcodec_find_decoder_by_name(g_streams[state.range(0)].reference);
    if (!decoder) {
        state.SkipWithError("no decoder");
        return;
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    for (auto _ : state) {
        AVCodecContext* context = avcodec_alloc_context3(decoder);
        context->thread_count = 1;
        avcodec_open2(context, decoder, nullptr);
        AVCodecParserContext* parser = av_parser_init(decoder->id);
        const uint8_t* at = stream.data();
        int left = static_cast<int>(stream.size());
        int64_t samples = 0;
        while (left > 0 || packet->size > 0) {
            const int used = av_parser_parse2(parser, context, &packet->data, &packet->size, at, left,
                                              AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
            at += used;
            left -= used;
            if (packet->size > 0 && avcodec_send_packet(context, packet) == 0) {
                while (avcodec_receive_frame(context, frame) == 0)
                    samples += frame->nb_samples;
            }
            if (used == 0 && packet->size == 0)
                break;
        }
        benchmark::DoNotOptimize(samples);
        av_parser_close(parser);
        avcodec_free_context(&context);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    state.counters["xrt"] =
        benchmark::Counter(seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Our PCM of a stream against the float decoder's, rounded to 16 bits as ffmpeg's s16 output is.
bool SamePcm(int index, const char* name)
{
    const Stream& s = g_streams[index];
    CodecTable* table = TBMA_Init();
    const std::vector<int16_t> ours = bench::DecodeAllPcm(table, s.bytes, 1);
    TBMA_Close(table);
    std::vector<int16_t> theirs;
    const AVCodec* decoder = avcodec_find_decoder_by_name(s.reference);
    AVCodecContext* context = decoder ? avcodec_alloc_context3(decoder) : nullptr;
    if (context) {
        context->thread_count = 1;
        avcodec_open2(context, decoder, nullptr);
        AVCodecParserContext* parser = av_parser_init(decoder->id);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        auto drain = [&] {
            while (avcodec_receive_frame(context, frame) == 0) {
                const int channels = frame->ch_layout.nb_channels;
                const bool planar = av_sample_fmt_is_planar(AVSampleFormat(frame->format));
                for (int i = 0; i < frame->nb_samples; ++i)
                    for (int c = 0; c < channels; ++c) {
                        const float v =
                            planar ? reinterpret_cast<const float*>(frame->extended_data[c])[i]
                                   : reinterpret_cast<const float*>(frame->data[0])[i * channels + c];
                        const long r = std::lrintf(v * 32768.0f);
                        theirs.push_back(int16_t(r > 32767 ? 32767 : r < -32768 ? -32768 : r));
                    }
                av_frame_unref(frame);
            }
        };
        const uint8_t* at = s.bytes.data();
        int left = static_cast<int>(s.bytes.size());
        for (;;) {
            const int used = av_parser_parse2(parser, context, &packet->data, &packet->size, at, left,
                                              AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
            at += used;
            left -= used;
            if (packet->size > 0 && avcodec_send_packet(context, packet) == 0)
                drain();
            if (used == 0 && packet->size == 0)
                break;
        }
        avcodec_send_packet(context, nullptr);
        drain();
        av_frame_free(&frame);
        av_packet_free(&packet);
        av_parser_close(parser);
        avcodec_free_context(&context);
    }
    double sum = 0;
    int largest = 0;
    const size_t n = ours.size() < theirs.size() ? ours.size() : theirs.size();
    for (size_t i = 0; i < n; ++i) {
        const int d = ours[i] - theirs[i];
        sum += double(d) * d;
        largest = std::abs(d) > largest ? std::abs(d) : largest;
    }
    const double rms = n ? std::sqrt(sum / double(n)) : 1e9;
    const bool ok = ours.size() == theirs.size() && rms < 0.29 && largest <= 2;
    std::printf("output check %-28s %zu samples, %s %zu, rms %.3f LSB, largest %d LSB: %s\n", name,
                ours.size(), s.reference, theirs.size(), rms, largest, ok ? "ok" : "DIFFERENT");
    return ok;
}

BENCHMARK(BM_Ours)->ArgName("stream")->Arg(2)->Arg(1)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libavcodec)->ArgName("stream")->Arg(2)->Arg(1)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

class RateReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // With repetitions the median stands for the benchmark; alone, its one run.
        for (const Run& run : runs) {
            auto it = run.counters.find("xrt");
            if (it == run.counters.end())
                continue;
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median")
                    medians[run.run_name.str()] = it->second.value;
            } else {
                rates[run.benchmark_name()] = it->second.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double Rate(const std::string& name) const
    {
        auto median = medians.find(name);
        if (median != medians.end())
            return median->second;
        auto rate = rates.find(name);
        return rate != rates.end() ? rate->second : 0.0;
    }
    std::map<std::string, double> rates;
    std::map<std::string, double> medians;
};

}  // namespace

int main(int argc, char** argv)
{
    g_streams[2] = {EncodeLayer2(), 600, "mp2float"};
    if (g_streams[2].bytes.empty()) {
        std::fprintf(stderr, "ffmpeg could not make the Layer II stream\n");
        return 1;
    }
    const int layer1Frames = 60 * 48000 / 384;
    g_streams[1] = {GenerateLayer1(layer1Frames), layer1Frames * 384.0 / 48000, "mp1float"};
    g_streams[3] = {EncodeLayer3(600, "-m j -b 128"), 600, "mp3float"};
    g_streams[4] = {EncodeLayer3(120, "-V 2"), 120, "mp3float"};
    if (g_streams[3].bytes.empty() || g_streams[4].bytes.empty()) {
        std::fprintf(stderr, "ffmpeg and lame could not make the Layer III streams\n");
        return 1;
    }

    const struct
    {
        int stream;
        const char* name;
        double target;  // 0: none
    } rows[] = {{2, "Layer II", 0.5},
                {1, "Layer I", 0},
                {3, "Layer III 128k joint stereo", 0.5},
                {4, "Layer III -V 2", 0}};
    std::map<int, bool> same;
    bool all = true;
    for (const auto& row : rows)
        all = (same[row.stream] = SamePcm(row.stream, row.name)) && all;

    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nMPEG audio decoding, x realtime (ratio = ours / libavcodec's float decoder)\n");
    for (const auto& row : rows) {
        const std::string arg = "/stream:" + std::to_string(row.stream);
        const double ours = reporter.Rate("BM_Ours" + arg);
        const double reference = reporter.Rate("BM_Libavcodec" + arg);
        const double x = reference > 0 ? ours / reference : 0.0;
        char target[64] = " (no target)";
        if (row.target > 0)
            std::snprintf(
                target, sizeof target, " (target %.1f) %s", row.target,
                same[row.stream] ? benchsupport::AtLeast(x, row.target) : "MISSED (output differs)");
        else if (!same[row.stream])
            std::snprintf(target, sizeof target, " (no target) output differs");
        std::printf("  %s: ours %.0fx, %s %.0fx, ratio %.2f%s\n", row.name, ours,
                    g_streams[row.stream].reference, reference, x, target);
    }
    return all ? 0 : 1;
}
