#include "components/chatlink/engine/BoshSession.h"

#include "components/chatlink/engine/XmppClient.h"
#include "components/chatlink/engine/XmppEngineImpl.h"
#include "platform/talkbase/AsyncHttpRequest.h"
#include "platform/talkbase/Clock.h"
#include "platform/talkbase/Helpers.h"
#include "platform/talkbase/Thread.h"

#include <cctype>
#include <cstdlib>

namespace buzz {

namespace {

const char kUserAgent[] = "zorvclient";
const char kAccept[] = "text/xml, image/gif, image/jpeg, *; q=.2, */*; q=.2";
const char kContentType[] = "text/xml;charset=utf-8";
const char kNsHttpBind[] = "http://jabber.org/protocol/httpbind";
const char kNsSimplified[] = "urn:xmpp:xbosh:simplified";
const char kNsClientSimplified[] = "jabber:client:simplified";

bool EqualsNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// A value between single quotes: the characters that would end the value or start markup are
// written as references.
std::string EscapeValue(const std::string& value)
{
    std::string out;
    out.reserve(value.size());
    for (char ch : value) {
        switch (ch) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '\'':
                out += "&apos;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += ch;
        }
    }
    return out;
}

// A value read off the wire is attribute text already; only what would break the header it is
// copied into is replaced.
std::string GuardWireValue(const std::string& value)
{
    std::string out;
    out.reserve(value.size());
    for (char ch : value) {
        if (ch == '\'')
            out += "&apos;";
        else if (ch == '<')
            out += "&lt;";
        else
            out += ch;
    }
    return out;
}

// name='value' followed by the blank that separates it from the next attribute.
void AddAttr(std::string* out, const char* name, const std::string& value, bool last = false)
{
    *out += name;
    *out += "='";
    *out += value;
    *out += last ? "'" : "' ";
}

std::string HostText(const talk_base::SocketAddress& address)
{
    return address.hostname().empty() ? address.IPAsString() : address.hostname();
}

}  // namespace

BoshSession::BoshSession(XmppClient* client) : m_client(client) {}

BoshSession::~BoshSession()
{
    ResetRequests();
    // What is still on its way (the terminate of a disconnect) finishes and frees itself.
    for (talk_base::AsyncHttpRequest* request : m_detached)
        request->Release();
    m_detached.clear();
}

void BoshSession::Detach(talk_base::AsyncHttpRequest* request)
{
    request->SignalComplete.disconnect(this);
    if (request->IsRunning())
        m_detached.push_back(request);  // connected to nothing: never on the stack when freed
    else
        request->Release();  // idle: freed now; in its completion: freed right after it
}

void BoshSession::SweepDetached()
{
    for (auto it = m_detached.begin(); it != m_detached.end();) {
        if ((*it)->IsRunning()) {
            ++it;
        } else {
            delete *it;
            it = m_detached.erase(it);
        }
    }
}

void BoshSession::SetSettings(const XmppClientSettings& settings)
{
    m_settings = settings;
}

uint32_t BoshSession::RandomRid()
{
    // A start value that leaves room for the increments of a long session and is never 0.
    uint32_t value = 0;
    if (!talk_base::CreateRandomData(&value, sizeof(value)))
        value = static_cast<uint32_t>(talk_base::TimeMs());
    return (value & 0x7fffffffu) | 1u;
}

std::string BoshSession::CreationBody(const Jid& jid, uint32_t rid)
{
    std::string body = "<body ";
    AddAttr(&body, "content", kContentType);
    AddAttr(&body, "from", EscapeValue(jid.Str()));
    AddAttr(&body, "hold", "1");
    AddAttr(&body, "rid", std::to_string(rid));
    AddAttr(&body, "to", EscapeValue(jid.domain()));
    AddAttr(&body, "wait", "10");
    AddAttr(&body, "xmlns:ver", "1.0");
    AddAttr(&body, "xmlns", kNsHttpBind);
    AddAttr(&body, "xmlns:xmpp", kNsSimplified, true);
    body += "/>";
    return body;
}

std::string BoshSession::Body(const std::string& sid, uint32_t rid, const std::string& text, bool terminate)
{
    std::string body = "<body ";
    AddAttr(&body, "sid", EscapeValue(sid));
    if (terminate)
        AddAttr(&body, "type", "terminate");
    AddAttr(&body, "rid", std::to_string(rid));
    AddAttr(&body, "xmlns", kNsHttpBind, true);
    body += ">";
    body += text;
    body += "</body>";
    return body;
}

