#include "components/chatlink/voip/VoIP.h"

#include "components/chatlink/core/ChatlinkLog.h"
#include "components/chatlink/core/ServiceIds.h"
#include "components/chatlink/core/ServiceSupport.h"
#include "components/chatlink/engine/Constants.h"
#include "components/chatlink/engine/XmlElement.h"
#include "components/chatlink/engine/XmppClient.h"
#include "components/chatlink/voip/VoIPParam.h"
#include "components/chatlink/voip/VoIPProcess.h"
#include "components/chatlink/voip/VoIPTasks.h"
#include "platform/compframe/XSFrame.h"
#include "xml/CXML.h"

namespace VOIP {

namespace {

void Notify(int id, CXML* document)
{
    XSExpressNotify(CHATLINK::kVoipId, id, document, 0);
}

}  // namespace

void CVoIP::Reset()
{
    m_process->SignalInitial.disconnect(this);
    m_process->SignalInitialReply.disconnect(this);
    m_lastState = 0;
    m_client = nullptr;
    m_pushTask = nullptr;
    m_pushMessageTask = nullptr;
}

void CVoIP::OnStateChange(int state, buzz::XmppClient* client)
{
    if (state == m_lastState)
        return;
    if (state == 3) {
        m_client = client;
        m_process->SignalInitial.connect(this, &CVoIP::VoIPInitial);
        m_process->SignalInitialReply.connect(this, &CVoIP::VoIPInitialReply);
        if (client) {
            m_pushTask = new CVoIPPushTask(client);
            m_pushTask->SignalInform.connect(this, &CVoIP::OnVoIpInitialInform);
            m_pushTask->Start();
            m_pushMessageTask = new CVoIPPushMessageTask(client);
            m_pushMessageTask->SignalNotice.connect(this, &CVoIP::OnVoIPOfflineMsg);
            m_pushMessageTask->Start();
        }
    } else if (state == 5 && (m_lastState == 3 || m_lastState == 4)) {
        m_process->SignalInitial.disconnect(this);
        m_process->SignalInitialReply.disconnect(this);
        m_client = nullptr;
        if (m_pushTask) {
            m_pushTask->SignalInform.disconnect(this);
            m_pushTask->Abort();
            m_pushTask = nullptr;
        }
        if (m_pushMessageTask) {
            m_pushMessageTask->SignalNotice.disconnect(this);
            m_pushMessageTask->Abort();
            m_pushMessageTask = nullptr;
        }
    }
    m_lastState = state;
}

std::string CVoIP::NextSessionId()
{
    return m_client ? m_client->NextId() : std::string();
}

void CVoIP::VoIPInitial(CVoIPInitialParam* parameters)
{
    if (!m_client) {
        delete parameters;
        return;
    }
    buzz::XmlElement* voip = new buzz::XmlElement(buzz::QName(NS_VOIP, "voip"), true);
    voip->AddAttr(QN_VOIP_CALLTYPE, parameters->m_callType);
    if (!parameters->m_addr.empty())
        voip->AddAttr(QN_VOIP_ADDR, parameters->m_addr);
    const int timeout = parameters->m_timeout;
    CVoIPInitialOutTask* task = new CVoIPInitialOutTask(m_client, parameters, voip);
    if (timeout > 0)
        task->set_timeout_seconds(timeout);
    task->SignalResult.connect(this, &CVoIP::OnVoIPInitialResult);
    task->Start();
}

void CVoIP::VoIPInitialReply(CVoIPInitialReplyParam* parameters)
{
    if (!m_client) {
        delete parameters;
        return;
    }
    buzz::XmlElement* child = nullptr;
    if (parameters->m_type == "result") {
        child = new buzz::XmlElement(buzz::QName(NS_VOIP, "voip"), true);
    } else {
        child = new buzz::XmlElement(buzz::QN_ERROR);
        child->AddAttr(buzz::QN_TYPE, parameters->m_errorType);
        child->AddAttr(buzz::QN_CODE, parameters->m_errorCode);
        if (!parameters->m_errorReason.empty())
            child->AddElement(
                new buzz::XmlElement(buzz::QName(buzz::NS_STANZA, parameters->m_errorReason), true));
    }
    CVoIPInitialReplyOutTask* task = new CVoIPInitialReplyOutTask(
        m_client, parameters->m_type, parameters->m_sessionId, parameters->m_to, child);
    task->Start();
    delete parameters;
}

void CVoIP::BuildNotifyParam(int kind, const CVoIPInitialParam* parameters, const buzz::XmlElement* stanza,
                             CXML* document)
{
    const CHATLINK::RequestOutcome outcome =
        CHATLINK::OutcomeOf(kind, stanza, parameters->m_to, CHATLINK::OUTCOME_SIGNALLING);
    const std::string sessionId =
        (kind == 0 || kind == 1) && stanza ? stanza->Attr(buzz::QN_ID) : parameters->m_sessionId;
    document->SetDoc(nullptr);
    document->AddElem("voip");
    document->AddChildElem("from", outcome.from.c_str());
    document->AddChildElem("session-id", sessionId.c_str());
    document->AddChildElem("error-code", outcome.errorCode);
    if (!outcome.errorReason.empty())
        document->AddChildElem("error-reason", outcome.errorReason.c_str());
}

void CVoIP::OnVoIPInitialResult(int kind, CVoIPInitialParam* parameters, const buzz::XmlElement* stanza)
{
    CXML document;
    BuildNotifyParam(kind, parameters, stanza, &document);
    Notify(NOTIFY_INITIAL_RESULT, &document);
}

void CVoIP::OnVoIpInitialInform(const std::string& from, const std::string& callType,
                                const std::string& sessionId, const std::string& addr)
{
    CXML document;
    document.AddElem("voip");
    document.AddChildElem("from", from.c_str());
    document.AddChildElem("session-id", sessionId.c_str());
    document.AddChildElem("calltype", callType.c_str());
    if (!addr.empty())
        document.AddChildElem("addr", addr.c_str());
    Notify(NOTIFY_INITIAL_INFORM, &document);
}

void CVoIP::OnVoIPOfflineMsg(const std::string& from, const std::string& id, const buzz::XmlElement* delay)
{
    CXML document;
    document.AddElem("voip");
    document.AddChildElem("from", from.c_str());
    document.AddChildElem("session-id", id.c_str());
    if (delay)
        document.AddChildSubDoc(delay->Str().c_str());
    Notify(NOTIFY_OFFLINE_MSG, &document);
}

}  // namespace VOIP
