// The recorder's audio paths beside FFmpeg doing the same job in the same run:
//  - 60 s of speech-like sound encoded to AMR-NB 12.2 through the recorder's encoder and plain
//    container into an ".amr" file, beside libavcodec's libopencore_amrnb encoder and libavformat's
//    amr muxer writing the same samples to a file (Debian's FFmpeg has no AMR encoder: then the
//    reference is what that encoder wraps, opencore-amrnb's encoder, with the frames written by stdio);
//  - the MP4 container storing 60 s of AAC frames (an audio-only ".mp4"), beside libavformat muxing
//    the same packets directly.
// Printed: speed ratio = reference time / our time (target: at least 0.8).
#include "bench/common/Targets.h"
#include "components/avdeck/AudioEncoder.h"
#include "components/avdeck/MediaFileContainer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <benchmark/benchmark.h>
#include <opencore-amrnb/interf_enc.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// At 8000 samples a second this is 480000 samples. Steps of 160 fit exactly, giving 3000 AMR
// frames; steps of 1024 give 468 blocks and leave 768 samples, which the AAC loop drops.
constexpr int kSamples = 8000 * 60;  // 60 s

// Voiced sound: harmonics of a wandering pitch under a syllable envelope, with some noise.
const std::vector<int16_t>& Speech()
{
    // Built on the first call and kept for the whole run. The fixed seed gives both sides of a
    // comparison the same samples.
    static const std::vector<int16_t> s = [] {
        std::vector<int16_t> out(kSamples);
        std::mt19937 random(7);
        std::normal_distribution<double> noise(0, 300);
        double phase = 0;
        for (int i = 0; i < kSamples; ++i) {
            const double t = i / 8000.0;
            // The phase is summed step by step, not computed as pitch times t, so the changing
            // pitch causes no jumps. The pitch swings between 90 and 150 Hz; the twelfth harmonic
            // then reaches at most 1800 Hz, below the 4000 Hz limit of this sample rate.
            phase += 2 * M_PI * (120 + 30 * std::sin(2 * M_PI * 0.7 * t)) / 8000.0;
            double v = 0;
            for (int h = 1; h <= 12; ++h)
                v += std::sin(h * phase) / h;
            const double envelope = 0.5 + 0.5 * std::sin(2 * M_PI * 3 * t);
            // The clamp comes before the cast, because converting a double outside the int16_t
            // range is undefined.
            out[size_t(i)] =
                static_cast<int16_t>(std::clamp(6000 * v * envelope + noise(random), -32768.0, 32767.0));
        }
        return out;
    }();
    return s;
}

// The process id keeps the files of two benchmark runs apart: process 1234 and "ours.amr" give
// "/tmp/avdeck-bench-1234-ours.amr".
std::string TempFile(const char* name)
{
    return "/tmp/avdeck-bench-" + std::to_string(getpid()) + "-" + name;
}

void OursAmr(benchmark::State& state)
{
    const std::string path = TempFile("ours.amr");
    for (auto _ : state) {
        AVDECK::CMediaFileContainerCommon container;
        container.SetFileFormat(AVDECK::kFormatAmr);
        container.Open(path);
        AVDECK::CAudioEncoderAmrnb encoder;
        // Connected before the encoder opens, so a header signalled during Open finds the
        // container listening. The cast is needed because connect deduces one class from both the
        // object and the method, and the slots are named through the base class.
        encoder.SignalHeader.connect(static_cast<AVDECK::CMediaFileContainer*>(&container),
                                     &AVDECK::CMediaFileContainer::OnHeader);
        encoder.SignalData.connect(static_cast<AVDECK::CMediaFileContainer*>(&container),
                                   &AVDECK::CMediaFileContainer::OnAudioSample);
        encoder.Open();
        for (int at = 0; at + 160 <= kSamples; at += 160)
            encoder.Encode(&Speech()[size_t(at)], 160);
        // The encoder closes first, so that anything it still signals reaches a container that is
        // open.
        encoder.Close();
        container.Close();
    }
    std::remove(path.c_str());
}

