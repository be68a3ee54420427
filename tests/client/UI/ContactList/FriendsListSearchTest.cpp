// The friends tab's local search: what it finds (names, pinyin, initials, user ids, in any case,
// black list and waiting section yes, strangers no), how the result list grows, hides and is
// chosen from, and the add-friend button.
#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"

#include "../common/UiTestSupport.h"
#include "FriendListTestSupport.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QStandardItem>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>

#include <gtest/gtest.h>

using namespace RCS;

namespace {

// Every test writes friends and sections to the store first and then loads them, since the tab
// shows only what the friend manager held at the last rebuild. Most searches go through Search(),
// which calls the tab's slot directly; the tests about typing, Return and focus drive the line
// edit itself, because Search() bypasses it.
class FriendSearch : public friendlisttest::FriendListFixture
{
protected:
    // A friend whose nickname is `nick`.
    static void StoreNamed(const QString& sysID, const QString& userID, const QString& nick)
    {
        // An ASSERT in a helper leaves only the helper, so after a failed store the test runs on
        // and its later expectations fail too.
        FriendBaseInfo row;
        row.sysID = sysID;
        row.userID = userID;
        row.nickName = nick;
        ASSERT_EQ(DBContactInfo::DB_SNS_SaveSingleFriendInfo(friendtest::kOwn, row), 1);
    }

