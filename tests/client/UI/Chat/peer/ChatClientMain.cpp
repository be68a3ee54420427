// mirel_chat_client: one account of the local operator in a process of its own with the
// program's login road, current user, friend and message managers and a real one-to-one chat
// window for one peer, driven over its standard streams by the two-process chat test.
//
//   mirel_chat_client ROOT AUTH_ADDRESS CA_FILE ACCOUNT PASSWORD PEER
//
// ROOT is a private folder (program folder ROOT/bin with its conf/config.ini, user data ROOT/data).
//   in:  "type TEXT" (typed into the window's input box), "send" (a click on the send button),
//        "has TEXT" (whether the message view shows TEXT), "scripted" (whether anything of a
//        peer's text ran or became markup in the page), "shot FILE" (the window as a picture),
//        "peerstatus" (the friend manager's status of the peer), "offer PATH" (a file offered through the
//        window), "accept" (a click on the accept button of the first row of the file page), "files" (the
//        files of the receive folder), "quit"
//   out: "login OK|FAILED text", "ready" once the friends are known and the window has loaded,
//        "recv BODY" for each received message of the peer, "status N" for each status the message
//        manager reports, "has 0|1", "scripted 0|1", "shot OK|FAILED", "peerstatus N", "offered N" (offers
//        under way), "invite NAME" for each invitation of the peer, "accepting PATH|none", "ftaccepted ID",
//        "ftclosed ID CODE" for each closed transfer, "files NAME|NAME..." (sorted).
// The video page (the camera is a stand-in: a finished recording is an .mp4 and its frame picture
// handed over by the test; playing goes to the program's media manager):
//   in:  "record MP4 JPG" (the video button, start, and stop once the page allows it: the page's
//        recording becomes a copy of MP4, its snapshot the picture JPG), "sendvideo" (a click on
//        the send button), "frames" (the pictures of the video messages in the view),
//        "clickvideo N" (a mouse click on the N-th video message of the view, from 1), "videofile",
//        "videoshot FILE" (the page's video area as a picture)
//   out: "recorded ID" once the recording is shown, "sending ID", "frames PATH|PATH...",
//        "clicked N|noclick", "videofile PATH", and as they happen: "overlay TEXT" for each text
//        the page's overlay shows, "realprogress" when it follows the real upload, "play PATH RESULT"
//        for each playback asked of the media manager, "playprogress PLAYED TOTAL" for each progress
//        report of the playback, "videoshot OK|FAILED", "net N" for each network status.
// Voice messages (the microphone and speaker are what MIREL_AUDIO_DEVICE names):
//   in:  "recordvoice SECONDS" (a recording through the media manager, as the voice strip makes
//        it, sent through the window's voice send path), "clickvoice N" (a mouse click on the N-th
//        voice message of the view, from 1), "voicestate N" (the N-th voice anchor's classes and
//        link), "voicefile" (the first voice file of the user's audio folder)
//   out: "voicesent ID FILE" once the recording went to the window, "voiceclicked N|noclick",
//        "voicestate [CLASSES] LINK|none", "voicefile PATH", and as they happen "mediaevent EVENT
//        TYPE" for each media event.
#include "client/UI/Base/MsgListWidget/MediaProgressRegistry.h"
#include "client/UI/Base/VideoWindowSurface.h"
#include "client/UI/Chat/ChatWindowServices.h"
#include "client/UI/Chat/KovChatDlg.h"
#include "client/UI/Widget/Input/AudioRecordWidget.h"
#include "client/UI/Widget/Input/RichInputServices.h"
#include "client/UI/Widget/Video/SnapProgressLabel.h"
#include "client/UI/Widget/Video/VideoServices.h"
#include "client/UI/Widget/Video/VideoWidget.h"
#include "client/api/MediaManager.h"
#include "client/app/ProgramRichInputServices.h"
#include "client/app/ProgramWindowServices.h"
#include "client/app/StartupOptions.h"
#include "client/core/DirectoryLayout.h"
#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/KovPictureFunctions.h"
#include "client/core/KovTextFunctions.h"
#include "client/core/RcsClientApp.h"
#include "client/db/KovSetting.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Login/CUser.h"
#include "client/logic/Login/LoginManager.h"
#include "client/logic/Login/UserMessageServices.h"
#include "client/logic/Message/ChatFileTransferManager.h"
#include "client/logic/Message/MessageEnvironment.h"
#include "client/logic/Message/MessageManager.h"
#include "client/logic/Transfer/MessageMediaTransfers.h"
#include "platform/compframe/XSFrame.h"
#include "platform/win/Registry.h"
#include "tests/common/PeerClientSetup.h"
#include "tests/common/TypeAsUser.h"
#include "tests/components/chatlink/remote/LocalChatlink.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWebKitWidgets/QWebFrame>
#include <QtWebKitWidgets/QWebView>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <memory>

