#include "components/chatlink/externalim/IMCServiceTasks.h"

#include "components/chatlink/core/ServiceSupport.h"
#include "components/chatlink/engine/Constants.h"
#include "components/chatlink/engine/XmlElement.h"
#include "components/chatlink/externalim/ServiceParam.h"

#include <memory>

namespace IMCSERVICE {

namespace {

const buzz::StaticQName QN_REGISTER_QUERY = {"rcs:register", "query"};
const buzz::StaticQName QN_REGISTER_REMOVE = {"rcs:register", "remove"};
const char* const kMultiEndNamespaces[] = {"rcs:multi-end:noti:login",  "rcs:multi-end:noti:logout",
                                           "rcs:multi-end:noti:msg",    "rcs:multi-end:noti:ps",
                                           "rcs:multi-end:noti:avatar", "rcs:multi-end:noti:roster"};

const buzz::XmlElement* RemovalQuery(const buzz::XmlElement* stanza)
{
    for (const buzz::XmlElement* q = stanza->FirstNamed(QN_REGISTER_QUERY); q;
         q = q->NextNamed(QN_REGISTER_QUERY)) {
        if (q->FirstNamed(QN_REGISTER_REMOVE))
            return q;
    }
    return nullptr;
}

const buzz::XmlElement* MultiEndQuery(const buzz::XmlElement* stanza, int which)
{
    return stanza->FirstNamed(buzz::QName(kMultiEndNamespaces[which], "query"));
}

}  // namespace

CIMCServicePushTask::CIMCServicePushTask(buzz::XmppTaskParentInterface* parent)
    : buzz::ReceiveTask(parent, buzz::XmppEngine::HL_TYPE)
{
}

bool CIMCServicePushTask::WantsStanza(const buzz::XmlElement* stanza)
{
    if (stanza->Name() != buzz::QN_IQ)
        return false;
    const std::string& type = stanza->Attr(buzz::QN_TYPE);
    if (type != buzz::STR_GET && type != buzz::STR_SET)
        return false;
    bool wanted = RemovalQuery(stanza) != nullptr;
    for (int i = 0; i < 6 && !wanted; ++i)
        wanted = MultiEndQuery(stanza, i) != nullptr;
    return wanted && CHATLINK::IsTrustedPushSender(GetClient(), stanza->Attr(buzz::QN_FROM));
}

void CIMCServicePushTask::ReceiveStanza(const buzz::XmlElement* stanza)
{
    const std::string from = stanza->Attr(buzz::QN_FROM);
    PushSignal* const signals[] = {&SignalMultiEndLogin,    &SignalMultiEndLogout, &SignalMultiEndMessage,
                                   &SignalMultiEndPresence, &SignalMultiEndAvatar, &SignalMultiEndRoster};
    if (const buzz::XmlElement* removal = RemovalQuery(stanza)) {
        SignalRegistrationRemoved(from, removal);
    } else {
        for (int i = 0; i < 6; ++i) {
            if (const buzz::XmlElement* query = MultiEndQuery(stanza, i)) {
                (*signals[i])(from, query);
                break;
            }
        }
    }
    std::unique_ptr<buzz::XmlElement> result(MakeIqResult(stanza));
    SendStanza(result.get());
}

}  // namespace IMCSERVICE
