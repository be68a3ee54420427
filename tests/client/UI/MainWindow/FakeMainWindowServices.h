// A recording stand-in for what the main window asks of the program: settings in two maps, a
// stored position, a presence, and a log of the session-ending calls.
#pragma once

#include "client/UI/MainWindow/LoginPageServices.h"
#include "client/UI/MainWindow/MainWindowServices.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

namespace mwtest {

// The login side's session for the window suites that do not log in: no saved accounts, and
// nothing reaches the account database or the login manager.
class QuietLoginPage : public KOVXU::LoginPageServices
{
public:
    // Construction hands this object to setInstance and destruction hands it null, so lifetimes
    // must not overlap: destroying one instance passes null even while another is alive.
    QuietLoginPage() { setInstance(this); }
    ~QuietLoginPage() override { setInstance(nullptr); }
    QList<KOVXU::LoginAccountRecord> GetAccountList() override { return {}; }
    int AccountCount() override { return 0; }
    bool SaveAccount(const KOVXU::LoginAccountRecord&) override { return true; }
    bool DeleteAccount(const QString&) override { return true; }
};

class FakeServices : public KOVXU::MainWindowServices
{
public:
    FakeServices() { setInstance(this); }
    ~FakeServices() override { setInstance(nullptr); }

    int GetIntValue(const QString& key, int defaultValue, int scope) override
    {
        // The scope indexes a two-element array directly, so it must be 0 or 1. A key that was not
        // set gives defaultValue and is not added to the map.
        return values[scope].value(key, defaultValue);
    }
    void SetIntValue(const QString& key, int value, int scope) override { values[scope][key] = value; }
    int GetConfigInt(const QString& key, int defaultValue) override
    {
        // No override writes to this map; a test fills it directly.
        return config.value(key, defaultValue);
    }
    void WriteAllSetting2DB() override { ++writes; }
    void ReadSysSetting2DB() override {}
    bool GetWindowGeometry(int* x, int* y, int*, int*) override
    {
        // A -1 in either coordinate means no stored position: with storedX -1 and storedY 40 the
        // result is false and the outputs stay untouched. Width and height are not written in
        // either case.
        if (storedX == -1 || storedY == -1)
            return false;
        *x = storedX;
        *y = storedY;
        return true;
    }
    void SaveWindowGeometry(int x, int y, int, int) override
    {
        storedX = x;
        storedY = y;
        // The log keeps the order of calls, so saving at 30, 40 adds "save 30 40".
        calls << QStringLiteral("save %1 %2").arg(x).arg(y);
    }
    int GetMyStatus() override { return status; }
    void SetShowStatus(int s, bool) override
    {
        status = s;
        // Logged even when the status is the same as before.
        calls << QStringLiteral("status %1").arg(s);
    }
    QString GetFacePath() override { return QString(); }
    QString GetUserID() override { return QStringLiteral("1001"); }
    void TrimStrangerRecords() override { calls << "trim"; }
    void Logout() override { calls << "logout"; }
    void RestartExe() override { calls << "restart"; }
    void CloseAllWindows() override { calls << "closeAll"; }
    void CloseMiniWindows() override { calls << "closeMini"; }
    void Quit() override { calls << "quit"; }
    bool IsWindows7() override { return windows7; }
    bool IsFullScreenApp() override { return frontIsApp; }
    bool IsActiveWindowFullScreen() override { return fullScreen; }
    bool HasSystemTray() override { return tray; }

    // The unusual fallback lets a test tell a missing key from a stored 0 or -1.
    int user(const char* key, int fallback = -100) { return values[KOVXU::kUserScope].value(key, fallback); }

    QHash<QString, int> values[2];
    QHash<QString, int> config;
    int writes = 0;
    int storedX = -1;
    int storedY = -1;
    int status = 8;
    bool windows7 = false;
    bool frontIsApp = true;
    bool fullScreen = false;
    bool tray = true;
    QStringList calls;
    // As a member it is built before the constructor body above runs and destroyed after the
    // destructor body.
    QuietLoginPage loginPage;
};

}  // namespace mwtest
