// A scripted stand-in for what the chat window asks of the program: the own user, the peers'
// presence, friendship and black list, and the message manager's operations, which it records.
// Boxes answer as `answer` says and are counted; nothing runs modally.
#pragma once

#include "client/UI/Chat/ChatWindowServices.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <functional>

// Answers the chat window's calls from plain public fields that a test fills in beforehand, and
// appends the arguments of its requests to public lists that the test reads afterwards. The
// constructor registers the object through setInstance and the destructor clears that
// registration, so the fake has to exist before the window asks for anything and outlive its last
// call. A few calls also change what later calls answer: playing audio sets the playing type,
// releasing reports adds the peer to the peer list, and file transport records are saved and
// deleted in one shared list.
class FakeChatServices : public KOVXU::ChatWindowServices
{
public:
    // The member initialisers have run by the time the body executes, so a call arriving through
    // the instance already sees the default values below.
    FakeChatServices() { setInstance(this); }
    ~FakeChatServices() override { setInstance(nullptr); }

    QString MyUserId() override { return myId; }
    QString MyShowName() override { return myName; }
    QString MyDisplayName() override { return myName; }
    QString MyPhotoUrl() override { return QStringLiteral("http://pictures.test/me.png"); }
    QString MySignature() override { return QStringLiteral("my sign"); }
    QString MyFacePath() override { return QString(); }
    int MyStatus() override { return myStatus; }
    // One balanced number: it returns to zero only when each registration has been matched by a
    // removal.
    void RegisterNetListener(NetObserver*) override { ++listeners; }
    void UnregisterNetListener(NetObserver*) override { --listeners; }

    bool PeerPresence(const QString& userId, int& status) override
    {
        // An unknown peer gives false and leaves status as the caller had it, which keeps "not
        // known" apart from a stored status of 0.
        if (!presence.contains(userId))
            return false;
        status = presence.value(userId);
        return true;
    }
    bool IsFriend(const QString& userId) override { return friends.contains(userId); }
    bool PeerSummaryStatus(const QString& userId, int& status) override
    {
        return PeerSummaryStatusFake(userId, status);
    }
    QString PeerHeadPath(const QString&) override { return QString(); }
    bool HasBlackList() override { return true; }
    bool IsBlacklisted(const QString& userId) override { return blacklist.contains(userId); }
    // A refusal test uses this same id, so the two have to change together.
    bool IsSecretary(const QString& userId) override { return userId == QLatin1String("10000"); }

    int SendOneToOneMessage(const MessageSendMsgRequest& request) override
    {
        sent << request;
        return 0;
    }
    void SendMessageReport(const CMessage& message, const QString& report) override
    {
        reports << qMakePair(message.m_strMsgID, report);
    }
    void AddPendingReport(const CMessage& message, const QString& report) override
    {
        // Kept apart from reports, so a test can tell a report that went out from one that was put
        // off. ReleasePeerReports does not move entries between the two lists; it records only the
        // peer.
        held << qMakePair(message.m_strMsgID, report);
    }
    bool IsInPeerList(const QString& userId) override { return peerList.contains(userId); }
    void ReleasePeerReports(const QString& userId) override
    {
        // After this IsInPeerList answers true for the peer, until RemovePeer takes it out again.
        peerList.insert(userId);
        released << userId;
    }
    void RemovePeer(const QString& userId) override
    {
        peerList.remove(userId);
        removed << userId;
    }
    void ResendMessage(const QString& msgId, const QString& own, const QString& peer) override
    {
        resent << (QStringList() << msgId << own << peer);
    }
    int GetMessageByIndex(const CMessageIndex& key, CMessage& out) override
    {
        // A missing message gives -1 and leaves out untouched; the key is matched by message id
        // alone.
        if (!stored.contains(key.m_strMsgID))
            return -1;
        out = stored.value(key.m_strMsgID);
        return 0;
    }
    bool SaveNotice(const QString& peer, const QString& text, int, bool) override
    {
        // Each entry is peer then text, so last().last() is the text of the newest notice. The
        // number and the flag are not kept.
        notices << (QStringList() << peer << text);
        return true;
    }

