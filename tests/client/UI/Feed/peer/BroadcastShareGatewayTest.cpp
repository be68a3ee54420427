// The broadcast window's microblog row against the operator's microblog gateway on loopback,
// through the real microblog service: the binding made there turns the row bound through the
// feed manager, a 300-character share reaches the gateway as two numbered pieces in order and
// publishes the broadcast once, and the need-bind answer opens the gateway's authorisation page
// after the real probe (the bind dialog when the gateway has no such page).
#include "client/UI/Feed/BroadcastShare.h"
#include "client/core/KovAuthMgr.h"
#include "client/core/RcsLogHolder.h"
#include "client/core/UrlConfigMap.h"
#include "client/core/log/LogOne.h"
#include "client/logic/Feed/CFeedMgr.h"
#include "client/services/Microblog/MicroblogPlatList.h"
#include "client/services/Microblog/MicroblogServer.h"
#include "operator/auth/HttpPeerServer.h"
#include "operator/microblog/MicroblogGateway.h"
#include "tests/client/core/ConfigFixture.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QJsonObject>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

using mirelpeers::HttpPeerRequest;

namespace {

const char kToken[] = "alice-token-5678";
const QString kSina = QStringLiteral("SINA_WEIBO");

class RecordingComposer : public KOVXU::BroadcastShareComposer
{
public:
    CMultiMediaInfo ShareAttachment() const override { return {}; }
    void SetSendState(int state) override { events << QStringLiteral("state %1").arg(state); }
    void PublishAfterShare() override { events << QStringLiteral("publish"); }
    QStringList events;
};

// The program's services, but the dialogs are only recorded (they would wait for a user).
class NoDialogServices : public KOVXU::BroadcastShareServices
{
public:
    void OpenBindPage(QWidget*, const QString& title, const QString& url) override
    {
        opened << title + " " + url;
    }
    void RunBindDialog(QWidget*) override { opened << QStringLiteral("bind dialog"); }
    QStringList opened;
};

class BroadcastShareGatewayTest : public ConfigFixture
{
protected:
    void SetUp() override
    {
        ConfigFixture::SetUp();
        logPath = (tmp.path() + "/trace.log").toStdString();
        savedLog = *RcsMessageLogHandle();
        log = CreateLog(logPath.c_str());
        log->SetLevel(3);
        *RcsMessageLogHandle() = log;
        ASSERT_TRUE(gateway.Open(tmp.path() + "/microblog"));
        ASSERT_TRUE(http.Start([this](const HttpPeerRequest& r) { return gateway.Handle(r); }));
        KovAuthMgr::GetInstance().SetAuthInfo(QStringLiteral("sys-alice"), QStringLiteral("alice"),
                                              QString::fromLatin1(kToken), 3600);
        UrlConfigMap::GetInstance().Replace({{QStringLiteral("mbplaturl"), http.BaseUrl() + "/"}});
        eLum::MicroblogServer::GetInstance().Start();
        ASSERT_NE(eLum::MicroblogServer::GetInstance().GetRequester(), nullptr);
        KOVXU::BroadcastShareServices::setInstance(&services);
        window = new QWidget;
        box = new QCheckBox(window);
        tips = new QLabel(window);
        logo = new QLabel(window);
        share = new KOVXU::BroadcastShare(window, box, tips, logo, &composer);
    }
    void TearDown() override
    {
        delete window;
        KOVXU::BroadcastShareServices::setInstance(nullptr);
        eLum::MicroblogServer::GetInstance().Stop();
        http.Stop();
        *RcsMessageLogHandle() = savedLog;
        ConfigFixture::TearDown();
    }

    void Configure(bool oauth)
    {
        gateway.Load(QJsonObject{{"microblog", QJsonObject{{"failText", "#fail"}, {"oauth", oauth}}}});
    }

