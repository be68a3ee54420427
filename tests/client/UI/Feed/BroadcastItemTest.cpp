// The feed item: what it shows, hover and delete, the link dispatch to profiles, web pages and
// pictures, the counters and names the feed manager sends, media downloads, and one voice clip
// at a time across items (against a scripted media component).
#include "client/UI/Feed/BroadcastItem.h"
#include "client/UI/Feed/ViewBrodcast.h"
#include "client/UI/Friend/FriendProfileDlg.h"
#include "client/UI/Group/ChoiceGroupMembers.h"
#include "client/UI/Widget/ClickLabel.h"
#include "client/UI/Widget/IndexTipsWidget.h"
#include "client/UI/Widget/TextLabel.h"
#include "client/api/XmppApi.h"
#include "client/core/ClientConfig.h"
#include "client/core/KovPictureFunctions.h"
#include "client/core/UrlConfigMap.h"
#include "client/logic/Feed/CFeedMgr.h"
#include "client/logic/Transfer/DownloadService.h"
#include "tests/client/UI/Feed/FeedUiFixture.h"
#include "tests/client/UI/common/UiTestSupport.h"
#include "tests/platform/compframe/ScriptHost.h"
#include "xml/CXML.h"

#include <cmath>
#include <memory>

#include <QtGui/QMouseEvent>
#include <QtGui/QTextDocument>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QToolTip>

