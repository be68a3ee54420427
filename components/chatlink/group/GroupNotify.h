// The notifier of the group service: every request outcome, every group push and every result
// of a group chat message becomes one "group" document sent to the main program under the
// group service's identifier. Runs on the XMPP thread.
#pragma once

#include "platform/talkbase/Sigslot.h"

#include <functional>
#include <string>

class CXML;

namespace buzz {
class XmlElement;
}

namespace VELK_GROUP {

class CGroupBaseParam;
class CGroupSendMessageParam;

enum GroupNotification {
    NTF_SERVICE_DISCOVERY = 4096,
    NTF_CREATE = 4097,
    NTF_INVITE = 4100,
    NTF_INVITE_DECLINED = 4101,
    NTF_JOIN_APPLYING = 4105,
    NTF_APPLY_DECLINED = 4106,
    NTF_APPLY_ACCEPT = 4107,
    NTF_MEMBER_REMOVED = 4110,
    NTF_KICK_OUT = 4111,
    NTF_MEMBER_KICKED = 4112,
    NTF_DELETE = 4115,
    NTF_DESTROYED = 4116,
    NTF_GET_LIST = 4117,
    NTF_SEARCH = 4118,
    NTF_GET_MEMBER = 4120,
    NTF_SET_AFFILIATION = 4121,
    NTF_GET_CONFIG = 4122,
    NTF_SUBMIT_CONFIG = 4123,
    NTF_CHANGE_NICK = 4125,
    NTF_CHANGE_MEMBER_DESC = 4126,
    NTF_GET_MEMBERS_PS = 4127,
    NTF_GROUP_MESSAGE = 4131,
    NTF_MEMBER_NOTICE = 4135,
    NTF_CONFIG_UPDATE = 4136,
    NTF_QUIT = 4137,
    NTF_APPLY = 4139,
    NTF_INVITE_ERROR = 4140,
    NTF_INVITE_ACCEPT_ERROR = 4141,
    NTF_INVITE_DECLINE_ERROR = 4142,
    NTF_APPLY_FAIL = 4143,
    NTF_MESSAGE_RESULT = 443,
};

class CGroupNotify : public sigslot::has_slots
{
public:
    // Where the documents go: (notification id, document). The service's own sink sends them
    // through the host.
    using Sink = std::function<void(int, CXML*)>;

    explicit CGroupNotify(Sink sink = Sink());

    // The common document of a request outcome (code 0, 1003 or 1004), "group" left as the main
    // position.
    static void MakeResultDocument(CXML& document, int code, const CGroupBaseParam* record,
                                   const buzz::XmlElement* answer);
    // The element printed with its own namespace declaration.
    static std::string PrintElement(const buzz::XmlElement* element);

    // Request outcomes.
    void OnGroupSeviceDiscovery(int code, const CGroupBaseParam* record, const buzz::XmlElement* answer);
    void OnGroupCreate(int code, const CGroupBaseParam* record, const buzz::XmlElement* answer);
    void OnGroupApplyAcceptResponse(int code, const CGroupBaseParam* record, const buzz::XmlElement* answer);
    void OnMemberRemove(int code, const CGroupBaseParam* record, const buzz::XmlElement* answer);
    void OnGroupDestory(int code, const CGroupBaseParam* record, const buzz::XmlElement* answer);
    void OnGroupGetList(int code, const CGroupBaseParam* record, const buzz::XmlElement* answer);
    void OnGroupSearch(int code, const CGroupBaseParam* record, const buzz::XmlElement* answer);
    void OnGroupGetMember(int code, const CGroupBaseParam* record, const buzz::XmlElement* answer);
    void OnGroupSetAffiliation(int code, const CGroupBaseParam* record, const buzz::XmlElement* answer);
    void OnGroupGetConfigInfo(int code, const CGroupBaseParam* record, const buzz::XmlElement* answer);
    void OnGroupSubmitConfigInfo(int code, const CGroupBaseParam* record, const buzz::XmlElement* answer);
    void OnChangeNickSuccessOrFail(int code, const CGroupBaseParam* record, const buzz::XmlElement* answer);
    void OnGroupChangeMemberDesc(int code, const CGroupBaseParam* record, const buzz::XmlElement* answer);
    void OnGetMembersPs(int code, const CGroupBaseParam* record, const buzz::XmlElement* answer);
    void OnMemberQuit(int code, const CGroupBaseParam* record, const buzz::XmlElement* answer);
    void OnApply(int code, const CGroupBaseParam* record, const buzz::XmlElement* answer);
    void OnInviteError(int code, const CGroupBaseParam* record, const buzz::XmlElement* answer);
    void OnInviteAcceptError(int code, const CGroupBaseParam* record, const buzz::XmlElement* answer);
    void OnInviteDeclineError(int code, const CGroupBaseParam* record, const buzz::XmlElement* answer);
    void OnApplyFail(int code, const CGroupBaseParam* record, const buzz::XmlElement* answer);

    // Pushes.
    void OnInvite(const std::string& from, const std::string& to, const buzz::XmlElement* invite);
    void OnInviteDeclined(const std::string& from, const buzz::XmlElement* decline);
    void OnJoinApplying(const std::string& from, const std::string& to, const buzz::XmlElement* apply);
    void OnApplyDeclined(const std::string& from, const std::string& to, const buzz::XmlElement* decline);
    void OnConfigUpdate(const std::string& from, const std::string& to, const buzz::XmlElement* form);
    void OnRecvGroupMessage(const buzz::XmlElement* message);
    void OnMemberJoin(const std::string& from, const std::string& to, const buzz::XmlElement* x);
    void OnChangeNick(const std::string& from, const std::string& to, const buzz::XmlElement* x);
    void OnMemberRemoved(const std::string& from, const std::string& to, const buzz::XmlElement* item,
                         const std::string& code);
    void OnMemberKicked(const std::string& from, const std::string& to, const std::string& actor,
                        const std::string& reason);
    void OnDestroyed(const std::string& from, const std::string& to, const std::string& reason);

    // Group chat message results (443).
    void OnMsgSendSuccess(const CGroupSendMessageParam* record, const buzz::XmlElement* ack);
    void OnMsgSendError(const CGroupSendMessageParam* record, const buzz::XmlElement* error);
    void OnMsgSendTimeOut(const CGroupSendMessageParam* record);
    // The client refused to send the message: the time-out form with 1004.
    void OnMsgSendFailed(const CGroupSendMessageParam* record);

private:
    void Send(int id, CXML& document);
    // The common document plus the answer's child `name` in `ns` (when code 0, no error and the
    // answer has it).
    void SendWithAnswerChild(int id, int code, const CGroupBaseParam* record, const buzz::XmlElement* answer,
                             const char* name, const char* ns);
    void SendPlain(int id, int code, const CGroupBaseParam* record, const buzz::XmlElement* answer);
    void SendPush(int id, const std::string& from, const std::string* to, const buzz::XmlElement* payload);
    void SendMessageResult(const CGroupSendMessageParam* record, int code);

    Sink m_sink;
};

}  // namespace VELK_GROUP
