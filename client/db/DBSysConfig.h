// The system settings table SysConfig (through sysDBCon) and the system application list SysAPPInfo
// (through accountDBCon) of the global database.
#pragma once

#include "client/db/DBUserConfig.h"

#include <QtCore/QList>
#include <QtCore/QString>

// One SysAPPInfo row. Texts distinguish unset (null) from empty; Type -1 means not set.
struct AppInfo
{
    QString appID;
    QString Name;
    qint32 Type = -1;
    QString Desc;
    QString IconName;
    QString IconURL;
    QString AppURL;
    QString UpdateTime;
    QString SSO;
};

class DBSysConfig
{
public:
    // Appends every SysConfig row; 1 even when the read failed (the list is then unchanged).
    static int DB_Config_GetConfig(QList<ConfigPair>& out);
    // Fills `out` from the row of `key`; 1.
    static int DB_Config_GetConfig(const QString& key, ConfigPair& out);
    // Inserts or updates each pair in one transaction; the outcome of the last pair. 0 without the
    // global database or when the transaction fails.
    static int DB_Config_SaveConfig(const QList<ConfigPair>& pairs);
    // Inserts one row (1 without the global database, nothing written).
    static int DB_Config_SaveSingleConfig(const ConfigPair& pair);
    // Sets the value (when set) of an existing key; 0 for an empty key.
    static int DB_Config_UpdateSingleConfig(const ConfigPair& pair);
    // Deletes the row of `key`.
    static int DB_Config_DeleteSingleConfig(const QString& key);

    // Appends every SysAPPInfo row (Type parsed as a decimal number); 1.
    static int DB_Config_GetSysAPPInfo(QList<AppInfo>& out);
    // Fills `out` from the row of `appId`; 1.
    static int DB_Config_GetSysAPPInfo(const QString& appId, AppInfo& out);
    // Inserts or updates (by appID) each record in one transaction; the outcome of the last record.
    static int DB_Config_SaveSysAPPInfo(const QList<AppInfo>& apps);
    // Inserts one row (1 without the global database, nothing written).
    static int DB_Config_SaveSingleSysAPPInfo(const AppInfo& app);
    // Updates the set fields (Type when not negative) of the row of the record's appID; 0 for an
    // empty appID.
    static int DB_Config_UpdateSingleSysAPPInfo(const AppInfo& app);
    // Deletes the rows of `appId`.
    static int DB_Config_DeleteSingleSysAPPInfo(const QString& appId);
};
