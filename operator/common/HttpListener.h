// The server core that every HTTP server of the operator is built on: a TCP listener on a peer
// thread's event loop (operator/common/ListenerThread.h), plain or TLS over Qt's OpenSSL sockets with
// the operator's certificate files, that reads requests with HttpRequestReader and holds each
// connection to the same limits:
// - a head above `headBytes` is refused with 431, a body above the request's limit with 413, a
//   request that is not HTTP with 400, each answer closing the connection;
// - a connection must bring a whole head (its TLS handshake included) within `idleMs` of its start
//   or of its previous answer, and a body must not stand still longer than that; past it the
//   connection is closed (an unfinished request gets 408). A request also has a whole deadline
//   from its start: `idleMs`, and a second more for every `minBodyRate` bytes of its body that
//   came, so a body that trickles in is cut (408) however often a byte moves, while one sent at
//   any real speed is not. While a request waits for its answer there is no time limit (a server
//   may hold it, as the binding does);
// - one peer address holds at most `perPeer` connections at once; a further one takes the place of
//   the peer's connection that has been quiet the longest (no byte read or written), one with no
//   request waiting for its answer first, which is closed at once: one local program that holds
//   connections it never uses shuts no other client of the same address out, and what the held
//   connections take stays bounded;
// - every connection counts among the process's connections without a login
//   (UnloggedConnections.h), those whose head has not come taken first at that bound;
// - while a request waits for its answer nothing more is read from its connection, so what the
//   peer sends meanwhile waits in the socket's bounded buffer;
// - a large body is released once answered, and the memory it took handed back to the system.
//
// A server derives from it and answers in OnRequest (at once or later, through the connection);
// BodyLimit picks a request's body limit from its head, OnHead and OnBody let a server store a body
// as it arrives (taking it out of the request) instead of holding it. Everything runs on the
// listener's thread.
#pragma once

#include "operator/common/HttpRequestReader.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QTcpServer>

#include <memory>

class QTcpSocket;

namespace mirelpeers {

struct HttpLimits
{
    int headBytes = HttpRequestReader::kDefaultHeadLimit;
    qint64 bodyBytes = 16 * 1024 * 1024;  // a body held in memory (BodyLimit may choose another)
    int idleMs = 30000;
    qint64 minBodyRate = 64 * 1024;  // bytes a second a body must keep to on average
    int perPeer = 256;
};

class HttpListener;

// One connection of an HttpListener (owned by it; gone after OnGone).
class HttpConnection : public QObject
{
public:
    int Number() const { return m_number; }
    QTcpSocket* Socket() const { return m_socket; }
    HttpRequest& Request() { return m_reader.Request(); }

    // Answers the request (the whole of it waiting, or its head when the server refuses it early): status
    // line, the headers, Content-Length and Connection. The connection stays open for the next request when
    // `keepAlive` and the client keeps it too; otherwise it closes once the answer is out.
    void Answer(int status, const QByteArray& contentType, const QByteArray& body,
                const QList<QPair<QByteArray, QByteArray>>& headers = {}, bool keepAlive = false);
    // Writes the answer's head for a body the server writes itself (Write, then Finish).
    void Write(const QByteArray& bytes);
    // The answer is out: closes the connection once written.
    void Finish();
    // Drops the connection at once (nothing more is written).
    void Abort();

private:
    friend class HttpListener;
    HttpConnection(HttpListener* listener, QTcpSocket* socket, int number);
    ~HttpConnection() override;
    void OnRead();
    void OnTimeout();
    // Milliseconds left of the request's whole deadline (0 or less: past it).
    qint64 DeadlineLeft() const;
    void Refuse(int status);
    void Linger();
    // Closes the connection at once to make room for a newer one of its peer.
    void Evict();

    HttpListener* m_listener;
    QTcpSocket* m_socket;
    int m_number;
    QString m_peer;
    HttpRequestReader m_reader;
    QByteArray m_in;
    QTimer m_timer;
    qint64 m_lastActive = 0;    // the listener's clock when bytes last moved (or at the start)
    qint64 m_requestStart = 0;  // the listener's clock when the request began to be awaited
    quint64 m_unlogged = 0;     // its place among the process's connections without a login
    bool m_fresh = false;       // m_in holds bytes not fed yet
    bool m_waiting = false;
    bool m_closing = false;
    bool m_lingering = false;   // refused before the request's end: the peer's bytes are dropped
    bool m_halfClosed = false;  // the answer is out
    bool m_lingerDone = false;
    bool m_gone = false;
};

class HttpListener : public QTcpServer
{
public:
    explicit HttpListener(const HttpLimits& limits, QObject* parent = nullptr);
    ~HttpListener() override;

    // Speaks TLS only with the certificate (its chain after it) and the key (EC or RSA) of these PEM
    // files; false when they cannot be read.
    bool SetTls(const QString& certFile, const QString& keyFile);
    bool Tls() const { return m_tls != nullptr; }
    const HttpLimits& Limits() const { return m_limits; }
    // Connections open now, and accepted so far.
    int Open() const { return m_open.size(); }
    int Accepted() const { return m_accepted; }

protected:
    void incomingConnection(qintptr descriptor) override;

    // The body limit of the request whose head just arrived (negative: none); Limits().bodyBytes
    // unless a server chooses otherwise.
    virtual qint64 BodyLimit(const HttpRequest& head);
    // The head of the request is complete (its body may follow); the server may answer already.
    virtual void OnHead(HttpConnection*) {}
    // Bytes of the body arrived (in Request().body, which the server may empty).
    virtual void OnBody(HttpConnection*) {}
    // The whole request arrived; the server answers now or later.
    virtual void OnRequest(HttpConnection* connection) = 0;
    // Bytes the connection wrote went out (for a server that streams its answer).
    virtual void OnWritten(HttpConnection*) {}
    // The connection went; the pointer is not valid afterwards.
    virtual void OnGone(HttpConnection*) {}

private:
    friend class HttpConnection;
    void Gone(HttpConnection* connection);
    // Closes the connection of `peer` that has been quiet the longest; false when it has none.
    bool MakeRoom(const QString& peer);

    HttpLimits m_limits;
    std::unique_ptr<QSslConfiguration> m_tls;
    QHash<HttpConnection*, QString> m_open;
    QHash<QString, int> m_perPeer;
    QElapsedTimer m_clock;
    int m_accepted = 0;
};

}  // namespace mirelpeers
