// The RTSP client's text layer without a network: message writing and parsing, the npt Range
// parser, the session description step with its stream choice, and the text and configuration
// helpers.
#include "media/vidora/Protocol/Rtsp/TmxAsyncSocket.h"
#include "media/vidora/Protocol/Rtsp/streamer_play.h"
#include "media/vidora/Protocol/Rtsp/streamer_rtsp_client.h"
#include "media/vidora/Protocol/Rtsp/streamer_sdp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Parses a message held in a writable copy (with the byte behind it that parsing may use).
struct Parsed
{
    explicit Parsed(const std::string& text) : buffer(text.begin(), text.end())
    {
        buffer.push_back('\0');
        rc = RtspParseMessage(buffer.data(), static_cast<int>(text.size()), &headers);
    }
    std::vector<char> buffer;
    RtspHeaders headers{};
    int rc;
};

TEST(StreamerMessage, TransportAndRtpInfoAnswersAreRead)
{
    const Parsed setup(
        "RTSP/1.0 200 OK\r\nCSeq: 3\r\nSession: 12345678;timeout=60\r\n"
        "Transport: RTP/AVP/TCP;unicast;interleaved=2-3;ssrc=5F3E\r\n\r\n");
    ASSERT_EQ(setup.rc, 0);
    EXPECT_EQ(setup.headers.kind, 2);
    EXPECT_EQ(setup.headers.status, 200);
    EXPECT_EQ(setup.headers.cseq, 3u);
    EXPECT_TRUE(setup.headers.transportFlags & kTransportTcp);
    EXPECT_EQ(setup.headers.interleaved, 2);
    EXPECT_EQ(setup.headers.ssrc, 0x5F3Eu);
    EXPECT_EQ(setup.headers.sessionTimeout, 60);

    const Parsed udp(
        "RTSP/1.0 200 OK\r\ncseq: 4\r\nTransport: RTP/AVP;unicast;client_port=5000-5001;"
        "server_port=6970-6971;mode=\"RECORD\"\r\n\r\n");
    ASSERT_EQ(udp.rc, 0);
    EXPECT_EQ(udp.headers.cseq, 4u);
    EXPECT_EQ(udp.headers.serverPort[0], 6970);
    EXPECT_EQ(udp.headers.serverPort[1], 6971);
    EXPECT_EQ(udp.headers.clientPort[0], 5000);
    EXPECT_TRUE(udp.headers.transportFlags & kTransportRecord);

    const Parsed play(
        "RTSP/1.0 200 OK\r\nCSeq: 5\r\nRTP-Info: url=rtsp://h/a/track1;seq=17;rtptime=900,\r\n"
        " url=rtsp://h/a/track2;seq=18;rtptime=1800\r\n\r\n");
    ASSERT_EQ(play.rc, 0);
    ASSERT_EQ(play.headers.rtpInfoCount, 2);
    EXPECT_STREQ(play.headers.rtpInfo[0].url, "rtsp://h/a/track1");
    EXPECT_EQ(play.headers.rtpInfo[0].sequence, 17);
    EXPECT_EQ(play.headers.rtpInfo[1].rtpTime, 1800u);

    const Parsed three("RTSP/1.0 200 OK\r\nCSeq: 5\r\nRTP-Info: url=a;seq=1,url=b;seq=2,url=c;seq=3\r\n\r\n");
    EXPECT_EQ(three.rc, -92);
}

TEST(StreamerMessage, IncompleteAndShortBodies)
{
    const std::string answer = "RTSP/1.0 200 OK\r\nCSeq: 2\r\nContent-Length: 10\r\n\r\nv=0\r\ns=x\r\n";
    for (size_t cut : {size_t(5), size_t(20), answer.size() - 12, answer.size() - 1})
        EXPECT_EQ(Parsed(answer.substr(0, cut)).rc, -100) << cut;
    const Parsed whole(answer);
    ASSERT_EQ(whole.rc, 0);
    EXPECT_STREQ(whole.headers.entity.body, "v=0\r\ns=x\r\n");
    EXPECT_EQ(whole.headers.consumed, static_cast<int>(answer.size()));

    std::string withNul = "RTSP/1.0 200 OK\r\nCSeq: 2\r\nContent-Length: 6\r\n\r\nab";
    withNul += std::string(1, '\0') + "cde";
    EXPECT_EQ(Parsed(withNul).rc, -99);
    // No body is read for 304 whatever Content-Length says.
    EXPECT_EQ(Parsed("RTSP/1.0 304 Not Modified\r\nCSeq: 2\r\nContent-Length: 10\r\n\r\n").rc, 0);
    // A server request is a request line with its method and URL.
    const Parsed request("OPTIONS rtsp://h/a RTSP/1.0\r\nCSeq: 9\r\n\r\n");
    ASSERT_EQ(request.rc, 0);
    EXPECT_EQ(request.headers.kind, 1);
    EXPECT_STREQ(request.headers.method, "OPTIONS");
    EXPECT_STREQ(request.headers.url, "rtsp://h/a");
}

