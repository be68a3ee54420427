// The rich input panel with a scripted services object: the send keys and their setting, the
// blocked send, the character counter and its limit, the checks before sending, the tool buttons
// and their device checks, attachments, the emotion picker's hand-overs and the screen capture.
#include "client/UI/Widget/Input/MsgFaceWidget.h"
#include "client/UI/Widget/Input/RichInputServices.h"
#include "client/UI/Widget/Input/RichInputWidget.h"
#include "client/UI/Widget/Input/ScreenCutDialog.h"
#include "client/UI/Widget/Input/VoiceRecordWidget.h"
#include "client/core/KovPathFunctions.h"
#include "tests/client/UI/Widget/Input/InputTestSupport.h"
#include "tests/client/UI/common/EmotionFixture.h"
#include "tests/client/UI/common/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDesktopWidget>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QProgressBar>

using KOVXU::RichInputWidget;

namespace {

// Answers the panel's questions from public fields, so a test can change a device, the connection
// or the chosen files between two steps of the same panel.
class FakeServices : public KOVXU::RichInputServices
{
public:
    int GetShortCutKeyForMsg() override { return shortCutKey; }
    // Stores the value for the next read and counts the call, so a test can tell one write from
    // several.
    void SetShortCutKeyForMsg(int value) override
    {
        shortCutKey = value;
        ++writes;
    }
    int GetVideoFunctionOption() override { return videoOption; }
    bool IsOffline() override { return offline; }
    QString GetUserID() override { return userId; }
    bool HasAudioInputDevice() override { return audio; }
    bool HasVideoDevice() override { return video; }
    QStringList ShowPictureDialog() override { return chosen; }
    QDateTime ServerDateTime() override { return now; }

    // With 1, Ctrl+Enter sends and Enter breaks the line; 0 swaps the two.
    int shortCutKey = 1;
    int writes = 0;
    int videoOption = 1;
    bool offline = false;
    QString userId = QStringLiteral("10086");
    bool audio = true;
    bool video = true;
    QStringList chosen;
    // A fixed clock makes the names of captured files predictable: this moment becomes
    // 20261217083005.
    QDateTime now = QDateTime(QDate(2026, 12, 17), QTime(8, 30, 5));
};

// The root lies outside the fixture because its source is a plain function, which cannot reach a
// member of the running test.
QString g_dataRoot;
QString DataRoot()
{
    return g_dataRoot;
}

// Points the panel's services and data root at objects owned by the test, and takes them away
// again afterwards.
class RichInput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        uitest::UseEmotionFixture();
        KOVXU::RichInputServices::setInstance(&m_services);
        // The root ends in a slash; the tests expect "Users/10086/Temp/" to follow it directly.
        g_dataRoot = m_dir.path() + QLatin1Char('/');
        SetUserDataRootSource(&DataRoot);
    }
    void TearDown() override
    {
        // TearDown runs before the members are destroyed, so clearing the pointer here leaves
        // nothing aimed at a dead m_services.
        KOVXU::RichInputServices::setInstance(nullptr);
        SetUserDataRootSource(nullptr);
        // Cleared for every test, so a capture source also goes away when a test stops early at a
        // failed assertion.
        ScreenCutDialog::setGrabSource(nullptr);
    }

    FakeServices m_services;
    QTemporaryDir m_dir;
};

// Records what a panel sends. The arguments are the message id, the text with emotions as codes,
// and the picture path.
struct Sent
{
    explicit Sent(RichInputWidget& panel) : spy(&panel, &RichInputWidget::signalToSendedContent) {}
    QSignalSpy spy;
};

