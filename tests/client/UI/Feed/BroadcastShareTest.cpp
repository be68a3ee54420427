// The broadcast window's microblog row over a scripted composer and services: the row's two
// looks, the share cut into pieces with its picture, the send results that publish once, and the
// bind flow (web page or bind dialog by the probe, the platform list's one-shot listener).
#include "client/UI/Feed/BroadcastShare.h"
#include "client/services/Microblog/MicroblogMessages.h"
#include "client/services/Microblog/MicroblogPlatList.h"
#include "tests/client/UI/Feed/FeedUiFixture.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>

#include <memory>

namespace feedui {
namespace {

using KOVXU::BroadcastShare;

// Writes what the row tells it into one list of strings, so a test can check the order of state
// changes and publishing with a single comparison.
class ScriptedComposer : public KOVXU::BroadcastShareComposer
{
public:
    CMultiMediaInfo ShareAttachment() const override { return attachment; }
    void SetSendState(int state) override { events << QStringLiteral("state %1").arg(state); }
    void PublishAfterShare() override { events << QStringLiteral("publish"); }

    CMultiMediaInfo attachment;
    QStringList events;
};

// Plays the services from a script. Posts go to `posts` and the steps of the bind flow to `flow`;
// both are logged before the scripted answer is given, so a refused post is still counted.
class ScriptedShareServices : public KOVXU::BroadcastShareServices
{
public:
    bool HasRequester() override { return requester; }
    int PostText(const QString& text) override
    {
        posts << "text|" + text;
        // Answers are used up from the front, one per post, text and picture alike; once they run
        // out the post is answered with 2, which the row takes as queued. With {2, 8} the first
        // piece is queued and the second refused.
        return answers.isEmpty() ? 2 : answers.takeFirst();
    }
    int PostPicture(const QString& path, const QString& text) override
    {
        posts << "picture|" + path + "|" + text;
        return answers.isEmpty() ? 2 : answers.takeFirst();
    }
    eLum::MicroblogPlatList* PlatList() override { return list.get(); }
    void QueryPlatList() override { flow << "query list"; }
    QString OAuthUrl() override { return QStringLiteral("http://gw/servlet/getOauth2urlServlet?kovtoken=t"); }
    bool ProbeBindPage(const QString& url) override
    {
        flow << "probe " + url;
        return pageThere;
    }
    bool BrowserOpen() override { return browserOpen; }
    void OpenBindPage(QWidget*, const QString& title, const QString& url) override
    {
        flow << "page " + title + " " + url;
    }
    void RunBindDialog(QWidget*) override { flow << "bind dialog"; }

    bool requester = true;
    QList<int> answers;
    QStringList posts;
    // Belongs to the fixture's services and so outlives `window`: the list can still answer after
    // the row is gone.
    std::unique_ptr<eLum::MicroblogPlatList> list = std::make_unique<eLum::MicroblogPlatList>();
    bool pageThere = false;
    bool browserOpen = false;
    QStringList flow;
};

class BroadcastShareTest : public FeedUiFixture
{
protected:
    void SetUp() override
    {
        FeedUiFixture::SetUp();
        // The services are in place before the row is built, so it can't meet a missing instance.
        KOVXU::BroadcastShareServices::setInstance(&services);
        window = new QWidget;
        box = new QCheckBox(window);
        tips = new QLabel(window);
        logo = new QLabel(window);
        share = new BroadcastShare(window, box, tips, logo, &composer);
        // A child is visible only if its window is shown; without this the isVisible() checks on
        // box and logo could never hold.
        window->show();
    }
    void TearDown() override
    {
        // Goes before the instance is reset, so the row never outlives its services. A test that
        // deletes the window itself must set the pointer to null, which makes this delete a no-op.
        delete window;
        KOVXU::BroadcastShareServices::setInstance(nullptr);
        FeedUiFixture::TearDown();
    }

    // Serves as setup and as the server's answer: Update() also calls a listener waiting on the
    // list.
    void ListSina(bool bound)
    {
        eLum::ThirdMicroblogStatus sina;
        sina.weiboid = QStringLiteral("SINA_WEIBO");
        sina.bindinged = bound;
        services.list->Update({sina});
    }

    // Writes a real file, because a picture missing on disk is left out of the share. The
    // directory is removed along with the fixture.
    QString Picture()
    {
        const QString path = dir.path() + "/shot.png";
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        image.save(path, "PNG");
        return path;
    }

