// Small pieces the table stores share: key-field conditions, the statements a store prepares itself
// (every value bound, texts as database bytes, bound from a record in the order the statement text
// names its columns), list saves in one transaction, reads that copy columns into record fields by
// column name, decimal conversions, and the user connection a store may reopen.
//
// Records describe their fields once as a table of (column name, member) pairs; the name lookup
// ignores case, as SQLite does, so a column list that spells a column "ToBeBindEmail" fills the
// member toBeBindEmail.
#pragma once

#include "client/core/GbkText.h"
#include "client/db/DBAPI.h"
#include "client/db/DbLog.h"
#include "client/db/Sqlite3x.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVector>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <vector>

namespace DbStore {

// An equality on one column with a text value.
DBKeyField Key(const QString& name, const QString& value);
// The column's value is one of `values` (each bound).
DBKeyField InKey(const QString& name, const QStringList& values);

// Decimal text to an integer; NULL, empty or not a whole number gives 0.
int ToInt(const QString& text);

// Logs a statement text (information level) or a caught error (error level) for `function`.
void LogSql(const char* function, const char* sql);
void LogSql(const char* function, const std::string& sql);
void LogError(const char* function, const std::exception& error);
// "<what> return code=%d" at information level.
void LogResult(const char* function, const char* what, int result);

// Binds a text as its database bytes; a null text binds the empty text.
void BindText(sqlite3x::db_command& command, int index, const QString& text);
// The column as a Qt text (NULL gives an empty, non-null text).
QString ReadText(sqlite3x::db_reader& reader, int index);

// The account whose user database a store works on: recorded as the core's current account.
void SetCurrentUserKey(const QString& key);

// Makes sure the user connection is open. A missing connection is reopened only on the user
// database that the login opened (DBAPI::init), whatever key the caller holds: callers pass system
// ids, which name no database folder. False (logged) when there is no connection and none can be
// opened.
bool EnsureUserConnection(const char* function);

// One member of a record: a text or a 32-bit integer.
template <typename Record>
struct Field
{
    const char* column;
    QString Record::*text;
    qint32 Record::*number;
};

template <typename Record>
constexpr Field<Record> TextField(const char* column, QString Record::*member)
{
    return {column, member, nullptr};
}

template <typename Record>
constexpr Field<Record> IntField(const char* column, qint32 Record::*member)
{
    return {column, nullptr, member};
}

// The field of `fields` named `column` (without regard to case), or null.
template <typename Record, size_t N>
const Field<Record>* FindField(const Field<Record> (&fields)[N], const QString& column)
{
    for (const Field<Record>& field : fields) {
        if (column.compare(QLatin1String(field.column), Qt::CaseInsensitive) == 0)
            return &field;
    }
    return nullptr;
}

// For each column of `columns`, its field (null for a column the record does not carry).
template <typename Record, size_t N>
std::vector<const Field<Record>*> MapColumns(const Field<Record> (&fields)[N], const QStringList& columns)
{
    std::vector<const Field<Record>*> map;
    map.reserve(static_cast<size_t>(columns.size()));
    for (const QString& column : columns)
        map.push_back(FindField(fields, column));
    return map;
}

// Copies one row of texts (as the generic select gives them) into `record`: texts as they come,
// integers from decimal text.
template <typename Record>
void AssignRow(Record& record, const std::vector<const Field<Record>*>& map, const QStringList& row)
{
    const int n = std::min(static_cast<int>(map.size()), row.size());
    for (int i = 0; i < n; ++i) {
        const Field<Record>* field = map[static_cast<size_t>(i)];
        if (!field)
            continue;
        if (field->text)
            record.*(field->text) = row.at(i);
        else
            record.*(field->number) = ToInt(row.at(i));
    }
}

// Copies the current row of `reader` into `record`, each column to the field of its name (as the
// statement names it): texts as they come, integers through SQLite's integer conversion.
template <typename Record, size_t N>
class ReaderMap
{
public:
    ReaderMap(const Field<Record> (&fields)[N], sqlite3x::db_reader& reader)
    {
        const int count = reader.column_count();
        for (int i = 0; i < count; ++i)
            m_map.push_back(FindField(fields, QString::fromStdString(reader.column_name(i))));
    }

