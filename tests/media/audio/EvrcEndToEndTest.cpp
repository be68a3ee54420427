// Two channels of the real voice engine, each with an EVRC plug-in, carry 10 s of espeak-ng speech
// over loopback UDP as RFC 3558 packets of two and of three frames: the sender's packets leave
// through its send hook (which keeps them) to the receiver's own socket. The receiver's decoder
// output stays within the spectral distance bound of the input, and the frames taken from the
// packets, in a QCP file, decode with ffmpeg's EVRC decoder within the same bound.
#include "media/audio/EvrcCodecPlugin.h"
#include "platform/evrc/EvrcFrame.h"
#include "platform/voxcore/EngineControl.h"
#include "platform/voxcore/voxcore.h"
#include "tests/platform/evrc/SpeechMeasure.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// A working folder named by process id, so test processes running side by side do not share files.
// The destructor deletes everything in it, so tool logs have to be read into the failure message
// while the object lives. Two objects alive in one process would share the folder, and the first
// to go would empty it for the other.
struct Scratch
{
    fs::path dir = fs::temp_directory_path() / ("evrc-e2e-" + std::to_string(::getpid()));
    Scratch() { fs::create_directories(dir); }
    ~Scratch() { fs::remove_all(dir); }
    std::string operator/(const char* name) const { return (dir / name).string(); }
};

// The sender's side of the loopback: every RTP packet is kept and sent from a UDP socket of ours
// to the receiver's port (RTCP to the port above it).
struct Relay
{
    int socket = -1;
    sockaddr_in to{};
    std::vector<std::vector<uint8_t>> rtp;
};

// Send hook of the sending channel, with the Relay as its user pointer. It returns the full length
// whatever sendto gives, so the engine takes each packet as sent.
int32_t relay(void* user, int32_t kind, const uint8_t* data, int32_t length)
{
    auto* r = static_cast<Relay*>(user);
    // A copy, so that adding one to the port for RTCP does not shift the address used for later
    // RTP packets.
    sockaddr_in to = r->to;
    if (kind == TS_PACKET_RTP)
        r->rtp.emplace_back(data, data + length);
    else
        to.sin_port = htons(static_cast<uint16_t>(ntohs(to.sin_port) + 1));
    ::sendto(r->socket, data, static_cast<size_t>(length), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    return length;
}

// Read position in the speech, kept between hook calls. The samples are borrowed and must outlive
// the hook.
struct Source
{
    const std::vector<int16_t>* samples;
    size_t at = 0;
};

void fill(TS_AudioHookData* d)
{
    auto* s = static_cast<Source*>(d->user);
    // The position runs on past the end and gives silence from there, so the engine can be stepped
    // for longer than the speech lasts.
    for (int i = 0; i < d->count; ++i, ++s->at)
        d->samples[i] = s->at < s->samples->size() ? (*s->samples)[s->at] : 0;
}

void collect(TS_AudioHookData* d)
{
    auto* out = static_cast<std::vector<int16_t>*>(d->user);
    out->insert(out->end(), d->samples, d->samples + d->count);
}

// A QCP file of full-rate EVRC packets: each frame a rate byte 4 and its 22 bytes in transmission
// order.
void writeQcp(const std::string& path, const std::vector<std::vector<uint8_t>>& frames)
{
    // Writes the low byte first whatever the host's order: 9600 is 0x2580 and becomes 80 25.
    auto u16 = [](std::string& s, uint16_t v) { s.append({char(v & 0xff), char(v >> 8)}); };
    auto u32 = [&](std::string& s, uint32_t v) {
        u16(s, static_cast<uint16_t>(v & 0xffff));
        u16(s, static_cast<uint16_t>(v >> 16));
    };
    // The EVRC codec id of the format, as its fields are stored (the first three little-endian).
    static const uint8_t kEvrcId[16] = {0x8d, 0xd4, 0x89, 0xe6, 0x76, 0x90, 0xb5, 0x46,
                                        0x91, 0xef, 0x73, 0x6a, 0x51, 0x00, 0xce, 0xb4};
    std::string fmt;
    fmt.append({1, 0});
    fmt.append(reinterpret_cast<const char*>(kEvrcId), 16);
    u16(fmt, 1);
    std::string name = "EVRC";
    name.resize(80, '\0');
    fmt += name;
    // Average bit rate, largest packet, samples in a packet, sample rate and bits in a sample. The
    // 23 is the rate byte plus 22 frame bytes.
    for (uint16_t v : {9600, 23, 160, 8000, 16})
        u16(fmt, v);
    // One entry in the rate table: 22 bytes for rate 4. The zeros after it fill the other seven
    // two-byte entries (14) and the 20 reserved bytes, which brings the chunk to 150 bytes.
    u32(fmt, 1);
    fmt.append({22, 4});
    fmt.append(14 + 20, '\0');
    std::string data;
    for (const auto& f : frames) {
        // The rate is fixed, so each frame passed in must be a full-rate one of 22 bytes.
        data.push_back(4);
        uint8_t network[evrc::kFrameBytes];
        evrc::toNetworkOrder(f.data(), network);
        data.append(reinterpret_cast<const char*>(network), evrc::kFrameBytes);
    }
    std::string body = "QLCM";
    body += "fmt ";
    u32(body, static_cast<uint32_t>(fmt.size()));
    body += fmt;
    body += "vrat";
    // The chunk holds two 4-byte values, a flag and the number of packets.
    u32(body, 8);
    u32(body, 1);
    u32(body, static_cast<uint32_t>(frames.size()));
    body += "data";
    u32(body, static_cast<uint32_t>(data.size()));
    body += data;
    std::string file = "RIFF";
    // The RIFF size counts from "QLCM" on, so the body has to be complete before the size can be
    // written.
    u32(file, static_cast<uint32_t>(body.size()));
    file += body;
    // The temporary stream closes at the end of this statement, so the file is complete before
    // ffmpeg opens it.
    std::ofstream(path, std::ios::binary) << file;
}

// Reads samples in the host's byte order, which matches ffmpeg's s16le output on a little-endian
// machine. A file that cannot be opened gives an empty vector, and an odd last byte is dropped.
std::vector<int16_t> readRaw(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<int16_t> out;
    int16_t s;
    while (in.read(reinterpret_cast<char*>(&s), sizeof s))
        out.push_back(s);
    return out;
}

class EvrcEndToEnd : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        // The device and the clock are chosen before TS_Init starts the engine. With the manual
        // clock the test moves time itself through voxcore::step, so ten seconds of speech need
        // not take ten seconds.
        setenv("MIREL_AUDIO_DEVICE", "null", 1);
        voxcore::setManualClock(true);
        ASSERT_EQ(TS_Init(), TS_OK);
    }
    void TearDown() override
    {
        // The engine goes down before the socket closes, because the send hook writes to that
        // socket.
        TS_Exit(1);
        if (relay_.socket >= 0)
            ::close(relay_.socket);
    }
    // A member and not a local of the test, since the sending channel holds its address and
    // TearDown runs after the test's locals are gone.
    Relay relay_;
};

