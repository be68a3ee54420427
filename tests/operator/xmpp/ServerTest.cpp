// The operator's XMPP server spoken to with raw text: header answer, PLAIN login against the
// account table (only encrypted when the server can encrypt), a second login of one account taking
// over, pings and requests to the server, stanzas to unknown accounts, the hook taking an element,
// and changes that arrive together committed together before they are answered.
#include "operator/common/LocalCertificate.h"
#include "operator/common/OperatorStore.h"
#include "operator/xmpp/GroupProtocol.h"
#include "operator/xmpp/MailNoticeModule.h"
#include "operator/xmpp/MultiSendModule.h"
#include "operator/xmpp/VoipModule.h"
#include "operator/xmpp/XmlNode.h"
#include "operator/xmpp/XmppServer.h"
#include "tests/common/TestSupport.h"
#include "tests/operator/xmpp/RawLink.h"

#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QTcpSocket>

#include <mutex>

using namespace mirelpeers;
using xmpptest::kHeader;
using xmpptest::Raw;

namespace {

class Server : public ::testing::Test
{
protected:
    void SetUp() override
    {
        XmppServerOptions o;
        o.starttls = "";
        ASSERT_TRUE(server.Start(o));
        server.AddAccount({"alice@mirel.test", "pw-a", "tok-a"});
        server.AddAccount({"bob@mirel.test", "pw-b", ""});
    }
    // Both accounts log in over plain streams.
    static void LogInBoth(Raw& alice, Raw& bob)
    {
        for (Raw* raw : {&alice, &bob}) {
            raw->Send(kHeader);
            raw->ReadUntil("version=\"1.0\">");
        }
        alice.Send(alice.Plain("alice", "pw-a"));
        alice.ReadUntil("<success");
        bob.Send(bob.Plain("bob", "pw-b"));
        bob.ReadUntil("<success");
    }
    XmppServer server;
};

TEST_F(Server, PlainLoginAndTakeOver)
{
    Raw first(server.Port());
    first.Send(kHeader);
    const QByteArray header = first.ReadUntil("version=\"1.0\">");
    EXPECT_TRUE(header.contains("xmlns=\"jabber:client:simplified\""));
    EXPECT_FALSE(header.contains("starttls=")) << "no certificate: no offer";
    first.Send(first.Plain("alice", "wrong"));
    EXPECT_TRUE(first.ReadUntil("</failure>").contains("code=\"401\"><not-authorized/>"));
    first.Send(first.Plain("alice@mirel.test", "pw-a"));
    const QByteArray success = first.ReadUntil("sessionid=");
    // The clients' ping interval: with the 5 unanswered pings in a row the client's settings
    // allow, each waited 15 s, a server that stops answering is shown offline within
    // 5 * (heartbeat + 15) s of the last answer, well inside two minutes.
    const int at = success.indexOf("heartbeat=\"") + 11;
    const int heartbeat = success.mid(at, success.indexOf('"', at) - at).toInt();
    EXPECT_GT(heartbeat, 0) << success.constData();
    EXPECT_LE(5 * (heartbeat + 15), 110) << success.constData();
    // The login time in the form the client sets its clock from: UTC, "yyyy-MM-ddTHH:mm:ssZ".
    const int stamp = success.indexOf("timestamp=\"") + 11;
    QDateTime loginTime =
        QDateTime::fromString(QString::fromUtf8(success.mid(stamp, 20)), "yyyy-MM-dd'T'HH:mm:ss'Z'");
    loginTime.setTimeSpec(Qt::UTC);
    EXPECT_TRUE(loginTime.isValid()) << success.toStdString();
    EXPECT_LE(qAbs(loginTime.secsTo(QDateTime::currentDateTimeUtc())), 60);
    ASSERT_TRUE(
        server.Expect([](const XmppReceived& r) { return r.name == "auth" && r.account.isEmpty(); }, 10000));

    Raw second(server.Port());
    second.Send(kHeader);
    second.ReadUntil("version=\"1.0\">");
    second.Send(second.Plain("alice", "pw-a"));
    second.ReadUntil("<success");
    EXPECT_TRUE(first.ReadUntil("</stream:stream>").contains("<conflict"));
    EXPECT_EQ(server.OnlineAccounts(), QStringList{"alice@mirel.test"});

    // The server answers pings and refuses what it does not know; unknown addressees are reported.
    second.Send("<iq type='get' id='p1'><ping xmlns='urn:xmpp:ping'/></iq>");
    EXPECT_TRUE(second.ReadUntil("id=\"p1\"").contains("<iq type=\"result\" id=\"p1\""));
    second.Send("<iq type='set' id='s1' to='mirel.test'><q xmlns='urn:x'/></iq>");
    EXPECT_TRUE(second.ReadUntil("feature-not-implemented").contains("id=\"s1\""));
    second.Send("<message id='n1' to='nobody@mirel.test'><body>x</body></message>");
    EXPECT_TRUE(second.ReadUntil("item-not-found").contains("id=\"n1\""));
    // An iq to an account that is not logged in cannot wait: it is refused.
    second.Send("<iq type='get' id='o1' to='bob@mirel.test'><q xmlns='urn:x'/></iq>");
    EXPECT_TRUE(second.ReadUntil("service-unavailable").contains("id=\"o1\""));
}

// A PLAIN login acts for the account it authenticates only: an authorization identity naming
// another account is refused, one naming the same account (in any form) or none logs in.
TEST_F(Server, APlainLoginWithAnotherAccountsAuthorizationIdentityIsRefused)
{
    struct Case
    {
        QByteArray authzid;
        bool logsIn;
    };
    for (const Case& c : {Case{"", true}, Case{"bob", true}, Case{"Bob@mirel.test", true},
                          Case{"alice", false}, Case{"alice@mirel.test", false}}) {
        SCOPED_TRACE(c.authzid.constData());
        Raw link(server.Port());
        link.Send(kHeader);
        link.ReadUntil("version=\"1.0\">");
        link.Send("<auth xmlns='urn:ietf:params:xml:ns:xmpp-sasl' mechanism='PLAIN'>" +
                  (c.authzid + QByteArray(1, '\0') + "bob" + QByteArray(1, '\0') + "pw-b").toBase64() +
                  "</auth>");
        const QByteArray answer = link.ReadUntil(c.logsIn ? "<success" : "</failure>");
        if (c.logsIn) {
            EXPECT_TRUE(answer.contains("<success")) << answer.constData();
        } else {
            EXPECT_TRUE(answer.contains("<invalid-authzid/></failure>")) << answer.constData();
            EXPECT_FALSE(answer.contains("<success")) << answer.constData();
            // The link is still without a login.
            link.Send("<iq type='get' id='x'><ping xmlns='urn:xmpp:ping'/></iq>");
            EXPECT_TRUE(link.ReadUntil("</stream:error>").contains("<stream:error><not-authorized"));
        }
    }
}

// What an account keeps at its server is asked of the server, never of another account's client:
// bob's requests for alice's roster, private storage and vCard are answered by the server on her
// behalf and reach none of her links, a roster result he forges is dropped, and what a client may
// answer itself (a vCard asked of its full address, any other request) still reaches it.
TEST_F(Server, RequestsForAnotherAccountsDataAreAnsweredByTheServerNotPassedOn)
{
    Raw alice(server.Port()), bob(server.Port());
    LogInBoth(alice, bob);
    struct Case
    {
        const char* id;
        QByteArray iq;
        const char* answer;  // the error condition bob gets; empty: none
    };
    const Case cases[] = {
        {"r1", "<iq type='get' id='r1' to='alice@mirel.test'><query xmlns='jabber:iq:roster'/></iq>",
         "forbidden"},
        {"r2",
         "<iq type='set' id='r2' to='alice@mirel.test'><query xmlns='jabber:iq:roster'>"
         "<item jid='eve@mirel.test' subscription='both'/></query></iq>",
         "forbidden"},
        {"r3",
         "<iq type='set' id='r3' to='alice@mirel.test/pc'><query xmlns='jabber:iq:roster'>"
         "<item jid='eve@mirel.test'/></query></iq>",
         "forbidden"},
        {"p1",
         "<iq type='get' id='p1' to='alice@mirel.test'><query xmlns='jabber:iq:private'>"
         "<storage xmlns='storage:bookmarks'/></query></iq>",
         "forbidden"},
        {"v1", "<iq type='get' id='v1' to='alice@mirel.test'><vCard xmlns='vcard-temp'/></iq>",
         "service-unavailable"},
        {"v2",
         "<iq type='set' id='v2' to='alice@mirel.test'><vCard xmlns='vcard-temp'><FN>x</FN></vCard></iq>",
         "forbidden"},
        {"f1", "<iq type='result' id='f1' to='alice@mirel.test'><query xmlns='jabber:iq:roster'/></iq>", ""},
    };
    QByteArray sent;
    for (const Case& c : cases)
        sent += c.iq;
    bob.Send(sent +
             "<iq type='get' id='own1' to='alice@mirel.test/pc'><vCard xmlns='vcard-temp'/></iq>"
             "<iq type='get' id='own2' to='alice@mirel.test'><q xmlns='urn:x'/></iq>"
             "<iq type='get' id='done'><ping xmlns='urn:xmpp:ping'/></iq>");
    const QByteArray bobGot = bob.ReadUntil("id=\"done\"");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const int at = bobGot.indexOf(QByteArray("id=\"") + c.id + "\"");
        if (*c.answer == 0) {
            EXPECT_LT(at, 0) << bobGot.constData();
            continue;
        }
        ASSERT_GE(at, 0) << bobGot.constData();
        const QByteArray reply = bobGot.mid(bobGot.lastIndexOf("<iq", at), 400);
        EXPECT_TRUE(reply.contains("type=\"error\"")) << reply.constData();
        EXPECT_TRUE(reply.contains(QByteArray("<") + c.answer)) << reply.constData();
        EXPECT_TRUE(reply.contains("from=\"alice@mirel.test")) << reply.constData();
    }
    const QByteArray aliceGot = alice.ReadUntil("id=\"own2\"");
    EXPECT_TRUE(aliceGot.contains("id=\"own1\"")) << aliceGot.constData();
    EXPECT_TRUE(aliceGot.contains("id=\"own2\"")) << aliceGot.constData();
    for (const Case& c : cases)
        EXPECT_FALSE(aliceGot.contains(QByteArray("id=\"") + c.id + "\"")) << c.id << aliceGot.constData();
}

