// The broadcast window of the main program: a frameless dialog titled "广播" whose upper part
// composes a broadcast (text with emotions and @friend mentions, one attachment: a picture, a
// screenshot, a voice clip, a video clip or a shared chat message; the sharing row) and whose lower
// part is the feed list page. There is one per process; the main window creates it without parent
// and with delete-on-close off, so closing only hides it.
//
// Sending: the checks run first (a voice recording open, nothing to send, a voice or video clip
// with sharing ticked, a file above 1 MiB except video, a text above 350 units); then the state
// goes to "sending" with the controls disabled until the feed manager answers "sent" (composer
// emptied) or "failed" (text and attachment kept for a retry). The status label over the text
// area shows the state and hides itself a second after a final one.
//
// Closing empties the composer and the feed list; Escape only hides the window and keeps both.
// While hidden, the window keeps its registrations, so send results, media events and network
// changes still reach it. It claims the media devices while it records (MediaObserver) and gives
// them back when they are free again.
//
// GUI thread only.
#pragma once

#include "client/UI/Base/BDialog.h"
#include "client/UI/Feed/BroadcastShare.h"
#include "client/UI/Widget/SendStatusLabel.h"
#include "client/api/MediaManager.h"
#include "client/api/MediaObserver.h"
#include "client/logic/Feed/CFeedMgr.h"
#include "client/logic/Login/CUser.h"
#include "client/logic/Message/CMessage.h"
#include "client/logic/Message/CMultiMediaInfo.h"

#include <QtCore/QPointer>
#include <QtGui/QPixmap>

class QAction;
class QMenu;
class QStatusBar;

namespace Ui {
class SendBrodcastWidget;
}

namespace KOVXU {

class ClickLabel;
class MakeVideo;
class MsgFaceWidget;
class VideoWidget;
class XBroadcastWidget;

class SendBrodcast : public BDialog, public NetObserver, public MediaObserver, public BroadcastShareComposer
{
    Q_OBJECT
public:
    static constexpr int kMaxUnits = 350;
    // Largest file of a picture or voice clip attachment (video clips have no limit).
    static constexpr qint64 kMaxFileBytes = 1048576;
    // Width of the resize strips along the borders.
    static constexpr int kBorder = 3;

    explicit SendBrodcast(QWidget* parent = nullptr);
    ~SendBrodcast() override;

    void setMainWindow(QWidget* window) { m_pMainWindow = window; }
    void setMicroblogBound(bool bound);
    // Asks the feed list page for its first page.
    void refreshBroadcastList();
    void RefreshButtonStatus();
    void setControlsEnabled(bool enabled);

    void NetStatusChange(int status) override;
    void CloseAudioOrVedioOrVoIP() override;

    // Shows pixmap as the attachment preview; pixmap becomes the scaled picture shown.
    void showFilePreview(QPixmap& pixmap);
    // Puts a stored chat message into the composer (its text and its media).
    void shareMessage(const CMessage* message);

    // What the window holds, for its hosts and tests.
    Ui::SendBrodcastWidget* form() const { return ui; }
    XBroadcastWidget* broadcastList() const;
    const CMultiMediaInfo& attachment() const { return m_multiMediaInfo; }
    bool attachmentShown() const;
    int voiceSeconds() const { return m_iVoiceSeconds; }
    int videoSeconds() const { return m_iVideoSeconds; }
    QString recordedFile() const { return m_strRecordedFile; }
    eLum::SendStatusLabel* statusLabel() const { return m_pStatusLabel; }
    MsgFaceWidget* faceWidget() const { return m_pFaceWidget; }
    QMenu* sendWayMenu() const { return m_pSendWayMenu; }
    ClickLabel* deleteLabel() const { return m_pDeleteLabel; }
    bool microblogBound() const { return m_pShare->microblogBound(); }

