// One group as the user database knows it: its detail (the GroupInfo row) and its members (the
// GroupMember rows, each with the picture and presence worked out anew), loaded when the object is
// made from a group id. It is a snapshot, not a cache: callers make one for one operation. A group
// that is not stored gives an object with an empty id.
//
// The static functions are the storage of groups and their members: a group detail as its
// GroupInfo row (only the fields that are known are written, so a later save never blanks what an
// earlier one stored), member details as GroupMember rows, the deleted mark of a group, the
// removal of a group with everything stored for it, the read flags of its messages and its search
// row. GUI thread only; the member lock guards insertions into and removals from the member map.
#pragma once

#include "client/core/rcs/RMutex.h"
#include "client/logic/Group/GroupAdapter.h"
#include "client/services/Portal/TreeGroupRecords.h"

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtCore/QVector>

struct Msg_CAB2APP_GetFriendDetails;
struct GroupMemberIds;

class CGroup : public QObject
{
    Q_OBJECT

public:
    CGroup() = default;
    // Loads the group and its members from the store.
    explicit CGroup(const QString& groupId);
    CGroup(const CGroup& other);
    CGroup& operator=(const CGroup& other);
    ~CGroup() override = default;

    QString GetGroupID() const { return m_groupDetail.m_strGroupID; }
    // The name, or the id when the name is empty.
    QString GetGroupName() const;
    QString GetGroupLogoURL() const { return m_groupDetail.m_strLogoURL; }
    QString GetGroupLogoPath() const { return m_groupDetail.m_strLogoPath; }
    int GetGroupType() const { return m_groupDetail.m_nGroupType; }
    int GetAffiliation() const { return m_groupDetail.m_nAffiliation; }
    int GetMsgPolicy() const { return m_groupDetail.m_nMsgPolicy; }
    QString GetProceeding() const { return m_groupDetail.m_strProceeding; }
    QString GetGroupBulletin() const { return m_groupDetail.m_strBulletin; }
    QString GetGroupCreateTime() const { return m_groupDetail.m_strCreateTime; }
    QString GetGroupMemberType() const { return m_groupDetail.m_strMemberType; }
    CGroupDetail GetDetail() const { return m_groupDetail; }
    QMap<QString, CGroupMemberSummary> GetMemberList() const { return m_mapMembers; }
    QStringList GetAllMembersID() const { return m_mapMembers.keys(); }
    int GetTotalNumber() const { return m_mapMembers.size(); }
    // Members at presence 1 to 5 or 7, and the own user also when invisible (6).
    int GetOnlineNumber() const;
    bool IsValidMemberByUserID(const QString& userId) const { return m_mapMembers.contains(userId); }
    // The first owner in user-id order; with no owner the last member visited (a default record for
    // no members).
    CGroupMemberSummary GetOwnerSummary() const;

    bool InsertMember(const CGroupMemberSummary& member);
    bool RemoveMember(const QString& userId);
    // Puts the stored member (with its picture and presence) into the member map.
    bool RefreshGroupMember(const QString& groupId, const QString& userId);
    // The detail and the members; true when the group row and the member rows were read.
    bool LoadGroupFromDB(const QString& groupId);
    // Only the detail, for callers that need no members; false when the group is not stored.
    static bool LoadGroupDetailFromDB(const QString& groupId, CGroupDetail& detail);

    // The member list page `pageId` of `pageSize` members (423); 13 for a group the manager does
    // not know, else the command's result (1 sent, 2 failed). The answer goes to the manager.
    int Request_GetMemberList(int pageId, int pageSize);
    // The same for a group id, without loading the group.
    static int Request_GetMemberList(const QString& groupId, int pageId, int pageSize);
    // The presence of the members (432), in batches of [QueryGroupMemberPSStatusNum] ids; 18
    // offline, 13 for a group the manager does not know, 2 when a batch could not be sent (later
    // ones are not), else 1 (also with no members, when nothing is sent).
    int Request_GetMemberPresence();

    // The local file of a stored group's face: a built-in portrait (its name made to end in ".png")
    // in the portrait folder, else a file of the group's face folder. Empty for no face, a face
    // that is not one plain file name, or a group id that is not one folder name. `portrait` tells
    // which kind the face is.
    static QString StoredLogoPath(const QString& groupId, const QString& face, bool* portrait = nullptr);

    // The number of the group's unread messages, and marking them all read.
    static int GetUnReadMsgNum(const QString& groupId);
    static int SetMsgRecvFlag(const QString& groupId);
    // The group's entry among the recent searches; the stored name of an id.
    static bool SaveToSearchDB(const CGroupDetail& detail);
    static bool GetSearchInfo(const QString& id, QString* name);
    // The stored members of a group that joined (not "none"), each with the default head.
    static bool GetMemberListInfo(const QString& groupId, QVector<CGroupMemberSummary>* members);

