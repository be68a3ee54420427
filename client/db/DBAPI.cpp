#include "client/db/DBAPI.h"

#include "client/core/DirectoryLayout.h"
#include "client/core/GbkText.h"
#include "client/core/KovDesktopFunctions.h"
#include "client/core/KovPathFunctions.h"
#include "client/db/DBStatement.h"
#include "client/db/DbLog.h"
#include "client/db/DbPaths.h"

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
    return GbkText::ToBytes(text);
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

// The one expression a select may read besides columns.
const char kRowCount[] = "count(*)";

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

    // The columns a select reads: table columns, or the row count "count(*)" of the stores' counts.
    void selected(const QStringList& names)
    {
        for (const QString& name : names) {
            if (name == QLatin1String(kRowCount))
                continue;
            Identifier(name);
            m_single.push_back(&name);
        }
    }

    void column(const QString& name)
    {
        Identifier(name);
        m_single.push_back(&name);
    }

    void condition(const DBCondition& condition) { columns(condition.columns, condition.columns.size()); }

    // Looks the columns up unless the statement was seen before; a refused statement never enters
    // the cache.
    void confirm(DBStatement& statement)
    {
        sqlite3x::db_command& command = statement.command();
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

qint64 DecimalOrZero(const QString& text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? value : 0;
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

// Holds the data mutex for one statement execution; released also when the execution throws.
class DataLock
{
public:
    DataLock() { LockDataMutex(); }
    ~DataLock() { UnlockDataMutex(); }
    DataLock(const DataLock&) = delete;
    DataLock& operator=(const DataLock&) = delete;
};

// Runs `statement`, holding the data mutex while it runs when `locked`.
void RunStatement(DBStatement& statement, bool locked)
{
    if (!locked) {
        statement.run();
        return;
    }
    DataLock lock;
    statement.run();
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

// Runs `body` on an open connection: a null one is logged and gives `failure`, as does every
// exception of `body`.
template <typename Body>
int OnConnection(const char* function, sqlite3x::db_connection* connection, int failure, Body&& body)
{
    if (!connection) {
        LogNullConnection(function);
        return failure;
    }
    return Guarded(function, failure, std::forward<Body>(body));
}

// The same for operations that fill a row vector, which must be given.
template <typename Body>
int OnConnection(const char* function, sqlite3x::db_connection* connection, QVector<QStringList>* rows,
                 Body&& body)
{
    if (connection && !rows)
        return 0;
    return OnConnection(function, connection, 0, std::forward<Body>(body));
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
    const qint64 count = DBStatement(*connection, sql).text(table).count();
    DB_LOG(2, "DBAPI::verifyTable", "%s return code=%d", sql.c_str(), static_cast<int>(count));
    return count == 0;
}

// The condition "<field> = ? " with its one text value.
static DBCondition OneKey(const QString& field, const QString& value)
{
    DBCondition condition;
    condition.text = field + QLatin1String(" = ? ");
    condition.columns.append(field);
    DBBoundValue bound;
    bound.text = value;
    condition.values.append(bound);
    return condition;
}

// "select count(*) from <table> where <condition>" with the condition's names checked: 1 when a row
// matches, 0 when none.
static int CountMatches(const char* function, sqlite3x::db_connection& connection, const QString& table,
                        const DBCondition& condition)
{
    Checks checks(connection, table);
    checks.condition(condition);
    const std::string sql = "select count(*) from " + Bytes(table) + " where " + Bytes(condition.text);
    DBStatement statement(connection, sql, function);
    checks.confirm(statement);
    const qint64 count = statement.values(condition).count();
    DB_LOG(2, function, "%s return code=%d", sql.c_str(), static_cast<int>(count));
    return count != 0 ? 1 : 0;
}

static int VerifyField(const char* function, sqlite3x::db_connection* connection, const QString& table,
                       const QString& field, const QString& value)
{
    return OnConnection(function, connection, 1,
                        [&] { return CountMatches(function, *connection, table, OneKey(field, value)); });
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
    return OnConnection(function, connection, 1,
                        [&] { return CountMatches(function, *connection, table, getKeyValueString(keys)); });
}

// ---- Updates -----------------------------------------------------------------------------------

// "update <table> set <names> = ? , ... where <condition>": the first `n` names set to the first `n`
// values (as texts), the condition's names checked; holding the data mutex while it runs when
// `locked`.
static int UpdateWhere(const char* function, sqlite3x::db_connection& connection, const QString& table,
                       const QStringList& names, const QStringList& values, int n,
                       const DBCondition& condition, bool locked)
{
    Checks checks(connection, table);
    checks.columns(names, n);
    checks.condition(condition);
    // "where" is always written: an empty condition makes the statement fail instead of touching
    // every row.
    const std::string sql =
        "update " + Bytes(table) + " set " + SetPart(names, n) + " where " + Bytes(condition.text);
    DBStatement statement(connection, sql, function);
    checks.confirm(statement);
    statement.texts(values, n).values(condition);
    RunStatement(statement, locked);
    return 1;
}

int DBAPI::updateRecord(const QString& table, const QStringList& names, const QStringList& values,
                        const QString& keyField, const QString& keyValue)
{
    DB_TRACE("DBAPI::updateRecord");
    const char* function = "DBAPI::updateRecord";
    sqlite3x::db_connection* connection = dataDBCon;
    const int n = std::min(names.size(), values.size());
    if (connection && n == 0) {
        DB_LOG(1, function, "%s", "fieldName or fieldValue is empty");
        return 0;
    }
    return OnConnection(function, connection, 0, [&] {
        return UpdateWhere(function, *connection, table, names, values, n, OneKey(keyField, keyValue), false);
    });
}

static int UpdateByKeys(sqlite3x::db_connection* connection, const QString& table, const QStringList& names,
                        const QStringList& values, const QVector<DBKeyField>& keys)
{
    const char* function = "DBAPI::updateRecord";
    return OnConnection(function, connection, 0, [&] {
        const int n = std::min(names.size(), values.size());
        return UpdateWhere(function, *connection, table, names, values, n, DBAPI::getKeyValueString(keys),
                           true);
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
    return OnConnection(function, connection, 0, [&] {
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
        DBStatement statement(*connection, sql, function);
        checks.confirm(statement);
        for (const DBKeyField& field : setFields) {
            if (!typed || field.isText != 0)
                statement.text(field.fieldValue);
            else
                statement.number(DecimalOrZero(field.fieldValue));
        }
        statement.values(condition).run();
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
    return OnConnection(function, connection, 0, [&] {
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
        DBStatement statement(*connection, sql, function);
        checks.confirm(statement);
        statement.texts(values, n);
        RunStatement(statement, locked);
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

bool DBAPI::reopenUserConnection(const QString& account)
{
    DB_TRACE("DBAPI::reopenUserConnection");
    return ReopenUserConnection("DBAPI::reopenUserConnection", account);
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
    return Insert(connection, table, names, values, true);
}

// ---- Selects -----------------------------------------------------------------------------------

// "select <columns> from <table>" followed by `tail` (a condition, an order, a page), the names
// checked; the rows go to `rows` in statement order.
static void SelectInto(const char* function, sqlite3x::db_connection& connection, const QString& table,
                       const QStringList& columns, const DBCondition& condition, const std::string& tail,
                       QVector<QStringList>& rows)
{
    Checks checks(connection, table);
    checks.selected(columns);
    checks.condition(condition);
    std::string sql = "select " + JoinNames(columns, columns.size()) + " from " + Bytes(table);
    if (!condition.isEmpty())
        sql += " where " + Bytes(condition.text);
    sql += tail;
    DBStatement statement(connection, sql, function);
    checks.confirm(statement);
    statement.values(condition).rows(columns.size(), rows);
}

// The condition "a = ? and b = ?" of name and value pairs, up to the shorter list.
static DBCondition PairCondition(const QStringList& keyNames, const QStringList& keyValues)
{
    DBCondition condition;
    const int n = std::min(keyNames.size(), keyValues.size());
    QStringList parts;
    for (int i = 0; i < n; ++i) {
        parts.append(keyNames.at(i) + QLatin1String(" = ?"));
        condition.columns.append(keyNames.at(i));
        DBBoundValue value;
        value.text = keyValues.at(i);
        condition.values.append(value);
    }
    condition.text = parts.join(QLatin1String(" and "));
    return condition;
}

static int SelectByPairs(const QString& table, const QStringList& columns, QVector<QStringList>* rows,
                         const QStringList& keyNames, const QStringList& keyValues)
{
    const char* function = "DBAPI::selectRecord";
    sqlite3x::db_connection* connection = dataDBCon;
    return OnConnection(function, connection, rows, [&] {
        SelectInto(function, *connection, table, columns, PairCondition(keyNames, keyValues), std::string(),
                   *rows);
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

// The condition of a select: no key selects every row, which is no error.
static DBCondition SelectCondition(const QVector<DBKeyField>& keys)
{
    return keys.isEmpty() ? DBCondition() : DBAPI::getKeyValueString(keys);
}

int DBAPI::selectRecord(const QString& table, const QStringList& columns, QVector<QStringList>* rows,
                        const QVector<DBKeyField>& keys, int limit, int offset)
{
    DB_TRACE("DBAPI::selectRecord");
    const char* function = "DBAPI::selectRecord";
    sqlite3x::db_connection* connection = dataDBCon;
    return OnConnection(function, connection, rows, [&] {
        const bool oneToOne = table.contains(QLatin1String("message_record"));
        const bool group = table == QLatin1String("GroupMessage");
        const bool multiSend = table == QLatin1String("MultiSendMessage");
        std::string tail;
        if (table == QLatin1String("MessageSession"))
            tail += " order by msgTime  LIMIT 100";
        else if (oneToOne || group)
            tail += " order by msgTime ,msgSendOrRecv";
        else if (multiSend)
            tail += " order by msgTime desc";
        if (oneToOne || multiSend)
            tail += " LIMIT " + std::to_string(limit) + " OFFSET " + std::to_string(offset);
        const DBCondition condition = SelectCondition(keys);
        if (oneToOne || group) {
            // Newest message first: the page goes in front of the vector in reverse statement order.
            QVector<QStringList> page;
            SelectInto(function, *connection, table, columns, condition, tail, page);
            std::reverse(page.begin(), page.end());
            page += *rows;
            rows->swap(page);
        } else {
            SelectInto(function, *connection, table, columns, condition, tail, *rows);
        }
        return 1;
    });
}

int DBAPI::selectRecord(sqlite3x::db_connection* connection, const QString& table, const QStringList& columns,
                        QVector<QStringList>* rows, const QVector<DBKeyField>& keys)
{
    DB_TRACE("DBAPI::selectRecord");
    const char* function = "DBAPI::selectRecord";
    return OnConnection(function, connection, rows, [&] {
        const std::string tail = table == QLatin1String("NewAccount") ? " order by timestamp desc " : "";
        SelectInto(function, *connection, table, columns, SelectCondition(keys), tail, *rows);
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
    return OnConnection(function, connection, rows, [&] {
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
        DBStatement(*connection, sql, function).values(condition).rows(columns.size(), *rows);
        return 1;
    });
}

// ---- Deletes -----------------------------------------------------------------------------------

// "delete from <table> where <condition>" (every row without a condition), the names checked; in a
// transaction of its own when `inTransaction`.
static int DeleteWhere(const char* function, sqlite3x::db_connection& connection, const QString& table,
                       const DBCondition& condition, const char* glue, bool inTransaction)
{
    Checks checks(connection, table);
    checks.condition(condition);
    std::string sql = "delete from " + Bytes(table) + glue + Bytes(condition.text);
    if (!inTransaction) {
        DBStatement statement(connection, sql);
        checks.confirm(statement);
        statement.values(condition).run();
        return 1;
    }
    sqlite3x::db_transaction transaction(connection, true);
    {
        DBStatement statement(connection, sql, function);
        checks.confirm(statement);
        statement.values(condition).run();
    }
    transaction.commit();
    return 1;
}

int DBAPI::deleteRecord(const QString& table, const QStringList& keyNames, const QStringList& keyValues)
{
    DB_TRACE("DBAPI::deleteRecord");
    const char* function = "DBAPI::deleteRecord";
    sqlite3x::db_connection* connection = dataDBCon;
    return OnConnection(function, connection, 0, [&] {
        // "where" is always written: no pair makes the statement fail instead of emptying the table.
        return DeleteWhere(function, *connection, table, PairCondition(keyNames, keyValues), " where ", true);
    });
}

static int DeleteByKeys(sqlite3x::db_connection* connection, const QString& table,
                        const QVector<DBKeyField>& keys, bool inTransaction)
{
    const char* function = "DBAPI::deleteRecord";
    return OnConnection(function, connection, 0, [&] {
        const DBCondition condition = DBAPI::getKeyValueString(keys);
        return DeleteWhere(function, *connection, table, condition, condition.isEmpty() ? "" : " where ",
                           inTransaction);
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
    return OnConnection(function, connection, 0, [&] {
        CheckTable(table);
        DBStatement(*connection, "delete from " + Bytes(table), function).run();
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
