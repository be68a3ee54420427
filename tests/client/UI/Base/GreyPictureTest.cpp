// The greyed head: the look of an icon's disabled mode, and nothing left behind per picture.
#include "client/UI/Base/GreyPicture.h"

#include <gtest/gtest.h>

#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <malloc.h>

namespace {

QPixmap Head(int shade)
{
    QImage picture(100, 100, QImage::Format_ARGB32);
    picture.fill(QColor(200, shade % 256, 40));
    QPainter(&picture).fillRect(20, 20, 60, 60, QColor(10, 90, 220));
    return QPixmap::fromImage(picture);
}

TEST(GreyPicture, LooksAsADisabledIconAndKeepsNothingPerPicture)
{
    const QPixmap head = Head(120);
    const QImage grey = KOVXU::GreyPicture(head).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(
        grey,
        QIcon(head).pixmap(head.size(), QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32));
    EXPECT_NE(grey, head.toImage().convertToFormat(QImage::Format_ARGB32));
    EXPECT_TRUE(KOVXU::GreyPicture(QPixmap()).isNull());

    // A head loaded afresh for every presence change: 200 of them (an icon's disabled pixmap kept
    // 40 kB of each in the pixmap cache, 8 MB in all).
    for (int i = 0; i < 10; ++i)
        KOVXU::GreyPicture(Head(i));
    const size_t before = mallinfo2().uordblks + mallinfo2().hblkhd;
    for (int i = 0; i < 200; ++i)
        KOVXU::GreyPicture(Head(i));
    const size_t after = mallinfo2().uordblks + mallinfo2().hblkhd;
    EXPECT_LT(static_cast<double>(after) - static_cast<double>(before), 512 * 1024.0)
        << "before " << before << " bytes in use, after " << after;
}

}  // namespace
