// A stranger writes: carol, who is nobody's friend among the operator's demo accounts, writes to
// alice from a hand-made client (HostilePeer) with a bare message that carries no person card.
// alice's program keeps it, asks the address book for carol's profile and shows the message
// under carol's name at once, in a window that tells how a stranger found her; her windows are
// read as a screen reader and a copy of the message view show them. Her requests to alice's full
// address (version, last activity, disco) hear the same whether alice is online or away.
#include "tests/e2e/ChatSteps.h"
#include "tests/e2e/StoredMessages.h"
#include "tests/e2e/hostile/HostilePeer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using e2e::HostilePeer;
using e2e::Node;
using e2e::Person;
using e2e::U;

class Stranger : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(screen.Ready()) << screen.Error().toStdString();
        ASSERT_TRUE(op.Ready()) << op.Output().toStdString();
        alice = std::make_unique<Person>("alice", "alice-password", screen, op);
    }

    e2e::Screen screen;
    e2e::Operator op;
    std::unique_ptr<Person> alice;
};

TEST_F(Stranger, AStrangersMessageShowsAtOnceUnderTheNameOfHerProfile)
{
    ASSERT_TRUE(alice->Start()) << alice->Error().toStdString();
    alice->Arrange(0);
    ASSERT_TRUE(alice->LogIn()) << alice->Error().toStdString();
    HostilePeer carol(op.Output());
    ASSERT_TRUE(carol.LogIn("carol", "carol-password")) << carol.Error().toStdString();
    carol.Send(
        "<message type=\"chat\" to=\"alice@mirel.test\" id=\"s-1\"><body>hello from a "
        "stranger</body></message>");

    // Her recent row names her within seconds (the profile's answer), not after a wait.
    e2e::input::Click(alice->WaitNode(e2e::Tip(U("最近联系好友"))).Centre());
    Node recent;
    ASSERT_TRUE(mireltest::WaitFor(
        [&] {
            recent = alice->WaitNode(
                [](const Node& n) {
                    return n.role == "list item" && n.name.contains("hello from a stranger");
                },
                1000);
            return recent.name.startsWith("Carol");
        },
        15000 * e2e::Slowdown()))
        << recent.name.toStdString() << "\n"
        << e2e::Describe(alice->Tree()).toStdString();
    EXPECT_EQ(e2e::StoredMessages(*alice, "hello from a stranger"), 1);

    // Her row opens a window under her name with the message.
    e2e::input::DoubleClick(recent.Centre());
    const Node chat = e2e::ChatWindow(*alice, "Carol");
    ASSERT_FALSE(chat.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    EXPECT_TRUE(e2e::Shows(*alice, chat, "hello from a stranger"));

    // A stranger's window tells how she found alice, once the service has answered for alice's
    // common settings.
    const Node found = e2e::InWindow(
        *alice, chat,
        [](const Node& n) { return n.role == "label" && n.name.contains(U("TA通过查找附近的人找到了您")); },
        15000 * e2e::Slowdown());
    EXPECT_FALSE(found.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
}

TEST_F(Stranger, AStrangersRequestsToHerFullAddressHearTheSameWhetherSheIsOnlineOrAway)
{
    HostilePeer carol(op.Output());
    ASSERT_TRUE(carol.LogIn("carol", "carol-password")) << carol.Error().toStdString();
    const char* kinds[] = {"jabber:iq:version", "jabber:iq:last", "http://jabber.org/protocol/disco#info"};
    // The answers, with the id taken out, to each kind sent under the id's prefix.
    const auto ask = [&](const QByteArray& prefix) {
        QList<QByteArray> answers;
        int n = 0;
        for (const char* kind : kinds) {
            const QByteArray id = prefix + QByteArray::number(++n);
            carol.Send("<iq type=\"get\" id=\"" + id + "\" to=\"alice@mirel.test/pc\"><query xmlns=\"" +
                       kind + "\"/></iq>");
            answers << carol.WaitStanza("id=\"" + id + "\"", 10000 * e2e::Slowdown()).replace(id, "ID");
        }
        return answers;
    };
    const QList<QByteArray> away = ask("away-");
    for (const QByteArray& answer : away)
        EXPECT_TRUE(answer.contains("service-unavailable")) << answer.constData();

    ASSERT_TRUE(alice->Start()) << alice->Error().toStdString();
    alice->Arrange(0);
    ASSERT_TRUE(alice->LogIn()) << alice->Error().toStdString();
    ASSERT_FALSE(alice->WaitNode([](const Node& n) { return n.role == "label" && n.name == U("[在线]"); })
                     .role.isEmpty())
        << e2e::Describe(alice->Tree()).toStdString();
    EXPECT_EQ(ask("here-").join('\n').toStdString(), away.join('\n').toStdString());
}

}  // namespace
