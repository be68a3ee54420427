// The group accessors of the settings store and the key table: defaults of a fresh account, the
// proxy record with its protected password and bounded fields, the Internet-settings proxy, and
// maps read by other threads while the GUI thread writes them.
#include "client/db/KovSetting.h"

#include "client/core/GbkText.h"
#include "client/db/DBAPI.h"
#include "client/db/DBAccount.h"
#include "client/db/DBSysConfig.h"
#include "client/db/ServerAddressMap.h"
#include "client/db/SettingKeys.h"
#include "client/db/StoredPassword.h"

#include "SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using settingstest::SettingsFixture;

constexpr qint32 kGroupSys = KovSetting::kSystemScope;
constexpr qint32 kGroupUser = KovSetting::kUserScope;

class KovSettingGroups : public SettingsFixture
{
};

ProxyInfo MakeProxy(const QString& server, qint32 port, const QString& user, const QString& password)
{
    ProxyInfo info;
    ProxyInfoSetText(info.server, server);
    info.port = port;
    ProxyInfoSetText(info.userName, user);
    ProxyInfoSetText(info.password, password);
    return info;
}

TEST_F(KovSettingGroups, EveryKeyReadsItsDefaultAndItsOwnScope)
{
    KovSetting store;
    WriteConfig("");  // the file exists, so text reads fall back to their constants
    size_t count = 0;
    const SettingKeys::Key* keys = SettingKeys::Table(&count);
    ASSERT_GT(count, 50u);
    for (size_t i = 0; i < count; ++i) {
        const SettingKeys::Key& key = keys[i];
        const QString name = QString::fromUtf8(key.name);
        const QString fallback = name == "FileTransferPath" ? SettingKeys::DefaultFileTransferPath(store)
                                                            : QString::fromUtf8(key.defaultValue);
        EXPECT_EQ(ReadSettingText(name, store), fallback) << key.name;
        EXPECT_EQ(ReadSettingInt(name, store), fallback.toInt()) << key.name;
        if (key.path == SettingKeys::Path::IniOnly)
            continue;
        // A value in the key's own scope is read; one in the other scope is not.
        store.SetStringValue(name, "7", key.scope ? kGroupSys : kGroupUser);
        EXPECT_EQ(ReadSettingText(name, store), fallback) << key.name;
        store.SetStringValue(name, "7", key.scope);
        EXPECT_EQ(ReadSettingInt(name, store), 7) << key.name;
        EXPECT_TRUE(ReadSettingBool(name, store)) << key.name;
    }
    EXPECT_EQ(SettingKeys::Find("ProxyPassword")->scope, kGroupSys);
    EXPECT_EQ(SettingKeys::Find("CloseAllSounds")->scope, kGroupUser);
    EXPECT_EQ(SettingKeys::Find("closeallsounds"), nullptr);  // keys match with case
    EXPECT_EQ(ReadSettingText("NoSuchKey", store), "");
}

