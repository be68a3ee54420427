// The one-to-one chat window: one per peer account, kept by whoever opens it (the friends list,
// the main window) in a map keyed by the peer and raised instead of opened twice. It shows the
// peer's head picture, name, signature and presence in the title area, the chat area (message
// view and input panel) on the left, and a right-hand panel of four pages (message history, file
// transfers, video message, voice call) that open and close with their buttons.
//
// Plain use by an owner:
//   auto* w = new KovChatDlg(nullptr);
//   w->setTitleData({peerId, headPath, name, signature});  // or setTartetAccount(peerId)
//   w->show();
//   w->appendRecvMessage(message, senderName);             // every received message of the peer
// The window deletes itself when closed; ForceClose closes it without a question (logout).
//
// Sending: the chat area shows an own message and hands it here; the window refuses it for a
// blacklisted peer, an empty text or while offline (then the window closes), else builds the send
// request and gives it to the message manager. Receipts and failures come back as status texts.
//
// Receiving: until the first show received messages wait in order; from then on they are
// appended at once. A shown message gets a "read" report when it asks for one and the window is
// visible; messages that waited for the first show always get one. While the user is invisible
// the message manager holds reports, except for peers the window puts on its peer list: after
// the user sent to the peer within 300 s and a receipt from the peer came in. The automatic reply
// while away goes out for a newly arrived message only, at most once per peer every 300 s.
//
// Voice messages (KovChatDlgMedia.cpp): a click on a voice link plays it (a click on the playing
// one stops it); received voices are registered in arrival order with their anchor numbers, and
// while the window is active the next registered voice starts 100 ms after one ends, until 300 s
// after the last automatic end. The record, video and call buttons follow the media manager's
// events. A call runs in the call page; its outcome is a status line of the chat.
//
// File transfers (KovChatDlgFiles.cpp), one transfer per row of the file page:
//   offer    chosen -> refused by a check (a notice) | queued (no free place of 5) | held (the
//            component's network is down) | offered (command 301) -> a send row on answer "0";
//            only offers that went out hold one of the 5 places, which the close notice frees
//            (and the oldest queued offer starts); cancel at any time (command 304).
//   receive  invitation (a receive row, possibly resuming a kept ".tmp" file of the same name,
//            size and date) -> accepted into "<name>.tmp" with a resume record, or rejected
//            (command 303) -> progress -> closed: "0" renames the ".tmp" file (checked; a name in
//            use gets a number) and deletes the record; other codes keep it for a later resume.
// Network loss, the peer becoming unreachable and closing the window or the page cancel all.
//
// The video page is the video message widget (record, send, download and play video messages);
// the call page is the call panel.
//
// Everything runs on the GUI thread.
#pragma once

#include "client/UI/Chat/FileTsWidget.h"
#include "client/UI/Chat/ui_KovChatDlg.h"
#include "client/UI/Widget/BChatDialog.h"
#include "client/api/MediaObserver.h"
#include "client/api/MessageData.h"
#include "client/api/MessageXmlObj.h"
#include "client/logic/Friend/FriendRecords.h"
#include "client/logic/Login/CUser.h"
#include "client/logic/Message/CMessage.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QMutex>
#include <QtCore/QPair>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimer>

class QPushButton;

namespace KOVXU {

class KovChatDlg : public BChatDialog, public Ui::KovChatDlg, public NetObserver, public MediaObserver
{
    Q_OBJECT
public:
    explicit KovChatDlg(QWidget* parent = nullptr);
    ~KovChatDlg() override;

    // The peer by account alone.
    void setTartetAccount(const QString& account);
    // Exactly four entries: peer user id, head-picture path, display name, signature; a list of
    // another length is ignored.
    void setTitleData(const QStringList& data);
    void setFriendHeadPic(const QString& path, bool setTitleIcon);
    void setDisplayName(const QString& name);
    void setSignature(const QString& text);
    // The peer's presence code as decimal text.
    void setPrecenceStatus(const QString& text);
    void setFriendSysID(const QString& sysId);
    // For a stranger's window: shows the warning bar and asks for the common settings, whose
    // answer (OnSetNoticeByStrangerPS) says how the stranger found the user.
    Q_INVOKABLE void queryStrangerNoticeSetting();
    void showMessageHistory();

    // A received message of this peer; false only while the window is closing.
    bool appendRecvMessage(const CMessage& message, const QString& senderName);
    // A local notice line; true when nothing was shown (the window is closing).
    bool appendReceivedMsgToMsgList(const QString& text);
    // Stores a local notice in the conversation and makes it the peer's recent-session entry.
    void saveNoticeToHistory(const QString& text);

