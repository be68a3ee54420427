#include "client/db/DBMyApp.h"

#include "client/db/DBStatement.h"
#include "client/db/DbStoreSupport.h"

namespace dbmyapp {

const char kInsert[] = "insert into MyApp(appID) values(?)";
const char kRename[] = "update MyApp set appID=? where appID =?";
const char kDeleteAll[] = "delete from MyApp;";

void BindId(sqlite3x::db_command& command, const QString& appId)
{
    DbStore::BindText(command, 1, appId);
}

void Insert(const char* function, sqlite3x::db_command& command, const QString& appId)
{
    DbStore::LogSql(function, kInsert);
    BindId(command, appId);
    command.execute_nonquery();
}

// The stored ids, in insertion order.
void ReadIds(const char* function, QStringList& out)
{
    QStringList columns;
    DBAPI::generateColumn(kTableMyApp, columns);
    QVector<QStringList> rows;
    const int code =
        DBAPI::selectRecord(QStringLiteral("MyApp"), columns, &rows, QVector<DBKeyField>(), 50, 0);
    DbStore::LogResult(function, "selectRecord", code);
    for (const QStringList& row : rows) {
        if (!row.isEmpty())
            out.append(row.last());
    }
}

}  // namespace dbmyapp

int DBMyAppClass::DB_MYAPP_AddMyAppId(const QStringList& appIds)
{
    const char* function = "DBMyAppClass::DB_MYAPP_AddMyAppId";
    DB_TRACE(function);
    return DbStore::SaveEach(function, dbmyapp::kInsert, appIds, dbmyapp::BindId);
}

int DBMyAppClass::DB_MYAPP_ReplaceMyAppIds(const QStringList& appIds)
{
    const char* function = "DBMyAppClass::DB_MYAPP_ReplaceMyAppIds";
    DB_TRACE(function);
    if (!dataDBCon)
        return 0;
    try {
        sqlite3x::db_transaction transaction(*dataDBCon, true);
        DbStore::LogSql(function, dbmyapp::kDeleteAll);
        dataDBCon->execute_nonquery(dbmyapp::kDeleteAll);
        sqlite3x::db_command insert(*dataDBCon, dbmyapp::kInsert);
        for (const QString& appId : appIds)
            dbmyapp::Insert(function, insert, appId);
        transaction.commit();
        return 1;
    } catch (const std::exception& e) {
        DbStore::LogError(function, e);
    }
    return 0;
}

int DBMyAppClass::DB_MYAPP_UpdateMyAppId(const QString& oldId, const QString& newId)
{
    const char* function = "DBMyAppClass::DB_MYAPP_UpdateMyAppId";
    DB_TRACE(function);
    if (!dataDBCon)
        return 0;
    try {
        sqlite3x::db_transaction transaction(*dataDBCon, true);
        int result = 0;
        if (DBAPI::verifyRecord(QStringLiteral("MyApp"), QStringLiteral("appID"), oldId) == 1) {
            DBStatement(*dataDBCon, dbmyapp::kRename, function).text(newId).text(oldId).run();
            result = 1;
        }
        transaction.commit();
        return result;
    } catch (const std::exception& e) {
        DbStore::LogError(function, e);
    }
    return 0;
}

int DBMyAppClass::DB_MYAPP_DelMyAppId(const QString& appId)
{
    DB_TRACE("DBMyAppClass::DB_MYAPP_DelMyAppId");
    if (appId.isEmpty())
        return 0;
    return DBAPI::deleteRecord(QStringLiteral("MyApp"),
                               QVector<DBKeyField>{DbStore::Key(QStringLiteral("appID"), appId)});
}

int DBMyAppClass::DB_MYAPP_DelMyAppAll()
{
    const char* function = "DBMyAppClass::DB_MYAPP_DelMyAppAll";
    DB_TRACE(function);
    if (!dataDBCon)
        return 1;
    try {
        DbStore::LogSql(function, dbmyapp::kDeleteAll);
        dataDBCon->execute_nonquery(dbmyapp::kDeleteAll);
        return 1;
    } catch (const std::exception& e) {
        DbStore::LogError(function, e);
    }
    return 0;
}

int DBMyAppClass::DB_MYAPP_GetMyAppIDVec(QStringList& out)
{
    const char* function = "DBMyAppClass::DB_MYAPP_GetMyAppIDVec";
    DB_TRACE(function);
    if (!dataDBCon)
        return 1;
    dbmyapp::ReadIds(function, out);
    return 1;
}

int DBMyAppClass::DB_MYAPP_GetMySysAppVec(QList<AppInfo>& out)
{
    const char* function = "DBMyAppClass::DB_MYAPP_GetMySysAppVec";
    DB_TRACE(function);
    if (!dataDBCon)
        return 1;
    QStringList ids;
    dbmyapp::ReadIds(function, ids);
    for (const QString& id : ids) {
        AppInfo app;
        DBSysConfig::DB_Config_GetSysAPPInfo(id, app);
        if (!app.appID.isEmpty())
            out.append(app);
    }
    return 1;
}