TEST_F(RichInput, SendKeysFollowTheSetting)
{
    struct Case
    {
        int setting;
        Qt::KeyboardModifiers sendMods;
        Qt::KeyboardModifiers breakMods;
    };
    // The two settings mirror each other, so the same steps run with the modifiers swapped.
    const Case cases[] = {{0, Qt::NoModifier, Qt::ControlModifier}, {1, Qt::ControlModifier, Qt::NoModifier}};
    for (const Case& c : cases) {
        m_services.shortCutKey = c.setting;
        RichInputWidget panel;
        Sent sent(panel);
        QTest::keyClicks(panel.textEdit, QStringLiteral("ab"));
        QTest::keyClick(panel.textEdit, Qt::Key_Return, c.breakMods);
        EXPECT_EQ(sent.spy.count(), 0) << c.setting;
        EXPECT_TRUE(panel.textEdit->getMsgText().startsWith(QStringLiteral("ab\n"))) << c.setting;
        QTest::keyClicks(panel.textEdit, QStringLiteral("c"));
        QTest::keyClick(panel.textEdit, Qt::Key_Return, c.sendMods);
        ASSERT_EQ(sent.spy.count(), 1) << c.setting;
        EXPECT_TRUE(sent.spy.at(0).at(1).toString().startsWith(QStringLiteral("ab\n"))) << c.setting;
        EXPECT_TRUE(sent.spy.at(0).at(1).toString().endsWith(QStringLiteral("c")));
        EXPECT_TRUE(panel.textEdit->toPlainText().isEmpty());

        // Blocked: the sending key is swallowed and nothing goes out.
        panel.setSendBlocked(true);
        QTest::keyClicks(panel.textEdit, QStringLiteral("x"));
        QTest::keyClick(panel.textEdit, Qt::Key_Return, c.sendMods);
        EXPECT_EQ(sent.spy.count(), 1);
        // The refused text stays in the editor, which is why it is cleared before the next part.
        EXPECT_EQ(panel.textEdit->toPlainText(), QStringLiteral("x"));

        // Line breaks after the last line are not sent; those between lines are.
        panel.setSendBlocked(false);
        panel.textEdit->clear();
        QTest::keyClicks(panel.textEdit, QStringLiteral("d"));
        QTest::keyClick(panel.textEdit, Qt::Key_Return, c.breakMods);
        QTest::keyClicks(panel.textEdit, QStringLiteral("e"));
        QTest::keyClick(panel.textEdit, Qt::Key_Return, c.breakMods);
        QTest::keyClick(panel.textEdit, Qt::Key_Return, c.breakMods);
        QTest::keyClick(panel.textEdit, Qt::Key_Return, c.sendMods);
        ASSERT_EQ(sent.spy.count(), 2) << c.setting;
        // The editor held "d", a break, "e" and two more breaks; the last two are cut and the one
        // in between stays.
        EXPECT_EQ(sent.spy.at(1).at(1).toString(), QStringLiteral("d\ne")) << c.setting;
    }
}

TEST_F(RichInput, SendKeyMenuStoresTheChoiceAndMovesTheHook)
{
    // The fake starts with setting 1, so the Ctrl+Enter action has the mark at first. The mark is
    // the action's icon, and choosing the other action moves it.
    RichInputWidget panel;
    QMenu* menu = panel.sendKeyMenu();
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions().at(0), panel.ctrlEnterAction());
    EXPECT_FALSE(panel.ctrlEnterAction()->icon().isNull());
    EXPECT_TRUE(panel.enterAction()->icon().isNull());
    panel.enterAction()->trigger();
    EXPECT_EQ(m_services.shortCutKey, 0);
    // One choice writes the setting exactly once.
    EXPECT_EQ(m_services.writes, 1);
    EXPECT_FALSE(panel.enterAction()->icon().isNull());
    EXPECT_TRUE(panel.ctrlEnterAction()->icon().isNull());
    panel.ctrlEnterAction()->trigger();
    EXPECT_EQ(m_services.shortCutKey, 1);
    EXPECT_EQ(panel.receiveMenu()->actions().size(), 5);
}

