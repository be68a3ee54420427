// What the bind dialog asks of the rest of the program: the current user (offline or not, the
// bound mobile number and e-mail address, the account logged in with), the portal's binding
// requests of the settings service with their three answers, the network status of the login
// manager, and the microblog service's binding requests. The dialog reaches them through one
// replaceable object, so it can be built and tested before the session, the settings service and
// the microblog service exist; the default object answers as a client without a session: offline,
// nothing bound, no microblog service, and every request refused.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

namespace KOVXU {

class BindServices : public QObject
{
    Q_OBJECT
public:
    ~BindServices() override;

    // The services in use, which the program's wiring installs (a window that finds none stops
    // the program). The caller keeps ownership of what it sets; null removes them. Dialogs connect to the
    // object in use when they are made.
    static BindServices* instance();
    static void setInstance(BindServices* services);

    // The current user: offline (presence 0 or 8), the primary mobile number and the e-mail
    // address bound to the account.
    virtual bool IsOffline() = 0;
    virtual QString GetPrimaryMobile() = 0;
    virtual QString GetEmail() = 0;
    // The account name the user logged in with.
    virtual QString GetLoginAccount() = 0;

    // The portal requests: a verification code for identity (type 0 a number to bind, 1 the bound
    // number), a binding (an empty code binds identity as an e-mail address, otherwise as a mobile
    // number with that code) and an unbinding (type 0 the mobile number, 1 the e-mail address).
    // False when the request was not sent (offline, or the queue refused it). The answers arrive
    // as the three signals.
    virtual bool ApplyBindIdentity(const QString& identity, int type) = 0;
    virtual bool BindPhoneorMail(const QString& identity, const QString& code) = 0;
    virtual bool CancelBindPhoneorMail(const QString& code, int type) = 0;

    // The microblog service: whether it is started (it has a requester and a platform list),
    // whether its platform list holds a platform, the platform record's binding state (1 bound,
    // 2 binding under way, 3 not bound, 4 unbinding under way), and the bind and unbind requests,
    // whose results the service handles itself.
    virtual bool HasMicroblogService() = 0;
    virtual bool HasMicroblogPlatform(const QString& platform) = 0;
    virtual void SetMicroblogBindState(const QString& platform, int state) = 0;
    virtual void BindThridPlatform(int sequenceId, const QString& platform, const QString& user,
                                   const QString& password) = 0;
    virtual void UnBindThridPlatform(int sequenceId, const QString& platform, const QString& user,
                                     const QString& password) = 0;

signals:
    // The portal's answers; on failure the text is the reason to show.
    void SigGetBindIdentity(bool ok, QString& text);
    void SigBind(bool ok, QString& numberOrAddress);
    void SigCancelBind(bool ok, QString& reason);
    // 1 online, 3 offline after a normal log-off, -1 connection lost with a reconnection pending.
    void SigNetworkStatus(int status);
};

}  // namespace KOVXU