TEST_P(EvrcEndToEnd, SpeechCrossesTwoEngineChannels)
{
    const int framesPerPacket = GetParam();
    Scratch scratch;
    std::vector<int16_t> speech = evrctest::makeSpeech(
        scratch.dir.string(),
        "The quick brown fox jumps over the lazy dog. Seven loud crates of bright yellow apples arrived "
        "at the harbour today, and the children carried them up the hill to the old market square.");
    ASSERT_GT(speech.size(), 40000u) << "espeak-ng or sox failed in " << scratch.dir;
    while (speech.size() < 80000)  // 10 s
        speech.insert(
            speech.end(), speech.begin(),
            speech.begin() + static_cast<long>(std::min<size_t>(speech.size(), 80000 - speech.size())));

    // Our socket, and the receiver's ports.
    relay_.socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in ours{};
    ours.sin_family = AF_INET;
    ours.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port was left at 0, so the system picks a free one. getsockname reads it back because
    // the receiver needs it as its remote port.
    ASSERT_EQ(::bind(relay_.socket, reinterpret_cast<sockaddr*>(&ours), sizeof ours), 0);
    socklen_t size = sizeof ours;
    ::getsockname(relay_.socket, reinterpret_cast<sockaddr*>(&ours), &size);
    // A pair is needed because the relay sends RTCP to the port above the RTP one.
    const uint16_t receiverPort = voxtest::freeUdpPair();
    ASSERT_NE(receiverPort, 0);
    relay_.to.sin_family = AF_INET;
    relay_.to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    relay_.to.sin_port = htons(receiverPort);

    int32_t a = 0, b = 0;
    ASSERT_EQ(TSVoice_CreateChannel(&a), TS_OK);
    ASSERT_EQ(TSVoice_CreateChannel(&b), TS_OK);
    // Each channel has a plug-in of its own, so encoder and decoder state is not shared. Both
    // objects must live until they are unregistered below.
    audio::EvrcCodecPlugin sender, receiver;
    ASSERT_EQ(TSVoice_RegisterCodec(a, audio::EvrcCodecPlugin::table(), sender.object()), TS_OK);
    ASSERT_EQ(TSVoice_RegisterCodec(b, audio::EvrcCodecPlugin::table(), receiver.object()), TS_OK);
    TS_CodecFormat f{};
    f.mask = 0x21F;
    f.name = "EVRC";
    f.payload_type = audio::kEvrcPayloadType;
    f.sample_width = 2;
    // 320 samples (40 ms) for two frames, 480 (60 ms) for three.
    f.samples = 160 * framesPerPacket;
    f.option_mask = 31;
    ASSERT_EQ(TSVoice_SetEncoderParams(a, &f), TS_OK);
    ASSERT_EQ(TSVoice_SetEncoderParams(b, &f), TS_OK);

    TS_VoiceStartParams start{};
    start.transport = TS_TRANSPORT_EXTERNAL;
    start.send_hook = relay;
    start.user = &relay_;
    ASSERT_EQ(TSVoice_StartChannel(a, &start), TS_OK);
    TS_VoiceStartParams own{};
    own.transport = TS_TRANSPORT_ENGINE;
    std::strcpy(own.local_address, "127.0.0.1");
    own.local_port = receiverPort;
    std::strcpy(own.remote_address, "127.0.0.1");
    // The socket address holds the port in network order, while the start parameters take it in
    // host order.
    own.remote_port = ntohs(ours.sin_port);
    ASSERT_EQ(TSVoice_StartChannel(b, &own), TS_OK);

    Source source{&speech};
    std::vector<int16_t> received;
    // Registered before the first step, so the encoder's input begins with the first speech sample
    // and the collected output misses nothing.
    ASSERT_EQ(TSVoice_AudioDataHook_Register(a, ts_adhp_encoder_input, fill, &source, 2), TS_OK);
    ASSERT_EQ(TSVoice_AudioDataHook_Register(b, ts_adhp_decoder_output, collect, &received, 2), TS_OK);
    // 540 steps of 20 ms. The 0.8 s beyond the speech lets delayed sound reach the receiver's
    // output.
    ASSERT_TRUE(voxcore::step(540));  // 10.8 s
    TSVoice_StopChannel(a);
    TSVoice_StopChannel(b);
    TSVoice_UnregisterCodec(a, audio::EvrcCodecPlugin::table(), sender.object());
    TSVoice_UnregisterCodec(b, audio::EvrcCodecPlugin::table(), receiver.object());

    // The packets: RTP payload type 102, then the multi-frame header and full-rate frames.
    ASSERT_GT(relay_.rtp.size(), static_cast<size_t>(450 / framesPerPacket));
    std::vector<std::vector<uint8_t>> frames;
    for (const std::vector<uint8_t>& p : relay_.rtp) {
        ASSERT_GE(p.size(), 12u);
        EXPECT_EQ(p[1] & 0x7f, audio::kEvrcPayloadType);
        // The fixed RTP header is 12 bytes, and the low four bits of the first byte count the
        // 4-byte source ids after it. A first byte of 0x80 gives 12.
        const size_t header = 12 + 4 * (p[0] & 0x0f);
        audio::EvrcPacketFrames parsed;
        ASSERT_TRUE(audio::parseEvrcPacket(p.data() + header, p.size() - header, parsed));
        ASSERT_EQ(parsed.count, framesPerPacket);
        for (int i = 0; i < parsed.count; ++i) {
            EXPECT_EQ(parsed.rateCode[i], audio::kEvrcFullRate);
            frames.emplace_back(parsed.frame[i], parsed.frame[i] + parsed.length[i]);
        }
    }

    // What the receiver's decoder gave, aligned with the input.
    const std::vector<int16_t> input(speech.begin(), speech.begin() + 80000);
    double correlation = 0;
    // Network buffering and the codec delay the output, so it is lined up with the input before
    // the spectra are compared.
    const int shift = evrctest::bestShift(input, received, 4000, &correlation);
    // The shift is capped at the size, so an output shorter than the shift gives an empty vector
    // and not an iterator past the end.
    std::vector<int16_t> aligned(received.begin() + std::min<long>(shift, static_cast<long>(received.size())),
                                 received.end());
    const double distance = evrctest::spectralDistance(input, aligned);
    std::printf("%d frames a packet: receiver correlation %.2f at shift %d, distance %.2f dB\n",
                framesPerPacket, correlation, shift, distance);
    // A low bound, because a speech coder of this kind keeps the sound but not the exact waveform.
    // The spectral distance is the real measure of quality.
    EXPECT_GT(correlation, 0.3);
    EXPECT_LT(distance, evrctest::kSpeechDistanceBound);

    // The captured frames through ffmpeg's EVRC decoder (post-filter off, as ours).
    writeQcp(scratch / "call.qcp", frames);
    ASSERT_EQ(
        voxtest::run({"ffmpeg", "-nostdin", "-y", "-loglevel", "error", "-postfilter", "0", "-i",
                      scratch / "call.qcp", "-f", "s16le", "-ac", "1", "-ar", "8000", scratch / "call.raw"},
                     scratch / "ffmpeg.log"),
        0)
        << voxtest::readText(scratch / "ffmpeg.log");
    const std::vector<int16_t> decoded = readRaw(scratch / "call.raw");
    // Each frame decodes to 160 samples. The check also stops the test before the shift is applied
    // to an empty or cut-off result.
    ASSERT_GE(decoded.size(), frames.size() * 160);
    double c2 = 0;
    const int shift2 = evrctest::bestShift(input, decoded, 4000, &c2);
    std::vector<int16_t> aligned2(decoded.begin() + shift2, decoded.end());
    const double distance2 = evrctest::spectralDistance(input, aligned2);
    std::printf("ffmpeg: correlation %.2f at shift %d, distance %.2f dB\n", c2, shift2, distance2);
    EXPECT_GT(c2, 0.3);
    EXPECT_LT(distance2, evrctest::kSpeechDistanceBound);
}

INSTANTIATE_TEST_SUITE_P(FramesPerPacket, EvrcEndToEnd, ::testing::Values(2, 3));

}  // namespace
