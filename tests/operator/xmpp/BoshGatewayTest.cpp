// The HTTP binding gateway in front of the XMPP server, spoken to with raw HTTP: a session belongs
// to the account that logs in on its own stream, so a creation naming another account's JID gets a
// stream of its own, sends nothing in that account's name, and leaves the account's session alone;
// an abandoned session ends with its stream, a rid outside the window ends its session at once,
// and sessions that never log in are bounded in number and time.
#include "operator/xmpp/BoshGateway.h"
#include "operator/xmpp/PresenceModule.h"
#include "operator/xmpp/XmppServer.h"
#include "tests/operator/xmpp/RawLink.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>
#include <QtNetwork/QTcpSocket>

#include <memory>
#include <vector>

using namespace mirelpeers;
using xmpptest::Raw;

namespace {

const char kNsBind[] = "http://jabber.org/protocol/httpbind";

// One POST to the gateway on a connection of its own; the answer's body (empty when none came).
QByteArray Post(quint16 port, const QByteArray& body)
{
    QTcpSocket socket;
    socket.connectToHost("127.0.0.1", port);
    if (!socket.waitForConnected(10000))
        return QByteArray();
    socket.write("POST /bosh HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\n\r\n" + body);
    QByteArray in;
    // True with the answer's body once it is all there.
    const auto complete = [&in](QByteArray& body) {
        const int head = in.indexOf("\r\n\r\n");
        if (head < 0)
            return false;
        const QRegularExpressionMatch m =
            QRegularExpression("Content-Length: *(\\d+)", QRegularExpression::CaseInsensitiveOption)
                .match(QString::fromLatin1(in.left(head)));
        if (!m.hasMatch() || in.size() - head - 4 < m.captured(1).toInt())
            return false;
        body = in.mid(head + 4, m.captured(1).toInt());
        return true;
    };
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // What came is read before the socket's state is looked at: the server closes the
        // connection right after its answer, and the close may be seen with the answer's last bytes.
        in += socket.readAll();
        QByteArray body;
        if (complete(body))
            return body;
        if (clock.elapsed() > 10000 || socket.state() != QAbstractSocket::ConnectedState)
            break;
        socket.waitForReadyRead(1000);
    }
    return QByteArray();
}

QByteArray AttrOf(const QByteArray& body, const char* name)
{
    const QByteArray key = QByteArray(" ") + name + "='";
    const int at = body.indexOf(key);
    if (at < 0)
        return QByteArray();
    const int start = at + key.size();
    return body.mid(start, body.indexOf('\'', start) - start);
}

// A client of the binding: creates its session and sends each text with the next rid.
class BoshClient
{
public:
    BoshClient(quint16 port, const QByteArray& from) : m_port(port)
    {
        m_created = Post(port, "<body content='text/xml;charset=utf-8' from='" + from + "' hold='1' rid='" +
                                   QByteArray::number(m_rid) + "' to='mirel.test' wait='10' xmlns='" +
                                   kNsBind + "'/>");
        m_sid = AttrOf(m_created, "sid");
    }
    const QByteArray& Sid() const { return m_sid; }
    QByteArray AuthId() const { return AttrOf(m_created, "authid"); }
    const QByteArray& Created() const { return m_created; }
    QByteArray Send(const QByteArray& text) { return SendAt(++m_rid, text); }
    // A request with a rid of the caller's choice (the session's count unchanged).
    QByteArray SendAt(quint64 rid, const QByteArray& text)
    {
        return Post(m_port, "<body sid='" + m_sid + "' rid='" + QByteArray::number(rid) + "' xmlns='" +
                                kNsBind + "'>" + text + "</body>");
    }
    quint64 Rid() const { return m_rid; }
    // Polls until an answer holds `part` or the session ended; everything answered meanwhile.
    QByteArray SendUntil(const QByteArray& text, const QByteArray& part)
    {
        QByteArray all = Send(text);
        for (int i = 0; i < 50 && !all.contains(part) && !all.contains("type='terminate'"); ++i)
            all += Send(QByteArray());
        return all;
    }

private:
    quint16 m_port;
    quint64 m_rid = 1000;
    QByteArray m_created;
    QByteArray m_sid;
};

