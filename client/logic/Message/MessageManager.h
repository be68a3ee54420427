// The message manager CMessageMgr: the process-wide owner of the send queue and the receiver of
// every message-related application event. Its send side turns the windows' requests into
// messages, stores them and hands them to the XMPP component (text) or to the upload of their
// medium first; its receive side turns received documents into messages, stores and signals them;
// send results and receipts move the stored statuses. GUI thread only.
//
// Each outgoing message is stored (status 1) before it is handed on, so a message the process
// could not send survives a crash or a kill: after the next login the manager sends every own
// one-to-one message the tables still hold at status 1 or 101 (`RecoverUnsentMessages`).
#pragma once

#include "client/api/MessageData.h"
#include "client/logic/Message/CMessage.h"
#include "client/logic/Message/RecentMessageKeys.h"
#include "client/logic/Message/TransferRecords.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QMultiMap>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

class CXML;
class MessageQueue;

Q_DECLARE_METATYPE(MessageRecvReadReport)
Q_DECLARE_METATYPE(VoIPMessage)

// The operator's one-to-many message service; the default of [Domain] MulticatJID as well.
extern const char* const MulticastServiceAddress;

// The key built from a received delivery or read report.
struct ReceivedReport
{
    QString m_strId;  // the reported message's m_strSeqID
    int m_iKind = MessageKind_OneToOne;
    CMessagePartner m_reporter;
    int m_iReportType = 0;  // 1 "read", 2 "recvandread", 0 otherwise ("received")
};

// What the manager keeps of a non-friend whose messages wait for the profile.
struct StrangerProfile
{
    QString m_strUserId;
    QString m_strAccount;
    QString m_strName;
    QString m_strPhotoUrl;
};

class CMessageMgr : public QObject
{
    Q_OBJECT
public:
    // The process-wide manager, created on the first call and kept until the process ends.
    static CMessageMgr* GetInstance();
    // The program uses GetInstance; a test makes managers of its own.
    CMessageMgr();
    ~CMessageMgr() override;

    static constexpr int kReceivedKeptPerPeer = 1024;

    MessageQueue* GetMessageQueue() const { return m_messageQueue; }

    // ---- Sending ----------------------------------------------------------------------------
    int SendOneToOneMessage(MessageSendMsgRequest request);
    int SendOneToMoreMessage(const QString& msgId, const QStringList& receivers, const QString& text,
                             const CMultiMediaInfo& media);
    int SendOneToMoreSMMessage(const QString& unused1, const QStringList& receivers, const QString& text,
                               const QString& unused4);
    int SendGroupPublicMessage(const QString& msgId, const QString& groupId, const QString& text,
                               const CMultiMediaInfo& media);
    // Called by the queue only: store, upload the medium first, or hand the text on.
    int SendMessageOut(CMessage& message);
    int SendMsgToXmpp(CMessage& message, QString& seqId, int& status);
    int SendOnetoOneMsgToXmpp(CMessage& message, QString& seqId);
    int SendOnetoMoreMsgToXmpp(CMessage& message, QString& seqId);
    int SendGroupMsgToXmpp(CMessage& message, QString& seqId);
    void SendMessageResponse(MessageSendReadResponse response);
    void GetHelpFromSecretary();
    bool canSMFriends(const QString& userId);
    bool IsFreeSM(const QString& idOrNumber);
    int RemoveMessage(const CMessage& message);
    int ResendStoredMessage(const CMessageIndex& key);
    int DeleteFriendMessages(const QString& userId);
    int DeleteGroupMessages(const QString& groupId);
    void SetOwner(const QString& owner);
    void SetMyID(const QString& id);
    // Hands every own one-to-one message stored at status 1 or 101 and not held by the queue to
    // the queue again, oldest first; the number handed on. Runs once per process, at the first
    // online notice of the queue (the previous run may have ended between store and send).
    int RecoverUnsentMessages();
    // The text of a one-to-one body read back from the message tables, which keep blanks as
    // "&nbsp;" and line breaks as "<br/>".
    static QString SentBodyFromStored(QString stored);
    // The stored messages from the peer that an earlier run received and ended before they were
    // read, oldest first. The peer's recent-session entry counts the newest received messages
    // that wait, of this run and of earlier ones; those of this run are held elsewhere and not
    // part of the list. The count is cleared, so they are handed over once.
    QList<CMessage> TakeStoredUnreadMessages(const QString& peerUserId);

