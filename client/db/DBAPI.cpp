#include "client/db/DBAPI.h"

#include "client/core/DirectoryLayout.h"
#include "client/core/KovDesktopFunctions.h"
#include "client/core/KovPathFunctions.h"
#include "client/db/DbLog.h"
#include "client/db/DbPaths.h"
#include "client/db/DbText.h"

#include <sqlite3.h>

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

sqlite3x::db_connection* dataDBCon = nullptr;
sqlite3x::db_connection* updateFaceDBCon = nullptr;
QString dbAccount;

namespace {

// A statement the operation refuses to build (a name that is not a checked identifier).
class Refused : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

bool IsIdentifier(const QString& name)
{
    if (name.isEmpty() || name.size() > 128)
        return false;
    for (int i = 0; i < name.size(); ++i) {
        const ushort c = name.at(i).unicode();
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        if (!letter && !(i > 0 && c >= '0' && c <= '9'))
            return false;
    }
    return true;
}

std::string Bytes(const QString& text)
{
    return DbText::ToBytes(text);
}

void CheckTable(const QString& table)
{
    if (!IsIdentifier(table))
        throw Refused("refused table name \"" + Bytes(table) + "\"");
}

// `column` must be a column of `table` on `connection` (names compare without regard to case, as in
// SQLite). The lookup reads SQLite's in-memory schema and costs no statement.
void CheckColumn(sqlite3x::db_connection& connection, const QString& table, const QString& column)
{
    if (IsIdentifier(column)) {
        const std::string t = Bytes(table);
        const std::string c = Bytes(column);
        if (sqlite3_table_column_metadata(connection.handle(), nullptr, t.c_str(), c.c_str(), nullptr,
                                          nullptr, nullptr, nullptr, nullptr) == SQLITE_OK)
            return;
    }
    throw Refused("refused column \"" + Bytes(column) + "\" of table \"" + Bytes(table) + "\"");
}

// The names of one statement on one table. Every name must be a plain identifier before the
// statement text is built (so no name can change what the statement does); every column name must
// also be a column of the table, which is looked up once per statement text and connection: a
// statement that comes from the connection's cache was checked when it was first used.
class Checks
{
public:
    Checks(sqlite3x::db_connection& connection, const QString& table)
        : m_connection(connection), m_table(table)
    {
        CheckTable(table);
    }

    // The lists must outlive this object.
    void columns(const QStringList& names, int count)
    {
        count = std::min(count, names.size());
        for (int i = 0; i < count; ++i)
            Identifier(names.at(i));
        m_lists.push_back({&names, count});
    }

    void column(const QString& name)
    {
        Identifier(name);
        m_single.push_back(&name);
    }

    void condition(const DBCondition& condition) { columns(condition.columns, condition.columns.size()); }

    // Looks the columns up unless `command` was seen before; a refused command never enters the cache.
    void confirm(sqlite3x::db_command& command)
    {
        if (command.from_cache())
            return;
        try {
            for (const auto& list : m_lists) {
                for (int i = 0; i < list.second; ++i)
                    CheckColumn(m_connection, m_table, list.first->at(i));
            }
            for (const QString* name : m_single)
                CheckColumn(m_connection, m_table, *name);
        } catch (...) {
            command.keep_out_of_cache();
            throw;
        }
    }

private:
    void Identifier(const QString& name) const
    {
        if (!IsIdentifier(name))
            throw Refused("refused column \"" + Bytes(name) + "\" of table \"" + Bytes(m_table) + "\"");
    }

    sqlite3x::db_connection& m_connection;
    const QString& m_table;
    std::vector<std::pair<const QStringList*, int>> m_lists;
    std::vector<const QString*> m_single;
};

void BindText(sqlite3x::db_command& command, int index, const QString& text)
{
    command.bind_text(index, Bytes(text));
}

qint64 DecimalOrZero(const QString& text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? value : 0;
}

int BindCondition(sqlite3x::db_command& command, int index, const DBCondition& condition)
{
    for (const DBBoundValue& value : condition.values) {
        if (value.isText)
            BindText(command, index++, value.text);
        else
            command.bind_int64(index++, value.number);
    }
    return index;
}

// "a,b,c": the first `count` names, each followed by ",", the last comma dropped.
// Appends a name that passed the identifier check (plain ASCII).
void AppendName(std::string& out, const QString& name)
{
    for (QChar c : name)
        out += static_cast<char>(c.unicode());
}

std::string JoinNames(const QStringList& names, int count)
{
    std::string out;
    out.reserve(static_cast<size_t>(count) * 16);
    for (int i = 0; i < count; ++i) {
        AppendName(out, names.at(i));
        out += ',';
    }
    if (!out.empty())
        out.pop_back();
    return out;
}

// The SET part: each name followed by " = ? ,", the final character dropped.
std::string SetPart(const QStringList& names, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += Bytes(names.at(i));
        out += " = ? ,";
    }
    if (!out.empty())
        out.pop_back();
    return out;
}

