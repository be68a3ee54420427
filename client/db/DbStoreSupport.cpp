#include "client/db/DbStoreSupport.h"

// The user id whose database DBAPI::init opened (DBAPIUser.cpp).
extern QString g_dbInitUserId;

namespace DbStore {

DBKeyField Key(const QString& name, const QString& value)
{
    DBKeyField key;
    key.fieldType = DBKeyField::kSingleValue;
    key.isText = 1;
    key.fieldName = name;
    key.fieldValue = value;
    return key;
}

DBKeyField InKey(const QString& name, const QStringList& values)
{
    DBKeyField key;
    key.fieldType = DBKeyField::kValueList;
    key.operatorType = DBKeyField::kIn;
    key.isText = 1;
    key.fieldName = name;
    key.fieldValueVec = values;
    return key;
}

int ToInt(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

void LogSql(const char* function, const char* sql)
{
    DB_LOG(2, function, "%s", sql);
}

void LogSql(const char* function, const std::string& sql)
{
    DB_LOG(2, function, "%s", sql.c_str());
}

void LogError(const char* function, const std::exception& error)
{
    DB_LOG(0, function, "%s", error.what());
}

void LogResult(const char* function, const char* what, int result)
{
    DB_LOG(2, function, "%s return code=%d", what, result);
}

void BindText(sqlite3x::db_command& command, int index, const QString& text)
{
    command.bind_text(index, DbText::ToBytes(text));
}

QString ReadText(sqlite3x::db_reader& reader, int index)
{
    return DbText::FromBytes(reader.get_string(index));
}

void SetCurrentUserKey(const QString& key)
{
    dbAccount = key;
}

bool EnsureUserConnection(const char* function)
{
    if (dataDBCon)
        return true;
    DB_LOG(0, function, "%s", "data connection is null");
    if (g_dbInitUserId.isEmpty())
        return false;
    dataDBCon = DBAPI::createConnection(g_dbInitUserId);
    return dataDBCon != nullptr;
}

bool IsOneOf(const QString& name, const QStringList& allowed)
{
    for (const QString& candidate : allowed) {
        if (name.compare(candidate, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

}  // namespace DbStore