    // ---- Receiving -------------------------------------------------------------------------
    int CallBack_RecieveImMessage(const MessageRecvdMessage& received);
    int CallBack_RecieveImNotice(const NoticeRecvdNotice& notice);
    int CallBack_RecieveImNotice(const MessageRecvdMessage& notice);
    int CallBack_RecieveGroupMessage(CXML& document);
    // Whether the received group message is a copy of one received already from the same
    // member under the same id (stored, or received by this run and not stored yet); notes it
    // otherwise.
    bool GroupCopy(const CMessage& message);
    int RecvMessage(const CMessage& message);
    // A received time (UTC, the document's format) in local time; now for none or a bad one.
    static QString LocalReceiveTime(const QString& utc);
    // Whether the session with the peer counts messages unread in the store.
    static bool CountedUnread(const QString& peerUserId);
    // Releases the waiting messages of a non-friend with the profile the address book sent.
    int Process_Cab_FriendDetail(const QList<StrangerProfile>& profiles);
    bool GetUnReadGroupMsgRecord(const QString& groupId, QList<CMessage>& out);
    // The number of senders not known as friends whose messages wait for their profile.
    int WaitingStrangers() const { return m_strangerMessages.uniqueKeys().size(); }
    bool HoldsMessagesOf(const QString& userId) const { return m_strangerMessages.contains(userId); }
    // Releases, as a friend's, the waiting messages of every sender who is a friend by now (the
    // friend list came after them).
    void ReleaseKnownSenders();

    // ---- Media transfers ---------------------------------------------------------------------
    // Transfer context kinds of the message media.
    enum MediaContextKind : qint32 {
        kUploadMedium = 3,
        kDownloadMedium = 4,
        kUploadFrame = 5,
        kDownloadThumbnail = 6,
        kDownloadStrangerPortrait = 19,
        kUploadResumed = 20,
    };
    // The upload result (event 0x7006) by context kind 3, 5 or 20; -1 for any other kind (its data
    // word is left alone) and for a null data word.
    int Process_UploadMessageResult(const UploadFileResultInfo& result);
    // The download result (event 0x7009) by context kind 4, 6 or 19; -1 otherwise.
    int Process_DownloadMessageResult(const DownloadFileResultInfo& result);
    // Fetches the video of a stored message: 0 when a download was started; -1 when the message
    // is no longer stored, its video is there already, or the download could not start.
    int RequestDownloadVideo(const CMessageIndex& key);
    // The upload progress table of the message media, by message id.
    void SetUploadTotal(const QString& msgId, qint64 bytes);
    void AddUploadProgress(const QString& msgId, qint64 bytes);
    // Done / total of the entry; -1 without an entry (0 while its total is 0).
    float GetUploadProgress(const QString& msgId) const;

