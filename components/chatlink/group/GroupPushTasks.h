// The three receiving tasks of the group service: group chat messages, the message pushes
// (invitations, applications, their refusals, configuration changes) and the presence pushes
// (member notices, quits, removals, the end of a group). They claim only stanzas whose sender is
// in the group domain, so nobody else can speak for a group.
#pragma once

#include "components/chatlink/engine/ReceiveTask.h"

#include <string>

namespace VELK_GROUP {

// True when the stanza's sender is the group domain itself or an address in it.
bool FromGroupDomain(const buzz::XmlElement* stanza, const std::string& groupDomain);

class CGroupPushMessageIMTask : public buzz::ReceiveTask
{
public:
    CGroupPushMessageIMTask(buzz::XmppTaskParentInterface* parent, const std::string& groupDomain);

    sigslot::signal1<const buzz::XmlElement*> SignalGroupMessage;

protected:
    bool WantsStanza(const buzz::XmlElement* stanza) override;
    void ReceiveStanza(const buzz::XmlElement* stanza) override;

private:
    std::string m_groupDomain;
};

class CGroupPushMessageStanzaTask : public buzz::ReceiveTask
{
public:
    using Signal3 = sigslot::signal3<const std::string&, const std::string&, const buzz::XmlElement*>;

    CGroupPushMessageStanzaTask(buzz::XmppTaskParentInterface* parent, const std::string& groupDomain);

    Signal3 SignalInvite;
    sigslot::signal2<const std::string&, const buzz::XmlElement*> SignalInviteDeclined;
    Signal3 SignalApply;
    Signal3 SignalConfigNotify;
    Signal3 SignalApplyDeclined;

protected:
    bool WantsStanza(const buzz::XmlElement* stanza) override;
    void ReceiveStanza(const buzz::XmlElement* stanza) override;

private:
    std::string m_groupDomain;
};

class CGroupPushPresenceStanzaTask : public buzz::ReceiveTask
{
public:
    using Signal3 = sigslot::signal3<const std::string&, const std::string&, const buzz::XmlElement*>;

    CGroupPushPresenceStanzaTask(buzz::XmppTaskParentInterface* parent, const std::string& groupDomain);

    Signal3 SignalMemberNotice;
    // (from, to, item, status code)
    sigslot::signal4<const std::string&, const std::string&, const buzz::XmlElement*, const std::string&>
        SignalMemberQuit;
    // (from, to, actor JID, reason)
    sigslot::signal4<const std::string&, const std::string&, const std::string&, const std::string&>
        SignalMemberKicked;
    // (from, to, reason)
    sigslot::signal3<const std::string&, const std::string&, const std::string&> SignalGroupDestroyed;
    Signal3 SignalNickChanged;

protected:
    bool WantsStanza(const buzz::XmlElement* stanza) override;
    void ReceiveStanza(const buzz::XmlElement* stanza) override;

private:
    std::string m_groupDomain;
};

}  // namespace VELK_GROUP
