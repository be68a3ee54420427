// A database file opened from disk is outside input: whatever its bytes, opening it, reading its
// tables through the generic operations and loading it as a page image must end in results or
// errors, never in a crash.
#include "client/db/DBAPI.h"
#include "client/db/Sqlite3x.h"
#include "fuzz/common/FuzzTemp.h"

#include <sqlite3.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

std::string FilePath(const char* name)
{
    return FuzzTempFolder() + "/mirel-fuzz-" + std::to_string(::getpid()) + "-" + name;
}

// The empty suffix stands for the database file itself. The others are SQLite's side files: a
// journal or log left by one input could be applied to the next file of the same name. A missing
// file only makes remove fail, which is ignored.
void RemoveDatabase(const std::string& path)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        std::remove((path + suffix).c_str());
}

// Stops statements that would run long on a crafted file.
int Progress(void* steps)
{
    // A nonzero return makes SQLite interrupt the running statement. The count is not reset
    // between statements, so with a call about every 100 virtual machine instructions, one pass
    // gets roughly 2 million in total.
    return ++*static_cast<int*>(steps) > 20000 ? 1 : 0;
}

void ReadEverything(sqlite3x::db_connection& connection)
{
    int steps = 0;
    sqlite3_progress_handler(connection.handle(), 100, &Progress, &steps);
    QStringList tables;
    {
        // The names are gathered first, so this reader is gone before the loop below inserts into
        // the tables.
        sqlite3x::db_command list(connection, "select name from sqlite_master where type='table' limit 8");
        sqlite3x::db_reader reader = list.execute_reader();
        while (reader.read())
            tables.append(QString::fromUtf8(reader.get_string(0).c_str()));
    }
    for (const QString& table : tables) {
        QStringList columns;
        {
            sqlite3x::db_command info(connection, "select name from pragma_table_info(?) limit 16");
            // Bound as a value, so quotes in a crafted table name cannot change the statement.
            info.bind_text(1, table.toStdString());
            sqlite3x::db_reader reader = info.execute_reader();
            while (reader.read())
                columns.append(QString::fromUtf8(reader.get_string(0).c_str()));
        }
        QVector<QStringList> rows;
        DBAPI::selectRecord(&connection, table, columns, &rows, QVector<DBKeyField>{});
        // first() needs a non-empty list, and a damaged table may yield no columns.
        if (!columns.isEmpty()) {
            DBAPI::verifyRecord(&connection, table, columns.first(), "x");
            DBAPI::insertRecord(&connection, table, {columns.first()}, {"fuzz"});
        }
    }
    std::string image;
    connection.dump("", image);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = FilePath("file.db");
    static const std::string target = FilePath("target.db");
    RemoveDatabase(path);
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    try {
        sqlite3x::db_connection connection(path);
        ReadEverything(connection);
    } catch (const std::exception&) {
    }
    // Without a fresh file, the table t of the previous input could make the create fail and the
    // load would never run.
    RemoveDatabase(target);
    try {
        sqlite3x::db_connection connection(target);
        connection.execute_nonquery("create table t(a)");
        connection.load("", std::string(reinterpret_cast<const char*>(data), size));
        ReadEverything(connection);
    } catch (const std::exception&) {
    }
    return 0;
}
