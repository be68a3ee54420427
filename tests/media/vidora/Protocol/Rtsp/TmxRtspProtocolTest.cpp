// The rtsp:// source against the scripted server, its timer on a manual clock: results from the
// client's statuses (200 once described, the end rule when the server closes a stored stream,
// 500 for a live one), frames handed over as records, a seek before playing kept as the start.
#include "media/vidora/Protocol/Rtsp/TmxRtspProtocol.h"
#include "media/vidora/Protocol/Rtsp/streamer_frame.h"
#include "media/vidora/Protocol/Rtsp/streamer_play.h"
#include "tests/media/vidora/Protocol/Rtsp/StreamerTestSupport.h"
#include "tests/media/vidora/System/TmxManualClock.h"
#include "tests/peers/rtsp/ScriptedRtspPeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

using mirelpeers::ScriptedRtspPeer;

namespace {

// Stands in for whatever owns the source: it lends timers from the manual server, so the source
// ticks only while a test advances that server, and it records the events and frames that come
// back.
class Owner : public TmxNotify
{
public:
    bool CreateTimer(TmxTimer** timer, TmxNotify* owner) override { return server.NewTimer(timer, owner); }
    int DestroyTimer(TmxTimer** timer) override { return server.DeleteTimer(timer) ? 0 : -1; }
    int OnProtocolEvent(int code) override
    {
        events.push_back(code);
        return 0;
    }
    bool OnProtocolData(const uint8_t* data, int length, int64_t position, int64_t total) override
    {
        // Each record must begin with a StreamerFrame header. A shorter one is refused with false
        // and recorded nowhere; the header is copied out, so `data` needs no particular alignment.
        StreamerFrame frame;
        if (length < static_cast<int>(sizeof frame))
            return false;
        std::memcpy(&frame, data, sizeof frame);
        times.push_back(position);
        totals.push_back(total);
        codecs.push_back(frame.codecId);
        return true;
    }
    bool Has(int code) const { return std::find(events.begin(), events.end(), code) != events.end(); }

