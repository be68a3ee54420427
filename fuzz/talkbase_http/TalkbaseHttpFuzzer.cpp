// Fuzz target of the HTTP kit's answer reading: the bytes a server or proxy sends arrive through an
// in-memory socket, cut into reads whose sizes the input chooses, and the connection ends after the
// last one. The first byte picks the request: HEAD or POST, HTTP/1.0 or 1.1, direct or through a
// proxy (with credentials or not), and through it plain or secure (a tunnel whose CONNECT answer
// comes first). A completed request that may go on is started again on the same object with
// the rest of the bytes, as callers do after a 407 or on a kept-alive connection. Whatever arrives,
// every start ends in exactly one completion once the connection has ended, an answer taken as
// complete has a status of three digits and a bounded body, and nothing reads past a buffer.
#include "platform/talkbase/AsyncHttpRequest.h"
#include "platform/talkbase/Socket.h"
#include "platform/talkbase/SocketServer.h"
#include "platform/talkbase/Thread.h"

#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

using namespace talk_base;

namespace {

class MemorySocket;

// The kit thread's socket server: it makes memory sockets and waits on a condition variable.
class MemoryServer : public SocketServer
{
public:
    AsyncSocket* CreateAsyncSocket(int type) override;
    bool Wait(int cms, bool) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (cms < 0)
            m_cv.wait(lock, [this] { return m_woken; });
        else
            m_cv.wait_for(lock, std::chrono::milliseconds(cms), [this] { return m_woken; });
        m_woken = false;
        return true;
    }
    void WakeUp() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_woken = true;
        m_cv.notify_all();
    }
    MemorySocket* current = nullptr;

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_woken = false;
};

class MemorySocket : public AsyncSocket
{
public:
    explicit MemorySocket(MemoryServer* server) : m_server(server) { server->current = this; }
    ~MemorySocket() override
    {
        if (m_server->current == this)
            m_server->current = nullptr;
    }
    SocketAddress GetLocalAddress() const override { return SocketAddress("127.0.0.1", 40000); }
    SocketAddress GetRemoteAddress() const override { return m_remote; }
    int Bind(const SocketAddress&) override { return 0; }
    int Connect(const SocketAddress& addr) override
    {
        m_remote = addr;
        m_state = CS_CONNECTING;
        m_error = SOCKET_EINPROGRESS;
        return -1;
    }
    int Send(const void*, size_t cb) override
    {
        if (m_state != CS_CONNECTED) {
            m_error = SOCKET_ENOTCONN;
            return -1;
        }
        return static_cast<int>(cb);
    }
    int Recv(void* pv, size_t cb) override
    {
        if (m_in.empty()) {
            m_error = SOCKET_EWOULDBLOCK;
            return -1;
        }
        const size_t n = std::min(cb, m_in.size());
        std::memcpy(pv, m_in.data(), n);
        m_in.erase(0, n);
        return static_cast<int>(n);
    }
    int Listen(int) override { return -1; }
    AsyncSocket* Accept(SocketAddress*) override { return nullptr; }
    int Close() override
    {
        m_state = CS_CLOSED;
        m_in.clear();
        return 0;
    }
    int GetError() const override { return m_error; }
    void SetError(int error) override { m_error = error; }
    ConnState GetState() const override { return m_state; }
    int GetOption(Option, int* value) override
    {
        *value = 0;
        return 0;
    }
    int SetOption(Option, int) override { return 0; }

    bool connecting() const { return m_state == CS_CONNECTING; }
    bool closed() const { return m_state == CS_CLOSED; }
    void Connected()
    {
        m_state = CS_CONNECTED;
        SignalConnectEvent(this);
        if (m_server->current == this)
            SignalWriteEvent(this);
    }
    void Deliver(const std::string& bytes)
    {
        m_in += bytes;
        SignalReadEvent(this);
    }
    void End()
    {
        m_state = CS_CLOSED;
        SignalCloseEvent(this, 0);
    }

private:
    MemoryServer* m_server;
    SocketAddress m_remote;
    ConnState m_state = CS_CLOSED;
    int m_error = 0;
    std::string m_in;
};

AsyncSocket* MemoryServer::CreateAsyncSocket(int type)
{
    return type == SOCK_STREAM ? new MemorySocket(this) : nullptr;
}