std::string BoshSession::StreamHeader(const BoshData& answer)
{
    std::string header = "<?xml version='1.0'?><stream:stream ";
    AddAttr(&header, "from", GuardWireValue(answer.get("from")));
    AddAttr(&header, "xmlns:stream", GuardWireValue(answer.get("xmlns:stream")));
    AddAttr(&header, "id", GuardWireValue(answer.get("authid")));
    AddAttr(&header, "xmlns", kNsClientSimplified);
    header += "version='1.0'>";
    return header;
}

bool BoshSession::ViaProxy() const
{
    return !m_settings.proxy_host.empty() && m_settings.proxy_port > 0;
}

void BoshSession::PrepareRequest(Slot* slot)
{
    if (!slot->request)
        slot->request = new talk_base::AsyncHttpRequest(kUserAgent);
    talk_base::AsyncHttpRequest* request = slot->request;
    const bool keepAlive = m_settings.bosh_settings.keep_alive != 0;
    const std::string host = HostText(m_settings.server);
    const std::string hostPort = host + ":" + std::to_string(m_settings.server.port());
    talk_base::HttpRequestData& data = request->request();
    data.verb = talk_base::HV_POST;
    data.version = keepAlive ? talk_base::HVER_1_1 : talk_base::HVER_1_0;
    data.clearHeaders();
    data.setHeader("Accept", kAccept);
    request->set_host(host);
    request->set_port(m_settings.server.port());
    request->set_timeout(kRequestTimeoutMs);
    request->set_secure(m_settings.bosh_settings.secure);
    // Three forms: straight to the server; through the proxy's tunnel, where the request is the
    // server's own (origin form, the server's Host) and the proxy's credentials go on the tunnel's
    // CONNECT, never into the tunnel; and a plain request to the proxy in absolute form.
    const bool plainViaProxy = ViaProxy() && !m_settings.bosh_settings.secure;
    if (ViaProxy()) {
        talk_base::ProxyInfo proxy;
        proxy.type = talk_base::PROXY_HTTPS;
        proxy.address = talk_base::SocketAddress(m_settings.proxy_host, m_settings.proxy_port);
        proxy.username = m_settings.proxy_user;
        proxy.password = m_settings.proxy_pass;
        request->set_proxy(proxy);
    } else {
        request->set_proxy(talk_base::ProxyInfo());
    }
    if (plainViaProxy) {
        data.path = "http://" + hostPort + m_settings.bosh_settings.path;
        data.setHeader("Host", m_settings.proxy_host);
        data.setHeader("Referer", hostPort);
    } else {
        data.path = m_settings.bosh_settings.path;
        data.setHeader("Host", hostPort);
    }
    if (keepAlive) {
        data.setHeader(plainViaProxy ? "Proxy-Connection" : "Connection", "keep-alive");
        data.setHeader("Content-Type", kContentType);
    } else {
        data.setHeader("Connection", "close");
    }
    if (!ViaProxy()) {
        slot->state = STATE_PREPARED;
        return;
    }
    if (!m_proxyAuthorization.empty())
        data.setHeader("Proxy-Authorization", m_proxyAuthorization);
    slot->state = m_proxyAuthorization.empty() ? STATE_PROXY_NO_AUTH : STATE_PREPARED;
}

void BoshSession::PostBody(Slot* slot, const std::string& body, bool launch)
{
    talk_base::AsyncHttpRequest* request = slot->request;
    request->SignalComplete.disconnect(this);
    request->SignalComplete.connect(this, &BoshSession::OnHttpComplete);
    request->request().document = body;
    request->request().setHeader("Content-Length", std::to_string(body.size()));
    request->response().document.clear();
    if (slot == m_primary)
        m_primaryBusy = true;
    if (launch && m_thread)
        m_thread->Post(request, talk_base::AsyncHttpRequest::MSG_LAUNCH_REQUEST);
    else
        request->Start();
}

void BoshSession::Start()
{
    for (Slot& slot : m_slots) {
        if (slot.state == STATE_NONE)
            PrepareRequest(&slot);
    }
    m_secondary = &m_slots[0];
    m_primary = &m_slots[1];
    m_state = m_primary->state;
    if (m_primary->state == STATE_PROXY_NO_AUTH || m_primary->state == STATE_PREPARED) {
        m_rid = RandomRid();
        m_primary->request->set_timeout(kPrimaryTimeoutMs);
        PostBody(m_primary, CreationBody(m_settings.jid, m_rid), false);
    }
    if (!m_thread)
        m_thread = talk_base::Thread::Current();
    m_lastAnswerMs = talk_base::TimeMs();
    if (!m_restart && m_primary->state == STATE_PREPARED) {
        if (XmppEngineImpl* engine = m_client->engine())
            engine->Connect();
    }
}

