// Creating and joining groups: the own requests (create, answer an invitation, apply) and the
// group service's notices of how groups are created and joined (the creation answer, invitations
// and their refusal, applications and their outcome, the member push with new members, role,
// owner, nick and detail changes).
#include "client/core/rcs/RcsLogSlots.h"
#include "client/db/DBGroup.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Group/CGroup.h"
#include "client/logic/Group/CGroupMember.h"
#include "client/logic/Group/CGroupMgr.h"
#include "client/logic/Group/GroupAdapters.h"
#include "client/logic/Group/GroupLogicSupport.h"
#include "client/logic/Login/CUser.h"

namespace {

// Sends the user's own requests and turns the service's notices into stored state and signals. A
// request checks its preconditions, fills an adapter and returns either a local refusal code or
// the result of ExecuteGroupCommand; the outcome arrives later in a callback, which parses it with
// an adapter. An own application is remembered in the stored group row: Request_ApplyGroup marks
// it, and the member push or the refusal resolves it. Joins and creations update the summary, the
// group row and the member row before they are announced.
const char kProceedingApply[] = "apply";
// Both words serve as adapter mode, as stored proceeding and as the reason passed with
// Signal_New_Member. Changing one would break the match with rows already stored and with the
// literals the adapters compare.
const char kProceedingInvite[] = "invite";

bool OfflineLogged()
{
    if (!CUser::GetInstance()->IsOffline())
        return false;
    RCS_LOG(1, "CGroupMgr", "%s", "Current User is offline!");
    return true;
}

int NoGroupId()
{
    RCS_LOG(1, "CGroupMgr", "%s", "GroupID can not empty!");
    return 5;
}

// Passes the result through unchanged, so a request can return it directly; only a failed call is
// logged.
int Sent(int result, const char* what)
{
    if (result != GroupRequest_Sent)
        RCS_LOG(1, "CGroupMgr", "%s: the command call failed (%d)", what, result);
    return result;
}

// Asks for the group list again after a join, up to three times until a call goes out.
void RefreshGroupList(CGroupMgr* mgr)
{
    // The call sits in the loop condition, so the body stays empty. If the first call fails and
    // the second goes out, the loop ends after two; after three failures it gives up silently,
    // without waiting between tries.
    for (int i = 0; i < 3 && mgr->Request_GetGroupList(0) != GroupRequest_Sent; ++i) {
    }
}

// The own member row of a new or joined group.
CGroupMemberDetail OwnMember(int affiliation)
{
    CUser* user = CUser::GetInstance();
    CGroupMemberDetail self;
    self.m_strUserID = user->GetUserID();
    self.m_nAffiliation = affiliation;
    self.m_strNick = user->GetShowName();
    self.m_strDesc = user->GetIntroduction();
    self.m_strLogoURL = user->GetPhotoUrl();
    return self;
}

}  // namespace

int CGroupMgr::Request_CreateGroup(const CGroupDetail& group, const QString& text)
{
    if (OfflineLogged())
        return 18;
    CreateGroupAdapter a;
    a.m_group = group;
    Q_UNUSED(text);  // the description travels in the group detail
    a.m_creator.m_strUserID = grouplogic::OwnUserId();
    // The id becomes the from address of the document, so nothing is sent without it.
    if (a.m_creator.m_strUserID.isEmpty()) {
        RCS_LOG(1, "CGroupMgr::Request_CreateGroup", "%s", "Current user's userID can not be empty!");
        return 4;
    }
    a.m_creator.m_strNick = CUser::GetInstance()->GetShowName();
    return Sent(ExecuteGroupCommand(GroupCommand_Create, a), "Request_CreateGroup");
}

int CGroupMgr::Request_AcceptInviteGroup(const QString& groupId, const CGroupMemberDetail& /*inviter*/)
{
    if (OfflineLogged())
        return 18;
    if (groupId.isEmpty())
        return NoGroupId();
    AcceptAdapter a;
    a.m_strMode = QString::fromLatin1(kProceedingInvite);
    a.m_group.m_strGroupID = groupId;
    // A policy other than 0 makes the adapter write the pcpolicy attribute; 2 is also the value
    // stored for created and joined groups.
    a.m_group.m_nMsgPolicy = 2;
    a.m_member.m_strUserID = grouplogic::OwnUserId();
    a.m_member.m_strDesc = CUser::GetInstance()->GetIntroduction();
    a.m_member.m_strNick = CUser::GetInstance()->GetDisplayName();
    return Sent(ExecuteGroupCommand(GroupCommand_AcceptInvite, a), "Request_AcceptInviteGroup");
}

