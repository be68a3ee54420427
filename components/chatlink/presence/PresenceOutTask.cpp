/*
 * Sends presences as tasks on the client. A plain presence ends with its send, while a friend
 * operation goes on to wait and emits SignalResult on an answer, a time-out or a failed send. The
 * record stays with the friend task, so slots may use the pointers only during the call.
 */
#include "components/chatlink/presence/PresenceOutTask.h"

#include "components/chatlink/core/ChatlinkLog.h"
#include "components/chatlink/engine/XmlElement.h"
#include "components/chatlink/presence/XMLParserImpl.h"

namespace PRESENCE {

namespace {

// Moves the presence element out of the record; its other fields stay for the result.
buzz::XmlElement* RequestChild(CPresenceFriendOperateParam* param)
{
    return param ? param->m_presence.release() : nullptr;
}

}  // namespace

CPresenceOutTask::CPresenceOutTask(buzz::XmppTaskParentInterface* parent, buzz::XmlElement* stanza)
    : buzz::XmppTask(parent, buzz::XmppEngine::HL_NONE), m_stanza(stanza)
{
}

CPresenceOutTask::~CPresenceOutTask() = default;

int CPresenceOutTask::ProcessStart()
{
    // A null stanza takes the same error path as a failed send.
    const int ret = m_stanza ? SendStanza(m_stanza.get()) : buzz::XMPP_RETURN_BADSTATE;
    if (ret != buzz::XMPP_RETURN_OK) {
        CHATLINK_LOG(CHATLINK::LOG_ERROR, "SendStanza fail: [ret = %d]", ret);
        return STATE_ERROR;
    }
    return STATE_DONE;
}

CPresenceFriendOperateTask::CPresenceFriendOperateTask(buzz::XmppTaskParentInterface* parent,
                                                       const std::string& type,
                                                       CPresenceFriendOperateParam* param,
                                                       const std::string& mode)
    : buzz::PresenceTask(parent, type, buzz::Jid(param ? param->m_to : std::string()), RequestChild(param),
                         mode),
      m_param(param)
{
}

CPresenceFriendOperateTask::~CPresenceFriendOperateTask() = default;

int CPresenceFriendOperateTask::ProcessStart()
{
    if (!request() || SendStanza(request()) != buzz::XMPP_RETURN_OK) {
        SignalResult(kSendFailed, m_param.get(), nullptr);
        return STATE_ERROR;
    }
    // Keeps the task alive to wait for HandleResult or OnTimeout.
    CHATLINK_LOG(CHATLINK::LOG_INFO, "SendStanza success !");
    return STATE_RESPONSE;
}

void CPresenceFriendOperateTask::HandleResult(const buzz::XmlElement* stanza)
{
    // An answer of type error is reported as answered too; CPresence::NotifyPreProcess tells them
    // apart.
    SignalResult(kAnswered, m_param.get(), stanza);
}

int CPresenceFriendOperateTask::OnTimeout()
{
    SignalResult(kTimedOut, m_param.get(), nullptr);
    return STATE_DONE;
}

}  // namespace PRESENCE
