// The TCP connection under an XMPP stream: it buffers what the engine writes until the thread's
// loop comes round and the connection can take it (a burst of stanzas leaves in one send), hands received
// bytes to the client, and switches the same connection to TLS for STARTTLS. The server's certificate is
// verified against the system's trust store plus a CA file (this socket's, else the process setting of the
// TLS adapter) and must name the XMPP domain.
//
// The send buffer is bounded (a setting): a peer that stops reading cannot make the client buffer
// without end. Overflowing it ends the connection with SOCKET_ENOBUFS, reported from the thread's
// loop rather than from inside the write.
#pragma once

#include "components/chatlink/engine/AsyncSocket.h"
#include "platform/talkbase/ByteBuffer.h"
#include "platform/talkbase/MessageQueue.h"
#include "platform/talkbase/Socket.h"

#include <string>

namespace talk_base {
class SSLAdapter;
}

namespace buzz {

class XmppSocket : public AsyncSocket, public sigslot::has_slots, public talk_base::MessageHandler
{
public:
    static constexpr size_t kDefaultMaxSendBuffer = 16 * 1024 * 1024;

    // tls: TLS may be started on this connection. caFile: PEM file trusted besides the system's
    // store (empty: the TLS adapter's process setting).
    explicit XmppSocket(bool tls, const std::string& caFile = std::string());
    ~XmppSocket() override;

    State state() override { return m_state; }
    int error() override { return 0; }
    int GetError() override { return 0; }
    bool Connect(const talk_base::SocketAddress& addr) override;
    bool Read(char* data, size_t len, size_t* lenRead) override;
    bool Write(const char* data, size_t len) override;
    bool Close() override;
    bool StartTls(const std::string& domainName) override;
    talk_base::SocketAddress GetLocalAddress() override;

    void set_max_send_buffer(size_t bytes) { m_maxSendBuffer = bytes; }
    size_t send_buffer_length() const { return m_buffer.Length(); }
    // The TLS adapter's certificate check result (0 when it passed or did not run).
    long verify_result() const;

    sigslot::signal1<int> SignalCloseEvent;

    void OnMessage(talk_base::Message* msg) override;

private:
    void OnReadEvent(talk_base::AsyncSocket* socket);
    void OnWriteEvent(talk_base::AsyncSocket* socket);
    void OnConnectEvent(talk_base::AsyncSocket* socket);
    void OnCloseEvent(talk_base::AsyncSocket* socket, int error);
    void Flush();

    talk_base::AsyncSocket* m_socket = nullptr;
    talk_base::SSLAdapter* m_ssl = nullptr;  // m_socket itself when TLS is allowed
    State m_state = STATE_CLOSED;
    talk_base::ByteBuffer m_buffer;
    bool m_tls;
    bool m_overflow = false;
    bool m_flushPending = false;
    size_t m_maxSendBuffer = kDefaultMaxSendBuffer;
};

}  // namespace buzz
