// The video library over the scripted fake engine: settings, format parameters, channel open
// rules, SRTP keys, port pairs and their source filter, opening packets, drawing and the window
// grab with the camera inset on memory surfaces.
#include "media/video/VideoConvert.h"
#include "platform/voxcore/FakeEngine.h"
#include "platform/x11/VideoSurface.h"
#include "tests/media/video/VideoTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using videotest::LibraryCopy;
using videotest::UdpSocket;

namespace {

constexpr const char* kLibrary = "libvideo_fake.so";

// Each test loads its own LibraryCopy, but the fake engine's state outlives a test, so the fixture
// clears it before every body. Channel ids are worked out from the recorded create calls, and
// leftovers from an earlier test would shift them.
class VideoLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override { voxfake::reset(); }
};

// Runs BuildFmtp on a copy of the text, because the call reads the capabilities from the buffer
// and writes the format parameters back into the same place. A failure comes back as "#" and the
// code, so one string comparison covers both outcomes: result 4 reads "#4". Text beyond 255
// characters is cut off before the call.
std::string build(LibraryCopy& lib, int payloadType, const std::string& text, int32_t* result = nullptr)
{
    char buffer[256] = {};
    std::snprintf(buffer, sizeof buffer, "%s", text.c_str());
    const int32_t r = lib.api.BuildFmtp(payloadType, buffer);
    if (result)
        *result = r;
    return r == MMV_OK ? std::string(buffer) : std::string("#") + std::to_string(r);
}

