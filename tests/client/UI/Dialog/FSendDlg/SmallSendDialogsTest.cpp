// The recipient entry box, the group notice editor and the recipient picker.
#include "client/UI/Dialog/FSendDlg/FSendNoticeDlg.h"
#include "client/UI/Dialog/FSendDlg/FSendSelectMemberDlg.h"
#include "client/UI/Dialog/FSendDlg/MessageReceiverForm.h"
#include "client/UI/Widget/FlowLayout.h"
#include "tests/client/UI/Dialog/FSendDlg/ScriptedSendServices.h"

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtCore/QTextCodec>
#include <QtGui/QStandardItemModel>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

namespace {

// Drives three small dialogs through their widgets and slots and checks what they show, return or
// emit. The fixture installs fresh scripted services before a test body builds its dialog and
// takes them out afterwards, so settings and records do not carry over between tests. The aliases
// below reuse that one fixture and only give the tests separate suite names. Dialogs on the stack
// end with the test body, before the services go; the member picker is created on the heap because
// it deletes itself when it closes.
class SendDialogs : public ::testing::Test
{
protected:
    void SetUp() override { KOVXU::SendDialogServices::Install(&services); }
    void TearDown() override { KOVXU::SendDialogServices::Install(nullptr); }
    sendtest::ScriptedSendServices services;
};

using ReceiverForm = SendDialogs;

TEST_F(ReceiverForm, TypedNumbersBecomeLabelsAndChargesFollowThem)
{
    // This number will count as a receiver but not as a charge, which lets the two values of the
    // signal differ.
    services.free.insert("13800000002");
    KOVXU::MessageReceiverForm form;
    form.show();
    QSignalSpy counts(&form, &KOVXU::MessageReceiverForm::signalChargeNumberChanged);
    KOVXU::MessageReceiverLineEdit* edit = form.lineEditForTest();
    // The x is refused, the 2 cannot start a number, and the final 9 would be a twelfth digit, so
    // 13800000001 remains.
    QTest::keyClicks(edit, "x2138000000019");  // only an 11-digit number starting with 1
    EXPECT_EQ(edit->text(), "13800000001");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(edit->text().isEmpty());
    ASSERT_EQ(counts.count(), 1);
    EXPECT_EQ(counts.last().at(0).toInt(), 1);  // charged
    QTest::keyClicks(edit, "138");
    QTest::keyClick(edit, Qt::Key_Return);  // not a whole number: nothing
    EXPECT_EQ(counts.count(), 1);
    // The partial "138" left by the refused Return is taken here, and it counts as charged because
    // it is not in the free table.
    QTest::keyClick(edit, Qt::Key_Semicolon);  // ";" takes the text as it is
    EXPECT_EQ(form.receiverNumbers(), (QStringList{"13800000001", "138"}));
    form.addReceiver("Free", "13800000002");
    // The first value is the charged count, the second the number of receivers: 13800000001 and
    // 138 are charged, 13800000002 is free, hence 2 and 3.
    EXPECT_EQ(counts.last().at(0).toInt(), 2);
    EXPECT_EQ(counts.last().at(1).toInt(), 3);

    // The field stands last; Backspace removes the label before it, Delete at the end nothing.
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(form.receiverNumbers().size(), 3);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(form.receiverNumbers(), (QStringList{"13800000001", "138"}));
    // The label removed was the free one, so the charge stays at 2 while the receivers drop from 3
    // to 2.
    EXPECT_EQ(counts.last().at(0).toInt(), 2);
    // The charge that was counted goes with its label, whatever the free test says now.
    services.free.insert("13800000001");
    // Home moves the empty field itself to the front of the flow layout, so the first label now
    // follows it and Delete can reach it.
    QTest::keyClick(edit, Qt::Key_Home);
    EXPECT_EQ(form.flowLayout()->indexOf(edit), 0);
    QTest::keyClick(edit, Qt::Key_Backspace);  // at the start: nothing
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(form.receiverNumbers(), QStringList{"138"});
    // 13800000001 was charged when added but is free by now. Its removal still takes the charge
    // from 2 to 1; asking the free test again would have left it at 2.
    EXPECT_EQ(counts.last().at(0).toInt(), 1);
    EXPECT_EQ(counts.last().at(1).toInt(), 1);
    QTest::keyClick(edit, Qt::Key_End);
    // One label is left, so index 1 is the place behind it and index 0 the place before it.
    EXPECT_EQ(form.flowLayout()->indexOf(edit), 1);
    QTest::keyClick(edit, Qt::Key_Left);
    EXPECT_EQ(form.flowLayout()->indexOf(edit), 0);
    QTest::keyClick(edit, Qt::Key_Right);
    EXPECT_EQ(form.flowLayout()->indexOf(edit), 1);
}

TEST_F(ReceiverForm, DeleteLinkRemovesItsLabelAndNamesAreEscaped)
{
    KOVXU::MessageReceiverForm form;
    form.addReceiver("<b>Ann</b>", "20001");
    form.addReceiver("Bob", "20002");
    auto* first = qobject_cast<KOVXU::MessageReceiverLabel*>(form.flowLayout()->itemAt(0)->widget());
    ASSERT_TRUE(first);
    // The label shows rich text, so a name must be escaped or its tags would be read as markup.
    EXPECT_TRUE(first->text().startsWith(QStringLiteral("&lt;b&gt;Ann")));
    // Emitting the label's own signal stands in for a click on its link, without having to find
    // the link's position.
    emit first->linkActivated("KOV:1");
    EXPECT_EQ(form.receiverNumbers(), QStringList{"20002"});
}

using NoticeDialog = SendDialogs;

TEST_F(NoticeDialog, TextIsCutAtAThousandGbkBytes)
{
    QTextCodec* gbk = QTextCodec::codecForName("GBK");
    // Not each Qt build need offer this codec; the test stops here rather than use a null pointer
    // below.
    ASSERT_TRUE(gbk);
    KOVXU::FSendNoticeDlg dialog;
    const QString chinese(500, QChar(0x4E2D));
    // The letter a takes one GBK byte and the Chinese character two. The last case has 1 + 500 * 2
    // = 1001 bytes; half a character cannot be dropped, so the whole last one goes and 999 remain.
    const struct
    {
        QString text;
        int bytes;
    } cases[] = {
        {QString(1000, QLatin1Char('a')), 1000},
        {QString(1001, QLatin1Char('a')), 1000},
        {chinese, 1000},
        {QStringLiteral("a") + chinese, 999},
    };
    for (const auto& c : cases) {
        // The limit has to hold for text set by code too, not just for typed keys.
        dialog.textEdit->setPlainText(c.text);
        EXPECT_EQ(gbk->fromUnicode(dialog.textEdit->toPlainText()).size(), c.bytes) << c.text.size();
    }
    // The editor still holds the last case here, so this shows that the cut took the end of the
    // text and left the beginning.
    EXPECT_TRUE(dialog.textEdit->toPlainText().startsWith(QStringLiteral("a\u4E2D")));
    EXPECT_EQ(dialog.textEdit->textCursor().position(), 0);
}

TEST_F(NoticeDialog, ShortMessageChoiceOnlyForTreeGroups)
{
    KOVXU::FSendNoticeDlg dialog;
    dialog.textEdit->setPlainText("  \n notice \n ");
    EXPECT_EQ(dialog.noticeText(), "notice");
    dialog.textEdit->setPlainText(" \n ");
    EXPECT_TRUE(dialog.noticeText().isEmpty());
    // The box is ticked once and left alone, so the "0" expected below must come from the group
    // kind and not from the box.
    dialog.checkBoxSelect->setChecked(true);
    for (short kind : {0, 3, 4}) {
        dialog.setGroupType(kind);
        // The dialog is never shown, so isVisible would be false for all kinds; isHidden reports
        // the explicit choice.
        EXPECT_TRUE(dialog.checkBoxSelect->isHidden());
        EXPECT_EQ(dialog.smsFlag(kind), "0");
    }
    for (short kind : {1, 2}) {
        dialog.setGroupType(kind);
        EXPECT_FALSE(dialog.checkBoxSelect->isHidden());
        EXPECT_FALSE(dialog.labelWarring->isHidden());
        EXPECT_EQ(dialog.smsFlag(kind), "1");
    }
    dialog.onDlgBottomButtonGroupClicked(0);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

using MemberPicker = SendDialogs;

TEST_F(MemberPicker, PicksFriendsOnceAndHandsThemOn)
{
    FriendSectionInfo friends;
    friends.m_strName = "Friends";
    CFriendSummary ann;
    ann.m_strUserID = "20001";
    ann.m_strMemoName = "Annie";
    ann.m_strNickName = "Ann";
    CFriendSummary bare;
    bare.m_strUserID = "20002";
    friends.m_mapMembers.insert(ann.m_strUserID, ann);
    friends.m_mapMembers.insert(bare.m_strUserID, bare);
    FriendSectionInfo empty;
    empty.m_strName = "Empty";
    services.sections.insert("0", friends);
    services.sections.insert("1", empty);
    // The empty key sorts before "0" and "1" in the map, so if this section were not skipped it
    // would shift the rows checked below.
    services.sections.insert("", empty);  // the waiting pseudo section is left out

    // The pointer turns null when the dialog is destroyed, which is how the end of the test sees
    // that it deleted itself.
    QPointer<KOVXU::FSendSelectMemberDlg> dialog = new KOVXU::FSendSelectMemberDlg();
    dialog->setSignalMode(true);
    QStandardItemModel* left = dialog->leftItems();
    // Two of the three sections remain, and one without members still gets its row.
    ASSERT_EQ(left->rowCount(), 2);
    EXPECT_EQ(left->item(1)->text(), "Empty");
    ASSERT_EQ(left->item(0)->rowCount(), 2);
    // The memo name wins over the nickname; a friend with neither is shown by the user id.
    EXPECT_EQ(left->item(0)->child(0)->text(), "Annie");
    EXPECT_EQ(left->item(0)->child(1)->text(), "20002");
    EXPECT_TRUE(
        left->item(0)->child(1)->data(Qt::UserRole + 3).toString().endsWith("Friend_DefaultHead_0.png"));

    QTreeView* tree = dialog->form()->leftTreeView;
    tree->setCurrentIndex(left->item(0)->index());  // a section row picks no one
    dialog->onClickedSelectButtonGroup(0);
    EXPECT_EQ(dialog->rightItems()->rowCount(), 0);
    tree->setCurrentIndex(left->item(0)->child(0)->index());
    dialog->onClickedSelectButtonGroup(0);
    // The second click on the same friend must add nothing: Annie once and 20002 once make the two
    // rows expected below.
    dialog->onClickedSelectButtonGroup(0);
    tree->setCurrentIndex(left->item(0)->child(1)->index());
    dialog->onClickedSelectButtonGroup(0);
    EXPECT_EQ(dialog->rightItems()->rowCount(), 2);
    // Picks are appended in order, so row 1 is 20002; button 1 then takes it off the right side
    // and leaves 20001.
    dialog->form()->rightTreeView->setCurrentIndex(dialog->rightItems()->item(1)->index());
    dialog->onClickedSelectButtonGroup(1);

    QList<QMap<QString, QStringList>> handed;
    QObject::connect(dialog.data(), &KOVXU::FSendSelectMemberDlg::signalSelectedFriendMap,
                     [&](const QMap<QString, QStringList>& selection) { handed << selection; });
    dialog->show();
    dialog->onDlgBottomButtonGroupClicked(0);
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(handed.first().keys(), QStringList{"20001"});
    // The map is keyed by user id, and its value lists the id, an empty entry and the name shown
    // in the tree.
    EXPECT_EQ(handed.first().value("20001"), (QStringList{"20001", "", "Annie"}));
    // A deleteLater request waits for an event loop, and none runs here, so the deferred deletions
    // are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(MemberPicker, OkWithNothingPickedStaysOpen)
{
    QPointer<KOVXU::FSendSelectMemberDlg> dialog = new KOVXU::FSendSelectMemberDlg();
    dialog->show();
    dialog->onDlgBottomButtonGroupClicked(0);
    EXPECT_TRUE(dialog->isVisible());
    // Button 1 closes the dialog even with nothing picked, while button 0 above had to leave it
    // open.
    dialog->onDlgBottomButtonGroupClicked(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

}  // namespace