TEST(StreamerMessage, RequestsAndRepliesAreWrittenInOrder)
{
    char text[kRtspTextBytes];
    RtspHeaders setup{};
    setup.kind = 1;
    setup.method = "SETUP";
    setup.url = "rtsp://127.0.0.1/clip/trackID=1";
    setup.userAgent = kRtspUserAgent;
    setup.cseq = 3;
    setup.session = "ab12";
    setup.transportFlags = kTransportTcp;
    ASSERT_GT(RtspBuildMessage(&setup, text, sizeof(text)), 0);
    EXPECT_STREQ(
        text,
        "SETUP rtsp://127.0.0.1/clip/trackID=1 RTSP/1.0\r\nUser-agent: Tesmo Engine/1.0\r\nCSeq: 3\r\n"
        "Session: ab12\r\nTransport: RTP/AVP/TCP;unicast\r\n\r\n");

    setup.transportFlags = 0;
    setup.clientPort[0] = 5000;
    setup.clientPort[1] = 5001;
    ASSERT_GT(RtspBuildMessage(&setup, text, sizeof(text)), 0);
    EXPECT_NE(std::strstr(text, "Transport: RTP/AVP;unicast;client_port=5000-5001\r\n"), nullptr);

    RtspHeaders reply{};
    reply.kind = 2;
    reply.status = 200;
    reply.userAgent = kRtspUserAgent;
    reply.cseq = 77;
    const int n = RtspBuildMessage(&reply, text, sizeof(text));
    EXPECT_STREQ(text, "RTSP/1.0 200 OK\r\nUser-agent: Tesmo Engine/1.0\r\nCSeq: 77\r\n\r\n");
    EXPECT_EQ(n, static_cast<int>(std::strlen(text)));

    reply.status = 402;  // no phrase
    EXPECT_EQ(RtspBuildMessage(&reply, text, sizeof(text)), -94);
    const std::string longUrl = "rtsp://h/" + std::string(1020, 'a');
    setup.url = longUrl.c_str();
    EXPECT_EQ(RtspBuildMessage(&setup, text, sizeof(text)), -92);
    setup.url = "rtsp://h/a";
    EXPECT_EQ(RtspBuildMessage(&setup, text, 40), -92);  // does not fit
    setup.kind = 3;
    EXPECT_EQ(RtspBuildMessage(&setup, text, sizeof(text)), -99);
}

