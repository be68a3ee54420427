/*
 * Brings each database of a declaration text up to date, with DB_Init driving the other methods.
 * The built-in text and the text kept in a version table go through the same parser, so old and
 * new are compared as the same structures. Comparison and index lookup only append to one
 * statement list; the declared tables are not touched until updateDatabase runs that list. Its
 * order counts: tables and columns first, then the indexes built on them. The process-wide
 * connections dataDBCon and accountDBCon are opened when null and reused by later calls.
 */
#include "client/db/DBCompatibility.h"

#include "client/core/GbkText.h"
#include "client/db/DBAPI.h"
#include "client/db/DBAccount.h"
#include "client/db/DBSchemas.h"
#include "client/db/DbLog.h"
#include "client/db/DbPaths.h"
#include "xml/CXML.h"

#include <QtCore/QFile>

namespace {

// Text written through ToBytes must be read back through FromBytes, as getDBVer does. The
// declaration parser works on UTF-8 instead, so bytes of the two kinds must not be mixed.
std::string SchemaBytes(const QString& text)
{
    return GbkText::ToBytes(text);
}

// Reads at the parser's main position, the element found by FindElem; ChildAttribute reads at the
// child position set by FindChildElem.
QString Attribute(const CXML& doc, const char* name)
{
    return QString::fromUtf8(doc.GetAttrib(name).c_str());
}

QString ChildAttribute(const CXML& doc, const char* name)
{
    return QString::fromUtf8(doc.GetChildAttrib(name).c_str());
}

// Version tables are the program's own names; still, only a plain identifier goes into a statement.
bool IsPlainName(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (QChar c : name) {
        // isLetterOrNumber alone accepts letters of any script; the bound 0x80 narrows it to
        // ASCII. So userDBVer passes, while a name with a blank, a quote or an accented letter is
        // refused.
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != QLatin1Char('_'))
            return false;
    }
    return true;
}

}  // namespace

// Each element is stored twice, in a map by name and in an order list. A repeated name replaces
// the map entry but still lengthens the list: two fields of one name give fields.size() 1 and
// fieldOrder.size() 2, and DB_Config_CompareXML finds duplicates by that difference. When an
// exception ends the parsing, out keeps the databases finished before it.
int DBCompatibility::DB_Config_ParseXML(const QString& text, DBConfigSet& out)
{
    DB_TRACE("DBCompatibility::DB_Config_ParseXML");
    try {
        const QByteArray utf8 = text.toUtf8();
        CXML doc;
        doc.SetDoc(utf8.constData());
        doc.ResetPos();
        while (doc.FindElem("DATABASE")) {
            DBDatabaseConfig database;
            database.name = Attribute(doc, "name");
            database.version = Attribute(doc, "version");
            database.path = Attribute(doc, "path");
            // Keeps the markup of this one element, because DB_Init stores it as the old
            // declaration for the next start.
            database.text = QString::fromUtf8(doc.GetSubDoc().c_str());
            doc.ResetChildPos();
            while (doc.FindChildElem("TABLE")) {
                // The walk uses a main element and its children, two levels. The TABLE markup
                // therefore gets a parser of its own, in which TABLE is the main element and the
                // FIELD elements are its children.
                CXML tableDoc;
                tableDoc.SetDoc(doc.GetChildSubDoc().c_str());
                tableDoc.ResetPos();
                DBTableConfig table;
                if (tableDoc.FindElem()) {
                    table.name = Attribute(tableDoc, "name");
                    tableDoc.ResetChildPos();
                    while (tableDoc.FindChildElem("FIELD")) {
                        DBFieldConfig field;
                        field.name = ChildAttribute(tableDoc, "name");
                        field.obligatory = ChildAttribute(tableDoc, "obligatory");
                        field.type = ChildAttribute(tableDoc, "type");
                        table.fields.insert(field.name, field);
                        table.fieldOrder.append(field.name);
                    }
                }
                database.tables.insert(table.name, table);
                database.tableOrder.append(table.name);
            }
            out.databases.insert(database.name, database);
            out.databaseOrder.append(database.name);
        }
        return 1;
    } catch (const std::exception& e) {
        DB_LOG(0, "DBCompatibility::DB_Config_ParseXML", "%s", e.what());
    }
    return 0;
}