    // Inserts or updates the group's row: texts that are not null, numbers that are known; the
    // face is the file name of the logo path (a built-in portrait's name made to end in ".png",
    // with no face address); the row is marked not deleted. False (logged) when the store fails.
    static bool Save2DB(const CGroupDetail& detail);
    // Writes only the deleted mark of the group's row.
    static bool SaveDelFlag2DB(const QString& groupId, int flag);
    // One member row per member: user id, nick, description, affiliation text and pending state.
    static bool SaveGroupMembers2DB(const QString& groupId, const GroupMemberVec& members);
    // The same with the group's stored member ids kept by the caller (a member list under way):
    // the store is not asked which members it holds while they are current.
    static bool SaveGroupMembers2DB(const GroupMemberVec& members, GroupMemberIds& known);
    // Deletes the group with its members, messages and media rows, and then its chat session.
    static bool DeleteFromDB(const QString& groupId);
    // The stored affiliation code of one member of the group; 0 when the member is not stored.
    static int StoredMemberAffiliation(const QString& groupId, const QString& userId);
    // The stored nick of one member of the group; empty when there is none.
    static QString StoredMemberNick(const QString& groupId, const QString& userId);
    // The user ids of the group's stored member rows, read without loading the members.
    static QStringList StoredMemberIDs(const QString& groupId);
    // The same from ids kept by the caller, read again only when they are not current.
    static QSet<QString> StoredMemberIDs(GroupMemberIds& known);

    // The own user's requests about this group (see CGroupRequests.cpp for the refusal codes):
    // 1 handed over, 2 not, else the first precondition failed (18 offline first).
    int Request_DeleteGroup(const QString& reason);
    int Request_GetConfig();
    // A new configuration; a logo source that is a local picture is uploaded first and the
    // configuration submitted once its upload ends (a built-in portrait's name is used at once).
    int Request_SetConfig(const CGroupDetail& detail, const QString& logoSource);
    int Request_AcceptApplyGroup(const QString& applicantId);
    int Request_RejectApplyGroup(const QString& applicantId, const QString& reason);
    // Each invitee is stored as a pending member ("invite") once the invitation is handed over.
    int Request_InviteGroup(const QStringList& invitees, const QString& reason);
    int Request_KickMember(const QStringList& userIds, const QString& reason);
    int Request_TransferGroup(const CGroupMemberDetail& newOwner, const QString& reason);
    int Request_SetAdminGroup(const QString& groupId, const QString& adminId, const QString& reason);
    // Hands the group over to `ownerId`; the old owner then leaves it.
    int Request_CedeGroup(const QString& groupId, const QString& ownerId, const QString& reason);
    int Request_QuitGroup();
    // Copies the picture into the user's Temp/Group folder under the group's name and uploads it;
    // false when the picture or the group id is refused.
    static bool UpLoadGroupLogo(const QString& logoSource, CGroupDetail& detail);

    // Sends the detail as the group's new configuration (426); 1 sent, 2 not. The answer goes to
    // the manager.
    static int SubmitConfigInternal(const CGroupDetail& detail);
    // Fetches a new logo of this group: a built-in portrait is stored at once; a picture address
    // is downloaded to GroupLogo.jpg in the group's face folder and stored when it arrives. False
    // offline, for an empty address, or when the group id names no folder of its own.
    bool RefreshGroupLogo(const QString& logoUrl, QString* localPath);
    // The same on a group detail alone (the detail takes the new logo address and file).
    static bool RefreshGroupLogo(CGroupDetail& detail, const QString& logoUrl, QString* localPath);
    // The same for a tree group's logo.
    static bool RefreshGroupTreeLogo(CTreeGroupItem& item, QString* localPath);
    // Asks for the profiles of the listed members who joined, are not friends and are not the
    // own user (their names and pictures come back to the manager).
    static void RefreshMemberFace(const GroupMemberVec& members);

    // A tree group as its GroupBusiness row, and the row back (columns that are not null).
    static bool SaveTree2DB(const CTreeGroupItem& item);
    static bool GetGroupTreeInfo(const QString& groupId, CTreeGroupItem* item);
    // The profile of a member who is not a friend as its OtherContactInfo row.
    static bool SaveOtherContactInfo2DB(const Msg_CAB2APP_GetFriendDetails& profile);

private:
    CGroupDetail m_groupDetail;
    QMap<QString, CGroupMemberSummary> m_mapMembers;
    Rcs::RMutex m_membersLock;
};
