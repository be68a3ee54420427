// A TCP listener of a peer server on its own PeerThread: Start builds the listener there (make
// returns nullptr when it cannot be set up) and listens on 127.0.0.1; Stop closes it and frees,
// on the thread, every socket it made. Its port may be read from any thread, also while a Stop
// on another one clears it (a server answering a request may ask another for its address).
#pragma once

#include "operator/common/PeerThread.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>

#include <atomic>
#include <functional>
#include <memory>

namespace mirelpeers {

template <class Listener>
class ListenerThread
{
public:
    ~ListenerThread() { Stop(); }

    bool Start(const QString& name, const std::function<Listener*(QObject* context)>& make, int port)
    {
        Stop();
        m_thread.reset(new PeerThread);
        if (!m_thread->Start(name)) {
            m_thread.reset();
            return false;
        }
        bool ok = false;
        m_thread->Run([&] {
            Listener* listener = make(m_thread->Context());
            ok = listener && listener->listen(QHostAddress::LocalHost, static_cast<quint16>(port));
            m_listener = listener;
            m_port = ok ? listener->serverPort() : 0;
        });
        if (!ok)
            Stop();
        return ok;
    }

    void Stop()
    {
        if (!m_thread)
            return;
        Listener* listener = m_listener;
        m_thread->Stop([listener] {
            if (!listener)
                return;
            listener->close();
            // Sockets already closed go now; the listener takes the others with it.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            delete listener;
        });
        m_thread.reset();
        m_listener = nullptr;
        m_port = 0;
    }

    int Port() const { return m_port.load(); }
    // The listener while it serves (it lives on the thread: touch it through Run), else nullptr.
    Listener* Get() const { return m_listener; }
    void Run(const std::function<void()>& fn) const { m_thread->Run(fn); }

private:
    std::unique_ptr<PeerThread> m_thread;
    Listener* m_listener = nullptr;
    std::atomic<int> m_port{0};
};

}  // namespace mirelpeers