// BuildFmtp is called without init here, so it has to work from its arguments and defaults alone.
TEST_F(VideoLibraryTest, BuildFmtpFromCapabilities)
{
    LibraryCopy lib(kLibrary);
    ASSERT_TRUE(lib.loaded);
    // For payload type 34 the number after the picture size is a divider of 30 pictures a second:
    // 15 gives 2, 10 gives 3, 30 gives 1. Bit rates are written in units of 100 bit/s, so 384
    // kbit/s becomes 3840. Space and semicolon both separate fields, and field names match in
    // either case. For 106 the max-br part appears only when the text also names a frame rate.
    struct Case
    {
        int payloadType;
        const char* text;
        const char* expected;
    } cases[] = {
        {34, "width=352 height=288 bitrate=384 framerate=15", "CIF=2 MaxBR=3840"},
        {34, "width=352;height=288;bitrate=384;framerate=10", "CIF=3 MaxBR=3840"},
        {34, "WIDTH=176 HEIGHT=144 BITRATE=128 FRAMERATE=30", "QCIF=1 MaxBR=1280"},
        {34, "width=640 height=480 bitrate=384 framerate=15", "#4"},
        {34, "", "CIF=2 QCIF=2 MaxBR=3840"},
        {106, "width=352 height=288 bitrate=256 framerate=15", "profile-level-id=420D1E;max-br=2560"},
        {106, "width=352 height=288 bitrate=256", "profile-level-id=420D1E"},
        {98, "width=352 height=288 bitrate=256 framerate=15", "profile-level-id=3"},
        {0, "width=352", "#1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(build(lib, c.payloadType, c.text), c.expected) << c.payloadType << " " << c.text;
    EXPECT_EQ(lib.api.BuildFmtp(34, nullptr), MMV_BAD_PARAM);
}

TEST_F(VideoLibraryTest, SettingsFromMediaIniWithTheirRanges)
{
    // Both expected strings come from one settings text. BrOut is in bit/s, so 128000 gives 1280
    // in units of 100. PicFmt 0 offers both CIF and QCIF, while 3 offers CIF alone. A BrOut that
    // is no number ends at the same 32000 as one that is too low, and a FrOut of 60 falls back to
    // interval 2. Section and key names match in either case.
    struct Case
    {
        const char* ini;
        const char* h263;
        const char* h264;
    } cases[] = {
        {"[VIDENCCFG]\nUseCfg=1\nPicFmt=0\nFrOut=15\nBrOut=128000\n", "CIF=2 QCIF=2 MaxBR=1280",
         "profile-level-id=420D1E;max-br=1280"},
        // PicFmt 9 gives QCIF, BrOut 1000 gives 32000, FrOut 7 an interval of 4.
        {"[VIDENCCFG]\nUseCfg=1\nPicFmt=9\nFrOut=7\nBrOut=1000\n", "QCIF=4 MaxBR=320",
         "profile-level-id=420D1E;max-br=320"},
        {"[videnccfg]\nusecfg=1\nPicFmt=3\nFrOut=60\nBrOut=abc\n", "CIF=2 MaxBR=320",
         "profile-level-id=420D1E;max-br=320"},
        // No file: defaults, and UseCfg off.
        {"", "CIF=2 QCIF=2 MaxBR=3840", "profile-level-id=420D1E"},
    };
    for (const Case& c : cases) {
        // Every case needs a fresh copy, since the settings text is handed over when the copy is
        // made and has to be in place before init.
        LibraryCopy lib(kLibrary, c.ini);
        ASSERT_TRUE(lib.loaded);
        ASSERT_EQ(lib.init(), MMV_OK);
        EXPECT_EQ(build(lib, 34, ""), c.h263) << c.ini;
        EXPECT_EQ(build(lib, 106, ""), c.h264) << c.ini;
    }
}

// Negotiation also works before init. A known codec name gets the offer copied unchanged into the
// answer, with no merging with local capabilities. The name is matched exactly, so "h263" is
// refused although "H263" is accepted.
TEST_F(VideoLibraryTest, NegotiateCopiesTheOfferOfOfferedCodecs)
{
    LibraryCopy lib(kLibrary);
    ASSERT_TRUE(lib.loaded);
    char answer[64] = {};
    EXPECT_EQ(lib.api.NegotiateFmtp("H263", answer, "QCIF=1"), MMV_OK);
    EXPECT_STREQ(answer, "QCIF=1");
    EXPECT_EQ(lib.api.NegotiateFmtp("MP4V-ES", answer, "profile-level-id=3"), MMV_OK);
    EXPECT_STREQ(answer, "profile-level-id=3");
    EXPECT_EQ(lib.api.NegotiateFmtp("VP8", answer, "x"), MMV_FAILED);
    EXPECT_EQ(lib.api.NegotiateFmtp("h263", answer, "x"), MMV_FAILED);
    EXPECT_EQ(lib.api.NegotiateFmtp("H263", nullptr, "x"), MMV_BAD_PARAM);
}

TEST_F(VideoLibraryTest, FrameStateLogAndTrivialExports)
{
    LibraryCopy lib(kLibrary, "[REGISTER]\nLogSwitch=1\n");
    ASSERT_TRUE(lib.loaded);
    MMVHandle channel = nullptr;
    MMVOpenParams params;
    mmv_loopback_params(&params, 34, "H263", "QCIF=2", 0, 0);
    int32_t count = 0;
    // Before init the state check comes ahead of the argument checks: Start with a null handle
    // reports the missing init, not a bad handle.
    EXPECT_EQ(lib.api.Open(&channel, &params), MMV_NOT_INITIALIZED);
    EXPECT_EQ(lib.api.GetCodecsCount(&count), MMV_NOT_INITIALIZED);
    EXPECT_EQ(lib.api.Start(nullptr, 3), MMV_NOT_INITIALIZED);

    // Earlier engine logs go, the libraries' own logs stay.
    const std::string logs = lib.folder + "log/medialog/";
    // The old log files have to exist before init, because init is the step that removes the
    // engine's log and opens the library's own.
    QDir().mkpath(QString::fromStdString(logs));
    for (const char* name : {"audio.log", "voxcore.log", "video.log"}) {
        QFile f(QString::fromStdString(logs + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    ASSERT_EQ(lib.init(), MMV_OK);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(logs + "audio.log")));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(logs + "voxcore.log")));
    // A search from position 0 backwards can match only at the start, so this is a prefix test.
    // The old text was written without a line end, so the break after it shows that new entries
    // were appended and the file was not started afresh.
    EXPECT_EQ(lib.logText().rfind("old\r\n", 0), 0u);
    EXPECT_NE(lib.logText().find("---MMVInit()"), std::string::npos);

    EXPECT_EQ(lib.api.SetCharset(2), MMV_FAILED);
    int32_t mode = -1;
    EXPECT_EQ(lib.api.GetCharset(&mode), MMV_OK);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(lib.api.GetCharset(nullptr), MMV_BAD_PARAM);
    EXPECT_EQ(lib.api.SetNetworkType(1), MMV_BAD_PARAM);
    EXPECT_EQ(lib.api.GetErrorText(1, nullptr, 0), MMV_FAILED);
    EXPECT_EQ(lib.api.GetCodecsCount(&count), MMV_OK);
    EXPECT_EQ(count, 3);
    MMVCodecCaps caps;
    // Codec indexes count from zero, so with three codecs the last valid index is 2 and 3 is
    // already out of range.
    EXPECT_EQ(lib.api.GetCodecCaps(3, &caps), MMV_BAD_PARAM);
    ASSERT_EQ(lib.api.GetCodecCaps(1, &caps), MMV_OK);
    EXPECT_STREQ(caps.name, "H264");
    EXPECT_STREQ(caps.engineName, "SPIRIT H.264");
    EXPECT_EQ(caps.payloadType, 106);
}

// The encoder settings the local worker gave the engine channel.
bool waitEncoder(int32_t engineChannel, std::string& name, TS_VideoEncoderParams& p)
{
    return mireltest::WaitFor(
        [&] { return voxfake::videoEncoderParams(engineChannel, name, p) && p.width > 0; }, 10000);
}

// The fake engine numbers its channels upwards from a base, so the count of recorded create calls
// gives the newest id: after one call it is base + 1. The result is 0 when no channel was created.
// It is right only if the record was cleared together with the engine's numbering, which reset
// does.
int32_t lastVideoChannel()
{
    const auto created = voxfake::calls("TSVideo_CreateChannel");
    return created.empty() ? 0 : voxfake::kFakeVideoChannelBase + static_cast<int32_t>(created.size());
}

TEST_F(VideoLibraryTest, OpenRulesForCodecsSizesAndRates)
{
    // The parameter text decides picture and rate where it can: QCIF=2 gives width 176 at 30 / 2 =
    // 15, SQCIF=3 gives 128 at 30 / 3 = 10. CIF4 asks for more than is sent and ends at the CIF
    // width of 352. For H264 a requested rate of 3 is not used; the fallback field then chooses
    // between 15 (value 1) and 30 (value 0). For MP4V-ES the profile level selects the size.
    struct Case
    {
        const char* ini;
        uint16_t payloadType;
        const char* name;
        const char* fmtp;
        uint16_t frameRate;
        uint16_t fallback;
        int32_t result;
        const char* engineName;
        int width;
        float fps;
    } cases[] = {
        {"", 34, "H263", "QCIF=2", 15, 0, MMV_OK, "SPIRIT H.263", 176, 15.0f},
        {"", 34, "H263", "SQCIF=3", 15, 0, MMV_OK, "SPIRIT H.263", 128, 10.0f},
        {"", 34, "H263", "CIF4=1", 15, 0, MMV_OK, "SPIRIT H.263", 352, 30.0f},
        {"", 34, "H263", "CIF", 15, 0, MMV_OK, "SPIRIT H.263", 352, 15.0f},
        {"", 0, "H263", "", 15, 0, MMV_BAD_PARAM, "", 0, 0},
        {"", 96, "h264", "", 15, 0, MMV_BAD_PARAM, "", 0, 0},
        {"", 106, "H264", "", 3, 1, MMV_OK, "SPIRIT H.264", 176, 15.0f},
        {"", 106, "H264", "", 3, 0, MMV_OK, "SPIRIT H.264", 176, 30.0f},
        {"", 98, "MP4V-ES", "profile-level-id=33", 15, 0, MMV_OK, "SPIRIT MPEG-4", 176, 15.0f},
        {"", 98, "MP4V-ES", "PROFILE-LEVEL-ID=3", 15, 0, MMV_OK, "SPIRIT MPEG-4", 352, 15.0f},
        {"[VIDENCCFG]\nUseCfg=1\nPicFmt=3\nBrOut=256000\n", 34, "H263", "", 15, 0, MMV_OK, "SPIRIT H.263",
         352, 15.0f},
    };
    for (const Case& c : cases) {
        // The fixture clears the engine only once per test. Clearing it again for each case makes
        // lastVideoChannel start from the first id and keeps an earlier case's encoder parameters
        // from satisfying the wait.
        voxfake::reset();
        LibraryCopy lib(kLibrary, c.ini);
        ASSERT_TRUE(lib.loaded);
        ASSERT_EQ(lib.init(), MMV_OK);
        uint16_t port = videotest::FreePortPair();
        MMVOpenParams params;
        // The remote port lies ten above the local pair so that the two pairs cannot overlap;
        // nothing has to listen there, as only the encoder settings are checked.
        mmv_loopback_params(&params, c.payloadType, c.name, c.fmtp, port, static_cast<uint16_t>(port + 10));
        params.encoder.frameRate = c.frameRate;
        params.encoder.fallbackRate = c.fallback;
        MMVHandle channel = nullptr;
        ASSERT_EQ(videotest::OpenOnFreePorts(lib.api, params, &channel), c.result) << c.name << " " << c.fmtp;
        // The open helper may settle on another pair than the one proposed, so the port in use is
        // read back from the parameters.
        port = params.trans.localPort;
        if (c.result != MMV_OK) {
            // A refused open must leave the caller's handle null, so that there is nothing to
            // close. No encoder will ever appear for it, so the remaining checks are skipped.
            EXPECT_EQ(channel, nullptr);
            continue;
        }
        std::string name;
        TS_VideoEncoderParams p{};
        ASSERT_TRUE(waitEncoder(lastVideoChannel(), name, p)) << c.fmtp;
        EXPECT_EQ(name, c.engineName);
        EXPECT_EQ(p.width, c.width) << c.fmtp;
        EXPECT_FLOAT_EQ(p.frame_rate, c.fps) << c.fmtp;
        EXPECT_EQ(p.payload_type, c.payloadType);
        // The only case with a settings text sets BrOut to 256000; the others run at 128000.
        EXPECT_EQ(p.bitrate, *c.ini ? 256000 : 128000);
        EXPECT_EQ(lib.api.Close(channel), MMV_OK);
    }
}

TEST_F(VideoLibraryTest, CodecAndDeviceChangesOfARunningChannel)
{
    LibraryCopy lib(kLibrary, "[VIDENCCFG]\nKeyPeriod=5\n");
    ASSERT_TRUE(lib.loaded);
    ASSERT_EQ(lib.init(), MMV_OK);
    MMVOpenParams params;
    mmv_loopback_params(&params, 34, "H263", "QCIF=2", 0, 9);
    MMVHandle channel = nullptr;
    ASSERT_EQ(videotest::OpenOnFreePorts(lib.api, params, &channel), MMV_OK);
    const int32_t id = lastVideoChannel();
    std::string name;
    TS_VideoEncoderParams p{};
    ASSERT_TRUE(waitEncoder(id, name, p));
    // KeyPeriod is given in seconds and reaches the engine in milliseconds: 5 becomes 5000.
    EXPECT_EQ(p.key_interval_ms, 5000);
    // The value 3 starts both sides. The capture check that follows needs the local one, the
    // drawing check further down the remote one.
    ASSERT_EQ(lib.api.Start(channel, 3), MMV_OK);
    ASSERT_TRUE(mireltest::WaitFor([] { return voxfake::captureRunning(); }, 10000));

    MMVCodecParams codec{};
    // The flags select which fields of the structure count. Picture 3 is CIF, and the bit rate is
    // in kbit/s, so 384 must arrive at the engine as 384000.
    codec.flags = MMV_CODEC_PICTURE | MMV_CODEC_BITRATE;
    codec.picture = 3;
    codec.bitrate = 384;
    // The last argument picks the side. With 0 the call succeeds but the encoder keeps its width
    // of 176; only 1 changes what is sent.
    EXPECT_EQ(lib.api.ModifyCodec(channel, &codec, 0), MMV_OK);
    ASSERT_TRUE(voxfake::videoEncoderParams(id, name, p));
    EXPECT_EQ(p.width, 176);
    ASSERT_EQ(lib.api.ModifyCodec(channel, &codec, 1), MMV_OK);
    ASSERT_TRUE(voxfake::videoEncoderParams(id, name, p));
    EXPECT_EQ(p.width, 352);
    EXPECT_EQ(p.height, 288);
    EXPECT_EQ(p.bitrate, 384000);
    // The local side was stopped and started again around the change; the remote side keeps QCIF.
    EXPECT_TRUE(voxfake::captureRunning());
    EXPECT_TRUE(voxfake::videoChannelStarted(id));
    // The remote worker starts its side on its own turn.
    std::vector<uint8_t> bgr(176 * 144 * 3, 0);
    EXPECT_TRUE(mireltest::WaitFor([&] { return voxfake::callVideoRender(id, 176, 144, bgr); }, 10000));

    EXPECT_EQ(lib.api.ModifyCodec(nullptr, &codec, 1), MMV_BAD_HANDLE);
    EXPECT_EQ(lib.api.SendKeyFrame(channel), MMV_OK);
    EXPECT_TRUE(mireltest::WaitFor([] { return !voxfake::calls("TSVideo_SendKeyFrame").empty(); }, 10000));
    // Closing a running channel takes its callbacks back: the capture render is process-wide.
    EXPECT_EQ(lib.api.Close(channel), MMV_OK);
    std::vector<uint8_t> preview(176 * 144 * 3, 0);
    // A false result means no capture render callback is registered any more. If one remained, the
    // engine would call into a channel that has been closed.
    EXPECT_FALSE(voxfake::callCaptureRender(176, 144, preview));
}

// The key arrives as hexadecimal text with its length in digits, not bytes. Sixty digits fill all
// 30 key bytes; twenty give 10 bytes and leave the rest zero.
TEST_F(VideoLibraryTest, SrtpKeyTextBecomesKeyBytes)
{
    LibraryCopy lib(kLibrary);
    ASSERT_TRUE(lib.loaded);
    ASSERT_EQ(lib.init(), MMV_OK);
    uint16_t port = videotest::FreePortPair();
    MMVOpenParams params;
    mmv_loopback_params(&params, 34, "H263", "QCIF=2", port, static_cast<uint16_t>(port + 10));
    MMVHandle channel = nullptr;
    ASSERT_EQ(videotest::OpenOnFreePorts(lib.api, params, &channel), MMV_OK);
    port = params.trans.localPort;
    const int32_t id = lastVideoChannel();
    std::string hex;
    for (int i = 0; i < 30; ++i) {
        // Room for two digits and the terminating zero. The bytes run from 01 to 1E, so each
        // position has its own value and none is zero, which tells a filled byte from an unfilled
        // one.
        char b[3];
        std::snprintf(b, sizeof b, "%02X", i + 1);
        hex += b;
    }
    MMVSrtpKey key{};
    // The structure only points at the text, so the string has to stay alive and unchanged until
    // the call returns.
    key.key = hex.c_str();
    key.digits = 60;
    ASSERT_EQ(lib.api.EnableSrtpSend(channel, &key), MMV_OK);
    key.digits = 20;
    ASSERT_EQ(lib.api.EnableSrtpRecv(channel, &key), MMV_OK);
    TS_SRTPParams send{}, receive{};
    ASSERT_TRUE(voxfake::srtpParams(id, send, receive));
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(send.key[i], i + 1);
        EXPECT_EQ(receive.key[i], i < 10 ? i + 1 : 0);
    }
    EXPECT_EQ(send.auth_tag_bits, 80);
    // A digit pair that is no hexadecimal number ends the key.
    const std::string broken = "0102zz0405";
    key.key = broken.c_str();
    key.digits = 10;
    ASSERT_EQ(lib.api.EnableSrtpSend(channel, &key), MMV_OK);
    ASSERT_TRUE(voxfake::srtpParams(id, send, receive));
    // The bytes 01 and 02 are taken, "zz" stops the reading, and the valid digits after it are not
    // used. Positions 2 and 3 held 3 and 4 from the first key, so the zeros also show that a new
    // key replaces the old one completely.
    EXPECT_EQ(send.key[1], 2);
    EXPECT_EQ(send.key[2], 0);
    EXPECT_EQ(send.key[3], 0);
    EXPECT_EQ(lib.api.EnableSrtpSend(channel, nullptr), MMV_BAD_PARAM);
    EXPECT_EQ(lib.api.Close(channel), MMV_OK);
}

