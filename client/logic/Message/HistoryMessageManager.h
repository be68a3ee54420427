// The history service of the message views and chat windows: reads stored one-to-one and group
// messages and group notices, and deletes messages together with the files that belong to them
// (the files of their media rows and, for videos, the frame pictures in the snapshot folder). It
// keeps no state: every call goes to the message stores and the file system. GUI thread only.
//
// Deletions remove the rows even when a file could not be removed or the message was not found
// first; their result is that of the final row deletion: 0 when the store reports success (1),
// else -1.
#pragma once

#include "client/db/DBMessage.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

class HistoryMessageManager : public QObject
{
    Q_OBJECT
public:
    // The process-wide manager, created on the first call and attached to the event bus.
    static HistoryMessageManager* GetInstance();

    // The newest 10000 messages of the peer (every message of the group), newest first; the
    // store's result.
    int GetMsgRecordList(const QString& peerUserId, QList<MessageRecordRow>& rows);
    int GetGroupMsgRecordList(const QString& groupId, QList<GroupMsgRecord>& rows);
    // The group's notices; the store's result.
    int GetGroupNotes(const QString& groupId, QList<GroupMsgRecord>& notes);
    int DeleteGroupNotes(const QString& groupId);
    // One message into `row`: non-zero when it was found (`row` is untouched otherwise).
    int GetSingleMsgRecord(const QString& peerUserId, const QString& msgId, MessageRecordRow& row);
    int GetSingleGroupMsgRecord(const QString& owner, const QString& groupId, const QString& msgId,
                                GroupMsgRecord& row);

    // One message with its files; 0 or -1.
    int DeleteMsgRecord(const QString& peerUserId, const QString& msgId);
    // Every message of the peer (and its session entry) with all their files; 0 or -1.
    int DeleteOneFriendMsgsRecord(const QString& peerUserId);
    int DeleteGroupMsgRecordWithMsgID(const QString& groupId, const QString& msgId);
    int DeleteGroupMsgRecordList(const QString& groupId);

    // The name of a media file path without folder and suffix: the text after the last "\" (or,
    // without one, the last "/") up to the last ".".
    static QString MediaNamePart(const QString& path);

protected:
    void customEvent(QEvent* event) override;

private:
    HistoryMessageManager();
    ~HistoryMessageManager() override;
};
