// Calls between client processes of the local operator, each with the program's login road, its
// VoIP service and the real components (chatlink, callsig, regport, callport, mediaport): the
// negotiation goes through the operator's XMPP server, both sides register at its SIP server and
// the INVITE passes its proxy. Each client's microphone is a WAV file with a tone of its own and
// its speaker is written to another, so what came through the call can be told afterwards.
#include "platform/audiodev/WavFile.h"
#include "tests/common/ClientProcess.h"
#include "tests/common/OperatorProcess.h"
#include "tests/common/TestSupport.h"
#include "tests/common/ToneDetector.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QStringList>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// A WAV of `seconds` of a sine at `frequency`.
bool WriteTone(const QString& path, double frequency, int seconds)
{
    std::vector<int16_t> samples(static_cast<size_t>(8000 * seconds));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] =
            static_cast<int16_t>(8000 * std::sin(2 * M_PI * frequency * static_cast<double>(i) / 8000));
    audiodev::WavWriter writer;
    return writer.open(path.toStdString()) && writer.write(samples.data(), samples.size()) && writer.close();
}

// Where the tone of `frequency` is heard, per 100 ms block of 8 kHz samples.
std::vector<bool> ToneBlocks(const std::vector<int16_t>& samples, double frequency)
{
    constexpr size_t kBlock = 800;
    std::vector<bool> blocks;
    for (size_t begin = 0; begin + kBlock <= samples.size(); begin += kBlock) {
        const std::vector<int16_t> one(samples.begin() + static_cast<long>(begin),
                                       samples.begin() + static_cast<long>(begin + kBlock));
        blocks.push_back(mireltest::BlocksWithTone(one, frequency) == 1);
    }
    return blocks;
}

// The first block at or after `from` that starts a run of `run` blocks whose tone state is
// `heard` (blocks.size() when none): a lone block lost to the network's jitter starts no silence.
int FirstBlock(const std::vector<bool>& blocks, int from, bool heard, int run = 1)
{
    const int size = static_cast<int>(blocks.size());
    for (int i = std::max(from, 0); i + run <= size; ++i) {
        int j = 0;
        while (j < run && blocks[static_cast<size_t>(i + j)] == heard)
            ++j;
        if (j == run)
            return i;
    }
    return size;
}

class Caller : public mireltest::ClientProcess
{
public:
    bool Start(const QString& root, const QString& auth, const QString& ca, const QString& account)
    {
        m_root = root;
        QDir().mkpath(root);
        return ClientProcess::Start(QStringLiteral("bin/mirel_voip_client"),
                                    {root, auth, ca, account, account + "-password", Capture(), Playback()},
                                    account, "VOIP_DEBUG", root + QStringLiteral("/home"));
    }
    QString Capture() const { return m_root + QStringLiteral("/capture.wav"); }
    QString Playback() const { return m_root + QStringLiteral("/playback.wav"); }
    // The fields of the next event line of `type`: type, session, remote, error.
    QStringList NextEvent(const QString& type, int timeoutMs = 60000)
    {
        return Next(QStringLiteral("event ") + type + QLatin1Char(' '), timeoutMs)
            .split(QLatin1Char(' '))
            .mid(1);
    }
    bool WaitUnregistered()
    {
        return mireltest::WaitFor(
            [&] {
                return Ask(QStringLiteral("registered"), QStringLiteral("registered")) ==
                       QStringLiteral("registered 0");
            },
            60000);
    }

private:
    QString m_root;
};

class VoipCallOperatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QStringList entries;
        for (const char* name : {"alice", "bob", "carol", "dave"})
            entries << QStringLiteral(
                           R"({"jid": "%1@mirel.test", "password": "%1-password", "token": "%1-token",
     "displayName": "%1", "friends": []})")
                           .arg(QLatin1String(name));
        ASSERT_TRUE(QDir().mkpath(tmp.Path() + "/operator"));
        QFile file(tmp.Path() + "/operator/accounts.json");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("{\n  \"domain\": \"mirel.test\",\n  \"accounts\": [\n    %1\n  ]\n}\n")
                       .arg(entries.join(QStringLiteral(",\n    ")))
                       .toUtf8());
        file.close();
        ASSERT_TRUE(op.Start()) << op.Output().constData();
        ASSERT_TRUE(op.Printed(QStringList{"auth", "ca", "sip"})) << op.Output().constData();
    }
    void TearDown() override
    {
        for (Caller* c : {&alice, &bob, &carol, &dave})
            c->Stop(20000);
        op.Stop();
        // A failed call shows the clients' VoIP logs.
        if (HasFailure() && !qgetenv("VOIP_DEBUG").isEmpty()) {
            for (const char* name : {"alice", "bob", "carol"}) {
                QFile log(tmp.Path() + "/" + name + "/voip.log");
                if (log.open(QIODevice::ReadOnly))
                    std::fprintf(stderr, "--- %s voip.log\n%s\n", name, log.readAll().constData());
            }
        }
    }

    void LogIn(Caller& client, const QString& account, double tone)
    {
        const QString root = tmp.Path() + "/" + account;
        ASSERT_TRUE(QDir().mkpath(root));
        ASSERT_TRUE(WriteTone(root + "/capture.wav", tone, 60));
        ASSERT_TRUE(client.Start(root, op.Printed("auth"), op.Printed("ca"), account));
        ASSERT_EQ(client.Next("login "), QStringLiteral("login OK ")) << client.Seen().toStdString();
        EXPECT_TRUE(mireltest::WaitFor(
            [&] {
                return client.Ask(QStringLiteral("started"), QStringLiteral("started")) ==
                       QStringLiteral("started 1");
            },
            30000))
            << client.Seen().toStdString();
    }

    mireltest::TempFolder tmp;
    mireltest::OperatorProgram op{tmp.Path() + "/operator"};
    Caller alice;
    Caller bob;
    Caller carol;
    Caller dave;
};