// Counts only the RTP packets the library handed to the engine channel, leaving out packets of
// another kind in the same record.
size_t pushedRtp(int32_t id)
{
    size_t n = 0;
    for (const auto& p : voxfake::pushedPackets(id))
        n += p.first == TS_PACKET_RTP ? 1 : 0;
    return n;
}

TEST_F(VideoLibraryTest, OnlyThePeersDatagramsReachTheEngine)
{
    LibraryCopy lib(kLibrary);
    ASSERT_TRUE(lib.loaded);
    ASSERT_EQ(lib.init(), MMV_OK);
    UdpSocket peer;
    UdpSocket stranger;
    uint16_t port = videotest::FreePortPair();
    MMVOpenParams params;
    mmv_loopback_params(&params, 34, "H263", "QCIF=2", port, peer.port);
    MMVHandle channel = nullptr;
    ASSERT_EQ(videotest::OpenOnFreePorts(lib.api, params, &channel), MMV_OK);
    port = params.trans.localPort;
    const int32_t id = lastVideoChannel();
    std::vector<uint8_t> rtp(40, 0);
    // This is the smallest header the test needs: 0x80 is RTP version 2 without padding, extension
    // or sources, the next byte is the payload type, and byte 3 is the low half of the sequence
    // number, used below to tell packets apart.
    rtp[0] = 0x80;
    rtp[1] = 34;
    stranger.sendTo(port, rtp);
    // This one comes from the right peer and begins like RTP, so its size of 5000 bytes is the
    // only reason to drop it.
    std::vector<uint8_t> oversized(5000, 0x80);
    peer.sendTo(port, oversized);
    rtp[3] = 7;
    peer.sendTo(port, rtp);
    ASSERT_TRUE(mireltest::WaitFor([&] { return pushedRtp(id) >= 1; }, 10000));
    // The peer's packet came after the foreign and the oversized one: those were dropped.
    const auto pushed = voxfake::pushedPackets(id);
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_EQ(pushed[0].second, rtp);

    // A new remote port (the remote port field, not the local one) moves the filter and the sends.
    UdpSocket second;
    MMVTransParams trans{};
    // Only the port is flagged, so the address stays as it was. The local port of 1 is a decoy: if
    // it were taken for the remote one, packets from the second socket would not pass the filter.
    trans.flags = MMV_TRANS_PORT;
    trans.localPort = 1;
    trans.remotePort = second.port;
    ASSERT_EQ(lib.api.ModifyTrans(channel, &trans), MMV_OK);
    rtp[3] = 8;
    peer.sendTo(port, rtp);
    second.sendTo(port, rtp);
    ASSERT_TRUE(mireltest::WaitFor([&] { return pushedRtp(id) >= 2; }, 10000));
    EXPECT_EQ(voxfake::pushedPackets(id).size(), 2u);
    EXPECT_EQ(lib.api.Close(channel), MMV_OK);
}

