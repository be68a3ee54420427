#include "operator/common/HttpListener.h"

#include "operator/common/FreeMemory.h"
#include "operator/common/UnloggedConnections.h"

#include <QtCore/QFile>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslKey>
#include <QtNetwork/QSslSocket>
#include <QtNetwork/QTcpSocket>

#include <sys/socket.h>

#include <algorithm>

namespace mirelpeers {

namespace {

// What one read takes from a socket, and what a socket buffers of its peer's bytes at most: a
// request is taken in bounded steps whatever the peer sends.
constexpr qint64 kChunk = 256 * 1024;
// How long a closing connection waits for its peer to close after the answer went out.
constexpr int kLingerMs = 2000;
// A request body at least this large is released once answered, and what it took is handed back
// to the system: the thread's heap would keep it for good.
constexpr qint64 kReleaseBodyBytes = 256 * 1024;

}  // namespace

HttpConnection::HttpConnection(HttpListener* listener, QTcpSocket* socket, int number)
    : QObject(listener),
      m_listener(listener),
      m_socket(socket),
      m_number(number),
      m_peer(socket->peerAddress().toString()),
      m_reader(listener->Limits().headBytes,
               [listener](const HttpRequest& head) { return listener->BodyLimit(head); })
{
    m_socket->setParent(this);
    m_socket->setReadBufferSize(kChunk);
    m_lastActive = listener->m_clock.elapsed();
    m_requestStart = m_lastActive;
    m_timer.setSingleShot(true);
    m_timer.setInterval(listener->Limits().idleMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { OnTimeout(); });
    connect(m_socket, &QTcpSocket::readyRead, this, [this] { OnRead(); });
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this] {
        m_lastActive = m_listener->m_clock.elapsed();
        // An answer on its way may take its time as long as it moves.
        if (m_waiting || m_closing)
            m_timer.start(m_listener->Limits().idleMs);
        if (m_lingering)
            Linger();
        else if (!m_gone)
            m_listener->OnWritten(this);
    });
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        if (m_gone)
            return;
        m_gone = true;
        m_timer.stop();
        m_listener->Gone(this);
    });
    m_timer.start(m_listener->Limits().idleMs);
    // Counted among the process's connections without a login: at its bound the oldest of them,
    // on any server, makes room.
    m_unlogged = UnloggedConnections::Instance().Enter(this, [this] { Evict(); });
}

HttpConnection::~HttpConnection()
{
    UnloggedConnections::Instance().Leave(m_unlogged);
}

void HttpConnection::OnRead()
{
    for (;;) {
        if (m_gone)
            return;
        if (m_closing) {
            m_socket->read(kChunk);  // what comes after a refusal is not read
            if (m_socket->bytesAvailable() > 0)
                continue;
            return;
        }
        if (m_waiting)
            return;
        bool fresh = false;
        if (m_socket->bytesAvailable() > 0) {
            m_in += m_socket->read(kChunk);
            fresh = true;
            m_lastActive = m_listener->m_clock.elapsed();
        }
        if (!fresh && !m_fresh)
            return;
        m_fresh = false;
        const bool headBefore = m_reader.HeadDone();
        const qint64 bodyBefore = m_reader.Request().bodyBytes;
        m_reader.Feed(&m_in);
        if (m_reader.Failed()) {
            Refuse(m_reader.FailStatus());
            return;
        }
        if (!headBefore && m_reader.HeadDone()) {
            UnloggedConnections::Instance().Begin(m_unlogged);
            m_listener->OnHead(this);
            if (m_gone || m_closing || m_waiting)
                continue;
        }
        if (m_reader.HeadDone() && m_reader.Request().bodyBytes > bodyBefore) {
            // The body moves: the idle time starts again, within the request's whole deadline.
            const qint64 left = DeadlineLeft();
            if (left <= 0 && !m_reader.Complete()) {
                Refuse(408);
                return;
            }
            m_timer.start(
                static_cast<int>(std::max<qint64>(1, std::min<qint64>(m_listener->Limits().idleMs, left))));
            m_listener->OnBody(this);
            if (m_gone || m_closing || m_waiting)
                continue;
        }
        if (m_reader.Complete()) {
            m_waiting = true;
            m_timer.stop();
            m_listener->OnRequest(this);
        }
    }
}