    bool IsVoiping() const { return m_bCallRunning; }
    void markRestoreBlockedStatus() { m_bRestoreBlockedPending = true; }
    void setBlockedSummary(const CFriendSummary& summary) { m_blockedSummary = summary; }
    void showVoipStatus(int code, const QString& text) { OnShowVoipStatus(code, text); }
    void handleVoipFromMainWindow(int action);
    // Kind 3 brings the call page of the right-hand panel forward (a call accepted in the call
    // tip, while another page may be shown); other kinds change nothing.
    Q_INVOKABLE void switchRightPanel(int kind);
    void addVoipSessionId(int id);
    void CancelAudioRec();
    virtual void ForceClose();

    // ---- File transfers ----
    bool CanSendFile();
    QStringList onSelectLocalFile();
    void SendFileInvite(const QString& path, QString& sessionId);
    void WaitSendFileInvite(const QString& path, QString& queueKey);
    void appendFileTSWidget(const MessageSendFileResultEvent& answer);
    void appendFileTSWidget(const MessageFileInvite& invite);
    void RecvFtAcceptedNotify(const MessageFileAcceptedNotify& notify);
    void RecvFtStateNotify(const MessageFileState& state);
    void RecvFtCloseNotify(const MessageCloseFileTransNotify& notify);
    void closeAllFt();
    void NetChangeTocloseAllFt();
    // The peer's further offers are declined as busy (one notice for a run of them).
    void FileOffersDeclined();
    QString GetName(const QString& sessionId) const { return m_mapFtName.value(sessionId); }
    QString GetPath(const QString& sessionId) const { return m_mapFtRecvPath.value(sessionId); }
    // A path under which no file exists yet: path itself, else "name(n).ext" in the same folder.
    static QString GetFileName(const QString& path);
    // The texts of an offer answer code and of a close code without a case of its own.
    static QString OfferAnswerText(const QString& code);
    int runningOffers() const { return m_vecFtRunning.size(); }
    int queuedOffers() const { return m_vecFtQueued.size(); }
    QStringList heldFtMessages() const { return m_listFtMessage; }
    QMap<QString, QString> ftNames() const { return m_mapFtName; }
    QMap<QString, QString> ftRecvPaths() const { return m_mapFtRecvPath; }

    // ---- Voice messages and video ----
    int videoState() const { return m_iVideoState; }
    QStringList registeredAudioNames() const { return m_listAudioNames; }
    QList<int> registeredAudioAnchors() const { return m_listAudioAnchors; }
    QString playingAudio() const { return m_strPlayingAudio; }
    bool autoPlayEnabled() const { return m_bAutoPlayEnabled; }
    bool keepAutoPlaying() const { return m_bKeepAutoPlaying; }
    int recordedSeconds() const { return m_iRecordedSeconds; }
    bool isHermit() const { return m_bHermit; }
    bool endedByMe() const { return m_bEndedByMe; }

    // NetObserver, MediaObserver.
    void NetStatusChange(int status) override;
    void CloseAudioOrVedioOrVoIP() override;

    QString target() const { return m_target; }
    int presence() const { return m_iPrecenseStatus; }
    bool isBlacklisted() const { return m_bBlacklisted; }
    bool isClosing() const { return m_bHasBeenDestroyed; }
    bool hasBeenShown() const { return m_bShownOnce; }

