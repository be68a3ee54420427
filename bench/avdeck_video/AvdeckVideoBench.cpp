// One iteration is one 320 x 240 camera frame of the synthetic camera (150 different pictures,
// taken in turn), from the camera's buffer to an encoded access unit:
// "ours": what the capture thread does per frame: the copy out of the camera's buffer, the 20-bit
//   fixed-point conversion of its bottom-up BGR rows to YV12, then the component's H.264 encoder
//   (the copy into its picture and libx264 at baseline, constant quantiser 31).
// "reference": libswscale converting the camera's bottom-up BGR24 straight into libx264's picture
//   (full-range BT.601, bilinear, no scaling) and libx264 driven directly with the same settings.
// Printed after the table, from the best of five repetitions of each: the ratio ours / reference (target: at
// most 1.2) and our time per frame beside the 66 ms a frame has at 15 frames a second.
#include "bench/common/BestTimeReporter.h"
#include "bench/common/Targets.h"
#include "components/avdeck/VideoCapture.h"
#include "components/avdeck/VideoEncoder.h"
#include "platform/capture/VideoInput.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libswscale/swscale.h>
}
#include <x264.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kPictures = 150;
constexpr int kQp = 31;
constexpr int kRate = 15;

const std::vector<std::vector<uint8_t>>& CameraFrames()
{
    static const std::vector<std::vector<uint8_t>> frames = [] {
        std::vector<std::vector<uint8_t>> out(kPictures, std::vector<uint8_t>(kWidth * kHeight * 3));
        for (int i = 0; i < kPictures; ++i)
            capture::drawSyntheticFrame(static_cast<uint64_t>(i), kWidth, kHeight, out[i].data());
        return out;
    }();
    return frames;
}

void Ours(benchmark::State& state)
{
    std::vector<uint8_t> raw(kWidth * kHeight * 3), yuv(raw.size() / 2);
    AVDECK::CVideoEncoderH264 encoder(kWidth, kHeight, kQp, kRate);
    if (encoder.Open() != 0) {
        state.SkipWithError("encoder");
        return;
    }
    AVDECK::CMediaFrame frame;
    frame.width = kWidth;
    frame.height = kHeight;
    size_t n = 0;
    for (auto _ : state) {
        const std::vector<uint8_t>& camera = CameraFrames()[n++ % kPictures];
        std::memcpy(raw.data(), camera.data(), raw.size());
        AVDECK::ConvertRawToYv12(raw.data(), kWidth, kHeight, yuv.data());
        frame.data = yuv.data();
        frame.size = static_cast<int>(yuv.size());
        frame.duration = 66;
        encoder.Encode(&frame);
    }
    encoder.Close();  // after the timed loop
}

void Reference(benchmark::State& state)
{
    x264_param_t param;
    x264_param_default_preset(&param, "medium", "film");
    param.i_width = kWidth;
    param.i_height = kHeight;
    param.i_csp = X264_CSP_I420;
    param.b_annexb = 0;
    param.b_repeat_headers = 0;
    param.i_fps_num = kRate;
    param.i_fps_den = 1;
    param.i_timebase_num = 1;
    param.i_timebase_den = kRate;
    param.rc.i_rc_method = X264_RC_CQP;
    param.rc.i_qp_constant = kQp;
    param.i_log_level = X264_LOG_NONE;
    x264_param_apply_profile(&param, "baseline");
    x264_t* encoder = x264_encoder_open(&param);
    x264_picture_t picture, out;
    x264_picture_alloc(&picture, X264_CSP_I420, kWidth, kHeight);
    SwsContext* sws = sws_getContext(kWidth, kHeight, AV_PIX_FMT_BGR24, kWidth, kHeight, AV_PIX_FMT_YUV420P,
                                     SWS_BILINEAR, nullptr, nullptr, nullptr);
    int* inverse = nullptr;
    int* table = nullptr;
    int srcRange = 0, dstRange = 0, brightness = 0, contrast = 0, saturation = 0;
    sws_getColorspaceDetails(sws, &inverse, &srcRange, &table, &dstRange, &brightness, &contrast,
                             &saturation);
    sws_setColorspaceDetails(sws, inverse, 1, table, 1, brightness, contrast, saturation);
    if (!encoder || !sws) {
        state.SkipWithError("x264 or swscale");
        return;
    }
    size_t n = 0;
    int64_t pts = 0;
    for (auto _ : state) {
        const std::vector<uint8_t>& camera = CameraFrames()[n++ % kPictures];
        // Bottom-up rows: start at the last row and step backwards.
        const uint8_t* source[1] = {camera.data() + static_cast<size_t>(kHeight - 1) * kWidth * 3};
        const int stride[1] = {-kWidth * 3};
        sws_scale(sws, source, stride, 0, kHeight, picture.img.plane, picture.img.i_stride);
        picture.i_pts = ++pts;
        x264_nal_t* nals = nullptr;
        int count = 0;
        x264_encoder_encode(encoder, &nals, &count, &picture, &out);
    }
    // After the timed loop: what the library holds back, then the clean-up.
    x264_nal_t* nals = nullptr;
    int count = 0;
    while (x264_encoder_delayed_frames(encoder) > 0)
        x264_encoder_encode(encoder, &nals, &count, nullptr, &out);
    x264_encoder_close(encoder);
    x264_picture_clean(&picture);
    sws_freeContext(sws);
}

}  // namespace

int main(int argc, char** argv)
{
    CameraFrames();
    // Five repetitions of each: the encoder's threads make one wall-clock figure depend on how the
    // two cores are shared at that moment.
    benchmark::RegisterBenchmark("ours/320x240", Ours)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(5);
    benchmark::RegisterBenchmark("reference/320x240", Reference)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(5);
    benchmark::Initialize(&argc, argv);
    benchsupport::BestTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto o = reporter.times.find("ours");
    const auto r = reporter.times.find("reference");
    if (o != reporter.times.end() && r != reporter.times.end() && r->second > 0) {
        std::printf("\nours / reference = %.3f (target: at most 1.2) %s\n", o->second / r->second,
                    benchsupport::AtMost(o->second / r->second, 1.2));
        std::printf("ours: %.2f ms a frame (15 frames a second leave 66 ms)\n", o->second);
    } else {
        std::printf("\nours / reference: no figure (target: at most 1.2) MISSED\n");
    }
    benchmark::Shutdown();
    return 0;
}