namespace {

void Say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// The own user id of the message records: the current user's.
class UserEnvironment : public MessageEnvironment
{
public:
    QString CurrentUserId() const override { return CUser::GetInstance()->GetUserID(); }
};

QPointer<KOVXU::KovChatDlg> g_window;

// With CHAT_DEBUG set: the send results and received messages as the bus delivers them.
class BusWatch : public QObject
{
protected:
    void customEvent(QEvent* event) override
    {
        auto* base = dynamic_cast<KovBaseEvent*>(event);
        if (base && (base->GetMsgId() == 0x4003 || base->GetMsgId() == 0x4007))
            Say(QStringLiteral("event 0x%1 ").arg(base->GetMsgId(), 0, 16) +
                QString::fromUtf8(base->GetBody()).replace(QLatin1Char(10), QLatin1Char(32)));
    }
};

QWebFrame* Frame()
{
    g_window->msgWidget->msgListWidget->flushInserts();  // the page as it is once the event loop comes round
    return g_window->msgWidget->msgListWidget->webView->page()->mainFrame();
}

// The program's video services with a stand-in camera: the preview shows at once, a recording
// is a copy of the staged video and its snapshot the staged picture. Playing goes to the
// program's media manager, and is reported.
class ClientVideoServices : public KOVXU::VideoServices
{
public:
    explicit ClientVideoServices(KOVXU::VideoServices* program) : m_program(program)
    {
        connect(program, &VideoServices::MediaEvent, this, &VideoServices::MediaEvent);
        connect(program, &VideoServices::MediaRecordStatus, this, &VideoServices::MediaRecordStatus);
        connect(program, &VideoServices::MediaRecordFinished, this, &VideoServices::MediaRecordFinished);
        connect(program, &VideoServices::MediaPlayingProgress, this, &VideoServices::MediaPlayingProgress);
        connect(program, &VideoServices::MessageDownloadEvent, this, &VideoServices::MessageDownloadEvent);
        connect(program, &VideoServices::UploadProgressStarted, this, &VideoServices::UploadProgressStarted);
        connect(program, &VideoServices::ResumedUploadFailed, this, &VideoServices::ResumedUploadFailed);
        connect(program, &VideoServices::FeedDownloadEvent, this, &VideoServices::FeedDownloadEvent);
        connect(program, &VideoServices::NetworkStatus, this, &VideoServices::NetworkStatus);
        connect(program, &VideoServices::MediaPlayingProgress, this,
                [](const QString&, int progress, int total, int) {
                    Say(QStringLiteral("playprogress %1 %2").arg(progress).arg(total));
                });
    }

    void Stage(const QString& video, const QString& picture)
    {
        m_stagedVideo = video;
        m_stagedPicture = picture;
    }

