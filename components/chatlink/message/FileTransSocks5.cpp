#include "components/chatlink/message/FileTransSocks5.h"

#include "components/chatlink/core/ChatlinkLog.h"
#include "components/chatlink/message/FileTransSession.h"
#include "platform/talkbase/Clock.h"
#include "platform/talkbase/FileStream.h"
#include "platform/talkbase/Filesystem.h"
#include "platform/talkbase/SocketServer.h"
#include "platform/talkbase/SocksProxySocket.h"
#include "platform/talkbase/Thread.h"

#include <openssl/sha.h>

#include <sys/socket.h>

#include <algorithm>
#include <utility>

namespace MESSAGE {

namespace {

// What a message to the owner thread carries: the state it reports and the byte count then.
// What the worker reports to the owner: the state, the bytes and the error code as they were when
// the report was posted, so a later error never rides on an earlier report.
struct ReportData
{
    int state;
    uint32_t bytes;
    int error;
};
using Report = talk_base::TypedMessageData<ReportData>;

// One counter for the progress cadence of every transfer of the component.
std::atomic<uint32_t> g_progressCalls{0};

}  // namespace

bool CFileTransSocks5::ProgressDue(uint32_t bytes, uint32_t total)
{
    if (bytes >= total || total < kThrottleTotal)
        return true;
    return g_progressCalls.fetch_add(1) % 100 == 0;
}

std::string CFileTransSocks5::DestAddr(const std::string& sid, const std::string& requester,
                                       const std::string& target)
{
    const std::string joined = sid + requester + target;
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(joined.data()), joined.size(), digest);
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * SHA_DIGEST_LENGTH);
    for (unsigned char byte : digest) {
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
    }
    CHATLINK_LOG(CHATLINK::LOG_DEBUG, "sha1( %s ) = %s", joined.c_str(), text.c_str());
    return text;
}

CFileTransSocks5::CFileTransSocks5(talk_base::Thread* owner, const talk_base::ProxyInfo& proxy,
                                   CFileTransFileInfo* info, int type, const std::string& destination)
    : m_owner(owner),
      m_type(type),
      m_proxy(proxy),
      m_destination(destination),
      m_info(info),
      m_stream(info ? info->Stream() : nullptr),
      m_buffer(kBufferSize, 0)
{
    m_worker.reset(new talk_base::Thread);
    m_worker->SetName("ft-socks5", this);
    m_worker->Start();
    if (m_type == FT_SOCKS5_TYPE_RECV && m_info) {
        m_bytes = m_info->GetRange();
        m_total = static_cast<uint32_t>(m_info->GetOfferedSize());
    }
    // The socket belongs to the worker's socket server: it is made (and later deleted) there.
    m_worker->Send(this, MSG_CREATE_SOCKET);
}

CFileTransSocks5::~CFileTransSocks5()
{
    CHATLINK_LOG(CHATLINK::LOG_DEBUG, "~CFileTransSocks5");
    int state = m_state.load();
    if (state == FT_SOCKS5_STATE_SENDING || state == FT_SOCKS5_STATE_RECEIVING)
        m_state.compare_exchange_strong(state, FT_SOCKS5_STATE_CLOSING);
    m_blockGuard.Wait(5000);
    m_worker->Send(this, MSG_DELETE_SOCKET);
    m_worker->Stop();
    {
        // Only when the worker could not take the deletion (it had stopped already).
        std::lock_guard<std::mutex> guard(m_socketLock);
        delete m_socket;
        m_socket = nullptr;
    }
    m_worker.reset();
    m_blockGuard.Close();
}

void CFileTransSocks5::Connect()
{
    CHATLINK_LOG(CHATLINK::LOG_INFO, "Socks is connecting!");
    m_state = FT_SOCKS5_STATE_CONNECTING;
    PostWorker();
}

void CFileTransSocks5::Close()
{
    CHATLINK_LOG(CHATLINK::LOG_INFO, "Socks is closing!");
    m_state = FT_SOCKS5_STATE_CLOSING;
    PostWorker();
}

