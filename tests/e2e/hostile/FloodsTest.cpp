// alice in a real Mirel program with the chat window of her friend bob open, and bob a hand-made
// client that writes floods in one write: a thousand group invitations (to twenty groups of his,
// fifty times each), ten thousand receipts and read reports for ids she never sent, twenty thousand
// typing states, two thousand chat messages among ten thousand such receipts. Her windows answer the screen
// reader within a second of a quiet read all the while; the invitations show one box at a time, one per group
// and at most ten of his; the states show nothing; his messages are all stored and shown; a receipt of hers
// and his next message still arrive.
#include "tests/e2e/ChatSteps.h"
#include "tests/e2e/StoredMessages.h"
#include "tests/e2e/groups/GroupSteps.h"
#include "tests/e2e/hostile/AliceCase.h"
#include "tests/e2e/hostile/HostilePeer.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QSet>

#include <algorithm>
#include <iostream>
#include <memory>

namespace hostilefloods {

using e2e::HostilePeer;
using e2e::Node;
using e2e::U;

constexpr int kBobsGroups = 20;
// The most invitations and requests of one member that wait for her (the one asking counts).
constexpr int kHisMostInvitations = 10;

// alice and bob, friends, and twenty groups of bob's that alice is not in.
QByteArray Accounts()
{
    QByteArray groups;
    for (int i = 1; i <= kBobsGroups; ++i)
        groups += QByteArray(i > 1 ? "," : "") + "\n    {\"id\": \"b" + QByteArray::number(i) +
                  "\", \"name\": \"Bob Club " + QByteArray::number(i) +
                  "\", \"owner\": \"bob\", \"type\": \"open\", \"members\": []}";
    return R"({
  "domain": "mirel.test",
  "accounts": [
    {"jid": "alice@mirel.test", "password": "alice-password", "token": "alice-token",
     "displayName": "Alice", "mobile": "+8613800000001", "friends": ["bob"]},
    {"jid": "bob@mirel.test", "password": "bob-password", "token": "bob-token",
     "displayName": "Bob", "mobile": "+8613800000002", "friends": ["alice"]}
  ],
  "groups": [)" +
           groups + "\n  ]\n}\n";
}

// Without a stanza id of their own: the operator keeps no count of them for her (with ids, the
// thousand that wait for her acknowledgement would stop the rest at the operator).
QByteArray Receipt(const char* kind, int n)
{
    return "<message to=\"alice@mirel.test\"><" + QByteArray(kind) +
           " xmlns=\"urn:xmpp:receipts\" id=\"never-sent-" + QByteArray::number(n) + "\"/></message>";
}

QByteArray Text(const QByteArray& id, const QByteArray& body)
{
    return "<message type=\"chat\" to=\"alice@mirel.test\" id=\"" + id + "\"><body>" + body +
           "</body></message>";
}

class HostileFloods : public e2e::AliceCase
{
protected:
    HostileFloods() : AliceCase(Accounts()) {}

