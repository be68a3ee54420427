// Configuration file: defaults without a file, keys in their own sections, the 259-character cut,
// integers read from the leading digits, re-reading on every call and the background setters.
#include "ConfigFixture.h"

#include "client/core/HostDefaults.h"
#include "platform/win/FileStamp.h"
#include "tests/common/TestSupport.h"

#include <unistd.h>

using ClientConfig = ConfigFixture;

// The fixture creates the conf folder but no config.ini, so the remove only guards against a
// leftover file and its result does not matter. Each getter must then return its built-in value,
// as a number or as text.
TEST_F(ClientConfig, DefaultsWithoutAFile)
{
    QFile::remove(programDir + "conf/config.ini");
    EXPECT_EQ(GetConfigFilePath(), programDir + "conf/config.ini");
    EXPECT_EQ(GetXmppClientType(), "PC");
    EXPECT_EQ(GetTimeBeforeTokenExpired(), 600);
    EXPECT_EQ(GetLogLevel(), 0);
    EXPECT_EQ(GetXmppMaxHeartbeatCount(), "5");
    EXPECT_EQ(GetMaxFeedLocalCacheSize(), 1000);
    EXPECT_EQ(GetQueryNo(), 1);
    EXPECT_EQ(GetStartBackground0(), "");
    // Host defaults keep their fixed forms around the configured domain.
    const QString domain = HostDefaults::kImDomain;
    // With no domain configured, GetXmppDomain returns the constant itself and the other names are
    // built around it. Expected values are composed from the constant, so a changed default domain
    // does not break the test.
    EXPECT_EQ(GetXmppDomain(), domain);
    EXPECT_EQ(GetGroupXmppDomain(), "@group." + domain);
    EXPECT_EQ(GetMobileXmppDomain(), "@" + domain + "/msisdn");
    EXPECT_EQ(GetMulticatJID(), "multicast." + domain);
    EXPECT_TRUE(GetZorvclientXmppDomain().startsWith("@" + domain + "/"));
    EXPECT_TRUE(GetMirelMiniHomepage().endsWith(":8080/pweb/pweb4/index.do?uid=someone"));
}

TEST_F(ClientConfig, KeysAreReadFromTheirOwnSection)
{
    // The entries probe the parser: section and key names match in any letter case, blanks around
    // the equals sign and after the value are dropped, and a line starting with a semicolon is
    // skipped, so LogLevel is -1 and not 9.
    WriteConfig(
        "[Domain]\n"
        "TimeBeforeTokenExpired=120\n"
        "xmppdomain = d.example \n"
        "[timebeforetokenexpired]\n"
        "TIMEBEFORETOKENEXPIRED=120\n"
        "[TimeSpanForTokenGetFailed]\n"
        "TimeSpanForTokenGetFailed=45s\n"
        "[MaxStrangerCount]\n"
        "MaxStrangerCount=many\n"
        "[XmppUseTls]\n"
        "XmppUseTls=\n"
        "[LogConfig]\n"
        "; LogLevel=9\n"
        "LogLevel=-1\n");
    // Both sections hold 120 here, so this line proves only the case-blind match. The second file
    // below keeps the [Domain] entry alone and must give the default 600.
    EXPECT_EQ(GetTimeBeforeTokenExpired(), 120);
    EXPECT_EQ(GetXmppDomain(), "d.example");
    EXPECT_EQ(GetGroupDomain(), "group.d.example");
    EXPECT_EQ(GetAtXmppDomain(), "@d.example");
    EXPECT_EQ(GetTimeSpanForTokenGetFailed(), 45) << "leading digits";
    EXPECT_EQ(GetMaxStrangerCount(), 0) << "no digits";
    // An empty default is reserved for a missing key: a key that is present with nothing after the
    // equals sign is returned as empty text.
    EXPECT_EQ(GetXmppUseTls(), "") << "an empty value is not the default";
    EXPECT_EQ(GetLogLevel(), -1);

    WriteConfig("[Domain]\nTimeBeforeTokenExpired=120\n");
    EXPECT_EQ(GetTimeBeforeTokenExpired(), 600) << "the key outside its section is not seen";
}

TEST_F(ClientConfig, LongTextsAreCutAt259Characters)
{
    // All 300 characters are plain ASCII, so bytes and characters count alike; the first 259 come
    // back and the last 41 are dropped without an error.
    const QByteArray value(300, 'x');
    WriteConfig("[Domain]\nXmppDomain=" + value + "\n");
    EXPECT_EQ(GetXmppDomain(), QString(259, 'x'));
}

TEST_F(ClientConfig, EveryCallReadsTheFileAgain)
{
    // Both files have the same length and are written back to back, so a value kept by file size
    // alone would still read 0 at the second call.
    WriteConfig("[LogConfig]\nLogLevel=0\n");
    EXPECT_EQ(GetLogLevel(), 0);
    WriteConfig("[LogConfig]\nLogLevel=3\n");
    EXPECT_EQ(GetLogLevel(), 3);
}