void HttpConnection::OnTimeout()
{
    if (m_gone)
        return;
    if (m_halfClosed && !m_lingerDone && qobject_cast<QSslSocket*>(m_socket)) {
        m_lingerDone = true;
        m_timer.start(m_listener->Limits().idleMs);
        m_socket->disconnectFromHost();
        return;
    }
    if (m_closing || (m_waiting && m_socket->bytesToWrite() > 0)) {
        Abort();  // the peer takes nothing of the answer
        return;
    }
    if (m_waiting)
        return;  // a held request has no time limit
    auto* tls = qobject_cast<QSslSocket*>(m_socket);
    if (m_reader.Started() && (!tls || tls->isEncrypted()))
        Refuse(408);
    else
        Abort();
}

qint64 HttpConnection::DeadlineLeft() const
{
    const HttpLimits& limits = m_listener->Limits();
    const qint64 rate = std::max<qint64>(1, limits.minBodyRate);
    const qint64 allowed = limits.idleMs + m_reader.Request().bodyBytes * 1000 / rate;
    return allowed - (m_listener->m_clock.elapsed() - m_requestStart);
}

void HttpConnection::Refuse(int status)
{
    m_waiting = true;
    Answer(status, "text/plain", HttpReason(status));
}

void HttpConnection::Answer(int status, const QByteArray& contentType, const QByteArray& body,
                            const QList<QPair<QByteArray, QByteArray>>& headers, bool keepAlive)
{
    if (m_closing || m_gone)
        return;
    const HttpRequest& request = m_reader.Request();
    // An answer given before the request's end (a refusal) closes the connection.
    const bool keep = keepAlive && request.keepAlive && m_reader.Complete() && !m_reader.Failed();
    const QByteArray version = request.version.isEmpty() ? QByteArray("HTTP/1.1") : request.version;
    QByteArray out = version + " " + QByteArray::number(status) + " " + HttpReason(status) + "\r\n";
    if (!contentType.isEmpty())
        out += "Content-Type: " + contentType + "\r\n";
    for (const auto& header : headers)
        out += header.first + ": " + header.second + "\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += keep ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    m_socket->write(out + body);
    const bool large = request.bodyBytes >= kReleaseBodyBytes || m_in.capacity() >= kReleaseBodyBytes;
    if (large) {
        // The answered body goes now, and what it took goes back to the system once the server's
        // own copies are gone too (after this turn of the loop).
        m_reader.Request().body = QByteArray();
        m_in.squeeze();
        QMetaObject::invokeMethod(
            m_listener, [] { ReturnFreedMemory(); }, Qt::QueuedConnection);
    }
    if (!keep) {
        Finish();
        return;
    }
    m_waiting = false;
    m_reader.Reset();
    m_fresh = !m_in.isEmpty();
    m_requestStart = m_listener->m_clock.elapsed();
    m_timer.start(m_listener->Limits().idleMs);
    // A request that came while this one was answered.
    QMetaObject::invokeMethod(
        this, [this] { OnRead(); }, Qt::QueuedConnection);
}

void HttpConnection::Write(const QByteArray& bytes)
{
    if (!m_gone && !m_closing)
        m_socket->write(bytes);
}

void HttpConnection::Finish()
{
    if (m_gone || m_closing)
        return;
    m_closing = true;
    m_timer.start(m_listener->Limits().idleMs);  // a peer that takes nothing of the answer is dropped
    if (m_reader.Complete()) {
        m_socket->disconnectFromHost();  // once the answer is out
        return;
    }
    // Refused before its end: the peer may still be sending. Closing with its bytes unread would
    // reset the connection, and the peer could lose the refusal.
    m_lingering = true;
    Linger();
}

void HttpConnection::Linger()
{
    if (m_gone || m_halfClosed || m_socket->bytesToWrite() > 0)
        return;
    auto* tls = qobject_cast<QSslSocket*>(m_socket);
    if (tls && tls->encryptedBytesToWrite() > 0)
        return;
    // The answer is out: what the peer still sends is read and dropped until it closes too, or for
    // a short while. A plain connection closes its sending side now, so that a peer reading to the
    // end sees it; a TLS one waits, as a TLS peer takes a bare close as an error.
    m_halfClosed = true;
    if (!tls)
        ::shutdown(static_cast<int>(m_socket->socketDescriptor()), SHUT_WR);
    m_timer.start(kLingerMs);
    OnRead();
}

void HttpConnection::Evict()
{
    Abort();
    if (m_gone)
        return;
    // Gone now, whether or not the socket reported its end: its place is taken at once.
    m_gone = true;
    m_timer.stop();
    m_listener->Gone(this);
}

