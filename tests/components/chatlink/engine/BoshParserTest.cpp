// The HTTP-bound transport's texts: the answer scanner on the shapes servers send, and the bodies
// and stream header the session writes, byte for byte.
#include "components/chatlink/engine/BoshParser.h"
#include "components/chatlink/engine/BoshSession.h"
#include "components/chatlink/engine/Jid.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace buzz;

namespace {

struct ParseCase
{
    const char* name;
    std::string answer;
    std::map<std::string, std::string> attrs;
    std::string payload;
};

}  // namespace

TEST(BoshParser, AnswerShapes)
{
    const ParseCase cases[] = {
        {"self-closing, two attributes",
         "<body sid='abc' inactivity='60'/>",
         {{"sid", "abc"}, {"inactivity", "60"}},
         ""},
        {"one attribute and a child",
         "<body sid='s1'><message to='a@b'>hi there</message></body>",
         {{"sid", "s1"}},
         "<message to='a@b'>hi there</message>"},
        {"empty payload",
         "<body xmlns='http://jabber.org/protocol/httpbind'></body>",
         {{"xmlns", "http://jabber.org/protocol/httpbind"}},
         ""},
        {"terminate with condition",
         "<body type='terminate' condition='item-not-found' xmlns='x'/>",
         {{"type", "terminate"}, {"condition", "item-not-found"}, {"xmlns", "x"}},
         ""},
        {"double quotes are kept", "<body sid=\"q\"/>", {{"sid", "\"q\""}}, ""},
        {"a later value replaces", "<body a='1' a='2'/>", {{"a", "2"}}, ""},
        {"trailing line end", "<body sid='x'><p/></body>\r\n", {{"sid", "x"}}, "<p/>"},
        {"not a body", "<html>error</html>", {}, ""},
        {"no blank after the name", "<body/>", {}, ""},
        {"empty", "", {}, ""},
        {"cut at a zero byte", std::string("<body a='1'/>\0<body b='2'/>", 26), {{"a", "1"}}, ""},
        {"too short", "<body ", {}, ""},
        {"a blank alone", "<body >", {}, ""},
    };
    for (const ParseCase& c : cases) {
        BoshParser parser;
        const BoshData data = parser.Parse(c.answer);
        EXPECT_EQ(data.attributes(), c.attrs) << c.name;
        EXPECT_EQ(data.payload, c.payload) << c.name;
    }
    BoshParser parser;
    const BoshData data = parser.Parse("<body sid='s'/>");
    EXPECT_TRUE(data.has("sid"));
    EXPECT_FALSE(data.has("rid"));
    EXPECT_EQ(data.get("rid"), "");
}

TEST(BoshSessionTexts, CreationBodyAndLaterBodies)
{
    EXPECT_EQ(BoshSession::CreationBody(Jid("alice@mirel.test/pc"), 1728679500),
              "<body content='text/xml;charset=utf-8' from='alice@mirel.test/pc' hold='1' rid='1728679500' "
              "to='mirel.test' wait='10' xmlns:ver='1.0' xmlns='http://jabber.org/protocol/httpbind' "
              "xmlns:xmpp='urn:xmpp:xbosh:simplified'/>");
    EXPECT_EQ(BoshSession::Body("s1", 7, "<presence/>", false),
              "<body sid='s1' rid='7' xmlns='http://jabber.org/protocol/httpbind'><presence/></body>");
    EXPECT_EQ(BoshSession::Body("s1", 8, "", true),
              "<body sid='s1' type='terminate' rid='8' xmlns='http://jabber.org/protocol/httpbind'></body>");
    // Values are escaped: a quote in a sid cannot end the attribute.
    EXPECT_EQ(BoshSession::Body("a'b<&", 1, "", false),
              "<body sid='a&apos;b&lt;&amp;' rid='1' xmlns='http://jabber.org/protocol/httpbind'></body>");

    BoshParser parser;
    const BoshData answer = parser.Parse(
        "<body sid='s' authid='ab12' from='mirel.test' xmlns:stream='http://etherx.jabber.org/streams'/>");
    EXPECT_EQ(BoshSession::StreamHeader(answer),
              "<?xml version='1.0'?><stream:stream from='mirel.test' "
              "xmlns:stream='http://etherx.jabber.org/streams' "
              "id='ab12' xmlns='jabber:client:simplified' version='1.0'>");
}

TEST(BoshSessionTexts, RequestIdsAreRandomAndLeaveRoom)
{
    const uint32_t a = BoshSession::RandomRid();
    const uint32_t b = BoshSession::RandomRid();
    const uint32_t c = BoshSession::RandomRid();
    EXPECT_FALSE(a == b && b == c);
    for (uint32_t rid : {a, b, c}) {
        EXPECT_NE(rid, 0u);
        EXPECT_LT(rid, 0x80000000u);
    }
}
