// The video message widget: the small panel embedded in the chat windows and the video message
// dialog through which the user previews the camera, records a video message of at most 60 seconds
// with its frame picture, sends it, and plays received message videos and feed videos. The media
// manager draws the camera picture and the playback into the video area's native window, which
// the widget lends it; an overlay (SnapProgressLabel) over the video area shows the frame picture
// to click, and the upload and download percentages and failure texts.
//
// The widget keeps a state its hosts read (videoState()):
//   0 idle (or reset by a media event),     1 previewing, nothing to play,
//   2 preview ended, nothing to play,       3 recording,
//   4 recorded, waiting to be sent,         5 uploading (sent),
//   6 downloading,                          7 playing,
//   8 shown and ready to play,              9 upload failed while offline.
// Every media event of the program whose text is not a voice clip resets it to 0 before it is
// handled, so it reflects the last media event seen anywhere.
//
// A recording is named by its local id (a UUID text with "_" for "-"), stored as
// "<Video folder>/<id>.mp4", with its frame picture "<Image folder>/<id>.jpg" made from a raw
// snapshot in the "Temp" folder. Ids are taken from file base names, never from positions in a
// path. A message video plays only from inside the user's own folder.
//
// Everything it asks of the program goes through VideoServices. GUI thread only.
#pragma once

#include "client/UI/Widget/Video/SnapProgressLabel.h"
#include "client/UI/Widget/Video/VideoServices.h"
#include "client/UI/Widget/Video/ui_VideoMainWidget.h"
#include "client/logic/Message/CMessage.h"

#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

class QTimer;

namespace KOVXU {

class VideoWidget : public QWidget
{
    Q_OBJECT
public:
    explicit VideoWidget(QWidget* parent = nullptr);
    ~VideoWidget() override;

    // ---- What the hosts call ----
    // Record controls and the camera preview; the preview's result (0, or -1 refused).
    int switchToRecordMode();
    void resetVideo();
    void updatePlayButton();
    int videoState() const { return m_iState; }
    int videoWindowId();
    QString videoFilePath() const { return m_strRecordFile; }
    QSize widgetSize() const { return size(); }
    void setSendVideoButtonEnabled(bool enabled);
    bool sendVideoButtonEnabled() const;
    void finishRecord();
    void releaseVideoWindow();
    void stopRecordVideo();
    void stopPlayingVideo();
    // Plays a video: the file and its context (empty: the own recording; one entry: a feed video;
    // three: message id, peer, "group" or "friend").
    void PlayVideo(const QString& file, const QStringList& playInfo);
    void setVideoUploadingState(const QString& jpgFile);
    void setVideoDownloadingState();
    // The download overlay with its failure text at once (a download that could not start).
    void showDownloadFailure();
    void setUploadFailed();
    void setUploadFailedOffline();
    void showProgressBar();
    void hideProgressBar();

    // ---- Read-outs for the hosts' warnings and for tests ----
    QString playFile() const { return m_strPlayFile; }
    QStringList playInfo() const { return m_lstPlayInfo; }
    QString localId() const { return m_strLocalId; }
    int transferState() const { return m_iTransferState; }
    int totalSeconds() const { return m_iTotalSeconds; }
    int snapOffsetX() const { return m_iSnapOffsetX; }
    QString snapJpgFile() const { return m_strSnapJpgFile; }
    SnapProgressLabel* snapLabel() const { return m_pSnapLabel; }
    // How long stopRecordVideo waits between the snapshot and the stop (150 ms).
    void setSnapshotWaitMs(int ms) { m_iSnapshotWaitMs = ms; }

