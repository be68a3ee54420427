// The one-line input dialog: its input types, the section-name checks while typing and on confirm,
// the byte limits, forceClose, and the free-text helper with its placing.
#include "client/UI/Base/ScreenInfo.h"
#include "client/UI/Dialog/XInPutDlg.h"

#include <gtest/gtest.h>

#include "tests/client/UI/common/UiTestSupport.h"

#include <QtGui/QCursor>
#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

namespace {

using KOVXU::XInPutDlg;

// Types into the dialog as a user would, presses its buttons and checks the warning line, the
// result code and the text it returns. This helper sends a press and a release for each character,
// carrying the character as text under an unknown key, so Chinese input passes through the same
// checks while typing as Latin letters. The fixtures supply section names and a screen through
// static hooks and clear them afterwards. Tests that run the dialog modally register a callback
// first, since the call blocks until that callback closes it.
void Type(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// Builds the exact markup of the warning line. The message goes in as it is, so a caller must
// write special characters already escaped, as in "A&amp;B".
QString Warning(const char* message)
{
    return QString::fromUtf8(
               "<img src=\"../Resources/Skins_1/Icon/XWarning1.png\" /><a style=\"color:Gray;\">%1</a>")
        .arg(QString::fromUtf8(message));
}

class InputDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The source is static and shared by all dialogs, so TearDown has to clear it or the names
        // would reach later tests.
        XInPutDlg::setSectionNameSource([] {
            return QStringList{"同事", "A&B", QString::fromUtf8("我的好友")};
        });
    }
    void TearDown() override { XInPutDlg::setSectionNameSource({}); }

    // Clears the field and types text as the user would.
    static void Retype(XInPutDlg& d, const QString& text)
    {
        d.lineEdit->clear();
        Type(d.lineEdit, text);
    }
    static void Confirm(XInPutDlg& d) { d.pushButtonOk->click(); }
};

