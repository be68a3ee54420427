// Three accounts of the local operator, each in a client process of its own with the program's
// real main window logged in by typing into its login page (mirel_chat_bar_client), under a
// private X server: alice makes a chat bar with bob and carol from the group tab's create menu; it
// gets its automatic name, cut on a character boundary at 20 bytes, and shows in all three chat-bar
// lists; a message while bob's window is closed marks and blinks his row (-1, 0, 1, 0) and is the
// first one his window shows; alice renames the chat bar, carol leaves it and alice dissolves it;
// a group made from the same menu joins her groups.
// Carol looks up alice's closed group by its id and asks to join; alice's answer window, opened
// from the notice, rejects her and carol is told. An error code the group server is made to answer
// shows its text. The chat-bar page and a chat bar's window are saved as pictures (into the folder
// MIREL_CHAT_SHOTS names, else the test's temporary folder).
#include "tests/common/ClientProcess.h"
#include "tests/common/OperatorProcess.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTextCodec>

#include <memory>

namespace {

// Carol's display name is Chinese, so that the automatic name is cut inside her name.
const char kAccounts[] = R"({
  "domain": "mirel.test",
  "accounts": [
    {"jid": "alice@mirel.test", "password": "alice-password", "token": "alice-token",
     "displayName": "Alice", "friends": ["bob", "carol"]},
    {"jid": "bob@mirel.test", "password": "bob-password", "token": "bob-token",
     "displayName": "Bob", "friends": ["alice", "carol"]},
    {"jid": "carol@mirel.test", "password": "carol-password", "token": "carol-token",
     "displayName": "小卡萝", "friends": ["alice", "bob"]}
  ],
  "groups": [
    {"id": "hall", "name": "Hall", "type": "close", "owner": "alice", "members": ["bob"]},
    {"id": "full", "name": "Full", "type": "close", "owner": "alice", "members": ["bob"]}
  ],
  "groupErrors": [
    {"request": "apply", "group": "full", "code": 206100108}
  ]
}
)";

class Client : public mireltest::ClientProcess
{
public:
    bool Start(const QString& root, const QString& auth, const QString& ca, const QString& account)
    {
        return ClientProcess::Start(QStringLiteral("bin/mirel_chat_bar_client"),
                                    {root, auth, ca, account, account + "-password"}, account, "GROUP_DEBUG",
                                    root + QStringLiteral("/home"));
    }
    void Stop() { ClientProcess::Stop(20000); }
};

class ChatBarEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(tmp.Path() + "/operator"));
        QFile accounts(tmp.Path() + "/operator/accounts.json");
        ASSERT_TRUE(accounts.open(QIODevice::WriteOnly));
        accounts.write(kAccounts);
        accounts.close();
        op = std::make_unique<mireltest::OperatorProgram>(tmp.Path() + "/operator");
        ASSERT_TRUE(op->Start()) << op->Output().constData();
        ASSERT_TRUE(op->Printed(QStringList{"auth", "ca"})) << op->Output().constData();
        shots = qEnvironmentVariableIsSet("MIREL_CHAT_SHOTS") ? qEnvironmentVariable("MIREL_CHAT_SHOTS")
                                                              : tmp.Path() + "/shots";
        ASSERT_TRUE(QDir().mkpath(shots));
    }
    void TearDown() override
    {
        for (Client* c : {&alice, &bob, &carol})
            c->Stop();
        if (op)
            op->Stop();
    }
    void Open(Client& client, const QString& account)
    {
        ASSERT_TRUE(
            client.Start(tmp.Path() + "/" + account, op->Printed("auth"), op->Printed("ca"), account));
        ASSERT_EQ(client.Next("login ", 90000), QStringLiteral("login OK ")) << client.Seen().toStdString();
        ASSERT_EQ(client.Next("panel", 60000), QStringLiteral("panel")) << client.Seen().toStdString();
    }
    // Waits until the client's answer to `ask` satisfies `ok`; returns the last answer.
    static QString WaitAnswer(Client& client, const QString& ask,
                              const std::function<bool(const QString&)>& ok, int ms = 30000)
    {
        QString last;
        EXPECT_TRUE(mireltest::WaitFor(
            [&] {
                last = client.Ask(ask, ask.section(QLatin1Char(' '), 0, 0));
                return ok(last);
            },
            ms))
            << ask.toStdString() << " -> " << last.toStdString();
        return last;
    }
    static void Expect(Client& client, const QString& ask, const QString& answer, int ms = 30000)
    {
        WaitAnswer(
            client, ask, [&](const QString& a) { return a == answer; }, ms);
    }
    static void Do(Client& client, const QString& command, const QString& reply)
    {
        client.Send(command);
        EXPECT_EQ(client.Next(reply.section(QLatin1Char(' '), 0, 0), 30000), reply)
            << command.toStdString() << ": " << client.Seen().right(3000).toStdString();
    }
    static void ExpectBox(Client& client, const QString& text)
    {
        // The line may have been read already while waiting for another one.
        EXPECT_TRUE(mireltest::WaitFor(
            [&] {
                return client.Seen().contains("box " + text) || !client.Next("box " + text, 500).isNull();
            },
            30000))
            << text.toStdString() << "\n"
            << client.Seen().right(3000).toStdString();
    }

    mireltest::TempFolder tmp;
    std::unique_ptr<mireltest::OperatorProgram> op;
    Client alice, bob, carol;
    QString shots;
};

