#include "client/logic/Panel/PresenceDisplay.h"

PresenceDisplay PresenceDisplayOf(int code)
{
    auto make = [](const char* action, const char* text, int kept, const char* status, const char* tray) {
        PresenceDisplay d;
        d.action = QString::fromLatin1(action);
        d.text = QString::fromUtf8(text);
        d.keptCode = kept;
        d.statusIcon = QString::fromLatin1(status);
        d.trayIcon = QString::fromLatin1(tray);
        d.offline = kept == 8;
        return d;
    };
    switch (code) {
        case 2:
        case 7:
            return make("actionOnline", "在线", 7, ":/Status/Skins_1/Icon/FriendStatus_Online.png",
                        ":/Other/Skins_1/Icon/Logo.png");
        case 6:
            return make("actionHiding", "隐身", 6, ":/Status/Skins_1/Icon/FriendStatus_Hide.png",
                        ":/MainWindow/Skins_1/Icon/Main_RecentContact_5.png");
        case 3:
            return make("actionNoTrouble", "免打扰", 3, ":/Status/Skins_1/Icon/FriendStatus_NoTrouble.png",
                        ":/MainWindow/Skins_1/Icon/Main_RecentContact_4.png");
        case 1:
        case 5:
            return make("actionLeave", "离开", 1, ":/Status/Skins_1/Icon/FriendStatus_Leave.png",
                        ":/MainWindow/Skins_1/Icon/Main_RecentContact_2.png");
        case 4:
            return make("actionBusy", "忙碌", 4, ":/Status/Skins_1/Icon/FriendStatus_Busy.png",
                        ":/MainWindow/Skins_1/Icon/Main_RecentContact_3.png");
        default:
            return make("actionOffline", "离线", 8, ":/Status/Skins_1/Icon/FriendStatus_Offline.png",
                        ":/MainWindow/Skins_1/Icon/logoOffLine.png");
    }
}
