#include "components/chatlink/engine/MessageTask.h"

#include "components/chatlink/engine/Constants.h"
#include "components/chatlink/engine/XmlElement.h"
#include "components/chatlink/engine/XmppClient.h"

namespace buzz {

MessageTask::MessageTask(XmppClient* parent, const std::string& id) : XmppTask(parent, XmppEngine::HL_SINGLE)
{
    set_task_id(id);
    const int configured = parent->settings().ack_timeout;
    m_timeout = configured < 0 ? kDefaultTimeoutSeconds : configured;
    set_timeout_seconds(m_timeout);
}

MessageTask::~MessageTask() = default;

int MessageTask::ProcessStart()
{
    return STATE_RESPONSE;
}

bool MessageTask::HandleStanza(const XmlElement* stanza)
{
    if (!stanza)
        return false;
    if (stanza->Name() == QN_SM_A && stanza->Attr(QN_ID) == task_id()) {
        m_kind = ACKNOWLEDGED;
        QueueStanza(stanza);
        return true;
    }
    if (stanza->Name() == QN_MESSAGE && stanza->Attr(QN_ID) == task_id() &&
        stanza->Attr(QN_TYPE) == STR_ERROR) {
        m_kind = ERROR_ANSWER;
        QueueStanza(stanza);
        return true;
    }
    return false;
}

int MessageTask::ProcessResponse()
{
    const XmlElement* stanza = NextStanza();
    if (!stanza)
        return STATE_BLOCKED;
    HandleResult(m_kind, stanza);
    return m_kind == ACKNOWLEDGED ? STATE_BLOCKED : STATE_DONE;
}

int MessageTask::OnTimeout()
{
    if (m_timeout > 0 && m_kind != ACKNOWLEDGED)
        HandleResult(TIMEOUT, nullptr);
    return STATE_DONE;
}

std::string MessageTask::GetErrorReason(const XmlElement* error)
{
    if (!error)
        return std::string();
    for (const XmlElement* child = error->FirstElement(); child; child = child->NextElement()) {
        if (child->Name().LocalPart() != "text")
            return child->Name().LocalPart();
    }
    return "unknown reason";
}

}  // namespace buzz
