// The broadcast detail view: the counter and its limit, pages and modes with their unsent texts,
// the comment list answers, sending reposts and comments, the send keys and pasting.
#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/Feed/CatLogListWidget.h"
#include "client/UI/Feed/FeedCommentItem.h"
#include "client/UI/Feed/ViewBrodcast.h"
#include "client/UI/Group/ChoiceGroupMembers.h"
#include "client/UI/Widget/Input/MsgTextEdit.h"
#include "client/UI/Widget/LinkmanCarItem.h"
#include "client/db/DBContactInfo.h"
#include "client/db/KovSetting.h"
#include "client/logic/Feed/CFeedMgr.h"
#include "tests/client/UI/Feed/FeedUiFixture.h"
#include "tests/client/UI/common/UiTestSupport.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>

namespace feedui {
namespace {

class ViewBrodcastTest : public FeedUiFixture
{
protected:
    void SetUp() override
    {
        FeedUiFixture::SetUp();
        view = new KOVXU::ViewBrodcast(nullptr);
        view->setFeedData(Feed("7", "amy", "Amy", "hello"), "hello", QString());
        edit = Child<KOVXU::MsgTextEdit>(view, "textEdit");
    }
    QString Count() const { return Child<QLabel>(view, "labelWordNum")->text(); }
    QString CommentsButton() const { return Child<QPushButton>(view, "pushButtonPinglun")->text(); }
    static CFeedCmnt Comment(const QString& feed, const QString& id)
    {
        CFeedCmnt c;
        c.feedID = feed;
        c.cmntID = id;
        c.cmntUsrID = "u" + id;
        c.cmntUserName = "n" + id;
        c.cmntDesc = "text " + id;
        return c;
    }
    QStringList ShownComments() const
    {
        QStringList ids;
        for (QWidget* w : view->commentList()->getItems())
            ids << qobject_cast<FeedCommentItem*>(w)->comment().GetCmntID();
        return ids;
    }
    void SetSendKey(int value)
    {
        KovSetting::GetInstance()->SetIntValue("ShortCutKeyForMsg", value, KovSetting::kUserScope);
    }

