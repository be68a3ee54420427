/*
 * Bridges a callback-driven socket to a caller that polls. OnReceive copies the shared receive
 * buffer into a pool block at the queue's tail and posts the next receive, while Receive and
 * ReceiveFrom take blocks from the head and post the first one. Send appends to m_send and OnSend
 * pushes out what remains, rewinding the buffer once all of it has gone. Create comes before
 * Connect, and m_state decides whether a new receive may be posted.
 */
#include "media/vidora/Protocol/Rtsp/TmxAsyncSocket.h"

#include "media/vidora/Common/TmxLog.h"
#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/Common/TmxPacket.h"
#include "media/vidora/System/TmxSystem.h"

#include <arpa/inet.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>

// One received block in the pool: its header, then its bytes.
struct TmxAsyncSocket::Block
{
    Block* next;
    int length;
    uint32_t address;  // the sender of a datagram, as GetPeer gives addresses
    uint16_t port;
    // The bytes lie directly behind the header, so one pool allocation of sizeof(Block) plus the
    // length holds both and one release frees both.
    uint8_t* Data() { return reinterpret_cast<uint8_t*>(this + 1); }
};

namespace {

uint32_t HostOrder(uint32_t networkAddress)
{
    return ntohl(networkAddress);
}

}  // namespace

// A failed allocation is not reported here; it leaves a null member, which Valid() detects before
// the other methods use it.
TmxAsyncSocket::TmxAsyncSocket()
{
    m_pool = new (std::nothrow) TmxMemPool(kPoolBytes);
    m_receive = static_cast<uint8_t*>(TmxMalloc(kReceiveBytes));
    m_socket = TmxCreateSocket(this);
}

TmxAsyncSocket::~TmxAsyncSocket()
{
    // Deleting the socket stops its workers, so nothing calls back after this line.
    delete m_socket;
    m_socket = nullptr;
    // The queued blocks are pool memory, so they go back before the pool itself is deleted.
    Flush();
    delete m_pool;
    TmxFreeSafe(&m_receive);
}

bool TmxAsyncSocket::Create(int type, uint16_t localPort)
{
    if (!Valid())
        return false;
    // Set before the socket exists, because the completion handlers choose stream or datagram
    // behaviour by it.
    m_type = type;
    return m_socket->Create(type, localPort);
}

bool TmxAsyncSocket::Close()
{
    if (!m_socket)
        return false;
    {
        std::unique_lock<std::mutex> lock(m_lock);
        // Waiting releases the lock, which OnSend needs to clear m_sending. With nothing in flight
        // this returns at once; after the limit the close goes ahead anyway.
        m_sent.wait_for(lock, std::chrono::milliseconds(kCloseLingerMs), [this] { return !m_sending; });
    }
    // Not under the lock: Close joins the workers, which may be waiting for it in a callback.
    const bool closed = m_socket->Close();
    std::lock_guard<std::mutex> guard(m_lock);
    // Posted operations are forgotten, but the queue and m_state stay, so blocks that arrived
    // earlier can still be read.
    m_receivePending = false;
    m_sending = false;
    m_sendLength = m_sendDone = 0;
    return closed;
}

bool TmxAsyncSocket::Connect(const char* address, uint16_t port)
{
    if (!Valid() || !address)
        return false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // A failed attempt leaves kConnectFailed, so a second Connect on the same object is
        // refused too.
        if (m_state != kIdle)
            return false;
        unsigned a = 0, b = 0, c = 0, d = 0;
        if (std::sscanf(address, "%u.%u.%u.%u", &a, &b, &c, &d) == 4)
            m_peerAddress = (a & 0xFF) << 24 | (b & 0xFF) << 16 | (c & 0xFF) << 8 | (d & 0xFF);
        m_peerPort = port;
        // Set before the socket is asked to connect: OnConnect may run before that call returns,
        // and a later assignment would overwrite its result.
        m_state = kConnecting;
    }
    if (m_socket->Connect(address, port))
        return true;
    std::lock_guard<std::mutex> guard(m_lock);
    m_state = kConnectFailed;
    return false;
}

bool TmxAsyncSocket::GetPeer(uint32_t* address, uint16_t* port) const
{
    if (address)
        *address = m_peerAddress;
    if (port)
        *port = m_peerPort;
    return true;
}

