#include "operator/auth/HttpPeerServer.h"

#include "operator/common/ListenerThread.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslKey>
#include <QtNetwork/QSslSocket>
#include <QtNetwork/QTcpServer>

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
    return copy;
}

}  // namespace

QByteArray HttpReason(int status)
{
    switch (status) {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 302:
            return "Found";
        case 204:
            return "No Content";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 407:
            return "Proxy Authentication Required";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

// Lives on the server thread: accepts connections, reads requests, writes answers.
class HttpPeerListener : public QTcpServer
{
public:
    HttpPeerListener(HttpPeerServer* owner, HttpPeerServer::Handler handler, QObject* parent)
        : QTcpServer(parent), m_owner(owner), m_handler(std::move(handler))
    {
    }

    bool SetTls(const QString& certFile, const QString& keyFile)
    {
        QFile cert(certFile);
        QFile key(keyFile);
        if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
            return false;
        m_cert = QSslCertificate(&cert, QSsl::Pem);
        const QByteArray pem = key.readAll();
        m_key = QSslKey(pem, QSsl::Ec, QSsl::Pem);
        if (m_key.isNull())
            m_key = QSslKey(pem, QSsl::Rsa, QSsl::Pem);
        m_tls = !m_cert.isNull() && !m_key.isNull();
        return m_tls;
    }

    int HeldCount() const { return m_held.size(); }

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
    void incomingConnection(qintptr descriptor) override
    {
        ++m_owner->m_connections;
        QTcpSocket* socket = nullptr;
        if (m_tls) {
            QSslSocket* ssl = new QSslSocket(this);
            if (!ssl->setSocketDescriptor(descriptor)) {
                delete ssl;
                return;
            }
            ssl->setLocalCertificate(m_cert);
            ssl->setPrivateKey(m_key);
            ssl->setPeerVerifyMode(QSslSocket::VerifyNone);
            // A client that refuses the certificate just goes away.
            QObject::connect(ssl, QOverload<const QList<QSslError>&>::of(&QSslSocket::sslErrors), ssl,
                             [ssl](const QList<QSslError>&) { ssl->abort(); });
            ssl->startServerEncryption();
            socket = ssl;
        } else {
            socket = new QTcpSocket(this);
            if (!socket->setSocketDescriptor(descriptor)) {
                delete socket;
                return;
            }
        }
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnRead(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }

private:
    void OnRead(QTcpSocket* socket)
    {
        m_buffers[socket] += socket->readAll();
        // A kept connection may bring the next request in the same read.
        QPointer<QTcpSocket> alive(socket);
        while (alive && m_buffers.contains(socket) && HandleOne(socket)) {
        }
    }

    // Answers the first whole request of the socket's buffer; false when none is whole yet or the
    // connection is done.
    bool HandleOne(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        const int headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return false;
        HttpPeerRequest request;
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                       lines[i].mid(colon + 1).trimmed());
        }
        const int length = request.headers.value("content-length", "0").toInt();
        if (buffer.size() < headEnd + 4 + length)
            return false;
        request.body = buffer.mid(headEnd + 4, length);
        const bool keep = m_owner->m_keepAlive && first.value(2).trimmed() == "HTTP/1.1" &&
                          request.headers.value("connection").toLower() != "close";
        if (keep)
            buffer.remove(0, headEnd + 4 + length);
        else
            m_buffers.remove(socket);
        QByteArray path = request.target;
        if (path.startsWith("http://") || path.startsWith("https://")) {
            const int slash = path.indexOf('/', path.indexOf("//") + 2);
            path = slash < 0 ? QByteArray("/") : path.mid(slash);
        }
        const int query = path.indexOf('?');
        request.path = query < 0 ? path : path.left(query);
        m_owner->Record(request);
        const HttpPeerAnswer answer = m_handler(request);
        if (answer.hold) {
            m_held.append(qMakePair(QPointer<QTcpSocket>(socket), answer));
            return false;
        }
        Write(socket, answer, keep);
        return keep;
    }

    void Write(QTcpSocket* socket, const HttpPeerAnswer& answer, bool keep = false)
    {
        if (!answer.raw.isEmpty()) {
            socket->write(answer.raw);
            socket->disconnectFromHost();
            return;
        }
        QByteArray out =
            "HTTP/1.1 " + QByteArray::number(answer.status) + " " + HttpReason(answer.status) + "\r\n";
        if (!answer.contentType.isEmpty())
            out += "Content-Type: " + answer.contentType + "\r\n";
        for (const auto& header : answer.headers)
            out += header.first + ": " + header.second + "\r\n";
        out += "Content-Length: " + QByteArray::number(answer.body.size()) +
               (keep ? "\r\nConnection: keep-alive\r\n\r\n" : "\r\nConnection: close\r\n\r\n");
        out += answer.body;
        socket->write(out);
        if (!keep)
            socket->disconnectFromHost();
    }

    HttpPeerServer* m_owner;
    HttpPeerServer::Handler m_handler;
    bool m_tls = false;
    QSslCertificate m_cert;
    QSslKey m_key;
    QMap<QTcpSocket*, QByteArray> m_buffers;
    QList<QPair<QPointer<QTcpSocket>, HttpPeerAnswer>> m_held;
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
            auto* listener = new HttpPeerListener(this, std::move(handler), context);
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
    HttpPeerRequest copy = Deep(request);
    std::lock_guard<std::mutex> lock(m_lock);
    m_requests.push_back(std::move(copy));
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
