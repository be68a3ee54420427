// The server-side settings: the do-not-disturb period with its UTC conversions on a machine at
// UTC+8, the operation chosen for each change, the offline-message policy, the common
// configuration answers, the portal's return-code texts and the results of the account changes,
// with the logout that follows only the unbinding of the mobile number the user logged in with.
#include "client/core/KovBaseEvent.h"
#include "client/core/MsgHeader.h"
#include "client/db/DBAPI.h"
#include "client/db/DBContactInfo.h"
#include "client/db/DBUserConfig.h"
#include "client/logic/Login/CUser.h"
#include "client/logic/Settings/CSettings.h"
#include "tests/client/db/DbTestSupport.h"

#include "FakeSettingsServices.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>

#include <cstdlib>
#include <ctime>

using settingslogictest::FakeSettingsServices;

namespace {

class CSettingsTest : public dbtest::DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        const char* tz = std::getenv("TZ");
        savedTz = tz ? QByteArray(tz) : QByteArray();
        hadTz = tz != nullptr;
        setenv("TZ", "Asia/Shanghai", 1);
        tzset();
        ASSERT_EQ(DBAPI::init("u1"), 1);
        settings.reset(new CSettings(&services));
        QObject::connect(settings.get(), &CSettings::SigSMSDND, [this](bool ok, QString& t) {
            signals_ << QStringLiteral("dnd %1 %2").arg(ok).arg(t);
        });
        QObject::connect(settings.get(), &CSettings::SigQueryDNDRule, [this](bool ok, QString& t) {
            signals_ << QStringLiteral("rule %1 %2").arg(ok).arg(t);
        });
        QObject::connect(settings.get(), &CSettings::SigSetComConfig,
                         [this](bool ok) { signals_ << QStringLiteral("config %1").arg(ok); });
        QObject::connect(settings.get(), &CSettings::SigModityMsgPlcyResult, [this](bool ok, QString t) {
            signals_ << QStringLiteral("set policy %1 %2").arg(ok).arg(t);
        });
        QObject::connect(settings.get(), &CSettings::SigQueryMsgPlcyResult, [this](bool ok, bool pc) {
            signals_ << QStringLiteral("policy %1 %2").arg(ok).arg(pc);
        });
        QObject::connect(settings.get(), &CSettings::SigModifyPwdResult, [this](bool ok, QString t) {
            signals_ << QStringLiteral("password %1 %2").arg(ok).arg(t);
        });
        QObject::connect(settings.get(), &CSettings::SigGetBindIdentity, [this](bool ok, QString& t) {
            signals_ << QStringLiteral("code %1 %2").arg(ok).arg(t);
        });
        QObject::connect(settings.get(), &CSettings::SigBind, [this](bool ok, QString& t) {
            signals_ << QStringLiteral("bind %1 %2").arg(ok).arg(t);
        });
        QObject::connect(settings.get(), &CSettings::SigCancelBind, [this](bool ok, QString& t) {
            signals_ << QStringLiteral("unbind %1 %2").arg(ok).arg(t);
        });
        QObject::connect(settings.get(), &CSettings::SigCancelBindOk,
                         [this] { signals_ << QStringLiteral("unbind ok"); });
        QObject::connect(settings.get(),
                         QOverload<bool, QString, qvecUserRes&>::of(&CSettings::SigInviteRegisterResult),
                         [this](bool ok, QString t, qvecUserRes& r) {
                             signals_ << QStringLiteral("invite %1 %2 %3").arg(ok).arg(t).arg(r.size());
                         });
    }

    void TearDown() override
    {
        settings.reset();
        if (hadTz)
            setenv("TZ", savedTz.constData(), 1);
        else
            unsetenv("TZ");
        tzset();
        DbFixture::TearDown();
    }

    template <typename T>
    void Deliver(int msgId, const T& record, bool result = true)
    {
        char* bytes = nullptr;
        int length = 0;
        ObjectToByteStream(record, &bytes, &length);
        DeliverBytes(msgId, QByteArray(bytes, length), result);
        delete[] bytes;
    }

    void DeliverBytes(int msgId, const QByteArray& body, bool result = true)
    {
        KovBaseEvent event(msgId, 1001, body, result);
        QCoreApplication::sendEvent(settings.get(), &event);
    }

    // Kept state through the stored rows and InitSettings.
    void Keep(const QString& status, const QString& begin, const QString& end)
    {
        ASSERT_EQ(DBUserConfig::DB_Config_SaveConfig(
                      {{"dndstatus", status}, {"dndbtime", begin}, {"dndetime", end}}),
                  1);
        settings->InitSettings();
    }

    static QString StoredConfig(const QString& key)
    {
        ConfigPair pair;
        DBUserConfig::DB_Config_GetConfig(key, pair);
        return pair.second;
    }

    // The delivery document of a common configuration answer.
    static QByteArray ConfigAnswer(const QString& request, const QString& answer)
    {
        return QStringLiteral("<OSERequest>\r\n%1</OSERequest>\r\n<OSERespones>\r\n%2\r\n</OSERespones>")
            .arg(request, answer)
            .toUtf8();
    }

    FakeSettingsServices services;
    std::unique_ptr<CSettings> settings;
    QStringList signals_;
    QByteArray savedTz;
    bool hadTz = false;
};