// How late, in blocks of 100 ms, a tone may come or go: 2 s, and 6 s under the thread checker,
// whose instrumented media threads run several times slower (a constant lag of a few seconds
// between the start of the speaker files and the "talking" event was seen there under load: 4.2 s
// on a machine busy with two checked test runs).
#if defined(__SANITIZE_THREAD__)
constexpr int kLateBlocks = 60;
#else
constexpr int kLateBlocks = 20;
#endif

TEST_F(VoipCallOperatorTest, AliceCallsBobTheyTalkAndAliceHangsUp)
{
    LogIn(alice, "alice", 1000);
    LogIn(bob, "bob", 700);

    const QString call = alice.Ask("call bob", "call");
    const int session = call.mid(5).toInt();
    ASSERT_GE(session, 1) << call.toStdString();
    const QStringList alerting = bob.NextEvent("alerting");
    ASSERT_EQ(alerting.value(2), QStringLiteral("alice"))
        << bob.Seen().toStdString() << alice.Seen().toStdString();
    ASSERT_FALSE(alice.NextEvent("ringing").isEmpty()) << alice.Seen().toStdString();
    EXPECT_EQ(bob.Ask("accept " + alerting.value(1), "ret"), QStringLiteral("ret 1"));
    ASSERT_FALSE(alice.NextEvent("talking").isEmpty()) << alice.Seen().toStdString();
    // The speakers' files are written in real time from the start of the media, which comes just
    // before the "talking" event: a second of the call is ten blocks from about here.
    QElapsedTimer sinceTalking;
    sinceTalking.start();

    // Sound both ways; alice's speaker muted for a while in the middle.
    std::this_thread::sleep_for(std::chrono::seconds(4));
    alice.Ask(QStringLiteral("mute %1 1").arg(session), "ret");
    const int mutedAt = static_cast<int>(sinceTalking.elapsed() / 100);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    alice.Ask(QStringLiteral("mute %1 0").arg(session), "ret");
    const int unmutedAt = static_cast<int>(sinceTalking.elapsed() / 100);
    std::this_thread::sleep_for(std::chrono::seconds(3));

    alice.Ask(QStringLiteral("close %1").arg(session), "ret");
    EXPECT_FALSE(bob.NextEvent("closing").isEmpty()) << bob.Seen().toStdString();
    // With no call left both drop their registrations.
    EXPECT_TRUE(alice.WaitUnregistered()) << alice.Seen().toStdString();
    EXPECT_TRUE(bob.WaitUnregistered()) << bob.Seen().toStdString();

    alice.Stop(20000, true);
    bob.Stop(20000, true);
    std::vector<int16_t> atAlice, atBob;
    ASSERT_TRUE(audiodev::readWav(alice.Playback().toStdString(), atAlice));
    ASSERT_TRUE(audiodev::readWav(bob.Playback().toStdString(), atBob));
    // Each heard the other (at least 5 s of it), not itself.
    EXPECT_GE(mireltest::BlocksWithTone(atAlice, 700), 50);
    EXPECT_GE(mireltest::BlocksWithTone(atBob, 1000), 70);
    EXPECT_LT(mireltest::BlocksWithTone(atAlice, 1000), 5);
    EXPECT_LT(mireltest::BlocksWithTone(atBob, 700), 5);

    // Each side's tone is heard within 2 s of the start of the media (6 s under the thread checker).
    const std::vector<bool> aliceHears = ToneBlocks(atAlice, 700);
    const std::vector<bool> bobHears = ToneBlocks(atBob, 1000);
    EXPECT_LE(FirstBlock(aliceHears, 0, true), kLateBlocks);
    EXPECT_LE(FirstBlock(bobHears, 0, true), kLateBlocks);
    // The mute silences alice's speaker within 2 s of the command and keeps it silent until the
    // unmute; bob's tone is back within 2 s of the unmute. (The files may have started a little
    // before the "talking" event, which only moves the blocks later.)
    const int silentFrom = FirstBlock(aliceHears, FirstBlock(aliceHears, 0, true), false, 5);
    const int heardAgain = FirstBlock(aliceHears, silentFrom, true, 3);
    EXPECT_GE(silentFrom, mutedAt - 2) << "bob's tone stopped before the mute";
    EXPECT_LE(silentFrom, mutedAt + kLateBlocks) << "the muted speaker went on playing bob's tone";
    EXPECT_GE(heardAgain, unmutedAt - 2) << "the muted speaker played bob's tone";
    EXPECT_LE(heardAgain, unmutedAt + kLateBlocks) << "bob's tone did not come back after the unmute";
    // Bob heard alice all along, her speaker's mute included: no silence of a second or more
    // between the first and the last block with her tone.
    int run = 0, longest = 0;
    for (int i = FirstBlock(bobHears, 0, true); i < static_cast<int>(bobHears.size()); ++i) {
        if (bobHears[static_cast<size_t>(i)]) {
            longest = std::max(longest, run);
            run = 0;
        } else {
            ++run;
        }
    }
    EXPECT_LT(longest, 10) << "alice's microphone went silent while only her speaker was muted";
}

