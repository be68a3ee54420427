// The operator's HTTP server as its servers use it: the refusals of the server core come back to
// a client as statuses, idle and unfinished connections end, one peer holds a bounded number of
// connections, and what is recorded is bounded (nothing at all when recording is off).
#include "operator/auth/HttpPeerServer.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtNetwork/QTcpSocket>

#include <algorithm>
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

// A body whose bytes keep moving, each within the idle time, is still cut once the request is past
// its whole deadline; one that keeps to the rate the deadline grows with is read to its end.
TEST(HttpPeerServerCore, ABodyThatTricklesInIsCutByTheRequestsWholeDeadline)
{
    HttpPeerServer server;
    mirelpeers::HttpLimits limits;
    limits.idleMs = 300;
    limits.minBodyRate = 16 * 1024;
    server.SetLimits(limits);
    ASSERT_TRUE(server.Start(Hello));
    auto send = [&](int bytes, int chunk, int pauseMs, qint64* took) {
        QTcpSocket socket;
        socket.connectToHost("127.0.0.1", static_cast<quint16>(server.Port()));
        EXPECT_TRUE(socket.waitForConnected(5000));
        QElapsedTimer timer;
        timer.start();
        socket.write("POST / HTTP/1.1\r\nContent-Length: " + QByteArray::number(bytes) + "\r\n\r\n");
        QByteArray in;
        for (int sent = 0; sent < bytes && socket.state() == QAbstractSocket::ConnectedState && in.isEmpty();
             sent += chunk) {
            socket.write(QByteArray(std::min(chunk, bytes - sent), 'b'));
            socket.waitForBytesWritten(1000);
            socket.waitForReadyRead(pauseMs);
            in += socket.readAll();
        }
        while (in.isEmpty() && socket.state() == QAbstractSocket::ConnectedState && timer.elapsed() < 5000) {
            socket.waitForReadyRead(100);
            in += socket.readAll();
        }
        *took = timer.elapsed();
        return in;
    };
    qint64 took = 0;
    // A byte every 100 ms, 60 of them: cut near 300 ms, long before its end.
    const QByteArray trickled = send(60, 1, 100, &took);
    EXPECT_TRUE(trickled.startsWith("HTTP/1.1 408 ")) << trickled.constData();
    EXPECT_LT(took, 3000);
    // 64 KB in eight pauses of 100 ms: 8 KB a pause keeps well within 16 KB a second.
    const QByteArray steady = send(64 * 1024, 8 * 1024, 100, &took);
    EXPECT_TRUE(steady.startsWith("HTTP/1.1 200 ")) << steady.left(200).constData();
}

// An answer given with a delay is written that long after its request, and meanwhile another
// connection is served at once.
TEST(HttpPeerServerCore, ADelayedAnswerWaitsAndHoldsUpNoOtherConnection)
{
    HttpPeerServer server;
    ASSERT_TRUE(server.Start([](const HttpPeerRequest& request) {
        HttpPeerAnswer answer = Hello(request);
        answer.delayMs = request.path == "/slow" ? 600 : 0;
        return answer;
    }));
    QTcpSocket slow;
    slow.connectToHost("127.0.0.1", static_cast<quint16>(server.Port()));
    ASSERT_TRUE(slow.waitForConnected(5000));
    QElapsedTimer timer;
    timer.start();
    slow.write("GET /slow HTTP/1.1\r\n\r\n");
    slow.waitForBytesWritten(1000);
    EXPECT_TRUE(Exchange(server.Port(), "GET / HTTP/1.1\r\n\r\n").startsWith("HTTP/1.1 200 "));
    EXPECT_LT(timer.elapsed(), 500);
    QByteArray in;
    while (!in.contains("hello") && timer.elapsed() < 5000) {
        slow.waitForReadyRead(100);
        in += slow.readAll();
    }
    in += slow.readAll();
    EXPECT_TRUE(in.startsWith("HTTP/1.1 200 ")) << in.constData();
    EXPECT_GE(timer.elapsed(), 550);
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
