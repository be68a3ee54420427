// The address-book list: the model's roles, writes and row operations, a contact that becomes a
// friend moving behind the remaining strangers, the view's button and short-message zone, the
// keys, and the tab filling the list in its order.
#include "client/UI/ContactList/AddressBookView.h"
#include "client/UI/ContactList/AddressBookWidget.h"

#include "FriendListTestSupport.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace KOVXU;

namespace {

AddrBookFriend Entry(const QString& account, int kind, const QString& first = QString(),
                     const QString& mobile = QString())
{
    AddrBookFriend e;
    e.m_contact.Account = account;
    e.m_contact.Kind = kind;
    e.m_contact.FirstName = first;
    e.m_contact.PrimaryMobile = mobile;
    e.m_contact.ContactID = QStringLiteral("c-") + account;
    return e;
}

// The kind is set on the item and on its contact, so the two agree. The default number makes a
// contact one that can be invited; a test passes an empty string to take that away.
AddressBookItem Item(const QString& account, int kind, const QString& mobile = QStringLiteral("1380000"))
{
    AddressBookItem item;
    item.kind = kind;
    item.contact = Entry(account, kind, account, mobile);
    return item;
}

// Writes each row as account:kind, so one comparison checks order and kind together. A user reads
// "s1:2", a friend "f0:3", and a contact without an account just ":1".
QStringList Accounts(const AddressBookItemModel& model)
{
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r)
        out << model.index(r).data(kAddrRoleUserId).toString() + ":" +
                   QString::number(model.index(r).data(kAddrRoleKind).toInt());
    return out;
}

TEST(AddressBookModel, ShownNameRolesAndWrites)
{
    AddressBookItemModel model;
    // This entry has a number and no name at all, so the shown text has to fall back to the
    // number.
    AddressBookItem onlyMobile;
    onlyMobile.kind = kAddrBookNonUser;
    onlyMobile.contact.m_contact.PrimaryMobile = "13900000000";
    model.appendItem(onlyMobile);
    AddressBookItem both = Item("u1", kAddrBookFriend);
    // Both names are set and differ, to show which one wins: the first name is displayed, not the
    // display name.
    both.contact.m_contact.FirstName = "First";
    both.contact.m_contact.DisplayName = "Display";
    both.contact.m_contact.UserID = "sys1";
    both.contact.m_contact.FriendMark = true;
    both.contact.m_strHeadPath = "/h.png";
    model.appendItem(both);

    EXPECT_EQ(model.index(0).data().toString(), "13900000000");
    const QModelIndex i = model.index(1);
    EXPECT_EQ(i.data().toString(), "First");
    EXPECT_EQ(i.data(kAddrRoleUserId).toString(), "u1");
    EXPECT_EQ(i.data(kAddrRoleContactId).toString(), "c-u1");
    EXPECT_EQ(i.data(kAddrRoleSysId).toString(), "sys1");
    EXPECT_EQ(i.data(kAddrRoleHeadPath).toString(), "/h.png");
    EXPECT_TRUE(i.data(kAddrRoleCanSms).toBool());
    // A role the model does not serve gives an invalid value, and so does row 2, one past the
    // last.
    EXPECT_FALSE(i.data(34).isValid());
    EXPECT_FALSE(model.index(2).data().isValid());

    // The spy must exist before the first write, since it counts only the signals sent after it
    // was made.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(model.setData(i, "Renamed", Qt::DisplayRole));
    EXPECT_EQ(i.data().toString(), "Renamed");
    EXPECT_TRUE(model.setData(i, "ignored", kAddrRoleUserId));  // unwritable role: still announced
    EXPECT_EQ(changed.count(), 2);
    // Row 5 does not exist, so this write is refused, while the write to an unwritable role on a
    // real row above returned true.
    EXPECT_FALSE(model.setData(model.index(5), "x", Qt::DisplayRole));
}

