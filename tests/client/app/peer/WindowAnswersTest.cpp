// The windows' answers in the program as its wiring (ProgramWiring) installs them,
// against the local operator as the run command sets it up:
// the application tab and centre reach the address book's applications through the current user,
// sharing a chat message reads it from the message manager, and a broadcast's video is known to
// the video widget and comes down through the feed manager.
#include "client/UI/Widget/Video/VideoServices.h"
#include "client/api/FeedData.h"
#include "client/app/ProgramWiring.h"
#include "client/core/RcsClientApp.h"
#include "client/db/DBAccount.h"
#include "client/logic/Feed/CFeedMgr.h"
#include "client/logic/Login/AccountManager.h"
#include "client/logic/Login/CUser.h"
#include "client/logic/Login/LoginManager.h"
#include "client/logic/Message/CMessage.h"
#include "client/logic/Message/MessageManager.h"
#include "client/logic/Panel/PanelServices.h"
#include "client/services/CAB/CABRecords.h"
#include "tests/client/db/SettingsTestSupport.h"
#include "tests/common/OperatorProcess.h"
#include "tests/common/TestSupport.h"
#include "tests/components/chatlink/remote/LocalChatlink.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <memory>

namespace {

class WindowAnswersTest : public settingstest::SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        op.reset(new mireltest::ScriptedOperator(QStringLiteral(MIREL_SOURCE_DIR), tmp.path() + "/operator",
                                                 programDir + "conf/config.ini"));
        ASSERT_TRUE(op->Start()) << op->Output().constData();
        // Before the login manager exists, which subscribes to chatlink's notifications.
        ASSERT_TRUE(local.Start());
        Rcs::RcsClientApp::GetInstance()->MarkRunning();
    }
    void TearDown() override
    {
        LoginManager* manager = LoginManager::GetInstance();
        if (manager->GetLoginState() == LoginManager::kLogined) {
            manager->Logout();
            mireltest::WaitFor([&] { return manager->GetLoginState() != LoginManager::kLogined; }, 20000);
        }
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
    }
    void LogIn()
    {
        LoginManager* manager = LoginManager::GetInstance();
        const int show = 7;
        ASSERT_EQ(manager->Login(QStringLiteral("alice"), QStringLiteral("alice-password"), &show, QString()),
                  0);
        ASSERT_TRUE(
            mireltest::WaitFor([&] { return manager->GetLoginState() == LoginManager::kLogined; }, 60000))
            << "state " << manager->GetLoginState();
    }

    std::unique_ptr<mireltest::ScriptedOperator> op;
    mireltest::LocalChatlink local;
};