QByteArray Plain(const QByteArray& user, const QByteArray& password)
{
    return "<auth xmlns='urn:ietf:params:xml:ns:xmpp-sasl' mechanism='PLAIN'>" +
           (QByteArray(1, '\0') + user + QByteArray(1, '\0') + password).toBase64() + "</auth>";
}

}  // namespace

TEST(BoshGateway, ACreationNamingAnotherAccountNeitherSpeaksForItNorEndsItsSession)
{
    XmppServerOptions o;
    o.starttls = "";
    XmppServer server;
    ASSERT_TRUE(server.Start(o));
    server.AddAccount({"alice@mirel.test", "pw-a", ""});
    server.AddAccount({"bob@mirel.test", "pw-b", ""});
    BoshGatewayOptions g;
    g.xmppPort = server.Port();
    g.holdMs = 200;
    BoshGateway gateway;
    ASSERT_TRUE(gateway.Start(g));

    BoshClient alice(gateway.Port(), "alice@mirel.test/pc");
    ASSERT_FALSE(alice.Sid().isEmpty());
    ASSERT_TRUE(alice.SendUntil(Plain("alice", "pw-a"), "<success").contains("<success"));
    Raw bob(server.Port());
    ASSERT_TRUE(bob.LogIn("bob", "pw-b"));

    // Someone else creates a session in alice's name: a new stream, not hers, on which nothing
    // goes out before a login of its own.
    BoshClient other(gateway.Port(), "alice@mirel.test/pc");
    ASSERT_FALSE(other.Sid().isEmpty());
    EXPECT_NE(other.Sid(), alice.Sid());
    EXPECT_NE(other.AuthId(), alice.AuthId());
    const QByteArray refused = other.SendUntil(
        "<message id='h1' to='bob@mirel.test' type='chat'><body>borrowed</body></message>", "not-authorized");
    EXPECT_TRUE(refused.contains("not-authorized")) << refused.constData();

    // Alice's session goes on: her message reaches bob, and nothing came in her name before it.
    const QByteArray sent = alice.SendUntil(
        "<message id='a1' to='bob@mirel.test' type='chat'><body>mine</body></message>", "id=\"a1\"");
    EXPECT_FALSE(sent.contains("item-not-found")) << sent.constData();
    EXPECT_FALSE(sent.contains("type='terminate'")) << sent.constData();
    const QByteArray bobGot = bob.ReadUntil("<body>mine</body>");
    EXPECT_TRUE(bobGot.contains("<body>mine</body>")) << bobGot.constData();
    EXPECT_FALSE(bobGot.contains("borrowed")) << bobGot.constData();
    EXPECT_TRUE(server.OnlineAccounts().contains("alice@mirel.test"));
}

namespace {

struct Binding
{
    explicit Binding(const BoshGatewayOptions& options = BoshGatewayOptions())
    {
        XmppServerOptions o;
        o.starttls = "";
        started = server.Start(o);
        auto presence = std::make_shared<PresenceModule>();
        presence->SetFriendshipSource([](const QString&, const QString&) { return true; });
        server.AddModule(presence);
        server.AddAccount({"alice@mirel.test", "pw-a", ""});
        server.AddAccount({"bob@mirel.test", "pw-b", ""});
        BoshGatewayOptions g = options;
        g.xmppPort = server.Port();
        g.holdMs = 200;
        started = started && gateway.Start(g);
    }
    bool started = false;
    XmppServer server;
    BoshGateway gateway;
};

}  // namespace

