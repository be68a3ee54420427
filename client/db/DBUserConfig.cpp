#include "client/db/DBUserConfig.h"

#include "client/core/GbkText.h"
#include "client/db/DBAPI.h"
#include "client/db/DbLog.h"

namespace {

const char kSelectAll[] = "select key,value from  UserConfig";
const char kSelectOne[] = "select key,value from  UserConfig where key = ?";
const char kCount[] = "select count(*) from UserConfig where key = ? ";
const char kInsert[] = "insert into  UserConfig(key,value)values( ?,?)";
const char kUpdate[] = "update  UserConfig set value =? where key =?";

void Log(const char* function, const char* sql)
{
    DB_LOG(2, function, "%s", sql);
}

int Count(const QString& key)
{
    Log("DBUserConfig", kCount);
    sqlite3x::db_command command(*updateFaceDBCon, kCount);
    command.bind_text(1, GbkText::ToBytes(key));
    return command.execute_int();
}

void InsertPair(const ConfigPair& pair)
{
    Log("DBUserConfig", kInsert);
    sqlite3x::db_command command(*updateFaceDBCon, kInsert);
    command.bind_text(1, GbkText::ToBytes(pair.first));
    command.bind_text(2, GbkText::ToBytes(pair.second));
    command.execute_nonquery();
}

}  // namespace

int DBUserConfig::DB_Config_GetConfig(QList<ConfigPair>& out)
{
    DB_TRACE("DBUserConfig::DB_Config_GetConfig");
    if (!updateFaceDBCon)
        return 1;
    try {
        Log("DBUserConfig::DB_Config_GetConfig", kSelectAll);
        sqlite3x::db_command command(*updateFaceDBCon, kSelectAll);
        sqlite3x::db_reader reader = command.execute_reader();
        while (reader.read())
            out.append(ConfigPair(GbkText::FromBytes(reader.get_string(0)),
                                  GbkText::FromBytes(reader.get_string(1))));
        return 1;
    } catch (const std::exception& e) {
        DB_LOG(0, "DBUserConfig::DB_Config_GetConfig", "%s", e.what());
    }
    return 0;
}

int DBUserConfig::DB_Config_GetConfig(const QString& key, ConfigPair& out)
{
    DB_TRACE("DBUserConfig::DB_Config_GetConfig");
    if (!updateFaceDBCon)
        return 1;
    try {
        Log("DBUserConfig::DB_Config_GetConfig", kSelectOne);
        sqlite3x::db_command command(*updateFaceDBCon, kSelectOne);
        command.bind_text(1, GbkText::ToBytes(key));
        sqlite3x::db_reader reader = command.execute_reader();
        while (reader.read())
            out = ConfigPair(GbkText::FromBytes(reader.get_string(0)),
                             GbkText::FromBytes(reader.get_string(1)));
        return 1;
    } catch (const std::exception& e) {
        DB_LOG(0, "DBUserConfig::DB_Config_GetConfig", "%s", e.what());
    }
    return 0;
}

int DBUserConfig::DB_Config_UpdateSingleConfig(const ConfigPair& pair)
{
    DB_TRACE("DBUserConfig::DB_Config_UpdateSingleConfig");
    if (!updateFaceDBCon)
        return 0;
    try {
        Log("DBUserConfig::DB_Config_UpdateSingleConfig", kUpdate);
        sqlite3x::db_command command(*updateFaceDBCon, kUpdate);
        command.bind_text(1, GbkText::ToBytes(pair.second));
        command.bind_text(2, GbkText::ToBytes(pair.first));
        command.execute_nonquery();
        return 1;
    } catch (const std::exception& e) {
        DB_LOG(0, "DBUserConfig::DB_Config_UpdateSingleConfig", "%s", e.what());
    }
    return 0;
}

int DBUserConfig::DB_Config_SaveConfig(const QList<ConfigPair>& pairs)
{
    DB_TRACE("DBUserConfig::DB_Config_SaveConfig");
    if (!updateFaceDBCon)
        return 0;
    try {
        sqlite3x::db_transaction transaction(*updateFaceDBCon, true);
        int result = 0;
        for (const ConfigPair& pair : pairs) {
            if (Count(pair.first) != 0) {
                result = DB_Config_UpdateSingleConfig(pair);
            } else {
                InsertPair(pair);
                result = 1;
            }
        }
        transaction.commit();
        return result;
    } catch (const std::exception& e) {
        DB_LOG(0, "DBUserConfig::DB_Config_SaveConfig", "%s", e.what());
    }
    return 0;
}

int DBUserConfig::DB_Config_SaveSingleConfig(const ConfigPair& pair)
{
    DB_TRACE("DBUserConfig::DB_Config_SaveSingleConfig");
    if (!updateFaceDBCon)
        return 1;
    try {
        if (Count(pair.first) != 0)
            return DB_Config_UpdateSingleConfig(pair);
        InsertPair(pair);
        return 1;
    } catch (const std::exception& e) {
        DB_LOG(0, "DBUserConfig::DB_Config_SaveSingleConfig", "%s", e.what());
    }
    return 0;
}

int DBUserConfig::DB_Config_DeleteingleConfig(const QString& key)
{
    DB_TRACE("DBUserConfig::DB_Config_DeleteingleConfig");
    DBKeyField field(QStringLiteral("key"), key);
    return DBAPI::deleteRecord(QStringLiteral("UserConfig"), QVector<DBKeyField>{field});
}
