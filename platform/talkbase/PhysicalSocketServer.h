// The poll-based socket server: non-blocking POSIX sockets whose readiness is delivered as events
// on the thread that waits in it, plus an eventfd through which other threads wake that wait
// (written only while a thread is in poll; a wake-up before that makes the next wait only look).
//
// A connect that does not finish within the connect time-out (kit clock; 30 s by default, the
// kernel's own limit being over two minutes) is abandoned and closes with SOCKET_ETIMEDOUT.
//
// Sockets may be made or deleted from another thread (a worker's socket made on its owner's
// thread); deleting a socket while its own event is being delivered on the serving thread waits
// for that delivery to end.
#pragma once

#include "platform/talkbase/SocketServer.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace talk_base {

class PhysicalSocket;

class PhysicalSocketServer : public SocketServer
{
public:
    PhysicalSocketServer();
    ~PhysicalSocketServer() override;

    AsyncSocket* CreateAsyncSocket(int type) override;
    bool Wait(int cms, bool processIo) override;
    void WakeUp() override;

    // Connect time-out of the sockets made from now on, in milliseconds (0: only the kernel's).
    void set_connect_timeout_ms(int ms) { m_connectTimeoutMs = ms; }
    int connect_timeout_ms() const { return m_connectTimeoutMs; }

    static constexpr int kDefaultConnectTimeoutMs = 30000;

private:
    friend class PhysicalSocket;
    void Add(PhysicalSocket* socket);
    void Remove(PhysicalSocket* socket);
    void Dispatch(PhysicalSocket* socket, short revents);
    void CheckConnectTimeouts();

    int m_wakeFd = -1;
    int m_connectTimeoutMs = kDefaultConnectTimeoutMs;
    std::recursive_mutex m_mutex;
    std::condition_variable_any m_dispatchDone;
    std::vector<PhysicalSocket*> m_sockets;
    PhysicalSocket* m_dispatching = nullptr;
    uint64_t m_dispatchThread = 0;
    int m_waiters = 0;             // threads between building their poll set and poll's return
    bool m_wakePending = false;    // a wake-up came while nobody was in poll
    uint64_t m_servingThread = 0;  // the thread delivering what its poll found (0: none)
};

}  // namespace talk_base
