// The records the pending events read: the friend logic's own summary and friend notices (the
// friend manager's records), and the group logic's summary, detail and member as the notices use
// them. The notices pass the records on to the lists unchanged.
#pragma once

#include "client/api/PresenceApi.h"
#include "client/logic/Friend/FriendRecords.h"

#include <QtCore/QMetaType>
#include <QtCore/QString>

// Group types and the own affiliation in a group.
enum GroupType : int {
    GroupType_Open = 1,
    GroupType_Closed = 2,
    GroupType_ChatBar = 3,
    GroupType_Preassigned = 4,
    GroupType_PreassignedTree = 5
};
enum GroupAffiliation : int {
    Affiliation_None = 1,
    Affiliation_Member = 2,
    Affiliation_Admin = 3,
    Affiliation_Owner = 4
};

struct CGroupSummary
{
    QString m_strGroupID;
    QString m_strName;
    QString m_strLogoPath;
    int m_iType = GroupType_Open;

    QString GetLogoPath() const { return m_strLogoPath; }
};

struct CGroupDetail
{
    QString m_strGroupID;
    QString m_strName;
    int m_iType = GroupType_Open;
    int m_iAffiliation = Affiliation_None;
    QString m_strNotice;  // the group's bulletin
};

struct CGroupMemberDetail
{
    QString m_strUserID;
};

Q_DECLARE_METATYPE(CGroupSummary)
Q_DECLARE_METATYPE(CGroupDetail)
Q_DECLARE_METATYPE(CGroupMemberDetail)
