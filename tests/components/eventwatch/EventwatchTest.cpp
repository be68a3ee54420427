// eventwatch's commands, subscriptions and notifications over the SIP stack in this process: every
// request the stack sends is captured, and answers and NOTIFY requests are handed to it as if they
// came from the notifier; its events go to the handler as callsig's SIP thread would offer them.
#include "components/eventwatch/SubProcess.h"
#include "components/eventwatch/SubSipProcess.h"
#include "components/eventwatch/SubcribeCfg.h"
#include "tests/common/TestSupport.h"
#include "tests/components/eventwatch/KdThread.h"
#include "tests/platform/sipwire/SipTestPeer.h"
#include "xml/CXML.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace EVENTWATCH;
using siptest::StackPeer;

namespace {

// Takes out the line breaks the XML writer adds, so that documents can be compared as one string.
// Breaks inside element text go as well.
std::string Flat(std::string text)
{
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }),
               text.end());
    return text;
}

std::mutex g_mutex;
std::vector<std::pair<int, std::string>> g_published;

// SetPublisher is given a plain function, so the results go to globals instead of the fixture. The
// document is turned into a string at once and its pointer is not kept.
int Publish(const char* identifier, int id, CXML* document, int)
{
    EXPECT_STREQ(identifier, kEventwatchId);
    std::lock_guard<std::mutex> guard(g_mutex);
    g_published.emplace_back(id, Flat(document->GetDoc()));
    return 0;
}

// Swaps under the lock, so a notification is returned once. Calling it and ignoring the result
// discards what came so far, which the tests do before the step they look at.
std::vector<std::pair<int, std::string>> TakePublished()
{
    std::lock_guard<std::mutex> guard(g_mutex);
    std::vector<std::pair<int, std::string>> out;
    out.swap(g_published);
    return out;
}

// The text of element `name` in a published document (CDATA read back).
std::string Element(const std::string& document, const char* name)
{
    CXML xml(document.c_str());
    std::string out;
    xml.GetDataByPath((std::string("/sub/") + name).c_str(), out);
    return out;
}

