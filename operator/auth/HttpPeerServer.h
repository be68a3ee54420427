// A small HTTP/1.1 server of the local operator on 127.0.0.1 with an ephemeral port, plain or with
// TLS (certificate and key files in PEM). It runs on a peer thread (operator/common/PeerThread.h) with
// a Qt event loop; a handler (called on that thread) answers each request. The thread is joined at
// Stop, so its end is ordered before the server goes; calls from other threads reach it through the
// peer thread's hand-over, and texts cross threads as deep copies, so every hand-over is visible to
// race checkers. Requests are read by the operator's HTTP server core (operator/common/HttpListener.h),
// with its limits on heads, bodies, time and connections per peer. While recording is on (the
// default; a server of the operator program turns it off) the last requests are kept for Requests:
// method, target, path, headers and body, at most kMaxRecorded of them and kMaxRecordedBytes of their
// bodies. One request per connection and the answer closes it, unless the server keeps connections
// open (SetKeepAlive): then an HTTP/1.1 connection carries request after request until the client
// closes it or asks to ("Connection: close"), as a web server does.
//
// Requests in absolute form ("GET http://host/path") are served too, so the server can stand in
// for a proxy in the exact 407 sequences a real proxy does not produce on demand. An answer can be
// held back until ReleaseHeld(), so tests can keep a request in flight without sleeping.
#pragma once

#include "operator/common/HttpListener.h"
#include "operator/common/ListenerThread.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <atomic>
#include <deque>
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
    QString peer;  // the address it came from
};

struct HttpPeerAnswer
{
    int status = 200;
    QByteArray contentType = "text/xml;charset=UTF-8";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool hold = false;  // kept until ReleaseHeld()
    int delayMs = 0;    // written this long after the request (the connection reads nothing meanwhile)
    // When set, written as the whole answer in place of the status line, headers and body above
    // (answers a well-behaved server would not give: no length, a body cut short).
    QByteArray raw;
};

class HttpPeerListener;

class HttpPeerServer
{
public:
    typedef std::function<HttpPeerAnswer(const HttpPeerRequest&)> Handler;

    static constexpr int kMaxRecorded = 1000;
    static constexpr qint64 kMaxRecordedBytes = 32 * 1024 * 1024;

    HttpPeerServer();
    ~HttpPeerServer();
    HttpPeerServer(const HttpPeerServer&) = delete;
    HttpPeerServer& operator=(const HttpPeerServer&) = delete;

    // Before Start: whether requests are kept for Requests, and the limits of the server.
    void SetRecording(bool on) { m_recording = on; }
    void SetLimits(const HttpLimits& limits) { m_limits = limits; }
    // Before Start: whether answers leave the connection open for the next request.
    void SetKeepAlive(bool keep) { m_keepAlive = keep; }
    // Connections accepted since the start.
    int ConnectionCount() const { return m_connections.load(); }

    // Starts listening; with certificate and key files the server speaks TLS only. `port` 0 asks
    // for an ephemeral port. True when listening.
    bool Start(Handler handler, const QString& certFile = QString(), const QString& keyFile = QString(),
               int port = 0);
    void Stop();

    int Port() const { return m_listen.Port(); }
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
    bool m_recording = true;
    HttpLimits m_limits;
    bool m_keepAlive = false;
    std::atomic<int> m_connections{0};
    mutable std::mutex m_lock;
    std::deque<HttpPeerRequest> m_requests;
    qint64 m_recordedBytes = 0;
};

}  // namespace mirelpeers
