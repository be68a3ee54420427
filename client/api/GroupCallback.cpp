/*
 * Turns group notifications into application events: a callback traces its own name, hands the
 * document to PostDataToAPP under a fixed event id and returns that call's result. One macro
 * generates the callbacks whose event does not depend on the notification id, while
 * Delete_NtfCallBack is written out because it chooses between two events. The functions keep no
 * state.
 */
#include "client/api/GroupCallback.h"

#include "client/api/ApiLog.h"
#include "client/api/XmppApi.h"

namespace GROUPCALLBACK {

// Stringizing the name gives each generated function its own trace text, for example
// GROUPCALLBACK::Kick_NtfCallBack.
#define GROUP_CALLBACK(name, eventId)                      \
    int name(const char*, int, CXML* document)             \
    {                                                      \
        API_TRACE("GROUPCALLBACK::" #name);                \
        return ::PostDataToAPP((eventId), 1000, document); \
    }

// The ids skip 0x500C and 0x500D, which Delete_NtfCallBack posts. Both GroupMessage callbacks
// share 0x5015, so a receiver cannot tell them apart by event id.
GROUP_CALLBACK(Create_NtfCallBack, 0x5001)
GROUP_CALLBACK(Invite_NtfCallBack, 0x5002)
GROUP_CALLBACK(RejectInvite_NtfCallBack, 0x5003)
GROUP_CALLBACK(ChangeNick_NtfCallBack, 0x5004)
GROUP_CALLBACK(ChangeInfo_NtfCallBack, 0x5005)
GROUP_CALLBACK(SetAffiliation_NtfCallBack, 0x5006)
GROUP_CALLBACK(Apply_NtfCallBack, 0x5007)
GROUP_CALLBACK(AcceptApply_NtfCallBack, 0x5008)
GROUP_CALLBACK(RejectApply_NtfCallBack, 0x5009)
GROUP_CALLBACK(NewMemJion_NtfCallBack, 0x500A)
GROUP_CALLBACK(QuitGroup_NtfCallBack, 0x500B)
GROUP_CALLBACK(GetList_NtfCallBack, 0x500E)
GROUP_CALLBACK(Kick_NtfCallBack, 0x500F)
GROUP_CALLBACK(Kicked_NtfCallBack, 0x5010)
GROUP_CALLBACK(GetGroupConfig_NtfCallBack, 0x5011)
GROUP_CALLBACK(SubmitGroupConfig_NtfCallBack, 0x5012)
GROUP_CALLBACK(GroupConfigUpdate_NtfCallBack, 0x5013)
GROUP_CALLBACK(Search_NtfCallBack, 0x5014)
GROUP_CALLBACK(GroupMessage_NtfCallBack, 0x5015)
GROUP_CALLBACK(GroupMessage_NtfCallBack2, 0x5015)
GROUP_CALLBACK(GroupRecieveMessage_NtfCallBack, 0x5016)
GROUP_CALLBACK(GetGroupMemberPs_NtfCallBack, 0x5017)
GROUP_CALLBACK(GetMember_NtfCallBack, 0x5018)
GROUP_CALLBACK(Invite_ErrorNtfCallBack, 0x5019)
GROUP_CALLBACK(AcceptInvite_ErrorNtfCallBack, 0x501A)
GROUP_CALLBACK(RejectInvite_ErrorNtfCallBack, 0x501B)
GROUP_CALLBACK(Apply_ErrorNtfCallBack, 0x501C)
GROUP_CALLBACK(RejectApply_ErrorNtfCallBack, 0x501D)
GROUP_CALLBACK(QuitGroup_ErrorNtfCallBack, 0x501E)

#undef GROUP_CALLBACK

int Delete_NtfCallBack(const char*, int notifyId, CXML* document)
{
    API_TRACE("GROUPCALLBACK::Delete_NtfCallBack");
    if (notifyId == 4115)
        return ::PostDataToAPP(0x500C, 1000, document);
    if (notifyId == 4116)
        return ::PostDataToAPP(0x500D, 1000, document);
    return 0;
}

}  // namespace GROUPCALLBACK