TEST_F(Server, MessagesAreAcknowledgedAndClientAcknowledgementsStayAtTheServer)
{
    Raw alice(server.Port()), bob(server.Port());
    for (Raw* raw : {&alice, &bob}) {
        raw->Send(kHeader);
        raw->ReadUntil("version=\"1.0\">");
    }
    alice.Send(alice.Plain("alice", "pw-a"));
    alice.ReadUntil("<success");
    // Kept for bob, who is not logged in yet: acknowledged all the same.
    alice.Send("<message id='m1' to='bob@mirel.test/pc' type='chat'><body>x</body></message>");
    const QByteArray acked = alice.ReadUntil("</a>");
    EXPECT_TRUE(
        acked.contains("<a xmlns=\"urn:xmpp:sm:2\" id=\"m1\" from=\"bob@mirel.test/pc\" "
                       "to=\"alice@mirel.test\"><utc xmlns=\"urn:xmpp:time\">"))
        << acked.toStdString();
    bob.Send(bob.Plain("bob", "pw-b"));
    EXPECT_TRUE(bob.ReadUntil("</message>").contains("id=\"m1\""));
    bob.Send(
        "<a xmlns='urn:xmpp:sm:2' id='m1' to='alice@mirel.test'/><iq type='get' id='p2'><ping "
        "xmlns='urn:xmpp:ping'/></iq>");
    EXPECT_TRUE(bob.ReadUntil("id=\"p2\"").contains("type=\"result\""));
    alice.Send("<iq type='get' id='p3'><ping xmlns='urn:xmpp:ping'/></iq>");
    const QByteArray later = alice.ReadUntil("id=\"p3\"");
    EXPECT_EQ(later.count("<a "), 1) << "bob's acknowledgement is not passed on";
    // Messages the server refuses are not acknowledged.
    alice.Send("<message id='n2' to='nobody@mirel.test'><body>x</body></message>");
    EXPECT_EQ(alice.ReadUntil("item-not-found").count("<a "), 1);
}

