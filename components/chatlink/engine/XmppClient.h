// The XMPP client of one login: it takes the settings, drives the TCP connection (or, with
// `use_bosh`, the HTTP-bound session) and the stream engine, runs the login as a task in two
// phases of its own, relays every state change as one signal, and is the root parent of every
// service task.
//
// Log signals carry every piece of stream text received and sent, except the SASL auth element,
// which carries the login credential.
#pragma once

#include "components/chatlink/engine/XmppClientSettings.h"
#include "components/chatlink/engine/XmppEngine.h"
#include "components/chatlink/engine/XmppTaskParentInterface.h"
#include "platform/talkbase/Sigslot.h"

#include <memory>
#include <string>

namespace buzz {

class AsyncSocket;
class PreXmppAuth;
class XmppEngineImpl;

class XmppClient : public XmppTaskParentInterface, public XmppClientInterface, public sigslot::has_slots
{
public:
    enum { STATE_PRE_XMPP_LOGIN = STATE_NEXT, STATE_START_XMPP_LOGIN };

    explicit XmppClient(talk_base::TaskParent* parent);
    ~XmppClient() override;

    // Takes ownership of socket and auth. 0 done, 1 no socket, 2 a socket is already held. With
    // `use_bosh` the socket is not used (it is released) and the HTTP-bound session is the transport.
    int Connect(const XmppClientSettings& settings, AsyncSocket* socket, PreXmppAuth* auth);
    void StartLoginTimeout();
    int Disconnect();

    XmppEngineImpl* engine();
    const XmppClientSettings& settings() const { return m_settings; }
    XmppClientSettings& settings() { return m_settings; }
    const XmlElement* GetStreamError();
    void set_login_timeout(int seconds) { m_loginTimeout = seconds; }
    int login_timeout() const { return m_loginTimeout; }

    // XmppClientInterface.
    int GetState() const override;
    const Jid& jid() const override;
    Jid OwnJid() const override;
    std::string NextId() override;
    // Where NextId draws from, for other threads (null without an engine).
    std::shared_ptr<StanzaIdSource> IdSource() const;
    int SendStanza(const XmlElement* stanza) override;
    int SendStanzaError(const XmlElement* original, int condition, const std::string& text) override;
    void AddXmppTask(XmppStanzaHandler* handler, int level) override;
    void RemoveXmppTask(XmppStanzaHandler* handler) override;
    void KeyXmppTask(XmppStanzaHandler* handler, const std::string& id) override;
    XmppClientInterface* GetClient() override { return this; }

    sigslot::signal3<int, int, int> SignalStateChange;
    sigslot::signal2<const char*, int> SignalLogInput;
    sigslot::signal2<const char*, int> SignalLogOutput;

protected:
    std::string GetStateName(int state) const override;
    int Process(int state) override;
    int ProcessStart() override;
    int ProcessResponse() override;

private:
    class Private;
    class BoshPrivate;
    friend class Private;
    friend class BoshPrivate;

    int ProcessPreXmppLogin();
    int ProcessStartXmppLogin();
    void EnsureClosed(int error, int subcode);
    void OnAuthDone();
    void OnSaslAnswer(const XmlElement* element);

    std::unique_ptr<Private> m_d;
    bool m_delivering = false;
    XmppClientSettings m_settings;
    int m_loginTimeout = 0;
};

}  // namespace buzz
