// What the one-to-one chat window and its chat area ask of the rest of the program: the current
// user, the friend manager (presence, friendship, black list, head pictures), the message
// manager (sending, read reports, the invisible-mode peer list, resends, stored messages), the
// automatic-reply setting, the media devices, the desktop (opening files), and the modal boxes.
// The window reaches them through one replaceable object, so it can be built and tested without a
// session; the default object calls the program's managers. The managers' signals that the window
// follows are relayed through this object's signals (the default connects them once).
//
// GUI thread only.
#pragma once

#include "client/api/MessageData.h"
#include "client/api/MessageXmlObj.h"
#include "client/db/DBFile.h"
#include "client/logic/Message/CMessage.h"

#include <QtCore/QList>

#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>

class NetObserver;
class MediaObserver;
class QWidget;

namespace KOVXU {

class ChatWindowServices : public QObject
{
    Q_OBJECT
public:
    ~ChatWindowServices() override;

    // The services in use; the program's wiring installs them (a window that finds none stops the
    // program). The caller keeps ownership of what it sets; null removes them.
    static ChatWindowServices* instance();
    static void setInstance(ChatWindowServices* services);
    // The program's services: the current user, the friend, message and media managers.
    static std::unique_ptr<ChatWindowServices> makeProgramServices();

    // ---- The current user ----
    virtual QString MyUserId() = 0;
    // The name shown for the user (display name, else user id).
    virtual QString MyShowName() = 0;
    virtual QString MyDisplayName() = 0;
    virtual QString MyPhotoUrl() = 0;
    virtual QString MySignature() = 0;
    virtual QString MyFacePath() = 0;
    // The own presence code (8 or 0 offline, 6 invisible).
    virtual int MyStatus() = 0;
    bool IsOffline()
    {
        const int status = MyStatus();
        return status == 8 || status == 0;
    }
    virtual void RegisterNetListener(NetObserver* listener) = 0;
    virtual void UnregisterNetListener(NetObserver* listener) = 0;

    // ---- Friends ----
    // The live presence of a user when the friend manager knows it.
    virtual bool PeerPresence(const QString& userId, int& status) = 0;
    virtual bool IsFriend(const QString& userId) = 0;
    // The status of the user's summary record (8 for a blocked contact); false without a record.
    virtual bool PeerSummaryStatus(const QString& userId, int& status) = 0;
    // The local head picture of the user's summary record, empty when none.
    virtual QString PeerHeadPath(const QString& userId) = 0;
    // Whether the black list has been loaded, and whether it holds the user.
    virtual bool HasBlackList() = 0;
    virtual bool IsBlacklisted(const QString& userId) = 0;
    // The built-in secretary contact.
    virtual bool IsSecretary(const QString& userId) = 0;

    // ---- Messages ----
    virtual int SendOneToOneMessage(const MessageSendMsgRequest& request) = 0;
    virtual void SendMessageReport(const CMessage& message, const QString& report) = 0;
    virtual void AddPendingReport(const CMessage& message, const QString& report) = 0;
    virtual bool IsInPeerList(const QString& userId) = 0;
    virtual void ReleasePeerReports(const QString& userId) = 0;
    virtual void RemovePeer(const QString& userId) = 0;
    virtual void ResendMessage(const QString& msgId, const QString& ownUserId, const QString& peerUserId) = 0;
    // 0 with the stored message, else not found.
    virtual int GetMessageByIndex(const CMessageIndex& key, CMessage& out) = 0;
    // Stores a local notice line of the conversation (direction -1, status 3) and, with session,
    // makes it the peer's recent-session entry; true when stored.
    virtual bool SaveNotice(const QString& peerUserId, const QString& text, int msgType, bool session) = 0;
    // The stored messages from the peer that an earlier run left unread, oldest first, handed over
    // once (CMessageMgr::TakeStoredUnreadMessages).
    virtual QList<CMessage> TakeStoredUnread(const QString&) { return {}; }

    // ---- Settings, devices, desktop ----
    // Asks the service for the user's common settings; the answer comes as CommonConfigAnswer.
    virtual bool QueryCommonConfig() { return false; }
    // `AutoReplyOnAway` and `AutoReplyOnAwayContent` (with its default text).
    virtual bool AutoReplyOnAway() = 0;
    virtual QString AutoReplyContent() = 0;
    // The media manager records, previews or holds the devices.
    virtual bool MediaBusy() = 0;
    // This window claims the devices (1 audio, 2 video).
    virtual void ClaimMedia(MediaObserver* window, int kind) = 0;
    // Opens a local file with the desktop's program for it; false when that fails.
    virtual bool OpenLocalFile(const QString& path) = 0;
    // Shows the folder of a local file (the file selected where the desktop can).
    virtual bool ShowInFolder(const QString& path) = 0;

