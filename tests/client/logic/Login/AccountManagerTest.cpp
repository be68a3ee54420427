// The saved accounts of the login window: status words both ways, remembered and forgotten
// passwords, the timestamp rule, head-picture paths, deletes and an unreadable table.
#include "client/core/KovPathFunctions.h"
#include "client/core/KovTextFunctions.h"
#include "client/db/DBAccount.h"
#include "client/logic/Login/AccountManager.h"
#include "tests/client/db/SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDateTime>

namespace {

// Saves accounts through the account manager into the settings database and checks them from two
// sides: the list the manager reads back, and raw column values taken straight from the table.
// Every test gets a manager from SetUp, and TearDown takes down what is global: the manager
// instance, the two database connections and the tick source of the server clock. The second
// argument of SaveAccount decides whether the row's timestamp is renewed. The fixed tick value
// here keeps server time still, so one test can compare a stored timestamp exactly.
uint32_t FrozenTicks()
{
    return 5000;
}

class AccountManagerTest : public settingstest::SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        manager = CAccountManager::GetInstance(QString());
    }
    void TearDown() override
    {
        CAccountManager::ReleaseInstance();
        // Both connections are globals, so they are deleted and set to null here; otherwise the
        // next test would start with pointers left by this one.
        delete accountDBCon;
        accountDBCon = nullptr;
        delete sysDBCon;
        sysDBCon = nullptr;
        // Undoes the frozen clock of the timestamp test; for the other tests this changes nothing
        // they set.
        SetServerClockTickSource(nullptr);
        SettingsFixture::TearDown();
    }

    static SavedAccount Account(const QString& name, const QString& userId, int remember,
                                const QString& password)
    {
        SavedAccount a;
        a.account = name;
        a.userId = userId;
        a.sysId = "sys-" + userId;
        a.rememberPassword = remember;
        a.password = password;
        // Saved as the word "online", see the table in StatusWordsBothWays.
        a.status = 7;
        return a;
    }

    // The raw column value of the row of a login name.
    static std::string Column(const char* column, const QString& name)
    {
        // Login names are stored encoded, so the name is encoded the same way before it is
        // compared.
        return accountDBCon->execute_string(std::string("select ") + column +
                                            " from NewAccount where loginAccount='" +
                                            DBAccount::EncodeLoginName(name).toStdString() + "'");
    }

    QList<SavedAccount> List()
    {
        QList<SavedAccount> list;
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
        // compile in a function that returns a list. After a failure the caller still gets a list,
        // possibly empty.
        EXPECT_TRUE(manager->GetAccountList(list));
        return list;
    }

    CAccountManager* manager = nullptr;
};

TEST_F(AccountManagerTest, RememberedPasswordIsStoredProtectedAndReadBack)
{
    ASSERT_TRUE(manager->SaveAccount(Account("alice", "u1", 1, "pa55 wörd"), true));
    const std::string stored = Column("password", "alice");
    // "0" is what the column holds when no password is remembered, so any other value shows that
    // something was kept.
    EXPECT_NE(stored, "0");
    // The start of the password is enough to show that it was not written as plain text.
    EXPECT_EQ(stored.find("pa55"), std::string::npos);
    EXPECT_EQ(Column("userStatus", "alice"), "online");

    const QList<SavedAccount> list = List();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].account, "alice");
    EXPECT_EQ(list[0].rememberPassword, 1);
    EXPECT_EQ(list[0].password, "pa55 wörd");
    EXPECT_EQ(list[0].status, 7);
    EXPECT_EQ(list[0].userId, "u1");
    EXPECT_EQ(list[0].sysId, "sys-u1");
    EXPECT_EQ(list[0].portraitPath, dbtest::Root() + "Users/u1/Image/ContactFace/u1.jpg");
    EXPECT_EQ(manager->LastSaved().account, "alice");
    EXPECT_EQ(manager->Count(), 1);
}

TEST_F(AccountManagerTest, RememberOffForgetsAnEarlierPassword)
{
    ASSERT_TRUE(manager->SaveAccount(Account("bob", "u2", 1, "secret"), true));
    // The password is passed again with remember set to 0: the flag decides, and the earlier
    // stored value is overwritten with "0" in the same row.
    ASSERT_TRUE(manager->SaveAccount(Account("bob", "u2", 0, "secret"), true));
    EXPECT_EQ(Column("password", "bob"), "0");
    const QList<SavedAccount> list = List();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].rememberPassword, 0);
    EXPECT_TRUE(list[0].password.isEmpty());
}

TEST_F(AccountManagerTest, StatusWordsBothWays)
{
    // Codes 0 to 9 each have a word and come back unchanged. Codes outside that range, here 10 and
    // -3, are written as "defaultshow" and so read back as 0.
    const struct
    {
        int code;
        const char* word;
        int readBack;
    } cases[] = {{0, "defaultshow", 0}, {1, "away", 1},      {2, "chat", 2},         {3, "dnd", 3},
                 {4, "busy", 4},        {5, "xa", 5},        {6, "invisible", 6},    {7, "online", 7},
                 {8, "offline", 8},     {9, "hibernate", 9}, {10, "defaultshow", 0}, {-3, "defaultshow", 0}};
    for (const auto& c : cases) {
        SavedAccount a = Account("carol", "u3", 0, QString());
        a.status = c.code;
        ASSERT_TRUE(manager->SaveAccount(a, false));
        EXPECT_EQ(Column("userStatus", "carol"), c.word) << c.code;
        const QList<SavedAccount> list = List();
        // Each pass saves the same login name, so the row is updated and the list never grows
        // beyond one.
        ASSERT_EQ(list.size(), 1);
        EXPECT_EQ(list[0].status, c.readBack) << c.code;
    }
    // A word the program does not know, as an earlier release or another tool may have left it.
    accountDBCon->execute_nonquery("update NewAccount set userStatus='SMS_online'");
    EXPECT_EQ(List().value(0).status, 0);
}

