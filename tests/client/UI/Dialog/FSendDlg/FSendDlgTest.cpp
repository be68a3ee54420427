// The send-to-many window: the tip line, what each send hands to the message manager, and the
// refusals before it (offline, no recipients, nothing to send, invalid entries, over 50).
#include "client/UI/Dialog/FSendDlg/FSendDlg.h"
#include "client/core/DirectoryLayout.h"
#include "client/core/KovPathFunctions.h"
#include "tests/client/UI/Dialog/FSendDlg/ScriptedSendServices.h"
#include "tests/client/UI/common/InputServicesForTests.h"
#include "tests/client/UI/common/ServicesBeforeEveryTest.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QClipboard>
#include <QtWidgets/QApplication>

using KOVXU::FSendDlg;

namespace {

// The dialogs' text boxes are the chat input's: a user who is online.
const bool kInputServices = uitest::InstallBeforeEveryTest([] {
    // Static, so the object outlives the single test that first creates it and the pointer handed
    // over below stays good for the later ones.
    static uitest::OnlineInputServices input;
    KOVXU::RichInputServices::setInstance(&input);
});

// The root is set anew for each test, while the function that reports it is a plain function
// pointer and cannot reach the fixture. This shared string links the two; as a local static it is
// built on first use.
QString& TestDataRoot()
{
    static QString root;
    return root;
}

QString TestDataRootSource()
{
    return TestDataRoot();
}

// Everything the window relies on (current folder, data root, scripted services) is put in place
// before it is built and taken away only after it is gone. Keep that order when adding to either
// method.
class SendToMany : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The input panel finds its pictures as "../Resources/..." from the program folder.
        oldCurrent = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(mireltest::BinaryPath(QStringLiteral("bin"))));
        // The trailing slash matters: paths are made by appending directly, as in
        // "Users/10001/..." below.
        TestDataRoot() = folder.path() + "/data/";
        SetUserDataRootSource(&TestDataRootSource);
        KOVXU::SendDialogServices::Install(&services);
        // On the heap and held by a QPointer because the window deletes itself on closing, which
        // may happen in the middle of a test.
        dialog = new FSendDlg();
        dialog->show();
    }
    void TearDown() override
    {
        // Null if the window has already deleted itself, and deleting null does nothing.
        delete dialog.data();
        // Checked after the delete, since the window may keep its listeners for as long as it
        // lives; any left now would outlast it.
        EXPECT_EQ(services.listeners, 0);
        KOVXU::SendDialogServices::Install(nullptr);
        SetUserDataRootSource(nullptr);
        QDir::setCurrent(oldCurrent);
    }

    // Pastes n consecutive mobile numbers, 138 followed by eight padded digits: Numbers(2) gives
    // 13800000000,13800000001. A different start avoids repeats. Callers run updateRNSectionFlag()
    // first, because the editor drops pasted text until its section flag is set.
    void Numbers(int n, int from = 0)
    {
        QStringList numbers;
        for (int i = from; i < from + n; ++i)
            numbers << QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0'));
        QApplication::clipboard()->setText(numbers.join(QLatin1Char(',')));
        dialog->form()->scrollAreaWidgetContents->PasteFromClipBoard();
    }
    // Whether the window closed (it deletes itself).
    bool Closed()
    {
        // Pending deletions are carried out first, so a closed window is normally null by the next
        // line; one merely hidden counts as closed too.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return dialog.isNull() || !dialog->isVisible();
    }
    static FriendSectionInfo Section() { return {}; }

    QTemporaryDir folder;
    QString oldCurrent;
    sendtest::ScriptedSendServices services;
    QPointer<FSendDlg> dialog;
};

TEST_F(SendToMany, TipCountsUpToFifty)
{
    dialog->setSMSMode();
    EXPECT_FALSE(dialog->form()->tipLabel->isHidden());
    dialog->changeTipContents(0, 50);
    EXPECT_EQ(dialog->form()->tipLabel->text(), QStringLiteral("您可以选择50位收件人，已经选择了50位。"));
    // Sixty recipients, three of them charged: the text stops counting at 50 and adds the
    // over-limit note, while receiverCount() still reports all 60.
    dialog->changeTipContents(3, 60);
    const QString text = dialog->form()->tipLabel->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("您可以选择50位收件人，已经选择了50位。其中3位")));
    EXPECT_TRUE(text.contains(QStringLiteral("收信人超过单次发送上限")));
    EXPECT_EQ(dialog->receiverCount(), 60);
}