// Answers handled by a session that has sent one request (no socket is connected).
TEST(StreamerMessage, SessionHeaderTimeOutAndQoe)
{
    struct Case
    {
        std::string headers;
        int result;
        const char* sessionId;
        int timeoutMs;
        int keepAliveTicks;
    };
    const Case cases[] = {
        {"Session: 12345678;timeout=60\r\n", 0, "12345678", 60000, 700},
        {"Session: abc;timeout=10\r\n", 0, "abc", 10000, 100},  // half the time-out, not 0
        {"Session: abc;timeout=0\r\n", 0, "abc", 60000, 700},
        {"Session: " + std::string(32, 'x') + "\r\n", -92, "", 60000, 700},
    };
    for (const Case& c : cases) {
        StreamerOpenParams params{60000, 1000, 64, 0, 1, 1};
        int result = 1;
        StreamerSession* s = StreamerOpen("rtsp://127.0.0.1/clip", &params, &result);
        TmxAsyncSocket socket;
        s->message->cseq = 1;
        const std::string answer = "RTSP/1.0 200 OK\r\nCSeq: 1\r\n" + c.headers + "\r\n";
        std::memcpy(s->receive, answer.data(), answer.size());
        EXPECT_EQ(RtspHandleMessage(s, s->message, &socket, s->receive, 0, static_cast<int>(answer.size())),
                  c.result)
            << c.headers;
        EXPECT_STREQ(s->message->sessionId, c.sessionId);
        EXPECT_EQ(s->sessionTimeoutMs, c.timeoutMs);
        EXPECT_EQ(s->keepAliveTicks, c.keepAliveTicks);
        StreamerFree(s);
    }

    StreamerOpenParams params{60000, 1000, 64, 0, 1, 1};
    int result = 1;
    StreamerSession* s = StreamerOpen("rtsp://127.0.0.1/clip", &params, &result);
    TmxAsyncSocket socket;
    s->message->cseq = 2;
    s->adaptation = 1;
    for (const std::string& qoe :
         {std::string("3GPP-QoE-Metrics: url=x;rate=300"), std::string("3GPP-QoE-Metrics: off")}) {
        const std::string answer = "RTSP/1.0 200 OK\r\nCSeq: 2\r\n" + qoe + "\r\n\r\n";
        std::memcpy(s->receive, answer.data(), answer.size());
        ASSERT_EQ(RtspHandleMessage(s, s->message, &socket, s->receive, 0, static_cast<int>(answer.size())),
                  0);
    }
    EXPECT_EQ(s->streams[kStreamerVideo].bandwidth, 300u);
    EXPECT_EQ(s->adaptation, 0);
    // Before any request there is nothing to answer.
    s->message->cseq = 0;
    EXPECT_EQ(RtspHandleMessage(s, s->message, &socket, s->receive, 0, 20), -90);
    StreamerFree(s);
}

TEST(StreamerMessage, RangeValues)
{
    struct Case
    {
        const char* value;
        uint32_t previousEnd;
        int result;
        uint32_t start;
        uint32_t end;
    };
    const Case cases[] = {
        {"npt=0.000-12.500", 0, 1, 0, 12500},
        {"npt=10-", 50000, 1, 10000, 50000},
        {"npt=1:00-0:30", 0, -1, 0, 0},
        {"npt=0:01:02.5-0:02:00", 0, 1, 62500, 120000},
        {"npt=now-", 9, 1, 0, 0},
        {"smpte=0:10:00-", 9, -1, 0, 0},
        {"npt=83.250-120", 0, 1, 83250, 120000},
        {"npt=0:61-", 90000, -1, 0, 0},
    };
    for (const Case& c : cases) {
        uint32_t start = 7, end = c.previousEnd;
        EXPECT_EQ(ParseRange(c.value, &start, &end), c.result) << c.value;
        EXPECT_EQ(start, c.start) << c.value;
        EXPECT_EQ(end, c.end) << c.value;
    }
}

