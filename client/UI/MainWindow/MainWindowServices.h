// What the main window asks of the rest of the program: the settings store, the stored start
// position, the current user's presence and profile, the end of the session and a few desktop
// services. The window reaches them through one replaceable object, so the window can be built
// and tested before (and independently of) the managers that will answer for good; the default
// object answers from what the program has today.
#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>

class QWidget;

namespace KOVXU {

// Settings scopes: the system settings are there from start-up, the user's only after a login.
enum SettingScope { kSystemScope = 0, kUserScope = 1 };

class MainWindowServices
{
public:
    virtual ~MainWindowServices();

    // The services in use, which the program's wiring installs (a window that finds none stops
    // the program). The caller keeps ownership of what it sets; null removes them.
    static MainWindowServices* instance();
    static void setInstance(MainWindowServices* services);

    // Settings: the stored integer of the key in the scope, or defaultValue.
    virtual int GetIntValue(const QString& key, int defaultValue, int scope) = 0;
    virtual void SetIntValue(const QString& key, int value, int scope) = 0;
    // The key's value in "conf/config.ini", or defaultValue.
    virtual int GetConfigInt(const QString& key, int defaultValue) = 0;
    virtual void WriteAllSetting2DB() = 0;
    virtual void ReadSysSetting2DB() = 0;

    // The remembered window position ("LastWindowX", "LastWindowY"); false when unset.
    virtual bool GetWindowGeometry(int* x, int* y, int* width, int* height) = 0;
    virtual void SaveWindowGeometry(int x, int y, int width, int height) = 0;

    // The current user: presence code (8 while logged out), a new presence, head picture, id.
    virtual int GetMyStatus() = 0;
    virtual void SetShowStatus(int status, bool relogin) = 0;
    virtual QString GetFacePath() = 0;
    virtual QString GetUserID() = 0;

    // End of the session and of the program.
    virtual void TrimStrangerRecords() = 0;
    virtual void Logout() = 0;
    virtual void RestartExe() = 0;
    virtual void CloseAllWindows() = 0;
    virtual void CloseMiniWindows() = 0;
    virtual void Quit() = 0;

    // The platform: whether it is the one that shows the first-login assistant, whether the window
    // in front is an application rather than the desktop, and whether the active window of the
    // desktop fills its screen (how the window learns that a full-screen application runs).
    virtual bool IsWindows7() = 0;
    virtual bool IsFullScreenApp() = 0;
    virtual bool IsActiveWindowFullScreen() = 0;
    // Whether a tray (a status notifier host or a system tray) takes the window's icon: without
    // one a hidden window could not be brought back.
    virtual bool HasSystemTray() = 0;
};

// Answers from what the program has: the settings store (KovSetting) over the configuration file's
// values, the window position among its system settings, the current user (CUser), the
// session end through the login manager and the companion windows, and the X desktop.
class DefaultMainWindowServices : public MainWindowServices
{
public:
    int GetIntValue(const QString& key, int defaultValue, int scope) override;
    void SetIntValue(const QString& key, int value, int scope) override;
    int GetConfigInt(const QString& key, int defaultValue) override;
    void WriteAllSetting2DB() override;
    void ReadSysSetting2DB() override;
    bool GetWindowGeometry(int* x, int* y, int* width, int* height) override;
    void SaveWindowGeometry(int x, int y, int width, int height) override;
    int GetMyStatus() override;
    void SetShowStatus(int status, bool relogin) override;
    QString GetFacePath() override;
    QString GetUserID() override;
    void TrimStrangerRecords() override;
    void Logout() override;
    void RestartExe() override;
    void CloseAllWindows() override;
    void CloseMiniWindows() override;
    void Quit() override;
    bool IsWindows7() override;
    bool IsFullScreenApp() override;
    bool IsActiveWindowFullScreen() override;
    bool HasSystemTray() override;
};

}  // namespace KOVXU