    bool QueryCommonConfig() override
    {
        ++commonConfigQueries;
        return true;
    }
    bool AutoReplyOnAway() override { return autoReply; }
    QString AutoReplyContent() override { return QStringLiteral("away for now"); }
    bool MediaBusy() override { return mediaBusy; }
    void ClaimMedia(MediaObserver*, int kind) override { claimed << kind; }
    bool OpenLocalFile(const QString& path) override
    {
        opened << path;
        return true;
    }
    bool ShowInFolder(const QString& path) override
    {
        folders << path;
        return true;
    }

    // Media: what plays is scripted; play and stop requests are recorded.
    QString PlayingAudioFile() override { return playingType == 2 ? playingFile : QString(); }
    int PlayingType() override { return playingType; }
    bool CheckPlayConflict(int& code) override
    {
        // Code and result are independent: type 3 without an audio output gives code 2 together
        // with false.
        code = playingType == 2 ? 1 : playingType == 3 ? 2 : 0;
        return hasAudioOutput;
    }
    bool CheckVideoPlayConflict(int, int& code) override
    {
        code = 0;
        return !videoRecording;
    }
    int PlayAudio(const QString& file) override
    {
        played << file;
        // Type 2 is what makes PlayingAudioFile report the file. Playback does not end by itself
        // here; StopPlaying, or a test writing the fields, has to reset it.
        playingType = 2;
        playingFile = file;
        return 0;
    }
    int StopPlaying() override
    {
        ++stops;
        playingType = 0;
        playingFile.clear();
        return 0;
    }
    void SetMediaUnlocked(bool unlocked) override { unlocks << unlocked; }
    bool MediaRecordingOrPreviewing() override { return recordingOrPreviewing; }
    int RequestDownloadVideo(const QString& msgId, const QString& peer) override
    {
        videoDownloads << (QStringList() << msgId << peer);
        return 0;
    }
    void MarkFriendHermit(const QString& userId) override { hermits << userId; }
    void StartFriendHermitTimer(const QString& userId) override { hermitTimers << userId; }
    void SetFriendOffline(const QString& userId) override
    {
        // Status 10 survives. For a peer without an entry value() gives 0, so that peer gains an
        // entry with 8.
        if (presence.value(userId) != 10)
            presence[userId] = 8;
    }
    void SaveCallSession(const QString& peer) override { callSessions << peer; }

    // File transfers: offers answer as `offerAnswer` says (with a fresh session id for "0").
    void SendFileOffer(const MessageSendFile& request, MessageSendFileResultEvent& answer) override
    {
        // Recorded before the offline check, so an offer made with own status 8 is listed too,
        // although its answer stays as the caller passed it.
        offers << request.m_strFile;
        if (myStatus == 8)
            return;
        answer.m_strRet = offerAnswer;
        answer.m_strFilename = request.m_strFile;
        answer.m_strMsgToId = request.m_strTo;
        answer.m_strFileSize = QStringLiteral("1000");
        // The number is the count of offers so far, refused ones included: the first gives "s1",
        // and after one refused offer the next accepted one gives "s2".
        if (offerAnswer == QLatin1String("0"))
            answer.m_strSessionId = QStringLiteral("s%1").arg(offers.size());
    }
    void AcceptFileOffer(const QString& id, const QString& path, const QString& offset) override
    {
        accepted << (QStringList() << id << path << offset);
    }
    void RejectFileOffer(const QString& id) override { rejected << id; }
    void CancelFileTransfer(const QString& id) override { cancelled << id; }
    QList<FileTransportRecord> FileTransports(const QString& peer) override
    {
        // The caller gets copies, so a change reaches the stored rows only through
        // SaveFileTransport and DeleteFileTransport.
        QList<FileTransportRecord> out;
        for (const FileTransportRecord& row : transports)
            if (row.friendUserID == peer)
                out << row;
        return out;
    }
    void SaveFileTransport(const FileTransportRecord& row) override { transports << row; }
    void DeleteFileTransport(const QString& peer, const QString& name, const QString& path) override
    {
        // Runs from the end because removeAt shifts the later rows down; going upwards, the second
        // of two equal neighbours would be skipped. All rows matching peer, name and path go.
        for (int i = transports.size() - 1; i >= 0; --i)
            if (transports[i].friendUserID == peer && transports[i].sendName == name &&
                transports[i].localPath == path)
                transports.removeAt(i);
    }
    bool PeerSummaryStatusFake(const QString& userId, int& status)
    {
        if (!summaryStatus.contains(userId))
            return false;
        status = summaryStatus.value(userId);
        return true;
    }
    // A peer without an entry counts as 8 here, while PeerSummaryStatus answers false for the same
    // peer.
    int PeerFriendStatus(const QString& userId) override { return summaryStatus.value(userId, 8); }
    int PeerClientType(const QString& userId) override { return clientType.value(userId); }
    int MaxFileSizeMb() override { return maxFileMb; }
    QString FileReceiveFolder() override { return receiveFolder; }
    QStringList ChooseFilesToSend(QWidget*) override { return filesToSend; }
    QString ChooseSavePath(QWidget*, const QString& name) override
    {
        // The callback runs while the caller still waits for the path, as an event would arrive
        // during an open dialog. savePath is read after it, so the callback may still change it.
        saveDialogNames << name;
        if (duringSaveDialog)
            duringSaveDialog();
        return savePath;
    }
    void AddFtSession(const QString& id, const QString& peer) override { ftSessions.insert(id, peer); }
    void DelFtSession(const QString& id) override { ftSessions.remove(id); }

