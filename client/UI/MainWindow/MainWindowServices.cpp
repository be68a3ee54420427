#include "client/UI/MainWindow/MainWindowServices.h"

#include "client/core/MissingServices.h"

#include "client/UI/MainWindow/LoginPageServices.h"
#include "client/core/ClientConfig.h"
#include "client/core/KovDesktopFunctions.h"
#include "client/core/KovMiniWindow.h"
#include "client/core/desktop/KovDesktopScreen.h"
#include "client/core/desktop/KovWindowLayer.h"
#include "client/db/KovSetting.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Login/CUser.h"
#include "client/logic/Login/LoginManager.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QSystemTrayIcon>

namespace KOVXU {

namespace {
MainWindowServices* g_mainWindowServices = nullptr;
}

MainWindowServices::~MainWindowServices()
{
    if (g_mainWindowServices == this)
        g_mainWindowServices = nullptr;
}

MainWindowServices* MainWindowServices::instance()
{
    return &InstalledServices(g_mainWindowServices, "KOVXU::MainWindowServices");
}

void MainWindowServices::setInstance(MainWindowServices* services)
{
    g_mainWindowServices = services;
}

int DefaultMainWindowServices::GetIntValue(const QString& key, int defaultValue, int scope)
{
    // A stored text that is no number (a damaged table row) counts as missing: the default
    // applies, not the 0 that a plain integer read would make of it.
    const QString text =
        KovSetting::GetInstance()->GetStringValue(key, QString(), scope == kUserScope ? 1 : 0).trimmed();
    bool number = false;
    const int value = text.toInt(&number);
    return number ? value : defaultValue;
}

void DefaultMainWindowServices::SetIntValue(const QString& key, int value, int scope)
{
    KovSetting::GetInstance()->SetIntValue(key, value, scope == kUserScope ? 1 : 0);
}

int DefaultMainWindowServices::GetConfigInt(const QString& key, int defaultValue)
{
    // The window's keys stand in sections of their own name, as the configuration getters read them.
    return ReadConfigInt(key, key, defaultValue);
}

void DefaultMainWindowServices::WriteAllSetting2DB()
{
    KovSetting::GetInstance()->WriteAllSetting2DB();
}

void DefaultMainWindowServices::ReadSysSetting2DB()
{
    KovSetting::GetInstance()->ReadSysSetting2DB();
}

bool DefaultMainWindowServices::GetWindowGeometry(int* x, int* y, int* width, int* height)
{
    // The start position is a system setting, shared by the copies of the program on this
    // machine: a second copy started while the first runs reads the first one's start position.
    const int left = GetIntValue(QStringLiteral("LastWindowX"), -1, kSystemScope);
    const int top = GetIntValue(QStringLiteral("LastWindowY"), -1, kSystemScope);
    if (left == -1 || top == -1)
        return false;
    *x = left;
    *y = top;
    if (width)
        *width = GetIntValue(QStringLiteral("LastWindowWidth"), 0, kSystemScope);
    if (height)
        *height = GetIntValue(QStringLiteral("LastWindowHeight"), 0, kSystemScope);
    return true;
}

void DefaultMainWindowServices::SaveWindowGeometry(int x, int y, int width, int height)
{
    SetIntValue(QStringLiteral("LastWindowX"), x, kSystemScope);
    SetIntValue(QStringLiteral("LastWindowY"), y, kSystemScope);
    if (width != 0 && height != 0) {
        SetIntValue(QStringLiteral("LastWindowWidth"), width, kSystemScope);
        SetIntValue(QStringLiteral("LastWindowHeight"), height, kSystemScope);
    }
}

int DefaultMainWindowServices::GetMyStatus()
{
    return CUser::GetInstance()->GetMyStatus();
}

void DefaultMainWindowServices::SetShowStatus(int status, bool relogin)
{
    CUser::GetInstance()->SetShowStatus(status, relogin);
}

QString DefaultMainWindowServices::GetFacePath()
{
    return LoginPageServices::instance()->GetFacePath();
}

QString DefaultMainWindowServices::GetUserID()
{
    return CUser::GetInstance()->GetUserID();
}

void DefaultMainWindowServices::TrimStrangerRecords()
{
    CFriendMgr::GetInstance()->ClearStrangerSessions();
}

void DefaultMainWindowServices::Logout()
{
    LoginManager::GetInstance()->Logout();
}

void DefaultMainWindowServices::RestartExe()
{
    LoginManager::GetInstance()->RestartExe();
}

void DefaultMainWindowServices::CloseAllWindows()
{
    QApplication::closeAllWindows();
}

void DefaultMainWindowServices::CloseMiniWindows()
{
    ::CloseMiniWindows();
}

void DefaultMainWindowServices::Quit()
{
    QCoreApplication::quit();
}

bool DefaultMainWindowServices::IsWindows7()
{
    return false;
}

bool DefaultMainWindowServices::IsFullScreenApp()
{
    return ::IsFullScreenApp();
}

bool DefaultMainWindowServices::IsActiveWindowFullScreen()
{
    return ::IsActiveWindowFullScreen();
}

bool DefaultMainWindowServices::HasSystemTray()
{
    // Qt looks for a status notifier host on the session bus and for an X system tray.
    return QSystemTrayIcon::isSystemTrayAvailable();
}

}  // namespace KOVXU
