// The value records in which the group logic hands groups and members around: one line of the
// group list (`CGroupSummary`), everything known of a group (`CGroupDetail`), one entry of a
// group's member map (`CGroupMemberSummary`) and everything known of a member
// (`CGroupMemberDetail`), with the conversions of their codes to the texts of the group documents
// and the integers of the group table, and the logo rule of a summary.
//
// Ids in the records are bare (no domain). A 16-bit field holding -1 is "not known".
#pragma once

#include <QtCore/QMetaType>
#include <QtCore/QString>

// Group type codes; 0 unknown.
enum GroupType : int {
    GroupType_Open = 1,
    GroupType_Closed = 2,
    GroupType_ChatBar = 3,  // a temporary group ("session")
    GroupType_Preassigned = 4,
    GroupType_PreassignedTree = 5  // an enterprise tree group of the portal
};
// Affiliation codes, of the own user in a group record and of a member in a member record; 0 unknown.
enum GroupAffiliation : int {
    Affiliation_None = 1,
    Affiliation_Member = 2,
    Affiliation_Admin = 3,
    Affiliation_Owner = 4
};
// Search modes of a group search ("cndtype").
enum GroupSearchMode : int { SearchMode_Exact = 1, SearchMode_Fuzzy = 2, SearchMode_Sort = 3 };
// The own message receive policy of a group: codes 1 to 6, 0 not set. Their meaning belongs to the
// group settings windows; the logic only carries and converts them.
typedef int GROUP_MESSAGE_POLICY;

struct CGroupDetail;

struct CGroupSummary
{
    CGroupSummary() = default;
    CGroupSummary(const CGroupSummary&) = default;
    CGroupSummary& operator=(const CGroupSummary&) = default;
    virtual ~CGroupSummary() = default;

    // The local file of the group's picture: a built-in portrait named by the logo reference (the
    // reference is rewritten to end in ".png"), else the "GroupLogo" picture in the group's face
    // folder, else the default head of the group's kind; stored into m_strLogoPath and returned.
    QString GetLogoPath();

    QString m_strGroupID;
    QString m_strGroupName;
    QString m_strLogoURL;  // the server's reference, or a built-in portrait ("PortraitID_…")
    QString m_strLogoPath;
    qint32 m_nGroupType = 0;
    qint32 m_nAffiliation = 0;
    QString m_strCreateTime;
    QString m_strMemberType;
};

struct CGroupDetail
{
    CGroupDetail() = default;
    CGroupDetail(const CGroupDetail&) = default;
    CGroupDetail& operator=(const CGroupDetail&) = default;
    virtual ~CGroupDetail() = default;

    QString m_strGroupID;
    QString m_strGroupName;
    QString m_strGroupDesc;
    QString m_strLogoURL;
    QString m_strLogoPath;
    qint32 m_nGroupType = 0;
    QString m_strGroupLabel;
    qint16 m_nGroupSort = -1;
    QString m_strBulletin;
    qint32 m_nMsgPolicy = 0;
    qint16 m_nMaxMembers = -1;
    qint32 m_nAffiliation = 0;
    QString m_strProceeding;  // "apply" while the own application to join is open
    QString m_strCreateTime;
    qint16 m_nMemberCount = -1;
    QString m_strMemberType;
    QString m_strAdminNames;  // the administrators' nicks joined with ","
};

struct CGroupMemberSummary
{
    CGroupMemberSummary() = default;
    CGroupMemberSummary(const CGroupMemberSummary&) = default;
    CGroupMemberSummary& operator=(const CGroupMemberSummary&) = default;
    virtual ~CGroupMemberSummary() = default;

    QString m_strUserID;
    QString m_strNick;
    QString m_strLogoURL;
    QString m_strLogoPath;
    qint32 m_nPresence = 8;  // offline
    qint32 m_nAffiliation = 0;
};

struct CGroupMemberDetail
{
    CGroupMemberDetail() = default;
    CGroupMemberDetail(const CGroupMemberDetail&) = default;
    CGroupMemberDetail& operator=(const CGroupMemberDetail&) = default;
    virtual ~CGroupMemberDetail() = default;

    QString m_strUserID;
    QString m_strNick;
    QString m_strDesc;
    QString m_strLogoURL;
    QString m_strLogoPath;
    qint32 m_nPresence = 8;  // offline
    QString m_strStatus;
    qint32 m_nAffiliation = 0;
    QString m_strProceeding;  // "invite" while an invitation is open; the member row's "status"
};

CGroupSummary ToGroupSummary(const CGroupDetail& detail);
CGroupMemberSummary ToGroupMemberSummary(const CGroupMemberDetail& detail);

// Text forms of the group documents and the integers of the group table's "groupType" and
// "recvPolicy" columns. Unknown values give "error", 0 or -1; comparisons are case-sensitive.
QString GroupTypeToString(int type);
int StringToGroupType(const QString& text);
QString AffiliationToString(int affiliation);
int StringToAffiliation(const QString& text);
QString SearchModeToString(int mode);
int StringToSearchMode(const QString& text);
int GroupTypeToDBValue(int type);
int DBValueToGroupType(int value);
int MsgPolicyToDBValue(int policy);
int DBValueToMsgPolicy(int value);
int GroupMsgPolicyToInt(GROUP_MESSAGE_POLICY policy);
GROUP_MESSAGE_POLICY IntToGroupMsgPolicy(int value);

// A server id (a group or user id) as one file-name part of a path under the user's folders: null
// for an empty id, "." and "..", or one holding "/", "\\", NUL or another control character;
// otherwise the id with every character outside letters, digits and "-._~@" percent-encoded, so
// that the result names exactly one entry of its folder.
QString SafeFileNamePart(const QString& id);
// True when `path`, with "." and ".." worked out, names an entry below `folder`.
bool IsPathInside(const QString& path, const QString& folder);

Q_DECLARE_METATYPE(CGroupSummary)
Q_DECLARE_METATYPE(CGroupDetail)
Q_DECLARE_METATYPE(CGroupMemberSummary)
Q_DECLARE_METATYPE(CGroupMemberDetail)
