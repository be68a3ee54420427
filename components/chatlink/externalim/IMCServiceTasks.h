// The tasks of the connector service: its request task and the receiver of the server's pushes
// about the account's other ends (multi-end notices) and about a removed registration.
#pragma once

#include "components/chatlink/engine/ReceiveTask.h"
#include "components/chatlink/externalim/ExternalImCommon.h"
#include "platform/talkbase/Sigslot.h"

#include <string>

namespace IMCSERVICE {

class CIMCOperateParam;

class CIMCOperateTask : public EXTERNALIM::COutTask<CIMCOperateParam>
{
public:
    using EXTERNALIM::COutTask<CIMCOperateParam>::COutTask;
};

// Pushes (iq get or set) with a query in one of the six multi-end namespaces, or with a query in
// rcs:register holding a "remove", from the server, the own account or a configured service; each
// is answered with a result.
class CIMCServicePushTask : public buzz::ReceiveTask
{
public:
    explicit CIMCServicePushTask(buzz::XmppTaskParentInterface* parent);

    using PushSignal = sigslot::signal2<const std::string&, const buzz::XmlElement*>;
    PushSignal SignalMultiEndLogin;
    PushSignal SignalMultiEndLogout;
    PushSignal SignalMultiEndMessage;
    PushSignal SignalMultiEndPresence;
    PushSignal SignalMultiEndAvatar;
    PushSignal SignalMultiEndRoster;
    PushSignal SignalRegistrationRemoved;

protected:
    bool WantsStanza(const buzz::XmlElement* stanza) override;
    void ReceiveStanza(const buzz::XmlElement* stanza) override;
};

}  // namespace IMCSERVICE
