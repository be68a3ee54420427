#include "components/chatlink/engine/PresenceTask.h"

#include "components/chatlink/engine/Constants.h"
#include "components/chatlink/engine/XmlElement.h"

namespace buzz {

PresenceTask::PresenceTask(XmppTaskParentInterface* parent, const std::string& type, const Jid& to,
                           XmlElement* child, const std::string& mode)
    : XmppTask(parent, XmppEngine::HL_SINGLE), m_to(to)
{
    if (mode == "sub") {
        m_request.reset(new XmlElement(QName(std::string(), "presence")));
        if (!type.empty())
            m_request->AddAttr(QN_TYPE, type);
        if (!to.IsEmpty())
            m_request->AddAttr(QN_TO, to.Str());
        m_request->AddAttr(QN_ID, task_id());
        m_request->AddElement(child);
    } else if (mode == "root" && child) {
        m_request.reset(child);
        if (!type.empty())
            m_request->SetAttr(QN_TYPE, type);
        if (!to.IsEmpty())
            m_request->SetAttr(QN_TO, to.Str());
        m_request->SetAttr(QN_ID, task_id());
    } else {
        delete child;
    }
    set_timeout_seconds(kTimeoutSeconds);
}

PresenceTask::~PresenceTask() = default;

int PresenceTask::ProcessStart()
{
    if (!m_request)
        return STATE_ERROR;
    return SendStanza(m_request.get()) == XMPP_RETURN_OK ? STATE_RESPONSE : STATE_ERROR;
}

bool PresenceTask::HandleStanza(const XmlElement* stanza)
{
    if (stanza->Name() != QN_PRESENCE || stanza->Attr(QN_ID) != task_id() || !MatchStanzaFrom(stanza, m_to))
        return false;
    const std::string& type = stanza->Attr(QN_TYPE);
    if (type != STR_RESULT && type != STR_ERROR)
        return false;
    QueueStanza(stanza);
    return true;
}

int PresenceTask::ProcessResponse()
{
    const XmlElement* stanza = NextStanza();
    if (!stanza)
        return STATE_BLOCKED;
    HandleResult(stanza);
    return STATE_DONE;
}

int PresenceTask::OnTimeout()
{
    SignalError(this, nullptr);
    return STATE_DONE;
}

}  // namespace buzz