TEST_F(AccountManagerTest, TimestampIsServerTimeOnlyWhenAsked)
{
    SetServerClockTickSource(&FrozenTicks);
    ASSERT_TRUE(SetServerDateTime("2026-03-04T05:06:07Z"));
    ASSERT_TRUE(manager->SaveAccount(Account("dave", "u4", 0, QString()), true));
    // The column holds local time without a zone mark: on a machine at UTC+8 the expected text is
    // 2026-03-04T13:06:07.
    const QString expected = QDateTime::fromString("2026-03-04T05:06:07Z", Qt::ISODate)
                                 .toLocalTime()
                                 .toString("yyyy-MM-ddTHH:mm:ss");
    EXPECT_EQ(QString::fromStdString(Column("timestamp", "dave")), expected);

    // The clock moves on before a save that passes false. The old timestamp must stay, while the
    // changed status proves that the row was really written.
    ASSERT_TRUE(SetServerDateTime("2027-01-01T00:00:00Z"));
    SavedAccount later = Account("dave", "u4", 0, QString());
    later.status = 3;
    ASSERT_TRUE(manager->SaveAccount(later, false));
    EXPECT_EQ(QString::fromStdString(Column("timestamp", "dave")), expected);
    EXPECT_EQ(Column("userStatus", "dave"), "dnd");
}

TEST_F(AccountManagerTest, SaveLeavesAutoLoginAndUnsetColumnsAlone)
{
    AccountSetting row;
    row.loginAccount = "erin";
    row.userSysID = "sys-u5";
    row.userID = "u5";
    row.password = "0";
    row.autoLogin = 1;
    row.bindMobile = "13800000000";
    row.userFace = "u5.png";
    row.timestamp = "2020-01-01T00:00:00";
    // The row is inserted past the manager, because it fills columns such as bindMobile and
    // userFace that the manager's save must leave as they are.
    ASSERT_EQ(DBAccount::DB_Account_SaveAccountSetting(row, DBAccount::kInsert), 1);

    SavedAccount a = Account("erin", "u5", 0, QString());
    // Differs from the stored 1 on purpose: if the save wrote this field, the column would turn to
    // 0.
    a.autoLogin = 0;
    ASSERT_TRUE(manager->SaveAccount(a, false));
    EXPECT_EQ(Column("autoLogin", "erin"), "1");
    EXPECT_EQ(Column("bindMobile", "erin"), "13800000000");
    EXPECT_EQ(Column("userFace", "erin"), "u5.png");
    EXPECT_EQ(List().value(0).autoLogin, 1);
}

TEST_F(AccountManagerTest, PortraitPaths)
{
    const QString fallback = GetClientPath(kPathSkinBackground) + "Friend_DefaultHead_0.png";
    EXPECT_TRUE(fallback.endsWith("Resources/Skins_1/Background/Friend_DefaultHead_0.png"));
    // An empty user id has no folder of its own and gets the default head.
    EXPECT_EQ(CAccountManager::GetPortraitPath(QString()), fallback);
    EXPECT_EQ(CAccountManager::GetPortraitPath("u1"), dbtest::Root() + "Users/u1/Image/ContactFace/u1.jpg");
    // A user id from the server that is not one plain file name never makes a path elsewhere.
    for (const char* id : {"..", "../../etc/passwd", "a/b", "a\\b", "."})
        EXPECT_EQ(CAccountManager::GetPortraitPath(id), fallback) << id;
}

TEST_F(AccountManagerTest, DeletesAndAnUnreadableTable)
{
    ASSERT_TRUE(manager->SaveAccount(Account("f1", "u6", 0, QString()), true));
    ASSERT_TRUE(manager->SaveAccount(Account("f2", "u7", 1, "x"), true));
    EXPECT_EQ(manager->Count(), 2);
    EXPECT_TRUE(manager->DeleteAccount("f1"));
    ASSERT_EQ(List().size(), 1);
    EXPECT_EQ(List().value(0).account, "f2");
    EXPECT_TRUE(manager->DeleteAllAccounts());
    EXPECT_EQ(manager->Count(), 0);

    accountDBCon->execute_nonquery("drop table NewAccount");
    // Starts with one entry, so that a failed read that leaves the list alone can be told from one
    // that clears it.
    QList<SavedAccount> list{SavedAccount()};
    EXPECT_FALSE(manager->GetAccountList(list));
    EXPECT_EQ(list.size(), 1);
    // A failed count also gives 0, so this value alone does not tell an empty table from an
    // unreadable one.
    EXPECT_EQ(manager->Count(), 0);
    EXPECT_FALSE(manager->SaveAccount(Account("g", "u8", 0, QString()), true));
}

}  // namespace
