// The transport-independent core of one XMPP connection over the simplified client stream: it
// writes the stream header and the closing tag, parses incoming bytes into stream events, runs the
// login task until the stream is open, then offers each stanza to the handlers by level, sends
// stanzas, answers unhandled requests with stanza errors, hands out stanza ids and keeps one
// state, one error and one subcode. It never touches a socket.
//
// Every operation that can change the state or produce output runs inside an entry scope: output
// written inside it is batched and reaches the output handler in one call when the outermost scope
// ends (or at once when the connection closes), and the session handler hears of a state change
// once, from the outermost scope.
#pragma once

#include "components/chatlink/engine/XmppEngine.h"
#include "components/chatlink/engine/XmppStanzaParser.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace buzz {

class XmppLoginTask;
class XmlElement;

class XmppEngineImpl : public XmppEngine
{
public:
    // loginTimeoutSeconds: 0 or less gives 20.
    explicit XmppEngineImpl(int loginTimeoutSeconds = 0);
    ~XmppEngineImpl() override;

    int SetOutputHandler(XmppOutputHandler* handler) override;
    int HandleInput(const char* bytes, size_t len) override;
    int ConnectionClosed(int code) override;
    int SetUser(const Jid& jid) override;
    const Jid& GetUser() override { return m_user; }
    int SetSaslHandler(SaslHandler* handler) override;
    int SetUseTls(bool useTls) override;
    int SetRequestedResource(const std::string& resource) override;
    const std::string& GetRequestedResource() const { return m_requestedResource; }
    int SetSessionHandler(XmppSessionHandler* handler) override;
    int Connect() override;
    int GetState() override { return m_state; }
    int GetError(int* subcode) override;
    const XmlElement* GetStreamError() override { return m_streamError.get(); }
    int Disconnect() override;
    int AddStanzaHandler(XmppStanzaHandler* handler, int level) override;
    int RemoveStanzaHandler(XmppStanzaHandler* handler) override;
    // The handler takes only stanzas whose id is `id`: it is offered only those.
    void KeyStanzaHandler(XmppStanzaHandler* handler, const std::string& id);
    int SendStanza(const XmlElement* stanza) override;
    int SendStanzaError(const XmlElement* stanza, int condition, const std::string& text) override;
    const Jid& FullJid() override { return m_boundJid; }
    std::string NextId() override;
    // The source NextId draws from, for threads other than the engine's.
    std::shared_ptr<StanzaIdSource> IdSource() const { return m_ids; }

    // Limits on incoming stanzas (bytes, nesting depth); only in state 1.
    int SetStanzaLimits(long maxBytes, int maxDepth);

    // The login task while it runs (the client posts the login time-out to it), else null.
    XmppLoginTask* login_task() { return m_loginTask.get(); }
    const std::string& id_prefix() const { return m_ids->prefix(); }
    bool encrypted() const { return m_encrypted; }

    // Used by the login task.
    void RaiseReset() { m_resetRequested = true; }
    void InternalSendStreamHeader(const std::string& domain);
    void InternalSendStanza(const XmlElement* element);
    // Sends an element that holds a secret: flushed on its own, never to a log.
    void InternalSendSensitiveStanza(const XmlElement* element);
    void InternalStartTls(const std::string& domain);
    void SignalError(int error, int subcode);
    void SignalBound(const Jid& fullJid);
    void OnLoginTimeout();
    bool tls_needed() const { return m_tlsNeeded; }
    void set_tls_needed(bool needed) { m_tlsNeeded = needed; }
    SaslHandler* sasl_handler() { return m_saslHandler.get(); }

private:
    class EnterExit;
    friend class EnterExit;
    class StanzaParseHandler : public XmppStanzaParseHandler
    {
    public:
        explicit StanzaParseHandler(XmppEngineImpl* outer) : m_outer(outer) {}
        void StartStream(const XmlElement* header) override { m_outer->IncomingStart(header); }
        void Stanza(const XmlElement* stanza) override { m_outer->IncomingStanza(stanza); }
        void EndStream() override { m_outer->IncomingEnd(false); }
        void XmlError() override { m_outer->IncomingEnd(true); }

    private:
        XmppEngineImpl* m_outer;
    };

    void IncomingStart(const XmlElement* header);
    void IncomingStanza(const XmlElement* stanza);
    void IncomingEnd(bool isError);
    void DeleteLoginTaskIfDone();
    void PrintStanza(const XmlElement* element, std::string* out);

    StanzaParseHandler m_stanzaParseHandler;
    XmppStanzaParser m_stanzaParser;
    int m_engineEntered = 0;
    // The state the session handler last heard of.
    int m_reportedState = STATE_START;
    Jid m_user;
    std::string m_requestedResource;
    bool m_tlsNeeded = true;
    std::unique_ptr<XmppLoginTask> m_loginTask;
    std::shared_ptr<StanzaIdSource> m_ids;
    Jid m_boundJid;
    int m_state = STATE_START;
    bool m_encrypted = false;
    int m_error = ERROR_NONE;
    int m_subcode = 0;
    std::unique_ptr<XmlElement> m_streamError;
    bool m_resetRequested = false;
    XmppOutputHandler* m_outputHandler = nullptr;
    XmppSessionHandler* m_sessionHandler = nullptr;
    // Handlers of each level in registration order, with their registration number. A handler
    // keyed to a stanza id (KeyStanzaHandler) is kept apart by that id, so that a session with
    // thousands of messages waiting for their acknowledgement does not offer every stanza to each
    // of them; the offer still follows the registration order.
    struct Registration
    {
        uint64_t sequence;
        XmppStanzaHandler* handler;
    };
    std::vector<Registration> m_handlers[HL_COUNT];
    std::unordered_map<std::string, std::vector<Registration>> m_keyed[HL_COUNT];
    std::unordered_map<XmppStanzaHandler*, std::vector<std::pair<int, std::string>>> m_keysOf;
    uint64_t m_nextRegistration = 1;
    // Offers the stanza to the handlers of one level in registration order; true when one took it.
    bool OfferAtLevel(int level, const XmlElement* stanza, bool stopWhenTaken);
    std::unique_ptr<SaslHandler> m_saslHandler;
    std::string m_output;
};

}  // namespace buzz