TEST_F(VideoLibraryTest, WithoutCameraOneHundredOpeningPackets)
{
    // The device list has to be empty before the channel opens, because the choice to send opening
    // packets depends on there being no camera. The channel is never started, so everything the
    // peer receives comes from Open alone.
    voxfake::setVideoDevices({});
    LibraryCopy lib(kLibrary);
    ASSERT_TRUE(lib.loaded);
    ASSERT_EQ(lib.init(), MMV_OK);
    UdpSocket peer;
    uint16_t port = videotest::FreePortPair();
    MMVOpenParams params;
    mmv_loopback_params(&params, 34, "H263", "QCIF=2", port, peer.port);
    MMVHandle channel = nullptr;
    ASSERT_EQ(videotest::OpenOnFreePorts(lib.api, params, &channel), MMV_OK);
    port = params.trans.localPort;
    std::vector<uint8_t> expected(20, 0);
    // Each opening packet is 20 bytes long: a version 2 header with payload type 127, and zeros in
    // all other bytes, the sequence number included. All hundred are therefore identical.
    expected[0] = 0x80;
    expected[1] = 0x7F;
    int received = 0;
    // The loop ends after ten empty receives in a row, or as soon as a 101st packet arrives.
    // Without that extra step a surplus would go unseen, since the loop would stop at exactly 100.
    for (int idle = 0; idle < 10 && received <= 100;) {
        const auto d = peer.receive();
        if (d.empty()) {
            ++idle;
            continue;
        }
        idle = 0;
        EXPECT_EQ(d, expected);
        ++received;
    }
    EXPECT_EQ(received, 100);
    EXPECT_EQ(lib.api.Close(channel), MMV_OK);
}