TEST_F(RichInput, CounterAndByteLimit)
{
    struct Case
    {
        QString text;
        QString counter;
        int kept;
    };
    // The limit is 700 bytes, with a Chinese character counting two and a Latin letter one. The
    // counter shows half the bytes, rounded up: 699 letters give 349.5 and so 350, and "ab" gives
    // 1. Text over the limit is cut, so 351 Chinese characters leave 350 and 701 letters leave
    // 700.
    const Case cases[] = {
        {QString(350, QChar(0x4E2D)), QStringLiteral("350/350"), 350},
        {QString(351, QChar(0x4E2D)), QStringLiteral("350/350"), 350},
        {QString(699, QLatin1Char('a')), QStringLiteral("350/350"), 699},
        {QString(700, QLatin1Char('a')), QStringLiteral("350/350"), 700},
        {QString(701, QLatin1Char('a')), QStringLiteral("350/350"), 700},
        {QString(5000, QLatin1Char('b')), QStringLiteral("350/350"), 700},
        {QStringLiteral("ab"), QStringLiteral("1/350"), 2},
    };
    for (const Case& c : cases) {
        RichInputWidget panel;
        // The text arrives in one insertion, so the cut has to remove the whole excess at once,
        // 4300 characters in the longest case.
        panel.textEdit->insertPlainText(c.text);
        EXPECT_EQ(panel.limitNumbelLabel->text(), c.counter) << c.text.size();
        EXPECT_EQ(panel.textEdit->toPlainText().size(), c.kept) << c.text.size();
    }
    // Typing one more character at the end removes it again; one typed in the middle removes
    // the character left of the cursor.
    RichInputWidget panel;
    panel.textEdit->insertPlainText(QString(700, QLatin1Char('a')));
    QTest::keyClicks(panel.textEdit, QStringLiteral("z"));
    EXPECT_EQ(panel.textEdit->toPlainText(), QString(700, QLatin1Char('a')));
    // An emotion counts as its code.
    RichInputWidget emotions;
    emotions.textEdit->insertPlainText(QString(695, QLatin1Char('a')));
    // "[smile]" is 7 bytes, and 695 + 7 = 702 is over the limit, so the emotion is taken out
    // again.
    emotions.onInsertFace(uitest::EmotionPicture(QStringLiteral("smile")));
    EXPECT_EQ(emotions.textEdit->toPlainText(), QString(695, QLatin1Char('a')));
    // "[cry]" is 5 bytes and fills the limit exactly, 695 + 5 = 700, so it stays.
    emotions.onInsertFace(uitest::EmotionPicture(QStringLiteral("cry")));
    EXPECT_EQ(emotions.textEdit->getMsgText(), QString(695, QLatin1Char('a')) + QStringLiteral("[cry]"));
}

TEST_F(RichInput, BlankMessagesAreRefusedAndPicturesCarryThem)
{
    RichInputWidget panel;
    Sent sent(panel);
    // Spaces, tabs and breaks alone do not make a message: nothing is sent, and the editor is
    // emptied as well.
    panel.textEdit->insertPlainText(QStringLiteral("  \n \t\n"));
    panel.on_sendMsgToolButton_clicked();
    EXPECT_EQ(sent.spy.count(), 0);
    EXPECT_TRUE(panel.textEdit->toPlainText().isEmpty());

    const QString picture = inputtest::Picture(m_dir.path(), {40, 40}, "PNG");
    panel.insertPicture(picture);
    // The same kind of blank text goes out once a picture is there to carry it.
    panel.textEdit->insertPlainText(QStringLiteral("   "));
    panel.on_sendMsgToolButton_clicked();
    ASSERT_EQ(sent.spy.count(), 1);
    EXPECT_EQ(sent.spy.at(0).at(2).toString(), picture);
    EXPECT_EQ(sent.spy.at(0).at(0).toString().size(), 36);
    // The path is dropped with the sent message, so the next one does not carry the picture again.
    EXPECT_TRUE(panel.textEdit->m_strPicPath.isEmpty());

    // Offline, the send is refused but the text is kept, so the user can send it later.
    m_services.offline = true;
    panel.textEdit->insertPlainText(QStringLiteral("hello"));
    panel.on_sendMsgToolButton_clicked();
    EXPECT_EQ(sent.spy.count(), 1);
    EXPECT_EQ(panel.textEdit->toPlainText(), QStringLiteral("hello"));
}

