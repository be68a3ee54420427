// The panel services of a running program: the current user (CUser) answers for the profile,
// presence, custom status and token, and its signals and the login manager's network status reach
// the panel under the panel's signal names; the address book and the suggestions are asked of the
// friend manager through its entry points (FriendLoginHooks). What the message and application
// managers would answer stays as a session without them (DefaultPanelServices).
#pragma once

#include "client/logic/Panel/PanelServices.h"

class CUser;
class LoginManager;

class SessionPanelServices : public DefaultPanelServices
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
    // The friend manager's address book and suggestions, where it is part of the program.
    int ReqToGetAddrBookInfo() override;
    void ReqToGetMaybeFriend() override;

private:
    CUser* m_user;
};
