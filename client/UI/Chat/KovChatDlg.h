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
// Calls, video messages and file transfers are not part of the window yet: their pages are
// stand-ins (ChatPanes.h) and a call never runs.
//
// Everything runs on the GUI thread.
#pragma once

#include "client/UI/Chat/ui_KovChatDlg.h"
#include "client/UI/Widget/BChatDialog.h"
#include "client/api/MediaObserver.h"
#include "client/api/MessageData.h"
#include "client/logic/Login/CUser.h"
#include "client/logic/Message/CMessage.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QMap>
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
    void showMessageHistory();

    // A received message of this peer; false only while the window is closing.
    bool appendRecvMessage(const CMessage& message, const QString& senderName);
    // A local notice line; true when nothing was shown (the window is closing).
    bool appendReceivedMsgToMsgList(const QString& text);
    // Stores a local notice in the conversation and makes it the peer's recent-session entry.
    void saveNoticeToHistory(const QString& text);

    bool IsVoiping() const { return m_bCallRunning; }
    virtual void ForceClose();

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
    void signalVoipStarted(bool started);
    void updateSessionList(QString id);
    void signalFSwidgetIfExist();
    void fileTransferRequested(QStringList files);
    // The owner fills `messages` (synchronously) with what it held back for the peer.
    void signalIMGetBlockedMsg(QString peer, QList<CMessage>& messages);

public slots:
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

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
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

    // File transfer bookkeeping (the transfers themselves are not part of the window yet).
    QMap<QString, QString> m_mapFtName;
    QMap<QString, QString> m_mapFtRecvPath;
    int m_iFtType = -1;
    QString m_strPeerAddress;
    QString m_target;
    QString m_strPeerHeadPath;
    QString m_strMyUserId;
    bool m_bShownOnce = false;
    QList<CMessage> m_queuedMessages;
    QList<CMessage> m_secondMessages;
    QStringList m_queuedTexts;
    QString m_strLastQueuedText;
    int m_iPrecenseStatus = 8;
    QString m_strRecordedFile;
    int m_iRecordedSeconds = 0;
    QTimer m_autoPlayTimer;
    QTimer m_reportReleaseTimer;
    QTimer m_sentRecentlyTimer;
    int m_iVideoState = 0;
    QString m_strAudioFolder;
    QString m_strCurrentVideoLink;
    int m_iFileSendNetState = -1;
    bool m_bCallRunning = false;
    bool m_bCallDisabledOffline = false;
    bool m_bCallButtonDisabled = false;
    bool m_bGenericCallHead = false;
    bool m_bHasBeenDestroyed = false;
    bool m_bSentRecently = false;
    bool m_bBlacklisted = false;
    // When the automatic reply last went to the peer (not set: none yet).
    QDateTime m_lastAutoReply;
    QSet<QString> m_ownFiles;
};

}  // namespace KOVXU