// Joins the command side, the subscription handler and a captured SIP stack. A command makes the
// stack send, and the request is read back through TakeSent; Answer and Notify build the
// notifier's side from that request, deliver it and offer the resulting events to the handler,
// whose notifications end in g_published. Apart from the refresh timer, a step runs on the calling
// thread, so its results can be read directly after it.
class EventwatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The list is global and may still hold notifications of an earlier test.
        TakePublished();
        m_sip.SetPublisher(&Publish);
        m_sip.SetConfig(&m_cfg);
        m_process.SetConfig(&m_cfg);
        // Ids count down from here, 9999 first and then 9998, so tests can write the expected id
        // into a document.
        m_sip.SetIdCounter(10000);
    }
    // Deletes the subscriptions while the stack and the other members still exist; gtest runs
    // TearDown before it destroys the fixture.
    void TearDown() override { m_sip.ClearMap(); }

    int Command(int id, const std::string& document, std::string* answer = nullptr)
    {
        CXML input(document.c_str());
        CXML output;
        const int rc = m_process.DispatchCommand(id, &input, &output);
        if (answer)
            *answer = Flat(output.GetDoc());
        return rc;
    }
    // Command 2; the id, or -1. The SUBSCRIBE sent is in m_request.
    int Subscribe(const std::string& extra = "", int expires = 60, const std::string& module = "PRESENCE")
    {
        std::string answer;
        const std::string document =
            "<sub><from>sip:alice@127.0.0.1</from><to>sip:bob@127.0.0.1</to>"
            "<event>presence</event><expires>" +
            std::to_string(expires) + "</expires><module>" + module + "</module>" + extra + "</sub>";
        // On a refusal m_request keeps the earlier request, so nothing may be answered after a -1.
        if (Command(2, document, &answer) != 0)
            return -1;
        m_request = LastSent();
        // The 4 skips "<id>", and stoi stops at the next tag: "9999</id>" gives 9999.
        return std::stoi(answer.substr(answer.find("<id>") + 4));
    }
    // The last SUBSCRIBE the stack sent since the last look ("" when none).
    std::string LastSent()
    {
        std::string last;
        // TakeSent empties the list, so whatever else was sent, such as the answers to NOTIFY, is
        // dropped here. The rfind from position 0 is a test for the beginning of the text.
        for (const siptest::Sent& sent : m_peer.TakeSent())
            if (sent.text.rfind("SUBSCRIBE ", 0) == 0)
                last = sent.text;
        return last;
    }
    // 1 is a subscription not yet confirmed, 2 one being ended and 3 an active one; -1 means that
    // the id is no longer known.
    int State(int id)
    {
        std::string answer;
        if (Command(4, "<sub><id>" + std::to_string(id) + "</id></sub>", &answer) != 0)
            return -1;
        return std::stoi(answer.substr(answer.find("<state>") + 7));
    }
    // A datagram from the notifier; the stack's events offered to the handler. The results of the
    // offers that were taken.
    std::vector<int> Feed(const std::string& text)
    {
        m_peer.Deliver(StackPeer::Crlf(text));
        m_peer.Advance(10);
        std::vector<int> results;
        // The loop keeps the list of events alive, so each event exists until the handler has
        // returned.
        for (siptest::Event& event : m_peer.TakeEvents())
            results.push_back(m_sip.OnSipStackEvent(event.get()));
        return results;
    }
    void Answer(int status, const std::string& extra = "")
    {
        // Answers whatever m_request holds, so a test must store a resent or ending SUBSCRIBE
        // there first. The tag ntf1 is the one Notify uses, which puts both in the same dialog.
        Feed(StackPeer::Answer(m_request, status, extra, "ntf1"));
    }
    void Notify(const std::string& state, const std::string& body = "",
                const std::string& contentType = "application/pidf+xml")
    {
        // Used for CSeq and for the branch. Within a dialog the CSeq must rise, and a repeated
        // branch would make the NOTIFY look like a retransmission of the last one.
        ++m_notifyCSeq;
        std::string text =
            "NOTIFY sip:alice@127.0.0.1:5070 SIP/2.0\r\n"
            "Via: SIP/2.0/UDP 127.0.0.1:5080;branch=z9hG4bKntf" +
            std::to_string(m_notifyCSeq) +
            "\r\n"
            "From: <sip:bob@127.0.0.1>;tag=ntf1\r\n"
            "To: " +
            StackPeer::Header(m_request, "From") +
            "\r\n"
            "Call-ID: " +
            StackPeer::Header(m_request, "Call-ID") + "\r\nCSeq: " + std::to_string(m_notifyCSeq) +
            " NOTIFY\r\nContact: <sip:bob@127.0.0.1:5080>\r\nEvent: presence\r\n"
            "Subscription-State: " +
            state + "\r\n";
        if (!body.empty() && !contentType.empty())
            text += "Content-Type: " + contentType + "\r\n";
        // The size of the string, not of its text up to a NUL, since a test sends a body with a
        // NUL in it. The append keeps those bytes as well.
        text += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
        text.append(body);
        // Goes to the stack directly and not through Feed, whose line end conversion could change
        // a body whose length is already stated.
        m_peer.Deliver(text);
        m_peer.Advance(10);
        for (siptest::Event& event : m_peer.TakeEvents())
            m_sip.OnSipStackEvent(event.get());
    }

    // The order of the members matters: m_sip gets pointers to the factory and the configuration,
    // and m_process one to m_sip. They are built from the top down and destroyed in reverse, so
    // nothing outlives what it points to.
    StackPeer m_peer;
    CXmlCEventwatchFactory m_factory;
    CSubSipCfg m_cfg;
    CSubSipProcess m_sip{&m_factory, &m_cfg};
    CSubProcess m_process{&m_factory, &m_sip};
    std::string m_request;
    int m_notifyCSeq = 0;
};

}  // namespace

