/*
 * Loads a group and its members from the user database into a snapshot, turns records into rows
 * and back, and sends group commands. In both directions a null text or a marker number (-1 or 0,
 * by field) means "unknown" and is skipped, so that partial records can be saved over fuller ones.
 * Commands return once they are handed over. Work that ends later, such as a logo download or a
 * profile request, leaves a PendingContext with CGroupMgr that says what the answer belongs to.
 * The logged-in user taken from CUser decides the face folders, so these paths differ between
 * accounts.
 */
#include "client/logic/Group/CGroup.h"

#include "client/core/ClientConfig.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/KovTextFunctions.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/db/DBBusiness.h"
#include "client/db/DBContactInfo.h"
#include "client/db/DBGroup.h"
#include "client/db/DBMessage.h"
#include "client/db/DBSearch.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Group/CGroupMember.h"
#include "client/logic/Group/CGroupMgr.h"
#include "client/logic/Group/GroupAdapters.h"
#include "client/logic/Group/TreeGroupRecords.h"
#include "client/logic/Login/CUser.h"
#include "client/services/CAB/CABResults.h"

#include <QtCore/QDir>

namespace {

const int kGroupSessionType = 2;

// The query's result is not looked at; a caller tells a miss by the empty memberUserID of the
// returned row. With either id empty the store is not asked at all.
GroupMemberRow StoredMember(const QString& groupId, const QString& userId)
{
    GroupMemberRow row;
    if (!groupId.isEmpty() && !userId.isEmpty())
        DBGroup::DB_Group_GetGroupSingleMemberInfo(QString(), row, userId, groupId);
    return row;
}

}  // namespace

QString CGroup::StoredLogoPath(const QString& groupId, const QString& face, bool* portrait)
{
    QString name = face;
    const bool builtIn = name.contains(QLatin1String("PortraitID_"));
    // Set before any of the refusals below, so the caller learns the kind of face even when the
    // returned path is empty.
    if (portrait)
        *portrait = builtIn;
    // PortraitID_3.jpg becomes PortraitID_3.png here. A portrait name with no extension stays as
    // it is; Save2DB is the place that adds the missing ".png" before the name is stored.
    if (builtIn && name.endsWith(QLatin1String(".jpg"))) {
        name.remove(QLatin1String(".jpg"));
        name += QLatin1String(".png");
    }
    // A name that SafeFileNamePart would change is refused and not repaired: the repaired name
    // would point at a different file from the one stored.
    if (name.isEmpty() || SafeFileNamePart(name) != name)
        return QString();
    if (builtIn)
        return GetClientPath(kPathGroupPortrait) + name;
    const QString group = SafeFileNamePart(groupId);
    // The folder belongs to the logged-in user as well as to the group. The file name is appended
    // to it directly, so GetClientPath has to return it with its closing separator.
    const QString folder = GetClientPath(kPathUserGroupFace, CUser::GetInstance()->GetUserID(), group);
    if (group.isEmpty() || folder.isEmpty())
        return QString();
    return folder + name;
}

CGroup::CGroup(const QString& groupId)
{
    // The result is dropped. When the detail is not found the id stays empty; when only the member
    // read fails the id is set and the member map is empty, so an id alone does not prove that the
    // members were read.
    LoadGroupFromDB(groupId);
}

// A QObject cannot be copied, so the base starts afresh: the copy has no parent and no signal
// connections, and it gets a member lock of its own.
CGroup::CGroup(const CGroup& other)
    : QObject(), m_groupDetail(other.m_groupDetail), m_mapMembers(other.m_mapMembers)
{
}

// Takes over the data only; this object keeps its own parent, connections and lock.
CGroup& CGroup::operator=(const CGroup& other)
{
    if (this != &other) {
        m_groupDetail = other.m_groupDetail;
        m_mapMembers = other.m_mapMembers;
    }
    return *this;
}

QString CGroup::GetGroupName() const
{
    return m_groupDetail.m_strGroupName.isEmpty() ? m_groupDetail.m_strGroupID : m_groupDetail.m_strGroupName;
}

