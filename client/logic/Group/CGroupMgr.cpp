/*
 * Keeps the logged-in user's groups, tree groups, member presence and message policies in memory,
 * and turns arriving answers into store writes and signals. The login hooks call Init and then the
 * group list request; answers come back through customEvent, which picks a handler by message id.
 * A handler parses its document into an adapter, deals with the error code, and writes the store
 * before the summaries are read again and a signal goes out. Member lists arrive in pages that are
 * gathered per group until the last one. Init and Reset drop what an earlier session was waiting
 * for.
 */
#include "client/logic/Group/CGroupMgr.h"

#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/MsgHeader.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/db/DBGroup.h"
#include "client/db/DBMessage.h"
#include "client/db/DbUserBatch.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Group/CGroup.h"
#include "client/logic/Group/CGroupMember.h"
#include "client/logic/Group/GroupAdapters.h"
#include "client/logic/Login/CUser.h"
#include "client/logic/Login/GroupLoginHooks.h"
#include "client/logic/Login/LoginManager.h"
#include "client/logic/Message/GroupMemberNames.h"
#include "client/services/CAB/CABResults.h"
#include "client/services/CAB/FaceManager.h"

#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTimer>

namespace {

// The login loads the account's groups wherever the group manager is part of the program.
const bool g_loginEntryInstalled = [] {
    // Just the functions are stored during static initialization. The manager, and the singletons
    // its constructor connects to, are not built until one of the hooks is called.
    GroupLoginHooks::Get().init = [] { CGroupMgr::GetInstance()->Init(); };
    GroupLoginHooks::Get().requestGroupList = [] { CGroupMgr::GetInstance()->Request_GetGroupList(); };
    return true;
}();

// The logo of a stored group (CGroup::StoredLogoPath) with its address: the portrait's name, or
// the row's face address for a picture file.
void SetStoredLogo(const GroupInfoRow& row, CGroupSummary& summary)
{
    // When there is no logo both summary texts stay untouched. For a portrait the address is the
    // part of the path after the last slash, so "x/PortraitID_3.png" gives "PortraitID_3.png".
    bool portrait = false;
    const QString logo = CGroup::StoredLogoPath(row.groupID, row.face, &portrait);
    if (logo.isEmpty())
        return;
    summary.m_strLogoPath = logo;
    summary.m_strLogoURL = portrait ? logo.mid(logo.lastIndexOf(QLatin1Char('/')) + 1) : row.faceURL;
}

// The affiliation is passed in already converted, because LoadGroupSummaryMapFromDB needs it
// beforehand to decide whether the row is wanted at all.
CGroupSummary SummaryOfRow(const GroupInfoRow& row, int affiliation)
{
    CGroupSummary summary;
    summary.m_strGroupID = row.groupID;
    summary.m_strGroupName = row.groupName;
    summary.m_strCreateTime = row.creatTime;
    summary.m_strMemberType = row.myType;
    SetStoredLogo(row, summary);
    summary.m_nGroupType = DBValueToGroupType(row.groupType);
    summary.m_nAffiliation = affiliation;
    return summary;
}

// The names of group members that the message records and views ask for: the stored member's
// display name; empty for a member that is not stored.
class StoredMemberNames : public GroupMemberNames
{
public:
    QString GetDisplayName(const QString& groupId, const QString& userId) const override
    {
        // The member is loaded from the store for every question, so a changed nick shows at once.
        // A missing row leaves the user id empty, and that is what tells an unknown member from a
        // known one without a nick.
        CGroupMember member(groupId, userId);
        return member.GetMemberUserID().isEmpty() ? QString() : member.GetDisplayName();
    }
};

}  // namespace

CGroupMgr* CGroupMgr::GetInstance()
{
    // The object lives on the heap and the static pointer does not delete it, so its destructor
    // does not run merely because the program ends.
    static CGroupMgr* instance = new CGroupMgr;
    return instance;
}

CGroupMgr::CGroupMgr()
{
    KovEventMgr::GetInstance()->Attach(this);
    // Install receives a pointer, so the object has to outlive the constructor; hence static. The
    // destructor installs null to take it out of use.
    static const StoredMemberNames names;
    GroupMemberNames::Install(&names);
    connect(CFaceManager::GetInstance(), &CFaceManager::SignalFacePath, this,
            &CGroupMgr::slotGroupFriendFaceDownload);
    connect(CUser::GetInstance(), &CUser::SigSetShowStatus, this, &CGroupMgr::slotUserPsChange);
    connect(CUser::GetInstance(), &CUser::SigUpdateMyInfoResult, this, &CGroupMgr::slotUserInfoChange);
}

CGroupMgr::~CGroupMgr()
{
    GroupMemberNames::Install(nullptr);
    KovEventMgr::GetInstance()->Detach(this);
}