TEST_F(EventwatchTest, CommandsAnswerAsTheirDocumentsSay)
{
    EXPECT_EQ(Subscribe(), 9999);
    // An equal subscription is not merged with the first one; it gets its own id.
    EXPECT_EQ(Subscribe(), 9998);
    EXPECT_EQ(State(9999), 1);
    m_sip.ClearMap();
    m_peer.TakeSent();

    std::string answer;
    // No expires, or a negative one: refused, and nothing is left in the registry.
    for (const char* document :
         {"<sub><from>sip:a@x</from><to>sip:b@x</to><event>presence</event></sub>",
          "<sub><from>sip:a@x</from><to>sip:b@x</to><event>presence</event><expires>-1</expires></sub>",
          "<sub><to>sip:b@x</to><event>presence</event><expires>60</expires></sub>", "<other/>"}) {
        EXPECT_EQ(Command(2, document, &answer), -1) << document;
        EXPECT_EQ(answer, "") << document;
    }
    EXPECT_EQ(m_sip.Count(), 0u);
    // A refused document must not have sent a request before it was refused.
    EXPECT_TRUE(m_peer.TakeSent().empty());

    // Id 0 and an unknown id differ for the state query: command 4 returns 0 with an empty answer
    // for id 0 but -1 for 77, while command 3 returns -1 for both.
    EXPECT_EQ(Command(3, "<sub><id>0</id></sub>", &answer), -1);
    EXPECT_EQ(answer, "");
    EXPECT_EQ(Command(4, "<sub><id>0</id></sub>", &answer), 0);
    EXPECT_EQ(answer, "");
    EXPECT_EQ(Command(4, "<sub><id>77</id></sub>", &answer), -1);
    EXPECT_EQ(Command(3, "<sub><id>77</id></sub>", &answer), -1);
    EXPECT_EQ(Command(1, ""), 0);
    // These two commands report a document with the wrong root as 0x40000005, not with the -1 that
    // the subscription commands and the unknown command 5 give.
    EXPECT_EQ(Command(0x10000, "<work-dir>x</work-dir>"), 0x40000005);
    EXPECT_EQ(Command(0x10004, "<switch/>"), 0x40000005);
    EXPECT_EQ(Command(5, "<sub/>"), -1);
}

TEST_F(EventwatchTest, RefreshPeriods)
{
    // The long periods are refreshed 600 seconds before the end, the short ones after half the
    // time; 1200 gives 600 either way. Halves are rounded down, 3 to 1, and the result is at least
    // 1, so that even 1 and 0 do not give a timer without a period.
    const std::pair<int, int> cases[] = {{3600, 3000}, {1800, 1200}, {1200, 600}, {600, 300},
                                         {4, 2},       {3, 1},       {1, 1},      {0, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(CSubscribe::RefreshPeriod(c.first), c.second) << c.first;
}

TEST_F(EventwatchTest, AcceptedAnswersAndNotifyContents)
{
    // 200 with Expires: success with its code; the expiry follows the answer.
    const int id = Subscribe("<ifrefresh>0</ifrefresh>", 3600);
    // The notifier grants less than the 3600 asked for, and its 1800 is what counts from here on.
    Answer(200, "Expires: 1800\n");
    std::vector<std::pair<int, std::string>> published = TakePublished();
    ASSERT_EQ(published.size(), 1u);
    // Module PRESENCE has its own ids: 4102 for success, 4103 for failure and 4104 for contents.
    EXPECT_EQ(published[0].first, 4102);
    EXPECT_EQ(published[0].second, "<sub><id>9999</id><state>SUB_SUCCESS</state><code>200</code></sub>");
    EXPECT_EQ(State(id), 3);
    ASSERT_NE(m_sip.GetSubObj(id), nullptr);
    EXPECT_EQ(m_sip.GetSubObj(id)->Expires(), 1800);
    // A 200 would begin the refresh, but ifrefresh 0 turns it off.
    EXPECT_FALSE(m_sip.GetSubObj(id)->Refreshing());

    // Active while active: the content only. A body with "]]>" and a NUL reads back up to the NUL.
    const std::string body("<p>a]]>b</p>\0tail", 17);
    Notify("active;expires=1800", body);
    published = TakePublished();
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0].first, 4104);
    EXPECT_EQ(Element(published[0].second, "msgbody"), "<p>a]]>b</p>");
    EXPECT_EQ(Element(published[0].second, "content-type"), "application/pidf+xml");
    EXPECT_EQ(Element(published[0].second, "resource"), "sip:bob@127.0.0.1");
    EXPECT_EQ(Element(published[0].second, "event"), "presence");
    // Without body and Content-Type: an empty body and the content type seen before.
    Notify("active", "", "");
    published = TakePublished();
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(Element(published[0].second, "msgbody"), "");
    EXPECT_EQ(Element(published[0].second, "content-type"), "application/pidf+xml");
    // Pending: nothing reported.
    Notify("pending");
    EXPECT_TRUE(TakePublished().empty());
}

