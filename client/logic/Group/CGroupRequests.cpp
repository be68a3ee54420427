// The requests a group object sends for the own user: dissolve, configuration (with a new logo
// uploaded first), invitations, applications answered, members removed, roles and hand-over, and
// leaving. Each returns 1 when its command was handed to the group service, 2 when that failed,
// or the code of the first precondition it fails: 18 offline (always tested first), 4 no own id,
// 5 no group id, 6 no member named, 7 an invitee is a member already, 8 a chat bar would be over
// its size, 10 no applicant, 11 no new administrator or owner, 12 a detail of another group,
// 13 a group the manager does not know, 14 a role that may not do it, 15 the owner leaving, 16 a
// logo that could not be prepared.
#include "client/core/ClientConfig.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Group/CGroup.h"
#include "client/logic/Group/CGroupMember.h"
#include "client/logic/Group/CGroupMgr.h"
#include "client/logic/Group/GroupAdapters.h"
#include "client/logic/Group/GroupTransfers.h"
#include "client/logic/Login/CUser.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace {

enum RequestRefusal : int {
    kNoOwnId = 4,
    kNoGroupId = 5,
    kNoMember = 6,
    kAlreadyMember = 7,
    kChatBarFull = 8,
    kNoApplicant = 10,
    kNoTarget = 11,
    kOtherGroup = 12,
    kUnknownGroup = 13,
    kNotAllowed = 14,
    kOwnerLeaving = 15,
    kLogoRefused = 16,
    kOffline = 18,
};

bool Offline()
{
    return CUser::GetInstance()->IsOffline();
}

QString Own()
{
    return CUser::GetInstance()->GetUserID();
}

bool Known(const QString& groupId)
{
    return CGroupMgr::GetInstance()->IsGroupExist(groupId);
}

// The own role in the group by the manager's summary: owner, or owner or administrator.
bool ManagerOwns(const QString& groupId)
{
    return CGroupMgr::GetInstance()->GetGroupSummary(groupId).m_nAffiliation == Affiliation_Owner;
}

bool ManagerManages(const QString& groupId)
{
    const int role = CGroupMgr::GetInstance()->GetGroupSummary(groupId).m_nAffiliation;
    return role == Affiliation_Owner || role == Affiliation_Admin;
}

int Refused(int code, const char* text)
{
    RCS_LOG(1, "CGroup", "%s", text);
    return code;
}

// The checks of answering an application: 0 when the request may go.
int ApplicationRefusal(const QString& groupId, const QString& applicantId, const char* notManager)
{
    if (Offline())
        return kOffline;
    if (groupId.isEmpty())
        return Refused(kNoGroupId, "GroupID can not empty!");
    if (applicantId.isEmpty())
        return Refused(kNoApplicant, "applicantID can not empty!");
    if (!Known(groupId))
        return Refused(kUnknownGroup, "group not exist");
    if (!ManagerManages(groupId))
        return Refused(kNotAllowed, notManager);
    return 0;
}

}  // namespace

int CGroup::Request_DeleteGroup(const QString& reason)
{
    const QString groupId = GetGroupID();
    if (Offline())
        return kOffline;
    if (!Known(groupId))
        return Refused(kUnknownGroup, "group not exist");
    if (GetAffiliation() != Affiliation_Owner)
        return Refused(kNotAllowed, "member can not delete the group!");
    DestroyGroupAdapter a;
    a.m_strGroupID = groupId;
    a.m_strUserID = Own();
    a.m_strReason = reason;
    return ExecuteGroupCommand(GroupCommand_Destroy, a);
}

int CGroup::Request_GetConfig()
{
    const QString groupId = GetGroupID();
    if (Offline())
        return kOffline;
    if (Own().isEmpty())
        return Refused(kNoOwnId, "input error,MemberID is empty");
    if (groupId.isEmpty())
        return Refused(kNoGroupId, "input error,groupID is empty");
    if (!Known(groupId))
        return Refused(kUnknownGroup, "group not exist");
    GetGroupInfoAdapter a;
    a.m_strUserID = Own();
    a.m_group.m_strGroupID = groupId;
    return ExecuteGroupCommand(GroupCommand_GetConfig, a);
}