// Walks the map, so columns are added in ascending name order. A field n of type TEXT in table t
// gives "alter table t add n TEXT", followed by the obligatory text when there is one.
void DBCompatibility::DB_Config_GenerateSql(const DBTableConfig& table, QStringList& statements)
{
    DB_TRACE("DBCompatibility::DB_Config_GenerateSql");
    const bool messages = table.name == QLatin1String("message_record");
    for (const DBFieldConfig& field : table.fields) {
        QString tail = QLatin1String(" add ") + field.name + QLatin1Char(' ') + field.type;
        if (!field.obligatory.isEmpty())
            tail += QLatin1Char(' ') + field.obligatory;
        if (messages) {
            // The declaration names message_record once, but it stands for the ten tables
            // message_record0 to message_record9, which must keep equal columns.
            for (int i = 0; i < 10; ++i)
                statements.append(QLatin1String("alter table message_record") + QString::number(i) + tail);
        } else {
            statements.append(QLatin1String("alter table ") + table.name + tail);
        }
    }
}

void DBCompatibility::DB_Config_GenerateSql(const DBDatabaseConfig& database, QStringList& statements)
{
    DB_TRACE("DBCompatibility::DB_Config_GenerateSql");
    for (const DBTableConfig& table : database.tables) {
        QString columns;
        for (const DBFieldConfig& field : table.fields) {
            columns += field.name + QLatin1Char(' ') + field.type;
            if (!field.obligatory.isEmpty())
                columns += QLatin1Char(' ') + field.obligatory;
            columns += QLatin1String(" ,");
        }
        // Each column leaves " ," behind it, and chopping one character removes the last comma: "a
        // TEXT ,b TEXT ," becomes "a TEXT ,b TEXT " before the bracket is closed.
        columns.chop(1);
        columns += QLatin1String(" )");
        if (table.name == QLatin1String("message_record")) {
            for (int i = 0; i < 10; ++i)
                statements.append(QLatin1String("create table message_record") + QString::number(i) +
                                  QLatin1String(" ( ") + columns);
        } else {
            statements.append(QLatin1String("create table ") + table.name + QLatin1String(" ( ") + columns);
        }
    }
}

// Without a stored entry of the same name, every built-in table is created. With different
// versions, newer or older alike, tables known to the stored text get their missing columns and
// the rest are created. With equal versions nothing is appended. The stored text is compared, not
// the real tables, so an edited declaration takes effect only when its version is changed too.
int DBCompatibility::DB_Config_CompareXML(const QString& storedText, DBDatabaseConfig builtIn, const QString&,
                                          QStringList& statements)
{
    DB_TRACE("DBCompatibility::DB_Config_CompareXML");
    const char* function = "DBCompatibility::DB_Config_CompareXML";
    DBConfigSet stored;
    const int parsed = DB_Config_ParseXML(storedText, stored);
    DB_LOG(2, function, "DB_Config_ParseXML return code=%d", parsed);
    // A good parse gives 2. The returns for duplicates add one and shift again, which makes 6
    // after a good parse and 2 after a failed one.
    const int code = parsed << 1;
    const DBDatabaseConfig old = stored.databases.value(builtIn.name);
    QMap<QString, DBTableConfig> pending = builtIn.tables;
    if (pending.size() != builtIn.tableOrder.size())
        return (code + 1) << 1;  // the built-in declaration names a table twice
    if (!old.name.isEmpty() && !builtIn.name.isEmpty() && old.version != builtIn.version) {
        for (int i = 0; i < old.tables.size(); ++i) {
            const QString name = old.tableOrder.value(i);
            const DBTableConfig storedTable = old.tables.value(name);
            const DBTableConfig builtInTable = builtIn.tables.value(name);
            if (!storedTable.name.isEmpty() && !builtInTable.name.isEmpty()) {
                if (builtInTable.fields.size() != builtInTable.fieldOrder.size())
                    return (code + 1) << 1;  // a field declared twice
                // Starts with all built-in fields and strikes out those already stored: stored a
                // and b against built-in a, b and c leaves c to add. Only names are compared, so a
                // field whose type changed counts as present.
                DBTableConfig missing = builtInTable;
                for (int j = 0; j < storedTable.fields.size() && j < storedTable.fieldOrder.size(); ++j) {
                    const QString& field = storedTable.fieldOrder.at(j);
                    if (storedTable.fields.contains(field) && builtInTable.fields.contains(field))
                        missing.fields.remove(field);
                }
                if (!missing.fields.isEmpty())
                    DB_Config_GenerateSql(missing, statements);
            }
            // A table in the stored text is not created again, whether or not it gained columns.
            // For a stored table that the built-in declaration lacks, the removal does nothing.
            pending.remove(name);
        }
    } else if (!old.name.isEmpty() && !builtIn.name.isEmpty()) {
        pending.clear();  // the same version: nothing to do
    }
    if (!pending.isEmpty()) {
        // Only the map is replaced; the generator walks the map and never looks at tableOrder,
        // which still lists all tables.
        DBDatabaseConfig creating = builtIn;
        creating.tables = pending;
        DB_Config_GenerateSql(creating, statements);
    }
    return code;
}

