// The RTSP client's session against the scripted peer: the whole road with the interleaved-then-UDP
// SETUP fallback, keep-alives, throttling, seek and TEARDOWN, and the answers GStreamer's server
// will not give (error statuses, redirects, server requests, split and overlapping answers,
// silence, a closed connection).
#include "media/vidora/Protocol/Rtsp/TmxAsyncSocket.h"
#include "tests/media/vidora/Protocol/Rtsp/StreamerTestSupport.h"
#include "tests/peers/rtsp/ScriptedRtspPeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>

using mirelpeers::ScriptedRtspPeer;
using rtsptest::CountingSink;
using rtsptest::Interleaved;
using rtsptest::RtpPacket;
using rtsptest::Seen;
using rtsptest::StepUntil;
using rtsptest::UdpPort;

namespace {

// Steps of 50 ms on the session's clock, so 2000 of them cover 100 s: a wait that goes wrong
// outlasts the 60 s time-out given to StreamerOpen, and the session's own failure shows before the
// wait gives up.
constexpr int kSteps = 2000;

// The audio comes first, so its SETUP goes out first, although the sink and the session index the
// streams by kind. The controls are relative and resolve against the Content-Base; the range of
// 120.000 s must come out as a rangeEnd of 120000 ms.
const char kSdp[] =
    "v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=clip\r\nt=0 0\r\na=range:npt=0-120.000\r\n"
    "m=audio 0 RTP/AVP 97\r\na=rtpmap:97 AMR/8000\r\na=control:trackID=1\r\n"
    "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\n"
    "a=fmtp:96 "
    "packetization-mode=1;sprop-parameter-sets=Z0IACpZUBQHsgA==,aM4xUg==\r\na=control:trackID=2\r\n";

// One peer, one sink and at most one live session per test. The sink outlives the sessions a test
// opens in turn, so its counters run on, and a later session's packets are measured from a count
// taken beforehand.
class StreamerSessionTest : public ::testing::Test
{
protected:
    // Frees the session a test left open while the peer is still running. A test that frees or
    // closes its session itself must leave the pointer null or pointing at a newer session, or it
    // would be freed twice.
    void TearDown() override
    {
        if (session)
            StreamerFree(session);
        peer.Stop();
    }

    // Opens the session and hangs the sink on it before the first step, so no packet or receiver
    // start goes uncounted. The ASSERTs here leave this helper and not the calling test.
    void Open(const std::string& path = "/clip")
    {
        StreamerOpenParams params{60000, 1000, 64, 0, 1, 1};
        // Starts at 1 so that the check for 0 below proves StreamerOpen wrote it.
        int result = 1;
        session = StreamerOpen(peer.Url(path).c_str(), &params, &result);
        ASSERT_NE(session, nullptr);
        ASSERT_EQ(result, 0);
        const StreamerRtpSink s = sink.Sink();
        StreamerSetSink(session, &s);
    }

    // The closing slash matters: the control "trackID=1" is appended to it to give the SETUP
    // address. The keep-alive uses this address as it is, while PLAY and PAUSE go to the opened
    // address without the slash.
    std::string Base() const { return peer.Url("/clip/"); }

    // A DESCRIBE answer with the description and its Content-Base.
    std::string Described(int cseq) const
    {
        return ScriptedRtspPeer::Answer(
            200, "OK", cseq, "Content-Base: " + Base() + "\r\nContent-Type: application/sdp\r\n", kSdp);
    }

    // First sequence and time of each track: 100 and 8000 for the sound, 200 and 90000 for the
    // picture, each time being one second at that track's clock rate. The tests look for these
    // numbers in what the sink was started with.
    std::string RtpInfo() const
    {
        return "RTP-Info: url=" + Base() + "trackID=1;seq=100;rtptime=8000,url=" + Base() +
               "trackID=2;seq=200;rtptime=90000\r\n";
    }

