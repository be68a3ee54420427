// The login road end to end: the login manager against the local operator's authentication and
// XMPP servers (the real operator program), through chatlink's services in this process. Login to
// state 2 with its signals in order, the register result, logout and its notification.
#include "client/logic/Login/LoginManager.h"
#include "client/logic/Login/LoginServices.h"
#include "client/services/AAS/AASWorkerInterface.h"
#include "tests/client/db/SettingsTestSupport.h"
#include "tests/client/logic/Login/peer/QuietServices.h"
#include "tests/common/OperatorProcess.h"
#include "tests/common/TestSupport.h"
#include "tests/components/chatlink/remote/LocalChatlink.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>

namespace {

class LoginOperatorTest : public settingstest::SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        ASSERT_TRUE(op.Start());
        ASSERT_TRUE(op.Printed({"auth", "xmpp", "ca"})) << op.Output().constData();
        WriteConfig(op.AuthConfig() + "[Domain]\nZorvclientXmppDomain=@mirel.test/pc\n");
        ASSERT_TRUE(local.Start());
        manager.reset(new LoginManager(&services));
        QObject::connect(manager.get(), &LoginManager::SigLoginResult,
                         [this](E_Login_Result r, const QString& text) {
                             signals_ << QStringLiteral("result %1 %2").arg(r).arg(text);
                         });
        QObject::connect(manager.get(), &LoginManager::SigNetworkStatus,
                         [this](NetStatus s) { signals_ << QStringLiteral("net %1").arg(s); });
    }
    void TearDown() override
    {
        manager.reset();
        AAS_Uninit();
        local.Stop();
        op.Stop();
        SettingsFixture::TearDown();
    }

    mireltest::OperatorProgram op{tmp.path() + "/operator"};
    mireltest::LocalChatlink local;
    logintest::QuietServices services;
    std::unique_ptr<LoginManager> manager;
    QStringList signals_;
};

}  // namespace

TEST_F(LoginOperatorTest, LoginToTheOperatorAndLogout)
{
    const qint32 show = 7;
    ASSERT_EQ(manager->Login(QStringLiteral("alice"), QStringLiteral("alice-password"), &show), 0);
    ASSERT_TRUE(
        mireltest::WaitFor([&] { return manager->GetLoginState() != LoginManager::kLogging; }, 60000));
    ASSERT_EQ(manager->GetLoginState(), LoginManager::kLogined) << signals_.join(" | ").toStdString();
    EXPECT_EQ(signals_, (QStringList{QStringLiteral("net 1"), QStringLiteral("result 1 ")}));
    EXPECT_EQ(manager->Session().userId, QStringLiteral("alice"));
    EXPECT_FALSE(manager->Session().token.isEmpty());
    EXPECT_TRUE(manager->TokenTimer()->isActive());

    // Logout: the normal end of the session, without an automatic login.
    signals_.clear();
    EXPECT_FALSE(manager->Logout());
    ASSERT_TRUE(
        mireltest::WaitFor([&] { return manager->GetLoginState() == LoginManager::kOffline; }, 20000));
    EXPECT_EQ(signals_, QStringList{QStringLiteral("net 3")});
    EXPECT_FALSE(manager->IsAutoLogin());

    // A wrong password is refused with its text.
    signals_.clear();
    ASSERT_EQ(manager->Login(QStringLiteral("alice"), QStringLiteral("wrong"), &show), 0);
    ASSERT_TRUE(mireltest::WaitFor([&] { return !signals_.isEmpty(); }, 60000));
    EXPECT_EQ(signals_, QStringList{QString::fromUtf8("result 0 您输入的密码错误！")});
    EXPECT_EQ(manager->GetLoginState(), LoginManager::kIdle);
}
