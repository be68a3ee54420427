// The feed list page: which page requests go out and when, where fetched and own feeds go in the
// list, the answers to deletions, comments and forwards, and the relative-time refresh.
#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/Feed/BroadcastItem.h"
#include "client/UI/Feed/CatLogListWidget.h"
#include "client/UI/Feed/XBroadcastWidget.h"
#include "client/api/MediaManager.h"
#include "client/api/XmppApi.h"
#include "client/logic/Feed/CFeedMgr.h"
#include "tests/client/UI/Feed/FeedUiFixture.h"
#include "tests/client/UI/common/UiTestSupport.h"
#include "tests/common/TestSupport.h"
#include "tests/platform/compframe/ScriptHost.h"
#include "xml/CXML.h"

#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>

namespace feedui {
namespace {

// The page with its page requests recorded as "newer|id" or "older|id" instead of sent.
class RecordingPage : public KOVXU::XBroadcastWidget
{
public:
    QStringList requests;

protected:
    void RequestFeeds(const QString& feedId, bool newer) override
    {
        requests << QString(newer ? "newer|" : "older|") + feedId;
    }
};

class XBroadcastWidgetTest : public FeedUiFixture
{
protected:
    void SetUp() override
    {
        FeedUiFixture::SetUp();
        page = new RecordingPage;
        page->resize(330, 260);
    }

    // A feed published at minute `minute` of a fixed day.
    static CFeed At(const QString& id, int minute)
    {
        CFeed feed = Feed(id, "amy", "Amy", "text " + id);
        feed.OwnPart().feedTime =
            QDateTime(QDate(2026, 3, 1), QTime(10, 0)).addSecs(60 * minute).toString("yyyy-MM-dd hh:mm:ss");
        return feed;
    }
    static CFeedList Page(const QList<QPair<QString, int>>& feeds)
    {
        CFeedList list;
        for (const auto& f : feeds)
            list.append(At(f.first, f.second));
        return list;
    }
    QStringList Ids() const
    {
        QStringList ids;
        for (QWidget* item : page->listWidget()->getItems())
            ids << static_cast<BroadcastItem*>(item)->getFeed().GetOwnPart().GetFeedID();
        return ids;
    }
    // Fills the list with `count` items (ids f0 newest .. f<count-1>), shown with a scroll range.
    void Fill(int count)
    {
        CFeedList list;
        for (int i = 0; i < count; ++i)
            list.append(At(QString("f%1").arg(i), 1000 - i));
        page->slot_GetRecvFeedResponse(0, list);
        // Every one as an item, as the bottom reached again and again would build them.
        while (page->ShowMoreItems()) {
        }
        page->show();
        ASSERT_TRUE(mireltest::WaitFor([&] { return Bar()->maximum() > 0; }, 30000));
        page->requests.clear();
    }
    // The fixture's settings with the largest list that scrolling still extends.
    void WriteCacheSize(int size)
    {
        WriteConfig(
            "[Friend]\nSecretaryAccount=90001\nMailDomain=mail.test\nServiceMail=svc@mail.test\n"
            "CompanyName=TestCo\n[MaxFeedLocalCacheSize]\nMaxFeedLocalCacheSize=" +
            QByteArray::number(size) + "\n");
    }
    QScrollBar* Bar() const { return page->listWidget()->verticalScrollBar(); }

