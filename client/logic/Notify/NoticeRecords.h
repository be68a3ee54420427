// The records of the friend and group logic as the pending events read them: a friend's summary,
// a group's summary, detail and member, and the friend request, answer and deletion notices. Only
// the fields the notices use are here; the notices pass the records on to the lists unchanged.
#pragma once

#include <QtCore/QMetaType>
#include <QtCore/QString>

// A friend (or a stored stranger) as the lists show it.
struct CFriendSummary
{
    QString m_strUserID;
    QString m_strMemoName;
    QString m_strNickName;
    QString m_strFacePath;

    // The memo name, else the nickname, else the user id.
    QString GetShowName() const;
    // The head picture file; the default head picture when the friend has none.
    QString GetFacePath() const;
};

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

// A friend request to the user (first field: the requester).
struct PSAddFriendRequest
{
    QString m_strUserID;
    QString m_strText;
};

// The answer to the user's own friend request (first field: the user who answered).
struct AddConfirmResult
{
    QString m_strUserID;
    bool m_bAccepted = false;
};

// The other side deleted the user from its friends.
struct PSDelFriendRequest
{
    QString m_strUserID;
};

Q_DECLARE_METATYPE(CGroupSummary)
Q_DECLARE_METATYPE(CGroupDetail)
Q_DECLARE_METATYPE(CGroupMemberDetail)
Q_DECLARE_METATYPE(PSAddFriendRequest)
Q_DECLARE_METATYPE(AddConfirmResult)
Q_DECLARE_METATYPE(PSDelFriendRequest)
