// The stack manager on loopback: binding past a taken port, keep-alives answered without the
// library, an INVITE routed by a filter rule to its component's handler, requests nobody takes
// answered 501, the refusals of registration and configuration, and no send after a stop.
#include "components/callsig/SipStackMgr.h"
#include "tests/common/TestSupport.h"
#include "tests/components/callsig/InviteAnswerer.h"
#include "tests/components/callsig/LoopbackUdp.h"
#include "tests/platform/sipwire/SipTestPeer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

using CALLSIG::CSipStackConfig;
using CALLSIG::CSipStackMgr;
using siptest::StackPeer;

namespace {

using callsigtest::Udp;

using Handler = callsigtest::InviteAnswerer;

// The port goes into Via and Contact, so that answers come back to the sending socket. Branch and
// Call-ID are made from the method alone: two requests with the same method look like one and the
// same transaction unless the caller changes them.
std::string Request(const std::string& method, uint16_t from, const std::string& body = std::string())
{
    std::string text = method +
                       " sip:bob@127.0.0.1 SIP/2.0\n"
                       "Via: SIP/2.0/UDP 127.0.0.1:" +
                       std::to_string(from) + ";branch=z9hG4bK" + method +
                       "\n"
                       "Max-Forwards: 70\nFrom: <sip:alice@127.0.0.1>;tag=a1\nTo: <sip:bob@127.0.0.1>\n"
                       "Call-ID: " +
                       method + "@mirel\nCSeq: 1 " + method +
                       "\nContact: <sip:alice@127.0.0.1:" + std::to_string(from) + ">\n";
    // The length is counted on the converted body, since that is what goes out; counting the
    // source text would miss the characters that the conversion adds.
    if (!body.empty())
        text +=
            "Content-Type: application/sdp\nContent-Length: " + std::to_string(StackPeer::Crlf(body).size()) +
            "\n";
    else
        text += "Content-Length: 0\n";
    return StackPeer::Crlf(text + "\n" + body);
}

// The video line with payload type 96 is what the rule written by SetUp looks for. The ports
// differ, 10600 here and 0 in the rule, and the rule still matches.
const char* const kVideoSdp =
    "v=0\no=a 1 1 IN IP4 127.0.0.1\ns=-\nc=IN IP4 127.0.0.1\nt=0 0\nm=video 10600 RTP/AVP 96\n";

// The manager is a single instance shared by all tests of the process, while the logger, settings
// and folder belong to one test. Whatever a test changes in the manager beyond what TearDown
// resets, it has to put back itself.
class SipStackMgrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X in place, so it needs the writable buffer of the string and
        // the result is read from there.
        std::string folder = (std::filesystem::temp_directory_path() / "mirel-sipstack-XXXXXX").string();
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_folder = folder;
        // The stream is a temporary and closes at the end of the statement, so the rule file is
        // complete before a test calls Initial, after which the rule is counted.
        std::ofstream(m_folder + "/sip_ifc.conf")
            << "<IFC service=\"video\" component=\"callport\"><![CDATA["
            << StackPeer::Crlf(
                   "INVITE sip:x SIP/2.0\nContent-Type: application/sdp\n\n"
                   "v=0\nm=video 0 RTP/AVP 96\n")
            << "]]></IFC>\n";
        m_mgr.SetProgramFolder(m_folder);
        // Lines may arrive from the stack's own thread while the test reads the text, so both
        // sides take m_logMutex.
        m_mgr.SetLogger([this](const std::string& line) {
            std::lock_guard<std::mutex> guard(m_logMutex);
            m_logText += line + "\n";
        });
        m_config.m_localIp = "127.0.0.1";
        m_config.m_protocol = "UDP";
        m_config.m_proxyIp = "127.0.0.1";
        // The password and the key are set so that a test can search the log for them.
        m_config.m_password = "wonder-land";
        m_config.m_akaK = "465b5ce8b199b49faa5f0a2ee238a6bc";
    }
    void TearDown() override
    {
        // Release goes first, so that lines logged while stopping still find the logger. The empty
        // logger then replaces the lambda, which holds this and would otherwise outlive the
        // fixture inside the shared manager.
        m_mgr.Release();
        m_mgr.SetLogger(CSipStackMgr::Logger());
        std::system(("rm -rf " + m_folder).c_str());
    }
    std::string LogText()
    {
        std::lock_guard<std::mutex> guard(m_logMutex);
        return m_logText;
    }

    CSipStackMgr& m_mgr = CSipStackMgr::Instance();
    CSipStackConfig m_config;
    std::string m_folder;
    std::mutex m_logMutex;
    std::string m_logText;
};

}  // namespace

