// The main panel's tables without windows: hot-key combinations as the desktop registers them,
// the presence display and the share references of the chat windows.
#include "client/logic/Panel/HotKeyCombination.h"
#include "client/logic/Panel/PresenceDisplay.h"
#include "client/logic/Panel/ShareReference.h"

#include <gtest/gtest.h>

namespace {

// The modifier number is a sum of flags, which the rows bear out: Alt 1, Ctrl 2, Shift 4, Meta 8.
// Shift+Ctrl gives 6 and Meta+Alt gives 9. These are the values that RegisterHotKey of Windows
// takes.
TEST(HotKeyCombination, ModifierFlagsAndKeyCodes)
{
    struct Case
    {
        const char* keys;
        uint32_t modifiers;
        uint32_t key;
    };
    // Letters and digits use their own character code, and function keys count up from 0x70, so
    // F12 is 0x70 + 11 = 0x7B. A key without a code gives 0 but keeps its modifiers, as the Print
    // row shows; empty text gives 0 for both.
    const Case cases[] = {
        {"CTRL+ALT+Z", 3, 'Z'},
        {"Ctrl+Alt+T", 3, 'T'},
        {"Shift+Ctrl+5", 6, '5'},
        {"Meta+Alt+A", 9, 'A'},
        {"Ctrl+F1", 2, 0x70},
        {"Alt+F12", 1, 0x7B},
        {"Ctrl+Alt+Left", 3, 0x25},
        {"Ctrl+Alt+Del", 3, 0x2E},
        {"Ctrl+Alt+PgDown", 3, 0x22},
        {"Ctrl+Alt+Space", 3, 0x20},
        {"Ctrl+Alt+Esc", 3, 0x1B},
        {"Ctrl+Alt+Return", 3, 0x0D},
        {"Z", 0, 'Z'},
        {"Ctrl+Alt+Z, Ctrl+Q", 3, 'Z'},  // only the first key counts
        {"Ctrl+Alt+Print", 3, 0},        // no code the desktop layer knows
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        const HotKeyCombination k = ParseHotKeyCombination(QString::fromUtf8(c.keys));
        // The streamed text names the failing row, since all rows share this one check.
        EXPECT_EQ(k.modifiers, c.modifiers) << c.keys;
        EXPECT_EQ(k.virtualKey, c.key) << c.keys;
    }
    EXPECT_EQ(NoHotKeyText(), QStringLiteral("无"));
}

// Several codes share one display, and the kept code is the one that stands for the group: 2 is
// kept as 7 and 5 as 1. Codes outside the known range, such as 9, 0 and -3, end up as offline with
// 8.
TEST(PresenceDisplay, CodesMapToActionsAndKeptCodes)
{
    struct Case
    {
        int code;
        const char* action;
        int kept;
        const char* tray;
    };
    const Case cases[] = {
        {7, "actionOnline", 7, ":/Other/Skins_1/Icon/Logo.png"},
        {2, "actionOnline", 7, ":/Other/Skins_1/Icon/Logo.png"},
        {6, "actionHiding", 6, ":/MainWindow/Skins_1/Icon/Main_RecentContact_5.png"},
        {3, "actionNoTrouble", 3, ":/MainWindow/Skins_1/Icon/Main_RecentContact_4.png"},
        {1, "actionLeave", 1, ":/MainWindow/Skins_1/Icon/Main_RecentContact_2.png"},
        {5, "actionLeave", 1, ":/MainWindow/Skins_1/Icon/Main_RecentContact_2.png"},
        {4, "actionBusy", 4, ":/MainWindow/Skins_1/Icon/Main_RecentContact_3.png"},
        {8, "actionOffline", 8, ":/MainWindow/Skins_1/Icon/logoOffLine.png"},
        {9, "actionOffline", 8, ":/MainWindow/Skins_1/Icon/logoOffLine.png"},
        {0, "actionOffline", 8, ":/MainWindow/Skins_1/Icon/logoOffLine.png"},
        {-3, "actionOffline", 8, ":/MainWindow/Skins_1/Icon/logoOffLine.png"},
    };
    for (const Case& c : cases) {
        const PresenceDisplay d = PresenceDisplayOf(c.code);
        EXPECT_EQ(d.action, QString::fromLatin1(c.action)) << c.code;
        EXPECT_EQ(d.keptCode, c.kept) << c.code;
        EXPECT_EQ(d.trayIcon, QString::fromLatin1(c.tray)) << c.code;
        // Offline is tied to the kept code, not the incoming one, so it must also hold for 9, 0
        // and -3.
        EXPECT_EQ(d.offline, c.kept == 8) << c.code;
    }
    EXPECT_EQ(PresenceDisplayOf(5).statusIcon,
              QStringLiteral(":/Status/Skins_1/Icon/FriendStatus_Leave.png"));
}

// A reference is split at ";;;" into message id, a middle field and the peer or group id. The
// origin's name decides between one-to-one and group, and the last argument decides which pair of
// origins is accepted: the friend pair for false, the broadcast pair for true.
TEST(ShareReference, OriginsPickOneToOneOrGroupIndexes)
{
    ShareTarget t =
        ParseShareReference(QStringLiteral("m1;;;x;;;1002"), QStringLiteral("chatDlg_shareToFriend"), false);
    ASSERT_TRUE(t.known);
    EXPECT_FALSE(t.group);
    EXPECT_EQ(t.index.m_strMsgID, QStringLiteral("m1"));
    EXPECT_EQ(t.index.m_strPeerUserID, QStringLiteral("1002"));

    t = ParseShareReference(QStringLiteral("m2;;;;;;g7"), QStringLiteral("grpChatDlg_shareToFriend"), false);
    ASSERT_TRUE(t.known);  // the empty middle field is kept, so the group id stays the third
    EXPECT_TRUE(t.group);
    EXPECT_EQ(t.index.m_strPeerGroupID, QStringLiteral("g7"));

    // The same kind of reference is known here because the flag is true; the broadcast origin
    // checked next with false is not.
    EXPECT_TRUE(
        ParseShareReference(QStringLiteral("m;;;x;;;g"), QStringLiteral("grpChatDlg_shareToBroadcast"), true)
            .known);
    // The other pair of origins, an unknown origin and a short reference name nothing.
    EXPECT_FALSE(
        ParseShareReference(QStringLiteral("m;;;x;;;p"), QStringLiteral("chatDlg_shareToBroadcast"), false)
            .known);
    EXPECT_FALSE(ParseShareReference(QStringLiteral("m;;;x;;;p"), QStringLiteral("other"), false).known);
    // Two fields instead of three. The index must stay empty as well, so that a caller never sees
    // the "m" of a half-read reference.
    const ShareTarget shortRef =
        ParseShareReference(QStringLiteral("m;;;p"), QStringLiteral("chatDlg_shareToFriend"), false);
    EXPECT_FALSE(shortRef.known);
    EXPECT_TRUE(shortRef.index.m_strMsgID.isEmpty());
}

}  // namespace
