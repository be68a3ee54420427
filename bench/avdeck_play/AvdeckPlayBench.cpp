// One iteration is one command through the component's command object and session controller, from
// the call to what the user first hears or sees:
// "voice": command 16 on a recorded 3 s AMR voice message to the first block of samples in the
//   speaker (the raw-file speaker of platform/audiodev), then command 19;
// "video": command 16 on a 3 s 320 x 240 H.264 MP4 made by ffmpeg to the first frame drawn in a
//   memory window, then command 19;
// "record": command 11 of an AMR voice recording from the synthetic microphone to its first 4101
//   report, then command 12;
// "reference/voice" and "reference/video": libavformat opening the same file, finding its streams,
//   and libavcodec decoding its first frame.
// Printed after the table, from the best repetition of each: ours minus reference beside the
// target (the engine's 300 ms pre-buffer plus 60 ms).
#include "bench/common/BestTimeReporter.h"
#include "bench/common/Targets.h"
#include "components/avdeck/Media.h"
#include "components/avdeck/MediaProcess.h"
#include "platform/compframe/XSFrame.h"
#include "tests/platform/videowindow/OffscreenVideoWindow.h"
#include "xml/CXML.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

const char kAvdeck[] = "{63A0A594-2554-5ac0-22EA-1B6945B7139C}";

// Set by MakeFiles. The path functions below build on it at each call, so they give usable paths
// only after that.
std::string g_folder;
std::string Voice()
{
    return g_folder + "/voice.amr";
}
std::string Video()
{
    return g_folder + "/video.mp4";
}
std::string Speaker()
{
    return g_folder + "/speaker.raw";
}

// Guards g_statuses, which OnStatus changes and Record reads; g_changed announces each change.
std::mutex g_lock;
std::condition_variable g_changed;
int g_statuses = 0;

// Counts every report it is called for, whatever its arguments say. A count, unlike a flag, lets
// Record tell a new report from earlier ones.
int OnStatus(const char*, int, CXML*)
{
    std::lock_guard<std::mutex> guard(g_lock);
    ++g_statuses;
    g_changed.notify_all();
    return 0;
}

// Members are constructed in the order declared, and each takes a pointer to the one before it, so
// factory, process and media must stay in this order.
struct Component
{
    Component() : process(&factory), media(&process) {}
    // An empty input becomes a null document, as for commands 12 and 19. The output is dropped:
    // callers watch for the effect instead, such as a growing file, a drawn frame or a report.
    int Run(int id, const std::string& input)
    {
        CXML in(input.c_str());
        CXML out;
        process.DispatchCommand(id, input.empty() ? nullptr : &in, &out);
        return 0;
    }
    AVDECK::CXmlFactory factory;
    AVDECK::CMediaProcess process;
    AVDECK::CMedia media;
};

// One component serves MakeFiles and all the benchmarks, so each command 16 or 11 is paired with
// its 19 or 12 before the next begins.
Component& TheComponent()
{
    static Component component;
    return component;
}

// A missing file counts as empty, so VoicePlay can poll before the speaker file exists.
off_t FileSize(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_size : 0;
}

void VoicePlay(benchmark::State& state)
{
    Component& c = TheComponent();
    // Set anew in each benchmark, because the one before leaves its own device in the environment.
    setenv("MIREL_AUDIO_DEVICE", ("pcm:" + Speaker()).c_str(), 1);
    for (auto _ : state) {
        // The previous round's file must go before the clock starts, or its size would end the
        // wait at once.
        std::remove(Speaker().c_str());
        const auto start = std::chrono::steady_clock::now();
        c.Run(16, "<media><file>" + Voice() + "</file><volume>50</volume></media>");
        while (FileSize(Speaker()) == 0 &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        // Taken before command 19, so stopping is not in the figure. On a time-out the roughly 10
        // s waited are recorded as the iteration's time.
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        c.Run(19, "");
    }
}

void VideoPlay(benchmark::State& state)
{
    Component& c = TheComponent();
    setenv("MIREL_AUDIO_DEVICE", "null", 1);
    for (auto _ : state) {
        // Made before the clock starts, so creating the window is not timed.
        videowindow::OffscreenWindow window(320, 240);
        const auto start = std::chrono::steady_clock::now();
        c.Run(16, "<media><file>" + Video() + "</file><video><hwnd>" + std::to_string(window.handle()) +
                      "</hwnd></video><volume>50</volume></media>");
        window.WaitForCount(1, 10000);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        c.Run(19, "");
    }
}

void Record(benchmark::State& state)
{
    Component& c = TheComponent();
    setenv("MIREL_AUDIO_DEVICE", "sine", 1);
    for (auto _ : state) {
        // Read before the command is sent, because the report may arrive before Run returns. If it
        // is 7 and the report makes it 8, the wait below ends at once, even if the notification
        // has already passed.
        int before;
        {
            std::lock_guard<std::mutex> guard(g_lock);
            before = g_statuses;
        }
        const auto start = std::chrono::steady_clock::now();
        c.Run(11, "<media><file>" + g_folder + "/rec.amr</file><audio><codec>amr</codec></audio></media>");
        {
            std::unique_lock<std::mutex> guard(g_lock);
            g_changed.wait_for(guard, std::chrono::seconds(10), [&] { return g_statuses > before; });
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        c.Run(12, "");
    }
}

// The library's own timing covers the whole loop body, so opening, probing and freeing all count
// here.
void Reference(benchmark::State& state, const std::string& path)
{
    for (auto _ : state) {
        AVFormatContext* format = nullptr;
        if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) != 0) {
            state.SkipWithError("open");
            return;
        }
        avformat_find_stream_info(format, nullptr);
        const AVCodec* codec = nullptr;
        // Video is preferred; a file without it, such as the voice message, falls to the audio
        // search. The chosen call also fills in codec.
        const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0) >= 0
                              ? av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0)
                              : av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        AVCodecContext* context = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(context, format->streams[index]->codecpar);
        avcodec_open2(context, codec, nullptr);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        bool done = false;
        // The decoder may need several packets before it gives a frame, so reading goes on until
        // one comes out or the file ends.
        while (!done && av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == index && avcodec_send_packet(context, packet) == 0)
                done = avcodec_receive_frame(context, frame) == 0;
            av_packet_unref(packet);
        }
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&context);
        avformat_close_input(&format);
    }
}