void ReadRows(sqlite3x::db_command& command, int columns, QVector<QStringList>& out)
{
    sqlite3x::db_reader reader = command.execute_reader();
    while (reader.read()) {
        QStringList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row.append(DbText::FromBytes(reader.get_string(i)));
        out.append(row);
    }
}

// Holds the data mutex for one statement execution; released also when the execution throws.
class DataLock
{
public:
    DataLock() { LockDataMutex(); }
    ~DataLock() { UnlockDataMutex(); }
    DataLock(const DataLock&) = delete;
    DataLock& operator=(const DataLock&) = delete;
};

void LogStatement(const char* function, const std::string& sql)
{
    DB_LOG(2, function, "%s", sql.c_str());
}

void LogNullConnection(const char* function)
{
    DB_LOG(2, function, "%s", "data connection is null");
}

void LogFailure(const char* function, const char* what)
{
    DB_LOG(0, function, "%s", what);
}

// Runs `body` and turns every exception into `failure` (logged at error level).
template <typename Body>
int Guarded(const char* function, int failure, Body&& body)
{
    try {
        return body();
    } catch (const std::exception& e) {
        LogFailure(function, e.what());
    } catch (...) {
        LogFailure(function, "unknown error");
    }
    return failure;
}

}  // namespace

// ---- Conditions --------------------------------------------------------------------------------

DBCondition DBAPI::getKeyValueString(const QVector<DBKeyField>& keys)
{
    DB_TRACE("DBAPI::getKeyValueString");
    DBCondition condition;
    QStringList parts;
    for (const DBKeyField& key : keys) {
        if (key.fieldName.isEmpty())
            continue;
        if (key.fieldType == DBKeyField::kSingleValue) {
            parts.append(key.fieldName + QLatin1String(" = ?"));
            DBBoundValue value;
            value.isText = key.isText == 1;
            if (value.isText)
                value.text = key.fieldValue;
            else
                value.number = DecimalOrZero(key.fieldValue);
            condition.values.append(value);
        } else if (key.fieldType == DBKeyField::kValueList &&
                   (key.operatorType == DBKeyField::kIn || key.operatorType == DBKeyField::kNotIn)) {
            QString part = key.fieldName;
            part += key.operatorType == DBKeyField::kIn ? QLatin1String(" in (") : QLatin1String(" not in (");
            for (int i = 0; i < key.fieldValueVec.size(); ++i) {
                part += i == 0 ? QLatin1String("?") : QLatin1String(",?");
                DBBoundValue value;
                value.text = key.fieldValueVec.at(i);
                condition.values.append(value);
            }
            part += QLatin1Char(')');
            parts.append(part);
        } else {
            continue;
        }
        condition.columns.append(key.fieldName);
    }
    if (parts.isEmpty()) {
        DB_LOG(1, "DBAPI::getKeyValueString", "%s", "dbkeyfield error");
        return DBCondition();
    }
    condition.text = parts.join(QLatin1String(" and "));
    return condition;
}

// ---- Existence ---------------------------------------------------------------------------------

bool DBAPI::verifyTable(const QString& table, sqlite3x::db_connection* connection)
{
    DB_TRACE("DBAPI::verifyTable");
    if (!connection)
        return false;
    const std::string sql = "select count(*) from sqlite_master where name=?;";
    sqlite3x::db_command command(*connection, sql);
    BindText(command, 1, table);
    const int count = command.execute_int();
    DB_LOG(2, "DBAPI::verifyTable", "%s return code=%d", sql.c_str(), count);
    return count == 0;
}

