// Memberships that end or change: a member leaves or is removed, the user leaves, is removed or
// hands the group over, the owner dissolves the group; and the answers to the own nick, detail and
// role changes. What each way out leaves stored:
//   the user left, dissolved it or handed it over: the group is deleted with its members,
//     messages and session, and its summary, presence and policy entries go;
//   the owner dissolved it, or the user was removed: the row stays marked deleted (delFlag 1), the
//     session goes, and so does the summary entry (with the presence and policy entries when removed).
#include "client/core/rcs/RcsLogSlots.h"
#include "client/db/DBGroup.h"
#include "client/db/DBMessage.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Group/CGroup.h"
#include "client/logic/Group/CGroupMember.h"
#include "client/logic/Group/CGroupMgr.h"
#include "client/logic/Group/GroupAdapters.h"
#include "client/logic/Group/GroupLogicSupport.h"
#include "client/logic/Login/CUser.h"

namespace {

const int kGroupSession = 2;

bool IsStoredMember(const QString& groupId, const QString& userId)
{
    return !userId.isEmpty() && !CGroupMember(groupId, userId).GetMemberUserID().isEmpty();
}

void DeleteSession(const QString& groupId)
{
    DBMessage::DB_MSG_DeleteMsgSessionRecord(QString(), QString(), groupId, kGroupSession);
}

}  // namespace

void CGroupMgr::CallBack_NickChange(CXML& document)
{
    ChangeMemberInfoAdapter a;
    a.parser(&document);
    const QString groupId = a.m_group.m_strGroupID;
    if (a.m_nStatusCode == 303) {
        CGroupMember::Save2DB(groupId, a.m_member);
        emit Signal_Change_Nick(QStringLiteral(""), grouplogic::StoredDetail(groupId), a.m_member);
        return;
    }
    RCS_LOG(1, "CGroupMgr::CallBack_NickChange", "CallBack_NickChange error:%d", a.m_nStatusCode);
    if (a.m_nErrorCode == 0)
        return;
    RCS_LOG(1, "CGroupMgr::CallBack_NickChange", "ChangeNick failed!ErrorCode:%d, ErrorReason:%s",
            a.m_nErrorCode, a.m_strErrorReason.toUtf8().constData());
    emit SignalError_Change_Nick(uint(a.m_nErrorCode), a.m_strErrorReason);
}

void CGroupMgr::CallBack_MemberInfoChange(CXML& document)
{
    ChangeMemberInfoAdapter a;
    a.parser(&document);
    const QString groupId = a.m_group.m_strGroupID;
    if (a.m_nErrorCode != 0) {
        RCS_LOG(1, "CGroupMgr::CallBack_MemberInfoChange", "CallBack_MemberChange error:%d", a.m_nErrorCode);
        return;
    }
    if (groupId.isEmpty())
        return;
    CGroup::Save2DB(a.m_group);
    SetGroupMsgPolicy(groupId, a.m_group.m_nMsgPolicy);
    const CGroupDetail detail = grouplogic::StoredDetail(groupId);
    if (detail.m_nGroupType == GroupType_ChatBar)
        emit Signal_SessionMsgPolicyChange(detail);
    else
        emit Signal_MsgPolicyChange(detail);
}

void CGroupMgr::CallBack_SetAffiliation(CXML& document)
{
    SetAffiliationAdapter a;
    a.parser(&document);
    const QString groupId = a.m_strGroupID;
    const CGroupMemberDetail& target = a.m_member;
    const CGroupDetail detail = grouplogic::StoredDetail(groupId);
    if (a.m_nErrorCode != 0) {
        RCS_LOG(1, "CGroupMgr::CallBack_SetAffiliation", "SetAffiliation failed!ErrorCode:%d, ErrorReason:%s",
                a.m_nErrorCode, a.m_strErrorReason.toUtf8().constData());
        emit SignalError_Set_Affilication(uint(a.m_nErrorCode), a.m_strErrorReason, true);
        return;
    }
    if (target.m_nAffiliation == Affiliation_Admin) {
        CGroupMember::Save2DB(groupId, target);
        emit Signal_Set_Admin(detail, target);
        return;
    }
    const QString own = CUser::GetInstance()->GetUserID();
    if (target.m_nAffiliation != Affiliation_Owner || target.m_strUserID.isEmpty() ||
        target.m_strUserID == own || groupId.isEmpty()) {
        // Only a new owner other than the user ends the membership; anything else is no answer
        // the user's requests can have.
        RCS_LOG(1, "CGroupMgr::CallBack_SetAffiliation", "Unexpected role %d for %s in group %s",
                target.m_nAffiliation, target.m_strUserID.toUtf8().constData(), groupId.toUtf8().constData());
        emit SignalError_Set_Affilication(0, QStringLiteral("unexpected role %1").arg(target.m_nAffiliation),
                                          true);
        return;
    }
    // The hand-over in which the user left the group.
    RemoveGroupPresence(groupId);
    RemoveGroupSummary(groupId);
    RemoveGroupMsgPolicy(groupId);
    DBGroup::DB_Group_DeleteSingleGroupInfo(QString(), groupId);
    emit Response_CedeGroup(a.m_strReason, detail, target);
}