TEST_F(SendToMany, ShortMessageToMoreThanFiftyAsksFirst)
{
    dialog->setSMSMode();
    dialog->updateRNSectionFlag();
    Numbers(51);
    // The user declines the question: nothing is sent and the window stays with its recipients, so
    // the same call can be repeated below with the answer changed.
    services.answer = false;
    dialog->onClickedSendMsg("m1", "hello", QString());
    EXPECT_TRUE(services.sends.isEmpty());
    EXPECT_FALSE(Closed());
    services.answer = true;
    dialog->onClickedSendMsg("m1", "hello", QString());
    ASSERT_EQ(services.sends.size(), 1);
    EXPECT_TRUE(services.sends.first().shortMessage);
    // After the confirmation all 51 are handed over; the list is not cut to 50 at this point.
    EXPECT_EQ(services.sends.first().receivers.size(), 51);
    EXPECT_TRUE(Closed());
}

TEST_F(SendToMany, InvalidEntriesAreListedBeforeAShortMessage)
{
    dialog->setSMSMode();
    dialog->updateRNSectionFlag();
    Numbers(2);
    QApplication::clipboard()->setText("12345");
    dialog->form()->scrollAreaWidgetContents->PasteFromClipBoard();
    QStringList listed;
    // Runs in place of the modal loop, and its return value is what the window gets as the
    // dialog's result. The list is read here, while the warning exists. The cast holds only as
    // long as the warning is the one dialog run.
    services.onExec = [&](QDialog* d) {
        auto* warning = static_cast<KOVXU::KovWarningDlg*>(d);
        listed = warning->textEdit->toPlainText().split('\n', Qt::SkipEmptyParts);
        return int(QDialog::Rejected);
    };
    dialog->onClickedSendMsg("m1", "hi", QString());
    EXPECT_EQ(listed, QStringList{"12345"});
    EXPECT_TRUE(services.sends.isEmpty());
    EXPECT_FALSE(Closed());
    EXPECT_EQ(dialog->getReceiverList().size(), 3);

    // Confirming drops the invalid entry, so of the three recipients only the two mobile numbers
    // reach the send.
    services.onExec = [](QDialog* d) {
        static_cast<KOVXU::KovWarningDlg*>(d)->onOKButton();
        return d->result();
    };
    dialog->onClickedSendMsg("m2", "hi", QString());
    ASSERT_EQ(services.sends.size(), 1);
    EXPECT_EQ(services.sends.first().receivers.size(), 2);
}

TEST_F(SendToMany, InstantMessagesSendEveryEntryAndTheUserToo)
{
    dialog->updateRNSectionFlag();
    Numbers(1);
    QApplication::clipboard()->setText("12345");
    dialog->form()->scrollAreaWidgetContents->PasteFromClipBoard();
    dialog->form()->inputWidget->send2meBox->setChecked(true);
    dialog->onClickedSendMsg("m1", "hi", QString());
    // No warning is run for an instant message, although "12345" is no mobile number: it goes out
    // like any other entry, and the user's own id 10001 comes last.
    EXPECT_EQ(services.execs, 0);
    ASSERT_EQ(services.sends.size(), 1);
    EXPECT_FALSE(services.sends.first().shortMessage);
    EXPECT_EQ(services.sends.first().receivers, (QStringList{"13800000000", "12345", "10001"}));
}

TEST_F(SendToMany, RefusalsBeforeTheSend)
{
    dialog->onClickedSendMsg("m1", "hi", QString());
    EXPECT_EQ(services.boxes.last(), QStringLiteral("message:请选择Mirel短消息的对象！"));
    dialog->addReceiver("Ann", "20001");
    dialog->onClickedSendMsg("m1", QString(), QString());
    EXPECT_TRUE(services.boxes.last().startsWith(QStringLiteral("tooltip:发送内容不能为空")));
    EXPECT_TRUE(services.sends.isEmpty());
    EXPECT_FALSE(Closed());
    // The offline case comes last because it closes the window, which the earlier refusals need
    // open. A recipient and a text are present by now, so being offline is the only reason left to
    // refuse.
    services.offline = true;
    dialog->onClickedSendMsg("m1", "hi", QString());
    EXPECT_TRUE(services.boxes.last().startsWith(QStringLiteral("tip:您已经处于离线状态")));
    EXPECT_TRUE(Closed());
}

TEST_F(SendToMany, RefusedShortMessageKeepsTheWindow)
{
    dialog->setSMSMode();
    dialog->addReceiver("Ann", "20001");
    // The refused call is still recorded, hence one entry in sends; what tells it from a success
    // is the message box and the window staying open.
    services.sendResult = -1;
    dialog->onClickedSendMsg("m1", "hi", QString());
    EXPECT_EQ(services.sends.size(), 1);
    EXPECT_TRUE(services.boxes.last().startsWith(QStringLiteral("message:")));
    EXPECT_FALSE(Closed());
}