// A client that goes away without a terminate leaves a session that ends at its inactivity: its
// friends see it go offline, and its sid is unknown from then on.
TEST(BoshGateway, AnAbandonedSessionEndsAndItsAccountGoesOfflineToFriends)
{
    BoshGatewayOptions g;
    g.inactivitySeconds = 1;
    Binding binding(g);
    ASSERT_TRUE(binding.started);
    Raw bob(binding.server.Port());
    ASSERT_TRUE(bob.LogIn("bob", "pw-b"));
    bob.Send("<presence/>");
    BoshClient alice(binding.gateway.Port(), "alice@mirel.test/pc");
    ASSERT_TRUE(alice.SendUntil(Plain("alice", "pw-a"), "<success").contains("<success"));
    alice.Send("<presence><show>online</show></presence>");
    ASSERT_TRUE(bob.ReadUntil("<show>online</show>").contains("from=\"alice@mirel.test\""));

    // Alice's program is gone: no more requests.
    QElapsedTimer clock;
    clock.start();
    const QByteArray gone = bob.ReadUntil("type=\"unavailable\"");
    EXPECT_TRUE(gone.contains("<presence type=\"unavailable\" from=\"alice@mirel.test\"/>"))
        << gone.constData();
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(binding.gateway.Sessions(), 0);
    EXPECT_FALSE(binding.server.OnlineAccounts().contains("alice@mirel.test"));
    const QByteArray late = alice.Send(QByteArray());
    EXPECT_TRUE(late.contains("type='terminate'") && late.contains("condition='item-not-found'"))
        << late.constData();
}

// A session serves its requests in rid order within its window: one rid ahead waits for the one
// before it, one past the window (49 ahead, with a large body) ends the session at once with
// item-not-found, nothing kept of it.
TEST(BoshGateway, ARidOutsideTheWindowEndsTheSessionAtOnce)
{
    Binding binding;
    ASSERT_TRUE(binding.started);
    BoshClient alice(binding.gateway.Port(), "alice@mirel.test/pc");
    ASSERT_TRUE(alice.SendUntil(Plain("alice", "pw-a"), "<success").contains("<success"));
    EXPECT_TRUE(alice.Created().contains("requests='2'")) << alice.Created().constData();

    // The next but one waits for the next, then both are served in order.
    QByteArray early;
    const quint64 next = alice.Rid() + 1;
    QThread* ahead = QThread::create(
        [&] { early = alice.SendAt(next + 1, "<iq type='get' id='p2'><ping xmlns='urn:xmpp:ping'/></iq>"); });
    ahead->start();
    QThread::msleep(300);
    const QByteArray first = alice.SendAt(next, "<iq type='get' id='p1'><ping xmlns='urn:xmpp:ping'/></iq>");
    ahead->wait();
    delete ahead;
    EXPECT_FALSE(first.contains("terminate")) << first.constData();
    EXPECT_FALSE(early.contains("terminate")) << early.constData();
    EXPECT_EQ(binding.gateway.Sessions(), 1);

    QElapsedTimer clock;
    clock.start();
    const QByteArray far = alice.SendAt(
        next + 50, "<message to='bob@mirel.test'><body>" + QByteArray(900 * 1024, 'x') + "</body></message>");
    EXPECT_TRUE(far.contains("type='terminate'") && far.contains("condition='item-not-found'"))
        << far.left(200).constData();
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(binding.gateway.Sessions(), 0);
    const QByteArray after = alice.SendAt(next + 2, QByteArray());
    EXPECT_TRUE(after.contains("condition='item-not-found'")) << after.constData();
}

// The window's edge: the last rid within it waits for its turn, the first past it ends the session.
TEST(BoshGateway, TheFirstRidPastTheWindowEndsTheSession)
{
    Binding binding;
    ASSERT_TRUE(binding.started);
    BoshClient alice(binding.gateway.Port(), "alice@mirel.test/pc");
    ASSERT_TRUE(alice.SendUntil(Plain("alice", "pw-a"), "<success").contains("<success"));
    const quint64 next = alice.Rid() + 1;
    QElapsedTimer clock;
    clock.start();
    const QByteArray past = alice.SendAt(next + 2, QByteArray());
    EXPECT_TRUE(past.contains("type='terminate'") && past.contains("condition='item-not-found'"))
        << past.constData();
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(binding.gateway.Sessions(), 0);
}

