// One iteration codes one CIF picture of the test pattern (a new one each time, cycling through 150)
// at 384 kbit/s, 15 pictures a second, a key picture every 2 s. "Engine": the engine's encoder and
// its RTP packetiser and header writing, as a channel sends. "Reference": the library called
// directly with the same settings, without packets. Prints engine / reference per codec (best
// time of each); the target is at most 1.2, the packets' share.
#include "platform/capture/CaptureSource.h"
#include "platform/voxcore/RtpPacket.h"
#include "platform/voxcore/VideoCodec.h"
#include "platform/voxcore/VideoPayload.h"

#include "bench/common/BestTimeReporter.h"
#include "bench/common/Targets.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <x264.h>
}

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Encodes the same cached 352x288 pictures by two routes with the size, bit rate and key interval
// set here, so that the extra cost of the engine's route shows as a ratio. Each benchmark opens
// one encoder before its loop and feeds it picture after picture, so rate control and key picture
// spacing carry on from one iteration to the next. The reporter in main gathers times by run name,
// and main then looks up pairs of those names, which must therefore match the registrations.
constexpr int kWidth = 352, kHeight = 288, kFps = 15, kBitrate = 384000, kPictures = 150;

const std::vector<std::vector<uint8_t>>& Pictures()
{
    // Filled on the first call and kept until the program ends, so later calls cost only a lookup
    // and the references handed out stay valid.
    static const std::vector<std::vector<uint8_t>> pictures = [] {
        // Planar 4:2:0: 352 * 288 = 101376 luma bytes and two chroma planes of 25344 each, 152064
        // in all.
        std::vector<std::vector<uint8_t>> p(kPictures, std::vector<uint8_t>(kWidth * kHeight * 3 / 2));
        for (int i = 0; i < kPictures; ++i)
            capture::drawTestPattern(static_cast<uint64_t>(i), kWidth, kHeight, p[i].data());
        return p;
    }();
    return pictures;
}

void Engine(benchmark::State& state, voxcore::VideoCodecKind kind)
{
    voxcore::VideoEncoderSettings s;
    s.width = kWidth;
    s.height = kHeight;
    s.bitrate = kBitrate;
    s.frameRate = kFps;
    s.keyIntervalFrames = 2 * kFps;
    auto encoder = voxcore::VideoEncoder::create(kind, s);
    Pictures();  // made before the clock runs
    std::vector<uint8_t> coded, packet;
    size_t i = 0, bytes = 0;
    // Counts packets, not pictures, and wraps from 65535 to 0 as RTP's 16-bit sequence numbers do.
    uint16_t sequence = 0;
    for (auto _ : state) {
        bool key = false;
        encoder->encode(Pictures()[i++ % kPictures].data(), false, coded, key);
        for (const auto& payload : voxcore::packetiseVideo(kind, coded.data(), coded.size(), 1200)) {
            voxcore::RtpHeader h;
            h.payloadType = 96;
            h.sequence = sequence++;
            voxcore::writeRtp(packet, h, payload.data(), payload.size());
            // Adds up whole packets, whereas the reference benchmarks add up only coded data.
            bytes += packet.size();
        }
    }
    // At 384000 bit/s and 15 pictures a second the bit rate allows 384000 / 8 / 15 = 3200 bytes a
    // picture.
    state.counters["bytes_per_picture"] = double(bytes) / double(state.iterations());
}

void ReferenceAv(benchmark::State& state, AVCodecID id)
{
    const AVCodec* codec = avcodec_find_encoder(id);
    AVCodecContext* c = avcodec_alloc_context3(codec);
    c->width = kWidth;
    c->height = kHeight;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick is one picture, which is why pts below can simply go up by one.
    c->time_base = AVRational{1, kFps};
    c->framerate = AVRational{kFps, 1};
    c->bit_rate = kBitrate;
    c->gop_size = 2 * kFps;
    // Without B pictures no picture has to wait for a later one before it can be coded.
    c->max_b_frames = 0;
    c->thread_count = 1;
    avcodec_open2(c, codec, nullptr);
    AVFrame* f = av_frame_alloc();
    f->format = AV_PIX_FMT_YUV420P;
    f->width = kWidth;
    f->height = kHeight;
    // Allocates the planes from the format and size above, which must be set first.
    av_frame_get_buffer(f, 0);
    AVPacket* p = av_packet_alloc();
    size_t i = 0, bytes = 0;
    for (auto _ : state) {
        // The encoder may still hold a reference to the last picture's buffer; this gives the
        // frame a buffer of its own before it is overwritten.
        av_frame_make_writable(f);
        const uint8_t* in = Pictures()[i % kPictures].data();
        for (int plane = 0; plane < 3; ++plane) {
            const int w = plane ? kWidth / 2 : kWidth, h = plane ? kHeight / 2 : kHeight;
            // Copied row by row because linesize may be wider than the picture, while the source
            // rows are packed.
            for (int row = 0; row < h; ++row)
                std::memcpy(f->data[plane] + row * f->linesize[plane], in + row * w, size_t(w));
            in += w * h;
        }
        f->pts = int64_t(i++);
        avcodec_send_frame(c, f);
        // Takes out whatever is ready before the next picture is sent; the loop ends at the first
        // nonzero result, normally "needs more input".
        while (avcodec_receive_packet(c, p) == 0) {
            bytes += size_t(p->size);
            av_packet_unref(p);
        }
    }
    state.counters["bytes_per_picture"] = double(bytes) / double(state.iterations());
    av_packet_free(&p);
    av_frame_free(&f);
    avcodec_free_context(&c);
}

