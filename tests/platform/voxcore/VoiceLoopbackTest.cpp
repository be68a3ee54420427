// The engine end to end on loopback, against the programs of the distribution: speech made by
// espeak-ng and resampled by sox, ffmpeg as RTP receiver and sender, tshark as dissector.
#include "platform/audiodev/WavFile.h"
#include "platform/voxcore/EngineControl.h"
#include "platform/voxcore/voxcore.h"
#include "tests/platform/voxcore/PeerPrograms.h"
#include "tests/platform/voxcore/VoxTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

using voxtest::freeUdpPair;
using voxtest::Program;
using voxtest::readText;
using voxtest::run;
using voxtest::waitForUdp;

// Share of the signal's power at `hz`.
double toneShare(const std::vector<int16_t>& x, double hz)
{
    // Multiplying by both a cosine and a sine makes the result independent of the tone's phase.
    // For a tone of amplitude A filling n samples with whole periods, c * c + s * s is (A * n / 2)
    // squared and total is A * A * n / 2, so the result comes to 1.
    double c = 0, s = 0, total = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double w = 2 * M_PI * hz * static_cast<double>(i) / 8000.0;
        c += x[i] * std::cos(w);
        s += x[i] * std::sin(w);
        total += static_cast<double>(x[i]) * x[i];
    }
    // Empty or all-zero input has no power to divide by and gives 0.
    return total > 0 ? 2 * (c * c + s * s) / (static_cast<double>(x.size()) * total) : 0;
}

// The process id in the name keeps test processes running side by side apart. Tests within one
// process reuse the path, each creating the folder and removing it again.
struct Scratch
{
    fs::path dir = fs::temp_directory_path() / ("voxcore-e2e-" + std::to_string(::getpid()));
    Scratch() { fs::create_directories(dir); }
    ~Scratch() { fs::remove_all(dir); }
    std::string operator/(const char* name) const { return (dir / name).string(); }
};

// Speech at 8 kHz: espeak-ng, then sox to 8 kHz mono 16-bit.
std::vector<int16_t> makeSpeech(const Scratch& scratch, std::string& path)
{
    const std::string raw = scratch / "speech.wav";
    // Set before either program runs. Failure is reported as an empty vector, which the callers
    // catch with their size check.
    path = scratch / "speech8k.wav";
    if (run({"espeak-ng", "-w", raw,
             "Seven loud crates of bright yellow apples arrived at the harbour today"},
            scratch / "espeak.log") != 0)
        return {};
    if (run({"sox", raw, "-r", "8000", "-c", "1", "-b", "16", path}, scratch / "sox.log") != 0)
        return {};
    std::vector<int16_t> samples;
    audiodev::readWav(path, samples);
    return samples;
}

// The engine's own transport between two loopback ports.
TS_VoiceStartParams engineTransport(uint16_t ours, uint16_t theirs)
{
    // Value initialisation leaves the fields not set here, such as the send hook, zero.
    TS_VoiceStartParams p{};
    p.transport = TS_TRANSPORT_ENGINE;
    std::snprintf(p.local_address, sizeof p.local_address, "127.0.0.1");
    std::snprintf(p.remote_address, sizeof p.remote_address, "127.0.0.1");
    p.local_port = ours;
    p.remote_port = theirs;
    return p;
}

class Loopback : public ::testing::Test
{
protected:
    void start(const std::string& device, bool manual)
    {
        // Device and clock mode are chosen before TS_Init. With the manual clock the test moves
        // the engine on through voxcore::step; otherwise it runs by itself at normal speed.
        setenv("MIREL_AUDIO_DEVICE", device.c_str(), 1);
        voxcore::setManualClock(manual);
        voxcore::setClockSpeed(1.0);
        ASSERT_EQ(TS_Init(), TS_OK);
        // Reached only when TS_Init succeeded, because a failed ASSERT returns from this function.
        // TearDown then leaves out TS_Exit.
        started_ = true;
    }
    void TearDown() override
    {
        if (started_)
            TS_Exit(1);
    }
    // A member, so it is destroyed after TearDown: the engine is shut down before the WAV file it
    // reads as a microphone is deleted.
    Scratch scratch;
    bool started_ = false;
};