    void assign(Record& record, sqlite3x::db_reader& reader) const
    {
        for (size_t i = 0; i < m_map.size(); ++i) {
            const Field<Record>* field = m_map[i];
            if (!field)
                continue;
            if (field->text)
                record.*(field->text) = ReadText(reader, static_cast<int>(i));
            else
                record.*(field->number) = reader.get_int(static_cast<int>(i));
        }
    }

private:
    std::vector<const Field<Record>*> m_map;
};

template <typename Record, size_t N>
ReaderMap<Record, N> MakeReaderMap(const Field<Record> (&fields)[N], sqlite3x::db_reader& reader)
{
    return ReaderMap<Record, N>(fields, reader);
}

// The value of `record`'s field named `column` as the text to store: a text as it is (null as
// empty), an integer as decimal text. Empty for a column the record does not carry.
template <typename Record, size_t N>
QString ValueOf(const Field<Record> (&fields)[N], const Record& record, const QString& column)
{
    const Field<Record>* field = FindField(fields, column);
    if (!field)
        return QString();
    if (field->text)
        return record.*(field->text);
    return QString::number(record.*(field->number));
}

// True when `name` is one of `allowed` (without regard to case): the check for column names that
// callers pass and that a statement text names.
bool IsOneOf(const QString& name, const QStringList& allowed);

// The values of `record` for `columns`, each as ValueOf gives it.
template <typename Record, size_t N>
QStringList ValuesOf(const Field<Record> (&fields)[N], const Record& record, const QStringList& columns)
{
    QStringList values;
    values.reserve(columns.size());
    for (const QString& column : columns)
        values.append(ValueOf(fields, record, column));
    return values;
}

// The generic read of `columns` of `table` under `keys` (every row when `keys` is empty): each row
// appended to `out` as a fresh record, or copied into `into` (last row wins) when that is given.
// The answer of the generic select.
template <typename Record, size_t N>
int SelectRows(const char* function, const char* table, const QStringList& columns,
               const Field<Record> (&fields)[N], const QVector<DBKeyField>& keys, QList<Record>* out,
               Record* into)
{
    QVector<QStringList> rows;
    const int code = keys.isEmpty() ? DBAPI::selectRecord(QLatin1String(table), columns, &rows, QStringList(),
                                                          QStringList())
                                    : DBAPI::selectRecord(QLatin1String(table), columns, &rows, keys, 50, 0);
    LogResult(function, "selectRecord", code);
    const auto map = MapColumns(fields, columns);
    for (const QStringList& row : rows) {
        if (into) {
            AssignRow(*into, map, row);
        } else {
            Record record;
            AssignRow(record, map, row);
            out->append(record);
        }
    }
    return code;
}

// The column of each "?" of a statement text, in order: for an insert the names of its column
// list, otherwise the name before the "=" in front of each placeholder. Empty for a placeholder
// that has neither.
QStringList PlaceholderColumns(const char* sql);

// Binds a record to a statement text a store writes by hand: each placeholder gets the record's
// field of that column (a text as database bytes, a null text as the empty text, an integer as
// it is). Made once per statement text; a placeholder whose column the record does not carry
// is a fault of the store and throws std::logic_error where the plan is made.
template <typename Record>
class BindPlan
{
public:
    template <size_t N>
    BindPlan(const char* sql, const Field<Record> (&fields)[N])
    {
        for (const QString& column : PlaceholderColumns(sql)) {
            const Field<Record>* field = FindField(fields, column);
            if (!field)
                throw std::logic_error("no record field for the statement column " + column.toStdString());
            m_fields.push_back(field);
        }
    }

    void Bind(sqlite3x::db_command& command, const Record& record) const
    {
        for (size_t i = 0; i < m_fields.size(); ++i) {
            const Field<Record>* field = m_fields[i];
            const int index = static_cast<int>(i) + 1;
            if (field->text)
                BindText(command, index, record.*(field->text));
            else
                command.bind_int(index, record.*(field->number));
        }
    }

private:
    std::vector<const Field<Record>*> m_fields;
};

// Runs `sql` once per item in one transaction on the user connection, prepared once and rebound by
// `bind(command, item)` for each; an item whose statement fails is logged and skipped. The answer
// is that of the last item (1 saved, 0 not), 0 without items or when the transaction fails.
template <typename Item, typename Bind>
int SaveEach(const char* function, const char* sql, const QList<Item>& items, Bind bind)
{
    if (!dataDBCon)
        return 0;
    try {
        sqlite3x::db_transaction transaction(*dataDBCon, true);
        sqlite3x::db_command command(*dataDBCon, sql);
        int result = 0;
        for (const Item& item : items) {
            try {
                LogSql(function, sql);
                bind(command, item);
                command.execute_nonquery();
                result = 1;
            } catch (const std::exception& e) {
                LogError(function, e);
                result = 0;
            }
        }
        transaction.commit();
        return result;
    } catch (const std::exception& e) {
        LogError(function, e);
    }
    return 0;
}

}  // namespace DbStore
