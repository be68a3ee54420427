// The database core's table-independent operations: does a table or a row exist, insert, update,
// select and delete rows of text, empty a table; the standard column list of each table; and the
// process-wide connections on the logged-in account's user database.
//
// Two families of operations:
// - user-connection forms work on `dataDBCon`, the connection on the logged-in account's user
//   database (opened by DBAPI::init at login);
// - given-connection forms take a connection as their first argument (the global account database,
//   the miscellaneous database, an old installation's database).
//
// Rules every operation keeps:
// - Values are always bound as statement parameters, never written into the statement text. Table
//   and column names come from the program; each one is still checked before use: a table name must
//   be a plain identifier and every column name must be a column of that table, otherwise the
//   operation is refused (logged at error level, failure result) and no statement runs.
// - Texts go to the database as GB18030 bytes and come back decoded the same way (client/core/GbkText.h).
// - No exception leaves an operation (except DBAPI::verifyTable): a database error is logged at error
//   level and becomes the result 0 (DBAPI::verifyRecord: 1, "exists", also when it cannot tell).
// - Results: 1 success, 0 failure, unless stated otherwise.
// - Row sets are QVector<QStringList>: one string per requested column, in the requested order, a
//   NULL column as an empty string. Operations append rows; they never clear the vector.
// - The updates with a key-field list and the inserts on a given connection run their statement
//   while holding the cross-process data mutex "lockdata" (LockDataMutex), so writers in other
//   processes that take the same mutex are serialised with them.
//
// All of it runs on one thread (the GUI thread in the program).
#pragma once

#include "client/db/DBKeyField.h"
#include "client/db/Sqlite3x.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVector>

// The connection on the logged-in account's user database; null before the first login.
extern sqlite3x::db_connection* dataDBCon;
// A second connection on the same file (contact face and status updates, the user settings table).
extern sqlite3x::db_connection* updateFaceDBCon;
// The current account: the user ID whose user database is in use.
extern QString dbAccount;

// Identifiers of the standard column lists (DBAPI::generateColumn).
enum DBTableId {
    kTableAccount = 1,
    kTableContactInfo = 2,
    kTableMediaIndex = 5,
    kTableMessageRecord = 6,
    kTableFeedComment = 17,
    kTableFeedMediaMap = 18,
    kTableGroupInfo = 19,
    kTableGroupMember = 20,
    kTableGroupMessage = 21,
    kTableGroupMediaMap = 22,
    kTableUnAuthorizedContactInfo = 23,
    kTableSuggestFriendInfo = 24,
    kTableMessageSession = 26,
    kTableFileTransport = 27,
    kTableKeyValue = 28,
    kTableGroupSysInfo = 29,
    kTableAuthorizeInfo = 30,
    kTableOtherContactInfo = 31,
    kTableShortMessage = 32,
    kTablePublicLoginAccount = 33,
    kTableOldMessage = 34,
    kTableOldShortMessage = 35,
    kTableOldGroupMessage = 36,
    kTableSysConfig = 37,
    kTableSysAPPInfo = 38,
    kTableMisc = 39,
    kTableMultiSendMessage = 40,
    kTableMyApp = 41,
    kTableAddrBookInfo = 42,
    kTableGroupNote = 43,
    kTableGroupBusiness = 44,
    kTableSearchInfo = 45,
    kTableNewAccount = 46,
};

// One table of the select over several tables: the columns to read (their fieldName members) and the
// join conditions (fieldName members of the form "TableA.column=TableB.column", both tables among
// the entries).
struct DBJoinTable
{
    QString tableName;
    QVector<DBKeyField> columns;
    QVector<DBKeyField> joins;
};

class DBAPI
{
public:
    // ---- Conditions and column lists ---------------------------------------------------------

