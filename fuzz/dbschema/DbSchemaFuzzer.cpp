// The declaration stored in a database file's version table is read back at every start: whatever
// it holds, parsing it and comparing it with the built-in declarations must end in statements or
// nothing, never in a crash.
#include "client/db/DBCompatibility.h"
#include "client/db/DBSchemas.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DBConfigSet builtIn = [] {
        DBConfigSet set;
        DBCompatibility::DB_Config_ParseXML(userDBSchema(), set);
        DBCompatibility::DB_Config_ParseXML(globalDBSchema, set);
        return set;
    }();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));
    DBConfigSet parsed;
    DBCompatibility::DB_Config_ParseXML(text, parsed);
    for (const DBDatabaseConfig& database : parsed.databases) {
        QStringList statements;
        DBCompatibility::DB_Config_GenerateSql(database, statements);
    }
    for (const DBDatabaseConfig& database : builtIn.databases) {
        QStringList statements;
        DBCompatibility::DB_Config_CompareXML(text, database, QString(), statements);
    }
    return 0;
}