    ScriptedRtspPeer peer;
    CountingSink sink;
    StreamerSession* session = nullptr;
};

// Plays a server that refuses interleaved transport, as a UDP-only server does.
TEST_F(StreamerSessionTest, MainRoadOverUdpAfterTheFallback)
{
    UdpPort serverRtp, serverRtcp(static_cast<uint16_t>(0));
    UdpPort stranger;
    // The two ports are bound separately and need not be neighbours; the client has to take both
    // numbers from the answer.
    const std::string serverPorts =
        std::to_string(serverRtp.Port()) + "-" + std::to_string(serverRtcp.Port());
    ASSERT_TRUE(peer.Start([&](ScriptedRtspPeer& p, const ScriptedRtspPeer::Request& r) {
        // Hides the fixture's pointer of the same name inside the callback. The timeout=20 in it
        // sets the session's time-out and, through that, the keep-alive period.
        const std::string session = "Session: sess42;timeout=20\r\n";
        if (r.method == "DESCRIBE") {
            p.Write(Described(r.cseq));
        } else if (r.method == "SETUP" && r.Header("Transport").find("TCP") != std::string::npos) {
            // Carries no Session header, so the client has no session id yet when it repeats the
            // SETUP for UDP; the third request is checked for that.
            p.Write(ScriptedRtspPeer::Answer(461, "Unsupported transport", r.cseq));
        } else if (r.method == "SETUP") {
            const std::string transport = r.Header("Transport");
            // Echoes the client's own ports and adds the server's. The ssrc is hexadecimal: 1A2B
            // must be read as 0x1A2B.
            p.Write(ScriptedRtspPeer::Answer(
                200, "OK", r.cseq,
                session + "Transport: " + transport + ";server_port=" + serverPorts + ";ssrc=1A2B\r\n"));
        } else if (r.method == "PLAY") {
            p.Write(ScriptedRtspPeer::Answer(200, "OK", r.cseq,
                                             session + RtpInfo() + "Range: npt=0.000-120.000\r\n"));
        } else {
            // Serves the keep-alive OPTIONS, PAUSE and TEARDOWN, which need no more than a 200
            // with the session id.
            p.Write(ScriptedRtspPeer::Answer(200, "OK", r.cseq, session));
        }
    }));
    Open();
    std::vector<int> statuses;
    ASSERT_TRUE(StepUntil(
        session, [&] { return session->state == kStreamerPlaying; }, kSteps, &statuses));
    EXPECT_TRUE(Seen(statuses, 1));
    EXPECT_EQ(session->transport, 2);
    EXPECT_EQ(session->sessionTimeoutMs, 20000);
    // In steps of 50 ms, 200 ticks are 10 s.
    EXPECT_EQ(session->keepAliveTicks, 200);  // half the 20 s time-out, not 0
    EXPECT_EQ(session->rangeEnd, 120000u);

    const auto requests = peer.Requests();
    // DESCRIBE, the sound's SETUP over TCP, the same again over UDP, the picture's SETUP and PLAY.
    // The refusal is remembered: the second stream asks for UDP at once, otherwise there would be
    // six.
    ASSERT_EQ(requests.size(), 5u);
    const std::string url = peer.Url("/clip");
    // Compares the whole text, so the order of the headers and the closing blank line are held
    // fast as well as the values.
    EXPECT_EQ(requests[0].text, "DESCRIBE " + url +
                                    " RTSP/1.0\r\nUser-agent: Tesmo Engine/1.0\r\nCSeq: 1\r\n"
                                    "Accept: application/sdp\r\n\r\n");
    EXPECT_EQ(requests[1].text, "SETUP " + Base() +
                                    "trackID=1 RTSP/1.0\r\nUser-agent: Tesmo Engine/1.0\r\nCSeq: 2\r\n"
                                    "Transport: RTP/AVP/TCP;unicast\r\n\r\n");
    EXPECT_EQ(requests[2].url, Base() + "trackID=1");
    // The repeated SETUP is a new request with a number of its own.
    EXPECT_EQ(requests[2].cseq, 3);
    EXPECT_EQ(requests[2].Header("Session"), "");
    const uint16_t audioPort = session->streams[kStreamerAudio].clientRtpPort;
    // RTP takes the even port and RTCP the odd one after it, as the Transport header below
    // announces.
    EXPECT_EQ(audioPort % 2, 0);
    EXPECT_EQ(requests[2].Header("Transport"), "RTP/AVP;unicast;client_port=" + std::to_string(audioPort) +
                                                   "-" + std::to_string(audioPort + 1));
    EXPECT_EQ(requests[3].url, Base() + "trackID=2");
    EXPECT_EQ(requests[3].Header("Session"), "sess42");
    EXPECT_EQ(requests[4].text,
              "PLAY " + url +
                  " RTSP/1.0\r\nUser-agent: Tesmo Engine/1.0\r\nCSeq: 5\r\nSession: sess42\r\n"
                  "Range: npt=0.000-\r\n\r\n");
    EXPECT_EQ(sink.starts[kStreamerAudio], 1);
    EXPECT_EQ(sink.startSequence[kStreamerAudio], 100);
    EXPECT_EQ(sink.startTime[kStreamerVideo], 90000u);
    EXPECT_EQ(session->streams[kStreamerVideo].ssrc, 0x1A2Bu);

    // RTP from the announced server port arrives; what another port sends is dropped.
    for (uint16_t i = 0; i < 5; ++i) {
        // Both senders use the same payload type and differ in port and sequence range, 100 to 104
        // against 900 to 904, so a packet let through from the wrong port shows in the count and
        // in its number.
        ASSERT_TRUE(serverRtp.SendTo(audioPort, RtpPacket(97, 100 + i)));
        ASSERT_TRUE(stranger.SendTo(audioPort, RtpPacket(97, 900 + i)));
    }
    ASSERT_TRUE(StepUntil(
        session, [&] { return sink.packets[kStreamerAudio] >= 5; }, kSteps));
    // The condition is never true, so all 20 steps run: one more second on the session's clock in
    // which a stray packet would still be counted.
    StepUntil(
        session, [] { return false; }, 20);
    EXPECT_EQ(sink.packets[kStreamerAudio], 5);
    for (const auto& packet : sink.firstPackets[kStreamerAudio])
        EXPECT_LT(packet[2] << 8 | packet[3], 900);

    // The keep-alive goes to the content base once the period has passed.
    ASSERT_TRUE(StepUntil(
        session, [&] { return peer.Requests().size() >= 6; }, 400));
    EXPECT_EQ(peer.Requests()[5].method, "OPTIONS");
    EXPECT_EQ(peer.Requests()[5].url, Base());

    // A buffer at 80 % pauses the server; it plays again once below 50 %, keeping the receivers.
    sink.fill = 85;
    ASSERT_TRUE(StepUntil(
        session, [&] { return session->state == kStreamerPaused; }, kSteps));
    EXPECT_EQ(peer.Requests().back().method, "PAUSE");
    EXPECT_EQ(peer.Requests().back().url, url);
    // Between the two limits nothing may change. Without that gap a buffer hovering near one limit
    // would make the client send PAUSE and PLAY in turn.
    sink.fill = 60;
    StepUntil(
        session, [] { return false; }, 10);
    EXPECT_EQ(session->state, kStreamerPaused);
    sink.fill = 40;
    ASSERT_TRUE(StepUntil(
        session, [&] { return session->state == kStreamerPlaying; }, kSteps));
    EXPECT_EQ(peer.Requests().back().method, "PLAY");
    // Without a Range the server goes on from where it paused, so the receivers and their sequence
    // numbers stay valid and the start count remains 1.
    EXPECT_EQ(peer.Requests().back().Header("Range"), "");
    EXPECT_EQ(sink.starts[kStreamerAudio], 1);

    // A seek pauses, waits 200 ms after the answer and plays from the position.
    sink.fill = 0;
    // Marks where the seek's requests begin in the peer's record, which holds everything since the
    // start.
    const size_t before = peer.Requests().size();
    ASSERT_EQ(StreamerSeek(session, 83250), 0);
    statuses.clear();
    // Status 6 reports that the seek's PLAY has been answered; the list was emptied first so that
    // nothing older can match.
    ASSERT_TRUE(StepUntil(
        session, [&] { return Seen(statuses, 6); }, kSteps, &statuses));
    const auto seek = peer.Requests();
    ASSERT_GE(seek.size(), before + 2);
    EXPECT_EQ(seek[before].method, "PAUSE");
    EXPECT_EQ(seek.back().method, "PLAY");
    // 83250 ms written as seconds with three decimals. Unlike the resume above, the receivers are
    // started anew, since the sequence and time base change.
    EXPECT_EQ(seek.back().Header("Range"), "npt=83.250-");
    EXPECT_EQ(sink.starts[kStreamerAudio], 2);
    EXPECT_GE(sink.resets[kStreamerAudio], 1);
    // Refused at once by the return value, as 130000 lies past the rangeEnd of 120000.
    EXPECT_EQ(StreamerSeek(session, 130000), -14);  // beyond the range end

    // TEARDOWN goes out and the session ends within two steps.
    const size_t sent = peer.Requests().size();
    EXPECT_EQ(StreamerClose(session, 60), 1);
    // The close has taken the session over, so the pointer is cleared before any check can leave
    // the test and let TearDown free it again.
    session = nullptr;
    // With no session left to step, the wait is on the peer's record alone.
    ASSERT_TRUE(peer.WaitForRequests(sent + 1, 10000));
    EXPECT_EQ(peer.Requests().back().method, "TEARDOWN");
    EXPECT_EQ(peer.Requests().back().Header("Session"), "sess42");
}

TEST_F(StreamerSessionTest, StatusCodesOfAnswersEndTheSession)
{
    // An answer's code and reason, and the status the session must report for it. Several codes
    // may share one status, as 403 and 412 do.
    struct Case
    {
        int code;
        const char* reason;
        int status;
    };
    const Case cases[] = {{400, "Bad Request", -16},
                          {401, "Unauthorized", -17},
                          {403, "Forbidden", -18},
                          {412, "Precondition Failed", -18},
                          {404, "Not Found", -19},
                          {415, "Unsupported Media Type", -25},
                          {500, "Internal Server Error", -20},
                          {501, "Not Implemented", -21},
                          {454, "Session Not Found", -11}};
    // The peer's callback reads these while the test body sets them, hence atomic. The two are
    // stored one after the other, which is enough because no session is open at that moment to
    // send a request in between.
    std::atomic<int> answer{0};
    std::atomic<const char*> reason{""};
    ASSERT_TRUE(peer.Start([&](ScriptedRtspPeer& p, const ScriptedRtspPeer::Request& r) {
        p.Write(ScriptedRtspPeer::Answer(answer, reason.load(), r.cseq));
    }));
    for (const Case& c : cases) {
        answer = c.code;
        reason = c.reason;
        Open();
        std::vector<int> statuses;
        StepUntil(
            session, [&] { return !statuses.empty(); }, kSteps, &statuses);
        // The outcome of the wait is judged here, so that a failure names the code that brought no
        // status.
        ASSERT_FALSE(statuses.empty()) << c.code;
        EXPECT_EQ(statuses[0], c.status) << c.code;
        StreamerFree(session);
        session = nullptr;
    }
}

// The client does not connect to the new address itself: it leaves it in redirectUrl and goes
// idle, and opening it is up to the session's owner. Nothing needs to listen on port 9.
TEST_F(StreamerSessionTest, RedirectsAreTakenUpToTheCap)
{
    ASSERT_TRUE(peer.Start([&](ScriptedRtspPeer& p, const ScriptedRtspPeer::Request& r) {
        p.Write(ScriptedRtspPeer::Answer(301, "Moved Permanently", r.cseq,
                                         "Location: rtsp://127.0.0.1:9/elsewhere\r\n"));
    }));
    Open();
    ASSERT_TRUE(StepUntil(
        session, [&] { return session->redirectUrl != nullptr; }, kSteps));
    EXPECT_STREQ(session->redirectUrl, "rtsp://127.0.0.1:9/elsewhere");
    EXPECT_EQ(session->state, kStreamerIdle);
    StreamerFree(session);

    // A session reopened for the eighth time in a row takes no further redirect.
    Open();
    // Set before the first step, so the count already stands at the cap when the 301 arrives. The
    // session then reports a status in place of a new address.
    session->redirects = kStreamerMaxRedirects;
    std::vector<int> statuses;
    ASSERT_TRUE(StepUntil(
        session, [&] { return !statuses.empty(); }, kSteps, &statuses));
    EXPECT_EQ(session->redirectUrl, nullptr);
    EXPECT_EQ(session->state, kStreamerIdle);
}

// Plays interleaved, with frames and answers sharing writes and split across them.
TEST_F(StreamerSessionTest, InterleavedFramesAroundSplitAnswers)
{
    std::atomic<bool> answerPlay{true};
    ASSERT_TRUE(peer.Start([&](ScriptedRtspPeer& p, const ScriptedRtspPeer::Request& r) {
        const std::string session = "Session: s1\r\n";
        if (r.method == "DESCRIBE") {
            // In three pieces, the first two ending inside the header and the body.
            const std::string answer = Described(r.cseq);
            // The pieces are 30 bytes, all but 40, and the last 10: 30 + (n - 40) + 10 = n. The
            // pauses between them let the client read an unfinished answer.
            p.Write(answer.substr(0, 30));
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            p.Write(answer.substr(30, answer.size() - 40));
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            p.Write(answer.substr(answer.size() - 10));
        } else if (r.method == "SETUP") {
            // Each track gets a pair of channels, the even one for RTP and the odd one for RTCP:
            // 0-1 for the sound and 2-3 for the picture.
            const bool audio = r.url.find("trackID=1") != std::string::npos;
            p.Write(ScriptedRtspPeer::Answer(200, "OK", r.cseq,
                                             session + "Transport: RTP/AVP/TCP;unicast;interleaved=" +
                                                 std::string(audio ? "0-1" : "2-3") + "\r\n"));
        } else if (r.method == "PLAY" && answerPlay) {
            // The frames follow the PLAY answer without a gap, so the client must act on RTP-Info
            // and start its receivers before it goes on to the bytes behind it, or the first
            // packets would be lost.
            std::string bytes = ScriptedRtspPeer::Answer(200, "OK", r.cseq, session + RtpInfo());
            bytes += Interleaved(0, RtpPacket(97, 100));
            bytes += Interleaved(1, RtpPacket(200, 1, 40));  // RTCP: skipped
            bytes += Interleaved(2, RtpPacket(96, 200, 1400));
            bytes += Interleaved(0, RtpPacket(97, 101, 1600));  // larger than an AMR slot: dropped
            bytes += Interleaved(2, RtpPacket(96, 201, 1900));
            // Byte 100 falls inside the answer's headers. The three large frames alone hold 4900
            // bytes, so a third piece after byte 3100 is certain.
            p.Write(bytes.substr(0, 100));
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            p.Write(bytes.substr(100, 3000));
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            p.Write(bytes.substr(3100));
        } else if (r.method == "PLAY") {
            p.Write(ScriptedRtspPeer::Answer(200, "OK", r.cseq, session));  // no RTP-Info
        } else {
            p.Write(ScriptedRtspPeer::Answer(200, "OK", r.cseq, session));
        }
    }));
    Open();
    std::vector<int> statuses;
    // Packet 201 of the picture is the last frame written, so once it is counted the oversized
    // sound packet before it has already been dealt with.
    ASSERT_TRUE(StepUntil(
        session, [&] { return sink.packets[kStreamerVideo] >= 2; }, kSteps, &statuses));
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 1), 1);
    EXPECT_EQ(session->state, kStreamerPlaying);
    EXPECT_EQ(session->transport, 1);
    EXPECT_EQ(session->streams[kStreamerAudio].channel, 0);
    EXPECT_EQ(session->streams[kStreamerVideo].channel, 2);
    EXPECT_EQ(sink.packets[kStreamerAudio], 1);

    // A bogus frame header whose length runs over an answer: the answer is found by its text.
    sink.refuse = false;
    // Channel 0 with a length of 0x7FFF, 32767 bytes, far more than follows. Waiting for that many
    // would swallow the request behind it. The bytes are added one at a time because a string
    // literal would end at the zero.
    std::string bytes = "$";
    bytes += '\0';
    bytes += '\x7F';
    bytes += '\xFF';
    bytes += "OPTIONS * RTSP/1.0\r\nCSeq: 77\r\n\r\n";
    ASSERT_TRUE(peer.Write(bytes));
    ASSERT_TRUE(StepUntil(
        session,
        [&] {
            // The peer records whatever the client sends, its answers included, so an answer is
            // recognised by its first line and by the CSeq of the request it belongs to.
            for (const auto& r : peer.Requests()) {
                if (r.text.rfind("RTSP/1.0 200 OK", 0) == 0 && r.Header("CSeq") == "77")
                    return true;
            }
            return false;
        },
        kSteps));

    // Packets that find the buffer full wait and are offered again in order.
    sink.refuse = true;
    ASSERT_TRUE(peer.Write(Interleaved(2, RtpPacket(96, 202)) + Interleaved(2, RtpPacket(96, 203))));
    // Both packets have to be waiting, so the queue is seen to hold more than one before the sink
    // accepts again.
    ASSERT_TRUE(StepUntil(
        session, [&] { return session->pending && session->pending->next; }, kSteps));
    sink.refuse = false;
    // The two from the first PLAY and the two that waited.
    ASSERT_TRUE(StepUntil(
        session, [&] { return sink.packets[kStreamerVideo] >= 4; }, kSteps));
    EXPECT_EQ(session->pending, nullptr);

    // A PLAY answer without RTP-Info ends the session.
    answerPlay = false;
    sink.fill = 90;
    statuses.clear();
    ASSERT_TRUE(StepUntil(
        session, [&] { return session->state == kStreamerPaused; }, kSteps));
    sink.fill = 0;
    ASSERT_TRUE(StepUntil(
        session, [&] { return Seen(statuses, -97); }, kSteps, &statuses));
}