// A message to the multicast service is acknowledged and reaches each account of its address
// list as a message of its own from the sender, without the list; other addresses get nothing.
TEST_F(Server, AMessageToSeveralPeopleReachesEachOfThem)
{
    server.AddModule(std::make_shared<MultiSendModule>());
    Raw alice(server.Port()), bob(server.Port());
    LogInBoth(alice, bob);
    alice.Send(
        "<message id='mm1' to='multicast.mirel.test' type='chat'><body>to you all</body>"
        "<image src='http://files.test/1'/><addresses xmlns='http://jabber.org/protocol/address'>"
        "<address type='to' jid='bob@mirel.test/pc'/><address type='to' jid='nobody@mirel.test'/>"
        "<address type='to' jid='bob@mirel.test/pc'/></addresses></message>"
        "<iq type='get' id='p4'><ping xmlns='urn:xmpp:ping'/></iq>");
    const QByteArray answers = alice.ReadUntil("id=\"p4\"");
    EXPECT_TRUE(answers.contains("<a xmlns=\"urn:xmpp:sm:2\" id=\"mm1\" from=\"multicast.mirel.test\""))
        << answers.toStdString();
    EXPECT_FALSE(answers.contains("item-not-found")) << answers.toStdString();
    bob.Send("<iq type='get' id='p5'><ping xmlns='urn:xmpp:ping'/></iq>");
    const QByteArray got = bob.ReadUntilAfter("id=\"mm1\"", "id=\"p5\"");
    const int start = got.indexOf("<message");
    ASSERT_GE(start, 0) << got.toStdString();
    const QByteArray message = got.mid(start, got.indexOf("</message>", start) - start);
    EXPECT_TRUE(message.contains("to=\"bob@mirel.test/pc\"")) << message.toStdString();
    EXPECT_TRUE(message.contains("from=\"alice@mirel.test\"")) << message.toStdString();
    EXPECT_TRUE(message.contains("<body>to you all</body>")) << message.toStdString();
    EXPECT_TRUE(message.contains("http://files.test/1")) << message.toStdString();
    EXPECT_FALSE(message.contains("addresses")) << message.toStdString();
    EXPECT_EQ(got.count("<message"), 1) << "one copy per account";
}

