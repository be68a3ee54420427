// The process-wide group manager: the groups the user belongs to (one CGroupSummary each, loaded
// from the user database at login), the presence of group members, the own message policy of each
// group and the enterprise tree groups, kept in maps that the group windows query.
//
// The group list: `Request_GetGroupList` (after the login) asks the group service for the own
// groups; its answer (event 0x500E) stores every listed group with its owner and the own member
// row, refreshes the summaries, and deals with the stored groups the list no longer names: a group
// the user owned is deleted with its messages, any other is marked deleted and loses its chat
// session. An answer that is no group list (no "query") changes nothing stored.
//
// While the manager exists it answers the member names the message logic asks for
// (GroupMemberNames): a stored member's display name (CGroupMember::GetDisplayName).
//
// State: the maps start empty; `Init` (at every login) clears the group-list-received flag and
// replaces the summary map by the stored groups, leaving out groups the user was removed from or
// that were dissolved (delFlag 1) and groups only applied to (affiliation "none"). The other maps
// are filled as answers arrive. All members run on the GUI thread; the three locks guard one map
// operation each and are never held together.
#pragma once

#include "client/core/rcs/RMutex.h"
#include "client/logic/Group/GroupAdapter.h"
#include "client/logic/Group/GroupRecords.h"
#include "client/services/Portal/TreeGroupRecords.h"

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QStringList>

class CGroupMgr : public QObject
{
    Q_OBJECT
public:
    static CGroupMgr* GetInstance();

    // At login: clears the group-list-received flag and loads the summary map; false (logged) when
    // the group table cannot be read.
    bool Init();
    // Rebuilds the summary map from the group table.
    bool LoadGroupSummaryMapFromDB();
    // Empties every map and flag, as at the first use; for the tests, which share the one manager.
    void Reset();

    bool InsertGroupSummary(const CGroupSummary& summary);
    bool RemoveGroupSummary(const QString& groupId);
    // Replaces the group's summary by one made of its stored row (its name, or the id when the
    // name is empty); false when the group is not stored.
    bool UpdateGroupSummaryFromDB(const QString& groupId);
    bool ClearGroupSummaryMap();
    bool IsGroupExist(const QString& groupId) const;
    // The summary, or a default one for an unknown group.
    CGroupSummary GetGroupSummary(const QString& groupId) const;
    QStringList GetAllGroupIDs() const;
    // The groups of one type in which the user has one affiliation, in id order.
    QStringList GetGroupIDsByType(int type, int affiliation) const;

    bool InsertTreeGroup(const CTreeGroupItem& item);
    bool RemoveTreeGroup(const QString& groupId);
    CTreeGroupItem GetTreeGroupItem(const QString& groupId) const;
    QStringList GetAllTreeGroupIDs() const;

    bool SetMemberPresence(const QString& groupId, const QString& userId, int presence);
    bool RemoveMemberPresence(const QString& groupId, const QString& userId);
    // Drops the presence of every stored member of the group.
    bool RemoveGroupPresence(const QString& groupId);
    // The member's presence; 8 (offline) when never reported.
    int GetMemberPresence(const QString& groupId, const QString& userId);

    bool SetGroupMsgPolicy(const QString& groupId, int policy);
    bool RemoveGroupMsgPolicy(const QString& groupId);
    // The own message policy of the group; 0 when not known.
    int GetGroupMsgPolicy(const QString& groupId) const;

    bool IsGroupListReceived() const { return m_bGroupListReceived; }

    // Asks for the own group list (command 421), with an affiliation filter when not 0. 4 without an
    // own user id; 1 when sent; 2 when not (the list then counts as received).
    int Request_GetGroupList(int affiliation = 0);
    // The group list answer.
    void GetList_NtfCallBack(CXML& document);
    void Process_GetGroupListRst(const QMap<QString, GroupListItem>& groups);

    // Member lists arrive page by page (event 0x5018): each page is stored and announced, a full
    // page asks for the next one, and the last page completes the list (rows of members it no
    // longer names are deleted). A full page that names no new member, or a page beyond
    // kMaxMemberPages, also completes it, so that a peer answering full pages forever cannot keep
    // the requests going.
    static const int kMaxMemberPages = 200;
    void GetMemberList_NtfCallBack(CXML& document);
    void Process_GetMemberListRst(const QMap<QString, MemberListItem>& members, const QString& groupId);
    void Process_DealMemberListRst(const QMap<QString, MemberListItem>& members, const QString& groupId);
    // Configuration answers: the answer to the own request for it (0x5011), the answer to the own
    // change (0x5012, which moves an uploaded logo from the temporary folder into the group's face
    // folder) and another member's change (0x5013). Each is stored and announced; answers for
    // groups the manager does not know are dropped.
    void GetGroupConfig_NtfCallBack(CXML& document);
    void SubmitGroupConfig_NtfCallBack(CXML& document);
    void GroupConfigUpdate_NtfCallBack(CXML& document);
    // A presence answer (event 0x5017) stores each member's presence.
    void GetMemberPresence_NtfCallBack(CXML& document);
    void Process_GetMemberPresenceRst(const QString& groupId, const GroupMemberVec& members);

signals:
    // A handled group list answer: the error code as decimal text ("-1" for an answer that holds no
    // list), null on success.
    void Response_GetGroupList(QString error);
    // One page of a member list.
    void Response_GetPartMember(QString groupId, GroupMemberVec members);
    // A member list complete (0 and an empty text) or failed (its error code and reason).
    void Response_GetGroupMember(QString groupId, int error, QString reason);
    void Response_GetMemberPresence(QString groupId, GroupMemberVec members, int error, QString reason);
    // Configuration answers: the decimal error code or a null text, and the group.
    void Response_GetGroupConfig(QString error, CGroupDetail group);
    void Response_SubmitGroupConfig(QString error, CGroupDetail group);
    // Another member changed the group's configuration: the group as stored.
    void Signal_GroupConfigUpdate(CGroupDetail group);
    // The members of a group changed; the argument is the own user id.
    void Signal_MemberInfo(QString userId);

protected:
    // Application events of the bus: the group notifications the manager handles (other ids are
    // left alone).
    void customEvent(QEvent* event) override;

private:
    CGroupMgr();
    ~CGroupMgr() override;

    static QString PresenceKey(const QString& groupId, const QString& userId);
    // Publishes the own presence once both the friend list and the group list are in.
    void ReleasePresence();

    QMap<QString, CGroupSummary> m_groupSummaries;
    QMap<QString, CTreeGroupItem> m_treeGroups;
    QMap<QString, qint32> m_memberPresence;
    Rcs::RMutex m_treeGroupLock;
    Rcs::RMutex m_summaryLock;
    Rcs::RMutex m_presenceLock;
    QMap<QString, qint32> m_msgPolicies;
    bool m_bGroupListReceived = false;
    // The pages of the member lists under way, by group id.
    QMap<QString, QMap<QString, MemberListItem>> m_memberPages;
};