    // The gateway's platform list in the service's list.
    eLum::ThirdMicroblogInfo* ListPlatforms()
    {
        eLum::MicroblogPlatList* list = eLum::MicroblogServer::GetInstance().GetPlatList();
        eLum::MicroblogServer::GetInstance().QueryPlatList();
        EXPECT_TRUE(mireltest::WaitFor([&] { return list->FindPlat(kSina) != nullptr; }, 30000));
        return list->FindPlat(kSina);
    }

    // Binds alice's microblog account at the gateway; the row hears of it from the feed manager.
    void Bind()
    {
        eLum::ThirdMicroblogInfo* sina = ListPlatforms();
        ASSERT_NE(sina, nullptr);
        ASSERT_EQ(eLum::MicroblogServer::GetInstance().GetRequester()->BindThridPlatform(
                      1, kSina, QStringLiteral("alice@weibo"), QStringLiteral("mb-secret"), sina),
                  eLum::MicroblogRequester::kQueued);
        ASSERT_TRUE(mireltest::WaitFor([&] { return share->microblogBound(); }, 30000));
    }

    QByteArray LogText() const
    {
        QFile file(QString::fromStdString(logPath));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::string logPath;
    LogOne* savedLog = nullptr;
    LogOne* log = nullptr;
    mirelpeers::MicroblogGateway gateway{[](const QString& user, const QString& token) {
        return user == QLatin1String("alice") && token == QLatin1String(kToken);
    }};
    mirelpeers::HttpPeerServer http;
    RecordingComposer composer;
    NoDialogServices services;
    QWidget* window = nullptr;
    QCheckBox* box = nullptr;
    QLabel* tips = nullptr;
    QLabel* logo = nullptr;
    KOVXU::BroadcastShare* share = nullptr;
};

TEST_F(BroadcastShareGatewayTest, LongShareArrivesInTwoPiecesAndPublishesOnce)
{
    Configure(true);
    Bind();
    box->setChecked(true);
    ASSERT_TRUE(share->wantsShare());

    QString text;
    for (int i = 0; text.size() < 300; ++i)
        text += QStringLiteral("word%1 ").arg(i, 3, 10, QLatin1Char('0'));
    text.truncate(300);
    QSignalSpy results(CFeedMgr::GetInstance(), &CFeedMgr::sig_SinaSendState);
    ASSERT_TRUE(share->BeginShare(text));
    ASSERT_TRUE(mireltest::WaitFor([&] { return results.size() >= 2; }, 60000));

    const auto posts = gateway.BindingOf(QStringLiteral("alice")).posts;
    ASSERT_EQ(posts.size(), 2);
    EXPECT_EQ(posts[0].text, "(1/2)" + text.left(275));
    EXPECT_EQ(posts[1].text, "(2/2)" + text.mid(275));
    EXPECT_EQ(composer.events, QStringList{"publish"});
}

TEST_F(BroadcastShareGatewayTest, NeedBindAnswerOpensTheAuthorisationPageOrTheBindDialog)
{
    for (const bool oauth : {true, false}) {
        Configure(oauth);
        ASSERT_NE(ListPlatforms(), nullptr);
        services.opened.clear();
        composer.events.clear();
        // Not bound at the gateway: the post is answered with the request to bind.
        ASSERT_TRUE(share->BeginShare(QStringLiteral("hello")));
        ASSERT_TRUE(mireltest::WaitFor([&] { return !services.opened.isEmpty(); }, 60000)) << oauth;
        EXPECT_EQ(composer.events, QStringList{"state 3"});
        if (oauth) {
            EXPECT_TRUE(services.opened.front().startsWith("绑定微博 " + http.BaseUrl() +
                                                           "/servlet/getOauth2urlServlet?kovaccount="));
        } else {
            EXPECT_EQ(services.opened, QStringList{"bind dialog"});
        }
    }
    // The authorisation address carries the login token; the log holds neither.
    const QByteArray logged = LogText();
    EXPECT_TRUE(logged.contains("start shared!"));
    EXPECT_FALSE(logged.contains(kToken));
    EXPECT_FALSE(logged.contains("getOauth2urlServlet"));
}

}  // namespace
