// The XMPP server and iq requests between accounts: one to another's full address reaches him only
// from someone who gets his presence now (a friend he has not blocked, while he is online and
// visible), and everyone else hears what he would of an absent account; the full addresses kept
// for the answers end with their answer, their time-out and their links, within a bound per
// account, so one account's unanswered requests break nobody else's answers.
#include "operator/xmpp/PresenceModule.h"
#include "operator/xmpp/XmppServer.h"
#include "tests/common/TestSupport.h"
#include "tests/operator/xmpp/RawLink.h"

#include <gtest/gtest.h>

#include <QtCore/QSet>
#include <QtCore/QThread>

#include <memory>

using namespace mirelpeers;
using xmpptest::Raw;

namespace {

// alice is friends with bob and dave and has dave on her black list; carol knows nobody.
class RequestReach : public ::testing::Test
{
protected:
    void Start(int askedTimeoutMs = 60000)
    {
        XmppServerOptions o;
        o.starttls = "";
        o.askedTimeoutMs = askedTimeoutMs;
        o.blocks = [](const QString& receiver, const QString& sender) {
            return receiver == "alice@mirel.test" && sender == "dave@mirel.test";
        };
        ASSERT_TRUE(server.Start(o));
        auto presence = std::make_shared<PresenceModule>();
        presence->SetFriendshipSource([](const QString& a, const QString& b) {
            const QSet<QString> pair{a, b};
            return pair == QSet<QString>{"alice@mirel.test", "bob@mirel.test"} ||
                   pair == QSet<QString>{"alice@mirel.test", "dave@mirel.test"};
        });
        server.AddModule(presence);
        for (const char* name : {"alice", "bob", "carol", "dave"})
            server.AddAccount({QString(name) + "@mirel.test", QString("pw-") + name, ""});
    }
    static std::unique_ptr<Raw> LogIn(quint16 port, const QByteArray& name, const QByteArray& show = "online")
    {
        std::unique_ptr<Raw> raw(new Raw(port));
        EXPECT_TRUE(raw->LogIn(name, "pw-" + name));
        if (!show.isEmpty())
            raw->Send("<presence><show>" + show + "</show></presence>");
        return raw;
    }
    // Sends a ping and reads to its answer: what the server sent before is in by then.
    static QByteArray Settle(Raw& raw, const QByteArray& id)
    {
        raw.Send("<iq type='get' id='" + id + "'><ping xmlns='urn:xmpp:ping'/></iq>");
        return raw.ReadUntil("id=\"" + id + "\"");
    }
    // The stanza of `got` that carries the id (its start tag to the next stanza), empty when none.
    static QByteArray StanzaWithId(const QByteArray& got, const QByteArray& id)
    {
        const int at = got.indexOf("id=\"" + id + "\"");
        if (at < 0)
            return QByteArray();
        const int start = got.lastIndexOf('<', at);
        const int tagEnd = got.indexOf('>', at);
        if (tagEnd < 0)
            return QByteArray();
        const int end = got.at(tagEnd - 1) == '/' ? tagEnd + 1 : got.indexOf("</iq>", at) + 5;
        return got.mid(start, end - start);
    }
    static QByteArray Version(const QByteArray& id, const QByteArray& to)
    {
        return "<iq type='get' id='" + id + "' to='" + to + "'><query xmlns='jabber:iq:version'/></iq>";
    }
    XmppServer server;
};

TEST_F(RequestReach, AFullAddressRequestGoesOnlyWhereThePresenceGoesAndTheRestHearOfAnAbsentAccount)
{
    Start();
    auto carol = LogIn(server.Port(), "carol");
    // alice away: the answer an absent account gets.
    carol->Send(Version("q1", "alice@mirel.test/pc"));
    const QByteArray away = StanzaWithId(Settle(*carol, "c0"), "q1");
    ASSERT_TRUE(away.contains("service-unavailable")) << away.constData();

    auto alice = LogIn(server.Port(), "alice");
    Settle(*alice, "a0");
    auto bob = LogIn(server.Port(), "bob");
    auto dave = LogIn(server.Port(), "dave");
    struct Case
    {
        Raw* sender;
        QByteArray id;
        QByteArray to;
        bool reaches;
    };
    const Case cases[] = {
        {bob.get(), "b1", "alice@mirel.test/pc", true},     // a friend she sees
        {carol.get(), "q2", "alice@mirel.test/pc", false},  // nobody of hers
        {dave.get(), "d1", "alice@mirel.test/pc", false},   // a friend on her black list
        {dave.get(), "d2", "alice@mirel.test", false},      // ... to her bare address as well
        {bob.get(), "b2", "bob@mirel.test/pc", true},       // his own address
    };
    int settle = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.constData());
        c.sender->Send(Version(c.id, c.to));
        const QByteArray reply = StanzaWithId(Settle(*c.sender, "s" + QByteArray::number(++settle)), c.id);
        if (c.reaches)
            continue;
        EXPECT_TRUE(reply.contains("service-unavailable")) << reply.constData();
    }
    // Online or not, carol hears the same.
    EXPECT_EQ(StanzaWithId(carol->In(), "q2").replace("q2", "q1"), away);
    const QByteArray aliceGot = Settle(*alice, "a1");
    EXPECT_TRUE(aliceGot.contains("id=\"b1\"")) << aliceGot.constData();
    for (const char* id : {"q1", "q2", "d1", "d2"})
        EXPECT_FALSE(aliceGot.contains(QByteArray("id=\"") + id + "\"")) << id << aliceGot.constData();
    EXPECT_TRUE(bob->ReadUntil("id=\"b2\" to=\"bob@mirel.test/pc\"").contains("to=\"bob@mirel.test/pc\""));

    // Invisible, she is away for her friends too; visible again, bob reaches her.
    alice->Send("<presence><show>invisible</show></presence>");
    Settle(*alice, "a2");
    bob->Send(Version("b3", "alice@mirel.test/pc"));
    EXPECT_TRUE(StanzaWithId(Settle(*bob, "s9"), "b3").contains("service-unavailable"));
    alice->Send("<presence><show>online</show></presence>");
    Settle(*alice, "a3");
    bob->Send(Version("b4", "alice@mirel.test/pc"));
    EXPECT_TRUE(alice->ReadUntil("id=\"b4\"").contains("id=\"b4\""));
    EXPECT_FALSE(Settle(*alice, "a4").contains("id=\"b3\""));
}