int CGroupMgr::Request_RejectInviteGroup(const QString& groupId, const QString& inviterId,
                                         const QString& reason)
{
    if (OfflineLogged())
        return 18;
    if (groupId.isEmpty())
        return NoGroupId();
    // The decline element is addressed to the inviter, so the id is required here, with a code of
    // its own.
    if (inviterId.isEmpty()) {
        RCS_LOG(1, "CGroupMgr::Request_RejectInviteGroup", "%s", "inviterID can not empty!");
        return 9;
    }
    DeclineAdapter a;
    a.m_strMode = QString::fromLatin1(kProceedingInvite);
    a.m_strGroupID = groupId;
    a.m_strInviterOrAdminID = inviterId;
    a.m_strInviteeOrApplicantID = grouplogic::OwnUserId();
    a.m_strReason = reason;
    return Sent(ExecuteGroupCommand(GroupCommand_DeclineInvite, a), "Request_RejectInviteGroup");
}

int CGroupMgr::Request_ApplyGroup(const QString& groupId, const CGroupMemberDetail& applicant,
                                  const QString& reason)
{
    if (OfflineLogged())
        return 18;
    if (groupId.isEmpty())
        return NoGroupId();
    if (IsGroupExist(groupId))
        return 7;
    ApplyToGroupAdapter a;
    a.m_group.m_strGroupID = groupId;
    a.m_applicant = applicant;
    a.m_strReason = reason;
    const int result = Sent(ExecuteGroupCommand(GroupCommand_Apply, a), "Request_ApplyGroup");
    // The pending row is written only once the request is out; otherwise a failed call would leave
    // an application that no answer resolves.
    if (result != GroupRequest_Sent)
        return result;
    // No role together with the proceeding "apply" marks an open application.
    // CallBack_RejectApplyGroup tests for this pair before it deletes the row, and
    // Process_NewMemberGroupRst recognises an accepted application by the proceeding. No summary
    // is inserted, as the user is not a member yet.
    a.m_group.m_nAffiliation = Affiliation_None;
    a.m_group.m_strProceeding = QString::fromLatin1(kProceedingApply);
    CGroup::Save2DB(a.m_group);
    return result;
}

void CGroupMgr::Create_NtfCallBack(CXML& document)
{
    CreateGroupAdapter a;
    a.parser(&document);
    // Success is judged by the status code alone. An answer with neither code is reported as
    // failed, with its error code as text, even if that code is 0.
    if (a.m_nStatusCode == 201 || a.m_nStatusCode == 110) {
        Process_CreateGroupRst(a.m_group);
        return;
    }
    RCS_LOG(1, "CGroupMgr::Create_NtfCallBack", "Create Group failed! ErrorCode:%u", uint(a.m_nErrorCode));
    emit Response_CreateGroup(QString::number(uint(a.m_nErrorCode)), QString());
}

void CGroupMgr::Process_CreateGroupRst(const CGroupDetail& group)
{
    // Without an id there is no key to store the group under, so the success is reported as error
    // "0" and nothing is saved.
    if (group.m_strGroupID.isEmpty()) {
        RCS_LOG(1, "CGroupMgr::Process_CreateGroupRst", "%s", "The created group has no id!");
        emit Response_CreateGroup(QStringLiteral("0"), QString());
        return;
    }
    CGroupDetail created = group;
    // Role and policy are filled in first, so that the summary and the row are made from the
    // completed detail. The signal comes last, when receivers can already find the group stored.
    created.m_nAffiliation = Affiliation_Owner;
    created.m_nMsgPolicy = 2;
    InsertGroupSummary(ToGroupSummary(created));
    CGroup::Save2DB(created);
    CGroupMember::Save2DB(created.m_strGroupID, OwnMember(Affiliation_Owner));
    SetGroupMsgPolicy(created.m_strGroupID, created.m_nMsgPolicy);
    emit Response_CreateGroup(QString(), created.m_strGroupID);
}