TEST_F(KovSettingGroups, FreshAccountWithoutIniFile)
{
    KovSetting store;
    RemoveConfig();
    // The sound files read empty, so the main window plays its built-in files.
    EXPECT_EQ(ReadSettingText("FriendMsgSoundFile", store), "");
    EXPECT_FALSE(ReadSettingBool("CloseAllSounds", store));
    EXPECT_TRUE(ReadSettingBool("FriendMsgSoundOption", store));
    EXPECT_TRUE(ReadSettingBool("AlwaysOnFront", store));
    EXPECT_EQ(ReadSettingInt("MirelExitPolicyOnCloseMainGui", store), 0);  // hide to the tray
    EXPECT_EQ(ReadSettingInt("CloseMainWindowTipsOption", store), 1);      // after the prompt
    EXPECT_EQ(ReadSettingInt("ShortCutKeyForMsg", store), 1);              // Enter sends
    EXPECT_EQ(ReadSettingInt("UserFriendOnlineTip", store), 2);

    WindowSetting window;
    window.AlwaysOnFront = false;
    store.GetWindowSetting(window);
    EXPECT_TRUE(window.AlwaysOnFront && window.AutoHideOnDockSide && window.PopMiniWebPortalOnLoginSuccess);
    EXPECT_FALSE(window.autostartwhenboot || window.AutoRun || window.RememberSet4CloseMainGui);
    EXPECT_EQ(window.MirelExitPolicyOnCloseMainGui, 0);
    SoundSetting sound;
    store.GetSoundSetting(sound);
    EXPECT_FALSE(sound.CloseAllSounds);
    EXPECT_TRUE(sound.FriendMsgSoundOption && sound.FriendOnlineSoundOption &&
                sound.GroupMessageSoundOption && sound.SystemMessageSoundOption);
    EXPECT_EQ(sound.FriendMsgSoundFile, "../Resources/Audio/newMessage.wav");
    EXPECT_EQ(sound.FriendOnlineSoundFile, "../Resources/Audio/Global.wav");
    EXPECT_EQ(sound.GroupMessageSoundFile, "../Resources/Audio/msg.wav");
    EXPECT_EQ(sound.SystemMessageSoundFile, "../Resources/Audio/shake.wav");
    HotKeySetting hotKeys;
    store.GetHotKeySetting(hotKeys);
    EXPECT_EQ(hotKeys.ShortCutKeyForMsg, 1);
    EXPECT_EQ(hotKeys.ShortCutKeyForGetMsg, "CTRL+ALT+Z");
    AwaySetting away;
    store.GetAwaySetting(away);
    EXPECT_TRUE(away.mm_switchleavestate && away.BusyOnRunOtherFullScreenApp);
    EXPECT_EQ(away.AwayLimitTime, 10);
    AutoReplySetting reply;
    store.GetAutoReplySetting(reply);
    EXPECT_FALSE(reply.AutoReplyOnAway);
    EXPECT_EQ(reply.AutoReplyOnAwayContent, "您好，我现在有事不在，一会再跟您联系。");
    TipSetting tips;
    store.GetTipSetting(tips);
    EXPECT_TRUE(tips.MsgTipSwitch && tips.MailTipSwitch);
    EXPECT_EQ(tips.UserFriendOnlineTip, 2);
    EXPECT_TRUE(store.GetReceiveFeedsPolicy());
    EXPECT_EQ(store.GetUpdateMethod(), 0);
    EXPECT_EQ(store.GetIdAuth(), 0);
    bool dnd = true;
    QString begin = "x", end = "y";
    store.GetShortMsgDndSetting(dnd, begin, end);
    EXPECT_FALSE(dnd);
    EXPECT_EQ(begin, "");
    EXPECT_EQ(end, "");
    EXPECT_EQ(store.GetProxyType(), 0);
}

TEST_F(KovSettingGroups, WritersStoreTheirKeys)
{
    KovSetting store;
    store.SetStringValue("FriendListOnlineTip", "kept", kGroupUser);
    TipSetting tips;
    tips.MsgTipSwitch = false;
    tips.UserFriendOnlineTip = 1;
    tips.FriendListOnlineTip = "ignored";
    store.SetTipSetting(tips);
    EXPECT_EQ(store.GetStringValue("MsgTipSwitch", "", kGroupUser), "0");
    EXPECT_EQ(store.GetStringValue("UserFriendOnlineTip", "", kGroupUser), "1");
    EXPECT_EQ(store.GetStringValue("FriendListOnlineTip", "", kGroupUser), "kept");

    HotKeySetting keys;
    keys.ShortCutKeyForMsg = 0;
    keys.ShortCutKeyForFeedsInfo = "info";
    store.SetHotKeySetting(keys);
    HotKeySetting read;
    store.GetHotKeySetting(read);
    EXPECT_EQ(read.ShortCutKeyForMsg, 0);
    EXPECT_EQ(read.ShortCutKeyForFeedsInfo, "info");
    EXPECT_EQ(ReadSettingInt("ShortCutKeyForMsg", store), 0);  // the windows' two-step read sees it

    AwaySetting away;
    away.mm_switchleavestate = false;
    away.AwayLimitTime = 30;
    store.SetAwaySetting(away);
    EXPECT_EQ(store.GetStringValue("mm_switchleavestate", "", kGroupUser), "0");
    EXPECT_EQ(store.GetStringValue("AwayLimitTime", "", kGroupUser), "30");

    store.SetShortMsgDndSetting(true, "22:00", "07:00");
    EXPECT_EQ(store.GetStringValue("ShortMsgDndEnable", "", kGroupUser), "1");
    EXPECT_EQ(store.GetStringValue("ShortMsgDndBegin", "", kGroupUser), "22:00");
    store.SetProxyType(4);
    EXPECT_EQ(store.GetStringValue("ProxyType", "", kGroupSys), "4");
    EXPECT_EQ(store.GetStringValue("ProxyType", "none", kGroupUser), "none");
}

