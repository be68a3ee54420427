// The play engine's output paths beside their references, in one run:
//  - sound: a minute of 44.1 kHz stereo PCM written through TmxAudioRenderer into the audio
//    device, whose output thread plays into a sink on a clock that never waits (so the figure is
//    the path's own CPU, not real time), beside one memcpy of the same bytes; prints the CPU time
//    per played minute and the ratio;
//  - pictures: the I420 pictures of a 720p clip (made by ffmpeg when the program starts) written
//    through TmxVideoRenderer (conversion into its frame buffer, the window device, one copy into a
//    memory window), beside libswscale's yuv420p -> bgra conversion and one memcpy of the same
//    pictures; target at most 1.3 times the reference. Each side runs three times and counts its
//    lowest CPU time, so that a moment of another program's load does not decide the ratio.
#include "bench/common/Targets.h"
#include "media/vidora/Common/TmxPacket.h"
#include "media/vidora/Decoder/TmxDecoder.h"
#include "media/vidora/Playback/Render/TmxRenderer.h"
#include "media/vidora/Playback/Render/TmxVideoRenderer.h"
#include "media/vidora/System/Output/TmxAudioDevice.h"
#include "media/vidora/System/Output/TmxVideoDevice.h"
#include "media/vidora/System/TmxTimer.h"
#include "platform/videowindow/VideoWindow.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kChunkBytes = kRate * 4 / 5;  // 200 ms chunks, as the WAV demuxer cuts them
constexpr int kChunks = 5 * 60;             // one minute

// A clock that moves a second at every look: a block is due as soon as it is played.
class InstantClock : public TmxClock
{
public:
    uint32_t NowMs() const override { return static_cast<uint32_t>(NowUs() / 1000); }
    int64_t NowUs() const override { return m_us += 1000000; }
    void WaitUntil(std::unique_lock<std::mutex>&, std::condition_variable&, int64_t) override {}

private:
    mutable std::atomic<int64_t> m_us{0};
};

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

std::vector<uint8_t> Chunk()
{
    std::vector<uint8_t> out(kChunkBytes);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<uint8_t>(i * 31);
    return out;
}

double g_pathCpu = 0;
double g_copyCpu = 0;

void BM_AudioPathMinute(benchmark::State& state)
{
    const auto chunk = Chunk();
    InstantClock clock;
    for (auto _ : state) {
        auto* device = new TmxPosixAudioDevice(std::make_unique<TmxClockedAudioSink>(&clock));
        TmxAudioRenderer renderer(device);
        renderer.Open({2, 16, kRate, 518});
        const double start = CpuSeconds();
        for (int i = 0; i < kChunks; ++i) {
            while (!renderer.Write(chunk.data(), kChunkBytes, nullptr))
                std::this_thread::yield();
        }
        while (static_cast<TmxClockedAudioSink*>(device->Sink())->BytesPlayed() <
               int64_t(kChunks) * kChunkBytes)
            std::this_thread::yield();
        g_pathCpu = CpuSeconds() - start;
        renderer.Close();
    }
}
BENCHMARK(BM_AudioPathMinute)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MemcpyMinute(benchmark::State& state)
{
    const auto chunk = Chunk();
    std::vector<uint8_t> out(kChunkBytes);
    for (auto _ : state) {
        const double start = CpuSeconds();
        for (int i = 0; i < kChunks; ++i) {
            std::memcpy(out.data(), chunk.data(), kChunkBytes);
            benchmark::DoNotOptimize(out.data());
        }
        g_copyCpu = CpuSeconds() - start;
    }
}
BENCHMARK(BM_MemcpyMinute)->Unit(benchmark::kMillisecond)->Iterations(3);

constexpr int kVideoWidth = 1280;
constexpr int kVideoHeight = 720;
constexpr int kPictureBytes = kVideoWidth * kVideoHeight * 3 / 2;

// The clip's I420 pictures, decoded once by ffmpeg.
std::vector<uint8_t>& Pictures()
{
    static std::vector<uint8_t> pictures;
    return pictures;
}

int PictureCount()
{
    return static_cast<int>(Pictures().size() / kPictureBytes);
}

// A memory window: each frame is copied once into its canvas.
class CanvasWindow : public videowindow::Sink
{
public:
    static constexpr videowindow::Handle kHandle = -4242;
    CanvasWindow() : m_canvas(static_cast<size_t>(kVideoWidth) * kVideoHeight * 4)
    {
        videowindow::Register(kHandle, this);
    }
    ~CanvasWindow() override { videowindow::Remove(this); }
    bool Has(videowindow::Handle window) override { return window == kHandle; }
    bool Draw(videowindow::Handle, const videowindow::Frame& frame, int x, int y) override
    {
        videowindow::Blit(m_canvas.data(), kVideoWidth, kVideoHeight, kVideoWidth * 4, frame, x, y);
        benchmark::DoNotOptimize(m_canvas.data());
        return true;
    }

private:
    std::vector<uint8_t> m_canvas;
};

double g_rendererCpu = 0;
double g_swscaleCpu = 0;