    // The built-in timers' interval (300000 ms); tests shorten it.
    static void SetReportWindowMs(int ms);
    static int ReportWindowMs();

signals:
    void signalCreateRide8FromKovChatDlg(QString id);
    void signalLoolkFriendDetailsFromKovChatDlg(QString id);
    void signalLookSelfDetailsChatDlg();
    void sigShowListFtMessage();
    void signalShareFriendChatDlg(QString data, QString kind);
    void signalShareBroadcastChatDlg(QString data, QString kind);
    void requestAddStrangerAsFriend(QString id);
    void rqustVcCll();
    void signalAutoPlayNextAudioFile(QString file);
    void signalVoipStarted(bool started);
    void signalRestoreBlockedStatus(QString id, CFriendSummary summary);
    void updateSessionList(QString id);
    void signalFSwidgetIfExist();
    void fileTransferRequested(QStringList files);
    // The owner fills `messages` (synchronously) with what it held back for the peer.
    void signalIMGetBlockedMsg(QString peer, QList<CMessage>& messages);

public slots:
    void setAutoPlayEnabled(bool on) { m_bAutoPlayEnabled = on; }
    void onSetVoipCallButtonEnabled(bool enabled);
    void slotDisableVoipButton(bool running, bool peerUnknown);
    void slotHasInvateVoip();
    void OnShowVoipStatus(int code, const QString& text);
    void OnShowVoipNoteAndTime(int code, const QString& text, bool endedByMe);
    void OnGetRecordVideoStatus(bool& busy);
    void OnCloseRightWidget();
    void slotStopAutoPlayAudio();
    void slotAutoPlay();
    void slotDownloadVideoFile(const QStringList& data);
    void onSendRecordedVideoFile(const QString& snapshot, const QString& file, const QString& messageId);
    void onMessageMultiMediaFileUploadEvent(const CMessage& message, int result, bool videoSnap);
    void onClickedLinkUrl_toPalyAudio(const QString& scheme, const QString& link);
    void onClickedLinkUrl_toPalyVideo(const QString& scheme, const QString& link);
    void slotMediaEvent(int event, int type, const QString& file);
    void slotStartVedio();
    void slotMediaRecordFinished(const QString& file, int type, int milliseconds);
    void slotNetStatus(int status);
    void slotStopReceiveAndAutoPalyAudio();
    void OnVoipStatusChanged(int code);
    void OnVoipStyleChanged(int style);
    void onFileTsFileSelected(const QString& path);
    void slotfileTransferRequested(const QStringList& paths);
    void slotAcceptFile(QString sessionId, QString path, unsigned long offset);
    void slotReAcceptFile(QString sessionId, QString path, unsigned long offset, KOVXU::RETRANSTYPE kind);
    void slotRejectFile(QString sessionId);
    void slotCancelFile(QString key);
    int RemoveDataForCancel(const QString& key);
    void FileTsCheckin();
    void SetNoticeByFt();
    void slotShowListFtMessage();
    void onFriendInformationChanged(const QString& friendId, const QString& typeChanged,
                                    const QString& content);
    void slotShareFriendChatDlg(const QString& messageId);
    void slotShareBroadcastChatDlg(const QString& messageId);
    void slot_RealNetStatus(int state);
    // A black-list change was answered (result code "0": done).
    void OnSetBlackList(const QString& retCode);
    void OnSetNoticeByStrangerPS(bool enabled);
    void onSendMsg(const QString& messageId, const QString& text, const QString& picture);
    void onSendAudioRecordFile(const QString& file, const QString& messageId);
    void onSendEmojiFile(const QString& messageId, const QString& alt, const QString& ttid);
    void onClickedDisplayNameLabel(const QString& id);
    void onTitleBarFunctionButtonClicked(int button, const QString& id);
    void onMousePressedChatBaseDlg(const QString& id);
    void onShowRightWidget(int kind, int page = 0);
    void onClickedButtonAtInputWidget(int button, bool checked);
    void onClickedLinkUrl_toOpenFile(const QString& scheme, const QString& data);
    void onClickedLinkUrl_toOpenFileFloder(const QString& scheme, const QString& data);
    void onClickedLinkUrl_toOpenImage(const QString& scheme, const QString& data);
    void onClickedLinkUrl_toReSend(const QString& scheme, const QString& data);
    void onClickedLinkUrl_toDelete_aMsgHistory(const QString& scheme, const QString& data);
    void onClickedRightuttonGroup(int index);
    void onClickedPushButton(bool checked);
    void onClickedRightPushButtonRightX(bool checked, QPushButton* button = nullptr);
    void onReceiveMessageReport(const CMessage& message, MessageStatus status);
    void Slot_MessageSendFailed(const QString& messageId);
    void SlotUpdateMyInfoResult(bool ok, const QString& text);
    void SetNotice();
    void slotClickedLookFriednDetails();
    void slotClicdkedLookSelfDetails();
    void slotFSwidgetIfExist();
    void slotHistoryDeleted(const QString& messageId);
    void slotHistoryClear();
    void slotStartToBlockMsgStatus();
    void onLoadFinished();
    void AudioVedioSetVoIP(bool enabled);
    void AudioVedioSetVoIP() { AudioVedioSetVoIP(true); }

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void intializeUI();
    void initConnections();
    void setMyHeadPic();
    void showPeerHead(const QString& path);
    void showPresenceNotice(int presence);
    void RefreshButtonStatus();
    void setBlockedLook(bool blocked);
    void layoutRightPanel(int page);
    void resizeForRightPanel(bool wide);
    bool isBlackListBlocked();
    // Sends or holds a "read" report; withVisibility also asks for a shown, not minimised window.
    void answerRead(const CMessage& message, bool withVisibility);
    void showHeldMessages(const QList<CMessage>& messages);
    // Takes the messages an earlier run left unread for the peer, once per window.
    void takeStoredUnread();
    void maybeAutoReply(const CMessage& message);
    void markSent();
    // A transfer check before closing: false when the user refused.
    bool confirmTransfersClosed();
    QString peerAddress() const { return m_strPeerAddress; }
    // A file a view link names may be opened: this window showed it as the user's own, it was
    // received into a recorded path, or it lies in the user's own folder.
    bool isOpenablePath(const QString& path) const;
    void rememberOwnFile(const QString& path);
    MessageSendMsgRequest baseRequest(const QString& messageId, const QString& to) const;
    // Voice playing: a voice by its file path, and the scripts of the two views.
    void playByName(const QString& path);
    // A voice that came back with its file plays at once when the window is active, nothing
    // plays, it is registered and automatic playing is on.
    void maybeAutoPlayArrived(const QString& path);
    void runAudioScript(const QString& function, const QString& anchor);
    bool mediaIdle();
    void setMediaButtons(bool audio, bool video, bool call);
    void startCall();
    // File transfers: the notices (show, hold, record) and what frees a transfer's place.
    void ftShow(const QString& text);
    void ftShowOrHold(const QString& text);
    void dropEmptyPartial(const QString& sessionId);
    void ftRecord(const QString& text);
    void ftForget(const QString& sessionId);
    bool sendHeldOffer(const MessageSendFile& request, QString& sessionId);
    void drainFileSendWait();
    void deleteMatchingTransport(const QString& sessionId);
    bool writeResumeRecord(const QString& sessionId, const QString& target);