void CGroupMgr::CallBack_QuitGroup(CXML& document)
{
    QuitGroupAdapter a;
    a.parser(&document);
    const QString groupId = a.m_strGroupID;
    const QString member = a.m_strMemberID;
    if (groupId.isEmpty())
        return;
    if (a.m_nStatusCode == 307) {
        if (GetGroupSummary(groupId).m_nAffiliation == Affiliation_Owner)
            return;  // handled with the answer to the owner's own removal request
        CGroupMember::DeleteFromDB(member, groupId);
        RemoveMemberPresence(groupId, member);
        emit Signal_MemberRemoved(QString(), groupId, member);
        return;
    }
    if (member == CUser::GetInstance()->GetUserID()) {
        Process_QuitGroupRst(groupId);
        return;
    }
    if (member.isEmpty())
        return;
    const CGroupDetail detail = grouplogic::StoredDetail(groupId);
    if (!IsStoredMember(groupId, member) && !CFriendMgr::GetInstance()->isFriend(member)) {
        // Announced once the member's profile gives a name; the member is gone from the group
        // now, so whatever is stored of the membership goes now too (else the member totals of
        // the group count the member on).
        CGroupMember::DeleteFromDB(member, groupId);
        RemoveMemberPresence(groupId, member);
        PendingContext pending;
        pending.kind = kContextQuitProfile;
        pending.group = detail;
        StartProfileRequest(pending, {member});
        return;
    }
    const CGroupMember left(groupId, member);
    CGroupMemberDetail md = left.GetDetail();
    md.m_strUserID = member;
    if (md.m_strNick.isEmpty())
        md.m_strNick = left.GetDisplayName();
    CGroupMember::DeleteFromDB(member, groupId);
    RemoveMemberPresence(groupId, member);
    emit Signal_Member_Quit(detail, md);
}

void CGroupMgr::Process_QuitGroupRst(const QString& groupId)
{
    const CGroupSummary summary = GetGroupSummary(groupId);
    RemoveGroupPresence(groupId);
    RemoveGroupSummary(groupId);
    CGroup::DeleteFromDB(groupId);
    RemoveGroupMsgPolicy(groupId);
    emit Response_QuitGroup(summary, QStringLiteral(""), groupId);
}

void CGroupMgr::Delete_NtfCallBack(int eventId, CXML& document)
{
    DestroyGroupAdapter a;
    a.parser(&document);
    if (eventId == 0x500D) {
        Process_DeletedGroupRst(a.m_strGroupID, a.m_strUserID, a.m_strReason);
        return;
    }
    if (a.m_nErrorCode == 0) {
        Process_DeleteGroupRst(a.m_strGroupID);
        return;
    }
    RCS_LOG(1, "CGroupMgr::Delete_NtfCallBack", "Delete Group failed!ErroeCode:%u, ErrorReason:%s",
            uint(a.m_nErrorCode), a.m_strErrorReason.toUtf8().constData());
    emit Response_DeleteGroup(QString::number(uint(a.m_nErrorCode)), GetGroupSummary(a.m_strGroupID));
}

void CGroupMgr::Process_DeleteGroupRst(const QString& groupId)
{
    if (!IsGroupExist(groupId)) {
        RCS_LOG(1, "CGroupMgr::Process_DeleteGroupRst", "%s", "Group Has Been Deleted!");
        return;
    }
    const CGroupSummary summary = GetGroupSummary(groupId);
    RemoveGroupSummary(groupId);
    RemoveGroupPresence(groupId);  // reads the stored member ids: before the deletion
    RemoveGroupMsgPolicy(groupId);
    CGroup::DeleteFromDB(groupId);
    emit Response_DeleteGroup(QString(), summary);
}

void CGroupMgr::Process_DeletedGroupRst(const QString& groupId, const QString& userId, const QString& reason)
{
    if (!IsGroupExist(groupId)) {
        RCS_LOG(1, "CGroupMgr::Process_DeletedGroupRst", "Group not exist! GroupID = %s.",
                groupId.toUtf8().constData());
        return;
    }
    const CGroupSummary summary = GetGroupSummary(groupId);
    RemoveGroupSummary(groupId);
    RemoveTreeGroup(groupId);
    CGroup::SaveDelFlag2DB(groupId, 1);
    DeleteSession(groupId);
    emit Signal_Deled_Group(summary, userId, reason);
}

void CGroupMgr::MemberRemove_NtfCallBack(CXML& document)
{
    MemberRemoveAdapter a;
    a.parser(&document);
    const QString groupId = a.m_strGroupID;
    const QString removed = a.m_strRemovedID;
    if (a.m_nErrorCode != 0) {
        RCS_LOG(1, "CGroupMgr::MemberRemove_NtfCallBack", "kick Member failed! ErrorCode:%u",
                uint(a.m_nErrorCode));
        emit Response_MemberRemove(QString::number(uint(a.m_nErrorCode)), removed, groupId);
        return;
    }
    if (!removed.isEmpty()) {
        CGroupMember::DeleteFromDB(removed, groupId);
        RemoveMemberPresence(groupId, removed);
    }
    emit Response_MemberRemove(QString(), removed, groupId);
}

void CGroupMgr::MemberKicked_NtfCallBack(CXML& document)
{
    MemberRemoveAdapter a;
    a.parser(&document);
    const QString groupId = a.m_strGroupID;
    if (groupId.isEmpty())
        return;
    RemoveGroupSummary(groupId);
    RemoveGroupPresence(groupId);
    RemoveGroupMsgPolicy(groupId);
    CGroup::SaveDelFlag2DB(groupId, 1);
    DeleteSession(groupId);
    emit Signal_MemberKicked(groupId, a.m_strActorID, a.m_strReason);
}
