// The ids of the user's own applications (table MyApp of the logged-in account's user database),
// joined on request with the system application descriptions of the global database.
//
// Static operations without state; they work on the user connection as the core opened it and take
// no user key. Output lists are appended to, never cleared. Rows come back in insertion order.
#pragma once

#include "client/db/DBSysConfig.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

class DBMyAppClass
{
public:
    // Inserts each id in one transaction; an id whose insert fails is skipped. The last id's
    // outcome; 0 for an empty list or without the user connection.
    static int DB_MYAPP_AddMyAppId(const QStringList& appIds);
    // Replaces the whole list in one transaction: on any failure nothing changes and the answer is
    // 0, so a failed save never loses the stored list. An empty list empties the table (1).
    static int DB_MYAPP_ReplaceMyAppIds(const QStringList& appIds);
    // Renames every row of `oldId`; 0 when it is not stored.
    static int DB_MYAPP_UpdateMyAppId(const QString& oldId, const QString& newId);
    // Deletes the rows of `appId`; 0 for an empty id.
    static int DB_MYAPP_DelMyAppId(const QString& appId);
    // Deletes every id; 1 also without the user connection.
    static int DB_MYAPP_DelMyAppAll();
    // Appends every stored id; 1 also without the user connection.
    static int DB_MYAPP_GetMyAppIDVec(QStringList& out);
    // Appends the system application of each stored id; ids without one are skipped.
    static int DB_MYAPP_GetMySysAppVec(QList<AppInfo>& out);
};
