// The login as a user meets it, against the local operator as the run command sets it up
// (scripts/operator: the operator program with a data folder of its own, Mirel's configuration
// pointed at it): the account and password are typed into the real main window; a wrong password
// shows the refusal under the form, the right one reaches the main panel; with the operator
// stopped the window tells of the lost connection, and once the operator is back (the same data
// folder, so the same address) the session comes back by itself.
#include "client/UI/Dialog/OnlineTipsDlg.h"
#include "client/UI/MainWindow/KovLoginInPutLineEdit.h"
#include "client/UI/MainWindow/KovMainWindow.h"
#include "client/app/ProgramWiring.h"
#include "client/logic/Login/AccountManager.h"
#include "client/logic/Login/LoginManager.h"
#include "client/logic/Panel/PanelServices.h"
#include "tests/client/db/SettingsTestSupport.h"
#include "tests/common/OperatorProcess.h"
#include "tests/common/TestSupport.h"
#include "tests/components/chatlink/remote/LocalChatlink.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include <memory>

namespace {

using KOVXU::KovMainWindow;

class LoginEndToEnd : public settingstest::SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        op.reset(new mireltest::ScriptedOperator(QStringLiteral(MIREL_SOURCE_DIR), tmp.path() + "/operator",
                                                 programDir + "conf/config.ini"));
        StartOperator();
        // After the quick attempts one more re-login follows, 15 seconds later: the operator is
        // back by then.
        QFile config(programDir + "conf/config.ini");
        ASSERT_TRUE(config.open(QIODevice::Append));
        config.write("[LoginTimeSpanForNetworkException]\nLoginTimeSpanForNetworkException=15\n");
        config.close();
        ASSERT_TRUE(local.Start());
    }
    void TearDown() override
    {
        op.reset();
        SettingsFixture::TearDown();
    }
    void StartOperator()
    {
        ASSERT_TRUE(op->Start()) << op->Output().constData();
        // The demo accounts are printed for the user.
        EXPECT_TRUE(op->Output().contains("alice  alice-password")) << op->Output().constData();
    }
    void StopOperator() { op->Stop(); }

    std::unique_ptr<mireltest::ScriptedOperator> op;
    mireltest::LocalChatlink local;
};

QString TipText(KOVXU::OnlineTipsDlg* toast)
{
    QString all;
    if (toast)
        for (QLabel* label : toast->findChildren<QLabel*>())
            all += label->text();
    return all;
}

TEST_F(LoginEndToEnd, TypedLoginRefusalLostConnectionAndComingBack)
{
    // The program's parts wired into one another, as the program wires them.
    ProgramWiring wiring;
    PanelServices* panel = PanelServices::instance();
    // The unread-mail count the window asks for after the login (alice has two in the demo data).
    QStringList mailCounts;
    QObject::connect(panel, &PanelServices::siganlGetEmailNum, [&](QString& count) { mailCounts << count; });
    {
        KovMainWindow w;
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QLineEdit* password = w.PasswordlineEdit->lineEdit();

        // A wrong password: the server's refusal under the form, the password box emptied.
        QTest::keyClicks(w.accountEditor, QStringLiteral("alice"));
        QTest::keyClicks(password, QStringLiteral("not-her-password"));
        QTest::keyClick(password, Qt::Key_Return);
        EXPECT_EQ(w.loginStackedWidget->currentIndex(), 1);  // logging in
        ASSERT_TRUE(mireltest::WaitFor([&] { return !w.widgetPwdTip->isHidden(); }, 60000));
        EXPECT_EQ(w.pwdErrTipLabel->text(), QString::fromUtf8("帐号或密码错误，请重新输入。"));
        EXPECT_EQ(w.loginStackedWidget->currentIndex(), 0);
        EXPECT_TRUE(password->text().isEmpty());

        // The right one, with the login button: the main panel with the user's name.
        QTest::keyClicks(password, QStringLiteral("alice-password"));
        QTest::mouseClick(w.LoginPushButton, Qt::LeftButton);
        ASSERT_TRUE(mireltest::WaitFor([&] { return w.CurrentPage() == KovMainWindow::kMainPanel; }, 60000));
        LoginManager* manager = LoginManager::GetInstance();
        EXPECT_EQ(manager->GetLoginState(), LoginManager::kLogined);
        EXPECT_FALSE(w.displayNameLabel->text().isEmpty());
        EXPECT_FALSE(panel->IsOffline());
        EXPECT_TRUE(mireltest::WaitFor([&] { return !mailCounts.isEmpty(); }, 30000));
        EXPECT_EQ(mailCounts.join(QLatin1Char(',')).toStdString(), "2");
        // The account of the login is saved for the next start, with its password: "记住密码" is
        // ticked while no account is saved.
        QList<SavedAccount> saved;
        ASSERT_TRUE(CAccountManager::GetInstance()->GetAccountList(saved));
        ASSERT_EQ(saved.size(), 1);
        EXPECT_EQ(saved[0].account, "alice");
        EXPECT_EQ(saved[0].rememberPassword, 1);
        EXPECT_EQ(saved[0].password, "alice-password");

        // The operator goes away: the lost connection is told in the toast.
        StopOperator();
        ASSERT_TRUE(mireltest::WaitFor(
            [&] { return TipText(w.onlineTipsDlg).contains(QString::fromUtf8("与服务器连接中断")); }, 60000))
            << TipText(w.onlineTipsDlg).toStdString();
        EXPECT_NE(manager->GetLoginState(), LoginManager::kLogined);
        EXPECT_NE(w.netStatus, 1);

        // It comes back at its old address: the client logs in again by itself.
        StartOperator();
        ASSERT_TRUE(mireltest::WaitFor(
            [&] { return manager->GetLoginState() == LoginManager::kLogined && w.netStatus == 1; }, 90000));
        EXPECT_EQ(w.CurrentPage(), KovMainWindow::kMainPanel);
        manager->Logout();
        mireltest::WaitFor([&] { return manager->GetLoginState() != LoginManager::kLogined; }, 20000);
        // As the program does after its event loop: the service workers stop before the process
        // ends, so none posts an answer (the mail count of the second login) into its clean-up.
        manager->StopClients();
    }
    local.Stop();
}

}  // namespace
