#include "client/db/DBMisc.h"

#include "client/db/DBSchemas.h"
#include "client/db/DbPaths.h"
#include "client/db/DbStoreSupport.h"

#include <QtCore/QFile>

sqlite3x::db_connection* miscDBCon = nullptr;
QString userDBPath;

namespace dbmisc {

const char kTable[] = "misc";

// The misc.db file miscDBCon was opened on.
QString& OpenPath()
{
    static QString path;
    return path;
}

QStringList Columns()
{
    QStringList columns;
    DBAPI::generateColumn(kTableMisc, columns);
    return columns;
}

QVector<DBKeyField> OfKey(const QString& key)
{
    return {DbStore::Key(QStringLiteral("key"), key)};
}

void Close()
{
    DbPaths::CloseDatabase(miscDBCon, "DBMisc::init");
    OpenPath().clear();
}

// Opens misc.db at `path` with a small page cache and without waiting for the disk, and creates
// its table when it is missing. Null (logged) on failure.
sqlite3x::db_connection* Open(const char* function, const QString& path)
{
    auto* connection = new sqlite3x::db_connection();
    try {
        connection->open(QFile::encodeName(path).toStdString());
        connection->execute_nonquery("PRAGMA cache_size = 20;");
        connection->execute_nonquery("PRAGMA synchronous = OFF;");
        if (DBAPI::verifyTable(QLatin1String(kTable), connection)) {
            DbStore::LogSql(function, miscTableSql);
            connection->execute_nonquery(miscTableSql);
        }
        return connection;
    } catch (const std::exception& e) {
        DbStore::LogError(function, e);
    }
    delete connection;
    return nullptr;
}

}  // namespace dbmisc

int DBMisc::init(const QString& account)
{
    const char* function = "DBMisc::init";
    DB_TRACE(function);
    const QString folder = DBAPI::userDBFolder(account);
    if (folder.isEmpty()) {
        // Keys saved from now on must not go to an earlier account's file.
        dbmisc::Close();
        userDBPath.clear();
        DB_LOG(0, function, "refused account \"%s\"", account.toUtf8().constData());
        return 0;
    }
    userDBPath = folder + QLatin1String("/user.db");
    const QString miscPath = folder + QLatin1String("/misc.db");
    if (!QFile::exists(miscPath)) {
        DB_LOG(2, function, "%s", folder.toUtf8().constData());
        // A user database already lying here without a misc.db is kept: the core opens and
        // upgrades it at login like any other.
        DbPaths::MakeFolder(folder, function);
    }
    if (miscDBCon && dbmisc::OpenPath() == miscPath)
        return 1;
    dbmisc::Close();
    miscDBCon = dbmisc::Open(function, miscPath);
    if (!miscDBCon)
        return 0;
    dbmisc::OpenPath() = miscPath;
    return 1;
}

void DBMisc::close()
{
    dbmisc::Close();
}

int DBMisc::DB_Misc_GetConfig(const QString& account, QList<MiscConfigRow>& out)
{
    Q_UNUSED(account);
    const char* function = "DBMisc::DB_Misc_GetConfig";
    DB_TRACE(function);
    if (!miscDBCon)
        return 1;
    QVector<QStringList> rows;
    const int code =
        DBAPI::selectRecord(miscDBCon, QLatin1String(dbmisc::kTable), dbmisc::Columns(), &rows, {});
    for (const QStringList& row : rows)
        out.append({row.value(0), row.value(1)});
    return code;
}

int DBMisc::DB_Misc_GetConfig(const QString& account, const QString& key, MiscConfigRow& out)
{
    Q_UNUSED(account);
    const char* function = "DBMisc::DB_Misc_GetConfig";
    DB_TRACE(function);
    if (!miscDBCon)
        return 1;
    QVector<QStringList> rows;
    const int code = DBAPI::selectRecord(miscDBCon, QLatin1String(dbmisc::kTable), dbmisc::Columns(), &rows,
                                         dbmisc::OfKey(key));
    for (const QStringList& row : rows)
        out = {row.value(0), row.value(1)};
    return code;
}

int DBMisc::DB_Misc_SaveSingleConfig(const QString& account, const MiscConfigRow& row)
{
    const char* function = "DBMisc::DB_Misc_SaveSingleConfig";
    DB_TRACE(function);
    if (!miscDBCon)
        return 1;
    if (DBAPI::verifyRecord(miscDBCon, QLatin1String(dbmisc::kTable), QStringLiteral("key"), row.key) != 0)
        return DB_Misc_UpdateSingleConfig(account, row);
    return DBAPI::insertRecord(miscDBCon, QLatin1String(dbmisc::kTable),
                               QStringList{QStringLiteral("key"), QStringLiteral("value")},
                               QStringList{row.key, row.value});
}

int DBMisc::DB_Misc_UpdateSingleConfig(const QString& account, const MiscConfigRow& row)
{
    Q_UNUSED(account);
    DB_TRACE("DBMisc::DB_Misc_UpdateSingleConfig");
    if (row.key.isEmpty() || row.value.isEmpty())
        return 0;
    return DBAPI::updateRecord(miscDBCon, QLatin1String(dbmisc::kTable), QStringList{QStringLiteral("value")},
                               QStringList{row.value}, dbmisc::OfKey(row.key));
}

int DBMisc::DB_Misc_SaveConfig(const QString& account, const QList<MiscConfigRow>& rows)
{
    const char* function = "DBMisc::DB_Misc_SaveConfig";
    DB_TRACE(function);
    if (!miscDBCon)
        return 0;
    try {
        sqlite3x::db_transaction transaction(*miscDBCon, true);
        int result = 0;
        for (const MiscConfigRow& row : rows) {
            if (DBAPI::verifyRecord(miscDBCon, QLatin1String(dbmisc::kTable), QStringLiteral("key"),
                                    row.key) != 0)
                result = DB_Misc_UpdateSingleConfig(account, row);
            else
                result = DB_Misc_SaveSingleConfig(account, row);
        }
        transaction.commit();
        return result;
    } catch (const std::exception& e) {
        DbStore::LogError(function, e);
    }
    return 0;
}

int DBMisc::DB_Misc_DeleteSingleConfig(const QString& account, const QString& key)
{
    Q_UNUSED(account);
    DB_TRACE("DBMisc::DB_Misc_DeleteSingleConfig");
    return DBAPI::deleteRecord(miscDBCon, QLatin1String(dbmisc::kTable), dbmisc::OfKey(key));
}