    QString MyUserId() override { return m_program->MyUserId(); }
    bool IsOffline() override { return m_program->IsOffline(); }
    bool IsPreviewing() override { return m_previewWindow > 0; }
    bool IsRecording() override { return !m_recording.isEmpty(); }
    bool IsMediaLocked() override { return m_program->IsMediaLocked(); }
    bool GetRecordingVideoFile(QString& file) override
    {
        file = m_recording;
        return !m_recording.isEmpty();
    }
    bool GetRecordingAudioFile(QString& file) override
    {
        file.clear();
        return false;
    }
    bool GetPlayingVideoFile(QString& file) override { return m_program->GetPlayingVideoFile(file); }
    bool GetPreviewInfo(int& type, int& window) override
    {
        if (m_previewWindow <= 0)
            return false;
        type = 3;
        window = m_previewWindow;
        return true;
    }
    int PreviewStart(int type, int window, int, int, int, int) override
    {
        if (m_previewWindow > 0 || window < 1)
            return -1;
        m_previewWindow = window;
        emit MediaEvent(6, type, QString::number(window));
        emit MediaEvent(7, 3, QString::number(window));
        return 0;
    }
    int PreviewStop() override
    {
        if (m_previewWindow <= 0)
            return 0;
        const int window = m_previewWindow;
        m_previewWindow = -1;
        emit MediaEvent(8, 3, QString::number(window));
        return 0;
    }
    int MediaRecordStart(int type, const QString& file, int, int, int, int, int) override
    {
        if (!m_recording.isEmpty() || m_stagedVideo.isEmpty() || !QFile::copy(m_stagedVideo, file))
            return -1;
        m_recording = file;
        emit MediaEvent(4, type, file);
        QTimer::singleShot(100, this, [this, file] { emit MediaRecordStatus(1, file); });
        return 0;
    }
    int MediaRecordStop() override
    {
        if (m_recording.isEmpty())
            return 0;
        const QString file = m_recording;
        m_recording.clear();
        emit MediaEvent(5, 3, file);
        emit MediaRecordFinished(file, 3, 3000);
        return 0;
    }
    int VideoSnapShoot(const QString& file) override
    {
        return QImage(m_stagedPicture).save(file, "BMP") ? 0 : -1;
    }
    int PlayMediaStart(int type, const QString& file, int window, int x, int y, int width,
                       int height) override
    {
        const int result = m_program->PlayMediaStart(type, file, window, x, y, width, height);
        Say(QStringLiteral("play %1 %2").arg(file).arg(result));
        return result;
    }
    int PlayMediaStop() override { return m_program->PlayMediaStop(); }
    bool CheckVideoPlayConflict(int window, int& code) override
    {
        if (m_previewWindow == window && window > 0) {
            code = 9;
            return false;
        }
        return m_program->CheckVideoPlayConflict(window, code);
    }
    int GetAudioCaps(int& inputCount, int& outputCount, QStringList& inputNames,
                     QStringList& outputNames) override
    {
        return m_program->GetAudioCaps(inputCount, outputCount, inputNames, outputNames);
    }
    int GetVideoCaps(int& count, QStringList& names) override
    {
        return m_program->GetVideoCaps(count, names);
    }
    int VideoSystemAdvancedSetting() override { return m_program->VideoSystemAdvancedSetting(); }
    int GetMessageByIndex(const CMessageIndex& key, CMessage& out) override
    {
        return m_program->GetMessageByIndex(key, out);
    }
    float GetUploadProgress(const QString& id) override { return m_program->GetUploadProgress(id); }
    float DownloadPercent(const QString& id) override { return m_program->DownloadPercent(id); }
    bool IsUrlDownloading(const QString& url, const QString& file) override
    {
        return m_program->IsUrlDownloading(url, file);
    }
    void ShowMessage(QWidget*, const QString&, const QString& text, int) override { Say("box " + text); }
    void ShowTip(QWidget*, const QString&, const QString& text, int) override { Say("box " + text); }
    bool FeedVideo(const QString& feedId, KOVXU::FeedVideoInfo& out) override
    {
        return m_program->FeedVideo(feedId, out);
    }
    bool RequestFeedDownload(const QString& feedId, const QString& file) override
    {
        return m_program->RequestFeedDownload(feedId, file);
    }

private:
    KOVXU::VideoServices* m_program;
    QString m_stagedVideo;
    QString m_stagedPicture;
    QString m_recording;
    int m_previewWindow = -1;
};

ClientVideoServices* g_video = nullptr;

// Follows the video page's overlay: each new text, and the switch to real upload progress.
class OverlayWatch : public QObject
{
public:
    OverlayWatch()
    {
        connect(&m_timer, &QTimer::timeout, this, &OverlayWatch::Check);
        m_timer.start(40);
        // Right after the page took an upload progress report.
        connect(KOVXU::VideoServices::instance(), &KOVXU::VideoServices::UploadProgressStarted, this,
                &OverlayWatch::Check, Qt::QueuedConnection);
    }

private:
    void Check()
    {
        KOVXU::SnapProgressLabel* label = g_window ? g_window->Videotab->snapLabel() : nullptr;
        if (label != m_label) {
            m_label = label;
            m_text.clear();
            m_real = false;
        }
        if (!label)
            return;
        // The switch to real progress counts even when the upload ended too soon to be seen.
        if (label->realProgress() && !m_real)
            Say(QStringLiteral("realprogress"));
        m_real = label->realProgress();
        if (!label->isVisible())
            return;
        const QString text = label->shownText();
        if (!text.isEmpty() && text != m_text)
            Say(QStringLiteral("overlay ") + text);
        m_text = text;
    }

