#include "client/logic/Group/CGroup.h"

#include "client/core/rcs/RcsLogSlots.h"
#include "client/db/DBGroup.h"
#include "client/db/DBMessage.h"

namespace {

const int kGroupSessionType = 2;

GroupMemberRow StoredMember(const QString& groupId, const QString& userId)
{
    GroupMemberRow row;
    if (!groupId.isEmpty() && !userId.isEmpty())
        DBGroup::DB_Group_GetGroupSingleMemberInfo(QString(), row, userId, groupId);
    return row;
}

}  // namespace

bool CGroup::Save2DB(const CGroupDetail& detail)
{
    GroupInfoRow row;
    row.groupID = detail.m_strGroupID;
    row.groupName = detail.m_strGroupName;
    row.groupDesc = detail.m_strGroupDesc;
    if (!detail.m_strLogoPath.isNull()) {
        QString face = detail.m_strLogoPath.mid(detail.m_strLogoPath.lastIndexOf(QLatin1Char('/')) + 1);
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
    GroupInfoRow row;
    row.groupID = groupId;
    row.delFlag = flag;
    return DBGroup::DB_Group_SaveSingleGroupInfo(QString(), row) == 1;
}

bool CGroup::SaveGroupMembers2DB(const QString& groupId, const GroupMemberVec& members)
{
    QList<GroupMemberRow> rows;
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
    return rows.isEmpty() || DBGroup::DB_Group_SaveGroupMembersInfo(QString(), rows) == 1;
}

bool CGroup::DeleteFromDB(const QString& groupId)
{
    if (DBGroup::DB_Group_DeleteSingleGroupInfo(QString(), groupId) != 1)
        return false;
    DBMessage::DB_MSG_DeleteMsgSessionRecord(QString(), QString(), groupId, kGroupSessionType);
    return true;
}

int CGroup::StoredMemberAffiliation(const QString& groupId, const QString& userId)
{
    const GroupMemberRow row = StoredMember(groupId, userId);
    return row.memberUserID.isEmpty() ? 0 : StringToAffiliation(row.affiliation);
}

QString CGroup::StoredMemberNick(const QString& groupId, const QString& userId)
{
    return StoredMember(groupId, userId).memberNick;
}