    // alice logged in with bob's chat open (he said hi), bob's client logged in, the quiet read
    // time measured.
    void StartWithHisChatOpen()
    {
        ASSERT_TRUE(alice->Start()) << alice->Error().toStdString();
        alice->Arrange(0);
        ASSERT_TRUE(alice->LogIn()) << alice->Error().toStdString();
        peer = std::make_unique<HostilePeer>(op.Output());
        ASSERT_TRUE(peer->LogIn("bob", "bob-password")) << peer->Error().toStdString();
        peer->Send("<presence><show>online</show></presence>");
        peer->Send(Text("m-hi", "hi alice"));
        chat = e2e::OpenChat(*alice, "Bob");
        ASSERT_FALSE(chat.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
        ASSERT_TRUE(e2e::Shows(*alice, chat, "hi alice"));
        quiet = QuietRead();
    }

    // Reads her windows for `ms` and then until `until` holds (60 s at most); fails for a read
    // slower than a window that answers within a second takes (a second on top of the quiet read,
    // which on busy cores varies as much again). The slowest read.
    qint64 SlowestWhile(
        const char* what, int ms, const std::function<bool()>& until = [] { return true; })
    {
        QElapsedTimer total;
        total.start();
        QElapsedTimer read;
        qint64 slowest = 0;
        while (total.elapsed() < ms * e2e::Slowdown() ||
               (!until() && total.elapsed() < 60000 * e2e::Slowdown())) {
            read.start();
            alice->Tree();
            slowest = std::max(slowest, read.elapsed());
        }
        EXPECT_LT(slowest, 2 * quiet + 1000 * e2e::Slowdown()) << what << ", quiet " << quiet;
        std::cout << "[figure] " << what << ": slowest read " << slowest << " ms, quiet " << quiet << " ms"
                  << std::endl;
        RecordProperty("slowest_ms", static_cast<int>(slowest));
        return slowest;
    }

    std::unique_ptr<HostilePeer> peer;  // bob's client
    Node chat;                          // her chat window with him
    qint64 quiet = 0;
};

// The boxes titled "提示" that ask her to join one of his groups, one per window.
int InvitationBoxes(const e2e::Person& alice)
{
    QSet<QString> windows;
    for (const Node& n : alice.Tree())
        if (n.window == U("提示") && n.role == "label" && n.name.contains(U("邀请您加入群")))
            windows.insert(n.windowId);
    return windows.size();
}

}  // namespace hostilefloods

using namespace hostilefloods;

// A thousand invitations to his twenty groups in one write, with no tray on her desktop: her
// windows answer meanwhile, one box asks at a time, and she is asked once per group, ten of his
// in all; her memory stays within bounds.
TEST_F(HostileFloods, AThousandInvitationsInOneWriteAskOneBoxAtATime)
{
    ASSERT_NO_FATAL_FAILURE(StartWithHisChatOpen());
    const qint64 before = HostilePeer::ProcessKb(alice->Pid(), "VmRSS");
    QByteArray flood;
    for (int i = 0; i < 1000; ++i)
        flood += "<message to=\"b" + QByteArray::number(i % kBobsGroups + 1) +
                 "@group.mirel.test\" id=\"inv-" + QByteArray::number(i) +
                 "\"><x xmlns=\"http://jabber.org/protocol/group#user\"><invite><item "
                 "to=\"alice@mirel.test\"/><reason>join us</reason></invite></x></message>";
    peer->Send(flood);
    int most = 0;
    SlowestWhile("1,000 invitations", 8000, [&] {
        most = std::max(most, InvitationBoxes(*alice));
        return most > 0;
    });
    EXPECT_EQ(most, 1);
    screen.Shot("flood-invitation-box");
    const qint64 after = HostilePeer::ProcessKb(alice->Pid(), "VmRSS");
    std::cout << "[figure] 1,000 invitations: memory " << before << " -> " << after << " kB" << std::endl;
    // Under a sanitizer what the flood freed stays in its quarantine (up to 256 MB), and every
    // block carries its red zones.
    EXPECT_LT(after - before, (mireltest::kSlowdown > 1 ? 400 : 50) * 1024);
    // She refuses them one by one: each next one asks once the last is answered, never two at once.
    QSet<QString> groups;
    for (int answered = 0; answered <= kHisMostInvitations; ++answered) {
        const Node asked =
            e2e::GroupSteps::InTitled(*alice, U("提示"), e2e::GroupSteps::LabelHas(U("邀请您加入群")), 8000);
        if (asked.role.isEmpty())
            break;
        EXPECT_EQ(InvitationBoxes(*alice), 1);
        groups.insert(asked.name);
        ASSERT_TRUE(e2e::GroupSteps::Press(*alice, U("提示"), U("拒绝")));
        mireltest::WaitFor([&] { return InvitationBoxes(*alice) == 0 || groups.size() > 100; }, 3000);
    }
    EXPECT_EQ(groups.size(), kHisMostInvitations);
    EXPECT_TRUE(alice->Terminate(30000)) << alice->Error().toStdString();
}

// 5,000 receipts and 5,000 read reports for ids she never sent, in one write: her windows answer;
// the read report of a message she did send still shows it read.
TEST_F(HostileFloods, TenThousandReceiptsForIdsNeverSentLeaveHerWindowAnswering)
{
    ASSERT_NO_FATAL_FAILURE(StartWithHisChatOpen());
    e2e::SendText(*alice, chat, "hello bob");
    const QByteArray hello = peer->WaitStanza("hello bob", 15000 * e2e::Slowdown());
    ASSERT_FALSE(hello.isEmpty());
    const QByteArray helloId = HostilePeer::Attribute(hello, "id").toUtf8();
    QByteArray flood;
    for (int i = 0; i < 5000; ++i)
        flood += Receipt("received", i) + Receipt("read", i);
    flood += "<message to=\"alice@mirel.test\"><read xmlns=\"urn:xmpp:receipts\" id=\"" + helloId +
             "\"/></message>";
    peer->Send(flood);
    peer->Send(Text("m-after", "after the receipts"));
    SlowestWhile("10,000 receipts for unsent ids", 8000);
    const auto copy = e2e::WaitCopy(*alice, chat, [](const QString& text, const QString&) {
        return text.contains("after the receipts") && text.contains(U("已阅读"));
    });
    EXPECT_TRUE(copy.first.contains("after the receipts")) << copy.first.toStdString();
    EXPECT_TRUE(copy.first.contains(U("已阅读"))) << copy.first.toStdString();
}

// 20,000 typing states in one write: her windows answer, nothing of them shows, and his next
// message does.
TEST_F(HostileFloods, TwentyThousandChatStatesInOneWriteShowNothingAndLeaveHerWindowAnswering)
{
    ASSERT_NO_FATAL_FAILURE(StartWithHisChatOpen());
    QByteArray flood;
    for (int i = 0; i < 20000; ++i)
        flood += "<message type=\"chat\" to=\"alice@mirel.test\"><" +
                 QByteArray(i % 2 ? "composing" : "paused") +
                 " xmlns=\"http://jabber.org/protocol/chatstates\"/></message>";
    peer->Send(flood);
    peer->Send(Text("m-after", "after the states"));
    SlowestWhile("20,000 chat states", 8000);
    const auto copy = e2e::WaitCopy(
        *alice, chat, [](const QString& text, const QString&) { return text.contains("after the states"); });
    ASSERT_TRUE(copy.first.contains("after the states")) << copy.first.toStdString();
    // The view holds his two messages and nothing between them: "hi alice", then "after the states".
    const QString between = copy.first.section("hi alice", 1).section("after the states", 0, 0);
    EXPECT_LT(between.trimmed().size(), 40) << between.toStdString();
}

// 2,000 chat messages with bodies among 10,000 receipts and read reports for ids she never sent, in
// one write, while his chat is open: her windows answer, all 2,000 are stored and the last of them
// shows, his next message shows, and the read report of a message she sends after them shows it
// read. (Without ids, the operator does not hold the messages back for her acknowledgements: a
// thousand unacknowledged ones are its cap for her.)
TEST_F(HostileFloods, TwoThousandMessagesAndTenThousandReceiptsInOneWriteLeaveHerWindowAnswering)
{
    ASSERT_NO_FATAL_FAILURE(StartWithHisChatOpen());
    constexpr int kMessages = 2000;
    QByteArray flood;
    for (int i = 0; i < kMessages; ++i) {
        flood += "<message type=\"chat\" to=\"alice@mirel.test\"><body>flood-" + QByteArray::number(i) +
                 "-end</body></message>";
        for (int r = 0; r < 5; ++r)
            flood += Receipt(r % 2 ? "read" : "received", i * 5 + r);
    }
    peer->Send(flood);
    peer->Send(Text("m-after", "after the flood"));
    SlowestWhile("2,000 messages and 10,000 receipts", 8000,
                 [&] { return e2e::StoredMessages(*alice, "after the flood") > 0; });
    const auto copy = e2e::WaitCopy(
        *alice, chat, [](const QString& text, const QString&) { return text.contains("after the flood"); });
    ASSERT_TRUE(copy.first.contains("after the flood")) << copy.first.right(2000).toStdString();
    // The last ones shown in their order, his next message after them.
    EXPECT_LT(copy.first.indexOf("flood-1998-end"), copy.first.indexOf("flood-1999-end"));
    EXPECT_LT(copy.first.indexOf("flood-1999-end"), copy.first.indexOf("after the flood"));
    EXPECT_GE(copy.first.indexOf("flood-1998-end"), 0) << copy.first.right(2000).toStdString();
    // Every one of them stored, once.
    EXPECT_EQ(e2e::StoredMessages(*alice, "-end"), kMessages);
    for (const char* one : {"flood-0-end", "flood-999-end", "flood-1999-end"})
        EXPECT_EQ(e2e::StoredMessages(*alice, one), 1) << one;
    // What she sends now is still reported read.
    e2e::SendText(*alice, chat, "hello bob");
    const QByteArray hello = peer->WaitStanza("hello bob", 15000 * e2e::Slowdown());
    ASSERT_FALSE(hello.isEmpty());
    peer->Send("<message to=\"alice@mirel.test\"><read xmlns=\"urn:xmpp:receipts\" id=\"" +
               HostilePeer::Attribute(hello, "id").toUtf8() + "\"/></message>");
    EXPECT_TRUE(e2e::Shows(*alice, chat, U("已阅读")));
}
