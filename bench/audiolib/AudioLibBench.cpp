// The audio library beside simple references in the same run:
//  - AMR payload form conversion per packet (one 12.2 kbit/s frame; octet-aligned,
//    bandwidth-efficient and frame list, to the wire and back) against a memcpy of the same packet
//    (target: under 1 us a packet and at most 20 times the memcpy);
//  - CPU of 8 idle open channels over 10 s (over the scripted fake engine) against one thread
//    polling the same number of sockets with poll and the same 5 ms tick the channels' receive
//    turn had (target: at most 2 times).
#include "bench/common/BestTimeReporter.h"
#include "bench/common/Targets.h"
#include "media/audio/AmrPayload.h"
#include "media/audio/mma.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Builds the 45-byte input that both the conversions and the memcpy reference work on: a 12-byte
// RTP header, one mode request byte, one table of contents byte and 31 bytes of speech data.
std::vector<uint8_t> enginePacket()
{
    std::vector<uint8_t> p(12 + 1 + 1 + 31, 0x5A);
    std::memset(p.data(), 0, 12);
    p[0] = 0x80;
    p[1] = 96;
    p[12] = 0xF0;
    // 0x3C is a last entry (top bit 0) with frame type 7, the 12.2 kbit/s mode, and the quality
    // bit set.
    p[13] = 0x3C;
    // A 12.2 kbit/s frame has 244 bits, so 30 full bytes and 4 bits of the 31st; the low 4 bits
    // are padding and are cleared (0x5A becomes 0x50).
    p.back() &= 0xF0;
    return p;
}

// One iteration is a round trip: the length written by the first conversion is the input length of
// the second. The packet is built before the loop, so its allocation is not timed.
void convert(benchmark::State& state, int32_t form)
{
    const std::vector<uint8_t> engine = enginePacket();
    uint8_t wire[768], back[1280];
    for (auto _ : state) {
        const int n =
            audio::amrToWire(form, engine.data(), static_cast<int>(engine.size()), wire, sizeof wire);
        const int m = audio::amrFromWire(form, wire, n, back, sizeof back);
        benchmark::DoNotOptimize(m);
        benchmark::ClobberMemory();
    }
}

// Copies there and back like convert, with equal buffers, so the two times per iteration compare
// directly.
void copy(benchmark::State& state)
{
    const std::vector<uint8_t> engine = enginePacket();
    uint8_t wire[768], back[1280];
    for (auto _ : state) {
        std::memcpy(wire, engine.data(), engine.size());
        benchmark::ClobberMemory();
        std::memcpy(back, wire, engine.size());
        benchmark::DoNotOptimize(back);
        benchmark::ClobberMemory();
    }
}

// User plus system time of the whole process, all threads together. A difference of two readings
// therefore includes whatever any thread did between them.
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Finds an even port whose odd neighbour is also free on loopback, e.g. 30000 with 30001. Both
// sockets are closed before returning so that the caller can use the ports; 0 means no pair was
// found.
uint16_t freePair()
{
    for (uint16_t p = 30000; p < 60000; p = static_cast<uint16_t>(p + 2)) {
        int a = socket(AF_INET, SOCK_DGRAM, 0), b = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in s{};
        s.sin_family = AF_INET;
        s.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        s.sin_port = htons(p);
        bool ok = bind(a, reinterpret_cast<sockaddr*>(&s), sizeof s) == 0;
        s.sin_port = htons(static_cast<uint16_t>(p + 1));
        ok = ok && bind(b, reinterpret_cast<sockaddr*>(&s), sizeof s) == 0;
        close(a);
        close(b);
        if (ok)
            return p;
    }
    return 0;
}

double idleChannels(int seconds)
{
    MMAInitParams init{"/tmp/"};
    MMAInit(&init);
    std::vector<MMAHandle> channels;
    std::vector<uint16_t> used;
    for (int i = 0; i < 8; ++i) {
        MMAOpenParams p{};
        p.codecName = "PCMU";
        p.localAddress = p.remoteAddress = "127.0.0.1";
        p.localPort = freePair();
        p.remotePort = 9;
        p.packetTime = 20;
        MMAHandle h = nullptr;
        if (MMAOpen(&h, &p) == MMA_OK)
            channels.push_back(h);
    }
    // Lets the start-up work of the channels pass before the first reading.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double start = cpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    // Read before the channels are closed, so that teardown is not counted.
    const double used_ = cpuSeconds() - start;
    for (MMAHandle h : channels)
        MMAClose(h);
    MMAExit();
    return used_;
}

double pollingThread(int seconds)
{
    std::vector<pollfd> fds;
    // 16 sockets stand for 8 channels with two ports each. They are never bound and receive
    // nothing, so each poll runs to its 5 ms timeout, about 200 wake-ups a second.
    for (int i = 0; i < 16; ++i) {
        int fd = socket(AF_INET, SOCK_DGRAM, 0);
        fds.push_back({fd, POLLIN, 0});
    }
    std::atomic<bool> stop{false};
    std::thread t([&] {
        while (!stop)
            poll(fds.data(), fds.size(), 5);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const double start = cpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double used = cpuSeconds() - start;
    // The thread sees the flag after its current poll, within about 5 ms. The join must come
    // before the close, as the thread still uses the descriptors.
    stop = true;
    t.join();
    for (pollfd& f : fds)
        close(f.fd);
    return used;
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("amr/octet-aligned", convert, audio::kAmrOctetAligned);
    benchmark::RegisterBenchmark("amr/bandwidth-efficient", convert, audio::kAmrBandwidthEfficient);
    benchmark::RegisterBenchmark("amr/frame-list", convert, audio::kAmrFrameList);
    benchmark::RegisterBenchmark("amr/memcpy", copy);
    benchmark::Initialize(&argc, argv);
    benchsupport::BestTimeReporter reporter(false, benchsupport::BestTimeReporter::Clock::Cpu);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double reference = reporter.times["amr/memcpy"];
    std::printf("\n");
    for (const char* name : {"amr/octet-aligned", "amr/bandwidth-efficient", "amr/frame-list"}) {
        const double t = reporter.times[name];
        // Each iteration converts one packet each way: half of it is one packet.
        const double times = reference > 0 ? t / reference : 0.0;
        // The ratio takes the whole iteration because the reference also copies both ways: 200 ns
        // against 20 ns prints 100 ns a packet and 10 times.
        std::printf(
            "%s: %.1f ns a packet (target: under 1000 ns) %s, %.1f times the memcpy (target: at most 20) "
            "%s\n",
            name, t / 2, benchsupport::AtMost(t / 2, 1000), times, benchsupport::AtMost(times, 20));
    }
    const int seconds = 10;
    // The two measurements must run one after the other, since the CPU reading covers the whole
    // process.
    const double ours = idleChannels(seconds);
    const double poller = pollingThread(seconds);
    std::printf(
        "idle: 8 channels %.3f s CPU in %d s, one poll thread %.3f s: ratio %.2f (target: at most 2) %s\n",
        ours, seconds, poller, poller > 0 ? ours / poller : 0.0,
        benchsupport::AtMost(poller > 0 ? ours / poller : 0.0, 2));
    benchmark::Shutdown();
    return 0;
}