int CGroup::Request_SetConfig(const CGroupDetail& detail, const QString& logoSource)
{
    const QString groupId = GetGroupID();
    if (Offline())
        return kOffline;
    if (Own().isEmpty())
        return Refused(kNoOwnId, "input error,MemberID is empty");
    if (groupId.isEmpty())
        return Refused(kNoGroupId, "input error,groupID is empty");
    if (detail.m_strGroupID != groupId)
        return Refused(kOtherGroup, "The detail names another group");
    if (!Known(groupId))
        return Refused(kUnknownGroup, "group not exist");
    if (GetAffiliation() != Affiliation_Owner)
        return Refused(kNotAllowed, "submit config isn't owner!");
    CGroupDetail submitted = detail;
    if (!logoSource.isEmpty()) {
        if (logoSource.contains(QLatin1String("PortraitID"))) {
            const QString file = logoSource.mid(logoSource.lastIndexOf(QLatin1Char('/')) + 1);
            const int dot = file.lastIndexOf(QLatin1Char('.'));
            submitted.m_strLogoURL = dot < 0 ? file : file.left(dot);
            submitted.m_strLogoPath = GetClientPath(kPathGroupPortrait) + file;
        } else if (UpLoadGroupLogo(logoSource, submitted)) {
            return GroupRequest_Sent;  // submitted once the upload is done
        } else {
            return Refused(kLogoRefused, "Upload Group Logo failed!");
        }
    }
    return SubmitConfigInternal(submitted);
}

bool CGroup::UpLoadGroupLogo(const QString& logoSource, CGroupDetail& detail)
{
    if (Offline() || logoSource.isEmpty() || logoSource.contains(QLatin1String("PortraitID"))) {
        RCS_LOG(1, "CGroup::UpLoadGroupLogo", "%s", "UpLoadGroupLogo, LogoSrc is wrong!");
        return false;
    }
    QFile probe(logoSource);
    if (!probe.open(QIODevice::ReadOnly)) {
        RCS_LOG(1, "CGroup::UpLoadGroupLogo", "%s", "Open upload Group Logo file error");
        return false;
    }
    probe.close();
    // One file of the user's Temp/Group folder named after the group: a group id that is not one
    // plain file name gets none.
    const QString name = SafeFileNamePart(detail.m_strGroupID);
    const QString temp = GetClientPath(kPathUserTemp, Own());
    if (name.isEmpty() || temp.isEmpty())
        return false;
    const QString folder = temp + QStringLiteral("Group/");
    if (!QDir().mkpath(folder))
        return false;
    const QString file =
        folder + name +
        (logoSource.contains(QLatin1String(".jpg")) ? QStringLiteral(".jpg") : QStringLiteral(".png"));
    if (!IsPathInside(file, folder))
        return false;
    QFile::remove(file);
    if (!QFile::copy(logoSource, file))
        return false;
    detail.m_strLogoPath = file;
    CGroupMgr::PendingContext pending;
    pending.kind = CGroupMgr::kContextLogoUpload;
    pending.group = detail;
    CGroupMgr::GetInstance()->StartUpload(pending, file);
    return true;
}

int CGroup::Request_AcceptApplyGroup(const QString& applicantId)
{
    const QString groupId = GetGroupID();
    if (const int refused = ApplicationRefusal(groupId, applicantId, "The AcceptApplyer isn't owner!"))
        return refused;
    AcceptAdapter a;
    a.m_strMode = QStringLiteral("apply");
    a.m_member.m_strUserID = applicantId;
    a.m_member.m_nAffiliation = Affiliation_Member;
    a.m_group.m_strGroupID = groupId;
    a.m_strAdminID = Own();
    return ExecuteGroupCommand(GroupCommand_AcceptApply, a);
}

int CGroup::Request_RejectApplyGroup(const QString& applicantId, const QString& reason)
{
    const QString groupId = GetGroupID();
    if (const int refused = ApplicationRefusal(groupId, applicantId, "The RejectApplyer isn't owner!"))
        return refused;
    DeclineAdapter a;
    a.m_strMode = QStringLiteral("apply");
    a.m_strGroupID = groupId;
    a.m_strInviterOrAdminID = Own();
    a.m_strInviteeOrApplicantID = applicantId;
    a.m_strReason = reason;
    return ExecuteGroupCommand(GroupCommand_DeclineApply, a);
}

int CGroup::Request_InviteGroup(const QStringList& invitees, const QString& reason)
{
    const QString groupId = GetGroupID();
    if (Offline())
        return kOffline;
    if (GetGroupType() == GroupType_ChatBar &&
        GetMaxTempGroupMemberSize() < GetTotalNumber() + invitees.size()) {
        RCS_LOG(1, "CGroup::Request_InviteGroup",
                "Member is full! groupID:%s, iMemberSize:%d, iInviteSize:%d", groupId.toUtf8().constData(),
                GetTotalNumber(), int(invitees.size()));
        return kChatBarFull;
    }
    if (!Known(groupId))
        return Refused(kUnknownGroup, "group not exist");
    for (const QString& id : invitees)
        if (IsValidMemberByUserID(id))
            return Refused(kAlreadyMember, "invitedID is already in!");
    if (!ManagerManages(groupId))
        return Refused(kNotAllowed, "The Inviter isn't owner!");
    InviteAdapter a;
    a.m_group.m_strGroupID = groupId;
    a.m_strReason = reason;
    const CGroupMember self(groupId, Own());
    a.m_inviter.m_strUserID = Own();
    a.m_inviter.m_strNick = self.GetMemberNick();
    a.m_inviter.m_strLogoURL = self.GetMemberLogoURL();
    CFriendMgr* friends = CFriendMgr::GetInstance();
    for (const QString& id : invitees) {
        CGroupMemberDetail invitee;
        invitee.m_strUserID = id;
        if (friends->isFriend(id))
            invitee.m_strNick = friends->GetFriendSummaryInfo(id).m_strNickName;
        a.m_invitees.append(invitee);
    }
    const int result = ExecuteGroupCommand(GroupCommand_Invite, a);
    if (result != GroupRequest_Sent)
        return result;
    // Each invitee waits as a pending row until the invitation is taken.
    for (const QString& id : invitees) {
        CGroupMemberDetail pending;
        pending.m_strUserID = id;
        pending.m_nAffiliation = Affiliation_None;
        pending.m_strProceeding = QStringLiteral("invite");
        CGroupMember::Save2DB(groupId, pending);
    }
    return result;
}

