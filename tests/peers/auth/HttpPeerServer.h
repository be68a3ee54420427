// A small HTTP/1.1 server of the local operator on 127.0.0.1 with an ephemeral port, plain or with
// TLS (certificate and key files in PEM). It runs its own thread with a Qt event loop; a handler
// (called on that thread) answers each request. The thread is a plain std::thread joined at Stop,
// so its end is ordered before the server goes. Calls from other threads reach the server's
// thread through a queue under a mutex and a wake-up pipe, and texts cross threads as deep copies,
// so every hand-over is visible to race checkers. Every request is recorded: method, target, path,
// headers and body. One request per connection; the answer closes it.
//
// Requests in absolute form ("GET http://host/path") are served too, so the server can stand in
// for a proxy in the exact 407 sequences a real proxy does not produce on demand. An answer can be
// held back until ReleaseHeld(), so tests can keep a request in flight without sleeping.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QEventLoop;

namespace mirelpeers {

struct HttpPeerRequest
{
    QByteArray method;
    QByteArray target;  // as sent (origin or absolute form)
    QByteArray path;    // path of the target, without query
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
    bool Start(Handler handler, const QString& certFile = QString(), const QString& keyFile = QString(), int port = 0);
    void Stop();

    int Port() const { return m_port; }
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
    // The server's thread: listens, reports through m_started, runs its loop until Stop.
    void Serve(Handler handler, const QString& certFile, const QString& keyFile, int port);
    // Runs fn on the server's thread and waits for it.
    void RunOnServer(const std::function<void()>& fn) const;
    void RunCalls();  // on the server's thread

    struct Call
    {
        const std::function<void()>* fn;
        bool done;
    };
    mutable std::mutex m_callMutex;
    mutable std::condition_variable m_callDone;
    mutable std::deque<Call*> m_calls;
    int m_wakeFds[2] = {-1, -1};

    std::thread m_thread;
    HttpPeerListener* m_listener = nullptr;  // lives on m_thread while it serves
    QEventLoop* m_loop = nullptr;
    std::mutex m_startMutex;
    std::condition_variable m_startCond;
    int m_startState = 0;  // 0 starting, 1 listening, -1 failed
    int m_port = 0;
    bool m_tls = false;
    mutable std::mutex m_lock;
    std::vector<HttpPeerRequest> m_requests;
};

// The reason phrase of a status.
QByteArray HttpReason(int status);

}  // namespace mirelpeers
