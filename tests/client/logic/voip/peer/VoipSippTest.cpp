// The VoIP client's registration branches against SIPp registrars, through the real callsig and
// regport: the 300 s refresh on an injected clock, sent only while registered; a 486 answer that
// asks for a new attempt; a registrar that never answers.
#include "client/core/rcs/RTimer.h"
#include "client/logic/voip/RcsVoipClient.h"
#include "platform/compframe/XSFrame.h"
#include "platform/sipwire/sipwire.h"
#include "tests/common/TestSupport.h"
#include "tests/peers/SippPeer.h"
#include "xml/CXML.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>

using RcsVoIP::RcsVoipClient;

namespace {

std::atomic<RcsVoipClient*> g_client{nullptr};
std::atomic<int> g_answers{0};

int OnRegister(const char*, int, CXML* doc)
{
    RcsVoipClient* client = g_client.load();
    const int rc = client ? client->RegisterRspNtfProc(doc) : -1;
    ++g_answers;
    return rc;
}

class FakeClock : public Rcs::RTimerClock
{
public:
    qint64 NowMs() override { return now.load(); }
    void Advance(qint64 ms)
    {
        now += ms;
        Rcs::WakeTimers();
    }
    std::atomic<qint64> now{1000000};
};

// A session that lives until told to finish.
class HeldSession : public RcsVoIP::RcsVoIPSessionBase
{
public:
    explicit HeldSession(std::atomic<bool>* done) : m_done(done) {}
    void RegistedProc() override {}
    void CloseProc() override { *m_done = true; }
    void CheckTimeout(uint32_t) override {}
    bool IsClosed() override { return m_done->load(); }

private:
    std::atomic<bool>* m_done;
};

// The SIP stack's clock at sixteen times the pace of the system's, from its first reading on.
uint64_t SixteenfoldClock()
{
    using namespace std::chrono;
    static const steady_clock::time_point start = steady_clock::now();
    const auto ms = [](steady_clock::duration d) { return duration_cast<milliseconds>(d).count(); };
    return static_cast<uint64_t>(ms(start.time_since_epoch()) + 16 * ms(steady_clock::now() - start));
}

int FreeUdpPort()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(fd);
    return ntohs(a.sin_port);
}

QString Scenario(const char* name)
{
    return mireltest::SourcePath(
        QStringLiteral("tests/client/logic/voip/sipp/%1.xml").arg(QLatin1String(name)));
}

class VoipSippTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Rcs::SetTimerClock(&clock);
        ASSERT_EQ(XSInitializeFrame(), 0);
        for (const char* file : {"callsig.dll", "regport.dll", "callport.dll"}) {
            char identifier[XS_IDENTIFIER_SIZE] = {0};
            ASSERT_EQ(XSCMLoad(file, 0, identifier), 0) << file;
        }
        ASSERT_EQ(XSSubNotify(RcsVoIP::kRegPortId, RcsVoIP::kNtfRegisterRsp, &OnRegister), 0);
    }
    void TearDown() override
    {
        g_client = nullptr;
        XSUninitializeFrame();
        sipwire_set_clock(nullptr);
        Rcs::SetTimerClock(nullptr);
    }
    void Configure(RcsVoipClient& client, int registrarPort)
    {
        client.SetTickSource([this] { return static_cast<uint32_t>(clock.now.load()); });
        ASSERT_TRUE(client.SetUserInfo("alice", "wonder-land"));
        ASSERT_TRUE(client.SetVoIPDomain("mirel.test"));
        ASSERT_TRUE(client.SetLocalNetInfo("127.0.0.1", static_cast<uint16_t>(FreeUdpPort())));
        ASSERT_EQ(client.SetVoIPServerInfo("127.0.0.1:" + std::to_string(registrarPort)), 1);
        g_client = &client;
    }

    // Configures and starts the client with one session held until `finished`, and asks for a
    // registration.
    void StartRegistering(RcsVoipClient& client, int registrarPort, std::atomic<bool>* finished)
    {
        Configure(client, registrarPort);
        client.AddSession(new HeldSession(finished));
        ASSERT_TRUE(client.Start());
        g_answers = 0;
        client.Register("");
    }

    FakeClock clock;
};

