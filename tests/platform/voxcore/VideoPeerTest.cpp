// The video stream our engine sends, read by ffmpeg from an SDP for each codec, and key frames on
// request as ffprobe sees them in the coded pictures.
#include "platform/capture/CaptureSource.h"
#include "platform/voxcore/EngineControl.h"
#include "platform/voxcore/RtpPacket.h"
#include "platform/voxcore/VideoPayload.h"
#include "platform/voxcore/voxcore.h"
#include "tests/platform/voxcore/PeerPrograms.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 352, kHeight = 288;

// Where toUdp() sends. The test that fills it in also owns the socket and closes it once the
// channel is deleted.
struct UdpOut
{
    int socket = -1;
    sockaddr_in rtp{}, rtcp{};
};
// Send hook that passes each packet on as one datagram; every kind but RTP goes to the RTCP
// address. Returns 0 when the whole packet was taken, otherwise 1.
int32_t toUdp(void* user, int32_t kind, const uint8_t* data, int32_t length, int32_t)
{
    auto* out = static_cast<UdpOut*>(user);
    const sockaddr_in& to = kind == TS_PACKET_RTP ? out->rtp : out->rtcp;
    return ::sendto(out->socket, data, static_cast<size_t>(length), 0, reinterpret_cast<const sockaddr*>(&to),
                    sizeof to) == length
               ? 0
               : 1;
}

// The coded pictures of the stream, put back together from the packets as a receiver would.
struct Collector
{
    // Held by collect() while it adds a packet and by the test while it writes the stream to a
    // file.
    std::mutex lock;
    voxcore::VideoDepacketiser depacketiser;
    std::vector<uint8_t> stream;
    explicit Collector(voxcore::VideoCodecKind kind) : depacketiser(kind) {}
};
// Send hook that rebuilds the coded stream in memory. Packets that are not RTP, or do not parse,
// are skipped and still reported as sent.
int32_t collect(void* user, int32_t kind, const uint8_t* data, int32_t length, int32_t)
{
    auto* c = static_cast<Collector*>(user);
    voxcore::RtpHeader h;
    if (kind != TS_PACKET_RTP || !voxcore::parseRtp(data, static_cast<size_t>(length), h))
        return 0;
    std::lock_guard<std::mutex> l(c->lock);
    c->depacketiser.add(h.payload, h.payloadLength);
    // The marker bit is set on the last packet of a picture, so the picture is complete here. The
    // depacketiser is then cleared, or the next picture would be appended to this one.
    if (h.marker) {
        c->stream.insert(c->stream.end(), c->depacketiser.picture().begin(), c->depacketiser.picture().end());
        c->depacketiser.clear();
    }
    return 0;
}

// Gives each test its own temporary directory and a capture source that draws the numbered test
// pattern at 352x288, 15 pictures a second.
class VideoPeer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so the string must be writable and holds the real
        // path afterwards.
        std::string name = (fs::temp_directory_path() / "mirel-videopeer-XXXXXX").string();
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        m_dir = name;
        ASSERT_EQ(TSVideo_SetCaptureDevice(capture::kTestPatternName), TS_OK);
        ASSERT_EQ(TSVideo_SetCaptureFrameSize(kWidth, kHeight), TS_OK);
        ASSERT_EQ(TSVideo_SetCaptureFrameRate(15.0f), TS_OK);
    }
    void TearDown() override
    {
        // Also stops the capture when a failed ASSERT left the test early.
        TSVideo_SetCaptureState(0);
        fs::remove_all(m_dir);
    }
    // Creates and starts a channel that only sends, without SRTP, handing its packets to the hook.
    // The checks are EXPECT because ASSERT cannot be used in a function that returns a value. The
    // caller deletes the channel.
    int32_t Sender(const char* codec, int pt, TS_VideoSendHook hook, void* user)
    {
        int32_t ch = 0;
        EXPECT_EQ(TSVideo_CreateChannel(&ch), TS_OK);
        TS_VideoEncoderParams enc{codec, pt, 512000, 15.0f, 0, kWidth, kHeight, 0, 255};
        EXPECT_EQ(TSVideo_SetEncoderParams(ch, &enc), TS_OK);
        TS_VideoStartParams start{0, hook, user, 1, 0, TS_VIDEO_SECURITY_NONE};
        EXPECT_EQ(TSVideo_StartChannel(ch, &start), TS_OK);
        return ch;
    }
    std::string m_dir;
};