TEST_F(EventwatchTest, PendingThenActiveReportsTheAcceptedCode)
{
    // Module CHAT: results on 4096, contents on 4107; a 202 then NOTIFY active.
    const int id = Subscribe("", 60, "CHAT");
    Answer(202);
    // 202 only says that the request was taken, not that it was granted, so nothing is reported
    // and the state stays 1. The code is kept for the report that the active NOTIFY sets off.
    EXPECT_TRUE(TakePublished().empty());
    EXPECT_EQ(State(id), 1);
    Notify("active", "<x/>");
    const std::vector<std::pair<int, std::string>> published = TakePublished();
    // One NOTIFY gives two notifications, and their order counts: the success first, then the
    // content.
    ASSERT_EQ(published.size(), 2u);
    EXPECT_EQ(published[0].first, 4096);
    EXPECT_EQ(published[0].second, "<sub><id>9999</id><state>SUB_SUCCESS</state><code>202</code></sub>");
    EXPECT_EQ(published[1].first, 4107);
    EXPECT_EQ(State(id), 3);
    // No refresh begins without a 200.
    EXPECT_FALSE(m_sip.GetSubObj(id)->Refreshing());
}

TEST_F(EventwatchTest, TooBriefAnswers)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> minExpires;  // one 423 each ("" without Min-Expires)
        int retries;                          // requests sent again
        bool refused;
    };
    // A 423 is met by asking again with its Min-Expires, but only if that is above the time asked
    // for, so 30 against 60 ends the subscription. In the last row the time goes from 60 to 100,
    // 200 and 300, and the fourth 423 is refused because three repeats are the limit.
    const Case cases[] = {
        {"met", {"7200"}, 1, false},
        {"no Min-Expires", {""}, 0, true},
        {"not above", {"30"}, 0, true},
        {"bounded", {"100", "200", "300", "400"}, 3, true},
    };
    for (const Case& c : cases) {
        const int id = Subscribe("<user-agent>ua-1</user-agent>", 60, "OTHERS");
        int retries = 0;
        for (const std::string& min : c.minExpires) {
            Answer(423, min.empty() ? "" : "Min-Expires: " + min + "\n");
            const std::string again = LastSent();
            if (!again.empty()) {
                ++retries;
                EXPECT_EQ(StackPeer::Header(again, "Expires"), min) << c.name;
                EXPECT_EQ(StackPeer::Header(again, "User-Agent"), "ua-1") << c.name;
                // Looks for a second User-Agent behind the first, which would be there if the
                // repeat added its headers on top of the old ones.
                EXPECT_EQ(again.find("User-Agent", again.find("User-Agent") + 1), std::string::npos)
                    << c.name;
                // The next 423 has to answer the repeated request and not the first one.
                m_request = again;
            }
        }
        EXPECT_EQ(retries, c.retries) << c.name;
        const std::vector<std::pair<int, std::string>> published = TakePublished();
        if (c.refused) {
            // However many repeats there were, one failure is reported, and the subscription is
            // gone afterwards.
            ASSERT_EQ(published.size(), 1u) << c.name;
            EXPECT_EQ(published[0].first, 4097) << c.name;
            EXPECT_EQ(published[0].second, "<sub><id>" + std::to_string(id) +
                                               "</id><state>SUB_FAILURE</state><code>423</code></sub>")
                << c.name;
            EXPECT_EQ(State(id), -1) << c.name;
        } else {
            // The repeat has no answer yet, so there is nothing to report and the state is still
            // 1.
            EXPECT_TRUE(published.empty()) << c.name;
            EXPECT_EQ(State(id), 1) << c.name;
            EXPECT_EQ(m_sip.GetSubObj(id)->Expires(), 7200) << c.name;
        }
        m_sip.ClearMap();
        m_peer.TakeSent();
    }
}

