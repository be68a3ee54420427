// The message manager end to end: its sends go through chatlink in this process (or in a client
// process of its own) to the operator's XMPP server. No message is lost and none is sent twice
// when the connection drops, when the server restarts, or when the client process is killed
// after a message was stored and before it was handed on.
#include "operator/xmpp/XmppServer.h"
#include "tests/client/logic/Message/peer/MessageSession.h"
#include "tests/common/TestSupport.h"

#include "client/api/MessageData.h"
#include "client/db/DBMessage.h"

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const char kMe[] = "10001";
const char kPeer[] = "20002";

class MessagePeerTest : public ::testing::Test
{
protected:
    // The accounts are added after Start, and the restart test repeats that same order on its
    // second Start.
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(server.Start(mirelpeers::XmppServerOptions()));
        AddAccounts();
    }
    void TearDown() override { server.Stop(); }

    void AddAccounts()
    {
        server.AddAccount({QStringLiteral("10001@mirel.test"), "", QStringLiteral("token-a")});
        server.AddAccount({QStringLiteral("20002@mirel.test"), "", QStringLiteral("token-b")});
    }

    // Message stanzas from the own account to the peer whose body holds `text`, as the server saw them.
    int Arrived(const QString& text) const
    {
        int n = 0;
        for (const mirelpeers::XmppReceived& r : server.Received())
            if (r.name == QLatin1String("message") && r.account == QLatin1String("10001@mirel.test") &&
                r.Attr("to").startsWith(QLatin1String("20002@")) && r.xml.contains(text.toUtf8()))
                ++n;
        return n;
    }
    // This accepts more than `count`, so it proves arrival but not uniqueness; the tests compare
    // Arrived with 1 afterwards to catch a duplicate.
    bool WaitArrived(const QString& text, int count)
    {
        return mireltest::WaitFor([&] { return Arrived(text) >= count; }, 20000);
    }

    QTemporaryDir tmp;
    mirelpeers::XmppServer server;
};

struct StoredStatus
{
    QString msgId;
    int status;
};

class InProcessTest : public MessagePeerTest
{
protected:
    // The server must already be running, because the session stores its port at Open and uses it
    // for each login.
    void SetUp() override
    {
        MessagePeerTest::SetUp();
        ASSERT_TRUE(session.Open(tmp.path(), kMe, QStringLiteral("token-a"), server.Port()));
    }
    // The session closes first, while the server is still there, and only then does the base stop
    // the server.
    void TearDown() override
    {
        session.Close();
        MessagePeerTest::TearDown();
    }

    // Login's 0 only says the register command went out. The outcome arrives later as a bus event
    // that raises `logins`, so the count is taken beforehand and an earlier login can't satisfy
    // the wait.
    void LoginAndWait()
    {
        const int before = session.logins;
        ASSERT_EQ(session.Login(), 0);
        ASSERT_TRUE(mireltest::WaitFor(
            [&] {
                // The test body runs no event loop of its own, so events posted to this thread are
                // delivered here; without that a queued login result could not reach
                // Session::customEvent.
                QCoreApplication::sendPostedEvents();
                return session.logins > before;
            },
            20000));
    }
    bool Pump(const std::function<bool()>& done)
    {
        return mireltest::WaitFor(
            [&] {
                QCoreApplication::sendPostedEvents();
                return done();
            },
            20000);
    }
    void Send(const QString& msgId, const QString& body)
    {
        MessageSendMsgRequest request;
        request.m_strFrom = QString::fromLatin1(kMe);
        request.m_strTo = QString::fromLatin1(kPeer);
        request.m_strType = QStringLiteral("chat");
        request.m_strBody = body;
        request.m_strMsgId = msgId;
        session.Manager()->SendOneToOneMessage(request);
    }
    // This reads the row from the database rather than asking the queue, so it shows what a
    // restarted client would find.
    int StoredStatusOf(const QString& msgId)
    {
        MessageRecordRow row;
        DBMessage::DB_MSG_GetSingleMsgRecord(QString(), QString::fromLatin1(kPeer), msgId, row);
        return row.msgStatus;
    }

    msgpeer::Session session;
};

}  // namespace

