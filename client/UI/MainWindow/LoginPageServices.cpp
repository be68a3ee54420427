#include "client/UI/MainWindow/LoginPageServices.h"

#include "client/core/KovPictureFunctions.h"
#include "client/core/MissingServices.h"

#include "client/db/DBContactInfo.h"
#include "client/db/KovSetting.h"
#include "client/logic/Login/AccountManager.h"
#include "client/logic/Login/CUser.h"
#include "client/logic/Login/LoginManager.h"
#include "client/logic/Login/StartPicMgr.h"
#include "client/logic/Message/ChatFileTransferManager.h"

#include <utility>

namespace KOVXU {

namespace {

LoginPageServices* g_loginPageServices = nullptr;

}  // namespace

LoginPageServices::~LoginPageServices()
{
    if (g_loginPageServices == this)
        g_loginPageServices = nullptr;
}

LoginPageServices* LoginPageServices::instance()
{
    return &InstalledServices(g_loginPageServices, "KOVXU::LoginPageServices");
}

void LoginPageServices::setInstance(LoginPageServices* services)
{
    g_loginPageServices = services;
}

int LoginPageServices::Login(const QString& account, const QString& password, const int* presence,
                             const QString& code)
{
    return LoginManager::GetInstance()->Login(account, password, presence, code);
}

void LoginPageServices::CancleLogin()
{
    LoginManager::GetInstance()->CancleLogin();
}

int LoginPageServices::GetLoginState()
{
    return LoginManager::GetInstance()->GetLoginState();
}

void LoginPageServices::RequestVerifyCode(const QString& account)
{
    LoginManager::GetInstance()->RequestVerifyCode(account);
}

void LoginPageServices::ResetNeedVerifyCode()
{
    LoginManager::GetInstance()->ClearVerifyCodeFlag();
}

bool LoginPageServices::IsReLogin()
{
    return LoginManager::GetInstance()->IsRelogin();
}

QList<LoginAccountRecord> LoginPageServices::GetAccountList()
{
    QList<SavedAccount> saved;
    CAccountManager::GetInstance(QString())->GetAccountList(saved);
    QList<LoginAccountRecord> accounts;
    for (const SavedAccount& a : saved) {
        LoginAccountRecord r;
        r.rememberPassword = a.rememberPassword;
        r.autoLogin = a.autoLogin;
        r.status = a.status;
        r.account = a.account;
        r.password = a.password;
        r.sysId = a.sysId;
        r.userId = a.userId;
        // The account's built-in portrait or its own picture of whatever format it was saved in; the
        // manager's path when the saved accounts cannot be read.
        QString portrait;
        r.portraitPath = GetAccountPortraitPath(a.account, portrait) ? portrait : a.portraitPath;
        accounts << r;
    }
    return accounts;
}

int LoginPageServices::AccountCount()
{
    return CAccountManager::GetInstance(QString())->Count();
}

bool LoginPageServices::SaveAccount(const LoginAccountRecord& record)
{
    SavedAccount account;
    account.rememberPassword = record.rememberPassword;
    account.autoLogin = record.autoLogin;
    account.status = record.status;
    account.account = record.account;
    account.password = record.password;
    account.sysId = record.sysId;
    account.userId = record.userId;
    CAccountManager* manager = CAccountManager::GetInstance(QString());
    if (!manager->SaveAccount(account, true))
        return false;
    // The saved row does not take the automatic-login flag; it is written for the logged-in user
    // (whose system id the row carries), so the tick survives to the next start.
    manager->SetAutoLogin(record.autoLogin == 1);
    return true;
}

bool LoginPageServices::DeleteAccount(const QString& account)
{
    CAccountManager manager;
    return manager.DeleteAccount(account);
}

QString LoginPageServices::GetSysID()
{
    return CUser::GetInstance()->GetSysID();
}

QString LoginPageServices::GetUserID()
{
    return CUser::GetInstance()->GetUserID();
}

QString LoginPageServices::GetFacePath()
{
    // The user's own picture wherever it was found or fetched (its extension is the picture's
    // real format), or the default head picture.
    return CUser::GetInstance()->GetFacePath();
}

QString LoginPageServices::GetShowName()
{
    return CUser::GetInstance()->GetShowName();
}

QString LoginPageServices::GetDisplayName()
{
    return CUser::GetInstance()->GetDisplayName();
}

QString LoginPageServices::GetSignature()
{
    return CUser::GetInstance()->GetSignature();
}

void LoginPageServices::RequestGetSelfInfo()
{
    CUser::GetInstance()->RequestGetSelfInfo();
}

QString LoginPageServices::GetStartBackground0()
{
    return StartPicMgr::GetInstance()->GetStartBackground0();
}

QString LoginPageServices::GetStartBackground1()
{
    return StartPicMgr::GetInstance()->GetStartBackground1();
}

void LoginPageServices::ReadUserSetting2DB()
{
    KovSetting::GetInstance()->ReadUserSetting2DB();
}

void LoginPageServices::RequestUnReadEmailNum()
{
    MessageManager::GetInstance()->requestUnReadEmailNum();
}

int LoginPageServices::NewRecommendedContactCount()
{
    QList<OtherContactInfoRow> rows;
    if (DBContactInfo::DB_SNS_GetOtherContactInfo(QString(), rows, QStringLiteral("new")) != 0)
        return 0;
    return rows.size();
}

bool LoginPageServices::TakeFirstLoginResult()
{
    static bool first = true;
    return std::exchange(first, false);
}

QString LoginPageServices::GetUserString(const QString& key, const QString& configDefault)
{
    KovSetting* settings = KovSetting::GetInstance();
    return settings->GetStringValue(key, settings->GetConfigString(key, configDefault), 1);
}

}  // namespace KOVXU