TEST_F(VoipSippTest, RefreshesOnlyWhileRegistered)
{
    mirelpeers::SippPeer registrar;
    ASSERT_TRUE(registrar.Start(Scenario("registrar_three"))) << registrar.Report().toStdString();
    RcsVoipClient client;
    std::atomic<bool> finished{false};
    StartRegistering(client, registrar.Port(), &finished);
    ASSERT_TRUE(mireltest::WaitFor([&] { return client.GetState() == 5; }, 60000))
        << client.GetState() << registrar.Report().toStdString();

    // 300 s on: the refresh goes out, its answer takes the client through 4 back to 5.
    const std::string id = client.GetRegistrationId();
    g_answers = 0;
    clock.Advance(300000);
    ASSERT_TRUE(mireltest::WaitFor([&] { return g_answers.load() >= 1; }, 30000))
        << registrar.Report().toStdString();
    EXPECT_TRUE(mireltest::WaitFor([&] { return client.GetState() == 5; }, 30000));
    EXPECT_EQ(client.GetRegistrationId(), id);

    // The session finishes: de-registration on the tester, and no refresh any more.
    finished = true;
    for (int i = 0; i < 4 && client.GetState() != 1; ++i) {
        clock.Advance(1000);
        mireltest::WaitFor([&] { return client.GetState() == 1; }, 2000);
    }
    ASSERT_TRUE(mireltest::WaitFor([&] { return client.GetState() == 1; }, 30000)) << client.GetState();
    EXPECT_FALSE(client.IsRefreshRunning());
    EXPECT_TRUE(registrar.WaitForExit(30000)) << registrar.Report().toStdString();
    EXPECT_EQ(registrar.ExitCode(), 0) << registrar.Report().toStdString();
    clock.Advance(300000);
    EXPECT_EQ(client.GetState(), 1);
    EXPECT_TRUE(client.Stop());
}

TEST_F(VoipSippTest, BusyAnswerStartsANewAttempt)
{
    mirelpeers::SippPeer registrar;
    ASSERT_TRUE(registrar.Start(Scenario("registrar_busy_once"))) << registrar.Report().toStdString();
    RcsVoipClient client;
    std::atomic<bool> finished{false};
    StartRegistering(client, registrar.Port(), &finished);
    // The 486 sends the client back to a new REGISTER, which the registrar accepts.
    ASSERT_TRUE(mireltest::WaitFor([&] { return client.GetState() == 5; }, 60000))
        << client.GetState() << registrar.Report().toStdString();
    EXPECT_EQ(g_answers.load(), 2);
    // Stop de-registers: the registrar sees the removal and ends content.
    EXPECT_TRUE(client.Stop());
    EXPECT_TRUE(registrar.WaitForExit(30000)) << registrar.Report().toStdString();
    EXPECT_EQ(registrar.ExitCode(), 0) << registrar.Report().toStdString();
}

TEST_F(VoipSippTest, RegistrarThatNeverAnswersEndsNotRegistered)
{
    mirelpeers::SippPeer registrar;
    ASSERT_TRUE(registrar.Start(Scenario("registrar_silent"))) << registrar.Report().toStdString();
    RcsVoipClient client;
    std::atomic<bool> finished{false};
    // The stack's timers run sixteen times as fast: the REGISTER's transaction gives up after 2 s
    // instead of 32 s. What is checked is what the time-out leads to, not its length.
    SixteenfoldClock();
    sipwire_set_clock(&SixteenfoldClock);
    StartRegistering(client, registrar.Port(), &finished);
    // regport reports the silence (408) once the REGISTER's transaction times out (32 s of the
    // stack's clock).
    ASSERT_TRUE(mireltest::WaitFor([&] { return g_answers.load() >= 1; }, 30000))
        << registrar.Report().toStdString();
    EXPECT_TRUE(mireltest::WaitFor([&] { return client.GetState() == 1; }, 30000)) << client.GetState();
    EXPECT_FALSE(client.IsRegistered());
    finished = true;
    EXPECT_TRUE(client.Stop());
}

}  // namespace
