// The key/value table UserConfig of the logged-in account's user database (the user settings). Reads
// and saves go through updateFaceDBCon, the delete through dataDBCon (both on the same file).
#pragma once

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

// A configuration pair: key, value.
typedef QPair<QString, QString> ConfigPair;

class DBUserConfig
{
public:
    // Appends every row. 1 (also when no user database is open), 0 on a database error.
    static int DB_Config_GetConfig(QList<ConfigPair>& out);
    // Fills `out` from the row of `key`; untouched when there is none. 1, or 0 on a database error.
    static int DB_Config_GetConfig(const QString& key, ConfigPair& out);
    // Inserts or updates each pair in one transaction; the outcome of the last pair (an empty list
    // gives 0). A failing insert rolls every pair of the list back; 0 without a user database.
    static int DB_Config_SaveConfig(const QList<ConfigPair>& pairs);
    // Inserts or updates one pair (1 without a user database, nothing written).
    static int DB_Config_SaveSingleConfig(const ConfigPair& pair);
    // Sets the value of an existing key; 0 without a user database or on an error.
    static int DB_Config_UpdateSingleConfig(const ConfigPair& pair);
    // Deletes the row of `key`.
    static int DB_Config_DeleteingleConfig(const QString& key);
};
