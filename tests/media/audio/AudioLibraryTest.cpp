// The audio library over the scripted fake engine, through its C test caller: settings and log,
// codec choice and capabilities, the channel's open sequence, the send hook and receive thread on
// loopback sockets, DTMF, port pairs, type of service, the tunnel, and the link reports.
#include "platform/voxcore/FakeEngine.h"
#include "tests/media/audio/AudioTestSupport.h"
#include "tests/media/video/VideoTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>

#include <netinet/ip.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using audiotest::LibraryCopy;
using mireltest::WaitFor;
using videotest::FreePortPair;
using videotest::UdpSocket;

namespace {

// Each test loads its own copy of this build and calls it through lib.api, while the voxfake
// functions play the engine's side and show what the library asked of it.
constexpr const char* kLibrary = "libaudio_fake.so";

// One callback, with its value copied out, so a test can read it after the callback has returned.
// Which of value, loss and stats is filled depends on number; the others stay zero.
struct Event
{
    MMAHandle channel;
    int32_t number;
    int32_t value;
    float loss;
    MMALinkStats stats;
};

// Guards g_events, which the library's threads fill through collect while the test thread reads
// it.
std::mutex g_eventLock;
std::vector<Event> g_events;

// The event number decides how the untyped value is read: a float for packet loss, a whole struct
// for link statistics, otherwise a 32-bit integer. Only the integer case accepts a null value and
// then records 0.
void collect(MMAHandle channel, int32_t number, int32_t, void* value)
{
    Event e{channel, number, 0, 0, {}};
    if (number == MMA_PACKET_LOSS)
        std::memcpy(&e.loss, value, sizeof e.loss);
    else if (number == MMA_LINK_STATS)
        std::memcpy(&e.stats, value, sizeof e.stats);
    else if (value)
        std::memcpy(&e.value, value, sizeof e.value);
    std::lock_guard<std::mutex> guard(g_eventLock);
    g_events.push_back(e);
}

// Returns a copy in order of arrival, so at(0) is the earliest event and back() the latest, and
// the library may add more while the test looks at it. Events of all channels are mixed.
std::vector<Event> events(int32_t number)
{
    std::lock_guard<std::mutex> guard(g_eventLock);
    std::vector<Event> out;
    for (const Event& e : g_events)
        if (e.number == number)
            out.push_back(e);
    return out;
}

class AudioLibraryTest : public ::testing::Test
{
protected:
    // The fake's state and g_events outlive a single test, so both are put back here.
    // DeviceCountWatcher relies on starting with exactly one device in each direction.
    void SetUp() override
    {
        voxfake::reset();
        voxfake::setInputDevices({"Fake microphone"});
        voxfake::setOutputDevices({"Fake speaker"});
        std::lock_guard<std::mutex> guard(g_eventLock);
        g_events.clear();
    }
};

// Gives -1 when the library refuses the handle or hands back no number. openCall takes that as a
// failed open.
int32_t engineChannel(const LibraryCopy& lib, MMAHandle h)
{
    const int32_t* id = nullptr;
    return lib.api.GetChannel(h, &id) == MMA_OK && id ? *id : -1;
}

// The engine's RTP packet: version 2, the payload type, sequence 1, then `payload` bytes.
std::vector<uint8_t> rtp(int payloadType, size_t payload, uint8_t fill = 0x55)
{
    // The whole packet is filled first and its 12 header bytes are then zeroed, so timestamp and
    // source stay 0 and two packets built from the same arguments compare equal.
    std::vector<uint8_t> p(12 + payload, fill);
    std::memset(p.data(), 0, 12);
    p[0] = 0x80;
    // The marker is the top bit of this byte, so a caller sets it by adding 0x80 to the type, as
    // in 101 | 0x80.
    p[1] = static_cast<uint8_t>(payloadType);
    p[3] = 1;
    return p;
}

// One channel under test and the peer's two sockets. It keeps a reference to the library, so it
// must be declared after the LibraryCopy and is then destroyed before it.
struct Call
{
    explicit Call(LibraryCopy& library) : lib(library) {}
    // Closed before the library goes, also when an assertion ended the test early.
    ~Call()
    {
        if (handle)
            lib.api.Close(handle);
    }
    int32_t close()
    {
        const int32_t r = lib.api.Close(handle);
        // Cleared whatever the result, so the destructor does not close the same handle a second
        // time.
        handle = nullptr;
        return r;
    }
    LibraryCopy& lib;
    UdpSocket peerRtp, peerRtcp;
    MMAOpenParams params{};
    MMAHandle handle = nullptr;
    // Stays set after close(), so a test can still ask the fake whether that engine channel has
    // stopped.
    int32_t id = -1;
};

// Every datagram that arrives until the socket stays quiet for its receive time-out.
std::vector<std::vector<uint8_t>> drain(const UdpSocket& socket)
{
    std::vector<std::vector<uint8_t>> all;
    for (auto p = socket.receive(); !p.empty(); p = socket.receive())
        all.push_back(p);
    return all;
}

// Opens a channel towards a peer socket pair on loopback.
bool openCall(LibraryCopy& lib, Call& call, int payloadType, const char* name, const char* fmtp = nullptr)
{
    if (call.peerRtp.fd < 0)
        return false;
    const uint16_t peer = FreePortPair();
    // The peer's port is only chosen here, so each socket is ended and built again in the same
    // place. The Call's own destructor later destroys the replacement. Ending one without
    // rebuilding it would destroy it twice.
    call.peerRtp.~UdpSocket();
    new (&call.peerRtp) UdpSocket(peer);
    call.peerRtcp.~UdpSocket();
    // RTCP uses the port after the media port, which is why ports are taken in pairs.
    new (&call.peerRtcp) UdpSocket(static_cast<uint16_t>(peer + 1));
    mma_loopback_params(&call.params, payloadType, name, fmtp, FreePortPair(), peer);
    call.params.callback = collect;
    if (lib.api.Open(&call.handle, &call.params) != MMA_OK)
        return false;
    call.id = engineChannel(lib, call.handle);
    // The engine channel may start after Open has returned. Without this wait a test could call
    // the send hook or read the encoder settings too early.
    return call.id > 0 && WaitFor([&] { return voxfake::channelStarted(call.id); });
}

TEST_F(AudioLibraryTest, SettingsAndLog)
{
    {
        LibraryCopy lib(kLibrary);
        ASSERT_TRUE(lib.loaded);
        ASSERT_EQ(lib.init(), MMA_OK);
        MMACodecCaps caps{};
        ASSERT_EQ(lib.api.GetCodecCaps(4, &caps), MMA_OK);
        EXPECT_EQ(caps.packetMs, 20);
        // The log file is there, but the switch is off.
        EXPECT_EQ(lib.logText(), "");
        EXPECT_EQ(voxfake::calls("TS_SetLogLevel").at(0).args.at(0), "0");
    }
    {
        // A packet time that is not a number falls back to the default of 20 ms, while the valid
        // 30 further down is taken over.
        LibraryCopy lib(kLibrary, "[REGISTER]\nLogSwitch=1\nPacketTime=abc\n3PartyLogSwitch=2\n");
        ASSERT_TRUE(lib.loaded);
        ASSERT_EQ(lib.init(), MMA_OK);
        MMACodecCaps caps{};
        ASSERT_EQ(lib.api.GetCodecCaps(0, &caps), MMA_OK);
        EXPECT_EQ(caps.packetMs, 20);
        EXPECT_EQ(lib.api.SetLog(7), MMA_OK);
        const auto levels = voxfake::calls("TS_SetLogLevel");
        // SetLog(7) is accepted rather than refused, yet the last level that reached the engine is
        // 3.
        EXPECT_EQ(levels.back().args.at(0), "3");
        EXPECT_NE(lib.logText().find("MMAInit()"), std::string::npos);
        EXPECT_EQ(lib.api.SetCharset(2), MMA_BAD_PARAM);
        // Starts at -1 so that the 0 read back proves GetCharset wrote it, and that the refused
        // SetCharset(2) changed nothing.
        int32_t mode = -1;
        EXPECT_EQ(lib.api.GetCharset(&mode), MMA_OK);
        EXPECT_EQ(mode, 0);
        EXPECT_EQ(lib.api.SendRtcpApp(1, 2), MMA_NOT_SUPPORTED);
    }
    LibraryCopy lib(kLibrary, "[REGISTER]\nPacketTime=30\n");
    ASSERT_EQ(lib.init(), MMA_OK);
    MMACodecCaps caps{};
    ASSERT_EQ(lib.api.GetCodecCaps(6, &caps), MMA_OK);
    EXPECT_EQ(caps.packetMs, 30);
    EXPECT_STREQ(caps.name, "EVRC");
    EXPECT_STREQ(caps.media, "audio");
    EXPECT_EQ(caps.rateModes, 4);
}

TEST_F(AudioLibraryTest, CodecCapabilityOrder)
{
    LibraryCopy lib(kLibrary);
    ASSERT_EQ(lib.init(), MMA_OK);
    int32_t count = 0;
    EXPECT_EQ(lib.api.GetNumCodecs(&count), MMA_OK);
    EXPECT_EQ(count, 7);
    MMACodecCaps caps[7] = {};
    // Valid indexes run from 0 to 6, so 7 is the first one refused.
    EXPECT_EQ(lib.api.GetCodecCaps(7, caps), MMA_BAD_PARAM);
    EXPECT_EQ(lib.api.GetAllCodecCaps(caps, 0), MMA_BAD_PARAM);
    // The count must be from 1 to 7. Eight has to be refused before anything is written, since the
    // array here holds only seven entries.
    EXPECT_EQ(lib.api.GetAllCodecCaps(caps, 8), MMA_BAD_PARAM);
    // The network type changes the order of the list: with 3 it begins with G726 and AMR, with 0
    // PCMU comes second.
    lib.api.SetNetworkType(3);
    ASSERT_EQ(lib.api.GetAllCodecCaps(caps, 2), MMA_OK);
    EXPECT_STREQ(caps[0].name, "G726");
    EXPECT_STREQ(caps[1].name, "AMR");
    lib.api.SetNetworkType(0);
    ASSERT_EQ(lib.api.GetAllCodecCaps(caps, 7), MMA_OK);
    EXPECT_STREQ(caps[1].name, "PCMU");
    EXPECT_STREQ(caps[6].engineName, "EVRC");
}

TEST_F(AudioLibraryTest, CodecChoiceAndEncoderSettings)
{
    LibraryCopy lib(kLibrary);
    ASSERT_EQ(lib.init(), MMA_OK);
    // The first row shows that the payload type wins over the name: 18 opens G.729 although the
    // name says PCMU. At 8 kHz its 30 ms are 240 samples. Packet times of 0 and 80 both end as 20
    // ms, which is 160 samples. Types 97 and 9 are refused.
    struct Case
    {
        int payloadType;
        const char* name;
        int packetTime;
        int32_t result;
        const char* engineName;
        int samples;
    } cases[] = {
        {18, "PCMU", 30, MMA_OK, "G.729", 240},     {0, nullptr, 0, MMA_OK, "G.711 uLaw", 160},
        {8, "", 80, MMA_OK, "G.711 ALaw", 160},     {97, "ilbc", 20, MMA_BAD_PARAM, nullptr, 0},
        {9, "G722", 20, MMA_BAD_PARAM, nullptr, 0}, {106, "G726", 20, MMA_OK, "SPIRIT IP-MR Ver2.5", 160},
        {102, "EVRC", 20, MMA_OK, "EVRC", 160},
    };
    for (const Case& c : cases) {
        MMAOpenParams p{};
        mma_loopback_params(&p, c.payloadType, c.name, nullptr, FreePortPair(), FreePortPair());
        p.packetTime = c.packetTime;
        MMAHandle h = nullptr;
        ASSERT_EQ(lib.api.Open(&h, &p), c.result) << c.payloadType;
        if (c.result != MMA_OK) {
            // A refused open must leave the handle null. The row's engine name is null as well, so
            // the loop goes on before using it.
            EXPECT_EQ(h, nullptr);
            continue;
        }
        const int32_t id = engineChannel(lib, h);
        std::string name;
        TS_CodecFormat f{};
        // The encoder settings are read only after the channel has started, as Open alone does not
        // promise that they are there.
        ASSERT_TRUE(WaitFor([&] { return voxfake::channelStarted(id); })) << c.payloadType;
        EXPECT_TRUE(voxfake::encoderParams(id, name, f));
        EXPECT_EQ(name, c.engineName);
        EXPECT_EQ(f.samples, c.samples);
        EXPECT_EQ(f.mask, 0x21Fu);
        EXPECT_EQ(f.payload_type, c.payloadType);
        // For the EVRC row the engine must also have been given plug-in information.
        if (c.payloadType == 102) {
            TS_CodecInfo info{};
            EXPECT_TRUE(voxfake::pluginInfo(id, info));
        }
        EXPECT_EQ(lib.api.Close(h), MMA_OK);
    }
    EXPECT_EQ(lib.api.Close(nullptr), MMA_BAD_HANDLE);
    EXPECT_EQ(lib.api.Open(nullptr, nullptr), MMA_BAD_PARAM);
}

TEST_F(AudioLibraryTest, SendHookAndReceiveThread)
{
    LibraryCopy lib(kLibrary);
    ASSERT_EQ(lib.init(), MMA_OK);
    Call call(lib);
    ASSERT_TRUE(openCall(lib, call, 0, "PCMU"));

    // Media and RTCP go to the peer's two ports.
    ASSERT_TRUE(voxfake::callSendHook(call.id, TS_PACKET_RTP, rtp(0, 160)));
    EXPECT_EQ(call.peerRtp.receive(), rtp(0, 160));
    ASSERT_TRUE(voxfake::callSendHook(call.id, TS_PACKET_RTCP, {0x81, 0xC9, 0, 1}));
    EXPECT_EQ(call.peerRtcp.receive(), (std::vector<uint8_t>{0x81, 0xC9, 0, 1}));

    // Telephone events leave with the call's event type and four bytes of padding, also while
    // sending is stopped; media does not.
    ASSERT_EQ(lib.api.Stop(call.handle, MMA_SEND), MMA_OK);
    std::vector<uint8_t> event = rtp(101 | 0x80, 4, 0x0A);
    std::vector<uint8_t> got;
    // Stopping may take effect a little after Stop returns, so a round in which the media packet
    // still got out is repeated. Draining the socket each time keeps one round's packets from
    // being counted in the next.
    ASSERT_TRUE(WaitFor([&] {
        voxfake::callSendHook(call.id, TS_PACKET_RTP, rtp(0, 160, 0x11));
        voxfake::callSendHook(call.id, TS_PACKET_RTP, event);
        const auto all = drain(call.peerRtp);
        if (all.size() != 1)
            return false;
        got = all[0];
        return true;
    }));
    ASSERT_EQ(got.size(), event.size() + 4);
    // 0x20 is RTP's padding bit. The padding is 0, 0, 0, 4: its last byte gives its length, itself
    // included. The engine's event type 101 has become 100, with the marker kept.
    EXPECT_EQ(got[0], 0x80 | 0x20);
    EXPECT_EQ(got[1], 0x80 | 100);
    EXPECT_EQ(got.back(), 4);
    EXPECT_EQ(got[got.size() - 2], 0);
    // One too long for the send buffer is dropped.
    voxfake::callSendHook(call.id, TS_PACKET_RTP, rtp(101, 760));
    // Sent after the long packet, so it would arrive second if that one had gone out. The first
    // datagram received has 12 + 8 + 4 = 24 bytes, which shows the long one was dropped.
    voxfake::callSendHook(call.id, TS_PACKET_RTP, rtp(101, 8));
    EXPECT_EQ(call.peerRtp.receive().size(), 12u + 8 + 4);

    // What the peer sends reaches the engine: its media and event types, not others.
    call.peerRtp.sendTo(call.params.localPort, rtp(0x80 | 0, 160));
    // Type 8 is not one of this call's types. It is sent before the type 100 packet on the same
    // socket, so it has already been handled once the three expected packets are there.
    call.peerRtp.sendTo(call.params.localPort, rtp(8, 160));
    call.peerRtp.sendTo(call.params.localPort, rtp(100, 4));
    call.peerRtcp.sendTo(static_cast<uint16_t>(call.params.localPort + 1), {0x80, 0xC8, 0, 6});
    ASSERT_TRUE(WaitFor([&] { return voxfake::pushedPackets(call.id).size() >= 3; }));
    const auto pushed = voxfake::pushedPackets(call.id);
    ASSERT_EQ(pushed.size(), 3u);
    int rtpCount = 0;
    for (const auto& p : pushed) {
        if (p.first == TS_PACKET_RTP) {
            ++rtpCount;
            EXPECT_EQ(p.second[1] & 0x80, 0);  // marker cleared
            EXPECT_NE(p.second[1], 8);
        }
    }
    EXPECT_EQ(rtpCount, 2);
    // Two RTP packets were accepted, but the event is reported once for the call.
    EXPECT_EQ(events(MMA_FIRST_PACKET).size(), 1u);

    // Receiving stopped: nothing more is read.
    ASSERT_EQ(lib.api.Stop(call.handle, MMA_RECEIVE), MMA_OK);
    // As with sending, the stop may take hold late, so this repeats until a packet sent 50 ms
    // earlier no longer raises the count.
    ASSERT_TRUE(WaitFor([&] {
        const size_t before = voxfake::pushedPackets(call.id).size();
        call.peerRtp.sendTo(call.params.localPort, rtp(0, 160));
        QThread::msleep(50);
        return voxfake::pushedPackets(call.id).size() == before;
    }));
    EXPECT_EQ(call.close(), MMA_OK);
    EXPECT_FALSE(voxfake::channelStarted(call.id));
}

TEST_F(AudioLibraryTest, AmrChannelConvertsBothWays)
{
    LibraryCopy lib(kLibrary);
    ASSERT_EQ(lib.init(), MMA_OK);
    Call call(lib);
    ASSERT_TRUE(openCall(lib, call, 96, "AMR", "octet-align=0"));
    // One 12.2 frame from the engine leaves bandwidth-efficient.
    std::vector<uint8_t> engine = rtp(96, 1 + 1 + 31, 0);
    // The engine's form gives whole bytes to the mode request (0xF0) and the frame header (0x3C),
    // then 31 bytes of speech. Bandwidth-efficient packing joins 4 + 6 + 244 bits into 254, which
    // fit in 32 bytes, and the first byte becomes 0xF3.
    engine[12] = 0xF0;
    engine[13] = 0x3C;
    ASSERT_TRUE(voxfake::callSendHook(call.id, TS_PACKET_RTP, engine));
    const auto wire = call.peerRtp.receive();
    ASSERT_EQ(wire.size(), 12u + 32);
    EXPECT_EQ(wire[12], 0xF3);
    // The same packet back reaches the engine in its own form; a malformed one does not.
    call.peerRtp.sendTo(call.params.localPort, rtp(96, 3, 0xF3));
    // The malformed packet went first. Its opening bits announce the same 12.2 frame, but its 3
    // bytes hold only 24 of the 254 bits. As the first packet pushed is the good one, the bad one
    // was dropped.
    call.peerRtp.sendTo(call.params.localPort, wire);
    ASSERT_TRUE(WaitFor([&] { return !voxfake::pushedPackets(call.id).empty(); }));
    EXPECT_EQ(voxfake::pushedPackets(call.id).at(0).second, engine);
    TS_ArsParams ars{};
    EXPECT_EQ(voxfake::calls("TSVoice_SetArsParams").size(), 2u);
    (void)ars;
    EXPECT_EQ(call.close(), MMA_OK);
}

TEST_F(AudioLibraryTest, DigitsAndMicrophoneSilence)
{
    LibraryCopy lib(kLibrary);
    ASSERT_EQ(lib.init(), MMA_OK);
    Call call(lib);
    ASSERT_TRUE(openCall(lib, call, 0, "PCMU"));
    // Digit 10 is the star key. It is passed here as a single byte with a last argument of 1, and
    // the wrong digit below as a 32-bit number with 0.
    const uint8_t star = 10;
    const void* ref = &star;
    ASSERT_EQ(lib.api.TriggerDTMF(call.handle, &ref, 1), MMA_OK);
    auto pushes = voxfake::calls("TSVoice_PushDTMFString");
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(pushes[0].args.at(1), "*");
    EXPECT_EQ(pushes[0].args.at(2), "120");

    const uint32_t wrong = 12;
    ref = &wrong;
    EXPECT_EQ(lib.api.TriggerDTMF(call.handle, &ref, 0), MMA_FAILED);
    EXPECT_EQ(voxfake::calls("TSVoice_PushDTMFString").size(), 1u);
    // The microphone is silenced for the next 16 blocks nonetheless.
    for (int block = 0; block < 17; ++block) {
        // Both triggers came before any block, yet only 16 blocks are silent and the seventeenth
        // keeps its 1000, so the silence does not add up.
        std::vector<int16_t> samples(160, 1000);
        ASSERT_TRUE(voxfake::callAudioHook(call.id, ts_adhp_audiodevice_input, samples));
        EXPECT_EQ(samples[80], block < 16 ? 0 : 1000) << block;
    }
    EXPECT_EQ(lib.api.TriggerDTMF(call.handle, nullptr, 0), MMA_BAD_PARAM);
    EXPECT_EQ(lib.api.TriggerDTMF(nullptr, &ref, 0), MMA_BAD_HANDLE);
    EXPECT_EQ(call.close(), MMA_OK);
}

TEST_F(AudioLibraryTest, PortPairSearch)
{
    LibraryCopy lib(kLibrary);
    ASSERT_EQ(lib.init(), MMA_OK);
    const uint16_t base = FreePortPair();
    UdpSocket taken(base);
    MMAPortRequest r{"127.0.0.1", base, 10};
    ASSERT_EQ(lib.api.PreOpen(nullptr, &r), MMA_OK);
    // The search moves on by a whole pair, so the media port stays even or odd as it was asked
    // for.
    EXPECT_EQ(r.port, base + 2);
    MMAPortRequest none{"127.0.0.1", base, 0};
    EXPECT_EQ(lib.api.PreOpen(nullptr, &none), MMA_FAILED);
    // A count of 1 tries only the taken pair. On failure the caller's port is left as it was.
    MMAPortRequest busy{"127.0.0.1", base, 1};
    EXPECT_EQ(lib.api.PreOpen(nullptr, &busy), MMA_FAILED);
    EXPECT_EQ(busy.port, base);
    // The search never wraps past the last port.
    MMAPortRequest top{"127.0.0.1", 65535, 100};
    EXPECT_EQ(lib.api.PreOpen(nullptr, &top), MMA_FAILED);
    EXPECT_EQ(top.port, 65535);
    EXPECT_EQ(lib.api.PreOpen(nullptr, nullptr), MMA_BAD_PARAM);
}

// The type of service of the socket bound to the port, or -1.
int socketTos(uint16_t port)
{
    // The library does not hand out its socket, so the process's descriptors are searched for the
    // one bound to this port. Closed descriptors and those that are not sockets fail getsockname
    // and are skipped.
    for (int fd = 3; fd < 4096; ++fd) {
        sockaddr_in a{};
        socklen_t len = sizeof a;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0 || a.sin_family != AF_INET ||
            ntohs(a.sin_port) != port)
            continue;
        int tos = 0;
        // getsockname has written the address length into len, so it must be set again for the
        // next call.
        len = sizeof tos;
        if (::getsockopt(fd, IPPROTO_IP, IP_TOS, &tos, &len) == 0)
            return tos;
    }
    return -1;
}

