// The user and system configuration tables and the system application list, and the friend relation
// checks on the contact table.
#include "client/db/DBAPI.h"
#include "client/db/DBAccount.h"
#include "client/db/DBSysConfig.h"
#include "client/db/DBUserConfig.h"

#include "DbTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Fixture that opens the user database of account u1 through DBAPI::init, then the account and
// system connections through DBAccount::init. The tests reach all of them through globals, so
// whatever one test leaves in those pointers would be visible to the next.
class ConfigTables : public dbtest::DbFixture
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first. A failed ASSERT in SetUp keeps the test body from
        // running, so the tests can rely on an open sysDBCon.
        DbFixture::SetUp();
        ASSERT_EQ(DBAPI::init("u1"), 1);
        DBAccount::init();
        ASSERT_NE(sysDBCon, nullptr);
    }

    void TearDown() override
    {
        // Both pointers are set to null after the delete, or the next test would start with
        // dangling globals. Deleting a null pointer is harmless, so this also works after a set-up
        // that stopped halfway.
        delete accountDBCon;
        accountDBCon = nullptr;
        delete sysDBCon;
        sysDBCon = nullptr;
        DbFixture::TearDown();
    }
};

TEST_F(ConfigTables, UserConfig)
{
    // The key "k" comes twice in one list. The second pair replaces the value of the first, so two
    // rows result from three pairs, and "k" keeps its place ahead of the Chinese key.
    EXPECT_EQ(DBUserConfig::DB_Config_SaveConfig({{"k", "1"}, {"k", "2"}, {"中文键", "值"}}), 1);
    QList<ConfigPair> all;
    EXPECT_EQ(DBUserConfig::DB_Config_GetConfig(all), 1);
    EXPECT_EQ(all, (QList<ConfigPair>{{"k", "2"}, {"中文键", "值"}}));
    ConfigPair one("untouched", "x");
    // A missing key also answers 1 and leaves the pair as the caller filled it. The return value
    // therefore does not tell found from not found; a caller has to compare the pair.
    EXPECT_EQ(DBUserConfig::DB_Config_GetConfig("missing", one), 1);
    EXPECT_EQ(one, ConfigPair("untouched", "x"));
    EXPECT_EQ(DBUserConfig::DB_Config_GetConfig("k", one), 1);
    EXPECT_EQ(one, ConfigPair("k", "2"));
    // The apostrophe is part of the key, so it passes through the insert, the update condition and
    // the read condition.
    EXPECT_EQ(DBUserConfig::DB_Config_SaveSingleConfig({"it's", "quoted"}), 1);
    EXPECT_EQ(DBUserConfig::DB_Config_UpdateSingleConfig({"it's", "again"}), 1);
    EXPECT_EQ(DBUserConfig::DB_Config_GetConfig("it's", one), 1);
    EXPECT_EQ(one.second, "again");
    // With nothing to save the answer is 0, the same as for a failure.
    EXPECT_EQ(DBUserConfig::DB_Config_SaveConfig({}), 0);
    EXPECT_EQ(DBUserConfig::DB_Config_DeleteingleConfig("k"), 1);
    all.clear();
    DBUserConfig::DB_Config_GetConfig(all);
    EXPECT_EQ(all.size(), 2);

    // Without a user database the reads and the single insert do nothing and answer 1.
    ResetConnections();
    all.clear();
    EXPECT_EQ(DBUserConfig::DB_Config_GetConfig(all), 1);
    EXPECT_TRUE(all.isEmpty());
    EXPECT_EQ(DBUserConfig::DB_Config_SaveSingleConfig({"a", "b"}), 1);
    // Unlike the single insert just above, the list save and the update answer 0 without a
    // connection.
    EXPECT_EQ(DBUserConfig::DB_Config_SaveConfig({{"a", "b"}}), 0);
    EXPECT_EQ(DBUserConfig::DB_Config_UpdateSingleConfig({"a", "b"}), 0);
}

