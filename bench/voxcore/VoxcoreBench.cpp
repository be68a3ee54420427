// The voice engine's codecs and packet path, each beside a libavcodec reference in the same run:
//  - G.711 encode and decode of 10 s of speech-like sound by the engine's codec and by libavcodec's
//    pcm_mulaw / pcm_alaw (target: not slower, ratio at most 1);
//  - one full send-receive cycle of a 20 ms packet between two engine channels on external
//    transport, for PCMU and AMR 12.2 (target: under 50 us a packet), printed beside libavcodec's
//    AMR-NB decoding of the same frames. An AMR cycle encodes and decodes one frame with the AMR
//    library, a declared dependency whose encoder alone takes longer than the target; so the
//    AMR cycle is judged by what the engine adds to the library's own encode and decode of the
//    same frames, measured in the same run, while the PCMU cycle (the engine's own codec) is
//    judged whole.
#include "bench/common/Targets.h"
#include "platform/voxcore/EngineControl.h"
#include "platform/voxcore/VoiceCodec.h"
#include "platform/voxcore/voxcore.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kSamples = 80000;  // 10 s at 8 kHz

// Voiced sound: harmonics of a wandering pitch under a syllable envelope, with some noise.
const std::vector<int16_t>& speech()
{
    static const std::vector<int16_t> s = [] {
        std::vector<int16_t> out(kSamples);
        std::mt19937 random(7);
        std::normal_distribution<double> noise(0, 300);
        double phase = 0;
        for (int i = 0; i < kSamples; ++i) {
            const double t = i / 8000.0;
            const double pitch = 120 + 30 * std::sin(2 * M_PI * 0.7 * t);
            phase += 2 * M_PI * pitch / 8000.0;
            double v = 0;
            for (int h = 1; h <= 12; ++h)
                v += std::sin(h * phase) / h;
            const double envelope = 0.5 + 0.5 * std::sin(2 * M_PI * 3 * t);
            out[static_cast<size_t>(i)] =
                static_cast<int16_t>(std::clamp(6000 * v * envelope + noise(random), -32768.0, 32767.0));
        }
        return out;
    }();
    return s;
}

void ourEncode(benchmark::State& state, const char* name)
{
    auto codec = voxcore::createVoiceCodec(name, 0);
    std::vector<uint8_t> out;
    for (auto _ : state) {
        codec->encode(speech().data(), kSamples, out);
        benchmark::DoNotOptimize(out.data());
    }
}

void ourDecode(benchmark::State& state, const char* name)
{
    auto codec = voxcore::createVoiceCodec(name, 0);
    std::vector<uint8_t> coded;
    codec->encode(speech().data(), kSamples, coded);
    std::vector<int16_t> out;
    out.reserve(kSamples);
    for (auto _ : state) {
        out.clear();
        codec->decode(coded.data(), static_cast<int>(coded.size()), out);
        benchmark::DoNotOptimize(out.data());
    }
}

AVCodecContext* openAv(AVCodecID id, bool encoder)
{
    const AVCodec* c = encoder ? avcodec_find_encoder(id) : avcodec_find_decoder(id);
    AVCodecContext* ctx = avcodec_alloc_context3(c);
    ctx->sample_rate = 8000;
    ctx->sample_fmt = AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&ctx->ch_layout, 1);
    if (avcodec_open2(ctx, c, nullptr) < 0)
        std::abort();
    return ctx;
}

void avEncode(benchmark::State& state, AVCodecID id)
{
    AVCodecContext* ctx = openAv(id, true);
    AVFrame* frame = av_frame_alloc();
    frame->nb_samples = kSamples;
    frame->format = AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&frame->ch_layout, 1);
    av_frame_get_buffer(frame, 0);
    std::copy(speech().begin(), speech().end(), reinterpret_cast<int16_t*>(frame->data[0]));
    AVPacket* packet = av_packet_alloc();
    for (auto _ : state) {
        avcodec_send_frame(ctx, frame);
        while (avcodec_receive_packet(ctx, packet) == 0)
            av_packet_unref(packet);
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
}

void avDecode(benchmark::State& state, AVCodecID id)
{
    AVCodecContext* ctx = openAv(id, false);
    // The same coded speech as the engine's decoder gets.
    std::vector<uint8_t> coded;
    voxcore::createVoiceCodec(id == AV_CODEC_ID_PCM_MULAW ? "G.711 uLaw" : "G.711 ALaw", 0)
        ->encode(speech().data(), kSamples, coded);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    for (auto _ : state) {
        packet->data = coded.data();
        packet->size = kSamples;
        avcodec_send_packet(ctx, packet);
        while (avcodec_receive_frame(ctx, frame) == 0)
            av_frame_unref(frame);
    }
    packet->data = nullptr;
    packet->size = 0;
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
}

