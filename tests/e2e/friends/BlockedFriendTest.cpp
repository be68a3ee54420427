// alice and carol, friends, each with a Mirel of their own against one local operator. alice puts
// carol on her black list; carol still removes Alice from her friends: the question reads as a
// sentence, and Alice leaves carol's list without a failure. Read as a screen reader reads the
// windows.
#include "tests/e2e/ChatSteps.h"
#include "tests/e2e/StoredMessages.h"

#include <gtest/gtest.h>

#include <memory>

namespace blockedfriend {

using e2e::Node;
using e2e::Person;

const char kAccounts[] = R"({
  "domain": "mirel.test",
  "accounts": [
    {"jid": "alice@mirel.test", "password": "alice-password", "token": "alice-token",
     "displayName": "Alice", "friends": ["carol"]},
    {"jid": "carol@mirel.test", "password": "carol-password", "token": "carol-token",
     "displayName": "Carol Chen", "friends": ["alice"]}
  ]
}
)";

class BlockedFriend : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(screen.Ready()) << screen.Error().toStdString();
        ASSERT_TRUE(op.Ready()) << op.Output().toStdString();
        alice = std::make_unique<Person>("alice", "alice-password", screen, op);
        carol = std::make_unique<Person>("carol", "carol-password", screen, op);
    }
    static void LogIn(Person& who, int column)
    {
        ASSERT_TRUE(who.Start()) << who.Error().toStdString();
        who.Arrange(column);
        ASSERT_TRUE(who.LogIn()) << who.Error().toStdString();
    }
    static std::string Tree(const Person& who) { return e2e::Describe(who.Tree()).toStdString(); }
    // The question whose label holds `part`, answered "确定"; its text.
    static QString Confirm(const Person& who, const QString& part)
    {
        const Node question =
            who.WaitNode([&](const Node& n) { return n.role == "label" && n.name.contains(part); });
        EXPECT_FALSE(question.role.isEmpty()) << Tree(who);
        const Node ok = who.WaitNode([&](const Node& n) {
            return n.role == "push button" && n.name == e2e::U("确定") &&
                   n.windowIndex == question.windowIndex;
        });
        EXPECT_FALSE(ok.role.isEmpty()) << Tree(who);
        if (!ok.role.isEmpty()) {
            who.Raise(ok);
            e2e::input::Click(ok.Centre());
        }
        return question.name;
    }
    static bool Lists(const Person& who, const QString& name)
    {
        for (const Node& row : e2e::FriendRows(who))
            if (row.name == name)
                return true;
        return false;
    }

    e2e::Screen screen;
    e2e::Operator op{kAccounts};
    std::unique_ptr<Person> alice;
    std::unique_ptr<Person> carol;
};

TEST_F(BlockedFriend, OneOnTheBlackListStillRemovesTheOneWhoKeepsIt)
{
    LogIn(*alice, 0);
    LogIn(*carol, 1);
    ASSERT_EQ(carol->WaitRowPresence("Alice", "online", 20000), "online") << Tree(*carol);

    // alice: carol's menu, "移至黑名单" (second from the end).
    const Node carolRow = alice->WaitNode(e2e::Role("table cell", e2e::U("Carol Chen")));
    ASSERT_FALSE(carolRow.role.isEmpty()) << Tree(*alice);
    e2e::ChooseFromMenu(*alice, carolRow, -2);
    Confirm(*alice, e2e::U("移至黑名单"));
    ASSERT_TRUE(mireltest::WaitFor([&] { return e2e::OperatorDocumentsHold(op, "ose/user/%", "carol"); },
                                   10000 * e2e::Slowdown()));

    // carol: Alice's menu, "删除好友" (the last entry).
    const Node aliceRow = carol->WaitNode(e2e::Role("table cell", "Alice"));
    ASSERT_FALSE(aliceRow.role.isEmpty()) << Tree(*carol);
    e2e::ChooseFromMenu(*carol, aliceRow, -1);
    carol->WaitNode(
        [](const Node& n) { return n.role == "label" && n.name.contains(e2e::U("是否确认删除好友")); });
    screen.Shot("friend-removal-question");
    const QString question = Confirm(*carol, e2e::U("是否确认删除好友"));
    EXPECT_TRUE(question.endsWith(e2e::U("？您也会从对方的好友列表中删除。"))) << question.toStdString();
    EXPECT_TRUE(mireltest::WaitFor([&] { return !Lists(*carol, "Alice"); }, 15000 * e2e::Slowdown()))
        << Tree(*carol);
    screen.Shot("blocked-friend-removed");
    EXPECT_FALSE(carol->Showing([](const Node& n) { return n.name.contains(e2e::U("删除好友失败")); }))
        << Tree(*carol);
}

}  // namespace blockedfriend
