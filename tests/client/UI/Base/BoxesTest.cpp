// The message box and the tip box, answered from inside their exec() as a user would.
#include "client/UI/Base/TipDlg.h"
#include "client/UI/Base/XMessageBox.h"

#include <gtest/gtest.h>

#include "tests/client/UI/common/UiTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace {

// The lookup goes by object name through all descendants and gives null when no such button
// exists. Inspect tests only "pushButton" for null, so a box passed to it must own both
// "pushButtonOk" and "pushButtonCancel".
QPushButton* Button(QWidget* box, const char* name)
{
    return box->findChild<QPushButton*>(name);
}

// Values are copied out while the box is open, because the expectations run after the blocking
// call has returned and must not touch the box's widgets.
struct Seen
{
    QString title;
    QString text;
    QString ok;
    QString cancel;
    bool cancelShown = false;
    bool iconNull = false;
    bool okHasFocus = false;
    bool onTop = false;
    bool modal = false;
    QSize size;
};

Seen Inspect(QDialog* box)
{
    Seen seen;
    seen.title = box->windowTitle();
    // The text label has one of two object names depending on the box; both fill the same field,
    // and "linklabel" would win if a box had both.
    if (auto* label = box->findChild<QLabel*>("label"))
        seen.text = label->text();
    if (auto* label = box->findChild<QLabel*>("linklabel"))
        seen.text = label->text();
    seen.ok = Button(box, "pushButtonOk")->text();
    seen.cancel = Button(box, "pushButtonCancel")->text();
    // isHidden() reports whether the button itself was hidden, so the answer does not depend on
    // its parents being on screen.
    seen.cancelShown = !Button(box, "pushButtonCancel")->isHidden();
    // A box without this button leaves iconNull at false, so false alone does not prove that an
    // icon was set.
    if (auto* icon = Button(box, "pushButton"))
        seen.iconNull = icon->icon().isNull();
    // focusWidget() names the child that holds the focus within the box, even if the window system
    // has not activated the window.
    seen.okHasFocus = box->focusWidget() == Button(box, "pushButtonOk");
    seen.onTop = box->windowFlags() & Qt::WindowStaysOnTopHint;
    seen.modal = box->windowModality() == Qt::WindowModal;
    seen.size = box->size();
    return seen;
}

enum class Answer { Ok, Cancel, TitleClose, Escape };

// Runs inside the box's own event loop. The answer has to end that loop, otherwise the call that
// opened the box would not return to the test.
void Give(QDialog* box, Answer answer)
{
    switch (answer) {
        case Answer::Ok:
            QTest::mouseClick(Button(box, "pushButtonOk"), Qt::LeftButton);
            break;
        case Answer::Cancel:
            QTest::mouseClick(Button(box, "pushButtonCancel"), Qt::LeftButton);
            break;
        case Answer::TitleClose:
            QTest::mouseClick(Button(box, "pushButtonClose"), Qt::LeftButton);
            break;
        case Answer::Escape:
            // The key goes to the box itself rather than to a focused child; QDialog turns Escape
            // into a rejection.
            QTest::keyClick(box, Qt::Key_Escape);
            break;
    }
}

TEST(XMessageBox, SingleButtonMessageWithoutIcon)
{
    for (Answer answer : {Answer::Ok, Answer::TitleClose}) {
        Seen seen;
        // Registered before the call below, since that call blocks until the box is answered.
        // Capturing by reference is fine here because seen outlives the call.
        uitest::WhenModalShows([&](QDialog* box) {
            seen = Inspect(box);
            Give(box, answer);
        });
        KOVXU::XMessageBox::showMessage(nullptr, QString::fromUtf8("提示"), "<b>done</b>", 3);
        EXPECT_EQ(seen.title, QString::fromUtf8("提示"));
        EXPECT_EQ(seen.text, "<b>done</b>");
        EXPECT_EQ(seen.ok, QString::fromUtf8("确定"));
        EXPECT_FALSE(seen.cancelShown);
        EXPECT_TRUE(seen.iconNull);
        EXPECT_TRUE(seen.okHasFocus);
        EXPECT_TRUE(seen.onTop);
        EXPECT_TRUE(seen.modal);
        EXPECT_EQ(seen.size, QSize(330, 185));
    }
}