// Asks the real database instead of the stored text, so a missing index is added even when the
// versions agree. The list is then no longer empty, and updateDatabase rewrites the version row as
// well.
void DBCompatibility::DB_Config_IndexSql(sqlite3x::db_connection* connection,
                                         const DBDatabaseConfig& database, QStringList& statements)
{
    DB_TRACE("DBCompatibility::DB_Config_IndexSql");
    if (!connection || database.name != QLatin1String("user"))
        return;
    for (int i = 0; i < userDBIndexCount; ++i) {
        const DBIndexDecl& index = userDBIndexes[i];
        const QString declared = QLatin1String(index.table);
        if (!database.tables.contains(declared))
            continue;
        QStringList tables;
        if (declared == QLatin1String("message_record")) {
            for (int n = 0; n < 10; ++n)
                tables.append(declared + QString::number(n));
        } else {
            tables.append(declared);
        }
        for (const QString& table : tables) {
            // SQLite index names are unique within a database file, so the table name is put in
            // front; otherwise the ten message_record tables would claim the same index name.
            const QString name = table + QLatin1String(index.name);
            try {
                if (!DBAPI::verifyTable(name, connection))
                    continue;  // already there
            } catch (const std::exception& e) {
                // Unreadable schema: the upgrade statements will meet the same error and roll back.
                DB_LOG(0, "DBCompatibility::DB_Config_IndexSql", "%s", e.what());
            }
            statements.append(QLatin1String("create index if not exists ") + name + QLatin1String(" on ") +
                              table + QLatin1Char('(') + QLatin1String(index.columns) + QLatin1Char(')'));
        }
    }
}

// path comes in as a folder below the root and goes out as the full file name that
// createConnection opens.
int DBCompatibility::dbExists(const QString&, const QString& name, QString& path)
{
    DB_TRACE("DBCompatibility::dbExists");
    const QString root = DbPaths::UserDataRoot();
    // One pass can leave a new pair: four slashes become two, and only the next pass makes them
    // one.
    QString folder = root + path;
    while (folder.contains(QLatin1String("//")))
        folder.replace(QLatin1String("//"), QLatin1String("/"));
    path = folder + name + QLatin1String(".db");
    if (QFile::exists(path))
        return 1;
    DbPaths::MakeFolder(folder, "DBCompatibility::dbExists");
    return 0;
}

sqlite3x::db_connection* DBCompatibility::createConnection(const DBDatabaseConfig& database)
{
    DB_TRACE("DBCompatibility::createConnection");
    return DbPaths::OpenDatabase(database.path, true, "DBCompatibility::createConnection");
}

bool DBCompatibility::verifyTable(const QString& table, sqlite3x::db_connection* connection)
{
    DB_TRACE("DBCompatibility::verifyTable");
    if (!connection) {
        DB_LOG(2, "DBCompatibility::verifyTable", "%s", "data connection is null");
        return false;
    }
    return DBAPI::verifyTable(table, connection);
}

int DBCompatibility::getDBVer(sqlite3x::db_connection* connection, const QString& table, DBVerRecord& out)
{
    DB_TRACE("DBCompatibility::getDBVer");
    const char* function = "DBCompatibility::getDBVer";
    if (!connection) {
        DB_LOG(0, function, "%s", "data connection is null");
        return 0;
    }
    try {
        if (!IsPlainName(table))
            throw sqlite3x::database_error("refused version table name");
        // True means the table is missing. It is created outside the upgrade transaction, so it
        // stays even when the upgrade rolls back.
        if (verifyTable(table, connection))
            connection->execute_nonquery("create table " + SchemaBytes(table) + "(dBVer TEXT,desc TEXT)");
        const std::string sql = "select dBVer, desc from " + SchemaBytes(table);
        DB_LOG(2, function, "%s", sql.c_str());
        sqlite3x::db_command command(*connection, sql);
        sqlite3x::db_reader reader = command.execute_reader();
        // An empty table leaves out unchanged, which the comparison takes as nothing applied yet.
        while (reader.read()) {
            out.dBVer = GbkText::FromBytes(reader.get_string(0));
            out.desc = GbkText::FromBytes(reader.get_string(1));
        }
        return 1;
    } catch (const std::exception& e) {
        DB_LOG(0, function, "%s", e.what());
    }
    return 0;
}

