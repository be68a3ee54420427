// The XMPP server and a receiver's black list: the blocked sender's messages, friend requests and
// presences never reach the receiver (not live, not kept for later), while the sender is answered
// as for any receiver; the receiver's own stanzas still reach the blocked one, lifting the block
// lets the next message through, and the blocked one still ends her own friendship.
#include "operator/xmpp/PresenceModule.h"
#include "operator/xmpp/XmppServer.h"

#include <gtest/gtest.h>

#include <QtCore/QSet>
#include <QtNetwork/QTcpSocket>

#include <memory>
#include <mutex>

using namespace mirelpeers;

namespace blacklisttest {

class Link
{
public:
    Link(quint16 port, const QByteArray& user, const QByteArray& password)
    {
        m_socket.connectToHost("127.0.0.1", port);
        m_socket.waitForConnected(10000);
        Send(
            "<?xml version='1.0'?><stream:stream to=\"mirel.test\" version=\"1.0\" "
            "xmlns:stream=\"http://etherx.jabber.org/streams\" xmlns=\"jabber:client:simplified\">\r\n");
        ReadUntil("version=\"1.0\">");
        Send("<auth xmlns='urn:ietf:params:xml:ns:xmpp-sasl' mechanism='PLAIN'>" +
             (QByteArray(1, '\0') + user + QByteArray(1, '\0') + password).toBase64() + "</auth>");
        ReadUntil("<success");
    }
    void Send(const QByteArray& text)
    {
        m_socket.write(text);
        m_socket.flush();
    }
    QByteArray ReadUntil(const QByteArray& part)
    {
        while (!m_in.contains(part) && m_socket.waitForReadyRead(10000))
            m_in += m_socket.readAll();
        return m_in;
    }
    // Sends a ping and reads to its answer: whatever the server sent before is in by then.
    QByteArray Settle(const QByteArray& id)
    {
        Send("<iq type='get' id='" + id + "'><ping xmlns='urn:xmpp:ping'/></iq>");
        return ReadUntil("id=\"" + id + "\"");
    }

private:
    QTcpSocket m_socket;
    QByteArray m_in;
};

// Alice's black list, changed by the test while the server runs.
struct BlackList
{
    bool Has(const QString& receiver, const QString& sender)
    {
        std::lock_guard<std::mutex> hold(lock);
        return receiver == "alice@mirel.test" && blocked.contains(sender);
    }
    void Set(const QSet<QString>& names)
    {
        std::lock_guard<std::mutex> hold(lock);
        blocked = names;
    }
    std::mutex lock;
    QSet<QString> blocked;
};

}  // namespace blacklisttest

using namespace blacklisttest;