TEST(AddressBookModel, RowOperationsRefuseBadRanges)
{
    AddressBookItemModel model;
    EXPECT_FALSE(model.insertRows(-1, 1));
    EXPECT_FALSE(model.insertRows(0, 0));
    EXPECT_TRUE(model.insertRows(0, 3));
    EXPECT_EQ(model.rowCount(), 3);
    // The list is flat: a row has no children, and inserting below one is refused.
    EXPECT_EQ(model.rowCount(model.index(0)), 0);
    EXPECT_FALSE(model.insertRows(0, 1, model.index(0)));
    // Rows 2 and 3 are asked for, but the last of the three is row 2. The whole call is refused
    // rather than cut short, so the next removal still finds three rows and leaves one.
    EXPECT_FALSE(model.removeRows(2, 2));
    EXPECT_TRUE(model.removeRows(1, 2));
    EXPECT_EQ(model.rowCount(), 1);
    model.clearItems();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(AddressBookModel, NewFriendMovesBehindTheRemainingStrangers)
{
    AddressBookItemModel model;
    for (const char* s : {"s0", "s1"})
        model.appendItem(Item(s, kAddrBookUser));
    for (const char* f : {"f0", "f1"})
        model.appendItem(Item(f, kAddrBookFriend));
    model.appendItem(Item("n0", kAddrBookNonUser));
    // The boundary between strangers and friends: the row of the first friend, which equals the
    // number of strangers before it. The rows must be grouped this way for it to hold, and
    // markAsFriend updates it in place.
    int firstFriend = 2;
    model.markAsFriend("s0", kAddrBookFriend, firstFriend);
    // s0 leaves row 0 and lands in row 1, behind s1 and ahead of f0. One stranger fewer moves the
    // boundary from 2 to 1.
    EXPECT_EQ(Accounts(model), (QStringList{"s1:2", "s0:3", "f0:3", "f1:3", "n0:1"}));
    EXPECT_EQ(firstFriend, 1);
    // The last stranger is in place already and joins the friends.
    model.markAsFriend("s1", kAddrBookFriend, firstFriend);
    EXPECT_EQ(Accounts(model), (QStringList{"s1:3", "s0:3", "f0:3", "f1:3", "n0:1"}));
    EXPECT_EQ(firstFriend, 0);
    // A contact listed after the friends moves to their start.
    model.markAsFriend("n0", kAddrBookFriend, firstFriend);
    // n0 goes from row 4 to row 0, where the friends now start. It was never counted among the
    // strangers, so the boundary stays at 0.
    EXPECT_EQ(Accounts(model).first(), "n0:3");
    // An empty account must leave the boundary alone.
    model.markAsFriend(QString(), kAddrBookFriend, firstFriend);
    EXPECT_EQ(firstFriend, 0);
}

// Shows the view alone on a model the tests fill themselves. It has to be really exposed, because
// the tests take click points from the laid-out rows. The friend list is not built here; a test
// that needs it calls Build itself.
class AddressBookViewTest : public friendlisttest::FriendListFixture
{
protected:
    void SetUp() override
    {
        FriendListFixture::SetUp();
        view = std::make_unique<AddressBookView>();
        view->setModel(&model);
        view->resize(300, 400);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    void TearDown() override
    {
        view.reset();
        FriendListFixture::TearDown();
    }
    // visualRect gives viewport coordinates, so the clicks must go to the viewport and not to the
    // view.
    QPoint ButtonCentre(int row) const
    {
        const QRect r = view->visualRect(model.index(row));
        return AddressBookView::ButtonRect(r, r.height()).center();
    }

    AddressBookItemModel model;
    std::unique_ptr<AddressBookView> view;
};

TEST_F(AddressBookViewTest, ButtonsClickForStrangersAndInvitableContacts)
{
    model.appendItem(Item("s0", kAddrBookUser));
    model.appendItem(Item("n0", kAddrBookNonUser, QString()));  // no mobile: no working button
    model.appendItem(Item("n1", kAddrBookNonUser));
    model.appendItem(Item("f0", kAddrBookFriend));
    EXPECT_EQ(view->visualRect(model.index(0)).height(), 58);
    EXPECT_EQ(view->delegate()->objectName(), "AddressBookViewDelegate");
    QSignalSpy clicked(view.get(), &AddressBookView::sig_OnClicked);
    for (int row = 0; row < 4; ++row)
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, ButtonCentre(row));
    // Four clicks, two signals: row 0 is a stranger to add and row 2 a contact with a number to
    // invite. The contact without a number and the friend stay silent.
    ASSERT_EQ(clicked.count(), 2);
    EXPECT_EQ(clicked.at(0).at(0).value<QModelIndex>().row(), 0);
    EXPECT_EQ(clicked.at(1).at(0).value<QModelIndex>().row(), 2);
}

TEST_F(AddressBookViewTest, ShortMessageZoneOpensTheMessageToTheRightNumber)
{
    Build();  // the friends tab is the one that opens short messages
    AddressBookItem stranger = Item("s0", kAddrBookUser, "13800000001");
    stranger.contact.m_contact.FriendMark = true;
    AddressBookItem buddy = Item("f0", kAddrBookFriend, "13800000002");
    buddy.contact.m_contact.FriendMark = true;
    model.appendItem(stranger);
    model.appendItem(buddy);
    model.appendItem(Item("n0", kAddrBookNonUser));  // may not be sent a short message
    for (int row = 0; row < 3; ++row) {
        // The zone is worked out from each row's own rectangle, so the click follows the row
        // wherever it is laid out.
        const QPoint zone = AddressBookView::ShortMessageZone(view->visualRect(model.index(row))).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, zone);
    }
    // A stranger is addressed by mobile number, a friend by account: buddy's 13800000002 does not
    // appear. The third click adds nothing.
    EXPECT_EQ(windows.shortMessages, (QStringList{"s0|13800000001", "f0|f0"}));
}

