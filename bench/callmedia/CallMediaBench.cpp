// mediaport's media path end to end, beside ffmpeg in the same run:
//  - ours: a sender process whose microphone reads a WAV of 1 kHz tone bursts (800 ms on, 200 ms
//    off) and a receiver process whose speaker writes a WAV, each with one media session of
//    mediaport's engine, PCMU on loopback, for 30 s;
//  - reference: ffmpeg sending the same WAV as PCMU RTP in real time (-re) to an ffmpeg receiving it
//    through an .sdp file.
// Printed: CPU time of each pair per second of sound and their ratio (target: ours at most 2 times
// ffmpeg's), the one-way latency from the sender's microphone to the receiver's speaker at each
// burst onset (target: at most 150 ms; the processes' monotonic clocks are shared), and the 20 ms
// frames that played silence inside a burst (target: none; the engine buffers 40 to 60 ms).
#include "bench/common/Targets.h"
#include "components/callparts/MediaService.h"
#include "platform/audiodev/WavFile.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr int kSeconds = 30;
constexpr int kRate = 8000;
constexpr int kBurstOn = 6400;  // 800 ms
constexpr int kPeriod = 8000;   // 1 s

double MonotonicSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

std::vector<int16_t> Bursts(int seconds)
{
    std::vector<int16_t> s(static_cast<size_t>(seconds) * kRate);
    for (size_t i = 0; i < s.size(); ++i)
        if (static_cast<int>(i % kPeriod) < kBurstOn)
            s[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 1000 * static_cast<double>(i) / kRate));
    return s;
}

std::string PeerSdp(int port)
{
    return "v=0\r\no=peer 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\nm=audio " +
           std::to_string(port) + " RTP/AVP 0\r\n";
}

// One side: a session on `port` talking to `peerPort` for `seconds`; writes the monotonic time
// of the engine's start to `stamp`.
int RunSide(int port, int peerPort, int seconds, const std::string& stamp)
{
    callparts::MediaService media;
    const double start = MonotonicSeconds();
    if (!media.Start())
        return 2;
    media.Configure("127.0.0.1", {0}, false);
    media.SetTransport(port, 0);
    std::string sdp;
    const int session = media.Offer(sdp, nullptr);
    callparts::MediaService::SessionInfo info;
    if (session < 0 || !media.Info(session, info) || info.localPort != port ||
        !media.TakeAnswer(session, PeerSdp(peerPort), nullptr))
        return 3;
    std::ofstream(stamp) << std::to_string(start);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    media.Info(session, info);
    media.Stop();
    std::fprintf(stderr, "side %d: %llu RTP sent, %llu received, %llu dropped\n", port,
                 static_cast<unsigned long long>(info.rtpSent),
                 static_cast<unsigned long long>(info.rtpReceived),
                 static_cast<unsigned long long>(info.dropped));
    return 0;
}

struct Child
{
    pid_t pid = -1;
    rusage usage{};
    int status = -1;
};

Child Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env)
{
    std::vector<char*> argv, envp;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> all(env);
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "MIREL_AUDIO_DEVICE=", 19) != 0)
            all.push_back(*e);
    for (auto& e : all)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    Child c;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (args[0].find("ffmpeg") != std::string::npos)
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&c.pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        c.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return c;
}

void Wait(Child& c)
{
    if (c.pid > 0)
        wait4(c.pid, &c.status, 0, &c.usage);
}

double CpuSeconds(const Child& c)
{
    auto s = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return s(c.usage.ru_utime) + s(c.usage.ru_stime);
}

int FreePortPair()
{
    for (int base = 20000 + (getpid() % 2000) * 4; base < 60000; base += 4) {
        bool ok = true;
        for (int p = base; p < base + 2 && ok; ++p) {
            const int fd = socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(static_cast<uint16_t>(p));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ok = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
            close(fd);
        }
        if (ok)
            return base;
    }
    return 0;
}

double ReadStamp(const std::string& path)
{
    std::ifstream in(path);
    double v = 0;
    in >> v;
    return v;
}