    // Shares its list with ShowMessage, so a test sees the text but not which of the two boxes
    // carried it.
    void ShowTip(QWidget*, const QString&, const QString& text, int) override { tips << text; }
    void ShowMessage(QWidget*, const QString&, const QString& text, int) override { tips << text; }
    bool Ask(QWidget*, const QString&, const QString& text) override
    {
        questions << text;
        return answer;
    }

    QString myId = QStringLiteral("alice");
    QString myName = QStringLiteral("Alice");
    // Value 8 makes SendFileOffer leave its answer unfilled.
    int myStatus = 1;
    int listeners = 0;
    int commonConfigQueries = 0;
    QMap<QString, int> presence;
    QSet<QString> friends{QStringLiteral("bob")};
    QSet<QString> blacklist;
    QSet<QString> peerList;
    bool autoReply = false;
    bool mediaBusy = false;
    bool answer = true;
    QMap<QString, CMessage> stored;
    // Separate from presence: a test that needs both views of a peer to agree has to set both
    // maps.
    QMap<QString, int> summaryStatus;
    QMap<QString, int> clientType;
    int playingType = 0;
    QString playingFile;
    bool hasAudioOutput = true;
    bool videoRecording = false;
    bool recordingOrPreviewing = false;
    // Only "0" brings a session id; other codes leave that field of the answer alone.
    QString offerAnswer = QStringLiteral("0");
    int maxFileMb = 100;
    QString receiveFolder;
    QStringList filesToSend;
    QString savePath;
    // Left empty it is skipped. A lambda that captures a test's locals must not be called after
    // they are gone.
    std::function<void()> duringSaveDialog;
    QList<FileTransportRecord> transports;

    // The lists from here on only grow, apart from ftSessions, which loses ended sessions. A test
    // that checks one step of several clears the list or compares sizes.
    QList<MessageSendMsgRequest> sent;
    QList<QPair<QString, QString>> reports;
    QList<QPair<QString, QString>> held;
    QStringList released;
    QStringList removed;
    QList<QStringList> resent;
    QList<QStringList> notices;
    QList<int> claimed;
    QStringList opened;
    QStringList folders;
    QStringList tips;
    QStringList questions;
    QStringList played;
    int stops = 0;
    QList<bool> unlocks;
    QList<QStringList> videoDownloads;
    QStringList hermits;
    QStringList hermitTimers;
    QStringList callSessions;
    QStringList offers;
    QList<QStringList> accepted;
    QStringList rejected;
    QStringList cancelled;
    QStringList saveDialogNames;
    QMap<QString, QString> ftSessions;
};
