// Turns an opening stream into an open one: stream header, STARTTLS when wanted, a second header
// over TLS, TOKEN authentication. The server announces STARTTLS with an attribute of its stream
// header; a SASL success opens the stream at once (no restart, no binding).
//
// When TLS is wanted the server must offer it: a header that does not offer STARTTLS fails the
// login with the TLS error, so a stripped offer never silently downgrades the stream to plain
// text.
#pragma once

#include "platform/talkbase/MessageQueue.h"

#include <memory>

namespace buzz {

class XmppEngineImpl;
class XmlElement;
class SaslMechanism;

class XmppLoginTask : public talk_base::MessageHandler
{
public:
    enum Step {
        LOGINSTATE_INIT = 0,
        LOGINSTATE_STREAMSTART_SENT = 1,
        LOGINSTATE_TLS_INIT = 3,
        LOGINSTATE_AUTH_INIT = 4,
        LOGINSTATE_TLS_REQUESTED = 6,
        LOGINSTATE_SASL_RUNNING = 7,
        LOGINSTATE_DONE = 10,
    };
    static constexpr uint32_t MSG_LOGIN_TIMEOUT = 11;

    XmppLoginTask(XmppEngineImpl* engine, int timeoutSeconds);
    ~XmppLoginTask() override;

    // Takes the element for one advance (the engine frees it afterwards).
    void IncomingStanza(const XmlElement* element, bool isStart);
    // Runs steps until one waits for an element or the login is done.
    void Advance();
    bool IsDone() const { return m_step == LOGINSTATE_DONE; }
    int step() const { return m_step; }
    int timeout_seconds() const { return m_timeoutSeconds; }

    void OnMessage(talk_base::Message* msg) override;

private:
    const XmlElement* NextStanza();
    bool HandleStartStream(const XmlElement* element);
    void Fail(int error);

    XmppEngineImpl* m_engine;
    int m_step = LOGINSTATE_INIT;
    const XmlElement* m_element = nullptr;
    bool m_isStart = false;
    std::unique_ptr<SaslMechanism> m_mechanism;
    int m_timeoutSeconds;
};

}  // namespace buzz