    // ---- Media (the media manager) ----
    // The audio file the media manager plays, empty when none.
    virtual QString PlayingAudioFile() { return QString(); }
    // What plays: 2 audio, 3 video, 0 nothing.
    virtual int PlayingType() { return 0; }
    // The play check: false when no audio output device exists; `code` 1 audio or 2 video playing.
    virtual bool CheckPlayConflict(int& code)
    {
        code = 0;
        return true;
    }
    // The video play check for a video area: false while a recording or preview runs there.
    virtual bool CheckVideoPlayConflict(int, int& code)
    {
        code = 0;
        return true;
    }
    virtual int PlayAudio(const QString&) { return -1; }
    virtual int StopPlaying() { return -1; }
    // Locks (false) or unlocks the devices during a call.
    virtual void SetMediaUnlocked(bool) {}
    // The media manager records or previews (not counting the device lock).
    virtual bool MediaRecordingOrPreviewing() { return false; }
    // Asks the message manager for a received video; its result code.
    virtual int RequestDownloadVideo(const QString&, const QString&) { return -1; }

    // ---- Calls and the friend manager's call display ----
    virtual void MarkFriendHermit(const QString&) {}
    virtual void StartFriendHermitTimer(const QString&) {}
    // The peer is shown offline (8) unless it is reachable by short message (10).
    virtual void SetFriendOffline(const QString&) {}
    // The peer's recent-session entry becomes a call entry.
    virtual void SaveCallSession(const QString&) {}

    // ---- File transfers (the chat file transfer manager, the resume records) ----
    // Offers a file (command 301); `answer` stays empty when nothing went out.
    virtual void SendFileOffer(const MessageSendFile&, MessageSendFileResultEvent&) {}
    virtual void AcceptFileOffer(const QString&, const QString&, const QString&) {}
    virtual void RejectFileOffer(const QString&) {}
    virtual void CancelFileTransfer(const QString&) {}
    virtual QList<FileTransportRecord> FileTransports(const QString&) { return {}; }
    virtual void SaveFileTransport(const FileTransportRecord&) {}
    virtual void DeleteFileTransport(const QString&, const QString&, const QString&) {}
    // The status of the friend manager's summary of the peer (8 for a blocked contact or a peer
    // it has no summary of).
    virtual int PeerFriendStatus(const QString&) { return 8; }
    // The peer's client type (1 a phone), 0 when unknown.
    virtual int PeerClientType(const QString&) { return 0; }
    // "FileTransferMaxFileSize" in whole MiB.
    virtual int MaxFileSizeMb() { return 100; }
    // The folder received files go to (the FileTransferPath setting).
    virtual QString FileReceiveFolder() { return QString(); }
    // The open-files dialog (several files) and the save dialog; empty when cancelled.
    virtual QStringList ChooseFilesToSend(QWidget*) { return {}; }
    virtual QString ChooseSavePath(QWidget*, const QString&) { return QString(); }
    // The friends list's map from transfer session to peer, through which notices find a window.
    virtual void AddFtSession(const QString& sessionId, const QString& peerUserId)
    {
        emit FtSessionAdded(sessionId, peerUserId);
    }
    virtual void DelFtSession(const QString& sessionId) { emit FtSessionRemoved(sessionId); }

    // ---- Boxes ----
    // The modal tip box of refusals (icon type 2 failure).
    virtual void ShowTip(QWidget* parent, const QString& title, const QString& text, int iconType) = 0;
    virtual void ShowMessage(QWidget* parent, const QString& title, const QString& text, int iconType) = 0;
    // A two-button question; true when the user agreed.
    virtual bool Ask(QWidget* parent, const QString& title, const QString& text) = 0;

signals:
    // The message manager's status of a sent message (Signal_MessageStatus).
    void MessageStatusChanged(CMessage message, MessageStatus status);
    // A send that failed for good (OnEmitSendMsgFail).
    void MessageSendFailed(QString msgId);
    // A black-list change of the friend manager answered, with its result code ("0" success).
    void BlackListAnswer(QString retCode);
    // The own profile was changed (CUser::SigUpdateMyInfoResult).
    void MyInfoUpdated(bool ok, QString text);
    // The login manager's real network state (0 down, 1 up).
    void RealNetStatus(int state);
    // The friend manager asks for the recent-session list of a peer to be refreshed.
    void RefreshSessionList(QString userId);
    // The media manager's events and finished recordings (signalMediaEvent,
    // signalMediaRecordFinished), and the message manager's media upload results.
    void MediaEvent(int event, int type, QString file);
    void MediaRecordFinished(QString file, int type, int milliseconds);
    void MediaUploadEvent(CMessage message, int result, bool snapshot);
    // The common settings were answered (CSettings::SigSetComConfig: true when they were read).
    void CommonConfigAnswer(bool on);
    // The login manager's network status (SigNetworkStatus: -1 lost, 1 online, 2 other).
    void NetworkStatus(int status);
    // A transfer session of a window was added or has ended.
    void FtSessionAdded(QString sessionId, QString peerUserId);
    void FtSessionRemoved(QString sessionId);

protected:
    ChatWindowServices();
};

}  // namespace KOVXU
