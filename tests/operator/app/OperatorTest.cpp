// The operator program starts, prints its servers' ports, answers the XMPP stream header on the
// printed port with the accounts' domain, and creates a session on its HTTP binding; its demo
// accounts, friends in the address book, see each other's presence, and its secretary contact
// answers.
#include "tests/common/OperatorXmppLink.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslSocket>
#include <QtNetwork/QTcpSocket>

namespace {

const char kHeader[] =
    "<?xml version='1.0'?><stream:stream to=\"mirel.test\" version=\"1.0\" "
    "xmlns:stream=\"http://etherx.jabber.org/streams\" xmlns=\"jabber:client:simplified\">\r\n";

// The operator program on a fresh data folder, until it has printed "ready".
class Operator
{
public:
    Operator()
    {
        if (!m_dir.isValid())
            return;
        m_process.start(mireltest::BinaryPath("bin/mirel-operator"), {"--data", m_dir.path()});
        if (!m_process.waitForStarted())
            return;
        while (!m_out.contains("ready\n") && m_process.state() == QProcess::Running &&
               m_process.waitForReadyRead(60000))
            m_out += m_process.readAllStandardOutput();
    }
    ~Operator()
    {
        if (m_process.state() == QProcess::Running) {
            m_process.terminate();
            m_process.waitForFinished(10000);
        }
    }
    bool Ready() const { return m_out.contains("ready\n"); }
    quint16 Port(const char* server) const
    {
        const QRegularExpressionMatch m =
            QRegularExpression(QString::fromLatin1(server) + " 127\\.0\\.0\\.1:(\\d+)")
                .match(QString::fromUtf8(m_out));
        return m.hasMatch() ? static_cast<quint16>(m.captured(1).toUInt()) : 0;
    }

    QTemporaryDir m_dir;
    QProcess m_process;
    QByteArray m_out;
};

// An XMPP link logged in with PLAIN over TLS.
using Link = mireltest::OperatorXmppLink;

}  // namespace

TEST(MirelOperator, DemoAccountsSeeEachOthersPresenceAndTheSecretaryAnswers)
{
    Operator op;
    ASSERT_TRUE(op.Ready()) << op.m_out.constData();
    Link alice(op.Port("xmpp"), "alice", "alice-password");
    ASSERT_TRUE(alice.LoggedIn());
    alice.Send("<presence><show>online</show></presence>");
    Link bob(op.Port("xmpp"), "bob", "bob-password");
    ASSERT_TRUE(bob.LoggedIn());
    bob.Send("<presence><show>busy</show></presence>");
    EXPECT_TRUE(
        alice.ReadUntil("</presence>").contains("<presence from=\"bob@mirel.test\"><show>busy</show>"));
    EXPECT_TRUE(
        bob.ReadUntil("</presence>").contains("<presence from=\"alice@mirel.test\"><show>online</show>"));

    alice.Send("<message type='chat' id='s1' to='10000@mirel.test'><body>hi</body></message>");
    const QByteArray answer = alice.ReadUntil("</body></message>");
    EXPECT_TRUE(answer.contains("<a xmlns=\"urn:xmpp:sm:2\" id=\"s1\" from=\"10000@mirel.test\""))
        << answer.constData();
    EXPECT_TRUE(answer.contains("from=\"10000@mirel.test\" to=\"alice@mirel.test\"><body>"))
        << answer.constData();
}