    QTimer m_timer;
    QPointer<KOVXU::SnapProgressLabel> m_label;
    QString m_text;
    bool m_real = false;
};

// The video messages of the view: their anchors' pictures, and where each lies in the view.
QStringList VideoFrames()
{
    return Frame()
        ->evaluateJavaScript(QStringLiteral(
            "Array.prototype.map.call(document.querySelectorAll('a[href^=\"ChatVideoFileUrl\"] img'),"
            "function(i){return "
            "decodeURIComponent(i.getAttribute('src').replace(/^file:\\/\\//,''));}).join('|')"))
        .toString()
        .split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

// Records with the stand-in camera as a user does: the video button, start, and stop as soon as
// the page enables it; then waits for the recording's picture.
void Record(const QString& video, const QString& picture)
{
    g_video->Stage(video, picture);
    g_window->onClickedButtonAtInputWidget(5, true);
    KOVXU::VideoWidget* page = g_window->Videotab;
    QTest::mouseClick(page->m_pUi->pushButtonStartRecord, Qt::LeftButton);
    auto* poll = new QTimer(page);
    auto stopped = std::make_shared<bool>(false);
    QObject::connect(poll, &QTimer::timeout, [page, poll, stopped] {
        if (!*stopped && page->m_pUi->pushButtonPaseRecord->isEnabled() &&
            page->m_pUi->pushButtonPaseRecord->isVisible()) {
            *stopped = true;
            QTest::mouseClick(page->m_pUi->pushButtonPaseRecord, Qt::LeftButton);
        }
        if (*stopped && page->videoState() == 4 && page->snapLabel() && page->snapLabel()->isVisible()) {
            poll->stop();
            poll->deleteLater();
            Say(QStringLiteral("recorded ") + page->localId());
        }
    });
    poll->start(50);
}

// A mouse click on the middle of the n-th element of the view that `selector` finds.
bool ClickElement(const QString& selector, int n)
{
    QWebView* view = g_window->msgWidget->msgListWidget->webView;
    // A message that has only just come goes into the page now; the page then lays it out and
    // scrolls to its new bottom, which moves what a click computed before would aim at. A person
    // clicks what has been shown.
    Frame();
    QTest::qWait(500);
    const QVariantList rect =
        Frame()
            ->evaluateJavaScript(QStringLiteral("(function(){var i=document.querySelectorAll(%1)[%2];"
                                                "if(!i)return [];i.scrollIntoView(false);"
                                                "var r=i.getBoundingClientRect();"
                                                "return [r.left+r.width/2,r.top+r.height/2];})()")
                                     .arg(selector)
                                     .arg(n - 1))
            .toList();
    if (rect.size() != 2)
        return false;
    const QPoint at(rect.at(0).toInt(), rect.at(1).toInt());
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at);
    return true;
}

const char kVideoPictures[] = "'a[href^=\"ChatVideoFileUrl\"] img'";
const char kVoiceAnchors[] = "'a[href^=\"ChatAudioFileUrl\"]'";

// Records SECONDS of voice through the media manager into the user's audio folder, as the voice
// strip does, and hands the file to the window's voice send path.
// The input panel's services as the program has them, but the audio input device is the media
// component's own: the client records from a generated signal, with no sound card on the machine.
class MediaDeviceInputServices : public KOVXU::RichInputServices
{
public:
    explicit MediaDeviceInputServices(KOVXU::RichInputServices* base) : m_base(base) {}
    int GetShortCutKeyForMsg() override { return m_base->GetShortCutKeyForMsg(); }
    void SetShortCutKeyForMsg(int value) override { m_base->SetShortCutKeyForMsg(value); }
    int GetVideoFunctionOption() override { return m_base->GetVideoFunctionOption(); }
    bool IsOffline() override { return m_base->IsOffline(); }
    QString GetUserID() override { return m_base->GetUserID(); }
    bool HasAudioInputDevice() override { return MediaManager::GetInstance()->HasAudioInputDevice(); }
    bool HasVideoDevice() override { return m_base->HasVideoDevice(); }
    QStringList ShowPictureDialog() override { return m_base->ShowPictureDialog(); }
    QDateTime ServerDateTime() override { return m_base->ServerDateTime(); }

private:
    KOVXU::RichInputServices* m_base;
};

void RecordVoice(int seconds)
{
    // Through the chat window as the user does it: the input panel's record button starts the
    // recording bar, its send button stops it and hands the clip to the window.
    KOVXU::AudioRecordWidget* bar = g_window->msgWidget->recordWidget_0;
    auto* recordButton = g_window->msgWidget->richTextWidget->findChild<QAbstractButton*>(
        QStringLiteral("voiceRecordPushButton"));
    if (!recordButton) {
        Say(QStringLiteral("voicesent FAILED"));
        return;
    }
    QTest::mouseClick(recordButton, Qt::LeftButton);
    const QString file = bar->currentFile();
    if (bar->isHidden() || file.isEmpty() || !MediaManager::GetInstance()->IsRecording()) {
        Say(QStringLiteral("voicesent FAILED"));
        return;
    }
    auto* sent = new QMetaObject::Connection;
    *sent = QObject::connect(bar, &KOVXU::AudioRecordWidget::signalToSendedVoiceRecordFile,
                             [sent](const QString& done, const QString& id) {
                                 QObject::disconnect(*sent);
                                 delete sent;
                                 Say(QStringLiteral("voicesent %1 %2").arg(id, done));
                             });
    QTimer::singleShot(seconds * 1000, bar, [bar, file] {
        auto* send = bar->findChild<QAbstractButton*>(QStringLiteral("pushButtonSendRd"));
        QTest::mouseClick(send, Qt::LeftButton);
        if (qEnvironmentVariableIsSet("CHAT_DEBUG"))
            Say(QStringLiteral("recordstop %1 %2").arg(file).arg(QFileInfo(file).size()));
    });
}

void Run(const QString& line)
{
    const QString command = line.section(QLatin1Char(' '), 0, 0);
    const QString rest = line.section(QLatin1Char(' '), 1);
    if (command == QLatin1String("quit")) {
        QCoreApplication::quit();
        return;
    }
    if (!g_window) {
        Say(QStringLiteral("no window"));
        return;
    }
    if (command == QLatin1String("type")) {
        mireltest::TypeAsUser(g_window->msgWidget->richTextWidget->textEdit, rest);
        Say(QStringLiteral("typed"));
    } else if (command == QLatin1String("send")) {
        QTest::mouseClick(g_window->msgWidget->richTextWidget->sendMsgToolButton, Qt::LeftButton);
        Say(QStringLiteral("sent"));
    } else if (command == QLatin1String("has")) {
        // Blanks of message bodies are shown as no-break spaces.
        const QString shown = Frame()->toPlainText().replace(QChar(0xA0), QLatin1Char(' '));
        Say(QStringLiteral("has %1").arg(shown.contains(rest) ? 1 : 0));
    } else if (command == QLatin1String("scripted")) {
        const bool ran =
            Frame()->evaluateJavaScript(QStringLiteral("typeof window.pwned !== 'undefined'")).toBool();
        const int markup =
            Frame()
                ->evaluateJavaScript(QStringLiteral("document.getElementById('msg_root').querySelectorAll("
                                                    "'script,[onerror],[onload],[onclick],b').length"))
                .toInt();
        Say(QStringLiteral("scripted %1").arg(ran || markup > 0 ? 1 : 0));
    } else if (command == QLatin1String("peerstatus")) {
        Say(QStringLiteral("peerstatus %1")
                .arg(CFriendMgr::GetInstance()->GetFriendSummaryInfo(g_window->target()).GetStatus()));
    } else if (command == QLatin1String("offer")) {
        g_window->slotfileTransferRequested({rest});
        // A refused offer says why: the end of the page's text.
        const int running = g_window->runningOffers();
        Say(QStringLiteral("offered %1").arg(running) +
            (running ? QString() : QStringLiteral(" ") + Frame()->toPlainText().right(80).simplified()));
    } else if (command == QLatin1String("accept")) {
        const QStringList keys = g_window->fileTsTab->keys();
        KOVXU::FileTsItem* row = keys.isEmpty() ? nullptr : g_window->fileTsTab->item(keys.first());
        if (!row) {
            Say(QStringLiteral("accepting none"));
            return;
        }
        QTest::mouseClick(row->bt_accept, Qt::LeftButton);
        Say(QStringLiteral("accepting ") + g_window->ftRecvPaths().value(keys.first()));
    } else if (command == QLatin1String("files")) {
        const QDir folder(KOVXU::ChatWindowServices::instance()->FileReceiveFolder());
        Say(QStringLiteral("files ") + folder.entryList(QDir::Files | QDir::Hidden, QDir::Name).join('|'));
    } else if (command == QLatin1String("record")) {
        Record(rest.section(QLatin1Char(' '), 0, 0), rest.section(QLatin1Char(' '), 1));
    } else if (command == QLatin1String("sendvideo")) {
        KOVXU::VideoWidget* page = g_window->Videotab;
        QTest::mouseClick(page->m_pUi->pushButtonSendVideo, Qt::LeftButton);
        Say(QStringLiteral("sending ") + page->localId());
    } else if (command == QLatin1String("frames")) {
        Say(QStringLiteral("frames ") + VideoFrames().join(QLatin1Char('|')));
    } else if (command == QLatin1String("clickvideo")) {
        Say(ClickElement(QLatin1String(kVideoPictures), rest.toInt()) ? QStringLiteral("clicked ") + rest
                                                                      : QStringLiteral("noclick"));
    } else if (command == QLatin1String("recordvoice")) {
        RecordVoice(rest.toInt());
    } else if (command == QLatin1String("clickvoice")) {
        Say(ClickElement(QLatin1String(kVoiceAnchors), rest.toInt()) ? QStringLiteral("voiceclicked ") + rest
                                                                     : QStringLiteral("noclick"));
    } else if (command == QLatin1String("voicefile")) {
        const QDir folder(GetClientPath(kPathUserAudio, CUser::GetInstance()->GetUserID()));
        const QStringList files = folder.entryList({QStringLiteral("*.amr")}, QDir::Files, QDir::Name);
        Say(QStringLiteral("voicefile ") + (files.isEmpty() ? QString() : folder.filePath(files.first())));
    } else if (command == QLatin1String("voicestate")) {
        const QString script = QStringLiteral(
                                   "(function(){var a=document.querySelectorAll(%1)[%2];"
                                   "return a?'['+a.className+'] '+a.getAttribute('href'):'none';})()")
                                   .arg(QLatin1String(kVoiceAnchors))
                                   .arg(rest.toInt() - 1);
        Say(QStringLiteral("voicestate ") + Frame()->evaluateJavaScript(script).toString());
    } else if (command == QLatin1String("videofile")) {
        Say(QStringLiteral("videofile ") + g_window->Videotab->playFile());
    } else if (command == QLatin1String("videoshot")) {
        QWidget* area = g_window->Videotab->m_pUi->videoWidget;
        QCoreApplication::processEvents();
        // The pictures are put straight into the area's own X window, so the shot reads the screen
        // there: painting the widget again would show only its background.
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(area->winId());
        Say(QStringLiteral("videoshot %1").arg(shot.save(rest) ? "OK" : "FAILED"));
    } else if (command == QLatin1String("shot")) {
        g_window->raise();
        QCoreApplication::processEvents();
        // The window as Qt paints it, with the pictures a player put into the video area's own
        // X window laid over it from the screen.
        QPixmap shot = g_window->grab();
        QWidget* area = g_window->Videotab->m_pUi->videoWidget;
        if (area->isVisible() && area->internalWinId()) {
            QPainter painter(&shot);
            painter.drawPixmap(area->mapTo(g_window.data(), QPoint(0, 0)),
                               QGuiApplication::primaryScreen()->grabWindow(area->winId()));
        }
        Say(QStringLiteral("shot %1").arg(shot.save(rest) ? "OK" : "FAILED"));
    } else {
        Say(QStringLiteral("unknown ") + command);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 7) {
        std::fprintf(stderr, "usage: mirel_chat_client ROOT AUTH_ADDRESS CA_FILE ACCOUNT PASSWORD PEER\n");
        return 2;
    }
    const QString root = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    if (!mireltest::PreparePeerClientFolder(root, argv[2], argv[3], "@mirel.test"))
        return 1;

    QApplication app(argc, argv);

    // The program's working folder is its own folder, so "../Resources/" is the built resource tree.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    app.setStyleSheet(
        JoinStyleSheets({"../Resources/Css/DefaultSheet.css", "../Resources/Css/KovSheet_0.css",
                         "../Resources/Css/KovSheet_1.css", "../Resources/Css/KovSheet_2.css"}));
    RegisterMessageMetaTypes();
    // The media players' pictures are painted in the client's widgets, as in the program.
    KOVXU::VideoWindowSurface videoWindows;
    videoWindows.Install();
    Rcs::RcsClientApp::GetInstance()->MarkRunning();
    mireltest::LocalChatlink chatlink;
    if (!chatlink.Start())
        return 1;
    // The media component the program loads beside chatlink: the video page plays through it.
    char mediaIdentifier[XS_IDENTIFIER_SIZE] = {0};
    if (XSCMLoad("avdeck.dll", 0, mediaIdentifier) != 0)
        return 1;
    BusWatch watch;
    if (qEnvironmentVariableIsSet("CHAT_DEBUG"))
        KovEventMgr::GetInstance()->Attach(&watch);
    UserEnvironment environment;
    MessageEnvironment::Set(&environment);
    // The program's own services for every window, once the client's parts are up as the
    // program's are when it wires them; this client installs its doubles over some.
    ProgramWindowServices programServices;
    ProgramRichInputServices programInput;
    MediaDeviceInputServices inputServices(&programInput);
    KOVXU::RichInputServices::setInstance(&inputServices);
    // The message media go through the program's upload and download services, and the download
    // progress reaches the registry the video page reads, as the program wires them.
    UserMessageServices::SetTransferHooks(&UploadMessageMedia, &DownloadMessageMedia);
    QObject::connect(
        CMessageMgr::GetInstance(),
        qOverload<DownloadProgressData>(&CMessageMgr::Signal_MultiMediaMessageDownloadingEvent),
        [](const DownloadProgressData& progress) { MediaProgressRegistry::GetInstance()->Update(progress); });
    // The current user's picture folder holds the video frame pictures.
    SetCurrentUserIdSource([] { return CUser::GetInstance()->GetUserID(); });
    ClientVideoServices video(KOVXU::VideoServices::instance());
    g_video = &video;
    KOVXU::VideoServices::setInstance(&video);
    OverlayWatch overlays;
    QObject::connect(MediaManager::GetInstance(), &MediaManager::signalMediaEvent,
                     [](E_MediaEventType event, MultiMediaFileType type, const QString&) {
                         Say(QStringLiteral("mediaevent %1 %2").arg(int(event)).arg(int(type)));
                     });
    QObject::connect(LoginManager::GetInstance(), &LoginManager::SigNetworkStatus,
                     [](NetStatus status) { Say(QStringLiteral("net %1").arg(static_cast<int>(status))); });

