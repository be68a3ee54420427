// The contact picker rows: the owner's consent to a check change and the undoing of a refused one,
// the friend and chosen-list forms, hover, deletion, and the section header's states and clicks.
#include "client/UI/Widget/LinkmanCarItem.h"
#include "client/UI/Widget/LinkmanItemGroup.h"

#include <gtest/gtest.h>

#include "tests/client/UI/common/UiTestSupport.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtGui/QMouseEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>

namespace {

// The friends logic's summary as the row sees it: a name and a picture path.
struct FakeSummary
{
    QString id;
    QString name;
    QString face;
    QString GetShowName() const { return name; }
    QString GetFacePath() const { return face; }
};

QCheckBox* Box(QWidget* row)
{
    return row->findChild<QCheckBox*>("cb_box");
}

TEST(PickerRowTest, RefusedCheckIsUndoneWithoutASecondOffer)
{
    QTreeWidget tree;
    auto* item = new QTreeWidgetItem(&tree);
    auto* row = new LinkmanCarItem(item);
    tree.setItemWidget(item, 0, row);
    int offers = 0;
    bool refuse = true;
    QObject::connect(row, &LinkmanCarItem::sl_stateChanged,
                     [&](LinkmanCarItem* who, int state, bool& consent) {
                         EXPECT_EQ(who, row);
                         EXPECT_TRUE(consent);
                         EXPECT_EQ(state, Qt::Checked);
                         ++offers;
                         consent = !refuse;
                     });

    QTest::mouseClick(Box(row), Qt::LeftButton, Qt::NoModifier, QPoint(6, Box(row)->height() / 2));
    EXPECT_EQ(offers, 1);
    EXPECT_TRUE(row->isChecked());  // the refused state shows until the undo
    ASSERT_TRUE(mireltest::WaitFor([&] { return !row->isChecked(); }));
    EXPECT_EQ(offers, 1);

    // The next change is offered again, and an accepted one stays.
    refuse = false;
    row->setChecked(true);
    EXPECT_EQ(offers, 2);
    EXPECT_TRUE(row->isChecked());
}

TEST(PickerRowTest, RefusedUncheckDoesNotSwallowTheNextOffer)
{
    LinkmanCarItem row(nullptr);
    QList<int> offered;
    bool refuse = false;
    QObject::connect(&row, &LinkmanCarItem::sl_stateChanged, [&](LinkmanCarItem*, int state, bool& consent) {
        offered << state;
        consent = !refuse;
    });
    row.setChecked(true);
    refuse = true;
    row.setChecked(false);
    // The undo finds nothing to uncheck; after it the next change is offered as usual.
    row.sl_clearCheck();
    refuse = false;
    row.setChecked(true);
    EXPECT_EQ(offered, (QList<int>{Qt::Checked, Qt::Unchecked, Qt::Checked}));
}

class FriendRowTest : public ::testing::Test
{
protected:
    // A program folder whose default head picture is solid red.
    void SetUp() override
    {
        m_previous = QDir::currentPath();
        const QString background = m_root.Path() + "/Resources/Skins_1/Background";
        ASSERT_TRUE(QDir().mkpath(background));
        ASSERT_TRUE(QDir().mkpath(m_root.Path() + "/bin"));
        ASSERT_TRUE(uitest::Solid(QSize(40, 40), Qt::red).save(background + "/Friend_DefaultHead_0.png"));
        ASSERT_TRUE(uitest::Solid(QSize(30, 50), Qt::blue).save(m_root.FilePath("face.png")));
        QDir::setCurrent(m_root.Path() + "/bin");
    }
    void TearDown() override { QDir::setCurrent(m_previous); }

    mireltest::TempFolder m_root;
    QString m_previous;
};

TEST_F(FriendRowTest, ShowsHeadPictureOrDefaultAndElidedName)
{
    struct Case
    {
        QString face;
        QColor colour;
    };
    const Case cases[] = {{m_root.FilePath("face.png"), Qt::blue}, {m_root.FilePath("missing.png"), Qt::red}};
    for (const Case& c : cases) {
        LinkmanCarItem row(nullptr);
        const QString name = QString::fromUtf8("一个非常非常非常长的名字一个非常非常非常长的名字");
        row.setFriendSummary(FakeSummary{"1001", name, c.face});
        const QPixmap picture = row.findChild<QLabel*>("l_name")->pixmap(Qt::ReturnByValue);
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), QSize(22, 22));
        EXPECT_EQ(uitest::CountColour(picture.toImage(), c.colour), 22 * 22);
        EXPECT_NE(row.itemText(), name);
        EXPECT_TRUE(row.itemText().endsWith(QChar(0x2026)));
        EXPECT_EQ(row.friendSummary<FakeSummary>().id, "1001");
        EXPECT_TRUE(Box(&row)->isVisibleTo(&row));
    }
    LinkmanCarItem none(nullptr);
    EXPECT_TRUE(none.friendSummary<FakeSummary>().id.isEmpty());
}