void CGroupMgr::CallBack_InviteGroup(CXML& document)
{
    InviteAdapter a;
    a.parser(&document);
    emit Signal_Invited(a.m_group, a.m_inviter, a.m_strReason);
    // An invitation is not a membership: only the search data is kept, with no group row, member
    // row or summary.
    CGroup::SaveToSearchDB(a.m_group);
}

void CGroupMgr::CallBack_RejectInviteGroup(CXML& document)
{
    DeclineAdapter a;
    // The mode has to be set before parser() runs, because it decides that the decliner is the
    // invitee and the receiver the inviter.
    a.m_strMode = QString::fromLatin1(kProceedingInvite);
    a.parser(&document);
    const QString groupId = a.m_strGroupID;
    const QString invitee = a.m_strInviteeOrApplicantID;
    const CGroupDetail detail = grouplogic::StoredDetail(groupId);
    CGroupMemberDetail member;
    CFriendMgr* friends = CFriendMgr::GetInstance();
    if (!invitee.isEmpty() && friends->isFriend(invitee)) {
        const CFriendSummary summary = friends->GetFriendSummaryInfo(invitee);
        member.m_strUserID = summary.m_strUserID.isEmpty() ? invitee : summary.m_strUserID;
        member.m_strNick = summary.m_strNickName;
        CGroupMember::DeleteFromDB(invitee, groupId);
    } else {
        QString name;
        member.m_strUserID = invitee;
        // Someone who is no friend is named from the search data, or by the bare id when that has
        // no entry.
        member.m_strNick = CGroup::GetSearchInfo(invitee, &name) ? name : invitee;
    }
    emit Signal_Invited_Reject(detail, member, a.m_strReason);
}

void CGroupMgr::CallBack_ApplyGroup(CXML& document)
{
    ApplyToGroupAdapter a;
    a.parser(&document);
    // The application is only announced; no row is written for the applicant here.
    emit Signal_Applyed(grouplogic::StoredDetail(a.m_group.m_strGroupID), a.m_applicant, a.m_strReason);
}

void CGroupMgr::CallBack_AcceptApplyGroup(CXML& document)
{
    AcceptAdapter a;
    a.m_strMode = QString::fromLatin1(kProceedingApply);
    a.parser(&document);
    if (a.m_nErrorCode == 0)
        return;  // the new member comes with the member push
    RCS_LOG(1, "CGroupMgr::CallBack_AcceptApplyGroup", "AcceptApplyGroup failed!ErroeCode:%d, ErrorReason:%s",
            a.m_nErrorCode, a.m_strErrorReason.toUtf8().constData());
    CGroupDetail group;
    group.m_strGroupID = a.m_group.m_strGroupID;
    emit SignalError_Applyed_Accept(group, uint(a.m_nErrorCode), a.m_strErrorReason);
}

void CGroupMgr::CallBack_RejectApplyGroup(CXML& document)
{
    DeclineAdapter a;
    a.m_strMode = QString::fromLatin1(kProceedingApply);
    a.parser(&document);
    const QString groupId = a.m_strGroupID;
    GroupInfoRow row;
    if (!groupId.isEmpty())
        DBGroup::DB_Group_GetSingleGroupInfo(QString(), row, groupId);
    const bool stored = !row.groupID.isEmpty();
    const bool pending = StringToAffiliation(row.affiliation) == Affiliation_None &&
                         row.proceeding == QLatin1String(kProceedingApply);
    // Guards an existing membership against a late or stray refusal. A stored open application is
    // deleted and announced, a group without a row is only announced, and a row with a role or
    // another proceeding is kept without a signal.
    if (stored && !pending) {
        RCS_LOG(1, "CGroupMgr::CallBack_RejectApplyGroup", "Group %s is no pending application; kept",
                groupId.toUtf8().constData());
        return;
    }
    // Read before the deletion, because the signal still needs the group's details.
    const CGroupDetail detail = grouplogic::StoredDetail(groupId);
    if (stored)
        CGroup::DeleteFromDB(groupId);
    emit Signal_Applyed_Reject(detail, a.m_strReason);
}

