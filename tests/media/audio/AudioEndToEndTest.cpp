// Two channels of the audio library over the real engine with the file-backed sound device, through
// a UDP relay of ours that drops every tenth media packet: A's microphone (a WAV of speech) comes
// out of B's speaker file, B hears of the loss in its link reports, A's digits leave as RFC 2833
// events and its AMR packets in the bandwidth-efficient form, both read by tshark; the same call
// runs through the tunnel library.
#include "platform/audiodev/WavFile.h"
#include "tests/common/TestSupport.h"
#include "tests/media/audio/AudioTestSupport.h"
#include "tests/media/video/VideoTestSupport.h"
#include "tests/platform/voxcore/PeerPrograms.h"
#include "tests/platform/voxcore/VoxTestSupport.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using audiotest::LibraryCopy;
using mireltest::WaitFor;
using videotest::FreePortPair;
using videotest::UdpSocket;

// Forwards A's packets to B and B's to A; every tenth RTP packet from A is dropped. A's RTP
// packets are kept for tshark.
class Relay
{
public:
    // The sockets must exist before the thread starts, since run() polls all four from its first
    // pass. Indexes 0 and 1 are A's media and control ports, 2 and 3 are B's, so i < 2 means A's
    // side and an even index means media. Placement new is needed because the array sits in a
    // union, which constructs nothing by itself.
    Relay(uint16_t aPort, uint16_t bPort) : m_aPort(aPort), m_bPort(bPort)
    {
        const uint16_t fromA = FreePortPair(), fromB = FreePortPair();
        for (int i = 0; i < 2; ++i) {
            new (&m_sockets[i]) UdpSocket(static_cast<uint16_t>(fromA + i));
            new (&m_sockets[2 + i]) UdpSocket(static_cast<uint16_t>(fromB + i));
        }
        m_thread = std::thread([this] { run(); });
    }
    // Joining comes first because run() uses the sockets until it returns; they are then destroyed
    // by hand, as the union does not do it.
    ~Relay()
    {
        m_stop = true;
        m_thread.join();
        for (auto& s : m_sockets)
            s.~UdpSocket();
    }
    uint16_t portForA() const { return m_sockets[0].port; }  // where A sends
    uint16_t portForB() const { return m_sockets[2].port; }
    // Returns a copy made under the lock, so the caller can go through the packets while the
    // thread still appends. The packets that the relay dropped are in it too.
    std::vector<std::vector<uint8_t>> fromA()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_fromA;
    }
    uint64_t dropped() const { return m_dropped; }

private:
    // Runs on the relay's own thread until the destructor sets m_stop. The 20 ms poll timeout
    // bounds how long an idle relay takes to notice that.
    void run()
    {
        std::vector<uint8_t> buffer(2048);
        uint64_t count = 0;
        while (!m_stop) {
            pollfd fds[4];
            for (int i = 0; i < 4; ++i)
                fds[i] = {m_sockets[i].fd, POLLIN, 0};
            if (::poll(fds, 4, 20) <= 0)
                continue;
            for (int i = 0; i < 4; ++i) {
                if (!(fds[i].revents & POLLIN))
                    continue;
                const ssize_t n = ::recv(m_sockets[i].fd, buffer.data(), buffer.size(), 0);
                if (n <= 0)
                    continue;
                std::vector<uint8_t> p(buffer.begin(), buffer.begin() + n);
                const bool aSide = i < 2;
                const bool rtp = i % 2 == 0;
                if (aSide && rtp) {
                    {
                        // Stored before the drop decision, so the capture shows what A sent and
                        // not what B received. The digit and AMR checks therefore do not depend on
                        // which packets were lost.
                        std::lock_guard<std::mutex> guard(m_lock);
                        m_fromA.push_back(p);
                    }
                    // The count covers A's media packets only: numbers 10, 20, 30 and so on go
                    // missing, a steady 10 %. Control packets and everything from B pass.
                    if (++count % 10 == 0) {
                        ++m_dropped;
                        continue;
                    }
                }
                // Control traffic goes to the port after the media port: a packet read from socket
                // 1 leaves for m_bPort + 1, one from socket 2 for m_aPort.
                const uint16_t to = static_cast<uint16_t>((aSide ? m_bPort : m_aPort) + (rtp ? 0 : 1));
                m_sockets[i].sendTo(to, p);
            }
        }
    }
    uint16_t m_aPort, m_bPort;
    // The union keeps the compiler from constructing and destroying the array, whose elements each
    // need their own port. The constructor and destructor of Relay do both instead.
    union {
        UdpSocket m_sockets[4];
    };
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    std::vector<std::vector<uint8_t>> m_fromA;
    std::atomic<uint64_t> m_dropped{0};
};

