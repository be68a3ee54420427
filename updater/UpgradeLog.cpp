#include "updater/UpgradeLog.h"

LogOne* g_upgradeTrace = nullptr;
LogOne* g_upgradeFunc = nullptr;

void OpenUpgradeLogs()
{
    g_upgradeTrace = CreateLog("UpgradeTrace.log");
    if (g_upgradeTrace)
        g_upgradeTrace->SetLevel(2);
    g_upgradeFunc = CreateLog("UpgradeFunc.log");
}
