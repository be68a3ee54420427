// A recording stand-in for what the server-side settings ask of the program: every request is
// kept, the current user and login are scripted, and the clock is fixed.
#pragma once

#include "client/logic/Settings/SettingsServices.h"
#include "client/services/OSE/OSESettingsRecords.h"
#include "client/services/Portal/PortalAccountDocuments.h"

#include <QtCore/QStringList>

namespace settingslogictest {

class FakeSettingsServices : public SettingsServices
{
public:
    qint32 SetShortMessageDND(qint32 seqId, const ShortMessageDND& request) override
    {
        seqIds << seqId;
        dnd << request;
        return result;
    }
    qint32 QueryFilterRule(qint32, const ShortMessageDND& request) override
    {
        queries << request;
        return result;
    }
    qint32 SetOffLineMsgProperty(qint32, const MODIFY_MSG_POLICY& request) override
    {
        policies << request;
        return result;
    }
    qint32 QueryOffLineMsgProperty(qint32, const QUERY_MSG_POLICY& request) override
    {
        policyQueries << request;
        return result;
    }
    qint32 SetCommonConfig(qint32, const OSE_CommonConfig& config) override
    {
        configs << config;
        return result;
    }
    qint32 QueryCommonConfig(qint32, const QString& account) override
    {
        calls << QStringLiteral("query config ") + account;
        return result;
    }
    qint32 InviteUser(qint32, const Request_Invite_User& r) override
    {
        calls << QStringLiteral("invite %1|%2|%3|%4|%5")
                     .arg(r.token, r.account, r.displayName, r.destUser, r.inviteType);
        return result;
    }
    qint32 ModifyUserPwd(qint32, const Modify_User_Pwd& r) override
    {
        calls << QStringLiteral("password %1|%2|%3|%4").arg(r.token, r.account, r.oldPasswd, r.newPasswd);
        return result;
    }
    qint32 GetBindIdentity(qint32, const struGetBindIdentity& r) override
    {
        calls << QStringLiteral("code %1|%2").arg(r.MSISDN, r.operType);
        return result;
    }
    qint32 BindUser(qint32, const struBindInfo& r) override
    {
        calls << QStringLiteral("bind %1|%2|%3|%4|%5|%6")
                     .arg(r.isEmail)
                     .arg(r.account, r.MSISDN, r.verificationCode, r.displayName, r.emailAddr);
        return result;
    }
    qint32 CancelBind(qint32, const struCancelBind& r) override
    {
        calls << QStringLiteral("unbind %1|%2|%3").arg(r.account, r.operType, r.verificationCode);
        return result;
    }

    bool IsOffline() override { return offline; }
    QString SysID() override { return QStringLiteral("s1"); }
    QString UserID() override { return QStringLiteral("u1"); }
    QString Token() override { return QStringLiteral("tok"); }
    QString DisplayName() override { return QStringLiteral("Lin"); }
    void SetToBeBindValue(const QString& v) override { calls << QStringLiteral("user to-be-bound ") + v; }
    void SetPrimaryMobile(const QString& v) override { calls << QStringLiteral("user mobile ") + v; }
    void SetHomeLocation(const QString& v) override { calls << QStringLiteral("user home ") + v; }
    void SaveMyInfo() override { calls << QStringLiteral("user save"); }
    QString LoginAccount() override { return loginAccount; }
    void Logout() override { calls << QStringLiteral("logout"); }
    QString RifAddress() override { return QStringLiteral("rif.example:5842"); }
    QDateTime Now() override { return now; }

    qint32 result = 0;
    bool offline = false;
    QString loginAccount = QStringLiteral("lin");
    QDateTime now = QDateTime(QDate(2026, 6, 15), QTime(12, 0), Qt::LocalTime);
    QList<qint32> seqIds;
    QList<ShortMessageDND> dnd, queries;
    QList<MODIFY_MSG_POLICY> policies;
    QList<QUERY_MSG_POLICY> policyQueries;
    QList<OSE_CommonConfig> configs;
    QStringList calls;
};

}  // namespace settingslogictest