// Starts a session: drops the waiting requests and tree queues of the previous one, then fills the
// summaries from the store. On false the summary map is empty, because it is cleared before the
// query.
bool CGroupMgr::Init()
{
    m_bGroupListReceived = false;
    // Results of the last session's requests are not waited for any more.
    m_pendingContexts.clear();
    CGroupMember::DropStrangerRequests();
    m_treeOwners.clear();
    m_treeMemberPages.clear();
    m_treePageNumbers.clear();
    m_memberIds.clear();
    if (!LoadGroupSummaryMapFromDB()) {
        RCS_LOG(1, "CGroupMgr::Init", "%s", "Load group summary map failed!");
        return false;
    }
    return true;
}

bool CGroupMgr::LoadGroupSummaryMapFromDB()
{
    ClearGroupSummaryMap();
    QList<GroupInfoRow> rows;
    if (DBGroup::DB_Group_GetGroupInfo(QString(), rows) != 1) {
        RCS_LOG(1, "CGroupMgr::LoadGroupSummaryMapFromDB", "%s", "Get group summary map failed from db");
        return false;
    }
    for (const GroupInfoRow& row : rows) {
        const int affiliation = StringToAffiliation(row.affiliation);
        // Rows marked deleted and groups in which the own user has no role stay in the store but
        // get no summary. IsGroupExist is therefore false for them, and handlers that check it
        // ignore their notices.
        if (row.delFlag == 1 || affiliation == Affiliation_None)
            continue;
        InsertGroupSummary(SummaryOfRow(row, affiliation));
    }
    return true;
}

// Empties the session's state without loading anything, unlike Init. It also drops presence,
// policies and collected member pages, and stops the tree timer so that no queued tree request
// follows.
void CGroupMgr::Reset()
{
    ClearGroupSummaryMap();
    {
        RMutexGuard guard(&m_treeGroupLock);
        m_treeGroups.clear();
    }
    {
        RMutexGuard guard(&m_presenceLock);
        m_memberPresence.clear();
    }
    m_msgPolicies.clear();
    m_memberPages.clear();
    m_memberIds.clear();
    m_pendingContexts.clear();
    CGroupMember::DropStrangerRequests();
    m_treeOwners.clear();
    m_treeMemberPages.clear();
    m_treePageNumbers.clear();
    // The timer may not have been made yet, so the pointer is checked first.
    if (m_treeTimer)
        m_treeTimer->stop();
    m_bGroupListReceived = false;
}

bool CGroupMgr::InsertGroupSummary(const CGroupSummary& summary)
{
    RMutexGuard guard(&m_summaryLock);
    // An existing summary under the same id is replaced, which is how UpdateGroupSummaryFromDB
    // refreshes one.
    m_groupSummaries.insert(summary.m_strGroupID, summary);
    return true;
}

bool CGroupMgr::RemoveGroupSummary(const QString& groupId)
{
    RMutexGuard guard(&m_summaryLock);
    m_groupSummaries.remove(groupId);
    return true;
}

// Reads one group again after its row was written. It does not look at the deleted mark or at the
// role, so callers decide beforehand whether the group belongs in the map.
bool CGroupMgr::UpdateGroupSummaryFromDB(const QString& groupId)
{
    GroupInfoRow row;
    // A successful query can still have found nothing; the null group id shows that case.
    if (groupId.isEmpty() || DBGroup::DB_Group_GetSingleGroupInfo(QString(), row, groupId) != 1 ||
        row.groupID.isNull())
        return false;
    CGroupSummary summary = SummaryOfRow(row, StringToAffiliation(row.affiliation));
    // A group without a name is shown by its id. This is done for the summary alone and is not
    // written back to the row.
    if (summary.m_strGroupName.isEmpty())
        summary.m_strGroupName = groupId;
    return InsertGroupSummary(summary);
}

bool CGroupMgr::ClearGroupSummaryMap()
{
    RMutexGuard guard(&m_summaryLock);
    m_groupSummaries.clear();
    return true;
}

bool CGroupMgr::IsGroupExist(const QString& groupId) const
{
    return m_groupSummaries.contains(groupId);
}

CGroupSummary CGroupMgr::GetGroupSummary(const QString& groupId) const
{
    // An unknown id gives a default-made summary, so a caller that must tell the difference has to
    // ask IsGroupExist.
    return m_groupSummaries.value(groupId);
}

QStringList CGroupMgr::GetAllGroupIDs() const
{
    return m_groupSummaries.keys();
}

QStringList CGroupMgr::GetGroupIDsByType(int type, int affiliation) const
{
    QStringList ids;
    for (const CGroupSummary& summary : m_groupSummaries)
        if (summary.m_nGroupType == type && summary.m_nAffiliation == affiliation)
            ids << summary.m_strGroupID;
    return ids;
}