static int VerifyField(const char* function, sqlite3x::db_connection* connection, const QString& table,
                       const QString& field, const QString& value)
{
    if (!connection) {
        LogNullConnection(function);
        return 1;
    }
    return Guarded(function, 1, [&] {
        Checks checks(*connection, table);
        checks.column(field);
        const std::string sql = "select count(*) from " + Bytes(table) + " where " + Bytes(field) + " = ? ";
        LogStatement(function, sql);
        sqlite3x::db_command command(*connection, sql);
        checks.confirm(command);
        BindText(command, 1, value);
        const int count = command.execute_int();
        DB_LOG(2, function, "%s return code=%d", sql.c_str(), count);
        return count != 0 ? 1 : 0;
    });
}

int DBAPI::verifyRecord(const QString& table, const QString& field, const QString& value)
{
    DB_TRACE("DBAPI::verifyRecord");
    return VerifyField("DBAPI::verifyRecord", dataDBCon, table, field, value);
}

int DBAPI::verifyRecord(sqlite3x::db_connection* connection, const QString& table, const QString& field,
                        const QString& value)
{
    DB_TRACE("DBAPI::verifyRecord");
    return VerifyField("DBAPI::verifyRecord", connection, table, field, value);
}

int DBAPI::verifyRecord(const QString& table, const QVector<DBKeyField>& keys)
{
    DB_TRACE("DBAPI::verifyRecord");
    const char* function = "DBAPI::verifyRecord";
    sqlite3x::db_connection* connection = dataDBCon;
    if (!connection) {
        LogNullConnection(function);
        return 1;
    }
    return Guarded(function, 1, [&] {
        const DBCondition condition = getKeyValueString(keys);
        Checks checks(*connection, table);
        checks.condition(condition);
        const std::string sql = "select count(*) from " + Bytes(table) + " where " + Bytes(condition.text);
        LogStatement(function, sql);
        sqlite3x::db_command command(*connection, sql);
        checks.confirm(command);
        BindCondition(command, 1, condition);
        const int count = command.execute_int();
        DB_LOG(2, function, "%s return code=%d", sql.c_str(), count);
        return count != 0 ? 1 : 0;
    });
}

// ---- Updates -----------------------------------------------------------------------------------

int DBAPI::updateRecord(const QString& table, const QStringList& names, const QStringList& values,
                        const QString& keyField, const QString& keyValue)
{
    DB_TRACE("DBAPI::updateRecord");
    const char* function = "DBAPI::updateRecord";
    sqlite3x::db_connection* connection = dataDBCon;
    if (!connection) {
        LogNullConnection(function);
        return 0;
    }
    const int n = std::min(names.size(), values.size());
    if (n == 0) {
        DB_LOG(1, function, "%s", "fieldName or fieldValue is empty");
        return 0;
    }
    return Guarded(function, 0, [&] {
        Checks checks(*connection, table);
        checks.columns(names, n);
        checks.column(keyField);
        const std::string sql =
            "update " + Bytes(table) + " set " + SetPart(names, n) + " where " + Bytes(keyField) + " = ? ";
        LogStatement(function, sql);
        sqlite3x::db_command command(*connection, sql);
        checks.confirm(command);
        for (int i = 0; i < n; ++i)
            BindText(command, i + 1, values.at(i));
        BindText(command, n + 1, keyValue);
        command.execute_nonquery();
        return 1;
    });
}

static int UpdateByKeys(sqlite3x::db_connection* connection, const QString& table, const QStringList& names,
                        const QStringList& values, const QVector<DBKeyField>& keys)
{
    const char* function = "DBAPI::updateRecord";
    if (!connection) {
        LogNullConnection(function);
        return 0;
    }
    return Guarded(function, 0, [&] {
        const int n = std::min(names.size(), values.size());
        const DBCondition condition = DBAPI::getKeyValueString(keys);
        Checks checks(*connection, table);
        checks.columns(names, n);
        checks.condition(condition);
        // "where" is always written: an empty condition makes the statement fail instead of touching
        // every row.
        const std::string sql =
            "update " + Bytes(table) + " set " + SetPart(names, n) + " where " + Bytes(condition.text);
        LogStatement(function, sql);
        sqlite3x::db_command command(*connection, sql);
        checks.confirm(command);
        for (int i = 0; i < n; ++i)
            BindText(command, i + 1, values.at(i));
        BindCondition(command, n + 1, condition);
        DataLock lock;
        command.execute_nonquery();
        return 1;
    });
}

