// The process-wide group manager: the groups the user belongs to (one CGroupSummary each, loaded
// from the user database at login), the presence of group members, the own message policy of each
// group and the enterprise tree groups, kept in maps that the group windows query.
//
// State: the maps start empty; `Init` (at every login) clears the group-list-received flag and
// replaces the summary map by the stored groups, leaving out groups the user was removed from or
// that were dissolved (delFlag 1) and groups only applied to (affiliation "none"). The other maps
// are filled as answers arrive. All members run on the GUI thread; the three locks guard one map
// operation each and are never held together.
#pragma once

#include "client/core/rcs/RMutex.h"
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

private:
    CGroupMgr();
    ~CGroupMgr() override;

    static QString PresenceKey(const QString& groupId, const QString& userId);

    QMap<QString, CGroupSummary> m_groupSummaries;
    QMap<QString, CTreeGroupItem> m_treeGroups;
    QMap<QString, qint32> m_memberPresence;
    Rcs::RMutex m_treeGroupLock;
    Rcs::RMutex m_summaryLock;
    Rcs::RMutex m_presenceLock;
    QMap<QString, qint32> m_msgPolicies;
    bool m_bGroupListReceived = false;
};