    // The sharing row's composer: the attachment, the send state, the publish after the share.
    CMultiMediaInfo ShareAttachment() const override { return m_multiMediaInfo; }
    void SetSendState(int state) override;
    void PublishAfterShare() override { publish(); }

signals:
    void sig_BindMicroblog(bool bound);

public slots:
    void slot_ChangeSendState(eLum::EM_SENDS_STATU state);
    void slot_SinaSendState(eLum::EM_SINA_SEND_STATU state);
    void slot_BindMicroblog(bool bound);
    void slot_UnBindMicroblog(bool ok);
    void OnBindMicroblog();
    void on_toolButtonExpression_clicked();
    void onInsertFace(QString path);
    void on_toolButtonPicture_clicked();
    void on_toolButtonScreenCut_clicked();
    void on_toolButtonVideo_clicked();
    void on_toolButtonVoice_clicked();
    void on_toolButtonToFriend_clicked();
    void slot_toolButtonVoiceEnabled();
    void on_toolButtonSend_clicked();
    void on_toolButtonWay_clicked();
    void sl_sendWayMenuTriggered(QAction* action);
    void sl_textChanged();
    void slot_deleteFile();
    // Removes the pasted picture's file unless it is being sent.
    void dropPastedPicture();
    void hideFaceWidget();
    void slotGetRecordedAudioFile(QString path, QString id);
    void slotSendRecordedVideoFile(QString thumbnail, QString video);
    void slotMediaRecordStatus(E_MediaRecordStatus status, QString file);
    void slotMediaEvent(E_MediaEventType event, MultiMediaFileType type, QString path);
    void slotStartVedio();
    void slotMediaRecordFinished(QString file, MultiMediaFileType type, int milliseconds);
    void slotShowMyProfile();
    void slotShareMessage2Broadcast(QString key, QString source);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void initLayout();
    void initStatusBar();
    void initVideoDialog();
    void connectMediaSignals();
    // The border strip under pos: 0 none, 1 top, 2 right, 3 bottom, 4 left (corners are none).
    int borderAt(const QPoint& pos) const;
    // The overwrite question when an attachment is shown; true when the new one may replace it.
    bool mayAttach();
    // The preview of a video clip from its thumbnail (the camera picture when it is missing);
    // returns the picture used.
    QString showVideoPreview(const QString& thumbnail);
    void showVoicePreview();
    void showDefaultPicturePreview(const QString& path);
    bool mediaDevicesFree() const;
    void setMediaButtonsEnabled(bool enabled);
    void releaseMediaDevices();
    void placeStatusLabel();
    void showSendTip(const QString& text);
    void pasteClipboard();
    // Hands the composed broadcast to the feed manager (the feed manager answers the send state).
    void publish();
    // The sharing row from the microblog platform list (not bound without a list).
    void refreshShareRow();

    Ui::SendBrodcastWidget* ui;
    int m_iCharCount = 0;
    bool m_bCounting = false;
    QMenu* m_pSendWayMenu = nullptr;
    QAction* m_pCtrlEnterAction = nullptr;
    QAction* m_pEnterAction = nullptr;
    MsgFaceWidget* m_pFaceWidget = nullptr;
    ClickLabel* m_pDeleteLabel = nullptr;
    QStatusBar* m_pStatusBar = nullptr;
    MakeVideo* m_pVideoDialog = nullptr;
    VideoWidget* m_pVideoWidget = nullptr;
    QString m_strText;
    CMultiMediaInfo m_multiMediaInfo;
    int m_iVoiceSeconds = 0;
    int m_iVideoSeconds = 0;
    QString m_strRecordedFile;
    QString m_strVideoThumbnail;
    // The file a pasted picture was saved to in the temporary folder: the window's own, removed
    // once it is no longer attached (sent, removed, replaced by another paste, or the window gone).
    QString m_pastedPicture;
    bool m_sending = false;  // from the sending state to its end (sent or failed)
    eLum::SendStatusLabel* m_pStatusLabel = nullptr;
    QString m_strResourceFolder;
    BroadcastShare* m_pShare = nullptr;  // the sharing row; the window's child
    QPointer<QWidget> m_pMainWindow;
};

}  // namespace KOVXU