bool CGroupMgr::InsertTreeGroup(const CTreeGroupItem& item)
{
    RMutexGuard guard(&m_treeGroupLock);
    m_treeGroups.insert(item.groupid, item);
    return true;
}

bool CGroupMgr::RemoveTreeGroup(const QString& groupId)
{
    RMutexGuard guard(&m_treeGroupLock);
    m_treeGroups.remove(groupId);
    return true;
}

CTreeGroupItem CGroupMgr::GetTreeGroupItem(const QString& groupId) const
{
    return m_treeGroups.value(groupId);
}

QStringList CGroupMgr::GetAllTreeGroupIDs() const
{
    return m_treeGroups.keys();
}

// Presence is kept in one flat map with a joined key: group "g1" and user "u7" give "g1,u7". A
// whole group therefore cannot be removed by its id alone, which is why RemoveGroupPresence needs
// the member ids.
QString CGroupMgr::PresenceKey(const QString& groupId, const QString& userId)
{
    return groupId + QLatin1Char(',') + userId;
}

bool CGroupMgr::SetMemberPresence(const QString& groupId, const QString& userId, int presence)
{
    RMutexGuard guard(&m_presenceLock);
    m_memberPresence.insert(PresenceKey(groupId, userId), presence);
    return true;
}

bool CGroupMgr::RemoveMemberPresence(const QString& groupId, const QString& userId)
{
    RMutexGuard guard(&m_presenceLock);
    m_memberPresence.remove(PresenceKey(groupId, userId));
    return true;
}

// The ids are read from the store, so this has to run while the group's member rows still exist;
// afterwards it would find nobody and leave the presence entries behind.
bool CGroupMgr::RemoveGroupPresence(const QString& groupId)
{
    // The member ids come from the member rows alone; no group object with all its members is made.
    for (const QString& userId : CGroup::StoredMemberIDs(groupId))
        RemoveMemberPresence(groupId, userId);
    return true;
}

int CGroupMgr::GetMemberPresence(const QString& groupId, const QString& userId)
{
    RMutexGuard guard(&m_presenceLock);
    // A missing entry and a stored 0 are treated alike: both give 8, while a stored 2 comes back
    // as 2.
    const int presence = m_memberPresence.value(PresenceKey(groupId, userId), 0);
    return presence == 0 ? 8 : presence;
}

bool CGroupMgr::SetGroupMsgPolicy(const QString& groupId, int policy)
{
    m_msgPolicies.insert(groupId, policy);
    return true;
}

bool CGroupMgr::RemoveGroupMsgPolicy(const QString& groupId)
{
    m_msgPolicies.remove(groupId);
    return true;
}

int CGroupMgr::GetGroupMsgPolicy(const QString& groupId) const
{
    return m_msgPolicies.value(groupId, 0);
}