TEST_F(SipStackMgrTest, BindMovesOnPastATakenPortAndHelloIsAnsweredLocally)
{
    // Status 0 takes nothing but still records what it is offered, so an empty Seen later proves
    // that the keep-alives never reached a handler.
    Handler all("all", 0);
    ASSERT_EQ(m_mgr.RegisterHandler(&all), 0);
    ASSERT_EQ(m_mgr.Initial(), 0);
    EXPECT_EQ(m_mgr.RuleCount(), 1u);

    Udp taken;
    m_config.m_localSipPort = taken.port;
    ASSERT_EQ(m_mgr.UpdateSetting(&m_config), 0);
    // The port really bound is read back from the manager; m_config keeps the one asked for, and
    // the restart below relies on that difference.
    const uint16_t bound = m_mgr.Setting().m_localSipPort;
    EXPECT_GT(bound, taken.port);
    // The search moves in steps of two: with 40000 taken it tries 40002, then 40004.
    EXPECT_EQ((bound - taken.port) % 2, 0);
    EXPECT_TRUE(m_mgr.SocketBound());

    Udp peer;
    peer.SendTo(bound, "HELLO");
    EXPECT_EQ(peer.Recv(), "hello");

    // The bound port differs from the one asked for: the same command restarts the stack.
    ASSERT_EQ(m_mgr.UpdateSetting(&m_config), 0);
    EXPECT_NE(LogText().find("Localip or localport has changed"), std::string::npos);
    // The restart may have bound another port, so it is read again instead of reusing bound.
    peer.SendTo(m_mgr.Setting().m_localSipPort, "hello");
    EXPECT_EQ(peer.Recv(), "hello");
    EXPECT_TRUE(all.Seen().empty());

    const std::string log = LogText();
    // The second entry is only the start of the key, so a shortened print of it would be found as
    // well.
    for (const char* secret : {"wonder-land", "465b5ce8"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

TEST_F(SipStackMgrTest, RuleRoutesInviteToItsComponentAndUntakenRequestsGet501)
{
    Handler all("all", 0);
    // The third argument ties this handler to the rule's component; the one above has no component
    // and gets only what is offered to all.
    Handler callport("callport", 486, "callport");
    ASSERT_EQ(m_mgr.RegisterHandler(&all), 0);
    ASSERT_EQ(m_mgr.RegisterHandler(&callport), 0);
    ASSERT_EQ(m_mgr.RegisterHandler(&callport), 0);  // once only
    ASSERT_EQ(m_mgr.Initial(), 0);
    // The temporary socket closes at the end of the statement, which leaves a port that was free a
    // moment ago for the stack to bind.
    m_config.m_localSipPort = Udp().port;
    ASSERT_EQ(m_mgr.UpdateSetting(&m_config), 0);
    const uint16_t stack = m_mgr.Setting().m_localSipPort;

    Udp peer;
    peer.SendTo(stack, Request("INVITE", peer.port, kVideoSdp));
    EXPECT_EQ(peer.RecvFinal().rfind("SIP/2.0 486", 0), 0u);
    EXPECT_TRUE(all.Seen().empty());  // the rule's component got it first
    EXPECT_EQ(callport.Seen(), std::vector<std::string>{"INVITE"});

    peer.SendTo(stack, Request("OPTIONS", peer.port));
    const std::string declined = peer.RecvFinal();
    EXPECT_EQ(declined.rfind("SIP/2.0 501", 0), 0u) << declined;
    EXPECT_EQ(all.Seen(), std::vector<std::string>{"OPTIONS"});
    // OPTIONS matches no rule, so both handlers are offered it. A single entry here also shows
    // that the second registration did not add the handler twice.
    EXPECT_EQ(callport.Seen(), (std::vector<std::string>{"INVITE", "OPTIONS"}));

    // Without its handler the rule's INVITE is offered to all, and nobody takes it.
    ASSERT_EQ(m_mgr.DeRegisterHandler(&callport), 0);
    // A new Call-ID and branch make this a new call. With the old ones the stack could take it for
    // a repeat of the INVITE already answered with 486.
    std::string invite = Request("INVITE", peer.port, kVideoSdp);
    invite.replace(invite.find("Call-ID: INVITE"), 15, "Call-ID: again1");
    invite.replace(invite.find("branch=z9hG4bKINVITE"), 20, "branch=z9hG4bKagain1");
    peer.SendTo(stack, invite);
    const std::string last = peer.RecvFinal();
    EXPECT_EQ(last.rfind("SIP/2.0 501", 0), 0u) << last;
    // The two events are the OPTIONS from before and this INVITE.
    EXPECT_EQ(all.Seen().size(), 2u);
}

TEST_F(SipStackMgrTest, RefusalsAndNoSendAfterRelease)
{
    EXPECT_EQ(m_mgr.RegisterHandler(nullptr), -1);
    EXPECT_EQ(m_mgr.DeRegisterHandler(nullptr), -1);
    EXPECT_NE(LogText().find("there is no this handle."), std::string::npos);
    EXPECT_EQ(m_mgr.UpdateSetting(nullptr), -1);

    ASSERT_EQ(m_mgr.Initial(), 0);
    m_config.m_protocol = "TCP";
    // The refusal comes after a successful Initial, so it is due to the settings and leaves no
    // socket bound.
    EXPECT_EQ(m_mgr.UpdateSetting(&m_config), -1);
    EXPECT_FALSE(m_mgr.SocketBound());

    m_config.m_protocol = "UDP";
    m_config.m_localSipPort = Udp().port;
    ASSERT_EQ(m_mgr.UpdateSetting(&m_config), 0);
    m_mgr.Release();
    EXPECT_FALSE(m_mgr.SocketBound());
    const std::string text = Request("OPTIONS", 5099);
    qsip_message* options = nullptr;
    qsip_message_init(&options);
    // The message is valid, so the -1 below comes from the stopped stack and not from the text.
    // The test frees it itself after the failed send.
    ASSERT_EQ(qsip_message_parse(options, text.data(), text.size()), 0);
    EXPECT_EQ(CSipStackMgr::OnSendSipMsg(options, "127.0.0.1", 5099), -1);
    qsip_message_free(options);
    EXPECT_EQ(CSipStackMgr::OnSendSipMsg(nullptr, "127.0.0.1", 5099), -1);

    unsigned char key[16];
    // 32 hex digits fill the 16 bytes, in either case: the pair "0A" becomes key[10] and the final
    // "0f" becomes key[15].
    EXPECT_TRUE(CALLSIG::HexToKey("000102030405060708090A0B0c0d0e0f", key));
    EXPECT_EQ(key[10], 0x0a);
    EXPECT_EQ(key[15], 0x0f);
    for (const char* bad : {"", "abc", "zz"}) {
        // The byte is set to 1 first, so that finding 0 afterwards proves a refused text clears it
        // instead of leaving the old value.
        key[0] = 1;
        EXPECT_FALSE(CALLSIG::HexToKey(bad, key)) << bad;
        EXPECT_EQ(key[0], 0) << bad;
    }
}

TEST_F(SipStackMgrTest, QueueHoldsAThousandDatagramsAndOneCycleDrainsThem)
{
    m_mgr.SetCycleMs(600000);  // the thread stays idle; the test runs the cycle
    // With waking on, the thread would empty the queue while it is being filled and the limit
    // might never be reached.
    m_mgr.SetWakeOnDatagram(false);
    ASSERT_EQ(m_mgr.Initial(), 0);
    Handler all("all", 0);
    ASSERT_EQ(m_mgr.RegisterHandler(&all), 0);
    // Only the first datagram is a SIP request. The others fill the queue without reaching a
    // handler, so exactly one event is expected after the cycle.
    for (size_t i = 0; i < CSipStackMgr::kMaxQueued; ++i)
        ASSERT_TRUE(m_mgr.QueueDatagram("127.0.0.1", 5099, i == 0 ? Request("MESSAGE", 5099) : "junk"));
    EXPECT_FALSE(m_mgr.QueueDatagram("127.0.0.1", 5099, "one too many"));
    EXPECT_NE(LogText().find("receive queue full"), std::string::npos);

    m_mgr.RunCycle();
    EXPECT_EQ(all.Seen(), std::vector<std::string>{"MESSAGE"});
    // The cycle has made room, so a datagram is accepted again.
    EXPECT_TRUE(m_mgr.QueueDatagram("127.0.0.1", 5099, "junk"));
    // The handler is local while the manager lives on, so it is taken out before it goes out of
    // scope; cycle time and waking are then set for the next test.
    m_mgr.DeRegisterHandler(&all);
    m_mgr.SetCycleMs(50);
    m_mgr.SetWakeOnDatagram(true);
}

// A received datagram is handled at once, not at the next beat of the cycle.
TEST_F(SipStackMgrTest, AReceivedDatagramStartsACycleAtOnce)
{
    m_mgr.SetCycleMs(600000);
    ASSERT_EQ(m_mgr.Initial(), 0);
    Handler all("all", 0);
    ASSERT_EQ(m_mgr.RegisterHandler(&all), 0);
    ASSERT_TRUE(m_mgr.QueueDatagram("127.0.0.1", 5099, Request("MESSAGE", 5099)));
    // The next regular cycle is ten minutes away, so an event within these ten seconds can only
    // come from the wake-up.
    EXPECT_TRUE(mireltest::WaitFor([&] { return !all.Seen().empty(); }, 10000));
    EXPECT_EQ(all.Seen(), std::vector<std::string>{"MESSAGE"});
    m_mgr.DeRegisterHandler(&all);
    m_mgr.SetCycleMs(50);
}
