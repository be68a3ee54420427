// The settings store: the precedence of map, ini file and constant, number and boolean reads, the
// ini reads, loading and saving the maps, and the writes into the shared ini file.
#include "client/db/KovSetting.h"

#include "client/db/DBAPI.h"
#include "client/db/DBAccount.h"
#include "client/db/DBSysConfig.h"
#include "client/db/DBUserConfig.h"
#include "client/db/SettingKeys.h"

#include "SettingsTestSupport.h"

#include <gtest/gtest.h>

namespace {

using settingstest::SettingsFixture;

constexpr qint32 kSys = KovSetting::kSystemScope;
constexpr qint32 kUser = KovSetting::kUserScope;

class KovSettingStore : public SettingsFixture
{
protected:
    void OpenDatabases()
    {
        ASSERT_EQ(DBAPI::init("u1"), 1);
        DBAccount::init();
        ASSERT_NE(sysDBCon, nullptr);
    }

    void TearDown() override
    {
        delete accountDBCon;
        accountDBCon = nullptr;
        delete sysDBCon;
        sysDBCon = nullptr;
        SettingsFixture::TearDown();
    }

    static QList<ConfigPair> UserRows()
    {
        QList<ConfigPair> rows;
        DBUserConfig::DB_Config_GetConfig(rows);
        return rows;
    }

    static QList<ConfigPair> SysRows()
    {
        QList<ConfigPair> rows;
        DBSysConfig::DB_Config_GetConfig(rows);
        return rows;
    }

