// The group object of the group service, on the XMPP thread: while a session is open it takes the
// command records from the command object, turns each into one stanza of the group protocol with
// a task that waits for its outcome, and runs the three receiving tasks of the group pushes; the
// notifier reports every outcome and push to the main program.
#pragma once

#include "components/chatlink/group/GroupParamsFwd.h"
#include "platform/talkbase/Sigslot.h"

#include <memory>
#include <string>

namespace buzz {
class XmppClient;
}

namespace CHATLINK {
class XmppThread;
}

namespace VELK_GROUP {

class CGroupNotify;
class CGroupProcess;

class CGroup : public sigslot::has_slots
{
public:
    // process: the command object whose signals are wired while a session is open; notify: the
    // notifier (owned).
    CGroup(CGroupProcess* process, std::unique_ptr<CGroupNotify> notify);
    ~CGroup() override;

    // Slot of the client object's engine-state signal (3 open, 4 closing, 5 closed).
    void OnRegStateChange(int state, buzz::XmppClient* client);

    void ConnectSignals();
    void DisconnectSignals();

    // The domain whose addresses may push group events and group messages; empty: "group." and
    // the login's domain.
    void SetGroupDomain(const std::string& domain) { m_groupDomain = domain; }
    std::string GroupDomain() const;

    // A fresh stanza id of the open session for a group message, drawn on the XMPP thread (any
    // thread may ask); empty without a session.
    std::string NextMessageId();
    void SetXmppThread(CHATLINK::XmppThread* thread) { m_thread = thread; }

    int RegState() const { return m_regState; }
    buzz::XmppClient* Client() const { return m_pXmppClient; }
    CGroupNotify* Notifier() const { return m_notify.get(); }

    // One slot per command; each takes ownership of the record.
    void SeviceDiscovery(CGroupServiceDiscoveryParam* record);
    void CreateGroup(CGroupCreateParam* record);
    void Invite(CGroupInviteParam* record);
    void InviteAccept(CGroupInviteAcceptParam* record);
    void InviteDecline(CGroupInviteDeclineParam* record);
    void Apply(CGroupApplyParam* record);
    void GroupApplyDecline(CGroupApplyDeclineParam* record);
    void GroupApplyAccept(CGroupApplyAcceptParam* record);
    void GroupQuit(CGroupQuitParam* record);
    void GroupKickOut(CGroupKickOutParam* record);
    void GroupDelete(CGroupDeleteParam* record);
    void SelectGroupList(CGroupGetListParam* record);
    void SearchGroup(CGroupSearchParam* record);
    void RequestGroupMemberList(CGroupGetMemberParam* record);
    void GrantAdminPrivilege(CGrantAdminPrivilegeParam* record);
    void GetConfigInfo(CGroupGetConfigInfoParam* record);
    void ChangeSettings(CGroupChangeSettingParam* record);
    void GropuChangeNick(CGroupChangeNickParam* record);
    void ModifyCardInGroup(CGroupChangeMemberDescParam* record);
    void GroupGetMembersPs(CGroupGetMembersPsParam* record);
    void SendGroupMsg(CGroupSendMessageParam* record);

private:
    void StartPushTasks();

    CGroupProcess* m_process;
    std::unique_ptr<CGroupNotify> m_notify;
    int m_regState = 0;
    buzz::XmppClient* m_pXmppClient = nullptr;
    CHATLINK::XmppThread* m_thread = nullptr;
    std::string m_groupDomain;
};

}  // namespace VELK_GROUP