void BM_VideoRenderer720p(benchmark::State& state)
{
    CanvasWindow window;
    int32_t handle = CanvasWindow::kHandle;
    TmxMediaInfo info{};
    info.videoCodec = kTmxVideoH264;
    info.width = kVideoWidth;
    info.height = kVideoHeight;
    uint8_t marker = 0;
    TmxPacket packet(nullptr, kTmxVideoH264, 1, 1, 0, 1, 1, 33, 0, &marker, &info);
    for (auto _ : state) {
        TmxVideoRenderer renderer(nullptr, TmxCreateVideoDevice());
        if (!renderer.Open(&handle, {kVideoWidth, kVideoHeight, 0, 0, 0, 0, 0, kTmxRgb32})) {
            state.SkipWithError("the renderer does not open");
            return;
        }
        const double start = CpuSeconds();
        for (int i = 0; i < PictureCount(); ++i) {
            uint8_t* y = Pictures().data() + static_cast<size_t>(i) * kPictureBytes;
            const TmxPlanes planes{y, y + kVideoWidth * kVideoHeight, y + kVideoWidth * kVideoHeight * 5 / 4};
            renderer.Write(reinterpret_cast<const uint8_t*>(&planes), kPictureBytes, &packet);
        }
        const double cpu = CpuSeconds() - start;
        g_rendererCpu = g_rendererCpu > 0 ? std::min(g_rendererCpu, cpu) : cpu;
    }
}
BENCHMARK(BM_VideoRenderer720p)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SwscaleAndMemcpy720p(benchmark::State& state)
{
    std::vector<uint8_t> converted(static_cast<size_t>(kVideoWidth) * kVideoHeight * 4);
    std::vector<uint8_t> canvas(converted.size());
    for (auto _ : state) {
        SwsContext* context =
            sws_getContext(kVideoWidth, kVideoHeight, AV_PIX_FMT_YUV420P, kVideoWidth, kVideoHeight,
                           AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        const double start = CpuSeconds();
        for (int i = 0; i < PictureCount(); ++i) {
            const uint8_t* y = Pictures().data() + static_cast<size_t>(i) * kPictureBytes;
            const uint8_t* const planes[3] = {y, y + kVideoWidth * kVideoHeight,
                                              y + kVideoWidth * kVideoHeight * 5 / 4};
            const int pitches[3] = {kVideoWidth, kVideoWidth / 2, kVideoWidth / 2};
            uint8_t* const target[1] = {converted.data()};
            const int targetPitch[1] = {kVideoWidth * 4};
            sws_scale(context, planes, pitches, 0, kVideoHeight, target, targetPitch);
            std::memcpy(canvas.data(), converted.data(), converted.size());
            benchmark::DoNotOptimize(canvas.data());
        }
        const double cpu = CpuSeconds() - start;
        g_swscaleCpu = g_swscaleCpu > 0 ? std::min(g_swscaleCpu, cpu) : cpu;
        sws_freeContext(context);
    }
}
BENCHMARK(BM_SwscaleAndMemcpy720p)->Unit(benchmark::kMillisecond)->Iterations(3);

// 3 s of 720p at 30 fps, decoded to I420 by ffmpeg.
bool MakePictures()
{
    char folder[] = "/tmp/vidora-render-bench-XXXXXX";
    if (!::mkdtemp(folder))
        return false;
    const std::string raw = std::string(folder) + "/pictures.yuv";
    const std::string command =
        "ffmpeg -v error -y -f lavfi -i testsrc2=size=1280x720:rate=30:duration=3 -c:v libx264 -profile:v "
        "baseline "
        "-pix_fmt yuv420p -threads 1 -f h264 - | ffmpeg -v error -y -i - -f rawvideo -pix_fmt yuv420p " +
        raw;
    if (std::system(command.c_str()) != 0)
        return false;
    std::FILE* file = std::fopen(raw.c_str(), "rb");
    if (!file)
        return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(kPictureBytes) * 200);
    const size_t n = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    std::remove(raw.c_str());
    ::rmdir(folder);
    bytes.resize(n - n % kPictureBytes);
    Pictures() = std::move(bytes);
    return PictureCount() > 0;
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (!MakePictures()) {
        std::fprintf(stderr, "ffmpeg could not make the 720p pictures\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    std::printf(
        "audio path: %.2f ms CPU per played minute (%.4f %% of one core); memcpy %.3f ms; ratio %.1fx "
        "(shown, "
        "no target)\n",
        g_pathCpu * 1000, g_pathCpu / 60 * 100, g_copyCpu * 1000, g_copyCpu > 0 ? g_pathCpu / g_copyCpu : 0);
    const int pictures = PictureCount();
    std::printf(
        "video path, %d pictures of 1280x720: renderer %.2f ms a picture; libswscale + memcpy %.2f ms; "
        "ratio %.2fx (target at most 1.3x) %s\n",
        pictures, g_rendererCpu * 1000 / pictures, g_swscaleCpu * 1000 / pictures,
        g_swscaleCpu > 0 ? g_rendererCpu / g_swscaleCpu : 0,
        benchsupport::AtMost(g_swscaleCpu > 0 ? g_rendererCpu / g_swscaleCpu : 0, 1.3));
    return 0;
}
