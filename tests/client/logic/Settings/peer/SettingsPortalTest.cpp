// Binding and unbinding a mobile number from end to end: the settings' requests go through the
// portal client and its worker to the operator's portal server, and the answers come back over
// the event bus. Unbinding the number the user logged in with ends the session.
#include "client/core/KovAuthMgr.h"
#include "client/db/DBAPI.h"
#include "client/logic/Settings/CSettings.h"
#include "client/logic/Settings/SettingsServices.h"
#include "client/services/Portal/PortalApi.h"
#include "operator/auth/HttpPeerServer.h"
#include "operator/portal/PortalServer.h"
#include "tests/client/db/DbTestSupport.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

using mirelpeers::HttpPeerRequest;
using mirelpeers::PortalServer;

namespace {

// The program's services for the portal; the current user and the login are scripted.
class PortalUserServices : public SettingsServices
{
public:
    bool IsOffline() override { return false; }
    QString SysID() override { return QStringLiteral("8000000001"); }
    QString UserID() override { return QStringLiteral("alice"); }
    QString Token() override { return QStringLiteral("alice-token"); }
    QString DisplayName() override { return QStringLiteral("Alice"); }
    void SetToBeBindValue(const QString& v) override { calls << QStringLiteral("to-be-bound ") + v; }
    void SetPrimaryMobile(const QString& v) override { calls << QStringLiteral("mobile ") + v; }
    void SetHomeLocation(const QString& v) override { calls << QStringLiteral("home ") + v; }
    void SaveMyInfo() override { calls << QStringLiteral("save"); }
    QString LoginAccount() override { return loginAccount; }
    void Logout() override { calls << QStringLiteral("logout"); }

    QString loginAccount;
    QStringList calls;
};

class SettingsPortalTest : public dbtest::DbFixture
{
protected:
    SettingsPortalTest()
        : portal([](const QString& user, const QString& token) {
              return user == QLatin1String("alice") && token == QLatin1String("alice-token");
          })
    {
    }

    void SetUp() override
    {
        DbFixture::SetUp();
        ASSERT_EQ(DBAPI::init("alice"), 1);
        portal.AddUser(QStringLiteral("alice"), QStringLiteral("secret"));
        ASSERT_TRUE(http.Start([this](const HttpPeerRequest& r) { return portal.Handle(r); }));
        KovAuthMgr::GetInstance().SetAuthInfo(QStringLiteral("8000000001"), QStringLiteral("alice"),
                                              QStringLiteral("alice-token"), 30);
        Portal_Init(http.BaseUrl() + QStringLiteral("/"));
        settings.reset(new CSettings(&services));
        settings->InitSettings();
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
    }

    void TearDown() override
    {
        settings.reset();
        Portal_Uninit();
        http.Stop();
        KovAuthMgr::GetInstance().SetAuthInfo(QString(), QString(), QString(), 0);
        DbFixture::TearDown();
    }

    bool WaitSignals(int count)
    {
        return mireltest::WaitFor([this, count] { return signals_.size() >= count; });
    }

    PortalServer portal;
    mirelpeers::HttpPeerServer http;
    PortalUserServices services;
    std::unique_ptr<CSettings> settings;
    QStringList signals_;
};

TEST_F(SettingsPortalTest, BindAndUnbindTheLoginNumber)
{
    const QString number = QStringLiteral("13800000007");
    ASSERT_TRUE(settings->ApplyBindIdentity(number, 0));
    ASSERT_TRUE(WaitSignals(1));
    EXPECT_TRUE(signals_[0].startsWith("code 1")) << signals_[0].toStdString();
    const QString code = portal.PendingVerifyCode(number);
    ASSERT_FALSE(code.isEmpty());

    ASSERT_TRUE(settings->BindPhoneorMail(number, QStringLiteral("000000")));
    ASSERT_TRUE(WaitSignals(2));
    EXPECT_EQ(signals_[1], QString::fromUtf8("bind 0 绑定验证码错误，请重新获取验证码。"));
    ASSERT_TRUE(settings->BindPhoneorMail(number, code));
    ASSERT_TRUE(WaitSignals(3));
    EXPECT_TRUE(signals_[2].startsWith("bind 1")) << signals_[2].toStdString();
    EXPECT_FALSE(portal.Mobile(QStringLiteral("alice")).isEmpty());
    EXPECT_TRUE(services.calls.contains(QStringLiteral("save")));

    services.loginAccount = number;
    ASSERT_TRUE(settings->ApplyBindIdentity(number, 1));
    ASSERT_TRUE(WaitSignals(4));
    ASSERT_TRUE(settings->CancelBindPhoneorMail(portal.PendingVerifyCode(number), 0));
    ASSERT_TRUE(WaitSignals(5));
    EXPECT_EQ(signals_[4], "unbind ok");
    EXPECT_TRUE(portal.Mobile(QStringLiteral("alice")).isEmpty());
    EXPECT_EQ(services.calls.last(), "logout");
}

}  // namespace
