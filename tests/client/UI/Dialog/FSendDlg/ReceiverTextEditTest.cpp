// The recipient token editor: entries checked and coloured, the counts it reports, typing and
// pasting, and moving and removing whole tokens.
#include "client/UI/Dialog/FSendDlg/KovReceiverTextEdit.h"
#include "tests/client/UI/Dialog/FSendDlg/ScriptedSendServices.h"

#include <gtest/gtest.h>

#include <QtGui/QClipboard>
#include <QtGui/QTextCursor>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

using eLum::KovReceiverTextEdit;

namespace {

class ReceiverEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KOVXU::SendDialogServices::Install(&services);
        editor = std::make_unique<KovReceiverTextEdit>();
        editor->resize(400, 120);
        editor->show();
        counts = std::make_unique<QSignalSpy>(editor.get(), &KovReceiverTextEdit::signalChargeNumberChanged);
    }
    void TearDown() override
    {
        counts.reset();
        editor.reset();
        KOVXU::SendDialogServices::Install(nullptr);
    }

    void Paste(const QString& text)
    {
        QApplication::clipboard()->setText(text);
        editor->PasteFromClipBoard();
    }
    // The last counts reported: (charged, valid).
    QPair<int, int> LastCounts() const
    {
        const QList<QVariant> last = counts->last();
        return {last.at(0).toInt(), last.at(1).toInt()};
    }
    // The format of the n-th token's first character (0-based token).
    QTextCharFormat FormatOf(int n) const
    {
        const QString plain = editor->toPlainText();
        int start = 0;
        for (int i = 0; i < n; ++i)
            start = plain.indexOf(QLatin1Char(';'), start) + 1;
        while (plain.at(start).isSpace())
            ++start;
        QTextCursor cursor(editor->document());
        cursor.setPosition(start + 1);
        return cursor.charFormat();
    }
    static QString Background(const QTextCharFormat& format)
    {
        return format.background().style() == Qt::NoBrush ? QString()
                                                          : format.background().color().name().toUpper();
    }
    QStringList Texts() const
    {
        QStringList texts;
        for (const eLum::ReceiverToken& t : editor->tokens())
            texts << t.text;
        return texts;
    }

    sendtest::ScriptedSendServices services;
    std::unique_ptr<KovReceiverTextEdit> editor;
    std::unique_ptr<QSignalSpy> counts;
};

