/*
 * Carries the chat window's calls to the program's singletons and brings their signals back
 * through one object. ProgramChatServices holds no data of its own: a call fetches the manager it
 * needs at that moment, and the constructor sets up the signal relays. Where a manager answers
 * with a flag and an output argument, several wrappers fold the two into one value, empty or 0
 * meaning none. The object in use is a plain global pointer that setInstance fills and instance
 * reads, so it has to be installed before the first window asks for it.
 */
#include "client/UI/Chat/ChatWindowServices.h"

#include "client/UI/Base/TipDlg.h"
#include "client/UI/Base/XMessageBox.h"
#include "client/api/MediaManager.h"
#include "client/core/DirectoryLayout.h"
#include "client/core/KovTextFunctions.h"
#include "client/core/MissingServices.h"
#include "client/core/desktop/KovFileDialog.h"
#include "client/db/DBMessage.h"
#include "client/db/KovSetting.h"
#include "client/db/SettingKeys.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Login/CUser.h"
#include "client/logic/Login/LoginManager.h"
#include "client/logic/Message/ChatFileTransferManager.h"
#include "client/logic/Message/MessageManager.h"
#include "client/logic/Settings/CSettings.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

namespace KOVXU {

namespace {

// The program's managers.
class ProgramChatServices : public ChatWindowServices
{
public:
    // This object is one end of each connection made here, so Qt drops the relays, lambdas
    // included, when it is destroyed. The managers are fetched during construction and must be
    // ready for that by then.
    ProgramChatServices()
    {
        CMessageMgr* messages = CMessageMgr::GetInstance();
        connect(messages, &CMessageMgr::Signal_MessageStatus, this,
                &ChatWindowServices::MessageStatusChanged);
        connect(messages, &CMessageMgr::OnEmitSendMsgFail, this, &ChatWindowServices::MessageSendFailed);
        CFriendMgr* friends = CFriendMgr::GetInstance();
        // Only the result code of the answer is passed on; the window learns nothing else of the
        // change from this signal.
        connect(friends, &CFriendMgr::signalSetBlackListResp, this,
                [this](const eLum::RespSetBlackdata& answer) { emit BlackListAnswer(answer.retCode); });
        // This relay runs outward, unlike the others here: emitting RefreshSessionList on this
        // object raises the friend manager's own signal.
        connect(this, &ChatWindowServices::RefreshSessionList, friends,
                &CFriendMgr::signalToRefreshRecentSessionList);
        connect(CUser::GetInstance(), &CUser::SigUpdateMyInfoResult, this,
                &ChatWindowServices::MyInfoUpdated);
        connect(LoginManager::GetInstance(), &LoginManager::realNetStatus, this,
                &ChatWindowServices::RealNetStatus);
        // The interface's signal carries an int, so the enum is cast in a lambda instead of
        // connecting signal to signal. The media relays below do the same.
        connect(LoginManager::GetInstance(), &LoginManager::SigNetworkStatus, this,
                [this](NetStatus status) { emit NetworkStatus(static_cast<int>(status)); });
        MediaManager* media = MediaManager::GetInstance();
        connect(media, &MediaManager::signalMediaEvent, this,
                [this](E_MediaEventType event, MultiMediaFileType type, const QString& file) {
                    emit MediaEvent(static_cast<int>(event), static_cast<int>(type), file);
                });
        connect(media, &MediaManager::signalMediaRecordFinished, this,
                [this](const QString& file, MultiMediaFileType type, int ms) {
                    emit MediaRecordFinished(file, static_cast<int>(type), ms);
                });
        // The upload result comes from the message manager, not the media manager, although it is
        // grouped with the media signals of the interface.
        connect(messages, &CMessageMgr::Signal_MessageMultiMediaFileUploadEvent, this,
                [this](const CMessage& message, UploadFileResult result, bool snapshot) {
                    emit MediaUploadEvent(message, static_cast<int>(result), snapshot);
                });
    }