void CFileTransSocks5::Send()
{
    CHATLINK_LOG(CHATLINK::LOG_INFO, "Socks send file!");
    m_state = FT_SOCKS5_STATE_SENDING;
    PostWorker();
}

void CFileTransSocks5::PostWorker()
{
    m_worker->Post(this, MSG_STATE);
}

void CFileTransSocks5::PostOwner(uint32_t id, int state, uint32_t bytes)
{
    m_owner->Post(this, id, new Report(ReportData{state, bytes, m_errorCode.load()}));
}

void CFileTransSocks5::OnMessage(talk_base::Message* msg)
{
    if (m_worker && m_worker->IsCurrent()) {
        OnWorkerMessage(msg->message_id);
        delete msg->pdata;
        msg->pdata = nullptr;
        return;
    }
    Report* report = static_cast<Report*>(msg->pdata);
    msg->pdata = nullptr;
    const int state = report ? report->data().state : m_state.load();
    const uint32_t bytes = report ? report->data().bytes : m_bytes.load();
    const int error = report ? report->data().error : m_errorCode.load();
    delete report;
    const uint32_t total = m_total.load();
    switch (msg->message_id) {
        case FT_SOCKS5_STATE_SENDING:
        case FT_SOCKS5_STATE_RECEIVING:
            SignalSocks5State(static_cast<int>(msg->message_id), 0, bytes, total);
            break;
        case FT_SOCKS5_STATE_SEND_DONE:
        case FT_SOCKS5_STATE_RECV_DONE:
            CHATLINK_LOG(CHATLINK::LOG_INFO, "complate message_id(%d), m_state(%d)",
                         static_cast<int>(msg->message_id), m_state.load());
            SignalSocks5State(static_cast<int>(msg->message_id), 0, bytes, total);
            break;
        default:
            CHATLINK_LOG(CHATLINK::LOG_INFO, "message_id(%d), m_state(%d)", static_cast<int>(msg->message_id),
                         state);
            SignalSocks5State(state, 0, bytes, total);
            break;
    }
    if (error != 0) {
        CHATLINK_LOG(CHATLINK::LOG_ERROR, "socks5 Has Error(%d)", error);
        SignalSocks5Error(error, std::string());
    }
}

void CFileTransSocks5::OnWorkerMessage(uint32_t id)
{
    if (id == MSG_CREATE_SOCKET) {
        talk_base::AsyncSocket* raw = m_worker->socketserver()->CreateAsyncSocket(SOCK_STREAM);
        if (!raw)
            return;
        talk_base::AsyncSocksProxySocket* socket =
            new talk_base::AsyncSocksProxySocket(raw, m_proxy.address, m_proxy.username, m_proxy.password);
        socket->SignalReadEvent.connect(this, &CFileTransSocks5::OnReadEvent);
        socket->SignalWriteEvent.connect(this, &CFileTransSocks5::OnWriteEvent);
        socket->SignalConnectEvent.connect(this, &CFileTransSocks5::OnConnectEvent);
        socket->SignalCloseEvent.connect(this, &CFileTransSocks5::OnCloseEvent);
        if (m_type == FT_SOCKS5_TYPE_RECV)
            socket->SetOption(talk_base::Socket::OPT_RCVBUF, kBufferSize);
        else
            socket->SetOption(talk_base::Socket::OPT_SNDBUF, kBufferSize);
        std::lock_guard<std::mutex> guard(m_socketLock);
        m_socket = socket;
        return;
    }
    if (id == MSG_STALL_CHECK) {
        CheckStall();
        return;
    }
    if (id == MSG_DELETE_SOCKET) {
        std::lock_guard<std::mutex> guard(m_socketLock);
        delete m_socket;
        m_socket = nullptr;
        return;
    }
    const int state = m_state.load();
    CHATLINK_LOG(CHATLINK::LOG_DEBUG, "OnMessage SOCKS5_STATE(%d)", state);
    switch (state) {
        case FT_SOCKS5_STATE_CLOSING: {
            m_blockGuard.Wait(3000);
            std::lock_guard<std::mutex> guard(m_socketLock);
            if (m_socket)
                m_socket->Close();
            m_sending = false;
            break;
        }
        case FT_SOCKS5_STATE_CONNECTING: {
            m_windowStart = talk_base::Time();
            m_windowBytes = m_bytes.load();
            m_worker->PostDelayed(kStallCheckMs, this, MSG_STALL_CHECK);
            if (!m_socket || (m_socket->Connect(talk_base::SocketAddress(m_destination, 0)) != 0 &&
                              !talk_base::IsBlockingError(m_socket->GetError()))) {
                m_state = FT_SOCKS5_STATE_CLOSED;
                m_errorCode = 2;
                PostOwner(MSG_STATE, FT_SOCKS5_STATE_CLOSED, m_bytes.load());
            }
            break;
        }
        case FT_SOCKS5_STATE_OPEN:
            if (m_type == FT_SOCKS5_TYPE_RECV)
                m_state = FT_SOCKS5_STATE_RECEIVING;
            break;
        case FT_SOCKS5_STATE_SENDING:
            m_total = m_info ? static_cast<uint32_t>(m_info->GetSize()) : 0;
            SendFile();
            break;
        case FT_SOCKS5_STATE_RECEIVING:
            OnReadEvent(m_socket);
            break;
        default:
            break;
    }
}

