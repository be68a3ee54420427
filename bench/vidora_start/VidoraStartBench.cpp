// The play engine's start and its CPU use beside libavformat + libavcodec and ffmpeg, in one run:
//  - start latency: from TmxMediaPlayer_Start (pre-buffer 300 ms) to the first picture handed to
//    the video output, for a local 5 s MP4, beside opening the same file with libavformat and
//    decoding its first picture with libavcodec; the engine should be within its 300 ms pre-buffer
//    plus 60 ms of the reference;
//  - CPU per played minute of a 720p clip played in real time (pictures decoded and handed to the
//    null video output, sound to the null audio device), beside `ffmpeg -re -i f -f null -`;
//    target at most 1.5 times ffmpeg's.
// The clips are made by ffmpeg when the program starts.
#include "media/vidora/Interface/Engine/TesmoEngine.h"
#include "media/vidora/Interface/Engine/TmxEngineApi.h"
#include "media/vidora/Playback/Render/TmxVideoRenderer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

std::atomic<int64_t> g_firstPictureUs{-1};
std::atomic<int> g_pictures{0};
std::atomic<int> g_playTime{0};

int64_t NowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

class TimedRenderer : public TmxVideoRenderer
{
public:
    using TmxVideoRenderer::TmxVideoRenderer;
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
        ++g_pictures;
        int64_t none = -1;
        g_firstPictureUs.compare_exchange_strong(none, NowUs());
        return true;
    }
};

TmxVideoRenderer* MakeRenderer(TmxNotify* engine, int32_t)
{
    return new TimedRenderer(engine);
}

struct Codes
{
    static int Take(int code, void* self)
    {
        auto* c = static_cast<Codes*>(self);
        if (std::getenv("VIDORA_START_CODES"))
            std::fprintf(stderr, "user code %d\n", code);
        if (code == kTmxUserComplete)
            c->complete = true;
        if (code == kTmxUserClosed)
            c->closed = true;
        return 0;
    }
    std::atomic<bool> complete{false};
    std::atomic<bool> closed{false};
};

double CpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

TmxConfig Config()
{
    TmxConfig config{};
    config.field[kTmxCfgVideoRender] = 1;
    config.field[kTmxCfgVideoDecode] = 1;
    config.field[kTmxCfgColorSpace] = kTmxRgb32;
    config.field[kTmxCfgAudioRender] = 1;
    config.field[kTmxCfgVolume] = 100;
    config.field[kTmxCfgAudioDecode] = 1;
    return config;
}

// Plays `path` through the player; the ms from Start to the first picture, or -1. With `toEnd` the
// clip plays to its end first.
double PlayOnce(const std::string& path, bool toEnd)
{
    Codes codes;
    TmxMediaPlayer* player = TmxMediaPlayer_Create(&Codes::Take, &codes);
    if (!player)
        return -1;
    const TmxConfig config = Config();
    TmxMediaPlayer_SetConfig(player, &config);
    TmxMediaPlayer_SetUrl(player, ("file://" + path).c_str());
    TmxMediaPlayer_SetBuffTime(player, 300);
    g_firstPictureUs = -1;
    const int64_t start = NowUs();
    TmxMediaPlayer_Start(player, -1);
    const auto deadline = Clock::now() + std::chrono::seconds(toEnd ? 120 : 10);
    while (Clock::now() < deadline && (toEnd ? !codes.complete : g_firstPictureUs < 0))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const double ms = g_firstPictureUs < 0 ? -1 : (g_firstPictureUs - start) / 1000.0;
    g_playTime = TmxMediaPlayer_GetPlayTime(player);
    if (TmxMediaPlayer_Stop(player) == 0) {
        const auto closing = Clock::now() + std::chrono::seconds(10);
        while (!codes.closed && Clock::now() < closing)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    TmxMediaPlayer_Release(&player);
    return ms;
}

// libavformat opens the file and libavcodec decodes its first picture: the ms it took.
double ReferenceFirstPicture(const std::string& path)
{
    const int64_t start = NowUs();
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) != 0)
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

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