int CGroup::GetOnlineNumber() const
{
    const QString own = CUser::GetInstance()->GetUserID();
    int online = 0;
    for (const CGroupMemberSummary& member : m_mapMembers) {
        const int presence = member.m_nPresence;
        // Presence 6 counts for the own user alone. Members at 1, 3, 6 and 7 give 3 when the one
        // at 6 is somebody else, and 4 when it is the own user.
        if ((presence >= 1 && presence <= 5) || presence == 7 || (presence == 6 && member.m_strUserID == own))
            ++online;
    }
    RCS_LOG(3, "CGroup::GetOnlineNumber", "Group %s,Online Number:%d",
            m_groupDetail.m_strGroupID.toUtf8().constData(), online);
    return online;
}

CGroupMemberSummary CGroup::GetOwnerSummary() const
{
    CGroupMemberSummary owner;
    for (const CGroupMemberSummary& member : m_mapMembers) {
        owner = member;
        if (member.m_nAffiliation == Affiliation_Owner)
            break;
    }
    return owner;
}

bool CGroup::InsertMember(const CGroupMemberSummary& member)
{
    RMutexGuard guard(&m_membersLock);
    // Replaces an entry with the same user id, so this serves for updates too. The key has to stay
    // equal to the record's m_strUserID, because lookups and the presence request work from the
    // keys.
    m_mapMembers.insert(member.m_strUserID, member);
    return true;
}

bool CGroup::RemoveMember(const QString& userId)
{
    RMutexGuard guard(&m_membersLock);
    // Removing an id that is not in the map changes nothing and still gives true.
    m_mapMembers.remove(userId);
    return true;
}

bool CGroup::RefreshGroupMember(const QString& groupId, const QString& userId)
{
    // The group id is used only to read the member; the entry goes into this object's map
    // whichever group it names, so callers pass the id of this group.
    return InsertMember(ToGroupMemberSummary(CGroupMember(groupId, userId).GetDetail()));
}

bool CGroup::LoadGroupDetailFromDB(const QString& groupId, CGroupDetail& detail)
{
    GroupInfoRow row;
    if (!groupId.isEmpty())
        DBGroup::DB_Group_GetSingleGroupInfo(QString(), row, groupId);
    // An empty id in the row is the sign of a miss, since the query's own result is not used.
    if (row.groupID.isEmpty()) {
        RCS_LOG(2, "CGroup::LoadGroupFromDB", "Get group info failed from db, group=%s",
                groupId.toUtf8().constData());
        return false;
    }
    // Filled aside and assigned at the very end: a failed load leaves the caller's detail
    // untouched, while a successful one replaces it whole, with columns that hold nothing falling
    // back to the defaults of CGroupDetail.
    CGroupDetail loaded;
    loaded.m_strGroupID = groupId;
    if (!row.groupName.isNull())
        loaded.m_strGroupName = row.groupName;
    if (!row.groupDesc.isNull())
        loaded.m_strGroupDesc = row.groupDesc;
    loaded.m_nGroupType = DBValueToGroupType(row.groupType);
    if (!row.groupLabel.isNull())
        loaded.m_strGroupLabel = row.groupLabel;
    loaded.m_nGroupSort = static_cast<qint16>(row.groupSort);
    if (!row.groupbulletin.isNull())
        loaded.m_strBulletin = row.groupbulletin;
    loaded.m_nMsgPolicy = DBValueToMsgPolicy(row.recvPolicy);
    if (!row.affiliation.isNull())
        loaded.m_nAffiliation = StringToAffiliation(row.affiliation);
    if (!row.proceeding.isNull())
        loaded.m_strProceeding = row.proceeding;
    if (!row.creatTime.isNull())
        loaded.m_strCreateTime = row.creatTime;
    // -1 marks a count that is not known; the field then keeps its default. Known counts are
    // narrowed to 16 bits.
    if (row.groupNo != -1)
        loaded.m_nMemberCount = static_cast<qint16>(row.groupNo);
    if (!row.myType.isNull())
        loaded.m_strMemberType = row.myType;
    if (!row.adminnames.isNull())
        loaded.m_strAdminNames = row.adminnames;
    bool portrait = false;
    const QString logo = StoredLogoPath(groupId, row.face, &portrait);
    if (!logo.isEmpty()) {
        loaded.m_strLogoPath = logo;
        // For a built-in portrait the address is just the file name: a path ending in
        // "/PortraitID_3.png" gives "PortraitID_3.png". For other faces the address is left at its
        // default.
        if (portrait)
            loaded.m_strLogoURL = logo.mid(logo.lastIndexOf(QLatin1Char('/')) + 1);
    }
    detail = loaded;
    return true;
}