void CFileTransSocks5::CheckStall()
{
    const int state = m_state.load();
    if (state != FT_SOCKS5_STATE_CONNECTING && state != FT_SOCKS5_STATE_OPEN &&
        state != FT_SOCKS5_STATE_SENDING && state != FT_SOCKS5_STATE_RECEIVING)
        return;  // ended: no more looks
    const uint32_t now = talk_base::Time();
    const uint32_t bytes = m_bytes.load();
    if (bytes - m_windowBytes >= kStallBytes) {
        m_windowStart = now;
        m_windowBytes = bytes;
    } else if (now - m_windowStart >= kStallMs) {
        CHATLINK_LOG(CHATLINK::LOG_ERROR, "Socks stalled: %u bytes in %u ms, state(%d)",
                     bytes - m_windowBytes, now - m_windowStart, state);
        int expected = state;
        if (!m_state.compare_exchange_strong(expected, FT_SOCKS5_STATE_CLOSED))
            return;
        m_sending = false;
        {
            std::lock_guard<std::mutex> guard(m_socketLock);
            if (m_socket)
                m_socket->Close();
        }
        m_errorCode = 2;
        PostOwner(MSG_STATE, FT_SOCKS5_STATE_CLOSED, bytes);
        return;
    }
    m_worker->PostDelayed(kStallCheckMs, this, MSG_STALL_CHECK);
}

void CFileTransSocks5::OnConnectEvent(talk_base::AsyncSocket*)
{
    CHATLINK_LOG(CHATLINK::LOG_INFO, "Socks has connected!");
    int expected = FT_SOCKS5_STATE_CONNECTING;
    if (!m_state.compare_exchange_strong(expected, FT_SOCKS5_STATE_OPEN))
        return;
    PostOwner(MSG_STATE, FT_SOCKS5_STATE_OPEN, m_bytes.load());
    if (m_type != FT_SOCKS5_TYPE_RECV)
        return;
    expected = FT_SOCKS5_STATE_OPEN;
    m_state.compare_exchange_strong(expected, FT_SOCKS5_STATE_RECEIVING);
}

