// The EVRC codec of the audio library beside libavcodec's EVRC decoder, in the same run:
//  - decoding 60 s of frames (3000) through the plug-in's decoder (RFC 3558 packets of three
//    frames: packet read, erasure rules, byte order, libavcodec, clamping) against libavcodec's
//    decoder alone on the same frames (target: ratio at most 1.2);
//  - encoding 60 s of speech-like sound through the plug-in, in times real time on one core
//    (target: at least 20).
#include "bench/common/BestTimeReporter.h"
#include "bench/common/SpeechLike.h"
#include "media/audio/EvrcCodecPlugin.h"
#include "platform/evrc/EvrcFrame.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kFrames = 3000;  // 60 s
constexpr int kSamples = kFrames * 160;

const std::vector<int16_t>& speech()
{
    static const std::vector<int16_t> s = benchsupport::speechLike(kSamples);
    return s;
}

// The packets of the plug-in's encoder for the whole sound, three frames each.
const std::vector<std::vector<uint8_t>>& packets()
{
    static const std::vector<std::vector<uint8_t>> p = [] {
        audio::EvrcCodecPlugin plugin;
        void* encoder = nullptr;
        void* again = nullptr;
        plugin.table()->get_encoder(plugin.object(), &encoder, &again);
        auto* table = *static_cast<const TS_CodecEncoderTable* const*>(encoder);
        std::vector<std::vector<uint8_t>> out;
        for (int at = 0; at < kSamples; at += 480) {
            TS_EncodeArgs args{speech().data() + at, 480, nullptr, 0};
            table->encode(encoder, &args);
            out.emplace_back(args.packet, args.packet + args.packet_length);
        }
        return out;
    }();
    return p;
}

void pluginDecode(benchmark::State& state)
{
    audio::EvrcCodecPlugin plugin;
    void* decoder = nullptr;
    void* again = nullptr;
    plugin.table()->get_decoder(plugin.object(), &decoder, &again);
    auto* table = *static_cast<const TS_CodecDecoderTable* const*>(decoder);
    for (auto _ : state) {
        for (const std::vector<uint8_t>& p : packets()) {
            TS_DecodeArgs args{p.data(), static_cast<int32_t>(p.size()), nullptr, 0, 0};
            table->decode(decoder, &args);
            benchmark::DoNotOptimize(args.samples);
        }
    }
}

void avDecode(benchmark::State& state)
{
    // The same frames as libavcodec takes them: each word's high byte first.
    std::vector<std::vector<uint8_t>> frames;
    for (const std::vector<uint8_t>& p : packets())
        for (int i = 0; i < 3; ++i) {
            std::vector<uint8_t> f(22);
            evrc::toNetworkOrder(p.data() + 4 + 22 * i, f.data());
            frames.push_back(f);
        }
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_EVRC);
    AVCodecContext* c = avcodec_alloc_context3(codec);
    c->sample_rate = 8000;
    av_channel_layout_default(&c->ch_layout, 1);
    av_opt_set_int(c->priv_data, "postfilter", 0, 0);
    avcodec_open2(c, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    for (auto _ : state) {
        for (const std::vector<uint8_t>& f : frames) {
            av_new_packet(packet, 22);
            std::copy(f.begin(), f.end(), packet->data);
            avcodec_send_packet(c, packet);
            av_packet_unref(packet);
            while (avcodec_receive_frame(c, frame) == 0) {
                benchmark::DoNotOptimize(frame->data[0]);
                av_frame_unref(frame);
            }
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&c);
}

void pluginEncode(benchmark::State& state)
{
    audio::EvrcCodecPlugin plugin;
    void* encoder = nullptr;
    void* again = nullptr;
    plugin.table()->get_encoder(plugin.object(), &encoder, &again);
    auto* table = *static_cast<const TS_CodecEncoderTable* const*>(encoder);
    for (auto _ : state) {
        for (int at = 0; at < kSamples; at += 480) {
            TS_EncodeArgs args{speech().data() + at, 480, nullptr, 0};
            table->encode(encoder, &args);
            benchmark::DoNotOptimize(args.packet);
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    packets();
    benchmark::RegisterBenchmark("evrc/decode/plugin", pluginDecode)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("evrc/decode/libavcodec", avDecode)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("evrc/encode/plugin", pluginEncode)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchsupport::BestTimeReporter reporter(false, benchsupport::BestTimeReporter::Clock::Cpu);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Every run is in milliseconds of CPU time for 60 s of sound.
    const auto o = reporter.times.find("evrc/decode/plugin"),
               r = reporter.times.find("evrc/decode/libavcodec"),
               e = reporter.times.find("evrc/encode/plugin");
    if (o != reporter.times.end() && r != reporter.times.end())
        std::printf("\ndecode: plug-in / libavcodec alone = %.3f (target: at most 1.2)\n",
                    o->second / r->second);
    if (e != reporter.times.end())
        std::printf("encode: %.1f times real time on one core (target: at least 20)\n", 60000.0 / e->second);
    benchmark::Shutdown();
    return 0;
}