bool Ffmpeg(const std::string& arguments)
{
    return std::system(("ffmpeg -v error -y " + arguments).c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const int minuteSeconds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 20;
    char pattern[] = "/tmp/vidora-start-XXXXXX";
    const char* folderMade = mkdtemp(pattern);
    if (!folderMade)
        return 1;
    const std::string folder = folderMade;
    const std::string small = folder + "/clip.mp4";
    const std::string hd = folder + "/hd.mp4";
    // Encoded, then copied into a file whose samples are interleaved (the encoder's delay leaves
    // the first file's sound in one block before the pictures; the engine reads a file in order
    // into one bounded pool, so it needs interleaved files).
    const std::string raw = folder + "/raw.mp4";
    const auto make = [&](const std::string& arguments, const std::string& out) {
        return Ffmpeg(arguments + " -threads 1 " + raw) &&
               Ffmpeg("-i " + raw + " -c copy -movflags +faststart " + out);
    };
    if (!make("-f lavfi -i testsrc2=size=640x360:rate=25 -f lavfi -i sine=f=440:sample_rate=44100 -t 5 "
              "-c:v libx264 -profile:v baseline -g 25 -pix_fmt yuv420p -c:a aac -b:a 64k",
              small) ||
        !make("-f lavfi -i testsrc2=size=1280x720:rate=30 -f lavfi -i sine=f=440:sample_rate=44100 -t " +
                  std::to_string(minuteSeconds) +
                  " -c:v libx264 -profile:v baseline -g 30 -b:v 2M -pix_fmt yuv420p -c:a aac -b:a 64k",
              hd)) {
        std::fprintf(stderr, "ffmpeg could not make the clips\n");
        return 1;
    }
    setenv("MIREL_AUDIO_DEVICE", "null", 1);
    TmxSetVideoRendererFactory(&MakeRenderer);

    std::vector<double> engine;
    std::vector<double> reference;
    for (int i = 0; i < 5; ++i) {
        reference.push_back(ReferenceFirstPicture(small));
        engine.push_back(PlayOnce(small, false));
    }
    const double e = Median(engine);
    const double r = Median(reference);
    std::printf("start latency to the first picture, 640x360 5 s MP4 (median of 5)\n");
    std::printf("  engine (pre-buffer 300 ms)    %8.1f ms\n", e);
    std::printf("  libavformat + libavcodec      %8.1f ms\n", r);
    std::printf("  difference %.1f ms, target <= 360 ms: %s\n", e - r,
                e >= 0 && e - r <= 360 ? "met" : "MISSED");

    const double before = CpuSeconds(RUSAGE_SELF);
    g_pictures = 0;
    PlayOnce(hd, true);
    const int pictures = g_pictures;
    const double ours = (CpuSeconds(RUSAGE_SELF) - before) * 60.0 / minuteSeconds;
    const double childrenBefore = CpuSeconds(RUSAGE_CHILDREN);
    Ffmpeg("-re -i " + hd + " -f null -");
    const double theirs = (CpuSeconds(RUSAGE_CHILDREN) - childrenBefore) * 60.0 / minuteSeconds;
    std::printf("CPU per played minute, 1280x720 30 fps H.264 + AAC (%d s clip)\n", minuteSeconds);
    std::printf("  engine                        %8.2f s (%d of %d pictures, played to %d ms)\n", ours,
                pictures, minuteSeconds * 30, g_playTime.load());
    std::printf("  ffmpeg -re -f null            %8.2f s\n", theirs);
    std::printf("  ratio %.2f, target <= 1.5: %s\n", theirs > 0 ? ours / theirs : 0.0,
                theirs > 0 && ours / theirs <= 1.5 ? "met" : "MISSED");
    std::remove(raw.c_str());
    std::remove(small.c_str());
    std::remove(hd.c_str());
    rmdir(folder.c_str());
    return 0;
}
