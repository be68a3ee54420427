// mirel_video_screenshots: the video message widget in each of its states (previewing, recording
// with the countdown, recorded, uploading, downloading, playing) and both pages of the device
// test dialog, rendered offscreen with the style sheets into a folder (scripts/screenshots). The
// media manager is a stand-in that answers as a machine with one camera does; the frame picture
// is drawn here.
#include "client/UI/Widget/Video/SnapProgressLabel.h"
#include "client/UI/Widget/Video/VideoServices.h"
#include "client/UI/Widget/Video/VideoTestDlg.h"
#include "client/UI/Widget/Video/VideoWidget.h"
#include "client/app/StartupOptions.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/KovPictureFunctions.h"
#include "tools/screenshots/LayoutCheck.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <functional>

namespace {

QString g_root;

QString Root()
{
    return g_root;
}

// A frame picture: a sky over a meadow with a figure, as a camera would catch it.
bool DrawFrame(const QString& path, const char* format)
{
    QImage picture(240, 180, QImage::Format_RGB32);
    QPainter p(&picture);
    QLinearGradient sky(0, 0, 0, 120);
    sky.setColorAt(0, QColor(120, 170, 230));
    sky.setColorAt(1, QColor(210, 230, 250));
    p.fillRect(0, 0, 240, 120, sky);
    p.fillRect(0, 120, 240, 60, QColor(90, 160, 80));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 210, 120));
    p.drawEllipse(QPoint(190, 35), 18, 18);
    p.setBrush(QColor(60, 60, 90));
    p.drawEllipse(QPoint(100, 78), 14, 14);
    p.drawRoundedRect(86, 94, 28, 50, 8, 8);
    p.end();
    return picture.save(path, format);
}

// The media manager of a machine with one camera and one microphone and speaker.
class ShotVideoServices : public KOVXU::VideoServices
{
public:
    QString MyUserId() override { return QStringLiteral("wangfang"); }
    bool IsOffline() override { return false; }
    bool IsPreviewing() override { return m_preview > 0; }
    bool IsRecording() override { return !m_recording.isEmpty(); }
    bool IsMediaLocked() override { return false; }
    bool GetRecordingVideoFile(QString& file) override
    {
        file = m_recording;
        return !file.isEmpty();
    }
    bool GetRecordingAudioFile(QString& file) override
    {
        file.clear();
        return false;
    }
    bool GetPlayingVideoFile(QString& file) override
    {
        file = m_playing;
        return !file.isEmpty();
    }
    bool GetPreviewInfo(int& type, int& window) override
    {
        type = 3;
        window = m_preview;
        return m_preview > 0;
    }
    int PreviewStart(int, int window, int, int, int, int) override
    {
        if (m_preview > 0)
            return -1;
        m_preview = window;
        emit MediaEvent(7, 3, QString::number(window));
        return 0;
    }
    int PreviewStop() override
    {
        const int window = m_preview;
        m_preview = -1;
        emit MediaEvent(8, 3, QString::number(window));
        return 0;
    }
    int MediaRecordStart(int, const QString& file, int, int, int, int, int) override
    {
        m_recording = file;
        QFile(file).open(QIODevice::WriteOnly);
        emit MediaEvent(4, 3, file);
        return 0;
    }
    int MediaRecordStop() override
    {
        const QString file = m_recording;
        m_recording.clear();
        emit MediaEvent(5, 3, file);
        return 0;
    }
    int VideoSnapShoot(const QString& file) override { return DrawFrame(file, "BMP") ? 0 : -1; }
    int PlayMediaStart(int, const QString& file, int, int, int, int, int) override
    {
        m_playing = file;
        return 0;
    }
    int PlayMediaStop() override
    {
        m_playing.clear();
        return 0;
    }
    bool CheckVideoPlayConflict(int, int& code) override
    {
        code = m_playing.isEmpty() ? 0 : 2;
        return true;
    }
    int GetAudioCaps(int& inputCount, int& outputCount, QStringList& inputNames,
                     QStringList& outputNames) override
    {
        inputCount = 2;
        outputCount = 1;
        inputNames = QStringList{QString::fromUtf8("内置麦克风"), QString::fromUtf8("USB 耳麦")};
        outputNames = QStringList{QString::fromUtf8("内置扬声器")};
        return 0;
    }
    int GetVideoCaps(int& count, QStringList& names) override
    {
        count = 1;
        names = QStringList{QString::fromUtf8("USB 摄像头")};
        return 0;
    }
    int VideoSystemAdvancedSetting() override { return 0; }
    int GetMessageByIndex(const CMessageIndex&, CMessage& out) override
    {
        out.m_multiMediaInfo.m_eType = 3;
        out.m_multiMediaInfo.m_iPlayTime = 12;
        return 0;
    }
    float GetUploadProgress(const QString&) override { return -1; }
    float DownloadPercent(const QString&) override { return 37.5f; }
    bool IsUrlDownloading(const QString&, const QString&) override { return false; }
    void ShowMessage(QWidget*, const QString&, const QString&, int) override {}
    void ShowTip(QWidget*, const QString&, const QString&, int) override {}
    // No feeds on this machine.
    bool FeedVideo(const QString&, KOVXU::FeedVideoInfo&) override { return false; }
    bool RequestFeedDownload(const QString&, const QString&) override { return false; }

private:
    int m_preview = -1;
    QString m_recording;
    QString m_playing;
};

