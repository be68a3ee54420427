// The user's groups (GroupInfo) and their members (GroupMember) in the logged-in account's user
// database, and the clearing of everything that belongs to a deleted group.
//
// Static operations without state; 1 success, 0 failure; a read that matches no row, and an update
// or delete that affects none, succeed. The first argument is the user key, recorded as the core's
// current account (not by DB_Group_GetCreatTime). Output lists are appended to, never cleared; a
// read into one record copies each matching row into it, so the last row wins.
//
// Records: a text never assigned is null (an assigned empty text counts as set), an integer below 0
// is not set. Inserts write every column (null texts as empty texts, unset integers as -1); updates
// write only what is set, and never ownernick and ownerface.
#pragma once

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

struct GroupInfoRow
{
    QString groupID;
    QString groupName;
    QString groupDesc;
    QString face;
    QString faceURL;
    QString groupLabel;
    QString chattype;
    qint32 groupSort = -1;
    qint32 groupType = -1;
    QString groupbulletin;
    QString affiliation;
    QString proceeding;
    qint32 recvPolicy = -1;
    QString ownerUserID;
    qint32 maxMembers = -1;
    QString lastUpdate;
    qint32 delFlag = -1;
    QString ownernick;
    QString ownerface;
    QString creatTime;
    qint32 groupNo = -1;
    QString myType;
    QString adminids;
    QString adminnames;
    qint32 getFaceErrFlag = -1;
    qint32 unreadMsg = -1;
    qint32 msgCount = -1;
};

struct GroupMemberRow
{
    QString groupID;
    QString memberUserID;
    QString memberID;
    QString affiliation;
    QString memberNick;
    QString memberDesc;
    QString memberface;
    QString memberfaceURL;
    QString status;
    qint32 memberType = -1;
    qint32 getFaceErrFlag = -1;
};

// The stored member ids of one group, read once and then kept by the saves it is given to: a member
// list that arrives page by page saves each page without asking the store which of its members it
// holds, and compares the complete list with the ids at its end. Every other insert or delete of
// member rows (of any group, by any caller), and a connection other than the one they were read on,
// make the next use read them again; so does a failed save.
struct GroupMemberIds
{
    QString groupID;
    QSet<QString> ids;
    // The store's count of member-row writes when they were read or last saved, and the connection
    // they belong to (null: not read yet).
    quint64 writes = 0;
    const void* connection = nullptr;
};

class DBGroup
{
public:
    // Every group, in insertion order.
    static int DB_Group_GetGroupInfo(const QString& userKey, QList<GroupInfoRow>& out);
    static int DB_Group_GetSingleGroupInfo(const QString& userKey, GroupInfoRow& out, const QString& groupId);
    // Replaces `column` (the name of a GroupInfo column, normally "creatTime") by that column's
    // value in the group's row; it keeps the name when the group is not stored. 0 for an empty
    // group id, a name that is no GroupInfo column, or without the user connection.
    static int DB_Group_GetCreatTime(const QString& userKey, const QString& groupId, QString& column);
    static int DB_Group_GetGroupMembersInfo(const QString& userKey, QList<GroupMemberRow>& out,
                                            const QString& groupId);
    // The member user ids of the group alone, in insertion order.
    static int DB_Group_GetGroupMemberIDs(const QString& userKey, QStringList& out, const QString& groupId);
    // The stored member ids of `known.groupID` into `known.ids`, read only when what it holds is not
    // current.
    static int DB_Group_GetGroupMemberIDs(const QString& userKey, GroupMemberIds& known);
    static int DB_Group_GetGroupSingleMemberInfo(const QString& userKey, GroupMemberRow& out,
                                                 const QString& memberUserId, const QString& groupId);

    // Single saves of each record in one transaction; the last record's result, 0 for an empty list,
    // and 0 (nothing kept) when the transaction itself fails.
    static int DB_Group_SaveGroupInfo(const QString& userKey, const QList<GroupInfoRow>& rows);
    // Updates the stored group, or inserts it.
    static int DB_Group_SaveSingleGroupInfo(const QString& userKey, const GroupInfoRow& row);
    // 0 for an empty group id, or when no field is set.
    static int DB_Group_UpdateSingleGroupInfo(const QString& userKey, const GroupInfoRow& row);
    static int DB_Group_SaveGroupMembersInfo(const QString& userKey, const QList<GroupMemberRow>& rows);
    // The same for rows that all belong to `known.groupID`: which of them are stored is taken from
    // `known` (read first when not current), and the inserted ids are added to it.
    static int DB_Group_SaveGroupMembersInfo(const QString& userKey, const QList<GroupMemberRow>& rows,
                                             GroupMemberIds& known);
    static int DB_Group_SaveGroupSingleMemberInfo(const QString& userKey, const GroupMemberRow& row);
    // 0 for an empty member user id, or when no field is set.
    static int DB_Group_UpdateGroupSingleMemberInfo(const QString& userKey, const GroupMemberRow& row);
    static int DB_Group_DeleteGroupSingleMemberInfo(const QString& userKey, const QString& memberUserId,
                                                    const QString& groupId);
    // Deletes the group's members, its row, its session, its messages and the media rows those
    // messages name, each step on its own; the result of the last step.
    static int DB_Group_DeleteSingleGroupInfo(const QString& userKey, const QString& groupId);
};
