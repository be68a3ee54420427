// The data of the enterprise tree groups (table GroupBusiness of the logged-in account's user
// database), one row per group, keyed by the group id strGroupId.
//
// Static operations without state; 1 success, 0 failure. A read that matches no row is a failure;
// an update or delete that matches none is not.
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

// One GroupBusiness row. Every field is written to and read from the column of its name.
struct GroupBusinessRow
{
    QString strGroupId;
    QString strGroupName;
    QString strOwnerId;
    QString strOrgName;
    QString strRelationId;
    QString strHasSon;
    QString strFatherId;
    QString strNumber;
    QString strUserType;
    QString strRealMsisdn;
    QString strSmArea;
    QString strHeadUrl;
    QString strExplain;
    QString strIntrodu;
    QString strMsgOption;
    QString strOwnerNick;
    QString strJId;
    QString strAdminJIds;
    QString strAdminNicks;
    QString strPicPath;
    QString strSpare;
    qint32 nSpare = -1;
};

class DBBusiness
{
public:
    // AddOne for each record in one transaction, stopping at the first failure (the records added
    // before it stay). The last AddOne's result; 0 for an empty list or without the user connection.
    static int AddLots(const QString& userKey, const QList<GroupBusinessRow>& rows);
    // Inserts the group, or rewrites its stored row through UpdateNeed.
    static int AddOne(const QString& userKey, const GroupBusinessRow& row);
    // Refuses an empty group id; changes nothing otherwise. Always 0.
    static int DelLots(const QString& userKey, const QString& groupId);
    static int DelOne(const QString& userKey, const QString& groupId);
    // Rewrite every column of the stored row of the record's group id (`groupId` is only tested for
    // being empty); UpdateNeed keeps a stored picture path when the record has none. 0 when the
    // group is not stored.
    static int UpdateWhole(const QString& groupId, const GroupBusinessRow& row);
    static int UpdateNeed(const QString& groupId, const GroupBusinessRow& row);
    // Sets one column (a GroupBusiness column name) of the group's row.
    static int UpdateField(const QString& groupId, const QString& column, const QString& value);
    // Fills `row` from the group's first stored row; 0 (record unchanged) when there is none.
    static int GetOne(const QString& groupId, GroupBusinessRow& row);
};