TEST(ReceiverPattern, MobileNumbers)
{
    const struct
    {
        const char* text;
        bool matches;
    } cases[] = {
        {"13812345678", true},   {"8613812345678", true}, {"+8613812345678", true}, {"+13812345678", true},
        {"15012345678", true},   {"18912345678", true},   {"12812345678", false},   {"1381234567", false},
        {"138123456789", false}, {"14012345678", false},  {"abc", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KovReceiverTextEdit::IsMobileNumber(QString::fromLatin1(c.text)), c.matches) << c.text;
}

TEST_F(ReceiverEditor, TokensAreColouredAndCountedUpToTheSendLimit)
{
    services.free.insert("20000");
    editor->setRNSectionFlag(true);
    // Two invalid entries first, then 51 valid ones, every other one charged.
    Paste("bad1\nbad2");
    QStringList numbers;
    for (int i = 0; i < 51; ++i)
        numbers << QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0'));
    Paste(numbers.join(QLatin1Char(',')));
    for (int i = 0; i < 51; i += 2)
        services.free.insert(numbers.at(i));
    editor->addReceiver("Ann", "20000", false);  // re-render with the new free set
    ASSERT_EQ(editor->tokens().size(), 54);

    // Invalid: grey, no underline; charged: orange, underlined; free: underlined, no background.
    EXPECT_EQ(Background(FormatOf(0)), "#F0F0F0");
    EXPECT_FALSE(FormatOf(0).fontUnderline());
    EXPECT_EQ(Background(FormatOf(2)), QString());
    EXPECT_TRUE(FormatOf(2).fontUnderline());
    EXPECT_EQ(Background(FormatOf(3)), "#FCDD88");
    EXPECT_TRUE(FormatOf(3).fontUnderline());
    // The 50th valid recipient (the 52nd token, behind the two invalid ones) keeps its colour; red
    // marks the valid ones from the 51st on, which a send leaves out.
    EXPECT_EQ(Background(FormatOf(50)), QString());
    EXPECT_EQ(Background(FormatOf(51)), "#FCDD88");
    for (int n = 52; n < 54; ++n)
        EXPECT_EQ(Background(FormatOf(n)), "#FF0000") << n;

    // Valid: 52 (51 numbers and Ann). Charged among the first 50 valid: numbers 1, 3, ... 49, which
    // are the orange tokens the tip points to.
    EXPECT_EQ(LastCounts(), qMakePair(25, 52));
    int orange = 0;
    for (int n = 0; n < 54; ++n)
        orange += Background(FormatOf(n)) == "#FCDD88";
    EXPECT_EQ(orange, LastCounts().first);
    // An invalid entry past the limit stays grey: it is no recipient left out.
    Paste("bad3");
    ASSERT_EQ(editor->tokens().size(), 55);
    EXPECT_EQ(Background(FormatOf(54)), "#F0F0F0");
    EXPECT_EQ(editor->getErrorReceiverList(), (QStringList{"bad1", "bad2", "bad3"}));
    editor->onClearErrorReceiver();
    EXPECT_TRUE(editor->getErrorReceiverList().isEmpty());
    EXPECT_EQ(editor->tokens().size(), 52);
    editor->ClearData();
    EXPECT_EQ(LastCounts(), qMakePair(0, 0));
}

TEST_F(ReceiverEditor, NamesStayOneTokenWithTheirId)
{
    editor->addReceiver("<b>Ann & Co</b>", "20001", false);
    editor->addReceiver("Bob", "20002", false);
    editor->addReceiver("Bob", "20002", false);  // twice: shown and counted twice
    EXPECT_EQ(editor->getReceiverList(), (QStringList{"20001", "20002", "20002"}));
    EXPECT_EQ(editor->toPlainText().count(QStringLiteral("<b>Ann & Co</b>(20001)")), 1);
    EXPECT_TRUE(editor->getErrorReceiverList().isEmpty());
    EXPECT_EQ(LastCounts(), qMakePair(3, 3));
}

TEST_F(ReceiverEditor, PastedPiecesGoToTheEndAndNumbersOfFriendsToTheirIds)
{
    services.bound.insert("13900000001", "20009");
    Paste("13800000001");  // no real-name section: nothing
    EXPECT_TRUE(editor->tokens().isEmpty());
    editor->setRNSectionFlag(true);
    editor->addReceiver("Ann", "20001", false);
    QTextCursor start(editor->document());
    editor->setTextCursor(start);
    Paste("13800000001\r\n13800000002\n13800000003\r13800000004\t13800000005,13900000001,,  \n");
    EXPECT_EQ(Texts(), (QStringList{"Ann(20001)", "13800000001", "13800000002", "13800000003", "13800000004",
                                    "13800000005", "13900000001"}));
    EXPECT_EQ(editor->getReceiverList().last(), "20009");
}

TEST_F(ReceiverEditor, OnlyNumbersAndSeparatorsAreTyped)
{
    QTest::keyClicks(editor.get(), "138;");
    EXPECT_TRUE(editor->toPlainText().isEmpty());
    editor->setRNSectionFlag(true);
    QTest::keyClicks(editor.get(), "a+ 13800000001");
    EXPECT_EQ(editor->toPlainText(), "13800000001");
    // Return adds no line: it reads the entries and renders them as tokens.
    QTest::keyClick(editor.get(), Qt::Key_Return);
    EXPECT_EQ(Texts(), QStringList{"13800000001"});
    EXPECT_FALSE(editor->toPlainText().contains(QLatin1Char('\n')));
    EXPECT_TRUE(editor->toPlainText().contains(QLatin1Char(';')));
    QTest::keyClicks(editor.get(), "12,");
    EXPECT_EQ(Texts(), (QStringList{"13800000001", "12"}));
    EXPECT_EQ(editor->getErrorReceiverList(), QStringList{"12"});
}

// The counts follow the typing: a number counts once its last digit is typed, and no longer once
// a digit of it is taken back, before any separator renders it as a token.
TEST_F(ReceiverEditor, TypedNumbersAreCountedAsTheyAreTyped)
{
    editor->setRNSectionFlag(true);
    QTest::keyClicks(editor.get(), "1380000000");
    EXPECT_EQ(LastCounts().second, 0);
    QTest::keyClick(editor.get(), Qt::Key_1);
    EXPECT_EQ(LastCounts().second, 1);
    QTest::keyClick(editor.get(), Qt::Key_Backspace);
    EXPECT_EQ(LastCounts().second, 0);
    QTest::keyClicks(editor.get(), "1;");
    EXPECT_EQ(LastCounts().second, 1);
    // The separator still renders the finished entry as a token.
    EXPECT_EQ(Texts(), QStringList{"13800000001"});
    EXPECT_FALSE(Background(FormatOf(0)).isEmpty());
}

TEST_F(ReceiverEditor, KeysMoveAndRemoveWholeTokens)
{
    editor->addReceiver("Ann", "20001", false);
    editor->addReceiver("Bob", "20002", false);
    const QString plain = editor->toPlainText();
    // From the end, Left goes to the start of the last token, Shift+Left selects the one before.
    QTest::keyClick(editor.get(), Qt::Key_Left);
    EXPECT_EQ(editor->textCursor().position(), plain.indexOf(QLatin1Char(';')) + 1);
    QTest::keyClick(editor.get(), Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(editor->textCursor().position(), 0);
    EXPECT_TRUE(editor->textCursor().selectedText().contains(QStringLiteral("Ann(20001)")));
    QTest::keyClick(editor.get(), Qt::Key_Right);
    EXPECT_EQ(editor->toPlainText().left(editor->textCursor().position()).trimmed(), "Ann(20001)");

    // Backspace at the end takes the whole last token.
    editor->moveCursor(QTextCursor::End);
    QTest::keyClick(editor.get(), Qt::Key_Backspace);
    EXPECT_EQ(editor->getReceiverList(), QStringList{"20001"});
    EXPECT_EQ(LastCounts(), qMakePair(1, 1));

    // Inside an invalid entry characters go one by one.
    editor->setRNSectionFlag(true);
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor.get(), "123");
    QTest::keyClick(editor.get(), Qt::Key_Backspace);
    EXPECT_TRUE(editor->toPlainText().endsWith(QStringLiteral("12")));
}

TEST_F(ReceiverEditor, ClickSelectsAValidTokenWithItsSpaces)
{
    editor->addReceiver("Ann", "20001", false);
    editor->addReceiver("Bob", "20002", false);
    const QRect first = editor->cursorRect(QTextCursor(editor->document()));
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, first.center() + QPoint(10, 0));
    const QTextCursor cursor = editor->textCursor();
    EXPECT_EQ(cursor.selectionStart(), 0);
    EXPECT_EQ(cursor.selectedText().trimmed(), "Ann(20001)");
}

}  // namespace