    // File transfer bookkeeping.
    QMap<QString, MessageFileInvite> m_mapFtInvite;
    QMap<QString, QString> m_mapFtRecvPath;
    QMap<QString, QString> m_mapFtName;
    QStringList m_listFtMessage;
    QList<QPair<QString, QString>> m_vecFtRunning;
    QList<QPair<QString, QString>> m_vecFtQueued;
    int m_iFtType = -1;
    QList<MessageSendFile> m_listFileSendWait;
    QMutex m_csFileSendWait;
    QString m_strPeerAddress;
    QString m_target;
    QString m_strPeerHeadPath;
    QString m_strMyUserId;
    bool m_bShownOnce = false;
    QList<CMessage> m_queuedMessages;
    QList<CMessage> m_secondMessages;
    // Taken when the peer is set (before the list that opened the window clears their count) and
    // shown with the held messages once the view has loaded.
    QList<CMessage> m_storedUnread;
    bool m_bStoredUnreadTaken = false;
    QStringList m_queuedTexts;
    QString m_strLastQueuedText;
    int m_iPrecenseStatus = 8;
    QString m_strPlayingAudio;
    QString m_strRecordedFile;
    int m_iRecordedSeconds = 0;
    QStringList m_listAudioNames;
    QList<int> m_listAudioAnchors;
    QString m_strLastFinishedAudio;
    bool m_bAutoPlayEnabled = false;
    bool m_bKeepAutoPlaying = false;
    QTimer m_autoPlayTimer;
    QTimer m_reportReleaseTimer;
    QTimer m_sentRecentlyTimer;
    int m_iVideoState = 0;
    QString m_strAudioFolder;
    QString m_strCurrentVideoLink;
    int m_iFileSendNetState = -1;
    bool m_bCallRunning = false;
    bool m_bCallDisabledOffline = false;
    bool m_bOfflineNoticeShown = false;  // the bar shows "您已处于离线状态"
    bool m_bCallButtonDisabled = false;
    bool m_bGenericCallHead = false;
    CFriendSummary m_blockedSummary;
    bool m_bRestoreBlockedPending = false;
    bool m_bHasBeenDestroyed = false;
    bool m_bSentRecently = false;
    bool m_bBlacklisted = false;
    bool m_bEndedByMe = false;
    bool m_bHermit = false;
    // When the automatic reply last went to the peer (not set: none yet).
    QDateTime m_lastAutoReply;
    QSet<QString> m_ownFiles;
};

}  // namespace KOVXU
