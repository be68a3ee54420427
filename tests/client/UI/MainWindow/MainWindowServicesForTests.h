// The program's own services of every window the main window opens, for the main window's suites
// (see tests/client/UI/common/ChatWindowServicesForTests.h); their fixtures install the main
// window's and the login page's doubles. The settings dialog's microblog page finds no microblog
// service; the main panel's session is not logged in unless a fixture installs its own.
#pragma once

#include "tests/client/UI/common/FriendListServicesForTests.h"
#include "tests/client/UI/common/GroupWindowServicesForTests.h"
#include "tests/client/UI/common/OfflinePanelServices.h"

#include "client/UI/Feed/BroadcastShare.h"
#include "client/UI/Feed/FeedUiServices.h"
#include "client/UI/MainWindow/PanelWindows.h"
#include "client/UI/Settings/SettingsDlgServices.h"
#include "client/UI/Settings/SettingsMicroblog.h"

namespace mwtest {

class NoMicroblog : public KOVXU::SettingsMicroblog
{
public:
    bool HasService() override { return false; }
    void SetSecondListener(const std::function<void()>&) override {}
    KOVXU::MicroblogPlatformState Platform(const QString&) override
    {
        return KOVXU::MicroblogPlatformState();
    }
    QString LoginToken() override { return QString(); }
    bool HasRequester() override { return false; }
    void SetPlatformState(const QString&, int) override {}
    int GetNextSequenceId() override { return 0; }
    void UnBindThridPlatform(int, const QString&, const QString&, const QString&) override {}
    void QueryPlatList() override {}
    void RegisterResultCallback(const QString&, QObject*, const std::function<void(int)>&) override {}
};

inline void InstallWindowServices()
{
    using namespace KOVXU;
    uitest::InstallGroupWindowServices();
    uitest::InstallFriendListWindowServices();
    static DefaultPanelWindows panelWindows;
    static ::FeedUiServices feeds;
    static BroadcastShareServices broadcastShare;
    static SessionSettingsDlgServices* settings = new SessionSettingsDlgServices;  // outlives the dialog
    static NoMicroblog microblog;
    static uitest::OfflinePanelServices* panel = new uitest::OfflinePanelServices;  // outlives the windows
    PanelServices::setInstance(panel);
    PanelWindows::setInstance(&panelWindows);
    ::FeedUiServices::setInstance(&feeds);
    BroadcastShareServices::setInstance(&broadcastShare);
    SettingsDlgServices::setInstance(settings);
    SettingsMicroblog::setInstance(&microblog);
}

}  // namespace mwtest
