/*
 * Drives the login as a state machine: one loop runs step after step until a step needs an element
 * that has not arrived. An incoming element is lent for a single pass through the loop, and the
 * step that takes it consumes it, so one element never serves two steps. With TLS the path goes
 * through LOGINSTATE_INIT twice, and the second pass turns to authentication because TLS is no
 * longer needed by then. Success, failure and time-out all set LOGINSTATE_DONE before the engine
 * is told.
 */
#include "components/chatlink/engine/XmppLoginTask.h"

#include "components/chatlink/engine/Constants.h"
#include "components/chatlink/engine/SaslHandler.h"
#include "components/chatlink/engine/SaslMechanism.h"
#include "components/chatlink/engine/XmlElement.h"
#include "components/chatlink/engine/XmppEngineImpl.h"

namespace buzz {

XmppLoginTask::XmppLoginTask(XmppEngineImpl* engine, int timeoutSeconds)
    : m_engine(engine), m_timeoutSeconds(timeoutSeconds > 0 ? timeoutSeconds : 20)
{
}

XmppLoginTask::~XmppLoginTask() = default;

void XmppLoginTask::IncomingStanza(const XmlElement* element, bool isStart)
{
    m_element = element;
    m_isStart = isStart;
    Advance();
    // The caller frees the element after this call, so the pointer is dropped even when no step
    // took it.
    m_element = nullptr;
    m_isStart = false;
}

// A second call in the same pass gives null, which makes the next waiting step return instead of
// reading the old element again.
const XmlElement* XmppLoginTask::NextStanza()
{
    const XmlElement* element = m_element;
    m_element = nullptr;
    return element;
}

void XmppLoginTask::Fail(int error)
{
    m_step = LOGINSTATE_DONE;
    m_engine->SignalError(error, 0);
}

bool XmppLoginTask::HandleStartStream(const XmlElement* element)
{
    return element->Name() == QN_STREAM_STREAM && element->Attr(QN_XMLNS) == NS_CLIENT &&
           element->Attr(QN_VERSION) == "1.0" && element->HasAttr(QN_ID);
}

void XmppLoginTask::Advance()
{
    for (;;) {
        switch (m_step) {
            case LOGINSTATE_INIT:
                // The reply opens a new XML document. Without a reset the parser would still be
                // inside the old one and would build the new root as a nested element.
                m_engine->RaiseReset();
                m_engine->InternalSendStreamHeader(m_engine->GetUser().domain());
                m_step = LOGINSTATE_STREAMSTART_SENT;
                continue;

            case LOGINSTATE_STREAMSTART_SENT: {
                const bool isStart = m_isStart;
                const XmlElement* element = NextStanza();
                if (!element)
                    return;
                if (!isStart || !HandleStartStream(element)) {
                    Fail(XmppEngine::ERROR_VERSION);
                    return;
                }
                // Any value but these two counts as no offer. With TLS needed, "supported" leads
                // to LOGINSTATE_TLS_INIT; without it, "supported" is passed over and
                // authentication follows.
                const std::string& offer = element->Attr(QN_STARTTLS);
                const bool offered = offer == "supported" || offer == "required";
                if (m_engine->tls_needed()) {
                    if (!offered) {
                        Fail(XmppEngine::ERROR_TLS);
                        return;
                    }
                    m_step = LOGINSTATE_TLS_INIT;
                } else {
                    // The header received over TLS is judged here too, so one that still says
                    // "required" ends the login.
                    if (offer == "required") {
                        Fail(XmppEngine::ERROR_TLS);
                        return;
                    }
                    m_step = LOGINSTATE_AUTH_INIT;
                }
                continue;
            }

            case LOGINSTATE_TLS_INIT: {
                XmlElement starttls(QN_TLS_STARTTLS, true);
                m_engine->InternalSendStanza(&starttls);
                m_step = LOGINSTATE_TLS_REQUESTED;
                continue;
            }

            case LOGINSTATE_TLS_REQUESTED: {
                const XmlElement* element = NextStanza();
                if (!element)
                    return;
                if (element->Name() != QN_TLS_PROCEED) {
                    Fail(XmppEngine::ERROR_TLS);
                    return;
                }
                // TLS is started before the step returns to LOGINSTATE_INIT, which sends the
                // second header. Clearing the flag keeps that pass from demanding STARTTLS again.
                m_engine->InternalStartTls(m_engine->GetUser().domain());
                m_engine->set_tls_needed(false);
                m_step = LOGINSTATE_INIT;
                continue;
            }

            case LOGINSTATE_AUTH_INIT: {
                SaslHandler* handler = m_engine->sasl_handler();
                m_mechanism.reset(handler ? handler->CreateSaslMechanism("TOKEN") : nullptr);
                if (!m_mechanism) {
                    Fail(XmppEngine::ERROR_AUTH);
                    return;
                }
                std::unique_ptr<XmlElement> auth(m_mechanism->StartSaslAuth());
                if (!auth) {
                    Fail(XmppEngine::ERROR_AUTH);
                    return;
                }
                m_engine->InternalSendSensitiveStanza(auth.get());
                m_step = LOGINSTATE_SASL_RUNNING;
                continue;
            }

            case LOGINSTATE_SASL_RUNNING: {
                const XmlElement* element = NextStanza();
                if (!element)
                    return;
                if (element->Name().Namespace() != NS_SASL) {
                    Fail(XmppEngine::ERROR_AUTH);
                    return;
                }
                m_engine->SignalSaslAnswer(element);
                if (element->Name() == QN_SASL_SUCCESS) {
                    m_step = LOGINSTATE_DONE;
                    m_engine->SignalBound(Jid());
                    return;
                }
                // Any other element of the SASL namespace ends up here, a challenge included: the
                // exchange has one round only.
                Fail(XmppEngine::ERROR_UNAUTHORIZED);
                return;
            }

            default:
                return;
        }
    }
}

void XmppLoginTask::OnMessage(talk_base::Message* msg)
{
    if (msg->message_id != MSG_LOGIN_TIMEOUT)
        return;
    // A time-out message can still arrive after the login has ended and must not disturb the
    // result.
    if (m_step == LOGINSTATE_DONE)
        return;
    m_step = LOGINSTATE_DONE;
    m_engine->OnLoginTimeout();
}

}  // namespace buzz
