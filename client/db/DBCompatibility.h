// The upgrade engine: brings a database file in line with its declaration (DBSchemas.h) each time the
// database is started. It parses the built-in declaration, reads the declaration applied last from
// the file's version table, compares the two by names and, when the versions differ or nothing was
// applied yet, creates the missing tables and adds the missing columns; then it records the new
// declaration and version, all in one transaction (a failure rolls the whole upgrade back and the
// next start tries again). Nothing is ever dropped, renamed or retyped.
//
// Order within one start (DB_Init): folder creation, connection (when the process-wide one is still
// null), creation of the version table, comparison, then the one transaction with the schema
// statements and the version row. An up-to-date file is not written at all.
#pragma once

#include "client/db/Sqlite3x.h"

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

// One FIELD: its three attributes.
struct DBFieldConfig
{
    QString name;
    QString obligatory;
    QString type;
};

// One TABLE: fields by name (ascending) and their declaration order.
struct DBTableConfig
{
    QString name;
    QMap<QString, DBFieldConfig> fields;
    QStringList fieldOrder;
};

// One DATABASE: its attributes, its markup, tables by name and their declaration order.
struct DBDatabaseConfig
{
    QString name;
    QString version;
    QString text;
    QString path;
    QMap<QString, DBTableConfig> tables;
    QStringList tableOrder;
};

// Every DATABASE of a declaration text.
struct DBConfigSet
{
    QMap<QString, DBDatabaseConfig> databases;
    QStringList databaseOrder;
};

// A version record: the version table's name, a version and a declaration text.
struct DBVerRecord
{
    QString verTable;
    QString dBVer;
    QString desc;
};

class DBCompatibility
{
public:
    // Starts every database declared in `record.desc` ("user" on dataDBCon below
    // "Users/<userId>/DB/", "globaldb" on accountDBCon below "Public/DB/"). The result of the last
    // upgrade run (1 success, 0 failure), or 0 when nothing was declared, the user id cannot stand as
    // one folder name, or the file cannot be opened (the connection then stays null).
    static int DB_Init(DBVerRecord record, const QString& userId);
    // Parses a declaration text into `out`: 1, or 0 when parsing raised an exception.
    static int DB_Config_ParseXML(const QString& text, DBConfigSet& out);
    // Appends the statements that bring the stored declaration up to `builtIn`: 2 when the stored text
    // was parsed (0 when not); 6 (or 2) when the built-in declaration names a table or field twice.
    static int DB_Config_CompareXML(const QString& storedText, DBDatabaseConfig builtIn,
                                    const QString& userId, QStringList& statements);
    // Column-adding statements for every field of `table` (ten per field for message_record).
    static void DB_Config_GenerateSql(const DBTableConfig& table, QStringList& statements);
    // Table-creating statements for every table of `database`, columns in ascending name order.
    static void DB_Config_GenerateSql(const DBDatabaseConfig& database, QStringList& statements);
    // Completes `path` (relative to the user data root) to the file root + path + name + ".db": 1 when
    // it exists; otherwise creates its folder and gives 0.
    static int dbExists(const QString& userId, const QString& name, QString& path);
    // A new open connection on `database.path` (cache of 20 pages, synchronous off, write-ahead
    // journal); null when the file cannot be opened or is no database.
    static sqlite3x::db_connection* createConnection(const DBDatabaseConfig& database);
    // Creates the version table `table` when missing and reads its row into `out` (the last row wins):
    // 1, or 0 on a null connection or an error.
    static int getDBVer(sqlite3x::db_connection* connection, const QString& table, DBVerRecord& out);
    // True when the database has no object named `table`; false when it has, or for a null connection.
    static bool verifyTable(const QString& table, sqlite3x::db_connection* connection);
    // Appends a creating statement for every index of `database` (DBSchemas.h: the user database
    // has some, the global one none) that `connection` does not have yet; the tables are those the
    // declaration creates, so the statements come after the schema statements.
    static void DB_Config_IndexSql(sqlite3x::db_connection* connection, const DBDatabaseConfig& database,
                                   QStringList& statements);
    // Runs `statements` and records `record` as the only version row, in one transaction: 1 or 0.
    // With no statement nothing is written and the result is 1.
    static int updateDatabase(sqlite3x::db_connection* connection, const QStringList& statements,
                              const DBVerRecord& record);
};
