// Fuzz target of chatlink's file transfer: the first byte picks the reader, the rest is its input.
// 0: a stanza read by the listener and by the readers of the answers to the offer, the bytestream
// request and the stream-host query; 1: the bytes a SOCKS5 proxy answers the client's handshake
// with (greeting choice, sub-negotiation, connect reply, first tunnel data), cut into pieces at
// the positions the second byte gives. Besides the sanitizers it checks that a stream host's port
// is a port, and that the handshake never opens a tunnel the bytes did not grant.
#include "components/chatlink/engine/XmlElement.h"
#include "components/chatlink/message/FileTransManager.h"
#include "components/chatlink/message/FileTransSession.h"
#include "components/chatlink/message/FileTransTask.h"
#include "platform/talkbase/SocksProxySocket.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// A stream socket that the proxy socket drives: connects at once, takes every byte and hands out
// what the proxy "sent" in the pieces the fuzzer gives.
class ScriptedSocket : public talk_base::AsyncSocket
{
public:
    talk_base::SocketAddress GetLocalAddress() const override { return {}; }
    talk_base::SocketAddress GetRemoteAddress() const override { return {}; }
    int Bind(const talk_base::SocketAddress&) override { return 0; }
    int Connect(const talk_base::SocketAddress&) override
    {
        m_state = CS_CONNECTED;
        return 0;
    }
    int Send(const void*, size_t cb) override { return static_cast<int>(cb); }
    int Recv(void* pv, size_t cb) override
    {
        if (m_in.empty()) {
            m_error = talk_base::SOCKET_EWOULDBLOCK;
            return -1;
        }
        const size_t n = std::min(cb, m_in.size());
        m_in.copy(static_cast<char*>(pv), n);
        m_in.erase(0, n);
        return static_cast<int>(n);
    }
    int Listen(int) override { return -1; }
    talk_base::AsyncSocket* Accept(talk_base::SocketAddress*) override { return nullptr; }
    int Close() override
    {
        m_state = CS_CLOSED;
        return 0;
    }
    int GetError() const override { return m_error; }
    void SetError(int error) override { m_error = error; }
    ConnState GetState() const override { return m_state; }
    int GetOption(Option, int*) override { return -1; }
    int SetOption(Option, int) override { return 0; }

    void Feed(const std::string& bytes)
    {
        m_in += bytes;
        SignalReadEvent(this);
    }

private:
    std::string m_in;
    int m_error = 0;
    ConnState m_state = CS_CLOSED;
};

struct Watcher : sigslot::has_slots
{
    bool open = false;
    bool closed = false;
    void OnConnect(talk_base::AsyncSocket*) { open = true; }
    void OnClose(talk_base::AsyncSocket*, int) { closed = true; }
    void OnRead(talk_base::AsyncSocket* s)
    {
        char buf[256];
        while (s->Recv(buf, sizeof buf) > 0) {
        }
    }
};

void ReadStanza(const std::string& text)
{
    std::unique_ptr<buzz::XmlElement> stanza(buzz::XmlElement::ForStr(text));
    if (!stanza)
        return;
    const MESSAGE::FileTransRequest request = MESSAGE::ReadFileTransRequest(stanza.get());
    if (request.host.port < 0 || request.host.port > 65535)
        std::abort();
    MESSAGE::CFileTransFileInfo info;
    MESSAGE::CFileRequestXmlImpl offer("sid", &info);
    offer.Parser(stanza.get());
    MESSAGE::StreamHostList hosts;
    MESSAGE::CSocks5RequestXmlImpl bytestream("sid", &hosts);
    bytestream.Parser(stanza.get());
    MESSAGE::CQueryStreamHostXmlImpl query(&hosts);
    query.Parser(stanza.get());
    for (const auto& host : hosts) {
        if (host->port < 0 || host->port > 65535)
            std::abort();
    }
    (void)MESSAGE::SafeFileName(request.name);
}

void Handshake(const std::string& bytes, unsigned cut)
{
    ScriptedSocket* raw = new ScriptedSocket;
    talk_base::AsyncSocksProxySocket socket(raw, talk_base::SocketAddress("127.0.0.1", 1080), std::string(),
                                            talk_base::CryptString());
    Watcher watcher;
    socket.SignalConnectEvent.connect(&watcher, &Watcher::OnConnect);
    socket.SignalCloseEvent.connect(&watcher, &Watcher::OnClose);
    socket.SignalReadEvent.connect(&watcher, &Watcher::OnRead);
    socket.Connect(talk_base::SocketAddress(std::string(40, 'a'), 0));
    raw->SignalConnectEvent(raw);
    const size_t step = 1 + cut % 16;
    for (size_t i = 0; i < bytes.size() && !watcher.closed; i += step)
        raw->Feed(bytes.substr(i, step));
    // A tunnel needs at least a method choice (2 bytes) and the shortest reply (7 bytes).
    if (watcher.open && bytes.size() < 9)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    if (data[0] % 2 == 0)
        ReadStanza(text);
    else
        Handshake(text, data[1]);
    return 0;
}
