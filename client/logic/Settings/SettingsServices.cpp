#include "client/logic/Settings/SettingsServices.h"

#include "client/db/ServerAddressMap.h"
#include "client/logic/Login/CUser.h"
#include "client/logic/Login/LoginManager.h"
#include "client/services/OSE/OSEApi.h"
#include "client/services/Portal/PortalApi.h"

SettingsServices::~SettingsServices() = default;

qint32 SettingsServices::SetShortMessageDND(qint32 seqId, const ShortMessageDND& request)
{
    return OSE_SetShortMessageDND(seqId, request);
}

qint32 SettingsServices::QueryFilterRule(qint32 seqId, const ShortMessageDND& request)
{
    return OSE_QueryFilterRule(seqId, request);
}

qint32 SettingsServices::SetOffLineMsgProperty(qint32 seqId, const MODIFY_MSG_POLICY& request)
{
    return OSE_Set_OffLineMsg_Property(seqId, request);
}

qint32 SettingsServices::QueryOffLineMsgProperty(qint32 seqId, const QUERY_MSG_POLICY& request)
{
    return OSE_Query_OffLineMsg_Property(seqId, request);
}

qint32 SettingsServices::SetCommonConfig(qint32 seqId, const OSE_CommonConfig& config)
{
    return OSE_SetCommonConfig(seqId, config);
}

qint32 SettingsServices::QueryCommonConfig(qint32 seqId, const QString& account)
{
    return OSE_QueryCommonConfig(seqId, account);
}

qint32 SettingsServices::InviteUser(qint32 seqId, const Request_Invite_User& request)
{
    return Regist_InviteUser(seqId, request);
}

qint32 SettingsServices::ModifyUserPwd(qint32 seqId, const Modify_User_Pwd& request)
{
    return Modify_UserPwd(seqId, request);
}

qint32 SettingsServices::GetBindIdentity(qint32 seqId, const struGetBindIdentity& request)
{
    return ::GetBindIdentity(seqId, request);
}

qint32 SettingsServices::BindUser(qint32 seqId, const struBindInfo& request)
{
    return ::BindUser(seqId, request);
}

qint32 SettingsServices::CancelBind(qint32 seqId, const struCancelBind& request)
{
    return ::CancelBind(seqId, request);
}

bool SettingsServices::IsOffline()
{
    return CUser::GetInstance()->IsOffline();
}

QString SettingsServices::SysID()
{
    return CUser::GetInstance()->GetSysID();
}

QString SettingsServices::UserID()
{
    return CUser::GetInstance()->GetUserID();
}

QString SettingsServices::Token()
{
    return CUser::GetInstance()->GetToken();
}

QString SettingsServices::DisplayName()
{
    return CUser::GetInstance()->GetDisplayName();
}

void SettingsServices::SetToBeBindValue(const QString& value)
{
    CUser::GetInstance()->SetToBeBindValue(value);
}

void SettingsServices::SetPrimaryMobile(const QString& value)
{
    CUser::GetInstance()->SetPrimaryMobile(value);
}

void SettingsServices::SetHomeLocation(const QString& value)
{
    CUser::GetInstance()->SetHomeLocation(value);
}

void SettingsServices::SaveMyInfo()
{
    CUser::GetInstance()->SaveMyInfo();
}

QString SettingsServices::LoginAccount()
{
    return LoginManager::GetInstance()->GetAccountInfo().account;
}

void SettingsServices::Logout()
{
    LoginManager::GetInstance()->Logout();
}

QString SettingsServices::RifAddress()
{
    return QString::fromStdString(GetServerRifUrl());
}

QDateTime SettingsServices::Now()
{
    return QDateTime::currentDateTime();
}