// A call or a file offer is what anyone may ask of an online account that has not blocked him: a
// stranger's reaches her, a blocked friend's does not; other requests of the stranger's still hear
// of an absent account.
TEST_F(RequestReach, AStrangersCallAndFileOfferReachHerWhileSheIsOnlineAndABlockedOnesNever)
{
    Start();
    auto alice = LogIn(server.Port(), "alice");
    Settle(*alice, "a0");
    auto carol = LogIn(server.Port(), "carol");
    auto dave = LogIn(server.Port(), "dave");
    const auto request = [](const QByteArray& id, const QByteArray& child) {
        return "<iq type='set' id='" + id + "' to='alice@mirel.test/pc'>" + child + "</iq>";
    };
    const QByteArray call = "<voip xmlns='rcs:imp:voip' type='invite'/>";
    const QByteArray offer =
        "<si xmlns='http://jabber.org/protocol/si' id='s1' "
        "profile='http://jabber.org/protocol/si/profile/file-transfer'/>";
    const QByteArray stream = "<query xmlns='http://jabber.org/protocol/bytestreams' sid='s1'/>";
    carol->Send(request("c-call", call));
    carol->Send(request("c-offer", offer));
    carol->Send(request("c-stream", stream));
    carol->Send(Version("c-version", "alice@mirel.test/pc"));
    dave->Send(request("d-call", call));
    const QByteArray carolGot = Settle(*carol, "c0");
    EXPECT_TRUE(StanzaWithId(carolGot, "c-version").contains("service-unavailable")) << carolGot.constData();
    EXPECT_TRUE(StanzaWithId(Settle(*dave, "d0"), "d-call").contains("service-unavailable"));
    const QByteArray aliceGot = Settle(*alice, "a1");
    for (const char* id : {"c-call", "c-offer", "c-stream"})
        EXPECT_TRUE(aliceGot.contains(QByteArray("id=\"") + id + "\"")) << id << aliceGot.constData();
    for (const char* id : {"c-version", "d-call"})
        EXPECT_FALSE(aliceGot.contains(QByteArray("id=\"") + id + "\"")) << id << aliceGot.constData();
}

