// The contact tree: row heights, group titles, which presses allow a drag, the short-message zone,
// group clicks and the model's drop report.
#include "client/UI/ContactList/ContactItemRoles.h"
#include "client/UI/ContactList/ContactTreeView.h"

#include "tests/client/logic/Friend/FriendMgrTestSupport.h"

#include <QtCore/QMimeData>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <malloc.h>

using namespace RCS;

namespace {

// Drives a real ContactTreeView with a small ContactTreeModel and checks what the delegate
// measures and paints, what presses and clicks do, and what a drop reports. SetUp builds one
// ordinary group with two rows and one group with an empty id holding a single row, then shows the
// view, since mouse events and grabs need laid-out rows. The tests change item roles directly and
// read the result back from the view, the delegate, signal spies or grabbed pixels. The item
// pointers belong to the model and the model to the view, so they are valid until TearDown resets
// the view.
class ContactTree : public friendtest::FriendFixture
{
protected:
    void SetUp() override
    {
        FriendFixture::SetUp();
        view = std::make_unique<ContactTreeView>();
        // Parented to the view, so resetting the view also frees the model and its items; the
        // fixture must not delete them itself.
        model = new ContactTreeModel(view.get());
        view->setModel(model);
        section = group(QStringLiteral("我的好友"), QStringLiteral("0"));
        // The empty id is what sets this group apart: its title shows no online count, its row may
        // not be dragged and drops on it are refused.
        waiting = group(QStringLiteral("等待对方确认"), QString());
        friendRow = contact(section, QStringLiteral("alice"));
        secretary = contact(section, QStringLiteral("90001"));
        waitingRow = contact(waiting, QStringLiteral("carol"));
        view->resize(300, 400);
        // A row inside a collapsed group has an empty visualRect, so the groups are opened before
        // a test asks for row positions.
        view->expandAll();
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    void TearDown() override
    {
        // The view goes first, while whatever the base fixture set up is still there for its
        // destructor.
        view.reset();
        FriendFixture::TearDown();
    }

    QStandardItem* group(const QString& name, const QString& id)
    {
        auto* g = new QStandardItem(name);
        g->setData(id, kRoleId);
        // In a group row this role holds the member count and kRoleSysId the online count, despite
        // their names.
        g->setData(0, kRoleShowName);
        g->setData(0, kRoleSysId);
        model->appendRow(g);
        return g;
    }

    static QStandardItem* contact(QStandardItem* g, const QString& id)
    {
        auto* c = new QStandardItem(id);
        c->setData(id, kRoleId);
        c->setData(kTypeFriend, kRoleItemType);
        // Both short-message conditions start out true, so a test can switch off one at a time.
        c->setData(true, kRoleNetUp);
        c->setData(true, kRoleCanSms);
        g->appendRow(c);
        return c;
    }

    // Clicks a row that must be visible. Without a position it hits the row's centre; QPoint(0, 0)
    // also counts as null, so the viewport's top left corner cannot be requested this way.
    void press(QStandardItem* item, Qt::MouseButton button = Qt::LeftButton, QPoint at = QPoint())
    {
        const QRect r = view->visualRect(item->index());
        const QPoint pos = at.isNull() ? r.center() : at;
        // Moves the real cursor too, so code that reads QCursor::pos() sees the same spot as the
        // event.
        QCursor::setPos(view->viewport()->mapToGlobal(pos));
        QTest::mousePress(view->viewport(), button, Qt::NoModifier, pos);
        QTest::mouseRelease(view->viewport(), button, Qt::NoModifier, pos);
    }

    std::unique_ptr<ContactTreeView> view;
    ContactTreeModel* model = nullptr;
    QStandardItem* section = nullptr;
    QStandardItem* waiting = nullptr;
    QStandardItem* friendRow = nullptr;
    QStandardItem* secretary = nullptr;
    QStandardItem* waitingRow = nullptr;
};

TEST_F(ContactTree, RowsAre58HighAndGroups22WhateverTheOption)
{
    QStyleOptionViewItem option;
    // The odd height of 7 shows that the delegate keeps the offered width and replaces the height.
    option.rect = QRect(0, 0, 123, 7);
    EXPECT_EQ(view->contactDelegate()->sizeHint(option, friendRow->index()), QSize(123, 58));
    EXPECT_EQ(view->contactDelegate()->sizeHint(option, section->index()), QSize(123, 22));
    EXPECT_EQ(view->visualRect(friendRow->index()).height(), 58);
}

TEST_F(ContactTree, GroupTitlesCountOnlineOnlyForSections)
{
    section->setData(5, kRoleShowName);
    section->setData(2, kRoleSysId);
    waiting->setData(3, kRoleShowName);
    // This group has an id, yet it is titled like the waiting one, with the total alone.
    QStandardItem* strangers = group(QStringLiteral("陌生人"), kStrangerGroupId);
    strangers->setData(4, kRoleShowName);
    EXPECT_EQ(ContactStyledItemDelegate::GroupTitle(section->index()), QStringLiteral("我的好友 [2/5]"));
    EXPECT_EQ(ContactStyledItemDelegate::GroupTitle(waiting->index()), QStringLiteral("等待对方确认 [3]"));
    EXPECT_EQ(ContactStyledItemDelegate::GroupTitle(strangers->index()), QStringLiteral("陌生人 [4]"));
    // A non-zero shake offset blanks the title, even though the counts are still set.
    section->setData(1, kRoleShake);
    EXPECT_TRUE(ContactStyledItemDelegate::GroupTitle(section->index()).isEmpty());
}

TEST_F(ContactTree, DragIsRefusedForTheSecretaryAndTheWaitingSection)
{
    press(secretary);
    EXPECT_FALSE(view->canDrag());
    EXPECT_FALSE(view->dragEnabled());
    // A press on a group header does not restore it.
    press(section);
    // The press on the header also folded the section, so it is opened again to give friendRow a
    // position for the later presses.
    view->expandAll();
    EXPECT_FALSE(view->canDrag());
    press(waitingRow);
    EXPECT_FALSE(view->canDrag());
    press(friendRow);
    EXPECT_TRUE(view->canDrag());
    EXPECT_TRUE(view->dragEnabled() && view->acceptDrops());
    // Any other button clears it.
    press(friendRow, Qt::RightButton);
    EXPECT_FALSE(view->canDrag());
}

TEST_F(ContactTree, PressedIndexLastsUntilTheRelease)
{
    const QPoint pos = view->visualRect(friendRow->index()).center();
    QCursor::setPos(view->viewport()->mapToGlobal(pos));
    // Press and release are sent separately here because dragIndex() has to be read between them.
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
    EXPECT_EQ(view->dragIndex(), friendRow->index());
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
    EXPECT_FALSE(view->dragIndex().isValid());
}

TEST_F(ContactTree, ShortMessageZoneEmitsOnlyWithNetworkAndRight)
{
    QSignalSpy clicked(view.get(), &ContactTreeView::buttonClicked);
    const QRect r = view->visualRect(friendRow->index());
    const QRect zone = ContactTreeView::ShortMessageZone(r);
    // For a 58 pixel row, (58 - 8) / 3 is 16, so the zone starts 32 below the top and runs to the
    // bottom edge. QRect built from two points includes both corners, which makes it 16 wide and
    // 26 high.
    EXPECT_EQ(zone, QRect(QPoint(r.left() + 60, r.top() + 2 * ((r.height() - 8) / 3)),
                          QPoint(r.left() + 75, r.bottom())));

    press(friendRow, Qt::LeftButton, zone.center());
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(1).toString(), QStringLiteral("1"));
    // Outside the zone, or without either role, nothing is emitted.
    press(friendRow, Qt::LeftButton, QPoint(zone.right() + 20, zone.center().y()));
    friendRow->setData(false, kRoleNetUp);
    press(friendRow, Qt::LeftButton, zone.center());
    // Restored before the other role is cleared, so that each role is shown to block the signal by
    // itself.
    friendRow->setData(true, kRoleNetUp);
    friendRow->setData(false, kRoleCanSms);
    press(friendRow, Qt::LeftButton, zone.center());
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(ContactTree, GroupClickTogglesAndDoubleClickTogglesOnce)
{
    // Starting folded makes the first click an opening one.
    view->collapseAll();
    press(section);
    EXPECT_TRUE(view->isExpanded(section->index()));
    press(section);
    EXPECT_FALSE(view->isExpanded(section->index()));
    // A double click as the window system delivers it: press, release, double click, release.
    const QPoint pos = view->visualRect(section->index()).center();
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
    // Sent by hand so the sequence has exactly one event of each kind. The section was folded
    // before it, so ending open means an odd number of toggles; one for the click and another for
    // the double click would cancel out.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, pos, view->viewport()->mapToGlobal(pos), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &dbl);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
    EXPECT_TRUE(view->isExpanded(section->index()));
}

TEST_F(ContactTree, DropReportsTheTargetGroupAndMovesNothing)
{
    QSignalSpy target(model, &ContactTreeModel::signals_tragetGroupModelIndex);
    QMimeData data;
    // Row and column -1 with a valid parent is how Qt describes a drop on the item itself.
    EXPECT_TRUE(model->dropMimeData(&data, Qt::CopyAction, -1, -1, section->index()));
    ASSERT_EQ(target.count(), 1);
    EXPECT_EQ(target.at(0).at(0).toString(), QStringLiteral("0"));
    EXPECT_FALSE(model->dropMimeData(&data, Qt::CopyAction, -1, -1, waiting->index()));
    EXPECT_FALSE(model->dropMimeData(&data, Qt::CopyAction, -1, -1, QModelIndex()));
    EXPECT_EQ(target.count(), 1);
    // Alice and the secretary are still the section's rows: the accepted drop announced the group
    // id and left the tree alone.
    EXPECT_EQ(section->rowCount(), 2);
}

TEST_F(ContactTree, OfflineAvatarsPaintDisabledEvenWhenSelected)
{
    // A red avatar: drawn grey (disabled mode) for codes 6 and 8, red otherwise.
    QPixmap red(38, 38);
    red.fill(Qt::red);
    friendRow->setIcon(QIcon(red));
    const auto redPixels = [&] {
        const QImage shot = view->viewport()->grab(view->visualRect(friendRow->index())).toImage();
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                // The comparison adds 1 for a clearly red pixel. The avatar has 38 x 38 = 1444 of
                // them, so the limit of 1000 leaves room for parts that are covered or blended.
                n += c.red() > 200 && c.green() < 60 && c.blue() < 60;
            }
        return n;
    };
    friendRow->setData(QStringLiteral("7"), kRoleStatus);
    EXPECT_GT(redPixels(), 1000);
    // Selection would pick another icon mode; the offline codes must win over it.
    view->setCurrentIndex(friendRow->index());
    for (const char* code : {"6", "8"}) {
        friendRow->setData(QString::fromLatin1(code), kRoleStatus);
        EXPECT_EQ(redPixels(), 0) << code;
    }
}

// Every presence or message repaints the rows; a repaint must not leave anything behind (the
// status badge and the arrows once made an icon, and with it an entry of Qt's pixmap cache, per
// paint).
TEST_F(ContactTree, RepaintingTheRowsKeepsNoMemory)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString badge = dir.filePath(QStringLiteral("badge.png"));
    QImage picture(64, 64, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(badge));
    friendRow->setData(badge, kRoleStatusIcon);
    friendRow->setData(QStringLiteral("7"), kRoleStatus);
    view->setCurrentIndex(friendRow->index());  // a selected row draws its badge in another mode
    const auto repaint = [&](int times) {
        for (int i = 0; i < times; ++i)
            view->viewport()->grab();
    };
    // Warms up fonts, caches and the badge, so one-time allocations fall before the first
    // measurement.
    repaint(20);
    // Adds heap blocks in use and blocks mapped separately, because glibc may serve large image
    // buffers by mmap.
    const size_t before = mallinfo2().uordblks + mallinfo2().hblkhd;
    repaint(500);
    const size_t after = mallinfo2().uordblks + mallinfo2().hblkhd;
    // The limit allows about 205 bytes per repaint over 500 repaints; keeping one 64 x 64 ARGB
    // image of 16 KB each time would reach about 8 MB. The casts keep the difference from wrapping
    // when memory use has shrunk.
    EXPECT_LT(static_cast<double>(after) - static_cast<double>(before), 100 * 1024.0)
        << "before " << before << " bytes in use, after " << after;
}

}  // namespace
