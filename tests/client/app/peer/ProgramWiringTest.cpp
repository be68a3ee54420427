// The program's parts wired into one another (ProgramWiring), against the local operator as the
// run command sets it up: the start-picture query of a first start leaves the operator's pair,
// which the login page of the next start shows; after a login the current user loads the
// server-side settings and reads the portal's codes as texts; an application icon comes down
// through the download service and the own avatar goes up through the upload service; the message
// manager's group questions reach the group manager.
#include "client/app/ProgramWiring.h"
#include "client/core/ClientConfig.h"
#include "client/core/RcsClientApp.h"
#include "client/core/UrlConfigMap.h"
#include "client/core/log/LogOneImpl.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/db/DBAccount.h"
#include "client/db/DBSysConfig.h"
#include "client/logic/Group/CGroupMgr.h"
#include "client/logic/Login/AccountManager.h"
#include "client/logic/Login/CUser.h"
#include "client/logic/Login/LoginManager.h"
#include "client/logic/Login/StartPicMgr.h"
#include "client/logic/Login/UpgradeProgram.h"
#include "client/logic/Message/MessageManagerServices.h"
#include "client/logic/Settings/CSettings.h"
#include "client/services/CAB/FaceManager.h"
#include "tests/client/db/SettingsTestSupport.h"
#include "tests/common/OperatorProcess.h"
#include "tests/common/TestSupport.h"
#include "tests/components/chatlink/remote/LocalChatlink.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QImage>
#include <QtTest/QSignalSpy>

#include <algorithm>
#include <initializer_list>
#include <memory>

namespace {

// The program's message log, in a file of the process's own: a failed step shows what the parts
// logged. It is made once and kept to the end of the process, since threads of the singletons may
// still write after the test.
QString ProgramLogPath()
{
    static const QString path = [] {
        const QString file =
            QDir::tempPath() +
            QStringLiteral("/mirel-program-wiring-%1.log").arg(QCoreApplication::applicationPid());
        QFile::remove(file);
        static LogOne* slot = new LogOneImpl(file.toLocal8Bit().constData());
        Rcs::SetTraceLog(&slot);
        return file;
    }();
    return path;
}

// The entries of the log whose heading names one of `tags`, for a failure message.
std::string LoggedLines(std::initializer_list<const char*> tags)
{
    QFile file(ProgramLogPath());
    if (!file.open(QIODevice::ReadOnly))
        return "(no log)";
    // An entry is its heading line (with the function's name) and the lines up to the next one.
    QByteArray lines;
    bool inEntry = false;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith('['))
            inEntry =
                std::any_of(tags.begin(), tags.end(), [&](const char* tag) { return line.contains(tag); });
        if (inEntry)
            lines += line.trimmed() + '\n';
    }
    return lines.isEmpty() ? std::string("(nothing logged)") : lines.toStdString();
}

class ProgramWiringTest : public settingstest::SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // Before the program's threads start, which read the log's slot.
        ProgramLogPath();
        op.reset(new mireltest::ScriptedOperator(QStringLiteral(MIREL_SOURCE_DIR), tmp.path() + "/operator",
                                                 programDir + "conf/config.ini"));
        ASSERT_TRUE(op->Start()) << op->Output().constData();
        // Before the login manager exists, which subscribes to chatlink's notifications.
        ASSERT_TRUE(local.Start());
        // As the start-up marks it; the address-book client works only in a running program.
        Rcs::RcsClientApp::GetInstance()->MarkRunning();
    }
    void TearDown() override
    {
        LoginManager* manager = LoginManager::GetInstance();
        if (manager->GetLoginState() == LoginManager::kLogined) {
            manager->Logout();
            mireltest::WaitFor([&] { return manager->GetLoginState() != LoginManager::kLogined; }, 20000);
        }
        // As the program does after its event loop: the service workers end before Qt's clean-up,
        // which would otherwise meet their last posts.
        manager->StopClients();
        Rcs::RcsClientApp::GetInstance()->MarkStopped();
        local.Stop();
        op.reset();
        CAccountManager::ReleaseInstance();
        delete accountDBCon;
        accountDBCon = nullptr;
        delete sysDBCon;
        sysDBCon = nullptr;
        SettingsFixture::TearDown();
        QFile::remove(ProgramLogPath());
    }
    // Alice logs in through the program's login manager and current user.
    void LogIn()
    {
        LoginManager* manager = LoginManager::GetInstance();
        const int show = 7;
        ASSERT_EQ(manager->Login(QStringLiteral("alice"), QStringLiteral("alice-password"), &show, QString()),
                  0);
        QStringList results;
        QObject::connect(manager, &LoginManager::SigLoginResult, [&](E_Login_Result r, const QString& text) {
            results << QStringLiteral("%1 %2").arg(r).arg(text);
        });
        ASSERT_TRUE(
            mireltest::WaitFor([&] { return manager->GetLoginState() == LoginManager::kLogined; }, 60000))
            << results.join(" | ").toStdString() << " state " << manager->GetLoginState();
    }

    std::unique_ptr<mireltest::ScriptedOperator> op;
    mireltest::LocalChatlink local;
};