void BoshSession::Write(const std::string& text)
{
    if (m_state > STATE_LOGIN || !m_queue.empty() || EqualsNoCase(text, "</stream:stream>") ||
        (m_state == STATE_LOGIN && m_primaryBusy)) {
        // While a request is outstanding the text waits for its answer (one request at a time).
        m_queue.push_back(text);
        return;
    }
    SendText(text);
}

std::string BoshSession::TakeQueue()
{
    std::string joined;
    for (const std::string& text : m_queue)
        joined += text;
    m_queue.clear();
    return joined;
}

void BoshSession::SendText(const std::string& text)
{
    if (m_state >= STATE_LOGIN && talk_base::TimeMs() - m_lastAnswerMs > m_inactivityMs) {
        // The server has dropped the session meanwhile: create a new one and send the text there.
        ResetRequests();
        m_restart = true;
        Start();
        m_queue.push_back(text);
        return;
    }
    if (!m_primary || (m_primary->state != STATE_LOGIN && m_primary->state != STATE_ESTABLISHED))
        return;  // the session is being created: the engine's own stream header ends here
    const std::string body = Body(m_sid, ++m_rid, text, false);
    if (body.find("<?xml") != std::string::npos)
        return;  // a stream header of the engine; this transport's header is the synthesized one
    PostBody(m_primary, body, true);
}

bool BoshSession::ServerClosesConnection() const
{
    if (!m_primary || !m_primary->request)
        return true;
    const talk_base::HttpResponseData& response = m_primary->request->response();
    std::string connection, proxyConnection;
    const bool hasConnection = response.hasHeader("Connection", &connection);
    const bool hasProxyConnection = response.hasHeader("Proxy-Connection", &proxyConnection);
    if (!hasConnection && !hasProxyConnection)
        return true;
    return (hasConnection && EqualsNoCase(connection, "close")) ||
           (hasProxyConnection && EqualsNoCase(proxyConnection, "close"));
}

void BoshSession::Deliver(const std::string& text)
{
    m_client->SignalLogInput(text.c_str(), static_cast<int>(text.size()));
    if (XmppEngineImpl* engine = m_client->engine())
        engine->HandleInput(text.c_str(), text.size());
}

void BoshSession::ConnectionLost()
{
    if (XmppEngineImpl* engine = m_client->engine())
        engine->ConnectionClosed(0);
    m_client->Disconnect();
}

bool BoshSession::CheckTerminate(const BoshData& answer)
{
    if (!answer.has("type"))
        return false;
    const bool terminate = EqualsNoCase(answer.get("type"), "terminate");
    if (!answer.payload.empty())
        Deliver(answer.payload);
    if (terminate) {
        // The server ended the session. With a condition (it lost or refused the session) the
        // stream is as dead as without one, so the loss is reported either way.
        ConnectionLost();
    }
    return terminate;
}