// An account with unread mail gets one new-mail notice from the mail service with its session's
// first presence; a later presence of the session brings none, an account without mail none.
TEST_F(Server, TheFirstPresenceOfASessionWithUnreadMailBringsOneMailNotice)
{
    server.AddModule(std::make_shared<MailNoticeModule>(QHash<QString, int>{{"alice@mirel.test", 2}}));
    Raw alice(server.Port()), bob(server.Port());
    LogInBoth(alice, bob);
    alice.Send(
        "<presence><show>online</show></presence><iq type='get' id='p1'><ping xmlns='urn:xmpp:ping'/></iq>");
    const QByteArray first = alice.ReadUntil("id=\"p1\"");
    const int start = first.indexOf("<message");
    ASSERT_GE(start, 0) << first.toStdString();
    const QByteArray notice = first.mid(start, first.indexOf("</message>", start) - start);
    EXPECT_TRUE(notice.contains("type=\"im-em\"")) << notice.toStdString();
    EXPECT_TRUE(notice.contains("from=\"mailservice@mirel.test\"")) << notice.toStdString();
    EXPECT_TRUE(notice.contains(MailNoticeModule::NoticeLine(2).toUtf8())) << notice.toStdString();
    EXPECT_EQ(MailNoticeModule::NoticeLine(2).count(QLatin1Char(',')), 6);
    alice.Send(
        "<presence><show>away</show></presence><iq type='get' id='p2'><ping xmlns='urn:xmpp:ping'/></iq>");
    EXPECT_EQ(alice.ReadUntil("id=\"p2\"").count("im-em"), 1);  // what arrived so far
    bob.Send("<presence/><iq type='get' id='p3'><ping xmlns='urn:xmpp:ping'/></iq>");
    EXPECT_FALSE(bob.ReadUntil("id=\"p3\"").contains("im-em"));
}

// A call request to an account that is not logged in is refused as "recipient-unavailable" (its
// caller shows "not online"), and the callee finds a call notice with the request's id and a time
// stamp at its next login. Other requests to an absent account stay "service-unavailable".
TEST_F(Server, CallRequestToAnAbsentAccountIsRefusedAndNoticed)
{
    server.AddModule(std::make_shared<VoipModule>());
    Raw alice(server.Port());
    alice.Send(kHeader);
    alice.ReadUntil("version=\"1.0\">");
    alice.Send(alice.Plain("alice", "pw-a"));
    alice.ReadUntil("<success");
    alice.Send(
        "<iq type='set' id='c1' to='bob@mirel.test/pc'><voip xmlns='rcs:imp:voip' "
        "calltype='voip-voice'/></iq>");
    const QByteArray refused = alice.ReadUntilAfter("id=\"c1\"", "</iq>");
    EXPECT_TRUE(refused.contains("type=\"error\"")) << refused.toStdString();
    EXPECT_TRUE(refused.contains("<error code=\"404\" type=\"wait\"><recipient-unavailable"))
        << refused.toStdString();
    alice.Send("<iq type='get' id='o2' to='bob@mirel.test'><q xmlns='urn:x'/></iq>");
    EXPECT_TRUE(alice.ReadUntil("service-unavailable").contains("id=\"o2\""));

    Raw bob(server.Port());
    bob.Send(kHeader);
    bob.ReadUntil("version=\"1.0\">");
    bob.Send(bob.Plain("bob", "pw-b"));
    const QByteArray notice = bob.ReadUntil("</message>");
    EXPECT_TRUE(notice.contains("<message type=\"im-voip-notify\" id=\"c1\" from=\"alice@mirel.test"))
        << notice.toStdString();
    EXPECT_TRUE(notice.contains("<delay xmlns=\"urn:xmpp:delay\" stamp=\"")) << notice.toStdString();
}

// A message written to a client that ends before it acknowledges it is not lost in the socket:
// it comes again, stamped, at the account's next login. One it acknowledged comes again only when
// its program ended without closing the stream within the grace time after the acknowledgement
// (killed before it could store it); the program skips what it had stored.
TEST(ServerAcks, UnacknowledgedAndJustAcknowledgedMessagesComeAgainAtTheNextLogin)
{
    struct Case
    {
        int graceMs;
        bool closeStream;
        bool acknowledgedAgain;
    };
    for (const Case c : {Case{0, false, false}, Case{60000, false, true}, Case{60000, true, false}}) {
        SCOPED_TRACE(::testing::Message() << "grace " << c.graceMs << " closed " << c.closeStream);
        XmppServer server;
        XmppServerOptions o;
        o.starttls = "";
        o.ackGraceMs = c.graceMs;
        ASSERT_TRUE(server.Start(o));
        server.AddAccount({"alice@mirel.test", "pw-a", "tok-a"});
        server.AddAccount({"bob@mirel.test", "pw-b", ""});
        Raw alice(server.Port());
        alice.Send(kHeader);
        alice.ReadUntil("version=\"1.0\">");
        alice.Send(alice.Plain("alice", "pw-a"));
        alice.ReadUntil("<success");
        {
            Raw bob(server.Port());
            bob.Send(kHeader);
            bob.ReadUntil("version=\"1.0\">");
            bob.Send(bob.Plain("bob", "pw-b"));
            bob.ReadUntil("<success");
            alice.Send("<message id='k1' to='bob@mirel.test' type='chat'><body>taken</body></message>");
            alice.Send("<message id='k2' to='bob@mirel.test' type='chat'><body>lost?</body></message>");
            bob.ReadUntilAfter("id=\"k1\"", "id=\"k2\"");
            bob.Send("<a xmlns='urn:xmpp:sm:2' id='k1' to='alice@mirel.test'/>");
            bob.Send("<iq type='get' id='p1'><ping xmlns='urn:xmpp:ping'/></iq>");
            bob.ReadUntil("id=\"p1\"");
            if (c.closeStream) {
                bob.Send("</stream:stream>");
                bob.ReadUntil("</stream:stream>");
            }
        }  // bob's program ends without acknowledging k2
        ASSERT_TRUE(
            mireltest::WaitFor([&] { return !server.OnlineAccounts().contains("bob@mirel.test"); }, 10000));
        Raw again(server.Port());
        again.Send(kHeader);
        again.ReadUntil("version=\"1.0\">");
        again.Send(again.Plain("bob", "pw-b"));
        again.Send("<iq type='get' id='p2'><ping xmlns='urn:xmpp:ping'/></iq>");
        const QByteArray later = again.ReadUntil("id=\"p2\"");
        EXPECT_TRUE(later.contains("id=\"k2\"")) << later.toStdString();
        EXPECT_TRUE(later.contains("urn:xmpp:delay")) << later.toStdString();
        EXPECT_EQ(later.contains("id=\"k1\""), c.acknowledgedAgain) << later.toStdString();
        if (c.acknowledgedAgain) {
            EXPECT_LT(later.indexOf("id=\"k1\""), later.indexOf("id=\"k2\"")) << later.toStdString();
        }
    }
}