TEST(XmppBlackList, NothingOfABlockedSenderReachesTheReceiverAndTheSenderIsAnsweredAsUsual)
{
    BlackList list;
    list.Set({"bob@mirel.test"});
    XmppServerOptions o;
    o.starttls = "";
    o.blocks = [&list](const QString& receiver, const QString& sender) { return list.Has(receiver, sender); };
    XmppServer server;
    ASSERT_TRUE(server.Start(o));
    auto presence = std::make_shared<PresenceModule>();
    presence->SetFriendshipSource([](const QString&, const QString&) { return true; });
    server.AddModule(presence);
    server.AddAccount({"alice@mirel.test", "pw-a", ""});
    server.AddAccount({"bob@mirel.test", "pw-b", ""});

    // Kept for an absent alice: not even kept.
    {
        Link bob(server.Port(), "bob", "pw-b");
        bob.Send("<message id='k1' to='alice@mirel.test' type='chat'><body>kept?</body></message>");
        EXPECT_TRUE(bob.ReadUntil("</a>").contains("<a xmlns=\"urn:xmpp:sm:2\" id=\"k1\""));
    }
    EXPECT_EQ(server.OfflineCount("alice@mirel.test"), 0);

    Link alice(server.Port(), "alice", "pw-a");
    alice.Send("<presence><show>online</show></presence>");
    alice.Settle("p0");
    Link bob(server.Port(), "bob", "pw-b");
    bob.Send("<presence><show>busy</show></presence>");
    bob.Send("<message id='b1' to='alice@mirel.test' type='chat'><body>blocked</body></message>");
    bob.Send("<presence type='subscribe' id='s1' to='alice@mirel.test'/>");
    const QByteArray bobSaw = bob.Settle("p1");
    EXPECT_TRUE(bobSaw.contains("<a xmlns=\"urn:xmpp:sm:2\" id=\"b1\"")) << bobSaw.constData();
    EXPECT_TRUE(bobSaw.contains("type=\"result\" id=\"s1\"")) << bobSaw.constData();
    EXPECT_FALSE(bobSaw.contains("type=\"error\"")) << bobSaw.constData();
    // Alice's own presence and messages still reach bob.
    EXPECT_TRUE(bobSaw.contains("<presence from=\"alice@mirel.test\"><show>online</show>"))
        << bobSaw.constData();
    alice.Send("<message id='a1' to='bob@mirel.test' type='chat'><body>to bob</body></message>");
    EXPECT_TRUE(bob.ReadUntil("to bob").contains("to bob"));

    const QByteArray aliceSaw = alice.Settle("p2");
    EXPECT_FALSE(aliceSaw.contains("bob@mirel.test\"><show>")) << aliceSaw.constData();
    EXPECT_FALSE(aliceSaw.contains("blocked")) << aliceSaw.constData();
    EXPECT_FALSE(aliceSaw.contains("subscribe")) << aliceSaw.constData();

    // Lifted: the next message comes through.
    list.Set({});
    bob.Send("<message id='b2' to='alice@mirel.test' type='chat'><body>let through</body></message>");
    EXPECT_TRUE(alice.ReadUntil("let through").contains("let through"));
    EXPECT_FALSE(alice.Settle("p3").contains("blocked"));
}

TEST(XmppBlackList, OneOnTheListStillEndsHerFriendshipWithTheOneWhoKeepsItAndHearsItDone)
{
    BlackList list;
    list.Set({"bob@mirel.test"});
    XmppServerOptions o;
    o.starttls = "";
    o.blocks = [&list](const QString& receiver, const QString& sender) { return list.Has(receiver, sender); };
    XmppServer server;
    ASSERT_TRUE(server.Start(o));
    auto presence = std::make_shared<PresenceModule>();
    std::mutex lock;
    QStringList recorded;
    presence->SetSubscriptionObserver([&](const QString& from, const QString& to, const QString& type) {
        std::lock_guard<std::mutex> hold(lock);
        recorded << from + " " + type + " " + to;
    });
    server.AddModule(presence);
    server.AddAccount({"alice@mirel.test", "pw-a", ""});
    server.AddAccount({"bob@mirel.test", "pw-b", ""});

    Link alice(server.Port(), "alice", "pw-a");
    alice.Send("<presence><show>online</show></presence>");
    alice.Settle("p0");
    Link bob(server.Port(), "bob", "pw-b");
    // Removing her, and refusing her: both are bob's own list, answered as done and recorded.
    bob.Send(
        "<presence type='unsubscribe' id='u1' to='alice@mirel.test'/>"
        "<presence type='unsubscribed' id='u2' to='alice@mirel.test'/>");
    const QByteArray bobSaw = bob.Settle("p1");
    EXPECT_TRUE(bobSaw.contains("type=\"result\" id=\"u1\"")) << bobSaw.constData();
    EXPECT_TRUE(bobSaw.contains("type=\"result\" id=\"u2\"")) << bobSaw.constData();
    {
        std::lock_guard<std::mutex> hold(lock);
        EXPECT_EQ(recorded, QStringList({"bob@mirel.test unsubscribe alice@mirel.test",
                                         "bob@mirel.test unsubscribed alice@mirel.test"}));
    }
    // Nothing of it reaches alice, live or kept.
    EXPECT_FALSE(alice.Settle("p2").contains("subscribe")) << "the removal reached the one who blocked";
    EXPECT_EQ(server.OfflineCount("alice@mirel.test"), 0);
}
