// The friends tab's tree: the rebuild from the friend manager (group order, row recipes, the black
// list), the sort and presence helpers, lookups, black-list answers, answers to the user's friend
// requests and the hidden stranger group.
#include "client/UI/Base/TipDlg.h"

#include "../common/UiTestSupport.h"
#include "FriendListTestSupport.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

using namespace RCS;

namespace {

// The tests read the tree through item roles, and some roles mean different things by row. On a
// friend row kRoleShowName is the name and kRoleSysId the system id; on a group row the same roles
// hold the number of members and the number of them online. Lookups by friend id return a list
// whose first entry is the friend's row and whose last is its group.
class FriendTree : public friendlisttest::FriendListFixture
{
protected:
    // Sections 0, 10 and 2, bob blocked, carol waiting for the other side.
    void StoreTypicalAccount()
    {
        // Sections name their members by system id, not user id: section 10 with s2 and s4 holds
        // bob and erin. The ids 10 and 2 also tell text order from numeric order, as "10" sorts
        // before "2". This only fills the store; nothing reaches the tab before mgr->Init().
        StoreFriend("s1", "alice");
        StoreFriend("s2", "bob");
        StoreFriend("s3", "dave");
        StoreFriend("s4", "erin");
        StoreSection("0", "我的好友", {"s1"});
        StoreSection("10", "Work", {"s2", "s4"});
        StoreSection("2", "Family", {"s3"});
        StoreWaiting("s9", "carol", 1);
    }

