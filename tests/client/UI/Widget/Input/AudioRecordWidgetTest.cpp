// The voice-clip recording bar against the media manager over a scripted media component: the
// file it names, the seconds it reports, the one-minute limit, cancelling, refused starts, and
// that it never stops a recording another window started.
#include "client/UI/Widget/Input/AudioRecordWidget.h"
#include "client/api/MediaApi.h"
#include "client/api/XmppApi.h"
#include "client/core/KovPathFunctions.h"
#include "tests/common/TestSupport.h"
#include "tests/platform/compframe/ScriptHost.h"
#include "xml/CXML.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>

using KOVXU::AudioRecordWidget;

namespace {

// SetUserDataRootSource takes a plain function, which cannot reach the fixture's members, so the
// folder is passed through this global.
QString g_root;
QString Root()
{
    return g_root;
}

class AudioRecordWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Answers each command to the media component with result 0, so the manager sees its
        // recordings start and stop without a real device. The output can be null and is checked
        // first.
        host.OnCommand(MEDIA_AVDECK_ID, [](int, CXML*, CXML* output) {
            if (output)
                output->SetDoc("<media><ret>0</ret></media>");
            return 0;
        });
        g_root = tmp.Path() + "/";
        SetUserDataRootSource(&Root);
        bar.setUserId(QStringLiteral("alice"));
    }
    // The media manager is one shared instance, so a recording left running would make the next
    // test's start fail. The root source is taken back because the temporary folder goes away with
    // the fixture.
    void TearDown() override
    {
        media->MediaRecordStop();
        SetUserDataRootSource(nullptr);
    }

    // The file the manager is recording now, empty when there is none. It asks the manager and not
    // the bar, so it also sees recordings that the bar did not start.
    QString Running() const
    {
        QString file;
        media->GetRecordingAudioFile(file);
        return file;
    }
    QString Label(const char* name) const { return bar.findChild<QLabel*>(QLatin1String(name))->text(); }
    int Bar() const { return bar.findChild<QProgressBar*>(QStringLiteral("progressBar"))->value(); }
    void Click(const char* name)
    {
        QTest::mouseClick(bar.findChild<QAbstractButton*>(QLatin1String(name)), Qt::LeftButton);
    }
    void Start()
    {
        // A failed ASSERT here leaves only Start(); the test that called it goes on.
        ASSERT_TRUE(bar.beginRecord());
        bar.show();
    }

    mireltest::TempFolder tmp;
    compframe::ScriptHost host;
    MediaManager* media = MediaManager::GetInstance();
    AudioRecordWidget bar;
};

TEST_F(AudioRecordWidgetTest, SendWithinTheFirstSecondDeliversTheFileOfTheUsersAudioFolderAsOneSecond)
{
    Start();
    const QString file = bar.currentFile();
    EXPECT_EQ(Running(), file);
    // absolutePath() has no slash at its end while the client path does, so one is added to
    // compare them.
    EXPECT_EQ(QFileInfo(file).absolutePath() + "/", GetClientPath(kPathUserAudio, "alice"));
    EXPECT_TRUE(QDir(GetClientPath(kPathUserAudio, "alice")).exists());
    QSignalSpy sent(&bar, &AudioRecordWidget::signalToSendedVoiceRecordFile);
    Click("pushButtonSendRd");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0][0].toString(), file);
    const QString id = sent[0][1].toString();
    // 36 characters with no hyphen; the same id names the file and goes out as the signal's second
    // argument.
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(QFileInfo(file).fileName(), id + ".amr");
    EXPECT_FALSE(id.contains('-'));
    // No timer tick has run yet, but a clip is never reported as shorter than one second.
    EXPECT_EQ(bar.recordSeconds(), 1);
    EXPECT_TRUE(Running().isEmpty());
    EXPECT_TRUE(bar.isHidden());
    EXPECT_TRUE(bar.currentFile().isEmpty());
    // A second click with nothing remembered sends nothing.
    bar.onClickSendButton();
    EXPECT_EQ(sent.size(), 1);
}