void OpencoreAmr(benchmark::State& state)
{
    const std::string path = TempFile("opencore.amr");
    for (auto _ : state) {
        FILE* file = std::fopen(path.c_str(), "wb");
        // These six bytes open an AMR-NB storage file; there is no muxer here to write them.
        std::fwrite("#!AMR\n", 1, 6, file);
        void* encoder = Encoder_Interface_init(0);
        // A 12.2 kbit/s frame is 244 bits, so 31 bytes plus one header byte make 32, and 64 is
        // enough.
        uint8_t frame[64];
        for (int at = 0; at + 160 <= kSamples; at += 160) {
            const int n = Encoder_Interface_Encode(encoder, MR122, &Speech()[size_t(at)], frame, 0);
            std::fwrite(frame, 1, size_t(n), file);
        }
        Encoder_Interface_exit(encoder);
        std::fclose(file);
    }
    std::remove(path.c_str());
}

void FfmpegAmr(benchmark::State& state)
{
    const std::string path = TempFile("ffmpeg.amr");
    const AVCodec* codec = avcodec_find_encoder_by_name("libopencore_amrnb");
    // OpencoreAmr runs the whole measuring loop on this state, so the function must return
    // straight after it. The result still appears under the name registered for this function,
    // which is the name main looks up.
    if (!codec) {
        OpencoreAmr(state);
        return;
    }
    for (auto _ : state) {
        AVCodecContext* c = avcodec_alloc_context3(codec);
        c->sample_rate = 8000;
        c->bit_rate = 12200;
        c->sample_fmt = AV_SAMPLE_FMT_S16;
        av_channel_layout_default(&c->ch_layout, 1);
        avcodec_open2(c, codec, nullptr);
        AVFormatContext* f = nullptr;
        avformat_alloc_output_context2(&f, nullptr, "amr", path.c_str());
        AVStream* s = avformat_new_stream(f, nullptr);
        // Copied after avcodec_open2, so the stream also gets what the encoder filled in while
        // opening.
        avcodec_parameters_from_context(s->codecpar, c);
        // The unit is one sample, matching the pts set below; packets go to the muxer without
        // rescaling.
        s->time_base = AVRational{1, 8000};
        avio_open(&f->pb, path.c_str(), AVIO_FLAG_WRITE);
        if (avformat_write_header(f, nullptr) < 0) {
            state.SkipWithError("amr muxer");
            break;
        }
        AVFrame* frame = av_frame_alloc();
        frame->nb_samples = 160;
        frame->format = AV_SAMPLE_FMT_S16;
        av_channel_layout_copy(&frame->ch_layout, &c->ch_layout);
        av_frame_get_buffer(frame, 0);
        AVPacket* packet = av_packet_alloc();
        // Takes packets until the encoder wants more input or has ended, both of which return a
        // negative code. avcodec_receive_packet releases the packet's old contents itself, so one
        // packet serves the whole loop.
        auto drain = [&] {
            while (avcodec_receive_packet(c, packet) == 0) {
                packet->stream_index = 0;
                av_write_frame(f, packet);
            }
        };
        for (int at = 0; at + 160 <= kSamples; at += 160) {
            // The encoder may still hold a reference to the last frame's buffer; this gives the
            // frame its own buffer before it is overwritten.
            av_frame_make_writable(frame);
            std::copy_n(&Speech()[size_t(at)], 160, reinterpret_cast<int16_t*>(frame->data[0]));
            frame->pts = at;
            avcodec_send_frame(c, frame);
            drain();
        }
        // A null frame tells the encoder that the input has ended. The drain after it fetches the
        // packets held back, and must come before the trailer.
        avcodec_send_frame(c, nullptr);
        drain();
        av_write_trailer(f);
        // Closed after the trailer, which is written through it, and separately because
        // avformat_free_context does not close it.
        avio_closep(&f->pb);
        avformat_free_context(f);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&c);
    }
    std::remove(path.c_str());
}

// 60 s of AAC frames as the recorder's encoder makes them.
const std::vector<std::vector<uint8_t>>& AacFrames()
{
    static const std::vector<std::vector<uint8_t>> frames = [] {
        // Copies each frame out during the signal, so nothing depends on the encoder's buffer
        // afterwards. It is declared before the encoder and so outlives it.
        struct Collect : sigslot::has_slots
        {
            void On(const uint8_t* p, int n) { frames.emplace_back(p, p + n); }
            std::vector<std::vector<uint8_t>> frames;
        } collect;
        AVDECK::CAudioEncoderFAAC encoder;
        encoder.SignalData.connect(&collect, &Collect::On);
        encoder.Open();
        for (int at = 0; at + 1024 <= kSamples; at += 1024)
            encoder.Encode(&Speech()[size_t(at)], 1024);
        // Closed before the frames are returned, so any that come out during Close are included.
        encoder.Close();
        return collect.frames;
    }();
    return frames;
}