    QPointer<KOVXU::ViewBrodcast> view;
    KOVXU::MsgTextEdit* edit = nullptr;
};

TEST_F(ViewBrodcastTest, CounterHoldsThreeHundredFiftyUnits)
{
    EXPECT_EQ(Count(), "0/350");
    edit->setPlainText("a");
    EXPECT_EQ(Count(), "1/350");
    edit->setPlainText(QString(700, 'a'));
    EXPECT_EQ(Count(), "350/350");
    edit->setPlainText(QString(350, QChar(0x4e2d)));
    EXPECT_EQ(Count(), "350/350");
    QTextCursor cursor = edit->textCursor();
    cursor.movePosition(QTextCursor::End);
    edit->setTextCursor(cursor);
    edit->insertPlainText(QStringLiteral("国"));
    EXPECT_EQ(Count(), "350/350");
    EXPECT_EQ(edit->toPlainText(), QString(350, QChar(0x4e2d)));
    // A typed character beyond the limit goes again; with the cursor at the start the limit holds
    // too, the end being cut.
    edit->moveCursor(QTextCursor::Start);
    edit->insertPlainText("x");
    EXPECT_EQ(edit->toPlainText(), QString(350, QChar(0x4e2d)));
    edit->setPlainText(QStringLiteral("国") + QString(360, QChar(0x4e2d)));
    EXPECT_EQ(Count(), "350/350");
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("国") + QString(349, QChar(0x4e2d)));
}

TEST_F(ViewBrodcastTest, AnEmotionThatDoesNotFitIsRefused)
{
    view->onInsertFace(uitest::EmotionPicture("smile"));
    EXPECT_EQ(edit->getMsgText(), "[smile]");
    EXPECT_EQ(Count(), "4/350");
    edit->setPlainText(QString(345, QChar(0x4e2d)));
    view->onInsertFace(uitest::EmotionPicture("smile"));
    EXPECT_EQ(edit->getMsgText(), QString(345, QChar(0x4e2d)));
}

TEST_F(ViewBrodcastTest, ModesKeepTheirTextsAndCommentsAreAskedOnce)
{
    auto* pages = Child<QStackedWidget>(view, "stackedWidget");
    edit->setPlainText("repost text");
    view->selectMode(true);
    EXPECT_EQ(pages->currentIndex(), 1);
    EXPECT_TRUE(view->commentMode());
    EXPECT_EQ(edit->toPlainText(), "");
    edit->setPlainText("comment text");
    view->selectMode(false);
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_EQ(edit->toPlainText(), "repost text");
    view->selectMode(true);
    EXPECT_EQ(edit->toPlainText(), "comment text");
    EXPECT_EQ(services.calls, QStringList{"comments|7|amy"});
}

TEST_F(ViewBrodcastTest, CommentAnswersForThisBroadcastOnly)
{
    view->selectMode(true);
    CFeedMgr* feeds = CFeedMgr::GetInstance();
    emit feeds->signalGetFeedCommentResponse(0, "8", {Comment("8", "1")});
    emit feeds->signalGetFeedCommentResponse(-1, "7", {Comment("7", "1")});
    emit feeds->signalGetFeedCommentResponse(0, "7", {});
    emit feeds->signal_CommentResponse(0, Comment("8", "2"));
    emit feeds->signal_CommentResponse(-1, CFeedCmnt());
    EXPECT_TRUE(ShownComments().isEmpty());
    EXPECT_EQ(CommentsButton(), QStringLiteral(" 全部评论(0) "));

    // A sent comment goes on top and counts even before the list came.
    emit feeds->signal_CommentResponse(0, Comment("7", "3"));
    EXPECT_EQ(ShownComments(), QStringList{"3"});
    EXPECT_EQ(CommentsButton(), QStringLiteral(" 全部评论(1) "));
    // A list replaces what is shown and counts what it brought.
    emit feeds->signalGetFeedCommentResponse(0, "7", {Comment("7", "4"), Comment("7", "5")});
    EXPECT_EQ(ShownComments(), (QStringList{"4", "5"}));
    EXPECT_EQ(CommentsButton(), QStringLiteral(" 全部评论(2) "));
    emit feeds->signalGetFeedCommentResponse(0, "7", {Comment("7", "6")});
    EXPECT_EQ(ShownComments(), QStringList{"6"});
    // The same comments again (the list's poll of its user's broadcasts) keep their rows.
    const QPointer<QWidget> row = view->commentList()->getItems()[0];
    emit feeds->signalGetFeedCommentResponse(0, "7", {Comment("7", "6")});
    ASSERT_FALSE(row.isNull());
    EXPECT_EQ(view->commentList()->getItems(), QList<QWidget*>{row.data()});
    // The comment's links leave the view as its own.
    QSignalSpy opened(view.data(), &KOVXU::ViewBrodcast::sig_openFileInFeed);
    emit qobject_cast<FeedCommentItem*>(view->commentList()->getItems()[0])->sig_lookFriendPro("mirel:u6");
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0][0].toString(), "mirel:u6");
}