TEST_F(EventwatchTest, TerminatedNotifyByReason)
{
    struct Case
    {
        const char* state;
        bool unsubscribeFirst;
        bool reported;  // SUB_STOP and the content
        bool remains;   // the subscription is still there
        bool resubscribed;
    };
    // A missing reason, noresource, and a timeout after an unsubscribe end the subscription for
    // good. After probation it stays, without a new request here, while deactivated and giveup
    // subscribe again at once. The capital in "Deactivated" shows that the case of the reason does
    // not matter.
    const Case cases[] = {
        {"terminated;reason=timeout", true, true, false, false},
        {"terminated;reason=noresource", false, true, false, false},
        {"terminated", false, true, false, false},
        {"terminated;reason=probation", false, false, true, false},
        {"terminated;reason=Deactivated", false, false, true, true},
        {"terminated;reason=giveup", false, false, true, true},
    };
    for (const Case& c : cases) {
        const int id = Subscribe(
            "<ifrefresh>0</ifrefresh><user-agent>ua-2</user-agent><accept>application/pidf+xml"
            "</accept><supported>eventlist</supported>",
            120, "REGISTER");
        const std::string first = m_request;
        Answer(200);
        // Drops the success report, so that the list read below holds only what the NOTIFY caused.
        TakePublished();
        if (c.unsubscribeFirst) {
            ASSERT_EQ(Command(3, "<sub><id>" + std::to_string(id) + "</id></sub>"), 0);
            // Ending a subscription is a SUBSCRIBE with Expires 0. Reading it here also empties
            // the list, so it cannot be taken for a new subscription further down.
            EXPECT_EQ(StackPeer::Header(LastSent(), "Expires"), "0");
            EXPECT_EQ(State(id), 2);
        }
        Notify(c.state);
        const std::vector<std::pair<int, std::string>> published = TakePublished();
        if (c.reported) {
            // The content is published after the stop although this NOTIFY has no body.
            ASSERT_EQ(published.size(), 2u) << c.state;
            EXPECT_EQ(published[0].first, 4100) << c.state;
            EXPECT_NE(published[0].second.find("SUB_STOP"), std::string::npos) << c.state;
            EXPECT_EQ(published[1].first, 4101) << c.state;
        } else {
            EXPECT_TRUE(published.empty()) << c.state;
        }
        EXPECT_EQ(State(id) != -1, c.remains) << c.state;
        const std::string again = LastSent();
        EXPECT_EQ(!again.empty(), c.resubscribed) << c.state;
        if (c.resubscribed) {
            // A new initial SUBSCRIBE with every value of the first one.
            EXPECT_EQ(again.rfind("SUBSCRIBE ", 0), 0u);
            // The old dialog is over, so the new request may use neither its Call-ID nor the
            // notifier's tag in To.
            EXPECT_NE(StackPeer::Header(again, "Call-ID"), StackPeer::Header(first, "Call-ID"));
            EXPECT_EQ(StackPeer::Header(again, "To").find("tag="), std::string::npos);
            for (const char* header : {"User-Agent", "Accept", "Supported", "Expires", "Event"})
                EXPECT_EQ(StackPeer::Header(again, header), StackPeer::Header(first, header)) << header;
            // The subscription keeps its id for the caller but starts over as unconfirmed.
            EXPECT_EQ(State(id), 1);
            // Its answers are taken, and reported in the module's ids.
            m_request = again;
            Answer(200);
            const std::vector<std::pair<int, std::string>> after = TakePublished();
            ASSERT_EQ(after.size(), 1u);
            EXPECT_EQ(after[0].first, 4099);
            EXPECT_EQ(m_sip.GetSubObj(id)->Did() != 0, true);
        }
        m_sip.ClearMap();
        m_peer.TakeSent();
    }
}

