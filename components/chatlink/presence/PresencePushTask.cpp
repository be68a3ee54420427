#include "components/chatlink/presence/PresencePushTask.h"

#include "components/chatlink/core/ChatlinkLog.h"
#include "components/chatlink/engine/Constants.h"
#include "components/chatlink/engine/XmlElement.h"

namespace PRESENCE {

namespace {
const char kNsGroup[] = "http://jabber.org/protocol/group";
const char kNsGroupUser[] = "http://jabber.org/protocol/group#user";
}  // namespace

CPresencePushTask::CPresencePushTask(buzz::XmppTaskParentInterface* parent)
    : buzz::ReceiveTask(parent, buzz::XmppEngine::HL_TYPE)
{
}

CPresencePushTask::~CPresencePushTask() = default;

bool CPresencePushTask::WantsStanza(const buzz::XmlElement* stanza)
{
    if (!stanza || stanza->Name() != buzz::QN_PRESENCE)
        return false;
    const std::string& type = stanza->Attr(buzz::QN_TYPE);
    if (!stanza->Attr(buzz::QN_ID).empty() && (type == buzz::STR_RESULT || type == buzz::STR_ERROR))
        return false;
    if (stanza->FirstNamed(buzz::QName(kNsGroup, "x")) || stanza->FirstNamed(buzz::QName(kNsGroupUser, "x")))
        return false;
    return true;
}

void CPresencePushTask::ReceiveStanza(const buzz::XmlElement* stanza)
{
    const std::string& from = stanza->Attr(buzz::QN_FROM);
    const std::string& type = stanza->Attr(buzz::QN_TYPE);
    if (type.empty())
        SignalPresence(from, stanza);
    else if (type == "unavailable")
        SignalPresenceUnavailable(from);
    else if (type == "subscribe")
        SignalSubscribe(from, stanza);
    else if (type == "subscribed")
        SignalSubscribed(from, stanza);
    else if (type == "unsubscribed")
        SignalUnsubscribed(from);
    else if (type == "unsubscribe")
        SignalUnsubscribe(from);
    else
        CHATLINK_LOG(CHATLINK::LOG_ERROR, "this type can't be handled: [type = %s]", type.c_str());
}

}  // namespace PRESENCE