void CGroupMgr::customEvent(QEvent* event)
{
    // Events of other classes give null here and are dropped without being passed on.
    auto* base = dynamic_cast<KovBaseEvent*>(event);
    if (!base)
        return;
    const QByteArray body = base->GetBody();
    // The stream is read by the cases whose body is a serialized structure (0x2003, 0x7006 and
    // 0x7009). The XML cases use the raw bytes, and the tree cases go through
    // ObjectFromByteStream.
    QDataStream stream(body);
    CXML document;
    switch (base->GetMsgId()) {
        case 0x5014:
            document.SetDoc(body.constData());
            CallBack_SearchGroup(document);
            break;
        case 0x5019:
        case 0x501A:
        case 0x501B:
        case 0x501C:
        case 0x501D:
        case 0x501E: {
            // The table is indexed by the distance from 0x5019, so its order has to follow the
            // message ids: 0x501C gives 3, which is ErrorCallBack_ApplyGroup. A new id needs both
            // its case label and its place in the table.
            static void (CGroupMgr::*const errors[])(CXML&) = {
                &CGroupMgr::ErrorCallBack_InviteGroup,       &CGroupMgr::ErrorCallBack_AcceptInviteGroup,
                &CGroupMgr::ErrorCallBack_RejectInviteGroup, &CGroupMgr::ErrorCallBack_ApplyGroup,
                &CGroupMgr::ErrorCallBack_RejectApplyGroup,  &CGroupMgr::ErrorCallBack_QuitGroup};
            document.SetDoc(body.constData());
            (this->*errors[base->GetMsgId() - 0x5019])(document);
            break;
        }
        case 0x2003: {
            struFriendDetiailInfoSet answer;
            // The answer is read even when the request failed, since Process_NotFriendInfo needs
            // the rest of it to find the waiting context.
            stream >> answer;
            if (!base->GetResult()) {
                RCS_LOG(1, "CGroupMgr::customEvent", "%s", "Get not friend info error!");
                answer.ProfileList.clear();  // the request is over: its context is still let go
            }
            Process_NotFriendInfo(answer);
            break;
        }
        case 0x2018:
            if (!base->GetResult()) {
                RCS_LOG(1, "CGroupMgr::customEvent", "%s", "Get not friend info error!");
                break;
            }
            Process_MemberFaceResult(QString::fromUtf8(body));
            break;
        case 0x7006: {
            UploadFileResultInfo result;
            stream >> result;
            Process_UploadResultData(result);
            break;
        }
        case 0x7009: {
            DownloadFileResultInfo result;
            stream >> result;
            Process_DownloadResultData(result);
            break;
        }
        case 0x5001:
        case 0x5002:
        case 0x5003:
        case 0x5004:
        case 0x5005:
        case 0x5006:
        case 0x5007:
        case 0x5008:
        case 0x5009:
        case 0x500A:
        case 0x500B:
        case 0x500F:
        case 0x5010: {
            // Indexed by the distance from 0x5001. The three null entries hold the places of
            // 0x500C, 0x500D and 0x500E, which have cases of their own; without them 0x500F (index
            // 14) would reach the wrong handler. Adding one of those three ids to the labels above
            // would call a null pointer.
            static void (CGroupMgr::*const handlers[])(CXML&) = {&CGroupMgr::Create_NtfCallBack,
                                                                 &CGroupMgr::CallBack_InviteGroup,
                                                                 &CGroupMgr::CallBack_RejectInviteGroup,
                                                                 &CGroupMgr::CallBack_NickChange,
                                                                 &CGroupMgr::CallBack_MemberInfoChange,
                                                                 &CGroupMgr::CallBack_SetAffiliation,
                                                                 &CGroupMgr::CallBack_ApplyGroup,
                                                                 &CGroupMgr::CallBack_AcceptApplyGroup,
                                                                 &CGroupMgr::CallBack_RejectApplyGroup,
                                                                 &CGroupMgr::CallBack_NewMemberGroup,
                                                                 &CGroupMgr::CallBack_QuitGroup,
                                                                 nullptr,
                                                                 nullptr,
                                                                 nullptr,
                                                                 &CGroupMgr::MemberRemove_NtfCallBack,
                                                                 &CGroupMgr::MemberKicked_NtfCallBack};
            document.SetDoc(body.constData());
            (this->*handlers[base->GetMsgId() - 0x5001])(document);
            break;
        }
        case 0x500C:
        case 0x500D:
            document.SetDoc(body.constData());
            // Two message ids share this handler, so the id is passed along to tell them apart.
            Delete_NtfCallBack(base->GetMsgId(), document);
            break;
        case 0x500E:
            document.SetDoc(body.constData());
            GetList_NtfCallBack(document);
            break;
        case 0x5011:
            document.SetDoc(body.constData());
            GetGroupConfig_NtfCallBack(document);
            break;
        case 0x5012:
            document.SetDoc(body.constData());
            SubmitGroupConfig_NtfCallBack(document);
            break;
        case 0x5013:
            document.SetDoc(body.constData());
            GroupConfigUpdate_NtfCallBack(document);
            break;
        case 0x5017:
            document.SetDoc(body.constData());
            GetMemberPresence_NtfCallBack(document);
            break;
        case 0x5018:
            document.SetDoc(body.constData());
            GetMemberList_NtfCallBack(document);
            break;
        case 0xA007: {
            struGetGroupRootTreeRes result;
            ObjectFromByteStream(body.constData(), body.size(), &result);
            Process_GetGroupTreeRootListRst(result);
            break;
        }
        case 0xA009: {
            struJoinGroupTreeRes result;
            ObjectFromByteStream(body.constData(), body.size(), &result);
            emit Signal_JoinToGroupRst(result);
            break;
        }
        case 0xA00A: {
            struSendGroupTreeNoticeRes result;
            ObjectFromByteStream(body.constData(), body.size(), &result);
            emit Signal_SendNotice(result);
            break;
        }
        case 0xA00B: {
            struGetAllGroupTreeRes result;
            ObjectFromByteStream(body.constData(), body.size(), &result);
            Process_GetAllGroupTreeListRst(result);
            break;
        }
        case 0xA00C:
        case 0xA00D: {
            // Both ids carry the same structure; the id alone decides whether it is handled as a
            // full member list or as one page.
            struGetGroupTreeMemberRes result;
            ObjectFromByteStream(body.constData(), body.size(), &result);
            if (base->GetMsgId() == 0xA00C)
                Process_GetGroupTreeMemberListRst(result);
            else
                Process_GetGroupTreeMemberListRstByPage(result);
            break;
        }
        default:
            break;
    }
}

// Publishes the own presence once the friend list is ready, the login is complete and nothing has
// been published yet. Otherwise it does nothing, so it may be called after every outcome of the
// group list request.
void CGroupMgr::ReleasePresence()
{
    CUser* user = CUser::GetInstance();
    if (CFriendMgr::GetInstance()->IsFriendListReady() && !user->IsPresencePublished() &&
        LoginManager::GetInstance()->IsLogined())
        user->PublishPresence(user->GetMyStatus());
}