TEST_F(EventwatchTest, UnsubscribeAnsweredAndFailures)
{
    // Unsubscribe answered 200 (module REGISTER): SUB_STOP on 4099 and the subscription is gone.
    int id = Subscribe("<ifrefresh>0</ifrefresh>", 60, "REGISTER");
    Answer(200);
    TakePublished();
    std::string answer;
    ASSERT_EQ(Command(3, "<sub><id>" + std::to_string(id) + "</id></sub>", &answer), 0);
    EXPECT_EQ(answer, "<sub><ret>0</ret></sub>");
    // Answer copies the headers of m_request, so this has to be the ending request, not the one
    // that began the subscription.
    m_request = LastSent();
    Answer(200);
    std::vector<std::pair<int, std::string>> published = TakePublished();
    ASSERT_EQ(published.size(), 1u);
    // The stop that was asked for and confirmed comes on the success id; the 423 below ends on
    // 4100, the failure id of the same module.
    EXPECT_EQ(published[0].first, 4099);
    EXPECT_EQ(published[0].second, "<sub><id>9999</id><state>SUB_STOP</state><code>200</code></sub>");
    EXPECT_EQ(State(id), -1);

    // An unsubscribe answered 423 is not sent again as a subscription: it ends.
    id = Subscribe("<ifrefresh>0</ifrefresh>", 60, "REGISTER");
    Answer(200);
    TakePublished();
    ASSERT_EQ(Command(3, "<sub><id>" + std::to_string(id) + "</id></sub>"), 0);
    m_request = LastSent();
    Answer(423, "Min-Expires: 3600\n");
    EXPECT_EQ(LastSent(), "");
    published = TakePublished();
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0].first, 4100);
    EXPECT_EQ(State(id), -1);

    // A refused initial SUBSCRIBE.
    id = Subscribe("", 60, "");
    Answer(403);
    published = TakePublished();
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0].first, 4097);
    EXPECT_EQ(State(id), -1);

    // No answer at all (Timer F): SUB_STOP in the failure class, and deleted.
    id = Subscribe("", 60, "PRESENCE");
    // Timer F is 64 times T1, 32 seconds with the usual T1 of 500 ms, so 40000 ms on the stack's
    // clock are past it.
    m_peer.Advance(40000, 500);
    for (siptest::Event& event : m_peer.TakeEvents())
        m_sip.OnSipStackEvent(event.get());
    published = TakePublished();
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0].first, 4103);
    EXPECT_NE(published[0].second.find("SUB_STOP"), std::string::npos);
    EXPECT_EQ(State(id), -1);

    // Events of no subscription of ours are not taken and report nothing.
    sipwire_event stranger{};
    stranger.type = SIPWIRE_SUBSCRIPTION_NOTIFY;
    stranger.sid = 424242;
    EXPECT_EQ(m_sip.OnSipStackEvent(&stranger), -1);
    stranger.type = SIPWIRE_CALL_INVITE;
    EXPECT_EQ(m_sip.OnSipStackEvent(&stranger), -1);
    EXPECT_EQ(m_sip.OnSipStackEvent(nullptr), -1);
    EXPECT_TRUE(TakePublished().empty());
}

TEST_F(EventwatchTest, ConfiguredHeadersComeFirstAndKeepAnUnsubscribe)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before any command can read it.
    std::ofstream(dir.path().toStdString() + "/sip_cfg.conf")
        << "<VelkCfg><SipCfg Component=\"EVENTWATCH\" Service=\"PRESENCE\"><Method>SUBSCRIBE</Method><Value>"
           "<![CDATA[SUBSCRIBE %request-uri% SIP/2.0\r\nexpires: 3600\r\nX-Watched: %remote-uri%\r\n\r\n]]>"
           "</Value></SipCfg></VelkCfg>";
    // The directory is given first and command 1 follows it; both must come before the
    // subscription whose request uses the template.
    ASSERT_EQ(Command(0x10000, "<system-settings><work-dir>" + dir.path().toStdString() +
                                   "</work-dir></system-settings>"),
              0);
    ASSERT_EQ(Command(1, ""), 0);
    const int id = Subscribe("<ifrefresh>0</ifrefresh><user-agent>ua-3</user-agent>", 60);
    // The template's 3600 wins over the 60 of the command. User-Agent is not in the template, so
    // the command's value is added.
    EXPECT_EQ(StackPeer::Header(m_request, "Expires"), "3600");
    EXPECT_EQ(StackPeer::Header(m_request, "X-Watched"), "sip:bob@127.0.0.1");
    EXPECT_EQ(StackPeer::Header(m_request, "User-Agent"), "ua-3");
    Answer(200);
    ASSERT_EQ(Command(3, "<sub><id>" + std::to_string(id) + "</id></sub>"), 0);
    const std::string unsubscribe = LastSent();
    // Here the template must not win: with 3600 in place of 0 the request would prolong the
    // subscription instead of ending it. The other template headers are still sent.
    EXPECT_EQ(StackPeer::Header(unsubscribe, "Expires"), "0");
    EXPECT_EQ(StackPeer::Header(unsubscribe, "X-Watched"), "sip:bob@127.0.0.1");
}