    RecordingPage* page = nullptr;
};

TEST_F(XBroadcastWidgetTest, FormListAndItemSignals)
{
    EXPECT_EQ(page->listWidget()->objectName(), "currentCatWidget");
    EXPECT_EQ(page->listWidget()->parentWidget(), page);
    EXPECT_EQ(page->refreshButton()->objectName(), "toolButtonRubsh");
    EXPECT_EQ(page->refreshButton()->toolTip(), QStringLiteral("刷新"));
    EXPECT_EQ(page->refreshButton()->size(), QSize(94, 20));
    EXPECT_EQ(page->refreshTimer()->interval(), 30000);
    EXPECT_TRUE(page->refreshTimer()->isActive());
    EXPECT_FALSE(page->fetchInProgress());

    page->AddFeedItem(At("1", 0));
    QSignalSpy friendSpy(page, &KOVXU::XBroadcastWidget::sig_openFriendProInfo);
    QSignalSpy ownSpy(page, &KOVXU::XBroadcastWidget::sig_lookMyProInfo);
    BroadcastItem* item = page->GetItemById("1");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->parentWidget(), page->listWidget()->widget());
    emit item->sig_openFriendProInfo("sys-amy", "amy");
    emit item->sig_lookMyProInfo();
    ASSERT_EQ(friendSpy.count(), 1);
    EXPECT_EQ(friendSpy[0], (QVariantList{"sys-amy", "amy"}));
    EXPECT_EQ(ownSpy.count(), 1);
}

TEST_F(XBroadcastWidgetTest, FetchedFeedsGoInByTimeOnceEach)
{
    // Pages arrive out of time order; a repeated id is not added again (nor updated), and an
    // equal time goes above the listed feed.
    page->slot_GetRecvFeedResponse(0, Page({{"b", 20}, {"d", 5}}));
    page->slot_GetRecvFeedResponse(0, Page({{"a", 30}, {"c", 10}, {"e", 1}}));
    page->slot_GetRecvFeedResponse(0, Page({{"c", 99}, {"c2", 10}, {"z", 40}, {"y", 0}}));
    EXPECT_EQ(Ids(), QStringList({"z", "a", "b", "c2", "c", "d", "e", "y"}));
    EXPECT_EQ(page->GetItemById("c")->getFeed().GetOwnPart().GetFeedTime(),
              At("c", 10).GetOwnPart().GetFeedTime());
    EXPECT_EQ(page->GetItemById("C"), nullptr);
    EXPECT_EQ(page->GetItemById("missing"), nullptr);

    // Numbered feeds of one second: the higher number is the later, whichever comes first.
    page->slot_GetRecvFeedResponse(0, Page({{"32", 70}, {"31", 70}, {"30", 70}}));
    page->slot_GetRecvFeedResponse(0, Page({{"33", 70}, {"29", 70}}));
    EXPECT_EQ(Ids().mid(0, 5), QStringList({"33", "32", "31", "30", "29"}));
    EXPECT_EQ(Ids().mid(5), QStringList({"z", "a", "b", "c2", "c", "d", "e", "y"}));

    // Failed and empty answers change nothing.
    page->slot_GetRecvFeedResponse(-1, Page({{"x", 50}}));
    page->slot_GetRecvFeedResponse(0, CFeedList());
    EXPECT_EQ(page->listWidget()->getItems().size(), 13);
}

TEST_F(XBroadcastWidgetTest, FirstPageFlagAndItsTimeLimit)
{
    page->GetAllBroadcast();
    page->GetAllBroadcast();
    EXPECT_EQ(page->requests, QStringList({"newer|"}));
    EXPECT_TRUE(page->fetchInProgress());
    // While the first page is awaited neither refresh nor the button sends anything.
    EXPECT_FALSE(page->GetNewFeed());
    page->on_toolButtonRubsh_clicked();
    EXPECT_EQ(page->requests.size(), 1);

    // Any answer, failed or empty too, lets the list ask again.
    page->slot_GetRecvFeedResponse(-1, CFeedList());
    EXPECT_FALSE(page->fetchInProgress());
    page->GetAllBroadcast();
    EXPECT_EQ(page->requests.size(), 2);

    // The manager stays silent on a failed or empty page: the flag lapses after its time limit.
    page->setFetchTimeLimit(50);
    page->slot_GetRecvFeedResponse(0, CFeedList());
    page->GetAllBroadcast();
    EXPECT_TRUE(page->fetchInProgress());
    ASSERT_TRUE(mireltest::WaitFor([&] { return !page->fetchInProgress(); }, 30000));
    page->GetAllBroadcast();
    EXPECT_EQ(page->requests, QStringList({"newer|", "newer|", "newer|", "newer|"}));

    // An empty list refreshes with the newest page, without waiting for it.
    page->slot_GetRecvFeedResponse(0, CFeedList());
    EXPECT_TRUE(page->GetNewFeed());
    EXPECT_FALSE(page->fetchInProgress());
    page->slot_GetRecvFeedResponse(0, Page({{"a", 1}}));
    EXPECT_TRUE(page->GetNewFeed());
    EXPECT_EQ(page->requests.mid(4), QStringList({"newer|", "newer|a"}));
}

TEST_F(XBroadcastWidgetTest, OfflineRequestsNothing)
{
    Fill(12);
    Login(8);
    page->GetAllBroadcast();
    EXPECT_FALSE(page->GetNewFeed());
    page->on_toolButtonRubsh_clicked();
    page->slot_RecvFeed(true);
    Bar()->setValue(Bar()->maximum());
    Bar()->setValue(Bar()->minimum());
    EXPECT_TRUE(page->requests.isEmpty());
    EXPECT_FALSE(page->fetchInProgress());
}

TEST_F(XBroadcastWidgetTest, ScrollingNoticesAndRefresh)
{
    Fill(12);
    // The bottom asks for the older page, the top for the newer feeds.
    Bar()->setValue(Bar()->maximum());
    Bar()->setValue(Bar()->minimum());
    EXPECT_EQ(page->requests, QStringList({"older|f11", "newer|f0"}));
    page->requests.clear();

    // A notice is taken at the top only; false does nothing.
    page->slot_RecvFeed(false);
    page->slot_RecvFeed(true);
    Bar()->setValue(Bar()->maximum() / 2);
    page->slot_RecvFeed(true);
    EXPECT_EQ(page->requests, QStringList({"newer|f0"}));
    page->requests.clear();

    // The button while scrolled down reads the list anew: the newest page in place of the listed
    // feeds, so one deleted since is gone and the rest come back as the server has them.
    page->on_toolButtonRubsh_clicked();
    EXPECT_EQ(page->requests, QStringList({"newer|"}));
    EXPECT_TRUE(page->fetchInProgress());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(page->listWidget()->getItems().isEmpty());
    page->slot_GetRecvFeedResponse(0, Page({{"f0", 12}, {"f2", 10}}));
    EXPECT_EQ(Ids(), QStringList({"f0", "f2"}));
    EXPECT_EQ(Bar()->value(), 0);
    page->requests.clear();
    Fill(12);
    page->requests.clear();

    // While the first page is awaited the bottom and the button ask nothing and the slider stays.
    page->GetAllBroadcast();
    page->requests.clear();
    const int middle = Bar()->maximum() / 2;
    Bar()->setValue(middle);
    page->on_toolButtonRubsh_clicked();
    EXPECT_EQ(Bar()->value(), middle);
    Bar()->setValue(Bar()->maximum());
    EXPECT_TRUE(page->requests.isEmpty());
}

TEST_F(XBroadcastWidgetTest, ItemsAreBuiltAPageAtATimeAsTheBottomIsReached)
{
    const int page1 = KOVXU::XBroadcastWidget::kShownPage;
    page->show();
    // A server page of 25, newest first: the newest of them become items, the rest wait.
    CFeedList list;
    for (int i = 0; i < 25; ++i)
        list.append(At(QString("f%1").arg(i), 1000 - i));
    page->slot_GetRecvFeedResponse(0, list);
    ASSERT_EQ(page->listWidget()->getItems().size(), page1);
    EXPECT_EQ(page->waitingCount(), 25 - page1);
    EXPECT_EQ(Ids().last(), QString("f%1").arg(page1 - 1));
    // A waiting feed is listed: fetched again it is not added twice; a feed later than the items'
    // last goes among them, one earlier than every feed below the waiting ones.
    page->slot_GetRecvFeedResponse(0, Page({{"f12", 988}, {"mid", 995}, {"old", 1}}));
    EXPECT_EQ(page->waitingCount(), 25 - page1 + 1);
    EXPECT_EQ(Ids()[5], "mid");
    ASSERT_TRUE(mireltest::WaitFor([&] { return Bar()->maximum() > 0; }, 30000));
    page->requests.clear();

    // Each reach of the bottom builds the next page of them, in order, and asks nothing.
    QStringList expected = Ids();
    for (int i = page1; i < 25; ++i)
        expected << QString("f%1").arg(i);
    expected << "old";
    while (page->waitingCount() > 0) {
        const int before = page->listWidget()->getItems().size();
        Bar()->setValue(Bar()->maximum() - 1);
        Bar()->setValue(Bar()->maximum());
        ASSERT_GT(page->listWidget()->getItems().size(), before);
        QTest::qWait(20);  // laid out
    }
    EXPECT_EQ(Ids(), expected);
    EXPECT_TRUE(page->requests.isEmpty()) << page->requests.join(",").toStdString();
    // None wait: the bottom asks the server for the page older than the last item.
    Bar()->setValue(Bar()->maximum() - 1);
    Bar()->setValue(Bar()->maximum());
    EXPECT_EQ(page->requests, QStringList({"older|old"}));

    // A confirmed deletion of a waiting feed takes it out; the refresh forgets the waiting ones.
    page->DeleteAllFeedItems();
    page->slot_GetRecvFeedResponse(0, list);
    page->slot_DeleteFeedResponse(0, "f24");
    page->slot_DeleteFeedResponse(-1, "f23");
    EXPECT_EQ(page->waitingCount(), 25 - page1 - 1);
    page->DeleteAllFeedItems();
    EXPECT_EQ(page->waitingCount(), 0);
}

// Items too few to fill the list leave no bottom to reach: the waiting feeds show without one.
TEST_F(XBroadcastWidgetTest, WaitingFeedsShowWhenTheItemsDoNotFillTheList)
{
    page->resize(330, 4000);
    page->show();
    CFeedList list;
    for (int i = 0; i < 15; ++i)
        list.append(At(QString("f%1").arg(i), 1000 - i));
    page->slot_GetRecvFeedResponse(0, list);
    EXPECT_TRUE(mireltest::WaitFor([&] { return page->waitingCount() == 0; }, 30000));
    EXPECT_EQ(page->listWidget()->getItems().size(), 15);
}

// Items far out of the view are hidden, keeping their room: the list is as tall as with all of
// them shown, and scrolling brings the hidden ones back as it hides those it leaves.
TEST_F(XBroadcastWidgetTest, ItemsFarOutOfTheViewAreHiddenAndKeepTheirRoom)
{
    Fill(40);
    const auto shown = [&] {
        QStringList ids;
        for (QWidget* item : page->listWidget()->getItems())
            if (item->isVisible())
                ids << static_cast<BroadcastItem*>(item)->getFeed().GetOwnPart().GetFeedID();
        return ids;
    };
    ASSERT_TRUE(mireltest::WaitFor([&] { return !shown().contains("f39"); }, 30000))
        << shown().join(",").toStdString();
    EXPECT_TRUE(shown().contains("f0"));
    EXPECT_LT(shown().size(), 20);
    // The room of every item stays: the list is as tall as the items and their gaps.
    int height = 0;
    for (QWidget* item : page->listWidget()->getItems())
        height += item->height();
    EXPECT_GE(page->listWidget()->widget()->height(), height);

    Bar()->setValue(Bar()->maximum() - 1);
    EXPECT_TRUE(mireltest::WaitFor([&] { return shown().contains("f39") && !shown().contains("f0"); }, 30000))
        << shown().join(",").toStdString();
    Bar()->setValue(0);
    EXPECT_TRUE(mireltest::WaitFor([&] { return shown().contains("f0") && !shown().contains("f39"); }, 30000))
        << shown().join(",").toStdString();
}

TEST_F(XBroadcastWidgetTest, ScrollingStopsBeyondTheCacheSize)
{
    WriteCacheSize(12);
    Fill(12);
    Bar()->setValue(Bar()->maximum());
    EXPECT_EQ(page->requests, QStringList({"older|f11"}));
    page->requests.clear();
    // The setting is read at each scroll: one item more than it allows stops both ends.
    WriteCacheSize(11);
    Bar()->setValue(Bar()->minimum());
    Bar()->setValue(Bar()->maximum());
    EXPECT_TRUE(page->requests.isEmpty());
    // The notice at the top and the button still ask (the button's move to the top asks nothing
    // more).
    Bar()->setValue(Bar()->minimum());
    EXPECT_TRUE(page->requests.isEmpty());
    page->slot_RecvFeed(true);
    EXPECT_EQ(page->requests, QStringList({"newer|f0"}));
    page->on_toolButtonRubsh_clicked();
    EXPECT_EQ(page->requests, QStringList({"newer|f0", "newer|"}));
}

TEST_F(XBroadcastWidgetTest, OwnFeedsGoOnTopAndAnswersShowTheirFailures)
{
    page->slot_GetRecvFeedResponse(0, Page({{"old", 1}}));
    page->slot_PublishFeedResponse(0, At("mine", 0));
    page->slot_PublishFeedResponse(0, At("mine", 0));
    page->slot_ForwardResponse(0, At("fwd", 0));
    page->slot_PublishFeedResponse(-1, At("bad", 0));
    page->slot_ForwardResponse(-1, At("bad2", 0));
    page->slot_GetRecvFeedResponse(0, Page({{"mine", 5}}));
    EXPECT_EQ(Ids(), QStringList({"fwd", "mine", "mine", "old"}));

    // The page is hidden: its boxes still show.
    struct Case
    {
        std::function<void()> act;
        QString box;
    };
    const QList<Case> cases = {
        {[&] { page->slot_ForwardResponse(204009146, CFeed()); },
         QStringLiteral("原始广播已经被删除，不能进行转发！")},
        {[&] { page->slot_CommentResponse(-1, CFeedCmnt()); }, QStringLiteral("广播评论失败！")},
        {[&] { page->slot_CommentResponse(204009165, CFeedCmnt()); },
         QStringLiteral("该广播已删除，不能进行评论！")},
        {[&] { page->slot_CommentResponse(0, CFeedCmnt()); }, QString()},
        {[&] { page->slot_CommentResponse(204009146, CFeedCmnt()); }, QString()},
        {[&] { page->slot_ForwardResponse(204009165, CFeed()); }, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(uitest::BoxOf(c.act), c.box);
    EXPECT_EQ(page->listWidget()->getItems().size(), 4);
}

TEST_F(XBroadcastWidgetTest, TimesAreRefreshedWhileHidden)
{
    CFeedList list;
    list << Feed("1", "amy", "Amy", "x") << Feed("2", "amy", "Amy", "y");
    page->slot_GetRecvFeedResponse(0, list);
    QList<QLabel*> labels;
    QStringList times;
    for (QWidget* item : page->listWidget()->getItems()) {
        labels << Child<QLabel>(item, "labelTime");
        labels.last()->setText("stale");
        times << static_cast<BroadcastItem*>(item)->getFeed().GetOwnPart().GetFeedTime();
    }
    page->refreshTimer()->start(20);
    ASSERT_FALSE(page->isVisible());
    // Each label comes to read what the time rules say of its feed's time at this moment: a minute
    // ago, or "1天前" once midnight has passed since.
    const auto refreshed = [&] {
        for (int i = 0; i < labels.size(); ++i) {
            if (labels[i]->text() != FormatRelativeTime(times[i]))
                return false;
        }
        return true;
    };
    EXPECT_TRUE(mireltest::WaitFor(refreshed, 30000));
}

// avdeck with one device of each kind, taking every command, for the clip played by an item.
class XBroadcastClipTest : public XBroadcastWidgetTest
{
protected:
    void SetUp() override
    {
        XBroadcastWidgetTest::SetUp();
        AnswerAvdeck(host);
        MediaManager::GetInstance()->PlayMediaStop();
    }
    void TearDown() override
    {
        MediaManager::GetInstance()->PlayMediaStop();
        XBroadcastWidgetTest::TearDown();
    }
    // Lists a voice feed and starts its clip.
    BroadcastItem* Playing(const QString& id, int minute)
    {
        CFeed feed = At(id, minute);
        AddMedia(feed.OwnPart(), MultiMedia_Audio, "http://h/get?fileid=" + id + ".amr", true, 3);
        page->AddFeedItem(feed);
        BroadcastItem* item = page->GetItemById(id);
        item->openFileInFeed("audio:mirel");
        return item;
    }
    static bool ClipPlays()
    {
        QString file;
        return MediaManager::GetInstance()->GetPlayingAudioFile(file) && !file.isEmpty();
    }

    compframe::ScriptHost host;
};

TEST_F(XBroadcastClipTest, DeletionAnswers)
{
    page->slot_GetRecvFeedResponse(0, Page({{"a", 3}, {"b", 2}}));
    BroadcastItem* voice = Playing("v", 1);
    ASSERT_TRUE(ClipPlays());
    ASSERT_EQ(BroadcastItem::playingItem(), voice);

    // A failed deletion keeps the item and lets the user try again.
    BroadcastItem* a = page->GetItemById("a");
    a->m_strDeletingFeedId = "a";
    a->setDeleteEnabled(false);
    EXPECT_EQ(uitest::BoxOf([&] { page->slot_DeleteFeedResponse(204000000, "a"); }),
              QStringLiteral("删除广播失败！"));
    EXPECT_EQ(page->GetItemById("a"), a);
    EXPECT_TRUE(a->m_strDeletingFeedId.isEmpty());
    EXPECT_TRUE(a->deleteEnabled());
    // Another item's deletion leaves the clip playing; an unknown id does nothing.
    EXPECT_EQ(uitest::BoxOf([&] { page->slot_DeleteFeedResponse(0, "b"); }), QString());
    EXPECT_EQ(uitest::BoxOf([&] { page->slot_DeleteFeedResponse(1, "nope"); }), QString());
    EXPECT_TRUE(ClipPlays());
    EXPECT_EQ(Ids(), QStringList({"a", "v"}));

    // Deleting the playing item stops its clip before the item goes.
    QPointer<BroadcastItem> gone = voice;
    page->slot_DeleteFeedResponse(0, "v");
    EXPECT_FALSE(ClipPlays());
    EXPECT_EQ(BroadcastItem::playingItem(), nullptr);
    EXPECT_EQ(Ids(), QStringList({"a"}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
}

TEST_F(XBroadcastClipTest, ClearingStopsTheClipAndKeepsTheFlag)
{
    page->slot_GetRecvFeedResponse(0, Page({{"a", 3}}));
    Playing("v", 1);
    page->GetAllBroadcast();
    page->DeleteAllFeedItems();
    EXPECT_FALSE(ClipPlays());
    EXPECT_EQ(BroadcastItem::playingItem(), nullptr);
    EXPECT_TRUE(page->listWidget()->getItems().isEmpty());
    EXPECT_TRUE(page->fetchInProgress());
    // The answer of the first page still fills the emptied list; the next showing asks nothing.
    page->slot_GetRecvFeedResponse(0, Page({{"a", 3}}));
    EXPECT_EQ(Ids(), QStringList({"a"}));
    page->DeleteAllFeedItems();
    page->DeleteAllFeedItems();
    EXPECT_TRUE(page->listWidget()->getItems().isEmpty());
}

}  // namespace
}  // namespace feedui
