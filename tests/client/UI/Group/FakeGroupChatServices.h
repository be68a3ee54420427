// A scripted stand-in for what the group chat window asks of the program: the own user, the
// group's role, type, names and counts, the message policy, the stored and unread messages and the
// media devices. It records sends, plays, policy requests, boxes, tool tips and menus; nothing runs
// modally.
#pragma once

#include "client/UI/Group/GroupChatWindowServices.h"

#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QStringList>
#include <QtWidgets/QMenu>

// Scripts and records one test's talk with the chat window: constructing the object registers it
// as the services instance, and destroying it registers null again. A test sets the public fields,
// the window's calls read them as answers, and calls worth checking append to lists or step
// counters. Fields are read at the moment of the call, so changing one mid-test affects the next
// question. Most answers ignore the group id, so one script serves every group. PlayAudio and
// StopPlaying share playingCode, which CheckPlayConflict then reports.
class FakeGroupChatServices : public KOVXU::GroupChatWindowServices
{
public:
    struct Sent
    {
        QString localId;
        QString groupId;
        QString text;
        CMultiMediaInfo media;
    };

    FakeGroupChatServices() { setInstance(this); }
    ~FakeGroupChatServices() override { setInstance(nullptr); }

    QString MyUserId() override { return QStringLiteral("me"); }
    bool IsOffline() override { return offline; }
    void RegisterNetListener(NetObserver*) override { ++listeners; }
    void UnregisterNetListener(NetObserver*) override { --listeners; }

    int MyAffiliation(const QString&) override { return affiliation; }
    int GroupType(const QString&) override { return groupType; }
    QString GroupName(const QString& groupId) override { return names.value(groupId); }
    QString MemberDisplayName(const QString&, const QString& userId) override
    {
        // A user without an entry is shown by id, so a sender "carol" who was never scripted
        // appears as "carol".
        return memberNames.value(userId, userId);
    }
    int OnlineMembers(const QString&) override { return online; }
    int TotalMembers(const QString&) override { return total; }
    int MsgPolicy(const QString&) override { return policy; }
    bool RequestMsgPolicy(const QString& groupId, int value) override
    {
        // The request is only recorded. MsgPolicy keeps answering the old value until the test
        // sets policy itself.
        policyRequests.append(qMakePair(groupId, value));
        return true;
    }

    int SendGroupMessage(const QString& localId, const QString& groupId, const QString& text,
                         const CMultiMediaInfo& media) override
    {
        // The send is recorded before it is answered, so a refused one also lengthens the list.
        sent.append({localId, groupId, text, media});
        return sendResult;
    }
    // Neither reading the list nor MarkRead empties it, so a second window bound in the same test
    // gets the same messages again.
    QList<CMessage> UnreadMessages(const QString&) override { return unread; }
    void MarkRead(const QString& groupId) override { markedRead.append(groupId); }
    bool StoredMessage(const QString&, const QString& messageId, CMessage& out) override
    {
        // For an unknown id, out is left untouched and only the return value tells.
        if (!stored.contains(messageId))
            return false;
        out = stored.value(messageId);
        return true;
    }
    int RequestDownloadVideo(const QString& groupId, const QString& messageId) override
    {
        downloads.append(groupId + QLatin1Char('/') + messageId);
        return 0;
    }

    bool IsRecording() override { return recording; }
    bool IsPreviewing() override { return false; }
    bool IsMediaLocked() override { return false; }
    bool CheckPlayConflict(int& code) override
    {
        // The code is filled in whatever the result: 1 after PlayAudio, 0 after StopPlaying,
        // unless a test sets it.
        code = playingCode;
        return audioOut;
    }
    bool CheckRecordConflict(const QString&, int) override { return true; }
    int PlayAudio(const QString& file) override
    {
        played.append(file);
        playingCode = 1;
        return 0;
    }
    int StopPlaying() override
    {
        ++stops;
        playingCode = 0;
        return 0;
    }
    // Still names the last clip after StopPlaying; playingCode tells whether it runs.
    QString PlayingAudioFile() override { return played.isEmpty() ? QString() : played.last(); }
    void ClaimMedia(MediaObserver*, int kind) override { claims.append(kind); }

    QString ImageFolder() override { return imageFolder; }
    bool OpenLocalFile(const QString& path) override
    {
        opened.append(path);
        return true;
    }

    void ShowTip(QWidget*, const QString&, const QString& text, int) override { boxes.append(text); }
    void ShowMessage(QWidget*, const QString&, const QString& text, int) override { boxes.append(text); }
    // Questions land in the same list as tips and messages, in call order, and get the scripted
    // answer at once.
    bool Ask(QWidget*, const QString&, const QString& text) override
    {
        boxes.append(text);
        return answer;
    }
    void ShowToolTip(const QPoint&, const QString& text, QWidget*) override { tips.append(text); }
    // Only the pointer is kept, so compare it but do not use it once the menu's owner is deleted.
    void PopupMenu(QMenu* menu, const QPoint&, bool) override { menus.append(menu); }
    QPoint CursorPos() override { return QPoint(10, 10); }

    bool offline = false;
    int affiliation = 1;
    int sendResult = 0;  // what SendGroupMessage answers; not 0 refuses the message
    int groupType = 1;
    int online = 0;
    int total = 0;
    int policy = 0;
    bool recording = false;
    bool audioOut = true;
    int playingCode = 0;
    bool answer = true;
    QString imageFolder;
    QMap<QString, QString> names;
    QMap<QString, QString> memberNames;
    QList<CMessage> unread;
    QMap<QString, CMessage> stored;
    int listeners = 0;
    QList<Sent> sent;
    QStringList markedRead;
    QList<QPair<QString, int>> policyRequests;
    QStringList downloads;
    QStringList played;
    int stops = 0;
    QList<int> claims;
    QStringList opened;
    QStringList boxes;
    QStringList tips;
    QList<QMenu*> menus;
};