// A server that can encrypt takes a password only over an encrypted stream: PLAIN in the clear
// is refused before the password is looked at, and taken after STARTTLS.
TEST(ServerLogin, APasswordIsTakenOnlyOverAnEncryptedStream)
{
    mireltest::TempFolder tmp;
    LocalCertificate cert;
    ASSERT_TRUE(cert.Make(tmp.Path(), {"mirel.test"})) << "openssl could not make the test certificate";
    XmppServer server;
    XmppServerOptions o;
    o.certFile = cert.CertFile();
    o.keyFile = cert.KeyFile();
    ASSERT_TRUE(server.Start(o));
    server.AddAccount({"alice@mirel.test", "pw-a", "tok-a"});

    Raw clear(server.Port());
    clear.Send(kHeader);
    EXPECT_TRUE(clear.ReadUntil("version=\"1.0\"").contains("starttls=\"supported\""));
    clear.Send(clear.Plain("alice", "pw-a"));
    EXPECT_TRUE(clear.ReadUntil("</failure>").contains("<encryption-required/>")) << clear.In().toStdString();
    EXPECT_TRUE(server.OnlineAccounts().isEmpty());

    Raw encrypted(server.Port());
    encrypted.Send(kHeader);
    encrypted.ReadUntil("version=\"1.0\"");
    ASSERT_TRUE(encrypted.StartTls());
    EXPECT_TRUE(encrypted.LogIn("alice", "pw-a")) << encrypted.In().toStdString();
    EXPECT_EQ(server.OnlineAccounts(), QStringList{"alice@mirel.test"});
}

// With the operator's database, messages that arrive together are committed together (a few
// pages written to its log instead of two commits each), and each was committed when its sender
// heard it was taken; the receiver's acknowledgements, arriving together, likewise.
TEST(ServerStore, ChangesThatArriveTogetherAreOneCommitMadeBeforeTheirAnswers)
{
    mireltest::TempFolder tmp;
    const QString file = tmp.FilePath("operator.db");
    QString error;
    OperatorStore store, reader;
    ASSERT_TRUE(store.Open(file, &error)) << error.toStdString();
    ASSERT_TRUE(reader.Open(file, &error)) << error.toStdString();
    XmppServer server;
    XmppServerOptions o;
    o.starttls = "";
    o.store = &store;
    ASSERT_TRUE(server.Start(o));
    server.AddAccount({"alice@mirel.test", "pw-a", ""});
    server.AddAccount({"bob@mirel.test", "pw-b", ""});
    Raw alice(server.Port());
    ASSERT_TRUE(alice.LogIn("alice", "pw-a"));
    const auto logPages = [&] { return QFileInfo(file + "-wal").size() / (4096 + 24); };

    constexpr int kBurst = 40;
    QByteArray burst;
    for (int i = 1; i <= kBurst; ++i)
        burst += "<message type='chat' to='bob@mirel.test' id='m" + QByteArray::number(i) +
                 "'><body>number " + QByteArray::number(i) + "</body></message>";
    const qint64 before = logPages();
    alice.Send(burst);
    const QByteArray lastAck = "<a xmlns=\"urn:xmpp:sm:2\" id=\"m" + QByteArray::number(kBurst) + "\"";
    ASSERT_TRUE(alice.ReadUntil(lastAck).contains(lastAck));
    EXPECT_EQ(reader.QueueSize("bob@mirel.test"), kBurst) << "acknowledged before it was committed";
    EXPECT_LT(logPages() - before, kBurst / 4) << "one commit per message";

    Raw bob(server.Port());
    ASSERT_TRUE(bob.LogIn("bob", "pw-b"));
    const QByteArray lastId = "id=\"m" + QByteArray::number(kBurst) + "\"";
    ASSERT_TRUE(bob.ReadUntil(lastId).contains(lastId));
    QByteArray acks;
    for (int i = 1; i <= kBurst; ++i)
        acks += "<a xmlns='urn:xmpp:sm:2' id='m" + QByteArray::number(i) + "' to='alice@mirel.test'/>";
    const qint64 beforeAcks = logPages();
    bob.Send(acks + "<iq type='get' id='p1'><ping xmlns='urn:xmpp:ping'/></iq>");
    ASSERT_TRUE(bob.ReadUntil("id=\"p1\"").contains("id=\"p1\""));
    EXPECT_TRUE(reader.Queue("bob@mirel.test").isEmpty());
    EXPECT_LT(logPages() - beforeAcks, kBurst / 4) << "one commit per acknowledgement";
}

