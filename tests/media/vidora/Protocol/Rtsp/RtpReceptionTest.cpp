// RTP reception: the jitter buffer's order, late and restart rules, its sizes, the intake's header
// checks and bounds; and the RTCP receiver report's bytes and its sender-report reader.
#include "tests/media/vidora/Protocol/Rtsp/RtpTestSupport.h"

#include "media/vidora/Protocol/Rtsp/streamer_rtcp.h"

#include <gtest/gtest.h>

using rtptest::Bytes;
using rtptest::kPt;
using rtptest::Rtp;
using rtptest::Session;

namespace {

// A single-NAL H.264 session: each popped packet says its sequence number in its payload.
struct Video : Session
{
    explicit Video(uint16_t first) : Session(kStreamerVideo, kSdpH264, 13, kPt, 90000, first) {}
    int Put(uint16_t seq)
    {
        return Feed(Rtp(kPt, seq, seq * 3000u, true, {0x41, uint8_t(seq >> 8), uint8_t(seq)}));
    }
    // The sequence numbers popped, in order, until none is ready.
    std::vector<int> Popped()
    {
        std::vector<int> out;
        for (const Piece& p : Drain())
            out.push_back(p.data[4] << 8 | p.data[5]);
        return out;
    }
};

}  // namespace

TEST(JitterBuffer, ReordersHoldsForGapsAndGivesThemUpPastEightPackets)
{
    Video v(5);
    ASSERT_TRUE(v.ok);
    for (int seq : {5, 7, 6})
        ASSERT_EQ(v.Put(uint16_t(seq)), 0);
    EXPECT_EQ(v.Popped(), (std::vector<int>{5, 6, 7}));

    // 8 is lost: the buffer waits while it holds at most 8 packets, then skips the gap.
    for (int seq = 9; seq <= 16; ++seq)
        ASSERT_EQ(v.Put(uint16_t(seq)), 0);
    EXPECT_TRUE(v.Popped().empty());
    ASSERT_EQ(v.Put(17), 0);
    EXPECT_EQ(v.Popped(), (std::vector<int>{9, 10, 11, 12, 13, 14, 15, 16, 17}));
}

TEST(JitterBuffer, LatePacketsAreDroppedAndAFarRestartStartsAgain)
{
    Video v(1000);
    for (int seq = 1000; seq < 1100; ++seq)
        ASSERT_EQ(v.Put(uint16_t(seq)), 0);
    ASSERT_EQ(v.Popped().size(), 100u);
    EXPECT_EQ(v.Put(1060), -4);  // 40 behind the release pointer
    EXPECT_EQ(v.Put(999), -4);   // below the first sequence number
    // 60 behind: the sender went back. Its packets are kept and, once more than 8 wait, handed
    // out in order from the lowest.
    std::vector<int> again;
    for (int seq = 1040; seq < 1050; ++seq) {
        ASSERT_EQ(v.Put(uint16_t(seq)), 0);
        again.push_back(seq);
    }
    EXPECT_EQ(v.Popped(), again);
}

TEST(JitterBuffer, WrapAndJumpFollowTheSequenceRules)
{
    Video v(65533);
    for (int seq : {65533, 65534, 65535, 0, 1})
        ASSERT_EQ(v.Put(uint16_t(seq)), 0);
    JitterBuffer* j = v.Jitter();
    EXPECT_EQ(j->cycles, 65536u);
    EXPECT_EQ(v.Popped(), (std::vector<int>{65533, 65534, 65535, 0, 1}));

    // A jump of 5000: the first packet is kept as not in sequence, the next restarts the state.
    ASSERT_EQ(v.Put(5001), 0);
    int32_t slot = JitterFind(j, 65536u + 5001);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(j->slotTable[slot].valid, 0);
    EXPECT_EQ(j->badSeq, 5002u);
    v.Put(5002);
    EXPECT_EQ(j->baseSeq, 5002u);
    EXPECT_EQ(j->cycles, 0u);
}

