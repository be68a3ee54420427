// The video message widget on the in-memory media manager: preview, recording with its first
// second and its 60 s countdown, the snapshot and frame picture, sending by base-name id, the
// state the hosts read, sizing to the frame picture, playback progress, message and feed videos
// with their downloads, the offline texts, and uploads with their real progress.
#include "client/UI/Widget/Video/SnapProgressLabel.h"
#include "client/UI/Widget/Video/VideoWidget.h"
#include "tests/client/UI/Widget/Video/VideoTestSupport.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using KOVXU::VideoWidget;

namespace {

class VideoWidgetTest : public VideoFixture
{
protected:
    void SetUp() override
    {
        VideoFixture::SetUp();
        widget = new VideoWidget(nullptr);
        widget->setSnapshotWaitMs(0);
        widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
    }
    void TearDown() override
    {
        delete widget;
        VideoFixture::TearDown();
    }
    Ui::VideoMainWidget& ui() { return *widget->m_pUi; }
    QString Shown() const { return widget->snapLabel() ? widget->snapLabel()->shownText() : QString(); }
    QString Info() const { return widget->snapLabel() ? widget->snapLabel()->shownInfo() : QString(); }

    // Record mode, the preview's first picture, and a click on start: a recording runs.
    void StartRecording()
    {
        ASSERT_EQ(widget->switchToRecordMode(), 0);
        emit services.MediaEvent(7, 3, QString::number(widget->videoWindowId()));
        ASSERT_TRUE(ui().pushButtonStartRecord->isEnabled());
        emit ui().buttonGroup_0->clicked(1);
        ASSERT_TRUE(services.recording);
    }

    // A stored one-to-one video message of bob with its file path in alice's video folder.
    QString StoreMessage(const QString& id, int playSeconds = 20)
    {
        CMessage message;
        message.m_strMsgID = id;
        message.m_multiMediaInfo.m_eType = 3;
        message.m_multiMediaInfo.m_strUrl = QStringLiteral("http://127.0.0.1/download?id=") + id;
        message.m_multiMediaInfo.m_iPlayTime = playSeconds;
        const QString file = Folder("Video") + id + QStringLiteral(".mp4");
        message.m_multiMediaInfo.m_strSrcFile = file;
        services.stored.insert(id, message);
        return file;
    }

    VideoWidget* widget = nullptr;
};

}  // namespace