TEST(XMessageBox, QuestionWordingAndResults)
{
    struct Case
    {
        bool agree;
        Answer answer;
        int result;
    };
    // The flag changes only the captions, the answer alone decides the result: Ok gives 1 with
    // either wording, while Cancel, the title-bar close and Escape give 0.
    const Case cases[] = {{true, Answer::Ok, 1},
                          {true, Answer::Cancel, 0},
                          {false, Answer::Ok, 1},
                          {false, Answer::TitleClose, 0},
                          {false, Answer::Escape, 0}};
    for (const Case& c : cases) {
        Seen seen;
        uitest::WhenModalShows([&](QDialog* box) {
            seen = Inspect(box);
            Give(box, c.answer);
        });
        const int result = KOVXU::XMessageBox::showWarningQuestion(nullptr, "Q", "sure?", c.agree);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(seen.ok, QString::fromUtf8(c.agree ? "同意" : "确定"));
        EXPECT_EQ(seen.cancel, QString::fromUtf8(c.agree ? "拒绝" : "取消"));
        EXPECT_TRUE(seen.cancelShown);
    }
}

TEST(XMessageBox, IconTypeOutsideTheTableShowsNoIcon)
{
    // This box is never shown, so no modal handler is needed; the icon is read straight after each
    // setter call.
    KOVXU::XMessageBox box;
    box.setIconType(4);
    EXPECT_TRUE(Button(&box, "pushButton")->icon().isNull());
    box.setIconType(3);
    EXPECT_TRUE(Button(&box, "pushButton")->icon().isNull());
}

// Pictures of the tip box are files below ../Resources/; a private program folder holds them.
class TipDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        QDir(m_root.path()).mkpath("bin");
        QDir(m_root.path()).mkpath("Resources/Skins_1/Icon");
        // One flat colour at twice the expected size: scaling 96 x 96 down to 48 x 48 must change
        // the size but not the colour of the centre pixel.
        QImage success(96, 96, QImage::Format_ARGB32);
        success.fill(QColor(0, 200, 0));
        ASSERT_TRUE(success.save(m_root.filePath("Resources/Skins_1/Icon/icon_Success.png")));
        m_previous = QDir::currentPath();
        // "../Resources/" resolves against the current directory, so "bin" must exist beside
        // "Resources" first. The directory is process-wide, hence the old path is saved before the
        // switch.
        QDir::setCurrent(m_root.filePath("bin"));
    }
    // Runs before m_root is destroyed, so the temporary folder is no longer the current directory
    // when it gets removed.
    void TearDown() override { QDir::setCurrent(m_previous); }

    QTemporaryDir m_root;
    QString m_previous;
};

TEST_F(TipDlgTest, OnlyAWarningTipAsks)
{
    struct Case
    {
        int icon;
        bool cancelShown;
        bool pictureShown;
    };
    // Type 1 alone shows the cancel button, and type 3 alone hides the picture label. Types 1 and
    // 2 keep the label visible although their picture file does not exist here.
    const Case cases[] = {{0, false, true}, {1, true, true}, {2, false, true}, {3, false, false}};
    for (const Case& c : cases) {
        Seen seen;
        bool pictureShown = false;
        QImage picture;
        uitest::WhenModalShows([&](QDialog* box) {
            seen = Inspect(box);
            auto* pic = box->findChild<QLabel*>("labelPic");
            pictureShown = !pic->isHidden();
            // Taken by value, so the picture outlives the label; a label without a pixmap yields a
            // null image.
            picture = pic->pixmap(Qt::ReturnByValue).toImage();
            Give(box, Answer::Ok);
        });
        EXPECT_EQ(KOVXU::TipDlg::showTip(nullptr, "T", "icon.png", "text", c.icon, false), 1);
        EXPECT_EQ(seen.cancelShown, c.cancelShown) << c.icon;
        EXPECT_EQ(pictureShown, c.pictureShown) << c.icon;
        EXPECT_EQ(seen.ok, QString::fromUtf8("确定"));
        if (c.icon == 0) {  // the success picture, scaled to 48 x 48
            EXPECT_EQ(picture.size(), QSize(48, 48));
            EXPECT_EQ(picture.pixelColor(24, 24), QColor(0, 200, 0));
        } else {
            EXPECT_TRUE(picture.isNull()) << c.icon;  // missing file (1, 2) or hidden (3)
        }
    }
    // A warning tip answered with its right button.
    uitest::WhenModalShows([](QDialog* box) { Give(box, Answer::Cancel); });
    // Type 1 is needed here, as the other types hide the button that the handler clicks.
    EXPECT_EQ(KOVXU::TipDlg::showTip(nullptr, "T", "", "sure?", 1, true), 0);
}