// A pair is bound by PreOpen, lent to a channel through its open parameters and released by
// PostClose. Closing the channel does not release it, so the owner has to call PostClose after the
// borrower is gone.
TEST_F(VideoLibraryTest, LentPairSearchesPortsAndHoldsEarlyPackets)
{
    LibraryCopy lib(kLibrary, "[REGISTER]\nLogSwitch=1\n");
    ASSERT_TRUE(lib.loaded);
    MMVPairHandle pair = nullptr;
    MMVPortRequest request{};
    request.address = "127.0.0.1";
    EXPECT_EQ(lib.api.PreOpen(&pair, &request), MMV_NOT_INITIALIZED);
    ASSERT_EQ(lib.init(), MMV_OK);
    const uint16_t first = videotest::FreePortPair();
    // Occupies the first port so that the search has to move on. With range 0 no other port is
    // tried and the call fails.
    UdpSocket taken(first);
    request.port = first;
    request.range = 0;
    EXPECT_EQ(lib.api.PreOpen(&pair, &request), MMV_FAILED);
    request.range = 10;
    ASSERT_EQ(lib.api.PreOpen(&pair, &request), MMV_OK);
    // The search moves in steps of two, since a pair takes two neighbouring ports. The port found
    // is written back into the request, which is where the caller learns it.
    EXPECT_EQ(request.port, first + 2);

    UdpSocket peer;
    std::vector<uint8_t> rtp(12, 0);
    rtp[0] = 0x80;
    rtp[3] = 9;
    rtp[7] = 5;
    MMVOpenParams params;
    // The local port is left at 0 because the sockets come from the lent pair; packets are sent to
    // the port in the request.
    mmv_loopback_params(&params, 34, "H263", "QCIF=2", 0, peer.port);
    params.pair = pair;
    MMVHandle channel = nullptr;
    ASSERT_EQ(videotest::OpenOnFreePorts(lib.api, params, &channel), MMV_OK);
    const int32_t id = lastVideoChannel();
    peer.sendTo(request.port, rtp);
    ASSERT_TRUE(mireltest::WaitFor([&] { return pushedRtp(id) == 1; }, 10000));
    ASSERT_EQ(lib.api.Close(channel), MMV_OK);
    // The pair stays bound after its borrower closed, and reads nothing meanwhile.
    UdpSocket rebind(request.port);
    // A negative descriptor means the bind failed, so the port is still held by the pair.
    EXPECT_LT(rebind.fd, 0);
    EXPECT_EQ(lib.api.PostClose(pair), MMV_OK);
    EXPECT_EQ(lib.api.PostClose(nullptr), MMV_BAD_PARAM);
}