// With 3GPP adaptation the measured rate is reported after a minute when it is far from the
// video bandwidth; a server that switches the metrics off never gets a report.
TEST_F(StreamerSessionTest, RateReportOnlyWithAdaptation)
{
    std::atomic<bool> metricsOff{false};
    std::string sdp = kSdp;
    // Put ahead of the first m= line, which makes it an attribute of the whole session; further
    // down it would belong to a track.
    sdp.insert(sdp.find("m=audio"), "a=3GPP-Adaptation-Support:1\r\n");
    ASSERT_TRUE(peer.Start([&](ScriptedRtspPeer& p, const ScriptedRtspPeer::Request& r) {
        const std::string session = "Session: s2\r\n";
        if (r.method == "DESCRIBE") {
            p.Write(ScriptedRtspPeer::Answer(200, "OK", r.cseq, "Content-Base: " + Base() + "\r\n", sdp));
        } else if (r.method == "SETUP") {
            const bool audio = r.url.find("trackID=1") != std::string::npos;
            p.Write(ScriptedRtspPeer::Answer(200, "OK", r.cseq,
                                             session + (metricsOff ? "3GPP-QoE-Metrics: off\r\n" : "") +
                                                 "Transport: RTP/AVP/TCP;unicast;interleaved=" +
                                                 std::string(audio ? "0-1" : "2-3") + "\r\n"));
        } else if (r.method == "PLAY") {
            p.Write(ScriptedRtspPeer::Answer(200, "OK", r.cseq, session + RtpInfo()));
        } else if (r.method != "SET_PARAMETER") {
            p.Write(ScriptedRtspPeer::Answer(200, "OK", r.cseq, session));
        }
    }));
    // The order matters: the peer's record spans both sessions, so the second run proves its
    // silence by the number of reports still being 1.
    for (bool off : {false, true}) {
        metricsOff = off;
        Open();
        ASSERT_TRUE(StepUntil(
            session, [&] { return session->state == kStreamerPlaying; }, kSteps));
        EXPECT_EQ(session->adaptation, off ? 0 : 1);
        // 200 kB in the first minute: 24 kbit/s against the video's 64.
        std::string frames;
        for (uint16_t i = 0; i < 100; ++i)
            frames += Interleaved(2, RtpPacket(96, i, 2000));
        // The sink still holds the first session's packets in the second run.
        const int packets = sink.packets[kStreamerVideo];
        ASSERT_TRUE(peer.Write(frames));
        ASSERT_TRUE(StepUntil(
            session, [&] { return sink.packets[kStreamerVideo] == packets + 100; }, kSteps));
        // Takes the ticks already counted to 1250, or 62.5 s, just past the minute. The zero pause
        // runs them without waiting in real time.
        StepUntil(
            session, [] { return false; }, 1250 - static_cast<int>(session->rateTicks), nullptr, 0);
        // A few steps at the helper's usual pace give the report time to reach the peer.
        StepUntil(
            session, [] { return false; }, 20);
        std::vector<ScriptedRtspPeer::Request> reports;
        for (const auto& r : peer.Requests()) {
            if (r.method == "SET_PARAMETER")
                reports.push_back(r);
        }
        if (off) {
            EXPECT_EQ(reports.size(), 1u);  // only the first session's
        } else {
            ASSERT_EQ(reports.size(), 1u);
            // The request goes to the opened address, while the header inside it names the content
            // base.
            EXPECT_EQ(reports[0].url, peer.Url("/clip"));
            EXPECT_EQ(reports[0].Header("3GPP-QoE-Metrics"), "url=" + Base() + ";rate=24");
        }
        StreamerFree(session);
        session = nullptr;
    }
}

