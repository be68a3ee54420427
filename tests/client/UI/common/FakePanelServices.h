// A recording stand-in for the session the main panel and its dialogs ask: the user's state and
// texts as the test sets them, every request logged in calls, stored messages in a map; the
// signals are emitted by the test.
#pragma once

#include "client/logic/Panel/PanelServices.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

namespace uitest {

class FakePanelServices : public PanelServices
{
public:
    FakePanelServices() { setInstance(this); }
    ~FakePanelServices() override { setInstance(nullptr); }

    bool IsOffline() override { return offline; }
    QString GetShowName() override { return showName; }
    QString GetDisplayName() override { return displayName; }
    QString GetSignature() override { return signatureText; }
    QString GetToken() override { return token; }
    void SetCustomStatus(const QString& text) override { calls << "custom " + text; }
    void RequestUpdateSelfInfo(const QString& notes, int, int, int) override { calls << "profile " + notes; }
    void RequestGetSelfInfo() override { calls << "selfInfo"; }
    void RequestGetMyAppInfo() override { calls << "myApps"; }
    bool RequestGetSysAppInfo(int type) override
    {
        calls << QStringLiteral("sysApps %1").arg(type);
        return true;
    }
    bool RequestAddApp(const QStringList& ids) override
    {
        calls << "add " + ids.join(',');
        return true;
    }
    void RequestDeleteApp(const QStringList& ids) override { calls << "delete " + ids.join(','); }
    QString AppIconFolder() override { return iconFolder; }
    int ReqToGetAddrBookInfo() override
    {
        calls << "addrBook";
        return offline ? 1 : 0;
    }
    void ReqToGetMaybeFriend() override { calls << "maybeFriend"; }
    int GetMessageByIndex(const CMessageIndex& index, CMessage& message) override
    {
        calls << "get " + index.m_strMsgID;
        if (!messages.contains(index.m_strMsgID))
            return -1;
        message = messages.value(index.m_strMsgID);
        return 0;
    }
    void RequestDownloadVideo(const CMessageIndex& index) override
    {
        calls << "download " + index.m_strMsgID;
        downloading = true;
    }
    bool IsUrlDownloading(const QString&, const QString&) override { return downloading; }
    QString GetMsgMultiMediaFilePath(const CMultiMediaInfo& media) override
    {
        return mediaFolder + media.m_strUUID;
    }
    QString GetUserString(const QString& key, const QString& configDefault) override
    {
        return strings.value(key, configDefault);
    }
    bool StartUpgradeProgram(int, bool* checkFailed) override
    {
        calls << "upgrade";
        if (checkFailed)
            *checkFailed = versionCheckFails;
        return updaterMissing;
    }

    int count(const QString& call) const { return calls.count(call); }

    bool offline = false;
    bool downloading = false;
    bool updaterMissing = false;
    bool versionCheckFails = false;
    QString showName;
    QString displayName;
    QString signatureText;
    QString token;
    QString iconFolder;
    QString mediaFolder;
    QHash<QString, QString> strings;
    QHash<QString, CMessage> messages;
    QStringList calls;
};

// One application record.
inline AppInfo App(const QString& id, const QString& name, const QString& url = QString(),
                   const QString& sso = QString())
{
    AppInfo info;
    info.appID = id;
    info.Name = name;
    info.AppURL = url;
    info.SSO = sso;
    return info;
}

}  // namespace uitest