TEST(MirelOperator, StartsAndAnswersOnItsPrintedPort)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess op;
    op.start(mireltest::BinaryPath("bin/mirel-operator"), {"--data", dir.path()});
    ASSERT_TRUE(op.waitForStarted());
    QByteArray out;
    while (!out.contains("ready\n") && op.state() == QProcess::Running && op.waitForReadyRead(60000))
        out += op.readAllStandardOutput();
    ASSERT_TRUE(out.contains("ready\n")) << out.constData() << op.readAllStandardError().constData();
    const QRegularExpressionMatch m =
        QRegularExpression("xmpp 127\\.0\\.0\\.1:(\\d+)").match(QString::fromUtf8(out));
    ASSERT_TRUE(m.hasMatch());
    EXPECT_TRUE(QFile::exists(dir.path() + "/accounts.json"));
    EXPECT_TRUE(QFile::exists(dir.path() + "/tls/ca.pem"));

    QTcpSocket socket;
    socket.connectToHost("127.0.0.1", static_cast<quint16>(m.captured(1).toUInt()));
    ASSERT_TRUE(socket.waitForConnected(10000));
    socket.write(
        "<?xml version='1.0'?><stream:stream to=\"mirel.test\" version=\"1.0\" "
        "xmlns:stream=\"http://etherx.jabber.org/streams\" xmlns=\"jabber:client:simplified\">\r\n");
    QByteArray answer;
    while (!answer.contains("starttls=\"supported\"") && socket.waitForReadyRead(10000))
        answer += socket.readAll();
    EXPECT_TRUE(answer.contains("from=\"mirel.test\"")) << answer.constData();
    EXPECT_TRUE(answer.contains("starttls=\"supported\"")) << answer.constData();

    const QRegularExpressionMatch b =
        QRegularExpression("bosh 127\\.0\\.0\\.1:(\\d+)").match(QString::fromUtf8(out));
    ASSERT_TRUE(b.hasMatch()) << out.constData();
    // The binding speaks HTTPS with the operator's certificate.
    QSslSocket http;
    QSslConfiguration tls = http.sslConfiguration();
    tls.setCaCertificates(QSslCertificate::fromPath(dir.path() + "/tls/ca.pem"));
    http.setSslConfiguration(tls);
    http.connectToHostEncrypted("127.0.0.1", static_cast<quint16>(b.captured(1).toUInt()));
    ASSERT_TRUE(http.waitForEncrypted(10000)) << http.errorString().toStdString();
    const QByteArray create =
        "<body content='text/xml;charset=utf-8' from='alice@mirel.test/pc' hold='1' rid='5' "
        "to='mirel.test' wait='10' xmlns='http://jabber.org/protocol/httpbind'/>";
    http.write("POST /bosh HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
               QByteArray::number(create.size()) + "\r\n\r\n" + create);
    QByteArray created;
    while (!created.contains("/>") && http.waitForReadyRead(10000))
        created += http.readAll();
    EXPECT_TRUE(created.startsWith("HTTP/1.1 200")) << created.constData();
    EXPECT_TRUE(created.contains("authid='")) << created.constData();

    // The microblog gateway, whose requests carry the account's token, speaks HTTPS too.
    const QRegularExpressionMatch mb =
        QRegularExpression("microblog 127\\.0\\.0\\.1:(\\d+)").match(QString::fromUtf8(out));
    ASSERT_TRUE(mb.hasMatch()) << out.constData();
    QSslSocket gateway;
    gateway.setSslConfiguration(tls);
    gateway.connectToHostEncrypted("127.0.0.1", static_cast<quint16>(mb.captured(1).toUInt()));
    ASSERT_TRUE(gateway.waitForEncrypted(10000)) << gateway.errorString().toStdString();

    // The upload listener (feed-and-settings requests too) speaks HTTPS as well.
    const QRegularExpressionMatch u =
        QRegularExpression("upload 127\\.0\\.0\\.1:(\\d+)").match(QString::fromUtf8(out));
    ASSERT_TRUE(u.hasMatch()) << out.constData();
    QSslSocket upload;
    upload.setSslConfiguration(tls);
    upload.connectToHostEncrypted("127.0.0.1", static_cast<quint16>(u.captured(1).toUInt()));
    ASSERT_TRUE(upload.waitForEncrypted(10000)) << upload.errorString().toStdString();

    // The mini portal page the companion shows after a login, on the start-picture server's plain
    // HTTP.
    const QRegularExpressionMatch sp =
        QRegularExpression("startpics 127\\.0\\.0\\.1:(\\d+)").match(QString::fromUtf8(out));
    ASSERT_TRUE(sp.hasMatch()) << out.constData();
    QTcpSocket mini;
    mini.connectToHost("127.0.0.1", static_cast<quint16>(sp.captured(1).toUInt()));
    ASSERT_TRUE(mini.waitForConnected(10000));
    mini.write("GET /pweb/pweb4/index.do?uid=someone HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray page;
    while (!page.contains("</html>") && mini.waitForReadyRead(10000))
        page += mini.readAll();
    EXPECT_TRUE(page.startsWith("HTTP/1.1 200")) << page.constData();
    EXPECT_TRUE(page.contains(QString::fromUtf8("Mirel微门户").toUtf8())) << page.constData();

    op.terminate();
    EXPECT_TRUE(op.waitForFinished(10000));
    EXPECT_EQ(op.exitCode(), 0);
}

// The SIP registrar: printed with its port, each account given a SIP password at the first start,
// and both kept across a restart on the same folder.
TEST(MirelOperator, SipPasswordsMadeOnceAndTheRegistrarKeepsItsPort)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto run = [&](QByteArray* out) {
        QProcess op;
        op.start(mireltest::BinaryPath("bin/mirel-operator"), {"--data", dir.path()});
        if (!op.waitForStarted())
            return;
        while (!out->contains("ready\n") && op.state() == QProcess::Running && op.waitForReadyRead(60000))
            *out += op.readAllStandardOutput();
        op.terminate();
        op.waitForFinished(10000);
    };
    auto passwords = [&] {
        QFile file(dir.path() + "/accounts.json");
        QStringList found;
        if (file.open(QIODevice::ReadOnly))
            for (const QJsonValue& entry :
                 QJsonDocument::fromJson(file.readAll()).object().value("accounts").toArray())
                found << entry.toObject().value("sipPassword").toString();
        return found;
    };
    const QRegularExpression sip("sip 127\\.0\\.0\\.1:(\\d+)");
    QByteArray first;
    run(&first);
    const QRegularExpressionMatch m1 = sip.match(QString::fromUtf8(first));
    ASSERT_TRUE(m1.hasMatch()) << first.constData();
    const QStringList made = passwords();
    ASSERT_GE(made.size(), 2);
    for (const QString& password : made)
        EXPECT_GE(password.size(), 16) << password.toStdString();
    EXPECT_NE(made[0], made[1]);

    QByteArray second;
    run(&second);
    const QRegularExpressionMatch m2 = sip.match(QString::fromUtf8(second));
    ASSERT_TRUE(m2.hasMatch()) << second.constData();
    EXPECT_EQ(m2.captured(1), m1.captured(1));
    EXPECT_EQ(passwords(), made);
}
