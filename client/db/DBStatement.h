// One statement of the database core and its stores, run in three steps: prepare the text on a
// connection (through the connection's statement cache), bind the values in placeholder order, then
// step it once to the end, or read its rows as texts, or read one count.
//
//     DBStatement(*dataDBCon, "update GroupMessage set msgStatus = ? where msgID = ?", function)
//         .number(status)
//         .text(id)
//         .run();
//
// Values are always bound, never written into the text: only the program's own table and column
// names go into a statement. Texts are bound as their database bytes (client/core/GbkText.h) and read back
// the same way; the bound bytes stay with the statement until it is finished, so SQLite need not copy them.
// Failures are thrown as sqlite3x::database_error, as by the layer underneath.
#pragma once

#include "client/db/DBKeyField.h"
#include "client/db/Sqlite3x.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVector>

#include <string>
#include <vector>

class DBStatement
{
public:
    // Prepares `sql`; with a `function` name the text is written to the log first (information
    // level) under that name.
    DBStatement(sqlite3x::db_connection& connection, const std::string& sql, const char* function = nullptr);
    DBStatement(const DBStatement&) = delete;
    DBStatement& operator=(const DBStatement&) = delete;

    // Bind the next placeholder.
    DBStatement& text(const QString& value);
    DBStatement& number(qint64 value);
    // The first `count` items of `values`, each as text.
    DBStatement& texts(const QStringList& values, int count);
    // Every value of a key-field condition, in its order.
    DBStatement& values(const DBCondition& condition);

    // Steps the statement to its end (rows it yields are ignored).
    void run();
    // Column 0 of the first row as an integer; 0 when there is no row.
    qint64 count();
    // Appends one list of `columns` texts per row (NULL as empty text).
    void rows(int columns, QVector<QStringList>& out);

    // The underlying command, for what the steps above do not cover.
    sqlite3x::db_command& command() { return m_command; }

private:
    // Declared before the command, so the bytes outlive it.
    std::vector<std::string> m_bytes;
    sqlite3x::db_command m_command;
    int m_next = 1;
};