// With the tunnel on, the channel's sockets come from the tunnel library, while the source filter
// and the send path have to behave as they do with the system's sockets.
TEST_F(VideoLibraryTest, TunnelLibraryBesideTheLibraryCarriesThePackets)
{
    LibraryCopy lib(kLibrary);
    ASSERT_TRUE(lib.loaded);
    ASSERT_EQ(lib.init(), MMV_OK);
    // Not beside the library yet: not bound, and the system's sockets serve.
    EXPECT_EQ(lib.api.InitTunnel("vpn", 1), MMV_FAILED);
    EXPECT_EQ(lib.api.InitTunnel(nullptr, 1), MMV_OK);
    ASSERT_TRUE(QFile::copy(mireltest::BinaryPath("bin/libtnlapi.so"), lib.dir.filePath("libtnlapi.so")));
    // The same call failed before the file was copied, so the failure must not be remembered: each
    // attempt has to look for the library again.
    ASSERT_EQ(lib.api.InitTunnel("vpn", 1), MMV_OK);
    UdpSocket peer;
    uint16_t port = videotest::FreePortPair();
    MMVOpenParams params;
    mmv_loopback_params(&params, 34, "H263", "QCIF=2", port, peer.port);
    MMVHandle channel = nullptr;
    ASSERT_EQ(videotest::OpenOnFreePorts(lib.api, params, &channel), MMV_OK);
    port = params.trans.localPort;
    const int32_t id = lastVideoChannel();
    std::vector<uint8_t> rtp(40, 0);
    rtp[0] = 0x80;
    UdpSocket stranger;
    stranger.sendTo(port, rtp);
    rtp[3] = 1;
    peer.sendTo(port, rtp);
    ASSERT_TRUE(mireltest::WaitFor([&] { return pushedRtp(id) >= 1; }, 10000));
    EXPECT_EQ(voxfake::pushedPackets(id).size(), 1u);
    // The engine's packets go out through the tunnel's sockets to the peer.
    ASSERT_EQ(lib.api.Start(channel, 2), MMV_OK);
    int32_t sent = 0;
    // Plays the engine handing over a packet to send. The hook reports the bytes sent, and the
    // whole 40 must arrive at the peer unchanged.
    ASSERT_TRUE(voxfake::callVideoSendHook(id, TS_PACKET_RTP, rtp, &sent));
    EXPECT_EQ(sent, 40);
    EXPECT_EQ(peer.receive(), rtp);
    EXPECT_EQ(lib.api.Close(channel), MMV_OK);
    // The tunnel is switched off only after the channel that used its sockets has been closed.
    EXPECT_EQ(lib.api.InitTunnel("vpn", 0), MMV_OK);
}

// I420 of one colour.
std::vector<uint8_t> solidI420(int w, int h, uint8_t b, uint8_t g, uint8_t r)
{
    std::vector<uint8_t> bgr(static_cast<size_t>(w) * h * 3);
    for (size_t i = 0; i < bgr.size(); i += 3) {
        bgr[i] = b;
        bgr[i + 1] = g;
        bgr[i + 2] = r;
    }
    std::vector<uint8_t> i420(static_cast<size_t>(w) * h * 3 / 2);
    mmv::bgrToI420(bgr.data(), w * 3, w, h, i420.data());
    return i420;
}

TEST_F(VideoLibraryTest, GrabbedWindowScaledWithCameraInset)
{
    LibraryCopy lib(kLibrary);
    ASSERT_TRUE(lib.loaded);
    ASSERT_EQ(lib.init(), MMV_OK);
    uint16_t port = videotest::FreePortPair();
    MMVOpenParams params;
    mmv_loopback_params(&params, 34, "H263", "QCIF=2", port, static_cast<uint16_t>(port + 10));
    MMVHandle channel = nullptr;
    ASSERT_EQ(videotest::OpenOnFreePorts(lib.api, params, &channel), MMV_OK);
    port = params.trans.localPort;
    const int32_t id = lastVideoChannel();
    ASSERT_EQ(lib.api.Start(channel, 1), MMV_OK);
    std::vector<uint8_t> camera = solidI420(176, 144, 0, 200, 0);
    // The hook is installed by the local worker some time after Start returns, so the first call
    // is repeated until it is accepted.
    ASSERT_TRUE(mireltest::WaitFor([&] { return voxfake::callVideoHook(id, 176, 144, camera); }, 10000));

    // A 640 x 480 window: left half blue, right half red.
    const x11video::WindowId window = x11video::createMemorySurface(640, 480);
    std::vector<uint8_t> bgr(640 * 480 * 3);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            // Bytes are in the order blue, green, red. Green is not written because the vector
            // starts out as zeros.
            uint8_t* p = &bgr[(static_cast<size_t>(y) * 640 + x) * 3];
            p[0] = x < 320 ? 255 : 0;
            p[2] = x < 320 ? 0 : 255;
        }
    ASSERT_TRUE(x11video::fillMemorySurface(window, bgr.data(), 640 * 3));
    // A camera region placed before the grab takes effect with it.
    const MMVRect region{8, 8, 44, 36};
    ASSERT_EQ(lib.api.SynScrcam(channel, 1), MMV_OK);
    ASSERT_EQ(lib.api.SyncamRegion(channel, &region), MMV_OK);
    const MMVRect whole{0, 0, 640, 480};
    ASSERT_EQ(lib.api.GrabScreen(channel, window, &whole), MMV_OK);
    // A second set-up replaces the first.
    ASSERT_EQ(lib.api.GrabScreen(channel, window, &whole), MMV_OK);

    // The hook writes its result into the buffer it is given, so it gets a copy. The untouched
    // camera picture is needed again for the comparison at the end.
    std::vector<uint8_t> picture = camera;
    ASSERT_TRUE(voxfake::callVideoHook(id, 176, 144, picture));
    std::vector<uint8_t> out(176 * 144 * 3);
    mmv::i420ToBgr(picture.data(), 176, 144, out.data(), 176 * 3);
    // The window is stretched to 176 x 144, which puts the seam between the colours at 320 * 176 /
    // 640 = 88; x = 30 and x = 150 lie well clear of it. The limits are loose because the colours
    // pass through I420 and back: pure blue returns as 253 from the conversion alone, and scaling
    // may add to that.
    auto at = [&](int x, int y) { return &out[(static_cast<size_t>(y) * 176 + x) * 3]; };
    EXPECT_GT(at(30, 100)[0], 200);  // blue on the left
    EXPECT_LT(at(30, 100)[2], 60);
    EXPECT_GT(at(150, 100)[2], 200);  // red on the right
    EXPECT_LT(at(150, 100)[0], 60);
    EXPECT_GT(at(20, 20)[1], 150);  // the green camera picture in its region
    EXPECT_LT(at(20, 20)[0], 60);
    EXPECT_GT(at(60, 20)[0], 200);  // outside the region: the window again
    // Keeping the window's proportions would give a height of 132 and a bar of 6 rows at the top.
    // Blue at row 4 shows that the picture fills the whole height.
    EXPECT_GT(at(4, 4)[0], 200);

    // Without the grab the captured picture goes out as it was.
    ASSERT_EQ(lib.api.GrabScreen(channel, 0, nullptr), MMV_OK);
    picture = camera;
    ASSERT_TRUE(voxfake::callVideoHook(id, 176, 144, picture));
    EXPECT_EQ(picture, camera);
    EXPECT_EQ(lib.api.Close(channel), MMV_OK);
    // The surface goes last, after the close, so that the channel cannot still use a window that
    // no longer exists.
    x11video::destroyMemorySurface(window);
}