// A request that waits for its turn goes with its connection: the client sends that rid again on a
// new one, and it is served then, not taken as one seen before.
TEST(BoshGateway, ARequestWhoseConnectionWentIsServedWhenItIsSentAgain)
{
    Binding binding;
    ASSERT_TRUE(binding.started);
    BoshClient alice(binding.gateway.Port(), "alice@mirel.test/pc");
    ASSERT_TRUE(alice.SendUntil(Plain("alice", "pw-a"), "<success").contains("<success"));
    const quint64 next = alice.Rid() + 1;
    const QByteArray ping2 = "<iq type='get' id='p2'><ping xmlns='urn:xmpp:ping'/></iq>";
    {
        QTcpSocket early;
        early.connectToHost("127.0.0.1", binding.gateway.Port());
        ASSERT_TRUE(early.waitForConnected(10000));
        const QByteArray body = "<body sid='" + alice.Sid() + "' rid='" + QByteArray::number(next + 1) +
                                "' xmlns='" + kNsBind + "'>" + ping2 + "</body>";
        early.write("POST /bosh HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                    QByteArray::number(body.size()) + "\r\n\r\n" + body);
        ASSERT_TRUE(early.waitForBytesWritten(5000));
        QThread::msleep(300);
        early.abort();
    }
    QThread::msleep(300);
    QByteArray all = alice.SendAt(next, "<iq type='get' id='p1'><ping xmlns='urn:xmpp:ping'/></iq>");
    all += alice.SendAt(next + 1, ping2);
    for (quint64 rid = next + 2; rid < next + 8 && !all.contains("id='p2'") && !all.contains("id=\"p2\"");
         ++rid)
        all += alice.SendAt(rid, QByteArray());
    EXPECT_TRUE(all.contains("id='p2'") || all.contains("id=\"p2\"")) << all.constData();
    EXPECT_EQ(binding.gateway.Sessions(), 1);
}

// Sessions that never log in have their login time and a bound in number: one more ends the
// oldest of them, and past the time none is left, while a session that logged in stays.
TEST(BoshGateway, SessionsThatNeverLogInAreBoundedInNumberAndTime)
{
    BoshGatewayOptions g;
    g.loginTimeoutMs = 1500;
    g.maxUnloggedSessions = 3;
    Binding binding(g);
    ASSERT_TRUE(binding.started);
    BoshClient alice(binding.gateway.Port(), "alice@mirel.test/pc");
    ASSERT_TRUE(alice.SendUntil(Plain("alice", "pw-a"), "<success").contains("<success"));
    std::vector<std::unique_ptr<BoshClient>> idle;
    for (int i = 0; i < 4; ++i) {
        idle.emplace_back(new BoshClient(binding.gateway.Port(), "x@mirel.test"));
        ASSERT_FALSE(idle.back()->Sid().isEmpty());
    }
    EXPECT_EQ(binding.gateway.Sessions(), 4);  // alice's and three without a login
    const QByteArray oldest = idle[0]->Send(QByteArray());
    EXPECT_TRUE(oldest.contains("condition='item-not-found'")) << oldest.constData();
    EXPECT_FALSE(idle[3]->Send(QByteArray()).contains("terminate"));

    QElapsedTimer clock;
    clock.start();
    while (binding.gateway.Sessions() > 1 && clock.elapsed() < 5000)
        QThread::msleep(50);
    EXPECT_EQ(binding.gateway.Sessions(), 1);
    EXPECT_GT(clock.elapsed(), 500);
    EXPECT_TRUE(idle[3]->Send(QByteArray()).contains("condition='item-not-found'"));
    const QByteArray hers =
        alice.SendUntil("<iq type='get' id='p1'><ping xmlns='urn:xmpp:ping'/></iq>", "id=\"p1\"");
    EXPECT_TRUE(hers.contains("id=\"p1\"")) << hers.constData();
    EXPECT_FALSE(hers.contains("terminate")) << hers.constData();
}