void CFileTransSocks5::OnCloseEvent(talk_base::AsyncSocket*, int error)
{
    CHATLINK_LOG(CHATLINK::LOG_INFO, "Socks Has Closed, Error: %d", error);
    m_sending = false;
    // A transfer resumed at its end gets no data: the sender's orderly end completes it.
    const uint32_t bytes = m_bytes.load();
    if (m_type == FT_SOCKS5_TYPE_RECV && error == 0 && bytes >= m_total.load() &&
        m_state.load() == FT_SOCKS5_STATE_RECEIVING) {
        m_state = FT_SOCKS5_STATE_RECV_DONE;
        m_finished = true;
        CHATLINK_LOG(CHATLINK::LOG_INFO, "Recv file complate!");
        PostOwner(FT_SOCKS5_STATE_RECV_DONE, FT_SOCKS5_STATE_RECV_DONE, bytes);
        return;
    }
    m_state = FT_SOCKS5_STATE_CLOSED;
    // Once the whole file went through, the other end closing is how a transfer ends, not a
    // failure of it.
    if (!m_finished.load())
        m_errorCode = 2;
    PostOwner(MSG_STATE, FT_SOCKS5_STATE_CLOSED, m_bytes.load());
}

void CFileTransSocks5::OnWriteEvent(talk_base::AsyncSocket*)
{
    CHATLINK_LOG(CHATLINK::LOG_DEBUG, "Socks ready to write! Type = %d", m_type);
    if (m_sending && m_state.load() == FT_SOCKS5_STATE_SENDING)
        ContinueSend();
}

void CFileTransSocks5::SendFile()
{
    const uint32_t range = m_info ? m_info->GetRange() : 0;
    CHATLINK_LOG(CHATLINK::LOG_INFO, "Type = %d , OffSet = %d", m_type, static_cast<int>(range));
    if (m_type != FT_SOCKS5_TYPE_SEND) {
        CHATLINK_LOG(CHATLINK::LOG_ERROR, "Socks5 type is not SEND!");
        return;
    }
    if (m_sending)
        return;
    m_errorCode = 0;
    if (!m_stream || m_stream->GetState() != talk_base::SS_OPEN) {
        CHATLINK_LOG(CHATLINK::LOG_ERROR, "File can not open!");
        m_errorCode = 3;
        PostOwner(MSG_STATE, m_state.load(), m_bytes.load());
        return;
    }
    if (range != 0) {
        CHATLINK_LOG(CHATLINK::LOG_INFO, "SetPosition Send(%d)", static_cast<int>(range));
        if (!m_stream->SetPosition(range))
            CHATLINK_LOG(CHATLINK::LOG_ERROR, "SetPosition Send(%d) fail!", static_cast<int>(range));
    }
    m_bytes = range;
    m_pendingBegin = m_pendingEnd = 0;
    m_sending = true;
    ContinueSend();
}

// Sends block after block while the socket takes them. A block the socket takes only in part
// keeps its rest for the next write event, and only the bytes the socket took are counted, so
// nothing of the file is skipped; the file is never read past the size that was offered.
void CFileTransSocks5::ContinueSend()
{
    m_blockGuard.Reset();
    const uint32_t total = m_total.load();
    uint32_t bytes = m_bytes.load();
    while (m_sending && m_state.load() == FT_SOCKS5_STATE_SENDING) {
        if (m_pendingBegin == m_pendingEnd) {
            if (bytes >= total) {
                CHATLINK_LOG(CHATLINK::LOG_INFO, "EOS of file!");
                m_sending = false;
                m_state = FT_SOCKS5_STATE_SEND_DONE;
                m_finished = true;
                PostOwner(FT_SOCKS5_STATE_SEND_DONE, FT_SOCKS5_STATE_SEND_DONE, bytes);
                break;
            }
            const size_t want = std::min<size_t>(kSendBlock, total - bytes);
            size_t read = 0;
            int error = 0;
            const talk_base::StreamResult result = m_stream->Read(m_buffer.data(), want, &read, &error);
            if (result == talk_base::SR_EOS) {
                CHATLINK_LOG(CHATLINK::LOG_INFO, "EOS of file!");
                m_sending = false;
                m_state = FT_SOCKS5_STATE_CLOSING;
                m_errorCode = 4;
                PostWorker();
                PostOwner(MSG_STATE, FT_SOCKS5_STATE_CLOSING, bytes);
                break;
            }
            if (result != talk_base::SR_SUCCESS || read == 0) {
                CHATLINK_LOG(CHATLINK::LOG_ERROR, "Read file error!");
                m_sending = false;
                m_errorCode = 4;
                PostOwner(MSG_STATE, m_state.load(), bytes);
                break;
            }
            m_pendingBegin = 0;
            m_pendingEnd = read;
        }
        const int sent =
            m_socket ? m_socket->Send(m_buffer.data() + m_pendingBegin, m_pendingEnd - m_pendingBegin) : -1;
        if (sent > 0) {
            m_pendingBegin += static_cast<size_t>(sent);
            bytes += static_cast<uint32_t>(sent);
            m_bytes = bytes;
            if (m_pendingBegin == m_pendingEnd && m_state.load() == FT_SOCKS5_STATE_SENDING &&
                ProgressDue(bytes, total))
                PostOwner(FT_SOCKS5_STATE_SENDING, FT_SOCKS5_STATE_SENDING, bytes);
            continue;
        }
        const int error = m_socket ? m_socket->GetError() : talk_base::SOCKET_ENOTSOCK;
        if (sent == 0 || talk_base::IsBlockingError(error))
            break;  // the write event goes on
        m_sending = false;
        if (error == talk_base::SOCKET_ECONNRESET || error == talk_base::SOCKET_ECONNABORTED)
            CHATLINK_LOG(CHATLINK::LOG_ERROR, "Socks Error ENETRESET: %d, error: %d", sent, error);
        else
            CHATLINK_LOG(CHATLINK::LOG_ERROR, "Send Error: %d", error);
        m_state = FT_SOCKS5_STATE_CLOSING;
        break;
    }
    m_blockGuard.Set();
}