void ReferenceX264(benchmark::State& state)
{
    x264_param_t param;
    // Fills the whole structure, so it has to come before the individual settings.
    x264_param_default_preset(&param, "veryfast", "zerolatency");
    param.i_csp = X264_CSP_I420;
    param.i_width = kWidth;
    param.i_height = kHeight;
    param.i_fps_num = kFps;
    param.i_fps_den = 1;
    param.i_threads = 1;
    param.i_keyint_max = 2 * kFps;
    param.rc.i_rc_method = X264_RC_ABR;
    // x264 takes kbit/s: 384000 / 1000 = 384.
    param.rc.i_bitrate = kBitrate / 1000;
    param.b_repeat_headers = 1;
    param.b_annexb = 1;
    param.i_log_level = X264_LOG_NONE;
    // Comes last so that it can turn off what baseline does not allow in the settings above.
    x264_param_apply_profile(&param, "baseline");
    x264_t* encoder = x264_encoder_open(&param);
    size_t i = 0, bytes = 0;
    for (auto _ : state) {
        x264_picture_t in, out;
        x264_picture_init(&in);
        in.img.i_csp = X264_CSP_I420;
        in.img.i_plane = 3;
        // The planes point straight into the cached picture: chroma starts at byte 101376 and at
        // 101376 + 25344 = 126720. The cast only satisfies the API's type, and the picture must
        // not be released with x264_picture_clean, since x264 did not allocate it.
        in.img.plane[0] = const_cast<uint8_t*>(Pictures()[i % kPictures].data());
        in.img.plane[1] = in.img.plane[0] + kWidth * kHeight;
        in.img.plane[2] = in.img.plane[1] + kWidth * kHeight / 4;
        in.img.i_stride[0] = kWidth;
        in.img.i_stride[1] = in.img.i_stride[2] = kWidth / 2;
        in.i_pts = int64_t(i++);
        x264_nal_t* nals;
        int count;
        const int size = x264_encoder_encode(encoder, &nals, &count, &in, &out);
        // A negative size is an error and zero means no output; neither adds to the total.
        bytes += size > 0 ? size_t(size) : 0;
    }
    state.counters["bytes_per_picture"] = double(bytes) / double(state.iterations());
    x264_encoder_close(encoder);
}

// 600 iterations pass through the 150 pictures four times. The captured name gives "Engine/H263",
// which main looks up.
BENCHMARK_CAPTURE(Engine, H263, voxcore::VideoCodecKind::H263)
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReferenceAv, H263, AV_CODEC_ID_H263P)->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Engine, MPEG4, voxcore::VideoCodecKind::Mpeg4)
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReferenceAv, MPEG4, AV_CODEC_ID_MPEG4)->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Engine, H264, voxcore::VideoCodecKind::H264)
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ReferenceX264)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchsupport::BestTimeReporter reporter(false);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A run's name carries its iteration count ("Engine/H263/iterations:600"): the first name that
    // is the given one or starts with it and a slash.
    const auto time = [&](const std::string& name) {
        for (const auto& [run, t] : reporter.times)
            if (run == name || run.compare(0, name.size() + 1, name + "/") == 0)
                return t;
        // Reached when no such run took place, for example because a filter left it out.
        return 0.0;
    };
    std::printf("\nratio = engine time / reference time a picture (target: at most 1.2)\n");
    for (const auto& [codec, reference] :
         {std::make_pair("H263", "ReferenceAv/H263"), std::make_pair("MPEG4", "ReferenceAv/MPEG4"),
          std::make_pair("H264", "ReferenceX264")}) {
        const double ours = time(std::string("Engine/") + codec);
        const double theirs = time(reference);
        // A reference time of zero gives ratio 0 instead of a division by zero.
        const double ratio = theirs > 0 ? ours / theirs : 0.0;
        std::printf("%-6s %8.3f ms / %8.3f ms = %.2f %s\n", codec, ours, theirs, ratio,
                    benchsupport::AtMost(ratio, 1.2));
    }
    benchmark::Shutdown();
    return 0;
}