int DBAPI::updateRecord(const QString& table, const QStringList& names, const QStringList& values,
                        const QVector<DBKeyField>& keys)
{
    DB_TRACE("DBAPI::updateRecord");
    return UpdateByKeys(dataDBCon, table, names, values, keys);
}

int DBAPI::updateRecord(sqlite3x::db_connection* connection, const QString& table, const QStringList& names,
                        const QStringList& values, const QVector<DBKeyField>& keys)
{
    DB_TRACE("DBAPI::updateRecord");
    return UpdateByKeys(connection, table, names, values, keys);
}

static int UpdateBySetFields(sqlite3x::db_connection* connection, const QString& table,
                             const QVector<DBKeyField>& setFields, const QVector<DBKeyField>& keys,
                             bool typed)
{
    const char* function = "DBAPI::updateRecord";
    if (!connection) {
        LogNullConnection(function);
        return 0;
    }
    return Guarded(function, 0, [&] {
        QStringList names;
        for (const DBKeyField& field : setFields)
            names.append(field.fieldName);
        const DBCondition condition = DBAPI::getKeyValueString(keys);
        Checks checks(*connection, table);
        checks.columns(names, names.size());
        checks.condition(condition);
        std::string sql = "update " + Bytes(table) + " set " + SetPart(names, names.size());
        if (!condition.isEmpty())
            sql += " where " + Bytes(condition.text);
        LogStatement(function, sql);
        sqlite3x::db_command command(*connection, sql);
        checks.confirm(command);
        int index = 1;
        for (const DBKeyField& field : setFields) {
            if (!typed || field.isText != 0)
                BindText(command, index++, field.fieldValue);
            else
                command.bind_int64(index++, DecimalOrZero(field.fieldValue));
        }
        BindCondition(command, index, condition);
        command.execute_nonquery();
        return 1;
    });
}

int DBAPI::updateRecord(sqlite3x::db_connection* connection, const QString& table,
                        const QVector<DBKeyField>& setFields, const QVector<DBKeyField>& keys)
{
    DB_TRACE("DBAPI::updateRecord");
    return UpdateBySetFields(connection, table, setFields, keys, true);
}

int DBAPI::updateRecord(const QString& table, const QVector<DBKeyField>& setFields,
                        const QVector<DBKeyField>& keys)
{
    DB_TRACE("DBAPI::updateRecord");
    return UpdateBySetFields(dataDBCon, table, setFields, keys, false);
}

// ---- Inserts -----------------------------------------------------------------------------------

static int Insert(sqlite3x::db_connection* connection, const QString& table, const QStringList& names,
                  const QStringList& values, bool locked)
{
    const char* function = "DBAPI::insertRecord";
    return Guarded(function, 0, [&] {
        const int n = std::min(names.size(), values.size());
        Checks checks(*connection, table);
        checks.columns(names, n);
        std::string sql;
        sql.reserve(static_cast<size_t>(n) * 20 + 48);
        sql += "insert into  ";
        AppendName(sql, table);
        sql += '(';
        sql += JoinNames(names, n);
        sql += " )values(";
        for (int i = 0; i < n; ++i)
            sql += i == 0 ? "?" : ",?";
        sql += ')';
        LogStatement(function, sql);
        // The value bytes outlive the command (declared first), so SQLite need not copy them.
        std::vector<std::string> bytes(static_cast<size_t>(n));
        sqlite3x::db_command command(*connection, sql);
        checks.confirm(command);
        for (int i = 0; i < n; ++i) {
            bytes[static_cast<size_t>(i)] = Bytes(values.at(i));
            const std::string& b = bytes[static_cast<size_t>(i)];
            command.bind_text_nocopy(i + 1, b.data(), static_cast<int>(b.size()));
        }
        if (locked) {
            DataLock lock;
            command.execute_nonquery();
        } else {
            command.execute_nonquery();
        }
        return 1;
    });
}

// Set by DBAPI::init (DBAPIUser.cpp): the user id whose database was opened at login.
extern QString g_dbInitUserId;

// Reopens a missing user connection. After a login the database is the one of the user id that
// DBAPI::init opened, whatever account the caller names (callers may hold another key of the same
// user, which would make a stray database); before any login, `account`.
static bool ReopenUserConnection(const char* function, const QString& account)
{
    if (dataDBCon)
        return true;
    LogNullConnection(function);
    dataDBCon = DBAPI::createConnection(g_dbInitUserId.isEmpty() ? account : g_dbInitUserId);
    return dataDBCon != nullptr;
}