    QString MyUserId() override { return CUser::GetInstance()->GetUserID(); }
    QString MyShowName() override { return CUser::GetInstance()->GetShowName(); }
    QString MyDisplayName() override { return CUser::GetInstance()->GetDisplayName(); }
    QString MyPhotoUrl() override { return CUser::GetInstance()->GetPhotoUrl(); }
    QString MySignature() override { return CUser::GetInstance()->GetSignature(); }
    QString MyFacePath() override { return CUser::GetInstance()->GetFacePath(); }
    int MyStatus() override { return CUser::GetInstance()->GetMyStatus(); }
    void RegisterNetListener(NetObserver* listener) override
    {
        CUser::GetInstance()->RegisterNetStatusListener(listener);
    }
    void UnregisterNetListener(NetObserver* listener) override
    {
        CUser::GetInstance()->UnRegisterNetStatusListener(listener);
    }

    bool PeerPresence(const QString& userId, int& status) override
    {
        return CFriendMgr::GetInstance()->GetOnlineStatusByUserID(userId, status);
    }
    bool IsFriend(const QString& userId) override { return CFriendMgr::GetInstance()->isFriend(userId); }
    // Reads the stranger record, not the friend record that PeerFriendStatus uses. On false the
    // caller's status is left untouched, so it must not be read then.
    bool PeerSummaryStatus(const QString& userId, int& status) override
    {
        CFriendSummary summary;
        if (!CFriendMgr::GetInstance()->GetStrangerSummaryInfo(userId, summary))
            return false;
        status = summary.GetStatus();
        return true;
    }
    // A friend's own summary is preferred; the stranger record is asked only for a user who is not
    // a friend. With neither, the path is empty, and a friend without a picture gives whatever the
    // friend summary holds, with no second try.
    QString PeerHeadPath(const QString& userId) override
    {
        CFriendMgr* friends = CFriendMgr::GetInstance();
        if (friends->isFriend(userId))
            return friends->GetFriendSummaryInfo(userId).m_strFacePath;
        CFriendSummary summary;
        return friends->GetStrangerSummaryInfo(userId, summary) ? summary.m_strFacePath : QString();
    }
    bool HasBlackList() override { return CFriendMgr::GetInstance()->GetBlackList() != nullptr; }
    // A list that is not loaded yet also answers false. A caller who must tell "not listed" from
    // "not known yet" asks HasBlackList first.
    bool IsBlacklisted(const QString& userId) override
    {
        BlackList* list = CFriendMgr::GetInstance()->GetBlackList();
        return list && list->IsInBlackList(userId);
    }
    bool IsSecretary(const QString& userId) override { return userId == CFriendMgr::SecretaryAccount(); }

