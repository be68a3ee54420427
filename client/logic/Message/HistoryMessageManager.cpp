/*
 * Reads and deletes stored messages by forwarding to the database layer, and cleans up their media
 * files. A deletion keeps a fixed order: the rows are read first, since they hold the file paths,
 * then the files go, and the rows go last. Result codes change on the way: the stores answer 1 for
 * success, and the message deletions turn that into 0 or -1. The list reads and DeleteGroupNotes
 * hand the store's value on unchanged, so callers cannot test all methods alike.
 */
#include "client/logic/Message/HistoryMessageManager.h"

#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"
#include "client/core/KovPictureFunctions.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/db/DBAPI.h"
#include "client/db/DBGpNotes.h"
#include "client/db/DBMessageSupport.h"
#include "client/db/DBStatement.h"
#include "client/logic/Message/CMultiMediaInfo.h"
#include "client/logic/Message/MessageEnvironment.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace {

constexpr int kListCount = 10000;
// A negative count reads every row: a deleted conversation leaves none of its files behind.
constexpr int kAllRows = -1;

QString Own()
{
    return MessageEnvironment::Get().CurrentUserId();
}

// The number of stored messages with the friend (0 when there is no table for the id or on an
// error): the history reads the newest kListCount of them.
qint64 StoredMessageCount(const QString& peer)
{
    const QString table = MsgStore::FriendTable(peer, "HistoryMessageManager::GetMsgRecordList");
    // Both tests precede the query, because the connection is dereferenced and the table name
    // becomes part of the SQL text below.
    if (!dataDBCon || table.isEmpty())
        return 0;
    try {
        // A table name cannot be a bound parameter, so it is joined into the text, while the peer
        // id is bound.
        const std::string sql = "select count(*) from " + table.toStdString() + " where friendUserID = ?";
        return DBStatement(*dataDBCon, sql).text(peer).count();
    } catch (const std::exception& e) {
        // A failed count is logged and taken as 0, so GetMsgRecordList still reads, just with no
        // rows skipped.
        RCS_LOG(0, "HistoryMessageManager::GetMsgRecordList", "%s", e.what());
        return 0;
    }
}

// Removes the file when it exists; false only when an existing file could not be removed.
bool RemoveFile(const QString& path, const char* function)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return true;
    RCS_LOG(2, function, "%s", "File exists, Remove it!");
    return QFile::remove(path);
}

// The files of a one-to-one message: every media file and, for a video, its frame picture and the
// frame's thumbnail in the snapshot folder, named after the media file.
void RemoveOneToOneFiles(const MessageRecordRow& row)
{
    const char* kFn = "HistoryMessageManager::DeleteMsgRecord";
    for (const MediaIndexRow& media : row.mediaList) {
        RemoveFile(media.mediaFilepath, kFn);
        if (media.mediaType != MultiMedia_Video)
            continue;
        // For a video stored as "a1.mp4" the name is "a1", and the two files removed are "a1.jpg"
        // and "a1.jpg.150.png".
        const QString name = HistoryMessageManager::MediaNamePart(media.mediaFilepath);
        // Without a name the path would become just ".jpg" in the snapshot folder, which belongs
        // to no particular message.
        if (name.isEmpty())
            continue;
        const QString frame = GetSnapShootConvertPath() + name + QStringLiteral(".jpg");
        RemoveFile(frame, kFn);
        RemoveFile(frame + QStringLiteral(".150.png"), kFn);
    }
}

// The files of a group message: every media file and, for a video, the frame picture named after
// the message.
void RemoveGroupFiles(const GroupMsgRecord& row)
{
    const char* kFn = "HistoryMessageManager::DeleteGroupMsgRecordWithMsgID";
    for (const MediaIndexRow& media : row.mediaList) {
        if (!RemoveFile(media.mediaFilepath, kFn))
            RCS_LOG(1, kFn, "%s", "Remove the file failed!");
        // The picture carries the message id, not the media file's name. If a message holds two
        // videos, the second pass finds the picture already gone, which RemoveFile counts as
        // success.
        if (media.mediaType == MultiMedia_Video && !row.msgID.isEmpty())
            RemoveFile(GetSnapShootConvertPath() + row.msgID + QStringLiteral(".jpg"), kFn);
    }
}

}  // namespace

