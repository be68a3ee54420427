// The main panel's services of a session that is not logged in, for the suites whose windows
// reach the panel without being about it: offline, no profile, no applications, nothing stored;
// requests go nowhere; the settings are the settings store's. Installed while the object lives.
#pragma once

#include "client/db/KovSetting.h"
#include "client/logic/Panel/PanelServices.h"

namespace uitest {

class OfflinePanelServices : public PanelServices
{
public:
    OfflinePanelServices() { setInstance(this); }
    ~OfflinePanelServices() override { setInstance(nullptr); }

    bool IsOffline() override { return true; }
    QString GetShowName() override { return QString(); }
    QString GetDisplayName() override { return QString(); }
    QString GetSignature() override { return QString(); }
    QString GetToken() override { return QString(); }
    void SetCustomStatus(const QString&) override {}
    void RequestUpdateSelfInfo(const QString&, int, int, int) override {}
    void RequestGetSelfInfo() override {}
    void RequestGetMyAppInfo() override {}
    bool RequestGetSysAppInfo(int) override { return false; }
    bool RequestAddApp(const QStringList&) override { return false; }
    void RequestDeleteApp(const QStringList&) override {}
    QString AppIconFolder() override { return QString(); }
    int ReqToGetAddrBookInfo() override { return 1; }
    void ReqToGetMaybeFriend() override {}
    int GetMessageByIndex(const CMessageIndex&, CMessage&) override { return -1; }
    void RequestDownloadVideo(const CMessageIndex&) override {}
    bool IsUrlDownloading(const QString&, const QString&) override { return false; }
    QString GetMsgMultiMediaFilePath(const CMultiMediaInfo&) override { return QString(); }
    QString GetUserString(const QString& key, const QString& configDefault) override
    {
        KovSetting* settings = KovSetting::GetInstance();
        return settings->GetStringValue(key, settings->GetConfigString(key, configDefault), 1);
    }
    bool StartUpgradeProgram(int, bool* checkFailed) override
    {
        if (checkFailed)
            *checkFailed = false;
        return false;
    }
};

}  // namespace uitest