TEST(JitterBuffer, SlotsAndRingAreSizedFromTheKindAndTheJitterTime)
{
    const struct
    {
        int payloadKind;
        uint32_t jitterMs;
        uint32_t bandwidthBits;
        int slotCount;
        int ring;
    } cases[] = {
        {1, 4000, 12 * 1024, 800, 204800},  // AMR audio (four times the session's 1000 ms)
        {13, 1000, 512 * 1024, 400, 204800},
        // 2000 kbit/s for 1 s: 1.4 x 256000 bytes and one packet.
        {13, 1000, 2000 * 1024, 400, 256000 + 102400 + 2000},
    };
    for (const auto& c : cases) {
        JitterBuffer* j = JitterCreate(c.payloadKind, 97, 8000, c.bandwidthBits, c.jitterMs, 1);
        ASSERT_NE(j, nullptr);
        EXPECT_EQ(j->slotCount, c.slotCount) << c.payloadKind;
        EXPECT_EQ(j->ringSize, c.ring) << c.payloadKind;
        JitterFree(j);
    }
    EXPECT_EQ(JitterCreate(7, 97, 8000, 1024, 1000, 1), nullptr);  // a kind the client does not read
}

TEST(JitterBuffer, AFullBufferRefusesUntilPacketsAreTaken)
{
    Session a(kStreamerAudio, kSdpAmr, 1, 97, 8000, 1, 40);  // 16 slots at least
    const Bytes payload = {0xF0, 0x44, 1, 2, 3, 4, 5};       // one SID frame
    int stored = 0;
    for (int seq = 1; seq <= 40; ++seq) {
        const int rc = a.Feed(Rtp(97, uint16_t(seq), 160u * seq, true, payload));
        if (rc == -8)
            break;
        ASSERT_EQ(rc, 0);
        ++stored;
    }
    EXPECT_EQ(stored, a.Jitter()->slotCount);
    ASSERT_GE(a.Next().result, 0);
    EXPECT_EQ(a.Feed(Rtp(97, uint16_t(stored + 1), 160u * (stored + 1), true, payload)), 0);
}

TEST(RtpIntake, HeadersAreCheckedAndNothingIsWrittenPastTheSlot)
{
    Video v(1);
    const struct
    {
        Bytes packet;
        int result;
    } cases[] = {
        {Bytes(11, 0x80), -3},
        {Rtp(kPt + 1, 1, 0, true, {0x41}), -5},  // another payload type
        {[] {
             Bytes p = Rtp(kPt, 1, 0, true, {0x41});
             p[0] = 0x40;
             return p;
         }(),
         -5},                                           // version 1
        {Rtp(kPt, 1, 0, true, Bytes(2100, 0x41)), -5},  // longer than the stream's 2000-byte slots
    };
    for (const auto& c : cases)
        EXPECT_EQ(v.Feed(c.packet), c.result);
    EXPECT_EQ(v.Jitter()->filledCount, 0);
}