// Guards g_stats, which the library's callback fills while the test's wait reads it.
std::mutex g_lock;
std::vector<MMALinkStats> g_stats;

// Both channels share this callback, and the user value tells them apart: 2 is B, the receiving
// side. The value pointer is cast only after the event number has matched, and the record is
// copied out of it.
void onEvent(MMAHandle, int32_t number, int32_t user, void* value)
{
    if (number == MMA_LINK_STATS && user == 2) {
        std::lock_guard<std::mutex> guard(g_lock);
        g_stats.push_back(*static_cast<MMALinkStats*>(value));
    }
}

// A pcap of the packets as UDP datagrams to `port` on loopback.
void writePcap(const std::string& path, const std::vector<std::vector<uint8_t>>& packets, uint16_t port)
{
    std::ofstream f(path, std::ios::binary);
    // The words are written in host byte order. On a little-endian machine 0x00040002 comes out as
    // major version 2 followed by minor version 4.
    const uint32_t header[6] = {0xa1b2c3d4, 0x00040002, 0, 0, 65535, 228};  // raw IPv4
    f.write(reinterpret_cast<const char*>(header), sizeof header);
    uint32_t t = 0;
    for (const auto& p : packets) {
        // IP header, UDP header and payload together: a 172-byte packet gives 200 here and 180 in
        // the UDP length.
        const uint32_t length = static_cast<uint32_t>(20 + 8 + p.size());
        // Times are invented at 20 ms steps, not measured: packet 51 gets 1 s and 20000 µs.
        const uint32_t record[4] = {t / 50, (t % 50) * 20000, length, length};
        ++t;
        f.write(reinterpret_cast<const char*>(record), sizeof record);
        uint8_t ip[20] = {
            0x45, 0, uint8_t(length >> 8), uint8_t(length), 0, 0, 0, 0, 64, 17, 0, 0, 127, 0, 0, 1, 127, 0,
            0,    1};
        f.write(reinterpret_cast<const char*>(ip), sizeof ip);
        const uint16_t udpLength = static_cast<uint16_t>(8 + p.size());
        // Source and destination port are the same, in network byte order. A zero UDP checksum
        // over IPv4 means that none was computed.
        const uint8_t udp[8] = {uint8_t(port >> 8),
                                uint8_t(port),
                                uint8_t(port >> 8),
                                uint8_t(port),
                                uint8_t(udpLength >> 8),
                                uint8_t(udpLength),
                                0,
                                0};
        f.write(reinterpret_cast<const char*>(udp), 8);
        f.write(reinterpret_cast<const char*>(p.data()), static_cast<std::streamsize>(p.size()));
    }
}

// A directory per process, so test processes running side by side do not share files. The
// destructor removes it even when a failed ASSERT leaves the test early.
struct Scratch
{
    fs::path dir = fs::temp_directory_path() / ("audiolib-e2e-" + std::to_string(::getpid()));
    Scratch() { fs::create_directories(dir); }
    ~Scratch() { fs::remove_all(dir); }
    std::string operator/(const char* name) const { return (dir / name).string(); }
};

struct CallCase
{
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    // The value 96 also switches on the AMR parts of the test: the codec parameter, the extra
    // tshark options and the frame count.
    int payloadType;
    const char* codec;
    const char* fmtp;
    bool tunnel;
};

