// Where the database files live: below the user data root of the directory layout (through the path
// builder, so tests can point it elsewhere).
#pragma once

#include <QtCore/QString>

namespace sqlite3x {
class db_connection;
}

namespace DbPaths {

// The user data root, "/" separators, ending with "/".
QString UserDataRoot();
// True when `id` can stand as one folder name below the root (not empty, no separator, no NUL, not
// "." or ".."): user ids come from the server and become folder names.
bool IsSafeFolderName(const QString& id);
// Creates `folder` with its parents; logs the outcome for `function`. True when it exists afterwards.
bool MakeFolder(const QString& folder, const char* function);

// Opens the database file at `path` for `function`: a new connection (owned by the caller) whose
// schema could be read, in write-ahead journal mode; `tuned` adds the core's settings (a cache of 20
// pages, synchronous off). Null when the file cannot be opened or is no database; `error` (when
// given) then receives SQLite's message. Logs "open db dbPath=%s" and failures.
sqlite3x::db_connection* OpenDatabase(const QString& path, bool tuned, const char* function,
                                      QString* error = nullptr);
// Closes and deletes `connection` (nothing when null) and sets it to null; a close that fails is
// logged for `function`. Closing the last connection on a file folds its write-ahead log back into
// the file and removes the log.
void CloseDatabase(sqlite3x::db_connection*& connection, const char* function);

}  // namespace DbPaths
