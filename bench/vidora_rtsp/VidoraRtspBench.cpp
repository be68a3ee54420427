// The RTSP client's start-up beside libavformat's RTSP demuxer, in one run against the same
// GStreamer server (mirel-rtsp-peer serving an ffmpeg-made MP4 with H.264 and AAC): the time from
// the first DESCRIBE to the PLAY answer and to the end of the first whole frame (the first RTP
// packet with its marker bit, which ends an access unit) for a StreamerSession (stepped every
// millisecond, so that the figure is the protocol's and not the engine's 50 ms tick), and the time
// avformat_open_input takes plus the first av_read_frame (a whole frame), both over interleaved
// TCP. Each side opens the URL 15 times, alternating; medians are printed with the ratio beside
// its target (at most 1.5x), "MISSED" where it is missed.
#include "bench/common/Targets.h"
#include "media/vidora/Protocol/Rtsp/streamer_play.h"
#include "tests/media/vidora/TmxTestMedia.h"
#include "tests/peers/rtsp/RtspServerPeer.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct FirstPacket
{
    bool seen = false;
    StreamerRtpSink Sink()
    {
        StreamerRtpSink sink{};
        sink.context = this;
        // An RTP packet of any stream with the marker bit: the last packet of a frame.
        sink.intake = [](void* c, int, const uint8_t* data, int length) {
            if (data && length >= 12 && (data[1] & 0x80))
                static_cast<FirstPacket*>(c)->seen = true;
            return 0;
        };
        return sink;
    }
};

// Our session: ms to the PLAY answer and to the first whole frame; false on failure.
bool Ours(const std::string& url, double* play, double* first)
{
    StreamerOpenParams params{60000, 1000, 64, 0, 1, 1};
    int result = 0;
    const Clock::time_point start = Clock::now();
    StreamerSession* session = StreamerOpen(url.c_str(), &params, &result);
    if (!session)
        return false;
    FirstPacket packet;
    const StreamerRtpSink sink = packet.Sink();
    StreamerSetSink(session, &sink);
    *play = *first = -1;
    Clock::time_point last = start;
    while (MsSince(start) < 20000 && *first < 0) {
        const Clock::time_point now = Clock::now();
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count();
        last = now;
        const int state = StreamerTick(session, static_cast<uint32_t>(elapsed));
        if (state == kStreamerPlaying && *play < 0)
            *play = MsSince(start);
        if (packet.seen)
            *first = MsSince(start);
        if (state == kStreamerIdle && session->ticks > 1)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    StreamerClose(session, 60);
    return *first >= 0;
}

bool Theirs(const std::string& url, double* opened, double* first)
{
    AVDictionary* options = nullptr;
    av_dict_set(&options, "rtsp_transport", "tcp", 0);
    AVFormatContext* context = nullptr;
    const Clock::time_point start = Clock::now();
    const int rc = avformat_open_input(&context, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (rc < 0)
        return false;
    *opened = MsSince(start);
    AVPacket* packet = av_packet_alloc();
    const bool read = av_read_frame(context, packet) >= 0;
    *first = MsSince(start);
    av_packet_free(&packet);
    avformat_close_input(&context);
    return read;
}

}  // namespace

int main()
{
    av_log_set_level(AV_LOG_ERROR);
    avformat_network_init();
    QTemporaryDir dir;
    const QString clip = dir.filePath("clip.mp4");
    std::string error;
    tmxmedia::Ffmpeg({"-f",         "lavfi",    "-i",   "testsrc2=size=640x360:rate=25",
                      "-f",         "lavfi",    "-i",   "sine=f=440:sample_rate=44100",
                      "-t",         "20",       "-c:v", "libx264",
                      "-profile:v", "baseline", "-g",   "25",
                      "-c:a",       "aac",      "-b:a", "64k",
                      "-threads",   "1",        clip},
                     &error);
    mirelpeers::RtspServerPeer peer;
    if (!QFile::exists(clip) || !peer.Start(clip)) {
        std::fprintf(stderr, "vidora_rtsp_bench: no test file or no RTSP server (%s)\n", error.c_str());
        return 1;
    }
    const std::string url = peer.Url("/clip").toStdString();
    std::vector<double> ourPlay, ourFirst, theirOpen, theirFirst;
    for (int i = 0; i < 15; ++i) {
        double a, b;
        if (Ours(url, &a, &b)) {
            ourPlay.push_back(a);
            ourFirst.push_back(b);
        }
        if (Theirs(url, &a, &b)) {
            theirOpen.push_back(a);
            theirFirst.push_back(b);
        }
    }
    if (ourFirst.empty() || theirFirst.empty()) {
        std::fprintf(stderr, "vidora_rtsp_bench: a side never played (%zu, %zu runs)\n", ourFirst.size(),
                     theirFirst.size());
        return 1;
    }
    const double ours = Median(ourFirst);
    const double theirs = Median(theirFirst);
    std::printf("RTSP start-up against GStreamer's server on loopback, interleaved, median of %zu/%zu runs\n",
                ourFirst.size(), theirFirst.size());
    std::printf("  StreamerSession: PLAY answer %.1f ms, first whole frame %.1f ms\n", Median(ourPlay), ours);
    std::printf("  libavformat RTSP: opened %.1f ms, first frame %.1f ms\n", Median(theirOpen), theirs);
    std::printf("  first whole frame: %.2fx of libavformat's time (target at most 1.5x) %s\n", ours / theirs,
                benchsupport::AtMost(ours / theirs, 1.5));
    return 0;
}