TEST_F(VideoLibraryTest, ReceivedPicturesAreDrawnUprightIntoTheWindow)
{
    LibraryCopy lib(kLibrary, "[REGISTER]\nLogSwitch=1\n");
    ASSERT_TRUE(lib.loaded);
    ASSERT_EQ(lib.init(), MMV_OK);
    const x11video::WindowId window = x11video::createMemorySurface(200, 200);
    uint16_t port = videotest::FreePortPair();
    MMVOpenParams params;
    mmv_loopback_params(&params, 34, "H263", "QCIF=2", port, static_cast<uint16_t>(port + 10));
    params.remote.window = window;
    params.remote.rect = MMVRect{10, 20, 176, 144};
    MMVHandle channel = nullptr;
    ASSERT_EQ(videotest::OpenOnFreePorts(lib.api, params, &channel), MMV_OK);
    port = params.trans.localPort;
    const int32_t id = lastVideoChannel();
    ASSERT_EQ(lib.api.Start(channel, 2), MMV_OK);
    // Top half white, bottom half black.
    std::vector<uint8_t> frame(176 * 144 * 3, 0);
    // The first 72 rows in memory are white. Row 30 of the window is row 10 of the picture and
    // must be white, row 150 is row 130 and must be black; a picture drawn upside down would swap
    // them.
    std::fill(frame.begin(), frame.begin() + 176 * 72 * 3, 255);
    std::vector<uint8_t> copy = frame;
    ASSERT_TRUE(mireltest::WaitFor(
        [&] {
            // Each attempt starts from a fresh copy, as the callback receives a writable buffer
            // and may change it.
            copy = frame;
            return voxfake::callVideoRender(id, 176, 144, copy);
        },
        10000));
    copy = frame;
    // A second picture is needed for the log check below: with only one drawn, a line written for
    // every picture would look the same as one written once.
    ASSERT_TRUE(voxfake::callVideoRender(id, 176, 144, copy));
    std::vector<uint8_t> shown;
    ASSERT_TRUE(x11video::readWindow(window, 0, 0, 200, 200, shown));
    auto px = [&](int x, int y) { return shown[(static_cast<size_t>(y) * 200 + x) * 3]; };
    EXPECT_EQ(px(50, 30), 255);
    EXPECT_EQ(px(50, 150), 0);
    EXPECT_EQ(px(5, 30), 0);  // left of the destination rectangle
    // The first-frame line once per start.
    const std::string log = lib.logText();
    const size_t first = log.find("---Remote first frame!");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(log.find("---Remote first frame!", first + 1), std::string::npos);

    MMVRenderParams render{};
    render.flags = MMV_RENDER_RECT;
    EXPECT_EQ(lib.api.ModifyRender(channel, &render, 3), MMV_BAD_PARAM);
    EXPECT_EQ(lib.api.Close(channel), MMV_OK);
    x11video::destroyMemorySurface(window);
}

// Hand-checked values for the fixed-point arithmetic. The luma factors add up to exactly 2^20, so
// grey 128 stays 128. No colour difference is stored as 127, not 128. For pure red, Y = 255 *
// 313524 >> 20 = 76, U = 127 - 43 = 84 and V = 127 + 127 = 254.
TEST(VideoConvert, FixedPointVectors)
{
    struct Case
    {
        uint8_t b, g, r;
        uint8_t y, u, v;
    } cases[] = {{128, 128, 128, 128, 127, 127}, {0, 0, 255, 76, 84, 254}};
    for (const Case& c : cases) {
        const auto i420 = solidI420(2, 2, c.b, c.g, c.r);
        // In a 2 x 2 picture bytes 0 to 3 are Y, byte 4 is U and byte 5 is V.
        EXPECT_EQ(i420[0], c.y);
        EXPECT_EQ(i420[3], c.y);
        EXPECT_EQ(i420[4], c.u);
        EXPECT_EQ(i420[5], c.v);
    }
    const uint8_t grey[6] = {127, 127, 127, 127, 127, 127};
    uint8_t bgr[12] = {};
    mmv::i420ToBgr(grey, 2, 2, bgr, 6);
    for (uint8_t v : bgr)
        EXPECT_EQ(v, 127);
}

// The conversion to BGR as written: R = Y + dR, B = Y + dB, G from Y, R and B before clamping.
std::vector<uint8_t> bgrByFormula(const std::vector<uint8_t>& i420, int w, int h)
{
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 3);
    const uint8_t* u = i420.data() + w * h;
    const uint8_t* v = u + (w / 2) * (h / 2);
    auto clamp = [](int x) { return static_cast<uint8_t>(std::min(std::max(x, 0), 255)); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int c = (y / 2) * (w / 2) + x / 2;
            // The right shift of a negative product rounds down, not towards zero: a V of 106
            // gives -21 * 1477914 >> 20 = -30, not -29. A kernel that rounds differently would be
            // off by one here.
            const int dR = ((v[c] - 127) * 1477914) >> 20, dB = ((u[c] - 127) * 1865970) >> 20;
            const int l = i420[static_cast<size_t>(y) * w + x], r = l + dR, b = l + dB;
            uint8_t* p = &out[(static_cast<size_t>(y) * w + x) * 3];
            p[0] = clamp(b);
            // Green uses r and b before they are limited to a byte. Clamping them first would
            // change it for strong colours.
            p[1] = clamp((l * 1788871 - r * 533725 - b * 203424) >> 20);
            p[2] = clamp(r);
        }
    return out;
}