    // Declared before `server`, whose initialiser takes its address: members are built in this
    // order.
    TmxManualClock clock;
    TmxManualTimerServer server{&clock};
    std::vector<int> events;
    std::vector<int64_t> times;
    std::vector<int64_t> totals;
    std::vector<int> codecs;
};

// Only a stored stream carries the range line. Its 120.000 s end is the total of 120000 ms the
// frames report; without it the total is 0.
std::string Sdp(bool live)
{
    return std::string("v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=clip\r\nt=0 0\r\n") +
           (live ? "" : "a=range:npt=0-120.000\r\n") +
           "m=audio 0 RTP/AVP 97\r\na=rtpmap:97 AMR/8000\r\na=control:trackID=1\r\n";
}

// An AMR packet of one SID frame at `ms`.
std::string AmrFrame(uint16_t seq, uint32_t ms)
{
    std::vector<uint8_t> p = rtsptest::RtpPacket(97, seq, 12);
    // The SDP gives AMR an 8000 Hz clock, so a millisecond is 8 ticks: 119500 ms becomes 956000.
    // The four bytes below store it big-endian in the RTP header's timestamp field.
    const uint32_t ts = ms * 8;
    p[4] = uint8_t(ts >> 24);
    p[5] = uint8_t(ts >> 16);
    p[6] = uint8_t(ts >> 8);
    p[7] = uint8_t(ts);
    for (uint8_t b : {0xF0, 0x44, 1, 2, 3, 4, 5})
        p.push_back(b);
    // Channel 0 is the RTP channel that the SETUP answer grants with interleaved=0-1.
    return rtsptest::Interleaved(0, p);
}

class RtspSource : public ::testing::Test
{
protected:
    void Serve(bool live)
    {
        // `live` is captured by value because the handler goes on answering requests after Serve
        // has returned.
        ASSERT_TRUE(peer.Start([live](ScriptedRtspPeer& p, const ScriptedRtspPeer::Request& r) {
            const std::string session = "Session: s1\r\n";
            // The track's relative control name resolves against this base, giving the same URL
            // that the PLAY answer repeats in RTP-Info. That answer also announces seq 100 and
            // rtptime 0, which the first AmrFrame(100, 0) matches.
            const std::string base = "rtsp://127.0.0.1:" + std::to_string(p.Port()) + "/clip/";
            if (r.method == "DESCRIBE")
                p.Write(ScriptedRtspPeer::Answer(
                    200, "OK", r.cseq, "Content-Base: " + base + "\r\nContent-Type: application/sdp\r\n",
                    Sdp(live)));
            else if (r.method == "SETUP")
                p.Write(ScriptedRtspPeer::Answer(
                    200, "OK", r.cseq, session + "Transport: RTP/AVP/TCP;unicast;interleaved=0-1\r\n"));
            else if (r.method == "PLAY")
                p.Write(ScriptedRtspPeer::Answer(
                    200, "OK", r.cseq,
                    session + "RTP-Info: url=" + base + "trackID=1;seq=100;rtptime=0\r\n"));
            else
                p.Write(ScriptedRtspPeer::Answer(200, "OK", r.cseq, session));
        }));
        source = std::make_unique<TmxRtspProtocol>(&owner, peer.Url("/clip").c_str());
    }
    // 50 ms of the source's clock per 5 ms of real time, until `done`.
    bool Run(const std::function<bool()>& done, int steps = 3000)
    {
        // The default 3000 steps allow 150 s of source time within about 15 s of real time. The
        // real sleep gives the socket work, which does not follow the manual clock, a chance to
        // run.
        for (int i = 0; i < steps; ++i) {
            if (done())
                return true;
            owner.server.AdvanceMs(50);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    // Client() is tested first, as there may be no client yet.
    bool Playing() { return source->Client() && source->Client()->state == kStreamerPlaying; }

    ScriptedRtspPeer peer;
    Owner owner;
    // Declared last and so destroyed first, while the owner it reports to and the peer still
    // exist.
    std::unique_ptr<TmxRtspProtocol> source;
};

}  // namespace

TEST_F(RtspSource, AStoredStreamThatReachedItsEndReportsClosedWhenTheServerGoes)
{
    // With a total of 120000 ms, a last frame at 119500 is 500 ms short and counts as the end; one
    // at 100000 is 20 s short and makes the close a read error. A live stream has no end to reach,
    // so the same 119500 is an error there.
    const struct
    {
        bool live;
        uint32_t lastMs;
        int result;
    } cases[] = {
        {false, 119500, kTmxProtoClosed},
        {false, 100000, kTmxProtoReadError},
        {true, 119500, kTmxProtoReadError},
    };
    for (const auto& c : cases) {
        // The owner serves all the rounds, so its records must be emptied or the checks on index 0
        // and 1 would see the previous round.
        owner.events.clear();
        owner.times.clear();
        owner.totals.clear();
        owner.codecs.clear();
        Serve(c.live);
        ASSERT_TRUE(source->Open());
        ASSERT_TRUE(Run([&] { return Playing(); }));
        EXPECT_TRUE(owner.Has(kTmxProtoOpened));
        ASSERT_TRUE(peer.Write(AmrFrame(100, 0) + AmrFrame(101, c.lastMs)));
        ASSERT_TRUE(Run([&] { return owner.times.size() >= 2; }));
        // Only the distance between the two positions is checked, not where the first one lies.
        EXPECT_EQ(owner.times[1] - owner.times[0], static_cast<int64_t>(c.lastMs));
        EXPECT_EQ(owner.totals[0], c.live ? 0 : 120000);
        EXPECT_EQ(owner.codecs[0], 516);
        peer.CloseClient();
        ASSERT_TRUE(Run([&] { return source->Stopped(); })) << c.lastMs;
        EXPECT_EQ(owner.events.back(), c.result) << c.lastMs << (c.live ? " live" : "");
        // The source goes before its peer stops, and the next round's Serve builds both anew.
        source.reset();
        peer.Stop();
    }
}

TEST_F(RtspSource, ASeekBeforePlayingIsKeptAsTheStartPosition)
{
    Serve(false);
    EXPECT_FALSE(source->Seek(5000));  // not open
    ASSERT_TRUE(source->Open());
    // The call returns false because nothing plays yet, but the position is kept: 7000 ms turns up
    // below as npt=7.000- in the PLAY request.
    EXPECT_FALSE(source->Seek(7000));
    ASSERT_TRUE(Run([&] { return Playing(); }));
    ASSERT_TRUE(peer.WaitForRequests(3, 10000));
    const auto requests = peer.Requests();
    EXPECT_EQ(requests.back().method, "PLAY");
    EXPECT_EQ(requests.back().Header("Range"), "npt=7.000-");
    EXPECT_TRUE(source->SetBitrate(2000000));
    // The rate is kept in units of 1024 bits: 2000000 / 1024 = 1953.125, cut to 1953. The client
    // holds the same figure.
    EXPECT_EQ(source->Rate(), 1953);
    EXPECT_EQ(source->Client()->bitrate, 1953);
    EXPECT_TRUE(source->Pause());
    EXPECT_TRUE(source->Resume());
    EXPECT_TRUE(source->Close());
    EXPECT_EQ(owner.events.back(), kTmxProtoClosed);
}

// The client takes one answer a tick: until the session plays the source ticks every 5 ms, so the
// start's exchanges do not cost 50 ms each, and once playing every 50 ms.
TEST_F(RtspSource, TheStartTicksFastAndThePlayingSessionAtItsPace)
{
    Serve(false);
    ASSERT_TRUE(source->Open());
    // Moves the clock ten times by 5 ms and returns how many ticks the client took: a 5 ms timer
    // gives 10, a 50 ms timer 1, wherever in its period the window begins.
    const auto ticksOver50Ms = [&] {
        const uint32_t before = source->Client()->ticks;
        for (int i = 0; i < 10; ++i)
            owner.server.AdvanceMs(5);
        return source->Client()->ticks - before;
    };
    EXPECT_EQ(ticksOver50Ms(), 10u);
    ASSERT_TRUE(Run([&] { return Playing(); }));
    EXPECT_EQ(ticksOver50Ms(), 1u);
}