TEST_F(StreamerSessionTest, ServerRequestsAreAnsweredOrFollowed)
{
    // DESCRIBE itself stays unanswered, so the session must still be describing afterwards: a
    // request from the server may not pass for the awaited answer. The ANNOUNCE body, "v=0" and a
    // line end, is exactly its Content-Length of 5; unless it is skipped, the request behind it
    // cannot be read.
    ASSERT_TRUE(peer.Start([&](ScriptedRtspPeer& p, const ScriptedRtspPeer::Request& r) {
        if (r.method == "DESCRIBE") {
            // Before answering: an OPTIONS, an ANNOUNCE with a body and a method the client does
            // not serve.
            p.Write(
                "OPTIONS * RTSP/1.0\r\nCSeq: 70\r\n\r\n"
                "ANNOUNCE rtsp://127.0.0.1/clip RTSP/1.0\r\nCSeq: 71\r\nContent-Length: 5\r\n\r\nv=0\r\n"
                "GET_PARAMETER rtsp://127.0.0.1/clip RTSP/1.0\r\nCSeq: 72\r\n\r\n");
        }
    }));
    Open();
    auto answered = [&](int cseq, const std::string& line) {
        for (const auto& r : peer.Requests()) {
            if (r.text.rfind(line, 0) == 0 && r.Header("CSeq") == std::to_string(cseq))
                return true;
        }
        return false;
    };
    // 72 is the last of the three, so the answers to the first two are due by then.
    ASSERT_TRUE(StepUntil(
        session, [&] { return answered(72, "RTSP/1.0 501 Not Implemented"); }, kSteps));
    EXPECT_TRUE(answered(70, "RTSP/1.0 200 OK"));
    EXPECT_TRUE(answered(71, "RTSP/1.0 200 OK"));
    EXPECT_EQ(session->state, kStreamerDescribing);

    // A REDIRECT sent by the server ends the same way as a 301 answer: address kept, session idle.
    ASSERT_TRUE(
        peer.Write("REDIRECT rtsp://127.0.0.1/clip RTSP/1.0\r\nCSeq: 73\r\n"
                   "Location: rtsp://127.0.0.1:8554/moved\r\n\r\n"));
    ASSERT_TRUE(StepUntil(
        session, [&] { return session->redirectUrl != nullptr; }, kSteps));
    EXPECT_STREQ(session->redirectUrl, "rtsp://127.0.0.1:8554/moved");
    EXPECT_EQ(session->state, kStreamerIdle);
}