// The user pointer of both send hooks. Each hook finds the opposite channel here, so both ids must
// be filled in before startPair.
struct Pair
{
    int32_t a = 0, b = 0;
    std::vector<std::vector<uint8_t>> sentByA;
};
int32_t aToB(void* user, int32_t kind, const uint8_t* data, int32_t length)
{
    auto* p = static_cast<Pair*>(user);
    // RTP is copied for writePcap to use after the run; other kinds are passed on without being
    // recorded.
    if (kind == TS_PACKET_RTP)
        p->sentByA.emplace_back(data, data + length);
    return TSVoice_PushMediaPacket(p->b, kind, data, length);
}
int32_t bToA(void* user, int32_t kind, const uint8_t* data, int32_t length)
{
    return TSVoice_PushMediaPacket(static_cast<Pair*>(user)->a, kind, data, length);
}

// One codec and the least waveform match it must reach. AMR is lossy and follows the waveform less
// closely than G.711, hence 0.6 against 0.95.
struct SpeechCase
{
    const char* name;
    int pt;
    int parameter;
    double minCorrelation;
};
// Loopback already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class SpeechOverExternalTransport : public Loopback, public ::testing::WithParamInterface<SpeechCase>
{
};

// The microphone (a WAV of speech) goes out of channel A and comes out of channel B's decoder.
TEST_P(SpeechOverExternalTransport, SpeechArrivesIntact)
{
    const SpeechCase c = GetParam();
    std::string path;
    const auto speech = makeSpeech(scratch, path);
    // More than one second of speech, so that an empty or cut recording fails here with the
    // programs' logs and not later as a poor correlation.
    ASSERT_GT(speech.size(), 8000u) << readText(scratch / "espeak.log") << readText(scratch / "sox.log");
    start("file:" + path + ",", true);
    Pair pair;
    ASSERT_EQ(TSVoice_CreateChannel(&pair.a), TS_OK);
    ASSERT_EQ(TSVoice_CreateChannel(&pair.b), TS_OK);
    // 160 samples at 8 kHz are one 20 ms frame.
    const TS_CodecFormat f = voxtest::encoderFormat(c.name, c.pt, 160, c.parameter);
    ASSERT_EQ(TSVoice_SetEncoderParams(pair.a, &f), TS_OK);
    ASSERT_EQ(TSVoice_SetEncoderParams(pair.b, &f), TS_OK);
    std::vector<int16_t> received;
    // Registered before the channels start, so that the first decoded samples are collected too.
    ASSERT_EQ(
        TSVoice_AudioDataHook_Register(pair.b, ts_adhp_decoder_output, voxtest::collectSamples, &received, 2),
        TS_OK);
    voxtest::startPair(pair.a, pair.b, &pair, aToB, bToA);
    // One step for each 160-sample frame, and 20 more for sound still on its way. 24000 samples,
    // or 3 s, would take 150 + 20 = 170 steps.
    ASSERT_TRUE(voxcore::step(static_cast<int>(speech.size() / 160) + 20));
    // The received sound may lag by up to 1600 samples, or 200 ms, since bestCorrelation tries
    // each shift in that range.
    EXPECT_GT(voxtest::bestCorrelation(speech, received, 1600), c.minCorrelation) << c.name;
}

// Payload type 0 is the fixed number of PCMU; 97 lies in the range RTP leaves for dynamic
// assignment.
INSTANTIATE_TEST_SUITE_P(Codecs, SpeechOverExternalTransport,
                         ::testing::Values(SpeechCase{"G.711 uLaw", 0, 0, 0.95},
                                           SpeechCase{"GSM AMR NB", 97, 7, 0.6}));