// One run of the program's singletons per process, so the whole road is one test.
TEST_F(WindowAnswersTest, ApplicationsASharedMessageAndABroadcastVideo)
{
    ProgramWiring wiring;
    ASSERT_NO_FATAL_FAILURE(LogIn());
    PanelServices* panel = PanelServices::instance();

    // The application centre lists the address book's applications; one added shows on the
    // applications tab, and is gone from it once deleted.
    struct Answers
    {
        int system = 0, mine = 0, added = 0, deleted = 0;
        AppInfoMap systemApps, myApps;
        bool ok = true;
    } got;
    QObject::connect(panel, &PanelServices::SigGetSysAppInfoResult,
                     [&](bool ok, const QString&, const AppInfoMap& apps, int) {
                         ++got.system;
                         got.ok = got.ok && ok;
                         got.systemApps = apps;
                     });
    QObject::connect(panel, &PanelServices::SigGetMyAppInfoResult,
                     [&](bool ok, const QString&, const AppInfoMap& apps) {
                         ++got.mine;
                         got.ok = got.ok && ok;
                         got.myApps = apps;
                     });
    QObject::connect(panel, &PanelServices::SigAddAppResult, [&](bool ok, const QString&) {
        ++got.added;
        got.ok = got.ok && ok;
    });
    QObject::connect(panel, &PanelServices::SigDeleteAppResult, [&](bool ok, const QString&) {
        ++got.deleted;
        got.ok = got.ok && ok;
    });
    // Each list comes first as stored, then as the address book answers; a request is done
    // once both came.
    ASSERT_TRUE(panel->RequestGetSysAppInfo(0));
    ASSERT_TRUE(mireltest::WaitFor([&] { return got.system == 2; }, 30000));
    EXPECT_EQ(got.systemApps.keys(), (QStringList{"101", "102", "103"}));
    const auto myApps = [&] {
        const int before = got.mine;
        panel->RequestGetMyAppInfo();
        EXPECT_TRUE(mireltest::WaitFor([&] { return got.mine == before + 2; }, 30000));
        return got.myApps.keys();
    };
    EXPECT_EQ(myApps(), QStringList());
    ASSERT_TRUE(panel->RequestAddApp({QStringLiteral("101")}));
    ASSERT_TRUE(mireltest::WaitFor([&] { return got.added == 1; }, 30000));
    EXPECT_EQ(myApps(), QStringList{QStringLiteral("101")});
    panel->RequestDeleteApp({QStringLiteral("101")});
    ASSERT_TRUE(mireltest::WaitFor([&] { return got.deleted == 1; }, 30000));
    EXPECT_EQ(myApps(), QStringList());
    EXPECT_TRUE(got.ok);

    // A message alice sent is what sharing it finds.
    MessageSendMsgRequest request;
    // As the chat window writes it.
    request.m_strFrom = CUser::GetInstance()->GetUserID();
    request.m_strTo = QStringLiteral("bob");
    request.m_strReport = QStringLiteral("all");
    request.m_strType = QStringLiteral("chat");
    request.m_strBody = QStringLiteral("worth-sharing");
    request.m_strMsgId = QStringLiteral("share-1");
    ASSERT_EQ(CMessageMgr::GetInstance()->SendOneToOneMessage(request), 0);
    CMessage shared;
    ASSERT_TRUE(mireltest::WaitFor(
        [&] {
            return panel->GetMessageByIndex(
                       MakeOneToOneMessageIndex(QStringLiteral("share-1"), QStringLiteral("bob")), shared) ==
                   0;
        },
        10000));
    EXPECT_TRUE(shared.m_strBody.contains(QStringLiteral("worth-sharing"))) << shared.m_strBody.toStdString();
    CMessage none;
    EXPECT_NE(panel->GetMessageByIndex(
                  MakeOneToOneMessageIndex(QStringLiteral("no-such"), QStringLiteral("bob")), none),
              0);

    // A video broadcast the feed manager holds (as its publish answer leaves it): the video widget
    // knows its address and length, and its clip comes down into the feed's media file.
    const QString feedId = QStringLiteral("feed-video-1");
    const QString url = QStringLiteral("https://127.0.0.1:%1/webportal/startpics/0.png?feed=1")
                            .arg(op->Port(QStringLiteral("portal")));
    FeedPublishFeedResponse published;
    published.m_strResultCode = QStringLiteral("0");
    published.m_strFeedId = feedId;
    published.m_request.m_strSndUsr = CUser::GetInstance()->GetUserID();
    published.m_request.m_strFeedClass = QStringLiteral("4");
    published.m_request.m_strText = QStringLiteral("a clip");
    published.m_request.m_strVideo = url;
    published.m_request.m_strPlayTime = QStringLiteral("7");
    CFeedMgr::GetInstance()->Process_Feed_PublishFeedResponse(published);
    CFeedData feed;
    ASSERT_EQ(CFeedMgr::GetInstance()->GetFeedByID(feedId, feed), 0);
    const QString clip = feed.GetMedia().m_strSrcFile;
    ASSERT_FALSE(clip.isEmpty());
    QFile::remove(clip);

    KOVXU::VideoServices* video = KOVXU::VideoServices::instance();
    KOVXU::FeedVideoInfo info;
    ASSERT_TRUE(video->FeedVideo(feedId, info));
    EXPECT_EQ(info.url, url);
    EXPECT_EQ(info.playSeconds, 7);
    KOVXU::FeedVideoInfo unknown;
    EXPECT_FALSE(video->FeedVideo(QStringLiteral("no-such-feed"), unknown));
    EXPECT_FALSE(video->RequestFeedDownload(QStringLiteral("no-such-feed"), clip));

    int downloads = 0;
    int result = -1;
    QString downloadedFeed;
    QObject::connect(video, &KOVXU::VideoServices::FeedDownloadEvent,
                     [&](int r, const QString& id, int, const QString&, bool) {
                         ++downloads;
                         result = r;
                         downloadedFeed = id;
                     });
    ASSERT_TRUE(video->RequestFeedDownload(feedId, clip));
    ASSERT_TRUE(mireltest::WaitFor([&] { return downloads > 0; }, 30000));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(downloadedFeed, feedId);
    EXPECT_TRUE(QFileInfo(clip).size() > 0) << clip.toStdString();
}

}  // namespace
