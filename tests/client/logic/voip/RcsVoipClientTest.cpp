// The VoIP client's registration state machine against scripted components.
#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"
#include "client/core/log/LogOneImpl.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/logic/voip/RcsVoipClient.h"
#include "client/logic/voip/VoipEventDocument.h"
#include "client/logic/voip/VoipLog.h"
#include "client/logic/voip/applogic_voip.h"
#include "tests/platform/compframe/ScriptHost.h"
#include "xml/CXML.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QEvent>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include <chrono>
#include <functional>
#include <thread>

using RcsVoIP::RcsVoipClient;

namespace {

bool WaitFor(const std::function<bool()>& done, int timeoutMs = 20000)
{
    return mireltest::WaitFor(done, timeoutMs);
}

struct Fixture : ::testing::Test
{
    compframe::ScriptHost host;
    RcsVoipClient client;
    uint32_t tick = 10000;
    std::function<void()> beforeRegister;  // runs inside regport's command 3

    void SetUp() override
    {
        host.OnCommand(RcsVoIP::kRegPortId, [this](int commandId, CXML* in, CXML* out) {
            if (beforeRegister && commandId == 3)
                beforeRegister();
            out->SetDoc(commandId == 3 ? "<reg><ret>0</ret><id>7</id></reg>" : "<reg><ret>0</ret></reg>");
            (void)in;
            return 0;
        });
        client.SetTickSource([this] { return tick; });
        client.SetRegisterDelayMs(0);
        ASSERT_TRUE(client.SetUserInfo("alice", "s3cret"));
        ASSERT_TRUE(client.SetVoIPDomain("example.test"));
        ASSERT_TRUE(client.SetLocalNetInfo("127.0.0.1", 5070));
        ASSERT_EQ(client.SetVoIPServerInfo("127.0.0.1:5062"), 1);
    }

    int Commands(const char* id, int command)
    {
        int n = 0;
        for (const auto& call : host.CallsOf("ExecuteCommand"))
            n += call.name == id && call.id == command;
        return n;
    }

    void Respond(const char* text)
    {
        CXML doc(text);
        client.RegisterRspNtfProc(&doc);
    }

    void RegisterAndWaitForRequest()
    {
        const int sent = Commands(RcsVoIP::kRegPortId, 3);
        ASSERT_TRUE(client.Start());
        EXPECT_EQ(client.Register(""), "127.0.0.1:5062");
        ASSERT_TRUE(
            WaitFor([&] { return client.GetState() == 3 && Commands(RcsVoIP::kRegPortId, 3) == sent + 1; }));
    }

