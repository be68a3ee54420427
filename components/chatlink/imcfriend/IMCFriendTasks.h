// The tasks of the friend service on the XMPP client: one request (add, remove or confirm) with
// its outcome, and the receiver of the server's roster pushes.
#pragma once

#include "components/chatlink/engine/CommonIqTask.h"
#include "components/chatlink/engine/ReceiveTask.h"
#include "platform/talkbase/Sigslot.h"

#include <memory>
#include <string>

namespace IMCFRIEND {

class CFriendOperateParam;

extern const char NS_ROSTER_ACTION[];  // "rcs:roster:action", the requests
extern const char NS_ROSTER_LIST[];    // the pushed contact list
extern const char NS_ROSTER_STATUS[];  // pushed subscription states
extern const char NS_ROSTER_NOTI[];    // pushed friend-request notices

// An iq set (from and to of the command) carrying the query; reports its outcome with the
// parameter object, which it owns.
class CIMCFriendOutTask : public buzz::CommonIqTask
{
public:
    CIMCFriendOutTask(buzz::XmppTaskParentInterface* parent, CFriendOperateParam* parameters,
                      buzz::XmlElement* query);
    ~CIMCFriendOutTask() override;

    // (outcome kind, parameters, answer stanza or null)
    sigslot::signal3<int, CFriendOperateParam*, const buzz::XmlElement*> SignalResult;

protected:
    void HandleResult(int kind, const buzz::XmlElement* stanza) override;

private:
    std::unique_ptr<CFriendOperateParam> m_parameters;
};

// Roster pushes (iq get or set with a query in the list, status or notice namespace) from the
// server, the own account or a configured service; each is answered once it is handled.
class CIMCFriendPushTask : public buzz::ReceiveTask
{
public:
    explicit CIMCFriendPushTask(buzz::XmppTaskParentInterface* parent);

    using FromSignal = sigslot::signal1<const std::string&>;
    using QuerySignal = sigslot::signal2<const std::string&, const buzz::XmlElement*>;
    FromSignal SignalAdded;        // notice "subscribed"
    QuerySignal SignalAdding;      // notice "subscribe"
    FromSignal SignalDeclined;     // notice "unsubscribed"
    FromSignal SignalRemoved;      // notice "unsubscribe"
    QuerySignal SignalStatus;      // subscription states
    QuerySignal SignalList;        // the contact list
    QuerySignal SignalListFailed;  // a list of kind "contactlist-failure"

protected:
    bool WantsStanza(const buzz::XmlElement* stanza) override;
    void ReceiveStanza(const buzz::XmlElement* stanza) override;
};

}  // namespace IMCFRIEND
