// mediaport's media sessions over the real engine without sound devices: ports from the first free
// even one, RTP heard only from the address and port of the peer's SDP, malformed packets dropped
// and counted, a refused answer leaving the session without a channel.
#include "components/callparts/CallSdp.h"
#include "components/callparts/MediaService.h"

#include "tests/common/TestSupport.h"
#include "tests/components/callparts/CallPartsHost.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

using callparts::MediaService;

namespace {

struct Peer : callpartstest::LoopbackSocket
{
    void Send(int to, const std::vector<uint8_t>& bytes) const { SendTo(to, bytes.data(), bytes.size()); }
    bool Receives() const { return !Recv().empty(); }
};

std::vector<uint8_t> Rtp(uint16_t sequence, uint8_t firstByte = 0x80, uint8_t pt = 0)
{
    std::vector<uint8_t> p(12 + 160, 0xff);
    p[0] = firstByte;
    p[1] = pt;
    p[2] = static_cast<uint8_t>(sequence >> 8);
    p[3] = static_cast<uint8_t>(sequence);
    const uint32_t ts = sequence * 160u;
    p[4] = static_cast<uint8_t>(ts >> 24);
    p[5] = static_cast<uint8_t>(ts >> 16);
    p[6] = static_cast<uint8_t>(ts >> 8);
    p[7] = static_cast<uint8_t>(ts);
    p[8] = 0x12, p[9] = 0x34, p[10] = 0x56, p[11] = 0x78;
    return p;
}

std::string PeerSdp(int port, const char* pts = "0")
{
    return "v=0\r\no=peer 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\nm=audio " +
           std::to_string(port) + " RTP/AVP " + pts + "\r\n";
}

class MediaServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::setenv("MIREL_AUDIO_DEVICE", "null", 1);
        ASSERT_TRUE(m_media.Start());
        m_media.Configure("127.0.0.1", {0, 8}, true);
    }
    MediaService::SessionInfo Info(int session)
    {
        MediaService::SessionInfo info;
        EXPECT_TRUE(m_media.Info(session, info));
        return info;
    }
    MediaService m_media;
};

TEST_F(MediaServiceTest, SessionsTakeTheFirstFreeEvenPortPairsFromTheConfiguredOne)
{
    // A port taken by someone else is passed over.
    Peer squatter;
    m_media.SetTransport(squatter.port & ~1, 0);
    std::string sdp;
    const int a = m_media.Offer(sdp, nullptr), b = m_media.Offer(sdp, nullptr);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    const int first = Info(a).localPort, second = Info(b).localPort;
    EXPECT_EQ(first % 2, 0);
    EXPECT_EQ(second % 2, 0);
    EXPECT_GE(first, squatter.port & ~1);
    EXPECT_NE(first, squatter.port & ~1) << "the pair holding a taken port is skipped";
    EXPECT_NE(first, second);
    EXPECT_NE(sdp.find("m=audio " + std::to_string(second) + " RTP/AVP 0 8 101"), std::string::npos) << sdp;
}

TEST_F(MediaServiceTest, OnlyTheSdpPeerIsHeardAndMalformedPacketsAreCounted)
{
    Peer peer, stranger;
    std::string sdp;
    const int session = m_media.Offer(sdp, nullptr);
    ASSERT_GT(session, 0);
    const int local = Info(session).localPort;
    ASSERT_TRUE(m_media.TakeAnswer(session, PeerSdp(peer.port), nullptr));
    EXPECT_GE(Info(session).channel, 0);
    // Our sound goes to the peer's port.
    EXPECT_TRUE(peer.Receives());

    for (uint16_t seq = 1; seq <= 20; ++seq)
        stranger.Send(local, Rtp(seq));
    ASSERT_TRUE(mireltest::WaitFor([&] { return Info(session).dropped >= 20; }, 10000))
        << Info(session).dropped;
    EXPECT_EQ(Info(session).rtpReceived, 0u);

    for (uint16_t seq = 1; seq <= 20; ++seq)
        peer.Send(local, Rtp(seq));
    ASSERT_TRUE(mireltest::WaitFor([&] { return Info(session).rtpReceived >= 20; }, 10000))
        << Info(session).rtpReceived;

    const uint64_t before = Info(session).dropped;
    std::vector<uint8_t> shortPacket = Rtp(32);
    shortPacket.resize(8);  // shorter than a header
    std::vector<std::vector<uint8_t>> bad = {Rtp(30, 0x40) /* version 1 */, shortPacket};
    std::vector<uint8_t> csrc = Rtp(31, 0x8f);
    csrc.resize(40);  // 15 CSRCs past the end of a short packet
    bad.push_back(csrc);
    std::vector<uint8_t> padding = Rtp(33, 0xa0);
    padding.back() = 250;  // padding longer than the payload
    bad.push_back(padding);
    std::vector<uint8_t> extension = Rtp(34, 0x90);
    extension[12] = 0xbe, extension[13] = 0xde, extension[14] = 0xff,
    extension[15] = 0xff;  // length past the end
    bad.push_back(extension);
    for (const auto& p : bad)
        peer.Send(local, p);
    ASSERT_TRUE(mireltest::WaitFor([&] { return Info(session).dropped >= before + bad.size(); }, 10000))
        << Info(session).dropped - before;
    EXPECT_LT(Info(session).rtpReceived, 25u);
}

TEST_F(MediaServiceTest, AnAnswerWithoutACommonCodecLeavesNoChannel)
{
    std::string sdp, reason;
    const int session = m_media.Offer(sdp, nullptr);
    EXPECT_FALSE(m_media.TakeAnswer(session, PeerSdp(40000, "18"), &reason));
    EXPECT_EQ(reason, "no common codec");
    EXPECT_EQ(Info(session).channel, -1);
    EXPECT_EQ(m_media.AnswerOffer(PeerSdp(0), sdp, &reason), -1);
    EXPECT_EQ(reason, "bad port");
    EXPECT_EQ(m_media.Sessions().size(), 1u) << "a refused offer makes no session";
    m_media.Close(session);
    EXPECT_TRUE(m_media.Sessions().empty());
}

}  // namespace
