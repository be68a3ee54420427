// The address-book tab's search drop-down and keys, and what its double clicks, row buttons and
// context menu do for each kind of entry.
#include "client/UI/ContactList/AddressBookWidget.h"
#include "client/UI/Widget/WLineEdit.h"

#include "../common/UiTestSupport.h"
#include "FriendListTestSupport.h"

#include <QtCore/QSortFilterProxyModel>
#include <QtTest/QTest>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>

#include <gtest/gtest.h>

using namespace KOVXU;

namespace {

// The contact ID joins account and name, so entries without an account still get different IDs:
// Nia becomes "c-Nia" and Nomo "c-Nomo".
AddrBookFriend BookEntry(const QString& account, int kind, const QString& name,
                         const QString& mobile = QString())
{
    AddrBookFriend e;
    e.m_contact.Account = account;
    e.m_contact.Kind = kind;
    e.m_contact.FirstName = name;
    e.m_contact.PrimaryMobile = mobile;
    e.m_contact.ContactID = QStringLiteral("c-") + account + name;
    return e;
}

// Runs the tab beside a built friend list that holds one stored friend, alice. The tests act on
// the tab and then read what the fixture's windows and services recorded.
class AddressBookActions : public friendlisttest::FriendListFixture
{
protected:
    void SetUp() override
    {
        FriendListFixture::SetUp();
        StoreFriend("s1", "alice");
        StoreSection("0", "我的好友", {"s1"});
        Build();
        tab = std::make_unique<AddressBookWidget>();
        tab->resize(300, 400);
    }
    void TearDown() override
    {
        // The tab goes first, while everything the base fixture set up is still there.
        tab.reset();
        FriendListFixture::TearDown();
    }
    // Reads the menu as the last prepareContextMenu call left it, so a test must prepare the row
    // before it asks for the texts.
    QStringList MenuTexts() const
    {
        QStringList texts;
        for (QAction* a : tab->contextMenu()->actions())
            texts << a->text();
        return texts;
    }
    QModelIndex At(int row) const { return tab->model()->index(row); }