    const QString peer = QString::fromLocal8Bit(argv[6]);
    CMessageMgr* messages = CMessageMgr::GetInstance();
    QObject::connect(messages, &CMessageMgr::Signal_RecvMessage, [peer](const CMessage& message) {
        if (message.GetPeerUserID() != peer || !g_window)
            return;
        Say(QStringLiteral("recv ") + message.m_strBody);
        g_window->appendRecvMessage(message, g_window->displayName());
    });
    QObject::connect(messages, &CMessageMgr::Signal_MessageStatus,
                     [](const CMessage& message, MessageStatus status) {
                         Say(QStringLiteral("status %1 %2 %3")
                                 .arg(status)
                                 .arg(message.m_toMessagePartner.GetUserID(), message.m_strMsgID));
                     });

    // The file transfers of the peer reach the window, as the friends list routes them.
    MessageManager* transfers = MessageManager::GetInstance();
    QObject::connect(transfers, &MessageManager::signalRecvFileTransInvite,
                     [](const MessageFileInvite& invite) {
                         if (!g_window)
                             return;
                         Say(QStringLiteral("invite ") + invite.m_strFileName);
                         g_window->appendFileTSWidget(invite);
                     });
    QObject::connect(transfers, &MessageManager::signalRecvFileAccepted,
                     [](const MessageFileAcceptedNotify& notify) {
                         if (!g_window)
                             return;
                         Say(QStringLiteral("ftaccepted ") + notify.m_strSessionId);
                         g_window->RecvFtAcceptedNotify(notify);
                     });
    QObject::connect(transfers, &MessageManager::signalRecvFileState, [](const MessageFileState& state) {
        if (g_window)
            g_window->RecvFtStateNotify(state);
    });
    QObject::connect(
        transfers, &MessageManager::signalRecvCloseFileTrans, [](const MessageCloseFileTransNotify& notify) {
            if (!g_window)
                return;
            g_window->RecvFtCloseNotify(notify);
            Say(QStringLiteral("ftclosed %1 %2").arg(notify.m_strSessionId, notify.m_strStatusCode));
        });