// The conversion to I420 as written, block by block (U and V clamped to a byte).
std::vector<uint8_t> i420ByFormula(const std::vector<uint8_t>& bgr, int w, int h)
{
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 3 / 2);
    uint8_t* u = out.data() + w * h;
    uint8_t* v = u + (w / 2) * (h / 2);
    for (int i = 0; i < h; i += 2)
        for (int j = 0; j < w; j += 2) {
            int cb = 0, cr = 0;
            // Walks the four pixels of a block, k / 2 being the row and k % 2 the column. Each
            // difference is shifted before it is added, and the sum is shifted by 2 for the
            // average. Adding first and shifting once would give other bytes.
            for (int k = 0; k < 4; ++k) {
                const int y = i + k / 2, x = j + k % 2;
                const uint8_t* p = &bgr[(static_cast<size_t>(y) * w + x) * 3];
                const int l = (p[2] * 313524 + p[1] * 615514 + p[0] * 119538) >> 20;
                out[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(l);
                cb += ((p[0] - l) * 589244) >> 20;
                cr += ((p[2] - l) * 743962) >> 20;
            }
            const int c = (i / 2) * (w / 2) + j / 2;
            u[c] = static_cast<uint8_t>(std::min(std::max((cb >> 2) + 127, 0), 255));
            v[c] = static_cast<uint8_t>(std::min(std::max((cr >> 2) + 127, 0), 255));
        }
    return out;
}

TEST(VideoConvert, ToI420GivesTheFormulasBytes)
{
    // A fixed seed makes the same pictures in every run, so a failure can be repeated.
    std::mt19937 random(9);
    for (int w : {2, 6, 34, 176, 178})
        for (int h : {2, 4, 144}) {
            std::vector<uint8_t> bgr(static_cast<size_t>(w) * h * 3);
            for (uint8_t& byte : bgr)
                byte = static_cast<uint8_t>(random());
            // The fill value makes a byte that the conversion leaves unwritten stand out against
            // the expected one.
            std::vector<uint8_t> out(static_cast<size_t>(w) * h * 3 / 2, 0xEE);
            mmv::bgrToI420(bgr.data(), w * 3, w, h, out.data());
            EXPECT_EQ(out, i420ByFormula(bgr, w, h)) << w << "x" << h;
        }
}

// The scalar path is checked against the formula and then serves as the reference for the vector
// kernels and for the path chosen at run time. All of them must agree byte for byte, so that the
// picture does not depend on the processor.
TEST(VideoConvert, EveryKernelGivesTheFormulasBytes)
{
    std::mt19937 random(5);
    auto randomI420 = [&random](int w, int h) {
        std::vector<uint8_t> i420(static_cast<size_t>(w) * h * 3 / 2);
        for (uint8_t& byte : i420)
            byte = static_cast<uint8_t>(random());
        return i420;
    };
    // Every (U, V) pair once, with random Y: chroma column = U, chroma row = V.
    std::vector<uint8_t> pairs = randomI420(512, 512);
    for (int row = 0; row < 256; ++row)
        for (int column = 0; column < 256; ++column) {
            pairs[512 * 512 + row * 256 + column] = static_cast<uint8_t>(column);
            pairs[512 * 512 + 256 * 256 + row * 256 + column] = static_cast<uint8_t>(row);
        }
    struct Picture
    {
        int w, h;
        std::vector<uint8_t> i420;
    };
    std::vector<Picture> pictures = {{512, 512, pairs}};
    // Widths below, at and between the kernels' blocks of 16 and 32 pixels; heights and widths
    // that are odd (the last column takes no colour difference, the last row is not written).
    for (int w : {2, 6, 15, 16, 18, 31, 32, 34, 50, 63, 64, 66, 176, 177})
        for (int h : {2, 3, 6})
            pictures.push_back({w, h, randomI420(w, h)});
    for (const Picture& p : pictures) {
        const size_t bytes = static_cast<size_t>(p.w) * p.h * 3;
        std::vector<uint8_t> scalar(bytes, 0xEE);
        ASSERT_TRUE(
            mmv::i420ToBgrWith(mmv::ConvertPath::Scalar, p.i420.data(), p.w, p.h, scalar.data(), p.w * 3));
        // The formula indexes chroma by w / 2, so at an odd width its last column would read the
        // next row: at width 15, x = 14 gives sample 7 of a row that has only 0 to 6. Odd sizes
        // are therefore compared with the scalar result alone.
        if (p.w % 2 == 0 && p.h % 2 == 0) {
            EXPECT_EQ(scalar, bgrByFormula(p.i420, p.w, p.h)) << p.w << "x" << p.h;
        }
        for (mmv::ConvertPath path : {mmv::ConvertPath::Sse41, mmv::ConvertPath::Avx2}) {
            // The same fill as in the scalar buffer makes untouched bytes compare equal. With a
            // height of 3 the last row keeps 0xEE in both, so a kernel that writes into it is
            // caught.
            std::vector<uint8_t> out(bytes, 0xEE);
            if (!mmv::i420ToBgrWith(path, p.i420.data(), p.w, p.h, out.data(), p.w * 3))
                continue;  // not on this processor
            EXPECT_EQ(out, scalar) << "kernel " << static_cast<int>(path) << " at " << p.w << "x" << p.h;
        }
        std::vector<uint8_t> chosen(bytes, 0xEE);
        mmv::i420ToBgr(p.i420.data(), p.w, p.h, chosen.data(), p.w * 3);
        EXPECT_EQ(chosen, scalar) << p.w << "x" << p.h;
    }
}

}  // namespace