HistoryMessageManager* HistoryMessageManager::GetInstance()
{
    // Built once, on first use, and owned by this function; the private destructor keeps callers
    // from deleting the pointer they get.
    static HistoryMessageManager instance;
    return &instance;
}

HistoryMessageManager::HistoryMessageManager()
{
    KovEventMgr::GetInstance()->Attach(this);
}

HistoryMessageManager::~HistoryMessageManager()
{
    // Undoes the Attach of the constructor, so the event manager is not left with a pointer to a
    // destroyed object.
    KovEventMgr::GetInstance()->Detach(this);
}

void HistoryMessageManager::customEvent(QEvent* event)
{
    // No event concerns the history; the id is read only to show that it was seen.
    if (auto* base = dynamic_cast<KovBaseEvent*>(event))
        (void)base->GetMsgId();
}

QString HistoryMessageManager::MediaNamePart(const QString& path)
{
    int sep = path.lastIndexOf(QLatin1Char('\\'));
    if (sep < 0)
        sep = path.lastIndexOf(QLatin1Char('/'));
    // With neither separator present `sep` is -1, so the name starts at 0 and is the whole path.
    const QString name = path.mid(sep + 1);
    // Only the last dot counts: "a.b.mp4" gives "a.b". A name such as ".mp4" gives an empty text,
    // which RemoveOneToOneFiles skips.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? name.left(dot) : name;
}

int HistoryMessageManager::GetMsgRecordList(const QString& peerUserId, QList<MessageRecordRow>& rows)
{
    // The newest messages when there are more than the list holds.
    const qint64 count = StoredMessageCount(peerUserId);
    // With 10250 stored messages the offset is 250 and the limit stays 10000; up to 10000 messages
    // nothing is skipped.
    const int offset = count > kListCount ? static_cast<int>(count - kListCount) : 0;
    return DBMessage::DB_MSG_GetMsgRecord(Own(), peerUserId, rows, kListCount, offset);
}

int HistoryMessageManager::GetGroupMsgRecordList(const QString& groupId, QList<GroupMsgRecord>& rows)
{
    return DBMessage::DB_MSG_GetGroupMsgRecord(Own(), groupId, rows, kListCount, 0);
}

int HistoryMessageManager::GetGroupNotes(const QString& groupId, QList<GroupMsgRecord>& notes)
{
    return DBGpNotes::GetMulNotes(Own(), groupId, notes);
}

int HistoryMessageManager::DeleteGroupNotes(const QString& groupId)
{
    return DBGpNotes::DelMulNotes(Own(), groupId);
}

int HistoryMessageManager::GetSingleMsgRecord(const QString& peerUserId, const QString& msgId,
                                              MessageRecordRow& row)
{
    MessageRecordRow found;
    const int result = DBMessage::DB_MSG_GetSingleMsgRecord(QString(""), peerUserId, msgId, found);
    // A non-zero result alone is not taken as a hit: the row must also carry a message id, since a
    // default row has a null one.
    if (!result || found.msgID.isNull()) {
        RCS_LOG(1, "HistoryMessageManager::GetSingleMsgRecord", "Get SingleMsgRecord failed from db, User=%s",
                peerUserId.toUtf8().constData());
        return 0;
    }
    row = found;
    return result;
}

int HistoryMessageManager::GetSingleGroupMsgRecord(const QString& owner, const QString& groupId,
                                                   const QString& msgId, GroupMsgRecord& row)
{
    GroupMsgRecord found;
    // The owner comes from the caller here, whereas the other group calls of this class use the
    // current user.
    const int result = DBMessage::DB_MSG_GetSingleGroupMsgRecord(owner, groupId, msgId, found);
    if (!result || found.msgID.isNull()) {
        RCS_LOG(1, "HistoryMessageManager::GetSingleGroupMsgRecord",
                "Get SingleGroupMsgRecord failed from db, group=%s", groupId.toUtf8().constData());
        return 0;
    }
    row = found;
    return result;
}

