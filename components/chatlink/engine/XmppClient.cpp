/*
 * Runs one login and its connection as a task. Connect sets up the transport, the engine and the
 * settings and must succeed before the task starts, since the first states use them untested. The
 * task then passes through the optional pre-login, starts the transport and stays blocked while
 * the engine is open. Private carries bytes between transport and engine; BoshPrivate replaces its
 * socket by an HTTP-bound session. Engine state changes come back through Private, which signals
 * the listeners and wakes the task.
 */
#include "components/chatlink/engine/XmppClient.h"

#include "components/chatlink/engine/AsyncSocket.h"
#include "components/chatlink/engine/BoshSession.h"
#include "components/chatlink/engine/Constants.h"
#include "components/chatlink/engine/PlainSaslHandler.h"
#include "components/chatlink/engine/PreXmppAuth.h"
#include "components/chatlink/engine/XmlElement.h"
#include "components/chatlink/engine/XmppEngineImpl.h"
#include "components/chatlink/engine/XmppLoginTask.h"
#include "platform/talkbase/Thread.h"

#include <algorithm>
#include <cstdlib>

namespace buzz {

// The TCP side of the client: socket events into the engine, engine output onto the socket.
class XmppClient::Private : public sigslot::has_slots, public XmppSessionHandler, public XmppOutputHandler
{
public:
    explicit Private(XmppClient* client) : m_client(client) {}
    ~Private() override
    {
        // No socket or engine event may reach a half-destroyed client.
        disconnect_all();
        m_socket.reset();
        m_engine.reset();
    }

    // The transport: the TCP socket here, the HTTP-bound session in BoshPrivate.
    virtual bool HasTransport() const { return m_socket != nullptr; }
    // Needs the socket that Connect has put in place.
    virtual bool StartTransport() { return m_socket->Connect(m_server); }
    virtual void EndTransport() { m_socket.reset(); }
    virtual void TakeSettings(const XmppClientSettings&) {}

    // XmppSessionHandler.
    void OnStateChange(int state, int error, int subcode) override
    {
        // The closed state takes its own way, because it must be signalled only once and the task
        // must not finish meanwhile.
        if (state == XmppEngine::STATE_CLOSED)
            m_client->EnsureClosed(error, subcode);
        else
            m_client->SignalStateChange(state, error, subcode);
        // Lets ProcessResponse look at the engine's state again; without it the task would stay
        // blocked after a close.
        m_client->Wake();
    }

    // XmppOutputHandler.
    void WriteOutput(const char* bytes, size_t len) override
    {
        m_client->SignalLogOutput(bytes, static_cast<int>(len));
        if (m_socket)
            m_socket->Write(bytes, len);
    }
    // The same write without the log signal, so that what the engine marks as sensitive does not
    // reach log listeners.
    void WriteSensitiveOutput(const char* bytes, size_t len) override
    {
        if (m_socket)
            m_socket->Write(bytes, len);
    }
    void StartTls(const std::string& domain) override
    {
        if (m_socket)
            m_socket->StartTls(domain);
    }
    void CloseConnection() override
    {
        if (m_socket)
            m_socket->Close();
    }

    void OnSocketConnected()
    {
        const uint32_t ip = m_socket->GetLocalAddress().ip();
        // A zero address tells nothing, so the setting keeps its value.
        if (ip != 0)
            m_client->m_settings.local_ip = talk_base::SocketAddress::IPToString(ip);
        m_engine->Connect();
    }

