#include "tests/peers/ByteRelay.h"

#include "operator/common/PeerThread.h"

#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

namespace mirelpeers {

class ByteRelayCore : public QTcpServer
{
public:
    ByteRelayCore(ByteRelay* owner, int target, QObject* parent)
        : QTcpServer(parent), m_owner(owner), m_target(target)
    {
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto* client = new QTcpSocket(this);
        if (!client->setSocketDescriptor(descriptor)) {
            delete client;
            return;
        }
        m_owner->Count();
        auto* server = new QTcpSocket(client);
        // Bytes of the client wait in its socket until the server side is connected.
        const auto pass = [this, client, server] {
            if (server->state() != QAbstractSocket::ConnectedState)
                return;
            const QByteArray bytes = client->readAll();
            if (bytes.isEmpty())
                return;
            m_owner->Add(true, bytes);
            server->write(bytes);
        };
        connect(server, &QTcpSocket::connected, client, pass);
        connect(client, &QTcpSocket::readyRead, client, pass);
        connect(server, &QTcpSocket::readyRead, client, [this, client, server] {
            const QByteArray bytes = server->readAll();
            m_owner->Add(false, bytes);
            client->write(bytes);
        });
        connect(server, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
        connect(server, &QAbstractSocket::errorOccurred, client, [client] { client->disconnectFromHost(); });
        connect(client, &QTcpSocket::disconnected, client, [client, server] {
            server->disconnectFromHost();
            client->deleteLater();
        });
        server->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(m_target));
    }

private:
    ByteRelay* m_owner;
    int m_target;
};

ByteRelay::ByteRelay() = default;

ByteRelay::~ByteRelay()
{
    Stop();
}

bool ByteRelay::Start(int targetPort)
{
    if (m_thread)
        return false;
    m_thread.reset(new PeerThread);
    if (!m_thread->Start(QStringLiteral("byte-relay"))) {
        m_thread.reset();
        return false;
    }
    bool ok = false;
    m_thread->Run([this, targetPort, &ok] {
        m_core = new ByteRelayCore(this, targetPort, m_thread->Context());
        ok = m_core->listen(QHostAddress::LocalHost, 0);
        m_port = ok ? m_core->serverPort() : 0;
    });
    if (!ok)
        Stop();
    return ok;
}

void ByteRelay::Stop()
{
    if (!m_thread)
        return;
    ByteRelayCore* core = m_core;
    m_thread->Stop([core] {
        core->close();
        delete core;
    });
    m_core = nullptr;
    m_thread.reset();
    m_port = 0;
}

void ByteRelay::Add(bool fromClient, const QByteArray& bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    (fromClient ? m_sent : m_received) += bytes;
}

void ByteRelay::Count()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_connections;
}

QByteArray ByteRelay::Sent() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sent;
}

QByteArray ByteRelay::Received() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

int ByteRelay::Connections() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connections;
}

}  // namespace mirelpeers