TEST_F(VideoPeer, FfmpegDecodesTheStreamOfEachCodecFromAnSdp)
{
    struct Case
    {
        const char* codec;
        int pt;
        const char* rtpmap;
    };
    // The H.264 entry carries a second SDP line: mode 1 permits the fragments (FU-A) that large
    // NAL units are split into. The 98 in that line must equal the payload type beside it.
    const Case cases[] = {{"SPIRIT H.263", 96, "H263-1998/90000"},
                          {"SPIRIT H.264", 98, "H264/90000\na=fmtp:98 packetization-mode=1"},
                          {"SPIRIT MPEG-4", 99, "MP4V-ES/90000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codec);
        const uint16_t port = voxtest::freeUdpPair();
        ASSERT_NE(port, 0);
        const std::string sdp = m_dir + "/stream.sdp", raw = m_dir + "/frames.gray",
                          log = m_dir + "/ffmpeg.log";
        {
            // The inner block closes the file, so the SDP is fully written before ffmpeg opens it.
            std::ofstream f(sdp);
            f << "v=0\no=- 0 0 IN IP4 127.0.0.1\ns=test\nc=IN IP4 127.0.0.1\nt=0 0\nm=video " << port
              << " RTP/AVP " << c.pt << "\na=rtpmap:" << c.pt << " " << c.rtpmap << "\n";
        }
        // ffmpeg ends by itself after 20 pictures. Passthrough keeps it from repeating or dropping
        // pictures to even out the rate, and gray output is one byte per pixel, the luma that the
        // picture number is read from.
        voxtest::Program ffmpeg(
            {"ffmpeg", "-nostdin", "-loglevel", "error", "-protocol_whitelist", "file,udp,rtp", "-i", sdp,
             "-fps_mode", "passthrough", "-frames:v", "20", "-f", "rawvideo", "-pix_fmt", "gray", "-y", raw},
            log);
        // Capture starts only once ffmpeg listens: datagrams sent earlier would be lost, and with
        // them the first picture, the intra one that decoding has to start from.
        ASSERT_TRUE(voxtest::waitForUdp(port, 10000)) << voxtest::readText(log);
        UdpOut out;
        out.socket = ::socket(AF_INET, SOCK_DGRAM, 0);
        out.rtp.sin_family = out.rtcp.sin_family = AF_INET;
        out.rtp.sin_addr.s_addr = out.rtcp.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        out.rtp.sin_port = htons(port);
        out.rtcp.sin_port = htons(static_cast<uint16_t>(port + 1));
        const int32_t ch = Sender(c.codec, c.pt, toUdp, &out);
        ASSERT_EQ(TSVideo_SetCaptureState(1), TS_OK);
        // Twenty pictures take about 1.3 s at 15 a second. After 15 s ffmpeg is killed and the
        // status is -1, which fails the check below.
        const int status = ffmpeg.wait(15000);
        ASSERT_EQ(TSVideo_SetCaptureState(0), TS_OK);
        // The channel goes before the socket is closed, because its hook sends through that
        // socket.
        TSVideo_DeleteChannel(ch);
        ::close(out.socket);
        EXPECT_EQ(status, 0) << voxtest::readText(log);
        // Twenty whole pictures of the set size, at least half with a readable picture number, rising
        // (the coding may blur the number of a picture with much motion).
        const std::string frames = voxtest::readText(raw);
        // 20 x 352 x 288 = 2027520 bytes; the loop below relies on this size when it steps through
        // the pictures.
        ASSERT_EQ(frames.size(), size_t(20) * kWidth * kHeight) << voxtest::readText(log);
        int32_t last = -1;
        int readable = 0;
        for (int i = 0; i < 20; ++i) {
            const auto* y = reinterpret_cast<const uint8_t*>(frames.data()) + size_t(i) * kWidth * kHeight;
            const int32_t number = capture::readTestPatternIndex(y, kWidth, kHeight, kWidth);
            if (number < 0)
                continue;
            ++readable;
            // Gaps are allowed, repeats and steps back are not. Starting from -1 lets picture
            // number 0 pass.
            EXPECT_GT(number, last) << "picture " << i;
            last = number;
        }
        EXPECT_GE(readable, 10);
    }
}

TEST_F(VideoPeer, KeyFrameRequestMakesTheNextPictureIntraAsFfprobeSees)
{
    struct Case
    {
        const char* codec;
        voxcore::VideoCodecKind kind;
        const char* format;
    };
    const Case cases[] = {{"SPIRIT H.263", voxcore::VideoCodecKind::H263, "h263"},
                          {"SPIRIT H.264", voxcore::VideoCodecKind::H264, "h264"},
                          {"SPIRIT MPEG-4", voxcore::VideoCodecKind::Mpeg4, "m4v"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codec);
        Collector collector(c.kind);
        // One payload type serves all three codecs, as the collector goes by its codec kind and
        // never looks at the type.
        const int32_t ch = Sender(c.codec, 96, collect, &collector);
        ASSERT_EQ(TSVideo_SetCaptureState(1), TS_OK);
        // At 15 pictures a second about 10 pictures precede the request and 7 follow it, so the
        // second intra picture is expected near index 10.
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        ASSERT_EQ(TSVideo_SendKeyFrame(ch), TS_OK);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ASSERT_EQ(TSVideo_SetCaptureState(0), TS_OK);
        TSVideo_DeleteChannel(ch);
        const std::string file = m_dir + "/stream." + c.format, types = m_dir + "/types.txt";
        {
            std::lock_guard<std::mutex> l(collector.lock);
            std::ofstream f(file, std::ios::binary);
            f.write(reinterpret_cast<const char*>(collector.stream.data()),
                    static_cast<std::streamsize>(collector.stream.size()));
        }
        // ffprobe prints one line per picture, and p=0 drops the section name, so the first
        // character of a line is the picture type.
        ASSERT_EQ(voxtest::run({"ffprobe", "-v", "error", "-f", c.format, "-select_streams", "v",
                                "-show_entries", "frame=pict_type", "-of", "csv=p=0", file},
                               types),
                  0)
            << voxtest::readText(types);
        std::vector<char> pictureTypes;
        std::istringstream lines(voxtest::readText(types));
        for (std::string line; std::getline(lines, line);)
            if (!line.empty())
                pictureTypes.push_back(line[0]);
        ASSERT_GE(pictureTypes.size(), 12u);
        // The first picture and the one after the request are intra; every other is predicted.
        EXPECT_EQ(pictureTypes.front(), 'I');
        EXPECT_EQ(std::count(pictureTypes.begin(), pictureTypes.end(), 'I'), 2);
        // The search starts after the first picture, but the index counts from it. With no second
        // intra picture it equals the picture count.
        const auto second =
            std::find(pictureTypes.begin() + 1, pictureTypes.end(), 'I') - pictureTypes.begin();
        // The range of 8 to 13 leaves room for uneven timing around the 700 ms wait.
        EXPECT_GE(second, 8);
        EXPECT_LE(second, 13);
    }
}

}  // namespace