struct Outcome : sigslot::has_slots
{
    void OnComplete(int e, const std::string& t)
    {
        ++completions;
        error = e;
        text = t;
    }
    int completions = 0;
    int error = -1;
    std::string text;
};

// One input, run on the kit thread.
class Case : public MessageHandler
{
public:
    Case(MemoryServer* server, const uint8_t* data, size_t size)
        : m_server(server), m_data(data), m_size(size)
    {
    }
    void OnMessage(Message*) override { Run(); }

private:
    uint32_t Next()
    {
        m_seed = m_seed * 1103515245u + 12345u;
        return m_seed >> 16;
    }

    void Run()
    {
        if (m_size < 2)
            return;
        const uint8_t mode = m_data[0];
        m_seed = m_data[1];
        size_t at = 2;
        const bool viaProxy = mode & 0x02;
        // A direct secure request would fuzz the TLS library only; through a proxy the CONNECT
        // answer is read first.
        const bool secure = viaProxy && (mode & 0x04);

        auto* request = new AsyncHttpRequest("fuzzclient");
        request->set_host("server.test");
        request->set_port(8443);
        request->set_secure(secure);
        if (viaProxy) {
            ProxyInfo proxy;
            proxy.type = PROXY_HTTPS;
            proxy.address = SocketAddress("127.0.0.1", 3128);
            if (mode & 0x08) {
                proxy.username = "user";
                proxy.password = CryptString(InsecureCryptStringImpl("secret"));
            }
            request->set_proxy(proxy);
        }
        request->request().verb = (mode & 0x01) ? HV_HEAD : HV_POST;
        request->request().version = (mode & 0x10) ? HVER_1_0 : HVER_1_1;
        request->request().path = "/bind";
        request->request().document = "<body/>";
        Outcome outcome;
        request->SignalComplete.connect(&outcome, &Outcome::OnComplete);

        for (int start = 0; start < 4; ++start) {
            const int before = outcome.completions;
            request->Start();
            // Serve the connection until the request completes or the bytes run out, then end it.
            while (request->IsRunning()) {
                MemorySocket* socket = m_server->current;
                if (!socket)
                    std::abort();  // a running request always has its connection
                if (socket->connecting()) {
                    socket->Connected();
                    continue;
                }
                if (at >= m_size || socket->closed()) {
                    socket->End();
                    if (request->IsRunning())
                        std::abort();  // the end of the connection must complete the request
                    break;
                }
                const size_t piece = std::min<size_t>(m_size - at, 1 + Next() % ((mode & 0x20) ? 7 : 2048));
                socket->Deliver(std::string(reinterpret_cast<const char*>(m_data + at), piece));
                at += piece;
            }
            if (outcome.completions != before + 1)
                std::abort();  // one completion per start
            Check(*request, outcome, viaProxy);
            if (at >= m_size)
                break;
            if (outcome.error == HE_AUTH)
                request->request().setHeader("Proxy-Authorization", outcome.text);
            else if (outcome.error != HE_NONE || !(mode & 0x40))
                break;
        }
        request->Release();
    }

    static void Check(AsyncHttpRequest& request, const Outcome& outcome, bool viaProxy)
    {
        if (outcome.error == HE_AUTH && (!viaProxy || outcome.text.compare(0, 6, "Basic ") != 0))
            std::abort();
        if (outcome.error == HE_NONE || outcome.error == HE_AUTH) {
            const HttpResponseData& answer = request.response();
            if (answer.scode < 100 || answer.scode > 999)
                std::abort();
            if (answer.document.size() > AsyncHttpRequest::kMaxBodyBytes)
                std::abort();
            if (request.request().verb == HV_HEAD && !answer.document.empty())
                std::abort();
        }
    }

    MemoryServer* m_server;
    const uint8_t* m_data;
    size_t m_size;
    uint32_t m_seed = 0;
};

struct Kit
{
    Kit() : thread(&server) { thread.Start(); }
    MemoryServer server;
    Thread thread;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A handshake in the tunnel trusts nothing: loading the system's roots for each would be
    // most of the time spent.
    setenv("SSL_CERT_FILE", "/dev/null", 1);
    setenv("SSL_CERT_DIR", "/nonexistent", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Kit* kit = new Kit;
    Case run(&kit->server, data, size);
    kit->thread.Send(&run);
    return 0;
}