    auto openWindow = [peer] {
        if (g_window)
            return;
        g_window = new KOVXU::KovChatDlg(nullptr);
        QObject::connect(g_window->msgWidget, &KOVXU::MsgChatWidget::signalLoadFinished,
                         [] { Say("ready"); });
        const QString name = peer.left(1).toUpper() + peer.mid(1);
        g_window->setTitleData({peer, QString(), name, QStringLiteral("Mirel")});
        // The peer is online, as its presence would tell the friend manager and the window.
        CFriendMgr::GetInstance()->SetFriendShowStatus(peer, 7);
        g_window->setPrecenceStatus(QStringLiteral("7"));
        g_window->show();
    };
    QTimer fallback;
    fallback.setSingleShot(true);
    QObject::connect(&fallback, &QTimer::timeout, openWindow);
    CFriendMgr* friends = CFriendMgr::GetInstance();
    QObject::connect(friends, &CFriendMgr::signalFriendListChanged, openWindow);

    LoginManager* manager = LoginManager::GetInstance();
    QObject::connect(manager, &LoginManager::SigLoginResult, [&](E_Login_Result result, const QString& text) {
        Say(QStringLiteral("login %1 %2").arg(result == E_LOGIN_SUCCESS ? "OK" : "FAILED", text));
        if (result != E_LOGIN_SUCCESS)
            return;
        // Received files go to the client's own folder (the user's FileTransferPath setting).
        KovSetting::GetInstance()->SetStringValue(QStringLiteral("FileTransferPath"), root + "/recv",
                                                  KovSetting::kUserScope);
        // The friends of the account, as the program's start-up wires the friend manager in.
        friends->Init(CUser::GetInstance()->GetSysID());
        friends->ReqToGetFriendsList();
        fallback.start(15000);
    });
    const qint32 show = 7;
    const QString account = QString::fromLocal8Bit(argv[4]);
    const QString password = QString::fromLocal8Bit(argv[5]);
    manager->Login(account, password, &show);
    // A login whose first request the operator never answered (it can come while the operator's
    // servers are still starting) is cancelled and asked again, every 20 s.
    bool answered = false;
    QObject::connect(manager, &LoginManager::SigLoginResult, [&answered] { answered = true; });
    QTimer retry;
    QObject::connect(&retry, &QTimer::timeout, [&] {
        if (answered) {
            retry.stop();
            return;
        }
        manager->CancleLogin();
        manager->Login(account, password, &show);
    });
    retry.start(20000);

    const mireltest::CommandReader commands([](const QString& line) { Run(line); });
    const int code = app.exec();
    if (g_window)
        g_window->ForceClose();
    delete g_window.data();
    KOVXU::VideoServices::setInstance(nullptr);
    KOVXU::RichInputServices::setInstance(nullptr);
    chatlink.Stop();
    return code;
}