TEST_F(CSettingsTest, InitLoadsTheStoredPeriodAndQueriesTheRule)
{
    Keep("enabled", "0000-00-00 22:00", "0000-00-00 07:00");
    bool enabled = false;
    QString begin, end;
    EXPECT_TRUE(settings->GetSMSDNDInfo(enabled, begin, end));
    EXPECT_TRUE(enabled);
    EXPECT_EQ(begin, "22:00");
    EXPECT_EQ(end, "07:00");
    ASSERT_EQ(services.queries.size(), 1);
    EXPECT_EQ(services.queries[0].operation, 3);
    EXPECT_EQ(services.queries[0].userName, "s1");
    EXPECT_EQ(services.queries[0].timeout, 30);

    Keep("disabled", "0000-00-00 22:00", "0000-00-00 07:00");
    settings->GetSMSDNDInfo(enabled, begin, end);
    EXPECT_FALSE(enabled);
}

TEST_F(CSettingsTest, ChangeOfThePeriodChoosesItsOperation)
{
    const QString b = "0000-00-00 22:00", e = "0000-00-00 07:00", other = "0000-00-00 23:00";
    struct Case
    {
        const char* name;
        QString status, keptBegin, keptEnd;
        bool enable;
        QString begin, end;
        int operation;  // 0: nothing sent
    } cases[] = {
        {"disable while disabled", "disabled", b, e, false, b, e, 0},
        {"disable while enabled", "enabled", b, e, false, b, e, 5},
        {"enable without a kept period", "disabled", "", "", true, b, e, 1},
        {"enable with another period", "disabled", b, e, true, other, e, 4},
        {"enable the kept period", "disabled", b, e, true, b, e, 6},
        {"enabled, same period", "enabled", b, e, true, b, e, 0},
        {"enabled, other period", "enabled", b, e, true, b, other, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Keep(c.status, c.keptBegin, c.keptEnd);
        services.dnd.clear();
        EXPECT_TRUE(settings->SetSMSDNDInfo(c.enable, c.begin, c.end));
        if (c.operation == 0) {
            EXPECT_TRUE(services.dnd.isEmpty());
        } else {
            ASSERT_EQ(services.dnd.size(), 1);
            EXPECT_EQ(services.dnd[0].operation, c.operation);
        }
    }
}

TEST_F(CSettingsTest, RefusedChangesSendNothing)
{
    Keep("disabled", "", "");
    EXPECT_FALSE(settings->SetSMSDNDInfo(true, "", "0000-00-00 07:00"));
    EXPECT_FALSE(settings->SetSMSDNDInfo(true, "22:00", ""));
    EXPECT_FALSE(settings->SetSMSDNDInfo(true, "late", "07:00"));
    services.result = -1;
    EXPECT_FALSE(settings->SetSMSDNDInfo(true, "22:00", "07:00"));
    services.result = 0;
    services.offline = true;
    EXPECT_FALSE(settings->SetSMSDNDInfo(true, "22:00", "07:00"));
    EXPECT_FALSE(settings->QuerySMSDNDRule());
    EXPECT_EQ(settings->SetOffLineMsgPcReceivingProperty(true), 0);
    EXPECT_EQ(settings->QueryOffLineMsgPcReceivingProperty(), 0);
    EXPECT_FALSE(settings->ModifyPwd("a", "b"));
    EXPECT_EQ(services.dnd.size(), 1);  // only the one the API refused
    EXPECT_TRUE(services.policies.isEmpty());
    EXPECT_TRUE(services.calls.isEmpty());
    // The common configuration is sent also while offline.
    EXPECT_TRUE(settings->SetComConfig(true, true, true));
    EXPECT_EQ(services.configs.size(), 1);
}

TEST_F(CSettingsTest, PeriodIsSentInUtcAndKeptInLocalTime)
{
    Keep("disabled", "", "");
    ASSERT_TRUE(settings->SetSMSDNDInfo(true, "0000-00-00 22:00", "0000-00-00 07:00"));
    ASSERT_EQ(services.dnd.size(), 1);
    const ShortMessageDND sent = services.dnd[0];
    EXPECT_EQ(sent.beginTime, "0000-00-00 14:00");
    EXPECT_EQ(sent.endTime, "0000-00-00 23:00");
    EXPECT_EQ(sent.operation, 1);
    EXPECT_EQ(sent.userName, "s1");
    EXPECT_EQ(sent.ruleId, "");
    EXPECT_EQ(services.seqIds, QList<qint32>{1000});

    Msg_CAB2APP_ShortMessageDNDRst answer;
    answer.request = sent;
    answer.retCode = "0";
    answer.ruleId = "r9";
    Deliver(CSettings::kSetDND, answer);
    EXPECT_EQ(signals_, QStringList{"dnd 1 "});
    bool enabled = false;
    QString begin, end;
    settings->GetSMSDNDInfo(enabled, begin, end);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(begin, "22:00");
    EXPECT_EQ(end, "07:00");
    EXPECT_EQ(StoredConfig("dndstatus"), "enabled");
    EXPECT_EQ(StoredConfig("dndbtime"), "0000-00-00 22:00");
    EXPECT_EQ(StoredConfig("dndetime"), "0000-00-00 07:00");
    EXPECT_EQ(settings->RuleId(), "r9");

    // A kept rule id is not replaced; disabling stores "disabled"; the short form is taken too.
    answer.ruleId = "other";
    answer.request.operation = 5;
    Deliver(CSettings::kSetDND, answer);
    EXPECT_EQ(settings->RuleId(), "r9");
    EXPECT_EQ(StoredConfig("dndstatus"), "disabled");
    services.dnd.clear();
    ASSERT_TRUE(settings->SetSMSDNDInfo(true, "08:30", "09:00"));
    EXPECT_EQ(services.dnd[0].beginTime, "0000-00-00 00:30");
    EXPECT_EQ(services.dnd[0].ruleId, "r9");

    Deliver(CSettings::kSetDND, answer, false);
    EXPECT_EQ(signals_.last(), "dnd 0 ");
}

TEST_F(CSettingsTest, QueriedRuleIsHeldInLocalTime)
{
    Keep("disabled", "", "");
    Msg_SMSDND_FilterRule rule;
    rule.ruleId = "r1";
    rule.timeSlots = "22:00-07:30";
    rule.status = "enabled";
    Deliver(CSettings::kQueryDND, rule);
    EXPECT_EQ(signals_, QStringList{"rule 1 "});
    EXPECT_EQ(StoredConfig("dndbtime"), "0000-00-00 06:00");
    EXPECT_EQ(StoredConfig("dndetime"), "0000-00-00 15:30");
    EXPECT_EQ(StoredConfig("dndstatus"), "enabled");
    EXPECT_EQ(settings->RuleId(), "r1");

    QString begin = "x", end = "y";
    settings->ParseTimeSlot("0000-00-00 22:00-0000-00-00 07:30", begin, end);
    EXPECT_EQ(begin, "0000-00-00 06:00");
    EXPECT_EQ(end, "0000-00-00 15:30");
    begin = "x";
    settings->ParseTimeSlot("no slot", begin, end);
    EXPECT_EQ(begin, "x");

    rule.status = "Enabled";
    Deliver(CSettings::kQueryDND, rule);
    EXPECT_EQ(StoredConfig("dndstatus"), "disabled");
    Deliver(CSettings::kQueryDND, rule, false);
    EXPECT_EQ(signals_.last(), "rule 0 ");
}

TEST_F(CSettingsTest, EventsWaitForInitAndUnknownIdsAreIgnored)
{
    Msg_SMSDND_FilterRule rule;
    rule.status = "enabled";
    Deliver(CSettings::kQueryDND, rule);
    EXPECT_TRUE(signals_.isEmpty());
    settings->InitSettings();
    Deliver(0xA006, rule);
    Deliver(0x9019, rule);
    EXPECT_TRUE(signals_.isEmpty());
    settings->UnInit();
    Deliver(CSettings::kQueryDND, rule);
    EXPECT_TRUE(signals_.isEmpty());
}

TEST_F(CSettingsTest, OfflineMessagePolicy)
{
    settings->InitSettings();
    EXPECT_EQ(settings->SetOffLineMsgPcReceivingProperty(true), 0);
    EXPECT_EQ(settings->SetOffLineMsgPcReceivingProperty(false), 0);
    ASSERT_EQ(services.policies.size(), 2);
    EXPECT_EQ(services.policies[0].policy, 5);
    EXPECT_EQ(services.policies[1].policy, 3);
    EXPECT_EQ(services.policies[0].serverAddress, "rif.example:5842");
    EXPECT_EQ(services.policies[0].userName, "u1");
    EXPECT_EQ(settings->QueryOffLineMsgPcReceivingProperty(), 0);
    EXPECT_EQ(services.policyQueries.size(), 1);
    services.result = -1;
    EXPECT_EQ(settings->QueryOffLineMsgPcReceivingProperty(), -1);

    MODIFY_MSG_POLICY_RES set;
    set.retCode = "0";
    Deliver(CSettings::kSetMsgPolicy, set);
    Deliver(CSettings::kSetMsgPolicy, set, false);
    QUERY_MSG_POLICY_RES query;
    query.policy = 5;
    Deliver(CSettings::kQueryMsgPolicy, query);
    query.policy = 3;
    Deliver(CSettings::kQueryMsgPolicy, query);
    Deliver(CSettings::kQueryMsgPolicy, query, false);
    EXPECT_EQ(signals_,
              (QStringList{"set policy 1 0", "set policy 0 ", "policy 1 1", "policy 1 0", "policy 0 0"}));
}

TEST_F(CSettingsTest, CommonConfiguration)
{
    settings->InitSettings();
    ASSERT_TRUE(settings->SetComConfig(false, true, true));
    ASSERT_EQ(services.configs.size(), 1);
    OSE_CommonConfig sent = services.configs[0];
    EXPECT_EQ(sent.account, "u1");
    EXPECT_EQ(sent.rejectFeed, 1);
    EXPECT_EQ(sent.acceptStrangerIM, 1);
    EXPECT_EQ(sent.autoConfirm, 1);
    EXPECT_TRUE(settings->QueryComConfig());
    EXPECT_EQ(services.calls, QStringList{"query config u1"});

    const QString ok = "<result resultCode=\"0\" resultDesc=\"ok\"/>";
    // Set answer for another account: false, nothing changes.
    OSE_CommonConfig other = sent;
    other.account = "u2";
    DeliverBytes(CSettings::kSetComConfig, ConfigAnswer(other.coder(), ok));
    EXPECT_FALSE(settings->GetAutoConfirm());
    // A set answer with an error code, and an empty body.
    DeliverBytes(CSettings::kSetComConfig,
                 ConfigAnswer(sent.coder(), "<result><resultCode>7</resultCode></result>"));
    DeliverBytes(CSettings::kSetComConfig, QByteArray());
    // The set answer of this account applies the request's values.
    DeliverBytes(CSettings::kSetComConfig, ConfigAnswer(sent.coder(), ok));
    EXPECT_TRUE(settings->GetAutoConfirm());
    EXPECT_TRUE(settings->GetAcceptStrangers());
    EXPECT_FALSE(settings->GetReceiveFeeds());
    // A query answer with a non-zero code emits nothing; values answered as -1 stay.
    const QString query = "<QueryCommonSetting><account>u1</account></QueryCommonSetting>";
    DeliverBytes(CSettings::kQueryComConfig,
                 ConfigAnswer(query,
                              "<result resultCode=\"3\"><setting><name>autoConfirm</name><value>0</value>"
                              "</setting></result>"));
    EXPECT_TRUE(settings->GetAutoConfirm());
    DeliverBytes(CSettings::kQueryComConfig,
                 ConfigAnswer(query,
                              "<result><resultCode>0</resultCode><setting><name>rejectFeed</name>"
                              "<value>0</value></setting><setting><name>autoConfirm</name>"
                              "<value>-1</value></setting></result>"));
    EXPECT_TRUE(settings->GetReceiveFeeds());
    EXPECT_TRUE(settings->GetAutoConfirm());
    EXPECT_TRUE(settings->GetAcceptStrangers());
    EXPECT_EQ(signals_, (QStringList{"config 0", "config 0", "config 1", "config 1"}));
}

TEST_F(CSettingsTest, ReturnCodeTexts)
{
    const struct
    {
        int code;
        const char* text;
    } cases[] = {
        {1, "查询成功，手机号码不在号码里面。"},
        {2, "请稍后重试。"},
        {209001000, "短信发送太频繁。"},
        {209003004, "该手机号码已绑定其它Mirel帐号。"},
        {209003005, "绑定验证码错误，请重新获取验证码。"},
        {209004008, "该邮箱已绑定其它Mirel帐号。"},
        {209006004, "原密码错误。"},
        {209012010, "系统忙，请稍后重试。"},
        {209012006, "请稍后重试。"},
        {209012012, "令牌鉴权失败。"},
        {210004001, "Mirel帐号已被绑定。"},
        {0, "请求发送失败，请稍后重试。"},
        {209999999, "请求发送失败，请稍后重试。"},
    };
    for (const auto& c : cases) {
        QString text = "before";
        CSettings::GetRetCodeText(c.code, text);
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.code;
    }
    for (int code : {4, 5, 209002600}) {
        QString text = "kept";
        CSettings::GetRetCodeText(code, text);
        EXPECT_EQ(text, "kept") << code;
    }
}

TEST_F(CSettingsTest, PortalRequests)
{
    EXPECT_TRUE(settings->ModifyPwd("old", "new"));
    EXPECT_TRUE(settings->InviteRegister("13800000001,13800000002", ""));
    EXPECT_TRUE(settings->InviteRegister("13800000001", "Boss"));
    EXPECT_TRUE(settings->ApplyBindIdentity("13800000001", 1));
    EXPECT_TRUE(settings->ApplyBindIdentity("13800000001", 7));
    EXPECT_TRUE(settings->BindPhoneorMail("lin@example.com", ""));
    EXPECT_TRUE(settings->BindPhoneorMail("13800000001", "1234"));
    EXPECT_TRUE(settings->CancelBindPhoneorMail("5678", 0));
    EXPECT_EQ(services.calls, (QStringList{
                                  "password tok|u1|old|new",
                                  "invite tok|u1|Lin|13800000001,13800000002|0",
                                  "invite tok|u1|Boss|13800000001|0",
                                  "code 13800000001|1",
                                  "code 13800000001|",
                                  "bind 1|u1|||Lin|lin@example.com",
                                  "bind 0|u1|13800000001|1234||",
                                  "unbind u1|0|5678",
                              }));
    services.result = -1;
    EXPECT_FALSE(settings->CancelBindPhoneorMail("", 1));
    EXPECT_FALSE(settings->BindPhoneorMail("x", "1"));
}

TEST_F(CSettingsTest, FailedPortalAnswersCarryTheirTexts)
{
    settings->InitSettings();
    struReturn answer;
    answer.retCode = "209002600";
    answer.retDesc = "bound to someone else";
    Deliver(CSettings::kBindIdentity, answer, false);
    answer.retCode = "209003004";
    Deliver(CSettings::kBindIdentity, answer, false);
    answer.retCode = "4";
    Deliver(CSettings::kBindIdentity, answer, false);
    answer.retCode = "209012010";
    Deliver(CSettings::kCancelBind, answer, false);
    answer.retCode = "209012008";
    Deliver(CSettings::kCancelBind, answer, false);
    answer.retCode = "209003005";
    Deliver(CSettings::kBind, answer, false);
    Modify_PWD_RES password;
    password.retCode = "209006004";
    Deliver(CSettings::kModifyPwd, password, false);
    password.retCode = "0";
    Deliver(CSettings::kModifyPwd, password);
    Res_Invite_User invite;
    invite.retCode = "0";
    invite.qvecUserRes.append(Res_Invite_DesUser());
    Deliver(CSettings::kInvite, invite);
    Deliver(CSettings::kInvite, invite, false);
    answer.stcode = "ST";
    Deliver(CSettings::kBindIdentity, answer);
    EXPECT_EQ(signals_, (QStringList{
                            "code 0 bound to someone else",
                            "code 0 该手机号码已绑定其它Mirel帐号。",
                            "code 0 ",
                            "unbind 0 209012010",
                            "unbind 0 解绑验证码错误，请重新获取验证码。",
                            "bind 0 绑定验证码错误，请重新获取验证码。",
                            "password 0 原密码错误。",
                            "password 1 0",
                            "invite 1 0 1",
                            "invite 0 邀请好友注册失败。 0",
                            "code 1 ST",
                        }));
}

TEST_F(CSettingsTest, BindingUpdatesTheOwnProfile)
{
    settings->InitSettings();
    FriendBaseInfo own;
    own.sysID = "s1";
    own.friendtype = 1;
    own.userID = "u1";
    own.primaryMobile = "+8613800000009";
    own.homeLocation = 1;
    ASSERT_EQ(DBContactInfo::DB_SNS_SaveSingleFriendInfo("u1", own), 1);

    struReturn answer;
    answer.retCode = "0";
    answer.isEmail = true;
    answer.target = "lin@example.com";
    Deliver(CSettings::kBind, answer);
    FriendBaseInfo row;
    DBContactInfo::DB_SNS_GetSingleFriendBaseInfo("u1", "s1", row);
    EXPECT_EQ(row.toBeBindEmail, "lin@example.com");
    EXPECT_EQ(row.primaryMobile, "+8613800000009");
    EXPECT_EQ(row.homeLocation, 1);

    answer.isEmail = false;
    answer.target = "13800000001";
    Deliver(CSettings::kBind, answer);
    row = FriendBaseInfo();
    DBContactInfo::DB_SNS_GetSingleFriendBaseInfo("u1", "s1", row);
    EXPECT_EQ(row.primaryMobile, "13800000001");
    EXPECT_EQ(row.homeLocation, 1);
    EXPECT_EQ(services.calls, (QStringList{"user to-be-bound lin@example.com", "user save",
                                           "user mobile 13800000001", "user save"}));
    EXPECT_EQ(signals_, (QStringList{"bind 1 lin@example.com", "bind 1 13800000001"}));
}

TEST_F(CSettingsTest, OnlyUnbindingTheMobileOfAMobileLoginLogsOut)
{
    settings->InitSettings();
    FriendBaseInfo own;
    own.sysID = "s1";
    own.friendtype = 1;
    own.userID = "u1";
    own.primaryMobile = "13800000001";
    own.homeLocation = 1;
    ASSERT_EQ(DBContactInfo::DB_SNS_SaveSingleFriendInfo("u1", own), 1);
    struReturn mobile;
    mobile.retCode = "0";
    mobile.isEmail = false;
    struReturn mail = mobile;
    mail.isEmail = true;

    struct Case
    {
        const char* name;
        QString login;
        const struReturn* answer;
        QStringList calls;
        QString signal;
    } cases[] = {
        {"mobile login, mobile unbound",
         "13800000001",
         &mobile,
         {"user mobile ", "user home 0", "logout"},
         "unbind ok"},
        {"name login, mobile unbound", "lin", &mobile, {"user mobile ", "user home 0"}, "unbind 1 "},
        {"mail login, mobile unbound",
         "lin@example.com",
         &mobile,
         {"user mobile ", "user home 0"},
         "unbind 1 "},
        {"mobile login, mail unbound", "13800000001", &mail, {}, "unbind 1 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services.loginAccount = c.login;
        services.calls.clear();
        signals_.clear();
        Deliver(CSettings::kCancelBind, *c.answer);
        EXPECT_EQ(services.calls, c.calls);
        EXPECT_EQ(signals_, QStringList{c.signal});
    }
    FriendBaseInfo row;
    DBContactInfo::DB_SNS_GetSingleFriendBaseInfo("u1", "s1", row);
    EXPECT_EQ(row.primaryMobile, "");
    EXPECT_EQ(row.homeLocation, 0);
}

TEST_F(CSettingsTest, UserHooksReachTheSettings)
{
    CUserHooks hooks;
    CSettings::FillUserHooks(hooks);
    ASSERT_TRUE(hooks.retCodeText);
    EXPECT_EQ(hooks.retCodeText("209006004"), "原密码错误。");
    EXPECT_TRUE(hooks.loadServerSettings);
}

}  // namespace