    std::unique_ptr<AddressBookWidget> tab;
};

TEST_F(AddressBookActions, SearchShowsAtMostFiveMatchesAndUpWrapsToTheLast)
{
    QList<AddrBookFriend> others;
    for (int i = 0; i < 6; ++i)
        others << BookEntry(QString(), kAddrBookNonUser, QString("Lee%1").arg(i),
                            "1390000000" + QString::number(i));
    others << BookEntry(QString(), kAddrBookNonUser, "Wang", "13800000000");
    tab->slotShowAddressBook({}, {}, others);
    // The window has to be shown and active: a child of a hidden window never counts as visible,
    // and the line edit could not take the key focus.
    ASSERT_TRUE(uitest::ShowActive(tab.get()));
    tab->searchLineEdit()->setFocus();
    QTest::keyClicks(tab->searchLineEdit(), " Lee ");
    EXPECT_EQ(tab->searchLineEdit()->text(), "Lee ");  // a leading blank is refused
    // The trailing blank stays in the text but must not spoil the search: Lee0 to Lee5 contain no
    // blank and still match.
    EXPECT_TRUE(tab->filterView()->isVisible());
    // Five rows of 34 pixels make 170. The limit is on the height only: the sixth match stays in
    // the list, and Up from row 0 reaches it as row 5.
    EXPECT_EQ(tab->filterView()->height(), 170);
    EXPECT_EQ(tab->filterView()->currentIndex().row(), 0);
    QTest::keyClick(tab->searchLineEdit(), Qt::Key_Up);
    EXPECT_EQ(tab->filterView()->currentIndex().row(), 5);
    QTest::keyClick(tab->searchLineEdit(), Qt::Key_Down);
    EXPECT_EQ(tab->filterView()->currentIndex().row(), 0);
    tab->searchLineEdit()->setText("Wang");
    EXPECT_EQ(tab->filterView()->height(), 34);
    tab->searchLineEdit()->setText("nobody");
    EXPECT_FALSE(tab->filterView()->isVisible());

    // Choosing a match acts on it (an invitation here) and closes the search.
    tab->searchLineEdit()->setText("Wang");
    // The index belongs to the filter model, where Wang is the only match and so row 0.
    tab->slotFilterViewClicked(tab->filterModel()->index(0, 0));
    EXPECT_EQ(windows.invites, QStringList{"13800000000"});
    EXPECT_TRUE(tab->searchLineEdit()->text().isEmpty());
    EXPECT_FALSE(tab->filterView()->isVisible());
}

TEST_F(AddressBookActions, EachKindHasItsDoubleClickButtonAndMenu)
{
    BlackListItem blocked;
    blocked.name = "bob";
    mgr->GetBlackList()->AddLocal(blocked);
    // The lists go in as friends, users, others, but the rows start with the users. That is why
    // sam, passed second, is row 0.
    tab->slotShowAddressBook(
        {BookEntry("alice", kAddrBookFriend, "Alice"), BookEntry("bob", kAddrBookFriend, "Bob")},
        {BookEntry("sam", kAddrBookUser, "Sam")},
        {BookEntry(QString(), kAddrBookNonUser, "Nia", "13700000000"),
         BookEntry(QString(), kAddrBookNonUser, "Nomo")});
    // Rows: sam (user), alice, bob (friends), Nia, Nomo (no mobile).
    tab->slotAddrViewDoubleClicked(At(0));
    EXPECT_EQ(windows.profiles, QStringList{"sam|1|"});
    tab->slotAddrViewDoubleClicked(At(1));
    EXPECT_EQ(widget->mContactTreeView->currentIndex(), Row("alice")->index());
    // A friend's double click both selects alice's row in the friend list and opens the chat with
    // her.
    EXPECT_EQ(windows.chats, QStringList{"alice"});
    tab->slotAddrViewDoubleClicked(At(3));
    tab->slotAddrViewDoubleClicked(At(4));
    // Two rows were double-clicked but one invitation is recorded: Nomo has no number to invite.
    EXPECT_EQ(windows.invites, QStringList{"13700000000"});

    tab->OnClicked(At(0));  // the add button
    EXPECT_EQ(services.profiles.size(), 1);

    tab->prepareContextMenu(At(0));
    EXPECT_EQ(MenuTexts(), (QStringList{"加为好友", "查看资料", "移至黑名单"}));
    tab->prepareContextMenu(At(1));
    EXPECT_EQ(MenuTexts(), (QStringList{"查看资料", "移至黑名单", "发送即时消息"}));
    // The menu depends on more than the kind: bob is a friend like alice, but being on the black
    // list leaves him only the profile entry.
    tab->prepareContextMenu(At(2));
    EXPECT_EQ(MenuTexts(), QStringList{"查看资料"});
    tab->prepareContextMenu(At(3));
    EXPECT_TRUE(MenuTexts().isEmpty());

    // The black-list entry asks first; cancelling changes nothing.
    tab->prepareContextMenu(At(1));
    // The answers are used up one per question: 0 cancels the first, 1 confirms the second. The
    // same action is triggered both times.
    windows.answers = {0, 1};
    QAction* blackList = tab->contextMenu()->actions().at(1);
    tab->slotContextMenuTriggered(blackList);
    EXPECT_FALSE(mgr->GetBlackList()->IsInBlackList("alice"));
    tab->slotContextMenuTriggered(blackList);
    EXPECT_TRUE(mgr->GetBlackList()->IsInBlackList("alice"));
    EXPECT_TRUE(windows.asked.value(0).contains("您确定要将此人移至黑名单？"));
}

TEST_F(AddressBookActions, AddingABlackListedUserAsksWithTheirLink)
{
    BlackListItem blocked;
    blocked.name = "sam";
    mgr->GetBlackList()->AddLocal(blocked);
    // The name holds angle brackets on purpose: the question is rich text with a link, so they
    // must arrive escaped while the link carries the plain account.
    tab->slotShowAddressBook({}, {BookEntry("sam", kAddrBookUser, "S<m>")}, {});
    windows.answers = {0};
    tab->handleContactAction(At(0), AddressBookWidget::kActionAdd);
    ASSERT_EQ(windows.asked.size(), 1);
    EXPECT_TRUE(windows.asked[0].contains("href=\"FID:sam\">S&lt;m&gt;(sam)</a>从黑名单移至好友分组"));
    // Answer 0 cancels, so sam stays on the list and no profile request goes out, unlike the add
    // button on a user who is not blocked.
    EXPECT_TRUE(mgr->GetBlackList()->IsInBlackList("sam"));
    EXPECT_TRUE(services.profiles.isEmpty());
}

}  // namespace