int HistoryMessageManager::DeleteMsgRecord(const QString& peerUserId, const QString& msgId)
{
    const char* kFn = "HistoryMessageManager::DeleteMsgRecord";
    // Taken once, so the look-up and the deletion below work on the same user's messages.
    const QString own = Own();
    MessageRecordRow row;
    // The id is looked at only after the store reports a hit. A miss merely skips the files, and
    // the deletion below still runs.
    if (DBMessage::DB_MSG_GetSingleMsgRecord(own, peerUserId, msgId, row) && !row.msgID.isNull())
        RemoveOneToOneFiles(row);
    else
        RCS_LOG(1, kFn, "%s", "The message is not exist!");
    if (DBMessage::DB_MSG_DeleteMsgRecord(own, peerUserId, msgId) == 1)
        return 0;
    RCS_LOG(0, kFn, "%s", "Fail to delete the message record!");
    return -1;
}

int HistoryMessageManager::DeleteOneFriendMsgsRecord(const QString& peerUserId)
{
    const char* kFn = "HistoryMessageManager::DeleteOneFriendMsgsRecord";
    const QString own = Own();
    QList<MessageRecordRow> rows;
    // Asks the store directly, because GetMsgRecordList stops at 10000 rows and the files of the
    // remaining messages would stay on disk.
    if (DBMessage::DB_MSG_GetMsgRecord(own, peerUserId, rows, kAllRows, 0) == 1) {
        for (const MessageRecordRow& row : rows)
            RemoveOneToOneFiles(row);
    } else {
        RCS_LOG(1, kFn, "%s", "Get the message records failed!");
    }
    // Runs after the loop, in one call for the whole conversation. When it fails, the files
    // removed above are gone although the rows may remain.
    if (DBMessage::DB_MSG_DeleteOneFriendMsgsRecord(own, peerUserId) == 1)
        return 0;
    RCS_LOG(0, kFn, "%s", "Delete the message records failed!");
    return -1;
}

int HistoryMessageManager::DeleteGroupMsgRecordWithMsgID(const QString& groupId, const QString& msgId)
{
    const char* kFn = "HistoryMessageManager::DeleteGroupMsgRecordWithMsgID";
    const QString own = Own();
    GroupMsgRecord row;
    // Any non-zero result passes here, as in the other single-message look-ups, while the list
    // reads must return exactly 1.
    if (DBMessage::DB_MSG_GetSingleGroupMsgRecord(own, groupId, msgId, row) && !row.msgID.isNull())
        RemoveGroupFiles(row);
    else
        RCS_LOG(1, kFn, "%s", "Get the group message failed!");
    // The stores report 1 for a deletion that succeeded, as for one-to-one messages.
    if (DBMessage::DB_MSG_DeleteGroupMsgRecrod(own, groupId, msgId) == 1)
        return 0;
    RCS_LOG(0, kFn, "%s", "Delete the group message failed!");
    return -1;
}

int HistoryMessageManager::DeleteGroupMsgRecordList(const QString& groupId)
{
    const char* kFn = "HistoryMessageManager::DeleteGroupMsgRecordList";
    const QString own = Own();
    QList<GroupMsgRecord> rows;
    // The rows are collected in full before the first file is removed, so the loop works on a copy
    // in memory and not on an open query.
    if (DBMessage::DB_MSG_GetGroupMsgRecord(own, groupId, rows, kAllRows, 0) == 1) {
        for (const GroupMsgRecord& row : rows)
            RemoveGroupFiles(row);
    } else {
        RCS_LOG(1, kFn, "%s", "Get the group messages failed!");
    }
    // A group without messages also gets here: the loop then does nothing, and the result rests on
    // this call alone.
    if (DBMessage::DB_MSG_DeleteGroupMsgRecrodList(own, groupId) == 1)
        return 0;
    RCS_LOG(0, kFn, "%s", "Delete the group messages failed!");
    return -1;
}
