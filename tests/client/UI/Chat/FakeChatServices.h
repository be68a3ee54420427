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

class FakeChatServices : public KOVXU::ChatWindowServices
{
public:
    FakeChatServices() { setInstance(this); }
    ~FakeChatServices() override { setInstance(nullptr); }

    QString MyUserId() override { return myId; }
    QString MyShowName() override { return myName; }
    QString MyDisplayName() override { return myName; }
    QString MyPhotoUrl() override { return QStringLiteral("http://pictures.test/me.png"); }
    QString MySignature() override { return QStringLiteral("my sign"); }
    QString MyFacePath() override { return QString(); }
    int MyStatus() override { return myStatus; }
    void RegisterNetListener(NetObserver*) override { ++listeners; }
    void UnregisterNetListener(NetObserver*) override { --listeners; }

    bool PeerPresence(const QString& userId, int& status) override
    {
        if (!presence.contains(userId))
            return false;
        status = presence.value(userId);
        return true;
    }
    bool IsFriend(const QString& userId) override { return friends.contains(userId); }
    bool PeerSummaryStatus(const QString&, int&) override { return false; }
    QString PeerHeadPath(const QString&) override { return QString(); }
    bool HasBlackList() override { return true; }
    bool IsBlacklisted(const QString& userId) override { return blacklist.contains(userId); }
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
        held << qMakePair(message.m_strMsgID, report);
    }
    bool IsInPeerList(const QString& userId) override { return peerList.contains(userId); }
    void ReleasePeerReports(const QString& userId) override
    {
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
        if (!stored.contains(key.m_strMsgID))
            return -1;
        out = stored.value(key.m_strMsgID);
        return 0;
    }
    bool SaveNotice(const QString& peer, const QString& text, int, bool) override
    {
        notices << (QStringList() << peer << text);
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

    void ShowTip(QWidget*, const QString&, const QString& text, int) override { tips << text; }
    void ShowMessage(QWidget*, const QString&, const QString& text, int) override { tips << text; }
    bool Ask(QWidget*, const QString&, const QString& text) override
    {
        questions << text;
        return answer;
    }

    QString myId = QStringLiteral("alice");
    QString myName = QStringLiteral("Alice");
    int myStatus = 1;
    int listeners = 0;
    QMap<QString, int> presence;
    QSet<QString> friends{QStringLiteral("bob")};
    QSet<QString> blacklist;
    QSet<QString> peerList;
    bool autoReply = false;
    bool mediaBusy = false;
    bool answer = true;
    QMap<QString, CMessage> stored;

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
};