// ffmpeg, given an SDP, receives the engine's PCMU stream and writes a WAV like the input.
TEST_F(Loopback, FfmpegReceivesOurPcmu)
{
    std::string path;
    const auto speech = makeSpeech(scratch, path);
    ASSERT_GT(speech.size(), 8000u);
    const uint16_t ours = freeUdpPair(), theirs = freeUdpPair();
    // The two calls are independent, so the ports are checked to differ as well as to be non-zero.
    ASSERT_TRUE(ours && theirs && ours != theirs);
    const std::string sdp = scratch / "in.sdp";
    // The media line names the port ffmpeg listens on, and payload type 0 must agree with the
    // encoder format set below. The temporary stream closes at the end of the statement, so the
    // file is complete before ffmpeg starts.
    std::ofstream(sdp) << "v=0\no=- 0 0 IN IP4 127.0.0.1\ns=voice\nc=IN IP4 127.0.0.1\nt=0 0\nm=audio "
                       << theirs << " RTP/AVP 0\na=rtpmap:0 PCMU/8000\n";
    const std::string out = scratch / "received.wav";
    const double seconds = static_cast<double>(speech.size()) / 8000.0;
    // ffmpeg ends by itself 0.2 s short of the speech, so a few missing packets do not leave it
    // waiting: 3 s of speech give a 2.8 s recording. The whitelist is needed because the SDP file
    // leads ffmpeg on to the rtp and udp protocols.
    Program ffmpeg({"ffmpeg", "-nostdin", "-y", "-protocol_whitelist", "file,udp,rtp", "-i", sdp, "-t",
                    std::to_string(seconds - 0.2), "-ar", "8000", "-ac", "1", "-c:a", "pcm_s16le", out},
                   scratch / "ffmpeg.log");
    // UDP does not hold packets for a socket that is not there yet, so the engine starts only once
    // ffmpeg has its port.
    ASSERT_TRUE(waitForUdp(theirs, 10000)) << readText(scratch / "ffmpeg.log");
    start("file:" + path + ",", true);
    int32_t ch = 0;
    ASSERT_EQ(TSVoice_CreateChannel(&ch), TS_OK);
    const TS_CodecFormat f = voxtest::encoderFormat("G.711 uLaw", 0, 160, 0);
    ASSERT_EQ(TSVoice_SetEncoderParams(ch, &f), TS_OK);
    const TS_VoiceStartParams p = engineTransport(ours, theirs);
    ASSERT_EQ(TSVoice_StartChannel(ch, &p), TS_OK);
    // Paced a little faster than real time, so that ffmpeg's socket keeps up.
    for (size_t turn = 0; turn < speech.size() / 160 + 25; ++turn) {
        ASSERT_TRUE(voxcore::step(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // ffmpeg completes the WAV file as it exits, so the file is read only after that.
    ASSERT_EQ(ffmpeg.wait(20000), 0) << readText(scratch / "ffmpeg.log");
    std::vector<int16_t> got;
    ASSERT_TRUE(audiodev::readWav(out, got));
    // bestCorrelation shifts only its second argument. This call allows the recording to start
    // late; the one below allows it to miss the start of the speech. Passing both means the two
    // begin at nearly the same point.
    EXPECT_GT(voxtest::bestCorrelation(speech, got, 1600), 0.9);
    std::vector<int16_t> front(speech.begin(), speech.begin() + 8000);
    EXPECT_GT(voxtest::bestCorrelation(got, front, 1600), 0.9);
}

// ffmpeg sends a 700 Hz tone as PCMA over RTP; the engine's decoder output carries it.
TEST_F(Loopback, OurEngineDecodesFfmpegsPcma)
{
    const uint16_t ours = freeUdpPair(), theirs = freeUdpPair();
    ASSERT_TRUE(ours && theirs && ours != theirs);
    // ffmpeg sends in real time, so the engine runs on its own clock here and is not stepped.
    start("null", false);
    int32_t ch = 0;
    ASSERT_EQ(TSVoice_CreateChannel(&ch), TS_OK);
    const TS_CodecFormat f = voxtest::encoderFormat("G.711 ALaw", 8, 160, 0);
    ASSERT_EQ(TSVoice_SetEncoderParams(ch, &f), TS_OK);
    std::vector<int16_t> received;
    ASSERT_EQ(
        TSVoice_AudioDataHook_Register(ch, ts_adhp_decoder_output, voxtest::collectSamples, &received, 2),
        TS_OK);
    const TS_VoiceStartParams p = engineTransport(ours, theirs);
    ASSERT_EQ(TSVoice_StartChannel(ch, &p), TS_OK);
    // The option -re paces the sending, and localport makes the packets come from the port the
    // channel knows as its peer. A pkt_size of 172 is the 12-byte RTP header and 160 A-law bytes,
    // or 20 ms.
    const int status =
        run({"ffmpeg", "-nostdin", "-re", "-f", "lavfi", "-i",
             "sine=frequency=700:duration=2:sample_rate=8000", "-ac", "1", "-c:a", "pcm_alaw", "-f", "rtp",
             "rtp://127.0.0.1:" + std::to_string(ours) + "?localport=" + std::to_string(theirs) +
                 "&pkt_size=172"},
            scratch / "ffmpeg.log", 20000);
    ASSERT_EQ(status, 0) << readText(scratch / "ffmpeg.log");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the jitter buffer's last packets
    // Nothing steps this engine, so the channel is stopped before the collected samples are
    // examined.
    ASSERT_EQ(TSVoice_StopChannel(ch), TS_OK);
    ASSERT_GE(received.size(), 8000u);
    // Each decoded 20 ms frame of sound is the tone (700 Hz fills a frame with whole periods). Frames
    // are judged one by one, so that a gap where a loaded machine made the buffer run dry, or the
    // phase jump after it, does not count against the decoding; silent frames are left out.
    std::vector<double> shares;
    // A last piece shorter than 160 samples is left out. In a full frame 700 Hz makes 700 * 0.02 =
    // 14 periods.
    for (size_t at = 0; at + 160 <= received.size(); at += 160) {
        std::vector<int16_t> frame(received.begin() + long(at), received.begin() + long(at + 160));
        if (std::all_of(frame.begin(), frame.end(), [](int16_t v) { return std::abs(v) < 100; }))
            continue;
        shares.push_back(toneShare(frame, 700));
    }
    // Also keeps the indexes below within the vector.
    ASSERT_GE(shares.size(), 50u);
    std::sort(shares.begin(), shares.end());
    EXPECT_GT(shares[shares.size() / 2], 0.95);  // the median frame
    // The shares are sorted upwards: with 100 of them, shares[20] above 0.8 means that at least 80
    // frames are above it.
    EXPECT_GT(shares[shares.size() / 5], 0.8);   // and four in five
    voxcore::ChannelCounters counters;
    ASSERT_TRUE(voxcore::channelCounters(ch, counters));
    // Two seconds at 20 ms a packet are about 100 packets, so about ten may be missing.
    EXPECT_GE(counters.rtpReceived, 90u);
}

// On its own transport a channel hears only the peer it was started with: the same datagram from
// another address is dropped and counted.
TEST_F(Loopback, OwnTransportHearsOnlyTheRemotePeer)
{
    const uint16_t ours = freeUdpPair(), theirs = freeUdpPair();
    ASSERT_TRUE(ours && theirs && ours != theirs);
    start("null", true);
    int32_t ch = 0;
    ASSERT_EQ(TSVoice_CreateChannel(&ch), TS_OK);
    const TS_VoiceStartParams p = engineTransport(ours, theirs);
    ASSERT_EQ(TSVoice_StartChannel(ch, &p), TS_OK);
    // A 12-byte header and 160 payload bytes, which the initialiser leaves zero.
    const uint8_t packet[12 + 160] = {0x80, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 7};
    auto sendFrom = [&](const char* address) {
        int s = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in from{};
        // The source port stays 0, so the system picks one. The accepted datagram therefore need
        // not come from the remote port given to the channel; the test tells the senders apart by
        // address.
        from.sin_family = AF_INET;
        ::inet_pton(AF_INET, address, &from.sin_addr);
        ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&from), sizeof from), 0) << address;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(ours);
        ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        ASSERT_EQ(::sendto(s, packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
                  static_cast<ssize_t>(sizeof packet));
        ::close(s);
    };
    sendFrom("127.0.0.2");
    sendFrom("127.0.0.1");
    // Both datagrams are sent before this step, so a single step has to deal with both.
    ASSERT_TRUE(voxcore::step(1));
    voxcore::ChannelCounters counters;
    ASSERT_TRUE(voxcore::channelCounters(ch, counters));
    EXPECT_EQ(counters.dropped, 1u);
    EXPECT_EQ(counters.rtpReceived, 1u);
}

// Writes the packets as UDP datagrams in a pcap file (raw IPv4 link type).
void writePcap(const std::string& path, const std::vector<std::vector<uint8_t>>& packets, uint16_t port)
{
    std::ofstream f(path, std::ios::binary);
    // Writes the low byte first whatever the host's byte order. Readers recognise the order from
    // the magic number, so every header field must go through this function.
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            f.put(static_cast<char>(v >> (8 * i)));
    };
    put(0xA1B2C3D4, 4);
    put(2, 2);
    put(4, 2);
    put(0, 4);
    put(0, 4);
    put(65535, 4);
    put(101, 4);  // LINKTYPE_RAW
    uint32_t usec = 0;
    for (const auto& p : packets) {
        // Each length includes its own header: a 16-byte packet gives a UDP length of 24 and an IP
        // length of 44.
        const uint16_t udpLength = static_cast<uint16_t>(8 + p.size());
        const uint16_t ipLength = static_cast<uint16_t>(20 + udpLength);
        put(1, 4);
        put(usec += 20000, 4);
        // Captured and original length are equal, as no packet is cut.
        put(ipLength, 4);
        put(ipLength, 4);
        const uint8_t ip[20] = {0x45,
                                0,
                                uint8_t(ipLength >> 8),
                                uint8_t(ipLength),
                                0,
                                0,
                                0x40,
                                0,
                                64,
                                17,
                                0,
                                0,
                                127,
                                0,
                                0,
                                1,
                                127,
                                0,
                                0,
                                1};
        f.write(reinterpret_cast<const char*>(ip), 20);
        // Unlike the pcap fields, network headers have the high byte first. Both ports are the
        // same, and the zero checksum means "not computed" for UDP over IPv4.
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

// The digits pushed come out as RFC 2833 events that tshark reads as the same digits.
TEST_F(Loopback, TsharkReadsOurDigits)
{
    start("null", true);
    Pair pair;
    ASSERT_EQ(TSVoice_CreateChannel(&pair.a), TS_OK);
    ASSERT_EQ(TSVoice_CreateChannel(&pair.b), TS_OK);
    voxtest::startPair(pair.a, pair.b, &pair, aToB, bToA);
    ASSERT_EQ(TSVoice_PushDTMFString(pair.a, "159*0#D", 120), TS_OK);
    // Ten steps for each of the seven digits.
    ASSERT_TRUE(voxcore::step(7 * 10));
    const std::string pcap = scratch / "digits.pcap";
    writePcap(pcap, pair.sentByA, 40000);
    const std::string fields = scratch / "fields.txt";
    // A bare capture does not say what its UDP payload is, so the -d options name it: port 40000,
    // as given to writePcap, is RTP, and payload type 101 is telephone events. Each event packet
    // becomes one line with its digit code and end flag.
    ASSERT_EQ(run({"tshark", "-r", pcap, "-d", "udp.port==40000,rtp", "-d", "rtp.pt==101,rtpevent", "-Y",
                   "rtpevent", "-T", "fields", "-e", "rtpevent.event_id", "-e", "rtpevent.end_of_event"},
                  fields),
              0)
        << readText(fields);
    // One digit per run of packets ending with end-of-event.
    std::istringstream lines(readText(fields));
    std::string line, digits;
    // Starts as true so that the first packet opens a digit. The lines "5 0", "5 0", "5 1", "5 1"
    // add a single 5: the second finds the digit still open, and packets with the end flag add
    // nothing. Only then can another 5 or a 9 be added.
    bool ended = true;
    // Indexed by event code: 10 is the star, 11 the hash and 15 the D.
    const char* names = "0123456789*#ABCD";
    while (std::getline(lines, line)) {
        if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0])))
            continue;  // tshark's notices
        std::istringstream cols(line);
        int id = -1, end = 0;
        cols >> id >> end;
        ASSERT_TRUE(id >= 0 && id < 16) << line;
        if (ended && !end)
            digits += names[id];
        ended = end != 0;
    }
    EXPECT_EQ(digits, "159*0#D") << readText(fields);
}

}  // namespace
