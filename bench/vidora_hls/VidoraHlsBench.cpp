// The HLS start beside libavformat + libavcodec, in one run: from TmxMediaPlayer_Start on the
// master playlist of a three-variant presentation (pre-buffer 300 ms) to the first picture handed
// to the video output, beside libavformat's HLS demuxer opening the same nginx URL and libavcodec
// decoding its first picture. The target is at most 1.5 times the reference plus one 50 ms tick of
// the source.
#include "media/vidora/Interface/Engine/TesmoEngine.h"
#include "media/vidora/Interface/Engine/TmxEngineApi.h"
#include "media/vidora/Playback/Render/TmxVideoRenderer.h"
#include "tests/peers/NginxPeer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Microseconds on the NowUs clock at which the first picture was drawn, or -1 while there is none.
// Draw writes it and EngineStart polls it, so it is atomic in case the two run on different
// threads.
std::atomic<int64_t> g_firstPictureUs{-1};

// The steady clock never steps back with the wall clock, so the difference of two readings is a
// true duration.
int64_t NowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

class TimedRenderer : public TmxVideoRenderer
{
public:
    using TmxVideoRenderer::TmxVideoRenderer;

    // No device: every geometry is taken as it comes, and only the time of the first picture
    // is kept.
    bool Open(void*, const TmxRenderGeometry& geometry) override { return SetGeometry(geometry, nullptr); }
    bool SetGeometry(const TmxRenderGeometry& geometry, void*) override
    {
        m_geometry = geometry;
        return true;
    }
    bool Close() override { return true; }

protected:
    bool Draw(const TmxPlanes&, int, int, TmxPacket*) override
    {
        // The exchange succeeds only while the value is still -1, so later pictures leave the
        // first time alone. A failed exchange overwrites `none`, which is why it is set afresh in
        // each call.
        int64_t none = -1;
        g_firstPictureUs.compare_exchange_strong(none, NowUs());
        return true;
    }
};

TmxVideoRenderer* MakeRenderer(TmxNotify* engine, int32_t)
{
    return new TimedRenderer(engine);
}

// Receives the player's codes: Take gets this object back through `self` and notes only the
// closing code, which EngineStart waits for after a stop.
struct Codes
{
    static int Take(int code, void* self)
    {
        if (code == kTmxUserClosed)
            static_cast<Codes*>(self)->closed = true;
        return 0;
    }
    std::atomic<bool> closed{false};
};

// Milliseconds from the Start call to the first Draw, or -1 if no player was created or no picture
// came within 10 seconds.
double EngineStart(const std::string& url)
{
    Codes codes;
    TmxMediaPlayer* player = TmxMediaPlayer_Create(&Codes::Take, &codes);
    if (!player)
        return -1;
    TmxConfig config{};
    config.field[kTmxCfgVideoRender] = 1;
    config.field[kTmxCfgVideoDecode] = 1;
    config.field[kTmxCfgColorSpace] = kTmxRgb32;
    TmxMediaPlayer_SetConfig(player, &config);
    TmxMediaPlayer_SetUrl(player, url.c_str());
    TmxMediaPlayer_SetBuffTime(player, 300);
    // Cleared before Start, as the previous run's time would end the wait at once and give a
    // negative result.
    g_firstPictureUs = -1;
    const int64_t start = NowUs();
    TmxMediaPlayer_Start(player, -1);
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    // The 1 ms sleep does not coarsen the result, because the time is stamped in Draw and not when
    // this loop notices it.
    while (Clock::now() < deadline && g_firstPictureUs < 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const double ms = g_firstPictureUs < 0 ? -1 : (g_firstPictureUs - start) / 1000.0;
    // Only a stop that returns 0 is followed by the wait for the closing code, itself limited to
    // 10 seconds. The player holds the address of the local `codes`, so it is released before this
    // function returns.
    if (TmxMediaPlayer_Stop(player) == 0) {
        const auto closing = Clock::now() + std::chrono::seconds(10);
        while (!codes.closed && Clock::now() < closing)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    TmxMediaPlayer_Release(&player);
    return ms;
}

// The clock starts before the open, so playlist loading and stream probing count. Returns -1 if
// any step up to the first decoded picture fails.
double ReferenceStart(const std::string& url)
{
    const int64_t start = NowUs();
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, url.c_str(), nullptr, nullptr) != 0)
        return -1;
    avformat_find_stream_info(format, nullptr);
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodec* codec =
        stream >= 0 ? avcodec_find_decoder(format->streams[stream]->codecpar->codec_id) : nullptr;
    AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
    double ms = -1;
    if (context && avcodec_parameters_to_context(context, format->streams[stream]->codecpar) >= 0 &&
        avcodec_open2(context, codec, nullptr) == 0) {
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        while (ms < 0 && av_read_frame(format, packet) >= 0) {
            // A decoder that needs more input returns no frame yet, and the loop reads on; the
            // time is taken at the first frame received.
            if (packet->stream_index == stream && avcodec_send_packet(context, packet) >= 0 &&
                avcodec_receive_frame(context, frame) == 0)
                ms = (NowUs() - start) / 1000.0;
            av_packet_unref(packet);
        }
        av_frame_free(&frame);
        av_packet_free(&packet);
    }
    avcodec_free_context(&context);
    avformat_close_input(&format);
    return ms;
}

