// The engine's MPEG-4 part 2 / H.263 decoder beside libavcodec's in one run, on the same access
// units from memory (streams made by ffmpeg when the program starts): 500 frames of MPEG-4 simple
// profile at CIF and about 1.25 Mbit/s, h263 at CIF, h263p with advanced intra coding, the loop
// filter and slices at CIF, MPEG-4 at 720p, and data-partitioned MPEG-4 at CIF with video packets of
// 600 bytes. libavcodec runs with one thread. Before timing, each stream is decoded once by both
// and the pictures compared (the same count, every picture within 45 dB PSNR of libavcodec's);
// only pictures decoded count. Prints pictures per second and the ratio of each beside its target
// (0.6x libavcodec or better), "MISSED" where it is missed.
#include "bench/common/Targets.h"
#include "media/vidora/Decoder/TmxDecoder.h"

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

struct Stream
{
    const char* name;
    const char* options;  // of the ffmpeg encode
    bool mpeg4;
    AVCodecID id;
    std::vector<std::vector<uint8_t>> units;
};

Stream g_streams[] = {
    {"mpeg4 CIF", "-s 352x288 -c:v mpeg4 -bf 0 -b:v 1250k -f m4v", true, AV_CODEC_ID_MPEG4, {}},
    {"h263 CIF", "-s 352x288 -c:v h263 -b:v 1250k -f h263", false, AV_CODEC_ID_H263, {}},
    {"h263p CIF aic+loop+slices",
     "-s 352x288 -c:v h263p -flags +aic+loop -structured_slices 1 -b:v 1250k -f h263",
     false,
     AV_CODEC_ID_H263P,
     {}},
    {"mpeg4 720p", "-s 1280x720 -c:v mpeg4 -bf 0 -b:v 4000k -f m4v", true, AV_CODEC_ID_MPEG4, {}},
    {"mpeg4 CIF data-partitioned",
     "-s 352x288 -c:v mpeg4 -bf 0 -b:v 1250k -data_partitioning 1 -ps 600 -f m4v",
     true,
     AV_CODEC_ID_MPEG4,
     {}},
};
constexpr int kStreams = int(sizeof g_streams / sizeof g_streams[0]);

bool MakeStream(Stream* s)
{
    char dir[] = "/tmp/m4v-bench-XXXXXX";
    if (!::mkdtemp(dir))
        return false;
    const std::string path = std::string(dir) + "/clip";
    const std::string command =
        "ffmpeg -v error -y -f lavfi -i testsrc2=size=1280x720:rate=25 -frames:v 500 " +
        std::string(s->options) + " -threads 1 " + path;
    const bool made = std::system(command.c_str()) == 0;
    std::vector<uint8_t> stream;
    if (std::FILE* f = made ? std::fopen(path.c_str(), "rb") : nullptr) {
        uint8_t buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
            stream.insert(stream.end(), buffer, buffer + n);
        std::fclose(f);
    }
    std::remove(path.c_str());
    ::rmdir(dir);
    // One unit per picture: from each VOP start code (MPEG-4, the first unit keeping the headers
    // before it) or H.263 picture start code to the next.
    std::vector<size_t> starts;
    for (size_t i = 0; i + 3 < stream.size(); ++i) {
        if (stream[i] == 0 && stream[i + 1] == 0 &&
            (s->mpeg4 ? stream[i + 2] == 1 && stream[i + 3] == 0xB6 : (stream[i + 2] & 0xFC) == 0x80))
            starts.push_back(i);
    }
    for (size_t k = 0; k < starts.size(); ++k) {
        const size_t from = k == 0 ? 0 : starts[k],
                     to = k + 1 < starts.size() ? starts[k + 1] : stream.size();
        s->units.emplace_back(stream.begin() + long(from), stream.begin() + long(to));
    }
    return !s->units.empty();
}

void BM_TmxMpeg4H263Decoder(benchmark::State& state)
{
    const Stream& s = g_streams[state.range(0)];
    int pictures = 0;
    for (auto _ : state) {
        TmxMpeg4H263Decoder decoder(s.mpeg4 ? 1 : 0);
        decoder.Open();
        for (const auto& unit : s.units) {
            TmxPlanes planes{};
            int size = 0;
            pictures +=
                decoder.Decode(unit.data(), int(unit.size()), reinterpret_cast<uint8_t*>(&planes), &size);
        }
        decoder.Close();
    }
    state.counters["frames/s"] = benchmark::Counter(double(pictures), benchmark::Counter::kIsRate);
}