TEST_F(RichInput, PictureSizeLimitIsOneMebibyte)
{
    RichInputWidget panel;
    Sent sent(panel);
    const QString picture = inputtest::Picture(m_dir.path(), {20, 20}, "PNG");
    {
        // The inner block closes the file, which flushes the added bytes before the panel looks at
        // its size.
        QFile f(picture);
        f.open(QIODevice::Append);
        // Pads the picture to exactly 1048576 bytes, which is still accepted.
        f.write(QByteArray(int(1048576 - f.size()), '\0'));
    }
    panel.insertPicture(picture);
    panel.on_sendMsgToolButton_clicked();
    EXPECT_EQ(sent.spy.count(), 1);

    {
        QFile f(picture);
        f.open(QIODevice::Append);
        // One byte more, 1048577, is the smallest size that is refused.
        f.write("x");
    }
    // The first send used up the picture, so the same file is inserted anew.
    panel.insertPicture(picture);
    QString seen;
    // Armed before the click, because the click does not return until the message box is closed.
    inputtest::AnswerNextBox(true, &seen);
    panel.on_sendMsgToolButton_clicked();
    EXPECT_EQ(seen, QStringLiteral("文件大小超过1M，请重新选择！"));
    EXPECT_EQ(sent.spy.count(), 1);
    // The refused picture stays in the editor.
    EXPECT_EQ(panel.textEdit->m_strPicPath, picture);
}

TEST_F(RichInput, KeptContentStaysAfterSending)
{
    RichInputWidget panel;
    Sent sent(panel);
    // With 1, the content is sent as usual but the editor is not emptied afterwards.
    panel.setKeepContentOnSend(1);
    EXPECT_EQ(panel.getKeepContentOnSend(), 1);
    panel.setMsgText(QStringLiteral("again [smile]"));
    panel.on_sendMsgToolButton_clicked();
    ASSERT_EQ(sent.spy.count(), 1);
    EXPECT_EQ(sent.spy.at(0).at(1).toString(), QStringLiteral("again [smile]"));
    EXPECT_EQ(panel.textEdit->getMsgText(), QStringLiteral("again [smile]"));
}

TEST_F(RichInput, AttachmentsAndTheirOrder)
{
    RichInputWidget panel;
    EXPECT_TRUE(panel.GetAttachment().isEmpty());
    panel.setShareInfo(QStringLiteral("t1"), QStringLiteral("t2"));
    // The first entry names the kind: "0" is a picture, "1" audio, "2" video and "3" shared info.
    // The values follow it.
    EXPECT_EQ(panel.GetAttachment(), (QStringList{"3", "t1", "t2"}));
    // The shared info has not been cleared, yet the audio is now the one reported, so audio comes
    // before it.
    panel.attachAudio(QStringLiteral("/a/voice.amr"));
    EXPECT_EQ(panel.GetAttachment(), (QStringList{"1", "/a/voice.amr"}));
    // The audio shows in the editor as a picture that stands for it.
    EXPECT_TRUE(panel.textEdit->toHtml().contains(QStringLiteral("Dlg_AudioPic.png")));
    panel.textEdit->insertPlainText(QStringLiteral("x"));  // a text change keeps the attachment
    EXPECT_EQ(panel.GetAttachment(), (QStringList{"1", "/a/voice.amr"}));
    // Clearing removes the audio attachment, so the video attached next is the one reported.
    panel.slotClearInsertedPic();
    panel.attachVideo(QStringLiteral("/v/clip.mp4"));
    EXPECT_EQ(panel.GetAttachment(), (QStringList{"2", "/v/clip.mp4"}));
    const QString picture = inputtest::Picture(m_dir.path(), {20, 20}, "JPG");
    panel.slotClearInsertedPic();
    panel.insertPicture(picture);
    EXPECT_EQ(panel.GetAttachment(), (QStringList{"0", picture}));
    EXPECT_TRUE(panel.audioPath().isEmpty());
}