TEST_F(AudioLibraryTest, TypeOfServiceOnTheSocketOnly)
{
    LibraryCopy lib(kLibrary);
    ASSERT_EQ(lib.init(), MMA_OK);
    for (int tos : {46, 0, 64}) {
        MMAOpenParams p{};
        mma_loopback_params(&p, 0, "PCMU", nullptr, FreePortPair(), FreePortPair());
        p.tos = tos;
        MMAHandle h = nullptr;
        ASSERT_EQ(lib.api.Open(&h, &p), MMA_OK);
        // The value goes into the upper six bits of the byte: 46 * 4 = 184. 64 does not fit in six
        // bits and leaves 0. A socket that was not found would give -1, so 0 also proves it
        // exists.
        EXPECT_EQ(socketTos(p.localPort), tos == 46 ? 184 : 0) << tos;
        EXPECT_EQ(lib.api.Close(h), MMA_OK);
    }
}

TEST_F(AudioLibraryTest, CallThroughTheTunnel)
{
    LibraryCopy lib(kLibrary, {}, true);
    ASSERT_EQ(lib.init(), MMA_OK);
    // A null name, or 0 as the second argument, is accepted with MMA_OK. Only the call after these
    // names a tunnel and switches it on, and it has to come before the channel is opened.
    EXPECT_EQ(lib.api.InitTunnel(nullptr, 1), MMA_OK);
    EXPECT_EQ(lib.api.InitTunnel("x", 0), MMA_OK);
    ASSERT_EQ(lib.api.InitTunnel("tnlapi", 1), MMA_OK);
    Call call(lib);
    ASSERT_TRUE(openCall(lib, call, 0, "PCMU"));
    ASSERT_TRUE(voxfake::callSendHook(call.id, TS_PACKET_RTP, rtp(0, 160)));
    EXPECT_EQ(call.peerRtp.receive(), rtp(0, 160));
    call.peerRtp.sendTo(call.params.localPort, rtp(0, 160));
    EXPECT_TRUE(WaitFor([&] { return !voxfake::pushedPackets(call.id).empty(); }));
    EXPECT_EQ(call.close(), MMA_OK);
    // Without the library file beside it, no tunnel is bound.
    LibraryCopy bare(kLibrary);
    EXPECT_EQ(bare.api.InitTunnel("tnlapi", 1), MMA_FAILED);
}