TEST_F(EventwatchTest, RefreshRunsOnTheSubscribingThreadAndStopsWithTheSubscription)
{
    eventwatchtest::KdThread kd;
    int id = -1;
    // The subscription is made on the thread of kd because its refresh timer belongs to the thread
    // that subscribes. Expires 2 gives a refresh period of 1 second.
    kd.Run([&] { id = Subscribe("", 2); });
    ASSERT_GT(id, 0);
    Answer(200);
    TakePublished();
    // Expires 2: a refresh every second, in the dialog, sent from the subscribing thread.
    std::string refresh;
    // The timer runs in real time, so this waits instead of advancing the stack. LastSent empties
    // the list at each look, hence the copy in refresh.
    ASSERT_TRUE(mireltest::WaitFor(
        [&] {
            const std::string sent = LastSent();
            if (!sent.empty())
                refresh = sent;
            return !refresh.empty();
        },
        10000));
    EXPECT_EQ(refresh.rfind("SUBSCRIBE ", 0), 0u);
    // The notifier's tag in To marks a request inside the dialog, which tells a refresh from a new
    // subscription.
    EXPECT_NE(StackPeer::Header(refresh, "To").find("tag=ntf1"), std::string::npos);
    EXPECT_EQ(StackPeer::Header(refresh, "Expires"), "2");
    EXPECT_TRUE(m_sip.GetSubObj(id)->Refreshing());

    // Ended from this thread (the SIP thread's place): the timer is stopped on its own thread and
    // the subscription deleted; no refresh follows, and no late event reaches it.
    Notify("terminated");
    EXPECT_EQ(State(id), -1);
    // Clears what was sent up to the end, such as the answer to the NOTIFY; only a late refresh
    // could fill the list again.
    m_peer.TakeSent();
    // Longer than two refresh periods, so a timer that still ran would have sent something.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_TRUE(m_peer.TakeSent().empty());
}

TEST_F(EventwatchTest, LogSwitchOpensChangesAndCloses)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.path().toStdString();
    // file-count and level as child elements are not read; max-size is.
    ASSERT_EQ(Command(0x10004, "<log><log-switch path=\"" + path +
                                   "\" max-size=\"5\">TRUE</log-switch><file-count>5</file-count>"
                                   "<level>0</level></log>"),
              0);
    // At level 3 (the default), the debug lines of a subscription are written.
    Subscribe("<ifrefresh>0</ifrefresh>");
    Answer(200);
    // "1" counts as on like "TRUE", so this changes the open log. The "yes" after it does not
    // count as on, and closes the log.
    ASSERT_EQ(Command(0x10004, "<log><log-switch level=\"2\">1</log-switch></log>"), 0);
    ASSERT_EQ(Command(0x10004, "<log><log-switch>yes</log-switch></log>"), 0);
    // Read only after the log is closed, when its lines have been written out.
    std::ifstream file(path + "/Eventwatch.log");
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("CCallProcess::E_LOG_DEBUG!"), std::string::npos);
    EXPECT_NE(text.find("nSubFinal is 1"), std::string::npos);
    EXPECT_NE(text.find("CSubProcess::Change log param"), std::string::npos);
    EXPECT_NE(text.find("CSubProcess::Close log"), std::string::npos);
}
