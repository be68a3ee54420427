// End to end against SIPp: a small user agent on the stack registers at a registrar that
// challenges (and checks the answer with verifyauth), calls a called party (answered, and
// cancelled), and subscribes to a notifier. SIPp's exit status and statistics show each scenario
// passed with every message once and none retransmitted.
#include "tests/common/TestSupport.h"
#include "tests/peers/SippPeer.h"
#include "tests/platform/sipwire/SipTestPeer.h"
#include "tests/platform/sipwire/peer/SipTestAgent.h"

#include <gtest/gtest.h>

using mirelpeers::SippPeer;
using siptest::AgentEvent;
using siptest::SipTestAgent;

namespace {

QString Scenario(const char* name)
{
    return mireltest::SourcePath(QStringLiteral("tests/peers/sipp/%1.xml").arg(QLatin1String(name)));
}

// Waits for sipp to end and checks that its one call passed with no message repeated or missing.
void ExpectCleanRun(SippPeer& sipp)
{
    ASSERT_TRUE(sipp.WaitForExit(20000)) << sipp.Report().toStdString();
    EXPECT_EQ(sipp.ExitCode(), 0) << sipp.Report().toStdString();
    EXPECT_EQ(sipp.Statistic(QStringLiteral("SuccessfulCall(C)")), 1) << sipp.Report().toStdString();
    EXPECT_EQ(sipp.Statistic(QStringLiteral("FailedCall(C)")), 0);
    EXPECT_EQ(sipp.Statistic(QStringLiteral("Retransmissions(C)")), 0);
    EXPECT_EQ(sipp.Statistic(QStringLiteral("FailedUnexpectedMessage(C)")), 0);
    QMap<QString, long long> counts = sipp.Counts();
    EXPECT_FALSE(counts.isEmpty()) << sipp.Report().toStdString();
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        if (it.key().endsWith(QLatin1String("_Retrans")) || it.key().endsWith(QLatin1String("_Timeout")) ||
            it.key().endsWith(QLatin1String("_Unexp"))) {
            EXPECT_EQ(it.value(), 0);
        } else if (it.key().endsWith(QLatin1String("_Recv")) || it.key().endsWith(QLatin1String("_Sent"))) {
            EXPECT_LE(it.value(), 1);
        }
    }
}

}  // namespace

TEST(SipSipp, RegistersWithDigestThenRemovesTheBinding)
{
    SippPeer sipp;
    ASSERT_TRUE(sipp.Start(Scenario("registrar"))) << sipp.Report().toStdString();
    SipTestAgent agent(sipp.Port(), "alice", "wonder-land");
    ASSERT_TRUE(agent.Ready());

    qsip_message* reg = nullptr;
    int rid = sipwire_register_build_initial_register(&reg, "<sip:alice@mirel.test>", "sip:mirel.test",
                                                      agent.ContactUri("alice").c_str(), 3600);
    ASSERT_GT(rid, 0);
    ASSERT_EQ(sipwire_register_send_register(rid, reg), 0);
    AgentEvent ok = agent.Wait(SIPWIRE_REGISTRATION_SUCCESS);
    ASSERT_EQ(ok.type, SIPWIRE_REGISTRATION_SUCCESS) << agent.History() << sipp.Report().toStdString();
    EXPECT_EQ(ok.rid, rid);

    ASSERT_EQ(sipwire_register_build_register(&reg, rid, 0), 0);
    ASSERT_EQ(sipwire_register_send_register(rid, reg), 0);
    AgentEvent removed = agent.Wait(SIPWIRE_REGISTRATION_SUCCESS);
    ASSERT_EQ(removed.type, SIPWIRE_REGISTRATION_SUCCESS) << agent.History() << sipp.Report().toStdString();
    ExpectCleanRun(sipp);
}

TEST(SipSipp, WrongPasswordIsRefusedByTheRegistrar)
{
    SippPeer sipp;
    ASSERT_TRUE(sipp.Start(Scenario("registrar"))) << sipp.Report().toStdString();
    SipTestAgent agent(sipp.Port(), "alice", "not-the-password");
    ASSERT_TRUE(agent.Ready());
    qsip_message* reg = nullptr;
    int rid = sipwire_register_build_initial_register(&reg, "<sip:alice@mirel.test>", "sip:mirel.test",
                                                      agent.ContactUri("alice").c_str(), 3600);
    ASSERT_EQ(sipwire_register_send_register(rid, reg), 0);
    AgentEvent refused = agent.Wait(SIPWIRE_REGISTRATION_FAILURE);
    EXPECT_EQ(refused.status, 403) << agent.History();
    ASSERT_TRUE(sipp.WaitForExit(20000));
    EXPECT_EQ(sipp.ExitCode(), 1);
    EXPECT_EQ(sipp.Statistic(QStringLiteral("FailedCall(C)")), 1);
}