// The callee turns the call down while it rings: the caller's call ends with the "busy" error of
// the SIP stage (30001), the callee's with a closing, and both let go of the call.
TEST_F(VoipCallOperatorTest, BobRejectsAliceCall)
{
    LogIn(alice, "alice", 1000);
    LogIn(bob, "bob", 700);
    ASSERT_GE(alice.Ask("call bob", "call").mid(5).toInt(), 1);
    const QStringList alerting = bob.NextEvent("alerting");
    ASSERT_EQ(alerting.value(2), QStringLiteral("alice")) << bob.Seen().toStdString();
    ASSERT_FALSE(alice.NextEvent("ringing").isEmpty()) << alice.Seen().toStdString();
    bob.Ask("close " + alerting.value(1), "ret");
    const QStringList error = alice.NextEvent("error");
    EXPECT_EQ(error.value(2), QStringLiteral("bob")) << alice.Seen().toStdString();
    EXPECT_EQ(error.value(3), QStringLiteral("30001")) << alice.Seen().toStdString();
    EXPECT_FALSE(alice.Seen().contains(QStringLiteral("event talking"))) << alice.Seen().toStdString();
    EXPECT_TRUE(alice.WaitUnregistered()) << alice.Seen().toStdString();
    EXPECT_TRUE(bob.WaitUnregistered()) << bob.Seen().toStdString();
}

TEST_F(VoipCallOperatorTest, BusyAndAbsentPeers)
{
    LogIn(alice, "alice", 1000);
    LogIn(bob, "bob", 700);
    LogIn(carol, "carol", 500);
    const int session = alice.Ask("call bob", "call").mid(5).toInt();
    ASSERT_GE(session, 1);
    ASSERT_FALSE(bob.NextEvent("alerting").isEmpty()) << bob.Seen().toStdString();
    // carol calls bob during alice's call: bob answers busy.
    ASSERT_GE(carol.Ask("call bob", "call").mid(5).toInt(), 1);
    EXPECT_EQ(carol.NextEvent("error").value(3), QStringLiteral("10004")) << carol.Seen().toStdString();
    alice.Ask(QStringLiteral("close %1").arg(session), "ret");
    // dave has not logged in: the negotiation fails with "not online" (10006). (A new call is
    // taken once the closed one has let go of the active role.)
    ASSERT_TRUE(
        mireltest::WaitFor([&] { return alice.Ask("call dave", "call").mid(5).toInt() >= 1; }, 20000));
    const QStringList error = alice.NextEvent("error");
    EXPECT_EQ(error.value(2), QStringLiteral("dave")) << alice.Seen().toStdString();
    EXPECT_EQ(error.value(3), QStringLiteral("10006")) << alice.Seen().toStdString();
    // At his next login dave finds the notice of alice's call (it may come before the login's
    // own answer).
    LogIn(dave, "dave", 300);
    const QString notice = QStringLiteral("notice alice@mirel.test");
    EXPECT_TRUE(dave.Seen().contains(notice) || !dave.Next(notice, 30000).isNull())
        << dave.Seen().toStdString();
}

}  // namespace