// Each round has the same shape: lose the link, write a message, sign in again, then wait for the
// server and for the client's own success signal, since the server can have a message before the
// client knows it.
TEST_F(InProcessTest, DroppedConnectionAndServerRestartLoseNothing)
{
    QStringList sent;
    // Connected before the first login, so no success signal can be missed.
    QObject::connect(session.Manager()->GetMessageQueue(), &MessageQueue::SendMsgSuccess,
                     [&](const QString& id) { sent.append(id); });
    LoginAndWait();
    Send("m-1", QStringLiteral("first words"));
    ASSERT_TRUE(WaitArrived(QStringLiteral("first words"), 1));
    ASSERT_TRUE(Pump([&] { return sent.contains("m-1"); }));
    EXPECT_EQ(StoredStatusOf("m-1"), MessageStatus_Sent);

    // The connection drops: a message written meanwhile waits in the queue and goes out once the
    // client is signed in again.
    const int losses = session.losses;
    ASSERT_TRUE(server.DropLink(QStringLiteral("10001@mirel.test")));
    // The session raises `losses` and switches the queue offline in the same event handler, so
    // once the count moves the next Send can't go out on the old link.
    ASSERT_TRUE(Pump([&] { return session.losses > losses; }));
    Send("m-2", QStringLiteral("while the line was down"));
    // Still held after Send returns: the message was queued, not dropped for lack of a connection.
    EXPECT_TRUE(session.Manager()->GetMessageQueue()->Holds("m-2"));
    LoginAndWait();
    ASSERT_TRUE(WaitArrived(QStringLiteral("while the line was down"), 1));
    ASSERT_TRUE(Pump([&] { return sent.contains("m-2"); }));
    EXPECT_EQ(Arrived(QStringLiteral("while the line was down")), 1);

    // The server restarts on its port: the same again.
    const int port = server.Port();
    // A loss counts only while the session is online, so several reports of one drop count once.
    // The login above put it back online, which lets this stop raise the count again.
    const int before = session.losses;
    server.Stop();
    ASSERT_TRUE(Pump([&] { return session.losses > before; }));
    Send("m-3", QStringLiteral("across the restart"));
    mirelpeers::XmppServerOptions options;
    // The session keeps the port it was opened with, so the new server has to listen on the same
    // one.
    options.port = port;
    ASSERT_TRUE(server.Start(options));
    AddAccounts();
    LoginAndWait();
    ASSERT_TRUE(WaitArrived(QStringLiteral("across the restart"), 1));
    ASSERT_TRUE(Pump([&] { return sent.contains("m-3"); }));
    EXPECT_EQ(StoredStatusOf("m-3"), MessageStatus_Sent);
    EXPECT_FALSE(session.Manager()->GetMessageQueue()->HoldsAny());
    EXPECT_EQ(Arrived(QStringLiteral("across the restart")), 1);
}

// This uses the plain fixture, because each client here is a process of its own. They share one
// folder, so the later ones open the database the killed one left behind.
TEST_F(MessagePeerTest, KilledBetweenStoreAndSendTheMessageGoesOutOnceAfterRestart)
{
    const QString folder = tmp.path();
    // The arguments follow the client's order: folder, port, user, token, then the mode with its
    // id and body.
    auto run = [&](const QStringList& extra) {
        auto process = std::make_unique<QProcess>();
        QStringList args{folder, QString::number(server.Port()), kMe, QStringLiteral("token-a")};
        args += extra;
        process->start(mireltest::BinaryPath(QStringLiteral("bin/mirel_message_client")), args);
        return process;
    };
    auto readUntil = [](QProcess& process, const QByteArray& line) {
        QByteArray out;
        const bool seen = mireltest::WaitFor(
            [&] {
                // Waiting on the process collects its output without an event loop. The output is
                // gathered in `out` because a line may come in pieces, and an early exit ends the
                // wait before the 30 seconds are up.
                process.waitForReadyRead(50);
                out += process.readAllStandardOutput();
                return out.contains(line) || process.state() == QProcess::NotRunning;
            },
            30000);
        return seen && out.contains(line);
    };

    auto hanging =
        run({QStringLiteral("hang"), QStringLiteral("k-1"), QStringLiteral("written before the kill")});
    // The client prints this from inside the hand-over to chatlink and then sleeps, so at this
    // moment the message is stored but not yet passed on.
    ASSERT_TRUE(readUntil(*hanging, "STORED k-1")) << hanging->readAllStandardError().toStdString();
    hanging->kill();  // SIGKILL
    ASSERT_TRUE(hanging->state() == QProcess::NotRunning || hanging->waitForFinished(10000));
    // Zero confirms the kill came before the send; otherwise the single arrival below would prove
    // nothing about the restart.
    EXPECT_EQ(Arrived(QStringLiteral("written before the kill")), 0);

    // These arguments name no message, so whatever this client sends must come from the tables.
    auto resumed = run({QStringLiteral("run")});
    ASSERT_TRUE(readUntil(*resumed, "IDLE")) << resumed->readAllStandardError().toStdString();
    // (waitForFinished answers false for a program that has ended already)
    ASSERT_TRUE(resumed->state() == QProcess::NotRunning || resumed->waitForFinished(10000));
    // A client that couldn't log in ends with 2, so 0 means the queue really ran empty after a
    // login.
    EXPECT_EQ(resumed->exitCode(), 0);
    EXPECT_EQ(Arrived(QStringLiteral("written before the kill")), 1);

    // A further run finds nothing left to send.
    auto again = run({QStringLiteral("run")});
    ASSERT_TRUE(readUntil(*again, "IDLE"));
    ASSERT_TRUE(again->state() == QProcess::NotRunning || again->waitForFinished(10000));
    // The server has run throughout and counts across all three clients: 0 after the kill, 1 after
    // the resumed run and still 1 now, so the resumed run left nothing in the tables that would be
    // sent again.
    EXPECT_EQ(Arrived(QStringLiteral("written before the kill")), 1);
}
