// What the video message widget, its overlay and the device test dialog ask of the rest of the
// program: the media manager (devices, preview, recording, snapshots, playback and their conflict
// checks), the message manager (stored messages, upload progress), the download service, the
// download progress registry, the current user and the login manager's network status, the feed
// videos, and the modal boxes. They reach it through one replaceable object, so they can be built
// and tested without a session or a media component; the program's object (makeProgramServices),
// which the program's wiring installs, calls the program's managers and relays the signals the
// widgets follow.
//
// Feed videos come through FeedVideo and RequestFeedDownload, which the program's object asks of
// the feed source the program's wiring installs (the feed manager sits above this widget).
//
// GUI thread only.
#pragma once

#include "client/logic/Message/CMessage.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace KOVXU {

// What the widget needs of one feed: its video's address and play time in seconds.
struct FeedVideoInfo
{
    QString url;
    int playSeconds = 0;
};

// Where the program's object finds the feeds: the feed's video (false when the feed is not
// known), and the download of a feed's video into a file (false when it cannot start).
struct FeedVideoSource
{
    std::function<bool(const QString& feedId, FeedVideoInfo& out)> video;
    std::function<bool(const QString& feedId, const QString& file)> download;
};

class VideoServices : public QObject
{
    Q_OBJECT
public:
    ~VideoServices() override;

    // The services in use, which the program's wiring installs (a widget that finds none stops
    // the program). The caller keeps ownership of what it sets; null removes them.
    static VideoServices* instance();
    static void setInstance(VideoServices* services);
    // The program's services: the media, message and feed managers, the download service.
    static std::unique_ptr<VideoServices> makeProgramServices();
    // The feeds the program's object answers from; an empty source knows no feed again.
    static void setFeedSource(FeedVideoSource source);

    // ---- The current user and the network ----
    virtual QString MyUserId() = 0;
    // Own presence offline (8 or 0).
    virtual bool IsOffline() = 0;

    // ---- The media manager ----
    virtual bool IsPreviewing() = 0;
    virtual bool IsRecording() = 0;
    virtual bool IsMediaLocked() = 0;
    virtual bool GetRecordingVideoFile(QString& file) = 0;
    virtual bool GetRecordingAudioFile(QString& file) = 0;
    virtual bool GetPlayingVideoFile(QString& file) = 0;
    virtual bool GetPreviewInfo(int& type, int& window) = 0;
    virtual int PreviewStart(int type, int window, int x, int y, int width, int height) = 0;
    virtual int PreviewStop() = 0;
    virtual int MediaRecordStart(int type, const QString& file, int window, int x, int y, int width,
                                 int height) = 0;
    virtual int MediaRecordStop() = 0;
    virtual int VideoSnapShoot(const QString& file) = 0;
    virtual int PlayMediaStart(int type, const QString& file, int window, int x, int y, int width,
                               int height) = 0;
    virtual int PlayMediaStop() = 0;
    // Before playing into a window: false while a video recording (code 4) or a preview (9)
    // runs there; otherwise true with 1 audio playing, 2 video playing, 0 nothing.
    virtual bool CheckVideoPlayConflict(int window, int& code) = 0;
    virtual int GetAudioCaps(int& inputCount, int& outputCount, QStringList& inputNames,
                             QStringList& outputNames) = 0;
    virtual int GetVideoCaps(int& count, QStringList& names) = 0;
    virtual int VideoSystemAdvancedSetting() = 0;

    // ---- Messages, transfers ----
    // 0 with the stored message, else not found.
    virtual int GetMessageByIndex(const CMessageIndex& key, CMessage& out) = 0;
    // Bytes done / total of an upload, -1 when the message manager has no entry for the id.
    virtual float GetUploadProgress(const QString& id) = 0;
    // The percentage the download progress registry holds for the id, 0 when none.
    virtual float DownloadPercent(const QString& id) = 0;
    virtual bool IsUrlDownloading(const QString& url, const QString& file) = 0;

    // ---- Feeds ----
    // The feed's video; false when the feed is not known.
    virtual bool FeedVideo(const QString& feedId, FeedVideoInfo& out) = 0;
    // Asks for the feed's video to be downloaded into the file; false when it cannot.
    virtual bool RequestFeedDownload(const QString& feedId, const QString& file) = 0;

    // ---- Boxes ----
    // The message box (icon 0 success, 1 warning, 2 failure) and the tip box of refusals.
    virtual void ShowMessage(QWidget* parent, const QString& title, const QString& text, int icon) = 0;
    virtual void ShowTip(QWidget* parent, const QString& title, const QString& text, int icon) = 0;

signals:
    // The media manager's signals (signalMediaEvent, signalMediaRecordStatus,
    // signalMediaRecordFinished, signalMediaPlayingProgress).
    void MediaEvent(int event, int type, QString text);
    void MediaRecordStatus(int status, QString file);
    void MediaRecordFinished(QString file, int type, int milliseconds);
    void MediaPlayingProgress(QString file, int progress, int total, int level);
    // The message manager's: a message's media download, an upload's progress report, a resumed
    // upload that failed.
    void MessageDownloadEvent(CMessage message, int result, bool downloading);
    void UploadProgressStarted(QString id);
    void ResumedUploadFailed(QString id);
    // A feed video's download (result, feed id, kind, file, still downloading).
    void FeedDownloadEvent(int result, QString feedId, int kind, QString file, bool downloading);
    // The login manager's network status (-1 lost, 1 online, 2 other, 3 offline).
    void NetworkStatus(int status);

protected:
    VideoServices();
};

}  // namespace KOVXU