void OursMp4(benchmark::State& state)
{
    const std::string path = TempFile("ours.mp4");
    const auto& frames = AacFrames();
    for (auto _ : state) {
        AVDECK::CMediaFileContainerMP4 container;
        container.SetTrackType(1);
        container.Open(path);
        // No time is passed with a frame here, while the reference has to set pts and duration
        // itself.
        for (const auto& frame : frames)
            container.WriteAudioSample(frame.data(), int(frame.size()));
        container.Close();
    }
    std::remove(path.c_str());
}

void FfmpegMp4(benchmark::State& state)
{
    const std::string path = TempFile("ffmpeg.mp4");
    const auto& frames = AacFrames();
    const uint8_t config[2] = {0x15, 0x88};
    for (auto _ : state) {
        AVFormatContext* f = nullptr;
        avformat_alloc_output_context2(&f, nullptr, "mp4", path.c_str());
        AVStream* s = avformat_new_stream(f, nullptr);
        s->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
        s->codecpar->codec_id = AV_CODEC_ID_AAC;
        s->codecpar->sample_rate = 8000;
        av_channel_layout_default(&s->codecpar->ch_layout, 1);
        // The library requires zeroed padding behind extradata, which its readers may overrun;
        // extradata_size counts just the two real bytes. The buffer comes from av_mallocz because
        // avformat_free_context releases it.
        s->codecpar->extradata = static_cast<uint8_t*>(av_mallocz(2 + AV_INPUT_BUFFER_PADDING_SIZE));
        std::copy_n(config, 2, s->codecpar->extradata);
        s->codecpar->extradata_size = 2;
        s->time_base = AVRational{1, 8000};
        if (avio_open(&f->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(f, nullptr) < 0) {
            state.SkipWithError("libavformat could not start the file");
            avformat_free_context(f);
            return;
        }
        AVPacket* packet = av_packet_alloc();
        int64_t time = 0;
        for (const auto& frame : frames) {
            // Allocates a fresh buffer for each frame, released by the unref below, so this copy
            // is part of the reference's time.
            av_new_packet(packet, int(frame.size()));
            std::copy(frame.begin(), frame.end(), packet->data);
            // Audio frames are not reordered, so both times are equal. They count samples: the
            // third frame is at 2048, or 0.256 s.
            packet->pts = packet->dts = time;
            packet->duration = 1024;
            packet->stream_index = 0;
            av_write_frame(f, packet);
            av_packet_unref(packet);
            time += 1024;
        }
        av_write_trailer(f);
        avio_closep(&f->pb);
        avformat_free_context(f);
        av_packet_free(&packet);
    }
    std::remove(path.c_str());
}

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Aggregates such as mean and median are left out. If a benchmark is repeated, the last
        // repetition replaces the earlier ones.
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration)
                real[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> real;
};

}  // namespace

int main(int argc, char** argv)
{
    av_log_set_level(AV_LOG_ERROR);
    // The inputs are made before anything is timed.
    Speech();
    AacFrames();
    // These names must match the pairs looked up below exactly. An option such as UseRealTime adds
    // a suffix to the reported name, and the lookup would then find nothing.
    benchmark::RegisterBenchmark("amr/60s/ours", OursAmr)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("amr/60s/ffmpeg", FfmpegAmr)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("mp4/60s/ours", OursMp4)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("mp4/60s/libavformat", FfmpegMp4)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nspeed ratio = reference time / our time (target: at least 0.8)\n");
    for (const auto& [ours, reference] :
         {std::pair<const char*, const char*>{"amr/60s/ours", "amr/60s/ffmpeg"},
          {"mp4/60s/ours", "mp4/60s/libavformat"}}) {
        // A command-line filter can leave either name out; the ratio is then 0. With 500 ms for
        // ours and 450 ms for the reference it is 0.9, which meets the target.
        const auto o = reporter.real.find(ours), r = reporter.real.find(reference);
        const double ratio = o != reporter.real.end() && r != reporter.real.end() && o->second > 0
                                 ? r->second / o->second
                                 : 0.0;
        std::printf("%-16s %6.3f %s\n", ours, ratio, benchsupport::AtLeast(ratio, 0.8));
    }
    benchmark::Shutdown();
    return 0;
}