TEST(StreamerText, NumbersScannerAndConfiguration)
{
    EXPECT_EQ(StrReadMs("12.5", nullptr), 12500u);
    EXPECT_EQ(StrReadMs("1.23456", nullptr), 1234u);
    EXPECT_EQ(StrReadMs("99999999999", nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(StrReadUnsigned("99999999999", nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(StrReadSigned("-42x", nullptr), -42);
    EXPECT_EQ(StrReadHex("5f3E", nullptr), 0x5F3Eu);
    uint16_t a = 0, b = 0;
    EXPECT_EQ(StrScan("6970-6971", "%hu-%hu", &a, &b), 2);
    EXPECT_EQ(b, 6971);
    EXPECT_EQ(StrScan("x-1", "%hu-%hu", &a, &b), 0);

    int32_t length = 0;
    uint8_t* bytes = StreamerHexDecode("1210F", 5, &length);
    ASSERT_NE(bytes, nullptr);
    ASSERT_EQ(length, 3);
    EXPECT_EQ(bytes[0], 0x12);
    EXPECT_EQ(bytes[1], 0x10);
    EXPECT_EQ(bytes[2], 0xF0);
    StreamerRelease(bytes);
    uint8_t out[8];
    EXPECT_EQ(StreamerBase64Decode("aGk=", 4, out, sizeof(out)), 2u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 2), "hi");
    EXPECT_EQ(StreamerBase64Decode("aGVsbG8gd29ybGQ=", 16, out, 4), 4u);  // bounded by the room
}

// A session whose DESCRIBE answer body is `sdp`, run through the description step.
class SdpStep
{
public:
    explicit SdpStep(const std::string& sdp, const char* contentBase = "rtsp://127.0.0.1/clip/")
        : m_body(sdp.begin(), sdp.end())
    {
        m_body.push_back('\0');
        StreamerOpenParams params{60000, 1000, 64, 0, 1, 1};
        int result = 1;
        session = StreamerOpen("rtsp://127.0.0.1/clip", &params, &result);
        m_entity.body = m_body.data();
        m_entity.contentBase = contentBase;
        session->entity = &m_entity;
        rc = StreamerParseSdp(session);
    }
    ~SdpStep() { StreamerFree(session); }
    const RtpStream& Audio() const { return session->streams[kStreamerAudio]; }
    const RtpStream& Video() const { return session->streams[kStreamerVideo]; }

    StreamerSession* session;
    int rc;

private:
    std::vector<char> m_body;
    RtspEntity m_entity{};
};

const char kHead[] = "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=Session\r\nt=0 0\r\n";

TEST(StreamerSdp, AudioChoicePassesOverWhatCannotBePlayed)
{
    const SdpStep amr(std::string(kHead) +
                      "m=audio 0 RTP/AVP 98\r\na=rtpmap:98 AMR-WB/16000\r\na=control:trackID=1\r\n"
                      "m=audio 0 RTP/AVP 97\r\na=rtpmap:97 AMR/8000\r\na=fmtp:97 octet-align=1\r\n"
                      "a=control:trackID=2\r\nb=AS:0\r\n");
    ASSERT_EQ(amr.rc, 0);
    EXPECT_EQ(amr.session->audioPresent, 1);
    EXPECT_EQ(amr.Audio().codecKind, kSdpAmr);
    EXPECT_EQ(amr.Audio().payloadType, 97);
    EXPECT_STREQ(amr.Audio().controlUrl, "trackID=2");
    EXPECT_EQ(amr.Audio().bandwidth, 64u);
    EXPECT_EQ(amr.Audio().clockRate, 8000u);
    EXPECT_EQ(amr.session->aggregate, 1);  // a relative control URL

    const SdpStep lbr(std::string(kHead) +
                      "m=audio 0 RTP/AVP 96\r\na=rtpmap:96 mpeg4-generic/16000/1\r\n"
                      "a=fmtp:96 streamtype=5; mode=AAC-lbr; config=1408\r\n");
    EXPECT_EQ(lbr.session->audioPresent, 0);

    const SdpStep hbr(std::string(kHead) +
                      "m=audio 0 RTP/AVP 96\r\nb=AS:20000\r\na=rtpmap:96 mpeg4-generic/44100/2\r\n"
                      "a=fmtp:96 streamtype=5;profile-level-id=15;mode=AAC-hbr;config=1210;"
                      "IndexLength=3;IndexDeltaLength=3\r\n");
    ASSERT_EQ(hbr.session->audioPresent, 1);
    EXPECT_EQ(hbr.Audio().sizeLength, 13);
    EXPECT_EQ(hbr.Audio().bandwidth, 10240u);
    EXPECT_EQ(hbr.Audio().channels, 2u);
    EXPECT_EQ(hbr.Audio().aacFlag, 514);
    EXPECT_EQ(hbr.Audio().coreSampleRate, 44100u);
    EXPECT_EQ(hbr.Audio().coreChannels, 2u);
    ASSERT_EQ(hbr.session->audioConfigLength, 2);
    EXPECT_EQ(hbr.session->audioConfig[0], 0x12);

    const SdpStep otherType(std::string(kHead) + "m=audio 0 RTP/AVP 97\r\na=rtpmap:96 AMR/8000\r\n");
    EXPECT_EQ(otherType.session->audioPresent, 0);
}

TEST(StreamerSdp, VideoParameterSetsAndSessionLines)
{
    const SdpStep h264(
        "v=0\r\ns=LIVE\r\na=control:*\r\na=range:npt=0-120.5\r\n"
        "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\n"
        "a=fmtp:96 "
        "packetization-mode=1;sprop-parameter-sets=Z0IACpZUBQHsgA==,aM4xUg==;profile-level-id=42000a\r\n"
        "a=control:rtsp://127.0.0.1/clip/video\r\n"
        "m=audio 0 RTP/AVP 97\r\na=rtpmap:97 AMR/8000\r\n"
        "m=audio 0 RTP/AVP 0\r\nm=audio 0 RTP/AVP 0\r\nm=audio 0 RTP/AVP 0\r\n"
        "m=audio 0 RTP/AVP 98\r\na=rtpmap:98 QCELP/8000\r\n");
    ASSERT_EQ(h264.rc, 0);
    EXPECT_EQ(h264.session->live, 1);
    EXPECT_EQ(h264.session->aggregate, 1);
    EXPECT_EQ(h264.session->sessionControl, nullptr);  // "*" is not kept
    EXPECT_EQ(h264.session->rangeEnd, 120500u);
    EXPECT_EQ(h264.session->videoPresent, 1);
    EXPECT_EQ(h264.Video().codecKind, kSdpH264);
    const uint8_t sps[] = {0x67, 0x42, 0x00, 0x0A, 0x96, 0x54, 0x05, 0x01, 0xEC, 0x80};
    const uint8_t pps[] = {0x68, 0xCE, 0x31, 0x52};
    std::vector<uint8_t> expected = {0, 0, 1};
    expected.insert(expected.end(), sps, sps + sizeof(sps));
    expected.insert(expected.end(), {0, 0, 1});
    expected.insert(expected.end(), pps, pps + sizeof(pps));
    ASSERT_EQ(h264.session->parameterSetsLength, static_cast<int>(expected.size()));
    EXPECT_EQ(std::vector<uint8_t>(h264.session->parameterSets,
                                   h264.session->parameterSets + h264.session->parameterSetsLength),
              expected);
    EXPECT_EQ(h264.session->parameterSetsDelivered, 0);
    // The sixth block (QCELP) is never read; the AMR block is the audio stream.
    EXPECT_EQ(h264.Audio().codecKind, kSdpAmr);

    const SdpStep unnamed("v=0\r\nm=video 0 RTP/AVP 96\r\na=rtpmap:96 H263-1998/90000\r\n");
    EXPECT_EQ(unnamed.session->live, 0);
    EXPECT_EQ(unnamed.Video().codecKind, kSdpH263v1998);

    EXPECT_EQ(SdpStep("x=0\r\n").rc, 106);
}

TEST(StreamerSession, OpenTakesHostPortAndCleansTheUrl)
{
    struct Case
    {
        const char* url;
        const char* host;
        uint16_t port;
        const char* clean;
    };
    const Case cases[] = {
        {"  rtsp://10.0.0.1/my clip.mp4 ", "10.0.0.1", 554, "rtsp://10.0.0.1/my%20clip.mp4"},
        {"rtsp://10.0.0.1:8554/a", "10.0.0.1", 8554, "rtsp://10.0.0.1:8554/a"},
        {"rtsp://10.0.0.1:855400/a", "", 554, "rtsp://10.0.0.1:855400/a"},
        {"rtsp://10.0.0.1", "", 554, "rtsp://10.0.0.1"},
    };
    StreamerOpenParams params{60000, 1000, 64, 0, 1, 1};
    for (const Case& c : cases) {
        int result = 1;
        StreamerSession* s = StreamerOpen(c.url, &params, &result);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(result, 0);
        EXPECT_STREQ(s->host, c.host) << c.url;
        EXPECT_EQ(s->port, c.port) << c.url;
        EXPECT_STREQ(s->url, c.clean);
        EXPECT_EQ(s->state, 1);
        EXPECT_EQ(s->transport, 1);
        // Without a host the connect fails at once.
        if (!*c.host) {
            EXPECT_EQ(StreamerTick(s, 50), 1);
            EXPECT_EQ(s->status, -12);
        }
        StreamerFree(s);
    }
    int result = 1;
    EXPECT_EQ(StreamerOpen(nullptr, &params, &result), nullptr);
    EXPECT_EQ(result, -5);
    result = 1;
    EXPECT_EQ(StreamerOpen(("rtsp://h/" + std::string(1100, 'a')).c_str(), &params, &result), nullptr);
    EXPECT_EQ(result, 1);
}

}  // namespace