TEST_F(RichInput, ToolButtonsAndDeviceChecks)
{
    // Set before the panel is built; with 0 the video button is hidden.
    m_services.videoOption = 0;
    RichInputWidget panel;
    EXPECT_TRUE(panel.pushButtonVideo->isHidden());
    EXPECT_TRUE(panel.fileTsPushButton->isHidden());
    EXPECT_TRUE(panel.btSwitchType->isHidden());
    EXPECT_TRUE(panel.msgSetButton->isHidden());
    EXPECT_TRUE(panel.send2meBox->isHidden());
    EXPECT_EQ(panel.limitNumbelLabel->text(), QStringLiteral("0/350"));
    // The ids in the button group are what the click signal and on_msgButtonGroup0_clicked work
    // with, so a changed id also changes what a click does.
    EXPECT_EQ(panel.msgButtonGroup0->id(panel.msgHistoryPushButton), 8);
    EXPECT_EQ(panel.msgButtonGroup0->id(panel.pushButton_5), 6);

    QSignalSpy clicked(&panel, &RichInputWidget::signalClickInputWidgetButton);
    panel.voiceRecordPushButton->click();
    panel.msgHistoryPushButton->click();
    ASSERT_EQ(clicked.count(), 2);
    // The voice button reports id 4 and the history button id 8.
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 4);
    EXPECT_TRUE(clicked.at(0).at(1).toBool());
    EXPECT_EQ(clicked.at(1).at(0).toInt(), 8);

    m_services.audio = false;
    QString seen;
    // Without an audio device, the same click that was reported above opens a message instead.
    inputtest::AnswerNextBox(true, &seen);
    panel.voiceRecordPushButton->click();
    EXPECT_EQ(seen, QStringLiteral("请检测您的音频设备是否可用！"));
    m_services.video = false;
    inputtest::AnswerNextBox(true, &seen);
    // Calling the slot with id 5 reaches the video check although the video button is hidden in
    // this test.
    panel.on_msgButtonGroup0_clicked(5);
    EXPECT_EQ(seen, QStringLiteral("请检测您的视频设备是否可用！"));
    // The count is unchanged, so clicks stopped by a device check are not passed on.
    EXPECT_EQ(clicked.count(), 2);

    // This hides the history button but leaves the picture button in place.
    panel.hideFunctionButtons(false);
    EXPECT_TRUE(panel.msgHistoryPushButton->isHidden());
    EXPECT_FALSE(panel.pushButton_4->isHidden());
    // Disabling the tools also disables the send button but not its dropdown;
    // setSendEnabled(false) is what disables the dropdown.
    panel.setToolButtonsEnabled(false);
    EXPECT_FALSE(panel.sendMsgToolButton->isEnabled());
    EXPECT_TRUE(panel.sendBtnDropdown->isEnabled());
    panel.setSendEnabled(false);
    EXPECT_FALSE(panel.sendBtnDropdown->isEnabled());
    // The tabs and spaces are part of the text searched for, so changing the spacing in the style
    // sheet fails here.
    EXPECT_TRUE(
        panel.styleSheet().contains(QStringLiteral("btn_SendLeftBgNEnabled.png)}\t\t\t\t  #rBottomWidget")));
}

TEST_F(RichInput, PictureFromAFileChecksItsName)
{
    RichInputWidget panel;
    const QString jpg = inputtest::Picture(m_dir.path(), {20, 20}, "JPG");
    // The copy has the same valid content and differs in its name alone, so the refusal comes from
    // the mixed-case ending.
    const QString upper = m_dir.path() + QStringLiteral("/UP.Jpg");
    QFile::copy(jpg, upper);
    m_services.chosen = QStringList{upper};
    QString seen;
    inputtest::AnswerNextBox(true, &seen);
    panel.pushButton_4->click();
    EXPECT_EQ(seen, QStringLiteral("图片路径或图片格式非法，请重新选择！"));
    EXPECT_FALSE(panel.textEdit->m_bHasPicture);

    m_services.chosen = QStringList{jpg};
    panel.pushButton_4->click();
    EXPECT_EQ(panel.textEdit->m_strPicPath, jpg);
    m_services.chosen.clear();
    panel.pushButton_4->click();  // cancelled: nothing, no message
}