class AudioCall : public ::testing::TestWithParam<CallCase>
{
};

TEST_P(AudioCall, SpeechDigitsAndLinkReportsThroughALossyRelay)
{
    const CallCase c = GetParam();
    Scratch scratch;
    const std::string raw = scratch / "speech.wav", speechPath = scratch / "speech8k.wav",
                      heard = scratch / "heard.wav";
    ASSERT_EQ(voxtest::run({"espeak-ng", "-w", raw,
                            "Seven loud crates of bright yellow apples arrived at the harbour today"},
                           scratch / "espeak.log"),
              0);
    ASSERT_EQ(
        voxtest::run({"sox", raw, "-r", "8000", "-c", "1", "-b", "16", speechPath}, scratch / "sox.log"), 0);
    std::vector<int16_t> speech;
    ASSERT_TRUE(audiodev::readWav(speechPath, speech));
    setenv("MIREL_AUDIO_DEVICE", ("file:" + speechPath + "," + heard).c_str(), 1);
    {
        // The cases run in one process. Without clearing, a loss report left by an earlier call
        // would satisfy this call's wait.
        std::lock_guard<std::mutex> guard(g_lock);
        g_stats.clear();
    }

    LibraryCopy lib("libaudio.so", {}, c.tunnel);
    ASSERT_TRUE(lib.loaded);
    ASSERT_EQ(lib.init(), MMA_OK);
    if (c.tunnel) {
        ASSERT_EQ(lib.api.InitTunnel("tnlapi", 1), MMA_OK);
    }
    MMAPortRequest pa{"127.0.0.1", FreePortPair(), 100}, pb{"127.0.0.1", FreePortPair(), 100};
    ASSERT_EQ(lib.api.PreOpen(nullptr, &pa), MMA_OK);
    ASSERT_EQ(lib.api.PreOpen(nullptr, &pb), MMA_OK);
    // The order is forced by the ports: the relay needs those of both channels, and each channel's
    // parameters need the relay's, so it stands between PreOpen and Open.
    Relay relay(pa.port, pb.port);
    MMAOpenParams a{}, b{};
    mma_loopback_params(&a, c.payloadType, c.codec, c.fmtp, pa.port, relay.portForA());
    mma_loopback_params(&b, c.payloadType, c.codec, c.fmtp, pb.port, relay.portForB());
    // The same 100 appears in the tshark options and in the parsing loop below, and must change
    // together with them.
    a.telephoneEventPayloadType = b.telephoneEventPayloadType = 100;
    a.codecParameter = b.codecParameter = c.payloadType == 96 ? 7 : 0;
    a.callback = b.callback = onEvent;
    a.user = 1;
    b.user = 2;
    MMAHandle ha = nullptr, hb = nullptr;
    ASSERT_EQ(lib.api.Open(&ha, &a), MMA_OK);
    ASSERT_EQ(lib.api.Open(&hb, &b), MMA_OK);
    // Only A talks: B's speaker file then holds what B received of A.
    ASSERT_EQ(lib.api.Stop(hb, MMA_SEND), MMA_OK);
    // At 8000 samples a second, 8 samples are one millisecond: 32000 samples give 4000 ms. The
    // extra half second lets the end of the speech get through.
    const auto seconds = std::chrono::milliseconds(speech.size() / 8);
    std::this_thread::sleep_for(seconds + std::chrono::milliseconds(500));
    // The value 10 is the star key. The pause separates the events, and digit stays alive during
    // it because it belongs to the loop body.
    for (uint8_t digit : {1, 5, 9, 10}) {
        const void* ref = &digit;
        ASSERT_EQ(lib.api.TriggerDTMF(ha, &ref, 1), MMA_OK);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    // Link reports need RTCP turns: wait for one that has seen the loss.
    EXPECT_TRUE(WaitFor(
        [&] {
            std::lock_guard<std::mutex> guard(g_lock);
            // Any report so far may match, not just the newest. The range of 8 to 12 leaves room
            // around the relay's 10 %, as a report need not cover a whole number of tens.
            for (const MMALinkStats& s : g_stats)
                if (s.lossPercent >= 8 && s.lossPercent <= 12)
                    return true;
            return false;
        },
        30000))
        << "link stats: " << g_stats.size();
    // Both channels are closed and the library is shut down before the speaker file is read, so
    // nothing is still writing to it. The flag records that Exit has already been called.
    EXPECT_EQ(lib.api.Close(ha), MMA_OK);
    EXPECT_EQ(lib.api.Close(hb), MMA_OK);
    lib.api.Exit();
    lib.initialised = false;

    std::vector<int16_t> received;
    ASSERT_TRUE(audiodev::readWav(heard, received));
    const double correlation = voxtest::bestCorrelation(speech, received, 8000);
    // Speech that arrived correlates well above noise (under 0.1); the relay's loss and a loaded
    // machine's late blocks (a sanitizer build's most of all) keep it well below 1. A sanitizer
    // build on a busy machine drops more late blocks still, so its bound sits nearer the noise.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    const double bound = 0.2;
#else
    const double bound = 0.3;
#endif
    EXPECT_GT(correlation, bound) << c.name;

    const auto packets = relay.fromA();
    // Stops here if hardly anything was sent, as the tshark checks would then say little.
    ASSERT_GT(packets.size(), 50u);
    const std::string pcap = scratch / "a.pcap", fields = scratch / "fields.txt";
    // Port 40000 exists only in the capture. It has to match the decode rule in the arguments,
    // whatever ports the call really used.
    writePcap(pcap, packets, 40000);
    std::vector<std::string> args = {
        "tshark", "-r", pcap,         "-d", "udp.port==40000,rtp", "-d", "rtp.pt==100,rtpevent", "-T",
        "fields", "-e", "rtp.p_type", "-e", "rtpevent.event_id"};
    if (c.payloadType == 96) {
        // Options go in right after the program name, while the AMR field is appended at the end
        // so that the first two columns keep their places.
        args.insert(args.begin() + 1,
                    {"-o", "amr.encoding.version:RFC 3267 BW-efficient", "-d", "rtp.pt==96,amr"});
        args.insert(args.end(), {"-e", "amr.nb.toc.ft"});
    }
    ASSERT_EQ(voxtest::run(args, fields), 0) << voxtest::readText(fields);
    std::istringstream lines(voxtest::readText(fields));
    std::string line, digits;
    int lastId = -1, amrFrames = 0;
    while (std::getline(lines, line)) {
        std::istringstream cols(line);
        int type = -1;
        cols >> type;
        if (type == 100) {
            int id = -1;
            cols >> id;
            // One key press spans several packets with the same id, so only a change of id adds a
            // digit; this works because neighbouring digits in the test differ. The upper bound
            // keeps the index inside the 12 characters, and a line without an id stays at -1 and
            // is skipped.
            if (id != lastId && id >= 0 && id < 12)
                digits += "0123456789*#"[id];
            lastId = id;
        } else if (type == 96) {
            int ft = -1;
            // Frame type 7 is the mode that the channels were opened with. Read with the wrong
            // payload layout, the type bits would not come out as 7 steadily.
            if (cols >> ft && ft == 7)
                ++amrFrames;
        }
    }
    EXPECT_EQ(digits, "159*") << voxtest::readText(fields).substr(0, 2000);
    if (c.payloadType == 96) {
        EXPECT_GT(amrFrames, 50) << voxtest::readText(fields).substr(0, 2000);
    }
}

// The first and last case differ only in the tunnel, so a failure of the last alone points to that
// path.
INSTANTIATE_TEST_SUITE_P(Calls, AudioCall,
                         ::testing::Values(CallCase{"Pcmu", 0, "PCMU", nullptr, false},
                                           CallCase{"AmrBandwidthEfficient", 96, "AMR", "mode-set=7", false},
                                           CallCase{"PcmuThroughTheTunnel", 0, "PCMU", nullptr, true}),
                         [](const ::testing::TestParamInfo<CallCase>& info) { return info.param.name; });

}  // namespace