    int SendOneToOneMessage(const MessageSendMsgRequest& request) override
    {
        return CMessageMgr::GetInstance()->SendOneToOneMessage(request);
    }
    void SendMessageReport(const CMessage& message, const QString& report) override
    {
        CMessageMgr::GetInstance()->SendMessageReport(message, report);
    }
    void AddPendingReport(const CMessage& message, const QString& report) override
    {
        CMessageMgr::GetInstance()->AddPendingReport(message, report);
    }
    bool IsInPeerList(const QString& userId) override
    {
        return CMessageMgr::GetInstance()->IsInPeerList(userId);
    }
    void ReleasePeerReports(const QString& userId) override
    {
        CMessageMgr::GetInstance()->ReleasePeerReports(userId);
    }
    void RemovePeer(const QString& userId) override { CMessageMgr::GetInstance()->RemovePeer(userId); }
    void ResendMessage(const QString& msgId, const QString& ownUserId, const QString& peerUserId) override
    {
        CMessageMgr::GetInstance()->ResendMessage(msgId, ownUserId, peerUserId);
    }
    int GetMessageByIndex(const CMessageIndex& key, CMessage& out) override
    {
        return CMessageMgr::GetInstance()->GetMessageByIndex(key, out);
    }
    QList<CMessage> TakeStoredUnread(const QString& peerUserId) override
    {
        return CMessageMgr::GetInstance()->TakeStoredUnreadMessages(peerUserId);
    }
    // Works in two steps: the message record, then, with session set, the peer's recent-session
    // entry. If the record is not stored, the session entry stays as it was. With session set,
    // false can also mean that the record went in and only the session entry failed, so repeating
    // the call would add a second record.
    bool SaveNotice(const QString& peerUserId, const QString& text, int msgType, bool session) override
    {
        MessageRecordRow row;
        // The record gets a fresh id because a local notice has no id from a server; the session
        // entry below reuses it.
        row.msgID = CreateUuidString();
        row.msgSequence = QStringLiteral("32123");
        row.friendUserID = peerUserId;
        row.msgSendOrRecv = -1;
        // The server's clock is preferred, so notices line up with messages stamped by it; the
        // local clock steps in while no valid server time is known. The format is zero-padded with
        // 24-hour time, so comparing two such texts also compares the times.
        const QDateTime server = GetServerDateTime();
        row.msgTime = (server.isValid() ? server : QDateTime::currentDateTime())
                          .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        row.msgStatus = 3;
        row.msgType = msgType;
        row.msgContent = text;
        // The save call reports success as exactly 1; any other value counts as a failure.
        if (DBMessage::DB_MSG_SaveMsgRecord(QString(), peerUserId, row) != 1)
            return false;
        if (!session)
            return true;
        // The peer's earlier entry is deleted first, so the new one replaces it. The new entry
        // carries a new message id and could not be matched with the old one by that.
        DBMessage::DB_MSG_DeleteMsgSessionRecord(QString(), QString(), peerUserId, kSessionFriend);
        // Id, time and text equal those of the record just stored, so the session list and the
        // history show the same notice. The entry's type is 1 whatever msgType the record was
        // given.
        MessageSessionRow entry;
        entry.msgID = row.msgID;
        entry.sessionID = peerUserId;
        entry.IDType = kSessionFriend;
        entry.msgTime = row.msgTime;
        entry.msgType = 1;
        entry.msgContent = text;
        return DBMessage::DB_MSG_SaveMsgSessionRecord(QString(), entry) == 1;
    }