bool CGroup::LoadGroupFromDB(const QString& groupId)
{
    if (!LoadGroupDetailFromDB(groupId, m_groupDetail))
        return false;
    QList<GroupMemberRow> rows;
    // The detail is already in place by now and stays there if this read fails, although the
    // function then returns false.
    if (DBGroup::DB_Group_GetGroupMembersInfo(QString(), rows, groupId) != 1) {
        RCS_LOG(1, "CGroup::LoadGroupFromDB", "Get group members failed from db, group=%s",
                groupId.toUtf8().constData());
        return false;
    }
    for (const GroupMemberRow& row : rows) {
        // A row without a user id would take the map's empty key and be counted as a member.
        if (row.affiliation == QLatin1String("none") || row.memberUserID.isEmpty())
            continue;
        CGroupMemberSummary member;
        member.m_strUserID = row.memberUserID;
        member.m_strNick = row.memberNick;
        member.m_nAffiliation = StringToAffiliation(row.affiliation);
        CGroupMember::FaceOf(member.m_strUserID, member.m_strLogoPath, member.m_strLogoURL);
        member.m_nPresence = CGroupMember::PresenceOf(groupId, member.m_strUserID);
        InsertMember(member);
    }
    return true;
}

int CGroup::Request_GetMemberList(int pageId, int pageSize)
{
    return Request_GetMemberList(m_groupDetail.m_strGroupID, pageId, pageSize);
}

int CGroup::Request_GetMemberList(const QString& groupId, int pageId, int pageSize)
{
    // Checked before anything is sent, against the manager's groups and not against the store, so
    // a group that is only stored is refused.
    if (!CGroupMgr::GetInstance()->IsGroupExist(groupId)) {
        RCS_LOG(1, "CGroup::Request_GetMemberList", "%s", "The group is not in groupmap!");
        return 13;
    }
    GetMemberListAdapter adapter;
    adapter.m_strUserID = CUser::GetInstance()->GetUserID();
    adapter.m_strGroupID = groupId;
    // Page and size travel as unsigned 16-bit numbers, so callers must stay within 0 to 65535;
    // 65536 would arrive as 0.
    adapter.m_nPageID = static_cast<quint16>(pageId);
    adapter.m_nPageSize = static_cast<quint16>(pageSize);
    return ExecuteGroupCommand(GroupCommand_GetMembers, adapter);
}

int CGroup::Request_GetMemberPresence()
{
    // Tested first, so an offline user gets 18 even for a group the manager does not know.
    if (CUser::GetInstance()->IsOffline())
        return 18;
    if (!CGroupMgr::GetInstance()->IsGroupExist(m_groupDetail.m_strGroupID)) {
        RCS_LOG(1, "CGroup::Request_GetMemberPresence", "%s", "The group is not in groupmap!");
        return 13;
    }
    GetPresenceAdapter adapter;
    adapter.m_strUserID = CUser::GetInstance()->GetUserID();
    adapter.m_strGroupID = m_groupDetail.m_strGroupID;
    // A setting of 0 or less becomes 1. Without this floor the size test below would not match it,
    // and all ids would go out in a single request.
    const int batch = qMax(1, GetQueryGroupMemberPSStatusNum());
    const QStringList ids = GetAllMembersID();
    for (int i = 0; i < ids.size(); ++i) {
        adapter.m_memberIDs.append(ids[i]);
        // A batch goes out when it is full or when the last id is in. With a batch of 50, 120 ids
        // go as 50, 50 and 20, and 100 ids as 50 and 50 with no empty request after them.
        if (adapter.m_memberIDs.size() == batch || i == ids.size() - 1) {
            if (ExecuteGroupCommand(GroupCommand_GetPresence, adapter) != GroupRequest_Sent) {
                RCS_LOG(1, "CGroup::Request_GetMemberPresence", "Presence request failed, group=%s",
                        m_groupDetail.m_strGroupID.toUtf8().constData());
                // Batches sent before this one are not taken back, so their answers may still
                // arrive after a failure is returned.
                return GroupRequest_Failed;
            }
            // The adapter is reused with its user and group ids. Ids left in it would be sent
            // again, and its size would pass the batch size without matching it.
            adapter.m_memberIDs.clear();
        }
    }
    return GroupRequest_Sent;
}

