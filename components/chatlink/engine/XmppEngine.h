// The stream engine's interface and the handler interfaces it talks through: bytes go out through
// an output handler, state changes through a session handler, incoming stanzas go to stanza
// handlers registered by level.
#pragma once

#include "components/chatlink/engine/Jid.h"
#include "platform/talkbase/Sigslot.h"

#include <atomic>
#include <cstddef>
#include <string>
#include <utility>

namespace buzz {

class XmlElement;
class SaslHandler;

enum XmppReturnStatus {
    XMPP_RETURN_OK = 0,
    XMPP_RETURN_BADARGUMENT = 1,
    XMPP_RETURN_BADSTATE = 2,
};

class XmppOutputHandler
{
public:
    virtual ~XmppOutputHandler() = default;
    virtual void WriteOutput(const char* bytes, size_t len) = 0;
    // Output that holds a secret (the login credential): written to the transport like the
    // rest, but never to a log.
    virtual void WriteSensitiveOutput(const char* bytes, size_t len) = 0;
    virtual void StartTls(const std::string& domain) = 0;
    virtual void CloseConnection() = 0;
};

class XmppSessionHandler
{
public:
    virtual ~XmppSessionHandler() = default;
    virtual void OnStateChange(int state, int error, int subcode) = 0;
};

// The stanza ids of one engine: its prefix followed by a counter. Any thread may take one, so
// that a caller learns the id of what it hands to the XMPP thread without waiting for that thread.
class StanzaIdSource
{
public:
    explicit StanzaIdSource(std::string prefix) : m_prefix(std::move(prefix)) {}
    std::string Next() { return m_prefix + std::to_string(m_next.fetch_add(1, std::memory_order_relaxed)); }
    const std::string& prefix() const { return m_prefix; }

private:
    const std::string m_prefix;
    std::atomic<unsigned> m_next{0};
};

class XmppStanzaHandler
{
public:
    virtual ~XmppStanzaHandler() = default;
    // True when the handler takes the stanza (it must copy what it keeps).
    virtual bool HandleStanza(const XmlElement* stanza) = 0;
};

class XmppEngine
{
public:
    enum State {
        STATE_NONE = 0,  // reported by a client that has no engine yet
        STATE_START = 1,
        STATE_OPENING = 2,
        STATE_OPEN = 3,
        STATE_CLOSING = 4,
        STATE_CLOSED = 5,
    };

    enum Error {
        ERROR_NONE = 0,
        ERROR_XML = 1,
        ERROR_STREAM = 2,
        ERROR_VERSION = 3,
        ERROR_UNAUTHORIZED = 4,
        ERROR_TLS = 5,
        ERROR_AUTH = 6,
        ERROR_BIND = 7,  // never produced
        ERROR_CONNECTION_CLOSED = 8,
        ERROR_DOCUMENT_CLOSED = 9,
        ERROR_SOCKET = 10,
        ERROR_NETWORK_TIMEOUT = 11,
    };

    enum HandlerLevel {
        HL_NONE = 0,
        HL_PEEK = 1,
        HL_SINGLE = 2,
        HL_SENDER = 3,
        HL_TYPE = 4,
        HL_ALL = 5,
        HL_BYPASS = 6,
        HL_COUNT = 7,
    };

    enum StanzaError {
        SE_BAD_REQUEST = 0,
        SE_CONFLICT,
        SE_FEATURE_NOT_IMPLEMENTED,
        SE_FORBIDDEN,
        SE_GONE,
        SE_INTERNAL_SERVER_ERROR,
        SE_ITEM_NOT_FOUND,
        SE_JID_MALFORMED,
        SE_NOT_ACCEPTABLE,
        SE_NOT_ALLOWED,
        SE_PAYMENT_REQUIRED,
        SE_RECIPIENT_UNAVAILABLE,
        SE_REDIRECT,
        SE_REGISTRATION_REQUIRED,
        SE_SERVER_NOT_FOUND,
        SE_REMOTE_SERVER_TIMEOUT,
        SE_RESOURCE_CONSTRAINT,
        SE_SERVICE_UNAVAILABLE,
        SE_SUBSCRIPTION_REQUIRED,
        SE_UNDEFINED_CONDITION,
        SE_UNEXPECTED_REQUEST,
    };

    virtual ~XmppEngine() = default;

    virtual int SetOutputHandler(XmppOutputHandler* handler) = 0;
    virtual int HandleInput(const char* bytes, size_t len) = 0;
    virtual int ConnectionClosed(int code) = 0;
    virtual int SetUser(const Jid& jid) = 0;
    virtual const Jid& GetUser() = 0;
    virtual int SetSaslHandler(SaslHandler* handler) = 0;
    virtual int SetUseTls(bool useTls) = 0;
    virtual int SetRequestedResource(const std::string& resource) = 0;
    virtual int SetSessionHandler(XmppSessionHandler* handler) = 0;
    virtual int Connect() = 0;
    virtual int GetState() = 0;
    virtual int GetError(int* subcode) = 0;
    virtual const XmlElement* GetStreamError() = 0;
    virtual int Disconnect() = 0;
    virtual int AddStanzaHandler(XmppStanzaHandler* handler, int level) = 0;
    virtual int RemoveStanzaHandler(XmppStanzaHandler* handler) = 0;
    virtual int SendStanza(const XmlElement* stanza) = 0;
    virtual int SendStanzaError(const XmlElement* stanza, int condition, const std::string& text) = 0;
    virtual const Jid& FullJid() = 0;
    virtual std::string NextId() = 0;

    // Every element of the SASL namespace that the login receives during authentication.
    sigslot::signal1<const XmlElement*> SignalSaslAnswer;
};

}  // namespace buzz