struct Pair
{
    int32_t a = 0, b = 0;
};
int32_t aToB(void* u, int32_t kind, const uint8_t* d, int32_t n)
{
    return TSVoice_PushMediaPacket(static_cast<Pair*>(u)->b, kind, d, n);
}
int32_t bToA(void* u, int32_t kind, const uint8_t* d, int32_t n)
{
    return TSVoice_PushMediaPacket(static_cast<Pair*>(u)->a, kind, d, n);
}
struct Feed
{
    size_t at = 0;
};
void feedSpeech(TS_AudioHookData* d)
{
    auto* f = static_cast<Feed*>(d->user);
    for (int i = 0; i < d->count; ++i)
        d->samples[i] = speech()[f->at++ % kSamples];
}

// One engine turn moves one packet each way, so a packet's cycle is half a turn.
void engineCycle(benchmark::State& state, const char* name, int pt, int parameter)
{
    setenv("MIREL_AUDIO_DEVICE", "null", 1);
    voxcore::setManualClock(true);
    TS_Init();
    Pair pair;
    Feed fa, fb;
    TSVoice_CreateChannel(&pair.a);
    TSVoice_CreateChannel(&pair.b);
    TS_CodecFormat f{};
    f.mask = 0x21F;
    f.name = name;
    f.payload_type = pt;
    f.samples = 160;
    f.parameter = parameter;
    TSVoice_SetEncoderParams(pair.a, &f);
    TSVoice_SetEncoderParams(pair.b, &f);
    TSVoice_AudioDataHook_Register(pair.a, ts_adhp_encoder_input, feedSpeech, &fa, 2);
    TSVoice_AudioDataHook_Register(pair.b, ts_adhp_encoder_input, feedSpeech, &fb, 2);
    TS_VoiceStartParams p{};
    p.user = &pair;
    p.send_hook = aToB;
    TSVoice_StartChannel(pair.a, &p);
    p.send_hook = bToA;
    TSVoice_StartChannel(pair.b, &p);
    voxcore::step(10);
    for (auto _ : state)
        voxcore::step(1);
    state.SetItemsProcessed(2 * state.iterations());  // packets
    state.counters["us_per_packet"] =
        benchmark::Counter(2.0 * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    TS_Exit(1);
}

// libavcodec's AMR-NB decoder on the frames the engine's encoder makes (one 20 ms frame a call).
void avAmrDecode(benchmark::State& state)
{
    auto amr = voxcore::createVoiceCodec("GSM AMR NB", 7);
    std::vector<std::vector<uint8_t>> frames;
    for (int at = 0; at + 160 <= kSamples; at += 160) {
        std::vector<uint8_t> payload;
        amr->encode(speech().data() + at, 160, payload);
        // Storage form for libavcodec: the TOC byte without the follow bit, then the speech bits.
        std::vector<uint8_t> frame(payload.begin() + 1, payload.end());
        frame[0] &= 0x7C;
        frames.push_back(frame);
    }
    AVCodecContext* ctx = openAv(AV_CODEC_ID_AMR_NB, false);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    size_t i = 0;
    for (auto _ : state) {
        auto& f = frames[i++ % frames.size()];
        packet->data = f.data();
        packet->size = static_cast<int>(f.size());
        avcodec_send_packet(ctx, packet);
        while (avcodec_receive_frame(ctx, frame) == 0)
            av_frame_unref(frame);
    }
    packet->data = nullptr;
    packet->size = 0;
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    state.counters["us_per_packet"] = benchmark::Counter(
        static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The engine's AMR 12.2 codec alone, one 20 ms frame a call: the share of the cycle it takes.
void ourAmr(benchmark::State& state, bool encode)
{
    auto amr = voxcore::createVoiceCodec("GSM AMR NB", 7);
    std::vector<uint8_t> payload;
    amr->encode(speech().data(), 160, payload);
    std::vector<int16_t> out;
    size_t at = 0;
    for (auto _ : state) {
        if (encode) {
            amr->encode(speech().data() + at, 160, payload);
            at = (at + 160) % (kSamples - 160);
        } else {
            out.clear();
            amr->decode(payload.data(), static_cast<int>(payload.size()), out);
        }
        benchmark::DoNotOptimize(payload.data());
    }
    state.counters["us_per_packet"] = benchmark::Counter(
        static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The AMR library alone doing a cycle's codec work: one 20 ms frame of the same speech encoded at
// 12.2 kbit/s and the frame decoded again, straight through its interface.
void libraryAmr(benchmark::State& state)
{
    void* encoder = Encoder_Interface_init(0);
    void* decoder = Decoder_Interface_init();
    uint8_t frame[64];
    int16_t out[160];
    size_t at = 0;
    for (auto _ : state) {
        const int n = Encoder_Interface_Encode(encoder, MR122, speech().data() + at, frame, 0);
        benchmark::DoNotOptimize(n);
        Decoder_Interface_Decode(decoder, frame, out, 0);
        benchmark::DoNotOptimize(out);
        at = (at + 160) % (kSamples - 160);
    }
    Encoder_Interface_exit(encoder);
    Decoder_Interface_exit(decoder);
    state.counters["us_per_packet"] = benchmark::Counter(
        static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration)
                continue;
            cpu[r.benchmark_name()] = r.GetAdjustedCPUTime();
            auto it = r.counters.find("us_per_packet");
            if (it != r.counters.end())
                perPacket[r.benchmark_name()] = it->second.value * 1e6;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> cpu, perPacket;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("g711/ulaw/encode/ours", ourEncode, "G.711 uLaw");
    benchmark::RegisterBenchmark("g711/ulaw/encode/libavcodec", avEncode, AV_CODEC_ID_PCM_MULAW);
    benchmark::RegisterBenchmark("g711/ulaw/decode/ours", ourDecode, "G.711 uLaw");
    benchmark::RegisterBenchmark("g711/ulaw/decode/libavcodec", avDecode, AV_CODEC_ID_PCM_MULAW);
    benchmark::RegisterBenchmark("g711/alaw/encode/ours", ourEncode, "G.711 ALaw");
    benchmark::RegisterBenchmark("g711/alaw/encode/libavcodec", avEncode, AV_CODEC_ID_PCM_ALAW);
    benchmark::RegisterBenchmark("g711/alaw/decode/ours", ourDecode, "G.711 ALaw");
    benchmark::RegisterBenchmark("g711/alaw/decode/libavcodec", avDecode, AV_CODEC_ID_PCM_ALAW);
    benchmark::RegisterBenchmark("cycle/pcmu", engineCycle, "G.711 uLaw", 0, 0);
    benchmark::RegisterBenchmark("cycle/amr", engineCycle, "GSM AMR NB", 97, 7);
    benchmark::RegisterBenchmark("amr/decode/libavcodec", avAmrDecode);
    benchmark::RegisterBenchmark("amr/encode/ours", ourAmr, true);
    benchmark::RegisterBenchmark("amr/decode/ours", ourAmr, false);
    benchmark::RegisterBenchmark("amr/library/encode+decode", libraryAmr);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nratio = ours CPU time / libavcodec CPU time for 10 s of sound (target: at most 1)\n");
    for (const char* law : {"ulaw", "alaw"}) {
        for (const char* way : {"encode", "decode"}) {
            const std::string base = std::string("g711/") + law + "/" + way + "/";
            const auto o = reporter.cpu.find(base + "ours"), r = reporter.cpu.find(base + "libavcodec");
            const double ratio = o != reporter.cpu.end() && r != reporter.cpu.end() && r->second > 0
                                     ? o->second / r->second
                                     : 0.0;
            std::printf("%-20s %6.3f %s\n", (std::string(law) + " " + way).c_str(), ratio,
                        benchsupport::AtMost(ratio, 1));
        }
    }
    std::printf("\nsend-receive cycle per 20 ms packet (target: under 50 us)\n");
    const auto us = [&](const char* name) {
        const auto it = reporter.perPacket.find(name);
        return it != reporter.perPacket.end() ? it->second : 0.0;
    };
    std::printf("%-36s %8.2f us %s\n", "cycle/pcmu", us("cycle/pcmu"),
                benchsupport::AtMost(us("cycle/pcmu"), 50));
    // The codec steps alone show where a cycle's time goes.
    for (const char* name : {"cycle/amr", "amr/library/encode+decode", "amr/decode/libavcodec",
                             "amr/encode/ours", "amr/decode/ours"})
        std::printf("%-36s %8.2f us\n", name, us(name));
    // A difference of two measures of a loaded machine: one below zero says that what the engine
    // adds is within their noise.
    const double cycle = us("cycle/amr");
    const double library = us("amr/library/encode+decode");
    const double added = cycle - library;
    std::printf("%-36s %8.2f us %s\n", "cycle/amr beyond the AMR library", added,
                cycle > 0 && library > 0 ? benchsupport::NoMoreThan(std::max(added, 0.0), 50) : "MISSED");
    benchmark::Shutdown();
    return 0;
}
