// The VoIP API, the call routing and the sessions against scripted components: chatlink's VOIP
// service, regport, callport and mediaport answer as scripted, their notifications are injected,
// and the events the sessions raise are collected from the event handler.
#include "client/logic/voip/RcsVoIP.h"
#include "client/logic/voip/RcsVoIPNego.h"
#include "client/logic/voip/RcsVoIPSession.h"
#include "client/logic/voip/RcsVoipCall.h"
#include "client/logic/voip/RcsVoipClient.h"
#include "platform/compframe/XSFrame.h"
#include "tests/common/TestSupport.h"
#include "tests/platform/compframe/ScriptHost.h"
#include "xml/CXML.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using RcsVoIP::RcsVoipClient;
using RcsVoIP::RcsVoIPSession;

namespace {

struct Event
{
    std::string type;
    int session = 0;
    int role = 0;
    int error = 0;
    int quality = 0;
};

std::mutex g_eventLock;
std::vector<Event> g_events;

void OnEvent(const char* text)
{
    CXML doc(text);
    Event e;
    std::string value;
    doc.FindByPath("/rcs-voip/event");
    e.type = doc.GetAttrib("type");
    if (doc.GetDataByPath("/rcs-voip/event/session-id", value))
        e.session = std::stoi(value);
    if (doc.GetDataByPath("/rcs-voip/event/role", value))
        e.role = std::stoi(value);
    if (doc.GetDataByPath("/rcs-voip/event/error-code", value))
        e.error = std::stoi(value);
    if (doc.GetDataByPath("/rcs-voip/event/net-quality", value))
        e.quality = std::stoi(value);
    std::lock_guard<std::mutex> guard(g_eventLock);
    g_events.push_back(e);
}

std::vector<Event> Events(int session)
{
    std::lock_guard<std::mutex> guard(g_eventLock);
    std::vector<Event> out;
    for (const Event& e : g_events)
        if (e.session == session)
            out.push_back(e);
    return out;
}

std::string Types(int session)
{
    std::string out;
    for (const Event& e : Events(session))
        out += (out.empty() ? "" : ",") + e.type + (e.type == "error" ? ":" + std::to_string(e.error) : "");
    return out;
}

bool Within(const std::function<bool()>& done, int timeoutMs = 20000)
{
    return mireltest::WaitFor(done, timeoutMs);
}

struct CallFixture : ::testing::Test
{
    compframe::ScriptHost host;
    RcsVoipClient& client = RcsVoIP::TheVoipClient();
    std::atomic<uint32_t> tick{100000};
    std::atomic<int> regResult{0};  // the result regport's answer carries
    std::atomic<bool> regAnswers{true};
    std::atomic<int> negoCount{0};
    std::string negoPrefix = "n";
    std::string answerInside;  // the peer's answer, sent before the request command returns
    bool ringInside = false;   // callport's ringing, sent before NEW returns

    void SetUp() override
    {
        {
            std::lock_guard<std::mutex> guard(g_eventLock);
            g_events.clear();
        }
        host.OnCommand(RcsVoIP::kRegPortId, [this](int id, CXML*, CXML* out) {
            out->SetDoc(id == 3 ? "<reg><ret>0</ret><id>7</id></reg>" : "<reg><ret>0</ret></reg>");
            if (id == 3 && regAnswers)
                // Taken by the client once the command has returned.
                host.Inject(RcsVoIP::kRegPortId, 4096,
                            "<reg><id>7</id><result>" + std::to_string(regResult.load()) + "</result></reg>");
            return 0;
        });
        host.OnCommand(RcsVoIP::kChatVoipId, [this](int id, CXML*, CXML* out) {
            if (id != 902)
                return 0;
            const std::string nego = negoPrefix + std::to_string(++negoCount);
            out->SetDoc(("<voip><ret>0</ret><session-id>" + nego + "</session-id></voip>").c_str());
            if (!answerInside.empty())
                InjectVoip(4096, "<session-id>" + nego + "</session-id>" + answerInside);
            return 0;
        });
        host.OnCommand(RcsVoIP::kCallPortId, [this](int id, CXML*, CXML* out) {
            if (id == 2) {
                out->SetDoc("<call><id>c1</id><session-id>m1</session-id></call>");
                if (ringInside)
                    InjectCall(4098, "<id>c1</id>");
            }
            return 0;
        });
        host.OnCommand(RcsVoIP::kMediaPortId, [](int id, CXML*, CXML* out) {
            if (id == 2)
                out->SetDoc(
                    "<media><codec><codec-list><codec pt=\"0\"/><codec pt=\"97\"/><codec pt=\"8\"/>"
                    "</codec-list></codec></media>");
            if (id == 15 || id == 17)
                out->SetDoc("<media><volume>64</volume></media>");
            if (id == 40)
                out->SetDoc("<media><handle>h1</handle></media>");
            return 0;
        });
        client.SetTickSource([this] { return tick.load(); });
        client.SetRegisterDelayMs(0);
        ASSERT_EQ(rcsInitVoIPService("@example.test/pc", "example.test", "alice", "pw", "127.0.0.1:5062",
                                     "127.0.0.1", 5070, &OnEvent),
                  1);
        ASSERT_EQ(rcsStartVoIPService(), 1);
    }
    void TearDown() override
    {
        rcsStopVoIPService();
        // Finished sessions go on the tester's next turn.
        RcsVoipClient::TimeoutTesterProc(&client);
    }