bool MakeFiles()
{
    char pattern[] = "/tmp/avdeck-play-bench-XXXXXX";
    // mkdtemp writes the final name into the array itself, so it must be writable.
    if (!mkdtemp(pattern))
        return false;
    g_folder = pattern;
    // Three seconds at 15 frames a second make 45 pictures, with a key frame at least every 15.
    // Baseline has no B-frames, so the first picture waits for no later one.
    const std::string video =
        "ffmpeg -v error -y -f lavfi -i testsrc2=size=320x240:rate=15 -t 3 -c:v libx264 "
        "-profile:v baseline -g 15 -pix_fmt yuv420p -an -threads 1 '" +
        Video() + "'";
    if (std::system(video.c_str()) != 0)
        return false;
    // The voice message as the component records it: 3 s from the synthetic microphone.
    setenv("MIREL_AUDIO_DEVICE", "sine", 1);
    TheComponent().Run(11, "<media><file>" + Voice() + "</file><audio><codec>amr</codec></audio></media>");
    // Recording runs in real time, so this sleep sets the length of the message.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    TheComponent().Run(12, "");
    // Three seconds at 12.2 kbit/s would be 150 frames of 32 bytes plus the 6-byte header, 4806
    // bytes; 1000 rejects a recording that hardly started.
    return FileSize(Voice()) > 1000;
}

}  // namespace

int main(int argc, char** argv)
{
    setenv("MIREL_VIDEO_DEVICE", "none", 1);
    XSInitializeFrame();
    // Subscribed before MakeFiles records, so g_statuses may already be above zero when Record
    // first runs.
    XSSubNotify(kAvdeck, 4101, &OnStatus);
    if (!MakeFiles()) {
        std::fprintf(stderr, "cannot make the media files\n");
        return 1;
    }
    // The first two letters choose the function: "vo" is VoicePlay, any other "v" is VideoPlay,
    // and the rest is Record.
    for (const char* name : {"voice", "video", "record"}) {
        auto* b = benchmark::RegisterBenchmark(
            name, name[0] == 'v' ? (name[1] == 'o' ? VoicePlay : VideoPlay) : Record);
        // Manual time takes the figure from SetIterationTime, leaving out the stop command. The
        // fixed count, five iterations in each of two repetitions, bounds the number of real
        // playbacks.
        b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Repetitions(2);
    }
    benchmark::RegisterBenchmark("reference/voice", [](benchmark::State& s) { Reference(s, Voice()); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("reference/video", [](benchmark::State& s) { Reference(s, Video()); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchsupport::BestTimeReporter reporter(false);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* kind : {"voice", "video"}) {
        auto o = reporter.times.end(), r = reporter.times.end();
        for (auto it = reporter.times.begin(); it != reporter.times.end(); ++it) {
            // Matches by prefix, since options can add suffixes to the name. The search is
            // anchored at position 0, so "voice/" does not match "reference/voice".
            if (it->first.rfind(std::string(kind) + "/", 0) == 0)
                o = it;
            if (it->first.rfind(std::string("reference/") + kind, 0) == 0)
                r = it;
        }
        // Both figures are needed. With 340 ms for ours and 12 ms for the reference, the
        // difference is 328 ms, within the 360.
        if (o != reporter.times.end() && r != reporter.times.end())
            std::printf(
                "%s: ours %.1f ms, reference %.1f ms, difference %.1f ms (target: at most 360 ms) %s, "
                "ratio %.1f\n",
                kind, o->second, r->second, o->second - r->second,
                benchsupport::NoMoreThan(o->second - r->second, 360),
                r->second > 0 ? o->second / r->second : 0.0);
        else
            std::printf("%s: no figure (target: at most 360 ms) MISSED\n", kind);
    }
    benchmark::Shutdown();
    XSUninitializeFrame();
    std::string clean = "rm -rf '" + g_folder + "'";
    std::system(clean.c_str());
    return 0;
}
