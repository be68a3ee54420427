/*
 * Sorts incoming messages for the message service. One task accepts messages by type, using a list
 * shared under a lock, and raises SignalReport for normal ones and SignalMessage for the rest. The
 * other accepts any stanza offered to it and separates errors from unknown messages.
 */
#include "components/chatlink/message/ChatPushTask.h"

#include "components/chatlink/core/ChatlinkLog.h"
#include "components/chatlink/engine/Constants.h"
#include "components/chatlink/engine/XmlElement.h"
#include "components/chatlink/message/MessageNamespaces.h"

#include <algorithm>

namespace MESSAGE {

namespace {

// A message without a type is of type normal (the XMPP default).
std::string TypeOf(const buzz::XmlElement* stanza)
{
    return stanza->HasAttr(buzz::QN_TYPE) ? stanza->Attr(buzz::QN_TYPE) : std::string("normal");
}

}  // namespace

CChatPushTask::CChatPushTask(buzz::XmppTaskParentInterface* parent)
    : buzz::ReceiveTask(parent, buzz::XmppEngine::HL_TYPE)
{
}

// Tells holders of a pointer to this task that it is going away, while its signals still exist.
CChatPushTask::~CChatPushTask()
{
    SignalGone();
}

// The lock and the list are borrowed and must outlive their use here. Until both are set,
// WantsStanza refuses every stanza.
void CChatPushTask::SetTypeList(std::mutex* lock, const std::vector<std::string>* list)
{
    m_typeListLock = lock;
    m_typeList = list;
}

bool CChatPushTask::WantsStanza(const buzz::XmlElement* stanza)
{
    if (!stanza || !m_typeList || !m_typeListLock)
        return false;
    if (stanza->Name() != buzz::QN_MESSAGE)
        return false;
    const bool wantsAnswer =
        stanza->HasAttr(QnAck()) || stanza->FirstNamed(buzz::QName(NS_RECEIPTS, "request"));
    // An acknowledgement or receipt has to name the message's id, so a message that asks for one
    // without having an id is refused.
    if (wantsAnswer && !stanza->HasAttr(buzz::QN_ID)) {
        CHATLINK_LOG(CHATLINK::LOG_WARNING, "need ack or report, but no id [stanza = %s]",
                     stanza->Str().c_str());
        return false;
    }
    const std::string type = TypeOf(stanza);
    {
        // The lock covers only the search, since the list belongs to someone else and may change
        // between messages.
        std::lock_guard<std::mutex> guard(*m_typeListLock);
        if (std::find(m_typeList->begin(), m_typeList->end(), type) != m_typeList->end())
            return true;
    }
    // Normal is accepted even when it is not listed. With a list of chat alone, chat and untyped
    // messages are taken and headline is refused.
    return type == "normal";
}

// Goes by the type alone, so a normal message goes to SignalReport even if the list names normal.
void CChatPushTask::ReceiveStanza(const buzz::XmlElement* stanza)
{
    if (TypeOf(stanza) == "normal")
        SignalReport(stanza);
    else
        SignalMessage(stanza);
}

CUnkonwMessagePushTask::CUnkonwMessagePushTask(buzz::XmppTaskParentInterface* parent)
    : buzz::ReceiveTask(parent, buzz::XmppEngine::HL_BYPASS)
{
}

CUnkonwMessagePushTask::~CUnkonwMessagePushTask()
{
    SignalGone();
}

// Refuses only null, and logs each stanza it accepts before ReceiveStanza sees it.
bool CUnkonwMessagePushTask::WantsStanza(const buzz::XmlElement* stanza)
{
    if (!stanza)
        return false;
    CHATLINK_LOG(CHATLINK::LOG_INFO, "Receive UnKnown Message : %s", stanza->Str().c_str());
    return true;
}

void CUnkonwMessagePushTask::ReceiveStanza(const buzz::XmlElement* stanza)
{
    if (stanza->Attr(buzz::QN_TYPE) == buzz::STR_ERROR)
        SignalError(stanza);
    else
        SignalUnknown(stanza);
}

}  // namespace MESSAGE