TEST_F(StreamerSessionTest, SilenceAndAClosedConnection)
{
    std::atomic<bool> closeOnDescribe{false};
    ASSERT_TRUE(peer.Start([&](ScriptedRtspPeer& p, const ScriptedRtspPeer::Request&) {
        if (closeOnDescribe)
            p.CloseClient();
    }));
    // No answer: the deadline of the session time-out passes on the session's own clock.
    Open();
    ASSERT_TRUE(StepUntil(
        session, [&] { return session->state == kStreamerDescribing; }, kSteps));
    std::vector<int> statuses;
    // The deadline is the time-out after the DESCRIBE went out.
    ASSERT_TRUE(session->timerArmed);
    const uint32_t deadline = session->deadline;
    // Read at the step that sent the DESCRIBE, before the clock moves on, so the difference is the
    // full time-out passed to StreamerOpen.
    EXPECT_EQ(deadline - session->clock, 60000u);
    // The deadline is 1200 steps of 50 ms away; 1300 leave some room, with no real time spent
    // between them.
    ASSERT_TRUE(StepUntil(
        session, [&] { return !statuses.empty(); }, 1300, &statuses, 0));
    EXPECT_EQ(statuses[0], -13);
    // The time-out strikes on the very step that reaches the deadline, not one later.
    EXPECT_EQ(session->clock, deadline);
    EXPECT_EQ(session->state, kStreamerIdle);
    StreamerFree(session);

    // Set before the new session opens, so its first request already finds the connection closing.
    closeOnDescribe = true;
    Open();
    statuses.clear();
    ASSERT_TRUE(StepUntil(
        session, [&] { return Seen(statuses, -22); }, kSteps, &statuses));
}

