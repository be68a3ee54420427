#include "client/db/DBSysConfig.h"

#include "client/db/DBAPI.h"
#include "client/db/DBAccount.h"
#include "client/db/DbLog.h"

namespace {

const QString kSysConfigTable = QStringLiteral("SysConfig");
const QString kSysAPPInfoTable = QStringLiteral("SysAPPInfo");

QStringList Columns(int tableId)
{
    QStringList columns;
    DBAPI::generateColumn(tableId, columns);
    return columns;
}

QVector<DBKeyField> Where(const char* name, const QString& value)
{
    return {DBKeyField(QLatin1String(name), value)};
}

AppInfo FromRow(const QStringList& row)
{
    AppInfo app;
    app.appID = row.value(0);
    app.Name = row.value(1);
    bool ok = false;
    app.Type = row.value(2).toInt(&ok, 10);
    if (!ok)
        app.Type = 0;
    app.Desc = row.value(3);
    app.IconName = row.value(4);
    app.IconURL = row.value(5);
    app.AppURL = row.value(6);
    app.UpdateTime = row.value(7);
    app.SSO = row.value(8);
    return app;
}

}  // namespace

int DBSysConfig::DB_Config_GetConfig(QList<ConfigPair>& out)
{
    DB_TRACE("DBSysConfig::DB_Config_GetConfig");
    if (!sysDBCon)
        return 1;
    QVector<QStringList> rows;
    DBAPI::selectRecord(sysDBCon, kSysConfigTable, Columns(kTableSysConfig), &rows, QVector<DBKeyField>{});
    for (const QStringList& row : rows)
        out.append(ConfigPair(row.value(0), row.value(1)));
    return 1;
}

int DBSysConfig::DB_Config_GetConfig(const QString& key, ConfigPair& out)
{
    DB_TRACE("DBSysConfig::DB_Config_GetConfig");
    if (!sysDBCon)
        return 1;
    QVector<QStringList> rows;
    DBAPI::selectRecord(sysDBCon, kSysConfigTable, Columns(kTableSysConfig), &rows, Where("key", key));
    for (const QStringList& row : rows)
        out = ConfigPair(row.value(0), row.value(1));
    return 1;
}

int DBSysConfig::DB_Config_SaveConfig(const QList<ConfigPair>& pairs)
{
    DB_TRACE("DBSysConfig::DB_Config_SaveConfig");
    if (!sysDBCon)
        return 0;
    try {
        sqlite3x::db_transaction transaction(*sysDBCon, true);
        int result = 0;
        for (const ConfigPair& pair : pairs) {
            if (DBAPI::verifyRecord(sysDBCon, kSysConfigTable, QStringLiteral("key"), pair.first))
                result = DB_Config_UpdateSingleConfig(pair);
            else
                result = DB_Config_SaveSingleConfig(pair);
        }
        transaction.commit();
        return result;
    } catch (const std::exception& e) {
        DB_LOG(0, "DBSysConfig::DB_Config_SaveConfig", "%s", e.what());
    }
    return 0;
}

int DBSysConfig::DB_Config_SaveSingleConfig(const ConfigPair& pair)
{
    DB_TRACE("DBSysConfig::DB_Config_SaveSingleConfig");
    if (!sysDBCon)
        return 1;
    return DBAPI::insertRecord(sysDBCon, kSysConfigTable, Columns(kTableSysConfig),
                               {pair.first, pair.second});
}

int DBSysConfig::DB_Config_UpdateSingleConfig(const ConfigPair& pair)
{
    DB_TRACE("DBSysConfig::DB_Config_UpdateSingleConfig");
    if (pair.first.isEmpty())
        return 0;
    QStringList names;
    QStringList values;
    if (!pair.second.isNull()) {
        names.append(QStringLiteral("value"));
        values.append(pair.second);
    }
    return DBAPI::updateRecord(sysDBCon, kSysConfigTable, names, values, Where("key", pair.first));
}

