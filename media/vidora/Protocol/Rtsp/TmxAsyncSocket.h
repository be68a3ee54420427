// TmxAsyncSocket: one socket of the system layer that always has a receive posted and queues what
// arrives, so that the RTSP client can poll for bytes (its control connection) or datagrams (RTP
// and RTCP) on its timer tick without blocking. Sends are copied into a 10000-byte send buffer; a
// send made while an earlier one is still in flight on a stream socket waits behind it in that
// buffer.
//
// Received blocks live in a 1 MiB pool, at most 1024 of them; beyond that, bytes are dropped.
// Datagrams keep their sender: ReceiveFrom hands out only those that the peer it is given sent
// (address and, when not 0, port), and drops the others, so that a stream's RTP and RTCP are taken
// only from the server it set up.
//
// Threads: the system layer's workers call OnConnect, OnSend and OnReceive; the client's tick
// calls the rest. The queue, the state and the send buffer are guarded by one lock.
#pragma once

#include "media/vidora/System/TmxSocket.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

class TmxMemPool;

class TmxAsyncSocket : public TmxSocketNotify
{
public:
    enum State {
        kIdle = 0,
        kConnecting = 1,
        kConnected = 2,
        kConnectFailed = 3,
        kReceivePosted = 4,
        kDataArrived = 5,
        kReceiveFailed = 6,  // the connection is gone
    };
    static constexpr int kSendLimit = 10000;
    static constexpr int kReceiveBytes = 61440;
    static constexpr int kPoolBytes = 1048576;
    static constexpr int kMaxBlocks = 1024;
    static constexpr int kMaxBlocksPerReceive = 101;
    static constexpr int kCloseLingerMs = 250;

    TmxAsyncSocket();
    ~TmxAsyncSocket() override;
    TmxAsyncSocket(const TmxAsyncSocket&) = delete;
    TmxAsyncSocket& operator=(const TmxAsyncSocket&) = delete;

    // False when construction ran out of memory.
    bool Valid() const { return m_socket && m_pool && m_receive; }

    bool Create(int type, uint16_t localPort);
    // Waits up to kCloseLingerMs for bytes still in flight on a stream (a TEARDOWN just sent),
    // then closes the socket.
    bool Close();
    // Only from state 0; `address` is a dotted IPv4 text.
    bool Connect(const char* address, uint16_t port);
    // The peer given to Connect (address as a<<24 | b<<16 | c<<8 | d).
    bool GetPeer(uint32_t* address, uint16_t* port) const;
    // The length when taken, -1 above kSendLimit bytes (or queued bytes) or when the socket refused.
    int Send(const uint8_t* data, int length);
    // One datagram to `address` (as GetPeer gives it) and `port`; -1 while another is in flight.
    int SendTo(const uint8_t* data, int length, uint32_t address, uint16_t port);
    bool SetReceiveBufferSize(int bytes);
    // Whole queued blocks that fit into `size` bytes; 0 when the connection is gone and nothing is
    // left, -1 when nothing has arrived.
    int Receive(uint8_t* buffer, int size);
    // The next datagram from `address` (as GetPeer gives it) and `port` (0: any port of that
    // address); datagrams of other senders are dropped. Its length, 0 when it was larger than
    // `size` (dropped) or the socket failed, -1 when nothing has arrived.
    int ReceiveFrom(uint8_t* buffer, int size, uint32_t address, uint16_t port);
    // Drops every queued block.
    void Flush();
    int GetState() const;
    int QueuedBlocks() const;

    void OnConnect(bool ok) override;
    void OnSend(bool ok, int bytes) override;
    void OnReceive(bool ok, int bytes) override;

private:
    struct Block;
    void PostReceiveLocked();
    void FreeBlockLocked(Block* block);

    TmxSocket* m_socket = nullptr;
    TmxMemPool* m_pool = nullptr;
    uint8_t* m_receive = nullptr;  // kReceiveBytes, the posted receive's buffer
    uint8_t m_send[kSendLimit];
    int m_type = 0;
    uint32_t m_peerAddress = 0;
    uint16_t m_peerPort = 0;

    mutable std::mutex m_lock;       // everything below
    std::condition_variable m_sent;  // a send in flight ended
    int m_state = kIdle;
    bool m_receivePending = false;
    uint32_t m_senderAddress = 0;  // written by the socket layer before OnReceive (network order)
    uint16_t m_senderPort = 0;
    int m_sendLength = 0;  // bytes in m_send
    int m_sendDone = 0;    // of which the socket has taken so far
    bool m_sending = false;
    Block* m_head = nullptr;
    Block* m_tail = nullptr;
    int m_count = 0;
    uint32_t m_lastForeign = 0;  // the last foreign sender logged
};