// Sorts its own copy. A failed run is -1 and sorts first: {-1, 120, 130, 140, 150} gives 130,
// while three failures in five give -1.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    // A key frame every 50 pictures at 25 a second falls every 2 seconds, matching hls_time, so
    // segments can be cut at exactly that length: five per variant for 10 seconds.
    const std::string make =
        "ffmpeg -v error -y -f lavfi -i testsrc2=size=640x360:rate=25:duration=10 -map 0:v -map 0:v -map 0:v "
        "-c:v libx264 -profile:v baseline -pix_fmt yuv420p -g 50 -keyint_min 50 -sc_threshold 0 "
        "-b:v:0 800k -b:v:1 200k -b:v:2 400k -threads 1 -f hls -hls_time 2 -hls_list_size 0 "
        "-hls_segment_type mpegts "
        "-var_stream_map 'v:0 v:1 v:2' -master_pl_name master.m3u8 -hls_segment_filename " +
        folder + "/v%v_%03d.ts " + folder + "/v%v.m3u8";
    if (std::system(make.c_str()) != 0) {
        std::fprintf(stderr, "ffmpeg could not make the presentation\n");
        return 1;
    }
    // Declared after `dir`, so it is destroyed before the folder is removed.
    mirelpeers::NginxPeer nginx;
    if (!nginx.Start(dir.path())) {
        std::fprintf(stderr, "nginx could not start\n");
        return 1;
    }
    setenv("MIREL_AUDIO_DEVICE", "null", 1);
    // Must precede the first EngineStart: only TimedRenderer records the picture's time.
    TmxSetVideoRendererFactory(&MakeRenderer);
    const std::string url = nginx.Url("/master.m3u8").toStdString();
    av_log_set_level(AV_LOG_ERROR);
    std::vector<double> engine;
    std::vector<double> reference;
    // The sides alternate, so a lasting change in machine load reaches both medians.
    for (int i = 0; i < 5; ++i) {
        reference.push_back(ReferenceStart(url));
        engine.push_back(EngineStart(url));
    }
    const double e = Median(engine);
    const double r = Median(reference);
    std::printf("HLS start to the first picture, three-variant 640x360 presentation (median of 5)\n");
    std::printf("  engine (pre-buffer 300 ms)    %8.1f ms\n", e);
    std::printf("  libavformat + libavcodec      %8.1f ms\n", r);
    // With a reference of 100 ms the limit is 200 ms, so an engine median of 180 prints ratio 1.80
    // and "met". The `e >= 0` test keeps a failed engine median of -1 from passing as fast.
    std::printf("  ratio %.2f; target <= 1.5 x reference + 50 ms (%.1f ms): %s\n", r > 0 ? e / r : 0.0,
                1.5 * r + 50, e >= 0 && e <= 1.5 * r + 50 ? "met" : "MISSED");
    return 0;
}