TEST_F(RichInput, PickerOpensClosesAndHandsOn)
{
    RichInputWidget panel;
    panel.resize(513, 234);
    panel.show();
    KOVXU::MsgFaceWidget* picker = panel.faceWidget();
    panel.pushButtonFace->click();
    EXPECT_TRUE(picker->isVisible());
    // The picker's top lies its own height above the panel, so its lower edge meets the panel's
    // upper edge, 10 pixels in from the left.
    EXPECT_EQ(picker->pos(), panel.mapToGlobal(QPoint(10, -picker->height())));
    panel.pushButtonFace->click();
    EXPECT_FALSE(picker->isVisible());
    panel.pushButtonFace->click();
    // A text edit receives its mouse events through the viewport, so the click goes there.
    // Clicking into the text closes the picker.
    QTest::mouseClick(panel.textEdit->viewport(), Qt::LeftButton);
    EXPECT_FALSE(picker->isVisible());

    QSignalSpy local(&panel, &RichInputWidget::signalChartletLocalShow);
    QSignalSpy emoji(&panel, &RichInputWidget::signalSendEmojiFile);
    // The picker's signals are emitted directly, which tests the panel's connections without a
    // click on a cell. One chartlet gives both a local display and a send.
    emit picker->signalChartlet(QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("001/1.png"));
    ASSERT_EQ(local.count(), 1);
    ASSERT_EQ(emoji.count(), 1);
    EXPECT_EQ(emoji.at(0).at(2).toString(), QStringLiteral("001/1.png"));

    emit picker->signalSymbolText(QStringLiteral("(^_^)"));
    emit picker->signalSelectedFaceFile(uitest::EmotionPicture(QStringLiteral("smile")));
    // The symbol goes in as plain text and the emotion as a picture, which is read back as its
    // code.
    EXPECT_EQ(panel.getSendContent().at(0), QStringLiteral("(^_^)[smile]"));

    QSignalSpy transfer(&panel, &RichInputWidget::signalTransfer);
    // An empty file list is not passed on, so two emissions give one transfer.
    emit panel.textEdit->signalTransferFile({});
    emit panel.textEdit->signalTransferFile({QStringLiteral("/f")});
    EXPECT_EQ(transfer.count(), 1);
}

