// RTCP over UDP against the scripted server: with the session's own receivers (no test hook),
// the server's RTCP port receives a receiver report with the client's CNAME about every 2 s,
// answers a sender report with its LSR; RTP from the announced server port reaches the jitter
// buffer and RTP from any other port is dropped.
#include "tests/media/vidora/Protocol/Rtsp/StreamerTestSupport.h"
#include "tests/peers/rtsp/ScriptedRtspPeer.h"

#include "media/vidora/Protocol/Rtsp/streamer_rtcp.h"
#include "media/vidora/Protocol/Rtsp/streamer_rtp.h"

#include <gtest/gtest.h>

#include <chrono>

using mirelpeers::ScriptedRtspPeer;
using rtsptest::RtpPacket;
using rtsptest::StepUntil;
using rtsptest::UdpPort;

namespace {

// One audio track with payload type 97, the type the test's RTP packets must carry. Its control
// name, trackID=1, comes back in the RTP-Info of the PLAY answer.
const char kAmrSdp[] =
    "v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=clip\r\nt=0 0\r\na=range:npt=0-120.000\r\n"
    "m=audio 0 RTP/AVP 97\r\na=rtpmap:97 AMR/8000\r\na=control:trackID=1\r\n";

// Reads four bytes in network order without checking bounds, so d must hold at least at + 4 bytes.
uint32_t Be32(const std::vector<uint8_t>& d, size_t at)
{
    return uint32_t(d[at]) << 24 | uint32_t(d[at + 1]) << 16 | uint32_t(d[at + 2]) << 8 | d[at + 3];
}

}  // namespace