TEST_F(AddressBookViewTest, UpAndDownMoveOneRowAndStopAtTheEnds)
{
    for (const char* s : {"a", "b", "c"})
        model.appendItem(Item(s, kAddrBookFriend));
    view->setCurrentIndex(model.index(0));
    QTest::keyClick(view.get(), Qt::Key_Down);
    EXPECT_EQ(view->currentIndex().row(), 1);
    QTest::keyClick(view.get(), Qt::Key_Down);
    QTest::keyClick(view.get(), Qt::Key_Down);
    // The second Down meets the last row and stays there; it does not wrap round as the search
    // drop-down's keys do.
    EXPECT_EQ(view->currentIndex().row(), 2);
    QTest::keyClick(view.get(), Qt::Key_Up);
    EXPECT_EQ(view->currentIndex().row(), 1);
    // The selection moves with the current row, so exactly one row is selected and none of those
    // passed on the way.
    EXPECT_EQ(view->selectionModel()->selectedIndexes(), QModelIndexList{model.index(1)});
}

TEST_F(AddressBookViewTest, TabListsStrangersThenFriendsThenOthersAndEndsLoading)
{
    AddressBookWidget tab;
    // The loading display is switched on first so that the filling call has something to end.
    tab.IsShowLoading(true);
    EXPECT_TRUE(tab.isShowingLoading());
    tab.slotShowAddressBook({Entry("f0", kAddrBookFriend, "F")},
                            {Entry("s0", kAddrBookUser, "S0"), Entry("s1", kAddrBookUser, "S1")},
                            {Entry("", kAddrBookNonUser, QString(), "13700000000")});
    EXPECT_FALSE(tab.isShowingLoading());
    EXPECT_EQ(Accounts(*tab.model()), (QStringList{"s0:2", "s1:2", "f0:3", ":1"}));
    EXPECT_EQ(tab.model()->index(3).data().toString(), "13700000000");
    EXPECT_EQ(tab.strangerCount(), 2);
    CFriendSummary added;
    // The account is all the tab needs to find the row. s0 then moves behind s1 and turns from
    // kind 2 to 3, and the stranger count drops from 2 to 1.
    added.m_strUserID = "s0";
    tab.FriendAdded(added);
    EXPECT_EQ(Accounts(*tab.model()), (QStringList{"s1:2", "s0:3", "f0:3", ":1"}));
    EXPECT_EQ(tab.strangerCount(), 1);
}

}  // namespace