TEST_F(RequestReach, OneAccountsUnansweredRequestsLeaveEveryoneElsesAnswersTheirAddress)
{
    Start();
    auto alice = LogIn(server.Port(), "alice");
    Settle(*alice, "a0");
    auto bob = LogIn(server.Port(), "bob");
    auto carol = LogIn(server.Port(), "carol");
    // carol asks her own full address ten thousand times and never answers.
    QByteArray flood;
    for (int i = 0; i < 10050; ++i)
        flood += Version("u" + QByteArray::number(i), "carol@mirel.test/pc");
    carol->Send(flood);
    Settle(*carol, "c0");

    // bob's request to alice's full address: her answer comes from where he sent it.
    bob->Send(Version("b1", "alice@mirel.test/pc"));
    ASSERT_TRUE(alice->ReadUntil("id=\"b1\"").contains("id=\"b1\""));
    alice->Send("<iq type='result' id='b1' to='bob@mirel.test'><query xmlns='jabber:iq:version'/></iq>");
    const QByteArray answer = StanzaWithId(bob->ReadUntil("type=\"result\" id=\"b1\""), "b1");
    EXPECT_TRUE(answer.contains("from=\"alice@mirel.test/pc\"")) << answer.constData();

    // Past his own bound, bob's oldest waiting request loses its address, his newest keeps it.
    QByteArray many;
    for (int i = 0; i < 300; ++i)
        many += Version("m" + QByteArray::number(i), "alice@mirel.test/pc");
    bob->Send(many);
    ASSERT_TRUE(alice->ReadUntil("id=\"m299\"").contains("id=\"m299\""));
    alice->Send(
        "<iq type='result' id='m0' to='bob@mirel.test'/><iq type='result' id='m299' to='bob@mirel.test'/>");
    const QByteArray got = bob->ReadUntil("type=\"result\" id=\"m299\"");
    EXPECT_TRUE(StanzaWithId(got, "m0").contains("from=\"alice@mirel.test\"")) << got.right(600).constData();
    EXPECT_TRUE(StanzaWithId(got, "m299").contains("from=\"alice@mirel.test/pc\""))
        << got.right(600).constData();
}

TEST_F(RequestReach, AKeptAddressEndsWithItsTimeAndWithTheRequestersLink)
{
    Start(1000);
    auto alice = LogIn(server.Port(), "alice");
    Settle(*alice, "a0");
    auto bob = LogIn(server.Port(), "bob");
    // Answered in time: the full address; too late: the bare one.
    bob->Send(Version("t1", "alice@mirel.test/pc") + Version("t2", "alice@mirel.test/pc"));
    ASSERT_TRUE(alice->ReadUntil("id=\"t2\"").contains("id=\"t2\""));
    alice->Send("<iq type='result' id='t1' to='bob@mirel.test'/>");
    EXPECT_TRUE(StanzaWithId(bob->ReadUntil("id=\"t1\""), "t1").contains("from=\"alice@mirel.test/pc\""));
    QThread::msleep(1500);
    alice->Send("<iq type='result' id='t2' to='bob@mirel.test'/>");
    EXPECT_TRUE(StanzaWithId(bob->ReadUntil("id=\"t2\""), "t2").contains("from=\"alice@mirel.test\""));

    // bob's link ends while his request waits: the answer to his next session names no address.
    bob->Send(Version("l1", "alice@mirel.test/pc"));
    ASSERT_TRUE(alice->ReadUntil("id=\"l1\"").contains("id=\"l1\""));
    bob.reset();
    ASSERT_TRUE(
        mireltest::WaitFor([&] { return !server.OnlineAccounts().contains("bob@mirel.test"); }, 5000));
    bob = LogIn(server.Port(), "bob");
    Settle(*bob, "b0");
    alice->Send("<iq type='result' id='l1' to='bob@mirel.test'/>");
    EXPECT_TRUE(StanzaWithId(bob->ReadUntil("id=\"l1\""), "l1").contains("from=\"alice@mirel.test\""));
}

}  // namespace
