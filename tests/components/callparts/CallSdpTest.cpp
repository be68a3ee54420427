// The SDP of the call components: what a peer's offer or answer yields (codec, address, port) or
// why it is refused, and the offer and answer mediaport writes.
#include "components/callparts/CallSdp.h"

#include <gtest/gtest.h>

using callparts::BuildSdp;
using callparts::Negotiate;

namespace {

std::string Sdp(const std::string& media, const std::string& connection = "c=IN IP4 192.0.2.7\r\n",
                const std::string& extra = "")
{
    return "v=0\r\no=peer 1 1 IN IP4 192.0.2.7\r\ns=-\r\n" + connection + "t=0 0\r\n" + media + extra;
}

TEST(CallSdpTest, PeerOffersAndAnswersGiveTheFirstCommonCodecOrARefusal)
{
    const struct
    {
        const char* name;
        std::string sdp;
        bool ok;
        int pt;
        int port;
        const char* reason;
    } cases[] = {
        {"pcmu", Sdp("m=audio 4000 RTP/AVP 0\r\n"), true, 0, 4000, ""},
        {"peer order wins", Sdp("m=audio 4000 RTP/AVP 18 8 0\r\n"), true, 8, 4000, ""},
        {"media connection", Sdp("m=audio 4002 RTP/AVP 0\r\nc=IN IP4 198.51.100.1\r\n", ""), true, 0, 4002,
         ""},
        {"video first", Sdp("m=video 5000 RTP/AVP 96\r\nm=audio 4000 RTP/AVP 0\r\n"), true, 0, 4000, ""},
        {"no common codec", Sdp("m=audio 4000 RTP/AVP 18 97\r\n"), false, -1, 0, "no common codec"},
        {"refused stream", Sdp("m=audio 0 RTP/AVP 0\r\n"), false, -1, 0, "bad port"},
        {"port too high", Sdp("m=audio 65535 RTP/AVP 0\r\n"), false, -1, 0, "bad port"},
        {"port not a number", Sdp("m=audio 12ab RTP/AVP 0\r\n"), false, -1, 0, "bad port"},
        {"several ports", Sdp("m=audio 4000/2 RTP/AVP 0\r\n"), false, -1, 0, "bad port"},
        {"no connection", Sdp("m=audio 4000 RTP/AVP 0\r\n", ""), false, -1, 0, "bad address"},
        {"null address", Sdp("m=audio 4000 RTP/AVP 0\r\n", "c=IN IP4 0.0.0.0\r\n"), false, -1, 0,
         "bad address"},
        {"multicast", Sdp("m=audio 4000 RTP/AVP 0\r\n", "c=IN IP4 224.0.0.1\r\n"), false, -1, 0,
         "bad address"},
        {"ipv6", Sdp("m=audio 4000 RTP/AVP 0\r\n", "c=IN IP6 ::1\r\n"), false, -1, 0, "bad address"},
        {"secure profile", Sdp("m=audio 4000 RTP/SAVP 0\r\n"), false, -1, 0, "bad transport"},
        {"video only", Sdp("m=video 5000 RTP/AVP 96\r\n"), false, -1, 0, "no audio"},
        {"empty", "", false, -1, 0, "no sdp"},
        {"garbage", "hello", false, -1, 0, "bad sdp"},
    };
    for (const auto& c : cases) {
        const callparts::Negotiated n = Negotiate(c.sdp, {0, 8}, true);
        EXPECT_EQ(n.ok, c.ok) << c.name;
        EXPECT_EQ(n.payloadType, c.pt) << c.name;
        if (c.ok) {
            EXPECT_EQ(n.port, c.port) << c.name;
        } else {
            EXPECT_EQ(n.reason, c.reason) << c.name;
        }
    }
}

TEST(CallSdpTest, EventsAreUsedOnlyWhenBothSidesTakeThemOn101)
{
    const std::string on101 = Sdp("m=audio 4000 RTP/AVP 0 101\r\n", "c=IN IP4 192.0.2.7\r\n",
                                  "a=rtpmap:101 telephone-event/8000\r\n");
    const std::string on96 = Sdp("m=audio 4000 RTP/AVP 0 96\r\n", "c=IN IP4 192.0.2.7\r\n",
                                 "a=rtpmap:96 telephone-event/8000\r\n");
    EXPECT_TRUE(Negotiate(on101, {0}, true).telephoneEvent);
    EXPECT_FALSE(Negotiate(on101, {0}, false).telephoneEvent);
    EXPECT_FALSE(Negotiate(on96, {0}, true).telephoneEvent);
    EXPECT_FALSE(Negotiate(Sdp("m=audio 4000 RTP/AVP 0\r\n"), {0}, true).telephoneEvent);
}

TEST(CallSdpTest, OurOfferReadsBackAsItWasWritten)
{
    const std::string offer = BuildSdp("127.0.0.1", 10500, 7, 1, {8, 0, 18}, true);
    EXPECT_NE(offer.find("m=audio 10500 RTP/AVP 8 0 101\r\n"), std::string::npos) << offer;
    EXPECT_NE(offer.find("a=rtpmap:8 PCMA/8000\r\n"), std::string::npos) << offer;
    EXPECT_EQ(offer.find(" 18"), std::string::npos) << "a codec the engine lacks is not offered";
    const callparts::Negotiated n = Negotiate(offer, {0, 8}, true);
    ASSERT_TRUE(n.ok) << n.reason;
    EXPECT_EQ(n.address, "127.0.0.1");
    EXPECT_EQ(n.port, 10500);
    EXPECT_EQ(n.payloadType, 8);
    EXPECT_TRUE(n.telephoneEvent);
}

}  // namespace
