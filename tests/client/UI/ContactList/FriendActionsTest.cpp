// The friends tab's actions: the delete and black-list questions and their results with the
// hand-kept group counts, friend changes and online notices, waiting and new friends, remarks, the
// context menus by row with their offline refusals, sections, profiles, moves, the call and
// file-transfer records with the incoming-call flow, blinking heads and the mail tool.
#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/ContactList/ContactTreeView.h"
#include "client/api/MessageData.h"
#include "client/core/KovBaseEvent.h"
#include "client/core/UrlConfigMap.h"
#include "client/db/DBMessage.h"

#include "../common/UiTestSupport.h"
#include "FriendListTestSupport.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QUrlQuery>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>

#include <gtest/gtest.h>

using namespace RCS;

namespace {

// Exercises the friends list widget by calling its slots with the results and notices that would
// normally reach it, then checks the rows, group counts, outgoing requests and windows. A test
// usually stores an account, calls Build, sets presences and counts by hand and then triggers one
// step. The fixture's windows object records questions, profiles and call tips and supplies the
// answers, while services records requests. Group counts are kept in item roles and adjusted by
// each result, not recounted from the rows, so a test may start from numbers that do not match the
// tree.
class FriendActions : public friendlisttest::FriendListFixture
{
protected:
    // alice (s1) and dave (s3) in the default section, bob (s2) and erin (s4) in "Work" (10), carol
    // waiting for the other side.
    void StoreAccount()
    {
        // The first value is the system id. Section lists and move requests name people by it,
        // whereas rows, menus and delete results use the second one, the user id.
        StoreFriend("s1", "alice");
        StoreFriend("s2", "bob");
        StoreFriend("s3", "dave");
        StoreFriend("s4", "erin");
        StoreSection("0", "我的好友", {"s1", "s3"});
        StoreSection("10", "Work", {"s2", "s4"});
        StoreWaiting("s9", "carol", 1);
    }