void CGroupMgr::CallBack_NewMemberGroup(CXML& document)
{
    MemberInfoAdapter a;
    a.parser(&document);
    const QString groupId = a.m_group.m_strGroupID;
    // The signals for role, owner, nick and detail changes carry a group with nothing but its id.
    // A new member's push is handled from the whole adapter instead.
    CGroupDetail group;
    group.m_strGroupID = groupId;
    const CGroupMemberDetail& member = a.m_member;
    switch (a.m_nKind) {
        case MemberInfoAdapter::MemberPush_NewMember:
            Process_NewMemberGroupRst(a);
            break;
        case MemberInfoAdapter::MemberPush_Affiliation:
            CGroupMember::Save2DB(groupId, member);
            emit Signal_Affiliation_Change(group, member);
            break;
        case MemberInfoAdapter::MemberPush_OwnerChange:
            // Only the member row is saved below, so when the user becomes the owner the group
            // list is fetched again as well.
            if (member.m_strUserID == grouplogic::OwnUserId())
                RefreshGroupList(this);
            CGroupMember::Save2DB(groupId, member);
            emit Signal_Owner_Change(group, member);
            break;
        case MemberInfoAdapter::MemberPush_NickChange:
            Process_ChangeMemberNickRst(a, group);
            break;
        case MemberInfoAdapter::MemberPush_InfoChange:
            CGroupMember::Save2DB(groupId, member);
            emit Signal_Info_Change(group, member);
            break;
        default:
            break;
    }
}

void CGroupMgr::Process_ChangeMemberNickRst(const MemberInfoAdapter& adapter, const CGroupDetail& group)
{
    const QString groupId = group.m_strGroupID;
    if (!IsGroupExist(groupId)) {
        RCS_LOG(1, "CGroupMgr::Process_ChangeMemberNickRst", "%s",
                "ChangeNick is failed! The GroupID is unValidGroupID!");
        return;
    }
    // An empty id read back means that no such member is stored. The save below is thus reached
    // only for a known member of a known group.
    if (CGroupMember(groupId, adapter.m_member.m_strUserID).GetMemberUserID().isEmpty()) {
        RCS_LOG(1, "CGroupMgr::Process_ChangeMemberNickRst", "%s",
                "ChangeNick is failed! The Member isn't in the Group!");
        return;
    }
    CGroupMember::Save2DB(groupId, adapter.m_member);
    emit Signal_Nick_Change(group, adapter.m_member);
}

