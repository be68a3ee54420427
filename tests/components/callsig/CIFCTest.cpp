// The initial filter criteria: loading "sip_ifc.conf" texts (order by pattern length, skipped and
// dropped rules, the 4096-byte cut) and routing INVITEs by method, Accept-Contact, Contact,
// Content-Type, User-Agent and SDP media.
#include "components/callsig/CIFC.h"
#include "tests/common/TestSupport.h"
#include "tests/platform/sipwire/SipTestPeer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using CALLSIG::CIFCTable;

namespace {

using siptest::StackPeer;

std::string Rule(const std::string& component, const std::string& pattern, const std::string& service = "svc")
{
    return "<IFC service=\"" + service + "\" component=\"" + component + "\"><![CDATA[" +
           StackPeer::Crlf(pattern) + "]]></IFC>\n";
}

struct Message
{
    qsip_message* m = nullptr;
    explicit Message(const std::string& text)
    {
        std::string t = StackPeer::Crlf(text);
        qsip_message_init(&m);
        if (qsip_message_parse(m, t.data(), t.size()) != 0) {
            qsip_message_free(m);
            m = nullptr;
        }
    }
    ~Message() { qsip_message_free(m); }
};

const char* const kHead =
    "INVITE sip:bob@mirel.test SIP/2.0\n"
    "Via: SIP/2.0/UDP 127.0.0.1:5080;branch=z9hG4bK1\n"
    "From: <sip:alice@mirel.test>;tag=1\n"
    "To: <sip:bob@mirel.test>\n"
    "Call-ID: c1\n"
    "CSeq: 1 INVITE\n";

std::string Invite(const std::string& headers, const std::string& body = std::string())
{
    std::string text = kHead + headers;
    if (!body.empty())
        text +=
            "Content-Type: application/sdp\nContent-Length: " + std::to_string(StackPeer::Crlf(body).size()) +
            "\n";
    return text + "\n" + body;
}

const char* const kAudioSdp =
    "v=0\no=a 1 1 IN IP4 127.0.0.1\ns=-\nc=IN IP4 127.0.0.1\nt=0 0\n"
    "m=video 10600 RTP/AVP 96\na=rtpmap:96 H264/90000\n"
    "m=audio 10500 RTP/AVP 0\na=rtpmap:0 PCMU/8000\n";

std::string Route(const CIFCTable& table, const std::string& text)
{
    Message m(text);
    EXPECT_NE(m.m, nullptr) << text;
    auto component = table.Route(m.m);
    return component ? *component : "<none>";
}

}  // namespace

TEST(CIFC, LongerPatternWinsAndEqualLengthsKeepTheirOrder)
{
    CIFCTable table;
    std::string text =
        Rule("short", "INVITE sip:x SIP/2.0\n\n") +
        Rule("first", "INVITE sip:x SIP/2.0\nUser-Agent: abc\n\n") +
        Rule("second", "INVITE sip:x SIP/2.0\nUser-Agent: abd\n\n") +
        Rule("longest", "INVITE sip:x SIP/2.0\nUser-Agent: abc\nAccept-Contact: *;+g.video\n\n");
    ASSERT_EQ(table.LoadText(text), 0);
    EXPECT_EQ(table.Size(), 4u);
    EXPECT_EQ(Route(table, Invite("User-Agent: ABCdef\nAccept-Contact: *;+g.video;explicit\n")), "longest");
    EXPECT_EQ(Route(table, Invite("User-Agent: ABCdef\n")), "first");
    EXPECT_EQ(Route(table, Invite("User-Agent: abdx\n")), "second");
    EXPECT_EQ(Route(table, Invite("")), "short");
    EXPECT_EQ(table.Route(nullptr), std::string());
}

