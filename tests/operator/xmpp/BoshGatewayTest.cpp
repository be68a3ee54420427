// The HTTP binding gateway in front of the XMPP server, spoken to with raw HTTP: a session belongs
// to the account that logs in on its own stream, so a creation naming another account's JID gets a
// stream of its own, sends nothing in that account's name, and leaves the account's session alone.
#include "operator/xmpp/BoshGateway.h"
#include "operator/xmpp/XmppServer.h"
#include "tests/operator/xmpp/RawLink.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QRegularExpression>
#include <QtNetwork/QTcpSocket>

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
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const int head = in.indexOf("\r\n\r\n");
        if (head >= 0) {
            const QRegularExpressionMatch m =
                QRegularExpression("Content-Length: *(\\d+)", QRegularExpression::CaseInsensitiveOption)
                    .match(QString::fromLatin1(in.left(head)));
            if (m.hasMatch() && in.size() - head - 4 >= m.captured(1).toInt())
                return in.mid(head + 4, m.captured(1).toInt());
        }
        if (clock.elapsed() > 10000 || socket.state() != QAbstractSocket::ConnectedState)
            break;
        if (socket.waitForReadyRead(1000))
            in += socket.readAll();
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
    QByteArray Send(const QByteArray& text)
    {
        return Post(m_port, "<body sid='" + m_sid + "' rid='" + QByteArray::number(++m_rid) + "' xmlns='" +
                                kNsBind + "'>" + text + "</body>");
    }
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
