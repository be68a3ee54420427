// The account combo box: the magnifying row layout, hover, the delete box and the delete flow
// answered through the confirmation box, the face's head picture and the input-method guard.
#include "client/UI/Widget/XComboBox.h"
#include "client/UI/Widget/XListView.h"

#include <gtest/gtest.h>

#include "tests/client/UI/common/UiTestSupport.h"
#include "tests/common/TestSupport.h"

#include <QtGui/QInputMethodQueryEvent>
#include <QtGui/QMouseEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>

namespace {

struct Row
{
    int top;
    int height;
    bool operator==(const Row& o) const { return top == o.top && height == o.height; }
};

std::vector<Row> Layout(KOVXU::XComboBox& combo)
{
    std::vector<Row> rows;
    KOVXU::XListView* list = combo.listView();
    for (int i = 0; i < combo.count(); ++i) {
        const QRect r = list->visualRect(combo.model()->index(i, 0));
        rows.push_back({r.top(), r.height()});
    }
    return rows;
}

void MoveTo(KOVXU::XListView* list, QPoint pos)
{
    QMouseEvent move(QEvent::MouseMove, pos, list->viewport()->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &move);
}

void PressAt(KOVXU::XListView* list, QPoint pos)
{
    QMouseEvent press(QEvent::MouseButtonPress, pos, list->viewport()->mapToGlobal(pos), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &press);
}

void Fill(KOVXU::XComboBox& combo, int accounts)
{
    for (int i = 0; i < accounts; ++i)
        combo.addItem(QIcon(uitest::Solid(QSize(16, 16), QColor(200, 0, 0))), QString("1380000%1").arg(i));
}

TEST(XComboBox, OneAccountIsOneTallRowWithoutSpacer)
{
    KOVXU::XComboBox combo;
    Fill(combo, 1);
    combo.showPopup();
    EXPECT_FALSE(combo.hasSpacerRow());
    EXPECT_EQ(combo.count(), 1);
    EXPECT_EQ(Layout(combo), (std::vector<Row>{{0, 55}}));
    // Rows span the whole list, the delete box at its right end.
    const int right = combo.listView()->viewport()->width();
    EXPECT_EQ(combo.listView()->hoverRect().width(), right);
    EXPECT_EQ(KOVXU::XListView::deleteBox(combo.listView()->hoverRect()), QRect(right - 16, 22, 10, 11));
    combo.hidePopup();
}

TEST(XComboBox, MagnifiesTheRowUnderTheMouse)
{
    KOVXU::XComboBox combo;
    Fill(combo, 3);
    combo.showPopup();
    ASSERT_TRUE(combo.hasSpacerRow());
    ASSERT_EQ(combo.count(), 4);
    EXPECT_TRUE(combo.itemText(3).isEmpty());
    // Row 1 enlarged: 55, 45, 35 and the 5-pixel spacer, 140 in all.
    EXPECT_EQ(Layout(combo), (std::vector<Row>{{0, 55}, {55, 45}, {100, 35}, {135, 5}}));

    KOVXU::XListView* list = combo.listView();
    MoveTo(list, QPoint(50, 110));  // over row 3
    EXPECT_EQ(list->hoverRow(), 3);
    EXPECT_EQ(list->currentIndex().row(), 2);
    EXPECT_EQ(Layout(combo), (std::vector<Row>{{0, 35}, {35, 45}, {80, 55}, {135, 5}}));
    MoveTo(list, QPoint(50, 137));  // onto the spacer: the row above it stays enlarged
    EXPECT_EQ(list->hoverRow(), 3);
    MoveTo(list, QPoint(50, 40));
    EXPECT_EQ(list->hoverRow(), 2);
    EXPECT_EQ(Layout(combo), (std::vector<Row>{{0, 45}, {45, 55}, {100, 45}, {145, 5}}));

    // The hand cursor only over the 10 x 11 delete box of the enlarged row.
    const QRect box = KOVXU::XListView::deleteBox(list->hoverRect());
    EXPECT_EQ(box, QRect(list->viewport()->width() - 16, 45 + 22, 10, 11));
    MoveTo(list, box.center());
    EXPECT_EQ(list->cursor().shape(), Qt::PointingHandCursor);
    MoveTo(list, box.topLeft() - QPoint(1, 0));
    EXPECT_EQ(list->cursor().shape(), Qt::ArrowCursor);
    combo.hidePopup();
}

TEST(XComboBox, DeleteAsksAndRemovesTheAccount)
{
    KOVXU::XComboBox combo;
    Fill(combo, 3);
    combo.showPopup();
    KOVXU::XListView* list = combo.listView();
    QSignalSpy pressed(list, &KOVXU::XListView::XButtonClicked);
    QSignalSpy removed(&combo, &KOVXU::XComboBox::signalClickedButtonX);

    // Declined: nothing changes.
    MoveTo(list, QPoint(50, 10));
    QString asked;
    uitest::WhenModalShows([&](QDialog* box) {
        asked = box->findChild<QLabel*>("label")->text() + "|" + box->windowTitle();
        QTest::mouseClick(box->findChild<QPushButton*>("pushButtonCancel"), Qt::LeftButton);
    });
    PressAt(list, KOVXU::XListView::deleteBox(list->hoverRect()).center());
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_TRUE(asked.contains(QString::fromUtf8("确定删除此帐号么？")));
    EXPECT_TRUE(asked.endsWith(QString::fromUtf8("|提示")));
    EXPECT_EQ(combo.count(), 4);
    EXPECT_EQ(removed.count(), 0);

    // A press beside the box asks nothing.
    PressAt(list, QPoint(20, 10));
    EXPECT_EQ(pressed.count(), 1);

    // Accepted twice: down to one account, and the spacer goes too.
    for (const char* account : {"13800000", "13800001"}) {
        uitest::WhenModalShows([](QDialog* box) {
            QTest::mouseClick(box->findChild<QPushButton*>("pushButtonOk"), Qt::LeftButton);
        });
        MoveTo(list, QPoint(50, 10));
        PressAt(list, KOVXU::XListView::deleteBox(list->hoverRect()).center());
        ASSERT_FALSE(removed.isEmpty());
        EXPECT_EQ(removed.takeLast().at(0).toString(), account);
        EXPECT_EQ(removed.count(), 0);
    }
    EXPECT_EQ(combo.count(), 1);
    EXPECT_EQ(combo.itemText(0), "13800002");
    EXPECT_FALSE(combo.hasSpacerRow());
    // The spacer row itself has nothing to delete.
    combo.onClickedXButton(QModelIndex());
    EXPECT_EQ(combo.count(), 1);
    combo.hidePopup();
}

TEST(XComboBox, ScrollingDownAndUpGivesTheSameLayout)
{
    KOVXU::XComboBox combo;
    combo.setEditable(true);  // as on the login page; the visible maximum applies then
    combo.setMaxVisibleItems(3);
    Fill(combo, 8);
    combo.showPopup();
    KOVXU::XListView* list = combo.listView();
    const std::vector<Row> before = Layout(combo);
    ASSERT_GT(list->verticalScrollBar()->maximum(), 0);
    list->verticalScrollBar()->setValue(1);
    EXPECT_NE(list->scrollRows(), 0);
    list->verticalScrollBar()->setValue(0);
    EXPECT_EQ(list->scrollRows(), 0);
    EXPECT_EQ(list->scrollOffset(), 0);
    EXPECT_EQ(Layout(combo), before);
    combo.hidePopup();
}

TEST(XComboBox, FaceShowsTheAccountsHeadOrTheDefault)
{
    KOVXU::XComboBox combo;
    combo.setEditable(true);
    combo.resize(220, 40);
    Fill(combo, 2);
    combo.setCurrentIndex(1);
    const QColor red(200, 0, 0);
    EXPECT_GT(uitest::CountColour(combo.grab().toImage(), red), 100);
    combo.setEditText("19900000000");  // typed by hand, not saved
    EXPECT_EQ(uitest::CountColour(combo.grab().toImage(), red), 0);
    combo.setEditText("13800001");
    EXPECT_GT(uitest::CountColour(combo.grab().toImage(), red), 100);
}

TEST(XComboBox, NoInputMethodWhileFocused)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* combo = new KOVXU::XComboBox(&window);
    combo->setEditable(true);
    auto* other = new QLineEdit(&window);
    layout->addWidget(combo);
    layout->addWidget(other);
    ASSERT_TRUE(uitest::ShowActive(&window));
    const auto accepts = [] {
        QInputMethodQueryEvent query(Qt::ImEnabled);
        QApplication::sendEvent(QApplication::focusObject(), &query);
        return query.value(Qt::ImEnabled).toBool();
    };
    combo->setFocus();
    ASSERT_TRUE(mireltest::WaitFor([&] { return combo->hasFocus(); }));
    EXPECT_FALSE(accepts());
    other->setFocus();
    ASSERT_TRUE(mireltest::WaitFor([&] { return other->hasFocus(); }));
    EXPECT_TRUE(accepts());
}

}  // namespace