    int Commands(const char* id, int command)
    {
        int n = 0;
        for (const auto& call : host.CallsOf("ExecuteCommand"))
            n += call.name == id && call.id == command;
        return n;
    }
    std::string LastInput(const char* id, int command)
    {
        std::string text;
        for (const auto& call : host.CallsOf("ExecuteCommand"))
            if (call.name == id && call.id == command)
                text = call.input;
        return text;
    }
    int SessionState(int id)
    {
        client.LockSessions();
        auto* s = dynamic_cast<RcsVoIPSession*>(client.GetSessionById(id));
        const int state = s ? s->GetState() : -1;
        client.UnlockSessions();
        return state;
    }
    // A caller session that has sent its negotiation request; returns its id.
    int CallerNegotiating(const char* peer = "bob")
    {
        const int before = negoCount;
        const int id = rcsVoIPCallNew(peer);
        EXPECT_GE(id, 1);
        // Negotiating, and the request has its id (the answer is routed by it).
        const std::string nego = negoPrefix + std::to_string(before + 1);
        EXPECT_TRUE(Within([&] {
            client.LockSessions();
            const bool known = client.GetSessionById(nego, RcsVoipClient::kByNego, 1) != nullptr;
            client.UnlockSessions();
            return known && SessionState(id) == 2;
        })) << SessionState(id);
        return id;
    }
    // Whether a caller session holds the call `callId` (known once callport's NEW has returned).
    bool HasCall(const char* callId)
    {
        client.LockSessions();
        const bool known = client.GetSessionById(callId, RcsVoipClient::kByCallId, 1) != nullptr;
        client.UnlockSessions();
        return known;
    }
    void InjectVoip(int ntf, const std::string& body)
    {
        host.Inject(RcsVoIP::kChatVoipId, ntf, "<voip>" + body + "</voip>");
    }
    void InjectCall(int ntf, const std::string& body)
    {
        host.Inject(RcsVoIP::kCallPortId, ntf, "<call>" + body + "</call>");
    }
};

TEST_F(CallFixture, CallerRoadFromNegotiationToClosing)
{
    const int id = CallerNegotiating();
    const std::string request = LastInput(RcsVoIP::kChatVoipId, 902);
    EXPECT_NE(request.find("<to>bob@example.test/pc</to>"), std::string::npos) << request;
    EXPECT_NE(request.find("<time-out>150</time-out>"), std::string::npos);
    EXPECT_NE(request.find("<addr>127.0.0.1:5062</addr>"), std::string::npos);
    // Accepted: the INVITE goes out with the media set up first.
    InjectVoip(4096, "<session-id>n1</session-id><error-code>0</error-code>");
    ASSERT_TRUE(Within([&] { return Commands(RcsVoIP::kCallPortId, 2) == 1 && HasCall("c1"); }));
    EXPECT_NE(LastInput(RcsVoIP::kMediaPortId, 1).find("<audio-codec>97,0,8</audio-codec>"),
              std::string::npos)
        << LastInput(RcsVoIP::kMediaPortId, 1);
    EXPECT_NE(LastInput(RcsVoIP::kCallPortId, 2).find("<to>sip:bob@example.test</to>"), std::string::npos);
    InjectCall(4098, "<id>c1</id>");
    ASSERT_TRUE(Within([&] { return SessionState(id) == 8; }));
    InjectCall(4104, "<id>c1</id>");
    ASSERT_TRUE(Within([&] { return SessionState(id) == 11 && Events(id).size() >= 3; }));
    // A network report of the media session, then the same level again.
    host.Inject(RcsVoIP::kMediaPortId, 4169,
                "<media><session-id>m1</session-id><net-err>0</net-err><net-level>3</net-level></media>");
    host.Inject(RcsVoIP::kMediaPortId, 4169,
                "<media><session-id>m1</session-id><net-err>0</net-err><net-level>3</net-level></media>");
    InjectCall(4105, "<id>c1</id>");
    ASSERT_TRUE(Within([&] { return Events(id).size() >= 5; })) << Types(id);
    EXPECT_EQ(Types(id), "inviting,ringing,talking,netquality,closing");
    EXPECT_EQ(Events(id)[3].quality, 3);
    EXPECT_EQ(Events(id)[0].role, 1);
    EXPECT_EQ(Commands(RcsVoIP::kCallPortId, 4), 1) << "the closed call is closed at callport too";
    EXPECT_FALSE(client.IsInCall());
}

TEST_F(CallFixture, CalleeAnswersRingsAndAccepts)
{
    // bob asks; the callee registers, and answers once the registration is through.
    regAnswers = false;
    const std::string request =
        "<session-id>b1</session-id><from>bob@example.test/pc</from><addr>10.0.0.9:5060</addr>";
    InjectVoip(4097, request);
    ASSERT_TRUE(Within([&] { return Commands(RcsVoIP::kRegPortId, 3) == 1 && client.GetState() == 3; }));
    // The same request again while it waits is a retransmission: no second answer.
    InjectVoip(4097, request);
    host.Inject(RcsVoIP::kRegPortId, 4096, "<reg><id>7</id><result>0</result></reg>");
    ASSERT_TRUE(Within([&] { return Commands(RcsVoIP::kChatVoipId, 903) == 1; }));
    const std::string reply = LastInput(RcsVoIP::kChatVoipId, 903);
    EXPECT_NE(reply.find("<session-id>b1</session-id>"), std::string::npos) << reply;
    EXPECT_NE(reply.find("<to>bob@example.test/pc</to>"), std::string::npos) << reply;
    EXPECT_NE(reply.find("<type>result</type>"), std::string::npos) << reply;
    // The caller's registrar only rules out one of our own: the stack goes to ours.
    EXPECT_EQ(client.GetCurrentRegistrar(), "127.0.0.1:5062");
    InjectCall(4102, "<id>c9</id><session-id>m9</session-id><remote-uri>sip:bob@example.test</remote-uri>");
    client.LockSessions();
    RcsVoIP::RcsVoIPSessionBase* session = client.GetSessionById("bob", RcsVoipClient::kByRemoteId, 2);
    const int id = session ? session->GetId() : -1;
    client.UnlockSessions();
    ASSERT_TRUE(Within([&] { return SessionState(id) == 8 && !Events(id).empty(); })) << SessionState(id);
    EXPECT_EQ(Types(id), "alerting");
    EXPECT_EQ(Commands(RcsVoIP::kChatVoipId, 903), 1);
    EXPECT_EQ(rcsVoIPAcceptCall(id), 1);
    ASSERT_TRUE(Within([&] { return Commands(RcsVoIP::kCallPortId, 3) == 1; }));
    EXPECT_NE(LastInput(RcsVoIP::kCallPortId, 3).find("<id>c9</id>"), std::string::npos);
    // Mute reaches the call's media session.
    rcsVoipSetMicMute(id, 1);
    EXPECT_NE(LastInput(RcsVoIP::kMediaPortId, 4).find("<session-id>m9</session-id>"), std::string::npos);
    EXPECT_NE(LastInput(RcsVoIP::kMediaPortId, 4).find("<dvi>1</dvi>"), std::string::npos);
    // The peer hangs up busy.
    InjectCall(4105, "<id>c9</id><reason>busy</reason><rspcode>600</rspcode>");
    ASSERT_TRUE(Within([&] { return Events(id).size() >= 2; }));
    EXPECT_EQ(Types(id), "alerting,error:30001");
}

TEST_F(CallFixture, ACallThatNoNegotiationAnnouncedIsDeclinedAtOnce)
{
    // mallory's INVITE reaches callport without a request over chatlink, and so does a second
    // one from bob, who negotiated nothing: each is declined at once, so that callport's call slot
    // is free for the calls that come the proper way.
    const struct
    {
        const char* id;
        const char* uri;
    } calls[] = {{"c7", "sip:mallory@elsewhere.test"}, {"c8", "sip:bob@example.test"}};
    int closes = 0;
    for (const auto& c : calls) {
        InjectCall(4102, std::string("<id>") + c.id + "</id><session-id>m7</session-id><remote-uri>" + c.uri +
                             "</remote-uri>");
        ASSERT_TRUE(Within([&] { return Commands(RcsVoIP::kCallPortId, 4) == closes + 1; })) << c.uri;
        ++closes;
        const std::string close = LastInput(RcsVoIP::kCallPortId, 4);
        EXPECT_NE(close.find(std::string("<id>") + c.id + "</id>"), std::string::npos) << close;
        EXPECT_NE(close.find("<code>603</code>"), std::string::npos) << close;
    }
    std::lock_guard<std::mutex> guard(g_eventLock);
    EXPECT_TRUE(g_events.empty());
}

TEST_F(CallFixture, NegotiationAnswersEndWithOneEvent)
{
    const struct
    {
        const char* answer;
        const char* events;
    } cases[] = {
        {"<error-code>206000023</error-code>", "error:10004"},
        {"<error-code>1003</error-code><error-reason>recipient-unavailable</error-reason>", "error:10006"},
        {"<error-code>206000016</error-code>", "error:10003"},
        {"<error-code>1004</error-code>", "error:10003"},
        {"<error-code>1003</error-code>", "error:10003"},  // the chat service's own time-out
        {"<error-code>206000017</error-code>", "error:10005"},
    };
    for (const auto& c : cases) {
        const int before = negoCount;
        const int id = CallerNegotiating();
        InjectVoip(4096, "<session-id>n" + std::to_string(before + 1) + "</session-id>" + c.answer);
        ASSERT_TRUE(Within([&] { return SessionState(id) == -1 || SessionState(id) == 14; })) << c.answer;
        ASSERT_TRUE(Within([&] { return !Events(id).empty(); })) << c.answer;
        RcsVoipClient::TimeoutTesterProc(&client);
        EXPECT_EQ(Types(id), c.events) << c.answer;
        EXPECT_EQ(client.GetActiveSession(), nullptr);
    }
}

TEST_F(CallFixture, NoticesThatOvertakeTheirCommandAreKept)
{
    answerInside = "<error-code>206000023</error-code>";
    const int id = rcsVoIPCallNew("bob");
    ASSERT_GE(id, 1);
    ASSERT_TRUE(Within([&] { return !Events(id).empty(); })) << SessionState(id);
    EXPECT_EQ(Types(id), "error:10004");

    // The same for callport's ringing before NEW has returned the call's id.
    answerInside = "<error-code>0</error-code>";
    ringInside = true;
    const int second = rcsVoIPCallNew("bob");
    ASSERT_TRUE(Within([&] { return Events(second).size() >= 2; })) << SessionState(second);
    EXPECT_EQ(Types(second), "inviting,ringing");
}

TEST_F(CallFixture, ACallThatEndsBeforeItsStartReturnsLeavesNoCallInProgress)
{
    // The session is handed to its thread and has closed before the call's start returns to its
    // caller (which holds the sessions lock all along, so the lookup here is the caller's own).
    client.SetAfterCallStarted([&](int id) {
        client.LockSessions();
        RcsVoIP::RcsVoIPSessionBase* session = client.GetSessionById(id);
        ASSERT_NE(session, nullptr);
        session->CloseProc();
        client.UnlockSessions();
        EXPECT_TRUE(Within([&] { return session->IsClosed() && client.GetActiveSession() == nullptr; }))
            << SessionState(id);
    });
    const int first = rcsVoIPCallNew("bob");
    client.SetAfterCallStarted(nullptr);
    ASSERT_GE(first, 1);
    EXPECT_FALSE(client.IsInCall());
    EXPECT_GE(CallerNegotiating(), 1) << "a later call is not refused as one in progress";
}

TEST_F(CallFixture, AStackThatCannotBeConfiguredFailsTheCallAtOnce)
{
    // callsig takes the configuration command but could not bind its socket: its answer says so.
    std::atomic<bool> broken{true};
    host.OnCommand(RcsVoIP::kCallsigId, [&](int id, CXML*, CXML* out) {
        out->SetDoc(id == 2 && broken ? "<sipwire><ret>-1</ret></sipwire>"
                                      : "<sipwire><ret>0</ret></sipwire>");
        return 0;
    });
    // A registrar of its own (the client outlives the test), so the stack is configured for this
    // call.
    static int round = 0;
    const std::string registrar = "127.0.0.1:" + std::to_string(5064 + 2 * (round++ % 100));
    rcsStopVoIPService();
    ASSERT_EQ(rcsInitVoIPService("@example.test/pc", "example.test", "alice", "pw", registrar.c_str(),
                                 "127.0.0.1", 5070, &OnEvent),
              1);
    ASSERT_EQ(rcsStartVoIPService(), 1);
    const int id = rcsVoIPCallNew("bob");
    ASSERT_GE(id, 1);
    // No clock tick passes: the call fails without waiting for its negotiation time-out.
    ASSERT_TRUE(Within([&] { return !Events(id).empty(); }, 10000)) << SessionState(id);
    EXPECT_EQ(Types(id), "error:10003");
    EXPECT_EQ(Commands(RcsVoIP::kRegPortId, 3), 0) << "no REGISTER goes out on the dead stack";
    EXPECT_TRUE(Within([&] { return client.GetState() == 1 && !client.IsInCall(); }));

    // Once the stack can be configured, the next call configures it again and registers.
    broken = false;
    CallerNegotiating();
    EXPECT_TRUE(Within([&] { return Commands(RcsVoIP::kRegPortId, 3) == 1; }));
    EXPECT_EQ(Commands(RcsVoIP::kCallsigId, 2), 2);
}

TEST_F(CallFixture, TimeOutsFireStrictlyAfterTheirBoundAndOnce)
{
    // Negotiation: exactly 150000 ms does not fire, the first check after does.
    const int id = CallerNegotiating();
    const uint32_t start = tick;
    tick = start + RcsVoIPSession::kNegoTimeoutMs;
    RcsVoipClient::TimeoutTesterProc(&client);
    EXPECT_EQ(SessionState(id), 2);
    tick = start + RcsVoIPSession::kNegoTimeoutMs + 1;
    RcsVoipClient::TimeoutTesterProc(&client);
    ASSERT_TRUE(
        Within([&] { return !Events(id).empty() && SessionState(id) != 3 && SessionState(id) != 13; }));
    EXPECT_EQ(Types(id), "error:10005");

    // Ringing: the caller's 60000 ms without an answer, across the tick's wrap.
    tick = 0xFFFFF000u;
    const int second = CallerNegotiating();
    InjectVoip(4096, "<session-id>n2</session-id><error-code>0</error-code>");
    ASSERT_TRUE(Within([&] { return Commands(RcsVoIP::kCallPortId, 2) == 1 && HasCall("c1"); }));
    InjectCall(4098, "<id>c1</id>");
    ASSERT_TRUE(Within([&] { return SessionState(second) == 8; }));
    tick = 0xFFFFF000u + RcsVoIPSession::kRingTimeoutMs + 1;
    RcsVoipClient::TimeoutTesterProc(&client);
    ASSERT_TRUE(Within([&] { return Events(second).size() >= 3; })) << Types(second);
    EXPECT_EQ(Types(second), "inviting,ringing,error:30006");
}

TEST_F(CallFixture, ATalkingCallEndsOnceItsPeerIsUnavailableAndSilent)
{
    const auto level = [this](int value) {
        host.Inject(RcsVoIP::kMediaPortId, 4169,
                    "<media><session-id>m1</session-id><net-err>0</net-err><net-level>" +
                        std::to_string(value) + "</net-level></media>");
    };
    // Presence first, silence later; then silence first, presence later.
    for (bool presenceFirst : {true, false}) {
        SCOPED_TRACE(presenceFirst);
        const int closes = Commands(RcsVoIP::kCallPortId, 4);
        const int id = CallerNegotiating();
        InjectVoip(4096, "<session-id>" + negoPrefix + std::to_string(negoCount.load()) +
                             "</session-id><error-code>0</error-code>");
        ASSERT_TRUE(Within([&] { return HasCall("c1"); }));
        InjectCall(4098, "<id>c1</id>");
        ASSERT_TRUE(Within([&] { return SessionState(id) == 8; }));
        InjectCall(4104, "<id>c1</id>");
        ASSERT_TRUE(Within([&] { return SessionState(id) == 11; }));
        level(4);
        ASSERT_TRUE(Within([&] { return Events(id).size() >= 4; })) << Types(id);
        // Another friend going away, or the peer going away while his media still comes (an
        // invisible peer), keeps the call.
        rcsVoIPPeerPresence("carol", false);
        if (presenceFirst)
            rcsVoIPPeerPresence("bob", false);
        else
            level(0);
        const size_t heard = presenceFirst ? 4 : 5;
        ASSERT_TRUE(Within([&] { return Events(id).size() >= heard; })) << Types(id);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(SessionState(id), 11) << Types(id);
        if (presenceFirst)
            level(0);
        else
            rcsVoIPPeerPresence("bob", false);
        ASSERT_TRUE(Within([&] { return SessionState(id) == -1 || SessionState(id) == 14; })) << Types(id);
        // The session's thread tells the end after it has closed the call.
        ASSERT_TRUE(Within([&] { return Events(id).size() >= 6; })) << Types(id);
        EXPECT_EQ(Types(id), "inviting,ringing,talking,netquality,netquality,error:10006");
        EXPECT_EQ(Commands(RcsVoIP::kCallPortId, 4), closes + 1) << "the call is closed at callport";
        EXPECT_TRUE(Within([&] { return !client.IsInCall(); }));
        RcsVoipClient::TimeoutTesterProc(&client);
    }
}

TEST_F(CallFixture, ACallThatCallportDoesNotTakeFailsAtOnceAndLeavesTheLineFree)
{
    // callport refuses the INVITE (say, mediaport could not set up the audio device).
    host.OnCommand(RcsVoIP::kCallPortId, [](int id, CXML*, CXML* out) {
        if (id != 2)
            return 0;
        out->SetDoc("<call><ret>1002</ret><reason>no audio device</reason></call>");
        return 1002;
    });
    const int id = CallerNegotiating();
    InjectVoip(4096, "<session-id>n1</session-id><error-code>0</error-code>");
    // No clock tick passes: the panel gets the failure without waiting for the invite's time-out.
    ASSERT_TRUE(Within([&] { return Events(id).size() >= 2; }, 10000)) << SessionState(id);
    EXPECT_EQ(Types(id), "inviting,error:10003");
    EXPECT_TRUE(Within([&] { return !client.IsInCall() && client.GetActiveSession() == nullptr; }));
    EXPECT_GE(CallerNegotiating("carol"), 1) << "a later call is not refused as one in progress";
}

TEST_F(CallFixture, SecondCallsAndBusyAnswers)
{
    const int id = CallerNegotiating();
    EXPECT_EQ(rcsVoIPCallNew("carol"), -1) << "one outgoing call at a time";
    InjectVoip(4096, "<session-id>n1</session-id><error-code>0</error-code>");
    ASSERT_TRUE(Within([&] { return Commands(RcsVoIP::kCallPortId, 2) == 1 && HasCall("c1"); }));
    // carol asks during the call: a session that is not the active one answers busy and ends.
    InjectVoip(4097,
               "<session-id>k1</session-id><from>carol@example.test/pc</from><addr>127.0.0.1:5062</addr>");
    ASSERT_TRUE(Within([&] { return Commands(RcsVoIP::kChatVoipId, 903) == 1; }));
    EXPECT_NE(LastInput(RcsVoIP::kChatVoipId, 903).find("<error-code>206000023</error-code>"),
              std::string::npos);
    EXPECT_EQ(SessionState(id), 5);
    // The user closes: the call is closed at callport, no event, a later closed notice is dropped.
    rcsVoIPCloseCall(id);
    ASSERT_TRUE(Within([&] { return Commands(RcsVoIP::kCallPortId, 4) == 1; }));
    InjectCall(4105, "<id>c1</id><reason>busy</reason>");
    ASSERT_TRUE(Within([&] { return SessionState(id) == 14; }));
    EXPECT_EQ(Types(id), "inviting");
}

TEST_F(CallFixture, ApiRefusalsAndAudioControls)
{
    // Refusals of a started service.
    EXPECT_EQ(rcsInitVoIPService("@d", "d", "u", "p", "a:1", "127.0.0.1", 5060, &OnEvent), 0);
    EXPECT_EQ(rcsStartVoIPService(), 0);
    EXPECT_EQ(rcsVoIPAcceptCall(-1), 0);
    EXPECT_EQ(rcsVoIPCallNew(nullptr), -1);
    // Volumes: the component's value, 50 when it cannot tell; out-of-range values change nothing.
    EXPECT_EQ(rcsVoIPGetSpkVolume(), 64);
    host.SetCommandAnswer(RcsVoIP::kMediaPortId, 17, 1, std::string());
    EXPECT_EQ(rcsVoIPGetMicVolume(), 50);
    rcsVoIPSetSpeakerVal(101);
    EXPECT_EQ(Commands(RcsVoIP::kMediaPortId, 16), 0);
    rcsVoIPSetSpeakerVal(0);
    EXPECT_NE(LastInput(RcsVoIP::kMediaPortId, 16).find("<volume>0</volume>"), std::string::npos);
    // The ring tone: a second start fails while the first plays; a failed stop keeps the handle.
    EXPECT_EQ(rcsStartVoIPRingMusic("/tmp/ring.wav"), 0);
    EXPECT_EQ(rcsStartVoIPRingMusic("/tmp/ring.wav"), -1);
    EXPECT_EQ(Commands(RcsVoIP::kMediaPortId, 40), 1);
    host.SetCommandAnswer(RcsVoIP::kMediaPortId, 41, 1, std::string());
    EXPECT_FALSE(client.StopRingMusic());
    host.SetCommandAnswer(RcsVoIP::kMediaPortId, 41, 0, std::string());
    EXPECT_TRUE(client.StopRingMusic());
    EXPECT_FALSE(client.StopRingMusic()) << "nothing plays any more";

    rcsStopVoIPService();
    EXPECT_EQ(rcsVoIPGetSpkVolume(), -1) << "not started";
    EXPECT_FALSE(host.IsSubscribed(RcsVoIP::kCallPortId, 4105));
    // Port 0 is refused here although the client's own setter would take 5060; a missing password
    // is an empty one.
    EXPECT_EQ(rcsInitVoIPService("@d", "d", "u", "p", "a:1", "127.0.0.1", 0, &OnEvent), 0);
    EXPECT_EQ(rcsInitVoIPService("@example.test/pc", "example.test", "alice", nullptr, "127.0.0.1:5062",
                                 "127.0.0.1", 5070, &OnEvent),
              1);
    ASSERT_EQ(rcsStartVoIPService(), 1);
    EXPECT_TRUE(host.IsSubscribed(RcsVoIP::kChatVoipId, 4097));
}

// The scripted host's table, and one like it whose subscription to callport's closed notice fails.
const XSHostOps* g_script = nullptr;
int RefuseClosedNotice(const char* identifier, int notifyId, XSNotifyCallBack callback)
{
    if (notifyId == 4105 && std::strcmp(identifier, RcsVoIP::kCallPortId) == 0)
        return 1;
    return g_script->subNotify(identifier, notifyId, callback);
}

TEST_F(CallFixture, StartThatFailsHalfWayIsUndone)
{
    rcsStopVoIPService();
    g_script = XSSetHostOps(nullptr);
    XSHostOps failing = *g_script;
    failing.subNotify = &RefuseClosedNotice;
    XSSetHostOps(&failing);
    EXPECT_EQ(rcsStartVoIPService(), 0);
    XSSetHostOps(g_script);
    EXPECT_FALSE(rcsIsVoIPServiceStarted());
    EXPECT_EQ(client.GetState(), 9) << "the client is stopped again";
    EXPECT_FALSE(host.IsSubscribed(RcsVoIP::kChatVoipId, 4097));
    EXPECT_FALSE(host.IsSubscribed(RcsVoIP::kRegPortId, 4096));
    // So a later start succeeds.
    EXPECT_EQ(rcsStartVoIPService(), 1);
    EXPECT_TRUE(host.IsSubscribed(RcsVoIP::kCallPortId, 4105));
}

TEST_F(CallFixture, CloseInStateNoneEndsTheSession)
{
    RcsVoIPSession session(&client, &OnEvent, "bob", 2);
    ASSERT_TRUE(session.Init());
    session.CloseProc();
    EXPECT_TRUE(Within([&] { return session.IsClosed(); }));
    session.CloseProc();
    EXPECT_EQ(session.GetState(), 14);
    // A request without a registrar leaves nothing waiting either.
    RcsVoIPSession refused(&client, &OnEvent, "bob", 2);
    ASSERT_TRUE(refused.Init());
    refused.InformNewProc("x1", "");
    EXPECT_TRUE(Within([&] { return refused.IsClosed(); }));
}

TEST_F(CallFixture, ClosedIsFinalUnderRacingRequests)
{
    CXML closed("<call><id>c1</id><reason>busy</reason></call>");
    for (int round = 0; round < 200; ++round) {
        auto session = std::make_unique<RcsVoIPSession>(&client, &OnEvent, "zed", 2);
        ASSERT_TRUE(session->Init());
        std::thread notify([&] {
            session->InformNewProc("z" + std::to_string(round), "127.0.0.1:5062");
            session->NtfClosedProc(&closed);
        });
        std::thread user([&] {
            session->CloseProc();
            session->CheckTimeout(tick + 1000000);
        });
        notify.join();
        user.join();
        session->CloseProc();
        ASSERT_TRUE(Within([&] { return session->IsClosed(); })) << round << " state " << session->GetState();
        EXPECT_EQ(session->GetState(), 14);
        int finals = 0;
        for (const Event& e : Events(session->GetId()))
            finals += e.type == "closing" || e.type == "error";
        EXPECT_LE(finals, 1) << Types(session->GetId());
    }
}

TEST(RcsVoipCall, SplitHostPort)
{
    const struct
    {
        const char* text;
        bool ok;
        const char* host;
        int port;
    } cases[] = {
        {"10.0.0.1:5060", true, "10.0.0.1", 5060},
        {" host \t: 5062 \r\n", true, "host", 5062},
        {"host", false, "", 0},
        {"host:abc", false, "host", 0},
        {":5060", false, "", 0},
        {"host:65536", false, "host", 0},
        {"host:65537", false, "host", 0},
        {"host:0", false, "host", 0},
        {"", false, "", 0},
    };
    for (const auto& c : cases) {
        std::string host = "x";
        uint16_t port = 9;
        EXPECT_EQ(RcsVoIP::SplitHostPort(c.text, &host, &port), c.ok) << c.text;
        EXPECT_EQ(host, c.host) << c.text;
        EXPECT_EQ(port, c.port) << c.text;
    }
}

TEST(RcsVoipCall, CodecListsAndRoleChecks)
{
    compframe::ScriptHost host;
    std::string audio =
        "<media><codec><codec-list><codec pt=\"0\"/><codec pt=\"97\"/><codec pt=\"8\"/>"
        "<codec pt=\"97\"/><codec pt=\"\"/></codec-list></codec></media>";
    host.SetCommandAnswer(RcsVoIP::kMediaPortId, 2, 0, audio);
    host.SetCommandAnswer(RcsVoIP::kMediaPortId, 3, 0, "<media><codec><codec-list/></codec></media>");
    RcsVoIP::RcsVoipCall call(nullptr, "sip:bob@d", "sip:alice@d");
    EXPECT_EQ(call.QueryMediaCaps(false), "97,97,0,8");
    EXPECT_EQ(call.QueryMediaCaps(true), "34,98,100");
    host.SetCommandAnswer(RcsVoIP::kMediaPortId, 3, 1, std::string());
    EXPECT_EQ(call.QueryMediaCaps(true), "");
    // Without a role neither places nor answers; without an id nothing is closed.
    EXPECT_FALSE(call.CallNew());
    EXPECT_FALSE(call.Accept());
    call.Close();
    int callport = 0;
    for (const auto& c : host.CallsOf("ExecuteCommand"))
        callport += c.name == RcsVoIP::kCallPortId;
    EXPECT_EQ(callport, 0);
}

TEST(RcsVoIPNego, RequestsAndAnswers)
{
    compframe::ScriptHost host;
    RcsVoipClient client;
    RcsVoIPSession callee(&client, nullptr, "bob", 2);
    RcsVoIP::RcsVoIPNego nego(&callee, "bob@d/pc");
    EXPECT_FALSE(nego.Initial("a:1")) << "a callee does not ask";
    EXPECT_FALSE(nego.Reply(true)) << "no negotiation id yet";
    nego.SetId("s1");
    EXPECT_TRUE(nego.Reply(false));
    EXPECT_TRUE(nego.ReplyBusy());
    const auto calls = host.CallsOf("ExecuteCommand");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_NE(calls[0].input.find("<error-code>206000016</error-code>"), std::string::npos) << calls[0].input;
    EXPECT_NE(calls[0].input.find("<error-type>cancel</error-type>"), std::string::npos);
    EXPECT_NE(calls[1].input.find("<error-code>206000023</error-code>"), std::string::npos);
    // A caller's request without a registrar leaves addr out.
    RcsVoIPSession caller(&client, nullptr, "bob", 1);
    RcsVoIP::RcsVoIPNego request(&caller, "bob@d/pc");
    request.Initial("");
    EXPECT_EQ(host.CallsOf("ExecuteCommand").back().input.find("<addr>"), std::string::npos);
}

}  // namespace