int DBAPI::insertRecord(const QString& table, const QStringList& names, const QStringList& values)
{
    DB_TRACE("DBAPI::insertRecord");
    if (!ReopenUserConnection("DBAPI::insertRecord", dbAccount))
        return 0;
    return Insert(dataDBCon, table, names, values, false);
}

int DBAPI::insertRecord(sqlite3x::db_connection* connection, const QString& table, const QStringList& names,
                        const QStringList& values)
{
    DB_TRACE("DBAPI::insertRecord");
    if (!connection) {
        LogNullConnection("DBAPI::insertRecord");
        return 0;
    }
    return Insert(connection, table, names, values, true);
}

// ---- Selects -----------------------------------------------------------------------------------

static int SelectByPairs(const QString& table, const QStringList& columns, QVector<QStringList>* rows,
                         const QStringList& keyNames, const QStringList& keyValues)
{
    const char* function = "DBAPI::selectRecord";
    sqlite3x::db_connection* connection = dataDBCon;
    if (!connection) {
        LogNullConnection(function);
        return 0;
    }
    if (!rows)
        return 0;
    return Guarded(function, 0, [&] {
        const int n = std::min(keyNames.size(), keyValues.size());
        Checks checks(*connection, table);
        checks.columns(columns, columns.size());
        checks.columns(keyNames, n);
        std::string sql = "select " + JoinNames(columns, columns.size()) + " from " + Bytes(table);
        for (int i = 0; i < n; ++i)
            sql += (i == 0 ? " where " : " and ") + Bytes(keyNames.at(i)) + " = ?";
        LogStatement(function, sql);
        sqlite3x::db_command command(*connection, sql);
        checks.confirm(command);
        for (int i = 0; i < n; ++i)
            BindText(command, i + 1, keyValues.at(i));
        ReadRows(command, columns.size(), *rows);
        return 1;
    });
}

int DBAPI::selectRecord(const QString& table, const QStringList& columns, QVector<QStringList>* rows,
                        const QStringList& keyNames, const QStringList& keyValues)
{
    DB_TRACE("DBAPI::selectRecord");
    return SelectByPairs(table, columns, rows, keyNames, keyValues);
}

int DBAPI::selectRecord(const QString& table, const QStringList& columns, QVector<QStringList>* rows,
                        const QStringList& keyNames, const QStringList& keyValues, const QString& account)
{
    DB_TRACE("DBAPI::selectRecord");
    if (!ReopenUserConnection("DBAPI::selectRecord", account))
        return 0;
    return SelectByPairs(table, columns, rows, keyNames, keyValues);
}

int DBAPI::selectRecord(const QString& table, const QStringList& columns, QVector<QStringList>* rows,
                        const QVector<DBKeyField>& keys, int limit, int offset)
{
    DB_TRACE("DBAPI::selectRecord");
    const char* function = "DBAPI::selectRecord";
    sqlite3x::db_connection* connection = dataDBCon;
    if (!connection) {
        LogNullConnection(function);
        return 0;
    }
    if (!rows)
        return 0;
    return Guarded(function, 0, [&] {
        const DBCondition condition = getKeyValueString(keys);
        Checks checks(*connection, table);
        checks.columns(columns, columns.size());
        checks.condition(condition);
        std::string sql = "select " + JoinNames(columns, columns.size()) + " from " + Bytes(table);
        if (!condition.isEmpty())
            sql += " where " + Bytes(condition.text);
        const bool oneToOne = table.contains(QLatin1String("message_record"));
        const bool group = table == QLatin1String("GroupMessage");
        const bool multiSend = table == QLatin1String("MultiSendMessage");
        if (table == QLatin1String("MessageSession"))
            sql += " order by msgTime  LIMIT 100";
        else if (oneToOne || group)
            sql += " order by msgTime ,msgSendOrRecv";
        else if (multiSend)
            sql += " order by msgTime desc";
        if (oneToOne || multiSend)
            sql += " LIMIT " + std::to_string(limit) + " OFFSET " + std::to_string(offset);
        LogStatement(function, sql);
        sqlite3x::db_command command(*connection, sql);
        checks.confirm(command);
        BindCondition(command, 1, condition);
        if (oneToOne || group) {
            // Newest message first: the page goes in front of the vector in reverse statement order.
            QVector<QStringList> page;
            ReadRows(command, columns.size(), page);
            std::reverse(page.begin(), page.end());
            page += *rows;
            rows->swap(page);
        } else {
            ReadRows(command, columns.size(), *rows);
        }
        return 1;
    });
}