TEST_F(KovSettingGroups, ProxyPasswordIsStoredProtected)
{
    ASSERT_EQ(DBAPI::init("u1"), 1);
    DBAccount::init();
    KovSetting store;
    store.SetProxyInfo(MakeProxy("proxy.example", 3128, "alice", "pa55-秘密"));
    const QString stored = store.GetStringValue("ProxyPassword", "", kGroupSys);
    EXPECT_TRUE(StoredPassword::IsWrapped(stored.toStdString())) << stored.toStdString();
    EXPECT_FALSE(stored.contains("pa55"));
    EXPECT_EQ(store.GetStringValue("ProxyServer", "", kGroupSys), "proxy.example");
    EXPECT_EQ(store.GetStringValue("ProxyPort", "", kGroupSys), "3128");
    EXPECT_EQ(store.GetStringValue("ProxyUserName", "", kGroupSys), "alice");

    ProxyInfo read;
    EXPECT_TRUE(store.GetProxyInfo(read));
    EXPECT_STREQ(read.server, "proxy.example");
    EXPECT_EQ(read.port, 3128);
    EXPECT_STREQ(read.userName, "alice");
    EXPECT_EQ(ProxyInfoText(read.password), "pa55-秘密");

    // The table holds the protected form, and a later run opens it.
    ASSERT_EQ(store.WriteAllSetting2DB(), 1);
    ConfigPair row;
    DBSysConfig::DB_Config_GetConfig("ProxyPassword", row);
    EXPECT_EQ(row.second, stored);
    KovSetting later;
    ASSERT_EQ(later.ReadSysSetting2DB(), 1);
    ProxyInfo again;
    later.GetProxyInfo(again);
    EXPECT_EQ(ProxyInfoText(again.password), "pa55-秘密");

    // Values that do not open are the plain password: tables of earlier releases, and texts sealed
    // with another installation's key.
    for (const char* value : {"plain", "W1:00112233445566778899AABBCCDDEEFF00112233445566778899"}) {
        later.SetStringValue("ProxyPassword", value, kGroupSys);
        later.GetProxyInfo(again);
        EXPECT_STREQ(again.password, value);
    }
    // An empty password is stored empty.
    later.SetProxyInfo(MakeProxy("p", 1, "", ""));
    EXPECT_EQ(later.GetStringValue("ProxyPassword", "x", kGroupSys), "");
    delete accountDBCon;
    accountDBCon = nullptr;
    delete sysDBCon;
    sysDBCon = nullptr;
}