// The view's time and its comment rows' times are rewritten on its timer, every 30 s as on the
// list page, whether the view shows or not.
TEST_F(ViewBrodcastTest, TheBroadcastsAndTheCommentsTimesAreRefreshedWhileHidden)
{
    CFeedCmnt early = Comment("7", "1");
    early.cmntTime = QDateTime::currentDateTime().addSecs(-120).toString("yyyy-MM-dd hh:mm:ss");
    CFeedCmnt late = Comment("7", "2");
    late.cmntTime = QDateTime::currentDateTime().addSecs(-14).toString("yyyy-MM-dd hh:mm:ss");
    // The view's own time label, found before the comment rows bring theirs.
    QList<QLabel*> labels{Child<QLabel>(view, "labelTime")};
    emit CFeedMgr::GetInstance()->signalGetFeedCommentResponse(0, "7", {early, late});
    ASSERT_EQ(ShownComments(), (QStringList{"1", "2"}));
    EXPECT_EQ(view->timeTimer()->interval(), 30000);
    EXPECT_TRUE(view->timeTimer()->isActive());
    QStringList times{Feed("7", "amy", "Amy", "hello").GetOwnPart().GetFeedTime()};
    for (QWidget* row : view->commentList()->getItems()) {
        labels << Child<QLabel>(row, "labelTime");
        times << qobject_cast<FeedCommentItem*>(row)->comment().GetCmntTime();
    }
    for (QLabel* label : labels)
        label->setText("stale");
    view->timeTimer()->start(20);
    ASSERT_FALSE(view->isVisible());
    const auto refreshed = [&] {
        for (int i = 0; i < labels.size(); ++i)
            if (labels[i]->text() != FormatRelativeTime(times[i]))
                return false;
        return true;
    };
    EXPECT_TRUE(mireltest::WaitFor(refreshed, 30000)) << [&] {
        QStringList seen;
        for (int i = 0; i < labels.size(); ++i)
            seen << labels[i]->text() + " / " + FormatRelativeTime(times[i]);
        return seen.join("; ").toStdString();
    }();
}

TEST_F(ViewBrodcastTest, SendingRepostsAndComments)
{
    // An empty repost says "转发" and closes the view.
    view->show();
    Child<QToolButton>(view, "toolButtonSend")->click();
    EXPECT_EQ(services.calls, QStringList{QStringLiteral("repost|7|amy|转发")});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(view.isNull());

    // Blanks are no comment: the view stays with its text.
    services.calls.clear();
    view = new KOVXU::ViewBrodcast(nullptr);
    view->setFeedData(Feed("7", "amy", "Amy", "hello"), "hello", QString());
    view->show();
    view->selectMode(true);
    services.calls.clear();
    edit = Child<KOVXU::MsgTextEdit>(view, "textEdit");
    edit->setPlainText("   ");
    Child<QToolButton>(view, "toolButtonSend")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(view.isNull());
    EXPECT_TRUE(services.calls.isEmpty());
    edit->setPlainText(QStringLiteral(" 好 [smile] "));
    Child<QToolButton>(view, "toolButtonSend")->click();
    EXPECT_EQ(services.calls, QStringList{QStringLiteral("comment|7|amy|好 [smile]")});
}

TEST_F(ViewBrodcastTest, RepostOfARepostQuotesTheChainAndRepostsTheOrigin)
{
    CFeed origin = Feed("5", "carl", "Carl", "first");
    CFeed repost = Repost("6", "dan", QStringLiteral("看 [smile]"), origin);
    repost.OwnPart().publishUserName = "D<a>n";
    view->setFeedData(repost, "x", "y");
    view->initRepostText();
    EXPECT_EQ(edit->toPlainText().left(18), QStringLiteral("\n//@D<a>n<dan>: 看 "));
    EXPECT_TRUE(edit->toHtml().contains("exp_smile.png"));
    EXPECT_EQ(edit->textCursor().position(), 0);
    edit->insertPlainText("mine");
    Child<QToolButton>(view, "toolButtonSend")->click();
    ASSERT_EQ(services.calls.size(), 1);
    EXPECT_TRUE(services.calls[0].startsWith(QStringLiteral("repost|5|carl|mine\n//@D<a>n<dan>: 看 [smile]")))
        << services.calls[0].toStdString();
}

