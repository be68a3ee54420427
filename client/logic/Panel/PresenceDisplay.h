// How the main window shows a presence code: which presence action stands for it, the code the
// window keeps, the status icon of the title button and the tray picture.
#pragma once

#include <QtCore/QString>

struct PresenceDisplay
{
    // The form's action: "actionOnline", "actionHiding", "actionNoTrouble", "actionLeave",
    // "actionBusy" or "actionOffline".
    QString action;
    QString text;
    int keptCode = 8;
    QString statusIcon;
    QString trayIcon;
    bool offline = true;
};

// 2 and 7 online, 6 invisible, 3 do not disturb, 1 and 5 away, 4 busy, every other code offline.
PresenceDisplay PresenceDisplayOf(int code);