TEST_F(InputDlgTest, InputTypesSetTitleCaptionLimitAndSize)
{
    struct Case
    {
        int type;
        const char* title;
        const char* caption;
        int limit;
        bool warningLine;
        QSize size;
    };
    // Type 9 has no settings of its own: it gets an empty caption and no warning line, but still
    // the limit of 20. Its empty title means that the title is not checked.
    const Case cases[] = {
        {1, "新建分组", "分组名：", 20, true, {330, 175}},
        {2, "修改分组", "分组名：", 20, true, {330, 175}},
        {3, "修改备注名", "备注名:", 20, false, {330, 175}},
        {4, "添加描述", "描述内容：", 16, false, {275, 202}},
        {5, "修改聊吧名称", "聊吧名称：", 20, true, {275, 202}},
        {9, "", "", 20, false, {275, 202}},
    };
    for (const Case& c : cases) {
        XInPutDlg d(nullptr);
        // This is the size straight from the constructor; setInputType then changes it to the size
        // of the type.
        EXPECT_EQ(d.size(), QSize(250, 160));
        EXPECT_TRUE(d.isModal() || d.windowModality() == Qt::WindowModal);
        d.setInputType("old", c.type, QString());
        if (*c.title) {
            EXPECT_EQ(d.findChild<QLabel*>("labelTitle")->text(), QString::fromUtf8(c.title)) << c.type;
        }
        EXPECT_EQ(d.labelN->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(d.lineEdit->byteLimit(), c.limit);
        // The dialog is never shown, so visibility is asked relative to it; isVisible would be
        // false for each case.
        EXPECT_EQ(d.labelWarring->isVisibleTo(&d), c.warningLine);
        EXPECT_TRUE(d.labelWarring->text().isEmpty());  // the first text is never tested
        EXPECT_EQ(d.size(), c.size);
        EXPECT_EQ(d.rawInputText(), "old");
    }
}

TEST_F(InputDlgTest, LimitsCountGbkBytes)
{
    for (const int type : {4, 1}) {
        XInPutDlg d(nullptr);
        d.setInputType(QString(), type, QString());
        // Twelve characters are 24 GBK bytes. A limit of 16 bytes for type 4 keeps 8 of them, and
        // a limit of 20 for type 1 keeps 10.
        Type(d.lineEdit, QString::fromUtf8("中").repeated(12));
        EXPECT_EQ(d.rawInputText().size(), type == 4 ? 8 : 10);
    }
}

TEST_F(InputDlgTest, NewSectionRefusesExistingAndReservedNames)
{
    XInPutDlg d(nullptr);
    d.setInputType(QString(), XInPutDlg::kNewSection, QString());

    Retype(d, "A&B");
    // The typed name is escaped in the warning, because the line is rich text and a bare ampersand
    // could be misread.
    EXPECT_EQ(d.labelWarring->text(), Warning("“A&amp;B”分组已存在！"));
    Confirm(d);
    // Zero is both the starting value and the value of a rejected dialog, so it shows here that OK
    // did not accept.
    EXPECT_EQ(d.result(), 0);

    // This reserved name is not in the supplied list, yet typing already reports it as existing;
    // confirming replaces that text with the reserved-name warning.
    Retype(d, QString::fromUtf8("黑名单"));
    EXPECT_EQ(d.labelWarring->text(), Warning("“黑名单”分组已存在！"));
    Confirm(d);
    EXPECT_EQ(d.labelWarring->text(), Warning("分组名不能为\"黑名单\"!"));
    EXPECT_EQ(d.result(), 0);

    // The other reserved name passes while it is typed and is caught only on confirm, so both
    // stages need their own check.
    Retype(d, QString::fromUtf8("等待对方确认"));
    EXPECT_TRUE(d.labelWarring->text().isEmpty());
    Confirm(d);
    EXPECT_EQ(d.labelWarring->text(), Warning("分组名不能为\"等待对方确认\"!"));
    EXPECT_EQ(d.result(), 0);

    // Blanks alone count as an empty name. Confirming also clears the field, which is why the raw
    // text is empty afterwards.
    Retype(d, "   ");
    EXPECT_EQ(d.labelWarring->text(), Warning("分组名不能为空！"));
    Confirm(d);
    EXPECT_TRUE(d.rawInputText().isEmpty());
    EXPECT_EQ(d.result(), 0);

    // The outer blanks do not get in the way of acceptance: inputText returns the trimmed name,
    // while rawInputText keeps what was typed.
    Retype(d, QString::fromUtf8(" 家人 "));
    EXPECT_TRUE(d.labelWarring->text().isEmpty());
    Confirm(d);
    EXPECT_EQ(d.result(), 1);
    EXPECT_EQ(d.inputText(), QString::fromUtf8("家人"));
    EXPECT_EQ(d.rawInputText(), QString::fromUtf8(" 家人 "));
}

TEST_F(InputDlgTest, RenameKeepsItsOwnNameButNotAnother)
{
    XInPutDlg d(nullptr);
    // The name being changed is itself in the supplied list, so the duplicate check has to leave
    // it out or the user could not keep it.
    d.setInputType(QString::fromUtf8("同事"), XInPutDlg::kRenameSection, QString());
    Retype(d, QString::fromUtf8("我的好友"));
    EXPECT_EQ(d.labelWarring->text(), Warning("“我的好友”分组已存在！"));
    Confirm(d);
    EXPECT_EQ(d.result(), 0);
    Retype(d, QString::fromUtf8("同事"));
    EXPECT_TRUE(d.labelWarring->text().isEmpty());
    Confirm(d);
    EXPECT_EQ(d.result(), 1);
}

TEST_F(InputDlgTest, ChatBarNameMustNotBeBlank)
{
    XInPutDlg d(nullptr);
    d.setInputType(QString(), XInPutDlg::kRenameChatBar, QString());
    // With the empty string no key is sent, so the warning can only come from the confirm step.
    for (const char* blank : {"", "   "}) {
        Retype(d, blank);
        Confirm(d);
        EXPECT_EQ(d.labelWarring->text(), Warning("聊吧名称不能为空！"));
        EXPECT_TRUE(d.rawInputText().isEmpty());
        EXPECT_EQ(d.result(), 0);
    }
    Retype(d, "bar");
    Confirm(d);
    EXPECT_EQ(d.result(), 1);
}

TEST_F(InputDlgTest, UncheckedTypesAlwaysAccept)
{
    // Type 0 skips setInputType below and so covers a dialog as the constructor leaves it.
    for (const int type : {0, 3, 4}) {
        XInPutDlg d(nullptr);
        if (type)
            d.setInputType(QString(), type, QString());
        // A name that is reserved for sections is ordinary text for these types.
        Type(d.lineEdit, QString::fromUtf8("黑名单"));
        Confirm(d);
        EXPECT_EQ(d.result(), 1) << type;
    }
    XInPutDlg d(nullptr);
    d.pushButtonCancel->click();
    EXPECT_EQ(d.result(), 0);
}

TEST_F(InputDlgTest, ForceCloseMatchesTheIdentityOnly)
{
    XInPutDlg d(nullptr);
    // The last argument is the identity that forceClose compares with.
    d.setInputType("remark", XInPutDlg::kRemarkName, "1001");
    bool stillOpen = false;
    // Registered before exec, which blocks. The empty and the foreign identity must leave the
    // dialog open; the matching one ends exec, and without it the test would not get past that
    // call.
    uitest::WhenModalShows([&](QDialog*) {
        d.forceClose(QString());
        d.forceClose("1002");
        stillOpen = d.isVisible();
        d.forceClose("1001");
    });
    EXPECT_EQ(d.exec(), 0);
    EXPECT_TRUE(stillOpen);
}

class FreeTextTest : public InputDlgTest
{
protected:
    void SetUp() override
    {
        InputDlgTest::SetUp();
        // A fixed screen makes the placing independent of the machine that runs the test.
        KOVXU::ScreenInfo::setProvider([] { return QRect(0, 0, 1000, 700); });
    }
    void TearDown() override
    {
        // The screen hook was added last and is removed first, before the base fixture clears its
        // own.
        KOVXU::ScreenInfo::setProvider({});
        InputDlgTest::TearDown();
    }
};

TEST_F(FreeTextTest, ReturnsTheTrimmedTextOrNothing)
{
    struct Case
    {
        const char* button;
        QString expected;
        bool ok;
    };
    const Case cases[] = {{"pushButtonOk", "hello", true}, {"pushButtonCancel", QString(), false}};
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so the check fails if getInputText does
        // not write to it.
        bool ok = !c.ok;
        QString prompt;
        uitest::WhenModalShows([&](QDialog* box) {
            auto* d = qobject_cast<XInPutDlg*>(box);
            ASSERT_NE(d, nullptr);
            // Copied while the dialog is open, because it belongs to getInputText and cannot be
            // reached after the call returns.
            prompt = d->label_top->text();
            EXPECT_EQ(d->windowTitle(), QString::fromUtf8("标题"));
            // The start text is fully selected, so typing would replace it at once.
            EXPECT_EQ(d->lineEdit->selectedText(), "start");
            d->lineEdit->clear();
            // The same text is typed in both cases: OK returns it without the blanks, Cancel
            // returns an empty string in spite of it.
            Type(d->lineEdit, "  hello  ");
            d->findChild<QPushButton*>(c.button)->click();
        });
        EXPECT_EQ(XInPutDlg::getInputText(nullptr, QString::fromUtf8("标题"), "prompt", "start", &ok),
                  c.expected);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(prompt, "prompt");
    }
}

