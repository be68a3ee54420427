// The enterprise tree groups of the portal: the requests (root groups, the whole tree of an
// account, a group's members whole or by page, joining, notices) and their results. The requests
// carry the login token in their records; neither the records nor the token are ever logged.
#include "client/core/ClientConfig.h"
#include "client/core/KovTextFunctions.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/db/DBBusiness.h"
#include "client/logic/Group/CGroup.h"
#include "client/logic/Group/CGroupMember.h"
#include "client/logic/Group/CGroupMgr.h"
#include "client/logic/Group/GroupLogicSupport.h"
#include "client/logic/Group/TreeGroupRecords.h"
#include "client/logic/Login/CUser.h"
#include "client/services/Portal/PortalApi.h"

#include <QtCore/QSet>

namespace {

const qint32 kTreeSeqId = 1000;

// Fills the head every tree request starts with; false while offline.
bool PrepareTreeRequest(GroupTreeRequest& request)
{
    CUser* user = CUser::GetInstance();
    if (user->IsOffline())
        return false;
    request.timeout = 30;
    request.token = user->GetToken();
    return true;
}

int TreeRequestPosted(qint32 result, const char* what)
{
    if (result == 0)
        return 1;
    RCS_LOG(1, "CGroupMgr", "%s: the portal refused the request", what);
    return 2;
}

// The members of a tree page as group members; an affiliation the portal does not spell as one
// of its three roles is stored as 0.
GroupMemberVec ToGroupMembers(const MemberTreeListMap& members)
{
    GroupMemberVec out;
    for (const CTreeGroupMemberItem& item : members) {
        CGroupMemberDetail member;
        if (!TreeMemberToGroupMember(item, member)) {
            member.m_strUserID = item.gpmemid;
            member.m_strNick = BoundedPeerText(item.nick);
            member.m_strDesc = item.desc;
            member.m_strLogoURL = item.logo;
        }
        if (!member.m_strUserID.isEmpty())
            out.append(member);
    }
    return out;
}

// Deletes the stored members of the group that `members` does not name.
void DeleteMembersNotIn(GroupMemberIds& stored, const MemberTreeListMap& members)
{
    const QSet<QString> ids = CGroup::StoredMemberIDs(stored);
    for (const QString& userId : ids)
        if (!members.contains(userId))
            CGroupMember::DeleteFromDB(userId, stored.groupID);
}

}  // namespace

int CGroupMgr::Request_GetGroupTreeRoot(const QStringList& accounts)
{
    struGetGroupRootTree request;
    if (!PrepareTreeRequest(request))
        return 18;
    request.accounts = accounts;
    return TreeRequestPosted(GetOwerRootGroup(kTreeSeqId, request), "Request_GetGroupTreeRoot");
}

int CGroupMgr::Request_GetGroupTreeMember(const QString& /*account*/, const QString& groupId,
                                          const QString& relationId)
{
    struGetGroupTreeMember request;
    if (!PrepareTreeRequest(request))
        return 18;
    request.account = grouplogic::OwnUserId();
    request.groupid = groupId;
    request.grouprelationid = relationId;
    return TreeRequestPosted(GetGroupTreeMemberInfo(kTreeSeqId, request), "Request_GetGroupTreeMember");
}

int CGroupMgr::Request_JoinGroupTree(const QString& /*account*/, const QString& groupId,
                                     const QString& relationId, const QString& firstNickName,
                                     const QString& reason)
{
    struJoinGroupTreeInvite request;
    if (!PrepareTreeRequest(request))
        return 18;
    request.account = grouplogic::OwnUserId();
    request.groupid = groupId;
    request.grouprelationid = relationId;
    request.firstnickname = firstNickName;
    request.joinreason = reason;
    return TreeRequestPosted(JoinToGroup(kTreeSeqId, request), "Request_JoinGroupTree");
}

int CGroupMgr::Request_SendNoticeGroupTree(const QString& account, const QList<CTreeGroupID>& groupIds,
                                           const QString& nickName, const QString& notice, const QString& sms)
{
    struSendGroupTreeNotice request;
    if (!PrepareTreeRequest(request))
        return 18;
    request.account = account;
    request.groupids = groupIds;
    request.nickname = nickName;
    request.notice = notice;
    request.ifsms = sms;
    return TreeRequestPosted(SendNoticeToGroups(kTreeSeqId, request), "Request_SendNoticeGroupTree");
}

int CGroupMgr::Request_GetGroupTreeMemberByPage(const QString& /*account*/, const QString& groupId,
                                                const QString& relationId, const QString& pageId,
                                                const QString& pageSize)
{
    struGetGroupTreeMemberByPage request;
    if (!PrepareTreeRequest(request))
        return 18;
    request.account = grouplogic::OwnUserId();
    request.groupid = groupId;
    request.grouprelationid = relationId;
    request.pageid = pageId;
    request.pagesize = pageSize;
    return TreeRequestPosted(GetGroupTreeMemberInfoByPage(kTreeSeqId, request),
                             "Request_GetGroupTreeMemberByPage");
}

void CGroupMgr::Process_GetGroupTreeRootListRst(struGetGroupRootTreeRes result)
{
    emit Signal_GetTreeRoot(result);
}

