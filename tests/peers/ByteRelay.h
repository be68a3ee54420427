// A TCP relay on 127.0.0.1 (ephemeral port) in front of another loopback port that keeps every
// byte it carries, both ways: what a client sends through a proxy or to a server can then be
// searched for what must never cross the path in clear. It runs on a thread of its own; every
// public operation may be called from any thread.
#pragma once

#include <QtCore/QByteArray>

#include <memory>
#include <mutex>

namespace mirelpeers {

class ByteRelayCore;
class PeerThread;

class ByteRelay
{
public:
    ByteRelay();
    ~ByteRelay();
    ByteRelay(const ByteRelay&) = delete;
    ByteRelay& operator=(const ByteRelay&) = delete;

    // Listens and forwards each connection to 127.0.0.1:targetPort; false when it cannot listen.
    bool Start(int targetPort);
    void Stop();
    int Port() const { return m_port; }
    // Everything the clients sent and everything they received so far, in arrival order each.
    QByteArray Sent() const;
    QByteArray Received() const;
    int Connections() const;

private:
    friend class ByteRelayCore;
    void Add(bool fromClient, const QByteArray& bytes);
    void Count();

    std::unique_ptr<PeerThread> m_thread;
    ByteRelayCore* m_core = nullptr;  // lives on m_thread
    int m_port = 0;
    mutable std::mutex m_mutex;
    QByteArray m_sent;
    QByteArray m_received;
    int m_connections = 0;
};

}  // namespace mirelpeers