// Decodes every unit of a stream with libavcodec on one thread; `onFrame` sees each picture.
template <class OnFrame>
void DecodeWithLibavcodec(const Stream& s, OnFrame onFrame)
{
    const AVCodec* codec = avcodec_find_decoder(s.id);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->thread_count = 1;
    avcodec_open2(context, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    for (const auto& unit : s.units) {
        av_new_packet(packet, int(unit.size()));
        std::memcpy(packet->data, unit.data(), unit.size());
        avcodec_send_packet(context, packet);
        av_packet_unref(packet);
        while (avcodec_receive_frame(context, frame) == 0) {
            onFrame(*frame);
            av_frame_unref(frame);
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
}

void BM_Libavcodec(benchmark::State& state)
{
    const Stream& s = g_streams[state.range(0)];
    int pictures = 0;
    for (auto _ : state)
        DecodeWithLibavcodec(s, [&](const AVFrame&) { ++pictures; });
    state.counters["frames/s"] = benchmark::Counter(double(pictures), benchmark::Counter::kIsRate);
}

// Packed I420 pictures of a stream: ours, or libavcodec's.
std::vector<std::vector<uint8_t>> Pictures(const Stream& s, bool reference)
{
    std::vector<std::vector<uint8_t>> out;
    auto pack = [&](const uint8_t* const planes[3], const int pitches[3], int w, int h) {
        std::vector<uint8_t> p;
        for (int k = 0; k < 3; ++k)
            for (int r = 0; r < (k ? h / 2 : h); ++r)
                p.insert(p.end(), planes[k] + size_t(r) * pitches[k],
                         planes[k] + size_t(r) * pitches[k] + (k ? w / 2 : w));
        out.push_back(std::move(p));
    };
    if (!reference) {
        TmxMpeg4H263Decoder decoder(s.mpeg4 ? 1 : 0);
        decoder.Open();
        for (const auto& unit : s.units) {
            TmxPlanes planes{};
            int size = 0;
            if (decoder.Decode(unit.data(), int(unit.size()), reinterpret_cast<uint8_t*>(&planes), &size)) {
                const uint8_t* const p[3] = {planes.y, planes.u, planes.v};
                const int pitches[3] = {planes.width, planes.width / 2, planes.width / 2};
                pack(p, pitches, planes.width, planes.height);
            }
        }
        decoder.Close();
        return out;
    }
    DecodeWithLibavcodec(s, [&](const AVFrame& frame) {
        const uint8_t* const p[3] = {frame.data[0], frame.data[1], frame.data[2]};
        const int pitches[3] = {frame.linesize[0], frame.linesize[1], frame.linesize[2]};
        pack(p, pitches, frame.width, frame.height);
    });
    return out;
}

// The same pictures as libavcodec's, each within 45 dB PSNR.
bool SamePictures(const Stream& s)
{
    const auto ours = Pictures(s, false), theirs = Pictures(s, true);
    double lowest = 99;
    bool sizes = ours.size() == theirs.size();
    for (size_t i = 0; sizes && i < ours.size(); ++i) {
        if (ours[i].size() != theirs[i].size()) {
            sizes = false;
            break;
        }
        double sum = 0;
        for (size_t k = 0; k < ours[i].size(); ++k)
            sum += double(ours[i][k] - theirs[i][k]) * double(ours[i][k] - theirs[i][k]);
        const double psnr = sum == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * double(ours[i].size()) / sum);
        lowest = psnr < lowest ? psnr : lowest;
    }
    const bool ok = sizes && !ours.empty() && lowest >= 45;
    std::printf("output check %-28s %zu pictures, libavcodec %zu, lowest PSNR %.1f dB: %s\n", s.name,
                ours.size(), theirs.size(), lowest, ok ? "ok" : "DIFFERENT");
    return ok;
}

BENCHMARK(BM_TmxMpeg4H263Decoder)
    ->ArgName("stream")
    ->DenseRange(0, kStreams - 1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libavcodec)->ArgName("stream")->DenseRange(0, kStreams - 1)->Unit(benchmark::kMillisecond);

class RateReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            auto it = run.counters.find("frames/s");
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
    for (Stream& s : g_streams) {
        if (!MakeStream(&s)) {
            std::fprintf(stderr, "m4v_bench: ffmpeg could not make the %s stream\n", s.name);
            return 1;
        }
    }
    bool same = true;
    for (const Stream& s : g_streams)
        same = SamePictures(s) && same;
    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\nMPEG-4 / H.263 decoding against libavcodec (one thread), pictures decoded per second\n");
    for (int i = 0; i < kStreams; ++i) {
        const double ours = reporter.rates["BM_TmxMpeg4H263Decoder/stream:" + std::to_string(i)];
        const double theirs = reporter.rates["BM_Libavcodec/stream:" + std::to_string(i)];
        const double x = theirs > 0 ? ours / theirs : 0.0;
        std::printf("  %-28s ours %7.0f, libavcodec %7.0f: %.2fx (target 0.6x) %s\n", g_streams[i].name, ours,
                    theirs, x, same ? benchsupport::AtLeast(x, 0.6) : "MISSED (output differs)");
    }
    return same ? 0 : 1;
}