TEST_F(ConfigTables, SysConfigAndApplications)
{
    EXPECT_EQ(DBSysConfig::DB_Config_SaveConfig({{"StartPic", "a.png"}, {"StartPic", "b.png"}}), 1);
    ConfigPair pair;
    DBSysConfig::DB_Config_GetConfig("StartPic", pair);
    EXPECT_EQ(pair, ConfigPair("StartPic", "b.png"));
    // An empty key is refused with 0.
    EXPECT_EQ(DBSysConfig::DB_Config_UpdateSingleConfig({"", "x"}), 0);
    EXPECT_EQ(DBSysConfig::DB_Config_DeleteSingleConfig("StartPic"), 1);
    QList<ConfigPair> all;
    DBSysConfig::DB_Config_GetConfig(all);
    EXPECT_TRUE(all.isEmpty());

    AppInfo app;
    app.appID = "app1";
    app.Name = "Mail";
    app.Type = 4;
    app.Desc = "the mail";
    EXPECT_EQ(DBSysConfig::DB_Config_SaveSysAPPInfo({app}), 1);
    AppInfo change;
    change.appID = "app1";
    change.Name = "Mail 2";
    EXPECT_EQ(DBSysConfig::DB_Config_UpdateSingleSysAPPInfo(change), 1);  // Type -1, Desc unset: kept
    AppInfo read;
    DBSysConfig::DB_Config_GetSysAPPInfo("app1", read);
    EXPECT_EQ(read.Name, "Mail 2");
    EXPECT_EQ(read.Type, 4);
    EXPECT_EQ(read.Desc, "the mail");
    EXPECT_EQ(DBSysConfig::DB_Config_SaveSysAPPInfo({change}), 1);  // same appID: updated, not added
    QList<AppInfo> apps;
    DBSysConfig::DB_Config_GetSysAPPInfo(apps);
    EXPECT_EQ(apps.size(), 1);
    // A default record carries no appID, so there is no row to address and the update answers 0.
    EXPECT_EQ(DBSysConfig::DB_Config_UpdateSingleSysAPPInfo(AppInfo()), 0);
    // Deleting an appID that is not stored still answers 1: the result says that the delete ran,
    // not that a row went away.
    EXPECT_EQ(DBSysConfig::DB_Config_DeleteSingleSysAPPInfo("none"), 1);
    EXPECT_EQ(DBSysConfig::DB_Config_DeleteSingleSysAPPInfo("app1"), 1);
    apps.clear();
    DBSysConfig::DB_Config_GetSysAPPInfo(apps);
    EXPECT_TRUE(apps.isEmpty());
}

TEST_F(ConfigTables, FriendRelationChecks)
{
    // friendtype 0 marks a friend and 2 a stranger. The numbers are stored in three forms (with
    // "+86", with "86", bare), and two rows share 13800000003. The doubled quote in 'o''neil' is
    // SQL's way to write o'neil.
    dataDBCon->execute_nonquery(
        "insert into ContactInfo(userID, friendtype, primaryMobile) values"
        "('friend', 0, '+8613800000001'), ('gone', 2, '8613800000002'),"
        "('o''neil', 0, '13800000003'), ('second', 2, '13800000003'),"
        "('', 0, '13800000004')");
    EXPECT_TRUE(DBAPI::isMyFriend("friend"));
    EXPECT_FALSE(DBAPI::isMyFriend("gone"));
    EXPECT_TRUE(DBAPI::isMyFriend("o'neil"));
    // "o" is the part of o'neil before the quote, so this would succeed if the id were cut off
    // there.
    EXPECT_FALSE(DBAPI::isMyFriend("o"));
    // A hit deletes the stranger's row as a side effect. The first call finds "gone" and removes
    // it, so the same call answers false right after. The order of these two lines matters.
    EXPECT_TRUE(DBAPI::isMyStrangerDel("gone"));
    EXPECT_FALSE(DBAPI::isMyStrangerDel("gone"));
    EXPECT_FALSE(DBAPI::isMyStrangerDel("friend"));

    struct Case
    {
        // userId is what the caller's string holds after the call: "keep" means it was not
        // touched, while "" means a row was read and its empty id copied, although the answer is
        // false.
        const char* number;
        bool found;
        const char* userId;
    };
    const Case cases[] = {
        {"13800000001", true, "friend"},  // stored with "+86"
        {"13800000002", false, "keep"},   // "86" without the plus is another number
        {"13800000003", true, "second"},  // the row read last
        {"13800000004", false, ""},       // a row without user id
        {"x' or '1'='1", false, "keep"},
    };
    for (const Case& c : cases) {
        // Set anew for each case, so that a value written by an earlier case cannot pass for a
        // result of this one.
        QString userId = "keep";
        EXPECT_EQ(DBAPI::isMyFriendBindNumber(c.number, userId), c.found) << c.number;
        EXPECT_EQ(userId, c.userId) << c.number;
    }

    ResetConnections();
    QString untouched = "keep";
    // Without a user database the three checks answer true, so true alone does not prove that a
    // row exists.
    EXPECT_TRUE(DBAPI::isMyFriend("x"));
    EXPECT_TRUE(DBAPI::isMyStrangerDel("x"));
    EXPECT_TRUE(DBAPI::isMyFriendBindNumber("1", untouched));
    EXPECT_EQ(untouched, "keep");
}

}  // namespace