TEST_F(KovSettingGroups, ProxyFieldsNeverRunOver)
{
    KovSetting store;
    // 30 Chinese characters are 60 bytes: the server field keeps 24 whole characters (48 bytes).
    const QString server = QString(30, QChar(0x4E2D));
    const QString user = QString(120, 'u');
    store.SetStringValue("ProxyServer", server, kGroupSys);
    store.SetStringValue("ProxyUserName", user, kGroupSys);
    store.SetStringValue("ProxyPassword", QString(99, 'p') + "\U0001F600", kGroupSys);
    ProxyInfo info;
    std::memset(info.server, 0x7f, sizeof info.server);
    std::memset(info.userName, 0x7f, sizeof info.userName);
    std::memset(info.password, 0x7f, sizeof info.password);
    store.GetProxyInfo(info);
    EXPECT_EQ(std::strlen(info.server), 48u);
    EXPECT_EQ(ProxyInfoText(info.server), QString(24, QChar(0x4E2D)));
    EXPECT_EQ(std::strlen(info.userName), 99u);
    EXPECT_EQ(ProxyInfoText(info.password), QString(99, 'p'));  // the 4-byte character does not fit
    // A field without its zero byte is read up to its end.
    std::memset(info.server, 'a', sizeof info.server);
    EXPECT_EQ(ProxyInfoText(info.server), QString(50, 'a'));
}

TEST_F(KovSettingGroups, InternetSettingsProxy)
{
    const std::string key = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\";
    KovSetting store;
    EXPECT_FALSE(store.IsIEProxyEnabled());
    ProxyInfo info = MakeProxy("before", 1, "u", "p");
    EXPECT_FALSE(store.GetIEProxyServer(info));  // no value at all
    ASSERT_TRUE(win::Registry::CreateKey(win::RootKey::CurrentUser, key));

    struct Case
    {
        const char* value;
        bool found;
        const char* host;
        qint32 port;
    } cases[] = {{"http=proxy.example:8080", true, "proxy.example", 8080},
                 {"10.0.0.1:3128", true, "10.0.0.1", 3128},
                 {"", false, "", 0},
                 {"proxy.example", false, "", 0},
                 {"http=:8080", false, "", 0}};
    for (const Case& c : cases) {
        ASSERT_TRUE(win::Registry::WriteString(win::RootKey::CurrentUser, key, "ProxyServer", c.value));
        info = MakeProxy("before", 1, "u", "p");
        EXPECT_EQ(store.GetIEProxyServer(info), c.found) << c.value;
        if (c.found) {
            EXPECT_STREQ(info.server, c.host);
            EXPECT_EQ(info.port, c.port);
            EXPECT_STREQ(info.userName, "");
            EXPECT_STREQ(info.password, "");
        } else {
            EXPECT_STREQ(info.server, "before") << c.value;
            EXPECT_EQ(info.port, 1);
        }
    }
    for (const auto& [value, enabled] :
         {std::pair<const char*, bool>{"1", true}, {"0", false}, {"yes", false}}) {
        ASSERT_TRUE(win::Registry::WriteString(win::RootKey::CurrentUser, key, "ProxyEnable", value));
        EXPECT_EQ(store.IsIEProxyEnabled(), enabled) << value;
    }
}

// Transports on worker threads read the proxy group and the server addresses while the GUI thread
// changes them: every read sees one whole group (server and port written together).
TEST_F(KovSettingGroups, WorkersReadWhileTheGuiThreadWrites)
{
    KovSetting store;
    store.SetProxyInfo(MakeProxy("host0", 0, "user0", ""));
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::atomic<int> reads{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 3; ++t) {
        workers.emplace_back([&] {
            while (!stop.load()) {
                ProxyInfo info;
                store.GetProxyInfo(info);
                if (QString::fromLatin1(info.server) != QStringLiteral("host%1").arg(info.port) ||
                    QString::fromLatin1(info.userName) != QStringLiteral("user%1").arg(info.port))
                    ++torn;
                store.GetProxyType();
                std::string host, port;
                GetServerXmppAddr(host, port);
                GetServerCabGroupUrl();
                ++reads;
            }
        });
    }
    for (int i = 1; i <= 300 || reads.load() < 300; ++i) {
        store.SetProxyInfo(
            MakeProxy(QStringLiteral("host%1").arg(i), i, QStringLiteral("user%1").arg(i), ""));
        store.SetProxyType(i % 2);
        FillServerAddressMap({{"xmppaddr", QStringLiteral("x%1:5222").arg(i)}, {"cabgroupurl", "http://g/"}});
    }
    stop = true;
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(torn.load(), 0);
    ResetServerAddressMap();
}

}  // namespace