    Ui::VideoMainWidget* m_pUi;

signals:
    void signalSendRecordedVideoFile(QString jpgFile, QString videoFile, QString localId = QString());
    void signalStopToPlayVidoe();
    void signalStartRecodVedio();
    void Signal_UploadFailed(QString localId);
    void signalRequestDownloadVideo(QStringList playInfo);
    void signalSnapLabelClicked();
    // A feed video cannot play (deleted, or missing after a click): the player dialog closes.
    void signalClosePlayer();

public slots:
    void playVideoPrivate();
    void onFeedDownloadEvent(int result, const QString& feedId, int kind, const QString& file,
                             bool downloading);
    void onMessageMultiMediaFileDownloadEvent(const CMessage& message, int result, bool downloading);
    void onClickedButtonGroup_0(int id);
    void onTimerOut();
    void onRecordMinTimerOut();
    void initPlayMode();
    int initRecordMode();
    void onClickPlayVideoButton();
    void onClickPlayStopButton();
    // Starts a recording; false when it was refused, the window then as it was before.
    bool onClickStartRecordButton();
    void onClickPauseRecordButton();
    void onClickSendRecordButton();
    void onClickRestartRecordButton();
    QString GetVideoRecordPath();
    QString GetSnapShootPath();
    int startPreviewVideo();
    void startPlayVideo();
    // 0 when the recording started, else the media layer's refusal code.
    int startRecordVideo();
    // What the window says of a refused start with the media layer's code.
    static QString RecordRefusalText(int code);
    void slotMediaPlayingProgress(const QString& file, int progress, int total, int level);
    void slotMediaRecordStatus(int status, const QString& file);
    void slotMediaEvent(int event, int type, const QString& text);
    void slotNetStatus(int status);
    void slotSnapLabelClicked();
    void slotRefleshStatus();
    void OnDisableUpdate();
    void setVideoSize(int bytes);
    void Slot_reBrokenTransferFailed(const QString& id);
    void slotMediaRecordFinished(const QString& file, int type, int milliseconds);
    void Slot_StartUploadVideoProgress(const QString& id);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void connectMediaSignals();
    void applyDefaultLayout();
    void fitLayoutToFrame();
    void showSnapshotOverlay();
    void stopOtherPlayback();
    void setDownloadFailed();
    // The frame picture of the play file, else the camera background.
    QString framePicture() const;
    // A fresh overlay for a transfer: the old one deleted, the wait cursor, nothing on clicked().
    SnapProgressLabel* newTransferOverlay();
    QRect overlayGeometry() const;
    // Ends the overlay's progress with a text: no animation, no info, no size label.
    void showOverlayFailure(const QString& text);
    // Asks the media manager to play `file` here after stopping what plays elsewhere; false when
    // the video area is busy.
    bool playHere(const QString& file);
    // The file lies inside the current user's folder.
    bool insideUserFolder(const QString& file) const;
    void setTotalSeconds(int seconds);
    // The send of the recording; true when it went to the host.
    bool sendRecording();
    void playReady();

    QTimer* m_pCountdownTimer;
    QTimer* m_pRecordMinTimer;
    QTimer* m_pRefreshTimer;
    int m_iRemainSeconds = 60;
    QString m_strRecordFile;
    QString m_strPlayFile;
    QString m_strSnapBmpFile;
    QString m_strSnapJpgFile;
    int m_hVideoWnd = -1;
    QString m_strLocalId;
    QPointer<SnapProgressLabel> m_pSnapLabel;
    QPointer<VideoServices> m_pServices;  // whose signals the widget follows
    QStringList m_lstPlayInfo;
    bool m_bUserClickedPlay = false;
    bool m_bPlayRequested = false;
    int m_iTransferState = 0;
    int m_iTotalSeconds = 0;
    int m_iSnapOffsetX = 5;
    int m_iState = 0;
    bool m_bPlayOwnRecord = false;
    QString m_strLastRecordFile;
    bool m_bUploadStarted = false;
    bool m_bRefreshConnected = false;
    bool m_bPlayStarted = false;  // the media manager took the last play request
    // The connection went while the shown download ran: its failure is the loss.
    bool m_bDownloadOffline = false;
    int m_iSnapshotWaitMs = 150;
};

}  // namespace KOVXU