int CGroupMgr::Request_GetGroupList(int affiliation)
{
    const QString own = CUser::GetInstance()->GetUserID();
    if (own.isEmpty()) {
        RCS_LOG(1, "CGroupMgr::Request_GetGroupList", "%s", "The own user id is empty!");
        // This return comes before any request is made; the received flag and the presence stay as
        // they were.
        return 4;
    }
    GetGroupListAdapter adapter;
    adapter.m_member.m_strUserID = own;
    adapter.m_member.m_nAffiliation = affiliation;
    const int result = ExecuteGroupCommand(GroupCommand_GetList, adapter);
    // A command that was not sent will bring no answer, so the list counts as received now.
    // Without this the presence would go on waiting for GetList_NtfCallBack.
    if (result != GroupRequest_Sent) {
        m_bGroupListReceived = true;
        ReleasePresence();
    }
    return result;
}

void CGroupMgr::GetList_NtfCallBack(CXML& document)
{
    GetGroupListAdapter adapter;
    adapter.parser(&document);
    // The flag says that the server has answered, not that it succeeded; it is set before the
    // error is examined. The signal's text carries the outcome: an error code, "-1" for an answer
    // without a list, or no text on success.
    m_bGroupListReceived = true;
    if (adapter.m_nErrorCode != 0) {
        RCS_LOG(1, "CGroupMgr::GetList_NtfCallBack", "Get group list failed: %d", adapter.m_nErrorCode);
        emit Response_GetGroupList(QString::number(adapter.m_nErrorCode));
    } else if (!document.FindByPath("/group/query")) {
        // Without a list the stored groups cannot be compared with it: nothing is deleted.
        RCS_LOG(1, "CGroupMgr::GetList_NtfCallBack", "%s", "The group list answer holds no list!");
        emit Response_GetGroupList(QStringLiteral("-1"));
    } else {
        Process_GetGroupListRst(adapter.m_groups);
    }
    ReleasePresence();
}

void CGroupMgr::Process_GetGroupListRst(const QMap<QString, GroupListItem>& groups)
{
    CUser* user = CUser::GetInstance();
    const QString own = user->GetUserID();
    QStringList treeOwners;
    {
        // The rows of every listed group, with its owner and own member rows, are committed at once,
        // before the tree requests and the signal.
        const DbUserBatch batch;
        for (const GroupListItem& item : groups) {
            CGroupDetail detail = item.group;
            const QString groupId = detail.m_strGroupID;
            if (groupId.isEmpty())
                continue;
            // The logo address is taken from the summary before the row is saved and the summary
            // reloaded; later it would already be the new one and no change could be seen.
            QString knownLogo;
            if (IsGroupExist(groupId)) {
                knownLogo = GetGroupSummary(groupId).m_strLogoURL;
                SetGroupMsgPolicy(groupId, detail.m_nMsgPolicy);
                // Brings a portrait into the form with an underscore, "PortraitID:5" becoming
                // "PortraitID_5", before it is saved and compared with knownLogo.
                detail.m_strLogoURL.replace(QLatin1String("PortraitID:"), QLatin1String("PortraitID_"));
                detail.m_strLogoPath.replace(QLatin1String("PortraitID:"), QLatin1String("PortraitID_"));
            } else {
                RCS_LOG(2, "CGroupMgr::Process_GetGroupListRst", "%s", "found new group.");
            }
            CGroup::Save2DB(detail);
            if (!detail.m_strLogoURL.isEmpty() && detail.m_strLogoURL != knownLogo) {
                CGroupDetail stored;
                // The detail is loaded back from the row just saved, so the logo refresh works on
                // the stored group and not on the list entry alone.
                if (CGroup::LoadGroupDetailFromDB(groupId, stored))
                    CGroup::RefreshGroupLogo(stored, detail.m_strLogoURL, nullptr);
            }
            // A listed group in which the own user has no role gets its row but no summary, the
            // same rule that LoadGroupSummaryMapFromDB applies.
            if (detail.m_nAffiliation != Affiliation_None)
                UpdateGroupSummaryFromDB(groupId);

            CGroupMemberDetail owner = item.owner;
            owner.m_nAffiliation = Affiliation_Owner;
            // One owner can have several tree groups in the list; the check for duplicates makes
            // sure that the tree is asked for once per owner.
            if (detail.m_nGroupType == GroupType_PreassignedTree &&
                detail.m_nAffiliation != Affiliation_None && !owner.m_strUserID.isEmpty() &&
                !treeOwners.contains(owner.m_strUserID))
                treeOwners << owner.m_strUserID;
            // For the two preassigned types the listed owner is not written as a member row.
            if (detail.m_nGroupType != GroupType_Preassigned &&
                detail.m_nGroupType != GroupType_PreassignedTree && !owner.m_strUserID.isEmpty())
                CGroup::SaveGroupMembers2DB(groupId, {owner});
            // If the own user is the owner, the row saved above already describes them with the
            // owner's role, and a second save is not made here.
            if (owner.m_strUserID != own) {
                CGroupMemberDetail self;
                self.m_strUserID = own;
                self.m_nAffiliation = detail.m_nAffiliation;
                // The nick already stored for this group is kept. Filling in the shown name
                // straight away would replace a nick chosen for the group each time the list
                // arrives.
                self.m_strNick = CGroup::StoredMemberNick(groupId, own);
                if (self.m_strNick.isEmpty())
                    self.m_strNick = user->GetShowName();
                self.m_strDesc = user->GetIntroduction();
                self.m_strLogoURL = user->GetPhotoUrl();
                CGroup::SaveGroupMembers2DB(groupId, {self});
            }
        }
    }
    // The owners' trees are asked for one after another, spaced by a timer.
    for (const QString& owner : treeOwners)
        if (!m_treeOwners.contains(owner))
            m_treeOwners << owner;
    // While the timer is active the queue is merely lengthened, so the requests keep their
    // spacing; an idle queue has to be started by hand.
    if (!m_treeTimer || !m_treeTimer->isActive())
        RequestNextTreeOwner();

    // The stored groups the list no longer names: an owned one goes with its messages, any other is
    // marked deleted and loses its chat session.
    QStringList gone;
    for (const CGroupSummary& summary : m_groupSummaries) {
        const QString& groupId = summary.m_strGroupID;
        if (groups.contains(groupId))
            continue;
        // The role is read from the stored member row and not from the summary. It decides between
        // removing the group for good and keeping its row with a deleted mark, which
        // LoadGroupSummaryMapFromDB then skips.
        if (CGroup::StoredMemberAffiliation(groupId, own) == Affiliation_Owner) {
            CGroup::DeleteFromDB(groupId);
        } else {
            CGroup::SaveDelFlag2DB(groupId, 1);
            DBMessage::DB_MSG_DeleteMsgSessionRecord(QString(), QString(), groupId, 2);
        }
        // The ids are collected first because RemoveGroupSummary changes the very map this loop
        // walks through.
        gone << groupId;
    }
    for (const QString& groupId : gone)
        RemoveGroupSummary(groupId);
    emit Response_GetGroupList(QString());
}

