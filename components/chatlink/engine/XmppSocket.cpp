#include "components/chatlink/engine/XmppSocket.h"

#include "platform/talkbase/SocketServer.h"
#include "platform/talkbase/SslAdapter.h"
#include "platform/talkbase/Thread.h"

#include <sys/socket.h>

namespace buzz {

namespace {
constexpr uint32_t MSG_OVERFLOW = 1;
constexpr uint32_t MSG_FLUSH = 2;
// Writes are gathered until the thread's loop comes round (one send for a burst of stanzas), or
// until this much is waiting.
constexpr size_t kFlushAtOnce = 64 * 1024;
}  // namespace

XmppSocket::XmppSocket(bool tls, const std::string& caFile) : m_tls(tls)
{
    talk_base::Thread* thread = talk_base::Thread::Current();
    talk_base::AsyncSocket* raw = thread->socketserver()->CreateAsyncSocket(SOCK_STREAM);
    if (raw && tls) {
        m_ssl = talk_base::SSLAdapter::Create(raw);
        if (!caFile.empty())
            m_ssl->set_ca_file(caFile);
        raw = m_ssl;
    }
    m_socket = raw;
    if (m_socket) {
        m_socket->SignalReadEvent.connect(this, &XmppSocket::OnReadEvent);
        m_socket->SignalWriteEvent.connect(this, &XmppSocket::OnWriteEvent);
        m_socket->SignalConnectEvent.connect(this, &XmppSocket::OnConnectEvent);
        m_socket->SignalCloseEvent.connect(this, &XmppSocket::OnCloseEvent);
    }
}

XmppSocket::~XmppSocket()
{
    // Close flushes what is still buffered in either open state before the connection goes.
    Close();
    delete m_socket;
}

long XmppSocket::verify_result() const
{
    return m_ssl ? m_ssl->GetVerifyResult() : 0;
}

bool XmppSocket::Connect(const talk_base::SocketAddress& addr)
{
    if (!m_socket)
        return false;
    if (m_socket->Connect(addr) == 0)
        return true;
    return talk_base::IsBlockingError(m_socket->GetError());
}

bool XmppSocket::Read(char* data, size_t len, size_t* lenRead)
{
    if (!m_socket)
        return false;
    const int n = m_socket->Recv(data, len);
    if (n > 0) {
        *lenRead = static_cast<size_t>(n);
        return true;
    }
    return false;
}

bool XmppSocket::Write(const char* data, size_t len)
{
    if (m_overflow)
        return true;  // the connection is being ended; nothing more goes out
    if (m_maxSendBuffer > 0 && m_buffer.Length() + len > m_maxSendBuffer) {
        m_overflow = true;
        m_buffer.Clear();
        talk_base::Thread::Current()->Post(this, MSG_OVERFLOW);
        return true;
    }
    m_buffer.WriteBytes(data, len);
    if (m_buffer.Length() >= kFlushAtOnce) {
        Flush();
    } else if (!m_flushPending) {
        m_flushPending = true;
        talk_base::Thread::Current()->Post(this, MSG_FLUSH);
    }
    return true;
}

void XmppSocket::Flush()
{
    if (!m_socket)
        return;
    while (m_buffer.Length() > 0) {
        const int sent = m_socket->Send(m_buffer.Data(), m_buffer.Length());
        if (sent <= 0)
            break;
        m_buffer.Consume(static_cast<size_t>(sent));
    }
}

bool XmppSocket::Close()
{
    // A TLS connection closes the same way as a plain one: what the engine wrote last (the
    // closing tag) goes out first, through the TLS layer.
    if ((m_state != STATE_OPEN && m_state != STATE_TLS_OPEN) || !m_socket)
        return false;
    Flush();
    if (m_socket->Close() != 0)
        return false;
    m_state = STATE_CLOSED;
    SignalClosed();
    return true;
}

bool XmppSocket::StartTls(const std::string& domainName)
{
    if (!m_tls || !m_ssl)
        return false;
    Flush();  // nothing written before the switch may go out encrypted
    if (m_ssl->StartSSL(domainName.c_str(), false) != 0)
        return false;
    m_state = STATE_TLS_CONNECTING;
    return true;
}

talk_base::SocketAddress XmppSocket::GetLocalAddress()
{
    return m_socket ? m_socket->GetLocalAddress() : talk_base::SocketAddress();
}

void XmppSocket::OnReadEvent(talk_base::AsyncSocket*)
{
    SignalRead();
}

void XmppSocket::OnWriteEvent(talk_base::AsyncSocket*)
{
    Flush();
}

void XmppSocket::OnConnectEvent(talk_base::AsyncSocket*)
{
    if (m_state == STATE_TLS_CONNECTING) {
        m_state = STATE_TLS_OPEN;
        SignalSSLConnected();
        Flush();
    } else {
        m_state = STATE_OPEN;
        SignalConnected();
    }
}

void XmppSocket::OnCloseEvent(talk_base::AsyncSocket*, int error)
{
    SignalCloseEvent(error);
    SignalError(error);
}

void XmppSocket::OnMessage(talk_base::Message* msg)
{
    if (msg->message_id == MSG_OVERFLOW) {
        SignalError(talk_base::SOCKET_ENOBUFS);
    } else if (msg->message_id == MSG_FLUSH) {
        m_flushPending = false;
        Flush();
    }
}

}  // namespace buzz