void HttpConnection::Abort()
{
    if (m_gone)
        return;
    m_closing = true;
    m_socket->abort();
}

HttpListener::HttpListener(const HttpLimits& limits, QObject* parent) : QTcpServer(parent), m_limits(limits)
{
    m_clock.start();
    KeepAccepting(this);
}

HttpListener::~HttpListener()
{
    // The connections go without calling back into a listener that is half gone.
    const QList<HttpConnection*> open = m_open.keys();
    m_open.clear();
    for (HttpConnection* connection : open) {
        connection->m_gone = true;
        QObject::disconnect(connection->m_socket, nullptr, connection, nullptr);
        delete connection;
    }
}

bool HttpListener::SetTls(const QString& certFile, const QString& keyFile)
{
    const QList<QSslCertificate> certs = QSslCertificate::fromPath(certFile);
    QFile key(keyFile);
    if (certs.isEmpty() || !key.open(QIODevice::ReadOnly))
        return false;
    const QByteArray pem = key.readAll();
    QSslKey privateKey(pem, QSsl::Ec, QSsl::Pem);
    if (privateKey.isNull())
        privateKey = QSslKey(pem, QSsl::Rsa, QSsl::Pem);
    if (privateKey.isNull())
        return false;
    auto tls = std::make_unique<QSslConfiguration>(QSslConfiguration::defaultConfiguration());
    tls->setLocalCertificate(certs.first());
    tls->setLocalCertificateChain(certs);
    tls->setPrivateKey(privateKey);
    tls->setPeerVerifyMode(QSslSocket::VerifyNone);
    m_tls = std::move(tls);
    return true;
}

qint64 HttpListener::BodyLimit(const HttpRequest&)
{
    return m_limits.bodyBytes;
}

void HttpListener::incomingConnection(qintptr descriptor)
{
    QTcpSocket* socket = nullptr;
    if (m_tls) {
        auto* ssl = new QSslSocket(this);
        if (!ssl->setSocketDescriptor(descriptor)) {
            delete ssl;
            return;
        }
        ssl->setSslConfiguration(*m_tls);
        // A client that refuses the certificate just goes away; what it sent is never read.
        QObject::connect(ssl, QOverload<const QList<QSslError>&>::of(&QSslSocket::sslErrors), ssl,
                         [ssl](const QList<QSslError>&) { ssl->abort(); });
        socket = ssl;
    } else {
        socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
    }
    const QString peer = socket->peerAddress().toString();
    if (m_perPeer.value(peer) >= m_limits.perPeer && !MakeRoom(peer)) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    ++m_perPeer[peer];
    ++m_accepted;
    auto* connection = new HttpConnection(this, socket, m_accepted);
    m_open.insert(connection, peer);
    if (auto* ssl = qobject_cast<QSslSocket*>(socket))
        ssl->startServerEncryption();
}

bool HttpListener::MakeRoom(const QString& peer)
{
    // The one quiet the longest: first among those whose answer is out already, then among those
    // without a request waiting for its answer (a server may hold such a request on purpose); the
    // older one of two equally quiet.
    HttpConnection* quietest = nullptr;
    const auto rank = [](const HttpConnection* c) { return c->m_closing ? 0 : c->m_waiting ? 2 : 1; };
    const auto before = [&rank](const HttpConnection* a, const HttpConnection* b) {
        if (rank(a) != rank(b))
            return rank(a) < rank(b);
        if (a->m_lastActive != b->m_lastActive)
            return a->m_lastActive < b->m_lastActive;
        return a->m_number < b->m_number;
    };
    for (auto it = m_open.constBegin(); it != m_open.constEnd(); ++it) {
        if (it.value() == peer && !it.key()->m_gone && (!quietest || before(it.key(), quietest)))
            quietest = it.key();
    }
    if (!quietest)
        return false;
    quietest->Evict();
    return true;
}

void HttpListener::Gone(HttpConnection* connection)
{
    UnloggedConnections::Instance().Leave(connection->m_unlogged);
    connection->m_unlogged = 0;
    const auto found = m_open.find(connection);
    if (found == m_open.end())
        return;
    const QString peer = found.value();
    m_open.erase(found);
    if (--m_perPeer[peer] <= 0)
        m_perPeer.remove(peer);
    OnGone(connection);
    connection->deleteLater();
}

}  // namespace mirelpeers