int CGroup::GetUnReadMsgNum(const QString& groupId)
{
    return DBMessage::DB_MSG_GetGroupMsgRecordUnReadCount(QString(), groupId, 1);
}

int CGroup::SetMsgRecvFlag(const QString& groupId)
{
    return DBMessage::DB_MSG_UpdateGroupMsgRecordMsgRecvFlag(QString(), groupId, 1);
}

// Takes name and logo from the detail as given, without reading the store, so the caller must have
// them filled in.
bool CGroup::SaveToSearchDB(const CGroupDetail& detail)
{
    SearchInfoRecord record;
    record.searchTime = GetCurrentTimeString();
    record.userId = detail.m_strGroupID;
    record.userType = QStringLiteral("2");
    record.name = detail.m_strGroupName;
    record.iconUrl = detail.m_strLogoURL;
    record.iconPath = detail.m_strLogoPath;
    if (DBSearch::AddLots({record}) != 1) {
        RCS_LOG(1, "CGroup::SaveToSearchDB", "Save search info failed to db, group=%s",
                detail.m_strGroupID.toUtf8().constData());
        return false;
    }
    return true;
}

bool CGroup::GetSearchInfo(const QString& id, QString* name)
{
    SearchInfoRecord record;
    if (DBSearch::GetOne(id, record) != 1) {
        RCS_LOG(2, "CGroup::GetSearchInfo", "Get search info failed from db, id=%s", id.toUtf8().constData());
        return false;
    }
    // A caller that only wants to know whether the id is stored passes null. On a failed read the
    // name is left untouched.
    if (name)
        *name = record.name;
    return true;
}

// Lighter than LoadGroupFromDB: the face address comes straight from the row and presence is not
// worked out, so it keeps its default. Members are appended to what the vector already holds, and
// a null vector only tells whether the read worked.
bool CGroup::GetMemberListInfo(const QString& groupId, QVector<CGroupMemberSummary>* members)
{
    QList<GroupMemberRow> rows;
    if (DBGroup::DB_Group_GetGroupMembersInfo(QString(), rows, groupId) != 1) {
        RCS_LOG(1, "CGroup::GetMemberListInfo", "Get group members failed from db, group=%s",
                groupId.toUtf8().constData());
        return false;
    }
    const QString head = GetClientPath(kPathSkinBackground) + QStringLiteral("Friend_DefaultHead_0.png");
    for (const GroupMemberRow& row : rows) {
        if (row.affiliation == QLatin1String("none"))
            continue;
        CGroupMemberSummary member;
        member.m_strUserID = row.memberUserID;
        member.m_strNick = row.memberNick;
        member.m_nAffiliation = StringToAffiliation(row.affiliation);
        member.m_strLogoURL = row.memberfaceURL;
        member.m_strLogoPath = head;
        if (members)
            members->append(member);
    }
    return true;
}