TEST(RtpPayloadBounds, CsrcExtensionAndPaddingMustFitThePacket)
{
    const auto bounds = [](const Bytes& p, int32_t* offset, int32_t* n) {
        return RtpPayloadBounds(p.data(), static_cast<int32_t>(p.size()), offset, n);
    };
    int32_t offset = 0, n = 0;
    Bytes p = Rtp(kPt, 1, 0, false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    p[0] = 0x81;  // one CSRC
    ASSERT_EQ(bounds(p, &offset, &n), 0);
    EXPECT_EQ(offset, 16);
    EXPECT_EQ(n, 6);
    p[0] = 0x90;  // extension header of one word at byte 12
    p[14] = 0;
    p[15] = 1;
    ASSERT_EQ(bounds(p, &offset, &n), 0);
    EXPECT_EQ(offset, 20);
    EXPECT_EQ(n, 2);
    p[15] = 40;  // an extension longer than the packet
    EXPECT_EQ(bounds(p, &offset, &n), -12);
    p[0] = 0xA0;  // padding of 3 bytes
    p.back() = 3;
    ASSERT_EQ(bounds(p, &offset, &n), 0);
    EXPECT_EQ(n, 7);
    p.back() = 200;  // more padding than payload
    EXPECT_EQ(bounds(p, &offset, &n), -12);
    p[0] = 0x8F;  // 15 CSRCs
    EXPECT_EQ(bounds(p, &offset, &n), -12);
}

TEST(Rtcp, TheReceiverReportCarriesTheStatisticsAndTheCname)
{
    Video v(100);
    for (int seq : {100, 101, 103, 104})  // 102 lost
        ASSERT_EQ(v.Put(uint16_t(seq)), 0);
    RtcpSession* rtcp = v.Stream().rtcpSession;
    ASSERT_NE(rtcp, nullptr);
    EXPECT_EQ(RtcpBuildReceiverReport(rtcp, 1000), 0);  // no source SSRC yet
    rtcp->sourceSsrc = 0xCAFEBABE;
    ASSERT_EQ(RtcpBuildReceiverReport(rtcp, 1000), 56);
    const uint8_t* p = rtcp->send;
    const RtpReceiver* r = v.Stream().receiver;
    const Bytes head(p, p + 4);
    EXPECT_EQ(head, (Bytes{0x81, 201, 0, 7}));
    EXPECT_EQ(uint32_t(p[4] << 24 | p[5] << 16 | p[6] << 8 | p[7]), r->ownSsrc);
    EXPECT_EQ(Bytes(p + 8, p + 12), (Bytes{0xCA, 0xFE, 0xBA, 0xBE}));
    EXPECT_EQ(p[12], 256 / 5);  // one of five lost
    EXPECT_EQ(Bytes(p + 13, p + 16), (Bytes{0, 0, 1}));
    EXPECT_EQ(Bytes(p + 16, p + 20), (Bytes{0, 0, 0, 104}));
    EXPECT_EQ(Bytes(p + 24, p + 32), Bytes(8, 0));  // no sender report yet
    EXPECT_EQ(Bytes(p + 32, p + 36), (Bytes{0x81, 202, 0, 5}));
    EXPECT_EQ(p[40], 1);
    EXPECT_EQ(p[41], 12);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + 42), 12), "TESMO ENGINE");
    EXPECT_EQ(Bytes(p + 54, p + 56), Bytes(2, 0));

    // After a sender report: LSR is its NTP middle, DLSR the time since in 1/65536 s.
    Bytes sr = {0x80, 200, 0, 6, 0, 0, 0, 1, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
    sr.resize(28, 0);
    ASSERT_EQ(RtcpParseSenderReport(rtcp, sr.data(), 28, 2000), 0);
    ASSERT_EQ(RtcpBuildReceiverReport(rtcp, 2500), 56);
    EXPECT_EQ(Bytes(p + 24, p + 28), (Bytes{0x56, 0x78, 0x9A, 0xBC}));
    EXPECT_EQ(uint32_t(p[28] << 24 | p[29] << 16 | p[30] << 8 | p[31]), 32768u);
}

TEST(Rtcp, SenderReportsAreReadOnlyWithinTheirLengths)
{
    Video v(1);
    RtcpSession* rtcp = v.Stream().rtcpSession;
    Bytes sr(28, 0);
    sr[0] = 0x80;
    sr[1] = 200;
    sr[3] = 6;
    Bytes sdes = {0x81, 202, 0, 3, 1, 2, 3, 4, 1, 5, 'p', 'e', 'e', 'r', 's', 0};
    const struct
    {
        Bytes datagram;
        int result;
        const char* cname;
    } cases[] = {
        {rtptest::Cat({sr, sdes}), 0, "peers"},
        {Bytes(sr.begin(), sr.begin() + 20), -20, ""},  // shorter than a sender report
        {[&] {
             Bytes b = sr;
             b[1] = 201;
             return b;
         }(),
         -20, ""},
        {rtptest::Cat({sr, Bytes{0x81, 203, 0, 1, 0, 0, 0, 0}}), -20, ""},               // not an SDES
        {rtptest::Cat({sr, Bytes{0x81, 202, 0, 3, 1, 2, 3, 4, 1, 200, 'x'}}), -20, ""},  // item past the end
    };
    for (const auto& c : cases) {
        rtcp->peerCnameLength = 0;
        rtcp->peerCname[0] = '\0';
        EXPECT_EQ(RtcpParseSenderReport(rtcp, c.datagram.data(), static_cast<int>(c.datagram.size()), 0),
                  c.result);
        EXPECT_STREQ(rtcp->peerCname, c.cname);
    }
}
