// The operator's HTTP server as its servers use it: the refusals of the server core come back to
// a client as statuses, idle and unfinished connections end, one peer holds a bounded number of
// connections, and what is recorded is bounded (nothing at all when recording is off).
#include "operator/auth/HttpPeerServer.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtNetwork/QTcpSocket>

#include <memory>
#include <vector>

using mirelpeers::HttpPeerAnswer;
using mirelpeers::HttpPeerRequest;
using mirelpeers::HttpPeerServer;

namespace {

HttpPeerAnswer Hello(const HttpPeerRequest&)
{
    HttpPeerAnswer answer;
    answer.body = "hello";
    return answer;
}

// Sends the bytes on a new connection and reads until the server closes it (10 s at most).
QByteArray Exchange(int port, const QByteArray& bytes)
{
    QTcpSocket socket;
    socket.connectToHost("127.0.0.1", static_cast<quint16>(port));
    if (!socket.waitForConnected(5000))
        return QByteArray();
    socket.write(bytes);
    socket.waitForBytesWritten(5000);
    QByteArray in;
    QElapsedTimer timer;
    timer.start();
    while (socket.state() == QAbstractSocket::ConnectedState && timer.elapsed() < 10000) {
        socket.waitForReadyRead(200);
        in += socket.readAll();
    }
    return in + socket.readAll();
}

}  // namespace

TEST(HttpPeerServerCore, RefusesLongHeadsAndBodiesWithTheirStatus)
{
    HttpPeerServer server;
    mirelpeers::HttpLimits limits;
    limits.bodyBytes = 1024 * 1024;
    server.SetLimits(limits);
    ASSERT_TRUE(server.Start(Hello));
    const struct
    {
        const char* name;
        QByteArray wire;
        const char* status;
    } cases[] = {
        {"head past its limit", "GET / HTTP/1.1\r\nX: " + QByteArray(200 * 1024, 'a') + "\r\n\r\n",
         "HTTP/1.1 431 "},
        {"body past its limit",
         "POST / HTTP/1.1\r\nContent-Length: 2000000\r\n\r\n" + QByteArray(2000000, 'b'), "HTTP/1.1 413 "},
        {"a length no body can have", "POST / HTTP/1.1\r\nContent-Length: 9999999999\r\n\r\n",
         "HTTP/1.1 413 "},
        {"an ordinary request", "GET / HTTP/1.1\r\n\r\n", "HTTP/1.1 200 "},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Exchange(server.Port(), c.wire).startsWith(c.status)) << c.name;
    // Only the request that was read whole was handed on.
    ASSERT_EQ(server.Requests().size(), 1u);
}

TEST(HttpPeerServerCore, IdleAndUnfinishedConnectionsEnd)
{
    HttpPeerServer server;
    mirelpeers::HttpLimits limits;
    limits.idleMs = 300;
    server.SetLimits(limits);
    ASSERT_TRUE(server.Start(Hello));

    // A byte every 100 ms never brings the head to its end: the request gets 408 in time.
    QTcpSocket slow;
    slow.connectToHost("127.0.0.1", static_cast<quint16>(server.Port()));
    ASSERT_TRUE(slow.waitForConnected(5000));
    QElapsedTimer timer;
    timer.start();
    const QByteArray head = "GET / HTTP/1.1\r\nX-Slow: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
    QByteArray in;
    for (int i = 0; i < head.size() && slow.state() == QAbstractSocket::ConnectedState; ++i) {
        slow.write(head.mid(i, 1));
        slow.waitForBytesWritten(1000);
        slow.waitForReadyRead(100);
        in += slow.readAll();
    }
    EXPECT_TRUE(in.startsWith("HTTP/1.1 408 ")) << in.constData();
    EXPECT_LT(timer.elapsed(), 2000);

    // A connection that sends nothing goes without an answer.
    EXPECT_TRUE(Exchange(server.Port(), QByteArray()).isEmpty());
}

TEST(HttpPeerServerCore, OnePeerHoldsABoundedNumberOfConnections)
{
    HttpPeerServer server;
    mirelpeers::HttpLimits limits;
    limits.perPeer = 3;
    server.SetLimits(limits);
    ASSERT_TRUE(server.Start(Hello));
    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (int i = 0; i < 3; ++i) {
        held.emplace_back(new QTcpSocket);
        held.back()->connectToHost("127.0.0.1", static_cast<quint16>(server.Port()));
        ASSERT_TRUE(held.back()->waitForConnected(5000));
        held.back()->write("GET / HTTP/1.1\r\n");  // unfinished: the server keeps it open
        held.back()->waitForBytesWritten(1000);
    }
    // A fourth is served: the one of the three quiet the longest, the first, made room, and the
    // other two are held still.
    EXPECT_TRUE(Exchange(server.Port(), "GET / HTTP/1.1\r\n\r\n").startsWith("HTTP/1.1 200 "));
    EXPECT_TRUE(held[0]->waitForDisconnected(2000) || held[0]->state() == QAbstractSocket::UnconnectedState);
    for (size_t i = 1; i < held.size(); ++i) {
        held[i]->waitForReadyRead(0);
        EXPECT_EQ(held[i]->state(), QAbstractSocket::ConnectedState) << i;
    }
}

TEST(HttpPeerServerCore, RecordsABoundedNumberOfRequestsAndNoneWhenRecordingIsOff)
{
    HttpPeerServer recording;
    ASSERT_TRUE(recording.Start(Hello));
    HttpPeerServer quiet;
    quiet.SetRecording(false);
    ASSERT_TRUE(quiet.Start(Hello));
    const QByteArray login = "POST /login HTTP/1.1\r\nContent-Length: 6\r\n\r\nsecret";
    for (int i = 0; i < HttpPeerServer::kMaxRecorded + 20; ++i)
        ASSERT_TRUE(Exchange(recording.Port(), login).startsWith("HTTP/1.1 200 "));
    EXPECT_EQ(recording.Requests().size(), static_cast<size_t>(HttpPeerServer::kMaxRecorded));
    EXPECT_TRUE(Exchange(quiet.Port(), login).startsWith("HTTP/1.1 200 "));
    EXPECT_TRUE(quiet.Requests().empty());
}