TEST(CIFC, EachPartOfThePatternMustMatch)
{
    struct Case
    {
        const char* pattern;  // headers after the request line
        std::string message;  // headers of the INVITE
        bool matches;
    };
    const std::vector<Case> cases = {
        {"", Invite(""), true},
        {"Accept-Contact: *;+g.3gpp.icsi-ref=\"urn%3Aa\"\n",
         Invite("Accept-Contact: *;+g.3gpp.icsi-ref=\"urn%3Aa\";explicit\n"), true},
        {"Accept-Contact: *;+g.3gpp.icsi-ref=\"urn%3Ab\"\n",
         Invite("Accept-Contact: *;+g.3gpp.icsi-ref=\"urn%3Aa\"\n"), false},
        {"Accept-Contact: *;video\n", Invite(""), false},
        {"Contact: <sip:x@h>;+sip.instance\n", Invite("Contact: <sip:alice@h>;+sip.instance=\"<urn:1>\"\n"),
         true},
        {"Contact: <sip:x@h>;+sip.instance\n", Invite("Contact: <sip:alice@h>\n"), false},
        {"Contact: <sip:x@h>;+sip.instance\n", Invite(""), false},
        {"User-Agent: abc\n", Invite("User-Agent: ABCdef\n"), true},
        {"User-Agent: abc\n", Invite("User-Agent: xabc\n"), false},
        {"Content-Type: application/sd\n", Invite("", kAudioSdp), true},
        {"Content-Type: text/plain\n", Invite("", kAudioSdp), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.message);
        CIFCTable table;
        ASSERT_EQ(table.LoadText(Rule("h", std::string("INVITE sip:x SIP/2.0\n") + c.pattern + "\n")), 0);
        EXPECT_EQ(Route(table, c.message), c.matches ? "h" : "<none>");
    }

    // The method is a prefix: INV takes an INVITE, MESSAGE does not.
    CIFCTable methods;
    ASSERT_EQ(
        methods.LoadText(Rule("inv", "INV sip:x SIP/2.0\n\n") + Rule("message", "MESSAGE sip:x SIP/2.0\n\n")),
        0);
    EXPECT_EQ(Route(methods, Invite("")), "inv");
}

TEST(CIFC, SdpPatternNeedsItsMediaAnywhereInTheBody)
{
    const std::string sdp = "v=0\no=p 1 1 IN IP4 0.0.0.0\ns=-\nt=0 0\nm=audio 0 RTP/AVP 0\na=rtpmap:0 PCMU\n";
    const std::string pattern = "INVITE sip:x SIP/2.0\nContent-Type: application/sdp\nContent-Length: " +
                                std::to_string(StackPeer::Crlf(sdp).size()) + "\n\n" + sdp;
    CIFCTable table;
    ASSERT_EQ(table.LoadText(Rule("audio", pattern)), 0);
    EXPECT_EQ(Route(table, Invite("", kAudioSdp)), "audio");
    EXPECT_EQ(Route(table, Invite("",
                                  "v=0\no=a 1 1 IN IP4 1.2.3.4\ns=-\nc=IN IP4 1.2.3.4\nt=0 0\n"
                                  "m=audio 1 RTP/AVP 8\na=rtpmap:8 PCMA/8000\n")),
              "<none>");
    EXPECT_EQ(Route(table, Invite("")), "<none>");
}

TEST(CIFC, BadRulesAreSkippedOrDroppedAndTheFileIsCutAt4096Bytes)
{
    std::vector<std::string> logged;
    auto log = [&](const char* line) { logged.emplace_back(line); };
    CIFCTable table;
    // No component; no service; a pattern that is no SIP message (dropped with a line, so it cannot
    // catch every INVITE); a good rule.
    std::string text = "<IFC service=\"s\"><![CDATA[INVITE sip:x SIP/2.0\r\n\r\n]]></IFC>\n" +
                       Rule("", "INVITE sip:x SIP/2.0\n\n", "") + Rule("broken", "not a message at all") +
                       Rule("good", "INVITE sip:x SIP/2.0\nUser-Agent: zz\n\n");
    ASSERT_EQ(table.LoadText(text, log), 0);
    EXPECT_EQ(table.Size(), 1u);
    EXPECT_EQ(Route(table, Invite("User-Agent: other\n")), "<none>");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("broken"), std::string::npos);

    CIFCTable none;
    EXPECT_EQ(none.LoadText("<IFC/>", log), -1);
    EXPECT_EQ(logged.back(), "ifc config set failed!");
    EXPECT_EQ(none.OpenIFCConfig(nullptr, log), -1);
    EXPECT_EQ(none.OpenIFCConfig("/nonexistent/sip_ifc.conf", log), -1);
    EXPECT_EQ(logged.back(), "Can not open ifc config file!");

    // A file of 5000 bytes: the rule that starts after byte 4096 is not read.
    mireltest::TempFolder dir;
    std::string first = Rule("early", "INVITE sip:x SIP/2.0\nUser-Agent: early\n\n");
    std::string padding(4096 - first.size() - 10, ' ');
    std::string late = Rule("late", "INVITE sip:x SIP/2.0\nUser-Agent: late\n\n");
    std::string file = first + padding + late;
    file += std::string(5000 - file.size(), ' ');
    std::ofstream(dir.File("sip_ifc.conf"), std::ios::binary) << file;
    CIFCTable cut;
    ASSERT_EQ(cut.OpenIFCConfig(dir.File("sip_ifc.conf").c_str(), log), 0);
    EXPECT_EQ(cut.Size(), 1u);
    EXPECT_EQ(Route(cut, Invite("User-Agent: early\n")), "early");
    EXPECT_EQ(Route(cut, Invite("User-Agent: late\n")), "<none>");
}