    // Changes the row alone: neither the friend manager nor the group's online count follows, so
    // tests that depend on the counts set them as well.
    void SetPresence(const QString& userID, const QString& code) { Row(userID)->setData(code, kRoleStatus); }
    // The two roles are the ones the group title is made from, first the total, then the online
    // number.
    void SetCounts(const QString& groupID, int members, int online)
    {
        Group(groupID)->setData(members, kRoleShowName);
        Group(groupID)->setData(online, kRoleSysId);
    }
    // Gives "members/online", the reverse of the order in the painted title.
    QString Counts(const QString& groupID) const
    {
        return QString("%1/%2")
            .arg(Group(groupID)->data(kRoleShowName).toInt())
            .arg(Group(groupID)->data(kRoleSysId).toInt());
    }
    // Starts from the manager's present data and changes a copy, so the row still holds the old
    // presence when the summary is handed to the widget.
    CFriendSummary Summary(const QString& userID, int code, const QString& name = QString())
    {
        CFriendSummary s = mgr->GetFriendSummaryInfo(userID);
        s.SetPresence(code);
        if (!name.isEmpty())
            s.m_strMemoName = name;
        return s;
    }
    // A submenu is listed by its title, and a disabled entry gets "(off)" appended, so one
    // comparison covers order, wording and state.
    QStringList MenuTexts(QMenu* menu) const
    {
        QStringList texts;
        for (QAction* a : menu->actions())
            texts << (a->menu() ? a->menu()->title() : a->text()) + (a->isEnabled() ? "" : "(off)");
        return texts;
    }
    // Calls the slot directly, so a disabled QAction would not stop it. The row it acts on is the
    // one last given to prepareContextMenu.
    void Trigger(QAction* action) { widget->onFriendsRightMenuTriggered(action); }
    QStringList Deletes() const
    {
        QStringList ids;
        // Keeps the part before '@', since the request may address the person with a domain.
        for (const PSDelFriendRequest& r : services.deletes)
            ids << r.m_strTo.section('@', 0, 0);
        return ids;
    }
};

TEST_F(FriendActions, DeleteQuestionNamesThePersonEscapedWithTheRunningActivities)
{
    StoreAccount();
    Build();
    // The name contains markup characters because the question is rich text; unescaped, they would
    // break the link around it.
    Row("alice")->setData("A<&>", kRoleShowName);
    // One file session plus one call make the question name both activities in its note.
    widget->addFtSessiontoUserItem("ft1", "alice");
    widget->addVoIPSessiontoUserItem(4, "alice");
    widget->prepareContextMenu(Row("alice")->index());
    // The question runs while results arrive: the current row moves to bob meanwhile, and the
    // delete still goes to the person named in the question.
    windows.duringExec = [&] { widget->mContactTreeView->setCurrentIndex(Row("bob")->index()); };
    widget->onFriendsRightMenuTriggered(widget->actionRemoveFriend);

    ASSERT_EQ(windows.asked.size(), 1);
    const QString text = windows.asked[0];
    EXPECT_TRUE(
        text.contains("<a style=\"color:#F46F2C;text-decoration:underline;\" "
                      "href=\"FID:alice\">A&lt;&amp;&gt;(alice)</a>"));
    EXPECT_TRUE(text.contains("？此操作将停止您与该好友的语音聊天和文件传输，您也会从对方的好友列表中删除。"))
        << text.toStdString();
    EXPECT_EQ(Deletes(), QStringList{"alice"});

    // Without activities the note is empty; cancelling sends nothing.
    windows.asked.clear();
    // Queues a cancel. No answer was queued for the first question, and that one went through as
    // confirmed.
    windows.answers = {0};
    widget->prepareContextMenu(Row("dave")->index());
    widget->onFriendsRightMenuTriggered(widget->actionRemoveFriend);
    // Dave has no sessions, so the fixed ending follows the question mark directly.
    EXPECT_TRUE(windows.asked.value(0).endsWith("(dave)</a>？您也会从对方的好友列表中删除。"))
        << windows.asked.value(0).toStdString();
    EXPECT_EQ(Deletes(), QStringList{"alice"});
}

// A successful delete takes one member off, and one online person only if the row's presence
// counted as online. Presence 8 turns 3/1 into 2/1, while 7 turns it into 2/0. With 7 and an
// online count of 0 the count stays at 0, and 6 behaves like 8, so 1/1 becomes 0/1.
TEST_F(FriendActions, DeleteResultCorrectsTheGroupCountsByPresence)
{
    struct Case
    {
        const char* presence;
        int members, online;
        const char* after;
    } cases[] = {{"8", 3, 1, "2/1"}, {"7", 3, 1, "2/0"}, {"7", 3, 0, "2/0"}, {"6", 1, 1, "0/1"}};
    for (const Case& c : cases) {
        // The previous case removed alice, so the account and the widget are built anew for each
        // one.
        StoreAccount();
        Build();
        SetPresence("alice", c.presence);
        SetCounts("0", c.members, c.online);
        widget->onSucceedDeleteFriend("alice", true, "ignored");
        EXPECT_EQ(Counts("0"), c.after) << c.presence << " " << c.members << "/" << c.online;
        EXPECT_FALSE(Row("alice"));
    }
    EXPECT_TRUE(windows.asked.isEmpty());
    // A failed delete shows the widget's own sentence, drops the server's text and keeps the row.
    widget->onSucceedDeleteFriend("dave", false, "server text");
    ASSERT_EQ(windows.asked.size(), 1);
    EXPECT_TRUE(windows.asked[0].contains("删除好友失败！"));
    EXPECT_FALSE(windows.asked[0].contains("server text"));
    EXPECT_TRUE(Row("dave"));
}

TEST_F(FriendActions, TheWaitingGroupLeavesWithItsLastRow)
{
    StoreAccount();
    Build();
    ASSERT_TRUE(Group(""));
    // Carol is the sole waiting person, so her row takes the group with it.
    widget->onSucceedDeleteFriend("carol", true, QString());
    EXPECT_FALSE(Group(""));

    // A second waiting request for the same person keeps one row; the group comes back last.
    CFriendSummary waiting;
    waiting.m_strUserID = "zed";
    waiting.m_strNickName = "Zed";
    widget->onNewFriendAdding(waiting);
    // The same person again must find the existing row instead of adding another.
    widget->onNewFriendAdding(waiting);
    ASSERT_TRUE(Group(""));
    EXPECT_EQ(Group("")->text(), "等待对方确认");
    EXPECT_EQ(Group("")->data(kRoleSortKey).toString(), "998");
    EXPECT_EQ(Group("")->rowCount(), 1);
    EXPECT_EQ(Row("zed")->data(kRoleItemType).toString(), kTypeUnconfirmed);

    // Deleting a friend elsewhere also drops an empty waiting group.
    Group("")->removeRow(0);
    widget->onSucceedDeleteFriend("bob", true, QString());
    EXPECT_FALSE(Group(""));
}

TEST_F(FriendActions, BeingDeletedByAnotherClosesTheirWindowsAndTellsTheRemarkEditor)
{
    StoreAccount();
    Build();
    // Bob is on the black list first, so his delete notice must leave his row in place and emit
    // nothing.
    BlackListItem blocked;
    blocked.name = "bob";
    mgr->GetBlackList()->AddLocal(blocked);
    PSDelFriendRequest byBob;
    byBob.m_strFrom = "bob";
    QSignalSpy passive(widget.get(), &KOVXU::FriendsListWidget::siganlItemIsDeletePassive);
    widget->onSucceedWasDeletedFromOther(byBob);
    EXPECT_TRUE(widget->findItemByFriendID("bob").first());
    EXPECT_EQ(passive.count(), 0);

    SetPresence("alice", "7");
    SetCounts("0", 2, 1);
    widget->onLookFeiendsDetails(QString(), "alice");
    // A QPointer turns null when its widget is destroyed, which lets the test see the window go
    // without touching freed memory.
    QPointer<QWidget> profile = widget->profileDlg("alice");
    ASSERT_TRUE(profile);
    PSDelFriendRequest byAlice;
    byAlice.m_strFrom = "alice";
    widget->onSucceedWasDeletedFromOther(byAlice);
    // Delivers pending deleteLater requests now; without it the profile could still exist at the
    // check below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(Row("alice"));
    // Alice was online, so both numbers drop by one from 2/1.
    EXPECT_EQ(Counts("0"), "1/0");
    EXPECT_FALSE(profile);
    EXPECT_EQ(passive.count(), 1);
}

TEST_F(FriendActions, BlackListEntriesTakeTheirOwnRequests)
{
    StoreAccount();
    Build();
    // dave is on the black list but no longer a friend: "删除此人" only takes him off the list.
    BlackListItem blocked;
    blocked.name = "dave";
    mgr->GetBlackList()->AddLocal(blocked);
    // Rebuilds the tree so that the new black-list entry gets a row to open the menu on.
    widget->Refresh();
    // Removed from the manager's friends after the refresh, so the black-list row still exists
    // while dave is no longer known as a friend.
    CFriendMgrTestAccess::Friends(mgr).remove("dave");
    QStandardItem* row = widget->findBlackListItem("dave");
    ASSERT_TRUE(row);
    widget->prepareContextMenu(row->index());
    EXPECT_EQ(MenuTexts(widget->friendsMenu()),
              (QStringList{"加为好友", "删除此人", "查看资料", "消息记录"}));
    Trigger(widget->actionDelFromBlackList);
    EXPECT_TRUE(windows.asked.value(0).contains("你确定把"));
    EXPECT_FALSE(mgr->GetBlackList()->IsInBlackList("dave"));
    // Taking him off the list is a local matter here; no friend delete may go out.
    EXPECT_TRUE(Deletes().isEmpty());

    // Moving a friend to the black list after the question.
    widget->prepareContextMenu(Row("alice")->index());
    Trigger(widget->actionMoveToBlackList);
    // The second question, at index 1, because the list still holds the one about dave.
    EXPECT_TRUE(windows.asked.value(1).contains("移至黑名单？"));
    EXPECT_TRUE(mgr->GetBlackList()->IsInBlackList("alice"));
}

// A notice needs a change from not online to online. Both 8 to 7 and 10 to 7 announce; 8 to 10
// stays on the offline side, and 7 to 1 starts from someone already online. The row takes the new
// presence in all four cases.
TEST_F(FriendActions, OnlineNoticesFollowThePresenceChange)
{
    struct Case
    {
        const char* from;
        int to;
        bool notice;
    } cases[] = {{"8", 7, true}, {"10", 7, true}, {"8", 10, false}, {"7", 1, false}};
    StoreAccount();
    Build();
    widget->openFriendStatusNotify();
    for (const Case& c : cases) {
        SetPresence("alice", c.from);
        // A fresh spy per case makes the count start at zero.
        QSignalSpy notices(widget.get(), &KOVXU::FriendsListWidget::sig_FriendOnlineNotify);
        widget->onFriendSummaryChanged("alice", Summary("alice", c.to));
        EXPECT_EQ(notices.count(), c.notice ? 1 : 0) << c.from << "->" << c.to;
        EXPECT_EQ(Row("alice")->data(kRoleStatus).toString(), QString::number(c.to));
    }
    // With notices off nobody is announced.
    widget->closeFriendStatusNotify();
    SetPresence("alice", "8");
    QSignalSpy silent(widget.get(), &KOVXU::FriendsListWidget::sig_FriendOnlineNotify);
    widget->onFriendSummaryChanged("alice", Summary("alice", 7));
    EXPECT_EQ(silent.count(), 0);
}

TEST_F(FriendActions, PresenceChangesCountOnlineAndSortOncePerTurn)
{
    StoreAccount();
    Build();
    SetPresence("alice", "7");
    SetPresence("dave", "8");
    SetCounts("0", 2, 1);
    // Going from 7 to 8 takes one off the online count, from 2/1 to 2/0.
    widget->onFriendSummaryChanged("alice", Summary("alice", 8));
    EXPECT_EQ(Counts("0"), "2/0");
    // Repeats presences the rows already have; counting the report instead of the change would
    // subtract again.
    widget->onFriendSummaryChanged("alice", Summary("alice", 8));
    widget->onFriendSummaryChanged("dave", Summary("dave", 8));
    EXPECT_EQ(Counts("0"), "2/0");  // never below 0

    // A burst of changes re-sorts once, after the burst: dave comes online and sorts first.
    widget->onFriendSummaryChanged("dave", Summary("dave", 7));
    // Both people now cross from offline to online, which raises the count from 0 to 2, although
    // the new order is still waiting to be applied.
    widget->onFriendSummaryChanged("alice", Summary("alice", 5));
    EXPECT_TRUE(widget->sortCoalescer()->IsPending());
    // The sort waits for the event loop, so rows may be read in their new order only after this
    // call.
    QCoreApplication::processEvents();
    EXPECT_FALSE(widget->sortCoalescer()->IsPending());
    // The secretary contact keeps the first place.
    EXPECT_EQ(Group("0")->child(1)->data(kRoleId).toString(), "dave");
    EXPECT_EQ(Counts("0"), "2/2");

    // No known presence: the row keeps its presence; the custom status shows in brackets.
    CFriendSummary unknown = Summary("alice", 0);
    unknown.m_strStatusText = "lunch";
    widget->onFriendSummaryChanged("alice", unknown);
    EXPECT_EQ(Row("alice")->data(kRoleStatus).toString(), "5");
    EXPECT_EQ(Row("alice")->text(), Row("alice")->data(kRoleShowName).toString() + " [lunch]");
}

TEST_F(FriendActions, AFloodOfPresencesRedoesTheRowsAFewTimesAndEndsOnTheNewest)
{
    StoreAccount();
    Build();
    int rowChanges = 0;
    // Counts model notifications, which stand for row updates that the view would have to repaint.
    QObject::connect(widget->model(), &QAbstractItemModel::dataChanged, widget.get(), [&] { ++rowChanges; });
    // 3,000 notices posted the way the event bus posts them, each with another name and
    // signature and an alternating presence, the last one busy.
    constexpr int kNotices = 3000;
    for (int i = 1; i <= kNotices; ++i) {
        const QString body = QString(
                                 "<ps><from>bob@mirel.test/pc</from><presence><show>%1</show>"
                                 "<person nick=\"bob-%2\" sign=\"sign-%2\"/></presence></ps>")
                                 .arg(i % 2 ? "online" : "busy")
                                 .arg(i);
        // postEvent takes ownership of the event and only queues it, so the whole burst is waiting
        // before the first notice is handled. Events of equal priority arrive in posting order.
        QCoreApplication::postEvent(mgr, new KovBaseEvent(0x3006, 1, body.toUtf8(), true));
    }
    QCoreApplication::processEvents();
    // The rows were redone a few times, not once per notice.
    EXPECT_LT(rowChanges, 100);
    // Gives delayed updates time to land; the checks below are about the final state, not about
    // how soon it appears.
    QTest::qWait(600);
    QStandardItem* bob = Row("bob");
    ASSERT_NE(bob, nullptr);
    EXPECT_EQ(bob->data(kRoleShowName).toString(), "bob-3000");
    EXPECT_EQ(bob->data(kRoleSignature).toString(), "sign-3000");
    EXPECT_EQ(bob->data(kRoleStatus).toString(), "4");
    // The stored row has the newest texts too.
    FriendBaseInfo row;
    // Reads the database directly, because merging row updates must not lose the last name or
    // signature on disk.
    DBContactInfo::DB_SNS_GetSingleFriendBaseInfoByUserID(friendtest::kOwn, "bob", row);
    EXPECT_EQ(row.nickName, "bob-3000");
    EXPECT_EQ(row.signature, "sign-3000");
}

TEST_F(FriendActions, NewFriendJoinsTheDefaultSectionAndIsAnnounced)
{
    StoreAccount();
    Build();
    SetCounts("0", 2, 0);
    CFriendSummary fresh;
    fresh.m_strUserID = "gus";
    fresh.m_strSysID = "s7";
    // The person arrives with section 10, yet the row must appear in the default section.
    fresh.m_strSectionID = "10";
    fresh.m_strNickName = "Gus";
    fresh.SetPresence(7);
    QSignalSpy notices(widget.get(), &KOVXU::FriendsListWidget::sig_FriendOnlineNotify);
    widget->onNewFriendNeedAdd(fresh);
    const QList<QStandardItem*> rows = widget->findItemByFriendID("gus");
    ASSERT_TRUE(rows.first());
    // findItemByFriendID returns the person's row first and the group holding it last.
    EXPECT_EQ(rows.last(), Group("0"));
    // One more member, and one more online because presence 7 counts: 2/0 becomes 3/1.
    EXPECT_EQ(Counts("0"), "3/1");
    EXPECT_EQ(notices.count(), 1);
    EXPECT_EQ(rows.first()->data(kRoleItemType).toString(), kTypeFriend);
}

TEST_F(FriendActions, RemarkEditSendsTheTrimmedTextAndShowsTheAnswer)
{
    StoreAccount();
    Build();
    widget->mContactTreeView->setCurrentIndex(Row("alice")->index());
    // Blanks are trimmed to an empty remark, which is still sent. The user sees two windows, the
    // editor and then the note that the real name will be shown.
    windows.inputText = "   ";
    widget->onUpdateFriendNotesName();
    ASSERT_EQ(services.memoEdits.size(), 1);
    EXPECT_EQ(windows.asked.size(), 2);
    EXPECT_TRUE(windows.asked[1].contains("设置的备注为空，将直接显示好友的姓名哦。"));

    windows.asked.clear();
    windows.inputText.clear();
    widget->onUpdateFriendNotesName();
    // The total includes the earlier edit, so a remark left empty from the start is sent too.
    EXPECT_EQ(services.memoEdits.size(), 2);
    EXPECT_EQ(windows.asked.size(), 1);  // the editor only, no note

    CFriendMemoInfo memo;
    memo.m_strMemoName = "Ally";
    // A custom status is already on the row, so the new remark has to be joined with it and not
    // simply replace the text.
    Row("alice")->setData("busy", kRoleCustomStatus);
    QSignalSpy changed(widget.get(), &KOVXU::FriendsListWidget::signalFriendsInformationChanged);
    // The new remark reaches the row with this answer; sending the edit was a separate step.
    widget->onSucceedAlterFriendNotesInfo("alice", true, memo, QString());
    EXPECT_EQ(Row("alice")->text(), "Ally [busy]");
    EXPECT_EQ(changed.count(), 1);
    windows.asked.clear();
    widget->onSucceedAlterFriendNotesInfo("alice", false, memo, QString());
    EXPECT_TRUE(windows.asked.value(0).contains("好友备注信息修改失败！"));
}

TEST_F(FriendActions, MenusFollowTheRowAndRefuseWhileOffline)
{
    StoreAccount();
    // The ampersand checks menu texts: in a Qt action a single one marks the shortcut letter, so
    // it has to be doubled to be displayed.
    StoreSection("2", "A&B", {});
    Build();
    widget->prepareContextMenu(Group("0")->index());
    // The default section can be neither renamed nor deleted, so its menu offers just the creation
    // of a group.
    EXPECT_EQ(MenuTexts(widget->groupMenu()), QStringList{"新建分组"});
    widget->prepareContextMenu(Group("10")->index());
    EXPECT_EQ(MenuTexts(widget->groupMenu()), (QStringList{"新建分组", "修改组名", "删除该组"}));
    widget->prepareContextMenu(Row("carol")->index());
    EXPECT_EQ(MenuTexts(widget->friendsMenu()),
              (QStringList{"重发好友请求", "查看资料", "删除", "移至黑名单"}));
    widget->prepareContextMenu(Row("alice")->index());
    EXPECT_EQ(MenuTexts(widget->friendsMenu()),
              (QStringList{"发送消息", "查看资料", "移动到", "修改备注名", "移至黑名单", "删除好友"}));
    QStringList targets;
    for (QAction* a : widget->moveToMenu()->actions())
        targets << a->text();
    // The section alice is already in is left out of the targets.
    EXPECT_EQ(targets, (QStringList{"Work", "A&&B"}));

    // Network down: only the profile stays; the blank menu keeps folding.
    widget->slot_NetworkStatus(3);
    // The menu is not prepared again, so the network change must have updated the entries that
    // already exist.
    EXPECT_EQ(MenuTexts(widget->friendsMenu()),
              (QStringList{"发送消息(off)", "查看资料", "移动到(off)", "修改备注名(off)", "移至黑名单(off)",
                           "删除好友(off)"}));
    EXPECT_EQ(MenuTexts(widget->blankMenu()),
              (QStringList{"添加好友(off)", "新建分组(off)", "全部折叠", "全部展开"}));
    widget->slot_NetworkStatus(1);

    // Own presence offline: the entries refuse with their texts and send nothing.
    Login(8);
    widget->prepareContextMenu(Row("alice")->index());
    Trigger(widget->actionRemoveFriend);
    Trigger(widget->actionDelFromBlackList);
    // Each recorded window is written as title, bar, text. The refusals come from the handlers,
    // since Trigger goes past the menu's enabled state.
    EXPECT_EQ(windows.asked,
              (QStringList{"提示|您已经处于离线状态，暂时无法删除好友，请上线后再次尝试！",
                           "提示|您已经处于离线状态，暂时无法移至黑名单，请上线后再次尝试！"}));
    EXPECT_TRUE(Deletes().isEmpty());
    // Looking at a profile is still allowed when the user's own presence is offline.
    Trigger(widget->actionLookDetails);
    EXPECT_EQ(windows.profiles, QStringList{"alice|0|"});
}

TEST_F(FriendActions, SectionResultsChangeTheTree)
{
    StoreAccount();
    Build();
    SetPresence("bob", "7");
    SetPresence("erin", "8");
    // Starting from 3/1, the default section later takes in bob, who is online, and erin, who is
    // not.
    SetCounts("0", 3, 1);
    widget->prepareContextMenu(Group("10")->index());
    windows.answers = {0};
    widget->onRemoveGroup();  // cancelled: nothing is asked of the section manager
    EXPECT_TRUE(sectionRequests.isEmpty());
    widget->onRemoveGroup();
    // Confirming sends a request and nothing more; the group leaves the tree when the answer
    // arrives below.
    EXPECT_EQ(sectionRequests, QStringList{"delete:10"});
    Msg_CAB2APP_DeleteContaceListRst deleted;
    deleted.Request.ContactListID = "10";
    widget->onSucceedDeleteAGroup(deleted);
    EXPECT_FALSE(Group("10"));
    // Members 3 + 2 and online 1 + 1 make 5/2.
    EXPECT_EQ(Counts("0"), "5/2");
    EXPECT_EQ(widget->findItemByFriendID("erin").last(), Group("0"));

    Msg_CAB2APP_CreateContaceListRst created;
    // The answer carries the name inside the repeated request and the new id beside it.
    created.Request.Name = "Club";
    created.ContactListID = "33";
    widget->onSucceedCreateAGroup(created, true, QString());
    ASSERT_TRUE(Group("33"));
    EXPECT_EQ(Group("33")->text(), "Club");
    // Here the server's reason is shown to the user, unlike in the failed delete.
    widget->onSucceedCreateAGroup(created, false, "名称重复");
    EXPECT_TRUE(windows.asked.last().contains("名称重复"));
}

TEST_F(FriendActions, MoveAnswerPlacesTheRowByPresence)
{
    StoreAccount();
    Build();
    SetCounts("0", 2, 1);
    SetCounts("10", 2, 0);
    SetPresence("dave", "8");
    Msg_CAB2APP_Move2ContaceListRst moved;
    moved.Request.SrcListID = "0";
    moved.Request.DestListID = "10";
    // Moves name people by system id, so s3 is dave.
    moved.Request.FriendIDs = QStringList{"s3"};
    widget->onMoveFriendToNewGroup(moved);
    // Dave is offline and goes to the end of the target group. Only the member counts change: 2/1
    // to 1/1 and 2/0 to 3/0.
    EXPECT_EQ(Group("10")->child(Group("10")->rowCount() - 1)->data(kRoleId).toString(), "dave");
    EXPECT_EQ(Counts("0"), "1/1");
    EXPECT_EQ(Counts("10"), "3/0");

    SetPresence("alice", "7");
    moved.Request.FriendIDs = QStringList{"s1"};
    widget->onMoveFriendToNewGroup(moved);
    EXPECT_EQ(widget->findItemByFriendID("alice").last(), Group("10"));
    // Alice is online, so her move also carries the online count along: 1/1 becomes 0/0 and 3/0
    // becomes 4/1.
    EXPECT_EQ(Counts("0"), "0/0");
    EXPECT_EQ(Counts("10"), "4/1");
    EXPECT_EQ(Group("10")->child(0)->data(kRoleId).toString(), "alice");  // online sorts first

    // An unknown source section leaves the counts alone, although the person named does exist.
    moved.Request.SrcListID = "nowhere";
    widget->onMoveFriendToNewGroup(moved);
    EXPECT_EQ(Counts("10"), "4/1");
}

TEST_F(FriendActions, ProfilesOpenOncePerUserAndAskForFreshDataOnlyOnline)
{
    StoreAccount();
    Build();
    widget->onLookFeiendsDetails(QString(), "alice");
    // The second call must find the open window, so it neither makes another nor asks the server
    // again.
    widget->onLookFeiendsDetails(QString(), "alice");
    EXPECT_EQ(windows.profiles.size(), 1);
    EXPECT_EQ(services.profiles.size(), 1);
    widget->slot_NetworkStatus(3);
    // Without network the window still opens with what is stored, but no request is sent.
    widget->onLookFeiendsDetails(QString(), "bob");
    EXPECT_EQ(windows.profiles.size(), 2);
    EXPECT_EQ(services.profiles.size(), 1);

    // A waiting person's double click opens the profile instead of a chat.
    widget->onDoubleClickedViewItem(Row("carol")->index());
    EXPECT_EQ(windows.profiles.last(), "carol|0|");
    EXPECT_TRUE(windows.chats.isEmpty());
}

TEST_F(FriendActions, IncomingCallRingsRejectsAndLeavesAMissedCallNote)
{
    StoreAccount();
    Build();
    VoIPMessage call;
    call.m_strEventType = "alerting";
    call.m_sessionId = 12;
    call.m_strRemoteId = "alice";
    // Role 2 is the value used in these tests for a call that rings at this user.
    call.m_role = 2;
    widget->onRecvedVoipCall(call);
    ASSERT_TRUE(widget->voipCallTip());
    EXPECT_FALSE(widget->voipCallTip()->isHidden());
    // The name passes through IsolatePeerText before it is placed in the sentence, so the expected
    // text is built the same way.
    EXPECT_TRUE(windows.tipText.startsWith(IsolatePeerText(Row("alice")->data(kRoleShowName).toString()) +
                                           " 来电……"));
    EXPECT_TRUE(widget->voipBusy());
    // The audio devices are taken as soon as the call rings and must be given back on every way
    // out tested below, or they would stay locked.
    EXPECT_EQ(windows.media, QStringList{"lock"});
    QList<MessageSessionRow> sessions;
    // The incoming call alone creates the session record for alice, before it is answered or a
    // note is written.
    DBMessage::DB_MSG_GetMsgSessionRecord(QString(), "alice", sessions);
    EXPECT_EQ(sessions.size(), 1);

    QSignalSpy notes(widget.get(), &KOVXU::FriendsListWidget::signal_AppendOneVoipMsg);
    QSignalSpy answered(widget.get(), &KOVXU::FriendsListWidget::signal_VoipAcceptedOrRecjetd);
    // Emits the tip's own signal in place of a mouse click. The cast relies on the fixture having
    // made the tip as a CallTip.
    emit static_cast<friendlisttest::CallTip*>(widget->voipCallTip())->sgnl_ButtonRejectClick();
    EXPECT_EQ(answered.count(), 1);
    EXPECT_FALSE(answered.at(0).at(0).toBool());
    ASSERT_EQ(notes.count(), 1);
    EXPECT_EQ(notes.at(0).at(0).value<CMessage>().m_strBody, "未接来电");
    EXPECT_EQ(windows.closedCalls, QList<int>{12});
    EXPECT_EQ(windows.ringStops, 1);
    EXPECT_EQ(windows.media, (QStringList{"lock", "unlock"}));
    EXPECT_FALSE(widget->voipBusy());
    // A session id of -1 means that no call is in progress; it is what a finished call is reset
    // to.
    EXPECT_EQ(widget->voipMessage().m_sessionId, -1);

    // A second call reuses the tip; losing the network ends it and frees the devices.
    call.m_sessionId = 13;
    widget->onRecvedVoipCall(call);
    // The tip is hidden between calls and kept, not created again.
    EXPECT_EQ(windows.tipsMade, 1);
    widget->slot_NetworkStatus(3);
    EXPECT_TRUE(widget->voipCallTip()->isHidden());
    EXPECT_EQ(windows.closedCalls, (QList<int>{12, 13}));
    // Losing the network while ringing counts as a missed call too, so a second note is added.
    EXPECT_EQ(notes.count(), 2);
    EXPECT_EQ(windows.media.last(), "unlock");
}

TEST_F(FriendActions, CallerGivingUpAndOutgoingCallRecords)
{
    StoreAccount();
    Build();
    // Starting with -1 leaves the record in its no-call state.
    widget->CllerInitVoIPData(-1, QString(), -1);
    EXPECT_EQ(widget->voipMessage().m_sessionId, -1);
    widget->CllerInitVoIPData(5, "bob", 1);
    EXPECT_EQ(widget->voipMessage().m_strRemoteId, "bob");
    // An outgoing call is recognised by the session id it was started with.
    EXPECT_TRUE(widget->isCurrentVoipSession(5));
    QSignalSpy answered(widget.get(), &KOVXU::FriendsListWidget::signal_VoipAcceptedOrRecjetd);
    widget->slt_VOIP_Reject();  // the user is the caller: nothing but the answer signal
    EXPECT_TRUE(windows.closedCalls.isEmpty());

    VoIPMessage call;
    call.m_sessionId = 8;
    call.m_strRemoteId = "dave";
    call.m_role = 2;
    widget->onRecvedVoipCall(call);
    QSignalSpy notes(widget.get(), &KOVXU::FriendsListWidget::signal_AppendOneVoipMsg);
    // The caller hanging up is reported by user id, not by session. It hides the tip, leaves one
    // missed-call note and clears the busy state without the user doing anything.
    widget->onReceiveVoipGone("dave");
    EXPECT_TRUE(widget->voipCallTip()->isHidden());
    EXPECT_EQ(notes.count(), 1);
    EXPECT_FALSE(widget->voipBusy());
    EXPECT_EQ(windows.tipRingStops, 1);
}

TEST_F(FriendActions, FileTransfersAreCancelledInSessionOrder)
{
    Build();
    widget->addFtSessiontoUserItem("b2", "bob");
    widget->addFtSessiontoUserItem("a1", "alice");
    // The same session id with another person does not make a second session, so the count is 2
    // for three calls.
    widget->addFtSessiontoUserItem("a1", "carol");
    EXPECT_EQ(widget->ftSessionCount(), 2);
    // An unknown session id is ignored and must not disturb the two that exist.
    widget->delFtSessiontoUserItem("zz");
    widget->cancelAllFileTransfers();
    // The order follows the session id, a1 before b2, although b2 was added first.
    EXPECT_EQ(windows.cancelled, (QStringList{"a1", "b2"}));
    EXPECT_EQ(widget->ftSessionCount(), 0);
}

TEST_F(FriendActions, BlinkingHeadsShakeAndComeToRest)
{
    StoreAccount();
    Build();
    // One millisecond steps keep the test short. The setting is shared by the whole class, not
    // held by this widget.
    KOVXU::FriendsListWidget::setFlickerIntervals(1, 1);
    ASSERT_TRUE(uitest::ShowActive(widget.get()));
    // Every change of the head's offset is recorded as the model reports it, so a loaded machine
    // that runs several steps between two looks of the test cannot hide one.
    QList<int> offsets;
    QStandardItem* alice = Row("alice");
    const QMetaObject::Connection recorder =
        QObject::connect(alice->model(), &QAbstractItemModel::dataChanged, [&](const QModelIndex& first) {
            // The model reports changes for all rows; the others are skipped.
            if (first != alice->index())
                return;
            const int now = alice->data(kRoleShake).toInt();
            // A dataChanged for another role repeats the same offset, so only a value different
            // from the last one is kept.
            if (offsets.isEmpty() || offsets.last() != now)
                offsets << now;
        });
    widget->addSplashItem("alice");
    // Adding the same person again is not merged: the list holds two entries, and the single
    // removal below has to clear both.
    widget->addSplashItem("alice");
    EXPECT_EQ(widget->splashList().size(), 2);
    EXPECT_TRUE(mireltest::WaitFor([&] { return offsets.size() >= 4; }));
    // Stops the recording before the list is examined, so that no further step can alter it.
    QObject::disconnect(recorder);
    ASSERT_GE(offsets.size(), 3);
    // The head runs through 0, 1, 0, -1 in a loop, and recording may begin at any step. These are
    // the four possible runs of three.
    EXPECT_TRUE(offsets.mid(0, 3) == (QList<int>{-1, 0, 1}) || offsets.mid(0, 3) == (QList<int>{0, 1, 0}) ||
                offsets.mid(0, 3) == (QList<int>{1, 0, -1}) || offsets.mid(0, 3) == (QList<int>{0, -1, 0}))
        << offsets.size();
    widget->removeSplashItem("alice");
    EXPECT_TRUE(widget->splashList().isEmpty());
    EXPECT_EQ(Row("alice")->data(kRoleShake).toInt(), 0);
    // Leaves time for several steps at the short interval; a timer still running would move the
    // head away from 0 again.
    QTest::qWait(5);
    EXPECT_EQ(Row("alice")->data(kRoleShake).toInt(), 0);
    // Puts back the longer intervals, which would otherwise stay short for later tests in the same
    // process.
    KOVXU::FriendsListWidget::setFlickerIntervals(100, 320);
}

TEST_F(FriendActions, MailToolComposesToTheOperatorAddressWithEncodedValues)
{
    StoreAccount();
    Build();
    // The address comes from a process-wide map, so the test fills it for one click and empties it
    // straight afterwards, before a failing check could end the test.
    UrlConfigMap::GetInstance().Replace({{"emailpcweburl", "https://webmail.test/"}});
    // The second argument tells the row's tools apart: "0" opens the mail page and "1" the
    // short-message window.
    widget->onButtonClickIcon(Row("alice")->index(), "0");
    UrlConfigMap::GetInstance().Replace({});
    ASSERT_EQ(windows.opened.size(), 1);
    EXPECT_EQ(windows.opened[0].host(), "webmail.test");
    const QUrlQuery query(windows.opened[0]);
    // Compared fully decoded, because reserved characters in the value may be percent-encoded in
    // the address.
    EXPECT_EQ(query.queryItemValue("_to", QUrl::FullyDecoded), "alice@mail.test");
    EXPECT_EQ(query.queryItemValue("_page"), "compose");
    EXPECT_EQ(query.queryItemValue("_token", QUrl::FullyDecoded), "tok");
    EXPECT_TRUE(windows.opened[0].path().endsWith("auth/zorv/"));

    widget->onButtonClickIcon(Row("alice")->index(), "1");
    widget->onButtonClickIcon(Row("alice")->index(), "1");
    // The second click finds the window already open for alice and makes no other.
    EXPECT_EQ(windows.shortMessages.size(), 1);
    EXPECT_TRUE(widget->shortMessageDlg("alice"));
}

TEST_F(FriendActions, AddFriendRequestsSkipFriends)
{
    StoreAccount();
    Build();
    // For an existing friend the user gets a message and no profile is requested, which the count
    // at the end confirms.
    widget->AddFriendRequest("alice");
    EXPECT_TRUE(windows.asked.value(0).contains("该用户已经是您的好友！"));
    widget->AddFriendRequest("stranger1");
    // An empty id must be dropped quietly; the single profile request belongs to stranger1.
    widget->requestAddStrangerAsFriend(QString());
    EXPECT_EQ(services.profiles.size(), 1);  // the add flow starts with the target's profile
}

}  // namespace
