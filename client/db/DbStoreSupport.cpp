#include "client/db/DbStoreSupport.h"

#include <cctype>
#include <cstring>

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
    command.bind_text(index, GbkText::ToBytes(text));
}

QString ReadText(sqlite3x::db_reader& reader, int index)
{
    return GbkText::FromBytes(reader.get_string(index));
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

namespace {

bool IsNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool IsSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

QStringList PlaceholderColumns(const char* sql)
{
    QStringList columns;
    if (!sql)
        return columns;
    const size_t length = std::strlen(sql);
    size_t start = 0;
    while (start < length && IsSpace(sql[start]))
        ++start;
    if (length - start >= 6 && QByteArray(sql + start, 6).toLower() == "insert") {
        // insert into T(a, b, c) values(?, ?, ?): the k-th placeholder is the k-th column.
        const char* open = std::strchr(sql, '(');
        const char* close = open ? std::strchr(open, ')') : nullptr;
        if (!close)
            return columns;
        QStringList names;
        for (const QByteArray& name : QByteArray(open + 1, static_cast<int>(close - open - 1)).split(','))
            names.append(QString::fromLatin1(name.trimmed()));
        int k = 0;
        for (const char* p = close; *p; ++p) {
            if (*p == '?')
                columns.append(names.value(k++));
        }
        return columns;
    }
    // set a = ?, b =? where c = ?: the name before each "=" that precedes a placeholder.
    for (size_t i = 0; i < length; ++i) {
        if (sql[i] != '?')
            continue;
        size_t j = i;
        while (j > 0 && IsSpace(sql[j - 1]))
            --j;
        QString name;
        if (j > 0 && sql[j - 1] == '=') {
            --j;
            while (j > 0 && IsSpace(sql[j - 1]))
                --j;
            const size_t end = j;
            while (j > 0 && IsNameChar(sql[j - 1]))
                --j;
            name = QString::fromLatin1(sql + j, static_cast<int>(end - j));
        }
        columns.append(name);
    }
    return columns;
}

}  // namespace DbStore