namespace feedui {
namespace {

class BroadcastItemTest : public FeedUiFixture
{
protected:
    // The feed is set before the item has its size, so texts laid out in setFeed() must be fitted
    // again once the width is known.
    BroadcastItem* Item(const CFeed& feed)
    {
        auto* item = new BroadcastItem;
        item->setFeed(feed);
        item->resize(311, 114);
        item->show();
        return item;
    }
    // Widgets are found by object name, spelled exactly as the item names them, so renaming one
    // there breaks the lookups here.
    static QString Text(QWidget* item, const char* name) { return Child<QLabel>(item, name)->text(); }
    // Looks the browser up on each call and does not keep it, because a finished picture download
    // replaces the widget.
    static TextLabel* Content(QWidget* item) { return Child<TextLabel>(item, "textBrowserContentEdit"); }
    // Sends the event straight to the item, so hover does not depend on the real pointer.
    static void Hover(QWidget* item, bool in)
    {
        QEvent event(in ? QEvent::Enter : QEvent::Leave);
        QCoreApplication::sendEvent(item, &event);
    }
};

TEST_F(BroadcastItemTest, ShowsTheFeedAndItsRepostedOrigin)
{
    CFeed origin = Feed("3", "carl", "Carl", "old news");
    CFeed feed = Repost("4", "amy", "look", origin);
    feed.OwnPart().fwdCount = 2;
    feed.OwnPart().cmntCount = 5;
    // Tags, an ampersand and a quote in the name: the label must show them as typed, which works
    // only with the plain text format checked below.
    feed.OwnPart().publishUserName = "<b>Al&'ice</b>";
    BroadcastItem* item = Item(feed);
    EXPECT_EQ(Text(item, "labelName"), "<b>Al&'ice</b>");
    EXPECT_EQ(Child<QLabel>(item, "labelName")->textFormat(), Qt::PlainText);
    EXPECT_EQ(Text(item, "labelTime"), QStringLiteral("1分钟前"));
    EXPECT_EQ(Text(item, "labelFoeardCont"), "2");
    EXPECT_EQ(Text(item, "labelReplyCont"), "5");
    EXPECT_EQ(Content(item)->toPlainText(), "look");
    auto* from = Child<TextLabel>(item, "textBrowserFrom");
    EXPECT_TRUE(from->isVisible());
    // Name and text of the origin share one document, so as plain text they run together without a
    // space.
    EXPECT_EQ(from->toPlainText(), "@Carlold news");

    // Counters of this feed only; an answer that failed changes nothing.
    CFeedMgr* feeds = CFeedMgr::GetInstance();
    // Feed "9" is not shown here, so its 40 must not appear, while the 3 for feed "4" replaces the
    // 2.
    emit feeds->signalFeedCmntCount("9", 40);
    emit feeds->signalFeedFwdCount("4", 3);
    // This failed answer carries one comment; if it were accepted, the label would show 1.
    emit feeds->signalGetFeedCommentResponse(-1, "4", {CFeedCmnt()});
    // Successful but empty, and the 5 stays too: an empty list is not taken as a count of zero.
    emit feeds->signalGetFeedCommentResponse(0, "4", {});
    EXPECT_EQ(Text(item, "labelFoeardCont"), "3");
    EXPECT_EQ(Text(item, "labelReplyCont"), "5");
    // Two comments are less than a page, so the list is complete and its length is exact: the
    // label goes down from 5 to 2.
    emit feeds->signalGetFeedCommentResponse(0, "4", {CFeedCmnt(), CFeedCmnt()});
    EXPECT_EQ(Text(item, "labelReplyCont"), "2");
    // Only the label follows the answer; the item's feed keeps the count it was given.
    EXPECT_EQ(item->getFeed().GetOwnPart().GetCmntCount(), 5);
    // A full page of the newest comments says only that there are at least that many: a larger
    // count shown stays, a smaller one becomes the page's.
    CFeedCmntList fullPage;
    // The length comes from the program's own page size. The checks below need that size to lie
    // between 7 and 120, as 120 must survive a full page and 7 must be replaced by it.
    for (int i = 0; i < GetCmntNumPerPage(); ++i)
        fullPage.append(CFeedCmnt());
    emit feeds->signalFeedCmntCount("4", 120);
    emit feeds->signalGetFeedCommentResponse(0, "4", fullPage);
    EXPECT_EQ(Text(item, "labelReplyCont"), "120");
    emit feeds->signalFeedCmntCount("4", 7);
    emit feeds->signalGetFeedCommentResponse(0, "4", fullPage);
    EXPECT_EQ(Text(item, "labelReplyCont"), QString::number(GetCmntNumPerPage()));
}

TEST_F(BroadcastItemTest, BrowsersFitTheirTextToTheWidthTheyGet)
{
    const QString words = QString("word ").repeated(80);
    CFeed feed = Repost("4", "amy", words, Feed("3", "carl", "Carl", words));
    // A browser fitted to its width: its text laid out at that width, plus 2.
    const auto fitted = [](TextLabel* browser) {
        // Measures a clone, since setting the text width on the shown document would change the
        // very layout being tested.
        std::unique_ptr<QTextDocument> text(browser->document()->clone());
        text->setTextWidth(browser->width());
        // Rounded up so that the last line is not clipped: a text 95.2 high gives 96 + 2 = 98.
        return static_cast<int>(std::ceil(text->size().height())) + 2;
    };
    auto* item = new BroadcastItem;
    // Here too the text comes before the size. At this point the final width is unknown, so a
    // height computed only in setFeed() would not match the one measured at the end.
    item->setFeed(feed);
    item->resize(311, 114);
    item->show();
    // Eighty words need several lines at this width. Without this lower bound the comparison alone
    // would also accept a browser whose text never wrapped.
    EXPECT_GT(Content(item)->height(), 40);
    EXPECT_EQ(Content(item)->height(), fitted(Content(item)));
    auto* from = Child<TextLabel>(item, "textBrowserFrom");
    EXPECT_GT(from->height(), 40);
    EXPECT_EQ(from->height(), fitted(from));
}

TEST_F(BroadcastItemTest, OriginPublisherNameArrivesLater)
{
    CFeed origin = Feed("3", "carl", "", "x");
    BroadcastItem* item = Item(Repost("4", "amy", "look", origin));
    auto* from = Child<TextLabel>(item, "textBrowserFrom");
    // With the name still empty, the "@" stands directly before the origin's text "x".
    EXPECT_TRUE(from->toPlainText().startsWith("@x"));
    CFeedMgr* feeds = CFeedMgr::GetInstance();
    // amy is the one who reposted, not the origin's publisher, so her name must not be filled in
    // after the "@".
    emit feeds->signalUserDisplayName("amy", "Amy");
    emit feeds->signalUserDisplayName("carl", "Carl");
    EXPECT_TRUE(from->toPlainText().startsWith("@Carlx"));
    // Only a missing name is filled in: once "Carl" is shown, another name for the same account
    // changes nothing.
    emit feeds->signalUserDisplayName("carl", "Other");
    EXPECT_TRUE(from->toPlainText().startsWith("@Carlx"));
}

TEST_F(BroadcastItemTest, DeleteButtonOnlyForOwnFeedsWhileHovered)
{
    BroadcastItem* other = Item(Feed("1", "amy", "Amy", "x"));
    Hover(other, true);
    // Looked up with findChild, because for a feed of someone else the button may be absent or
    // just hidden; both are accepted.
    auto* none = other->findChild<QToolButton*>("toolButtonDelete");
    EXPECT_TRUE(!none || !none->isVisible());
    // With no delete button to make room for, the time stays visible during hover. On an own feed
    // the two take turns.
    EXPECT_TRUE(Child<QLabel>(other, "labelTime")->isVisible());

    // The enabled state set before the feed holds for its button.
    auto* own = new BroadcastItem;
    own->setDeleteEnabled(false);
    own->setFeed(Feed("2", "me", "Me", "y"));
    own->show();
    auto* remove = Child<QToolButton>(own, "toolButtonDelete");
    EXPECT_FALSE(remove->isEnabled());
    own->setButtonsEnabled(true);
    EXPECT_TRUE(remove->isEnabled());
    // Enabled and visible are separate states: enabling the button does not show it, only hovering
    // does.
    EXPECT_FALSE(remove->isVisible());
    Hover(own, true);
    EXPECT_TRUE(remove->isVisible());
    EXPECT_FALSE(Child<QLabel>(own, "labelTime")->isVisible());
    Hover(own, false);
    EXPECT_FALSE(remove->isVisible());
    EXPECT_TRUE(Child<QLabel>(own, "labelTime")->isVisible());
}

TEST_F(BroadcastItemTest, DeleteAsksUntilConfirmedAndAPendingClickOnlyClears)
{
    BroadcastItem* item = Item(Feed("2", "me", "Me", "y"));
    auto* remove = Child<QToolButton>(item, "toolButtonDelete");
    const QString question = QStringLiteral("<a style=\"color:#555555;\">您确定删除这条广播吗？</a>");
    // BoxOf runs the call, answers the message box and returns its text. As the checks show,
    // answer 0 keeps the feed and answer 1 confirms the deletion.
    EXPECT_EQ(uitest::BoxOf([&] { item->sl_Delete(); }, 0), question);
    EXPECT_TRUE(item->m_strDeletingFeedId.isEmpty());
    EXPECT_TRUE(remove->isEnabled());
    EXPECT_EQ(uitest::BoxOf([&] { item->sl_Delete(); }, 1), question);
    // The confirmed deletion is sent once. Until it is settled the button is disabled and the
    // feed's id is remembered in m_strDeletingFeedId.
    EXPECT_EQ(services.calls, QStringList{"delete|2"});
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_EQ(item->m_strDeletingFeedId, "2");
    item->setButtonsEnabled(true);
    // The buttons are enabled again but the id is still set, so this click opens no box and sends
    // nothing; it only clears the id. The click after it asks the question again.
    EXPECT_EQ(uitest::BoxOf([&] { item->sl_Delete(); }), QString());
    EXPECT_TRUE(item->m_strDeletingFeedId.isEmpty());
    EXPECT_EQ(uitest::BoxOf([&] { item->sl_Delete(); }, 0), question);

    // Offline: a tip, nothing asked.
    Login(8);
    EXPECT_EQ(uitest::BoxOf([&] { item->sl_Delete(); }),
              QStringLiteral("您已经处于离线状态，暂时无法删除广播，请上线后再次尝试！"));
    EXPECT_EQ(uitest::BoxOf([&] { item->sl_Comment(); }),
              QStringLiteral("您已经处于离线状态，暂时无法评论好友广播，请上线后再试！"));
    EXPECT_EQ(item->viewDlg(), nullptr);
    // The one call is the deletion confirmed earlier; neither the second confirmation round nor
    // the offline attempts added to it.
    EXPECT_EQ(services.calls.size(), 1);
}

TEST_F(BroadcastItemTest, AccountLinksOpenOwnFriendOrOneStrangerProfile)
{
    StoreFriend("sys-amy", "amy");
    // Runs after the friend was stored, since the click on the name below works only if amy is
    // known as a friend.
    mgr->Init(friendtest::kOwn);
    BroadcastItem* item = Item(Feed("1", "amy", "Amy", "x"));
    QSignalSpy own(item, &BroadcastItem::sig_lookMyProInfo);
    QSignalSpy friendProfile(item, &BroadcastItem::sig_openFriendProInfo);
    QTest::mouseClick(Child<KOVXU::ClickLabel>(item, "labelName"), Qt::LeftButton);
    ASSERT_EQ(friendProfile.size(), 1);
    EXPECT_EQ(friendProfile[0][0].toString(), "sys-amy");
    // The signal carries the friend's system id first and the account second.
    EXPECT_EQ(friendProfile[0][1].toString(), "amy");
    // The part after "mirel:" is the account. The user's own account raises the signal for the own
    // profile and, as the last checks show, no friend signal.
    item->openFileInFeed("mirel:me");
    EXPECT_EQ(own.size(), 1);

    item->openFileInFeed("mirel:stranger");
    QPointer<QWidget> dlg = item->strangerDlg("stranger");
    ASSERT_NE(qobject_cast<KOVXU::FriendProfileDlg*>(dlg.data()), nullptr);
    EXPECT_EQ(qobject_cast<KOVXU::FriendProfileDlg*>(dlg.data())->profileType(), 1);
    item->openFileInFeed("mirel:stranger");
    EXPECT_EQ(item->strangerDlgCount(), 1);
    // Strangers' dialogs are kept by account, so following the link again brings back the same
    // dialog and makes no second one.
    EXPECT_EQ(item->strangerDlg("stranger"), dlg.data());
    // The dialog is deleted from outside, and the item must notice this itself and drop its entry;
    // otherwise strangerDlg() would later return a dangling pointer.
    delete dlg.data();
    EXPECT_EQ(item->strangerDlgCount(), 0);

    // Web addresses go to the desktop; other schemes and texts without a colon do nothing.
    for (const char* url : {"http://a.test/x", "file:///etc/passwd", "javascript:alert(1)", "nocolon", "http",
                            "image", "mirel:"})
        item->openFileInFeed(url);
    // Only the first address of the list gets through. "http" and "image" name known kinds but
    // have no colon, and "mirel:" has no account after it, so these are ignored like the foreign
    // schemes.
    EXPECT_EQ(services.opened, QStringList{"http://a.test/x"});
    EXPECT_EQ(item->strangerDlgCount(), 0);
    EXPECT_EQ(friendProfile.size(), 1);
    EXPECT_EQ(own.size(), 1);
}

TEST_F(BroadcastItemTest, PicturesOpenOnlyWhenTheyArePictures)
{
    CFeed feed = Feed("21", "amy", "Amy", "");
    AddMedia(feed.OwnPart(), MultiMedia_Image, "http://h/get?fileid=p21.png", true);
    BroadcastItem* item = Item(feed);
    // The link "image:mirel" names no file, so the item must take the path from its feed; this is
    // the path expected to be opened.
    const QString big = feed.GetBigImageFile();
    item->openFileInFeed("image:mirel");
    EXPECT_EQ(services.opened, QStringList{QUrl::fromLocalFile(big).toString()});

    // Not a picture by its first bytes: nothing opens.
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The name still ends in .png, so only the content can tell that this is not a picture. The
    // file is closed before the next click so that the new bytes are on disk when they are read.
    file.write("#!/bin/sh\necho hi\n");
    file.close();
    item->openFileInFeed("image:mirel");
    EXPECT_EQ(services.opened.size(), 1);
}

TEST_F(BroadcastItemTest, PictureDownloadRebuildsTheContentBrowser)
{
    CFeed feed = Feed("21", "amy", "Amy", "pic");
    AddMedia(feed.OwnPart(), MultiMedia_Image, "http://h/get?fileid=p21.png", false);
    BroadcastItem* item = Item(feed);
    // A QPointer, because this browser is to be destroyed below and the test has to see that
    // happen.
    QPointer<TextLabel> before = Content(item);
    EXPECT_TRUE(before->toHtml().contains("btn_DefaultPic.png"));
    CFeedMgr* feeds = CFeedMgr::GetInstance();
    emit feeds->signalFeedDownloadEvent(DownloadFileResult_Success, "99", 0, "/x");
    // The right feed but a failed download; the line before has success for another feed. Neither
    // may replace the browser, hence the comparison of pointers.
    emit feeds->signalFeedDownloadEvent(DownloadFileResult_Failure, "21", 0, "/x");
    EXPECT_EQ(Content(item), before.data());
    // Puts the picture on disk before success is announced, as the rebuilt browser is expected to
    // refer to that file.
    AddMedia(feed.OwnPart(), MultiMedia_Image, "http://h/get?fileid=p21.png", true);
    emit feeds->signalFeedDownloadEvent(DownloadFileResult_Success, "21", 0,
                                        feed.GetOwnPart().GetFeedMediaFilePath());
    // The old browser goes by a deferred delete, which needs this flush. It also has to be gone
    // before the lookup by name that follows, as old and new browser share one object name.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(before.isNull());
    TextLabel* after = Content(item);
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(after->toHtml().contains(feed.GetOwnPart().GetFeedMediaFilePath()));
    // The new browser's links still reach the item.
    emit after->anchorClicked(QUrl("image:mirel"));
    EXPECT_EQ(services.opened.size(), 1);
}

TEST_F(BroadcastItemTest, HoverCardOverTheHeadPicture)
{
    BroadcastItem* item = Item(Feed("1", "amy", "Amy", "x"));
    item->move(500, 100);
    KOVXU::IndexTipsWidget* card = KOVXU::IndexTipsWidget::instance();
    card->hide();
    QWidget* head = Child<QWidget>(item, "labelHeadPicture");
    const QPoint inside = head->geometry().center();
    // Sends a move with matching local and global positions, since the card's place is worked out
    // from screen coordinates.
    auto move = [&](const QPoint& at) {
        QMouseEvent event(QEvent::MouseMove, at, item->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(item, &event);
    };
    move(inside);
    ASSERT_TRUE(card->isVisible());
    const QPoint placed = card->pos();
    const QPoint global = item->mapToGlobal(inside);
    // global minus inside is the item's origin on the screen. The card goes to the left of it if
    // it fits: with the origin at x 500 and a card 300 wide, its x is 200. If the result were
    // below 0, the card would go to the right side.
    EXPECT_EQ(placed.x(), global.x() - inside.x() - card->width() < 0
                              ? global.x() - inside.x() + item->geometry().right() + 16
                              : global.x() - inside.x() - card->width());
    // The top of the card is level with the top of the head picture, wherever inside the picture
    // the pointer is.
    EXPECT_EQ(placed.y(), global.y() - inside.y() + head->y());
    move(inside + QPoint(1, 1));
    // A further move within the picture must not make the card follow the pointer.
    EXPECT_EQ(card->pos(), placed);
    move(QPoint(item->width() - 2, item->height() - 2));
    EXPECT_FALSE(card->isVisible());
    // Brings the card back, so that leaving the item is tested as a second way of hiding it, apart
    // from moving off the picture.
    move(inside);
    Hover(item, false);
    EXPECT_FALSE(card->isVisible());
}

TEST_F(BroadcastItemTest, ForwardAndCommentShareOneDetailView)
{
    BroadcastItem* item = Item(Feed("1", "amy", "Amy", "x"));
    item->sl_Forward();
    QPointer<KOVXU::ViewBrodcast> view = item->viewDlg();
    ASSERT_FALSE(view.isNull());
    EXPECT_FALSE(view->commentMode());
    item->sl_Comment();
    // The open view is switched to comment mode and not replaced, so the pointer is the same as
    // after forwarding.
    EXPECT_EQ(item->viewDlg(), view.data());
    EXPECT_TRUE(view->commentMode());
    view->close();
    // Closing the view deletes it through a deferred event; only after this flush may the item
    // report that it has none.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(view.isNull());
    EXPECT_EQ(item->viewDlg(), nullptr);
    // A comment view goes with its item.
    item->sl_Comment();
    view = item->viewDlg();
    // No flush is needed this time: the item's destructor must destroy the view directly.
    delete item;
    EXPECT_TRUE(view.isNull());
}

TEST_F(BroadcastItemTest, ShareOpensOnePickerOnceTheMediumIsHere)
{
    BroadcastItem* item = Item(Repost("1", "amy", "look", Feed("3", "carl", "Carl", "x")));
    item->sl_Shared();
    QPointer<KOVXU::ChoiceGroupMembers> picker = item->shareDlg();
    ASSERT_FALSE(picker.isNull());
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("选择分享对象"));
    EXPECT_EQ(picker->usedType(), 2);
    // The picker has no parent widget, so it is a window of its own and the item keeps track of it
    // by itself, as the checks after deleting it show.
    EXPECT_EQ(picker->parentWidget(), nullptr);
    EXPECT_TRUE(picker->isVisible());
    // The frame picture is named after the feed that carries the medium: the origin of a repost.
    EXPECT_EQ(item->getFeed().GetOriginPart().GetMedia().m_strThumbnailFile,
              GetSnapShootConvertPath() + "3.jpg");
    item->sl_Shared();
    EXPECT_EQ(item->shareDlg(), picker.data());
    delete picker.data();
    EXPECT_EQ(item->shareDlg(), nullptr);

    Login(8);
    EXPECT_EQ(uitest::BoxOf([&] { item->sl_Shared(); }),
              QStringLiteral("您已经处于离线状态，暂时无法分享好友广播，请上线后再试！"));
    EXPECT_EQ(item->shareDlg(), nullptr);
    // Back online, because otherwise the shares below would end at the offline tip before they
    // looked for the medium.
    Login(7);

    // A medium not on disk yet: it is fetched (a video is asked of the server) and the tip asks to
    // wait; no picker.
    const QString wait = QStringLiteral("正在下载多媒体文件，\n请稍后再试！");
    CFeed picture = Feed("31", "amy", "Amy", "pic");
    // The media server is one the login answer names (downloads go to no other).
    UrlConfigMap::GetInstance().Replace({{QStringLiteral("rifurl"), QStringLiteral("http://127.0.0.1:1/")}});
    // The host and port are those of the configured media server. Nothing listens on port 1, so
    // the fetch starts but cannot succeed, and the test needs no network. The same string must be
    // used to ask whether the download is running.
    const QString url = "http://127.0.0.1:1/get?fileid=p31.png";
    AddMedia(picture.OwnPart(), MultiMedia_Image, url, false);
    BroadcastItem* pictureItem = Item(picture);
    pictureItem->sl_Shared();
    EXPECT_EQ(pictureItem->shareDlg(), nullptr);
    EXPECT_EQ(QToolTip::text(), wait);
    // Asked before the event loop runs again, while the fetch cannot have reported its failure
    // yet.
    EXPECT_TRUE(CDownloadService::GetInstance()->IsUrlDownloading(
        url, picture.GetOwnPart().GetFeedBigImageFilePath()));
    // The fetch fails at once (nothing listens there); its answer hands the feed copy back.
    QTRY_VERIFY_WITH_TIMEOUT(!CDownloadService::GetInstance()->IsUrlDownloading(
                                 url, picture.GetOwnPart().GetFeedBigImageFilePath()),
                             30000);
    // Delivers what the failed download may still have queued before the video part begins.
    QCoreApplication::processEvents();

    CFeed video = Feed("41", "amy", "Amy", "clip");
    AddMedia(video.OwnPart(), MultiMedia_Video, "http://127.0.0.1:1/get?fileid=v41.mp4", false);
    BroadcastItem* videoItem = Item(video);
    // The tip from the picture has the same text; if it were left showing, the check for the video
    // would pass without a new tip.
    QToolTip::hideText();
    videoItem->sl_Shared();
    EXPECT_EQ(videoItem->shareDlg(), nullptr);
    EXPECT_EQ(QToolTip::text(), wait);
    // The video is requested through the service, whereas the picture went to the download service
    // and left no entry, so this is the only call in the list.
    EXPECT_EQ(services.calls, QStringList{"video|41"});
    EXPECT_EQ(videoItem->getFeed().GetOwnPart().GetMedia().m_strThumbnailFile,
              GetSnapShootConvertPath() + "41.jpg");
}

// avdeck with one device of each kind, taking every command.
class VoiceClipTest : public BroadcastItemTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first; then the scripted device answers are set, before anything
        // talks to the media component.
        BroadcastItemTest::SetUp();
        AnswerAvdeck(host);
        // MediaManager is a singleton, so a clip left over from an earlier test is stopped before
        // this one starts.
        MediaManager::GetInstance()->PlayMediaStop();
    }
    BroadcastItem* Voice(const QString& id)
    {
        CFeed feed = Feed(id, "amy", "Amy", "");
        AddMedia(feed.OwnPart(), MultiMedia_Audio, "http://h/get?fileid=" + id + ".amr", true, 3);
        return Item(feed);
    }
    // Judged by what the user sees: while a clip plays, the content shows the stop icon. The
    // browser is looked up anew on each call, so a rebuilt one is no problem.
    static bool Playing(BroadcastItem* item) { return Content(item)->toHtml().contains("stop_01.png"); }