TEST(PickerRowTest, NameFollowsTheWidthTheTreeGivesIt)
{
    // Rows put on their items before the tree was laid out still show their names.
    QTreeWidget tree;
    tree.resize(260, 200);
    const QString names[] = {QString::fromUtf8("李娜"),
                             QString::fromUtf8("一个非常非常非常长的名字一个非常非常非常长的名字")};
    QList<LinkmanCarItem*> rows;
    for (const QString& name : names) {
        auto* item = new QTreeWidgetItem(&tree);
        auto* row = new LinkmanCarItem(item);
        tree.setItemWidget(item, 0, row);
        row->setFriendSummary(FakeSummary{"1", name, QString()});
        rows << row;
    }
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    ASSERT_TRUE(mireltest::WaitFor([&] { return rows[0]->itemText() == names[0]; }));
    EXPECT_TRUE(rows[1]->itemText().endsWith(QChar(0x2026)));
    EXPECT_GT(rows[1]->itemText().size(), 3);
}

TEST(PickerRowTest, ChosenRowHoversAndDeletes)
{
    for (const bool small : {false, true}) {
        LinkmanCarItem row(nullptr);
        if (small)
            row.setSmallItemInfo(uitest::Solid(QSize(40, 40), Qt::green), "李娜");
        else
            row.setItemInfo(uitest::Solid(QSize(40, 40), Qt::green), "李娜");
        const int side = small ? 16 : 22;
        EXPECT_EQ(row.findChild<QLabel*>("l_name")->pixmap(Qt::ReturnByValue).size(), QSize(side, side));
        EXPECT_FALSE(Box(&row)->isVisibleTo(&row));
        auto* deleteButton = row.findChild<QToolButton*>("toolButtonX");
        EXPECT_FALSE(deleteButton->isVisibleTo(&row));
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(&row, &enter);
        EXPECT_TRUE(deleteButton->isVisibleTo(&row));
        EXPECT_TRUE(row.styleSheet().contains("#fff4dc"));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&row, &leave);
        EXPECT_FALSE(deleteButton->isVisibleTo(&row));
        EXPECT_FALSE(row.styleSheet().contains("#fff4dc"));

        QStringList order;
        QObject::connect(&row, &LinkmanCarItem::sl_deleteThisItem, [&](LinkmanCarItem* r) {
            EXPECT_EQ(r, &row);
            order << "this";
        });
        QObject::connect(&row, qOverload<LinkmanCarItem*>(&LinkmanCarItem::sl_deleteGroupItem),
                         [&](LinkmanCarItem* r) {
                             EXPECT_EQ(r, &row);
                             order << "group";
                         });
        deleteButton->click();
        EXPECT_EQ(order, (QStringList{"this", "group"}));
    }
    // A friend row has no hover.
    LinkmanCarItem friendRow(nullptr);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&friendRow, &enter);
    EXPECT_FALSE(friendRow.findChild<QToolButton*>("toolButtonX")->isVisibleTo(&friendRow));
}

TEST(PickerHeaderTest, PartialStateAndUserCheck)
{
    LinkmanItemGroup header(nullptr);
    QList<int> offered;
    QObject::connect(&header, &LinkmanItemGroup::sl_ToolChecked,
                     [&](LinkmanItemGroup*, int state, bool&) { offered << state; });
    header.setCheckState(1);
    EXPECT_EQ(header.checkState(), 1);
    header.setCheckState(3);
    header.setCheckState(-1);
    EXPECT_EQ(header.checkState(), 1);
    EXPECT_TRUE(offered.isEmpty());
    QTest::mouseClick(Box(&header), Qt::LeftButton, Qt::NoModifier, QPoint(6, Box(&header)->height() / 2));
    EXPECT_EQ(header.checkState(), 2);
    EXPECT_EQ(offered, QList<int>{2});
}

TEST(PickerHeaderTest, RefusedCheckIsUndone)
{
    LinkmanItemGroup header(nullptr);
    int offers = 0;
    QObject::connect(&header, &LinkmanItemGroup::sl_ToolChecked,
                     [&](LinkmanItemGroup* who, int, bool& consent) {
                         EXPECT_EQ(who, &header);
                         ++offers;
                         consent = false;
                     });
    header.setCheckState(2);
    EXPECT_EQ(header.checkState(), 2);
    ASSERT_TRUE(mireltest::WaitFor([&] { return header.checkState() == 0; }));
    EXPECT_EQ(offers, 1);
}

TEST(PickerHeaderTest, ReleaseInsideOrOnTheEdgeOpensAndCloses)
{
    QTreeWidget tree;
    auto* item = new QTreeWidgetItem(&tree);
    new QTreeWidgetItem(item);
    auto* header = new LinkmanItemGroup(item);
    tree.setItemWidget(item, 0, header);
    header->resize(200, 24);
    auto* arrow = header->findChild<QLabel*>("l_icon");
    EXPECT_TRUE(arrow->styleSheet().contains("ArrowRight.png"));

    const auto release = [&](QPoint pos) {
        QMouseEvent press(QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(header, &press);
        QMouseEvent up(QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(header, &up);
    };
    struct Case
    {
        QPoint pos;
        bool toggles;
    };
    const Case cases[] = {{{10, 10}, true},   {{200, 24}, true}, {{0, 0}, true},
                          {{201, 10}, false}, {{10, 25}, false}, {{-1, 10}, false}};
    bool open = false;
    for (const Case& c : cases) {
        release(c.pos);
        if (c.toggles)
            open = !open;
        EXPECT_EQ(header->isExpanded(), open) << c.pos.x() << "," << c.pos.y();
        EXPECT_EQ(item->isExpanded(), open);
        EXPECT_TRUE(arrow->styleSheet().contains(open ? "ArrowDown.png" : "ArrowRight.png"));
    }
    header->setExpandable(false);
    release({10, 10});
    EXPECT_EQ(header->isExpanded(), open);
}

}  // namespace