int DBAPI::selectRecord(sqlite3x::db_connection* connection, const QString& table, const QStringList& columns,
                        QVector<QStringList>* rows, const QVector<DBKeyField>& keys)
{
    DB_TRACE("DBAPI::selectRecord");
    const char* function = "DBAPI::selectRecord";
    if (!connection) {
        LogNullConnection(function);
        return 0;
    }
    if (!rows)
        return 0;
    return Guarded(function, 0, [&] {
        const DBCondition condition = getKeyValueString(keys);
        Checks checks(*connection, table);
        checks.columns(columns, columns.size());
        checks.condition(condition);
        std::string sql = "select " + JoinNames(columns, columns.size()) + " from " + Bytes(table);
        if (!condition.isEmpty())
            sql += " where " + Bytes(condition.text);
        if (table == QLatin1String("NewAccount"))
            sql += " order by timestamp desc ";
        LogStatement(function, sql);
        sqlite3x::db_command command(*connection, sql);
        checks.confirm(command);
        BindCondition(command, 1, condition);
        ReadRows(command, columns.size(), *rows);
        return 1;
    });
}

namespace {

// A column of the select over several tables: "Table.column" with Table among the entries, or a bare
// column of one of them.
void CheckJoinColumn(sqlite3x::db_connection& connection, const QVector<DBJoinTable>& tables,
                     const QString& name)
{
    const int dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        const QString table = name.left(dot);
        for (const DBJoinTable& entry : tables) {
            if (entry.tableName.compare(table, Qt::CaseInsensitive) == 0) {
                CheckColumn(connection, entry.tableName, name.mid(dot + 1));
                return;
            }
        }
        throw Refused("refused column \"" + Bytes(name) + "\"");
    }
    for (const DBJoinTable& entry : tables) {
        try {
            CheckColumn(connection, entry.tableName, name);
            return;
        } catch (const Refused&) {
        }
    }
    throw Refused("refused column \"" + Bytes(name) + "\"");
}

}  // namespace

int DBAPI::selectRecord(const QVector<DBJoinTable>& tables, QVector<QStringList>* rows,
                        const QVector<DBKeyField>& keys)
{
    DB_TRACE("DBAPI::selectRecord");
    const char* function = "DBAPI::selectRecord";
    sqlite3x::db_connection* connection = dataDBCon;
    if (!connection) {
        LogNullConnection(function);
        return 0;
    }
    if (!rows)
        return 0;
    return Guarded(function, 0, [&] {
        QStringList columns;
        QStringList names;
        QStringList joins;
        for (const DBJoinTable& entry : tables) {
            CheckTable(entry.tableName);
            names.append(entry.tableName);
            for (const DBKeyField& column : entry.columns) {
                CheckJoinColumn(*connection, tables, column.fieldName);
                columns.append(column.fieldName);
            }
        }
        for (const DBJoinTable& entry : tables) {
            for (const DBKeyField& join : entry.joins) {
                const QStringList sides = join.fieldName.split(QLatin1Char('='));
                if (sides.size() != 2)
                    throw Refused("refused join \"" + Bytes(join.fieldName) + "\"");
                for (const QString& side : sides) {
                    const QString column = side.trimmed();
                    if (!column.contains(QLatin1Char('.')))
                        throw Refused("refused join \"" + Bytes(join.fieldName) + "\"");
                    CheckJoinColumn(*connection, tables, column);
                }
                joins.append(sides.at(0).trimmed() + QLatin1Char('=') + sides.at(1).trimmed());
            }
        }
        const DBCondition condition = getKeyValueString(keys);
        for (const QString& column : condition.columns)
            CheckJoinColumn(*connection, tables, column);
        QString where = condition.text;
        for (const QString& join : joins)
            where += where.isEmpty() ? join : QLatin1String(" and ") + join;
        std::string sql =
            "select " + JoinNames(columns, columns.size()) + " from " + JoinNames(names, names.size());
        if (!where.isEmpty())
            sql += " where " + Bytes(where);
        LogStatement(function, sql);
        sqlite3x::db_command command(*connection, sql);
        BindCondition(command, 1, condition);
        ReadRows(command, columns.size(), *rows);
        return 1;
    });
}