    QString SharedIni() const { return home + "/Public/Mirel/mirel.ini"; }
};

TEST_F(KovSettingStore, MapWinsOverIniWhichWinsOverTheConstant)
{
    KovSetting store;
    // No ini file: the constant.
    EXPECT_FALSE(ReadSettingBool("CloseAllSounds", store));
    // The ini file's section of the key's name.
    WriteConfig("[CloseAllSounds]\nCloseAllSounds=1\n[AwayLimitTime]\nAwayLimitTime=25\n");
    EXPECT_TRUE(ReadSettingBool("CloseAllSounds", store));
    EXPECT_EQ(ReadSettingInt("AwayLimitTime", store), 25);
    // A stored value wins, in its own scope only.
    store.SetBoolValue("CloseAllSounds", false, kSys);
    EXPECT_TRUE(ReadSettingBool("CloseAllSounds", store));
    store.SetBoolValue("CloseAllSounds", false, kUser);
    EXPECT_FALSE(ReadSettingBool("CloseAllSounds", store));
    store.SetIntValue("AwayLimitTime", 3, kUser);
    EXPECT_EQ(ReadSettingInt("AwayLimitTime", store), 3);
    // Keys without an ini step ignore the file.
    WriteConfig("[ProxyType]\nProxyType=1\n");
    EXPECT_EQ(ReadSettingInt("ProxyType", store), 0);
}

TEST_F(KovSettingStore, StoredTextsReadAsNumbers)
{
    KovSetting store;
    struct Case
    {
        const char* stored;
        qint32 asInt;
        bool asBool;
    } cases[] = {{"12", 12, true},    {"0", 0, false}, {"-3", -3, true}, {"abc", 0, false},
                 {"12abc", 0, false}, {"", 0, false},  {" 7 ", 7, true}};
    for (const Case& c : cases) {
        store.SetStringValue("k", c.stored, kUser);
        EXPECT_EQ(store.GetIntValue("k", 99, kUser), c.asInt) << c.stored;
        EXPECT_EQ(store.GetBoolValue("k", true, kUser), c.asBool) << c.stored;
    }
    // Absent keys give the caller's default; any non-zero scope is the user map.
    EXPECT_EQ(store.GetIntValue("absent", 99, kUser), 99);
    EXPECT_TRUE(store.GetBoolValue("absent", true, kSys));
    EXPECT_EQ(store.GetStringValue("absent", "d", kUser), "d");
    store.SetIntValue("n", -42, 5);
    EXPECT_EQ(store.GetStringValue("n", "", kUser), "-42");
    EXPECT_EQ(store.GetStringValue("n", "none", kSys), "none");
    store.SetBoolValue("b", true, kSys);
    EXPECT_EQ(store.GetStringValue("b", "", kSys), "1");
    store.SetBoolValue("b", false, kSys);
    EXPECT_EQ(store.GetStringValue("b", "", kSys), "0");

    EXPECT_FALSE(store.RemoveUserValue("absent"));
    EXPECT_TRUE(store.RemoveUserValue("n"));
    EXPECT_EQ(store.GetStringValue("n", "gone", kUser), "gone");
    EXPECT_FALSE(store.RemoveUserValue("b"));  // the system map is not touched
    EXPECT_EQ(store.GetStringValue("b", "", kSys), "0");
}

TEST_F(KovSettingStore, IniReads)
{
    KovSetting store;
    // Without the file a text read is empty, not its default; integer reads keep theirs.
    RemoveConfig();
    EXPECT_EQ(store.GetConfigString("FriendMsgSoundFile", "friendmsg.wav"), "");
    EXPECT_EQ(ReadSettingText("FriendMsgSoundFile", store), "");
    EXPECT_EQ(store.GetConfigInt("FileTransferMaxFileSize", 100), 100);
    EXPECT_TRUE(store.GetConfigBool("Switch", true));

    const QString longValue(300, 'v');
    WriteConfig("[Long]\nLong=" + longValue.toLatin1() +
                "\n[Switch]\nSwitch=0\n[On]\nOn=5\n[Word]\nWord=yes\n" + "[Text]\nText=中文\n");
    EXPECT_EQ(store.GetConfigString("Long", ""), QString(259, 'v'));
    EXPECT_EQ(store.GetConfigString("Missing", "fallback"), "fallback");
    EXPECT_EQ(store.GetConfigString("Text", ""), "中文");
    EXPECT_FALSE(store.GetConfigBool("Switch", true));
    EXPECT_TRUE(store.GetConfigBool("On", false));
    EXPECT_FALSE(store.GetConfigBool("Word", true));
    EXPECT_TRUE(store.GetConfigBool("Missing", true));
    EXPECT_EQ(ReadSettingInt("FileTransferMaxFileSize", store), 100);
}

TEST_F(KovSettingStore, MapsLoadFromAndSaveToTheirTables)
{
    OpenDatabases();
    KovSetting store;
    store.SetStringValue("ClientVersion", "2.0.1", kUser);
    store.SetStringValue("中文键", "值", kUser);
    store.SetIntValue("LastWindowX", 40, kSys);
    EXPECT_EQ(store.WriteAllSetting2DB(), 1);
    EXPECT_EQ(UserRows(), (QList<ConfigPair>{{"ClientVersion", "2.0.1"}, {"中文键", "值"}}));
    EXPECT_EQ(SysRows(), (QList<ConfigPair>{{"LastWindowX", "40"}}));

    // Present keys are updated; a key removed from the map stays in its table.
    store.SetStringValue("ClientVersion", "2.0.2", kUser);
    EXPECT_TRUE(store.RemoveUserValue("中文键"));
    EXPECT_EQ(store.WriteAllSetting2DB(), 1);
    EXPECT_EQ(UserRows(), (QList<ConfigPair>{{"ClientVersion", "2.0.2"}, {"中文键", "值"}}));

    KovSetting loaded;
    EXPECT_EQ(loaded.ReadUserSetting2DB(), 1);
    EXPECT_EQ(loaded.ReadSysSetting2DB(), 1);
    EXPECT_EQ(loaded.GetStringValue("中文键", "", kUser), "值");
    EXPECT_EQ(loaded.GetIntValue("LastWindowX", -1, kSys), 40);
    // A second load discards what was set and not written.
    loaded.SetStringValue("unsaved", "x", kUser);
    EXPECT_EQ(loaded.ReadUserSetting2DB(), 1);
    EXPECT_EQ(loaded.GetStringValue("unsaved", "none", kUser), "none");
    EXPECT_EQ(loaded.GetIntValue("LastWindowX", -1, kSys), 40);
}

TEST_F(KovSettingStore, EmptyMapsTouchNoTableAndAFailedSystemSaveStopsTheUserSave)
{
    OpenDatabases();
    EXPECT_EQ(DBUserConfig::DB_Config_SaveConfig({{"kept", "1"}}), 1);
    KovSetting store;
    EXPECT_EQ(store.WriteAllSetting2DB(), 1);
    EXPECT_EQ(UserRows(), (QList<ConfigPair>{{"kept", "1"}}));
    EXPECT_TRUE(SysRows().isEmpty());

    // Without the global database the system save fails and the user map is not written.
    delete sysDBCon;
    sysDBCon = nullptr;
    store.SetStringValue("sys", "1", kSys);
    store.SetStringValue("user", "1", kUser);
    EXPECT_EQ(store.WriteAllSetting2DB(), 0);
    EXPECT_EQ(UserRows(), (QList<ConfigPair>{{"kept", "1"}}));

    // Without the user database the user save fails.
    KovSetting userOnly;
    userOnly.SetStringValue("user", "1", kUser);
    ResetConnections();
    EXPECT_EQ(userOnly.WriteAllSetting2DB(), 0);
    // ... and loads find nothing: the maps stay empty.
    userOnly.SetStringValue("user", "1", kUser);
    EXPECT_EQ(userOnly.ReadUserSetting2DB(), 1);
    EXPECT_EQ(userOnly.GetStringValue("user", "none", kUser), "none");
}

TEST_F(KovSettingStore, SharedIniWrites)
{
    KovSetting store;
    EXPECT_EQ(store.GetSharedIniPath(), SharedIni());

    store.SetUserDataPath("");  // nothing written
    EXPECT_FALSE(QFile::exists(SharedIni()));
    store.SetUserDataPath("/data/mirel/");
    EXPECT_EQ(ReadFile(SharedIni()), "[Xmpp]\nUserDataPath=/data/mirel\n");
    store.SetUserDataPath("D:\\data\\");
    EXPECT_EQ(ReadFile(SharedIni()), "[Xmpp]\nUserDataPath=D:\\data\n");

    QFile::remove(SharedIni());
    store.SetUserDataPathType(3);
    EXPECT_EQ(ReadFile(SharedIni()), "[Xmpp]\nUserDataPathType=3\n");
    store.SetUserDataPathType(1);
    QString expected = programDir;
    expected.chop(1);
    EXPECT_EQ(ReadFile(SharedIni()), "[Xmpp]\nUserDataPathType=1\nUserDataPath=" + expected.toUtf8() + "\n");
    store.SetUserDataPathType(2);
    EXPECT_EQ(ReadFile(SharedIni()),
              "[Xmpp]\nUserDataPathType=2\nUserDataPath=" + (home + "/Public").toUtf8() + "\n");

    EXPECT_EQ(store.GetUserDataPath(), dbtest::Root());
    store.SetUserID("13800000000");
    EXPECT_EQ(store.GetUserID(), "13800000000");
    EXPECT_EQ(SettingKeys::DefaultFileTransferPath(store), dbtest::Root() + "Users/13800000000/FileRecv");
}

}  // namespace