int DBCompatibility::updateDatabase(sqlite3x::db_connection* connection, const QStringList& statements,
                                    const DBVerRecord& record)
{
    DB_TRACE("DBCompatibility::updateDatabase");
    const char* function = "DBCompatibility::updateDatabase";
    if (!connection) {
        DB_LOG(0, function, "%s", "data connection is null");
        return 0;
    }
    try {
        if (!IsPlainName(record.verTable))
            throw sqlite3x::database_error("refused version table name");
        // Declared inside the try block: an exception leaves the block before commit, and the
        // transaction is rolled back on the way out. SQLite covers create and alter table by this
        // too.
        sqlite3x::db_transaction transaction(*connection, true);
        if (statements.isEmpty()) {
            transaction.rollback();  // nothing to write
            return 1;
        }
        for (const QString& statement : statements) {
            DB_LOG(2, function, "%s", statement.toUtf8().constData());
            connection->execute_nonquery(SchemaBytes(statement));
        }
        // The old row goes in the same transaction as the schema change, so the recorded version
        // never disagrees with the statements that were applied.
        connection->execute_nonquery("delete from " + SchemaBytes(record.verTable));
        // The declaration and version are bound: the stored text is exactly what the statement of
        // the earlier form put between its quotes (the declaration followed by one blank).
        sqlite3x::db_command insert(
            *connection, "insert into " + SchemaBytes(record.verTable) + " (desc,dBVer) values(?,?)");
        insert.bind_text(1, SchemaBytes(record.desc + QLatin1Char(' ')));
        insert.bind_text(2, SchemaBytes(record.dBVer));
        insert.execute_nonquery();
        transaction.commit();
        return 1;
    } catch (const std::exception& e) {
        DB_LOG(0, function, "%s", e.what());
    }
    return 0;
}

int DBCompatibility::DB_Init(DBVerRecord record, const QString& userId)
{
    DB_TRACE("DBCompatibility::DB_Init");
    const char* function = "DBCompatibility::DB_Init";
    DBConfigSet declared;
    const int parsed = DB_Config_ParseXML(record.desc, declared);
    DB_LOG(2, function, "DB_Config_ParseXML return code=%d", parsed);
    int answer = 0;
    for (const QString& name : declared.databaseOrder) {
        // The copy's path is completed below, while declared stays as parsed. That is also why
        // record can be overwritten inside the loop.
        DBDatabaseConfig copy = declared.databases.value(name);
        // Points at the process-wide variable itself, so a connection opened below is kept there
        // after the loop.
        sqlite3x::db_connection** connection = nullptr;
        QString versionTable;
        if (name == QLatin1String("user")) {
            if (!DbPaths::IsSafeFolderName(userId)) {
                DB_LOG(0, function, "refused user id \"%s\"", userId.toUtf8().constData());
                continue;
            }
            copy.path += QLatin1String("/Users/") + userId + QLatin1String("/DB/");
            connection = &dataDBCon;
            versionTable = QStringLiteral("userDBVer");
        } else if (name == QLatin1String("globaldb")) {
            copy.path += QLatin1String("/Public/DB/");
            connection = &accountDBCon;
            versionTable = QStringLiteral("globalDBVer");
        } else {
            continue;
        }
        // Must come before createConnection: it turns copy.path into the file name and creates the
        // folder a new file needs.
        dbExists(userId, copy.name, copy.path);
        if (!*connection) {
            DB_LOG(2, function, "%s",
                   connection == &dataDBCon ? "data connection is null" : "accountDBCon is null");
            *connection = createConnection(copy);
            if (!*connection) {
                answer = 0;
                continue;
            }
        }
        DBVerRecord stored;
        getDBVer(*connection, versionTable, stored);
        QStringList statements;
        const int compared =
            DB_Config_CompareXML(stored.desc, declared.databases.value(name), userId, statements);
        DB_LOG(2, function, "DB_Config_CompareXML return code=%d", compared);
        // Must follow the comparison, so that each "create index" stands behind the "create table"
        // it depends on.
        DB_Config_IndexSql(*connection, copy, statements);
        record.verTable = versionTable;
        record.dBVer = copy.version;
        record.desc = copy.text;
        answer = updateDatabase(*connection, statements, record);
        DB_LOG(2, function, "updateDatabase return code=%d", answer);
    }
    return answer;
}