TEST(TmxAsyncSocketTest, WholeBlocksAndOnlyTheNamedPeer)
{
    // A free port: bound by a probe and released again.
    uint16_t port = 0;
    {
        // The inner block ends the probe's life and frees the port before the socket under test
        // binds it.
        UdpPort probe;
        port = probe.Port();
    }
    TmxAsyncSocket bound;
    ASSERT_TRUE(bound.Create(2, port));
    uint8_t buffer[64000];
    EXPECT_EQ(bound.Receive(buffer, sizeof(buffer)), -1);  // posts the first receive
    UdpPort sender;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(sender.SendTo(port, std::vector<uint8_t>(30000, static_cast<uint8_t>(i))));
    // Waits up to 2.5 s for all three, since the next check depends on how many blocks one call
    // can join.
    for (int i = 0; i < 500 && bound.QueuedBlocks() < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(bound.QueuedBlocks(), 3);
    // Two blocks of 30000 fit into 64000 and the third does not. It stays queued whole instead of
    // being cut to fill the remaining 4000 bytes.
    EXPECT_EQ(bound.Receive(buffer, sizeof(buffer)), 60000);
    EXPECT_EQ(bound.QueuedBlocks(), 1);
    EXPECT_EQ(bound.Receive(buffer, 1000), -1);  // a block larger than the whole buffer stays
    EXPECT_EQ(bound.QueuedBlocks(), 1);
    // Drops the block still queued. It came from the sender named below and would otherwise be
    // taken for its next datagram.
    bound.Flush();

    // Datagrams of another sender are dropped; the named one's come through.
    UdpPort other;
    // Sent first and with another size and filling, so that letting it through would show as 100
    // bytes of 1 instead of 200 bytes of 2.
    ASSERT_TRUE(other.SendTo(port, std::vector<uint8_t>(100, 1)));
    ASSERT_TRUE(sender.SendTo(port, std::vector<uint8_t>(200, 2)));
    const uint32_t loopback = 0x7F000001;
    int n = -1;
    for (int i = 0; i < 500 && n < 0; ++i) {
        n = bound.ReceiveFrom(buffer, sizeof(buffer), loopback, sender.Port());
        if (n < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(n, 200);
    EXPECT_EQ(buffer[0], 2);
    // The other sender's datagram was thrown away, not left queued for a later call.
    EXPECT_EQ(bound.QueuedBlocks(), 0);
}

}  // namespace