bool CGroup::Save2DB(const CGroupDetail& detail)
{
    GroupInfoRow row;
    row.groupID = detail.m_strGroupID;
    row.groupName = detail.m_strGroupName;
    row.groupDesc = detail.m_strGroupDesc;
    // A null path means the logo is not known; both face fields of the row then stay unset and the
    // stored face survives the save.
    if (!detail.m_strLogoPath.isNull()) {
        QString face = detail.m_strLogoPath.mid(detail.m_strLogoPath.lastIndexOf(QLatin1Char('/')) + 1);
        // Both forms of a portrait name end up the same: "PortraitID_3" and "PortraitID_3.jpg" are
        // stored as "PortraitID_3.png", the form that StoredLogoPath looks for in the portrait
        // folder.
        if (face.contains(QLatin1String("PortraitID_"))) {
            if (face.endsWith(QLatin1String(".jpg")))
                face.remove(QLatin1String(".jpg"));
            if (!face.endsWith(QLatin1String(".png")))
                face += QLatin1String(".png");
            row.faceURL = QStringLiteral("");
        } else {
            row.faceURL = detail.m_strLogoURL;
        }
        row.face = face;
    }
    // The marker for "unknown" differs by field: 0 for type, policy and affiliation, -1 for sort,
    // member limit and count. A real count of 0 is therefore written, whereas a type of 0 is not.
    if (detail.m_nGroupType != 0)
        row.groupType = GroupTypeToDBValue(detail.m_nGroupType);
    row.groupLabel = detail.m_strGroupLabel;
    if (detail.m_nGroupSort != -1)
        row.groupSort = detail.m_nGroupSort;
    row.groupbulletin = detail.m_strBulletin;
    if (detail.m_nMsgPolicy != 0)
        row.recvPolicy = MsgPolicyToDBValue(detail.m_nMsgPolicy);
    if (detail.m_nMaxMembers != -1)
        row.maxMembers = detail.m_nMaxMembers;
    if (detail.m_nAffiliation != 0)
        row.affiliation = AffiliationToString(detail.m_nAffiliation);
    row.proceeding = detail.m_strProceeding;
    row.creatTime = detail.m_strCreateTime;
    if (detail.m_nMemberCount != -1)
        row.groupNo = detail.m_nMemberCount;
    row.myType = detail.m_strMemberType;
    row.adminnames = detail.m_strAdminNames;
    // Written on each save, so saving a group that SaveDelFlag2DB marked as deleted brings it
    // back.
    row.delFlag = 0;
    if (DBGroup::DB_Group_SaveSingleGroupInfo(QString(), row) != 1) {
        RCS_LOG(1, "CGroup::Save2DB", "Save group failed to db, group=%s",
                detail.m_strGroupID.toUtf8().constData());
        return false;
    }
    return true;
}

bool CGroup::SaveDelFlag2DB(const QString& groupId, int flag)
{
    // The other fields keep the row's defaults, which stand for "unknown", so the stored name,
    // logo and the rest are not overwritten.
    GroupInfoRow row;
    row.groupID = groupId;
    row.delFlag = flag;
    return DBGroup::DB_Group_SaveSingleGroupInfo(QString(), row) == 1;
}

namespace {

// The group id comes from the parameter and not from the members, so one call makes rows for one
// group. Picture and presence are not part of these rows.
QList<GroupMemberRow> MemberRows(const QString& groupId, const GroupMemberVec& members)
{
    QList<GroupMemberRow> rows;
    rows.reserve(members.size());
    for (const CGroupMemberDetail& member : members) {
        GroupMemberRow row;
        row.groupID = groupId;
        row.memberUserID = member.m_strUserID;
        row.memberNick = member.m_strNick;
        row.memberDesc = member.m_strDesc;
        row.affiliation = AffiliationToString(member.m_nAffiliation);
        row.status = member.m_strProceeding;
        rows << row;
    }
    return rows;
}

}  // namespace

bool CGroup::SaveGroupMembers2DB(const QString& groupId, const GroupMemberVec& members)
{
    // An empty list counts as saved, and the store is not touched.
    return members.isEmpty() ||
           DBGroup::DB_Group_SaveGroupMembersInfo(QString(), MemberRows(groupId, members)) == 1;
}

bool CGroup::SaveGroupMembers2DB(const GroupMemberVec& members, GroupMemberIds& known)
{
    // The group id is taken from `known`, so the caller must set known.groupID before the first
    // page is saved and pass the same object for the pages that follow.
    return members.isEmpty() ||
           DBGroup::DB_Group_SaveGroupMembersInfo(QString(), MemberRows(known.groupID, members), known) == 1;
}

bool CGroup::DeleteFromDB(const QString& groupId)
{
    if (DBGroup::DB_Group_DeleteSingleGroupInfo(QString(), groupId) != 1)
        return false;
    // Reached only once the group itself is gone. The result of this step is not reported, so true
    // speaks for the deletion of the group alone.
    DBMessage::DB_MSG_DeleteMsgSessionRecord(QString(), QString(), groupId, kGroupSessionType);
    return true;
}