bool Save(QWidget* widget, const QString& file)
{
    widget->show();
    QCoreApplication::processEvents();
    shots::CheckLayout(widget, QFileInfo(file).completeBaseName());
    if (!widget->grab().save(file)) {
        std::fprintf(stderr, "video screenshots: cannot write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return true;
}

// Lets the widget's timers run for a while.
void Settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString output = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    InstallApplicationFont();
    app.setStyleSheet(
        JoinStyleSheets({"../Resources/Css/DefaultSheet.css", "../Resources/Css/KovSheet_0.css",
                         "../Resources/Css/KovSheet_1.css", "../Resources/Css/KovSheet_2.css"}));
    QTemporaryDir data;
    if (!QDir().mkpath(output) || !data.isValid())
        return 1;
    g_root = data.path() + QLatin1Char('/');
    SetUserDataRootSource(&Root);
    SetCurrentUserIdSource([] { return QStringLiteral("wangfang"); });
    ShotVideoServices services;
    KOVXU::VideoServices::setInstance(&services);
    const QString videos = GetClientPath(kPathUserVideo, services.MyUserId());
    const QString images = GetClientPath(kPathUserImage, services.MyUserId());
    QDir().mkpath(videos);
    QDir().mkpath(images);

    int failed = 0;
    const auto shot = [&](const char* name, const std::function<void(KOVXU::VideoWidget*)>& stage) {
        KOVXU::VideoWidget widget;
        widget.setSnapshotWaitMs(0);
        widget.show();
        QCoreApplication::processEvents();
        stage(&widget);
        if (!Save(&widget, output + "/" + name + ".png"))
            ++failed;
        widget.finishRecord();
        widget.releaseVideoWindow();
    };
    const auto record = [](KOVXU::VideoWidget* w) {
        w->switchToRecordMode();
        emit w->m_pUi->buttonGroup_0->clicked(1);
        w->slotMediaRecordStatus(1, w->videoFilePath());
    };
    shot("video-previewing", [](KOVXU::VideoWidget* w) { w->switchToRecordMode(); });
    shot("video-recording", [&](KOVXU::VideoWidget* w) {
        record(w);
        w->onRecordMinTimerOut();
        for (int i = 0; i < 17; ++i)
            w->onTimerOut();
    });
    const auto recorded = [&](KOVXU::VideoWidget* w) {
        record(w);
        w->onRecordMinTimerOut();
        w->slotMediaRecordFinished(w->videoFilePath(), 3, 17000);
        emit w->m_pUi->buttonGroup_0->clicked(2);
    };
    shot("video-recorded", recorded);
    shot("video-uploading", [&](KOVXU::VideoWidget* w) {
        recorded(w);
        emit w->m_pUi->buttonGroup_0->clicked(3);
        w->setVideoUploadingState(w->snapJpgFile());
        for (int i = 0; i < 11; ++i)
            w->snapLabel()->onUpdateProgress();
    });
    const QString received = videos + QStringLiteral("9b2f6c1e_4a7d_4e20_8c55_3f0a1d2e7b91.mp4");
    DrawFrame(images + QStringLiteral("9b2f6c1e_4a7d_4e20_8c55_3f0a1d2e7b91.jpg"), "JPG");
    shot("video-downloading", [&](KOVXU::VideoWidget* w) {
        w->PlayVideo(received, {QStringLiteral("9b2f6c1e_4a7d_4e20_8c55_3f0a1d2e7b91"),
                                QStringLiteral("lina"), QStringLiteral("friend")});
        w->setVideoDownloadingState();
        Settle(500);
    });
    shot("video-playing", [&](KOVXU::VideoWidget* w) {
        QFile(received).open(QIODevice::WriteOnly);
        w->PlayVideo(received, {QStringLiteral("9b2f6c1e_4a7d_4e20_8c55_3f0a1d2e7b91"),
                                QStringLiteral("lina"), QStringLiteral("friend")});
        w->slotMediaPlayingProgress(received, 4, 100, 0);
        w->slotMediaPlayingProgress(received, 45, 100, 0);
    });

    for (int page : {1, 0}) {
        auto* dialog = new KOVXU::VideoTestDlg(nullptr);
        dialog->on_topButtonGroup_clicked(page);
        if (!Save(dialog, output + (page == 1 ? "/device-test-video.png" : "/device-test-audio.png")))
            ++failed;
        dialog->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    KOVXU::VideoServices::setInstance(nullptr);
    SetCurrentUserIdSource(nullptr);
    SetUserDataRootSource(nullptr);
    return shots::ExitCode(failed == 0 ? 0 : 1);
}