    QTemporaryDir dir;
    ScriptedComposer composer;
    ScriptedShareServices services;
    QWidget* window = nullptr;
    QCheckBox* box = nullptr;
    QLabel* tips = nullptr;
    QLabel* logo = nullptr;
    BroadcastShare* share = nullptr;
};

TEST_F(BroadcastShareTest, RowFollowsTheFeedManagersBindAndUnbindResults)
{
    EXPECT_FALSE(share->microblogBound());
    EXPECT_EQ(tips->text(), QStringLiteral("您尚未绑定微博，点击此马上绑定！"));
    EXPECT_TRUE(box->isHidden());
    EXPECT_TRUE(logo->isHidden());
    // Ticked while still unbound, so that the later change of wantsShare() comes from the binding
    // alone.
    box->setChecked(true);

    emit CFeedMgr::GetInstance()->sig_BindMicroblog(true);
    EXPECT_TRUE(share->microblogBound());
    EXPECT_EQ(tips->text(), QStringLiteral("分享到微博"));
    EXPECT_TRUE(tips->styleSheet().contains("#b0440a"));
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(logo->isVisible());
    EXPECT_TRUE(share->wantsShare());

    emit CFeedMgr::GetInstance()->sig_UnBindMicroblog(false);  // a failed unbind keeps the binding
    EXPECT_TRUE(share->microblogBound());
    emit CFeedMgr::GetInstance()->sig_UnBindMicroblog(true);
    EXPECT_FALSE(share->microblogBound());
    EXPECT_EQ(tips->text(), QStringLiteral("您尚未绑定微博，点击此马上绑定！"));
    EXPECT_TRUE(tips->styleSheet().contains("#508ECD"));
    EXPECT_TRUE(box->isHidden());
    EXPECT_TRUE(logo->isHidden());
    // The box keeps its tick, but an unbound row never shares.
    EXPECT_TRUE(box->isChecked());
    EXPECT_FALSE(share->wantsShare());
}

TEST_F(BroadcastShareTest, ShareCutsTheTextAndSendsThePictureWithTheFirstPiece)
{
    const QString picture = Picture();
    const QString longText = QString(300, QChar(0x4E2D));  // 600 bytes: three pieces
    struct Case
    {
        const char* name;
        QString text;
        int type;
        QString file;
        QStringList posts;
    };
    // A piece holds 137 characters: 274 bytes at two bytes each, plus five for the "(1/3)" mark,
    // makes 279. Two such pieces use 274 characters, which leaves 26 for the third.
    const QString first = "(1/3)" + longText.left(137);
    const QString second = "(2/3)" + longText.mid(137, 137);
    const QString third = "(3/3)" + longText.mid(274);
    const Case cases[] = {
        {"picture alone", QString(), MultiMedia_Image, picture, {"picture|" + picture + "|"}},
        {"picture and a long text",
         longText,
         MultiMedia_Image,
         picture,
         {"picture|" + picture + "|" + first, "text|" + second, "text|" + third}},
        {"missing picture", "hello", MultiMedia_Image, dir.path() + "/gone.png", {"text|hello"}},
        {"voice clip is not posted", "hello", MultiMedia_Audio, picture, {"text|hello"}},
    };
    for (const Case& c : cases) {
        services.posts.clear();
        // Starts from an empty attachment so that nothing of the previous case stays behind. The
        // voice case names the existing picture file, which shows that the type decides and not
        // the file.
        composer.attachment = CMultiMediaInfo();
        composer.attachment.m_eType = c.type;
        composer.attachment.m_strSrcFile = c.file;
        EXPECT_TRUE(share->BeginShare(c.text)) << c.name;
        EXPECT_EQ(services.posts, c.posts) << c.name;
    }
    // Queuing alone tells the composer nothing; state and publishing wait for the send results.
    EXPECT_TRUE(composer.events.isEmpty());
}

TEST_F(BroadcastShareTest, ShareThatCannotBeQueuedShowsTheFailureAtOnce)
{
    struct Case
    {
        const char* name;
        bool requester;
        QString text;
        QList<int> answers;
        int posts;
        bool queued;
    };
    // 600 one-byte letters need three pieces. In the last case the second is refused, so `posts`
    // is 2 and the third is never tried, yet BeginShare() returns true because one piece is on its
    // way.
    const Case cases[] = {
        {"no requester", false, "hello", {}, 0, false},
        {"nothing to post", true, QString(), {}, 0, false},
        {"first piece refused", true, QString(600, 'a'), {8}, 1, false},
        // A later refusal stops the rest; the pieces queued still bring their results.
        {"second piece refused", true, QString(600, 'a'), {2, 8}, 2, true},
    };
    for (const Case& c : cases) {
        services.requester = c.requester;
        services.answers = c.answers;
        services.posts.clear();
        composer.events.clear();
        EXPECT_EQ(share->BeginShare(c.text), c.queued) << c.name;
        EXPECT_EQ(services.posts.size(), c.posts) << c.name;
        // The failure state is reported within BeginShare() itself, and just when nothing was
        // queued; a partly queued share stays silent here.
        EXPECT_EQ(composer.events, c.queued ? QStringList() : QStringList{"state 3"}) << c.name;
    }
}

// Plays three results for one share: the failure reports state 3 without ending the share, the
// first success publishes, and the second success adds nothing. The row reacts during the emit, so
// no waiting is needed.
TEST_F(BroadcastShareTest, FirstSuccessfulPiecePublishesTheBroadcastOnce)
{
    ASSERT_TRUE(share->BeginShare(QString(600, 'a')));
    CFeedMgr* feeds = CFeedMgr::GetInstance();
    emit feeds->sig_SinaSendState(eLum::SINA_FAILED);
    emit feeds->sig_SinaSendState(eLum::SINA_SENT);
    emit feeds->sig_SinaSendState(eLum::SINA_SENT);
    EXPECT_EQ(composer.events, (QStringList{"state 3", "publish"}));
    EXPECT_FALSE(share->sharePending());

    // The next shared send publishes again.
    composer.events.clear();
    ASSERT_TRUE(share->BeginShare("again"));
    emit feeds->sig_SinaSendState(eLum::SINA_SENT);
    EXPECT_EQ(composer.events, QStringList{"publish"});
}

TEST_F(BroadcastShareTest, BindLinkOpensTheAuthorisationPageAndReadsTheListOnce)
{
    ListSina(false);
    services.pageThere = true;
    // With a browser already open the click stops after the probe: no second page and no new
    // query.
    services.browserOpen = true;
    QTest::mousePress(tips, Qt::LeftButton);
    EXPECT_EQ(services.flow, QStringList{"probe http://gw/servlet/getOauth2urlServlet?kovtoken=t"});

    services.browserOpen = false;
    services.flow.clear();
    QTest::mousePress(tips, Qt::LeftButton);
    EXPECT_EQ(services.flow,
              (QStringList{"probe http://gw/servlet/getOauth2urlServlet?kovtoken=t",
                           "page 绑定微博 http://gw/servlet/getOauth2urlServlet?kovtoken=t", "query list"}));
    // The list's answer binds the row, and the listener is used once.
    ListSina(true);
    EXPECT_TRUE(share->microblogBound());
    // The row has to be unbound again first; on a bound row a second call of the listener would go
    // unnoticed.
    emit CFeedMgr::GetInstance()->sig_UnBindMicroblog(true);
    ListSina(true);
    EXPECT_FALSE(share->microblogBound());

    // A bound row's tip is no link.
    emit CFeedMgr::GetInstance()->sig_BindMicroblog(true);
    services.flow.clear();
    QTest::mousePress(tips, Qt::LeftButton);
    EXPECT_TRUE(services.flow.isEmpty());
}

TEST_F(BroadcastShareTest, WithoutTheAuthorisationPageTheBindDialogOpensForAListedPlatform)
{
    services.pageThere = false;
    // The list is still empty here, so the click ends after the probe, the one entry in `flow`.
    QTest::mousePress(tips, Qt::LeftButton);  // platform not listed: nothing
    EXPECT_EQ(services.flow.size(), 1);

    ListSina(false);
    services.flow.clear();
    // A send that needs a binding takes the same path as the click on the tip, but also reports
    // state 3. The events hold that one entry, so the click before it reported nothing.
    emit CFeedMgr::GetInstance()->sig_need_bindMicroblog();
    EXPECT_EQ(composer.events, QStringList{"state 3"});
    EXPECT_EQ(services.flow,
              (QStringList{"probe http://gw/servlet/getOauth2urlServlet?kovtoken=t", "bind dialog"}));
}

TEST_F(BroadcastShareTest, RowGoneBeforeTheListAnswersLeavesNoListener)
{
    ListSina(false);
    services.pageThere = true;
    // Leaves a listener waiting on the list, as the page is there and no browser is open.
    QTest::mousePress(tips, Qt::LeftButton);
    delete window;
    // Keeps TearDown() from deleting the window a second time.
    window = nullptr;
    // The test passes by getting through this call; there is no value to compare.
    ListSina(true);  // would call the deleted row
    SUCCEED();
}

}  // namespace
}  // namespace feedui