// ---- Deletes -----------------------------------------------------------------------------------

int DBAPI::deleteRecord(const QString& table, const QStringList& keyNames, const QStringList& keyValues)
{
    DB_TRACE("DBAPI::deleteRecord");
    const char* function = "DBAPI::deleteRecord";
    sqlite3x::db_connection* connection = dataDBCon;
    if (!connection) {
        LogNullConnection(function);
        return 0;
    }
    return Guarded(function, 0, [&] {
        const int n = std::min(keyNames.size(), keyValues.size());
        Checks checks(*connection, table);
        checks.columns(keyNames, n);
        sqlite3x::db_transaction transaction(*connection, true);
        std::string sql = "delete from " + Bytes(table) + " where ";
        for (int i = 0; i < n; ++i)
            sql += Bytes(keyNames.at(i)) + "= ? and ";
        if (n > 0)
            sql.erase(sql.size() - 4);  // the final "and "
        LogStatement(function, sql);
        {
            sqlite3x::db_command command(*connection, sql);
            checks.confirm(command);
            for (int i = 0; i < n; ++i)
                BindText(command, i + 1, keyValues.at(i));
            command.execute_nonquery();
        }
        transaction.commit();
        return 1;
    });
}

static int DeleteByKeys(sqlite3x::db_connection* connection, const QString& table,
                        const QVector<DBKeyField>& keys, bool inTransaction)
{
    const char* function = "DBAPI::deleteRecord";
    if (!connection) {
        LogNullConnection(function);
        return 0;
    }
    return Guarded(function, 0, [&] {
        const DBCondition condition = DBAPI::getKeyValueString(keys);
        Checks checks(*connection, table);
        checks.condition(condition);
        std::string sql = "delete from " + Bytes(table);
        if (!condition.isEmpty())
            sql += " where " + Bytes(condition.text);
        if (!inTransaction) {
            sqlite3x::db_command command(*connection, sql);
            checks.confirm(command);
            BindCondition(command, 1, condition);
            command.execute_nonquery();
            return 1;
        }
        LogStatement(function, sql);
        sqlite3x::db_transaction transaction(*connection, true);
        {
            sqlite3x::db_command command(*connection, sql);
            checks.confirm(command);
            BindCondition(command, 1, condition);
            command.execute_nonquery();
        }
        transaction.commit();
        return 1;
    });
}

int DBAPI::deleteRecord(const QString& table, const QVector<DBKeyField>& keys)
{
    DB_TRACE("DBAPI::deleteRecord");
    return DeleteByKeys(dataDBCon, table, keys, false);
}

int DBAPI::deleteRecord(sqlite3x::db_connection* connection, const QString& table,
                        const QVector<DBKeyField>& keys)
{
    DB_TRACE("DBAPI::deleteRecord");
    return DeleteByKeys(connection, table, keys, true);
}

int DBAPI::deleteTable(const QString& table)
{
    DB_TRACE("DBAPI::deleteTable");
    const char* function = "DBAPI::deleteTable";
    sqlite3x::db_connection* connection = dataDBCon;
    if (!connection) {
        LogNullConnection(function);
        return 0;
    }
    return Guarded(function, 0, [&] {
        CheckTable(table);
        const std::string sql = "delete from " + Bytes(table);
        LogStatement(function, sql);
        connection->execute_nonquery(sql);
        return 1;
    });
}

// ---- Connections -------------------------------------------------------------------------------

QString DBAPI::userDBFolder(const QString& userId)
{
    if (!DbPaths::IsSafeFolderName(userId))
        return QString();
    return DbPaths::UserDataRoot() + QLatin1String("Users/") + userId + QLatin1String("/DB");
}

sqlite3x::db_connection* DBAPI::createConnection(const QString& userId)
{
    DB_TRACE("DBAPI::createConnection");
    const char* function = "DBAPI::createConnection";
    const QString folder = userDBFolder(userId);
    if (folder.isEmpty()) {
        DB_LOG(0, function, "refused user id \"%s\"", userId.toUtf8().constData());
        return nullptr;
    }
    const QString path = folder + QLatin1String("/user.db");
    DB_LOG(2, function, "dbPath=%s", path.toUtf8().constData());
    if (!IsFileExist(path))
        DbPaths::MakeFolder(folder, function);
    return DbPaths::OpenDatabase(path, false, function);
}
