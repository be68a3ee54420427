// FSocket: the abstract event-driven socket. Readiness is reported through the four public
// callbacks, which the socket's user sets directly; the socket carries opaque bytes. The callbacks
// are atomic so that a user may set or swap one while the socket's event thread already runs it
// (an accepted socket delivers events before its user had a chance to set anything).
//
// Sockets are made and closed by FNetClient (or FKDSocket/FTnlSocket directly), never with new or
// delete: the destructor is protected.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace VelkKit {

// The protocol asked of a socket factory; any other value is treated as UDP over IPv4.
enum tagFSocketProtocol : int32_t {
    E_FSOCKET_PROTOCOL_TCP = 0,
    E_FSOCKET_PROTOCOL_UDP = 1,
    E_FSOCKET_PROTOCOL_TCP6 = 2,
    E_FSOCKET_PROTOCOL_UDP6 = 3,
};

class FSocket;
typedef void (*PFN_FSOCKET_EVENT)(FSocket* socket);

class FSocket
{
public:
    FSocket();
    // Member by member; each callback is read once and stored.
    FSocket(const FSocket& other);
    FSocket& operator=(const FSocket& other);

    // Sockets come from the factories; these return null and 0 and do nothing.
    static FSocket* Create(tagFSocketProtocol protocol);
    static int Close(FSocket* socket);

    virtual int Bind(const std::string& address, uint16_t port) = 0;
    virtual int Listen(int backlog) = 0;
    // Starts a connect; the outcome arrives later (see the implementations).
    virtual int Connect(const std::string& address, uint16_t port) = 0;
    virtual FSocket* Accept() = 0;
    virtual int Recv(void* buffer, int length) = 0;
    // On success (> 0) the sender's address text and port are written to the out-arguments.
    virtual int RecvFrom(void* buffer, int length, std::string& address, uint16_t& port) = 0;
    virtual int Send(const void* buffer, int length) = 0;
    virtual int SendTo(const void* buffer, int length, const std::string& address, uint16_t port) = 0;
    // Reads once (at most 512 bytes) with Recv, or with RecvFrom when m_eProtocol is 1; the bytes up
    // to the first zero byte, or an empty text when nothing was read.
    virtual std::string GetStreamString();
    virtual std::string GetStreamString(std::string& address, uint16_t& port);
    virtual std::string GetLocalIP() const = 0;
    virtual uint16_t GetLocalPort() const = 0;
    virtual std::string GetRemoteIP() const = 0;
    virtual uint16_t GetRemotePort() const = 0;

    void SetExtendObject(void* object) { m_pExtendObject = object; }
    void* GetExtendObject() const { return m_pExtendObject; }

protected:
    // Clears the extend object (owned by the user; nothing is freed).
    virtual ~FSocket();
    virtual void OnSocketInComming();
    virtual void OnSocketConnected();
    virtual void OnReadable();
    virtual void OnWriteable();
    virtual void SetConnectedErr(int error);

public:
    // The error of the last completed connect: 0, or a platform-core error code.
    virtual int GetConnectedErr();

    std::atomic<PFN_FSOCKET_EVENT> m_pfnSocketInComming;
    std::atomic<PFN_FSOCKET_EVENT> m_pfnSocketConnected;
    std::atomic<PFN_FSOCKET_EVENT> m_pfnReadable;
    std::atomic<PFN_FSOCKET_EVENT> m_pfnWriteable;
    void* m_pExtendObject;
    int32_t m_eProtocol;
    int32_t m_nConnectedErr;
};

}  // namespace VelkKit
