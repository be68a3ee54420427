// Sockets of the play engine's HTTP source, HTTP core and RTSP client. Every blocking call runs on
// a worker of the socket: Connect on a connect worker, Send/SendTo on the send worker and
// Receive/ReceiveFrom on the receive worker; the outcome arrives as the listener's OnConnect (on
// the connect worker), OnSend (on the send worker) and OnReceive (on the system timer thread, 1 ms
// after the data came). One send and one receive may be in flight at a time. Addresses are dotted
// IPv4 texts only; there is no name resolution.
//
// States: none -> Create (handle, send and receive workers) -> optionally Connect -> any number of
// sends and receives -> Close (workers stopped and joined; no listener call after Close returns).
// A socket must not be deleted from inside its own listener call; Close may be called there.
#pragma once

#include <cstdint>

class TmxSocketNotify
{
public:
    virtual ~TmxSocketNotify();
    virtual void OnConnect(bool ok) = 0;
    virtual void OnSend(bool ok, int bytes) = 0;
    // A receive of 0 bytes on a stream (the peer closed it) is ok with 0 bytes.
    virtual void OnReceive(bool ok, int bytes) = 0;
};

class TmxSocket
{
public:
    enum Type { kStream = 1, kDatagram = 2 };

    explicit TmxSocket(TmxSocketNotify* listener) : m_listener(listener) {}
    virtual ~TmxSocket();
    TmxSocket(const TmxSocket&) = delete;
    TmxSocket& operator=(const TmxSocket&) = delete;

    // Opens an IPv4 socket of `type` (bound to `localPort` when it is not 0) and starts the send
    // and receive workers.
    virtual bool Create(int type, uint16_t localPort) = 0;
    virtual bool Close() = 0;
    // Starts the one connect of this socket; the outcome arrives as OnConnect.
    virtual bool Connect(const char* address, uint16_t port) = 0;
    virtual bool CloseSocket() = 0;
    // The data stays the caller's and must live until OnSend. False while a send is pending.
    virtual bool Send(const uint8_t* data, int length) = 0;
    // The buffer must live until OnReceive. False while a receive is pending.
    virtual bool Receive(uint8_t* buffer, int size) = 0;
    // `address` is an IPv4 address in network byte order, `port` in host order.
    virtual bool SendTo(const uint8_t* data, int length, uint32_t address, uint16_t port) = 0;
    // As Receive; a datagram's sender is written to `address` and `port` (either may be null, and
    // both must live until OnReceive) before OnReceive, so that callers can accept datagrams only
    // from the peer they named. A stream or a failed receive writes 0.
    virtual bool ReceiveFrom(uint8_t* buffer, int size, uint32_t* address, uint16_t* port) = 0;
    virtual bool SetSendBufferSize(int bytes) = 0;
    virtual bool SetReceiveBufferSize(int bytes) = 0;

protected:
    TmxSocketNotify* Listener() const { return m_listener; }

private:
    TmxSocketNotify* m_listener;
};