TEST_F(FreeTextTest, CentresOnTheWindowUnderTheCursor)
{
    QWidget window;
    window.setGeometry(100, 100, 400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Over the window the dialog is centred on it; elsewhere it keeps the base's place.
    const QPoint basePlace = XInPutDlg(nullptr).pos();
    for (const bool overWindow : {true, false}) {
        // The window covers about 100 to 500 across and 100 to 400 down. The first point lies
        // inside it, the second outside but still on the 1000 by 700 screen.
        const QPoint cursor = overWindow ? QPoint(300, 250) : QPoint(900, 650);
        QCursor::setPos(cursor);
        // Some platforms ignore a request to move the cursor, so the position is read back and the
        // test skipped if it did not take effect.
        if (QCursor::pos() != cursor)
            GTEST_SKIP() << "the platform cannot place the cursor";
        QPoint placed, expected;
        uitest::WhenModalShows([&](QDialog* box) {
            placed = box->pos();
            // Worked out inside the callback, where the dialog has its final size. For a window at
            // (100, 100) and a dialog of 250 by 160 it gives x = 100 + 200 - 125 = 175 and y = 100
            // + 150 - 80 = 170.
            expected = overWindow ? QPoint(window.pos().x() + window.width() / 2 - box->width() / 2,
                                           window.pos().y() + window.height() / 2 - box->height() / 2)
                                  : basePlace;
            box->reject();
        });
        // Passing null for the last argument also shows that a caller need not ask whether OK was
        // pressed.
        XInPutDlg::getInputText(nullptr, "t", "p", QString(), nullptr);
        EXPECT_EQ(placed, expected) << overWindow;
    }
}

}  // namespace
