// The socket on POSIX. The handle is non-blocking; each worker waits with poll on the handle and
// on a wake descriptor, so Close can stop a worker wherever it waits (a connect in progress
// included), join it, and only then close the handle.
#pragma once

#include "media/vidora/System/TmxSocket.h"

#include <netinet/in.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class TmxPosixSocket : public TmxSocket
{
public:
    explicit TmxPosixSocket(TmxSocketNotify* listener);
    ~TmxPosixSocket() override;

    bool Create(int type, uint16_t localPort) override;
    // Stops the workers and joins them (a worker calling Close from its listener call ends after
    // that call), cancels a receive completion not yet delivered, then closes the handle.
    bool Close() override;
    bool Connect(const char* address, uint16_t port) override;
    // With workers running, the same as Close.
    bool CloseSocket() override;
    bool Send(const uint8_t* data, int length) override;
    bool Receive(uint8_t* buffer, int size) override;
    bool SendTo(const uint8_t* data, int length, uint32_t address, uint16_t port) override;
    bool ReceiveFrom(uint8_t* buffer, int size, uint32_t* address, uint16_t* port) override;
    bool SetSendBufferSize(int bytes) override;
    bool SetReceiveBufferSize(int bytes) override;

private:
    // What the workers of one Create share; a worker that outlives Close (it called Close from its
    // own listener call) still sees its stop flag.
    struct Control;

    void ConnectWorker(std::shared_ptr<Control> control);
    void SendWorker(std::shared_ptr<Control> control);
    void ReceiveWorker(std::shared_ptr<Control> control);
    void DeliverReceive(const std::shared_ptr<Control>& control);
    void JoinOrLeave(std::thread& worker);

    int m_type = 0;
    int m_fd = -1;
    bool m_created = false;
    std::shared_ptr<Control> m_control;

    std::mutex m_lock;  // everything below, between the caller and the workers
    std::condition_variable m_event;
    sockaddr_in m_connectAddress{};
    bool m_connectValid = false;
    sockaddr_in m_sendToAddress{};
    sockaddr_in m_receiveFromAddress{};
    bool m_sendEvent = false;
    bool m_receiveEvent = false;
    uint32_t m_receiveTimer = 0;      // the completion not yet delivered
    uint32_t m_lastReceiveTimer = 0;  // the last completion started
    bool m_sendOk = false;
    bool m_receiveOk = false;
    int m_sent = 0;
    int m_received = 0;
    const uint8_t* m_sendData = nullptr;
    int m_sendLength = 0;
    uint8_t* m_receiveBuffer = nullptr;
    int m_receiveSize = 0;
    uint32_t* m_senderAddress = nullptr;  // where ReceiveFrom reports the datagram's sender
    uint16_t* m_senderPort = nullptr;
    bool m_sendPending = false;
    bool m_receivePending = false;

    std::thread m_connectWorker;
    std::thread m_sendWorker;
    std::thread m_receiveWorker;
};