    // Joins every label of the box, so callers look for their text with contains() and do not
    // depend on the layout or on other labels.
    static QString TextOf(const QDialog* box)
    {
        QStringList texts;
        for (const QLabel* label : box->findChildren<QLabel*>())
            texts << label->text();
        return texts.join('|');
    }
};

TEST_F(FriendTree, RefreshOrdersGroupsAndKeepsBlockedFriendsOnlyInTheBlackList)
{
    StoreTypicalAccount();
    mgr->Init(friendtest::kOwn);
    BlackListItem blocked;
    blocked.name = "bob";
    // The entry must be in place before the first Refresh(), which then puts bob under the black
    // list instead of section 10.
    mgr->GetBlackList()->AddLocal(blocked);
    widget = std::make_unique<KOVXU::FriendsListWidget>();
    widget->Refresh();

    // Default section, the others in the text order of their ids, black list, waiting section;
    // the stranger group sorts first and is hidden.
    EXPECT_EQ(TopLevel(), (QStringList{"[strangerGroup]", "0", "10", "2", kBlackListGroupId, ""}));
    EXPECT_TRUE(widget->mContactTreeView->isExpanded(Group("0")->index()));

    const QList<QStandardItem*> bob = widget->findItemByFriendID("bob");
    ASSERT_TRUE(bob.first());
    EXPECT_EQ(bob.last(), Group(kBlackListGroupId));
    // A rebuild gives a blocked friend's row the bare user id as text, while a friend blocked in
    // the running tab keeps the nickname (see the test of the black-list add).
    EXPECT_EQ(bob.first()->text(), "bob");
    EXPECT_EQ(bob.first()->data(kRoleStatus).toString(), "8");
    EXPECT_FALSE(bob.first()->isDragEnabled());
    // Section 10 lists bob and erin; with bob blocked only erin is left, and the count role agrees
    // with the rows.
    EXPECT_EQ(Group("10")->rowCount(), 1);
    EXPECT_EQ(Group("10")->data(kRoleShowName).toInt(), 1);
    EXPECT_EQ(Group(kBlackListGroupId)->data(kRoleShowName).toInt(), 1);
    EXPECT_EQ(Group("0")->data(kRoleSysId).toInt(), 0);
}

// Presences known before a rebuild (they may come in ahead of the friend list) count at once;
// later changes move the count from there, and a second rebuild counts afresh.
TEST_F(FriendTree, RefreshCountsTheOnlineMembersItFinds)
{
    StoreTypicalAccount();
    mgr->Init(friendtest::kOwn);
    // Code 1 and code 7 count as online, code 6 does not. So section 0 starts with one online
    // member, and section 10 with one of two: bob counts, erin does not.
    mgr->SetFriendShowStatus("alice", 1);
    mgr->SetFriendShowStatus("bob", 7);
    mgr->SetFriendShowStatus("erin", 6);
    widget = std::make_unique<KOVXU::FriendsListWidget>();
    widget->Refresh();
    EXPECT_EQ(Group("0")->data(kRoleSysId).toInt(), 1);
    EXPECT_EQ(Group("10")->data(kRoleSysId).toInt(), 1);
    EXPECT_EQ(Group("2")->data(kRoleSysId).toInt(), 0);
    // The waiting section's only member is carol, who has no presence to count.
    EXPECT_EQ(Group("")->data(kRoleSysId).toInt(), 0);

    mgr->SetFriendShowStatus("erin", 7);
    // Erin goes from 6 to 7 and the count from 1 to 2 without a rebuild: the tab follows the
    // manager's change by itself.
    EXPECT_EQ(Group("10")->data(kRoleSysId).toInt(), 2);
    widget->Refresh();
    // Still 2: a rebuild that added its finds to the old count would give 4 here.
    EXPECT_EQ(Group("10")->data(kRoleSysId).toInt(), 2);
    EXPECT_EQ(Group("0")->data(kRoleSysId).toInt(), 1);
}

TEST_F(FriendTree, SectionRowsFollowTheirRecipe)
{
    StoreTypicalAccount();
    Build();
    const QStandardItem* alice = Row("alice");
    ASSERT_TRUE(alice);
    EXPECT_EQ(alice->text(), "nick-alice");
    EXPECT_EQ(alice->data(kRoleShowName).toString(), "nick-alice");
    EXPECT_EQ(alice->data(kRoleSysId).toString(), "s1");
    EXPECT_EQ(alice->data(kRoleNickName).toString(), "nick-alice");
    EXPECT_EQ(alice->data(kRoleStatus).toString(), "8");
    EXPECT_EQ(alice->data(kRoleSignature).toString(), "sign-alice");
    // After a rebuild the key is the presence code, 8 for offline, followed by the show name.
    EXPECT_EQ(alice->data(kRoleSortKey).toString(), "8nick-alice");
    EXPECT_EQ(alice->data(kRoleItemType).toString(), kTypeFriend);
    EXPECT_TRUE(alice->data(kRoleNetUp).toBool());
    EXPECT_TRUE(alice->isDragEnabled());
    EXPECT_FALSE(alice->isDropEnabled());
    EXPECT_FALSE(alice->data(kRoleFacePath).toString().isEmpty());

    // The secretary sorts first and stays put.
    const QStandardItem* secretary = Row("90001");
    // The test never stores this friend; the tab has the row anyway. Keys compare as text, so the
    // bare "0" comes before any key that begins with a higher digit, such as "8nick-alice".
    ASSERT_TRUE(secretary);
    EXPECT_EQ(secretary->data(kRoleSortKey).toString(), "0");
    EXPECT_EQ(secretary->row(), 0);
    EXPECT_FALSE(secretary->isDragEnabled());

    // The waiting section: no presence code, the confirm badge, no drag.
    const QStandardItem* carol = Row("carol");
    ASSERT_TRUE(carol);
    // The role is left unset rather than set to offline, so code that reads a row's status must be
    // ready for an invalid value.
    EXPECT_FALSE(carol->data(kRoleStatus).isValid());
    EXPECT_EQ(carol->data(kRoleStatusIcon).toString(), ":/Status/Skins_1/Icon/icon_Confirm.png");
    EXPECT_EQ(carol->data(kRoleItemType).toString(), kTypeUnconfirmed);
    EXPECT_FALSE(carol->isDragEnabled());
    // The group takes drops although its own rows cannot be dragged.
    EXPECT_TRUE(Group("")->isDropEnabled());
    EXPECT_FALSE(Group("")->isDragEnabled());
}

TEST_F(FriendTree, WaitingSectionWithoutMembersHasNoRowAndTheBlackListGroupAlwaysExists)
{
    // No section is stored at all, yet the default group "0" appears and takes alice.
    StoreFriend("s1", "alice");
    Build();
    EXPECT_EQ(TopLevel(), (QStringList{"[strangerGroup]", "0", kBlackListGroupId}));
    EXPECT_EQ(Group(kBlackListGroupId)->rowCount(), 0);
}

TEST_F(FriendTree, PresencePriorityAndChangeTables)
{
    // The priorities are two-digit strings so that they sort correctly as text, lowest first: code
    // 2 gives "10" and heads the list, 7 gives "20", and 10 gives "71", just behind the "70" of
    // code 3. Codes 0, 6, 8 and 11, and anything unknown or empty, share the last place, "80".
    const QList<QPair<QString, QString>> priorities = {{"0", "80"},  {"1", "40"}, {"2", "10"},  {"3", "70"},
                                                       {"4", "30"},  {"5", "50"}, {"6", "80"},  {"7", "20"},
                                                       {"8", "80"},  {"9", "60"}, {"10", "71"}, {"11", "80"},
                                                       {"-1", "80"}, {"", "80"},  {"x", "80"}};
    for (const auto& p : priorities)
        EXPECT_EQ(KOVXU::FriendsListWidget::statusForPriority(p.first), p.second) << p.first.toStdString();

    // The kind says how the online count must move: 1 came online, 2 went offline, 3 changed
    // between two online codes, 0 nothing to do. Only 6 and 8 act as offline here, so 6 to 8 gives
    // 0. Codes 0 and 11 act as online, although their sort priority is that of an offline friend:
    // 7 to 0 gives 3, and 0 to 6 gives 2.
    struct Change
    {
        const char* from;
        const char* to;
        int kind;
    };
    for (const Change& c : {Change{"7", "0", 3}, Change{"7", "8", 2}, Change{"8", "7", 1},
                            Change{"1", "4", 3}, Change{"6", "8", 0}, Change{"7", "7", 0},
                            Change{"0", "6", 2}, Change{"6", "0", 1}, Change{"7", "11", 3}})
        EXPECT_EQ(KOVXU::FriendsListWidget::isStatusChanged(c.from, c.to), c.kind) << c.from << "->" << c.to;
}

TEST_F(FriendTree, LookupsCompareExactlyAndSkipTheStrangerGroup)
{
    StoreTypicalAccount();
    StoreFriend("s7", "zed", 2);  // a stored stranger
    Build();
    EXPECT_TRUE(Row("alice"));
    EXPECT_FALSE(Row("Alice"));
    const QList<QStandardItem*> zed = widget->findItemByFriendID("zed");
    // A miss gives a list with null entries, not an empty list. Row() relies on this, as it calls
    // first() without a check.
    EXPECT_FALSE(zed.first());
    EXPECT_FALSE(zed.last());

    // Look-ups follow every change of the tree's rows: an id changed, a row taken out, a row
    // added, a new tree.
    QStandardItem* alice = Row("alice");
    alice->setData(QStringLiteral("alicia"), kRoleId);
    EXPECT_FALSE(Row("alice"));
    EXPECT_EQ(Row("alicia"), alice);
    // Taken while the row is still in the tree, because the lookup finds nothing once the row is
    // out.
    QStandardItem* group = widget->findItemByFriendID("alicia").last();
    // takeRow() hands the items over to the caller without deleting them. Appending them again
    // gives the ownership back, and the lookup must then return the very same pointer.
    const QList<QStandardItem*> taken = group->takeRow(alice->row());
    EXPECT_FALSE(Row("alicia"));
    group->appendRow(taken);
    EXPECT_EQ(Row("alicia"), alice);
    // The rebuild makes new rows from the manager's data, so the id changed by hand is lost. The
    // alice and group pointers must not be used after this.
    widget->Refresh();
    EXPECT_TRUE(Row("alice"));
    EXPECT_FALSE(Row("alicia"));

    // Group names offered for a move: not the friend's own group, nor the special ones.
    QStringList names;
    widget->getGroupNameAction(Row("alice")->index(), names);
    EXPECT_EQ(names, (QStringList{"Work", "Family"}));
}

TEST_F(FriendTree, OnlyTheDefaultSectionGivesNoMoveTargets)
{
    StoreFriend("s1", "alice");
    StoreSection("0", "我的好友", {"s1"});
    Build();
    // Starts with an old entry to show that the call empties the caller's list even when it has
    // nothing to add.
    QStringList names{"stale"};
    widget->getGroupNameAction(Row("alice")->index(), names);
    EXPECT_TRUE(names.isEmpty());
}

TEST_F(FriendTree, BlackListAddMovesTheFriendAndLowersTheOnlineCount)
{
    StoreTypicalAccount();
    Build();
    QStandardItem* work = Group("10");
    // Bob's code and the group's online count are set as a pair, so that the drop from 1 to 0
    // below has a matching start.
    Row("bob")->setData(QStringLiteral("7"), kRoleStatus);
    work->setData(1, kRoleSysId);
    QStringList removedFromRecent;
    QObject::connect(widget.get(), &KOVXU::FriendsListWidget::signal_SetBlackList,
                     [&](const QString& id) { removedFromRecent << id; });

    eLum::RespSetBlackdata answer;
    // Operation 1 is an add and return code "0" means success. The answer goes straight to the
    // handler, so no request is needed first.
    answer.oprType = 1;
    answer.retCode = "0";
    BlackListItem bob;
    bob.name = "bob";
    answer.entries = {bob};
    widget->OnSetBlackList(answer);

    const QList<QStandardItem*> found = widget->findItemByFriendID("bob");
    EXPECT_EQ(found.last(), Group(kBlackListGroupId));
    EXPECT_EQ(found.first()->text(), "nick-bob");
    // Bob was online with code 7; in the black list his row shows offline, whatever his presence
    // was.
    EXPECT_EQ(found.first()->data(kRoleStatus).toString(), "8");
    // Three values have to move together when a friend leaves a section: the rows and the member
    // count from 2 to 1, and the online count from 1 to 0.
    EXPECT_EQ(work->rowCount(), 1);
    EXPECT_EQ(work->data(kRoleShowName).toInt(), 1);
    EXPECT_EQ(work->data(kRoleSysId).toInt(), 0);
    EXPECT_EQ(removedFromRecent, QStringList{"bob"});
}

TEST_F(FriendTree, BlackListRemovalRestoresTheFriendIntoItsSection)
{
    StoreTypicalAccount();
    mgr->Init(friendtest::kOwn);
    BlackListItem bob;
    bob.name = "bob";
    mgr->GetBlackList()->AddLocal(bob);
    widget = std::make_unique<KOVXU::FriendsListWidget>();
    widget->Refresh();
    // Makes sure that bob starts in the black list, since otherwise finding him in section 10
    // later would prove nothing.
    ASSERT_EQ(widget->findItemByFriendID("bob").last(), Group(kBlackListGroupId));

    eLum::RespSetBlackdata answer;
    // Operation 3 is a removal, and the flag chooses what becomes of the friend: false puts him
    // back into his stored section, true lets his row go.
    answer.oprType = 3;
    answer.flag = false;
    answer.retCode = "0";
    answer.entries = {bob};
    widget->OnSetBlackList(answer);
    const QList<QStandardItem*> found = widget->findItemByFriendID("bob");
    ASSERT_TRUE(found.first());
    EXPECT_EQ(found.last(), Group("10"));
    // The key of a restored row begins with statusForPriority("8"), which is "80", followed by the
    // show name.
    EXPECT_EQ(found.first()->data(kRoleSortKey).toString(), "80nick-bob");
    EXPECT_EQ(Group("10")->data(kRoleShowName).toInt(), 2);
    EXPECT_EQ(Group(kBlackListGroupId)->rowCount(), 0);

    // With the flag set the entry is only dropped from the black list.
    widget->OnAddBlackList("bob");
    // The answer still carries operation 3, success and bob; only the flag differs from the first
    // round.
    answer.flag = true;
    widget->OnSetBlackList(answer);
    EXPECT_FALSE(Row("bob"));
}

TEST_F(FriendTree, FailedBlackListAnswersTellTheUserAndLeaveTheTree)
{
    StoreTypicalAccount();
    Build();
    struct Case
    {
        const char* code;
        int operation;
        bool flag;
        const char* text;
    };
    // The first case is a removal too, yet it shows the limit text: that return code picks the
    // message ahead of the operation. With the general code "1" the operation decides between the
    // add and the removal text.
    for (const Case& c : {Case{"203024103", 3, false, "黑名单已达上限！"},
                          Case{"1", 1, false, "移至黑名单失败，请稍后重试！"},
                          Case{"1", 3, true, "删除黑名单好友失败，请稍后重试！"}}) {
        eLum::RespSetBlackdata answer;
        answer.oprType = c.operation;
        answer.flag = c.flag;
        answer.retCode = c.code;
        BlackListItem bob;
        bob.name = "bob";
        answer.entries = {bob};
        QString shown;
        // Must be set up before the answer is handled, because the box is modal and the handler
        // does not return until it is rejected.
        uitest::WhenModalShows([&](QDialog* box) {
            shown = TextOf(box);
            box->reject();
        });
        widget->OnSetBlackList(answer);
        EXPECT_TRUE(shown.contains(QString::fromUtf8(c.text))) << c.text;
        // Every round uses the same tree, so this also makes sure that the next case starts with
        // bob in section 10.
        EXPECT_EQ(widget->findItemByFriendID("bob").last(), Group("10"));
    }
}

TEST_F(FriendTree, AddAnswersShowFailuresOrOneDialogPerUser)
{
    Build();
    AddingFriendInfo info;
    info.A = "frank";
    QString shown;
    uitest::WhenModalShows([&](QDialog* box) {
        shown = TextOf(box);
        box->reject();
    });
    widget->onAddFriendRespones(info, ADD_RESPONES_QUOTA_EXCEEDED);
    EXPECT_TRUE(shown.contains(QStringLiteral("您的好友个数已达到服务器最大限制!")));

    widget->onAddFriendRespones(info, ADD_RESPONES_WAIT_CONFIRM);
    widget->onAddFriendRespones(info, ADD_RESPONES_ALREADY_FRIEND);
    // Three answers for frank have come in by now. The quota failure showed only a message, the
    // wait answer made the dialog, and the third found that dialog open and made no other, so the
    // recorded type is still the first one.
    ASSERT_EQ(windows.added.size(), 1);
    EXPECT_EQ(windows.added.first().second, ADD_RESPONES_WAIT_CONFIRM);
    QWidget* dlg = widget->addDlg("frank");
    ASSERT_TRUE(dlg);
    EXPECT_TRUE(dlg->isVisible());
    // Types above 8 are ignored; a closed dialog leaves the map.
    widget->onAddFriendRespones(info, static_cast<E_ADD_RESPONES_TYPE>(9));
    // The recording windows mark the dialog to be deleted on close. That deletion is only posted,
    // so the deferred deletes have to be run before the map can be checked.
    dlg->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(widget->addDlg("frank"));
}

TEST_F(FriendTree, StrangersGetOneHiddenRowEach)
{
    StoreFriend("s1", "alice");
    StoreFriend("s7", "zed", 2);
    StoreFriend("s8", "yan", 2);
    Build();
    // Found by its id although it is hidden, and although the lookup by friend id skips its
    // members.
    QStandardItem* strangers = Group(kStrangerGroupId);
    ASSERT_TRUE(strangers);
    ASSERT_EQ(strangers->rowCount(), 2);
    EXPECT_EQ(strangers->child(0)->data(kRoleItemType).toString(), kTypeStranger);
    // Takes the rows from 2 to 1, so that the first insert has something to restore. The second
    // insert is a duplicate, nobody is unknown and alice is already a friend; none of these three
    // may add a row.
    widget->removeStrangerItem("yan");
    widget->onInsertStrangerItem("yan");
    widget->onInsertStrangerItem("yan");
    widget->onInsertStrangerItem("nobody");
    widget->onInsertStrangerItem("alice");
    EXPECT_EQ(strangers->rowCount(), 2);
}

TEST_F(FriendTree, NetworkLossSwitchesTheRowsAndTheAddButton)
{
    StoreTypicalAccount();
    Build();
    // State 3 is a lost connection and 1 a working one. The loss has to come first, as rows start
    // with the network flag set.
    widget->slot_NetworkStatus(3);
    EXPECT_FALSE(Row("alice")->data(kRoleNetUp).toBool());
    EXPECT_FALSE(widget->findFriendButton->isEnabled());
    widget->slot_NetworkStatus(1);
    EXPECT_TRUE(Row("alice")->data(kRoleNetUp).toBool());
    EXPECT_TRUE(widget->findFriendButton->isEnabled());
}

TEST_F(FriendTree, FriendListChangeRebuildsAndLoginRefreshesOnlyOnSuccess)
{
    StoreFriend("s1", "alice");
    mgr->Init(friendtest::kOwn);
    widget = std::make_unique<KOVXU::FriendsListWidget>();
    // The tab is built without Refresh(), so its model is empty, and a login result of 0 must
    // leave it so.
    widget->onKovLoginSuccess(0);
    EXPECT_EQ(widget->model()->rowCount(), 0);
    widget->onKovLoginSuccess(1);
    // The three rows are the hidden stranger group, the default section and the black list; with
    // nobody waiting there is no fourth.
    EXPECT_EQ(widget->model()->rowCount(), 3);
    StoreFriend("s2", "bob");
    StoreSection("0", "我的好友", {"s1", "s2"});
    // Loads bob from the store into the manager. The signal carries no data, so without this the
    // rebuild would show the old list.
    mgr->Init(friendtest::kOwn);
    emit mgr->signalFriendListChanged();
    EXPECT_TRUE(Row("bob"));
}

}  // namespace