TEST(RtcpOverUdp, ReportsEveryTwoSecondsAndOnlyTheServersRtpIsTaken)
{
    // The first two ports are announced to the client in the SETUP answer; the stranger's never
    // is, and only that sets its packets apart.
    UdpPort serverRtp, serverRtcp, stranger;
    ScriptedRtspPeer peer;
    const std::string ports = std::to_string(serverRtp.Port()) + "-" + std::to_string(serverRtcp.Port());
    ASSERT_TRUE(peer.Start([&](ScriptedRtspPeer& p, const ScriptedRtspPeer::Request& r) {
        const std::string session = "Session: s1\r\n";
        const std::string base = "rtsp://127.0.0.1:" + std::to_string(p.Port()) + "/clip/";
        // A SETUP that asks for TCP gets 461, which makes the client try again over UDP. That
        // answer repeats its Transport header and adds the server's ports and the SSRC 5EED, which
        // the receiver reports must name later. PLAY announces 100 as the first sequence number.
        if (r.method == "DESCRIBE")
            p.Write(ScriptedRtspPeer::Answer(
                200, "OK", r.cseq, "Content-Base: " + base + "\r\nContent-Type: application/sdp\r\n",
                kAmrSdp));
        else if (r.method == "SETUP" && r.Header("Transport").find("TCP") != std::string::npos)
            p.Write(ScriptedRtspPeer::Answer(461, "Unsupported transport", r.cseq));
        else if (r.method == "SETUP")
            p.Write(ScriptedRtspPeer::Answer(200, "OK", r.cseq,
                                             session + "Transport: " + r.Header("Transport") +
                                                 ";server_port=" + ports + ";ssrc=5EED\r\n"));
        else if (r.method == "PLAY")
            p.Write(ScriptedRtspPeer::Answer(200, "OK", r.cseq,
                                             session + "RTP-Info: url=" + base +
                                                 "trackID=1;seq=100;rtptime=0\r\n"
                                                 "Range: npt=0.000-120.000\r\n"));
        else
            p.Write(ScriptedRtspPeer::Answer(200, "OK", r.cseq, session));
    }));
    StreamerOpenParams params{60000, 1000, 64, 0, 1, 1};
    int result = 1;
    StreamerSession* s = StreamerOpen(peer.Url("/clip").c_str(), &params, &result);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(StepUntil(
        s, [&] { return s->state == kStreamerPlaying; }, 2000));
    RtpStream& audio = s->streams[kStreamerAudio];
    // Shows that the session did fall back to UDP, and that the receiver and RTCP session used
    // below exist.
    ASSERT_EQ(s->transport, 2);
    ASSERT_NE(audio.receiver, nullptr);
    ASSERT_NE(audio.rtcpSession, nullptr);

    // Packets from the server's RTP port are stored; a stranger's are dropped.
    std::vector<uint8_t> frame = {0xF0, 0x44, 1, 2, 3, 4, 5};
    // The server sends 100 to 104 and the stranger 105 to 109. With separate numbers an accepted
    // stranger's packet would raise both the count and the highest sequence, and could not pass
    // for a duplicate.
    for (uint16_t i = 0; i < 5; ++i) {
        std::vector<uint8_t> p = RtpPacket(97, uint16_t(100 + i), 12);
        p.insert(p.end(), frame.begin(), frame.end());
        ASSERT_TRUE(serverRtp.SendTo(audio.clientRtpPort, p));
        std::vector<uint8_t> q = RtpPacket(97, uint16_t(105 + i), 12);
        q.insert(q.end(), frame.begin(), frame.end());
        ASSERT_TRUE(stranger.SendTo(audio.clientRtpPort, q));
    }
    ASSERT_TRUE(StepUntil(
        s, [&] { return audio.receiver->receivedCount >= 5; }, 2000, nullptr, 5));
    // The condition never holds, so the session keeps stepping for a while and a late packet from
    // the stranger would still be counted.
    StepUntil(
        s, [] { return false; }, 20, nullptr, 5);
    EXPECT_EQ(audio.receiver->receivedCount, 5u);
    EXPECT_EQ(audio.receiver->highestSequence, 104);

    // Receiver reports, about 2 s apart, without a sender report: LSR and DLSR 0.
    std::vector<std::vector<uint8_t>> reports;
    std::vector<std::chrono::steady_clock::time_point> times;
    // Takes all datagrams waiting, until an empty one, and keeps reports and times in step by
    // index.
    const auto collect = [&] {
        for (;;) {
            std::vector<uint8_t> d = serverRtcp.Receive(0);
            if (d.empty())
                return;
            reports.push_back(d);
            times.push_back(std::chrono::steady_clock::now());
        }
    };
    ASSERT_TRUE(StepUntil(
        s,
        [&] {
            collect();
            return reports.size() >= 2;
        },
        4000, nullptr, 5));
    // This refers into reports, so it is used only before the next collect, whose push_back may
    // move the elements.
    const std::vector<uint8_t>& rr = reports[0];
    // The receiver report takes 32 bytes: its length field of 7 means 8 words of 4 bytes. The
    // source description takes 24: a 4-byte header, the SSRC, type, length, 12 characters of CNAME
    // and 2 bytes of padding.
    ASSERT_EQ(rr.size(), 56u);
    // 0x81 is version 2 with one report block, and 201 is the receiver report type.
    EXPECT_EQ(rr[0], 0x81);
    EXPECT_EQ(rr[1], 201);
    EXPECT_EQ(rr[3], 7);
    EXPECT_EQ(Be32(rr, 8), 0x5EEDu);
    // The extended highest sequence number: no wraparound yet, so it is plain 104.
    EXPECT_EQ(Be32(rr, 16), 104u);
    EXPECT_EQ(Be32(rr, 24), 0u);
    EXPECT_EQ(Be32(rr, 28), 0u);
    EXPECT_EQ(rr[41], 12);
    EXPECT_EQ(std::string(rr.begin() + 42, rr.begin() + 54), "TESMO ENGINE");
    const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(times[1] - times[0]).count();
    // The limits are wide around 2 s to allow for scheduling delays.
    EXPECT_GE(gap, 1000);
    EXPECT_LE(gap, 4000);

    // A sender report from the server's RTCP port is answered with its LSR.
    std::vector<uint8_t> sr = {0x80, 200, 0, 6, 0, 0, 0x5E, 0xED, 0, 0, 0x12, 0x34, 0x56, 0x78, 0, 0};
    // A length field of 6 means 7 words, or 28 bytes. LSR is the middle 32 bits of the NTP time in
    // bytes 8 to 15, here 12 34 56 78.
    sr.resize(28, 0);
    const size_t seen = reports.size();
    ASSERT_TRUE(StepUntil(
        s,
        [&] {
            collect();
            // Only a report that came after the count was taken may match.
            if (reports.size() > seen && Be32(reports.back(), 24) == 0x12345678u)
                return true;
            // Sent again on each step, since a datagram may be lost or arrive just after a report
            // has gone out.
            serverRtcp.SendTo(audio.clientRtcpPort, sr);
            return false;
        },
        4000, nullptr, 5));
    StreamerFree(s);
}
