// Stored passwords: the account layer against openssl's AES-128-CFB, its properties, the settings
// that hold the fill byte and the vector, the installation layer around it, legacy values, and a
// saved account whose password appears nowhere on disk or in the log.
#include "client/db/StoredPassword.h"

#include "client/core/ClientConfig.h"
#include "client/core/DirectoryLayout.h"
#include "client/core/GbkText.h"
#include "client/core/RcsLogHolder.h"
#include "client/core/log/LogOne.h"
#include "client/db/DBAPI.h"
#include "client/db/DBAccount.h"

#include "DbTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QProcess>

#include <sys/stat.h>

namespace {

// Upper-case digits are needed because the tests compare this text directly with what
// ProtectForAccount returns. The openssl program takes its key and vector in the same form.
std::string Hex(const std::string& bytes)
{
    return QByteArray::fromStdString(bytes).toHex().toUpper().toStdString();
}

class StoredPasswords : public dbtest::DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        savedProgramDir = GetProgramDir();
        SetProgramDir(tmp.path() + "/bin/");
        QDir().mkpath(tmp.path() + "/bin/conf");
    }

    void TearDown() override
    {
        SetProgramDir(savedProgramDir);
        // Deleting closes the connections. The null matters as much, because the next test in this
        // process would otherwise start with dangling pointers. A test that has already closed
        // them leaves null here, and deleting null does nothing.
        delete accountDBCon;
        accountDBCon = nullptr;
        delete sysDBCon;
        sysDBCon = nullptr;
        DbFixture::TearDown();
    }

    // AES-128-CFB of `plain` by the openssl program with the key and vector the layer should use.
    static std::string OpenSsl(const std::string& plain, const std::string& key, const std::string& iv)
    {
        // With -K and -iv given, openssl derives no key and the output is bare ciphertext. Key and
        // vector should both be the full 16 bytes, so callers do the padding themselves. Closing
        // the write channel gives openssl its end of input; without it the process would keep
        // waiting and waitForFinished would time out.
        QProcess openssl;
        openssl.start("openssl", {"enc", "-aes-128-cfb", "-nosalt", "-K", QString::fromStdString(Hex(key)),
                                  "-iv", QString::fromStdString(Hex(iv))});
        EXPECT_TRUE(openssl.waitForStarted());
        openssl.write(plain.data(), static_cast<qint64>(plain.size()));
        openssl.closeWriteChannel();
        EXPECT_TRUE(openssl.waitForFinished());
        return Hex(openssl.readAllStandardOutput().toStdString());
    }

    QString savedProgramDir;
};

TEST_F(StoredPasswords, AccountLayerMatchesOpenSsl)
{
    // The vector is text, not hex: six characters, then ten zero bytes to fill the 16-byte AES
    // block. The key is filled differently, with the character '0' and not with zero bytes.
    const std::string iv = std::string("417259") + std::string(10, '\0');
    struct Case
    {
        std::string password, keyText, key;
    };
    // The cases cover a key text shorter than 16 bytes (11 characters plus five '0'), password
    // bytes outside ASCII, a key text cut to its first 16 bytes with a password spanning several
    // blocks, and an empty key text, which leaves nothing but fill.
    const Case cases[] = {
        {"secret", "13800000001", "13800000001" + std::string(5, '0')},
        {"\xc4\xe3\xba\xc3 pass \xff\x80", "alice", "alice" + std::string(11, '0')},
        {std::string(40, 'p'), "a-login-name-longer-than-16", "a-login-name-lon"},
        {"x", "", std::string(16, '0')},
    };
    for (const Case& c : cases) {
        const std::string mine = StoredPassword::ProtectForAccount(c.password, c.keyText);
        EXPECT_EQ(mine, OpenSsl(c.password, c.key, iv)) << c.keyText;
        // CFB adds no padding, so each password byte becomes two digits: "secret" gives 12.
        EXPECT_EQ(mine.size(), c.password.size() * 2);
        EXPECT_EQ(StoredPassword::RecoverForAccount(mine, c.keyText), c.password);
        QString lower = QString::fromStdString(mine).toLower();
        EXPECT_EQ(StoredPassword::RecoverForAccount(lower.toStdString(), c.keyText), c.password);
        EXPECT_EQ(StoredPassword::ProtectForAccount(c.password, c.keyText), mine);  // deterministic
        // This layer cannot detect a wrong key; it returns other bytes of the same length. Only
        // the size is checked, because for the long login name the suffix falls beyond byte 16, so
        // the key and the password stay the same.
        EXPECT_EQ(StoredPassword::RecoverForAccount(mine, c.keyText + "-other").size(), c.password.size());
    }
    // The key text padded with fill bytes, or agreeing in its first 16 bytes, is the same key.
    EXPECT_EQ(StoredPassword::ProtectForAccount("pw", "abc"),
              StoredPassword::ProtectForAccount("pw", "abc0000"));
    EXPECT_EQ(StoredPassword::ProtectForAccount("pw", "0123456789abcdefX"),
              StoredPassword::ProtectForAccount("pw", "0123456789abcdefY"));
    // Empty text, half a byte and characters that are not hex digits all give an empty password.
    for (const char* nothing : {"", "0", "zz"})
        EXPECT_EQ(StoredPassword::RecoverForAccount(nothing, "k"), "");
}