TEST_F(AudioRecordWidgetTest, TheRecordingStopsAtTheTickAfterTheSixtiethAndSendStillDelivers)
{
    Start();
    // The tick handler is called directly, so the minute passes without waiting. After 60 ticks
    // the recording still runs; the 61st stops it.
    for (int i = 0; i < 60; ++i)
        bar.onRecordAudioTimerOut();
    EXPECT_EQ(Label("labelTimeText"), QString::fromUtf8("60/60秒"));
    EXPECT_FALSE(Running().isEmpty());
    bar.onRecordAudioTimerOut();
    EXPECT_TRUE(Running().isEmpty());
    EXPECT_EQ(Label("labelRdText"), QString::fromUtf8("录音完成"));
    EXPECT_EQ(Bar(), 60);
    // Ticks after the stop must not count on: the length stays 60.
    bar.onRecordAudioTimerOut();
    EXPECT_EQ(bar.recordSeconds(), 60);
    QSignalSpy sent(&bar, &AudioRecordWidget::signalToSendedVoiceRecordFile);
    Click("pushButtonSendRd");
    EXPECT_EQ(sent.size(), 1);
    // Sending resets the progress bar and the time text, but recordSeconds() still gives the
    // length of the clip just sent.
    EXPECT_EQ(bar.recordSeconds(), 60);
    EXPECT_EQ(Bar(), 0);
    EXPECT_TRUE(Label("labelTimeText").isEmpty());
}

TEST_F(AudioRecordWidgetTest, CancelStopsAndResetsAndTheNextStartNamesANewFile)
{
    Start();
    const QString first = bar.currentFile();
    // Two ticks, so that the check below shows the seconds going back to 1 after the cancel.
    bar.onRecordAudioTimerOut();
    bar.onRecordAudioTimerOut();
    QSignalSpy sent(&bar, &AudioRecordWidget::signalToSendedVoiceRecordFile);
    Click("pushButtonCancelRd");
    EXPECT_EQ(sent.size(), 0);
    EXPECT_TRUE(Running().isEmpty());
    EXPECT_TRUE(bar.isHidden());
    EXPECT_EQ(Bar(), 0);
    EXPECT_EQ(bar.recordSeconds(), 1);
    Start();
    EXPECT_NE(bar.currentFile(), first);
}

TEST_F(AudioRecordWidgetTest, ARecordingOfAnotherWindowIsNeverStoppedAndARefusedStartSendsNothing)
{
    const QString other = tmp.FilePath("other.amr");
    // A result of 0 means the recording started; it goes through the manager alone, with no bar
    // knowing of it.
    ASSERT_EQ(media->MediaRecordStart(MULTIMEDIA_AUDIO, other, 0, 0, 0, 0, 0), 0);
    AudioRecordWidget second;
    second.setUserId(QStringLiteral("alice"));
    // The manager refuses a second recording: the bar says so and offers no send.
    EXPECT_FALSE(bar.beginRecord());
    EXPECT_TRUE(bar.currentFile().isEmpty());
    EXPECT_FALSE(bar.findChild<QAbstractButton*>(QStringLiteral("pushButtonSendRd"))->isEnabled());
    QSignalSpy sent(&bar, &AudioRecordWidget::signalToSendedVoiceRecordFile);
    // Neither a send nor a cancel may touch the recording, both on the refused bar and on one that
    // never tried to start. The last check finds the other file still being recorded.
    bar.onClickSendButton();
    bar.cancelRecord();
    second.cancelRecord();
    EXPECT_EQ(sent.size(), 0);
    EXPECT_EQ(Running(), other);

    // An account id that is no folder name records nothing.
    media->MediaRecordStop();
    second.setUserId(QStringLiteral(".."));
    EXPECT_FALSE(second.beginRecord());
    EXPECT_TRUE(Running().isEmpty());
}

}  // namespace
