#include "client/db/DBStatement.h"

#include "client/core/GbkText.h"
#include "client/db/DbLog.h"

namespace dbstatement_detail {

const std::string& Logged(const char* function, const std::string& sql)
{
    if (function)
        DB_LOG(2, function, "%s", sql.c_str());
    return sql;
}

}  // namespace dbstatement_detail

DBStatement::DBStatement(sqlite3x::db_connection& connection, const std::string& sql, const char* function)
    : m_command(connection, dbstatement_detail::Logged(function, sql))
{
    // Reserved once, so that bound bytes never move while the statement points at them.
    m_bytes.reserve(static_cast<size_t>(m_command.bind_parameter_count()));
}

DBStatement& DBStatement::text(const QString& value)
{
    if (m_bytes.size() < m_bytes.capacity()) {
        m_bytes.push_back(GbkText::ToBytes(value));
        const std::string& b = m_bytes.back();
        m_command.bind_text_nocopy(m_next++, b.data(), static_cast<int>(b.size()));
    } else {
        // More values than placeholders: SQLite refuses the index and the command throws.
        m_command.bind_text(m_next++, GbkText::ToBytes(value));
    }
    return *this;
}

DBStatement& DBStatement::number(qint64 value)
{
    m_command.bind_int64(m_next++, value);
    return *this;
}

DBStatement& DBStatement::texts(const QStringList& values, int count)
{
    for (int i = 0; i < count && i < values.size(); ++i)
        text(values.at(i));
    return *this;
}

DBStatement& DBStatement::values(const DBCondition& condition)
{
    for (const DBBoundValue& value : condition.values) {
        if (value.isText)
            text(value.text);
        else
            number(value.number);
    }
    return *this;
}

void DBStatement::run()
{
    m_command.execute_nonquery();
}

qint64 DBStatement::count()
{
    sqlite3x::db_reader reader = m_command.execute_reader();
    return reader.read() ? reader.get_int64(0) : 0;
}

void DBStatement::rows(int columns, QVector<QStringList>& out)
{
    sqlite3x::db_reader reader = m_command.execute_reader();
    while (reader.read()) {
        QStringList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row.append(GbkText::FromBytes(reader.get_string(i)));
        out.append(row);
    }
}
