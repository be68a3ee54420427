// The panel services of a running program: the current user (CUser) answers for the profile,
// presence, custom status and token, and its signals and the login manager's network status reach
// the panel under the panel's signal names; the address book and the suggestions are asked of the
// friend manager through its entry points (FriendLoginHooks); the applications are the current
// user's, whose answers and the picture manager's application icons reach the panel; stored
// messages and their video downloads are the message manager's, the downloads in progress the
// download service's; the icon folder, the settings and the updater are the program's. Installed
// by the program's wiring.
#pragma once

#include "client/logic/Panel/PanelServices.h"

class CUser;
class LoginManager;

class SessionPanelServices : public PanelServices
{
    Q_OBJECT
public:
    // Over the given user and login manager (the program's when null); neither is owned.
    explicit SessionPanelServices(CUser* user = nullptr, LoginManager* manager = nullptr);

    bool IsOffline() override;
    QString GetShowName() override;
    QString GetDisplayName() override;
    QString GetSignature() override;
    QString GetToken() override;
    void SetCustomStatus(const QString& text) override;
    void RequestUpdateSelfInfo(const QString& notes, int privacy, int friendPrivacy,
                               int autoConfirm) override;
    void RequestGetSelfInfo() override;
    void RequestGetMyAppInfo() override;
    bool RequestGetSysAppInfo(int type) override;
    bool RequestAddApp(const QStringList& ids) override;
    void RequestDeleteApp(const QStringList& ids) override;
    QString AppIconFolder() override;
    int GetMessageByIndex(const CMessageIndex& index, CMessage& message) override;
    void RequestDownloadVideo(const CMessageIndex& index) override;
    bool IsUrlDownloading(const QString& url, const QString& path) override;
    QString GetMsgMultiMediaFilePath(const CMultiMediaInfo& media) override;
    QString GetUserString(const QString& key, const QString& configDefault) override;
    bool StartUpgradeProgram(int style, bool* checkFailed) override;
    // The friend manager's address book and suggestions, where it is part of the program.
    int ReqToGetAddrBookInfo() override;
    void ReqToGetMaybeFriend() override;

private:
    CUser* m_user;
};
