// The send-status label (its hide timer and the closing of its window) and the person card.
#include "client/UI/Widget/IndexTipsWidget.h"
#include "client/UI/Widget/SendStatusLabel.h"

#include <gtest/gtest.h>

#include "tests/client/UI/common/UiTestSupport.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QMovie>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTextEdit>

namespace {

// Each test gets a new fixture, so its own temporary folder with a solid blue 40 x 30 icon.png;
// the folder goes away with the fixture.
class StatusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(QColor(0, 0, 210));
        ASSERT_TRUE(picture.save(path("icon.png")));
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

TEST_F(StatusTest, SendingStaysFinishedHidesAfterASecond)
{
    // Both values of closeParent go through the same steps; only the last check differs between
    // them.
    for (bool closeParent : {false, true}) {
        QWidget window;
        window.resize(300, 200);
        auto* label = new eLum::SendStatusLabel(&window, closeParent);
        window.show();
        label->show();
        // The status is set before setInfo, because that call decides by it whether the hide timer
        // runs.
        label->status = eLum::SENDS_SENDING;
        label->setInfo(path("icon.png"), QString::fromUtf8("正在发送..."));
        EXPECT_EQ(label->movie()->fileName(), path("icon.png"));
        EXPECT_EQ(label->iconLabel()->movie(), label->movie());
        EXPECT_EQ(label->textLabel()->text(), QString::fromUtf8("正在发送..."));
        EXPECT_FALSE(label->hideTimer()->isActive());  // sending: stays until told otherwise

        label->status = eLum::SENDS_SENT;
        label->setInfo(QString(), QString::fromUtf8("发送成功！"));
        EXPECT_TRUE(label->hideTimer()->isActive());
        EXPECT_EQ(label->hideTimer()->interval(), 1000);
        // A second call restarts the second.
        ASSERT_TRUE(mireltest::WaitFor([&] { return label->hideTimer()->remainingTime() < 500; }));
        label->setInfo(QString(), QString::fromUtf8("发送成功！"));
        // Without a restart less than 500 ms would remain here, so a value above 900 can only come
        // from a timer set back to 1000.
        EXPECT_GT(label->hideTimer()->remainingTime(), 900);
        EXPECT_TRUE(label->isVisible());
        ASSERT_TRUE(mireltest::WaitFor([&] { return !label->isVisible(); }, 3000));
        // With closeParent the window goes together with the label; without it only the label
        // hides.
        EXPECT_EQ(window.isVisible(), !closeParent);
    }
}

TEST_F(StatusTest, EmptyPartsChangeNothingAndAMissingBackgroundKeepsTheOld)
{
    QWidget window;
    auto* label = new eLum::SendStatusLabel(&window, false);
    // The size must be set before setBackground, since the picture is stretched to the label's
    // size at that moment: 40 x 30 becomes 120 x 60, without keeping its proportions.
    label->resize(120, 60);
    label->setInfo(path("icon.png"), "first");
    label->setInfo(QString(), "second");
    EXPECT_EQ(label->movie()->fileName(), path("icon.png"));
    EXPECT_EQ(label->textLabel()->text(), "second");
    label->status = eLum::SENDS_FAILED;
    label->setInfo(QString(), QString());  // neither part: the timer is not touched
    EXPECT_FALSE(label->hideTimer()->isActive());
    EXPECT_EQ(label->textLabel()->text(), "second");

    label->setBackground(path("icon.png"));
    const QPixmap background = label->pixmap(Qt::ReturnByValue);
    EXPECT_EQ(background.size(), QSize(120, 60));  // stretched to the label
    label->setBackground(path("missing.png"));
    label->setBackground(QString());
    // Equal cache keys mean the same pixmap data, so the label still holds its first background
    // and not a redrawn copy that merely looks alike.
    EXPECT_EQ(label->pixmap(Qt::ReturnByValue).cacheKey(), background.cacheKey());
}

TEST_F(StatusTest, PersonCardShowsTheDataAndTheSignatureLiterally)
{
    // The card is one shared object that keeps its data from test to test, so a test has to set
    // whatever it reads.
    KOVXU::IndexTipsWidget* card = KOVXU::IndexTipsWidget::instance();
    EXPECT_EQ(KOVXU::IndexTipsWidget::instance(), card);
    EXPECT_EQ(card->size(), QSize(280, 120));
    EXPECT_TRUE(card->windowFlags() & Qt::Tool);
    EXPECT_TRUE(card->windowFlags() & Qt::WindowStaysOnTopHint);

    // The items are read by position: picture, name, signature, number. A fifth is accepted and
    // not used.
    card->setTipData({path("icon.png"), "Ann", "<b>bold</b> & more", "13800138000", "ignored"});
    EXPECT_EQ(card->labelName->text(), "Ann");
    EXPECT_EQ(card->labelID->text(), "(13800138000)");
    // Text taken as HTML would come back here without its tags, as "bold & more".
    EXPECT_EQ(card->labelAutograph->toPlainText(), "<b>bold</b> & more");
    EXPECT_EQ(card->labelHeadPic->headPixmap().size(), QSize(100, 100));

    card->setTipData({"", "Bob", "sig"});  // three items: nothing changes
    EXPECT_EQ(card->labelName->text(), "Ann");
    // Unlike the label's background, a head picture that cannot be loaded replaces the old one
    // with nothing.
    card->setTipData({path("missing.png"), "Cy", "", "1"});
    EXPECT_TRUE(card->labelHeadPic->headPixmap().isNull());
}

// The card is a translucent window: with the program's style sheets its whole inside is painted,
// so neither the desktop behind nor black (without a compositor) shows around the texts.
TEST_F(StatusTest, PersonCardIsPaintedWholeUnderTheProgramsSheets)
{
    const QString sheets = mireltest::ProgramStyleSheets();
    ASSERT_FALSE(testing::Test::HasFailure());
    // The style sheet applies to the whole application, so it is taken off right after the grab,
    // before a check can leave the test.
    qApp->setStyleSheet(sheets);
    KOVXU::IndexTipsWidget* card = KOVXU::IndexTipsWidget::instance();
    card->setTipData({path("icon.png"), "Ann", "sig", "1"});
    // Places that nothing paints keep an alpha below 255 in the grabbed image.
    const QImage shown = card->grab().toImage();
    qApp->setStyleSheet(QString());
    // Beside the head, below the texts, and in the corners' margins.
    for (const QPoint& at : {QPoint(4, 4), QPoint(4, 115), QPoint(275, 115), QPoint(200, 110)})
        EXPECT_EQ(shown.pixelColor(at).alpha(), 255) << at.x() << "," << at.y();
}

}  // namespace
