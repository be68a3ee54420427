// The operator program starts, prints its servers' ports, answers the XMPP stream header on the
// printed port with the accounts' domain, and creates a session on its HTTP binding.
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QTcpSocket>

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
    QTcpSocket http;
    http.connectToHost("127.0.0.1", static_cast<quint16>(b.captured(1).toUInt()));
    ASSERT_TRUE(http.waitForConnected(10000));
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

    op.terminate();
    EXPECT_TRUE(op.waitForFinished(10000));
    EXPECT_EQ(op.exitCode(), 0);
}