    bool QueryCommonConfig() override
    {
        // The settings object is made again after a logout, so the relay is made at each query.
        CSettings* settings = CSettings::instance();
        // UniqueConnection keeps one relay per settings object: without it, a third query on the
        // same object would make each answer arrive three times. The connection comes before the
        // query, so an answer given during the call is not missed.
        connect(settings, &CSettings::SigSetComConfig, this, &ChatWindowServices::CommonConfigAnswer,
                Qt::UniqueConnection);
        return settings->QueryComConfig();
    }
    // The setting is read at each call and not cached in this object; AutoReplyContent does the
    // same, so the two are separate reads.
    bool AutoReplyOnAway() override
    {
        AutoReplySetting setting;
        KovSetting::GetInstance()->GetAutoReplySetting(setting);
        return setting.AutoReplyOnAway;
    }
    QString AutoReplyContent() override
    {
        AutoReplySetting setting;
        KovSetting::GetInstance()->GetAutoReplySetting(setting);
        return setting.AutoReplyOnAwayContent;
    }
    // One reason is enough to be busy. MediaRecordingOrPreviewing is the narrower test, for
    // callers that must go on while the devices are merely locked.
    bool MediaBusy() override
    {
        MediaManager* media = MediaManager::GetInstance();
        return media->IsRecording() || media->IsPreviewing() || media->IsMediaLocked();
    }
    void ClaimMedia(MediaObserver* window, int kind) override
    {
        MediaManager::GetInstance()->SetAuVedioOrVoIPDlg(window, kind);
    }
    bool OpenLocalFile(const QString& path) override
    {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
    // Opens the containing folder without selecting the file: "/home/docs/a.txt" opens
    // "/home/docs", while a path that is itself a folder opens as it is. A file that no longer
    // exists is not a folder, so its parent is still opened.
    bool ShowInFolder(const QString& path) override
    {
        const QFileInfo info(path);
        const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
        return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    }

    QString PlayingAudioFile() override
    {
        QString file;
        return MediaManager::GetInstance()->GetPlayingAudioFile(file) ? file : QString();
    }
    // The file name is needed only to satisfy the manager's call and is dropped. A false answer
    // becomes 0, whatever the call left in type.
    int PlayingType() override
    {
        int type = 0;
        QString file;
        return MediaManager::GetInstance()->GetPlayingInfo(type, file) ? type : 0;
    }
    bool CheckPlayConflict(int& code) override
    {
        return MediaManager::GetInstance()->CheckPlayConflict(code);
    }
    bool CheckVideoPlayConflict(int hwnd, int& code) override
    {
        return MediaManager::GetInstance()->CheckVideoPlayConflict(hwnd, code);
    }
    int PlayAudio(const QString& file) override
    {
        return MediaManager::GetInstance()->PlayMediaStart(MULTIMEDIA_AUDIO, file, 0, 0, 0, 0, 0);
    }
    int StopPlaying() override { return MediaManager::GetInstance()->PlayMediaStop(); }
    void SetMediaUnlocked(bool unlocked) override { MediaManager::GetInstance()->SetMediaUnlocked(unlocked); }
    bool MediaRecordingOrPreviewing() override
    {
        MediaManager* media = MediaManager::GetInstance();
        return media->IsRecording() || media->IsPreviewing();
    }
    int RequestDownloadVideo(const QString& msgId, const QString& peerUserId) override
    {
        return CMessageMgr::GetInstance()->RequestDownloadVideo(MakeOneToOneMessageIndex(msgId, peerUserId));
    }

    void MarkFriendHermit(const QString& userId) override
    {
        CFriendMgr::GetInstance()->MarkFriendHermit(userId);
    }
    void StartFriendHermitTimer(const QString& userId) override
    {
        CFriendMgr::GetInstance()->StartFriendHermitTimer(userId);
    }
    // The code 8 is this interface's offline status. No exception for a peer reachable by short
    // message is made at this point; the call is the same for each peer.
    void SetFriendOffline(const QString& userId) override
    {
        CFriendMgr::GetInstance()->SetFriendShowStatus(userId, 8);
    }
    // Replaces the peer's session entry as SaveNotice does, but stores no message record: the id
    // is new and belongs to no stored message, and the entry's text is not set. The outcome of the
    // save is not reported to the caller.
    void SaveCallSession(const QString& peerUserId) override
    {
        DBMessage::DB_MSG_DeleteMsgSessionRecord(QString(), QString(), peerUserId, kSessionFriend);
        MessageSessionRow entry;
        entry.msgID = CreateUuidString();
        entry.sessionID = peerUserId;
        entry.IDType = kSessionFriend;
        const QDateTime server = GetServerDateTime();
        entry.msgTime = (server.isValid() ? server : QDateTime::currentDateTime())
                            .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        entry.msgType = 1;
        DBMessage::DB_MSG_SaveMsgSessionRecord(QString(), entry);
    }

    void SendFileOffer(const MessageSendFile& request, MessageSendFileResultEvent& answer) override
    {
        // The manager takes a pointer it may write through, so it gets a copy and the caller's
        // const request cannot change. The copy lives only until this function returns.
        MessageSendFile copy = request;
        ::MessageManager::GetInstance()->SendMessageSendFile(&copy, &answer);
    }
    void AcceptFileOffer(const QString& sessionId, const QString& path, const QString& offset) override
    {
        ::MessageManager::GetInstance()->slotSendAcceptFtRequest(sessionId, path, offset);
    }
    void RejectFileOffer(const QString& sessionId) override
    {
        ::MessageManager::GetInstance()->slotSendRejectFtRequest(sessionId);
    }
    void CancelFileTransfer(const QString& sessionId) override
    {
        ::MessageManager::GetInstance()->slotSendCancelFtRequest(sessionId);
    }
    // The owner of the resume records is the user signed in at the time of the call, here and in
    // the save and delete calls below. A record saved under one account is therefore asked for
    // under that same account only.
    QList<FileTransportRecord> FileTransports(const QString& peerUserId) override
    {
        QList<FileTransportRecord> rows;
        DBFile::DB_File_GetFileTransportList(MyUserId(), peerUserId, rows);
        return rows;
    }
    void SaveFileTransport(const FileTransportRecord& record) override
    {
        DBFile::DB_File_SaveFileTransport(MyUserId(), record);
    }
    // The record is named by peer, sent name and local path together, so the caller must pass the
    // same three values it was saved with.
    void DeleteFileTransport(const QString& peerUserId, const QString& sendName,
                             const QString& localPath) override
    {
        DBFile::DB_File_DeleteFileTranspor(MyUserId(), peerUserId, sendName, localPath);
    }
    int PeerFriendStatus(const QString& userId) override
    {
        return CFriendMgr::GetInstance()->GetFriendSummaryInfo(userId).GetStatus();
    }
    int PeerClientType(const QString& userId) override
    {
        return CFriendMgr::GetInstance()->GetFriendSummaryInfo(userId).GetClientType();
    }
    int MaxFileSizeMb() override { return ReadSettingInt(QStringLiteral("FileTransferMaxFileSize")); }
    QString FileReceiveFolder() override
    {
        // By default the signed-in user's own folder below the data root.
        const QString own =
            GetUserDataRoot() + QStringLiteral("Users/") + MyUserId() + QStringLiteral("/FileRecv");
        // The lookups form a chain, each given the previous result to fall back on: the user-scope
        // value first, then the configured one, then the user's own folder. For a data root
        // "/data/" and the user "u1" that last one is "/data/Users/u1/FileRecv".
        KovSetting* settings = KovSetting::GetInstance();
        const QString configured = settings->GetConfigString(QStringLiteral("FileTransferPath"), own);
        return settings->GetStringValue(QStringLiteral("FileTransferPath"), configured,
                                        KovSetting::kUserScope);
    }
    QStringList ChooseFilesToSend(QWidget*) override { return ShowFileDialog(1); }
    // The dialog returns a list even for a single save path; an empty list, as after a cancel,
    // becomes an empty string.
    QString ChooseSavePath(QWidget*, const QString& name) override
    {
        const QStringList chosen = ShowFileDialog(0, name);
        return chosen.isEmpty() ? QString() : chosen.first();
    }

    void ShowTip(QWidget* parent, const QString& title, const QString& text, int iconType) override
    {
        TipDlg::showTip(parent, title, QStringLiteral("../resources/skins_1/icon/searchIcon.png"), text,
                        iconType, false);
    }
    void ShowMessage(QWidget* parent, const QString& title, const QString& text, int iconType) override
    {
        XMessageBox::showMessage(parent, title, text, iconType);
    }
    // The box answers with a number, and anything but 0 counts as agreement.
    bool Ask(QWidget* parent, const QString& title, const QString& text) override
    {
        return XMessageBox::showQuestion(parent, title, text, false, 1) != 0;
    }
};

// Not owned: it points to an object that the caller of setInstance keeps alive, and is null until
// one is set.
ChatWindowServices* g_services = nullptr;

}  // namespace

ChatWindowServices::ChatWindowServices() = default;
ChatWindowServices::~ChatWindowServices() = default;

// The result comes from a reference, so callers such as FileTsItem use it without a null test.
ChatWindowServices* ChatWindowServices::instance()
{
    return &InstalledServices(g_services, "KOVXU::ChatWindowServices");
}

// Only builds the object; it is not in use until the caller passes it to setInstance. The caller
// holds the only owner and must keep it as long as it is installed.
std::unique_ptr<ChatWindowServices> ChatWindowServices::makeProgramServices()
{
    return std::make_unique<ProgramChatServices>();
}

// Replaces the pointer without deleting the previous object. The destructor does not reset the
// pointer, so the owner sets null before it destroys an installed object.
void ChatWindowServices::setInstance(ChatWindowServices* services)
{
    g_services = services;
}

}  // namespace KOVXU