TEST_F(ChatBarEndToEndTest, AChatBarIsMadeNamedTalkedInRenamedLeftAndDissolved)
{
    Open(alice, "alice");
    Open(bob, "bob");
    Open(carol, "carol");
    Expect(alice, "bars", "bars ");

    // Alice picks bob and carol: the chat bar comes with its automatic name and opens its window.
    Do(alice, "create bob,carol", "created");
    const QString bars = WaitAnswer(alice, "bars", [](const QString& a) { return a.size() > 5; });
    const QString barId = bars.mid(5).section(QLatin1Char(':'), 0, 0);
    const QString name = bars.mid(5).section(QLatin1Char(':'), 1);
    // "聊吧:" and alice's name, bob's, and of carol's only what fits into 20 bytes: "小" (19 bytes);
    // the next character would split at the 20th byte.
    EXPECT_EQ(name, QString::fromUtf8("聊吧:Alice，Bob，小")) << bars.toStdString();
    EXPECT_LE(QTextCodec::codecForName("GBK")->fromUnicode(name).size(), 20);
    Expect(alice, "windows " + barId, "windows " + barId + " 1 shown=1");
    const QString row = "bars " + barId + ":" + name;
    Expect(bob, "bars", row);
    Expect(carol, "bars", row);

    // Carol speaks while bob's window is closed: his row is marked and blinks -1, 0, 1, 0; the
    // message is the first his window shows when he opens it.
    Do(carol, "open " + barId, "opened");
    Expect(carol, "windows " + barId, "windows " + barId + " 1 shown=1");
    Do(carol, "say " + barId + " hello from carol", "said");
    WaitAnswer(bob, "row " + barId, [](const QString& a) { return a.contains("blink=-1,0,1,0"); });
    Do(bob, "open " + barId, "opened");
    Expect(bob, "windows " + barId, "windows " + barId + " 1 shown=1");
    WaitAnswer(bob, "first " + barId, [](const QString& a) { return a.contains("hello from carol"); });
    Do(bob, "shotwin " + barId + " " + shots + "/chat-bar-window.png", "shot OK");
    Do(alice, "shot " + shots + "/chat-bar-page.png", "shot OK");
    EXPECT_GT(QFileInfo(shots + "/chat-bar-page.png").size(), 5000);

    // Alice renames it: every list follows.
    Do(alice, "rename " + barId + " Weekend", "chosen 1");
    Expect(alice, "bars", "bars " + barId + ":Weekend");
    Expect(bob, "bars", "bars " + barId + ":Weekend");
    Expect(carol, "bars", "bars " + barId + ":Weekend");

    // Carol leaves: her row and window go, and she is told.
    Do(carol, "leave " + barId, "chosen 1");
    Expect(carol, "bars", "bars ");
    Expect(carol, "windows " + barId, "windows " + barId + " 0 shown=0");
    ExpectBox(carol, QString::fromUtf8("您已成功退出聊吧:<span style=\" font-weight:600;\">Weekend</span>"));

    // Alice dissolves it: it leaves her list and bob's.
    Do(alice, "dissolve " + barId, "chosen 1");
    Expect(alice, "bars", "bars ");
    Expect(bob, "bars", "bars ");
    Expect(bob, "windows " + barId, "windows " + barId + " 0 shown=0");
    ExpectBox(alice, QString::fromUtf8("您已成功解散聊吧:<span style=\" font-weight:600;\">Weekend</span>"));
}

TEST_F(ChatBarEndToEndTest, AJoinRequestToALookedUpGroupIsRejectedAndAnErrorAnswerIsTold)
{
    Open(alice, "alice");
    Open(carol, "carol");

    // A group made from the same create menu joins alice's groups.
    Do(alice, "group Readers", "group made");
    WaitAnswer(alice, "groups", [](const QString& a) { return a.contains("Readers"); });

    // Carol looks alice's closed group up by its id and asks to join; alice's answer window opens
    // from the notice and rejects her; carol is told.
    Do(carol, "lookup hall", "lookup");
    WaitAnswer(carol, "apply hall may I join", [](const QString& a) { return a == "apply applied"; });
    Expect(alice, "answers", "answers 1 carol@hall");
    Do(alice, "reject carol", "rejected");
    ExpectBox(carol, QString::fromUtf8("群hall群主已拒绝了您的加群请求。"));

    // The group server answers her request to the full group with its error code: its text shows.
    Do(carol, "lookup full", "lookup");
    WaitAnswer(carol, "apply full please", [](const QString& a) { return a == "apply applied"; });
    ExpectBox(carol, QString::fromUtf8("群组成员已达到最大值，不能再申请！"));
}

}  // namespace
