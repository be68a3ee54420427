// The play engine's audio output path beside its reference, in one run: a minute of 44.1 kHz
// stereo PCM written through TmxAudioRenderer into the audio device, whose output thread plays
// into a sink on a clock that never waits (so the figure is the path's own CPU, not real time),
// beside one memcpy of the same bytes. Prints the CPU time per played minute and the ratio.
#include "media/vidora/Playback/Render/TmxRenderer.h"
#include "media/vidora/System/Output/TmxAudioDevice.h"
#include "media/vidora/System/TmxTimer.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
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

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf(
        "audio path: %.2f ms CPU per played minute (%.4f %% of one core); memcpy %.3f ms; ratio %.1fx\n",
        g_pathCpu * 1000, g_pathCpu / 60 * 100, g_copyCpu * 1000, g_copyCpu > 0 ? g_pathCpu / g_copyCpu : 0);
    return 0;
}