TEST_F(Server, StanzasBeforeLoginAndHook)
{
    server.SetHook([](XmppLink* link, const XmlNode& e) {
        if (e.LocalName() != QLatin1String("iq") || e.Attr("id") != QLatin1String("scripted"))
            return false;
        link->Send("<iq type='result' id='scripted' from='mirel.test'/>");
        return true;
    });
    Raw raw(server.Port());
    raw.Send(kHeader);
    raw.ReadUntil("version=\"1.0\">");
    raw.Send("<iq type='get' id='scripted'/>");
    EXPECT_TRUE(raw.ReadUntil("scripted'").contains("<iq type='result' id='scripted'"));
    raw.Send("<message id='early'/>");
    EXPECT_TRUE(raw.ReadUntil("</stream:stream>").contains("not-authorized"));
}

TEST_F(Server, BadHeaderIsRefused)
{
    Raw raw(server.Port());
    raw.Send(
        "<?xml version='1.0'?><stream:stream to='other.test' version='1.0' "
        "xmlns:stream='http://etherx.jabber.org/streams' xmlns='jabber:client:simplified'>");
    EXPECT_TRUE(raw.ReadUntil("</stream:stream>").contains("host-unknown"));
}

}  // namespace

// The group server as the client's group documents read it: the create answer and the invitation
// describe the group, and a member's message and leave notice come from the member's occupant
// address, the group's address with the member's user id as resource.
TEST_F(Server, GroupMembersSpeakAndLeaveFromTheirOccupantAddress)
{
    server.AddModule(std::make_shared<GroupProtocol>());
    Raw alice(server.Port()), bob(server.Port());
    LogInBoth(alice, bob);
    const QByteArray user = "http://jabber.org/protocol/group#user";
    alice.Send(
        "<presence id='c1' to='group.mirel.test'><x xmlns='http://jabber.org/protocol/group'>"
        "<apply grouptype='fixed' fixtype='open'><groupname>g</groupname></apply></x></presence>");
    // The create answer describes the group inside the creator's entry, with the result codes.
    const QByteArray created = alice.ReadUntil("</presence>");
    ASSERT_TRUE(created.contains("from=\"g1@group.mirel.test\"")) << created.toStdString();
    EXPECT_TRUE(created.contains("grouptype=\"fixed\" fixtype=\"open\" maxgroupsize=\"500\""))
        << created.toStdString();
    EXPECT_TRUE(
        created.contains("<groupname>g</groupname></item><status code=\"110\"/><status code=\"201\"/>"))
        << created.toStdString();
    alice.Send("<message to='g1@group.mirel.test'><x xmlns='" + user +
               "'><invite><item to='bob@mirel.test'/></invite></x></message>");
    // The invitation names the group inside the invite element.
    const QByteArray invited = bob.ReadUntil("</message>");
    EXPECT_TRUE(invited.contains("grouptype=\"open\"")) << invited.toStdString();
    EXPECT_TRUE(invited.contains("<groupname>g</groupname></invite>")) << invited.toStdString();
    bob.Send("<message to='g1@group.mirel.test'><x xmlns='" + user + "'><apply/></x></message>");
    ASSERT_TRUE(alice.ReadUntil("gp-join-notify").contains("jid=\"bob@mirel.test\""));

    alice.Send("<message id='m1' type='im-gp-public' to='g1@group.mirel.test'><body>hi</body></message>");
    const QByteArray said = bob.ReadUntil("</body>");
    EXPECT_TRUE(said.contains("from=\"g1@group.mirel.test/alice\"")) << said.toStdString();

    bob.Send("<presence type='unavailable' id='q1' to='g1@group.mirel.test'/>");
    const QByteArray left = alice.ReadUntil("gp-quit-notify");
    EXPECT_TRUE(left.contains("<presence type=\"gp-quit-notify\" from=\"g1@group.mirel.test/bob\""))
        << left.toStdString();
}

