// The global account database: one SQLite file per machine ("Public/DB/globaldb.db" below the user
// data root) holding the saved login accounts (table NewAccount; Account is its predecessor), the
// system settings table SysConfig and the system application list SysAPPInfo. DBAccount opens it once
// per process (init), has its schema brought up to date, moves the rows of the older table and of a
// previous installation's "public.db" into NewAccount, and offers the operations on saved accounts.
//
// Saved-account rows: `loginAccount` holds the Base64 text of the login name's code-page bytes (in
// Account: the name in clear); `password` holds "0" for a password that is not remembered, otherwise
// its protected form (StoredPassword.h); `timestamp` is the ISO 8601 time of the last login, so the
// list reads newest first. One user keeps one row.
//
// All operations run on the GUI thread and answer 1 for success and 0 for failure unless stated
// otherwise; no exception leaves them.
#pragma once

#include "client/db/Sqlite3x.h"

#include <QtCore/QList>
#include <QtCore/QString>

// The global database, for the account operations, its schema upgrade and SysAPPInfo.
extern sqlite3x::db_connection* accountDBCon;
// A second connection on the same file, for SysConfig.
extern sqlite3x::db_connection* sysDBCon;
// The previous installation's "public.db" while its accounts are imported.
extern sqlite3x::db_connection* oldAccountDBCon;

// One saved login account. Texts distinguish unset (null QString) from empty: updates skip unset
// fields and write empty ones; inserts write unset texts as empty texts.
struct AccountSetting
{
    QString loginAccount;  // the login name in clear
    QString password;
    QString timestamp;
    qint32 autoLogin = -1;  // -1: not set
    QString userSysID;
    QString userID;
    QString userStatus;
    QString bindMobile;
    QString bindEmail;
    QString userFace;
};

class DBAccount
{
public:
    enum SaveMode { kInsert = 1, kUpdate = 2, kInsertOrUpdate = 3 };

    // The start-up sequence (once per process): opens the global database (creating its folder and
    // file when needed), upgrades its schema, moves the rows of Account into NewAccount (a row leaves
    // Account only once it is saved in NewAccount), and on a machine where the global database was
    // new imports a previous installation's accounts and removes its file. The status is for the log.
    static int init();
    // The path of database `name` ("globaldb": "Public/DB/globaldb.db", its folder created when the
    // file is missing; "public": "Public/public.db") into `path`: 1 when the file exists, else 0.
    static int dbExists(const QString& name, QString& path);
    // Opens `path` as the previous installation's database (which 0) or as the global database on both
    // connections (which 1): 1 opened, 0 failed.
    static int createConnection(const QString& path, int which);
    // Closes the global database's connections and the previous installation's (at the end of the
    // process; a later operation opens the global database again).
    static void close();

    // Appends the rows of `table` read with the column list `tableId` (NewAccount: newest first);
    // login names are Base64-decoded unless `clear`. 0 when the connection is missing or the read fails.
    static int DB_Account_GetAccountSetting(QList<AccountSetting>& out, bool clear, int tableId,
                                            const QString& table);
    // Mode 1 inserts the row; mode 2 updates the set fields of the row of the login name; any other
    // mode updates the row of the record's user system id (else of its user id) or inserts one.
    static int DB_Account_SaveAccountSetting(AccountSetting& record, int mode);
    // The insert of mode 1.
    static int DB_Account_SaveAccountSetting(AccountSetting& record);
    // Frees `loginName` when a saved row of another user holds it: that row is renamed to its own user
    // id (its remembered password protected again under the new name), or deleted when it has no user
    // id. 0 when there was nothing to do.
    static int DB_Account_UpdateLoginAccountSetting(const QString& loginName, const QString& userId);
    // Deletes the saved row of `loginName`.
    static int DB_Account_DeleteAccountSetting(const QString& loginName);
    // Deletes every row of `table` (a table name of the program).
    static int DB_Account_DeleteAccountAllInfo(const QString& table);
    // Updates the set fields of the row of `userSysId` with the values as given.
    static int DB_Account_EncryptionOldAccountData(const QString& userSysId, const AccountSetting& record);

    // The Base64 text stored for a login name, and back.
    static QString EncodeLoginName(const QString& loginName);
    static QString DecodeLoginName(const QString& stored);
};