    // A member, so the scripted component stays alive for the whole test body and not only during
    // SetUp.
    compframe::ScriptHost host;
};

TEST_F(VoiceClipTest, OneClipPlaysAtATimeAndAGoneItemIsForgotten)
{
    BroadcastItem* a = Voice("61");
    BroadcastItem* b = Voice("62");
    a->openFileInFeed("audio:mirel");
    EXPECT_TRUE(Playing(a));
    EXPECT_EQ(BroadcastItem::playingItem(), a);
    // Starting the second clip must also give the first item its play icon back, although nothing
    // was clicked there.
    b->openFileInFeed("audio:mirel");
    EXPECT_FALSE(Playing(a));
    EXPECT_TRUE(Playing(b));
    EXPECT_EQ(BroadcastItem::playingItem(), b);
    // The same link on the playing item works as a stop. Unlike a clip that ends by itself, this
    // clears the registered item.
    b->openFileInFeed("audio:mirel");
    EXPECT_FALSE(Playing(b));
    EXPECT_EQ(BroadcastItem::playingItem(), nullptr);

    // A clip that ends gets its play icon back; the registry keeps the item.
    a->openFileInFeed("audio:mirel");
    emit MediaManager::GetInstance()->signalMediaEvent(MEDIA_PLAY_STOPPED, MULTIMEDIA_AUDIO, "x");
    EXPECT_FALSE(Playing(a));
    EXPECT_EQ(BroadcastItem::playingItem(), a);

    // The registered item goes: nothing refers to it, the others go on.
    delete a;
    // The destructor of the item must take it out of the registry, or the event sent next would
    // reach a deleted object.
    EXPECT_EQ(BroadcastItem::playingItem(), nullptr);
    // An end of playback with no item registered must be harmless, and the other item must still
    // be able to start its clip afterwards.
    emit MediaManager::GetInstance()->signalMediaEvent(MEDIA_PLAY_STOPPED, MULTIMEDIA_AUDIO, "x");
    b->openFileInFeed("audio:mirel");
    EXPECT_TRUE(Playing(b));
}

}  // namespace
}  // namespace feedui