TEST_F(AudioLibraryTest, LinkReports)
{
    LibraryCopy lib(kLibrary);
    ASSERT_EQ(lib.init(), MMA_OK);
    // Set before the channel opens, so that the first level events already carry them: 65535 is
    // reported as 100 percent and 32768 as 50.
    voxfake::setLevels(65535, 32768);
    Call call(lib);
    ASSERT_TRUE(openCall(lib, call, 0, "PCMU"));
    TS_RTCPReport reports[3] = {};
    // Losses are counted in 256ths. The larger one decides: 20 * 100 / 256 is 7.8, reported as 7,
    // where 13 would give 5. Jitter is in samples, so 160 at 8 kHz is 20 ms.
    reports[0].fraction_lost = 13;
    reports[2].fraction_lost = 20;
    reports[0].jitter = 160;
    voxfake::setParticipant(call.id, 0x1234, reports);
    // The peer keeps sending, so the RTCP reports decide.
    ASSERT_TRUE(WaitFor(
        [&] {
            // Sent on each poll, because a pause would count as loss and the silence of the second
            // half would begin early.
            call.peerRtp.sendTo(call.params.localPort, rtp(0, 160));
            return !events(MMA_LINK_STATS).empty();
        },
        15000));
    const Event stats = events(MMA_LINK_STATS).at(0);
    EXPECT_EQ(stats.stats.lossPercent, 7);
    EXPECT_EQ(stats.stats.jitterMs, 20);
    const auto quality = events(MMA_LINK_QUALITY);
    ASSERT_FALSE(quality.empty());
    EXPECT_EQ(quality.back().value, 4);
    EXPECT_EQ(events(MMA_MIC_LEVEL).at(0).value, 100);
    EXPECT_EQ(events(MMA_SPEAKER_LEVEL).at(0).value, 50);
    // A silent peer: loss 0.2 steps and falling levels, then no media.
    ASSERT_TRUE(WaitFor([&] { return !events(MMA_NO_MEDIA).empty(); }, 15000));
    bool sawStep = false;
    // Loss is a fraction from 0 to 1. The open range accepts the steps between none and full loss
    // without comparing floats for equality.
    for (const Event& e : events(MMA_PACKET_LOSS))
        if (e.loss > 0.1f && e.loss < 0.9f)
            sawStep = true;
    EXPECT_TRUE(sawStep);
    EXPECT_EQ(call.close(), MMA_OK);
}

