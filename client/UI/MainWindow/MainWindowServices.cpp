#include "client/UI/MainWindow/MainWindowServices.h"

#include "client/UI/MainWindow/LoginPageServices.h"
#include "client/core/ClientConfig.h"
#include "client/core/KovDesktopFunctions.h"
#include "client/core/KovMiniWindow.h"
#include "client/core/desktop/KovDesktopScreen.h"
#include "client/core/desktop/KovWindowLayer.h"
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
    static DefaultMainWindowServices fallback;
    return g_mainWindowServices ? g_mainWindowServices : &fallback;
}

void MainWindowServices::setInstance(MainWindowServices* services)
{
    g_mainWindowServices = services;
}

int DefaultMainWindowServices::GetIntValue(const QString& key, int defaultValue, int scope)
{
    const QHash<QString, int>& map = m_values[scope == kUserScope ? 1 : 0];
    return map.value(key, defaultValue);
}

void DefaultMainWindowServices::SetIntValue(const QString& key, int value, int scope)
{
    m_values[scope == kUserScope ? 1 : 0].insert(key, value);
}

int DefaultMainWindowServices::GetConfigInt(const QString& key, int defaultValue)
{
    // The window's keys stand in sections of their own name, as the configuration getters read them.
    return ReadConfigInt(key, key, defaultValue);
}

void DefaultMainWindowServices::WriteAllSetting2DB() {}

void DefaultMainWindowServices::ReadSysSetting2DB() {}

bool DefaultMainWindowServices::GetWindowGeometry(int* x, int* y, int* width, int* height)
{
    int32_t left = -1, top = -1, w = 0, h = 0;
    if (!LoadWindowGeometry(&left, &top, &w, &h))
        return false;
    *x = left;
    *y = top;
    if (width)
        *width = w;
    if (height)
        *height = h;
    return true;
}

void DefaultMainWindowServices::SaveWindowGeometry(int x, int y, int width, int height)
{
    ::SaveWindowGeometry(x, y, width, height);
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

void DefaultMainWindowServices::TrimStrangerRecords() {}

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