void CGroupMgr::GetMemberList_NtfCallBack(CXML& document)
{
    GetMemberListAdapter adapter;
    adapter.parser(&document);
    const QString groupId = adapter.m_strGroupID;
    if (adapter.m_nErrorCode != 0) {
        RCS_LOG(1, "CGroupMgr::GetMemberList_NtfCallBack", "Member list failed, group=%s, error=%d",
                groupId.toUtf8().constData(), adapter.m_nErrorCode);
        // Pages gathered so far are dropped with the error, so that a later request starts from
        // nothing and does not mix two runs.
        m_memberPages.remove(groupId);
        m_memberIds.remove(groupId);
        emit Response_GetGroupMember(groupId, adapter.m_nErrorCode, adapter.m_strErrorReason);
        return;
    }
    // The page number and size come back with the answer. Without both it is impossible to tell
    // whether another page follows, so the answer is not used.
    if (!adapter.m_appExtend.contains(QStringLiteral("pageid")) ||
        !adapter.m_appExtend.contains(QStringLiteral("pagesize")))
        return;
    const int size = adapter.m_appExtend.value(QStringLiteral("pagesize")).toInt();
    const int page = adapter.m_appExtend.value(QStringLiteral("pageid")).toInt();
    QMap<QString, MemberListItem>& collected = m_memberPages[groupId];
    bool named = false;  // the page names a member the earlier pages did not
    for (auto it = adapter.m_members.cbegin(); it != adapter.m_members.cend(); ++it) {
        // Compared before the insert, or every member would count as known. A server that repeats
        // the same page then brings no new name, and that ends the paging.
        named = named || !collected.contains(it.key());
        collected.insert(it.key(), it.value());
    }
    Process_GetMemberListRst(adapter.m_members, groupId);
    // A page filled to its size may have a successor. With size 50, a page of 50 leads to another
    // request and one of 23 ends the list; exactly 100 members take a third, empty page to finish.
    const bool full = size > 0 && adapter.m_members.size() == size;
    if (full && named && page + 1 < kMaxMemberPages) {
        int result = CGroup::Request_GetMemberList(groupId, page + 1, size);
        // Up to three further tries are made, and just for GroupRequest_Failed; any other result
        // ends the loop at once.
        for (int retry = 0; result == GroupRequest_Failed && retry < 3; ++retry)
            result = CGroup::Request_GetMemberList(groupId, page + 1, size);
        return;
    }
    // A full page gets here when it named nobody new or the page limit was reached. What has been
    // collected is then treated as the whole list.
    if (full)
        RCS_LOG(1, "CGroupMgr::GetMemberList_NtfCallBack", "Member list of group %s ends at page %d",
                groupId.toUtf8().constData(), page);
    // A copy is handed over because the callee removes this group's entry from m_memberPages, to
    // which the collected reference points.
    Process_DealMemberListRst(QMap<QString, MemberListItem>(collected), groupId);
}