void CFileTransSocks5::OnReadEvent(talk_base::AsyncSocket*)
{
    if (m_state.load() == FT_SOCKS5_STATE_CLOSING || !m_socket)
        return;
    m_blockGuard.Reset();
    const int got = m_socket->Recv(m_buffer.data(), m_buffer.size());
    if (got > 0 && m_state.load() == FT_SOCKS5_STATE_RECEIVING) {
        const uint32_t total = m_total.load();
        uint32_t bytes = m_bytes.load();
        // Nothing beyond the offered size reaches the file.
        const size_t wanted = std::min<size_t>(static_cast<size_t>(got), total > bytes ? total - bytes : 0);
        size_t written = 0;
        int error = 0;
        const talk_base::StreamResult result =
            wanted ? m_stream->WriteAll(m_buffer.data(), wanted, &written, &error) : talk_base::SR_SUCCESS;
        if (result != talk_base::SR_SUCCESS || written < wanted) {
            CHATLINK_LOG(CHATLINK::LOG_ERROR, "Write File Fail: %d, %d, %d, %d", static_cast<int>(written),
                         got, static_cast<int>(result), error);
            m_state = FT_SOCKS5_STATE_CLOSED;
            m_errorCode = 4;
            PostOwner(MSG_STATE, FT_SOCKS5_STATE_CLOSED, bytes);
        } else if (!m_stream->Flush()) {
            CHATLINK_LOG(CHATLINK::LOG_ERROR, "File Flush ERROR!");
            m_errorCode = m_info && talk_base::Filesystem::IsFile(m_info->GetPath()) ? 4 : 3;
            m_state = FT_SOCKS5_STATE_CLOSING;
            PostWorker();
            PostOwner(MSG_STATE, FT_SOCKS5_STATE_CLOSING, bytes);
        } else if (wanted) {
            bytes += static_cast<uint32_t>(wanted);
            m_bytes = bytes;
            int reported = FT_SOCKS5_STATE_RECEIVING;
            if (bytes >= total) {
                m_state = FT_SOCKS5_STATE_RECV_DONE;
                m_finished = true;
                reported = FT_SOCKS5_STATE_RECV_DONE;
                CHATLINK_LOG(CHATLINK::LOG_INFO, "Recv file complate!");
            }
            if (ProgressDue(bytes, total))
                PostOwner(static_cast<uint32_t>(reported), reported, bytes);
        }
    }
    m_blockGuard.Set();
}

}  // namespace MESSAGE
