/*
 * Binds the widgets' service interface to the running program: calls are forwarded to the
 * managers' singletons, and the managers' signals are emitted again as the interface's own, with
 * enums turned into plain ints. The relays are made once, when the program's object is built,
 * while the forwarding calls look their manager up anew and keep nothing. One file-wide pointer
 * holds the installed object, which the widgets fetch through instance(), so setInstance must come
 * before the first widget is built. Feed calls go through a separately installed pair of functions
 * and answer false until that pair is set.
 */
#include "client/UI/Widget/Video/VideoServices.h"

#include "client/UI/Base/MsgListWidget/MediaProgressRegistry.h"
#include "client/UI/Base/TipDlg.h"
#include "client/UI/Base/XMessageBox.h"
#include "client/api/MediaManager.h"
#include "client/core/MissingServices.h"
#include "client/logic/Login/CUser.h"
#include "client/logic/Login/LoginManager.h"
#include "client/logic/Message/MessageManager.h"
#include "client/logic/Transfer/DownloadService.h"

namespace KOVXU {

namespace {

// Not owned: whoever installs the object keeps it alive and has to install null before destroying
// it, or the next instance() call would hand out a dangling pointer.
VideoServices* g_services = nullptr;

// The one feed source, built on first use, so it can be set or asked at any point of start-up
// whatever the order in which the statics of other files are initialised.
FeedVideoSource& Feeds()
{
    static FeedVideoSource source;
    return source;
}

MediaManager* Media()
{
    return MediaManager::GetInstance();
}

// The program's managers.
class ProgramVideoServices : public VideoServices
{
public:
    // Needs the media, message and login managers to be obtainable at this moment. Each relay has
    // this object as its context, so Qt drops the connections when the object is destroyed and no
    // lambda runs on a dead pointer.
    ProgramVideoServices()
    {
        MediaManager* media = Media();
        connect(media, &MediaManager::signalMediaEvent, this,
                [this](E_MediaEventType event, MultiMediaFileType type, const QString& text) {
                    emit MediaEvent(static_cast<int>(event), static_cast<int>(type), text);
                });
        connect(media, &MediaManager::signalMediaRecordStatus, this,
                [this](E_MediaRecordStatus status, const QString& file) {
                    emit MediaRecordStatus(static_cast<int>(status), file);
                });
        connect(media, &MediaManager::signalMediaRecordFinished, this,
                [this](const QString& file, MultiMediaFileType type, int ms) {
                    emit MediaRecordFinished(file, static_cast<int>(type), ms);
                });
        // No enum among the arguments needs a cast, so signal is chained to signal without a
        // lambda.
        connect(media, &MediaManager::signalMediaPlayingProgress, this, &VideoServices::MediaPlayingProgress);
        CMessageMgr* messages = CMessageMgr::GetInstance();
        connect(messages, &CMessageMgr::Signal_MessageMultiMediaFileDownloadEvent, this,
                [this](const CMessage& message, DownloadFileResult result, bool downloading) {
                    emit MessageDownloadEvent(message, static_cast<int>(result), downloading);
                });
        connect(messages, &CMessageMgr::Signal_StartUploadVideoProgress, this,
                &VideoServices::UploadProgressStarted);
        connect(messages, &CMessageMgr::Signal_reBrokenTransferFailed, this,
                &VideoServices::ResumedUploadFailed);
        connect(LoginManager::GetInstance(), &LoginManager::SigNetworkStatus, this,
                [this](NetStatus status) { emit NetworkStatus(static_cast<int>(status)); });
    }

    QString MyUserId() override { return CUser::GetInstance()->GetUserID(); }
    bool IsOffline() override { return CUser::GetInstance()->IsOffline(); }

