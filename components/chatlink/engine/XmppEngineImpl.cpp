#include "components/chatlink/engine/XmppEngineImpl.h"

#include "components/chatlink/engine/Constants.h"
#include "components/chatlink/engine/SaslHandler.h"
#include "components/chatlink/engine/XmlElement.h"
#include "components/chatlink/engine/XmlPrinter.h"
#include "components/chatlink/engine/XmppLoginTask.h"
#include "platform/talkbase/Helpers.h"

#include <algorithm>

namespace buzz {

namespace {

struct StanzaErrorInfo
{
    const char* condition;
    const char* type;
    const char* code;
};

const StanzaErrorInfo kStanzaErrors[] = {
    {"bad-request", "modify", "400"},
    {"conflict", "cancel", "409"},
    {"feature-not-implemented", "cancel", "501"},
    {"forbidden", "auth", "403"},
    {"gone", "modify", "302"},
    {"internal-server-error", "wait", "500"},
    {"item-not-found", "cancel", "404"},
    {"jid-malformed", "modify", "400"},
    {"not-acceptable", "cancel", "406"},
    {"not-allowed", "cancel", "405"},
    {"payment-required", "auth", "402"},
    {"recipient-unavailable", "wait", "404"},
    {"redirect", "modify", "302"},
    {"registration-required", "auth", "407"},
    {"remote-server-not-found", "cancel", "404"},
    {"remote-server-timeout", "wait", "502"},
    {"resource-constraint", "wait", "500"},
    {"service-unavailable", "cancel", "503"},
    {"subscription-required", "auth", "407"},
    {"undefined-condition", "wait", "500"},
    {"unexpected-request", "wait", "400"},
};

const char kIdAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The stream's bindings, in scope for every stanza printed into it.
const std::string kStreamXmlns[] = {"stream", NS_STREAM, "", NS_CLIENT};

}  // namespace

// Batches output and reports state changes once, when the outermost operation ends.
class XmppEngineImpl::EnterExit
{
public:
    explicit EnterExit(XmppEngineImpl* engine) : m_engine(engine), m_state(engine->m_state)
    {
        ++engine->m_engineEntered;
    }
    ~EnterExit()
    {
        XmppEngineImpl* e = m_engine;
        --e->m_engineEntered;
        const bool closing = e->m_state != m_state && e->m_state == STATE_CLOSED;
        if (e->m_outputHandler && (closing || e->m_engineEntered == 0)) {
            if (!e->m_output.empty()) {
                // Handed over from a local, so that output written meanwhile is kept; the buffer's
                // memory is reused when nothing was.
                std::string out;
                out.swap(e->m_output);
                e->m_outputHandler->WriteOutput(out.data(), out.size());
                if (e->m_output.empty()) {
                    out.clear();
                    e->m_output.swap(out);
                }
            }
            if (closing) {
                XmppOutputHandler* handler = e->m_outputHandler;
                e->m_outputHandler = nullptr;  // nothing more is ever written
                handler->CloseConnection();
            }
        }
        if (e->m_engineEntered != 0)
            return;
        if (e->m_resetRequested) {
            e->m_resetRequested = false;
            e->m_stanzaParser.Reset();
        }
        if (e->m_sessionHandler && e->m_state != e->m_reportedState) {
            e->m_reportedState = e->m_state;
            e->m_sessionHandler->OnStateChange(e->m_state, e->m_error, e->m_subcode);
        }
    }

private:
    XmppEngineImpl* m_engine;
    int m_state;
};

XmppEngineImpl::XmppEngineImpl(int loginTimeoutSeconds)
    : m_stanzaParseHandler(this), m_stanzaParser(&m_stanzaParseHandler)
{
    m_loginTask.reset(new XmppLoginTask(this, loginTimeoutSeconds > 0 ? loginTimeoutSeconds : 20));
    std::string prefix;
    for (int attempt = 0; attempt < 5; ++attempt) {
        unsigned char bytes[6];
        if (talk_base::CreateRandomData(bytes, sizeof(bytes))) {
            for (unsigned char b : bytes)
                prefix.push_back(kIdAlphabet[b % 64]);
            break;
        }
    }
    m_ids = std::make_shared<StanzaIdSource>(prefix);
}

XmppEngineImpl::~XmppEngineImpl() = default;

int XmppEngineImpl::SetOutputHandler(XmppOutputHandler* handler)
{
    if (m_state != STATE_START)
        return XMPP_RETURN_BADSTATE;
    m_outputHandler = handler;
    return XMPP_RETURN_OK;
}

int XmppEngineImpl::SetSessionHandler(XmppSessionHandler* handler)
{
    if (m_state != STATE_START)
        return XMPP_RETURN_BADSTATE;
    m_sessionHandler = handler;
    return XMPP_RETURN_OK;
}

int XmppEngineImpl::SetUser(const Jid& jid)
{
    if (m_state != STATE_START)
        return XMPP_RETURN_BADSTATE;
    m_user = jid;
    return XMPP_RETURN_OK;
}

int XmppEngineImpl::SetSaslHandler(SaslHandler* handler)
{
    if (m_state != STATE_START)
        return XMPP_RETURN_BADSTATE;
    m_saslHandler.reset(handler);
    return XMPP_RETURN_OK;
}

int XmppEngineImpl::SetUseTls(bool useTls)
{
    if (m_state != STATE_START)
        return XMPP_RETURN_BADSTATE;
    m_tlsNeeded = useTls;
    return XMPP_RETURN_OK;
}

int XmppEngineImpl::SetRequestedResource(const std::string& resource)
{
    if (m_state != STATE_START)
        return XMPP_RETURN_BADSTATE;
    m_requestedResource = resource;
    return XMPP_RETURN_OK;
}

int XmppEngineImpl::SetStanzaLimits(long maxBytes, int maxDepth)
{
    if (m_state != STATE_START)
        return XMPP_RETURN_BADSTATE;
    m_stanzaParser.set_max_stanza_bytes(maxBytes);
    m_stanzaParser.set_max_depth(maxDepth);
    return XMPP_RETURN_OK;
}

int XmppEngineImpl::GetError(int* subcode)
{
    if (subcode)
        *subcode = m_subcode;
    return m_error;
}

int XmppEngineImpl::Connect()
{
    if (m_state != STATE_START)
        return XMPP_RETURN_BADSTATE;
    EnterExit ee(this);
    m_state = STATE_OPENING;
    if (m_loginTask) {
        m_loginTask->Advance();
        DeleteLoginTaskIfDone();
    }
    return XMPP_RETURN_OK;
}

int XmppEngineImpl::HandleInput(const char* bytes, size_t len)
{
    if (m_state < STATE_OPENING || m_state > STATE_OPEN)
        return XMPP_RETURN_BADSTATE;
    EnterExit ee(this);
    m_stanzaParser.Parse(bytes, len, false);
    return XMPP_RETURN_OK;
}

int XmppEngineImpl::ConnectionClosed(int code)
{
    if (m_state == STATE_CLOSED)
        return XMPP_RETURN_OK;
    EnterExit ee(this);
    if (code != 0)
        SignalError(ERROR_SOCKET, code);
    else
        SignalError(ERROR_CONNECTION_CLOSED, 0);
    return XMPP_RETURN_OK;
}

int XmppEngineImpl::Disconnect()
{
    if (m_state == STATE_CLOSED)
        return XMPP_RETURN_OK;
    EnterExit ee(this);
    if (m_state == STATE_OPEN) {
        if (m_sessionHandler)
            m_sessionHandler->OnStateChange(STATE_CLOSING, ERROR_NONE, 0);
        m_output += "</stream:stream>";
    }
    m_state = STATE_CLOSED;
    return XMPP_RETURN_OK;
}

int XmppEngineImpl::AddStanzaHandler(XmppStanzaHandler* handler, int level)
{
    if (m_state == STATE_CLOSED)
        return XMPP_RETURN_BADSTATE;
    if (level < 0 || level >= HL_COUNT)
        return XMPP_RETURN_BADARGUMENT;
    m_handlers[level].push_back({m_nextRegistration++, handler});
    return XMPP_RETURN_OK;
}

int XmppEngineImpl::RemoveStanzaHandler(XmppStanzaHandler* handler)
{
    bool found = false;
    const auto keyed = m_keysOf.find(handler);
    if (keyed != m_keysOf.end()) {
        for (const auto& key : keyed->second) {
            auto list = m_keyed[key.first].find(key.second);
            if (list == m_keyed[key.first].end())
                continue;
            auto& entries = list->second;
            entries.erase(std::remove_if(entries.begin(), entries.end(),
                                         [handler](const Registration& r) { return r.handler == handler; }),
                          entries.end());
            if (entries.empty())
                m_keyed[key.first].erase(list);
        }
        m_keysOf.erase(keyed);
        found = true;
    }
    for (auto& list : m_handlers) {
        const auto end = std::remove_if(list.begin(), list.end(),
                                        [handler](const Registration& r) { return r.handler == handler; });
        if (end != list.end()) {
            found = true;
            list.erase(end, list.end());
        }
    }
    return found ? XMPP_RETURN_OK : XMPP_RETURN_BADARGUMENT;
}

void XmppEngineImpl::KeyStanzaHandler(XmppStanzaHandler* handler, const std::string& id)
{
    // Only the levels where the first taker ends the offer; the handler keeps its place.
    for (int level = HL_SINGLE; level <= HL_ALL; ++level) {
        auto& list = m_handlers[level];
        for (size_t i = list.size(); i-- > 0;) {
            if (list[i].handler != handler)
                continue;
            m_keyed[level][id].push_back(list[i]);
            m_keysOf[handler].emplace_back(level, id);
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            break;  // registered once per level
        }
    }
}

bool XmppEngineImpl::OfferAtLevel(int level, const XmlElement* stanza, bool stopWhenTaken)
{
    // Lists are walked by position (general) or by registration number (keyed), read again at each
    // step: handlers may add or remove handlers while they run.
    const std::string* id = m_keyed[level].empty() ? nullptr : &stanza->Attr(QN_ID);
    uint64_t lastKeyed = 0;
    bool taken = false;
    for (size_t i = 0;;) {
        const Registration* keyed = nullptr;
        if (id) {
            const auto list = m_keyed[level].find(*id);
            if (list != m_keyed[level].end()) {
                for (const Registration& r : list->second) {
                    if (r.sequence > lastKeyed && (!keyed || r.sequence < keyed->sequence))
                        keyed = &r;
                }
            }
        }
        const std::vector<Registration>& general = m_handlers[level];
        if (!keyed && i >= general.size())
            return taken;
        XmppStanzaHandler* handler;
        if (keyed && (i >= general.size() || keyed->sequence < general[i].sequence)) {
            lastKeyed = keyed->sequence;
            handler = keyed->handler;
        } else {
            handler = general[i++].handler;
        }
        if (handler->HandleStanza(stanza)) {
            taken = true;
            if (stopWhenTaken)
                return true;
        }
    }
}

void XmppEngineImpl::PrintStanza(const XmlElement* element, std::string* out)
{
    XmlPrinter::PrintXml(out, element, kStreamXmlns, 2);
}

int XmppEngineImpl::SendStanza(const XmlElement* stanza)
{
    if (m_state == STATE_CLOSED)
        return XMPP_RETURN_BADSTATE;
    if (m_loginTask)
        return XMPP_RETURN_OK;  // accepted, not sent: the services send only once the stream is open
    EnterExit ee(this);
    PrintStanza(stanza, &m_output);
    return XMPP_RETURN_OK;
}

namespace {

// The most bytes of names, attributes and text below a stanza that its error answer copies.
const size_t kMaxEchoedContent = 4096;

// The bytes of the names, attribute values and texts below `element`, counted until they pass
// `limit` (a deep tree is not walked to its end once it is too heavy).
size_t ContentWeight(const XmlElement* element, size_t limit)
{
    size_t weight = 0;
    for (const XmlChild* child = element->FirstChild(); child && weight <= limit;
         child = child->NextChild()) {
        if (child->IsText()) {
            weight += child->AsText()->Text().size();
            continue;
        }
        const XmlElement* inner = child->AsElement();
        weight += inner->Name().LocalPart().size() + inner->Name().Namespace().size();
        for (const XmlAttr* attr = inner->FirstAttr(); attr; attr = attr->NextAttr())
            weight += attr->Name().LocalPart().size() + attr->Value().size();
        if (weight <= limit)
            weight += ContentWeight(inner, limit - weight);
    }
    return weight;
}

}  // namespace

int XmppEngineImpl::SendStanzaError(const XmlElement* stanza, int condition, const std::string& text)
{
    if (m_state == STATE_CLOSED)
        return XMPP_RETURN_BADSTATE;
    XmlElement reply(stanza->Name());
    reply.AddAttr(QN_TYPE, STR_ERROR);
    for (XmlAttr* attr = stanza->FirstAttr(); attr; attr = attr->NextAttr()) {
        if (attr->Name() == QN_TO || attr->Name() == QN_TYPE)
            continue;
        if (attr->Name() == QN_FROM)
            reply.AddAttr(QN_TO, attr->Value());
        else
            reply.AddAttr(attr->Name(), attr->Value());
    }
    // The original's content goes back with the error only while it is small: a peer's request of
    // megabytes is not sent back whole (the id tells the peer which request failed).
    if (ContentWeight(stanza, kMaxEchoedContent) <= kMaxEchoedContent) {
        for (const XmlChild* child = stanza->FirstChild(); child; child = child->NextChild()) {
            if (child->IsText())
                reply.AddText(child->AsText()->Text());
            else
                reply.AddElement(new XmlElement(*child->AsElement()));
        }
    }
    if (condition >= 0 && condition < static_cast<int>(sizeof(kStanzaErrors) / sizeof(kStanzaErrors[0]))) {
        const StanzaErrorInfo& info = kStanzaErrors[condition];
        XmlElement* error = new XmlElement(QN_ERROR);
        error->AddAttr(QN_CODE, info.code);
        error->AddAttr(QN_TYPE, info.type);
        error->AddElement(new XmlElement(QName(NS_STANZA, info.condition), true));
        reply.AddElement(error);
    }
    if (!text.empty()) {
        XmlElement* textElement = new XmlElement(QN_STANZA_TEXT, true);
        textElement->AddText(text);
        reply.AddElement(textElement);
    }
    return SendStanza(&reply);
}

std::string XmppEngineImpl::NextId()
{
    return m_ids->Next();
}

void XmppEngineImpl::InternalSendStreamHeader(const std::string& domain)
{
    // Byte-exact: declaration, then the start tag with to, version and the two namespaces.
    m_output += "<?xml version='1.0'?><stream:stream to=\"";
    m_output += domain;
    m_output +=
        "\" version=\"1.0\" xmlns:stream=\"http://etherx.jabber.org/streams\" "
        "xmlns=\"jabber:client:simplified\">\r\n";
}

void XmppEngineImpl::InternalSendStanza(const XmlElement* element)
{
    PrintStanza(element, &m_output);
}

void XmppEngineImpl::InternalSendSensitiveStanza(const XmlElement* element)
{
    if (!m_outputHandler)
        return;
    if (!m_output.empty()) {
        std::string out;
        out.swap(m_output);
        m_outputHandler->WriteOutput(out.data(), out.size());
    }
    std::string secret;
    PrintStanza(element, &secret);
    m_outputHandler->WriteSensitiveOutput(secret.data(), secret.size());
}

void XmppEngineImpl::InternalStartTls(const std::string& domain)
{
    if (m_outputHandler)
        m_outputHandler->StartTls(domain);
    m_encrypted = true;
}

void XmppEngineImpl::SignalError(int error, int subcode)
{
    if (m_state == STATE_CLOSED)
        return;
    m_error = error;
    m_subcode = subcode;
    m_state = STATE_CLOSED;
}

void XmppEngineImpl::SignalBound(const Jid& fullJid)
{
    if (m_state != STATE_OPENING)
        return;
    m_boundJid = fullJid;
    m_state = STATE_OPEN;
}

void XmppEngineImpl::OnLoginTimeout()
{
    if (m_state == STATE_CLOSED)
        return;
    EnterExit ee(this);
    SignalError(ERROR_NETWORK_TIMEOUT, 0);
}

void XmppEngineImpl::DeleteLoginTaskIfDone()
{
    if (m_loginTask && m_loginTask->IsDone())
        m_loginTask.reset();
}

void XmppEngineImpl::IncomingStart(const XmlElement* header)
{
    if (m_error != ERROR_NONE || m_resetRequested)
        return;
    if (!m_loginTask) {
        SignalError(ERROR_XML, 0);
        return;
    }
    m_loginTask->IncomingStanza(header, true);
    DeleteLoginTaskIfDone();
}

void XmppEngineImpl::IncomingStanza(const XmlElement* stanza)
{
    if (m_error != ERROR_NONE || m_resetRequested)
        return;
    if (stanza->Name() == QN_STREAM_ERROR) {
        m_streamError.reset(new XmlElement(*stanza));
        SignalError(ERROR_STREAM, 0);
        return;
    }
    if (m_loginTask) {
        m_loginTask->IncomingStanza(stanza, false);
        DeleteLoginTaskIfDone();
        return;
    }
    // Stanzas that came in the same read as the login's success belong to the open session (a
    // server hands out what it kept for the account at once): the services hear of the open state,
    // and set up their handlers, before the first of them is dispatched.
    if (m_state == STATE_OPEN && m_reportedState != STATE_OPEN && m_sessionHandler) {
        m_reportedState = STATE_OPEN;
        m_sessionHandler->OnStateChange(STATE_OPEN, m_error, m_subcode);
        if (m_state != STATE_OPEN)
            return;
    }
    OfferAtLevel(HL_PEEK, stanza, false);
    for (int level = HL_SINGLE; level <= HL_ALL; ++level) {
        if (OfferAtLevel(level, stanza, true))
            return;
    }
    OfferAtLevel(HL_BYPASS, stanza, false);
    if (stanza->Name() == QN_IQ) {
        const std::string& type = stanza->Attr(QN_TYPE);
        if (type != STR_ERROR && type != STR_RESULT)
            SendStanzaError(stanza, SE_FEATURE_NOT_IMPLEMENTED, std::string());
    }
}

void XmppEngineImpl::IncomingEnd(bool isError)
{
    if (m_error != ERROR_NONE || m_resetRequested)
        return;
    SignalError(isError ? ERROR_XML : ERROR_DOCUMENT_CLOSED, 0);
}

}  // namespace buzz