    void OnSocketRead()
    {
        // Reads of a full buffer are joined before delivery (the kernel had more), up to a bound
        // so that one delivery never holds more than a slice of the stream. Each read goes
        // straight onto the end of the accumulated bytes, in a buffer that the connection keeps
        // from one event to the next; a read nested in a delivery gets a buffer of its own.
        constexpr size_t kMaxDelivery = 64 * 1024;
        constexpr size_t kReadSize = 4095;
        // A further read starts only below 65536 accumulated bytes, so the buffer needs room for
        // one more read beyond that. In full reads, 16 make 65520 and allow one more; 17 make
        // 69615, which is delivered and fits the 69631 bytes.
        constexpr size_t kCapacity = kMaxDelivery + kReadSize;
        std::unique_ptr<char[]> nested;
        char* buffer = nullptr;
        if (m_reading) {
            nested.reset(new char[kCapacity]);
            buffer = nested.get();
        } else {
            if (!m_readBuffer)
                m_readBuffer.reset(new char[kCapacity]);
            buffer = m_readBuffer.get();
        }
        // Only the outermost call clears the flag. If a nested one did, the next nested read would
        // overwrite the buffer still being delivered.
        const bool outer = !m_reading;
        m_reading = true;
        size_t accumulated = 0;
        for (;;) {
            size_t read = 0;
            // The socket is tested in each round, because a delivery may lead to Disconnect, which
            // releases it.
            const bool ok = m_socket && m_socket->Read(buffer + accumulated, kReadSize, &read);
            if (ok)
                accumulated += std::min(read, kReadSize);
            // A failed or empty read ends the loop only when nothing is pending. After exactly
            // 4095 bytes, the second read gives nothing, the 4095 bytes are delivered, and the
            // third round ends the loop.
            if ((!ok || read == 0) && accumulated == 0)
                break;
            // A full read suggests that more is waiting. Reads of 4095, 4095 and 1000 bytes reach
            // the engine as one piece of 9190.
            if (ok && read == kReadSize && accumulated < kMaxDelivery)
                continue;
            m_client->SignalLogInput(buffer, static_cast<int>(accumulated));
            if (!m_engine)
                break;
            m_engine->HandleInput(buffer, accumulated);
            accumulated = 0;
        }
        if (outer)
            m_reading = false;
    }

    void OnSocketClosed()
    {
        // Read from the socket while it is there; 0 stands for a close without an error.
        if (m_engine)
            m_engine->ConnectionClosed(m_socket ? m_socket->GetError() : 0);
    }

    void OnSocketError(int code)
    {
        if (m_engine)
            m_engine->ConnectionClosed(code);
    }

    XmppClient* m_client;
    std::unique_ptr<AsyncSocket> m_socket;
    std::unique_ptr<XmppEngineImpl> m_engine;
    // Owned here until the login starts, then handed to the engine as its SASL handler.
    std::unique_ptr<PreXmppAuth> m_preAuth;
    // Kept from Connect to ProcessStart, which passes it on and clears it.
    talk_base::CryptString m_pass;
    talk_base::SocketAddress m_server;
    // Set by the first closed report, after which EnsureClosed does nothing.
    bool m_closedSignalled = false;
    std::unique_ptr<char[]> m_readBuffer;  // the reads of one delivery, made at the first
    bool m_reading = false;                // in OnSocketRead
};

// The HTTP-bound side of the client: engine output into the session, which feeds the engine with
// what the server answers. There is no socket, so TLS and closing are the session's business.
class XmppClient::BoshPrivate : public XmppClient::Private
{
public:
    explicit BoshPrivate(XmppClient* client) : Private(client), m_session(new BoshSession(client)) {}
    ~BoshPrivate() override
    {
        // The session goes while the engine, which the base class owns, is still alive. Output
        // during the engine's own destruction then reaches the base class's methods, which find no
        // socket and write nothing.
        disconnect_all();
        m_session.reset();
    }

    void WriteOutput(const char* bytes, size_t len) override
    {
        m_client->SignalLogOutput(bytes, static_cast<int>(len));
        m_session->Write(std::string(bytes, len));
    }
    void WriteSensitiveOutput(const char* bytes, size_t len) override
    {
        m_session->Write(std::string(bytes, len));
    }
    void StartTls(const std::string&) override {}
    void CloseConnection() override {}