TEST_F(SendToMany, FriendNamesCannotSplitATokenAndTheAddButtonStopsAtFifty)
{
    CFriendSummary friendOne;
    friendOne.m_strUserID = "20001";
    // Both ';' and ',' separate recipients in the editor. They must turn into their full-width
    // forms, or this one friend would be read as several entries.
    friendOne.m_strNickName = "Ann;Bo,b";
    services.picked = {friendOne};
    dialog->setSMSMode();
    dialog->sl_addFriend();
    EXPECT_EQ(services.pickerCalls, QStringList{"1/0"});
    EXPECT_EQ(dialog->getReceiverList(), QStringList{"20001"});
    EXPECT_TRUE(dialog->form()->scrollAreaWidgetContents->toPlainText().contains(
        QStringLiteral("Ann\uFF1BBo\uFF0Cb(20001)")));

    // With nobody picked, opening the picker adds no one, so the counts below come from pasting
    // alone: Ann and 48 numbers make 49.
    services.picked.clear();
    dialog->updateRNSectionFlag();
    Numbers(48);
    EXPECT_EQ(dialog->receiverCount(), 49);
    dialog->sl_addFriend();
    EXPECT_EQ(services.pickerCalls.size(), 2);
    // Starting at 100 gives 13800000100, which is not among the 48 pasted before. It is the 50th
    // recipient, and from here the button shows the tooltip and no longer opens the picker.
    Numbers(1, 100);
    EXPECT_EQ(dialog->receiverCount(), 50);
    dialog->sl_addFriend();
    EXPECT_EQ(services.pickerCalls.size(), 2);
    EXPECT_EQ(services.boxes.last(), QStringLiteral("tooltip:亲，已经超过了接受上限哦！"));
}

TEST_F(SendToMany, SharedVoiceClipIsCopiedIntoTheUsersFolder)
{
    const QString clip = folder.path() + "/clip.amr";
    QFile file(clip);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!AMR\n");
    // Closed first, so that the content is on disk when the window copies the clip.
    file.close();
    CMultiMediaInfo info;
    info.m_eType = MultiMedia_Audio;
    info.m_strSrcFile = clip;
    info.m_iPlayTime = 9;
    dialog->addReceiver("Ann", "20001");
    dialog->setShareContent("look", info);
    dialog->onClickedSendMsg("abc_1", "look", QString());
    ASSERT_EQ(services.sends.size(), 1);
    EXPECT_EQ(services.sends.first().media.m_eType, MultiMedia_Audio);
    EXPECT_EQ(services.sends.first().media.m_strSrcFile, clip);
    EXPECT_EQ(services.sends.first().media.m_iPlayTime, 9);
    // The copy is named after the message id and keeps the clip's extension, while the media info
    // handed to the send still names the source file.
    EXPECT_TRUE(QFileInfo::exists(TestDataRoot() + "Users/10001/Audio/abc_1.amr"));
}

TEST_F(SendToMany, ShortRecordingCountsOneSecond)
{
    // The message id must come back out of the recording's file name. Only the path is used here;
    // no such file is created.
    const QString id = "0123456789abcdef0123456789abcdef0123";
    const QString file = "/tmp/Users/10001/Video/" + id + ".mp4";
    dialog->addReceiver("Ann", "20001");
    dialog->slotMediaEvent(MEDIA_RECORD_STARTED, MULTIMEDIA_VIDEO, file);
    EXPECT_FALSE(dialog->form()->inputWidget->pushButtonVideo->isEnabled());
    // The length of 400 ms is less than one second and must be sent as 1, not cut down to 0.
    dialog->slotMediaRecordFinished(file, MULTIMEDIA_VIDEO, 400);
    dialog->slotMediaEvent(MEDIA_RECORD_STOPPED, MULTIMEDIA_VIDEO, file);
    services.recorded = file;
    dialog->slotClickInputWidgetRecordButton(5, false);
    ASSERT_EQ(services.sends.size(), 1);
    EXPECT_EQ(services.sends.first().msgId, id);
    EXPECT_EQ(services.sends.first().media.m_iPlayTime, 1);
    // Unlike a text send, sending a recording leaves the window open, which the second click below
    // relies on.
    EXPECT_FALSE(Closed());

    services.videoDevice = false;
    dialog->slotClickInputWidgetRecordButton(5, false);
    EXPECT_EQ(services.boxes.last(), QStringLiteral("message:请检测您的视频设备是否可用！"));
}

}  // namespace
