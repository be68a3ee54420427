// A small HTTP/1.1 server of the local operator on 127.0.0.1 with an ephemeral port, plain or with
// TLS (certificate and key files in PEM). It runs on a peer thread (operator/common/PeerThread.h) with
// a Qt event loop; a handler (called on that thread) answers each request. The thread is joined at
// Stop, so its end is ordered before the server goes; calls from other threads reach it through the
// peer thread's hand-over, and texts cross threads as deep copies, so every hand-over is visible to
// race checkers. Every request is recorded: method, target, path,
// headers and body. One request per connection and the answer closes it, unless the server keeps
// connections open (SetKeepAlive): then an HTTP/1.1 connection carries request after request until
// the client closes it or asks to ("Connection: close"), as a web server does.
//
// Requests in absolute form ("GET http://host/path") are served too, so the server can stand in
// for a proxy in the exact 407 sequences a real proxy does not produce on demand. An answer can be
// held back until ReleaseHeld(), so tests can keep a request in flight without sleeping.
#pragma once

#include "operator/common/ListenerThread.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace mirelpeers {

struct HttpPeerRequest
{
    QByteArray method;
    QByteArray target;                     // as sent (origin or absolute form)
    QByteArray path;                       // path of the target, without query
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
};

struct HttpPeerAnswer
{
    int status = 200;
    QByteArray contentType = "text/xml;charset=UTF-8";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool hold = false;  // kept until ReleaseHeld()
    // When set, written as the whole answer in place of the status line, headers and body above
    // (answers a well-behaved server would not give: no length, a body cut short).
    QByteArray raw;
};

class HttpPeerListener;

class HttpPeerServer
{
public:
    typedef std::function<HttpPeerAnswer(const HttpPeerRequest&)> Handler;

    HttpPeerServer();
    ~HttpPeerServer();
    HttpPeerServer(const HttpPeerServer&) = delete;
    HttpPeerServer& operator=(const HttpPeerServer&) = delete;

    // Starts listening; with certificate and key files the server speaks TLS only. `port` 0 asks
    // for an ephemeral port. True when listening.
    bool Start(Handler handler, const QString& certFile = QString(), const QString& keyFile = QString(),
               int port = 0);
    void Stop();
    // Before Start: whether answers leave the connection open for the next request.
    void SetKeepAlive(bool keep) { m_keepAlive = keep; }

    int Port() const { return m_listen.Port(); }
    // Connections accepted since the start.
    int ConnectionCount() const { return m_connections.load(); }
    bool IsTls() const { return m_tls; }
    // "http://127.0.0.1:<port>" or "https://...".
    QString BaseUrl() const;

    std::vector<HttpPeerRequest> Requests() const;
    void ClearRequests();
    // Answers held back so far and not yet released.
    int HeldCount() const;
    // Sends every held answer.
    void ReleaseHeld();

private:
    friend class HttpPeerListener;
    void Record(const HttpPeerRequest& request);

    ListenerThread<HttpPeerListener> m_listen;
    bool m_tls = false;
    bool m_keepAlive = false;
    std::atomic<int> m_connections{0};
    mutable std::mutex m_lock;
    std::vector<HttpPeerRequest> m_requests;
};

// The reason phrase of a status.
QByteArray HttpReason(int status);

}  // namespace mirelpeers