void CGroupMgr::Process_GetAllGroupTreeListRst(const struGetAllGroupTreeRes& result)
{
    QList<CTreeGroupItem> items;
    QList<GroupBusinessRow> rows;
    QStringList knownLogos;  // the logo address of each item's earlier copy
    QSet<QString> listed;
    for (CTreeGroupItem item : result.groups) {
        if (item.groupid.isEmpty())
            continue;
        // The last of several entries of one id wins, as the map keeps it.
        if (listed.contains(item.groupid)) {
            for (int i = 0; i < items.size(); ++i)
                if (items[i].groupid == item.groupid) {
                    items.removeAt(i);
                    rows.removeAt(i);
                    knownLogos.removeAt(i);
                    break;
                }
        }
        listed.insert(item.groupid);
        CTreeGroupItem known;
        {
            RMutexGuard guard(&m_treeGroupLock);
            known = m_treeGroups.value(item.groupid);
        }
        if (known.groupid.isEmpty()) {
            // The stored copy, when the map has none yet (a new group is no failure here).
            GroupBusinessRow stored;
            if (DBBusiness::GetOne(item.groupid, stored) == 1 && !stored.strGroupId.isNull())
                MergeBusinessRow(stored, known);
        }
        // The portal knows no local files: an unchanged logo keeps the picture already fetched.
        if (item.localLogoPath.isEmpty() && item.logourl == known.logourl)
            item.localLogoPath = known.localLogoPath;
        if (!IsGroupExist(item.groupid))
            RCS_LOG(2, "CGroupMgr::Process_GetAllGroupTreeListRst", "%s", "found new group.");
        items.append(item);
        rows.append(TreeGroupToBusinessRow(item));
        knownLogos.append(known.logourl);
    }
    if (!rows.isEmpty() && DBBusiness::AddLots(QString(), rows) != 1)
        RCS_LOG(1, "CGroupMgr::Process_GetAllGroupTreeListRst", "%s", "Saving the tree groups failed");
    for (int i = 0; i < items.size(); ++i) {
        CTreeGroupItem& item = items[i];
        if (!item.logourl.isEmpty() && item.logourl != knownLogos[i])
            CGroup::RefreshGroupTreeLogo(item, nullptr);
        InsertTreeGroup(item);
    }
    emit Signal_GetAllGroupTree(result);
}

void CGroupMgr::Process_GetGroupTreeMemberListRst(const struGetGroupTreeMemberRes& result)
{
    emit Signal_GetGroupTreeMember(result);
    if (result.gpid.isEmpty())
        return;
    GroupMemberIds stored;
    stored.groupID = result.gpid;
    CGroup::SaveGroupMembers2DB(ToGroupMembers(result.members), stored);
    DeleteMembersNotIn(stored, result.members);
}

void CGroupMgr::Process_GetGroupTreeMemberListRstByPage(const struGetGroupTreeMemberRes& result)
{
    const QString groupId = result.gpid;
    if (groupId.isEmpty())
        return;
    if (!m_treePageNumbers.contains(groupId))
        m_treePageNumbers.insert(groupId, 1);
    int page = m_treePageNumbers.value(groupId);
    if (result.retcode != QLatin1String("0")) {
        RCS_LOG(1, "CGroupMgr::Process_GetGroupTreeMemberListRstByPage", "Tree members failed: %s %s",
                result.retcode.toUtf8().constData(), result.retdesc.toUtf8().constData());
        m_treeMemberPages.remove(groupId);
        m_treePageNumbers.remove(groupId);
        m_memberIds.remove(groupId);
        return;
    }
    MemberTreeListMap& collected = m_treeMemberPages[groupId];
    bool named = false;  // the page names a member the earlier pages did not
    for (auto it = result.members.cbegin(); it != result.members.cend(); ++it) {
        named = named || !collected.contains(it.key());
        collected.insert(it.key(), it.value());
    }
    const int size = GetQueryGroupMemberPerPageSize();
    Process_GetMemberTreeListRst(result.members, groupId);
    if (size > 0 && result.members.size() == size && named && page < kMaxMemberPages) {
        const CTreeGroupItem tree = GetTreeGroupItem(groupId);
        ++page;
        m_treePageNumbers.insert(groupId, page);
        Request_GetGroupTreeMemberByPage(tree.ownerid, groupId, tree.grouprelationid, QString::number(page),
                                         QString::number(size));
        return;
    }
    Process_DealMemberTreeListRst(MemberTreeListMap(collected), groupId);
}

void CGroupMgr::Process_GetMemberTreeListRst(const MemberTreeListMap& page, const QString& groupId)
{
    CGroup::SaveGroupMembers2DB(ToGroupMembers(page), MemberIds(groupId));
    emit Signal_GetPartGroupTreeMember(page, groupId);
}

void CGroupMgr::Process_DealMemberTreeListRst(const MemberTreeListMap& members, const QString& groupId)
{
    DeleteMembersNotIn(MemberIds(groupId), members);
    m_memberIds.remove(groupId);
    m_treeMemberPages.remove(groupId);
    m_treePageNumbers.remove(groupId);
    emit Signal_GetOK(groupId);
}
