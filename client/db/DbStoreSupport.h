// Small pieces the table stores share: key-field conditions, the statements a store prepares itself
// (every value bound, texts as database bytes), reads that copy columns into record fields by
// column name, decimal conversions, and the user connection a store may reopen.
//
// Records describe their fields once as a table of (column name, member) pairs; the name lookup
// ignores case, as SQLite does, so a column list that spells a column "ToBeBindEmail" fills the
// member toBeBindEmail.
#pragma once

#include "client/db/DBAPI.h"
#include "client/db/DbLog.h"
#include "client/db/DbText.h"
#include "client/db/Sqlite3x.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVector>

#include <algorithm>
#include <exception>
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

}  // namespace DbStore