    // ---- Send results and receipts -----------------------------------------------------------
    int CallBack_SendMessage(const MessageSendMessageResponse& response);
    int CallBack_GroupMessage(CXML& document);
    int CallBack_RecieveMessageReport(const MessageRecvReadReport& report);
    int RecvMessageReport(const ReceivedReport& report);
    int GetMessageByMessageReport(const ReceivedReport& report, CMessage& out);
    int GetMessageByIndex(const CMessageIndex& key, CMessage& out);
    void SendMessageReport(const CMessage& message, const QString& report);
    int SendReport(const CMessage& message, const QString& report);
    void AddPendingReport(const CMessage& message, const QString& report);
    bool IsInPeerList(const QString& userId) const { return m_peerList.contains(userId); }
    void ReleasePeerReports(const QString& userId);
    void RemovePeer(const QString& userId);
    void ClearPeerList();
    void SendPendingReports(const QString& userId);
    void SendAllPendingReports();
    void ResendMessage(const QString& msgId, const QString& ownUserId, const QString& peerUserId);
    int UpdateStoredStatus(const QString& peer, const QString& msgId, int status, CMessage& out);

signals:
    void Signal_MessageMultiMediaFileUploadEvent(CMessage message, UploadFileResult result,
                                                 bool last = false);
    void Signal_MessageMultiMediaFileDownloadEvent(CMessage message, DownloadFileResult result,
                                                   bool last = false);
    void Signal_MessageStatus(CMessage message, MessageStatus status);
    void signalMulSendStatus(QString msgId, int status);
    void Signal_RecvMessage(CMessage message);
    void Response_GroupMessage(QString groupId, int errorCode, QString errorReason);
    void signalRecvMessageReport(MessageRecvReadReport report);
    void signalToRefreshRecentSessionList(QString sessionId);
    void signalRecomendcome(CMessage message);
    void Signal_MultiMediaMessageDownloadingEvent(DownloadProgressData progress);
    void Signal_GroupNoticeCome(CMessage message);
    void Signal_VoipCallCome(QString remoteId);
    void Signal_VoipCallGone(QString remoteId);
    void Signal_VoipMessage(VoIPMessage message);
    void Signal_IToIMessage(CMessage message);
    void Signal_MessageSendFailed(const QString& msgId);
    void Signal_StartUploadVideoProgress(QString transferId);
    void Signal_MultiMediaMessageDownloadingEvent(QString transferId);
    void Signal_reBrokenTransferFailed(QString msgId);
    void OnEmitSendMsgFail(const QString& msgId);

public slots:
    void Slot_MutSendFail(const QString& msgId);
    void Slot_MutSendSucc(const QString& msgId);

protected:
    void customEvent(QEvent* event) override;

private:
    // The class-wide own id and user data root of CMessage, from the current user.
    static void PrepareMessageTexts();
    // The message of a sender who is not a friend (or not yet known as one): held until the
    // sender's profile or the friend list comes.
    void HoldStrangerMessage(const MessageRecvdMessage& received, CMessage& message);
    // Passes the user's waiting messages on in arrival order: a friend's as they came, anyone
    // else's as a stranger's (the profile's name standing in for a missing card).
    void ReleaseStranger(const QString& userId, const StrangerProfile& profile);
    // Writes the outcome of a hand-over (sequence, time, status) over the row stored before it.
    void StoreSendOutcome(const CMessage& message);

    // Media transfers (MessageMediaTransfers.cpp).
    int AppDataUploadMessagefile(const UploadFileResultInfo& result);
    int AppDataUploadVideoCertainFrame(const UploadFileResultInfo& result);
    int AppDataReBreakUpload(const UploadFileResultInfo& result);
    // Sends a message whose medium is on the server (kinds 1, 3, 5 and 6): the outcome stored;
    // the status it ended with (2 or 101).
    int SendUploadedMessage(CMessage& message, const QString& downloadUrl, bool tellQueue);
    // Starts the downloads of a received medium or of a video's thumbnail; a download that
    // cannot start is handled as a failed one.
    void StartReceivedDownload(const CMessage& message);
    void DownloadedMedium(CMessage message, DownloadFileResult result);
    void DownloadedThumbnail(CMessage message, DownloadFileResult result);
    // Asks for the portrait of a stranger with waiting messages: true when a download is under
    // way (the release waits for its result).
    bool RequestStrangerPortrait(const StrangerProfile& profile);
    static void PostMediaSent(qint32 eventId, const QString& msgId, bool success);

    QString m_strOwner;
    QString m_strMyID;
    // The ids of the messages received by this process, by peer: they reach the windows as they
    // come, so they are never handed over again as unread stored messages. The newest
    // kReceivedKeptPerPeer of each peer are kept (far more than a window holds back for a closed
    // chat, PendingEvents::kMaxHeldMessages); an older one is handed over from the store.
    QHash<QString, RecentMessageKeys> m_receivedThisRun;
    void NoteReceivedThisRun(const QString& peer, const QString& msgId);
    bool ReceivedThisRun(const QString& peer, const QString& msgId) const;
    // Sender and id of the messages received lately, stored or not yet (see RecentMessageKeys).
    RecentMessageKeys m_recentReceived;
    MessageQueue* m_messageQueue = nullptr;
    QMultiMap<QString, CMessage> m_strangerMessages;
    QMap<QString, StrangerProfile> m_strangerDetails;
    QMap<QString, QPair<qint64, qint64>> m_uploadProgress;
    QStringList m_peerList;
    QMap<QString, QList<MessageSendReadReport>> m_pendingReports;
    // The owner whose sent ids of earlier runs this manager took in for the receipts.
    QString m_sentIdsOwner;
    bool m_sentIdsTaken = false;
    bool m_bRecovered = false;
};
