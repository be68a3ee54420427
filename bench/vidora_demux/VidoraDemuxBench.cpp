// The play engine's demuxers beside libavformat in one run: 10-minute files made when the program
// starts (by ffmpeg: WAV s16le stereo 44.1 kHz, MP3, ADTS AAC, raw H.264, MP4 at 2 Mbit/s with moov
// at the end, MPEG-TS and FLV at 2 Mbit/s; by opencore's encoder, as ffmpeg here has no AMR-NB
// encoder: AMR-NB 12.2 kbit/s), read from memory by TmxWavDemuxer, TmxMp123Demuxer, TmxAacDemuxer,
// TmxAmrDemuxer, TmxAvcDemuxer, TmxMp4Demuxer, TmxMpegTSDemuxer and TmxFlvDemuxer in 10240-byte
// blocks as the file source delivers them (following the MP4 demuxer's jumps), and by libavformat's
// av_read_frame through a memory AVIOContext of the same block size. libavformat hands out one
// frame a packet where the audio demuxers gather whole frames up to 300 ms a packet, so for MP3,
// ADTS AAC and AMR-NB the libavformat side gathers its frames into packets of up to 300 ms the
// same way (copying them out, as a packet of ours holds its own bytes): both sides deliver the
// same packets of the same frames. Before timing, the payload both deliver is compared, frame by
// frame, and the rates are per frame delivered (per MB for the containers). Prints the rates, the ratios
// beside their target (0.5x), and "MISSED" where one is missed.
#include "bench/common/Targets.h"
#include "media/vidora/Common/TmxPacket.h"
#include "media/vidora/Demuxer/Es/TmxAacDemuxer.h"
#include "media/vidora/Demuxer/Es/TmxAmrDemuxer.h"
#include "media/vidora/Demuxer/Es/TmxMp123Demuxer.h"
#include "media/vidora/Demuxer/Flv/TmxFlvDemuxer.h"
#include "media/vidora/Demuxer/H264/TmxAvcDemuxer.h"
#include "media/vidora/Demuxer/Mp4/TmxMp4Demuxer.h"
#include "media/vidora/Demuxer/Ts/TmxMpegTSDemuxer.h"
#include "media/vidora/Demuxer/Wav/TmxWavDemuxer.h"
#include "media/vidora/Interface/TmxNotify.h"
#include "tests/media/vidora/Decoder/TmxAmrMedia.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kBlock = 10240;
std::vector<uint8_t> g_wav;
std::vector<uint8_t> g_h264;
std::vector<uint8_t> g_mp3;
std::vector<uint8_t> g_aac;
std::vector<uint8_t> g_amr;
std::vector<uint8_t> g_mp4;
std::vector<uint8_t> g_ts;
std::vector<uint8_t> g_flv;

bool Make(const std::string& arguments, const char* name, std::vector<uint8_t>* out)
{
    char dir[] = "/tmp/vidora-demux-bench-XXXXXX";
    if (!::mkdtemp(dir))
        return false;
    const std::string path = std::string(dir) + "/" + name;
    const std::string command = "ffmpeg -v error -y " + arguments + " -threads 1 " + path;
    const bool made = std::system(command.c_str()) == 0;
    std::FILE* f = made ? std::fopen(path.c_str(), "rb") : nullptr;
    if (f) {
        uint8_t buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
            out->insert(out->end(), buffer, buffer + n);
        std::fclose(f);
    }
    std::remove(path.c_str());
    ::rmdir(dir);
    return !out->empty();
}

// Takes every packet and counts its bytes.
class Sink : public TmxNotify
{
public:
    bool OnDemuxPacket(TmxPacket* packet) override
    {
        bytes += packet->GetLength();
        ++packets;
        return true;
    }
    int64_t bytes = 0;
    int64_t packets = 0;
};

// A source that can jump: the next block comes from where the demuxer asked.
class JumpingSink : public Sink
{
public:
    bool OnDemuxSeekSource(int64_t position) override
    {
        jumped = position;
        return true;
    }
    int64_t jumped = -1;
};