// One run of the program's singletons (login manager, current user, start pictures) per process,
// so the whole road is one test.
TEST_F(ProgramWiringTest, StartPicturesSettingsAndAvatarTransfers)
{
    // The run command points short messages at the operator's own domain.
    EXPECT_EQ(GetMulticatJID(), QStringLiteral("multicast.mirel.test"));
    EXPECT_EQ(GetMobileXmppDomain(), QStringLiteral("@mirel.test/msisdn"));
    // It points the version checks at the operator's version server, which answers them: a new
    // user's "软件升级" reports no failure.
    const QString version = QStringLiteral("127.0.0.1:%1").arg(op->Port(QStringLiteral("version")));
    EXPECT_EQ(GetVersionServer().toStdString(), version.toStdString());
    EXPECT_EQ(UrlConfigMap::GetOUSUrl().toStdString(),
              QStringLiteral("http://%1/OUS/webService/checkVersion.action").arg(version).toStdString());
    EXPECT_TRUE(SendVersionCheck());
    // A first start: nothing cached, the built-in pair; the query fetches the operator's pair.
    {
        ProgramWiring wiring;
        EXPECT_TRUE(StartPicMgr::GetInstance()->GetStartBackground0().endsWith("/Background_0.png"));
        wiring.MainWindowMade();
        // A query and two downloads over TLS, each allowed 30 s: under a sanitizer on a loaded
        // machine (the operator built with it too) they take far longer than the usual second.
        ASSERT_TRUE(mireltest::WaitFor(
            [] {
                ConfigPair stored;
                DBSysConfig::DB_Config_GetConfig(QStringLiteral("StartPic1"), stored);
                return !stored.second.isEmpty();
            },
            mireltest::kLongestWaitMs))
            << "the downloaded start pictures were not stored (StartPic1); the log:\n"
            << LoggedLines({"StartPicMgr", "XMLHttpTransport", "Http"});
    }
    // The next start chooses the downloaded pair: the login page shows the operator's picture.
    StartPicMgr next;
    next.Init();
    const QString shown = next.GetStartBackground0();
    EXPECT_TRUE(shown.startsWith(GetPublicDBDir())) << shown.toStdString();
    EXPECT_FALSE(QImage(shown).isNull()) << shown.toStdString();
    EXPECT_FALSE(QImage(next.GetStartBackground1()).isNull());

    // The next start logs in.
    ProgramWiring wiring;
    ASSERT_NO_FATAL_FAILURE(LogIn());
    CUser* user = CUser::GetInstance();

    // The own profile answer loads the server-side settings; codes read as the portal's texts.
    QSignalSpy profile(user, &CUser::SigGetMyDetailInfoResult);
    user->RequestGetSelfInfo();
    ASSERT_TRUE(mireltest::WaitFor([&] { return !profile.isEmpty(); }, 30000));
    EXPECT_TRUE(profile.first().at(0).toBool());
    EXPECT_TRUE(CSettings::instance()->IsInitReady());
    ASSERT_TRUE(user->Hooks().retCodeText);
    QString table;
    CSettings::GetRetCodeText(209003004, table);
    EXPECT_FALSE(table.isEmpty());
    EXPECT_EQ(user->Hooks().retCodeText(QStringLiteral("209003004")), table);

    // An application icon on one of the operator's servers (the portal, which serves the start
    // pictures too) comes down through the download service.
    const int pictures = op->Port(QStringLiteral("portal"));
    ASSERT_GT(pictures, 0);
    CFaceManager* faces = CFaceManager::GetInstance();
    QSignalSpy icon(faces, &CFaceManager::SignalAppIcon);
    ASSERT_TRUE(faces->RequestFace(
        QStringLiteral("app-1"),
        QStringLiteral("https://127.0.0.1:%1/webportal/startpics/0.png?app=1").arg(pictures),
        CFaceManager::kAppIcon));
    ASSERT_TRUE(mireltest::WaitFor([&] { return !icon.isEmpty(); }, 30000));
    EXPECT_EQ(icon.first().at(0).toString(), QStringLiteral("app-1"));
    EXPECT_TRUE(icon.first().at(1).toBool());
    EXPECT_FALSE(QImage(icon.first().at(2).toString()).isNull());

    // The own avatar goes up through the upload service; the profile then names its address.
    const QString picture = tmp.path() + "/me.png";
    ASSERT_TRUE(QFile::copy(icon.first().at(2).toString(), picture));
    QSignalSpy updated(user, &CUser::SigUpdateMyInfoResult);
    ASSERT_TRUE(user->SetPersonalAvatar(picture, QString()));
    ASSERT_TRUE(mireltest::WaitFor([&] { return !updated.isEmpty(); }, 30000));
    EXPECT_TRUE(updated.first().at(0).toBool());
    EXPECT_TRUE(user->GetPhotoUrl().startsWith(QStringLiteral("https://127.0.0.1:")))
        << user->GetPhotoUrl().toStdString();

    // The message manager's group questions are the group manager's answers.
    const MessageManagerServices& services = MessageManagerServices::Get();
    const QString group = QStringLiteral("wired-group");
    EXPECT_FALSE(services.IsGroupExist(group));
    CGroupSummary summary;
    summary.m_strGroupID = group;
    ASSERT_TRUE(CGroupMgr::GetInstance()->InsertGroupSummary(summary));
    ASSERT_TRUE(CGroupMgr::GetInstance()->SetGroupMsgPolicy(group, 2));
    EXPECT_TRUE(services.IsGroupExist(group));
    EXPECT_EQ(services.GroupMsgPolicy(group), 2);
    CGroupMgr::GetInstance()->RemoveGroupSummary(group);
    CGroupMgr::GetInstance()->RemoveGroupMsgPolicy(group);
}

}  // namespace
