// A session that survives its servers: the operator's authentication and XMPP servers run in this
// process; they are stopped mid-session and started again on the same ports, and the login
// manager brings the session back online by itself through its reconnection series.
#include "client/logic/Login/LoginManager.h"
#include "client/logic/Login/LoginServices.h"
#include "client/logic/Login/NetWorkOffTolerant.h"
#include "client/services/AAS/AASWorkerInterface.h"
#include "operator/auth/AuthServer.h"
#include "operator/auth/HttpPeerServer.h"
#include "operator/xmpp/XmppServer.h"
#include "tests/client/db/SettingsTestSupport.h"
#include "tests/client/logic/Login/peer/QuietServices.h"
#include "tests/common/TestSupport.h"
#include "tests/components/chatlink/remote/LocalChatlink.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QUrl>

namespace {

class LoginRestartTest : public settingstest::SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        QJsonObject alice{{"account", "alice"}, {"password", "alice-password"}, {"token", "alice-token"}};
        QJsonObject config{{"accounts", QJsonArray{alice}}};
        ASSERT_EQ(auth.LoadAccounts(config), 1);
        StartServers();
        // The test's XMPP server has no certificate: the setting says it offers no TLS.
        WriteConfig("[AASUrl]\nAASUrl=" + http.BaseUrl().toUtf8() +
                    "\n[Domain]\nZorvclientXmppDomain=@mirel.test/pc\n[XmppUseTls]\nXmppUseTls=0\n"
                    // A short pause after the quick attempts keeps the long outage below brief.
                    "[LoginTimeSpanForNetworkException]\nLoginTimeSpanForNetworkException=1\n");
        ASSERT_TRUE(local.Start());
        manager.reset(new LoginManager(&services));
        QObject::connect(manager.get(), &LoginManager::SigLoginResult,
                         [this](E_Login_Result r, const QString& text) {
                             signals_ << QStringLiteral("result %1 %2").arg(r).arg(text);
                         });
    }
    void TearDown() override
    {
        manager.reset();
        AAS_Uninit();
        local.Stop();
        xmpp.Stop();
        http.Stop();
        SettingsFixture::TearDown();
    }
    void StartServers()
    {
        mirelpeers::XmppServerOptions options;
        options.port = xmppPort;
        ASSERT_TRUE(xmpp.Start(options));
        xmppPort = xmpp.Port();
        xmpp.AddAccount({"alice@mirel.test", "", "alice-token"});
        auth.SetServerInfo({{QStringLiteral("xmppaddr"), QStringLiteral("127.0.0.1:%1").arg(xmppPort)}});
        ASSERT_TRUE(http.Start([this](const mirelpeers::HttpPeerRequest& r) { return auth.Handle(r); },
                               QString(), QString(), httpPort));
        httpPort = QUrl(http.BaseUrl()).port();
    }
    // alice logs in; then both servers go away.
    void LogInAndStopTheServers()
    {
        const qint32 show = 7;
        ASSERT_EQ(manager->Login(QStringLiteral("alice"), QStringLiteral("alice-password"), &show), 0);
        ASSERT_TRUE(
            mireltest::WaitFor([&] { return manager->GetLoginState() == LoginManager::kLogined; }, 60000))
            << signals_.join(" | ").toStdString();
        xmpp.Stop();
        http.Stop();
    }

    int xmppPort = 0;
    int httpPort = 0;
    mirelpeers::AuthServer auth;
    mirelpeers::HttpPeerServer http;
    mirelpeers::XmppServer xmpp;
    mireltest::LocalChatlink local;
    logintest::QuietServices services;
    std::unique_ptr<LoginManager> manager;
    QStringList signals_;
};

}  // namespace

TEST_F(LoginRestartTest, TheSessionComesBackAfterTheServersRestart)
{
    ASSERT_NO_FATAL_FAILURE(LogInAndStopTheServers());
    ASSERT_TRUE(
        mireltest::WaitFor([&] { return manager->GetLoginState() != LoginManager::kLogined; }, 60000));
    EXPECT_TRUE(manager->IsAutoLogin());
    signals_.clear();

    StartServers();
    ASSERT_TRUE(mireltest::WaitFor([&] { return manager->GetLoginState() == LoginManager::kLogined; }, 60000))
        << "state " << manager->GetLoginState() << ": " << signals_.join(" | ").toStdString();
    EXPECT_TRUE(signals_.contains(QStringLiteral("result 1 ")));
    EXPECT_EQ(manager->Reconnection()->AttemptCount(), 0);
}

// Servers that stay away longer than the quick attempts and the announced pause: the session comes
// back within one more pause of their return, not at the next five-minute check.
TEST_F(LoginRestartTest, TheSessionComesBackSoonAfterAnOutageLongerThanTheQuickAttempts)
{
    ASSERT_NO_FATAL_FAILURE(LogInAndStopTheServers());
    // The four quick attempts, the notice, the attempt after the pause and one more all fail.
    ASSERT_TRUE(mireltest::WaitFor([&] { return manager->Reconnection()->AttemptCount() >= 7; }, 60000))
        << signals_.join(" | ").toStdString();
    EXPECT_TRUE(signals_.contains(QString::fromUtf8("result 3 与服务器连接中断，在1秒后重试尝试建立连接")));
    EXPECT_NE(manager->GetLoginState(), LoginManager::kLogined);

    QElapsedTimer back;
    back.start();
    StartServers();
    ASSERT_TRUE(mireltest::WaitFor([&] { return manager->GetLoginState() == LoginManager::kLogined; }, 60000))
        << "state " << manager->GetLoginState() << ": " << signals_.join(" | ").toStdString();
    EXPECT_LT(back.elapsed(), 10000);
}