void CGroupMgr::Process_NewMemberGroupRst(const MemberInfoAdapter& adapter)
{
    CGroupDetail joined = adapter.m_group;
    const QString groupId = joined.m_strGroupID;
    if (groupId.isEmpty())
        return;
    const QString own = grouplogic::OwnUserId();
    // Taken before anything is saved, so the decisions below rest on the state from before the
    // push.
    const CGroupDetail stored = grouplogic::StoredDetail(groupId);

    // The own application accepted. The push lists the new member among its members; the user
    // is told with his own record.
    if (stored.m_strProceeding == QLatin1String(kProceedingApply)) {
        // The pushed member is only the starting value. If m_members holds a record with the own
        // id, that one replaces it; an empty id or a role of 0 is then filled in.
        CGroupMemberDetail self = adapter.m_member;
        for (const CGroupMemberDetail& m : adapter.m_members)
            if (m.m_strUserID == own)
                self = m;
        if (self.m_strUserID.isEmpty())
            self.m_strUserID = own;
        if (self.m_nAffiliation == 0)
            self.m_nAffiliation = Affiliation_Member;
        // Ends the open application. Once this role is saved, CallBack_RejectApplyGroup no longer
        // sees the row as pending, so a late refusal cannot delete the joined group.
        joined.m_nAffiliation = Affiliation_Member;
        joined.m_strProceeding = QStringLiteral("");
        joined.m_nMsgPolicy = 2;
        CGroup::Save2DB(joined);
        CGroupMember::Save2DB(groupId, self);
        CGroupSummary inserted = ToGroupSummary(joined);
        inserted.m_nAffiliation = joined.m_nAffiliation;
        InsertGroupSummary(inserted);
        RefreshGroupList(this);
        // The push names the group only: its introduction, tags and category come with its
        // configuration, stored when the answer arrives.
        CGroup(groupId).Request_GetConfig();
        emit Signal_New_Member(joined, self, QString::fromLatin1(kProceedingApply));
        // Only the own record is saved on this path; other members in the push and the chat bar
        // notices below are not reached.
        return;
    }

    const bool manages =
        stored.m_nAffiliation == Affiliation_Owner || stored.m_nAffiliation == Affiliation_Admin;
    const bool storedChatBar = stored.m_nGroupType == GroupType_ChatBar;
    GroupMemberVec members;
    // Moves the own record to the front: 1001, own, 1003 becomes own, 1001, 1003. The group is
    // then saved before the others meet the IsGroupExist test, which would drop them if the user
    // joins with this same push.
    for (const CGroupMemberDetail& m : adapter.m_members)
        if (m.m_strUserID == own)
            members.prepend(m);
        else
            members.append(m);

    bool inviteeJoined = false, userJoinedChatBar = false, othersJoinedChatBar = false;
    for (CGroupMemberDetail m : members) {
        if (m.m_strUserID.isEmpty())
            continue;
        if (m.m_strUserID == own) {
            const CGroupSummary summary = ToGroupSummary(joined);
            // The two preassigned types are exempt, so their other owner rows stay.
            if (m.m_nAffiliation == Affiliation_Owner && summary.m_nGroupType != GroupType_Preassigned &&
                summary.m_nGroupType != GroupType_PreassignedTree) {
                // The user is the owner now: no earlier owner row stays.
                QVector<CGroupMemberSummary> rows;
                CGroup::GetMemberListInfo(groupId, &rows);
                for (const CGroupMemberSummary& row : rows)
                    if (row.m_nAffiliation == Affiliation_Owner && row.m_strUserID != own)
                        CGroupMember::DeleteFromDB(row.m_strUserID, groupId);
            }
            joined.m_nMsgPolicy = 2;
            // The role from the push's group wins, and the member record only fills a 0. The
            // summary was made before this step, so the role is copied into it again below.
            if (joined.m_nAffiliation == 0)
                joined.m_nAffiliation = m.m_nAffiliation;
            CGroup::Save2DB(joined);
            CGroupMember::Save2DB(groupId, m);
            CGroupSummary inserted = summary;
            inserted.m_nAffiliation = joined.m_nAffiliation;
            InsertGroupSummary(inserted);
            RefreshGroupList(this);
            // The push names the group only: its introduction, tags and category come with its
            // configuration, stored when the answer arrives.
            CGroup(groupId).Request_GetConfig();
            userJoinedChatBar = userJoinedChatBar || joined.m_nGroupType == GroupType_ChatBar;
            emit Signal_New_Member(joined, m, QString());
            continue;
        }
        if (!IsGroupExist(groupId)) {
            RCS_LOG(1, "CGroupMgr::Process_NewMemberGroupRst", "%s", "The GroupID is unValidGroupID!");
            continue;
        }
        // For an owner or administrator, a stored row with the proceeding "invite" means that an
        // invitation was accepted. The open mark is replaced in the row, and the signal says how
        // the member came in.
        if (manages &&
            CGroupMember(groupId, m.m_strUserID).GetMemberProceeding() == QLatin1String(kProceedingInvite)) {
            m.m_strProceeding = QStringLiteral("");
            CGroupMember::Save2DB(groupId, m);
            inviteeJoined = true;
            emit Signal_New_Member(stored, m, QString::fromLatin1(kProceedingInvite));
            continue;
        }
        othersJoinedChatBar = othersJoinedChatBar || storedChatBar;
        CGroupMember::Save2DB(groupId, m);
        emit Signal_New_Member(joined, m, QString());
    }
    // Builds one notice for the whole push, its text made from all pushed members and the mode. It
    // is saved as a message and in the session before the signal goes out.
    const auto notice = [&](int mode) {
        CMessage message =
            MakeTmpGroupNewMemberMessage(groupId, GetTmpGroupNewMemberText(mode, adapter.m_members));
        message.SaveToMsgDB();
        message.SaveToSessionDB();
        emit Signal_TmpGroupNewMemberNotify(message);
    };
    // The flags are independent, so one push can give several notices: the user and another member
    // joining a group already stored as a chat bar give mode 3, then mode 2. Ten members of one
    // kind still give a single notice.
    if (inviteeJoined && storedChatBar)
        notice(1);
    if (userJoinedChatBar)
        notice(3);
    if (othersJoinedChatBar)
        notice(2);
}
