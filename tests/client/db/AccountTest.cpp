// The global account database: start-up, the move of the older table's rows, the save modes with
// their unset-versus-empty rules, freeing a login name, failed reads, and the import of a previous
// installation's accounts.
#include "client/core/GbkText.h"
#include "client/db/DBAPI.h"
#include "client/db/DBAccount.h"
#include "client/db/DBDataImport.h"
#include "client/db/StoredPassword.h"

#include "DbTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>

namespace {

class Accounts : public dbtest::DbFixture
{
protected:
    void TearDown() override
    {
        CloseGlobal();
        DbFixture::TearDown();
    }

    static void CloseGlobal()
    {
        delete accountDBCon;
        accountDBCon = nullptr;
        delete sysDBCon;
        sysDBCon = nullptr;
        delete oldAccountDBCon;
        oldAccountDBCon = nullptr;
    }

    QString GlobalPath() const { return dbtest::Root() + "Public/DB/globaldb.db"; }

    static AccountSetting Account(const QString& login, const QString& sysId, const QString& userId,
                                  const QString& time)
    {
        AccountSetting a;
        a.loginAccount = login;
        a.userSysID = sysId;
        a.userID = userId;
        a.timestamp = time;
        a.password = "0";
        a.autoLogin = 1;
        return a;
    }

    static QList<AccountSetting> Saved(bool clear = false)
    {
        QList<AccountSetting> list;
        EXPECT_EQ(DBAccount::DB_Account_GetAccountSetting(list, clear, kTableNewAccount, "NewAccount"), 1);
        return list;
    }