// Onsets of the bursts in `s` (the first loud 5 ms after at least 100 ms of quiet, so that a gap
// inside a burst is not taken for one), in samples.
std::vector<size_t> Onsets(const std::vector<int16_t>& s)
{
    std::vector<size_t> onsets;
    int quiet = 0;
    for (size_t i = 0; i + 40 <= s.size(); i += 40) {  // 5 ms steps
        double e = 0;
        for (size_t j = i; j < i + 40; ++j)
            e += static_cast<double>(s[j]) * s[j];
        if (std::sqrt(e / 40) > 1500) {
            if (quiet >= 20)
                onsets.push_back(i);
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return onsets;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 6 && std::string(argv[1]) == "--side")
        return RunSide(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), argv[5]);

    char folderTemplate[] = "/tmp/callmedia_bench_XXXXXX";
    const std::string folder = mkdtemp(folderTemplate);
    const std::string in = folder + "/tone.wav", out = folder + "/heard.wav";
    {
        audiodev::WavWriter w;
        const auto bursts = Bursts(kSeconds + 2);
        w.open(in);
        w.write(bursts.data(), bursts.size());
        w.close();
    }
    const std::string self = argv[0];
    const int a = FreePortPair(), b = FreePortPair() + 8;
    Child receiver =
        Spawn({self, "--side", std::to_string(b), std::to_string(a), std::to_string(kSeconds), folder + "/b"},
              {"MIREL_AUDIO_DEVICE=file:," + out});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Child sender =
        Spawn({self, "--side", std::to_string(a), std::to_string(b), std::to_string(kSeconds), folder + "/a"},
              {"MIREL_AUDIO_DEVICE=file:" + in + ","});
    Wait(sender);
    Wait(receiver);
    if (!WIFEXITED(sender.status) || WEXITSTATUS(sender.status) || !WIFEXITED(receiver.status) ||
        WEXITSTATUS(receiver.status)) {
        std::fprintf(stderr, "callmedia: a side failed (%d, %d)\n", sender.status, receiver.status);
        return 1;
    }
    const double ours = CpuSeconds(sender) + CpuSeconds(receiver);

    // Latency: each burst onset of the microphone against the same burst at the speaker.
    std::vector<int16_t> heard;
    audiodev::readWav(out, heard);
    const double offset =
        ReadStamp(folder + "/b") - ReadStamp(folder + "/a");  // both on the shared monotonic clock
    std::vector<double> latencies;
    for (size_t onset : Onsets(heard)) {
        const double atSpeaker = static_cast<double>(onset) / kRate + offset;  // on the sender's clock
        const double burst = std::floor(atSpeaker);  // bursts start on whole seconds of the sender
        const double latency = atSpeaker - burst;
        if (atSpeaker > 1 && latency < 0.5)
            latencies.push_back(latency * 1000);
    }
    std::sort(latencies.begin(), latencies.end());
    // Underruns: quiet 20 ms frames inside a heard burst, 60 ms away from its edges.
    int underruns = 0, framesChecked = 0;
    const double median = latencies.empty() ? 0 : latencies[latencies.size() / 2] / 1000;
    for (size_t f = 0; f + 160 <= heard.size(); f += 160) {
        const double t = static_cast<double>(f) / kRate + offset - median;  // sender's clock, sound time
        const double inPeriod = (t - std::floor(t)) * kRate;
        if (t < 2 || t > kSeconds - 2 || inPeriod < 480 || inPeriod > kBurstOn - 640)
            continue;
        double e = 0;
        for (size_t j = f; j < f + 160; ++j)
            e += static_cast<double>(heard[j]) * heard[j];
        ++framesChecked;
        underruns += std::sqrt(e / 160) < 1500;
    }

    // Reference: ffmpeg to ffmpeg, PCMU over RTP in real time.
    const int port = FreePortPair() + 16;
    const std::string sdp = folder + "/ff.sdp";
    std::ofstream(sdp) << "v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\nm=audio "
                       << port << " RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\n";
    Child ffReceiver = Spawn({"ffmpeg", "-nostdin", "-y", "-protocol_whitelist", "file,udp,rtp", "-i", sdp,
                              "-t", std::to_string(kSeconds), folder + "/ff.wav"},
                             {});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Child ffSender =
        Spawn({"ffmpeg", "-nostdin", "-re", "-i", in, "-t", std::to_string(kSeconds), "-c:a", "pcm_mulaw",
               "-ar", "8000", "-ac", "1", "-f", "rtp", "rtp://127.0.0.1:" + std::to_string(port)},
              {});
    Wait(ffSender);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    if (ffReceiver.pid > 0)
        kill(ffReceiver.pid, SIGINT);
    Wait(ffReceiver);
    const double ffmpeg = CpuSeconds(ffSender) + CpuSeconds(ffReceiver);

    std::printf("callmedia: %d s of PCMU between two processes on loopback\n", kSeconds);
    std::printf(
        "  CPU per second of sound: mediaport pair %.2f ms, ffmpeg pair %.2f ms, ratio %.2f (target <= 2) "
        "%s\n",
        ours * 1000 / kSeconds, ffmpeg * 1000 / kSeconds, ffmpeg > 0 ? ours / ffmpeg : 0.0,
        benchsupport::AtMost(ffmpeg > 0 ? ours / ffmpeg : 0.0, 2));
    if (!latencies.empty())
        std::printf("  one-way latency over %zu bursts: median %.0f ms, max %.0f ms (target <= 150) %s\n",
                    latencies.size(), latencies[latencies.size() / 2], latencies.back(),
                    benchsupport::NoMoreThan(latencies.back(), 150));
    else
        std::printf("  one-way latency: no burst heard (target <= 150 ms) MISSED\n");
    std::printf("  underruns: %d of %d frames inside bursts (target 0) %s\n", underruns, framesChecked,
                framesChecked > 0 ? benchsupport::NoMoreThan(underruns, 0) : "MISSED");
    std::string cleanup = "rm -rf '" + folder + "'";
    return std::system(cleanup.c_str()) == 0 ? 0 : 0;
}