// A chat bar takes the invited friend in at once, his own join notice naming its kind and name;
// the group list gives every group's kind and name; an exact search finds a group by its id with
// its owner; a scripted error answers a request in place of the server's handling.
TEST_F(Server, ChatBarsListsSearchByIdAndScriptedErrors)
{
    auto groups = std::make_shared<GroupProtocol>();
    groups->SetScriptedErrors(
        QJsonDocument::fromJson(R"([{"request": "apply", "group": "g1", "code": 206100108,
        "once": true}])")
            .array());
    server.AddModule(groups);
    Raw alice(server.Port()), bob(server.Port());
    LogInBoth(alice, bob);
    const QByteArray user = "http://jabber.org/protocol/group#user";
    alice.Send(
        "<presence id='c1' to='group.mirel.test'><x xmlns='http://jabber.org/protocol/group'>"
        "<apply grouptype='fixed' fixtype='close'><groupname>Hall</groupname></apply></x></presence>");
    alice.ReadUntil("gp-create-cnfm");
    alice.Send(
        "<presence id='c2' to='group.mirel.test'><x xmlns='http://jabber.org/protocol/group'>"
        "<apply grouptype='session'><groupname>Bar</groupname></apply></x></presence>");
    alice.ReadUntil("g2@group.mirel.test");
    alice.Send("<message to='g2@group.mirel.test'><x xmlns='" + user +
               "'><invite><item to='bob@mirel.test'/></invite></x></message>");
    const QByteArray joined = bob.ReadUntil("</presence>");
    EXPECT_TRUE(joined.contains("gp-join-notify")) << joined.toStdString();
    EXPECT_TRUE(joined.contains("grouptype=\"session\"")) << joined.toStdString();
    EXPECT_TRUE(joined.contains("<groupname>Bar</groupname>")) << joined.toStdString();
    EXPECT_EQ(groups->Groups().value("g2@group.mirel.test").members.value("bob@mirel.test").affiliation,
              "member");

    bob.Send(
        "<iq type='get' id='l1' to='group.mirel.test'><query xmlns='http://jabber.org/protocol/group#items' "
        "type='group'/></iq>");
    const QByteArray listed = bob.ReadUntilAfter("\"l1\"", "</iq>");
    EXPECT_TRUE(listed.contains("type=\"session\"")) << listed.toStdString();
    EXPECT_TRUE(listed.contains("<groupname>Bar</groupname>")) << listed.toStdString();

    bob.Send(
        "<iq type='get' id='s1' to='group.mirel.test'><query xmlns='http://jabber.org/protocol/group#items' "
        "type='search'><item cndtype='exact' cndvalue='g1'/></query></iq>");
    const QByteArray found = bob.ReadUntilAfter("\"s1\"", "</iq>");
    EXPECT_TRUE(found.contains("jid=\"g1@group.mirel.test\"")) << found.toStdString();
    EXPECT_TRUE(found.contains("<owner jid=\"alice@mirel.test\">")) << found.toStdString();

    // The scripted error answers once; the next request is handled.
    bob.Send("<presence id='a1' to='g1@group.mirel.test'><x xmlns='" + user + "'><apply/></x></presence>");
    const QByteArray refused = bob.ReadUntilAfter("\"a1\"", "</presence>");
    EXPECT_TRUE(refused.contains("type=\"error\"")) << refused.toStdString();
    EXPECT_TRUE(refused.contains("code=\"206100108\"")) << refused.toStdString();
    bob.Send("<presence id='a2' to='g1@group.mirel.test'><x xmlns='" + user + "'><apply/></x></presence>");
    EXPECT_TRUE(alice.ReadUntil("gp-apply").contains("gp-apply"));
}

// Groups seeded for tests and kept in a file: a seeded group of 120 members answers its member
// list page by page, and a server opened again on the same file holds the same groups.
TEST_F(Server, SeededGroupsPageTheirMembersAndAreKept)
{
    QTemporaryDir folder;
    const QString file = folder.path() + QStringLiteral("/groups.json");
    const QJsonArray seeds = QJsonDocument::fromJson(R"([{"id": "big", "name": "Big", "type": "close",
        "owner": "alice", "members": ["bob"], "madeUpMembers": 118}])")
                                 .array();
    auto groups = std::make_shared<GroupProtocol>(QStringLiteral("group.mirel.test"));
    groups->Open(file, seeds);
    server.AddModule(groups);
    Raw alice(server.Port());
    alice.Send(kHeader);
    alice.ReadUntil("version=\"1.0\">");
    alice.Send(alice.Plain("alice", "pw-a"));
    alice.ReadUntil("<success");
    const auto page = [&alice](int id, int size) {
        const QByteArray tag = "p" + QByteArray::number(id);
        alice.Send("<iq type='get' id='" + tag +
                   "' to='big@group.mirel.test'><query xmlns='http://jabber.org/protocol/group#items' "
                   "type='member'><item pageid='" +
                   QByteArray::number(id) + "' pagesize='" + QByteArray::number(size) + "'/></query></iq>");
        // The answer to this request: from its id to the end of its iq.
        const QByteArray all = alice.ReadUntilAfter("\"" + tag + "\"", "</iq>");
        const int from = all.indexOf("\"" + tag + "\"");
        const int to = all.indexOf("</iq>", from);
        return from < 0 || to < 0 ? -1 : all.mid(from, to - from).count("<item ");
    };
    EXPECT_EQ(page(1, 50), 50);
    EXPECT_EQ(page(2, 50), 50);
    EXPECT_EQ(page(3, 50), 20);
    EXPECT_EQ(page(4, 50), 0);

    GroupProtocol again(QStringLiteral("group.mirel.test"));
    again.Open(file, seeds);  // a seed already kept is not made again
    ASSERT_EQ(again.Groups().size(), 1);
    const GroupProtocol::Group& big = again.Groups().first();
    EXPECT_EQ(big.jid, QStringLiteral("big@group.mirel.test"));
    EXPECT_EQ(big.members.size(), 120);
    EXPECT_EQ(big.members.value(QStringLiteral("alice@mirel.test")).affiliation, QStringLiteral("owner"));
    EXPECT_EQ(big.members.value(QStringLiteral("bob@mirel.test")).affiliation, QStringLiteral("member"));
    EXPECT_EQ(big.fixtype, QStringLiteral("close"));

    // A seeded group that is gone from the file (dissolved) is not made again.
    QFile::remove(file);
    GroupProtocol first(QStringLiteral("group.mirel.test"));
    first.Open(file, QJsonArray());
    GroupProtocol later(QStringLiteral("group.mirel.test"));
    later.Open(file, seeds);
    EXPECT_EQ(later.Groups().size(), 1);
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    QJsonObject root = QJsonDocument::fromJson(kept.readAll()).object();
    kept.close();
    root.insert(QStringLiteral("groups"), QJsonArray());
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly | QIODevice::Truncate));
    kept.write(QJsonDocument(root).toJson());
    kept.close();
    GroupProtocol dissolved(QStringLiteral("group.mirel.test"));
    dissolved.Open(file, seeds);
    EXPECT_TRUE(dissolved.Groups().isEmpty());
}