TEST_F(ViewBrodcastTest, SendKeysFollowTheStoredChoice)
{
    ASSERT_TRUE(uitest::ShowActive(view));
    edit->setFocus();
    // Ctrl+Enter mode (the default): Return starts a line, keypad Enter never sends.
    SetSendKey(1);
    edit->setPlainText("a");
    edit->moveCursor(QTextCursor::End);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Enter, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Enter);
    EXPECT_TRUE(services.calls.isEmpty());
    EXPECT_EQ(edit->toPlainText(), "a\n\n");

    // The menu's Enter choice is stored and acts at the next key.
    QMenu* menu = view->sendWayMenu();
    menu->actions()[1]->trigger();
    EXPECT_EQ(KovSetting::GetInstance()->GetIntValue("ShortCutKeyForMsg", 1, KovSetting::kUserScope), 0);
    EXPECT_FALSE(menu->actions()[1]->icon().isNull());
    EXPECT_TRUE(menu->actions()[0]->icon().isNull());
    edit->insertPlainText("b");
    QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
    edit->insertPlainText("c");
    EXPECT_EQ(edit->toPlainText().size(), 6) << edit->toPlainText().toStdString();
    EXPECT_TRUE(services.calls.isEmpty());
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(services.calls.size(), 1);

    menu = nullptr;
    view = new KOVXU::ViewBrodcast(nullptr);
    view->setFeedData(Feed("7", "amy", "Amy", "hello"), "hello", QString());
    ASSERT_TRUE(uitest::ShowActive(view));
    view->sendWayMenu()->actions()[0]->trigger();
    edit = Child<KOVXU::MsgTextEdit>(view, "textEdit");
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(services.calls.size(), 2);
}

TEST_F(ViewBrodcastTest, PasteTakesTextOnlyAndOnlyIntoTheEditor)
{
    ASSERT_TRUE(uitest::ShowActive(view));
    auto* data = new QMimeData;
    data->setHtml("<p>see <img src=\"" + uitest::EmotionPicture("smile") +
                  "\"><img src=\"/tmp/x.png\"> you</p>");
    QApplication::clipboard()->setMimeData(data);
    auto* forward = Child<QToolButton>(view, "toolButtonForward");
    forward->setFocus();
    QTest::keyClick(forward, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->getMsgText(), "");
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->getMsgText(), "see [smile] you");

    edit->clear();
    QApplication::clipboard()->setText(QString(500, 'p'));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->toPlainText(), QString(350, 'p'));
}

TEST_F(ViewBrodcastTest, OfflineGreysTheSendButtons)
{
    auto* send = Child<QToolButton>(view, "toolButtonSend");
    auto* way = Child<QToolButton>(view, "toolButtonWay");
    EXPECT_TRUE(send->isEnabled() && way->isEnabled());
    Login(8);
    view->NetStatusChange(8);
    EXPECT_FALSE(send->isEnabled() || way->isEnabled());
    Login(7);
    view->NetStatusChange(7);
    EXPECT_TRUE(send->isEnabled() && way->isEnabled());
}

