// What the server-side settings ask of the rest of the program: the feed-and-settings client's
// settings requests, the portal client's account requests, the current user, the login manager,
// the server address map and the clock. The program's implementation (`SettingsServices` itself)
// calls the feed-and-settings and portal clients, `CUser::GetInstance` and
// `LoginManager::GetInstance`. Tests put a recording double in its place.
#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>

class MODIFY_MSG_POLICY;
class Modify_User_Pwd;
class OSE_CommonConfig;
class QUERY_MSG_POLICY;
class Request_Invite_User;
class ShortMessageDND;
class struBindInfo;
class struCancelBind;
class struGetBindIdentity;

class SettingsServices
{
public:
    virtual ~SettingsServices();

    // Feed-and-settings requests: 0 when queued, -1 otherwise.
    virtual qint32 SetShortMessageDND(qint32 seqId, const ShortMessageDND& request);
    virtual qint32 QueryFilterRule(qint32 seqId, const ShortMessageDND& request);
    virtual qint32 SetOffLineMsgProperty(qint32 seqId, const MODIFY_MSG_POLICY& request);
    virtual qint32 QueryOffLineMsgProperty(qint32 seqId, const QUERY_MSG_POLICY& request);
    virtual qint32 SetCommonConfig(qint32 seqId, const OSE_CommonConfig& config);
    virtual qint32 QueryCommonConfig(qint32 seqId, const QString& account);

    // Portal requests (the portal client's functions): 0 when queued, -1 otherwise.
    virtual qint32 InviteUser(qint32 seqId, const Request_Invite_User& request);
    virtual qint32 ModifyUserPwd(qint32 seqId, const Modify_User_Pwd& request);
    virtual qint32 GetBindIdentity(qint32 seqId, const struGetBindIdentity& request);
    virtual qint32 BindUser(qint32 seqId, const struBindInfo& request);
    virtual qint32 CancelBind(qint32 seqId, const struCancelBind& request);

    // The current user.
    virtual bool IsOffline();
    virtual QString SysID();
    virtual QString UserID();
    virtual QString Token();
    virtual QString DisplayName();
    virtual void SetToBeBindValue(const QString& value);
    virtual void SetPrimaryMobile(const QString& value);
    virtual void SetHomeLocation(const QString& value);
    virtual void SaveMyInfo();

    // The account name of the current login, and its logout.
    virtual QString LoginAccount();
    virtual void Logout();

    // The feed-and-settings server's rif address of the server address map.
    virtual QString RifAddress();
    // The local date and time that the time conversions use.
    virtual QDateTime Now();
};