// A seeded member has no nick of its own in the group: the member list names it as its profile
// does at the time of the request (a changed name shows at the next list), by its user id when the
// profile has no name, and a made-up member as the portal names it; a nick the member sets wins.
// So in an enterprise group of the portal's tree as in any seeded group.
TEST(ServerGroups, SeededMembersGoOutWithTheirProfilesNames)
{
    for (const char* type : {"tree_preassign", "open"}) {
        SCOPED_TRACE(type);
        XmppServer server;
        XmppServerOptions o;
        o.starttls = "";
        ASSERT_TRUE(server.Start(o));
        server.AddAccount({"alice@mirel.test", "pw-a", "tok-a"});
        server.AddAccount({"bob@mirel.test", "pw-b", ""});
        QTemporaryDir folder;
        const QJsonArray seeds =
            QJsonDocument::fromJson(R"([{"id": "org", "name": "Org", "type": ")" + QByteArray(type) + R"(",
        "owner": "alice", "members": ["bob"], "madeUpMembers": 1}])")
                .array();
        auto groups = std::make_shared<GroupProtocol>(QStringLiteral("group.mirel.test"));
        groups->Open(folder.path() + QStringLiteral("/groups.json"), seeds);
        // The profiles' names; the server asks on its own thread.
        struct Names
        {
            std::mutex lock;
            QMap<QString, QString> byId;
            void Set(const QString& id, const QString& name)
            {
                std::lock_guard<std::mutex> hold(lock);
                byId.insert(id, name);
            }
        };
        auto names = std::make_shared<Names>();
        names->Set("alice", "Alice");
        groups->SetNameSource([names](const QString& userId) {
            std::lock_guard<std::mutex> hold(names->lock);
            return QString(names->byId.value(userId).constData(), names->byId.value(userId).size());
        });
        server.AddModule(groups);
        EXPECT_TRUE(groups->Groups().first().members.value("bob@mirel.test").nick.isEmpty())
            << "nothing kept";
        Raw alice(server.Port());
        alice.Send(kHeader);
        alice.ReadUntil("version=\"1.0\">");
        alice.Send(alice.Plain("alice", "pw-a"));
        alice.ReadUntil("<success");
        int asked = 0;
        const auto list = [&]() {
            const QByteArray tag = "m" + QByteArray::number(++asked);
            alice.Send("<iq type='get' id='" + tag +
                       "' to='org@group.mirel.test'><query xmlns='http://jabber.org/protocol/group#items' "
                       "type='member'/></iq>");
            const QByteArray all = alice.ReadUntilAfter("\"" + tag + "\"", "</iq>");
            const int from = all.indexOf("\"" + tag + "\"");
            return all.mid(from, all.indexOf("</iq>", from) - from);
        };
        QByteArray members = list();
        EXPECT_TRUE(members.contains("jid=\"alice@mirel.test\" nick=\"Alice\"")) << members.toStdString();
        EXPECT_TRUE(members.contains("jid=\"bob@mirel.test\" nick=\"bob\"")) << members.toStdString();
        EXPECT_TRUE(members.contains("jid=\"member1@mirel.test\" nick=\"Member 1\""))
            << members.toStdString();

        names->Set("alice", "Alice Z");
        names->Set("bob", "Bob");
        members = list();
        EXPECT_TRUE(members.contains("nick=\"Alice Z\"")) << members.toStdString();
        EXPECT_TRUE(members.contains("jid=\"bob@mirel.test\" nick=\"Bob\"")) << members.toStdString();

        alice.Send("<presence id='n1' to='org@group.mirel.test'><groupnick>Boss</groupnick></presence>");
        alice.ReadUntilAfter("\"n1\"", "</presence>");
        members = list();
        EXPECT_TRUE(members.contains("jid=\"alice@mirel.test\" nick=\"Boss\"")) << members.toStdString();
    }
}
