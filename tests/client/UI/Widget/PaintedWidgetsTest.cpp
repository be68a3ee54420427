// The labels and painted widgets, checked on what they paint (grabbed pixels) and on their mouse
// handling.
#include "client/UI/Widget/DescriptionLabel.h"
#include "client/UI/Widget/HeadFrame.h"
#include "client/UI/Widget/MetricsLabel.h"
#include "client/UI/Widget/SignalShowWidget.h"
#include "client/UI/Widget/TextLabel.h"
#include "client/UI/Widget/XPushButton.h"

#include <gtest/gtest.h>

#include "tests/client/UI/common/UiTestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtMath>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextDocument>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <QtWidgets/QToolButton>
#include <memory>

namespace {

void Press(QWidget* w, QPoint pos, Qt::MouseButton button)
{
    QMouseEvent press(QEvent::MouseButtonPress, pos, w->mapToGlobal(pos), button, button, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, pos, w->mapToGlobal(pos), button, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

TEST(DescriptionLabel, DeleteButtonWhileHoveredAndOnlyItEmits)
{
    QWidget window;
    auto* label = new DescriptionLabel("tag", &window);
    label->resize(80, 20);
    label->setItemId("t1");
    window.show();
    QToolButton* button = label->deleteButton();
    EXPECT_FALSE(button->isVisible());
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(label, &enter);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->size(), QSize(12, 12));

    QSignalSpy removed(label, &DescriptionLabel::XButtonClicked);
    Press(label, QPoint(5, 5), Qt::LeftButton);
    EXPECT_EQ(removed.count(), 0);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).value<DescriptionLabel*>(), label);
    EXPECT_EQ(label->itemId(), "t1");

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(label, &leave);
    EXPECT_FALSE(button->isVisible());
}

TEST(HeadFrame, PaintsThePictureInsideRoundedCornersOnly)
{
    HeadFrame frame;
    frame.resize(100, 100);
    const QColor red(220, 0, 0);
    EXPECT_EQ(uitest::CountColour(frame.grab().toImage(), red), 0);  // no picture: nothing
    frame.setHeadPixmap(uitest::Solid(QSize(100, 100), red));
    const QImage image = frame.grab().toImage();
    EXPECT_EQ(image.pixelColor(50, 50), red);
    EXPECT_EQ(image.pixelColor(50, 2), red);
    EXPECT_NE(image.pixelColor(0, 0), red);  // cut off by the corner radius
    EXPECT_NE(image.pixelColor(99, 99), red);

    QSignalSpy clicked(&frame, &HeadFrame::signalClickedLabel);
    Press(&frame, QPoint(50, 50), Qt::RightButton);
    EXPECT_EQ(clicked.count(), 0);
    Press(&frame, QPoint(50, 50), Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
}

// A head of another size fills the frame once: a small one is not repeated, a large one not cut.
TEST(HeadFrame, ScalesAPictureOfAnotherSizeToTheFrame)
{
    HeadFrame frame;
    frame.resize(100, 100);
    for (const QSize size : {QSize(40, 40), QSize(300, 300)}) {
        // Left half red, right half blue: a repeated picture would show red again at the right.
        QPixmap picture(size);
        picture.fill(Qt::blue);
        QPainter painter(&picture);
        painter.fillRect(0, 0, size.width() / 2, size.height(), QColor(220, 0, 0));
        painter.end();
        frame.setHeadPixmap(picture);
        const QImage image = frame.grab().toImage();
        EXPECT_EQ(image.pixelColor(25, 50), QColor(220, 0, 0)) << size.width();
        EXPECT_EQ(image.pixelColor(75, 50), QColor(Qt::blue)) << size.width();
        EXPECT_EQ(image.pixelColor(95, 50), QColor(Qt::blue)) << size.width();
    }
}

TEST(MetricsLabel, ElidesOrBreaksIntoTheLinesThatFit)
{
    KOVXU::MetricsLabel label;
    const QFontMetrics metrics(label.font());
    label.resize(200, metrics.lineSpacing() + 2);
    label.setText("short");
    EXPECT_EQ(label.shownText(), "short");
    const QString longText = QString("word ").repeated(40);
    label.setText(longText);
    EXPECT_TRUE(label.shownText().endsWith(QChar(0x2026)));
    EXPECT_LE(metrics.horizontalAdvance(label.shownText()), 200);

    label.resize(200, metrics.lineSpacing() * 2 + 3);
    label.setTextLines(longText, true);
    const QStringList lines = label.shownText().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.at(1).endsWith("..."));
    label.setTextLines("one\ntwo", true);
    EXPECT_EQ(label.shownText(), "one\ntwo");
    label.resize(200, metrics.lineSpacing() - 1);
    EXPECT_EQ(label.shownText(), "");
    EXPECT_EQ(label.text(), "one\ntwo");
}

TEST(MetricsLabel, TooltipLinesOf40And39Characters)
{
    KOVXU::MetricsLabel label;
    label.setToolTipText(QString(100, 'x'));
    const QStringList lines = label.toolTip().split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(0).size(), 40);
    EXPECT_EQ(lines.at(1).size(), 39);
    EXPECT_EQ(lines.at(2).size(), 21);
    label.setToolTipText(QString(40, 'y'));
    EXPECT_EQ(label.toolTip(), QString(40, 'y'));
}