void RunTmxMp4(benchmark::State& state, const std::vector<uint8_t>& file)
{
    const auto total = static_cast<int64_t>(file.size());
    int64_t delivered = 0;
    int64_t read = 0;
    for (auto _ : state) {
        JumpingSink sink;
        TmxMp4Demuxer demuxer(nullptr, &sink);
        read = 0;
        for (int64_t at = 0; at < total;) {
            const auto n = static_cast<int32_t>(total - at < kBlock ? total - at : kBlock);
            sink.jumped = -1;
            const bool taken = demuxer.Input(file.data() + at, n, at, total);
            read += n;
            at = sink.jumped >= 0 ? sink.jumped : taken ? at + n : at;
        }
        demuxer.Input(nullptr, 0, total, total);
        delivered = sink.bytes;
    }
    state.counters["share"] = double(delivered) / double(file.size());
    state.counters["MB/s"] =
        benchmark::Counter(double(file.size()) / 1e6 * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["delivered/file"] = double(read) / double(file.size());
}

template <typename Demuxer>
void RunTmx(benchmark::State& state, const std::vector<uint8_t>& file)
{
    const auto total = static_cast<int64_t>(file.size());
    int64_t delivered = 0;
    int64_t packets = 0;
    for (auto _ : state) {
        Sink sink;
        Demuxer demuxer(nullptr, &sink);
        for (int64_t at = 0; at < total; at += kBlock) {
            const auto n = static_cast<int32_t>(total - at < kBlock ? total - at : kBlock);
            demuxer.Input(file.data() + at, n, at, total);
        }
        demuxer.Input(nullptr, 0, total, total);
        delivered = sink.bytes;
        packets = sink.packets;
    }
    // What share of the file came out as packet data (the rest is headers).
    state.counters["share"] = double(delivered) / double(file.size());
    state.counters["packets"] = double(packets);
    state.counters["MB/s"] =
        benchmark::Counter(double(file.size()) / 1e6 * state.iterations(), benchmark::Counter::kIsRate);
}

// Keeps what a demuxer delivers.
class Keeper : public TmxNotify
{
public:
    bool OnDemuxPacket(TmxPacket* packet) override
    {
        const auto* d = static_cast<const uint8_t*>(packet->GetPacketDataAddr());
        if (d)
            payload.insert(payload.end(), d, d + packet->GetLength());
        return true;
    }
    std::vector<uint8_t> payload;
};

struct Memory
{
    const std::vector<uint8_t>* file;
    size_t at;
};

int ReadMemory(void* opaque, uint8_t* buffer, int size)
{
    auto* m = static_cast<Memory*>(opaque);
    const size_t left = m->file->size() - m->at;
    if (left == 0)
        return AVERROR_EOF;
    const size_t n = left < size_t(size) ? left : size_t(size);
    std::memcpy(buffer, m->file->data() + m->at, n);
    m->at += n;
    return static_cast<int>(n);
}

int64_t SeekMemory(void* opaque, int64_t offset, int whence)
{
    auto* m = static_cast<Memory*>(opaque);
    const auto size = static_cast<int64_t>(m->file->size());
    if (whence == AVSEEK_SIZE)
        return size;
    const int64_t base = (whence & 3) == SEEK_CUR ? int64_t(m->at) : (whence & 3) == SEEK_END ? size : 0;
    const int64_t target = base + offset;
    if (target < 0 || target > size)
        return -1;
    m->at = size_t(target);
    return target;
}

// An ADTS frame's duration from its header (libavformat gives its frames none before a stream
// probe): 1024 samples at the header's rate; 0 for anything else.
int64_t AdtsFrameUs(const uint8_t* d, int size)
{
    static const int kRates[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                   22050, 16000, 12000, 11025, 8000,  7350};
    if (size < 7 || d[0] != 0xFF || (d[1] & 0xF6) != 0xF0)
        return 0;
    const int index = (d[2] >> 2) & 0xF;
    return index < 13 ? 1024LL * 1000000 / kRates[index] : 0;
}

// Frames gathered into packets of whole frames up to this long, as the audio demuxers cut them.
constexpr int64_t kGatherMs = 300;

// Reads the file with av_read_frame; with `gather`, copies the frames into packets of up to
// kGatherMs, as our audio demuxers deliver them.
void RunLavf(benchmark::State& state, const std::vector<uint8_t>& file, const char* format,
             bool seekable = false, bool gather = false)
{
    const AVInputFormat* input = av_find_input_format(format);
    std::vector<uint8_t> gathered;
    gathered.reserve(1 << 20);
    int64_t packets = 0;
    for (auto _ : state) {
        packets = 0;
        Memory memory{&file, 0};
        auto* buffer = static_cast<uint8_t*>(av_malloc(kBlock));
        AVIOContext* io = avio_alloc_context(buffer, kBlock, 0, &memory, &ReadMemory, nullptr,
                                             seekable ? &SeekMemory : nullptr);
        AVFormatContext* context = avformat_alloc_context();
        context->pb = io;
        int64_t bytes = 0;
        if (avformat_open_input(&context, nullptr, input, nullptr) == 0) {
            AVPacket* packet = av_packet_alloc();
            int64_t heldUs = 0;
            while (av_read_frame(context, packet) >= 0) {
                bytes += packet->size;
                if (gather) {
                    const AVStream* stream = context->streams[packet->stream_index];
                    int64_t us = av_rescale_q(packet->duration, stream->time_base, AVRational{1, 1000000});
                    if (us <= 0)
                        us = AdtsFrameUs(packet->data, packet->size);
                    if (!gathered.empty() && heldUs + us > kGatherMs * 1000) {
                        benchmark::DoNotOptimize(gathered.data());
                        ++packets;
                        gathered.clear();
                        heldUs = 0;
                    }
                    gathered.insert(gathered.end(), packet->data, packet->data + packet->size);
                    heldUs += us;
                } else {
                    ++packets;
                }
                av_packet_unref(packet);
            }
            if (!gathered.empty()) {
                ++packets;
                gathered.clear();
            }
            av_packet_free(&packet);
            avformat_close_input(&context);
        }
        av_freep(&io->buffer);
        avio_context_free(&io);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["packets"] = double(packets);
    state.counters["MB/s"] =
        benchmark::Counter(double(file.size()) / 1e6 * state.iterations(), benchmark::Counter::kIsRate);
}

// libavformat's packets of a file: their bytes, in order.
std::vector<std::vector<uint8_t>> LavfPackets(const std::vector<uint8_t>& file, const char* format)
{
    std::vector<std::vector<uint8_t>> packets;
    Memory memory{&file, 0};
    auto* buffer = static_cast<uint8_t*>(av_malloc(kBlock));
    AVIOContext* io = avio_alloc_context(buffer, kBlock, 0, &memory, &ReadMemory, nullptr, nullptr);
    AVFormatContext* context = avformat_alloc_context();
    context->pb = io;
    if (avformat_open_input(&context, nullptr, av_find_input_format(format), nullptr) == 0) {
        AVPacket* packet = av_packet_alloc();
        while (av_read_frame(context, packet) >= 0) {
            packets.emplace_back(packet->data, packet->data + packet->size);
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        avformat_close_input(&context);
    }
    av_freep(&io->buffer);
    avio_context_free(&io);
    return packets;
}

// Frames of each audio file, once the payload check has passed (0 when it failed).
std::map<std::string, double> g_frames;

// Our demuxer's payload against libavformat's frames: the same bytes, frame by frame, in order.
template <typename Demuxer>
bool SamePayload(const char* name, const std::vector<uint8_t>& file, const char* format)
{
    Keeper keeper;
    Demuxer demuxer(nullptr, &keeper);
    const auto total = static_cast<int64_t>(file.size());
    for (int64_t at = 0; at < total; at += kBlock)
        demuxer.Input(file.data() + at, static_cast<int32_t>(total - at < kBlock ? total - at : kBlock), at,
                      total);
    demuxer.Input(nullptr, 0, total, total);
    const auto frames = LavfPackets(file, format);
    size_t at = 0;
    size_t same = 0;
    for (const auto& f : frames) {
        if (at + f.size() > keeper.payload.size() ||
            std::memcmp(keeper.payload.data() + at, f.data(), f.size()) != 0)
            break;
        at += f.size();
        ++same;
    }
    const bool ok = !frames.empty() && same == frames.size() && at == keeper.payload.size();
    std::printf("output check %-5s %zu frames of libavformat, %zu the same in order, %zu of %zu bytes: %s\n",
                name, frames.size(), same, at, keeper.payload.size(), ok ? "equal" : "DIFFERENT");
    g_frames[name] = ok ? double(frames.size()) : 0.0;
    return ok;
}

void BM_TmxWav(benchmark::State& state)
{
    RunTmx<TmxWavDemuxer>(state, g_wav);
}
void BM_LavfWav(benchmark::State& state)
{
    RunLavf(state, g_wav, "wav");
}
void BM_TmxMp3(benchmark::State& state)
{
    RunTmx<TmxMp123Demuxer>(state, g_mp3);
}
void BM_LavfMp3(benchmark::State& state)
{
    RunLavf(state, g_mp3, "mp3", false, true);
}
void BM_TmxAac(benchmark::State& state)
{
    RunTmx<TmxAacDemuxer>(state, g_aac);
}
void BM_LavfAac(benchmark::State& state)
{
    RunLavf(state, g_aac, "aac", false, true);
}
void BM_TmxAmr(benchmark::State& state)
{
    RunTmx<TmxAmrDemuxer>(state, g_amr);
}
void BM_LavfAmr(benchmark::State& state)
{
    RunLavf(state, g_amr, "amr", false, true);
}
void BM_TmxH264(benchmark::State& state)
{
    RunTmx<TmxAvcDemuxer>(state, g_h264);
}
void BM_LavfH264(benchmark::State& state)
{
    RunLavf(state, g_h264, "h264");
}
void BM_TmxMp4(benchmark::State& state)
{
    RunTmxMp4(state, g_mp4);
}
void BM_LavfMp4(benchmark::State& state)
{
    RunLavf(state, g_mp4, "mp4", true);
}
void BM_TmxTs(benchmark::State& state)
{
    RunTmx<TmxMpegTSDemuxer>(state, g_ts);
}
void BM_LavfTs(benchmark::State& state)
{
    RunLavf(state, g_ts, "mpegts");
}
void BM_TmxFlv(benchmark::State& state)
{
    RunTmx<TmxFlvDemuxer>(state, g_flv);
}
void BM_LavfFlv(benchmark::State& state)
{
    RunLavf(state, g_flv, "flv");
}
BENCHMARK(BM_TmxWav)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LavfWav)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TmxMp3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LavfMp3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TmxAac)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LavfAac)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TmxAmr)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LavfAmr)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TmxH264)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LavfH264)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TmxMp4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LavfMp4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TmxTs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LavfTs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TmxFlv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LavfFlv)->Unit(benchmark::kMillisecond);

class RateReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.counters.count("MB/s")) {
                rates[run.benchmark_name()] = run.counters.at("MB/s").value;
                if (run.counters.count("packets"))
                    packets[run.benchmark_name()] = run.counters.at("packets").value;
            }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> rates;
    std::map<std::string, double> packets;
};

}  // namespace

int main(int argc, char** argv)
{
    if (!Make("-f lavfi -i sine=frequency=440:sample_rate=44100:duration=600 -ac 2 -c:a pcm_s16le -fflags "
              "+bitexact",
              "long.wav", &g_wav) ||
        !Make("-f lavfi -i sine=frequency=440:sample_rate=44100:duration=600 -c:a libmp3lame -b:a 128k",
              "long.mp3", &g_mp3) ||
        !Make(
            "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=600 -ac 2 -c:a aac -b:a 128k -f adts",
            "long.aac", &g_aac) ||
        !Make("-f lavfi -i testsrc2=size=320x240:rate=25 -t 600 -c:v libx264 -preset ultrafast -g 50 -f h264",
              "long.264", &g_h264) ||
        !Make("-f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i sine=frequency=440:sample_rate=44100 -t "
              "600 "
              "-c:v libx264 -preset ultrafast -profile:v baseline -b:v 2M -g 50 -c:a aac -b:a 64k",
              "long.mp4", &g_mp4) ||
        !Make("-f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i sine=frequency=440:sample_rate=44100 -t "
              "600 -c:v libx264 -preset ultrafast -b:v 2M -g 50 -c:a aac -b:a 64k -f mpegts",
              "long.ts", &g_ts) ||
        !Make("-f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i sine=frequency=440:sample_rate=44100 -t "
              "600 -c:v libx264 -preset ultrafast -b:v 2M -g 50 -c:a aac -b:a 64k -f flv",
              "long.flv", &g_flv)) {
        std::fprintf(stderr, "vidora_demux_bench: ffmpeg could not make the test files\n");
        return 1;
    }
    g_amr = tmxmedia::AmrFile(600 * 50);
    const bool same = SamePayload<TmxMp123Demuxer>("MP3", g_mp3, "mp3") &
                      SamePayload<TmxAacDemuxer>("AAC", g_aac, "aac") &
                      SamePayload<TmxAmrDemuxer>("AMR", g_amr, "amr");
    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto& r = reporter.rates;
    auto ratio = [&](const char* ours, const char* theirs) {
        return r[theirs] > 0 ? r[ours] / r[theirs] : 0.0;
    };
    std::printf("\nplay engine demuxers against libavformat's av_read_frame, 10-minute files from memory\n");
    // Audio per frame delivered (the same frames on both sides, checked above); containers per MB.
    auto audio = [&](const char* what, const char* name, const std::vector<uint8_t>& data, const char* ours,
                     const char* theirs) {
        const double frames = g_frames[name];
        const double file = double(data.size());
        // MB/s x frames per MB: frames a second.
        const double a = r[ours] * 1e6 * frames / file, b = r[theirs] * 1e6 * frames / file;
        const double x = frames > 0 ? ratio(ours, theirs) : 0.0;
        // Both sides must cut the frames into packets alike, or the rates measure how often each
        // is called: within 5% (ours also cut a packet at the end of each block of the source).
        const double p = reporter.packets[ours], q = reporter.packets[theirs];
        const bool alike = q > 0 && p >= q * 0.95 && p <= q * 1.05;
        std::printf("  %-26s %9.0f frames/s beside %9.0f frames/s: %.2fx (target 0.5x) %s\n", what, a, b, x,
                    frames <= 0 ? "MISSED (output differs)"
                    : !alike    ? "MISSED (packets not alike)"
                                : benchsupport::AtLeast(x, 0.5));
        std::printf("  %-26s %9.0f packets beside %9.0f gathered from libavformat's frames\n", "", p, q);
    };
    auto container = [&](const char* what, const char* ours, const char* theirs) {
        const double x = ratio(ours, theirs);
        std::printf("  %-26s %9.0f MB/s beside %9.0f MB/s: %.2fx (target 0.5x) %s\n", what, r[ours],
                    r[theirs], x, benchsupport::AtLeast(x, 0.5));
    };
    container("WAV s16le stereo 44.1 kHz", "BM_TmxWav", "BM_LavfWav");
    audio("MP3 128 kbit/s", "MP3", g_mp3, "BM_TmxMp3", "BM_LavfMp3");
    audio("ADTS AAC 128 kbit/s", "AAC", g_aac, "BM_TmxAac", "BM_LavfAac");
    audio("AMR-NB 12.2 kbit/s", "AMR", g_amr, "BM_TmxAmr", "BM_LavfAmr");
    container("raw H.264 320x240", "BM_TmxH264", "BM_LavfH264");
    container("MP4 2 Mbit/s, moov at end", "BM_TmxMp4", "BM_LavfMp4");
    container("MPEG-TS 2 Mbit/s", "BM_TmxTs", "BM_LavfTs");
    container("FLV 2 Mbit/s", "BM_TmxFlv", "BM_LavfFlv");
    return same ? 0 : 1;
}