    bool HasTransport() const override { return !m_ended; }
    bool StartTransport() override
    {
        // Starting gives no result to test, so the login goes on.
        m_session->Start();
        return true;
    }
    void EndTransport() override
    {
        // Set before Terminate, so that a Disconnect made from within it finds no transport and
        // returns.
        m_ended = true;
        m_session->Terminate();
    }
    void TakeSettings(const XmppClientSettings& settings) override
    {
        // New settings come with each Connect and make the transport usable again after an earlier
        // end.
        m_ended = false;
        m_session->SetSettings(settings);
    }

    BoshSession* session() { return m_session.get(); }

private:
    std::unique_ptr<BoshSession> m_session;
    bool m_ended = false;
};

XmppClient::XmppClient(talk_base::TaskParent* parent) : XmppTaskParentInterface(parent) {}

XmppClient::~XmppClient()
{
    // Service tasks deregister through this client: end them while it is whole.
    AbortAllChildren();
    m_d.reset();
}

std::string XmppClient::GetStateName(int state) const
{
    switch (state) {
        case STATE_PRE_XMPP_LOGIN:
            return "PRE_XMPP_LOGIN";
        case STATE_START_XMPP_LOGIN:
            return "START_XMPP_LOGIN";
        default:
            return Task::GetStateName(state);
    }
}

int XmppClient::Connect(const XmppClientSettings& settings, AsyncSocket* socket, PreXmppAuth* auth)
{
    // Both objects are owned from the first line, so that each early return frees them.
    std::unique_ptr<AsyncSocket> ownedSocket(socket);
    std::unique_ptr<PreXmppAuth> ownedAuth(auth);
    if (settings.use_bosh) {
        // The HTTP-bound session needs no socket; the one given is released.
        ownedSocket.reset();
        if (!m_d)
            m_d.reset(new BoshPrivate(this));
    } else {
        if (!m_d)
            m_d.reset(new Private(this));
        if (!ownedSocket)
            return XMPP_RETURN_BADARGUMENT;
        // A socket still in place belongs to an earlier Connect; Disconnect must release it first.
        if (m_d->m_socket)
            return XMPP_RETURN_BADSTATE;
        m_d->m_socket = std::move(ownedSocket);
        AsyncSocket* s = m_d->m_socket.get();
        // The slots belong to Private, whose destructor disconnects them before the socket goes.
        s->SignalConnected.connect(m_d.get(), &Private::OnSocketConnected);
        s->SignalRead.connect(m_d.get(), &Private::OnSocketRead);
        s->SignalClosed.connect(m_d.get(), &Private::OnSocketClosed);
        s->SignalError.connect(m_d.get(), &Private::OnSocketError);
    }

    // Each Connect gets a new engine, and handlers registered with the former one are not carried
    // over. A login timeout that is not positive is replaced by 20.
    m_d->m_engine.reset(new XmppEngineImpl(m_loginTimeout > 0 ? m_loginTimeout : 20));
    XmppEngineImpl* engine = m_d->m_engine.get();
    engine->SetSessionHandler(m_d.get());
    engine->SetOutputHandler(m_d.get());
    engine->SignalSaslAnswer.connect(this, &XmppClient::OnSaslAnswer);
    if (!settings.resource.empty())
        engine->SetRequestedResource(settings.resource);
    // STARTTLS is a matter of the TCP stream; inside an HTTP-bound session it cannot be spoken.
    // An HTTPS session is encrypted by its own connection, so it logs in without it; a plain HTTP
    // session still asks for it, and as its stream never offers it, the login fails before the
    // token is sent in clear (unless the settings say the operator offers no TLS).
    engine->SetUseTls(settings.use_tls && !(settings.use_bosh && settings.bosh_settings.secure));
    engine->SetUser(Jid(settings.user, settings.host, std::string()));
    engine->SetStanzaLimits(settings.max_stanza_bytes, settings.max_stanza_depth);

    m_d->m_pass = settings.pass;
    m_d->m_server = settings.server;
    m_d->m_preAuth = std::move(ownedAuth);
    // This copy changes later: it takes the local address once the socket is connected and the
    // server's values from the SASL answer.
    m_settings = settings;
    m_d->TakeSettings(m_settings);
    return XMPP_RETURN_OK;
}

void XmppClient::StartLoginTimeout()
{
    if (!m_d || !m_d->m_engine)
        return;
    XmppLoginTask* task = m_d->m_engine->login_task();
    if (!task)
        return;
    // The delay is in milliseconds, so 20 seconds become 20000. The message goes to the login task
    // itself, on the thread that calls this.
    talk_base::Thread::Current()->PostDelayed(task->timeout_seconds() * 1000, task,
                                              XmppLoginTask::MSG_LOGIN_TIMEOUT);
}

XmppEngineImpl* XmppClient::engine()
{
    return m_d ? m_d->m_engine.get() : nullptr;
}

const XmlElement* XmppClient::GetStreamError()
{
    return engine() ? engine()->GetStreamError() : nullptr;
}

int XmppClient::ProcessStart()
{
    if (m_d->m_preAuth) {
        // Connected before the start, because XmppAuth signals from within StartPreXmppAuth. Such
        // an early signal is not lost: ProcessPreXmppLogin asks the authenticator itself.
        m_d->m_preAuth->SignalAuthDone.connect(this, &XmppClient::OnAuthDone);
        m_d->m_preAuth->StartPreXmppAuth(m_d->m_engine->GetUser(), m_d->m_server, m_d->m_pass);
        // Cleared as soon as it is handed on, so that this copy does not stay for the whole
        // connection.
        m_d->m_pass.Clear();
        return STATE_PRE_XMPP_LOGIN;
    }
    // Without a pre-authenticator the login uses the user's password.
    m_d->m_engine->SetSaslHandler(new PlainSaslHandler(m_d->m_engine->GetUser(), m_d->m_pass));
    m_d->m_pass.Clear();
    return STATE_START_XMPP_LOGIN;
}

void XmppClient::OnAuthDone()
{
    Wake();
}

int XmppClient::Process(int state)
{
    switch (state) {
        case STATE_PRE_XMPP_LOGIN:
            return ProcessPreXmppLogin();
        case STATE_START_XMPP_LOGIN:
            return ProcessStartXmppLogin();
        default:
            return Task::Process(state);
    }
}

int XmppClient::ProcessPreXmppLogin()
{
    // OnAuthDone only wakes the task; this test decides whether it moves on, so an unrelated wake
    // does no harm.
    if (!m_d->m_preAuth->IsAuthDone())
        return STATE_BLOCKED;
    // Ownership passes to the engine, and m_preAuth is null from here on.
    m_d->m_engine->SetSaslHandler(m_d->m_preAuth.release());
    return STATE_START_XMPP_LOGIN;
}

int XmppClient::ProcessStartXmppLogin()
{
    if (!m_d->StartTransport()) {
        // The engine has not been started, so no state change will come from it: the listeners are
        // told here that the connection failed.
        EnsureClosed(XmppEngine::ERROR_SOCKET, 0);
        return STATE_ERROR;
    }
    return STATE_RESPONSE;
}

int XmppClient::ProcessResponse()
{
    // While the closed signal is being delivered the task stays blocked, so that it does not end
    // beneath its listeners. The Wake in OnStateChange brings it back here afterwards, and then it
    // finishes.
    if (!m_delivering && (!m_d || !m_d->m_engine || m_d->m_engine->GetState() == XmppEngine::STATE_CLOSED))
        return STATE_DONE;
    return STATE_BLOCKED;
}

void XmppClient::EnsureClosed(int error, int subcode)
{
    if (m_d->m_closedSignalled)
        return;
    // Set before the signal: a listener that disconnects in response would otherwise receive a
    // second closed report.
    m_d->m_closedSignalled = true;
    m_delivering = true;
    SignalStateChange(XmppEngine::STATE_CLOSED, error, subcode);
    m_delivering = false;
}

void XmppClient::OnSaslAnswer(const XmlElement* element)
{
    if (element->Name() == QN_SASL_SUCCESS) {
        // Values are taken only when present, so a missing attribute leaves the setting as it was.
        // A heartbeat of "30" becomes 30, a text without a leading number 0.
        const std::string& heartbeat = element->Attr(QN_HEARTBEAT);
        if (!heartbeat.empty())
            m_settings.heartbeat_interval = std::atoi(heartbeat.c_str());
        const std::string& timestamp = element->Attr(QN_TIMESTAMP);
        if (!timestamp.empty())
            m_settings.time_stamp = timestamp;
        const std::string& session = element->Attr(QN_SESSIONID);
        if (!session.empty())
            m_settings.session_id = session;
    } else if (element->Name() == QN_SASL_FAILURE) {
        const std::string& code = element->Attr(QN_CODE);
        if (!code.empty())
            m_settings.failure_code = code;
    }
    // In a failure the first child names the reason: a not-authorized element leaves
    // "not-authorized" in the settings.
    if (const XmlElement* child = element->FirstElement())
        m_settings.sasl_first_child = child->Name().LocalPart();
}

int XmppClient::Disconnect()
{
    // A second call ends here, since the first one has released the transport.
    if (!m_d || !m_d->HasTransport())
        return XMPP_RETURN_BADSTATE;
    Abort();
    // The engine is told before the transport ends, so that what it writes on disconnecting still
    // has somewhere to go.
    m_d->m_engine->Disconnect();
    m_d->EndTransport();
    return XMPP_RETURN_OK;
}

int XmppClient::GetState() const
{
    return m_d && m_d->m_engine ? m_d->m_engine->GetState() : XmppEngine::STATE_NONE;
}

const Jid& XmppClient::jid() const
{
    // The fallback is a lasting constant, because a reference is returned. The reference is tied
    // to the engine otherwise, which the next Connect replaces.
    return m_d && m_d->m_engine ? m_d->m_engine->FullJid() : JID_EMPTY;
}

Jid XmppClient::OwnJid() const
{
    const Jid& bound = jid();
    // Before the engine has a full address, the one from the settings stands in.
    return bound.IsEmpty() ? m_settings.jid : bound;
}

std::shared_ptr<StanzaIdSource> XmppClient::IdSource() const
{
    // Null without an engine, so callers must test it.
    return m_d && m_d->m_engine ? m_d->m_engine->IdSource() : nullptr;
}

std::string XmppClient::NextId()
{
    return m_d && m_d->m_engine ? m_d->m_engine->NextId() : std::string();
}

int XmppClient::SendStanza(const XmlElement* stanza)
{
    // Without an engine the stanza is not queued: the caller gets a bad state and has to send it
    // again after Connect.
    return m_d && m_d->m_engine ? m_d->m_engine->SendStanza(stanza) : XMPP_RETURN_BADSTATE;
}

int XmppClient::SendStanzaError(const XmlElement* original, int condition, const std::string& text)
{
    return m_d && m_d->m_engine ? m_d->m_engine->SendStanzaError(original, condition, text)
                                : XMPP_RETURN_BADSTATE;
}

void XmppClient::AddXmppTask(XmppStanzaHandler* handler, int level)
{
    // Without an engine the handler is dropped silently, so tasks have to register after Connect.
    if (m_d && m_d->m_engine)
        m_d->m_engine->AddStanzaHandler(handler, level);
}

void XmppClient::RemoveXmppTask(XmppStanzaHandler* handler)
{
    // May be called without an engine, as tasks that end early or late still deregister.
    if (m_d && m_d->m_engine)
        m_d->m_engine->RemoveStanzaHandler(handler);
}

void XmppClient::KeyXmppTask(XmppStanzaHandler* handler, const std::string& id)
{
    if (m_d && m_d->m_engine)
        m_d->m_engine->KeyStanzaHandler(handler, id);
}

}  // namespace buzz
