#include "components/chatlink/engine/CommonIqTask.h"

#include "components/chatlink/engine/Constants.h"
#include "components/chatlink/engine/XmlElement.h"

namespace buzz {

CommonIqTask::CommonIqTask(XmppTaskParentInterface* parent, const std::string& verb, const Jid& from,
                           const Jid& to, XmlElement* child)
    : XmppTask(parent, XmppEngine::HL_SINGLE), m_from(from), m_to(to)
{
    Build(verb, child);
}

CommonIqTask::CommonIqTask(XmppTaskParentInterface* parent, const std::string& verb, const Jid& to,
                           XmlElement* child)
    : XmppTask(parent, XmppEngine::HL_SINGLE), m_to(to)
{
    Build(verb, child);
}

CommonIqTask::CommonIqTask(XmppTaskParentInterface* parent, const std::string& verb, const std::string& id,
                           const Jid& to, XmlElement* child)
    : XmppTask(parent, XmppEngine::HL_SINGLE), m_to(to)
{
    set_task_id(id);
    Build(verb, child);
}

CommonIqTask::~CommonIqTask() = default;

void CommonIqTask::Build(const std::string& verb, XmlElement* child)
{
    m_request.reset(MakeIq(verb, m_from, m_to, task_id()));
    m_request->AddElement(child);
    set_timeout_seconds(kTimeoutSeconds);
}

int CommonIqTask::ProcessStart()
{
    if (SendStanza(m_request.get()) == XMPP_RETURN_OK)
        return STATE_RESPONSE;
    HandleResult(NOT_SENT, nullptr);
    return STATE_ERROR;
}

bool CommonIqTask::HandleStanza(const XmlElement* stanza)
{
    if (!MatchResponseIq(stanza, m_to, task_id()))
        return false;
    const std::string& type = stanza->Attr(QN_TYPE);
    if (type != STR_RESULT && type != STR_ERROR)
        return false;
    QueueStanza(stanza);
    return true;
}

int CommonIqTask::ProcessResponse()
{
    const XmlElement* stanza = NextStanza();
    if (!stanza)
        return STATE_BLOCKED;
    HandleResult(stanza->Attr(QN_TYPE) == STR_RESULT ? RESULT : ERROR_ANSWER, stanza);
    return STATE_DONE;
}

int CommonIqTask::OnTimeout()
{
    HandleResult(TIMEOUT, nullptr);
    return STATE_DONE;
}

}  // namespace buzz