TEST(SipSipp, CallsWithAPcmuOfferAndHangsUp)
{
    SippPeer sipp;
    ASSERT_TRUE(sipp.Start(Scenario("uas_call"))) << sipp.Report().toStdString();
    SipTestAgent agent(sipp.Port(), "alice", "unused");
    ASSERT_TRUE(agent.Ready());

    int cid = siptest::CallBob(
        "v=0\r\no=alice 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
        "m=audio 10500 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\n");
    ASSERT_GT(cid, 0);
    AgentEvent ringing = agent.Wait(SIPWIRE_CALL_RINGING);
    EXPECT_EQ(ringing.status, 180) << agent.History();
    AgentEvent answered = agent.Wait(SIPWIRE_CALL_ANSWERED);
    ASSERT_EQ(answered.status, 200) << agent.History() << sipp.Report().toStdString();
    EXPECT_EQ(answered.cid, cid);
    EXPECT_EQ(answered.did, ringing.did);

    ASSERT_EQ(sipwire_call_terminate(cid, answered.did), 0);
    AgentEvent released = agent.Wait(SIPWIRE_CALL_RELEASED);
    EXPECT_EQ(released.status, 200) << agent.History();
    ExpectCleanRun(sipp);
}

TEST(SipSipp, CancelBeforeTheAnswerGets487)
{
    SippPeer sipp;
    ASSERT_TRUE(sipp.Start(Scenario("uas_cancel"))) << sipp.Report().toStdString();
    SipTestAgent agent(sipp.Port(), "alice", "unused");
    ASSERT_TRUE(agent.Ready());

    int cid = siptest::CallBob();
    ASSERT_GT(cid, 0);
    ASSERT_EQ(agent.Wait(SIPWIRE_CALL_RINGING).status, 180) << agent.History();
    ASSERT_EQ(sipwire_call_terminate(cid, 0), 0);
    AgentEvent failed = agent.Wait(SIPWIRE_CALL_REQUESTFAILURE);
    EXPECT_EQ(failed.status, 487) << agent.History() << sipp.Report().toStdString();
    EXPECT_EQ(failed.cid, cid);
    ExpectCleanRun(sipp);
}

TEST(SipSipp, SubscribesAndAnswersEachNotify)
{
    SippPeer sipp;
    ASSERT_TRUE(sipp.Start(Scenario("notifier"))) << sipp.Report().toStdString();
    SipTestAgent agent(sipp.Port(), "alice", "unused");
    ASSERT_TRUE(agent.Ready());

    int sid = 0;
    qsip_message* subscribe = nullptr;
    sipwire_lock();
    ASSERT_EQ(sipwire_subscribe_build_initial_subscribe(&subscribe, "<sip:bob@mirel.test>",
                                                        "<sip:alice@mirel.test>", 600, "presence"),
              0);
    ASSERT_EQ(qsip_message_set_accept(subscribe, "application/pidf+xml"), 0);
    ASSERT_EQ(sipwire_subscribe_send_initial_subscribe(subscribe, &sid), 0);
    sipwire_unlock();

    AgentEvent answer = agent.Wait(SIPWIRE_SUBSCRIPTION_ANSWERED);
    ASSERT_EQ(answer.status, 200) << agent.History() << sipp.Report().toStdString();
    EXPECT_EQ(answer.sid, sid);
    EXPECT_GT(answer.did, 0);
    EXPECT_GT(answer.tid, 0);
    AgentEvent active = agent.Wait(SIPWIRE_SUBSCRIPTION_NOTIFY);
    ASSERT_EQ(active.method, "NOTIFY") << agent.History() << sipp.Report().toStdString();
    EXPECT_EQ(active.sid, sid);
    EXPECT_EQ(active.did, answer.did);
    EXPECT_GT(active.tid, answer.tid);
    AgentEvent terminated = agent.Wait(SIPWIRE_SUBSCRIPTION_NOTIFY);
    ASSERT_EQ(terminated.method, "NOTIFY") << agent.History();
    EXPECT_EQ(terminated.sid, sid);
    EXPECT_EQ(terminated.did, answer.did);
    EXPECT_GT(terminated.tid, active.tid);
    ExpectCleanRun(sipp);
}
