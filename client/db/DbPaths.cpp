#include "client/db/DbPaths.h"

#include "client/core/DirectoryLayout.h"
#include "client/core/KovPathFunctions.h"
#include "client/db/DbLog.h"
#include "client/db/Sqlite3x.h"

#include <QtCore/QFile>

#include <QtCore/QDir>

#include <cstdio>

namespace DbPaths {

QString UserDataRoot()
{
    // The public folder is the root followed by "Public/".
    QString root = GetClientPath(kPathPublic);
    root.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (root.endsWith(QLatin1String("Public/")))
        root.chop(7);
    return root;
}

bool IsSafeFolderName(const QString& id)
{
    return !id.isEmpty() && id.size() <= 255 && !id.contains(QChar(0)) && IsSingleFolderName(id);
}

bool MakeFolder(const QString& folder, const char* function)
{
    if (QDir().mkpath(folder)) {
        DB_LOG(2, function, "make dir ok, path=%s", folder.toUtf8().constData());
        return true;
    }
    DB_LOG(0, function, "%s", "make dir failed");
    return false;
}

sqlite3x::db_connection* OpenDatabase(const QString& path, bool tuned, const char* function, QString* error)
{
    DB_LOG(2, function, "open db dbPath=%s", path.toUtf8().constData());
    auto* connection = new sqlite3x::db_connection;
    try {
        connection->open(QFile::encodeName(path).toStdString());
        // SQLite reads a file lazily: reading the schema here turns a file that is no database into
        // a failed open instead of a connection on which every statement fails.
        connection->execute_int("select count(*) from sqlite_master;");
        if (tuned) {
            char pragma[200];
            std::snprintf(pragma, sizeof pragma, "PRAGMA cache_size = %d;", 20);
            DB_LOG(2, function, "cache size = %d", 20);
            connection->execute_nonquery(pragma);
            DB_LOG(2, function, "%s", "synchronous off");
            connection->execute_nonquery("PRAGMA synchronous = OFF;");
        }
        // Readers on other connections never block the writer, and a writer that dies leaves every
        // committed row. The mode is kept in the file; a file another process holds locked keeps
        // its mode until a later open.
        try {
            connection->execute_nonquery("PRAGMA journal_mode=WAL;");
        } catch (const std::exception& e) {
            DB_LOG(1, function, "journal mode: %s", e.what());
        }
        return connection;
    } catch (const std::exception& e) {
        DB_LOG(0, function, "%s", e.what());
        if (error)
            *error = QString::fromUtf8(e.what());
    }
    delete connection;
    return nullptr;
}

void CloseDatabase(sqlite3x::db_connection*& connection, const char* function)
{
    if (!connection)
        return;
    try {
        connection->close();
    } catch (const std::exception& e) {
        DB_LOG(1, function, "close: %s", e.what());
    }
    delete connection;
    connection = nullptr;
}

}  // namespace DbPaths