int CGroup::Request_KickMember(const QStringList& userIds, const QString& reason)
{
    const QString groupId = GetGroupID();
    if (Offline())
        return kOffline;
    if (userIds.isEmpty())
        return Refused(kNoMember, "MemberID can not empty!");
    if (groupId.isEmpty())
        return Refused(kNoGroupId, "GroupID can not empty!");
    if (Own().isEmpty())
        return Refused(kNoOwnId, "KickerId can not empty!");
    if (GetAffiliation() != Affiliation_Owner && GetAffiliation() != Affiliation_Admin)
        return Refused(kNotAllowed, "Kick Member isn't owner!");
    MemberRemoveAdapter a;
    a.m_strGroupID = groupId;
    a.m_strActorID = Own();
    a.m_removeIDs = userIds;
    a.m_strReason = reason;
    return ExecuteGroupCommand(GroupCommand_RemoveMembers, a);
}

int CGroup::Request_TransferGroup(const CGroupMemberDetail& newOwner, const QString& reason)
{
    const QString groupId = GetGroupID();
    if (Offline())
        return kOffline;
    if (newOwner.m_strUserID.isEmpty())
        return Refused(kNoMember, "MemberID can not empty!");
    if (groupId.isEmpty())
        return Refused(kNoGroupId, "GroupID can not empty!");
    if (Own().isEmpty())
        return Refused(kNoOwnId, "own id can not empty!");
    if (GetAffiliation() != Affiliation_Owner)
        return Refused(kNotAllowed, "Transfer Member isn't owner!");
    SetAffiliationAdapter a;
    a.m_strGroupID = groupId;
    a.m_strUserID = Own();
    a.m_member = newOwner;
    a.m_member.m_nAffiliation = Affiliation_Owner;
    a.m_strReason = reason;
    return ExecuteGroupCommand(GroupCommand_SetAffiliation, a);
}

namespace {

// A new role for a member of a group the own user owns (424): the checks of both role requests.
int SendRole(const QString& groupId, const QString& userId, const QString& targetId, int role,
             const QString& reason, const char* noTarget, const char* notOwner)
{
    if (Offline())
        return kOffline;
    if (groupId.isEmpty())
        return Refused(kNoGroupId, "GroupID can not empty!");
    if (targetId.isEmpty())
        return Refused(kNoTarget, noTarget);
    if (!Known(groupId))
        return Refused(kUnknownGroup, "group not exist");
    if (!ManagerOwns(groupId))
        return Refused(kNotAllowed, notOwner);
    SetAffiliationAdapter a;
    a.m_strGroupID = groupId;
    a.m_strUserID = userId;
    a.m_member.m_strUserID = targetId;
    a.m_member.m_nAffiliation = role;
    a.m_strReason = reason;
    return ExecuteGroupCommand(GroupCommand_SetAffiliation, a);
}

}  // namespace

int CGroup::Request_SetAdminGroup(const QString& groupId, const QString& adminId, const QString& reason)
{
    return SendRole(groupId, QString(), adminId, Affiliation_Admin, reason, "newAdminID can not empty!",
                    "The Seter isn't owner!");
}

int CGroup::Request_CedeGroup(const QString& groupId, const QString& ownerId, const QString& reason)
{
    return SendRole(groupId, Own(), ownerId, Affiliation_Owner, reason, "newOwnerID can not empty!",
                    "The Ceder isn't owner!");
}

int CGroup::Request_QuitGroup()
{
    const QString groupId = GetGroupID();
    if (Offline())
        return kOffline;
    if (groupId.isEmpty())
        return Refused(kNoGroupId, "GroupID can not empty!");
    if (!Known(groupId))
        return Refused(kUnknownGroup, "group not exist");
    if (ManagerOwns(groupId))
        return Refused(kOwnerLeaving, "The Quiter can't quit,because he's the owner!");
    QuitGroupAdapter a;
    a.m_strGroupID = groupId;
    a.m_strMemberID = Own();
    return ExecuteGroupCommand(GroupCommand_Quit, a);
}
