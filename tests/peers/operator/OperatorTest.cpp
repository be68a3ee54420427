// The operator program starts, prints its servers' ports and answers the XMPP stream header on
// the printed port with the accounts' domain.
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QTcpSocket>

// Starts the operator program on an empty folder, waits for its ready line, takes the XMPP port
// from the output and opens a stream there. It ends by asking the program to terminate and expects
// exit code 0. op is declared after dir, so a failed ASSERT kills the program before its folder is
// removed.
TEST(MirelOperator, StartsAndAnswersOnItsPrintedPort)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess op;
    op.start(mireltest::BinaryPath("bin/mirel-operator"), {"--data", dir.path()});
    ASSERT_TRUE(op.waitForStarted());
    QByteArray out;
    // Output can arrive in pieces, so it is collected until the line is whole; 60 s limits each
    // wait, not the total.
    while (!out.contains("ready\n") && op.state() == QProcess::Running && op.waitForReadyRead(60000))
        out += op.readAllStandardOutput();
    ASSERT_TRUE(out.contains("ready\n")) << out.constData() << op.readAllStandardError().constData();
    const QRegularExpressionMatch m = QRegularExpression("xmpp 127\\.0\\.0\\.1:(\\d+)").match(QString::fromUtf8(out));
    ASSERT_TRUE(m.hasMatch());
    EXPECT_TRUE(QFile::exists(dir.path() + "/accounts.json"));
    EXPECT_TRUE(QFile::exists(dir.path() + "/tls/ca.pem"));

    QTcpSocket socket;
    socket.connectToHost("127.0.0.1", static_cast<quint16>(m.captured(1).toUInt()));
    ASSERT_TRUE(socket.waitForConnected(10000));
    socket.write("<?xml version='1.0'?><stream:stream to=\"mirel.test\" version=\"1.0\" "
                 "xmlns:stream=\"http://etherx.jabber.org/streams\" xmlns=\"jabber:client:simplified\">\r\n");
    QByteArray answer;
    while (!answer.contains("starttls=\"supported\"") && socket.waitForReadyRead(10000))
        answer += socket.readAll();
    EXPECT_TRUE(answer.contains("from=\"mirel.test\"")) << answer.constData();
    EXPECT_TRUE(answer.contains("starttls=\"supported\"")) << answer.constData();

    op.terminate();
    EXPECT_TRUE(op.waitForFinished(10000));
    EXPECT_EQ(op.exitCode(), 0);
}
