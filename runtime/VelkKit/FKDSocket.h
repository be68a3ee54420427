// FKDSocket: FSocket over the platform core's sockets (VelkRuntime).
//
// Life: Create (or Accept) installs SocketEventProc in the creating thread's callback table for the
// socket's events and its close request; Close only posts the close request (event 4095) to the
// thread that created the socket, which closes the platform socket and frees the object when it
// handles the request. Until then the socket goes on delivering events. Events and callbacks run
// on the creating thread when the platform core started it (it must wait for or pump events),
// otherwise on the runtime's core thread.
#pragma once

#include "runtime/VelkKit/FSocket.h"
#include "runtime/VelkRuntime/KD/kd.h"

namespace VelkKit {

class FKDSocket : public FSocket
{
public:
    // The close request handled by SocketEventProc.
    enum { KD_EVENT_FSOCKET_CLOSE = 4095 };

    // A new socket with its event handling installed, or null.
    static FKDSocket* Create(tagFSocketProtocol protocol);
    // Asks the creating thread to close and free the socket; 0.
    static int Close(FSocket* socket);
    // The one platform-core callback of every socket; the event's user pointer is the socket.
    static void SocketEventProc(const KDEvent* event);

    int Bind(const std::string& address, uint16_t port) override;
    int Listen(int backlog) override;
    // 0 when the connect completed or is in progress (KD_EAGAIN), -1 on an immediate failure; the
    // outcome arrives as the connected callback with GetConnectedErr() set.
    int Connect(const std::string& address, uint16_t port) override;
    FSocket* Accept() override;
    int Recv(void* buffer, int length) override;
    int RecvFrom(void* buffer, int length, std::string& address, uint16_t& port) override;
    int Send(const void* buffer, int length) override;
    // The destination is recorded as the remote end whatever the result.
    int SendTo(const void* buffer, int length, const std::string& address, uint16_t port) override;
    std::string GetLocalIP() const override { return m_strLocalIP; }
    uint16_t GetLocalPort() const override { return m_nLocalPort; }
    std::string GetRemoteIP() const override { return m_strRemoteIP; }
    uint16_t GetRemotePort() const override { return m_nRemotePort; }

    // The platform-core kind (64 TCP, 65 UDP, 73 TCP over IPv6, 74 UDP over IPv6).
    int GetKDSocketType() const { return m_nKDSocketType; }

protected:
    FKDSocket();
    ~FKDSocket() override;

private:
    bool InstallCallbacks(const int* types, int count);
    void RemoveCallbacks(const int* types, int count);
    void MakeAddress(const std::string& address, uint16_t port, KDSockaddr& out) const;

    KDSocket* m_pKDSocket;
    int32_t m_nKDSocketType;
    std::string m_strLocalIP;
    uint16_t m_nLocalPort;
    std::string m_strRemoteIP;
    uint16_t m_nRemotePort;
    // The thread that created the socket: its close request goes there.
    KDThread* m_pOwner;
};

}  // namespace VelkKit