int TmxAsyncSocket::Send(const uint8_t* data, int length)
{
    if (!Valid() || !data || length <= 0 || length > kSendLimit)
        return -1;
    std::lock_guard<std::mutex> guard(m_lock);
    // m_sendLength also counts bytes already sent, since the buffer is rewound only when empty.
    // With 9000 bytes held, 1000 more fit and 1001 are refused.
    if (m_sendLength + length > kSendLimit)
        return -1;
    std::memcpy(m_send + m_sendLength, data, static_cast<size_t>(length));
    m_sendLength += length;
    if (m_sending)
        return length;  // goes out behind the bytes in flight (OnSend)
    if (!m_socket->Send(m_send + m_sendDone, m_sendLength - m_sendDone)) {
        // The refused bytes are taken back, so they do not go out in front of the next send.
        m_sendLength -= length;
        return -1;
    }
    // Set under the lock, so OnSend, which waits for it, finds the flag already up.
    m_sending = true;
    return length;
}

int TmxAsyncSocket::SendTo(const uint8_t* data, int length, uint32_t address, uint16_t port)
{
    if (!Valid() || !data || length <= 0 || length > kSendLimit)
        return -1;
    std::lock_guard<std::mutex> guard(m_lock);
    // Datagrams are not queued behind each other as stream bytes are, because joining them in the
    // buffer would lose their boundaries.
    if (m_sending)
        return -1;
    std::memcpy(m_send, data, static_cast<size_t>(length));
    m_sendLength = length;
    m_sendDone = 0;
    if (!m_socket->SendTo(m_send, length, htonl(address), port)) {
        m_sendLength = 0;
        return -1;
    }
    m_sending = true;
    return length;
}

bool TmxAsyncSocket::SetReceiveBufferSize(int bytes)
{
    return m_socket && m_socket->SetReceiveBufferSize(bytes);
}

// The caller holds m_lock. One receive at a time may be posted, as they all write to m_receive. A
// refused post falls back to kIdle, which makes the next Receive or ReceiveFrom try again; after
// kReceiveFailed nothing is posted.
void TmxAsyncSocket::PostReceiveLocked()
{
    if (m_receivePending || m_state == kReceiveFailed)
        return;
    const bool taken = m_type == TmxSocket::kDatagram
                           ? m_socket->ReceiveFrom(m_receive, kReceiveBytes, &m_senderAddress, &m_senderPort)
                           : m_socket->Receive(m_receive, kReceiveBytes);
    m_receivePending = taken;
    m_state = taken ? kReceivePosted : kIdle;
}

void TmxAsyncSocket::FreeBlockLocked(Block* block)
{
    uint8_t* p = reinterpret_cast<uint8_t*>(block);
    m_pool->Release(&p);
}

int TmxAsyncSocket::Receive(uint8_t* buffer, int size)
{
    if (!Valid() || !buffer || size <= 0)
        return -1;
    std::lock_guard<std::mutex> guard(m_lock);
    // The first receive starts here, not in OnConnect; from then on OnReceive keeps one posted.
    if (m_state == kIdle || m_state == kConnected)
        PostReceiveLocked();
    int moved = 0;
    for (int pass = 0; m_head; ++pass) {
        if (pass == kMaxBlocksPerReceive) {
            TMX_LOG_ERROR("Recv cycle overflow");
            break;
        }
        Block* block = m_head;
        // Blocks are never split, so a caller that must be able to take any block needs room for
        // kReceiveBytes.
        if (block->length > size) {
            TMX_LOG_ERROR("Recv Size Error %d %d", block->length, size);
            break;
        }
        // With room for 1000 bytes and blocks of 600 and 500, this call returns 600 and the next
        // one 500.
        if (block->length > size - moved)
            break;
        std::memcpy(buffer + moved, block->Data(), static_cast<size_t>(block->length));
        moved += block->length;
        m_head = block->next;
        if (!m_head)
            m_tail = nullptr;
        --m_count;
        FreeBlockLocked(block);
    }
    if (moved > 0)
        return moved;
    // What arrived before the connection went is handed out first.
    return m_state == kReceiveFailed ? 0 : -1;
}