// Replaces the screen grab with a single colour in the size of the desktop, so the result does not
// depend on what the screen shows.
QImage CaptureSource()
{
    QImage image(QApplication::desktop()->geometry().size(), QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    return image;
}

TEST_F(RichInput, F4CapturesIntoTheUsersTempFolder)
{
    ScreenCutDialog::setGrabSource(&CaptureSource);
    RichInputWidget panel;
    panel.show();
    for (int round = 0; round < 2; ++round) {
        // Armed before the key press, since F4 runs the capture dialog modally and returns after
        // it closes.
        uitest::WhenModalShows([](QDialog* dialog) {
            // Both corners belong to the selection: 49 - 10 + 1 = 40 wide and 29 - 10 + 1 = 20
            // high. The double click falls inside it and accepts the capture.
            inputtest::Drag(dialog, QPoint(10, 10), QPoint(49, 29));
            QTest::mouseDClick(dialog, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        });
        QTest::keyClick(panel.textEdit, Qt::Key_F4);
        // The first picture is removed to make room for the second, which is kept for the checks
        // below.
        if (round == 0)
            panel.slotClearInsertedPic();
    }
    // The folder is built from the data root and the user id of the fake services.
    const QString folder = m_dir.path() + QStringLiteral("/Users/10086/Temp/");
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("20261217083005.jpg")));
    // A second capture in the same second keeps the first.
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("20261217083005_1.jpg")));
    EXPECT_EQ(panel.textEdit->m_strPicPath, folder + QStringLiteral("20261217083005_1.jpg"));
    EXPECT_EQ(QImage(panel.textEdit->m_strPicPath).size(), QSize(40, 20));

    // Quitting the capture inserts nothing.
    panel.slotClearInsertedPic();
    uitest::WhenModalShows([](QDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    // Id 6 starts the same capture as F4.
    panel.on_msgButtonGroup0_clicked(6);
    EXPECT_FALSE(panel.textEdit->m_bHasPicture);
}

// Holding the voice-record button: a microphone is needed; the indicator floats above the panel
// while the recording runs into the user's Temp folder, and the release hands the file on.
TEST_F(RichInput, HeldVoiceButtonRecordsUnderTheIndicator)
{
    RichInputWidget panel;
    panel.resize(500, 200);
    panel.show();
    QSignalSpy recorded(&panel, &RichInputWidget::signalToSendedVoiceRecord);
    m_services.audio = false;
    // The press opens the message box, and BoxOf returns its text for the comparison.
    EXPECT_EQ(uitest::BoxOf([&] { panel.onPressedVoiceRecordPushButton(); }),
              QString::fromUtf8("请检测您的音频设备是否可用！"));
    EXPECT_FALSE(panel.voiceRecordWidget());
    // The release follows even a refused press; with no recording running it must hand on nothing.
    panel.onReleasedVoiceRecordPushButton();
    EXPECT_EQ(recorded.count(), 0);

    m_services.audio = true;
    panel.onPressedVoiceRecordPushButton();
    KOVXU::VoiceRecordWidget* indicator = panel.voiceRecordWidget();
    ASSERT_TRUE(indicator);
    EXPECT_TRUE(indicator->isVisible());
    EXPECT_EQ(indicator->size(), QSize(274, 152));
    // The indicator is 152 high and floats 20 pixels above the panel, so its top is 172 above the
    // panel's upper edge.
    EXPECT_EQ(indicator->pos(), panel.mapToGlobal(QPoint(120, -152 - 20)));
    const QString folder = m_dir.path() + "/Users/10086/Temp/";
    EXPECT_TRUE(QDir(folder).exists());
    // The file name is 14 digits, the length of a date and time down to the second. The folder is
    // escaped because a dot in it would otherwise match any character.
    EXPECT_TRUE(QRegExp(QRegExp::escape(folder) + "\\d{14}\\.amr").exactMatch(panel.voiceRecordPath()))
        << panel.voiceRecordPath().toStdString();
    // Pressed again while it exists: the same indicator shows.
    indicator->hide();
    panel.onPressedVoiceRecordPushButton();
    EXPECT_EQ(panel.voiceRecordWidget(), indicator);
    EXPECT_TRUE(indicator->isVisible());
    // Read before the release, which removes the indicator, and compared with the path the signal
    // carries.
    const QString path = panel.voiceRecordPath();
    panel.onReleasedVoiceRecordPushButton();
    EXPECT_FALSE(panel.voiceRecordWidget());
    ASSERT_EQ(recorded.count(), 1);
    EXPECT_EQ(recorded.at(0).at(0).toString(), path);
    EXPECT_FALSE(recorded.at(0).at(1).toString().isEmpty());
    // The voice button follows the device.
    m_services.audio = false;
    // Changing the fake does not tell the panel anything; this slot makes it ask for the device
    // again.
    panel.slot_toolButtonVoiceEnabled();
    EXPECT_FALSE(panel.voiceRecordPushButton->isEnabled());
}

TEST(VoiceRecordIndicator, CountsUpToSixtySecondsAndStays)
{
    // The indicator stands alone here, and its timer slot is called directly, so no real seconds
    // pass.
    KOVXU::VoiceRecordWidget indicator;
    auto* time = indicator.findChild<QLabel*>(QStringLiteral("timeLabel"));
    auto* bar = indicator.findChild<QProgressBar*>(QStringLiteral("progressBar"));
    ASSERT_TRUE(time && bar);
    // No time is shown before the first tick.
    EXPECT_TRUE(time->text().isEmpty());
    EXPECT_EQ(bar->maximum(), 60);
    indicator.onTimerOut();
    EXPECT_EQ(time->text(), QStringLiteral("1\""));
    EXPECT_EQ(bar->value(), 1);
    // With the tick above this makes 71, but the label, the bar and the count all stop at 60.
    for (int i = 0; i < 70; ++i)
        indicator.onTimerOut();
    EXPECT_EQ(time->text(), QStringLiteral("60\""));
    EXPECT_EQ(bar->value(), 60);
    EXPECT_EQ(indicator.seconds(), 60);
}

}  // namespace
