// The flow layout: rows that wrap at the right edge, height for width, insertion, removal and
// the spacings taken from the parent widget's style.
#include "client/UI/Widget/FlowLayout.h"

#include <gtest/gtest.h>

#include <QtWidgets/QStyle>
#include <QtWidgets/QWidget>

namespace {

using KOVXU::FlowLayout;

QWidget* Box(QWidget* parent, int w, int h)
{
    auto* box = new QWidget(parent);
    box->setFixedSize(w, h);
    return box;
}

TEST(FlowLayout, EmptyLayoutIsItsMargins)
{
    QWidget host;
    auto* layout = new FlowLayout(&host, 7, 3, 3);
    EXPECT_EQ(layout->heightForWidth(200), 14);
    EXPECT_EQ(layout->minimumSize(), QSize(14, 14));
    EXPECT_TRUE(layout->hasHeightForWidth());
    EXPECT_EQ(layout->expandingDirections(), Qt::Orientations());
}

TEST(FlowLayout, WrapsAtTheRightEdgeAndNeverShrinks)
{
    QWidget host;
    auto* layout = new FlowLayout(&host, 0, 10, 5);
    QWidget* a = Box(&host, 50, 20);
    QWidget* b = Box(&host, 50, 30);
    QWidget* c = Box(&host, 50, 20);
    for (QWidget* w : {a, b, c})
        layout->addWidget(w);
    // 50 + 10 + 50 fits in 120; the third item starts a second row at the left.
    EXPECT_EQ(layout->heightForWidth(120), 30 + 5 + 20);
    layout->setGeometry(QRect(0, 0, 120, 100));
    EXPECT_EQ(a->geometry(), QRect(0, 0, 50, 20));
    EXPECT_EQ(b->geometry(), QRect(60, 0, 50, 30));
    EXPECT_EQ(c->geometry(), QRect(0, 35, 50, 20));
    // An item that ends exactly on the right edge stays in its row.
    EXPECT_EQ(layout->heightForWidth(110), 30 + 5 + 20);
    EXPECT_EQ(layout->heightForWidth(109), 20 + 5 + 30 + 5 + 20);

    // A first item wider than the layout stays in the first row at its own size.
    QWidget wide;
    auto* alone = new FlowLayout(&wide, 2, 4, 4);
    QWidget* big = Box(&wide, 300, 40);
    alone->addWidget(big);
    alone->setGeometry(QRect(0, 0, 100, 100));
    EXPECT_EQ(big->geometry(), QRect(2, 2, 300, 40));
    EXPECT_EQ(alone->heightForWidth(100), 2 + 40 + 2);
    EXPECT_EQ(alone->minimumSize(), QSize(304, 44));
}

TEST(FlowLayout, InsertTakeAndBounds)
{
    QWidget host;
    auto* layout = new FlowLayout(&host, 0, 0, 0);
    QWidget* a = Box(&host, 10, 10);
    QWidget* b = Box(&host, 10, 10);
    layout->addWidget(a);
    layout->addWidget(b);
    QWidget* first = Box(&host, 10, 10);
    QWidget* last = Box(&host, 10, 10);
    EXPECT_EQ(layout->insertWidget(0, first), 0);
    EXPECT_EQ(layout->insertWidget(99, last), 0);
    QWidget* middle = Box(&host, 10, 10);
    layout->insertWidget(-5, middle);  // 0 or less puts it first
    ASSERT_EQ(layout->count(), 5);
    EXPECT_EQ(layout->itemAt(0)->widget(), middle);
    EXPECT_EQ(layout->itemAt(1)->widget(), first);
    EXPECT_EQ(layout->itemAt(4)->widget(), last);
    EXPECT_EQ(layout->itemAt(5), nullptr);
    EXPECT_EQ(layout->itemAt(-1), nullptr);
    EXPECT_EQ(layout->takeAt(-1), nullptr);
    EXPECT_EQ(layout->takeAt(5), nullptr);
    EXPECT_EQ(layout->count(), 5);
    QLayoutItem* taken = layout->takeAt(0);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->widget(), middle);
    delete taken;
    EXPECT_EQ(layout->count(), 4);
    layout->setGeometry(QRect(0, 0, 100, 20));
    EXPECT_EQ(first->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(a->geometry().topLeft(), QPoint(10, 0));
}

TEST(FlowLayout, NegativeSpacingComesFromTheParentWidgetsStyle)
{
    QWidget host;
    auto* layout = new FlowLayout(&host, 0);
    EXPECT_EQ(layout->horizontalSpacing(),
              host.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, &host));
    EXPECT_EQ(layout->verticalSpacing(),
              host.style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, &host));
    FlowLayout orphan(nullptr, 0);
    EXPECT_EQ(orphan.horizontalSpacing(), -1);
}

}  // namespace