TEST_F(AudioLibraryTest, DeviceCountWatcher)
{
    LibraryCopy lib(kLibrary);
    ASSERT_EQ(lib.init(), MMA_OK);
    lib.api.SetCallback(collect, 0);
    // Changed only after init and SetCallback, so the watcher sees the count go from 1 to 2. The
    // event carries the new count and, belonging to no call, a null channel.
    voxfake::setInputDevices({"Fake microphone", "Headset microphone"});
    voxfake::setOutputDevices({"Fake speaker", "Headset"});
    ASSERT_TRUE(
        WaitFor([&] { return !events(MMA_WAVEIN_CHANGED).empty() && !events(MMA_WAVEOUT_CHANGED).empty(); }));
    EXPECT_EQ(events(MMA_WAVEIN_CHANGED).at(0).value, 2);
    EXPECT_EQ(events(MMA_WAVEOUT_CHANGED).at(0).value, 2);
    EXPECT_EQ(events(MMA_WAVEIN_CHANGED).at(0).channel, nullptr);
    // A restart runs the watcher again.
    lib.api.Exit();
    ASSERT_EQ(lib.init(), MMA_OK);
    lib.api.SetCallback(collect, 0);
    voxfake::setInputDevices({"Fake microphone"});
    // The event from before the restart is still in the list, so a second one must come from the
    // restarted watcher.
    EXPECT_TRUE(WaitFor([&] { return events(MMA_WAVEIN_CHANGED).size() >= 2; }));
}

}  // namespace