TEST(TextLabel, PicturesComeFromTheFileAsItIsWhenShown)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("pic.png");
    const auto write = [&](const QColor& colour, int side) {
        QImage image(side, side, QImage::Format_ARGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(file, "PNG"));
    };
    const auto shown = [&] {
        auto label = std::make_unique<TextLabel>();
        label->resize(300, 50);
        label->setText(QStringLiteral("<img src='file:///%1'>").arg(file));
        return label->document()->resource(QTextDocument::ImageResource, QUrl::fromLocalFile(file));
    };
    write(Qt::red, 12);
    const QVariant first = shown();
    const QVariant again = shown();
    ASSERT_EQ(first.userType(), QMetaType::QPixmap);
    EXPECT_EQ(first.value<QPixmap>().size(), QSize(12, 12));
    EXPECT_EQ(again.value<QPixmap>().toImage(), first.value<QPixmap>().toImage());
    // The same path with other contents shows the new picture.
    write(Qt::blue, 20);
    const QPixmap changed = shown().value<QPixmap>();
    EXPECT_EQ(changed.size(), QSize(20, 20));
    EXPECT_EQ(changed.toImage().pixelColor(3, 3), QColor(Qt::blue));
    // A file that is no picture gives no picture, as before.
    QFile junk(file);
    ASSERT_TRUE(junk.open(QFile::WriteOnly));
    junk.write("not a picture");
    junk.close();
    EXPECT_TRUE(shown().value<QPixmap>().isNull());
}

TEST(TextLabel, HeightFollowsTheDocument)
{
    TextLabel one;
    one.resize(300, 50);
    one.setText("single");
    TextLabel two;
    two.resize(300, 50);
    two.setText("two\nwords");
    EXPECT_EQ(two.height(), qCeil(two.document()->size().height()) + 2);
    EXPECT_GT(two.height(), one.height());
    EXPECT_TRUE(two.toHtml().contains("words"));

    TextLabel wrap;
    wrap.resize(400, 10);
    wrap.show();
    wrap.setText(QString("many words ").repeated(10));
    const int wide = wrap.height();
    wrap.resize(120, wrap.height());
    EXPECT_GT(wrap.height(), wide);  // re-wrapped to the narrower width
    EXPECT_EQ(wrap.height(), qCeil(wrap.document()->size().height()) + 2);
}

TEST(SignalShowWidget, LevelBarsGreenTheRestGrey)
{
    eLum::SignalShowWidget widget(nullptr, 5);
    widget.resize(53, 20);  // pitch 10, bars 6 wide
    widget.setLevel(3);
    const QImage image = widget.grab().toImage();
    const QVector<QRect> bars = widget.bars();
    ASSERT_EQ(bars.size(), 5);
    EXPECT_EQ(bars.at(0), QRect(0, 16, 6, 4));
    EXPECT_EQ(bars.at(4), QRect(40, 0, 6, 20));
    const QColor green(61, 156, 35);
    const QColor grey(226, 226, 226);
    for (int i = 0; i < 5; ++i) {
        const QColor inside = image.pixelColor(bars.at(i).center().x(), 19);
        EXPECT_EQ(inside, i < 3 ? green : grey) << "bar " << i;
    }
    EXPECT_EQ(image.pixelColor(52, 10), QColor(255, 255, 255));

    widget.setLevel(9);
    EXPECT_EQ(widget.level(), 5);
    const QImage all = widget.grab().toImage();
    EXPECT_EQ(all.pixelColor(bars.at(4).center().x(), 19), green);
    widget.setLevel(0);
    EXPECT_EQ(widget.grab().toImage().pixelColor(bars.at(0).center().x(), 19), grey);
}

TEST(XPushButton, CloseStripEmitsClickedXInsteadOfClicking)
{
    KOVXU::XPushButton button;
    button.resize(100, 30);
    button.setCheckable(true);
    button.setChecked(true);
    QSignalSpy clicked(&button, &QPushButton::clicked);
    QSignalSpy closed(&button, &KOVXU::XPushButton::clickedX);
    Press(&button, QPoint(85, 15), Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 0);
    ASSERT_EQ(closed.count(), 1);
    EXPECT_TRUE(closed.at(0).at(0).toBool());
    EXPECT_TRUE(button.isChecked());

    Press(&button, QPoint(20, 15), Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(closed.count(), 1);
    Press(&button, QPoint(85, 15), Qt::RightButton);
    EXPECT_EQ(closed.count(), 1);

    QMouseEvent move(QEvent::MouseMove, QPoint(90, 10), button.mapToGlobal(QPoint(90, 10)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&button, &move);
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(button.toolTip(), QString::fromUtf8("关闭"));
    QMouseEvent back(QEvent::MouseMove, QPoint(10, 10), button.mapToGlobal(QPoint(10, 10)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&button, &back);
    EXPECT_EQ(button.cursor().shape(), Qt::ArrowCursor);
}

}  // namespace
