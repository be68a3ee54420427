// The data connection of one file transfer: a SOCKS5 connection to the proxy stream host, named
// by the SHA-1 destination both ends compute, with a worker thread of its own that does the
// socket work and the file reading or writing and reports progress, completion and errors to the
// owner thread (the XMPP thread) by posted messages.
#pragma once

#include "platform/talkbase/Event.h"
#include "platform/talkbase/MessageQueue.h"
#include "platform/talkbase/ProxyInfo.h"
#include "platform/talkbase/Sigslot.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace talk_base {
class AsyncSocket;
class FileStream;
class Thread;
}  // namespace talk_base

namespace MESSAGE {

class CFileTransFileInfo;

enum FT_SOCKS5_STATE {
    FT_SOCKS5_STATE_CLOSED = 0,
    FT_SOCKS5_STATE_CLOSING = 1,
    FT_SOCKS5_STATE_CONNECTING = 2,
    FT_SOCKS5_STATE_OPEN = 3,
    FT_SOCKS5_STATE_SENDING = 4,
    FT_SOCKS5_STATE_RECEIVING = 5,
    FT_SOCKS5_STATE_SEND_DONE = 6,
    FT_SOCKS5_STATE_RECV_DONE = 7,
};

enum FT_SOCKS5_TYPE { FT_SOCKS5_TYPE_SEND = 0, FT_SOCKS5_TYPE_RECV = 1 };

// A waitable event with manual or automatic reset (the guard of one block of socket work).
class CWin32Event
{
public:
    CWin32Event(bool manualReset, bool initiallySet) : m_event(manualReset, initiallySet) {}
    void Set() { m_event.Set(); }
    void Reset() { m_event.Reset(); }
    bool Wait(int milliseconds) { return m_event.Wait(milliseconds); }
    void Close() {}

private:
    talk_base::Event m_event;
};

class CFileTransSocks5 : public talk_base::MessageHandler, public sigslot::has_slots
{
public:
    enum { kBufferSize = 65536, kSendBlock = 1400, kThrottleTotal = 1400000 };
    // A connection that moves fewer than kStallBytes within kStallMs, from the connect on (the
    // handshake, the wait for the activation, the data), is given up as closed by the other end:
    // a stream host that sends a byte now and then holds no transfer for ever.
    enum { kStallMs = 30000, kStallBytes = 1024, kStallCheckMs = 1000 };

    CFileTransSocks5(talk_base::Thread* owner, const talk_base::ProxyInfo& proxy, CFileTransFileInfo* info,
                     int type, const std::string& destination);
    ~CFileTransSocks5() override;

    void Connect();
    void Close();
    void Send();

    int ErrorCode() const { return m_errorCode.load(); }

    // The SHA-1 of the three texts joined, as 40 lower-case hexadecimal characters.
    static std::string DestAddr(const std::string& sid, const std::string& requester,
                                const std::string& target);
    // Whether a progress report is due for a block that brought the count to `bytes`.
    static bool ProgressDue(uint32_t bytes, uint32_t total);

    // (state, offset (always 0), byte count, total)
    sigslot::signal4<int, uint32_t, uint32_t, uint32_t> SignalSocks5State;
    // (error code, text (always empty))
    sigslot::signal2<int, const std::string&> SignalSocks5Error;

    void OnMessage(talk_base::Message* msg) override;

private:
    enum { MSG_STATE = 0, MSG_CREATE_SOCKET = 100, MSG_DELETE_SOCKET = 101, MSG_STALL_CHECK = 102 };

    void OnWorkerMessage(uint32_t id);
    void OnConnectEvent(talk_base::AsyncSocket* socket);
    void OnReadEvent(talk_base::AsyncSocket* socket);
    void OnWriteEvent(talk_base::AsyncSocket* socket);
    void OnCloseEvent(talk_base::AsyncSocket* socket, int error);
    void SendFile();
    void ContinueSend();
    void PostOwner(uint32_t id, int state, uint32_t bytes);
    // On the worker: ends a connection that stood still for kStallMs, else looks again later.
    void CheckStall();
    void PostWorker();

    talk_base::Thread* m_owner;
    std::unique_ptr<talk_base::Thread> m_worker;
    std::atomic<int> m_state{FT_SOCKS5_STATE_CLOSED};
    int m_type;
    talk_base::AsyncSocket* m_socket = nullptr;  // on the worker thread
    talk_base::ProxyInfo m_proxy;
    std::string m_destination;
    CFileTransFileInfo* m_info;
    talk_base::FileStream* m_stream;
    std::vector<char> m_buffer;
    size_t m_pendingBegin = 0;  // the part of the current block the socket has not taken yet
    size_t m_pendingEnd = 0;
    bool m_sending = false;
    std::atomic<uint32_t> m_bytes{0};
    std::atomic<uint32_t> m_total{0};
    std::atomic<int> m_errorCode{0};
    // Every byte of the file went through: a close after that is the transfer's orderly end.
    std::atomic<bool> m_finished{false};
    CWin32Event m_blockGuard{true, true};
    // The stall window: its start (talk_base::Time) and the byte count then; on the worker.
    uint32_t m_windowStart = 0;
    uint32_t m_windowBytes = 0;
    std::mutex m_socketLock;
};

}  // namespace MESSAGE