// The secretary account is kept between calls while its file stays as it was: a rewrite of the
// same size, another program folder and a removed file are each seen at the next call.
TEST_F(ClientConfig, SecretaryAccountFollowsEveryChangeOfItsFile)
{
    const QString file = programDir + "conf/config.ini";
    // Waits up to five seconds until the file can be stamped and its stamp reports itself settled.
    // The calls that follow then run against a file that has stopped changing, which is a
    // different case from reading right after a write.
    const auto settle = [&] {
        ASSERT_TRUE(mireltest::WaitFor(
            [&] {
                win::FileStamp stamp;
                return win::FileStamp::Of(QFile::encodeName(file).toStdString(), &stamp) && stamp.Settled();
            },
            5000));
    };
    WriteConfig("[Friend]\nSecretaryAccount=90001\n");
    EXPECT_EQ(GetSecretaryAccount(), "90001");
    settle();
    EXPECT_EQ(GetSecretaryAccount(), "90001");
    EXPECT_EQ(GetSecretaryAccount(), "90001");
    // Only the last digit changes, 90001 to 90002, so the size gives no hint and the new value
    // must still appear without waiting.
    WriteConfig("[Friend]\nSecretaryAccount=90002\n");
    EXPECT_EQ(GetSecretaryAccount(), "90002");
    settle();
    EXPECT_EQ(GetSecretaryAccount(), "90002");

    QTemporaryDir other;
    ASSERT_TRUE(QDir().mkpath(other.path() + "/conf"));
    {
        // The inner block closes the file, which flushes the text to disk before the getter reads
        // it.
        QFile f(other.path() + "/conf/config.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Friend]\nSecretaryAccount=70007\n");
    }
    // The slash is needed because the configuration path is the program folder with
    // conf/config.ini appended. Going there and back must give 70007 and then 90002, so a kept
    // account may not outlive a change of folder.
    SetProgramDir(other.path() + "/");
    EXPECT_EQ(GetSecretaryAccount(), "70007");
    SetProgramDir(programDir);
    EXPECT_EQ(GetSecretaryAccount(), "90002");

    // With the file gone the built-in 10000 returns; the last account read, 90002, must not
    // linger.
    ASSERT_TRUE(QFile::remove(file));
    EXPECT_EQ(GetSecretaryAccount(), "10000");
}

// Within a pass each key reads as its first read found it, until the outermost pass ends or the
// program writes a key itself.
TEST_F(ClientConfig, APassReadsEachKeyOnce)
{
    {
        // The pass opens before the file is written, yet it sees 90003: a value is fixed by the
        // first read of its key, not by the start of the pass.
        const ConfigReadPass pass;
        WriteConfig("[Friend]\nSecretaryAccount=90003\nMailDomain=a.test\n[LogConfig]\nLogLevel=1\n");
        EXPECT_EQ(GetSecretaryAccount(), "90003");
        EXPECT_EQ(GetLogLevel(), 1);
        WriteConfig("[Friend]\nSecretaryAccount=90004\nMailDomain=b.test\n[LogConfig]\nLogLevel=2\n");
        {
            // A nested pass shares the values of the outer one, and its end does not drop them:
            // 90003 is read both inside it and after it, although the file already says 90004.
            const ConfigReadPass inner;
            EXPECT_EQ(GetSecretaryAccount(), "90003");
        }
        EXPECT_EQ(GetSecretaryAccount(), "90003");
        EXPECT_EQ(GetLogLevel(), 1);
        // MailDomain was not read before the second write, so it comes from the new file while
        // SecretaryAccount still reads 90003. One pass can therefore mix two states of the file.
        EXPECT_EQ(ReadConfigString("Friend", "MailDomain", "x"), "b.test");  // first read of this key
        // Writing an unrelated key through the program drops the values kept for the others too,
        // so the next reads give 90004 and 2 while the pass is still open.
        WriteConfigString("Friend", "Other", "1");
        EXPECT_EQ(GetSecretaryAccount(), "90004");
        EXPECT_EQ(GetLogLevel(), 2);
    }
    WriteConfig("[Friend]\nSecretaryAccount=90005\n");
    EXPECT_EQ(GetSecretaryAccount(), "90005");
}

TEST_F(ClientConfig, BackgroundSettersCreateAndReplaceTheirKeys)
{
    QFile::remove(programDir + "conf/config.ini");
    SetStartBackground0("a.png");
    EXPECT_EQ(GetStartBackground0(), "a.png");
    SetStartBackground1("b.png");
    // Replacing the first key after the second exists must leave b.png in place.
    SetStartBackground0("c.png");
    EXPECT_EQ(GetStartBackground0(), "c.png");
    EXPECT_EQ(GetStartBackground1(), "b.png");

    // The existing key is in lower case and must be replaced, while the second key must join the
    // same section, hence the single [Backgrounds] header. The sections before and after it check
    // that the rewrite keeps their content.
    WriteConfig("[LogConfig]\nLogLevel=2\n[Backgrounds]\nstartbackground0=old.png\n; note\n[Other]\nk=v\n");
    SetStartBackground0("new.png");
    SetStartBackground1("one.png");
    EXPECT_EQ(GetStartBackground0(), "new.png");
    EXPECT_EQ(GetStartBackground1(), "one.png");
    EXPECT_EQ(GetLogLevel(), 2);
    EXPECT_EQ(ReadConfigString("Other", "k", ""), "v");
    EXPECT_EQ(ReadConfigFile().count("[Backgrounds]"), 1);

    // A read-only file stays untouched, and nothing is reported.
    QFile::setPermissions(programDir + "conf/config.ini", QFile::ReadOwner);
    SetStartBackground0("blocked.png");
    QFile::setPermissions(programDir + "conf/config.ini", QFile::ReadOwner | QFile::WriteOwner);
    // The superuser may write despite the permission bits, so the old value can be expected only
    // under an ordinary account.
    if (geteuid() != 0) {
        EXPECT_EQ(GetStartBackground0(), "new.png");
    }
}