TEST_F(TipDlgTest, LinksEmitAndLeaveTheBoxOpen)
{
    // Shown with show() instead of a blocking call, so the test can go on emitting links while the
    // box stays open.
    auto* tip = new KOVXU::TipDlg;
    tip->setTipInfo("T", "", "<a href=\"GID:42\">group</a>", 1);
    tip->show();
    // A box filled with setTipInfo alone keeps both buttons and the form's captions.
    EXPECT_FALSE(Button(tip, "pushButtonCancel")->isHidden());
    // This caption differs from the one that showTip puts on the same button in the test above.
    EXPECT_EQ(Button(tip, "pushButtonOk")->text(), QString::fromUtf8("确认"));
    EXPECT_EQ(Button(tip, "pushButtonCancel")->text(), QString::fromUtf8("拒绝"));
    EXPECT_EQ(tip->styleSheet(), "#widget{background:white;}");

    // The spies record only what is emitted after they are created, so they come before the first
    // link.
    QSignalSpy groups(tip, &KOVXU::TipDlg::lookupGrpDetails);
    QSignalSpy friends(tip, &KOVXU::TipDlg::loopupFriendDetails);
    QSignalSpy members(tip, &KOVXU::TipDlg::lookFGroupMemberDetails);
    auto* label = tip->findChild<QLabel*>("linklabel");
    // With external links enabled, QLabel would open a clicked link itself instead of emitting
    // linkActivated.
    EXPECT_FALSE(label->openExternalLinks());

    emit label->linkActivated("GID:42");
    // The look type is read when a link is activated: 42 has already gone out with LOOK_NORMAL,
    // and 43 goes out with LOOK_NO_MANAGE.
    tip->setLookType(LOOK_NO_MANAGE);
    emit label->linkActivated("GID:43");
    emit label->linkActivated("FID:10086");
    // The last part of the link becomes the flag: "_true" arrives as true, "false" in the next
    // link as false.
    emit label->linkActivated("GMID:7:_true");
    emit label->linkActivated("GMID:8:false");
    emit label->linkActivated("http://example.invalid/");  // none of the prefixes
    emit label->linkActivated("GID:");                     // no id: names nothing

    // Two, from 42 and 43; the bare "GID:" must not add a third. The assertion stops the test
    // before at(1) could index past the end.
    ASSERT_EQ(groups.count(), 2);
    EXPECT_EQ(groups.at(0).at(0).value<LOOK_TYPE>(), LOOK_NORMAL);
    EXPECT_EQ(groups.at(0).at(1).toString(), "42");
    EXPECT_EQ(groups.at(1).at(0).value<LOOK_TYPE>(), LOOK_NO_MANAGE);
    ASSERT_EQ(friends.count(), 1);
    EXPECT_EQ(friends.at(0).at(0).toString(), "");
    EXPECT_EQ(friends.at(0).at(1).toString(), "10086");
    ASSERT_EQ(members.count(), 2);
    EXPECT_TRUE(members.at(0).at(0).toBool());
    EXPECT_FALSE(members.at(1).at(0).toBool());
    // None of the seven links, recognised or not, may close the box.
    EXPECT_TRUE(tip->isVisible());
    delete tip;
}

}  // namespace
