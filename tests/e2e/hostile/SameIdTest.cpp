// A friend who answers under the id of alice's own message: alice in a real Mirel program against
// the local operator; bob, a hand-made client (HostilePeer), answers her text under its id with a
// stamp as if the server had kept it, then sends it once more live. His answer is his message: it
// shows once in her open window and her store keeps it once, beside her own text.
#include "tests/e2e/ChatSteps.h"
#include "tests/e2e/StoredMessages.h"
#include "tests/e2e/hostile/AliceCase.h"
#include "tests/e2e/hostile/HostilePeer.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>

namespace sameid {

using e2e::HostilePeer;
using e2e::Node;

class SameId : public e2e::AliceCase
{
};

TEST_F(SameId, AnAnswerUnderTheIdOfHerMessageIsShownAndStoredOnce)
{
    ASSERT_TRUE(alice->Start()) << alice->Error().toStdString();
    alice->Arrange(0);
    ASSERT_TRUE(alice->LogIn()) << alice->Error().toStdString();
    HostilePeer bob(op.Output());
    ASSERT_TRUE(bob.LogIn("bob", "bob-password")) << bob.Error().toStdString();
    bob.Send("<presence><show>online</show></presence>");
    const Node chat = e2e::OpenChat(*alice, "Bob");
    ASSERT_FALSE(chat.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();

    e2e::SendText(*alice, chat, "what time is it");
    const QByteArray hers = bob.WaitStanza("what time is it", 20000 * e2e::Slowdown());
    const QString id = HostilePeer::Attribute(hers, "id");
    ASSERT_FALSE(id.isEmpty()) << hers.toStdString();
    const QByteArray answer = "<message type=\"chat\" to=\"alice@mirel.test\" id=\"" + id.toUtf8() +
                              "\"><body>half past two</body>";
    bob.Send(answer + "<delay xmlns=\"urn:xmpp:delay\" stamp=\"2026-03-01T02:30:00Z\"/></message>");
    ASSERT_TRUE(e2e::Shows(*alice, chat, "half past two")) << alice->Logs().toStdString();
    // What is shown is stored.
    EXPECT_TRUE(mireltest::WaitFor([&] { return e2e::StoredMessages(*alice, "half past two") == 1; },
                                   5000 * e2e::Slowdown()));
    bob.Send(answer + "</message>");
    bob.Send("<message type=\"chat\" to=\"alice@mirel.test\" id=\"after-" + id.toUtf8() +
             "\"><body>and then</body></message>");
    ASSERT_TRUE(e2e::Shows(*alice, chat, "and then")) << alice->Logs().toStdString();
    QThread::msleep(1000);
    const QString shown = e2e::CopyView(*alice, chat).first;
    EXPECT_EQ(shown.count("half past two"), 1) << shown.toStdString();
    EXPECT_EQ(shown.count("what time is it"), 1) << shown.toStdString();
    EXPECT_EQ(e2e::StoredMessages(*alice, "half past two"), 1);
    EXPECT_EQ(e2e::StoredMessages(*alice, "what time is it"), 1);
    EXPECT_TRUE(alice->Terminate(30000)) << alice->Error().toStdString();
}

}  // namespace sameid
