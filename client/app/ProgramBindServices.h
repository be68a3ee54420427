// The program's answers to the bind dialog: the current user (CUser), the portal's binding
// requests of the settings service (CSettings) with their three answers, the network status of the
// login manager once it is known, and the microblog service: whether it runs, its platform list
// and the bind and unbind requests of its requester. Installed by ProgramWiring for the life of the
// main window; GUI thread only.
#pragma once

#include "client/UI/Dialog/BindServices.h"

class LoginManager;

class ProgramBindServices : public KOVXU::BindServices
{
    Q_OBJECT
public:
    ProgramBindServices();
    ~ProgramBindServices() override;

    // The login manager whose network status and account the dialog sees (null for none); the
    // portal binding answers of the settings service are passed on from the first call on.
    void SetLoginManager(LoginManager* manager);

    bool IsOffline() override;
    QString GetPrimaryMobile() override;
    QString GetEmail() override;
    QString GetLoginAccount() override;
    bool ApplyBindIdentity(const QString& identity, int type) override;
    bool BindPhoneorMail(const QString& identity, const QString& code) override;
    bool CancelBindPhoneorMail(const QString& code, int type) override;
    bool HasMicroblogService() override;
    bool HasMicroblogPlatform(const QString& platform) override;
    void SetMicroblogBindState(const QString& platform, int state) override;
    void BindThridPlatform(int sequenceId, const QString& platform, const QString& user,
                           const QString& password) override;
    void UnBindThridPlatform(int sequenceId, const QString& platform, const QString& user,
                             const QString& password) override;

private:
    LoginManager* m_login = nullptr;
    bool m_settingsConnected = false;
    QMetaObject::Connection m_network;
};
