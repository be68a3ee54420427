// What the login side of the main window asks of the session: the login manager (start, cancel,
// state, verification pictures), the saved accounts, the logged-in user's identity and profile, the
// start pictures, the unread e-mail count and the user's text settings. The window reaches them
// through one replaceable object, so the login page and the login result are tested with a
// scripted double; the default object calls the program's managers.
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

namespace KOVXU {

// One saved account as the login side reads and writes it.
struct LoginAccountRecord
{
    int rememberPassword = 0;  // 1: the password is kept
    int autoLogin = 0;         // 1: logged in by itself at start-up
    int status = 0;            // the presence chosen for the login
    QString account;
    QString password;  // empty when not remembered
    QString sysId;
    QString userId;
    QString portraitPath;  // the account's head picture (read only)
};

class LoginPageServices
{
public:
    virtual ~LoginPageServices();

    // The services in use, which the program's wiring installs (a window that finds none stops
    // the program). The caller keeps ownership of what it sets; null removes them.
    static LoginPageServices* instance();
    static void setInstance(LoginPageServices* services);

    // The login manager. Login answers 1000 (account logged in elsewhere on this computer), 1001
    // (working offline) or anything else (the result arrives as the login result).
    virtual int Login(const QString& account, const QString& password, const int* presence,
                      const QString& code);
    virtual void CancleLogin();
    virtual int GetLoginState();
    virtual void RequestVerifyCode(const QString& account);
    virtual void ResetNeedVerifyCode();
    virtual bool IsReLogin();

    // Saved accounts, in the account manager's order; Save stamps the record with the time.
    virtual QList<LoginAccountRecord> GetAccountList();
    virtual int AccountCount();
    virtual bool SaveAccount(const LoginAccountRecord& record);
    virtual bool DeleteAccount(const QString& account);

    // The current user.
    virtual QString GetSysID();
    virtual QString GetUserID();
    virtual QString GetFacePath();
    virtual QString GetShowName();
    virtual QString GetDisplayName();
    virtual QString GetSignature();
    virtual void RequestGetSelfInfo();

    // The login background before and during logging in (empty: none).
    virtual QString GetStartBackground0();
    virtual QString GetStartBackground1();

    // After a login: the user's settings are loaded; the unread e-mail count is asked for; the
    // number of recommended contacts whose status is "new".
    virtual void ReadUserSetting2DB();
    virtual void RequestUnReadEmailNum();
    virtual int NewRecommendedContactCount();
    // True once per process: at the first login result.
    virtual bool TakeFirstLoginResult();

    // A user setting's text, with the configuration file's value (else configDefault) as default.
    virtual QString GetUserString(const QString& key, const QString& configDefault);
};

}  // namespace KOVXU
