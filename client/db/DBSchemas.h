// The declarations of the user database and of the global database, as the schema texts the upgrade
// engine (DBCompatibility) applies: one DATABASE element with a version and a name, one TABLE per
// table, one FIELD per column with its name, type and constraint ("obligatory"). The tables are
// never created by hand-written statements; only the version tables and the table of "misc.db" are.
#pragma once

#include <QtCore/QString>

// Version of the user database declaration ("2.00.026").
extern const QString userDBVersion;
// Version of the global database declaration ("2.00.002").
extern const QString globalDBVersion;
// The global database declaration (4 tables: Account, NewAccount, SysAPPInfo, SysConfig).
extern const QString globalDBSchema;
// The user database declaration (27 tables; message_record stands for the ten tables
// message_record0 to message_record9), built on each call.
QString userDBSchema();
// An index of the user database: named after its table followed by `name`, on `columns` of `table`
// (message_record stands for each of the ten message tables).
struct DBIndexDecl
{
    const char* name;
    const char* table;
    const char* columns;
};
// The indexes of the user database, which the upgrade creates where they are missing: a
// conversation's pages and unread count, the lookups of a message by id, of media by index and
// of a contact by system id (a friend-list refresh updates and checks each friend by it).
extern const DBIndexDecl userDBIndexes[];
extern const int userDBIndexCount;
// The one table of "misc.db".
extern const char miscTableSql[];
