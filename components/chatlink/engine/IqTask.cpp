#include "components/chatlink/engine/IqTask.h"

#include "components/chatlink/engine/Constants.h"
#include "components/chatlink/engine/XmlElement.h"

namespace buzz {

IqTask::IqTask(XmppTaskParentInterface* parent, const std::string& verb, const Jid& to, XmlElement* child)
    : XmppTask(parent, XmppEngine::HL_SINGLE), m_to(to), m_request(MakeIq(verb, to, task_id()))
{
    m_request->AddElement(child);
    set_timeout_seconds(kTimeoutSeconds);
}

IqTask::~IqTask() = default;

int IqTask::ProcessStart()
{
    return SendStanza(m_request.get()) == XMPP_RETURN_OK ? STATE_RESPONSE : STATE_ERROR;
}

bool IqTask::HandleStanza(const XmlElement* stanza)
{
    if (!MatchResponseIq(stanza, m_to, task_id()))
        return false;
    const std::string& type = stanza->Attr(QN_TYPE);
    if (type != STR_RESULT && type != STR_ERROR)
        return false;
    QueueStanza(stanza);
    return true;
}

int IqTask::ProcessResponse()
{
    const XmlElement* stanza = NextStanza();
    if (!stanza)
        return STATE_BLOCKED;
    if (stanza->Attr(QN_TYPE) == STR_RESULT)
        HandleResult(stanza);
    else
        SignalError(this, stanza->FirstNamed(QN_ERROR));
    return STATE_DONE;
}

int IqTask::OnTimeout()
{
    SignalError(this, nullptr);
    return STATE_DONE;
}

}  // namespace buzz