    // Leaves the list as the search left it, so callers can check visibility, height and current
    // row afterwards.
    QStringList Search(const QString& text)
    {
        widget->slotSearchLocalFriends(text);
        QStringList rows;
        for (int i = 0; i < widget->searchList()->count(); ++i)
            rows << widget->searchList()->item(i)->text();
        return rows;
    }
};

TEST_F(FriendSearch, FindsByCharactersPinyinInitialsAndUserIdInAnyCase)
{
    // The ids decide what a hit proves. "zs" fits both the initials of 张三 and the id zs01, while
    // "zhangsan" can match only by pinyin. "S0" lies inside ls02 and zs01 but not in wang, so ids
    // match anywhere and in any case.
    StoreNamed("s1", "zs01", QStringLiteral("张三"));
    StoreNamed("s2", "ls02", QStringLiteral("李四"));
    StoreNamed("s3", "wang", QStringLiteral("王五"));
    StoreSection("0", "我的好友", {"s1", "s2", "s3"});
    Build();
    widget->show();

    // A result reads as the name followed by the user id in brackets. Only the name goes through
    // IsolatePeerText, so the expected text must use the same helper.
    const QStringList zhang{IsolatePeerText(QStringLiteral("张三")) + "(zs01)"};
    EXPECT_EQ(Search("ZS"), zhang);
    EXPECT_EQ(Search("zs"), zhang);
    EXPECT_EQ(Search(QStringLiteral("张三")), zhang);
    EXPECT_EQ(Search("zhangsan"), zhang);
    // Results come in the order of the tree (by pinyin here).
    EXPECT_EQ(Search("S0"), (QStringList{IsolatePeerText(QStringLiteral("李四")) + "(ls02)",
                                         IsolatePeerText(QStringLiteral("张三")) + "(zs01)"}));
    EXPECT_EQ(Search("  wang "), QStringList{IsolatePeerText(QStringLiteral("王五")) + "(wang)"});
    EXPECT_TRUE(widget->searchList()->isVisible());
    // The first result is current without any arrow key, which lets Return choose it at once.
    EXPECT_EQ(widget->searchList()->currentRow(), 0);
    EXPECT_EQ(widget->searchList()->item(0)->type(), QListWidgetItem::UserType);

    // Nothing found, or a text that trims to nothing: hidden and empty.
    EXPECT_TRUE(Search("qqq").isEmpty());
    EXPECT_FALSE(widget->searchList()->isVisible());
    // Fills and shows the list again, so that the blank search has something to clear; after "qqq"
    // it would already be empty and hidden.
    Search("zs");
    EXPECT_TRUE(Search("   ").isEmpty());
    EXPECT_FALSE(widget->searchList()->isVisible());
}

TEST_F(FriendSearch, NicknameMatchesByCharactersAndFullPinyinNotByInitialsAlone)
{
    // The id u1 contains none of the keys searched below, so each hit must come from a name.
    StoreNamed("s1", "u1", QStringLiteral("张三"));
    StoreSection("0", "我的好友", {"s1"});
    Build();
    // A remark name makes the show name differ from the nickname.
    CFriendMgrTestAccess::Friends(mgr)["u1"].m_strMemoName = QStringLiteral("老友");
    // The remark name was written straight into the manager's map, which tells nobody; the rows
    // take it up in this rebuild.
    widget->Refresh();
    EXPECT_EQ(Search("zhangsan").size(), 1);
    EXPECT_EQ(Search(QStringLiteral("张")).size(), 1);
    EXPECT_TRUE(Search("zs").isEmpty());
    EXPECT_EQ(Search("ly").size(), 1);  // the show name's initials
}

TEST_F(FriendSearch, BlackListAndWaitingAreSearchedStrangersAreNot)
{
    StoreFriend("s1", "alice");
    StoreFriend("s2", "bob");
    // carlos is a stranger and carol is waiting. Both begin with "car", so the one hit for that
    // key shows that strangers are left out.
    StoreFriend("s7", "carlos", 2);
    StoreWaiting("s9", "carol", 1);
    StoreSection("0", "我的好友", {"s1", "s2"});
    // The steps of Build() are spelled out here because the black-list entry has to go in between
    // Init() and the first Refresh().
    mgr->Init(friendtest::kOwn);
    BlackListItem bob;
    bob.name = "bob";
    mgr->GetBlackList()->AddLocal(bob);
    widget = std::make_unique<KOVXU::FriendsListWidget>();
    widget->Refresh();
    // The result shows the nickname even for a blocked friend, whose row in the rebuilt tree
    // carries the bare user id as its text.
    EXPECT_EQ(Search("bob"), QStringList{IsolatePeerText(QStringLiteral("nick-bob")) + "(bob)"});
    EXPECT_EQ(Search("car"), QStringList{IsolatePeerText(QStringLiteral("wait-carol")) + "(carol)"});
}

TEST_F(FriendSearch, ListGrowsToEightRowsThenScrollsAndGreysOfflineFriends)
{
    QStringList members;
    // The ids run from user00 to user11. With the zero padding "user0" finds ten of them and
    // "user01" exactly one; 12 and 10 results both exceed the limit and give the same height.
    for (int i = 0; i < 12; ++i) {
        StoreFriend(QString("s%1").arg(i), QString("user%1").arg(i, 2, 10, QChar('0')));
        members << QString("s%1").arg(i);
    }
    StoreSection("0", "我的好友", members);
    Build();
    widget->show();
    EXPECT_EQ(Search("user").size(), 12);
    EXPECT_EQ(widget->searchList()->height(), 200);
    Search("user0");
    EXPECT_EQ(widget->searchList()->height(), 200);
    EXPECT_EQ(widget->searchList()->count(), 10);
    Search("user01");
    EXPECT_EQ(widget->searchList()->height(), 27);

    // The head picture at 20 x 20: grey for an offline friend, as it is for an online one.
    QTemporaryDir pictures;
    const QString head = pictures.path() + "/head.png";
    QImage red(40, 40, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(head));
    QStandardItem* online = widget->findItemByFriendID("user02").first();
    QStandardItem* offline = widget->findItemByFriendID("user01").first();
    ASSERT_TRUE(online && offline);
    // Only user02 is put online; user01 keeps the offline code from the rebuild. Both get the same
    // picture file, so the icon mode is the only difference left.
    online->setData(QStringLiteral("7"), kRoleStatus);
    online->setData(head, kRoleFacePath);
    offline->setData(head, kRoleFacePath);
    // Searches anew on each call, because the icon belongs to the result row made by that search.
    // The key must be a full id, so that item 0 is the friend meant.
    const auto picture = [&](const QString& key) {
        Search(key);
        return widget->searchList()->item(0)->icon().pixmap(QSize(20, 20)).toImage();
    };
    EXPECT_EQ(picture("user01"), QIcon(head).pixmap(QSize(20, 20), QIcon::Disabled).toImage());
    EXPECT_EQ(picture("user02"), QIcon(head).pixmap(QSize(20, 20), QIcon::Normal).toImage());
    // Guards the two checks above: if grey and normal came out alike, they would pass whatever the
    // friend's state.
    EXPECT_NE(picture("user01"), picture("user02"));
}

TEST_F(FriendSearch, ChoosingAResultExpandsSelectsAndOpensTheChat)
{
    StoreFriend("s1", "alice");
    StoreFriend("s2", "bob");
    StoreSection("0", "我的好友", {"s1"});
    StoreSection("5", "Work", {"s2"});
    Build();
    ASSERT_TRUE(uitest::ShowActive(widget.get()));
    QStandardItem* work = Group("5");
    // Only the default section is expanded after a rebuild, so the later expansion must come from
    // choosing the result.
    ASSERT_FALSE(widget->mContactTreeView->isExpanded(work->index()));
    widget->searchLocalLineEdit->setFocus();
    QTest::keyClicks(widget->searchLocalLineEdit, "bob");
    ASSERT_EQ(widget->searchList()->count(), 1);
    QTest::keyClick(widget->searchLocalLineEdit, Qt::Key_Return);

    EXPECT_TRUE(widget->mContactTreeView->isExpanded(work->index()));
    EXPECT_EQ(widget->mContactTreeView->currentIndex(), Row("bob")->index());
    // The recording windows return no dialog, so the recorded id is the evidence that a chat was
    // asked for.
    EXPECT_EQ(windows.chats, QStringList{"bob"});
    EXPECT_TRUE(widget->searchLocalLineEdit->text().isEmpty());
    EXPECT_FALSE(widget->searchList()->isVisible());
}

TEST_F(FriendSearch, LeadingBlankIsRefusedAndFocusLossClearsTheSearch)
{
    StoreFriend("s1", "alice");
    StoreSection("0", "我的好友", {"s1"});
    Build();
    // Focus changes reach the widgets only in an active window; without this the focus loss below
    // might never be delivered.
    ASSERT_TRUE(uitest::ShowActive(widget.get()));
    widget->searchLocalLineEdit->setFocus();
    QTest::keyClicks(widget->searchLocalLineEdit, " al i");
    // Only the blank at the start is dropped; the one inside stays, since names may contain
    // blanks.
    EXPECT_EQ(widget->searchLocalLineEdit->text(), "al i");
    widget->searchLocalLineEdit->setText("ali");
    EXPECT_TRUE(widget->searchList()->isVisible());
    widget->mContactTreeView->setFocusPolicy(Qt::StrongFocus);
    widget->mContactTreeView->setFocus();
    EXPECT_FALSE(widget->searchList()->isVisible());
    EXPECT_TRUE(widget->searchLocalLineEdit->text().isEmpty());
}

TEST_F(FriendSearch, AddFriendButtonIsRefusedOffline)
{
    Build();
    QTest::mouseClick(widget->findFriendButton, Qt::LeftButton);
    EXPECT_EQ(windows.findShown, 1);
    Login(8);
    QString shown;
    // Set up before the slot is called, because the modal box holds that call until reject() ends
    // it.
    uitest::WhenModalShows([&](QDialog* box) {
        for (const QLabel* label : box->findChildren<QLabel*>())
            shown += label->text();
        box->reject();
    });
    widget->on_findFriendButton_clicked();
    EXPECT_TRUE(shown.contains(QStringLiteral("您已经处于离线状态，暂时无法添加好友，请上线后再次尝试！")));
    // Still 1 from the click made while online: the offline attempt stopped at the message.
    EXPECT_EQ(windows.findShown, 1);
}

}  // namespace
