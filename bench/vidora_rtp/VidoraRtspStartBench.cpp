// RTSP start-up end to end, beside libavformat in one run against the same GStreamer server
// (mirel-rtsp-peer serving an ffmpeg-made MP4 with H.264 and AAC, interleaved TCP): for the
// engine, the time from TmxMediaPlayer_Start to the first picture its video renderer is given
// (real timers, a 100 ms buffer time); for libavformat, avformat_open_input and reading packets
// into libavcodec's H.264 decoder until it gives the first picture. Each side opens the URL 9
// times, alternating; medians are printed with the ratio (target: at most 1.5 times). The engine
// starts playing only once its player has buffered (user code 16, printed too): a track reports
// what it holds after each step of media added (the player's buffer time, here 100 ms), and the
// first to report is the picture track, so with a server that sends in real time the first report
// comes a little over 100 ms after the first picture arrived (the sound, which this server starts
// about a second late, is not waited for). So that both sides do the same work, the reference's
// picture counts once it too holds that much: its first picture decoded and picture packets
// read that span the buffer time from the first one's time stamp.
#include "bench/common/Targets.h"
#include "media/vidora/Interface/Engine/TmxEngineApi.h"
#include "media/vidora/Playback/Render/TmxVideoRenderer.h"
#include "tests/media/vidora/Protocol/Rtsp/StreamerTestSupport.h"
#include "tests/peers/rtsp/RtspServerPeer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<bool> g_drawn{false};
std::atomic<bool> g_closed{false};

class FirstPicture : public TmxVideoRenderer
{
public:
    explicit FirstPicture(TmxNotify* engine) : TmxVideoRenderer(engine) {}
    static TmxVideoRenderer* Make(TmxNotify* engine, int32_t) { return new FirstPicture(engine); }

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
        g_drawn = true;
        return true;
    }
};

constexpr int kBufferMs = 100;  // the engine's buffer time, which both sides hold before the picture counts

Clock::time_point g_start;
std::vector<double> g_fullTimes;
double g_bufferFull = -1;             // ms from the start to the engine's "buffer full" (user code 16)
std::vector<double> g_theirPictures;  // ms from the start to the reference's first decoded picture

int OnCode(int code, void*)
{
    if (code == kTmxUserClosed)
        g_closed = true;
    if (code == kTmxUserBufferFull && g_bufferFull < 0)
        g_bufferFull = std::chrono::duration<double, std::milli>(Clock::now() - g_start).count();
    return 0;
}

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool WaitFor(const std::atomic<bool>& flag, int ms)
{
    const Clock::time_point start = Clock::now();
    while (!flag && MsSince(start) < ms)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return flag;
}

// Ours: ms to the first picture, -1 on failure.
double Ours(const std::string& url)
{
    g_drawn = g_closed = false;
    g_bufferFull = -1;
    TmxMediaPlayer* player = TmxMediaPlayerCreateWith(&OnCode, nullptr, nullptr);
    if (!player)
        return -1;
    TmxConfig config{};
    config.field[kTmxCfgVideoRender] = 1;
    config.field[kTmxCfgVideoDecode] = 1;
    config.field[kTmxCfgColorSpace] = kTmxRgb32;
    TmxMediaPlayer_SetConfig(player, &config);
    TmxMediaPlayer_SetUrl(player, url.c_str());
    TmxMediaPlayer_SetBuffTime(player, kBufferMs);
    const Clock::time_point start = Clock::now();
    g_start = start;
    double ms = -1;
    if (TmxMediaPlayer_Start(player, -1) == 0 && WaitFor(g_drawn, 20000)) {
        ms = MsSince(start);
        g_fullTimes.push_back(g_bufferFull);
    }
    if (TmxMediaPlayer_Stop(player) == 0)
        WaitFor(g_closed, 10000);
    TmxMediaPlayer_Release(&player);
    return ms;
}

// libavformat and libavcodec: ms to the first decoded picture with kBufferMs of picture packets
// read, -1 on failure.
double Theirs(const std::string& url)
{
    AVDictionary* options = nullptr;
    av_dict_set(&options, "rtsp_transport", "tcp", 0);
    AVFormatContext* context = nullptr;
    const Clock::time_point start = Clock::now();
    const int rc = avformat_open_input(&context, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (rc < 0)
        return -1;
    double ms = -1;
    const int video = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    if (video >= 0 && decoder &&
        avcodec_parameters_to_context(decoder, context->streams[video]->codecpar) >= 0 &&
        avcodec_open2(decoder, codec, nullptr) >= 0) {
        const AVRational base = context->streams[video]->time_base;
        int64_t firstPts = AV_NOPTS_VALUE;
        double heldMs = 0;  // media time of the picture packets read, from the first one's stamp
        bool pictured = false;
        // A packet without a duration lasts one frame of the stream's rate, so that the
        // reference is not made to read further than the engine has to.
        const AVRational rate = context->streams[video]->r_frame_rate;
        const int64_t frameDuration =
            rate.num > 0 && rate.den > 0 ? av_rescale_q(1, av_inv_q(rate), base) : 0;
        while (ms < 0 && MsSince(start) < 20000 && av_read_frame(context, packet) >= 0) {
            if (packet->stream_index == video) {
                if (packet->pts != AV_NOPTS_VALUE) {
                    if (firstPts == AV_NOPTS_VALUE)
                        firstPts = packet->pts;
                    heldMs = std::max(
                        heldMs,
                        1000.0 * av_q2d(base) *
                            static_cast<double>(packet->pts - firstPts +
                                                (packet->duration > 0 ? packet->duration : frameDuration)));
                }
                if (!pictured && avcodec_send_packet(decoder, packet) >= 0 &&
                    avcodec_receive_frame(decoder, frame) >= 0) {
                    pictured = true;
                    g_theirPictures.push_back(MsSince(start));
                }
                if (pictured && heldMs >= kBufferMs)
                    ms = MsSince(start);
            }
            av_packet_unref(packet);
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&context);
    return ms;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main()
{
    av_log_set_level(AV_LOG_ERROR);
    avformat_network_init();
    QTemporaryDir dir;
    const QString clip = dir.filePath("clip.mp4");
    const std::string error = rtsptest::MakeClip(clip, 20);
    mirelpeers::RtspServerPeer peer;
    if (!error.empty() || !peer.Start(clip)) {
        std::fprintf(stderr, "vidora_rtsp_start_bench: no test file or no RTSP server (%s)\n", error.c_str());
        return 1;
    }
    TmxSetVideoRendererFactory(&FirstPicture::Make);
    const std::string url = peer.Url("/clip").toStdString();
    std::vector<double> ours, theirs;
    for (int i = 0; i < 9; ++i) {
        const double a = Ours(url);
        if (a >= 0)
            ours.push_back(a);
        const double b = Theirs(url);
        if (b >= 0)
            theirs.push_back(b);
    }
    if (ours.empty() || theirs.empty()) {
        std::fprintf(stderr, "vidora_rtsp_start_bench: a side never showed a picture (%zu, %zu runs)\n",
                     ours.size(), theirs.size());
        return 1;
    }
    const double o = Median(ours), t = Median(theirs);
    std::printf(
        "open to first picture: engine %.1f ms (%zu runs; its buffer full at %.1f ms), "
        "libavformat+libavcodec holding as much %.1f ms (%zu runs; its first picture at %.1f ms), ratio %.2f "
        "(target <= 1.5) %s\n",
        o, ours.size(), Median(g_fullTimes), t, theirs.size(), Median(g_theirPictures), o / t,
        benchsupport::AtMost(t > 0 ? o / t : 0.0, 1.5));
    return 0;
}