    bool IsPreviewing() override { return Media()->IsPreviewing(); }
    bool IsRecording() override { return Media()->IsRecording(); }
    bool IsMediaLocked() override { return Media()->IsMediaLocked(); }
    bool GetRecordingVideoFile(QString& file) override { return Media()->GetRecordingVideoFile(file); }
    bool GetRecordingAudioFile(QString& file) override { return Media()->GetRecordingAudioFile(file); }
    bool GetPlayingVideoFile(QString& file) override { return Media()->GetPlayingVideoFile(file); }
    bool GetPreviewInfo(int& type, int& window) override { return Media()->GetPreviewInfo(type, window); }
    int PreviewStart(int type, int window, int x, int y, int width, int height) override
    {
        return Media()->PreviewStart(type, window, x, y, width, height);
    }
    int PreviewStop() override { return Media()->PreviewStop(); }
    int MediaRecordStart(int type, const QString& file, int window, int x, int y, int width,
                         int height) override
    {
        return Media()->MediaRecordStart(type, file, window, x, y, width, height);
    }
    int MediaRecordStop() override { return Media()->MediaRecordStop(); }
    int VideoSnapShoot(const QString& file) override { return Media()->VideoSnapShoot(file); }
    int PlayMediaStart(int type, const QString& file, int window, int x, int y, int width,
                       int height) override
    {
        return Media()->PlayMediaStart(type, file, window, x, y, width, height);
    }
    int PlayMediaStop() override { return Media()->PlayMediaStop(); }
    bool CheckVideoPlayConflict(int window, int& code) override
    {
        return Media()->CheckVideoPlayConflict(window, code);
    }
    int GetAudioCaps(int& inputCount, int& outputCount, QStringList& inputNames,
                     QStringList& outputNames) override
    {
        return Media()->GetAudioCaps(inputCount, outputCount, inputNames, outputNames);
    }
    int GetVideoCaps(int& count, QStringList& names) override { return Media()->GetVideoCaps(count, names); }
    int VideoSystemAdvancedSetting() override { return Media()->VideoSystemAdvancedSetting(); }

    int GetMessageByIndex(const CMessageIndex& key, CMessage& out) override
    {
        return CMessageMgr::GetInstance()->GetMessageByIndex(key, out);
    }
    float GetUploadProgress(const QString& id) override
    {
        return CMessageMgr::GetInstance()->GetUploadProgress(id);
    }
    float DownloadPercent(const QString& id) override
    {
        return MediaProgressRegistry::GetInstance()->GetPercent(id);
    }
    bool IsUrlDownloading(const QString& url, const QString& file) override
    {
        return CDownloadService::GetInstance()->IsUrlDownloading(url, file);
    }

    bool FeedVideo(const QString& feedId, FeedVideoInfo& out) override
    {
        // An empty std::function throws when called, so the member is tested first; with no source
        // installed the answer is false, as for an unknown feed, and out stays untouched.
        return Feeds().video && Feeds().video(feedId, out);
    }
    bool RequestFeedDownload(const QString& feedId, const QString& file) override
    {
        // False covers both a missing source and a source that could not start the download.
        return Feeds().download && Feeds().download(feedId, file);
    }

    void ShowMessage(QWidget* parent, const QString& title, const QString& text, int icon) override
    {
        XMessageBox::showMessage(parent, title, text, icon);
    }
    void ShowTip(QWidget* parent, const QString& title, const QString& text, int icon) override
    {
        TipDlg::showTip(parent, title, QString(), text, icon, false);
    }
};

}  // namespace

VideoServices::VideoServices() = default;
VideoServices::~VideoServices() = default;

VideoServices* VideoServices::instance()
{
    return &InstalledServices(g_services, "KOVXU::VideoServices");
}

// The result is not installed here: the caller has to keep the pointer and pass it to setInstance
// itself.
std::unique_ptr<VideoServices> VideoServices::makeProgramServices()
{
    return std::make_unique<ProgramVideoServices>();
}

void VideoServices::setInstance(VideoServices* services)
{
    // VideoWidget connects to the object it finds at construction but makes its later calls
    // through instance(), so replacing the object under a living widget leaves its signals tied to
    // the former one.
    g_services = services;
}

void VideoServices::setFeedSource(FeedVideoSource source)
{
    // Both functions are replaced together; if only one of them is set, the call that needs the
    // other answers false.
    Feeds() = std::move(source);
}

}  // namespace KOVXU