void BoshSession::OnHttpComplete(int error, const std::string& text)
{
    if (!m_primary || !m_primary->request)
        return;
    m_primaryBusy = false;
    m_lastAnswerMs = talk_base::TimeMs();
    SweepDetached();
    talk_base::AsyncHttpRequest* request = m_primary->request;
    const BoshData answer = m_parser.Parse(request->response().document);
    const bool answered = request->response().scode == 200 || error == talk_base::HE_AUTH;

    if (m_state == STATE_TERMINATING) {
        // The answer to our terminate, whatever it says, ends the session.
        ResetRequests();
        m_state = STATE_NONE;
        return;
    }
    if (!answered) {
        OnHttpError(error, answer);
    } else if (!CheckTerminate(answer)) {
        switch (m_primary->state) {
            case STATE_PROXY_NO_AUTH:
                if (error == talk_base::HE_AUTH) {
                    if (ServerClosesConnection()) {
                        m_proxyAuthorization = text;
                        ResetRequests();
                        Start();
                        return;
                    }
                    for (Slot* slot : {m_primary, m_secondary}) {
                        if (slot && slot->request)
                            slot->request->request().setHeader("Proxy-Authorization", text);
                    }
                    m_rid = RandomRid();
                    PostBody(m_primary, CreationBody(m_settings.jid, m_rid), true);
                    break;
                }
                if (XmppEngineImpl* engine = m_client->engine())
                    engine->Connect();
                m_primary->state = STATE_PREPARED;
                [[fallthrough]];  // this was the creation answer
            case STATE_PREPARED:
                if (!answer.has("sid") || !answer.has("xmlns:stream") || !answer.has("authid"))
                    break;  // not a creation answer
                m_sid = answer.get("sid");
                m_inactivityMs = answer.has("inactivity") ? std::atoi(answer.get("inactivity").c_str()) * 1000
                                                          : kDefaultInactivityMs;
                if (m_inactivityMs <= 0)
                    m_inactivityMs = kDefaultInactivityMs;
                if (m_restart) {
                    // A re-created session: the stream and its login go on where they were, so the
                    // session is established at once and the waiting output goes out.
                    m_restart = false;
                    m_primary->state = m_state = STATE_ESTABLISHED;
                    SendText(TakeQueue());
                } else {
                    m_primary->state = m_state = STATE_LOGIN;
                    Deliver(StreamHeader(answer));
                }
                break;
            case STATE_LOGIN:
                if (answer.payload.empty())
                    break;
                Deliver(answer.payload);
                if (!m_primary)
                    return;
                if (answer.payload.find("<success") == std::string::npos) {
                    m_client->Disconnect();
                    return;
                }
                m_primary->state = m_state = STATE_ESTABLISHED;
                SendText(TakeQueue());  // the first poll, with what the login queued
                break;
            case STATE_ESTABLISHED:
                if (!answer.payload.empty())
                    Deliver(answer.payload);
                if (m_primary && m_state == STATE_ESTABLISHED && !m_primaryBusy)
                    SendText(TakeQueue());
                break;
            default:
                break;
        }
    }
    if (m_primary && m_primary->request == request && !m_primaryBusy)
        request->response().clear(false);
}

void BoshSession::OnHttpError(int error, const BoshData& answer)
{
    if (!answer.payload.empty())
        Deliver(answer.payload);
    (void)error;
    // A failed request leaves no request outstanding, so nothing would ever arrive again: the
    // connection is reported closed in every state, not only while the session is being set up.
    ConnectionLost();
}

void BoshSession::Terminate()
{
    if (m_state == STATE_TERMINATING)
        return;
    if (m_state < STATE_LOGIN || !m_secondary || !m_secondary->request || !m_primary) {
        // No session on the server yet (or none at all): nothing to end there.
        ResetRequests();
        m_state = STATE_NONE;
        m_queue.clear();
        m_proxyAuthorization.clear();
        return;
    }
    talk_base::AsyncHttpRequest* old = m_primary->request;
    // Settings of the working request into the one that carries the terminate.
    talk_base::AsyncHttpRequest* next = m_secondary->request;
    next->set_host(old->host());
    next->set_port(old->port());
    next->set_proxy(old->proxy());
    next->request().clearHeaders();
    for (const auto& header : old->request().headers())
        next->request().addHeader(header.first, header.second);
    next->request().path = old->request().path;
    next->request().version = old->request().version;
    // The outstanding poll finishes on its own; its answer no longer concerns the session.
    old->SignalComplete.disconnect(this);

    // The waiting output (the engine's closing tag among it) in a last ordinary body, on a request
    // of its own that frees itself when done.
    Slot temporary;
    PrepareRequest(&temporary);
    temporary.request->request().document = Body(m_sid, ++m_rid, TakeQueue(), false);
    temporary.request->request().setHeader("Content-Length",
                                           std::to_string(temporary.request->request().document.size()));
    temporary.request->Start();
    Detach(temporary.request);

    std::swap(m_primary, m_secondary);
    m_primary->state = m_state = STATE_TERMINATING;
    PostBody(m_primary, Body(m_sid, ++m_rid, std::string(), true), false);
    m_proxyAuthorization.clear();
}

void BoshSession::ResetRequests()
{
    talk_base::AsyncHttpRequest* primary = m_primary ? m_primary->request : nullptr;
    for (Slot& slot : m_slots) {
        slot.state = STATE_NONE;
        if (!slot.request)
            continue;
        if (slot.request == primary)
            Detach(primary);
        else
            delete slot.request;
        slot.request = nullptr;
    }
    m_primary = m_secondary = nullptr;
    m_primaryBusy = false;
}

}  // namespace buzz
