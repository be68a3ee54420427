#include "platform/talkbase/AsyncHttpRequest.h"

#include "platform/talkbase/Base64.h"
#include "platform/talkbase/Socket.h"
#include "platform/talkbase/SocketServer.h"
#include "platform/talkbase/SslAdapter.h"
#include "platform/talkbase/Thread.h"

#include <sys/socket.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <sstream>

namespace talk_base {

namespace {

std::string Lower(std::string text)
{
    for (char& ch : text)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

std::string Trim(const std::string& text)
{
    const size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return std::string();
    const size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

bool HasToken(const std::string& value, const std::string& token)
{
    std::istringstream in(Lower(value));
    std::string item;
    while (std::getline(in, item, ','))
        if (Trim(item) == token)
            return true;
    return false;
}

// Decodes a chunked body; false while incomplete, *bad for malformed input.
bool Dechunk(const std::string& raw, std::string* body, bool* bad)
{
    body->clear();
    size_t pos = 0;
    for (;;) {
        const size_t eol = raw.find("\r\n", pos);
        if (eol == std::string::npos)
            return false;
        const std::string sizeText = raw.substr(pos, eol - pos);
        char* end = nullptr;
        const unsigned long size = std::strtoul(sizeText.c_str(), &end, 16);
        if (end == sizeText.c_str() || size > AsyncHttpRequest::kMaxBodyBytes) {
            *bad = true;
            return false;
        }
        pos = eol + 2;
        if (size == 0) {
            // Trailers end with an empty line.
            return raw.find("\r\n", pos) != std::string::npos;
        }
        if (raw.size() < pos + size + 2)
            return false;
        body->append(raw, pos, size);
        pos += size + 2;
    }
}

}  // namespace

namespace {
std::atomic<int> g_liveRequests{0};
}  // namespace

int AsyncHttpRequest::Live()
{
    return g_liveRequests.load();
}

AsyncHttpRequest::AsyncHttpRequest(const std::string& userAgent) : m_userAgent(userAgent)
{
    ++g_liveRequests;
    m_request.verb = HV_GET;
    m_request.path = "/";
}

AsyncHttpRequest::~AsyncHttpRequest()
{
    --g_liveRequests;
    DropSocket();
}

bool AsyncHttpRequest::ViaProxy() const
{
    return m_proxy.type == PROXY_HTTPS && !m_proxy.address.IsNil();
}

void AsyncHttpRequest::Start()
{
    if (m_running)
        return;
    m_thread = Thread::Current();
    m_running = true;
    m_response.clear(false);
    m_response.scode = 0;
    m_in.clear();
    m_headersDone = false;
    m_bodyStart = 0;
    m_out.Clear();
    m_out.WriteString(BuildRequestText());
    if (m_timeoutMs > 0)
        m_thread->PostDelayed(m_timeoutMs, this, MSG_TIMEOUT);

    if (m_socket && m_socket->GetState() == Socket::CS_CONNECTED && m_connectedTo == ConnectionKey() &&
        (!Tunnelled() || m_tunnel == TUNNEL_OPEN)) {
        m_reused = true;
        Flush();
        return;
    }
    m_reused = false;
    Connect();
}

void AsyncHttpRequest::Connect()
{
    DropSocket();
    const SocketAddress target = ViaProxy() ? m_proxy.address : SocketAddress(m_host, m_port);
    AsyncSocket* plain = m_thread->socketserver()->CreateAsyncSocket(SOCK_STREAM);
    if (!plain) {
        Complete(HE_CONNECT_FAILED);
        return;
    }
    m_tunnel = Tunnelled() ? TUNNEL_CONNECTING : TUNNEL_NONE;
    m_tunnelIn.clear();
    if (m_secure) {
        SSLAdapter* tls = SSLAdapter::Create(plain);
        m_socket.reset(tls);
        // Through a proxy the adapter stays plain until the proxy has opened the tunnel; the
        // handshake then runs inside it, with the server's name checked as on a direct connection.
        if (!Tunnelled() && tls->StartSSL(m_host.c_str(), false) != 0) {
            Complete(HE_CONNECT_FAILED);
            return;
        }
    } else {
        m_socket.reset(plain);
    }
    m_socket->SignalConnectEvent.connect(this, &AsyncHttpRequest::OnConnectEvent);
    m_socket->SignalReadEvent.connect(this, &AsyncHttpRequest::OnReadEvent);
    m_socket->SignalWriteEvent.connect(this, &AsyncHttpRequest::OnWriteEvent);
    m_socket->SignalCloseEvent.connect(this, &AsyncHttpRequest::OnCloseEvent);
    m_connectedTo = ConnectionKey();
    if (m_socket->Connect(target) != 0 && !IsBlockingError(m_socket->GetError()))
        Complete(HE_CONNECT_FAILED);
}

bool AsyncHttpRequest::Tunnelled() const
{
    return m_secure && ViaProxy();
}

std::string AsyncHttpRequest::ConnectionKey() const
{
    const SocketAddress server(m_host, m_port);
    if (!ViaProxy())
        return (m_secure ? "tls " : "") + server.ToString();
    return m_proxy.address.ToString() + (m_secure ? " tunnel " + m_host + ":" + std::to_string(m_port) : "");
}

std::string AsyncHttpRequest::BuildConnectText() const
{
    const std::string authority = m_host + ":" + std::to_string(m_port);
    std::string text = "CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n";
    if (!m_userAgent.empty())
        text += "User-Agent: " + m_userAgent + "\r\n";
    // The proxy's credentials go to the proxy alone, never into the tunnel.
    std::string authorization;
    if (m_request.hasHeader("Proxy-Authorization", &authorization))
        text += "Proxy-Authorization: " + authorization + "\r\n";
    text += "\r\n";
    return text;
}

// The proxy's answer to CONNECT. A 2xx opens the tunnel and the TLS handshake starts in it; any
// other answer is this request's answer (a 407 among them, answered as from a plain proxy). True
// when the caller must stop reading: the request completed (its handler may have released it or
// started it again on another socket) or the handshake reads the socket from now on.
bool AsyncHttpRequest::OnTunnelAnswer()
{
    const size_t end = m_tunnelIn.find("\r\n\r\n");
    if (end == std::string::npos) {
        if (m_tunnelIn.size() <= kMaxHeaderBytes)
            return false;
        Complete(HE_OVERFLOW);
        return true;
    }
    const size_t sp = m_tunnelIn.find(' ');
    const unsigned long status = m_tunnelIn.compare(0, 5, "HTTP/") == 0 && sp != std::string::npos && sp < end
                                     ? std::strtoul(m_tunnelIn.c_str() + sp + 1, nullptr, 10)
                                     : 0;
    if (status >= 200 && status < 300) {
        m_tunnel = TUNNEL_HANDSHAKE;
        m_tunnelIn.clear();
        if (static_cast<SSLAdapter*>(m_socket.get())->StartSSL(m_host.c_str(), false) != 0)
            Complete(HE_CONNECT_FAILED);
        return true;
    }
    m_tunnel = TUNNEL_REFUSED;
    m_in = m_tunnelIn;
    m_tunnelIn.clear();
    int error = HE_NONE;
    if (!ParseAnswer(false, &error))
        return false;  // the rest of the refusal follows
    Complete(error);
    return true;
}

std::string AsyncHttpRequest::BuildRequestText() const
{
    std::string path = m_request.path.empty() ? "/" : m_request.path;
    if (ViaProxy() && !m_secure && path[0] == '/')
        path = "http://" + m_host + ":" + std::to_string(m_port) + path;
    std::string text = std::string(ToString(m_request.verb)) + " " + path +
                       (m_request.version == HVER_1_0 ? " HTTP/1.0\r\n" : " HTTP/1.1\r\n");
    if (!m_request.hasHeader("Host"))
        text += "Host: " + m_host +
                (m_port == (m_secure ? 443 : 80) ? std::string() : ":" + std::to_string(m_port)) + "\r\n";
    if (!m_userAgent.empty() && !m_request.hasHeader("User-Agent"))
        text += "User-Agent: " + m_userAgent + "\r\n";
    for (const auto& header : m_request.headers()) {
        // Inside a tunnel the request is the server's: what is meant for the proxy stays out.
        if (Tunnelled() &&
            (Lower(header.first) == "proxy-authorization" || Lower(header.first) == "proxy-connection"))
            continue;
        text += header.first + ": " + header.second + "\r\n";
    }
    if (!m_request.hasHeader("Content-Length") && (!m_request.document.empty() || m_request.verb == HV_POST))
        text += "Content-Length: " + std::to_string(m_request.document.size()) + "\r\n";
    text += "\r\n";
    text += m_request.document;
    return text;
}

void AsyncHttpRequest::Flush()
{
    if (m_tunnel == TUNNEL_CONNECTING || m_tunnel == TUNNEL_HANDSHAKE || m_tunnel == TUNNEL_REFUSED)
        return;  // the request waits for the tunnel, and never goes to the proxy itself
    ByteBuffer& out = m_tunnel == TUNNEL_ASKED ? m_tunnelOut : m_out;
    while (m_socket && out.Length() > 0) {
        const int sent = m_socket->Send(out.Data(), out.Length());
        if (sent <= 0)
            return;  // the write event goes on
        out.Consume(sent);
    }
}

void AsyncHttpRequest::OnConnectEvent(AsyncSocket*)
{
    if (m_tunnel == TUNNEL_CONNECTING) {
        // Connected to the proxy: ask it for the tunnel first.
        m_tunnel = TUNNEL_ASKED;
        m_tunnelOut.Clear();
        m_tunnelOut.WriteString(BuildConnectText());
    } else if (m_tunnel == TUNNEL_HANDSHAKE) {
        m_tunnel = TUNNEL_OPEN;  // the handshake in the tunnel is done
    }
    Flush();
}

void AsyncHttpRequest::OnWriteEvent(AsyncSocket*)
{
    Flush();
}

void AsyncHttpRequest::OnReadEvent(AsyncSocket* socket)
{
    char buf[16384];
    int n;
    while ((n = socket->Recv(buf, sizeof(buf))) > 0) {
        if (!m_running)
            continue;  // stray bytes on an idle connection are dropped
        if (m_tunnel == TUNNEL_ASKED) {
            m_tunnelIn.append(buf, n);
            if (OnTunnelAnswer())
                return;  // neither this socket nor this object may be touched any more
            continue;
        }
        m_in.append(buf, n);
        int error = HE_NONE;
        if (ParseAnswer(false, &error)) {
            Complete(error);
            return;
        }
    }
}

void AsyncHttpRequest::OnCloseEvent(AsyncSocket*, int err)
{
    if (!m_running) {
        DropSocket();  // an idle kept connection ended; the next Start reconnects
        return;
    }
    if (m_tunnel == TUNNEL_ASKED || m_tunnel == TUNNEL_CONNECTING || m_tunnel == TUNNEL_HANDSHAKE) {
        Complete(HE_CONNECT_FAILED);  // no tunnel, or no trusted server at its end
        return;
    }
    if (m_reused && m_in.empty() && m_out.Length() == 0) {
        // The server dropped the idle connection just as the request went out: send it anew.
        m_out.Clear();
        m_out.WriteString(BuildRequestText());
        m_reused = false;
        Connect();
        return;
    }
    int error = HE_NONE;
    if (ParseAnswer(true, &error)) {
        Complete(error);
        return;
    }
    const bool connected = m_socket && (m_out.Length() == 0 || !m_in.empty());
    (void)err;
    Complete(connected || !m_in.empty() ? HE_DISCONNECTED : HE_CONNECT_FAILED);
}

bool AsyncHttpRequest::ParseAnswer(bool peerClosed, int* error)
{
    if (!m_headersDone) {
        const size_t end = m_in.find("\r\n\r\n");
        if (end == std::string::npos) {
            if (m_in.size() > kMaxHeaderBytes) {
                *error = HE_OVERFLOW;
                return true;
            }
            return false;
        }
        std::istringstream lines(m_in.substr(0, end));
        std::string line;
        std::getline(lines, line);
        line = Trim(line);
        if (line.compare(0, 5, "HTTP/") != 0) {
            *error = HE_PROTOCOL;
            return true;
        }
        m_response.version = line.compare(0, 8, "HTTP/1.0") == 0 ? HVER_1_0 : HVER_1_1;
        const size_t sp = line.find(' ');
        if (sp == std::string::npos) {
            *error = HE_PROTOCOL;
            return true;
        }
        m_response.scode = static_cast<uint32_t>(std::strtoul(line.c_str() + sp + 1, nullptr, 10));
        const size_t sp2 = line.find(' ', sp + 1);
        m_response.message = sp2 == std::string::npos ? std::string() : line.substr(sp2 + 1);
        if (m_response.scode < 100 || m_response.scode > 999) {
            *error = HE_PROTOCOL;
            return true;
        }
        while (std::getline(lines, line)) {
            const size_t colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            m_response.addHeader(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
        }
        m_headersDone = true;
        m_bodyStart = end + 4;
        if (m_response.scode == 100) {
            // An interim answer: the real one follows.
            m_in.erase(0, m_bodyStart);
            m_headersDone = false;
            m_response.clear(false);
            return ParseAnswer(peerClosed, error);
        }
    }
    const std::string raw = m_in.substr(m_bodyStart);
    const bool noBody = m_request.verb == HV_HEAD || m_response.scode == 204 || m_response.scode == 304 ||
                        (m_response.scode >= 100 && m_response.scode < 200);
    std::string value;
    if (noBody) {
        m_response.document.clear();
    } else if (m_response.hasHeader("Transfer-Encoding", &value) && HasToken(value, "chunked")) {
        bool bad = false;
        if (!Dechunk(raw, &m_response.document, &bad)) {
            if (bad || raw.size() > kMaxBodyBytes) {
                *error = HE_PROTOCOL;
                return true;
            }
            if (peerClosed) {
                *error = HE_DISCONNECTED;
                return true;
            }
            return false;
        }
    } else if (m_response.hasHeader("Content-Length", &value)) {
        char* end = nullptr;
        const unsigned long long length = std::strtoull(value.c_str(), &end, 10);
        if (end == value.c_str() || length > kMaxBodyBytes) {
            *error = length > kMaxBodyBytes ? HE_OVERFLOW : HE_PROTOCOL;
            return true;
        }
        if (raw.size() < length) {
            if (peerClosed) {
                *error = HE_DISCONNECTED;
                return true;
            }
            return false;
        }
        m_response.document = raw.substr(0, static_cast<size_t>(length));
    } else {
        // Delimited by the end of the connection.
        if (raw.size() > kMaxBodyBytes) {
            *error = HE_OVERFLOW;
            return true;
        }
        if (!peerClosed)
            return false;
        m_response.document = raw;
    }
    *error = HE_NONE;
    if (m_response.scode == 407 && ViaProxy()) {
        std::string challenge, sent;
        const std::string auth = ProxyAuthorization();
        const bool offersBasic = m_response.hasHeader("Proxy-Authenticate", &challenge) &&
                                 Lower(challenge).find("basic") != std::string::npos;
        const bool alreadySent = m_request.hasHeader("Proxy-Authorization", &sent) && sent == auth;
        if (offersBasic && !auth.empty() && !alreadySent)
            *error = HE_AUTH;
    }
    return true;
}

std::string AsyncHttpRequest::ProxyAuthorization() const
{
    if (m_proxy.username.empty())
        return std::string();
    std::vector<unsigned char> password;
    m_proxy.password.CopyRawTo(&password);
    std::string credentials = m_proxy.username + ":" + std::string(password.begin(), password.end());
    const std::string value = "Basic " + Base64::Encode(credentials);
    for (char& ch : credentials)
        ch = 0;
    return value;
}

bool AsyncHttpRequest::KeepAlive() const
{
    std::string value;
    if (m_request.hasHeader("Connection", &value) && HasToken(value, "close"))
        return false;
    const bool closeHeader = (m_response.hasHeader("Connection", &value) && HasToken(value, "close")) ||
                             (m_response.hasHeader("Proxy-Connection", &value) && HasToken(value, "close"));
    if (closeHeader)
        return false;
    if (m_response.version == HVER_1_1 && m_request.version == HVER_1_1)
        return true;
    return (m_response.hasHeader("Connection", &value) && HasToken(value, "keep-alive")) ||
           (m_response.hasHeader("Proxy-Connection", &value) && HasToken(value, "keep-alive"));
}

void AsyncHttpRequest::Complete(int error)
{
    if (!m_running)
        return;
    m_running = false;
    if (m_thread)
        m_thread->Clear(this, MSG_TIMEOUT);
    if (error != HE_NONE && error != HE_AUTH)
        DropSocket();
    else if (Tunnelled() && m_tunnel != TUNNEL_OPEN)
        DropSocket();  // the proxy refused the tunnel: that connection carries nothing further
    else if (!KeepAlive())
        DropSocket();
    else if (error == HE_AUTH && m_socket && m_in.size() > m_bodyStart + m_response.document.size() + 2)
        DropSocket();  // unread bytes behind the answer: do not reuse
    const std::string text = error == HE_AUTH ? ProxyAuthorization() : std::string();
    m_completing = true;
    SignalComplete(error, text);
    m_completing = false;
    if (m_releasePending && !m_running)
        delete this;
}

void AsyncHttpRequest::Release()
{
    if (m_running || m_completing) {
        m_releasePending = true;
        return;
    }
    delete this;
}

void AsyncHttpRequest::DropSocket()
{
    if (m_socket) {
        m_socket->SignalConnectEvent.disconnect(this);
        m_socket->SignalReadEvent.disconnect(this);
        m_socket->SignalWriteEvent.disconnect(this);
        m_socket->SignalCloseEvent.disconnect(this);
        m_socket->Close();
        m_socket.reset();
    }
    m_connectedTo.clear();
    m_tunnel = TUNNEL_NONE;
}

void AsyncHttpRequest::OnMessage(Message* msg)
{
    switch (msg->message_id) {
        case MSG_LAUNCH_REQUEST:
            Start();
            break;
        case MSG_TIMEOUT:
            if (m_running) {
                DropSocket();
                Complete(HE_OPERATION_CANCELLED);
            }
            break;
    }
    delete msg->pdata;
}

}  // namespace talk_base