    static std::string Text(const char* sql) { return accountDBCon->execute_string(sql); }
};

TEST_F(Accounts, FirstStartCreatesTheGlobalDatabase)
{
    EXPECT_FALSE(QFile::exists(GlobalPath()));
    DBAccount::init();
    EXPECT_TRUE(QFile::exists(GlobalPath()));
    ASSERT_NE(accountDBCon, nullptr);
    ASSERT_NE(sysDBCon, nullptr);
    EXPECT_EQ(accountDBCon->execute_int("select count(*) from sqlite_master where type='table' and name in "
                                        "('Account','NewAccount','SysAPPInfo','SysConfig','globalDBVer')"),
              5);
    EXPECT_EQ(Text("select dBVer from globalDBVer"), "2.00.002");
    EXPECT_TRUE(Saved().isEmpty());
}

TEST_F(Accounts, OlderTableMovesWithoutLosingRows)
{
    DBAccount::init();
    // NewAccount already holds the name "taken" for another user: that row cannot move.
    AccountSetting other = Account("taken", "s9", "u9", "2012-01-01T00:00:00");
    ASSERT_EQ(DBAccount::DB_Account_SaveAccountSetting(other, DBAccount::kInsert), 1);
    accountDBCon->execute_nonquery(
        "insert into Account(loginAccount,timestamp,password,autoLogin,userSysID,userID,userStatus) values"
        "('13800000001','2012-01-02T10:00:00','0',1,'s1','u1','online'),"
        "('alice','2012-03-01T08:00:00','0',0,'s2','u2','away'),"
        "('taken','2012-02-01T08:00:00','0',0,'s3','u3','away')");
    CloseGlobal();
    DBAccount::init();
    const QList<AccountSetting> saved = Saved();
    ASSERT_EQ(saved.size(), 3);
    EXPECT_EQ(saved.at(0).loginAccount, "alice");  // newest first
    EXPECT_EQ(saved.at(0).userStatus, "away");
    EXPECT_EQ(saved.at(1).loginAccount, "13800000001");
    EXPECT_EQ(Saved(true).at(0).loginAccount, QString(QByteArray("alice").toBase64()));
    // Only the row that could not be saved stays behind, for the next start.
    EXPECT_EQ(Text("select group_concat(loginAccount) from Account"), "taken");
}

TEST_F(Accounts, SaveModes)
{
    DBAccount::init();
    AccountSetting a = Account("13800000001", "s1", "u1", "2012-01-02T10:00:00");
    a.autoLogin = -1;
    ASSERT_EQ(DBAccount::DB_Account_SaveAccountSetting(a, DBAccount::kInsert), 1);
    EXPECT_EQ(Text("select autoLogin from NewAccount"), "-1");  // an insert writes -1
    EXPECT_EQ(Text("select bindEmail is not null and bindEmail = '' from NewAccount"), "1");

    // Mode 2: only the set fields; an empty text is written, an unset one is not.
    AccountSetting update;
    update.loginAccount = "13800000001";
    update.timestamp = "2012-05-05T05:05:05";
    update.bindMobile = "";
    ASSERT_EQ(DBAccount::DB_Account_SaveAccountSetting(update, DBAccount::kUpdate), 1);
    EXPECT_EQ(Text("select timestamp || '|' || userID || '|' || autoLogin from NewAccount"),
              "2012-05-05T05:05:05|u1|-1");
    AccountSetting nameless;
    nameless.timestamp = "x";
    EXPECT_EQ(DBAccount::DB_Account_SaveAccountSetting(nameless, DBAccount::kUpdate), 0);

    // Mode 3: found by user id when the system id matches no row; the login name moves with it.
    AccountSetting byUser;
    byUser.loginAccount = "bob";
    byUser.userSysID = "s-new";
    byUser.userID = "u1";
    byUser.autoLogin = 1;
    ASSERT_EQ(DBAccount::DB_Account_SaveAccountSetting(byUser, DBAccount::kInsertOrUpdate), 1);
    ASSERT_EQ(Saved().size(), 1);
    EXPECT_EQ(Saved().at(0).loginAccount, "bob");
    EXPECT_EQ(Saved().at(0).userSysID, "s-new");
    EXPECT_EQ(Saved().at(0).timestamp, "2012-05-05T05:05:05");

    // Mode 3 for a new user whose name another row holds: the unique name refuses the insert.
    AccountSetting clash = Account("bob", "s2", "u2", "2012-06-01T00:00:00");
    EXPECT_EQ(DBAccount::DB_Account_SaveAccountSetting(clash, DBAccount::kInsertOrUpdate), 0);
    EXPECT_EQ(Saved().size(), 1);
}

TEST_F(Accounts, FreeingALoginNameKeepsThePasswordUsable)
{
    DBAccount::init();
    AccountSetting old = Account("13800000001", "s1", "u1", "2012-01-02T10:00:00");
    old.password = GbkText::FromBytes(EncryptStoredPassword("pw-1", "13800000001"));
    ASSERT_EQ(DBAccount::DB_Account_SaveAccountSetting(old, DBAccount::kInsert), 1);
    AccountSetting keep = Account("carol", "s3", "u3", "2012-01-03T10:00:00");
    ASSERT_EQ(DBAccount::DB_Account_SaveAccountSetting(keep, DBAccount::kInsert), 1);

    // The number now belongs to user u2: u1's row is renamed to "u1", its password protected again.
    EXPECT_EQ(DBAccount::DB_Account_UpdateLoginAccountSetting("13800000001", "u2"), 1);
    AccountSetting next = Account("13800000001", "s2", "u2", "2012-02-01T00:00:00");
    EXPECT_EQ(DBAccount::DB_Account_SaveAccountSetting(next, DBAccount::kInsertOrUpdate), 1);
    QList<AccountSetting> saved = Saved();
    ASSERT_EQ(saved.size(), 3);
    const auto renamed =
        std::find_if(saved.begin(), saved.end(), [](const AccountSetting& a) { return a.userID == "u1"; });
    ASSERT_NE(renamed, saved.end());
    EXPECT_EQ(renamed->loginAccount, "u1");
    EXPECT_EQ(DecryptStoredPassword(GbkText::ToBytes(renamed->password), "u1"), "pw-1");
    // Nothing to do for a row that already belongs to the user, or for an unknown name.
    EXPECT_EQ(DBAccount::DB_Account_UpdateLoginAccountSetting("carol", "u3"), 0);
    EXPECT_EQ(DBAccount::DB_Account_UpdateLoginAccountSetting("nobody", "u3"), 0);

    // A row without user id is deleted, and so is the row named after the new user id.
    AccountSetting sip = Account("sip-name", "", "", "2012-01-01T00:00:00");
    ASSERT_EQ(DBAccount::DB_Account_SaveAccountSetting(sip, DBAccount::kInsert), 1);
    EXPECT_EQ(DBAccount::DB_Account_UpdateLoginAccountSetting("sip-name", "carol"), 1);
    saved = Saved();
    EXPECT_EQ(saved.size(), 2);
    for (const AccountSetting& a : saved)
        EXPECT_NE(a.loginAccount, "carol");
}

TEST_F(Accounts, FailedReadsReportFailure)
{
    QList<AccountSetting> list;
    EXPECT_EQ(DBAccount::DB_Account_GetAccountSetting(list, false, kTableNewAccount, "NewAccount"), 0);
    DBAccount::init();
    EXPECT_EQ(DBAccount::DB_Account_GetAccountSetting(list, false, kTableNewAccount, "NoSuchTable"), 0);
    EXPECT_EQ(DBAccount::DB_Account_DeleteAccountAllInfo("NewAccount; drop table SysConfig"), 0);
    EXPECT_EQ(DBAccount::DB_Account_DeleteAccountAllInfo("Account"), 1);
}

TEST_F(Accounts, ImportFromAPreviousInstallation)
{
    ASSERT_TRUE(QDir().mkpath(dbtest::Root() + "Public"));
    {
        sqlite3x::db_connection old((dbtest::Root() + "Public/public.db").toStdString());
        old.execute_nonquery(
            "create table public_table_loginaccount(loginAccount TEXT, loginPassword TEXT, "
            "isAutoLogin TEXT, loginTime TEXT, loginStatues TEXT)");
        old.execute_nonquery(
            "insert into public_table_loginaccount values"
            "('13800000001','secret','1','2012-01-01T00:00:00','online'),"
            "('   ','x','1','2012-01-01T00:00:00','online'),"
            "('dave','','yes','2012-01-02T00:00:00','away'),"
            "('13800000001','newer','0','2012-01-03T00:00:00','hibernate')");
    }
    DBAccount::init();
    EXPECT_FALSE(QFile::exists(dbtest::Root() + "Public/public.db"));
    EXPECT_EQ(oldAccountDBCon, nullptr);
    const QList<AccountSetting> saved = Saved();
    ASSERT_EQ(saved.size(), 2);
    const AccountSetting& number = saved.at(0).loginAccount == "13800000001" ? saved.at(0) : saved.at(1);
    const AccountSetting& dave = saved.at(0).loginAccount == "dave" ? saved.at(0) : saved.at(1);
    EXPECT_EQ(DecryptStoredPassword(GbkText::ToBytes(number.password), "13800000001"),
              "newer");  // the later row
    EXPECT_EQ(number.userStatus, "hibernate");
    EXPECT_EQ(number.autoLogin, 0);
    EXPECT_EQ(dave.password, "");  // a remembered empty password, not "0"
    EXPECT_EQ(dave.autoLogin, 0);  // "yes" is no number
}

TEST_F(Accounts, AnImportWithARowThatFailsToSaveKeepsTheOldFile)
{
    DBAccount::init();
    // NewAccount refuses one account in the middle of the old rows.
    accountDBCon->execute_nonquery(
        ("create trigger refuse before insert on NewAccount when new.loginAccount = '" +
         DBAccount::EncodeLoginName("bob").toStdString() + "' begin select raise(abort, 'refused'); end")
            .c_str());
    const QString oldPath = dbtest::Root() + "Public/public.db";
    {
        sqlite3x::db_connection old(oldPath.toStdString());
        old.execute_nonquery(
            "create table public_table_loginaccount(loginAccount TEXT, loginPassword TEXT, "
            "isAutoLogin TEXT, loginTime TEXT, loginStatues TEXT)");
        old.execute_nonquery(
            "insert into public_table_loginaccount values"
            "('alice','a','1','2012-01-01T00:00:00','online'),"
            "('bob','b','1','2012-01-02T00:00:00','online'),"
            "('carol','c','1','2012-01-03T00:00:00','online')");
    }
    ASSERT_EQ(DBAccount::createConnection(oldPath, 0), 1);
    EXPECT_EQ(DBDataImport::importAccountDataFromOldVer(), 0);
    // The accounts that could be saved are, and the one that could not is still in the old file.
    QStringList logins;
    for (const AccountSetting& a : Saved())
        logins << a.loginAccount;
    logins.sort();
    EXPECT_EQ(logins, QStringList({"alice", "carol"}));
}

}  // namespace