    // The condition of `keys` (the text after "where") with its values in placeholder order: keys in
    // vector order, keys with an empty name skipped, "name = ?" for a single value, "name in (?,..)"
    // or "name not in (?,..)" for a list, joined by " and ". No condition at all logs the warning
    // "dbkeyfield error" and gives an empty condition.
    static DBCondition getKeyValueString(const QVector<DBKeyField>& keys);

    // Appends the standard column list of `tableId` (DBTableId) to `columns`, not clearing it first.
    // An identifier without a list appends nothing.
    static void generateColumn(int tableId, QStringList& columns);

    // ---- Existence ---------------------------------------------------------------------------

    // True when `connection` has no table (or other object) named `table`; false when it has one or
    // when the connection is null. A database error is thrown to the caller.
    static bool verifyTable(const QString& table, sqlite3x::db_connection* connection);

    // 1 when a row of `table` has `field` equal to `value`, 0 when none; 1 also when the user
    // connection is missing or an error occurs.
    static int verifyRecord(const QString& table, const QString& field, const QString& value);
    // The same for the condition of `keys` (an empty condition is an error: 1).
    static int verifyRecord(const QString& table, const QVector<DBKeyField>& keys);
    // The field form on a given connection.
    static int verifyRecord(sqlite3x::db_connection* connection, const QString& table, const QString& field,
                            const QString& value);

    // ---- Updates -----------------------------------------------------------------------------

    // Sets the first n columns of `names` to the first n `values` (n the shorter list size) in the
    // rows whose `keyField` equals `keyValue`. n = 0 logs "fieldName or fieldValue is empty", 0.
    static int updateRecord(const QString& table, const QStringList& names, const QStringList& values,
                            const QString& keyField, const QString& keyValue);
    // The same with the condition of `keys`; "where" is always written, so an empty condition fails.
    // Holds the data mutex while the statement runs.
    static int updateRecord(const QString& table, const QStringList& names, const QStringList& values,
                            const QVector<DBKeyField>& keys);
    static int updateRecord(sqlite3x::db_connection* connection, const QString& table,
                            const QStringList& names, const QStringList& values,
                            const QVector<DBKeyField>& keys);
    // Sets each `setFields` entry's fieldName to its fieldValue, bound as text, or (isText 0) as a
    // 64-bit integer; with an empty condition every row is updated.
    static int updateRecord(sqlite3x::db_connection* connection, const QString& table,
                            const QVector<DBKeyField>& setFields, const QVector<DBKeyField>& keys);
    // The user-connection form binds every set value as text.
    static int updateRecord(const QString& table, const QVector<DBKeyField>& setFields,
                            const QVector<DBKeyField>& keys);

    // ---- Inserts -----------------------------------------------------------------------------

    // Inserts one row of the first n `names` and `values` (bound as text). A null user connection is
    // reopened on the current account's user database first (DBAPI::createConnection).
    static int insertRecord(const QString& table, const QStringList& names, const QStringList& values);
    // On a given connection, holding the data mutex while the statement runs.
    static int insertRecord(sqlite3x::db_connection* connection, const QString& table,
                            const QStringList& names, const QStringList& values);

    // ---- Selects -----------------------------------------------------------------------------

