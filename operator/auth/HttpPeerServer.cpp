#include "operator/auth/HttpPeerServer.h"

#include "operator/common/ListenerThread.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpSocket>

namespace mirelpeers {

namespace {

// A copy that shares no buffer with the original: values handed between the server's thread and
// the test's thread must not be counted and freed by both (part of Qt's counting is out of sight
// of race checkers).
QByteArray Deep(const QByteArray& bytes)
{
    return bytes.isNull() ? QByteArray() : QByteArray(bytes.constData(), bytes.size());
}

HttpPeerRequest Deep(const HttpPeerRequest& request)
{
    HttpPeerRequest copy;
    copy.method = Deep(request.method);
    copy.target = Deep(request.target);
    copy.path = Deep(request.path);
    for (auto it = request.headers.constBegin(); it != request.headers.constEnd(); ++it)
        copy.headers.insert(Deep(it.key()), Deep(it.value()));
    copy.body = Deep(request.body);
    copy.peer = QString(request.peer.constData(), request.peer.size());
    return copy;
}

}  // namespace

// Lives on the server thread: answers each request the core read.
class HttpPeerListener : public HttpListener
{
public:
    HttpPeerListener(HttpPeerServer* owner, HttpPeerServer::Handler handler, const HttpLimits& limits,
                     QObject* parent)
        : HttpListener(limits, parent), m_owner(owner), m_handler(std::move(handler))
    {
    }

    int HeldCount() const { return m_held.size(); }

    void incomingConnection(qintptr descriptor) override
    {
        ++m_owner->m_connections;
        HttpListener::incomingConnection(descriptor);
    }

    void ReleaseHeld()
    {
        const auto held = m_held;
        m_held.clear();
        for (const auto& pair : held) {
            if (pair.first)
                Write(pair.first, pair.second);
        }
    }

protected:
    void OnRequest(HttpConnection* connection) override
    {
        const HttpRequest& read = connection->Request();
        HttpPeerRequest request;
        request.method = read.method;
        request.target = read.target;
        request.path = read.path;
        for (const auto& header : read.headers)
            request.headers.insert(header.first.toLower(), header.second);
        request.body = read.body;
        request.peer = connection->Socket()->peerAddress().toString();
        m_owner->Record(request);
        const HttpPeerAnswer answer = m_handler(request);
        if (answer.hold) {
            m_held.append(qMakePair(QPointer<HttpConnection>(connection), answer));
            return;
        }
        if (answer.delayMs > 0) {
            QPointer<HttpConnection> waiting(connection);
            QTimer::singleShot(answer.delayMs, this, [this, waiting, answer] {
                if (waiting)
                    Write(waiting, answer);
            });
            return;
        }
        Write(connection, answer);
    }

private:
    void Write(HttpConnection* connection, const HttpPeerAnswer& answer)
    {
        if (!answer.raw.isEmpty()) {
            connection->Write(answer.raw);
            connection->Finish();
            return;
        }
        connection->Answer(answer.status, answer.contentType, answer.body, answer.headers,
                           m_owner->m_keepAlive);
    }

    HttpPeerServer* m_owner;
    HttpPeerServer::Handler m_handler;
    QList<QPair<QPointer<HttpConnection>, HttpPeerAnswer>> m_held;
};

HttpPeerServer::HttpPeerServer() = default;

HttpPeerServer::~HttpPeerServer()
{
    Stop();
}

bool HttpPeerServer::Start(Handler handler, const QString& certFile, const QString& keyFile, int port)
{
    const bool ok = m_listen.Start(
        QStringLiteral("http-peer"),
        [&](QObject* context) -> HttpPeerListener* {
            auto* listener = new HttpPeerListener(this, std::move(handler), m_limits, context);
            if (!certFile.isEmpty() && !listener->SetTls(certFile, keyFile)) {
                delete listener;
                return nullptr;
            }
            return listener;
        },
        port);
    m_tls = ok && !certFile.isEmpty();
    return ok;
}

void HttpPeerServer::Stop()
{
    m_listen.Stop();
}

QString HttpPeerServer::BaseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(Port());
}

void HttpPeerServer::Record(const HttpPeerRequest& request)
{
    if (!m_recording)
        return;
    HttpPeerRequest copy = Deep(request);
    std::lock_guard<std::mutex> lock(m_lock);
    m_recordedBytes += copy.body.size();
    m_requests.push_back(std::move(copy));
    // The oldest go first; the newest is kept even when it alone is over the bytes' bound.
    while (m_requests.size() > 1 &&
           (m_requests.size() > static_cast<size_t>(kMaxRecorded) || m_recordedBytes > kMaxRecordedBytes)) {
        m_recordedBytes -= m_requests.front().body.size();
        m_requests.pop_front();
    }
}

std::vector<HttpPeerRequest> HttpPeerServer::Requests() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<HttpPeerRequest> copies;
    copies.reserve(m_requests.size());
    for (const HttpPeerRequest& request : m_requests)
        copies.push_back(Deep(request));
    return copies;
}

void HttpPeerServer::ClearRequests()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_requests.clear();
    m_recordedBytes = 0;
}

int HttpPeerServer::HeldCount() const
{
    HttpPeerListener* listener = m_listen.Get();
    if (!listener)
        return 0;
    int count = 0;
    m_listen.Run([&] { count = listener->HeldCount(); });
    return count;
}

void HttpPeerServer::ReleaseHeld()
{
    HttpPeerListener* listener = m_listen.Get();
    if (!listener)
        return;
    m_listen.Run([listener] { listener->ReleaseHeld(); });
}

}  // namespace mirelpeers