int CGroup::StoredMemberAffiliation(const QString& groupId, const QString& userId)
{
    const GroupMemberRow row = StoredMember(groupId, userId);
    // Without this test the affiliation text of an untouched default row would be converted as if
    // it had been stored.
    return row.memberUserID.isEmpty() ? 0 : StringToAffiliation(row.affiliation);
}

QString CGroup::StoredMemberNick(const QString& groupId, const QString& userId)
{
    return StoredMember(groupId, userId).memberNick;
}

// A failed read cannot be told from a group without members here, since the query's result is
// dropped.
QStringList CGroup::StoredMemberIDs(const QString& groupId)
{
    QStringList ids;
    if (!groupId.isEmpty())
        DBGroup::DB_Group_GetGroupMemberIDs(QString(), ids, groupId);
    return ids;
}

QSet<QString> CGroup::StoredMemberIDs(GroupMemberIds& known)
{
    // The empty set likewise covers three cases: no group id, a failed read and a group with no
    // stored members.
    if (known.groupID.isEmpty() || DBGroup::DB_Group_GetGroupMemberIDs(QString(), known) != 1)
        return QSet<QString>();
    return known.ids;
}

int CGroup::SubmitConfigInternal(const CGroupDetail& detail)
{
    ConfigGroupInfoAdapter adapter;
    adapter.m_group = detail;
    return ExecuteGroupCommand(GroupCommand_SetConfig, adapter);
}

namespace {

// The logo file of a group's face folder, the folder made when missing; empty when the id names
// no folder of its own.
QString GroupLogoFile(const QString& groupId)
{
    const QString name = SafeFileNamePart(groupId);
    // An id of which nothing usable is left is caught here, before GetClientPath could be asked
    // for a folder without a group.
    const QString folder = name.isEmpty()
                               ? QString()
                               : GetClientPath(kPathUserGroupFace, CUser::GetInstance()->GetUserID(), name);
    // The download writes into this folder, so it has to exist first; mkpath also succeeds when it
    // is already there.
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        RCS_LOG(1, "CGroup", "No logo folder for group %s", groupId.toUtf8().constData());
        return QString();
    }
    // The name is fixed, so a new logo takes the place of the old one and the path stays the same
    // when the picture changes.
    return folder + QStringLiteral("GroupLogo.jpg");
}

// A logo is fetched only online and for an address.
bool MayFetchLogo(const QString& logoUrl)
{
    if (CUser::GetInstance()->IsOffline())
        return false;
    if (logoUrl.isEmpty()) {
        RCS_LOG(1, "CGroup", "%s", "LogoUrl is empty!");
        return false;
    }
    return true;
}

}  // namespace

bool CGroup::RefreshGroupLogo(const QString& logoUrl, QString* localPath)
{
    // Works on this object's own detail, so its logo getters give the new address and path as soon
    // as this returns true.
    return RefreshGroupLogo(m_groupDetail, logoUrl, localPath);
}

bool CGroup::RefreshGroupLogo(CGroupDetail& detail, const QString& logoUrl, QString* localPath)
{
    if (!MayFetchLogo(logoUrl))
        return false;
    // A portrait needs no download: its name serves as both address and path, and Save2DB derives
    // the stored file name from that path. The result of the save is not passed on.
    if (logoUrl.contains(QLatin1String("PortraitID"))) {
        detail.m_strLogoURL = logoUrl;
        detail.m_strLogoPath = logoUrl;
        if (localPath)
            *localPath = logoUrl;
        Save2DB(detail);
        return true;
    }
    const QString file = GroupLogoFile(detail.m_strGroupID);
    if (file.isEmpty())
        return false;
    // Assigned before the context is filled, because the context must carry the new address and
    // file. On return the path names where the picture will be; the file may not have arrived yet.
    detail.m_strLogoURL = logoUrl;
    detail.m_strLogoPath = file;
    if (localPath)
        *localPath = file;
    CGroupMgr::PendingContext pending;
    pending.kind = CGroupMgr::kContextLogoDownload;
    pending.group = detail;
    CGroupMgr::GetInstance()->StartDownload(pending, logoUrl, file);
    return true;
}

