// One hostile local program against the operator that every user of the machine shares: without
// any credentials it sends the authentication server a login document nested 300,000 deep, then
// holds 300 connections to that server and 520 XMPP links it never logs in (every local client
// comes from 127.0.0.1). alice's program still logs in as usual, and a message from her friend bob
// reaches her window: the operator neither ended nor shut her out.
#include "tests/e2e/ChatSteps.h"
#include "tests/e2e/hostile/HostilePeer.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslSocket>
#include <QtNetwork/QTcpSocket>

#include <memory>
#include <vector>

namespace {

using e2e::HostilePeer;
using e2e::Node;
using e2e::Person;

quint16 PortOf(const e2e::Operator& op, const char* server)
{
    return static_cast<quint16>(op.Address(server).section(':', -1).toUInt());
}

TEST(LockOut, OneHostileProgramNeitherEndsTheOperatorNorShutsTheOthersOut)
{
    e2e::Screen screen;
    ASSERT_TRUE(screen.Ready()) << screen.Error().toStdString();
    e2e::Operator op;
    ASSERT_TRUE(op.Ready()) << op.Output().toStdString();
    const auto alice = std::make_unique<Person>("alice", "alice-password", screen, op);
    ASSERT_TRUE(alice->Start()) << alice->Error().toStdString();
    alice->Arrange(0);

    // The deep login document, answered (refused) instead of ending the operator.
    QSslSocket deep;
    QSslConfiguration tls = deep.sslConfiguration();
    tls.setCaCertificates(QSslCertificate::fromPath(op.Address("ca")));
    deep.setSslConfiguration(tls);
    deep.connectToHostEncrypted("127.0.0.1", PortOf(op, "auth"));
    ASSERT_TRUE(deep.waitForEncrypted(10000)) << deep.errorString().toStdString();
    const QByteArray body = QByteArray("<a>").repeated(300000) + QByteArray("</a>").repeated(300000);
    deep.write("POST /quelor/login.do HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
               QByteArray::number(body.size()) + "\r\n\r\n" + body);
    QByteArray answer;
    while (!answer.contains("\r\n\r\n") && deep.waitForReadyRead(10000))
        answer += deep.readAll();
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 ")) << answer.left(80).constData();

    // The connections it holds and never uses.
    std::vector<std::unique_ptr<QTcpSocket>> held;
    const auto hold = [&](const char* server, int count) {
        for (int i = 0; i < count; ++i) {
            held.push_back(std::make_unique<QTcpSocket>());
            held.back()->connectToHost("127.0.0.1", PortOf(op, server));
            held.back()->waitForConnected(5000);
        }
    };
    hold("auth", 300);
    hold("xmpp", 520);
    QThread::msleep(500);

    ASSERT_TRUE(alice->LogIn(true)) << alice->Error().toStdString();
    HostilePeer bob(op.Output());
    ASSERT_TRUE(bob.LogIn("bob", "bob-password")) << bob.Error().toStdString();
    bob.Send(
        "<message type=\"chat\" to=\"alice@mirel.test\" id=\"lock-1\"><body>still here</body></message>");
    const Node chat = e2e::OpenChat(*alice, "Bob");
    ASSERT_FALSE(chat.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    EXPECT_TRUE(e2e::Shows(*alice, chat, "still here")) << e2e::Describe(alice->Tree()).toStdString();
}

}  // namespace