// The @ button: the chosen friends go into the editor as "@name<id> " pieces, typed text, while
// they fit in what is left of the 350 units.
TEST_F(ViewBrodcastTest, MentionPickerInsertsTheChosenFriendsThatFit)
{
    StoreFriend("sys-amy", "amy");
    StoreFriend("sys-bob", "bob");
    FriendBaseInfo bare;
    bare.sysID = "sys-cat";
    bare.userID = "cat";
    bare.nickName = "<b>&</b>";
    ASSERT_EQ(DBContactInfo::DB_SNS_SaveSingleFriendInfo(friendtest::kOwn, bare), 1);
    bare.sysID = "sys-dan";
    bare.userID = "dan";
    bare.nickName.clear();
    ASSERT_EQ(DBContactInfo::DB_SNS_SaveSingleFriendInfo(friendtest::kOwn, bare), 1);
    StoreSection("s1", "Friends", {"sys-amy", "sys-bob", "sys-cat", "sys-dan"});
    mgr->Init(friendtest::kOwn);
    view->show();

    // Picks the ids (none: cancels) in the picker that the @ button opens.
    QPointer<KOVXU::ChoiceGroupMembers> seen;
    const auto pick = [&](const QStringList& ids) {
        uitest::WhenModalShows([&, ids](QDialog* dialog) {
            seen = qobject_cast<KOVXU::ChoiceGroupMembers*>(dialog);
            ASSERT_TRUE(seen);
            EXPECT_EQ(seen->parentWidget(), view.data());
            EXPECT_EQ(seen->windowModality(), Qt::WindowModal);
            EXPECT_EQ(seen->windowTitle(), QStringLiteral("选择好友"));
            for (const QString& id : ids)
                seen->row(id)->setChecked(true);
            if (ids.isEmpty())
                seen->form().pushButtonCancel->click();
            else
                seen->form().pushButtonOk->click();
        });
        Child<QToolButton>(view, "toolButtonToFriend")->click();
        // The picker goes once it has answered.
        EXPECT_TRUE(seen.isNull());
    };

    pick({"cat", "dan"});
    EXPECT_EQ(edit->toPlainText(), "@<b>&</b><cat> @dan<dan> ");
    EXPECT_EQ(Count(), "13/350");
    pick({});
    EXPECT_EQ(edit->toPlainText(), "@<b>&</b><cat> @dan<dan> ");

    // 338 units used, 12 left: "@nick-amy<amy> " needs 8, with the next piece 15.
    edit->setPlainText(QString(676, 'a'));
    edit->moveCursor(QTextCursor::End);
    pick({"amy", "bob"});
    EXPECT_EQ(edit->toPlainText(), QString(676, 'a') + "@nick-amy<amy> ");
    EXPECT_EQ(Count(), "346/350");
}

// The window is fixed in size, so rows taller than planned push the lower buttons out of sight,
// where a click misses them. With the program's style sheets applied and under an owner with a
// sheet of its own (as a feed item opens it for a comment), every visible button lies inside the
// window and inside each of its parents, on both pages and in both modes.
TEST_F(ViewBrodcastTest, EveryVisibleButtonLiesInsideTheWindow)
{
    const QString sheets = mireltest::ProgramStyleSheets();
    ASSERT_FALSE(testing::Test::HasFailure());
    // The program sets its sheets before it makes any window.
    delete view;
    qApp->setStyleSheet(sheets);
    QWidget owner;
    owner.setStyleSheet("#toolButtonSend:enabled{color:black;}");
    view = new KOVXU::ViewBrodcast(&owner);
    view->setFeedData(Feed("7", "amy", "Amy", "hello"), "hello", QString());
    ASSERT_TRUE(uitest::ShowActive(view));
    for (const bool comment : {false, true}) {
        view->selectMode(comment);
        QApplication::processEvents();
        ASSERT_EQ(view->size(), QSize(460, 485));
        int checked = 0;
        for (QAbstractButton* button : view->findChildren<QAbstractButton*>()) {
            if (!button->isVisibleTo(view))
                continue;
            const QRect own(button->mapTo(view, QPoint(0, 0)), button->size());
            EXPECT_TRUE(view->rect().contains(own))
                << button->objectName().toStdString() << (comment ? " (comment)" : " (repost)");
            for (QWidget* parent = button->parentWidget(); parent != view; parent = parent->parentWidget()) {
                // Inside a scroll area a button may lie below the fold; the area is checked instead.
                if (qobject_cast<QAbstractScrollArea*>(parent->parentWidget()))
                    break;
                EXPECT_TRUE(QRect(parent->mapTo(view, QPoint(0, 0)), parent->size()).contains(own))
                    << button->objectName().toStdString() << " outside "
                    << parent->objectName().toStdString();
            }
            ++checked;
        }
        EXPECT_GE(checked, 8);
    }
    qApp->setStyleSheet(QString());
}

}  // namespace
}  // namespace feedui