void CGroupMgr::Process_GetMemberListRst(const QMap<QString, MemberListItem>& members, const QString& groupId)
{
    GroupMemberVec vec;
    for (const MemberListItem& item : members) {
        // Presence goes into memory, while the other member data goes to the store. It is set
        // before the signal, so a receiver that asks GetMemberPresence gets the new value.
        SetMemberPresence(groupId, item.member.m_strUserID, item.member.m_nPresence);
        vec.append(item.member);
    }
    // MemberIds carries the group's known ids from one page to the next and is used again when the
    // list is complete.
    CGroup::SaveGroupMembers2DB(vec, MemberIds(groupId));
    emit Response_GetPartMember(groupId, vec);
}

// Finishes a list once all its pages are in. It must not run on a single page, since every stored
// member absent from the given map is deleted.
void CGroupMgr::Process_DealMemberListRst(const QMap<QString, MemberListItem>& members,
                                          const QString& groupId)
{
    emit Signal_MemberInfo(CUser::GetInstance()->GetUserID());
    GroupMemberVec all;
    all.reserve(members.size());
    for (const MemberListItem& item : members)
        all.append(item.member);
    CGroup::RefreshMemberFace(all);
    // The stored member ids alone (as the page saves kept them); the members' pictures and
    // presence are not needed here.
    const QSet<QString> stored = CGroup::StoredMemberIDs(MemberIds(groupId));
    for (const QString& userId : stored)
        if (!members.contains(userId))
            CGroupMember::DeleteFromDB(userId, groupId);
    m_memberIds.remove(groupId);
    emit Response_GetGroupMember(groupId, 0, QString());
    // The pages are let go last, after the signal; the next list for this group starts with an
    // empty collection.
    m_memberPages.remove(groupId);
}

GroupMemberIds& CGroupMgr::MemberIds(const QString& groupId)
{
    // The entry is made on first use. The reference points into m_memberIds, so it must not be
    // kept past a removal of the group or a clearing of the map.
    GroupMemberIds& known = m_memberIds[groupId];
    known.groupID = groupId;
    return known;
}

void CGroupMgr::GetMemberPresence_NtfCallBack(CXML& document)
{
    GetPresenceAdapter adapter;
    adapter.parser(&document);
    if (adapter.m_nErrorCode != 0) {
        RCS_LOG(1, "CGroupMgr::GetMemberPresence_NtfCallBack", "Presence failed, group=%s, error=%d",
                adapter.m_strGroupID.toUtf8().constData(), adapter.m_nErrorCode);
        emit Response_GetMemberPresence(adapter.m_strGroupID, adapter.m_results, adapter.m_nErrorCode,
                                        adapter.m_strErrorReason);
        return;
    }
    Process_GetMemberPresenceRst(adapter.m_strGroupID, adapter.m_results);
}

void CGroupMgr::Process_GetMemberPresenceRst(const QString& groupId, const GroupMemberVec& members)
{
    // The map is updated in full before the signal, so a receiver can read any listed member's
    // presence at once.
    for (const CGroupMemberDetail& member : members)
        SetMemberPresence(groupId, member.m_strUserID, member.m_nPresence);
    emit Response_GetMemberPresence(groupId, members, 0, QString());
}

void CGroupMgr::GetGroupConfig_NtfCallBack(CXML& document)
{
    GetGroupInfoAdapter adapter;
    adapter.parser(&document);
    CGroupDetail detail = adapter.m_group;
    if (adapter.m_nErrorCode != 0) {
        RCS_LOG(1, "CGroupMgr::GetGroupConfig_NtfCallBack", "Get config failed, group=%s, error=%d",
                detail.m_strGroupID.toUtf8().constData(), adapter.m_nErrorCode);
        emit Response_GetGroupConfig(QString::number(adapter.m_nErrorCode), detail);
        return;
    }
    // A late answer for a group that is no longer in the summaries is dropped; saving it would
    // bring a row back for a group the user has left.
    if (!IsGroupExist(detail.m_strGroupID))
        return;
    CGroup::Save2DB(detail);
    UpdateGroupSummaryFromDB(detail.m_strGroupID);
    // The path comes from the summary that was just reloaded from the saved row, so the receiver
    // gets a local file and not merely an address.
    detail.m_strLogoPath = GetGroupSummary(detail.m_strGroupID).m_strLogoPath;
    emit Response_GetGroupConfig(QString(), detail);
}