TEST_F(StoredPasswords, FillByteAndVectorAreSettings)
{
    // Computed before the file exists, so it uses the defaults. The second call must pick up the
    // new file within the same process, so the settings cannot be kept from the first call.
    const std::string standard = StoredPassword::ProtectForAccount("secret", "bob");
    QFile config(tmp.path() + "/bin/conf/config.ini");
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("[StoredPasswordFill]\nStoredPasswordFill=#\n[StoredPasswordIV]\nStoredPasswordIV=123456\n");
    config.close();
    const std::string changed = StoredPassword::ProtectForAccount("secret", "bob");
    EXPECT_NE(changed, standard);
    EXPECT_EQ(changed, OpenSsl("secret", "bob" + std::string(13, '#'), "123456" + std::string(10, '\0')));
}

TEST_F(StoredPasswords, InstallationLayer)
{
    const std::string stored = EncryptStoredPassword("secret", "bob");
    ASSERT_TRUE(StoredPassword::IsWrapped(stored));
    EXPECT_EQ(DecryptStoredPassword(stored, "bob"), "secret");
    EXPECT_NE(EncryptStoredPassword("secret", "bob"), stored);  // a fresh nonce each time
    // The key file exists by now because the encryption above needed it. The mask drops the file
    // type bits, leaving read and write for the owner alone.
    struct stat info;
    ASSERT_EQ(::stat(StoredPassword::KeyFilePath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Values of earlier releases still read; empty stays empty; damage gives nothing.
    EXPECT_EQ(DecryptStoredPassword(StoredPassword::ProtectForAccount("old", "bob"), "bob"), "old");
    EXPECT_EQ(EncryptStoredPassword("", "bob"), "");
    std::string damaged = stored;
    // Swapping in 'B' when the character is already 'A' guarantees a real change. Unlike the
    // account layer, which would return wrong bytes, this layer must answer with nothing.
    damaged[damaged.size() - 3] = damaged[damaged.size() - 3] == 'A' ? 'B' : 'A';
    EXPECT_EQ(DecryptStoredPassword(damaged, "bob"), "");
    EXPECT_EQ(DecryptStoredPassword("W1:00", "bob"), "");

    // Another installation's key does not open it.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(StoredPassword::KeyFilePath())));
    EXPECT_EQ(DecryptStoredPassword(stored, "bob"), "");
}

TEST_F(StoredPasswords, NeverInTheClearOnDiskOrInTheLog)
{
    // A reference to the global log pointer itself, so assigning to it redirects the logging of
    // the whole process until the saved value is put back.
    LogOne*& log = *RcsMessageLogHandle();
    LogOne* saved = log;
    ASSERT_TRUE(QDir().mkpath(tmp.path() + "/data/Log"));
    log = CreateLog((tmp.path() + "/data/Log/test.log").toUtf8().constData());
    ASSERT_NE(log, nullptr);
    log->SetLevel(3);

    const std::string password = "Pa55-w0rd-Xq";
    DBAccount::init();
    AccountSetting account;
    account.loginAccount = "13800000001";
    account.userSysID = "s1";
    account.userID = "u1";
    account.autoLogin = 1;
    account.timestamp = "2012-01-01T00:00:00";
    account.password = GbkText::FromBytes(EncryptStoredPassword(password, "13800000001"));
    ASSERT_EQ(DBAccount::DB_Account_UpdateLoginAccountSetting("13800000001", "u1"), 0);
    ASSERT_EQ(DBAccount::DB_Account_SaveAccountSetting(account, DBAccount::kInsertOrUpdate), 1);
    QList<AccountSetting> list;
    ASSERT_EQ(DBAccount::DB_Account_GetAccountSetting(list, false, kTableNewAccount, "NewAccount"), 1);
    // Reading the password back proves that it was really stored; otherwise the search below could
    // pass simply because nothing was written.
    ASSERT_EQ(DecryptStoredPassword(GbkText::ToBytes(list.at(0).password), "13800000001"), password);
    delete accountDBCon;
    accountDBCon = nullptr;
    delete sysDBCon;
    sysDBCon = nullptr;
    // PauseLog receives the address of the pointer, so it must run while that still holds this
    // test's log and not the saved one.
    PauseLog(&log);
    log = saved;

    const QByteArray clear = QByteArray::fromStdString(password);
    // The account layer's result is searched for as well: it is deterministic and can be recovered
    // from the login name and the settings, so finding it on disk would be as bad as the clear
    // text.
    const QByteArray legacy =
        QByteArray::fromStdString(StoredPassword::ProtectForAccount(password, "13800000001"));
    int files = 0;
    bool logged = false;
    QDirIterator it(tmp.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        ++files;
        EXPECT_FALSE(bytes.contains(clear)) << file.fileName().toStdString();
        EXPECT_FALSE(bytes.contains(legacy)) << file.fileName().toStdString();
        // Lowering both sides also finds the digits in lower or mixed case, which
        // RecoverForAccount would accept too.
        EXPECT_FALSE(bytes.toLower().contains(legacy.toLower())) << file.fileName().toStdString();
        if (file.fileName().endsWith(".log") && bytes.contains("NewAccount"))
            logged = true;
    }
    EXPECT_GE(files, 3);  // the database, the key file, the log
    EXPECT_TRUE(logged);  // the statements were logged, the values were not
}

}  // namespace
