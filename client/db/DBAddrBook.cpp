#include "client/db/DBAddrBook.h"

#include "client/db/DbStoreSupport.h"

namespace dbaddrbook {

const char kTable[] = "addrbookinfo";
const char kInsert[] =
    "insert into addrbookinfo(contactID,Email,Mobile,contactSysID,contactUserID,addfriendPrivacy) "
    "values(?,?,?,?,?,?)";
const char kUpdate[] =
    "update addrbookinfo set Email=?, Mobile=?,contactSysID=?, contactUserID=?, addfriendPrivacy=? where "
    "contactID =?";
const char kClear[] = "delete from addrbookinfo;";

QStringList Columns()
{
    QStringList columns;
    DBAPI::generateColumn(kTableAddrBookInfo, columns);
    return columns;
}

void Assign(AddrBookInfoRecord& r, const QStringList& row)
{
    r.contactID = row.value(0);
    r.email = row.value(1);
    r.Mobile = row.value(2);
    r.contactSysID = row.value(3);
    r.contactUserID = row.value(4);
    r.addfriendPrivacy = DbStore::ToInt(row.value(5));
}

// The rows under `keys` (every row when empty), each passed to `sink`.
template <typename Sink>
int Read(const char* function, const QVector<DBKeyField>& keys, Sink sink)
{
    if (!dataDBCon)
        return 1;
    try {
        QVector<QStringList> rows;
        const int code = DBAPI::selectRecord(QLatin1String(kTable), Columns(), &rows, keys, 50, 0);
        DbStore::LogResult(function, "selectRecord", code);
        for (const QStringList& row : rows)
            sink(row);
        return 1;
    } catch (const std::exception& e) {
        DbStore::LogError(function, e);
    }
    return 0;
}

bool Stored(const QString& contactID)
{
    return DBAPI::verifyRecord(QLatin1String(kTable), QStringLiteral("contactID"), contactID) != 0;
}

}  // namespace dbaddrbook

int DBAddrBook::DB_SaveAddrBookInfoVec(const QList<AddrBookInfoRecord>& entries)
{
    const char* function = "DBAddrBook::DB_SaveAddrBookInfoVec";
    DB_TRACE(function);
    if (!dataDBCon)
        return 0;
    try {
        sqlite3x::db_transaction transaction(*dataDBCon, true);
        sqlite3x::db_command insert(*dataDBCon, dbaddrbook::kInsert);
        int result = 0;
        for (const AddrBookInfoRecord& e : entries) {
            try {
                DbStore::LogSql(function, dbaddrbook::kInsert);
                DbStore::BindText(insert, 1, e.contactID);
                DbStore::BindText(insert, 2, e.email);
                DbStore::BindText(insert, 3, e.Mobile);
                DbStore::BindText(insert, 4, e.contactSysID);
                DbStore::BindText(insert, 5, e.contactUserID);
                insert.bind_int(6, e.addfriendPrivacy);
                insert.execute_nonquery();
                result = 1;
            } catch (const std::exception& error) {
                DbStore::LogError(function, error);
                result = 0;
            }
        }
        transaction.commit();
        return result;
    } catch (const std::exception& error) {
        DbStore::LogError(function, error);
    }
    return 0;
}

int DBAddrBook::DB_GetAddrBookInfoVec(QList<AddrBookInfoRecord>& out)
{
    const char* function = "DBAddrBook::DB_GetAddrBookInfoVec";
    DB_TRACE(function);
    return dbaddrbook::Read(function, {}, [&](const QStringList& row) {
        AddrBookInfoRecord record;
        dbaddrbook::Assign(record, row);
        out.append(record);
    });
}

int DBAddrBook::DB_GetSingleAddrBookInfo(const QString& contactID, AddrBookInfoRecord& out)
{
    const char* function = "DBAddrBook::DB_GetSingleAddrBookInfo";
    DB_TRACE(function);
    return dbaddrbook::Read(function, {DbStore::Key(QStringLiteral("contactID"), contactID)},
                            [&](const QStringList& row) { dbaddrbook::Assign(out, row); });
}

int DBAddrBook::DB_UpdateSingleAddrBookInfo(const QString& unused, const QList<AddrBookInfoRecord>& entries)
{
    Q_UNUSED(unused);
    const char* function = "DBAddrBook::DB_UpdateSingleAddrBookInfo";
    DB_TRACE(function);
    if (!dataDBCon)
        return 0;
    try {
        sqlite3x::db_transaction transaction(*dataDBCon, true);
        sqlite3x::db_command update(*dataDBCon, dbaddrbook::kUpdate);
        int result = 0;
        for (const AddrBookInfoRecord& e : entries) {
            if (!dbaddrbook::Stored(e.contactID))
                continue;
            DbStore::LogSql(function, dbaddrbook::kUpdate);
            DbStore::BindText(update, 1, e.email);
            DbStore::BindText(update, 2, e.Mobile);
            DbStore::BindText(update, 3, e.contactSysID);
            DbStore::BindText(update, 4, e.contactUserID);
            update.bind_int(5, e.addfriendPrivacy);
            DbStore::BindText(update, 6, e.contactID);
            update.execute_nonquery();
            result = 1;
        }
        transaction.commit();
        return result;
    } catch (const std::exception& error) {
        DbStore::LogError(function, error);
    }
    return 0;
}

int DBAddrBook::DB_DeleteSingleAddrBookInfo(const QString& contactID)
{
    const char* function = "DBAddrBook::DB_DeleteSingleAddrBookInfo";
    DB_TRACE(function);
    const int code =
        DBAPI::deleteRecord(QLatin1String(dbaddrbook::kTable),
                            QVector<DBKeyField>{DbStore::Key(QStringLiteral("contactID"), contactID)});
    DbStore::LogResult(function, "deleteRecord", code);
    return code;
}

int DBAddrBook::DB_ClearAddrBookInfoVec()
{
    const char* function = "DBAddrBook::DB_ClearAddrBookInfoVec";
    DB_TRACE(function);
    if (!dataDBCon)
        return 1;
    try {
        DbStore::LogSql(function, dbaddrbook::kClear);
        dataDBCon->execute_nonquery(dbaddrbook::kClear);
        return 1;
    } catch (const std::exception& error) {
        DbStore::LogError(function, error);
    }
    return 0;
}

bool DBAddrBook::DB_CheckAddrBookInfoExist(const QString& contactID)
{
    return dbaddrbook::Stored(contactID);
}