void CGroupMgr::SubmitGroupConfig_NtfCallBack(CXML& document)
{
    ConfigGroupInfoAdapter adapter;
    adapter.parser(&document);
    CGroupDetail detail = adapter.m_group;
    const QString groupId = detail.m_strGroupID;
    if (adapter.m_nErrorCode != 0) {
        RCS_LOG(1, "CGroupMgr::SubmitGroupConfig_NtfCallBack", "Submit config failed, group=%s, error=%d",
                groupId.toUtf8().constData(), adapter.m_nErrorCode);
        emit Response_SubmitGroupConfig(QString::number(adapter.m_nErrorCode), detail);
        return;
    }
    if (!IsGroupExist(groupId))
        return;
    if (!detail.m_strLogoURL.isEmpty()) {
        if (!detail.m_strLogoURL.contains(QLatin1String("PortraitID"))) {
            // The uploaded picture waits in the temporary folder under the group's id; it becomes
            // the group's logo file. Both paths are made of single names only, so neither can
            // leave the user's folder whatever the id holds.
            const QString own = CUser::GetInstance()->GetUserID();
            const QString name = SafeFileNamePart(groupId);
            const QString temp = GetClientPath(kPathUserTemp, own);
            const QString folder = GetClientPath(kPathUserGroupFace, own, name);
            // The file type is judged by the address: one that contains ".jpg" is taken as a JPEG
            // file, anything else as PNG. The temporary file must have been given the same suffix
            // for the copy to find it.
            const QString suffix = detail.m_strLogoURL.contains(QLatin1String(".jpg"))
                                       ? QStringLiteral(".jpg")
                                       : QStringLiteral(".png");
            if (name.isEmpty() || temp.isEmpty() || folder.isEmpty()) {
                RCS_LOG(1, "CGroupMgr::SubmitGroupConfig_NtfCallBack", "%s", "No logo folder for the group");
                return;
            }
            // For a group "88" with a PNG logo the file "Group/88.png" of the temporary folder
            // becomes "GroupLogo.png" in the group's own folder.
            const QString source = temp + QStringLiteral("Group/") + name + suffix;
            const QString target = folder + QStringLiteral("GroupLogo") + suffix;
            QDir().mkpath(folder);
            // QFile::copy does not overwrite an existing file, so the previous logo has to be
            // removed before the copy.
            QFile::remove(target);
            if (!QFile::copy(source, target)) {
                RCS_LOG(1, "CGroupMgr::SubmitGroupConfig_NtfCallBack", "Copy group logo failed, group=%s",
                        groupId.toUtf8().constData());
                return;
            }
            detail.m_strLogoPath = target;
        } else {
            // A portrait needs no file copy. Its colon becomes an underscore, "PortraitID:4"
            // giving "PortraitID_4", and the bare name serves as the path as well.
            detail.m_strLogoURL.replace(QLatin1Char(':'), QLatin1Char('_'));
            detail.m_strLogoPath = detail.m_strLogoURL;
        }
    }
    CGroup::Save2DB(detail);
    UpdateGroupSummaryFromDB(groupId);
    // The signal carries the group as loaded from the store after the save, so the receiver also
    // gets the fields that were not part of the submitted change.
    emit Response_SubmitGroupConfig(QString(), CGroup(groupId).GetDetail());
}

void CGroupMgr::GroupConfigUpdate_NtfCallBack(CXML& document)
{
    GetGroupInfoAdapter adapter;
    adapter.parser(&document);
    const CGroupDetail detail = adapter.m_group;
    const QString groupId = detail.m_strGroupID;
    if (!IsGroupExist(groupId))
        return;
    // The summary is copied before the row is saved, because the logo comparison below needs the
    // old address.
    const CGroupSummary summary = GetGroupSummary(groupId);
    if (summary.m_nAffiliation == Affiliation_Owner && summary.m_nGroupType != GroupType_Preassigned &&
        summary.m_nGroupType != GroupType_PreassignedTree)
        return;  // the owner's own change: handled with the answer to it
    CGroup::Save2DB(detail);
    if (summary.m_strLogoURL != detail.m_strLogoURL) {
        RCS_LOG(2, "CGroupMgr::GroupConfigUpdate_NtfCallBack", "Logo of group %s changed",
                groupId.toUtf8().constData());
        // The group is loaded after Save2DB, so the refresh starts from the new row. The summary
        // is read again after that, and the signal comes last with the stored state.
        CGroup(groupId).RefreshGroupLogo(detail.m_strLogoURL, nullptr);
    }
    UpdateGroupSummaryFromDB(groupId);
    emit Signal_GroupConfigUpdate(CGroup(groupId).GetDetail());
}