int TmxAsyncSocket::ReceiveFrom(uint8_t* buffer, int size, uint32_t address, uint16_t port)
{
    if (!Valid() || !buffer)
        return -1;
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_state == kIdle || m_state == kConnected)
        PostReceiveLocked();
    while (m_head) {
        Block* block = m_head;
        m_head = block->next;
        if (!m_head)
            m_tail = nullptr;
        --m_count;
        if (block->address != address || (port != 0 && block->port != port)) {
            // Not from the peer this stream was set up with: dropped, logged once per sender.
            if (block->address != m_lastForeign) {
                m_lastForeign = block->address;
                TMX_LOG_ERROR("RecvFrom foreign peer dropped: %u %u %d %d", address, block->address, port,
                              block->port);
            }
            FreeBlockLocked(block);
            continue;
        }
        const int length = block->length;
        if (length > size) {
            TMX_LOG_ERROR("RecvFrom Size too small %d %d", length, size);
            FreeBlockLocked(block);
            return 0;
        }
        std::memcpy(buffer, block->Data(), static_cast<size_t>(length));
        FreeBlockLocked(block);
        return length;
    }
    return m_state == kReceiveFailed ? 0 : -1;
}

// Leaves the state and a posted receive alone, so later arrivals are queued as before.
void TmxAsyncSocket::Flush()
{
    std::lock_guard<std::mutex> guard(m_lock);
    while (m_head) {
        Block* block = m_head;
        m_head = block->next;
        FreeBlockLocked(block);
    }
    m_tail = nullptr;
    m_count = 0;
}

int TmxAsyncSocket::GetState() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_state;
}

int TmxAsyncSocket::QueuedBlocks() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_count;
}

void TmxAsyncSocket::OnConnect(bool ok)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_state = ok ? kConnected : kConnectFailed;
}

void TmxAsyncSocket::OnSend(bool ok, int bytes)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Its destructor wakes Close on every way out of this method. Being declared after the guard
    // it runs first, while the lock is still held.
    struct Notify
    {
        std::condition_variable& cv;
        ~Notify() { cv.notify_all(); }
    } notify{m_sent};
    if (!m_sending)
        return;
    // A failed stream send also discards whatever was queued behind it.
    if (!ok || m_type == TmxSocket::kDatagram) {
        m_sending = false;
        m_sendLength = m_sendDone = 0;
        return;
    }
    // Send 300 bytes, then 200 while they are in flight: a completion of 300 sends the 200 from
    // offset 300, and the next completion reaches 500 and rewinds.
    m_sendDone += bytes;
    if (m_sendDone >= m_sendLength) {
        m_sending = false;
        m_sendLength = m_sendDone = 0;
        return;
    }
    // The rest of a partial send, or what was queued behind it.
    if (!m_socket->Send(m_send + m_sendDone, m_sendLength - m_sendDone)) {
        m_sending = false;
        m_sendLength = m_sendDone = 0;
    }
}

void TmxAsyncSocket::OnReceive(bool ok, int bytes)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_receivePending = false;
    // A stream that delivers 0 bytes has been closed by its peer: receiving again would only
    // deliver 0 bytes again.
    if (!ok || (bytes == 0 && m_type == TmxSocket::kStream)) {
        // The queue is kept, so the readers empty it before they return 0.
        m_state = kReceiveFailed;
        return;
    }
    m_state = kDataArrived;
    if (bytes > 0) {
        const int cost = static_cast<int>(sizeof(Block)) + bytes;
        // Without a free block the bytes are lost, yet reception goes on below.
        uint8_t* memory = m_count < kMaxBlocks ? m_pool->Alloc(cost) : nullptr;
        if (memory) {
            Block* block = reinterpret_cast<Block*>(memory);
            block->next = nullptr;
            block->length = bytes;
            block->address = m_type == TmxSocket::kDatagram ? HostOrder(m_senderAddress) : 0;
            block->port = m_type == TmxSocket::kDatagram ? m_senderPort : 0;
            std::memcpy(block->Data(), m_receive, static_cast<size_t>(bytes));
            if (m_tail)
                m_tail->next = block;
            else
                m_head = block;
            m_tail = block;
            ++m_count;
        }
    } else {
        TMX_LOG_ERROR("AsyncSocket receive buffer size is 0");
    }
    // Comes last, because the next receive overwrites m_receive and the sender fields that were
    // just copied.
    PostReceiveLocked();
}
