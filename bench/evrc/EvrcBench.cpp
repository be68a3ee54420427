// The EVRC codec of the audio library beside libavcodec's EVRC decoder, in the same run:
//  - decoding 60 s of frames (3000) through the plug-in's decoder (RFC 3558 packets of three
//    frames: packet read, erasure rules, byte order, libavcodec, clamping) against libavcodec's
//    decoder alone on the same frames (target: ratio at most 1.2);
//  - encoding 60 s of speech-like sound through the plug-in, in times real time on one core
//    (target: at least 20).
// Before measuring, both decoders decode the frames once and the samples they make are compared
// (their number and each value, libavcodec's turned to 16 bits as the plug-in turns them); each
// side's time counts only when they agree.
#include "bench/common/BestTimeReporter.h"
#include "bench/common/SpeechLike.h"
#include "bench/common/Targets.h"
#include "media/audio/EvrcCodecPlugin.h"
#include "platform/evrc/EvrcDecoder.h"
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

// The plug-in's decoder over every packet; the samples it made are appended to `out` when given.
class PluginDecoder
{
public:
    PluginDecoder()
    {
        void* again = nullptr;
        m_plugin.table()->get_decoder(m_plugin.object(), &m_decoder, &again);
        m_table = *static_cast<const TS_CodecDecoderTable* const*>(m_decoder);
    }
    size_t DecodeAll(std::vector<int16_t>* out)
    {
        size_t made = 0;
        for (const std::vector<uint8_t>& p : packets()) {
            TS_DecodeArgs args{p.data(), static_cast<int32_t>(p.size()), nullptr, 0, 0};
            m_table->decode(m_decoder, &args);
            if (args.samples && args.sample_count > 0) {
                made += static_cast<size_t>(args.sample_count);
                if (out)
                    out->insert(out->end(), args.samples, args.samples + args.sample_count);
            }
        }
        return made;
    }

private:
    audio::EvrcCodecPlugin m_plugin;
    void* m_decoder = nullptr;
    const TS_CodecDecoderTable* m_table = nullptr;
};

// libavcodec's decoder alone on the same frames, each word's high byte first.
class LibraryDecoder
{
public:
    LibraryDecoder()
    {
        for (const std::vector<uint8_t>& p : packets())
            for (int i = 0; i < 3; ++i) {
                std::vector<uint8_t> f(22);
                evrc::toNetworkOrder(p.data() + 4 + 22 * i, f.data());
                m_frames.push_back(f);
            }
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_EVRC);
        m_context = avcodec_alloc_context3(codec);
        m_context->sample_rate = 8000;
        av_channel_layout_default(&m_context->ch_layout, 1);
        av_opt_set_int(m_context->priv_data, "postfilter", 0, 0);
        avcodec_open2(m_context, codec, nullptr);
        m_packet = av_packet_alloc();
        m_frame = av_frame_alloc();
    }
    ~LibraryDecoder()
    {
        av_frame_free(&m_frame);
        av_packet_free(&m_packet);
        avcodec_free_context(&m_context);
    }
    size_t DecodeAll(std::vector<int16_t>* out)
    {
        size_t made = 0;
        for (const std::vector<uint8_t>& f : m_frames) {
            av_new_packet(m_packet, 22);
            std::copy(f.begin(), f.end(), m_packet->data);
            avcodec_send_packet(m_context, m_packet);
            av_packet_unref(m_packet);
            while (avcodec_receive_frame(m_context, m_frame) == 0) {
                made += static_cast<size_t>(m_frame->nb_samples);
                if (out) {
                    const float* s = reinterpret_cast<const float*>(m_frame->data[0]);
                    for (int i = 0; i < m_frame->nb_samples; ++i)
                        out->push_back(evrc::clampSample(s[i] * 32768.0f));
                }
                av_frame_unref(m_frame);
            }
        }
        return made;
    }

private:
    std::vector<std::vector<uint8_t>> m_frames;
    AVCodecContext* m_context = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
};

template <class Decoder>
void decodeAll(benchmark::State& state)
{
    Decoder decoder;
    double samples = 0;
    for (auto _ : state)
        samples += static_cast<double>(decoder.DecodeAll(nullptr));
    state.counters["samples/s"] = benchmark::Counter(samples, benchmark::Counter::kIsRate);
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
    std::vector<int16_t> ours, theirs;
    PluginDecoder().DecodeAll(&ours);
    LibraryDecoder().DecodeAll(&theirs);
    const bool same = !ours.empty() && ours == theirs;
    std::printf("decode check: plug-in %zu samples, libavcodec %zu, %s\n", ours.size(), theirs.size(),
                same ? "the same samples" : "SAMPLES DIFFER");
    benchmark::RegisterBenchmark("evrc/decode/plugin", decodeAll<PluginDecoder>)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("evrc/decode/libavcodec", decodeAll<LibraryDecoder>)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("evrc/encode/plugin", pluginEncode)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchsupport::BestTimeReporter reporter(false, benchsupport::BestTimeReporter::Clock::Cpu);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Every run is in milliseconds of CPU time for 60 s of sound.
    const auto o = reporter.times.find("evrc/decode/plugin"),
               r = reporter.times.find("evrc/decode/libavcodec"),
               e = reporter.times.find("evrc/encode/plugin");
    const double decode = same && o != reporter.times.end() && r != reporter.times.end() && r->second > 0
                              ? o->second / r->second
                              : 0.0;
    std::printf("\ndecode: plug-in / libavcodec alone = %.3f (target: at most 1.2) %s\n", decode,
                benchsupport::AtMost(decode, 1.2));
    const double encode = e != reporter.times.end() && e->second > 0 ? 60000.0 / e->second : 0.0;
    std::printf("encode: %.1f times real time on one core (target: at least 20) %s\n", encode,
                benchsupport::AtLeast(encode, 20));
    benchmark::Shutdown();
    return 0;
}
