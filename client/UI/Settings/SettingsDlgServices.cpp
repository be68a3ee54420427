/*
 * Connects the settings dialogs to the session's singletons through one replaceable object. Calls
 * go down to CUser, CSettings, CFeedMgr, CAccountManager or free functions, while results that
 * come later travel back as signals relayed by the constructor. Little is decided here: the
 * account lookup and the filling of a profile are the main steps beyond plain forwarding.
 */
#include "client/UI/Settings/SettingsDlgServices.h"

#include "client/core/MissingServices.h"

#include "client/UI/Dialog/IEBrowseDlg.h"
#include "client/core/DirectoryLayout.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/desktop/KovHotKey.h"
#include "client/logic/Feed/CFeedMgr.h"
#include "client/logic/Login/AccountManager.h"
#include "client/logic/Login/CUser.h"
#include "client/logic/Login/LoginManager.h"
#include "client/logic/Settings/CSettings.h"
#include "client/services/CAB/CABRecords.h"

namespace KOVXU {

namespace {

// Null until setInstance runs. It is a plain pointer: nothing here deletes the object, and
// destroying the object does not reset it, so remove an installed object with setInstance(nullptr)
// before it goes away.
SettingsDlgServices* g_services = nullptr;

}  // namespace

SettingsDlgServices::~SettingsDlgServices() = default;

SettingsDlgServices* SettingsDlgServices::instance()
{
    return &InstalledServices(g_services, "KOVXU::SettingsDlgServices");
}

void SettingsDlgServices::setInstance(SettingsDlgServices* services)
{
    g_services = services;
}

// Relays the managers' result signals under the same names, so a dialog connects only to this
// object and need not know which manager answers. The singletons are fetched here, so they must be
// obtainable when this object is made. Qt drops the connections when either end is destroyed.
SessionSettingsDlgServices::SessionSettingsDlgServices()
{
    CSettings* settings = CSettings::instance();
    connect(settings, &CSettings::SigModifyPwdResult, this, &SettingsDlgServices::SigModifyPwdResult);
    connect(settings, &CSettings::SigModityMsgPlcyResult, this, &SettingsDlgServices::SigModityMsgPlcyResult);
    connect(settings, &CSettings::SigQueryDNDRule, this, &SettingsDlgServices::SigQueryDNDRule);
    connect(settings, &CSettings::SigQueryMsgPlcyResult, this, &SettingsDlgServices::SigQueryMsgPlcyResult);
    connect(settings, &CSettings::SigSetComConfig, this, &SettingsDlgServices::SigSetComConfig);
    CFeedMgr* feeds = CFeedMgr::GetInstance();
    connect(feeds, &CFeedMgr::signalSetConfigResponse, this, &SettingsDlgServices::signalSetConfigResponse);
    connect(feeds, &CFeedMgr::signalQueryConfigResponse, this,
            &SettingsDlgServices::signalQueryConfigResponse);
    connect(CUser::GetInstance(), &CUser::SigGetMyDetailInfoResult, this,
            &SettingsDlgServices::SigGetMyDetailInfoResult);
    // The relayed signal carries a plain int, so the enum is cast on the way. Passing this as the
    // context object ends the connection with it; a bare lambda would outlive the object it
    // captured.
    connect(LoginManager::GetInstance(), &LoginManager::SigNetworkStatus, this,
            [this](NetStatus status) { emit SigNetworkStatus(static_cast<int>(status)); });
}

// Like the getters that follow, this asks CUser on every call and caches nothing, so a dialog sees
// the values of the moment.
bool SessionSettingsDlgServices::IsOffline()
{
    return CUser::GetInstance()->IsOffline();
}

QString SessionSettingsDlgServices::GetUserID()
{
    return CUser::GetInstance()->GetUserID();
}

QString SessionSettingsDlgServices::GetPrimaryMobile()
{
    return CUser::GetInstance()->GetPrimaryMobile();
}

QString SessionSettingsDlgServices::GetEmail()
{
    return CUser::GetInstance()->GetEmail();
}

QString SessionSettingsDlgServices::GetToBeBindValue()
{
    return CUser::GetInstance()->GetToBeBindValue();
}

QString SessionSettingsDlgServices::GetHomeLocation()
{
    return CUser::GetInstance()->GetHomeLocation();
}

int SessionSettingsDlgServices::GetFriendPrivacy()
{
    return CUser::GetInstance()->GetFriendPrivacy();
}

int SessionSettingsDlgServices::GetAutoConfirmFriend()
{
    return CUser::GetInstance()->GetAutoConfirmFriend();
}

void SessionSettingsDlgServices::RequestGetSelfInfo()
{
    CUser::GetInstance()->RequestGetSelfInfo();
}

// Only the mail address and the value to be bound go into the profile; its other fields keep their
// defaults. The three privacy and confirmation numbers travel beside it as separate arguments.
void SessionSettingsDlgServices::RequestUpdateSelfInfo(const QString& email, const QString& toBeBind,
                                                       int privacy, int friendPrivacy, int autoConfirmFriend)
{
    CABProfile profile;
    profile.Email = email;
    profile.ToBeBind = toBeBind;
    CUser::GetInstance()->RequestUpdateSelfInfo(profile, privacy, friendPrivacy, autoConfirmFriend);
}

bool SessionSettingsDlgServices::GetSMSDNDInfo(bool& enabled, QString& begin, QString& end)
{
    return CSettings::instance()->GetSMSDNDInfo(enabled, begin, end);
}

bool SessionSettingsDlgServices::SetSMSDNDInfo(bool enable, const QString& begin, const QString& end)
{
    return CSettings::instance()->SetSMSDNDInfo(enable, begin, end);
}

bool SessionSettingsDlgServices::GetAutoConfirm()
{
    return CSettings::instance()->GetAutoConfirm();
}

bool SessionSettingsDlgServices::QueryComConfig()
{
    return CSettings::instance()->QueryComConfig();
}

bool SessionSettingsDlgServices::SetComConfig(int receiveFeeds, bool acceptStrangers, bool autoConfirm)
{
    return CSettings::instance()->SetComConfig(receiveFeeds, acceptStrangers, autoConfirm);
}

// The bool is the direct answer of CSettings to the call. SigModifyPwdResult reaches the dialog
// separately, through the relay set up in the constructor.
bool SessionSettingsDlgServices::ModifyPwd(const QString& oldPassword, const QString& newPassword)
{
    return CSettings::instance()->ModifyPwd(oldPassword, newPassword);
}

// Neither feed call returns a status; the feed configuration responses come through the two
// CFeedMgr signals connected in the constructor.
void SessionSettingsDlgServices::SetFeedConfig(bool reject)
{
    CFeedMgr::GetInstance()->SetFeedConfig(reject);
}

void SessionSettingsDlgServices::QueryFeedConfig()
{
    CFeedMgr::GetInstance()->QueryFeedConfig();
}

// Finds the current user's saved account by system id; the first match decides. With no id, no
// readable list or no match it returns false and leaves both outputs untouched, so callers should
// initialise them.
bool SessionSettingsDlgServices::GetAccountAutoLogin(bool& remembersPassword, bool& autoLogin)
{
    const QString sysId = CUser::GetInstance()->GetSysID();
    QList<SavedAccount> accounts;
    // The id is tested first: an empty one skips reading the list and cannot match a record whose
    // id is empty too.
    if (sysId.isEmpty() || !CAccountManager::GetInstance()->GetAccountList(accounts))
        return false;
    for (const SavedAccount& a : accounts) {
        if (a.sysId == sysId) {
            // Only the value 1 counts as on; 0 or any other number gives false.
            remembersPassword = a.rememberPassword == 1;
            autoLogin = a.autoLogin == 1;
            return true;
        }
    }
    return false;
}

// No account id is passed, unlike the lookup above, so which account changes is up to
// CAccountManager.
void SessionSettingsDlgServices::SetAccountAutoLogin(bool autoLogin)
{
    CAccountManager::GetInstance()->SetAutoLogin(autoLogin);
}

bool SessionSettingsDlgServices::IsAutoRun()
{
    return IsAutoStart();
}

void SessionSettingsDlgServices::SetAutoRun(bool on)
{
    SetAutoStart(on);
}

int SessionSettingsDlgServices::GetUserDataPathType()
{
    // The leading :: is essential here and in the next two methods: without it the name would
    // resolve to the member itself, which would call itself without end.
    return ::GetUserDataPathType();
}

QString SessionSettingsDlgServices::GetUserDataRoot()
{
    return ::GetUserDataRoot();
}

bool SessionSettingsDlgServices::IsHotKeyReg(QWidget* window, int id, unsigned modifiers, unsigned virtualKey)
{
    return ::IsHotKeyReg(window, id, modifiers, virtualKey);
}

bool SessionSettingsDlgServices::ProbeBindPage(const QString& url)
{
    return IEBrowseDlg::PageAvailable(url);
}

void SessionSettingsDlgServices::OpenBindPage(QWidget* parent, const QString& title, const QString& url)
{
    // Each web page dialog has a cookie store of its own, so no earlier microblog login carries
    // over.
    IEBrowseDlg::RunModal(parent, title, url);
}

}  // namespace KOVXU