TEST_F(VideoWidgetTest, RecordsFromPreviewToSnapshotAndSendsByBaseName)
{
    QSignalSpy starting(widget, &VideoWidget::signalStartRecodVedio);
    ASSERT_EQ(widget->switchToRecordMode(), 0);
    EXPECT_EQ(services.calls.value(0), QStringLiteral("preview 3 %1").arg(widget->videoWindowId()));
    EXPECT_FALSE(ui().pushButtonStartRecord->isEnabled());
    // The first picture of this window's preview: state 1, the buttons come alive.
    emit services.MediaEvent(7, 3, QString::number(widget->videoWindowId()));
    EXPECT_EQ(widget->videoState(), 1);
    EXPECT_TRUE(ui().pushButtonStartRecord->isEnabled());
    EXPECT_EQ(ui().stackedWidget->currentIndex(), 1);

    emit ui().buttonGroup_0->clicked(1);
    EXPECT_EQ(starting.count(), 1);
    EXPECT_FALSE(services.previewing);  // the preview gave the window to the recording
    const QString file = widget->videoFilePath();
    EXPECT_EQ(QFileInfo(file).absolutePath() + QLatin1Char('/'), Folder("Video"));
    EXPECT_EQ(QFileInfo(file).fileName(), widget->localId() + QStringLiteral(".mp4"));
    EXPECT_EQ(widget->localId().size(), 36);
    EXPECT_FALSE(widget->localId().contains(QLatin1Char('-')));
    EXPECT_EQ(widget->videoState(), 3);
    EXPECT_EQ(ui().InfoLabel->text(), U("剩余60秒"));
    EXPECT_TRUE(ui().pushButtonPaseRecord->isVisible());
    EXPECT_FALSE(ui().pushButtonPaseRecord->isEnabled());

    // Another file's start report changes nothing; this file's starts the countdown, and the user
    // can stop only one second later.
    emit services.MediaRecordStatus(1, QStringLiteral("/elsewhere.mp4"));
    emit services.MediaRecordStatus(2, file);
    QTest::qWait(1300);
    EXPECT_FALSE(ui().pushButtonPaseRecord->isEnabled());
    QElapsedTimer clock;
    clock.start();
    emit services.MediaRecordStatus(1, file);
    EXPECT_FALSE(ui().pushButtonPaseRecord->isEnabled());
    EXPECT_TRUE(mireltest::WaitFor([&] { return ui().pushButtonPaseRecord->isEnabled(); }, 10000));
    // The widget's one-second timer is a coarse one, which may fire up to 5% early, and both
    // clocks count whole milliseconds.
    EXPECT_GE(clock.elapsed(), 940);

    // Stop: a snapshot, the stop, the frame picture, the overlay to click; state 4.
    emit ui().buttonGroup_0->clicked(2);
    EXPECT_FALSE(services.recording);
    ASSERT_GE(services.calls.size(), 2);
    EXPECT_TRUE(services.calls.filter(QStringLiteral("snapshot "))
                    .value(0)
                    .startsWith(QStringLiteral("snapshot ") + Folder("Temp")));
    EXPECT_EQ(widget->videoState(), 4);
    EXPECT_EQ(widget->snapJpgFile(), Folder("Image") + widget->localId() + QStringLiteral(".jpg"));
    EXPECT_TRUE(QFileInfo::exists(widget->snapJpgFile()));
    ASSERT_NE(widget->snapLabel(), nullptr);
    EXPECT_TRUE(widget->snapLabel()->isVisible());
    EXPECT_EQ(widget->snapLabel()->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(ui().pushButtonSendVideo->isVisible());
    EXPECT_TRUE(ui().pushButtonRestartRecord->isVisible());
    // The overlay lies over the video area.
    EXPECT_EQ(widget->snapLabel()->geometry(),
              QRect(ui().videoWidget->mapTo(widget, QPoint(0, 0)), ui().videoWidget->size()));

    // Offline: refused with the tip, nothing sent.
    QSignalSpy sent(widget, &VideoWidget::signalSendRecordedVideoFile);
    services.offline = true;
    emit ui().buttonGroup_0->clicked(3);
    EXPECT_EQ(sent.count(), 0);
    EXPECT_EQ(services.boxes.last(),
              QStringLiteral("tip 2 ") + U("您已经处于离线状态，暂时无法发送视频文件，请上线后再次尝试！"));
    EXPECT_TRUE(ui().pushButtonRestartRecord->isVisible());
    // Online, the recording on disk: sent with its base name as the id; the state stays 4.
    services.offline = false;
    QFile(file).open(QIODevice::WriteOnly);
    emit ui().buttonGroup_0->clicked(3);
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(sent.at(0).at(0).toString(), widget->snapJpgFile());
    EXPECT_EQ(sent.at(0).at(1).toString(), file);
    EXPECT_EQ(sent.at(0).at(2).toString(), widget->localId());
    EXPECT_EQ(widget->videoState(), 4);
    EXPECT_FALSE(ui().pushButtonRestartRecord->isVisible());
}

// A refused start (the sound layer cannot open its stream, as without a microphone) says why and
// leaves the window as before: its preview again, the start button, no countdown and no file.
TEST_F(VideoWidgetTest, ARefusedStartSaysWhyAndLeavesTheWindowAsItWas)
{
    ASSERT_EQ(widget->switchToRecordMode(), 0);
    emit services.MediaEvent(7, 3, QString::number(widget->videoWindowId()));
    services.recordResult = 1516;
    services.calls.clear();
    emit ui().buttonGroup_0->clicked(1);
    EXPECT_EQ(services.boxes, QStringList{U("message 1 视频录制失败，请检测您的音频设备是否可用！")});
    EXPECT_TRUE(services.previewing);
    EXPECT_EQ(services.calls.last(), QStringLiteral("preview 3 %1").arg(widget->videoWindowId()))
        << services.calls.join('|').toStdString();
    emit services.MediaEvent(7, 3, QString::number(widget->videoWindowId()));
    EXPECT_EQ(widget->videoState(), 1);
    EXPECT_TRUE(ui().pushButtonStartRecord->isVisible());
    EXPECT_TRUE(ui().pushButtonStartRecord->isEnabled());
    EXPECT_FALSE(ui().pushButtonPaseRecord->isVisible());
    EXPECT_FALSE(ui().InfoLabel->isVisible());
    EXPECT_TRUE(QDir(Folder("Video")).entryList(QDir::Files).isEmpty());
    // The next start, once the device is there, records.
    services.recordResult = 0;
    emit ui().buttonGroup_0->clicked(1);
    EXPECT_TRUE(services.recording);
    EXPECT_EQ(widget->videoState(), 3);
}

TEST_F(VideoWidgetTest, TheIdIsTheBaseNameUnderAFolderNamedVideos)
{
    // A user whose folder path holds "Video" elsewhere still sends the recording's own name.
    services.userId = QStringLiteral("Videos_fan");
    StartRecording();
    const QString file = widget->videoFilePath();
    ASSERT_TRUE(file.contains(QStringLiteral("/Videos_fan/Video/")));
    emit services.MediaRecordStatus(1, file);
    widget->onRecordMinTimerOut();
    emit ui().buttonGroup_0->clicked(2);
    QFile(file).open(QIODevice::WriteOnly);
    QSignalSpy sent(widget, &VideoWidget::signalSendRecordedVideoFile);
    emit ui().buttonGroup_0->clicked(3);
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(sent.at(0).at(2).toString(), widget->localId());
}

TEST_F(VideoWidgetTest, TheCountdownStopsTheRecordingAfterSixtyTicks)
{
    StartRecording();
    emit services.MediaRecordStatus(1, widget->videoFilePath());
    for (int tick = 1; tick <= 59; ++tick) {
        widget->onTimerOut();
        ASSERT_EQ(ui().InfoLabel->text(), U("剩余") + QString::number(60 - tick) + U("秒"));
    }
    EXPECT_TRUE(services.recording);
    widget->onTimerOut();
    EXPECT_EQ(ui().InfoLabel->text(), U("剩余0秒"));
    EXPECT_FALSE(services.recording);
    EXPECT_TRUE(ui().pushButtonSendVideo->isVisible());
    EXPECT_TRUE(ui().pushButtonRestartRecord->isVisible());
    EXPECT_FALSE(ui().pushButtonPaseRecord->isVisible());
    // Reported lengths: at least 1 s, at most 60 s, only for this recording.
    const struct
    {
        int ms;
        const char* shown;
    } cases[] = {{0, "1s"}, {999, "1s"}, {12345, "12s"}, {75000, "60s"}};
    for (const auto& c : cases) {
        emit services.MediaRecordFinished(widget->videoFilePath(), 3, c.ms);
        EXPECT_EQ(ui().label_totalTime->text(), QString::fromUtf8(c.shown)) << c.ms;
    }
    emit services.MediaRecordFinished(QStringLiteral("/other.mp4"), 3, 5000);
    EXPECT_EQ(ui().label_totalTime->text(), QStringLiteral("60s"));
}

TEST_F(VideoWidgetTest, PreviewRefusedOrBusyAndMediaEventsResetTheState)
{
    // Refused: the box, and the start and restart buttons hidden.
    services.previewResult = -1;
    EXPECT_EQ(widget->switchToRecordMode(), -1);
    EXPECT_EQ(services.boxes.last(),
              QStringLiteral("message 1 ") + U("视频预览失败，视频设备可能被阻止或者正在使用中。"));
    EXPECT_FALSE(ui().pushButtonStartRecord->isVisible());
    // Something records or previews elsewhere: 0 without asking and without a box.
    services.previewResult = 0;
    services.boxes.clear();
    services.calls.clear();
    services.recording = true;
    services.recordType = 2;
    services.recordFile = QStringLiteral("/tmp/voice.amr");
    EXPECT_EQ(widget->switchToRecordMode(), 0);
    EXPECT_TRUE(services.calls.isEmpty());
    EXPECT_TRUE(services.boxes.isEmpty());
    services.recording = false;

    // Every event about something other than a voice clip resets the state, even another window's.
    emit services.MediaEvent(7, 3, QString::number(widget->videoWindowId()));
    ASSERT_EQ(widget->videoState(), 1);
    emit services.MediaEvent(0, 2, QStringLiteral("/tmp/voice.amr"));
    EXPECT_EQ(widget->videoState(), 1);
    emit services.MediaEvent(0, 3, QStringLiteral("/tmp/other.mp4"));
    EXPECT_EQ(widget->videoState(), 0);
    // A preview in another window disables start; its end gives state 2 and enables it again.
    emit services.MediaEvent(7, 3, QStringLiteral("4242"));
    EXPECT_FALSE(ui().pushButtonStartRecord->isEnabled());
    emit services.MediaEvent(8, 3, QStringLiteral("4242"));
    EXPECT_EQ(widget->videoState(), 2);
    EXPECT_TRUE(ui().pushButtonStartRecord->isEnabled());
    // A call locks and unlocks the devices.
    emit services.MediaEvent(9, 10, QString());
    EXPECT_FALSE(ui().pushButtonRestartRecord->isEnabled());
    emit services.MediaEvent(10, 10, QString());
    EXPECT_TRUE(ui().pushButtonRestartRecord->isEnabled());
}

TEST_F(VideoWidgetTest, SizeLabelAndSizingToTheFramePicture)
{
    const struct
    {
        int bytes;
        const char* text;
    } sizes[] = {{1023, "1023B"}, {1024, "1KB"}, {1536, "1.5KB"}, {1048576, "1MB"}, {5767168, "5.5MB"}};
    for (const auto& s : sizes) {
        widget->setVideoSize(s.bytes);
        EXPECT_EQ(ui().InfoLabel->text(), QString::fromUtf8(s.text)) << s.bytes;
    }
    widget->setVideoSize(-1);
    EXPECT_FALSE(ui().InfoLabel->isVisible());

    const struct
    {
        int width;
        int height;
        QSize area;
        int offset;
    } frames[] = {{200, 150, {200, 150}, 35}, {300, 400, {260, 320}, 5}, {260, 100, {260, 100}, 5}};
    for (const auto& f : frames) {
        const QString id = QStringLiteral("frame%1").arg(f.width);
        const QString file = Folder("Video") + id + QStringLiteral(".mp4");
        QFile(file).open(QIODevice::WriteOnly);
        ASSERT_TRUE(WritePicture(Folder("Image") + id + QStringLiteral(".jpg"), f.width, f.height));
        widget->PlayVideo(file, {});
        EXPECT_EQ(ui().videoWidget->size(), f.area) << f.width;
        EXPECT_EQ(widget->snapOffsetX(), f.offset) << f.width;
        EXPECT_EQ(services.playFile, file);
    }
    // Without a frame picture: the camera background.
    widget->resetVideo();
    EXPECT_EQ(ui().videoWidget->size(), QSize(260, 240));
}

TEST_F(VideoWidgetTest, PlaybackProgressAndTheOwnRecordingGoingBackToTheRecordControls)
{
    const QString file = StoreMessage(QStringLiteral("m5"));
    QFile(file).open(QIODevice::WriteOnly);
    widget->PlayVideo(file, {QStringLiteral("m5"), QStringLiteral("bob"), QStringLiteral("friend")});
    EXPECT_EQ(services.playFile, file);
    EXPECT_EQ(widget->totalSeconds(), 20);
    EXPECT_EQ(widget->transferState(), 3);
    emit services.MediaPlayingProgress(file, 5, 100, 0);
    EXPECT_EQ(ui().label_playTime->text(), QStringLiteral("1s"));
    EXPECT_EQ(widget->videoState(), 7);
    emit services.MediaPlayingProgress(file, 50, 100, 0);
    EXPECT_EQ(ui().label_playTime->text(), QStringLiteral("10s"));
    EXPECT_EQ(ui().progressBar->value(), 50);
    emit services.MediaPlayingProgress(QStringLiteral("/other.mp4"), 90, 100, 0);
    EXPECT_EQ(ui().progressBar->value(), 50);
    // The end: the frame picture to click, the bar kept; then the stop event: state 8.
    emit services.MediaPlayingProgress(file, 0, 0, 0);
    ASSERT_NE(widget->snapLabel(), nullptr);
    EXPECT_TRUE(widget->snapLabel()->isVisible());
    EXPECT_EQ(ui().progressBar->value(), 50);
    services.PlayMediaStop();
    EXPECT_EQ(widget->videoState(), 8);
    EXPECT_EQ(ui().label_playTime->text(), QStringLiteral("0s"));

    // The own recording, not sent yet: played from its snapshot, then the record controls.
    StartRecording();
    emit services.MediaRecordStatus(1, widget->videoFilePath());
    widget->onRecordMinTimerOut();
    emit ui().buttonGroup_0->clicked(2);
    ASSERT_EQ(widget->videoState(), 4);
    QSignalSpy clicked(widget, &VideoWidget::signalSnapLabelClicked);
    emit widget->snapLabel()->clicked();
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(services.playFile, widget->videoFilePath());
    services.PlayMediaStop();
    EXPECT_EQ(widget->videoState(), 4);
    EXPECT_EQ(ui().stackedWidget->currentIndex(), 1);
}

TEST_F(VideoWidgetTest, AMessageVideoIsDownloadedThenPlayed)
{
    const QString file = StoreMessage(QStringLiteral("m7"));
    QSignalSpy request(widget, &VideoWidget::signalRequestDownloadVideo);
    const QStringList context{QStringLiteral("m7"), QStringLiteral("bob"), QStringLiteral("friend")};
    widget->PlayVideo(file, context);
    ASSERT_EQ(request.count(), 1);
    EXPECT_EQ(request.at(0).at(0).toStringList(), context);
    EXPECT_EQ(widget->transferState(), 1);
    EXPECT_TRUE(services.playFile.isEmpty());

    // The host asked for the download: the overlay, then the registry's percentage.
    widget->setVideoDownloadingState();
    EXPECT_EQ(widget->videoState(), 6);
    ASSERT_TRUE(mireltest::WaitFor([&] { return Shown() == QStringLiteral("0%"); }));
    EXPECT_EQ(Info(), U("正在下载视频......"));
    EXPECT_EQ(widget->snapLabel()->msgId(), QStringLiteral("m7"));
    EXPECT_EQ(widget->snapLabel()->cursor().shape(), Qt::WaitCursor);
    services.downloads.insert(QStringLiteral("m7"), 99.7f);
    EXPECT_TRUE(mireltest::WaitFor([&] { return Shown() == QStringLiteral("99%"); }));

    // Events of another file, or of a picture, change nothing.
    CMessage other = services.stored.value(QStringLiteral("m7"));
    other.m_multiMediaInfo.m_strSrcFile = Folder("Video") + QStringLiteral("other.mp4");
    emit services.MessageDownloadEvent(other, 0, false);
    CMessage picture = services.stored.value(QStringLiteral("m7"));
    picture.m_multiMediaInfo.m_eType = 1;
    emit services.MessageDownloadEvent(picture, 0, false);
    EXPECT_TRUE(services.playFile.isEmpty());
    EXPECT_EQ(widget->transferState(), 1);

    // Finished (the path compared without case): played here.
    QFile(file).open(QIODevice::WriteOnly);
    CMessage done = services.stored.value(QStringLiteral("m7"));
    done.m_multiMediaInfo.m_strSrcFile = file.toUpper();
    emit services.MessageDownloadEvent(done, 0, false);
    EXPECT_EQ(widget->transferState(), 3);
    EXPECT_EQ(services.playFile, file);
    EXPECT_FALSE(widget->snapLabel()->isVisible());

    // A play request the media manager refuses brings the frame picture to click back.
    services.PlayMediaStop();
    services.playResult = -108;
    emit widget->snapLabel()->clicked();
    EXPECT_TRUE(services.playFile.isEmpty());
    ASSERT_NE(widget->snapLabel(), nullptr);
    EXPECT_TRUE(widget->snapLabel()->isVisible());
    EXPECT_EQ(widget->videoState(), 8);
}

TEST_F(VideoWidgetTest, DownloadFailuresAndTheNetworkLossButNotAReconnect)
{
    const QString file = StoreMessage(QStringLiteral("m8"));
    widget->PlayVideo(file, {QStringLiteral("m8"), QStringLiteral("bob"), QStringLiteral("friend")});
    widget->setVideoDownloadingState();
    ASSERT_TRUE(mireltest::WaitFor([&] { return Shown() == QStringLiteral("0%"); }));
    // A reconnection during the download shows nothing.
    emit services.NetworkStatus(1);
    EXPECT_EQ(Shown(), QStringLiteral("0%"));
    // Each loss status shows the offline failure.
    for (int status : {-1, 2, 3}) {
        widget->setVideoDownloadingState();
        ASSERT_TRUE(mireltest::WaitFor([&] { return Shown() == QStringLiteral("0%"); }));
        emit services.NetworkStatus(status);
        EXPECT_EQ(Shown(), U("下载视频失败,您目前处于离线状态")) << status;
        EXPECT_TRUE(Info().isEmpty());
        EXPECT_EQ(widget->snapLabel()->movieLabel(), nullptr);
    }
    // The download's own failure that follows the loss keeps the offline text.
    emit services.MessageDownloadEvent(services.stored.value(QStringLiteral("m8")), 1, false);
    EXPECT_EQ(Shown(), U("下载视频失败,您目前处于离线状态"));
    // A failed (or damaged) download keeps its failure text; a loss right after it says offline.
    widget->setVideoDownloadingState();
    ASSERT_TRUE(mireltest::WaitFor([&] { return Shown() == QStringLiteral("0%"); }));
    CMessage failed = services.stored.value(QStringLiteral("m8"));
    emit services.MessageDownloadEvent(failed, 1, false);
    EXPECT_EQ(widget->transferState(), 2);
    EXPECT_EQ(Shown(), U("下载视频失败"));
    QTest::qWait(450);
    EXPECT_EQ(Shown(), U("下载视频失败"));
    emit services.NetworkStatus(1);
    EXPECT_EQ(Shown(), U("下载视频失败"));
    emit services.NetworkStatus(-1);
    EXPECT_EQ(Shown(), U("下载视频失败,您目前处于离线状态"));
    EXPECT_TRUE(services.playFile.isEmpty());
}

TEST_F(VideoWidgetTest, PathsOutsideTheUserFolderAndUnknownFeedsAreNotPlayed)
{
    QSignalSpy request(widget, &VideoWidget::signalRequestDownloadVideo);
    StoreMessage(QStringLiteral("m9"));
    const QString outside = dir.filePath(QStringLiteral("elsewhere/m9.mp4"));
    QDir().mkpath(QFileInfo(outside).absolutePath());
    QFile(outside).open(QIODevice::WriteOnly);
    const QString climbing = Folder("Video") + QStringLiteral("../../../../elsewhere/m9.mp4");
    for (const QString& path : {outside, climbing}) {
        widget->PlayVideo(path, {QStringLiteral("m9"), QStringLiteral("bob"), QStringLiteral("friend")});
        EXPECT_EQ(request.count(), 0) << path.toStdString();
        EXPECT_TRUE(services.playFile.isEmpty()) << path.toStdString();
        EXPECT_EQ(Shown(), U("下载视频失败")) << path.toStdString();
    }

    // A feed the program cannot tell about shows the download failure; the feed id is the base
    // name of the file, whatever the entry says.
    const QString feedFile = Folder("Video") + QStringLiteral("feed42.mp4");
    widget->PlayVideo(feedFile, {QStringLiteral("anything")});
    EXPECT_EQ(widget->playInfo(), QStringList{QStringLiteral("feed42")});
    EXPECT_EQ(Shown(), U("下载视频失败"));
    // A known feed not on disk is fetched by the widget itself; a deleted one is refused.
    services.feeds.insert(QStringLiteral("feed42"), {QStringLiteral("http://x/feed42"), 9});
    QSignalSpy closing(widget, &VideoWidget::signalClosePlayer);
    widget->PlayVideo(feedFile, {QStringLiteral("feed42")});
    EXPECT_EQ(services.feedDownloads, QStringList{QStringLiteral("feed42 ") + feedFile});
    EXPECT_EQ(widget->videoState(), 6);
    EXPECT_EQ(ui().label_totalTime->text(), QStringLiteral("9s"));
    services.feeds.insert(QStringLiteral("feed42"), {QString(), 9});
    widget->PlayVideo(feedFile, {QStringLiteral("feed42")});
    EXPECT_EQ(services.boxes.last(), QStringLiteral("message 2 ") + U("视频消息已删除，不能播放！"));
    EXPECT_EQ(closing.count(), 1);
}

TEST_F(VideoWidgetTest, UploadOverlayRealProgressAndFailures)
{
    StartRecording();
    const QString id = widget->localId();
    emit services.MediaRecordStatus(1, widget->videoFilePath());
    widget->onRecordMinTimerOut();
    emit ui().buttonGroup_0->clicked(2);
    widget->setVideoUploadingState(widget->snapJpgFile());
    EXPECT_EQ(widget->videoState(), 5);
    EXPECT_EQ(Shown(), QStringLiteral("1%"));
    EXPECT_EQ(Info(), U("正在上传视频......"));
    EXPECT_EQ(widget->snapLabel()->msgId(), id);
    // Another recording's progress does not switch this overlay to real progress; its own does.
    emit services.UploadProgressStarted(QStringLiteral("someone_else"));
    EXPECT_FALSE(widget->snapLabel()->realProgress());
    emit services.UploadProgressStarted(id);
    EXPECT_TRUE(widget->snapLabel()->realProgress());
    services.uploads.insert(id, 0.5f);
    widget->snapLabel()->onUpdateProgress();
    EXPECT_EQ(Shown(), QStringLiteral("50%"));

    // A resumed upload that failed: the failure text, record again possible, the host told.
    QSignalSpy failed(widget, &VideoWidget::Signal_UploadFailed);
    emit services.ResumedUploadFailed(QStringLiteral("someone_else"));
    EXPECT_EQ(failed.count(), 0);
    emit services.ResumedUploadFailed(id);
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(Shown(), U("上传视频失败"));
    EXPECT_TRUE(ui().pushButtonRestartRecord->isVisible());
    EXPECT_EQ(widget->videoState(), 5);

    // Offline during the upload: its own text and state 9.
    widget->setVideoUploadingState(widget->snapJpgFile());
    widget->setUploadFailedOffline();
    EXPECT_EQ(Shown(), U("上传视频失败,您目前处于离线状态"));
    EXPECT_EQ(widget->videoState(), 9);
    // Not uploading: the failure calls leave the overlay alone.
    widget->setUploadFailed();
    EXPECT_EQ(Shown(), U("上传视频失败,您目前处于离线状态"));
}

TEST_F(VideoWidgetTest, ClosingGivesUpThePreviewAndTheRecording)
{
    StartRecording();
    widget->close();
    EXPECT_EQ(widget->videoState(), 0);
    EXPECT_FALSE(services.recording);
    ASSERT_EQ(widget->switchToRecordMode(), 0);
    ASSERT_TRUE(services.previewing);
    widget->releaseVideoWindow();
    EXPECT_FALSE(services.previewing);
    EXPECT_EQ(widget->videoState(), 8);
    // Another window's preview is not this widget's to stop.
    services.PreviewStart(3, 4242, 0, 0, 320, 240);
    widget->releaseVideoWindow();
    EXPECT_TRUE(services.previewing);
}
