// The operator's HTTP binding in front of its XMPP server: a `/bosh` POST endpoint on 127.0.0.1
// (ephemeral port) that speaks the simplified binding dialect and carries each session's stream
// over a TCP link to the XMPP server, so the login, routing and offline delivery are the server's
// own. It creates sessions (sid, authid = the stream id, `xmlns:stream`, inactivity), holds one
// empty request up to `wait` seconds, serves requests in rid order within a window of `requests`
// (a rid past it ends the session with item-not-found; a request waiting for its turn goes with
// its connection), answers a terminate, and ends a session, with its stream, that stays idle past
// its inactivity or does not log in within its login time; sessions without a login are bounded
// in number. Each creation opens a stream of
// its own: a session is the account's that logs in on its stream, whatever "from" its creation
// named, and never takes over or ends another session (a client re-creating its session after an
// expiry logs in again on the new stream). HTTP/1.1
// connections are kept alive unless a side says "close"; HTTP/1.0 ones are closed after each
// answer. With a certificate and key it speaks HTTPS only (every connection starts with the TLS
// handshake), so that a session's token and messages never cross a proxy in clear.
// The client's HTTP-bound transport (components/chatlink/engine) speaks to it.
//
// It runs on a thread of its own; every public operation may be called from any thread.
#pragma once

#include "operator/common/HttpListener.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace mirelpeers {

class BoshGatewayCore;
class PeerThread;

struct BoshGatewayOptions
{
    QString domain = QStringLiteral("mirel.test");
    quint16 xmppPort = 0;  // the XMPP server the sessions' streams go to, on 127.0.0.1
    int port = 0;          // the port to listen on; 0: an ephemeral one
    QString path = QStringLiteral("/bosh");
    int inactivitySeconds = 60;  // given in the creation answer
    int holdMs = 10000;          // how long an empty request is held (the client's wait is 10 s)
    // A session whose stream has not logged in this many milliseconds after its creation ends
    // (0: never); of such sessions at most maxUnloggedSessions live at once, a further creation
    // ending the oldest of them.
    int loginTimeoutMs = 30000;
    int maxUnloggedSessions = 128;
    bool record = true;  // keep the last kMaxRecorded requests for Requests and ExpectRequest
    QString certFile;    // PEM certificate (its chain after it) and key: HTTPS; empty: HTTP
    QString keyFile;
    // Heads, bodies, time and connections per peer (the session's held request has no time limit).
    HttpLimits limits;
};

// One HTTP request as the gateway received it.
struct BoshHttpRequest
{
    int connection = 0;  // HTTP connection number, in order of acceptance
    QByteArray method;
    QByteArray path;
    QByteArray version;  // "HTTP/1.0" or "HTTP/1.1"
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QByteArray Header(const QByteArray& name) const;  // first of that name (without case), or empty
    bool HasHeader(const QByteArray& name) const;
};

class BoshGateway
{
public:
    static constexpr size_t kMaxRecorded = 10000;

    BoshGateway();
    ~BoshGateway();
    BoshGateway(const BoshGateway&) = delete;
    BoshGateway& operator=(const BoshGateway&) = delete;

    // False when it cannot listen, or when a certificate is named that cannot be read.
    bool Start(const BoshGatewayOptions& options);
    void Stop();
    quint16 Port() const { return m_port; }
    bool Secure() const { return m_secure; }

    std::vector<BoshHttpRequest> Requests() const;
    // Waits up to timeoutMs for a request that pred accepts (the first in arrival order).
    bool ExpectRequest(const std::function<bool(const BoshHttpRequest&)>& pred, int timeoutMs,
                       BoshHttpRequest* out = nullptr) const;
    // A server failing in the middle of a session: the held request (or, when none is held, the
    // next request of a session) is answered with this HTTP status and an empty body, the
    // connection kept open.
    void FailNextRequest(int status);
    int Sessions() const;     // sessions alive now
    int Connections() const;  // HTTP connections accepted so far

private:
    friend class BoshGatewayCore;
    void Record(const BoshHttpRequest& request);

    BoshGatewayOptions m_options;
    quint16 m_port = 0;
    bool m_secure = false;
    std::unique_ptr<PeerThread> m_thread;
    BoshGatewayCore* m_core = nullptr;  // lives on m_thread

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cond;
    std::vector<BoshHttpRequest> m_requests;
    int m_sessions = 0;
    int m_connections = 0;
};

}  // namespace mirelpeers