// Follows the steps of RefreshGroupLogo, but takes the address from the item itself, so the caller
// sets item.logourl first. The result belongs to the tree group's own row, hence SaveTree2DB and a
// context kind of its own.
bool CGroup::RefreshGroupTreeLogo(CTreeGroupItem& item, QString* localPath)
{
    if (!MayFetchLogo(item.logourl))
        return false;
    if (item.logourl.contains(QLatin1String("PortraitID"))) {
        item.localLogoPath = item.logourl;
        if (localPath)
            *localPath = item.logourl;
        SaveTree2DB(item);
        return true;
    }
    const QString file = GroupLogoFile(item.groupid);
    if (file.isEmpty())
        return false;
    item.localLogoPath = file;
    if (localPath)
        *localPath = file;
    CGroupMgr::PendingContext pending;
    pending.kind = CGroupMgr::kContextTreeLogo;
    pending.tree = item;
    CGroupMgr::GetInstance()->StartDownload(pending, item.logourl, file);
    return true;
}

void CGroup::RefreshMemberFace(const GroupMemberVec& members)
{
    const QString own = CUser::GetInstance()->GetUserID();
    CFriendMgr* friends = CFriendMgr::GetInstance();
    QStringList ids;
    for (const CGroupMemberDetail& member : members)
        if (member.m_nAffiliation != Affiliation_None && member.m_strUserID != own &&
            !friends->isFriend(member.m_strUserID))
            ids << member.m_strUserID;
    // With nobody left to ask about, no request is started and no context is left waiting for an
    // answer.
    if (ids.isEmpty())
        return;
    CGroupMgr::PendingContext pending;
    pending.kind = CGroupMgr::kContextStrangerFaces;
    CGroupMgr::GetInstance()->StartProfileRequest(pending, ids);
}

bool CGroup::SaveTree2DB(const CTreeGroupItem& item)
{
    if (DBBusiness::AddOne(QString(), TreeGroupToBusinessRow(item)) != 1) {
        RCS_LOG(1, "CGroup::SaveTree2DB", "Save tree group failed to db, group=%s",
                item.groupid.toUtf8().constData());
        return false;
    }
    return true;
}

bool CGroup::GetGroupTreeInfo(const QString& groupId, CTreeGroupItem* item)
{
    GroupBusinessRow row;
    // A read that reports success but brings a null group id counts as a miss too.
    if (DBBusiness::GetOne(groupId, row) != 1 || row.strGroupId.isNull()) {
        RCS_LOG(1, "CGroup::GetGroupTreeInfo", "Save tree group failed to db, group=%s",
                groupId.toUtf8().constData());
        return false;
    }
    // Reached only after the checks, so a failure leaves the item as it was. The item must not be
    // null; fields whose column is null keep the value the caller put there.
    MergeBusinessRow(row, *item);
    return true;
}

bool CGroup::SaveOtherContactInfo2DB(const Msg_CAB2APP_GetFriendDetails& profile)
{
    OtherContactInfoRow row;
    row.friendSysID = profile.UserID;
    row.friendUserID = profile.Account;
    // The profile brings one display name, which fills both the user name and the nick.
    row.userName = profile.DisplayName;
    row.nickName = profile.DisplayName;
    const QString& face = profile.PhotoURL;
    // The face is stored as a file name. A photo "PortraitID_3" gives "PortraitID_3.png"; any
    // other address gives the account plus ".jpg", so account "anna" gets "anna.jpg", with the
    // address kept beside it.
    if (face.contains(QLatin1String("PortraitID_"))) {
        row.face = face + QStringLiteral(".png");
        row.faceURL = QStringLiteral("");
    } else if (face.isEmpty()) {
        row.face = QStringLiteral("");
        row.faceURL = QStringLiteral("");
    } else {
        row.face = profile.Account + QStringLiteral(".jpg");
        row.faceURL = face;
    }
    row.signature = profile.Notes;
    row.onlineFlag = profile.Online;
    row.homeLocation = 0;
    row.friendShip = 0;
    // The row is stored under the own user's system id, read at this moment, so the user must
    // still be logged in when the profile arrives.
    if (DBContactInfo::DB_SNS_SaveSingleOtherContactInfo(CUser::GetInstance()->GetSysID(), row) != 1) {
        RCS_LOG(1, "CGroup::SaveOtherContactInfo2DB", "Save other user info failed to db, user=%s",
                profile.Account.toUtf8().constData());
        return false;
    }
    return true;
}
