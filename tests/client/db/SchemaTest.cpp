// Database schemas and their upgrade: a fresh user database, a second start that writes nothing, an
// old declaration brought up to date by the expected statements (and then equal to a fresh file), an
// upgrade that fails and rolls back whole, declaration texts with faults, and the user database's
// place and lifecycle across logins.
#include "client/db/DBAPI.h"
#include "client/db/DBCompatibility.h"
#include "client/db/DBSchemas.h"

#include "DbTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>

#include <algorithm>
#include <map>
#include <vector>

namespace {

using sqlite3x::db_command;
using sqlite3x::db_connection;
using sqlite3x::db_reader;

std::vector<std::string> Strings(db_connection& db, const std::string& sql)
{
    std::vector<std::string> out;
    db_command command(db, sql);
    db_reader reader = command.execute_reader();
    while (reader.read())
        out.push_back(reader.get_string(0));
    return out;
}

std::vector<std::string> Tables(db_connection& db)
{
    return Strings(
        db, "select name from sqlite_master where type='table' and name not like 'sqlite_%' order by name");
}

std::vector<std::string> Columns(db_connection& db, const std::string& table)
{
    return Strings(db, "select name from pragma_table_info('" + table + "')");
}

// Every table with its columns (name, type, constraints), in name order: the shape of a file.
std::map<std::string, std::vector<std::string>> Shape(db_connection& db)
{
    std::map<std::string, std::vector<std::string>> shape;
    for (const std::string& table : Tables(db)) {
        std::vector<std::string> columns = Strings(db,
                                                   "select name || ' ' || type || ' ' || \"notnull\" || ' ' "
                                                   "|| ifnull(dflt_value, '') || ' ' || pk from "
                                                   "pragma_table_info('" +
                                                       table + "')");
        std::sort(columns.begin(), columns.end());
        shape[table] = columns;
    }
    return shape;
}

// The user declaration of an earlier version: GroupInfo without msgCount, no SearchInfo.
QString OldUserDeclaration()
{
    QString text = userDBSchema();
    text.replace("version=\"2.00.026\"", "version=\"2.00.025\"");
    text.remove("<FIELD name=\"msgCount\" type=\"INTEGER\" obligatory=\"default 0\"></FIELD>");
    const int start = text.indexOf("<TABLE name=\"SearchInfo\">");
    const int end = text.indexOf("</TABLE>", start) + 8;
    text.remove(start, end - start);
    return text;
}

class Schemas : public dbtest::DbFixture
{
protected:
    // Starts `declaration` on the user database of `userId` as an earlier release did.
    void StartWith(const QString& declaration, const QString& userId)
    {
        ASSERT_EQ(DBAPI::init(userId), 1);
        delete dataDBCon;
        dataDBCon = nullptr;
        delete updateFaceDBCon;
        updateFaceDBCon = nullptr;
        QFile::remove(DBAPI::userDBFolder(userId) + "/user.db");
        QFile::remove(DBAPI::userDBFolder(userId) + "/user.db-wal");
        QFile::remove(DBAPI::userDBFolder(userId) + "/user.db-shm");
        DBVerRecord record;
        record.desc = declaration;
        ASSERT_EQ(DBCompatibility::DB_Init(record, userId), 1);
        delete dataDBCon;
        dataDBCon = nullptr;
    }
};

TEST_F(Schemas, FreshUserDatabase)
{
    ASSERT_EQ(DBAPI::init("10086"), 1);
    ASSERT_NE(dataDBCon, nullptr);
    ASSERT_NE(updateFaceDBCon, nullptr);
    EXPECT_TRUE(QFile::exists(dbtest::Root() + "Users/10086/DB/user.db"));
    EXPECT_FALSE(QFile::exists(dbtest::Root() + "Users/10086/DB/misc.db"));

    const std::vector<std::string> tables = Tables(*dataDBCon);
    EXPECT_EQ(tables.size(), 37u);  // 26 declared tables, ten message tables, the version table
    for (int i = 0; i < 10; ++i)
        EXPECT_NE(std::find(tables.begin(), tables.end(), "message_record" + std::to_string(i)),
                  tables.end());
    EXPECT_EQ(std::find(tables.begin(), tables.end(), "message_record"), tables.end());
    EXPECT_NE(std::find(tables.begin(), tables.end(), "userDBVer"), tables.end());

    // Columns stand in ascending name order, upper case before "_" before lower case.
    const std::vector<std::string> contact = Columns(*dataDBCon, "ContactInfo");
    EXPECT_EQ(contact.size(), 50u);
    EXPECT_TRUE(std::is_sorted(contact.begin(), contact.end()));
    EXPECT_EQ(Columns(*dataDBCon, "AddrBookInfo"),
              (std::vector<std::string>{"Email", "Mobile", "_ID", "addfriendPrivacy", "contactID",
                                        "contactSysID", "contactUserID"}));
    EXPECT_EQ(Columns(*dataDBCon, "MediaIndex"),
              (std::vector<std::string>{"mediaFilepath", "mediaIndex", "mediaSize", "mediaType", "mediaURL",
                                        "mediacontent", "mediaremark", "mediatmpsize", "playTime"}));
    EXPECT_EQ(Columns(*dataDBCon, "GroupNote"), Columns(*dataDBCon, "GroupMessage"));
    EXPECT_EQ(Columns(*dataDBCon, "GroupMediaMap"), Columns(*dataDBCon, "MediaIndex"));
    EXPECT_EQ(dataDBCon->execute_string(
                  "select type from pragma_table_info('feedMediaMap') where name='mediaType'"),
              "TEXT");
    EXPECT_EQ(
        dataDBCon->execute_string("select sql from sqlite_master where name='UserConfig'"),
        "CREATE TABLE UserConfig ( _ID INTEGER PRIMARY KEY autoincrement ,key TEXT unique ,value TEXT  )");

    EXPECT_EQ(dataDBCon->execute_int("select count(*) from userDBVer"), 1);
    EXPECT_EQ(dataDBCon->execute_string("select dBVer from userDBVer"), "2.00.026");
    EXPECT_EQ(QString::fromStdString(dataDBCon->execute_string("select desc from userDBVer")),
              userDBSchema() + " ");
    EXPECT_EQ(dataDBCon->execute_string("PRAGMA journal_mode"), "wal");
}

TEST_F(Schemas, SecondStartWritesNothing)
{
    ASSERT_EQ(DBAPI::init("u1"), 1);
    std::string before;
    dataDBCon->dump("", before);
    ASSERT_EQ(DBAPI::init("u1"), 1);
    EXPECT_NE(dataDBCon, nullptr);
    std::string after;
    dataDBCon->dump("", after);
    EXPECT_TRUE(before == after);
}

TEST_F(Schemas, UpgradeOfAnOldDeclaration)
{
    DBConfigSet builtIn;
    ASSERT_EQ(DBCompatibility::DB_Config_ParseXML(userDBSchema(), builtIn), 1);
    QStringList statements;
    EXPECT_EQ(DBCompatibility::DB_Config_CompareXML(OldUserDeclaration(), builtIn.databases.value("user"),
                                                    "u", statements),
              2);
    EXPECT_EQ(statements,
              QStringList(
                  {"alter table GroupInfo add msgCount INTEGER default 0",
                   "create table SearchInfo ( _ID INTEGER PRIMARY KEY autoincrement ,iconPath TEXT ,iconUrl "
                   "TEXT ,name TEXT ,searchTime TEXT ,signature TEXT ,spare1 TEXT ,spare2 TEXT ,userId TEXT "
                   ",userType TEXT  )"}));

    StartWith(OldUserDeclaration(), "old");
    ASSERT_EQ(DBAPI::init("old"), 1);
    EXPECT_EQ(Columns(*dataDBCon, "GroupInfo").back(), "msgCount");  // added columns follow the others
    EXPECT_EQ(dataDBCon->execute_string("select dBVer from userDBVer"), "2.00.026");
    EXPECT_EQ(dataDBCon->execute_int("select count(*) from userDBVer"), 1);
    const auto upgraded = Shape(*dataDBCon);
    ASSERT_EQ(DBAPI::init("fresh"), 1);
    EXPECT_TRUE(upgraded == Shape(*dataDBCon));
}

TEST_F(Schemas, IndexesAreAddedWhereMissing)
{
    ASSERT_EQ(DBAPI::init("u1"), 1);
    const auto indexes = [] {
        return Strings(*dataDBCon,
                       "select name from sqlite_master where type='index' and name not like "
                       "'sqlite_%' order by name");
    };
    const std::vector<std::string> fresh = indexes();
    // Three on each message table, one on the media table, two on the contacts, one on the group
    // members, one on the tree groups, one on the feeds.
    EXPECT_EQ(fresh.size(), 36u);
    EXPECT_NE(std::find(fresh.begin(), fresh.end(), "GroupMember_byGroupMember"), fresh.end());
    EXPECT_NE(std::find(fresh.begin(), fresh.end(), "GroupBusiness_byGroupId"), fresh.end());
    EXPECT_NE(std::find(fresh.begin(), fresh.end(), "message_record7_byFriendTime"), fresh.end());
    EXPECT_NE(std::find(fresh.begin(), fresh.end(), "MediaIndex_byIndex"), fresh.end());
    EXPECT_NE(std::find(fresh.begin(), fresh.end(), "ContactInfo_bySysID"), fresh.end());
    EXPECT_NE(std::find(fresh.begin(), fresh.end(), "feed_byFeedID"), fresh.end());
    // A profile's look-up of a stranger row of the same user reads along its index, not the table.
    {
        db_command plan(
            *dataDBCon,
            "explain query plan select count(*) from ContactInfo where userID = 'u' and friendtype = 2");
        db_reader steps = plan.execute_reader();
        std::string detail;
        while (steps.read())
            detail += steps.get_string(3) + ";";
        EXPECT_NE(detail.find("USING COVERING INDEX ContactInfo_byUserID"), std::string::npos) << detail;
    }
    // A conversation's page is read along its index, without sorting.
    {
        db_command plan(*dataDBCon,
                        "explain query plan select msgID from message_record7 where friendUserID = "
                        "'f' order by msgTime ,msgSendOrRecv LIMIT 20 OFFSET 0");
        db_reader steps = plan.execute_reader();
        std::string detail;
        while (steps.read())
            detail += steps.get_string(3) + ";";
        EXPECT_EQ(detail,
                  "SEARCH message_record7 USING INDEX message_record7_byFriendTime (friendUserID=?);");
    }

    // A file of this version without them (an earlier build) gets them at its next start.
    dataDBCon->execute_nonquery("drop index message_record7_byFriendTime");
    dataDBCon->execute_nonquery("drop index MediaIndex_byIndex");
    dataDBCon->execute_nonquery("drop index feed_byFeedID");
    dataDBCon->execute_nonquery("drop index ContactInfo_byUserID");
    ASSERT_EQ(DBAPI::init("u1"), 1);
    EXPECT_EQ(indexes(), fresh);
    EXPECT_EQ(dataDBCon->execute_int("select count(*) from userDBVer"), 1);

    // The global database declares none.
    DBConfigSet declared;
    ASSERT_EQ(DBCompatibility::DB_Config_ParseXML(globalDBSchema, declared), 1);
    QStringList statements;
    DBCompatibility::DB_Config_IndexSql(dataDBCon, declared.databases.value("globaldb"), statements);
    EXPECT_TRUE(statements.isEmpty());
}

TEST_F(Schemas, MessageFieldsGoToAllTenTables)
{
    DBTableConfig table;
    table.name = "message_record";
    table.fields.insert("extra", DBFieldConfig{"extra", "", "TEXT"});
    QStringList statements;
    DBCompatibility::DB_Config_GenerateSql(table, statements);
    ASSERT_EQ(statements.size(), 10);
    EXPECT_EQ(statements.first(), "alter table message_record0 add extra TEXT");
    EXPECT_EQ(statements.last(), "alter table message_record9 add extra TEXT");
}

TEST_F(Schemas, FailedUpgradeRollsBackWhole)
{
    // The old declaration lacks a "unique" column (which SQLite cannot add) and a table.
    QString old = OldUserDeclaration();
    old.remove("<FIELD name=\"contactSectionID\" type=\"TEXT\" obligatory=\"unique\"></FIELD>");
    StartWith(old, "u9");
    ASSERT_EQ(DBAPI::init("u9"), 0);
    EXPECT_EQ(dataDBCon->execute_string("select dBVer from userDBVer"), "2.00.025");
    const std::vector<std::string> tables = Tables(*dataDBCon);
    EXPECT_EQ(std::find(tables.begin(), tables.end(), "SearchInfo"), tables.end());
    EXPECT_EQ(Columns(*dataDBCon, "GroupInfo").size(), 27u);
    // The next start tries again, with the same outcome.
    EXPECT_EQ(DBAPI::init("u9"), 0);
}

TEST_F(Schemas, DeclarationTextsWithFaults)
{
    // An end tag that matches no open element is skipped; the fields after it still count.
    const QString stored =
        "<DATABASE version=\"1\" name=\"user\"><TABLE name=\"ContactInfo\"><FIELD name=\"a\" type=\"TEXT\" "
        "obligatory=\"\"></FIELD></bogus><FIELD name=\"b\" type=\"TEXT\" "
        "obligatory=\"\"></FIELD></TABLE></DATABASE>";
    DBConfigSet set;
    ASSERT_EQ(DBCompatibility::DB_Config_ParseXML(stored, set), 1);
    EXPECT_EQ(set.databases.value("user").tables.value("ContactInfo").fieldOrder, QStringList({"a", "b"}));

    // A built-in declaration naming a table twice proposes nothing further.
    DBDatabaseConfig twice;
    twice.name = "user";
    twice.version = "2";
    twice.tables.insert("t", DBTableConfig{"t", {}, {}});
    twice.tableOrder = QStringList{"t", "t"};
    QStringList statements;
    EXPECT_EQ(DBCompatibility::DB_Config_CompareXML(stored, twice, "u", statements), 6);
    EXPECT_TRUE(statements.isEmpty());

    // Text that is no declaration proposes every table.
    DBConfigSet builtIn;
    DBCompatibility::DB_Config_ParseXML(globalDBSchema, builtIn);
    statements.clear();
    EXPECT_EQ(DBCompatibility::DB_Config_CompareXML("<<garbage", builtIn.databases.value("globaldb"), "",
                                                    statements),
              2);
    EXPECT_EQ(statements.size(), 4);
}

TEST_F(Schemas, UserDatabaseFollowsTheLoginsUserId)
{
    ASSERT_EQ(DBAPI::init("alice"), 1);
    ASSERT_EQ(DBAPI::init("bob"), 1);
    EXPECT_EQ(dbAccount, "bob");
    auto file = [](sqlite3x::db_connection* db) {
        return db->execute_string("select file from pragma_database_list");
    };
    EXPECT_NE(file(dataDBCon).find("Users/bob/DB/user.db"), std::string::npos);
    EXPECT_NE(file(updateFaceDBCon).find("Users/bob/DB/user.db"), std::string::npos);
    EXPECT_TRUE(QFile::exists(dbtest::Root() + "Users/alice/DB/user.db"));

    // A reopen goes to the logged-in user's file whatever key a store put into dbAccount.
    delete dataDBCon;
    dataDBCon = nullptr;
    dbAccount = "system-id-4711";
    EXPECT_EQ(DBAPI::insertRecord("UserConfig", {"key", "value"}, {"k", "v"}), 1);
    EXPECT_NE(file(dataDBCon).find("Users/bob/DB/user.db"), std::string::npos);
    EXPECT_FALSE(QFile::exists(dbtest::Root() + "Users/system-id-4711"));

    // Ids that cannot be one folder name open nothing.
    for (const QString& bad : {QString(""), QString(".."), QString("../x"), QString("a/b")}) {
        EXPECT_EQ(DBAPI::init(bad), 0);
        EXPECT_EQ(dataDBCon, nullptr);
        EXPECT_FALSE(DBAPI::initErrorText().isEmpty());
    }
}

TEST_F(Schemas, UnopenableUserDatabaseFailsWithAText)
{
    ASSERT_TRUE(QDir().mkpath(dbtest::Root() + "Users/u5/DB/user.db"));  // a folder where the file belongs
    EXPECT_EQ(DBAPI::init("u5"), 0);
    EXPECT_EQ(dataDBCon, nullptr);
    EXPECT_EQ(updateFaceDBCon, nullptr);
    EXPECT_TRUE(DBAPI::initErrorText().contains("unable to open the user database"));
    // A later good login clears the text.
    EXPECT_EQ(DBAPI::init("u6"), 1);
    EXPECT_TRUE(DBAPI::initErrorText().isEmpty());
}

}  // namespace