    void Registered()
    {
        RegisterAndWaitForRequest();
        Respond("<reg><id>7</id><result>0</result></reg>");
        ASSERT_TRUE(WaitFor([&] { return client.GetState() == 5; }));
    }
};

TEST(RcsVoipClientSettings, ServerListPieces)
{
    const struct
    {
        const char* text;
        std::vector<std::string> list;
    } cases[] = {
        {"a:1, \t ,b:2,", {"a:1", "b:2"}},
        {" , ,\r\n,", {}},
        {"a:1, ", {"a:1"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        RcsVoipClient client;
        EXPECT_EQ(client.SetVoIPServerInfo(c.text), static_cast<int>(c.list.size())) << c.text;
        EXPECT_EQ(client.GetServerList(), c.list) << c.text;
    }
}

TEST_F(Fixture, RegistrarChoiceSkipsThePeersRegistrar)
{
    ASSERT_EQ(client.SetVoIPServerInfo("a:1,b:2"), 2);
    ASSERT_TRUE(client.Start());
    const struct
    {
        const char* peer;
        const char* target;
    } cases[] = {{"a:1", "b:2"}, {"c:3", "a:1"}};
    for (const auto& c : cases) {
        EXPECT_EQ(client.Register(c.peer), c.target) << c.peer;
        ASSERT_TRUE(WaitFor([&] { return client.GetState() == 3; }));
        Respond("<reg><id>7</id><result>1</result></reg>");
        ASSERT_TRUE(WaitFor([&] { return client.GetState() == 1; }));
    }
    RcsVoipClient single;
    single.SetVoIPServerInfo("a:1");
    EXPECT_TRUE(single.Stop() == false);  // never started: nothing to wait for, stays startable
    EXPECT_EQ(single.GetState(), 0);
    EXPECT_TRUE(client.Stop());
}

TEST_F(Fixture, SettingsRefusedWhileRunning)
{
    ASSERT_TRUE(client.Start());
    EXPECT_FALSE(client.SetUserInfo("bob", "x"));
    EXPECT_FALSE(client.SetVoIPDomain("other"));
    EXPECT_EQ(client.SetVoIPServerInfo("x:1"), 0);
    EXPECT_FALSE(client.Start());
    EXPECT_TRUE(client.Stop());
    EXPECT_EQ(client.GetState(), 9);
    EXPECT_TRUE(client.Stop());
    EXPECT_TRUE(client.SetUserInfo("bob", "x"));
}

TEST_F(Fixture, RegistersThroughTheStackAndRegport)
{
    Registered();
    EXPECT_TRUE(client.IsRegistered());
    EXPECT_TRUE(client.IsRefreshRunning());
    // Configuration order: system init, callport, then callsig 1 and 2 before the REGISTER.
    std::vector<std::pair<std::string, int>> order;
    std::string config;
    std::string reg;
    for (const auto& call : host.CallsOf("ExecuteCommand")) {
        order.emplace_back(call.name, call.id);
        if (call.name == RcsVoIP::kCallsigId && call.id == 2)
            config = call.input;
        if (call.name == RcsVoIP::kRegPortId && call.id == 3)
            reg = call.input;
    }
    const std::vector<std::pair<std::string, int>> expected = {{RcsVoIP::kSystemId, 65536},
                                                               {RcsVoIP::kCallPortId, 1},
                                                               {RcsVoIP::kCallsigId, 1},
                                                               {RcsVoIP::kCallsigId, 2},
                                                               {RcsVoIP::kRegPortId, 3}};
    EXPECT_EQ(order, expected);
    CXML doc(config.c_str());
    std::string value;
    doc.GetDataByPath("/system-settings/impi", value);
    EXPECT_EQ(value, "alice@example.test");
    doc.GetDataByPath("/system-settings/proxy-port", value);
    EXPECT_EQ(value, "5062");
    doc.GetDataByPath("/system-settings/password", value);
    EXPECT_EQ(value, "s3cret");
    EXPECT_EQ(doc.FindByPath("/system-settings/aka-k"), 0) << "no key set, no AKA values";
    EXPECT_NE(reg.find("<aor>sip:alice@example.test</aor>"), std::string::npos) << reg;

    // A refresh's answer passes 4 and comes back to 5, the refresh timer untouched.
    RcsVoipClient::TimeoutReflashRegProc(&client);
    EXPECT_EQ(Commands(RcsVoIP::kRegPortId, 3), 2);
    Respond("<reg><id>7</id><result>0</result></reg>");
    ASSERT_TRUE(WaitFor([&] { return client.GetState() == 5; }));
    EXPECT_TRUE(client.IsRefreshRunning());
    EXPECT_TRUE(client.Stop());
    EXPECT_EQ(Commands(RcsVoIP::kRegPortId, 4), 1) << "a registered client de-registers on stop";
}

TEST_F(Fixture, ResponsesThatDoNotFit)
{
    const struct
    {
        const char* response;
        int state;
        int registers;
    } cases[] = {
        {"<reg><id>7</id><result>1</result><errorcode>486</errorcode></reg>", 3, 2},  // a new attempt
        {"<reg><id>7</id><result>1</result><errorcode>401</errorcode></reg>", 1, 1},
        {"<reg><id>8</id><result>0</result></reg>", 1, 1},
        {"<reg><result>0</result></reg>", 1, 1},
        {"<reg><id>7</id></reg>", 1, 1},
    };
    for (const auto& c : cases) {
        RegisterAndWaitForRequest();
        host.ClearCalls();
        Respond(c.response);
        ASSERT_TRUE(WaitFor([&] {
            return client.GetState() == c.state && Commands(RcsVoIP::kRegPortId, 3) == c.registers - 1;
        })) << c.response
            << " state " << client.GetState();
        EXPECT_FALSE(client.IsRegistered());
        EXPECT_TRUE(client.Stop());
        ASSERT_EQ(client.GetState(), 9);
    }
}

TEST_F(Fixture, DeRegistersOnceIdleForMoreThanASecondAcrossTheWrap)
{
    for (uint32_t start : {10000u, 0xFFFFFE00u}) {
        Registered();
        host.ClearCalls();
        tick = start;
        RcsVoipClient::TimeoutTesterProc(&client);  // first tick: idle since now
        tick = start + 1000;
        RcsVoipClient::TimeoutTesterProc(&client);
        EXPECT_EQ(client.GetState(), 5);
        tick = start + 2000;  // past the wrap for the second start
        RcsVoipClient::TimeoutTesterProc(&client);
        ASSERT_TRUE(WaitFor([&] { return client.GetState() == 1; }));
        EXPECT_EQ(Commands(RcsVoIP::kRegPortId, 4), 1);
        EXPECT_FALSE(client.IsRefreshRunning());
        EXPECT_EQ(client.GetRegistrationId(), "");
        EXPECT_TRUE(client.Stop());
    }
}

// A session that finishes when it is told to close.
class ClosingSession : public RcsVoIP::RcsVoIPSessionBase
{
public:
    void RegistedProc() override {}
    void CloseProc() override { closed = true; }
    void CheckTimeout(uint32_t) override {}
    bool IsClosed() override { return closed.load(); }
    std::atomic<bool> closed{false};
};

TEST_F(Fixture, RestartClosesTheSessionsAndDropsTheRegistration)
{
    auto* session = new ClosingSession;
    client.AddSession(session);
    Registered();
    host.ClearCalls();
    client.Restart();
    EXPECT_TRUE(session->closed.load());
    EXPECT_EQ(Commands(RcsVoIP::kRegPortId, 4), 1);
    EXPECT_FALSE(client.IsRegistered());
    EXPECT_EQ(client.GetState(), 1) << "the client keeps running";
    // It registers again on the next request.
    client.Register("");
    ASSERT_TRUE(WaitFor([&] { return client.GetState() == 3 && Commands(RcsVoIP::kRegPortId, 3) == 1; }));
    EXPECT_TRUE(client.Stop());
}

// A session that never finishes.
class StuckSession : public RcsVoIP::RcsVoIPSessionBase
{
public:
    void RegistedProc() override {}
    void CloseProc() override { ++closes; }
    void CheckTimeout(uint32_t) override {}
    bool IsClosed() override { return false; }
    std::atomic<int> closes{0};
};

TEST_F(Fixture, CloseAllGivesUpOnASessionThatNeverFinishes)
{
    auto* stuck = new StuckSession;
    client.AddSession(stuck);
    ASSERT_TRUE(client.Start());
    client.SetCloseWaitMs(200);
    const auto start = std::chrono::steady_clock::now();
    client.Restart();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(stuck->closes.load(), 1);
    EXPECT_TRUE(client.Stop()) << "the stop's close-all is bounded too";
}

TEST(VoipEventDocument, ChildrenPerType)
{
    const struct
    {
        const char* type;
        bool quality;
        bool error;
    } cases[] = {{"netquality", true, false}, {"error", false, true}, {"ringing", false, false}};
    for (const auto& c : cases) {
        CXML doc(RcsVoIP::BuildVoipEventDocument(c.type, 3, "bob<&>", 1, 4, 10004).c_str());
        std::string value;
        doc.GetDataByPath("/rcs-voip/event/remote-id", value);
        EXPECT_EQ(value, "bob<&>");
        EXPECT_EQ(doc.FindByPath("/rcs-voip/event/net-quality") != 0, c.quality) << c.type;
        EXPECT_EQ(doc.FindByPath("/rcs-voip/event/error-code") != 0, c.error) << c.type;
    }
    EXPECT_EQ(RcsVoIP::BuildVoipEventDocument("", 1, "x", 1, 0, 0), "");
}

TEST_F(Fixture, StackConfigurationLogHoldsNoSecrets)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    static LogOne* slot = nullptr;
    slot = new LogOneImpl((dir.path() + "/voip.log").toLocal8Bit().constData());
    RcsVoIP::SetVoipLogSlot(&slot);
    const std::string key = "0123456789abcdef0123456789ABCDEF";
    ASSERT_TRUE(client.SetAkaKey(key));
    Registered();
    EXPECT_TRUE(client.Stop());
    RcsVoIP::SetVoipLogSlot(nullptr);
    delete slot;
    slot = nullptr;

    std::string config;
    for (const auto& call : host.CallsOf("ExecuteCommand"))
        if (call.name == RcsVoIP::kCallsigId && call.id == 2)
            config = call.input;
    EXPECT_NE(config.find("<aka-k>" + key + "</aka-k>"), std::string::npos) << config;
    EXPECT_NE(config.find("<aka-opc>" + key + "</aka-opc>"), std::string::npos) << config;
    QFile file(dir.path() + "/voip.log");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray log = file.readAll();
    EXPECT_TRUE(log.contains("VELK_SIPSTACK_CMD_CONFIG")) << log.constData();
    EXPECT_TRUE(log.contains("alice@example.test"));
    EXPECT_FALSE(log.contains("s3cret"));
    EXPECT_FALSE(log.contains(QByteArray::fromStdString(key)));
}

TEST_F(Fixture, StopGivesUpOnAStuckThreadWithoutKillingIt)
{
    std::mutex lock;
    std::condition_variable changed;
    bool entered = false;
    bool release = false;
    // The stack configuration hangs on the state thread.
    host.OnCommand(RcsVoIP::kCallsigId, [&](int, CXML*, CXML*) {
        std::unique_lock<std::mutex> guard(lock);
        entered = true;
        changed.notify_all();
        changed.wait(guard, [&] { return release; });
        return 0;
    });
    ASSERT_TRUE(client.Start());
    client.Register("");
    {
        std::unique_lock<std::mutex> guard(lock);
        ASSERT_TRUE(changed.wait_for(guard, std::chrono::seconds(20), [&] { return entered; }));
    }
    client.SetStopTimeoutMs(200);
    EXPECT_FALSE(client.Stop());
    {
        std::lock_guard<std::mutex> guard(lock);
        release = true;
    }
    changed.notify_all();
    // The thread goes on by itself, closes the client and can be started again.
    ASSERT_TRUE(WaitFor([&] { return client.GetState() == 9; })) << client.GetState();
    client.SetStopTimeoutMs(30000);
    EXPECT_TRUE(client.Start());
    EXPECT_TRUE(client.Stop());
}

TEST_F(Fixture, AnswerThatOvertakesItsRegisterIsKept)
{
    // regport's answer arrives while its REGISTER command is still running, before the id is known.
    beforeRegister = [this] { Respond("<reg><id>7</id><result>0</result></reg>"); };
    ASSERT_TRUE(client.Start());
    client.Register("");
    ASSERT_TRUE(WaitFor([&] { return client.GetState() == 5; })) << client.GetState();
    EXPECT_TRUE(client.IsRegistered());
    EXPECT_TRUE(client.Stop());
}

class EventRecorder : public QObject
{
public:
    EventRecorder() { KovEventMgr::GetInstance()->Attach(this); }
    ~EventRecorder() override { KovEventMgr::GetInstance()->Detach(this); }
    std::vector<std::pair<qint32, QByteArray>> seen;

protected:
    void customEvent(QEvent* event) override
    {
        if (event->type() != static_cast<QEvent::Type>(eLum::KovEvent::kBaseEventType))
            return;
        const auto* e = static_cast<const KovBaseEvent*>(event);
        if (e->GetMsgId() == 0xB009)
            seen.emplace_back(e->GetSeqId(), e->GetBody());
    }
};

TEST(ApplogicVoIP, PostsTheDocumentWithItsNul)
{
    EventRecorder recorder;
    const std::string text = RcsVoIP::BuildVoipEventDocument("error", 2, "bob", 1, 0, 10004);
    Rcs::ApplogicVoIP::PostVoIPEventToApp(text.c_str());
    Rcs::ApplogicVoIP::PostVoIPEventToApp(nullptr);  // dropped: only the two texts arrive
    Rcs::ApplogicVoIP::PostVoIPEventToApp("x");
    ASSERT_TRUE(mireltest::WaitFor([&] { return recorder.seen.size() >= 2; }, 20000));
    ASSERT_EQ(recorder.seen.size(), 2u);
    EXPECT_EQ(recorder.seen[1].second, QByteArray("x", 2));
    EXPECT_EQ(recorder.seen[0].first, 1000);
    const QByteArray& body = recorder.seen[0].second;
    ASSERT_EQ(body.size(), static_cast<int>(text.size() + 1));
    EXPECT_EQ(body.back(), '\0');
    EXPECT_EQ(std::string(body.constData()), text);
}

}  // namespace
