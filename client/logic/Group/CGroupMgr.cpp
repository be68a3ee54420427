#include "client/logic/Group/CGroupMgr.h"

#include "client/core/KovEventMgr.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/db/DBGroup.h"
#include "client/logic/Login/CUser.h"
#include "client/logic/Login/GroupLoginHooks.h"

namespace {

// The login loads the account's groups wherever the group manager is part of the program.
const bool g_loginEntryInstalled = [] {
    GroupLoginHooks::Get().init = [] { CGroupMgr::GetInstance()->Init(); };
    return true;
}();

// The logo of a stored group: a built-in portrait named by the row's face (made to end in ".png"),
// or a picture file of that name in the group's face folder with the row's face address. A face
// that is not one plain file name, or a group id that is not one folder name, gives no logo.
void SetStoredLogo(const GroupInfoRow& row, CGroupSummary& summary)
{
    QString face = row.face;
    if (face.contains(QLatin1String("PortraitID_"))) {
        if (face.endsWith(QLatin1String(".jpg"))) {
            face.remove(QLatin1String(".jpg"));
            face += QLatin1String(".png");
        }
        if (SafeFileNamePart(face) != face)
            return;
        summary.m_strLogoPath = GetClientPath(kPathGroupPortrait) + face;
        summary.m_strLogoURL = face;
    } else if (!face.isEmpty()) {
        const QString folder = GetClientPath(kPathUserGroupFace, CUser::GetInstance()->GetUserID(),
                                             SafeFileNamePart(row.groupID));
        if (folder.isEmpty() || SafeFileNamePart(row.groupID).isEmpty() || SafeFileNamePart(face) != face)
            return;
        summary.m_strLogoPath = folder + face;
        summary.m_strLogoURL = row.faceURL;
    }
}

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

}  // namespace

CGroupMgr* CGroupMgr::GetInstance()
{
    static CGroupMgr* instance = new CGroupMgr;
    return instance;
}

CGroupMgr::CGroupMgr()
{
    KovEventMgr::GetInstance()->Attach(this);
}

CGroupMgr::~CGroupMgr()
{
    KovEventMgr::GetInstance()->Detach(this);
}

bool CGroupMgr::Init()
{
    m_bGroupListReceived = false;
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
        if (row.delFlag == 1 || affiliation == Affiliation_None)
            continue;
        InsertGroupSummary(SummaryOfRow(row, affiliation));
    }
    return true;
}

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
    m_bGroupListReceived = false;
}

bool CGroupMgr::InsertGroupSummary(const CGroupSummary& summary)
{
    RMutexGuard guard(&m_summaryLock);
    m_groupSummaries.insert(summary.m_strGroupID, summary);
    return true;
}

bool CGroupMgr::RemoveGroupSummary(const QString& groupId)
{
    RMutexGuard guard(&m_summaryLock);
    m_groupSummaries.remove(groupId);
    return true;
}

bool CGroupMgr::UpdateGroupSummaryFromDB(const QString& groupId)
{
    GroupInfoRow row;
    if (groupId.isEmpty() || DBGroup::DB_Group_GetSingleGroupInfo(QString(), row, groupId) != 1 ||
        row.groupID.isNull())
        return false;
    CGroupSummary summary = SummaryOfRow(row, StringToAffiliation(row.affiliation));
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

bool CGroupMgr::RemoveGroupPresence(const QString& groupId)
{
    // The member ids come from the member rows alone; no group object with all its members is made.
    QList<GroupMemberRow> members;
    DBGroup::DB_Group_GetGroupMembersInfo(QString(), members, groupId);
    for (const GroupMemberRow& member : members)
        RemoveMemberPresence(groupId, member.memberUserID);
    return true;
}

int CGroupMgr::GetMemberPresence(const QString& groupId, const QString& userId)
{
    RMutexGuard guard(&m_presenceLock);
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