namespace {

// The test sets g_hold to keep the callback waiting, and the callback sets g_held to say it has
// arrived. They are atomic because two threads use them.
std::atomic<bool> g_hold{false};
std::atomic<bool> g_held{false};

// Holds the network thread (its first link event) until released.
void holdingCallback(MMAHandle, int32_t number, int32_t, void*)
{
    // Other events pass straight through, so only the thread that reports on the link is held.
    if (number != MMA_NO_MEDIA && number != MMA_NO_PEER_REPORT && number != MMA_PACKET_LOSS)
        return;
    g_held = true;
    while (g_hold)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// A thread that does not end in time at close is never killed, and the record it uses is freed
// only once it has ended.
TEST_F(AudioLibraryTest, CloseOutlivedByAThread)
{
    LibraryCopy lib(kLibrary, "[REGISTER]\nLogSwitch=1\n");
    ASSERT_EQ(lib.init(), MMA_OK);
    MMAOpenParams p{};
    mma_loopback_params(&p, 0, "PCMU", nullptr, FreePortPair(), FreePortPair());
    p.callback = holdingCallback;
    // Must be set before Open, or the first link event could pass through the callback without
    // waiting.
    g_hold = true;
    g_held = false;
    MMAHandle h = nullptr;
    ASSERT_EQ(lib.api.Open(&h, &p), MMA_OK);
    ASSERT_TRUE(WaitFor([&] { return g_held.load(); }, 15000));
    // Close succeeds although the network thread is still inside the callback. The log is the
    // test's only view of the record, hence the log switch above.
    EXPECT_EQ(lib.api.Close(h), MMA_OK);
    EXPECT_NE(lib.logText().find("Channel record kept"), std::string::npos);
    g_hold = false;
    // Waiting here also keeps the library in place until the released thread has ended and the
    // record is freed.
    EXPECT_TRUE(WaitFor(
        [&] { return lib.logText().find("freed after its threads ended") != std::string::npos; }, 15000));
}

}  // namespace