    // Rows of `columns` of `table` whose key names equal the key values (pairs up to the shorter
    // list; no pair selects every row).
    static int selectRecord(const QString& table, const QStringList& columns, QVector<QStringList>* rows,
                            const QStringList& keyNames, const QStringList& keyValues);
    // The same, reopening a null user connection on `account`'s user database first.
    static int selectRecord(const QString& table, const QStringList& columns, QVector<QStringList>* rows,
                            const QStringList& keyNames, const QStringList& keyValues,
                            const QString& account);
    // Rows under the condition of `keys` (empty: every row), with the message tables' ordering and
    // paging, by table name:
    //   "MessageSession": order by msgTime, at most 100 rows, oldest first;
    //   names containing "message_record", and "GroupMessage": order by msgTime, msgSendOrRecv; the
    //   rows are put in front of the vector newest first; "GroupMessage" is not paged;
    //   "MultiSendMessage": order by msgTime desc;
    //   the message_record tables and "MultiSendMessage": `limit` rows after `offset`;
    //   every other table: no order, `limit` and `offset` ignored.
    static int selectRecord(const QString& table, const QStringList& columns, QVector<QStringList>* rows,
                            const QVector<DBKeyField>& keys, int limit, int offset);
    // On a given connection, without ordering or paging, except "NewAccount": newest timestamp first.
    static int selectRecord(sqlite3x::db_connection* connection, const QString& table,
                            const QStringList& columns, QVector<QStringList>* rows,
                            const QVector<DBKeyField>& keys);
    // Over several tables: the entries' columns in entry order, the condition of `keys` and every
    // entry's join conditions joined by "and".
    static int selectRecord(const QVector<DBJoinTable>& tables, QVector<QStringList>* rows,
                            const QVector<DBKeyField>& keys);

    // ---- Deletes -----------------------------------------------------------------------------

    // Deletes the rows whose key names equal the key values, in one transaction.
    static int deleteRecord(const QString& table, const QStringList& keyNames, const QStringList& keyValues);
    // Deletes the rows under the condition of `keys`; an empty condition deletes every row.
    static int deleteRecord(const QString& table, const QVector<DBKeyField>& keys);
    // The same on a given connection, in one transaction.
    static int deleteRecord(sqlite3x::db_connection* connection, const QString& table,
                            const QVector<DBKeyField>& keys);
    // Deletes every row of `table` on the user connection.
    static int deleteTable(const QString& table);

    // ---- The logged-in account's user database ----------------------------------------------

    // Opens the user database of `userId` (the user id of the login answer, which names the folder
    // <root>Users/<userId>/DB) on dataDBCon and updateFaceDBCon, closing connections of an earlier
    // login first, and creates or upgrades its schema. 1 when the schema start succeeded, 0 otherwise;
    // when the file cannot be opened both connections stay null and initErrorText() tells why.
    // From then on a reopen of a missing user connection uses this user id, whatever account a
    // caller passes. "misc.db" is neither opened nor created here.
    static int init(const QString& userId);
    // Why the last DBAPI::init failed to open the user database; empty after a successful open.
    static QString initErrorText();
    // Closes and deletes both user connections and forgets the account (dbAccount and the user id of
    // the last DBAPI::init). For the end of the process and for tests; a logout keeps them open.
    static void closeUserDatabase();

    // True when ContactInfo has a friend (friendtype 0) with this user id; true when no user
    // database is open.
    static bool isMyFriend(const QString& userId);
    // True when ContactInfo had deleted strangers (friendtype 2) with this user id; those rows are
    // deleted. True when no user database is open.
    static bool isMyStrangerDel(const QString& userId);
    // True when a contact's primaryMobile is `number` or "+86" followed by it; `userId` receives the
    // user id of the last such row. False when a matching row has no user id. True, `userId`
    // unchanged, when no user database is open.
    static bool isMyFriendBindNumber(const QString& number, QString& userId);

    // ---- Connections -------------------------------------------------------------------------

    // Opens the user connection when it is missing, as the inserts do: on the user database that
    // DBAPI::init opened, or before any login on `account`'s. True when a user connection is open.
    static bool reopenUserConnection(const QString& account);

    // A new connection (owned by the caller) on `userId`'s "user.db" in the folder
    // <user data root>Users/<userId>/DB, creating the folder when the file is missing; SQLite's
    // default cache and synchronous settings, write-ahead journal. Null when `userId` cannot stand as
    // one folder name or the file cannot be opened (logged).
    static sqlite3x::db_connection* createConnection(const QString& userId);
    // The folder of `userId`'s databases ("<root>Users/<userId>/DB", no final "/"); empty when
    // `userId` is empty or cannot stand as one folder name.
    static QString userDBFolder(const QString& userId);
};