int DBSysConfig::DB_Config_DeleteSingleConfig(const QString& key)
{
    DB_TRACE("DBSysConfig::DB_Config_DeleteSingleConfig");
    return DBAPI::deleteRecord(sysDBCon, kSysConfigTable, Where("key", key));
}

int DBSysConfig::DB_Config_GetSysAPPInfo(QList<AppInfo>& out)
{
    DB_TRACE("DBSysConfig::DB_Config_GetSysAPPInfo");
    if (!accountDBCon)
        return 1;
    QVector<QStringList> rows;
    DBAPI::selectRecord(accountDBCon, kSysAPPInfoTable, Columns(kTableSysAPPInfo), &rows,
                        QVector<DBKeyField>{});
    for (const QStringList& row : rows)
        out.append(FromRow(row));
    return 1;
}

int DBSysConfig::DB_Config_GetSysAPPInfo(const QString& appId, AppInfo& out)
{
    DB_TRACE("DBSysConfig::DB_Config_GetSysAPPInfo");
    if (!accountDBCon)
        return 1;
    QVector<QStringList> rows;
    DBAPI::selectRecord(accountDBCon, kSysAPPInfoTable, Columns(kTableSysAPPInfo), &rows,
                        Where("appID", appId));
    for (const QStringList& row : rows)
        out = FromRow(row);
    return 1;
}

int DBSysConfig::DB_Config_SaveSysAPPInfo(const QList<AppInfo>& apps)
{
    DB_TRACE("DBSysConfig::DB_Config_SaveSysAPPInfo");
    if (!accountDBCon)
        return 0;
    try {
        sqlite3x::db_transaction transaction(*accountDBCon, true);
        int result = 0;
        for (const AppInfo& app : apps) {
            if (DBAPI::verifyRecord(accountDBCon, kSysAPPInfoTable, QStringLiteral("appID"), app.appID))
                result = DB_Config_UpdateSingleSysAPPInfo(app);
            else
                result = DB_Config_SaveSingleSysAPPInfo(app);
        }
        transaction.commit();
        return result;
    } catch (const std::exception& e) {
        DB_LOG(0, "DBSysConfig::DB_Config_SaveSysAPPInfo", "%s", e.what());
    }
    return 0;
}

int DBSysConfig::DB_Config_SaveSingleSysAPPInfo(const AppInfo& app)
{
    DB_TRACE("DBSysConfig::DB_Config_SaveSingleSysAPPInfo");
    if (!accountDBCon)
        return 1;
    return DBAPI::insertRecord(accountDBCon, kSysAPPInfoTable, Columns(kTableSysAPPInfo),
                               {app.appID, app.Name, QString::number(app.Type), app.Desc, app.IconName,
                                app.IconURL, app.AppURL, app.UpdateTime, app.SSO});
}

int DBSysConfig::DB_Config_UpdateSingleSysAPPInfo(const AppInfo& app)
{
    DB_TRACE("DBSysConfig::DB_Config_UpdateSingleSysAPPInfo");
    if (app.appID.isEmpty())
        return 0;
    QStringList names;
    QStringList values;
    auto add = [&](const char* name, const QString& value) {
        if (!value.isNull()) {
            names.append(QLatin1String(name));
            values.append(value);
        }
    };
    add("Name", app.Name);
    if (app.Type >= 0)
        add("Type", QString::number(app.Type));
    add("Desc", app.Desc);
    add("IconName", app.IconName);
    add("IconURL", app.IconURL);
    add("AppURL", app.AppURL);
    add("UpdateTime", app.UpdateTime);
    add("SSO", app.SSO);
    return DBAPI::updateRecord(accountDBCon, kSysAPPInfoTable, names, values, Where("appID", app.appID));
}

int DBSysConfig::DB_Config_DeleteSingleSysAPPInfo(const QString& appId)
{
    DB_TRACE("DBSysConfig::DB_Config_DeleteSingleSysAPPInfo");
    return DBAPI::deleteRecord(accountDBCon, kSysAPPInfoTable, Where("appID", appId));
}
