// Small key/value texts of one account in "misc.db" (table misc, columns key and Value) beside the
// account's user database, and the preparation of the account's database folder at login.
//
// Static operations; 1 success, 0 failure. Every statement but those of init runs on miscDBCon
// through the core's connection forms; every value is bound. A stored value is never replaced by
// an empty one.
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

namespace sqlite3x {
class db_connection;
}

// The connection on the current account's misc.db; null until DBMisc::init opened it.
extern sqlite3x::db_connection* miscDBCon;
// The path of the current account's user database file, set by every DBMisc::init.
extern QString userDBPath;

struct MiscConfigRow
{
    QString key;
    QString value;
};

class DBMisc
{
public:
    // Prepares the account's database folder (<user data root>Users/<account>/DB, created with its
    // parents), sets userDBPath and opens misc.db there with its table. A connection on another
    // account's misc.db is closed first, so every account's keys go to its own file. 1; 0 when the
    // account cannot name a folder or misc.db cannot be opened (miscDBCon stays null then).
    static int init(const QString& account);
    // Appends every pair; 1 (also without a connection), 0 when the read failed.
    static int DB_Misc_GetConfig(const QString& account, QList<MiscConfigRow>& out);
    // Fills `out` from the rows of `key` (last wins; unchanged when there is none).
    static int DB_Misc_GetConfig(const QString& account, const QString& key, MiscConfigRow& out);
    // Saves each pair in one transaction; the last result, 0 for an empty list, without a
    // connection, or when the transaction fails.
    static int DB_Misc_SaveConfig(const QString& account, const QList<MiscConfigRow>& rows);
    // Updates a stored key or inserts the pair; 1 without a connection (nothing saved).
    static int DB_Misc_SaveSingleConfig(const QString& account, const MiscConfigRow& row);
    // Sets the value of a stored key; 0 for an empty key or value.
    static int DB_Misc_UpdateSingleConfig(const QString& account, const MiscConfigRow& row);
    static int DB_Misc_DeleteSingleConfig(const QString& account, const QString& key);
    // Closes the misc connection (for the end of the process and for tests).
    static void close();
};
