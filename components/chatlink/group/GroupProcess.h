// The command object of the group service: commands 401 to 433 are parsed and answered on the
// host's calling thread, and each accepted record is posted to the XMPP thread, where one signal
// per command hands it to the group object (connected only while a session is open).
#pragma once

#include "components/CZVSObject.h"
#include "components/chatlink/group/GroupParamsFwd.h"
#include "platform/talkbase/MessageQueue.h"
#include "platform/talkbase/Sigslot.h"

#include <atomic>

class CXML;

namespace CHATLINK {
class XmppThread;
}

namespace VELK_GROUP {

class CParserFactory;

enum GroupCommand {
    CMD_SERVICE_DISCOVERY = 401,
    CMD_CREATE = 402,
    CMD_INVITE = 405,
    CMD_INVITE_ACCEPT = 406,
    CMD_INVITE_DECLINE = 407,
    CMD_APPLY = 410,
    CMD_APPLY_DECLINE = 411,
    CMD_APPLY_ACCEPT = 412,
    CMD_QUIT = 413,
    CMD_KICK_OUT = 414,
    CMD_DELETE = 420,
    CMD_GET_LIST = 421,
    CMD_SEARCH = 422,
    CMD_GET_MEMBER = 423,
    CMD_SET_AFFILIATION = 424,
    CMD_GET_CONFIG = 425,
    CMD_CHANGE_SETTINGS = 426,
    CMD_CHANGE_NICK = 430,
    CMD_CHANGE_MEMBER_DESC = 431,
    CMD_GET_MEMBERS_PS = 432,
    CMD_SEND_MESSAGE = 433,
};

// CZVSObject comes first: the command map's member pointers are called on it without adjustment.
class CGroupProcess : public CZVSObject, public talk_base::MessageHandler, public sigslot::has_slots
{
    ZVS_DECLARE_MESSAGE_MAP()

public:
    explicit CGroupProcess(CParserFactory* factory);
    ~CGroupProcess() override;

    int GroupServiceDiscovery(CXML* input, CXML* output);
    int GroupCreate(CXML* input, CXML* output);
    int GroupInvite(CXML* input, CXML* output);
    int GroupInviteAccept(CXML* input, CXML* output);
    int GroupInviteDecline(CXML* input, CXML* output);
    int GroupApply(CXML* input, CXML* output);
    int GroupApplyDecline(CXML* input, CXML* output);
    int GroupApplyAccept(CXML* input, CXML* output);
    int GroupQuit(CXML* input, CXML* output);
    int GroupKickOut(CXML* input, CXML* output);
    int GroupDelete(CXML* input, CXML* output);
    int GroupGetList(CXML* input, CXML* output);
    int GroupSearch(CXML* input, CXML* output);
    int GroupGetMember(CXML* input, CXML* output);
    int GroupSetAffiliation(CXML* input, CXML* output);
    int GroupGetConfigInfo(CXML* input, CXML* output);
    int GroupChangeSettings(CXML* input, CXML* output);
    int GroupChangeNick(CXML* input, CXML* output);
    int GroupChangeMemberDesc(CXML* input, CXML* output);
    int GroupGetMembersPs(CXML* input, CXML* output);
    int GroupSendMessage(CXML* input, CXML* output);

    // The XMPP thread the records go to (null: commands are parsed, nothing is posted).
    void SetXmppThread(CHATLINK::XmppThread* thread) { m_pXmppThread.store(thread); }
    CHATLINK::XmppThread* XmppThread() const { return m_pXmppThread.load(); }

    // On the XMPP thread: emits the command's signal with the record; a record that no slot takes
    // (no session open) is freed here.
    void OnMessage(talk_base::Message* msg) override;

    // In member order: 401, 402, 425, 426, 433, 413, 424, 414, 432, 420, 422, 423, 421, 431, 410,
    // 412, 411, 430, 405, 406, 407. Each slot takes ownership of the record.
    sigslot::signal1<CGroupServiceDiscoveryParam*> SignalServiceDiscovery;
    sigslot::signal1<CGroupCreateParam*> SignalCreate;
    sigslot::signal1<CGroupGetConfigInfoParam*> SignalGetConfigInfo;
    sigslot::signal1<CGroupChangeSettingParam*> SignalChangeSettings;
    sigslot::signal1<CGroupSendMessageParam*> SignalSendMessage;
    sigslot::signal1<CGroupQuitParam*> SignalQuit;
    sigslot::signal1<CGrantAdminPrivilegeParam*> SignalGrantAdmin;
    sigslot::signal1<CGroupKickOutParam*> SignalKickOut;
    sigslot::signal1<CGroupGetMembersPsParam*> SignalGetMembersPs;
    sigslot::signal1<CGroupDeleteParam*> SignalDelete;
    sigslot::signal1<CGroupSearchParam*> SignalSearch;
    sigslot::signal1<CGroupGetMemberParam*> SignalGetMember;
    sigslot::signal1<CGroupGetListParam*> SignalGetList;
    sigslot::signal1<CGroupChangeMemberDescParam*> SignalChangeMemberDesc;
    sigslot::signal1<CGroupApplyParam*> SignalApply;
    sigslot::signal1<CGroupApplyAcceptParam*> SignalApplyAccept;
    sigslot::signal1<CGroupApplyDeclineParam*> SignalApplyDecline;
    sigslot::signal1<CGroupChangeNickParam*> SignalChangeNick;
    sigslot::signal1<CGroupInviteParam*> SignalInvite;
    sigslot::signal1<CGroupInviteAcceptParam*> SignalInviteAccept;
    sigslot::signal1<CGroupInviteDeclineParam*> SignalInviteDecline;

private:
    template <typename Parser>
    int Run(int commandId, Parser* (CParserFactory::*create)(), CXML* input, CXML* output);

    CParserFactory* m_factory;
    std::atomic<CHATLINK::XmppThread*> m_pXmppThread{nullptr};
};

}  // namespace VELK_GROUP
