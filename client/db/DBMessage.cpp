// One-to-one messages in the ten tables message_record0..9 and their media in MediaIndex.
#include "client/db/DBMessage.h"

#include "client/db/DBMessageSupport.h"
#include "client/db/DBStatement.h"
#include "client/db/DbLog.h"
#include "client/db/DbStoreSupport.h"

#include <QtCore/QSet>

namespace MsgOneToOne {

const char kMediaInsert[] =
    "insert into MediaIndex(mediaIndex,mediaType,mediacontent,mediaremark,mediaSize,mediatmpsize,"
    "mediaFilepath,mediaURL,playTime)values(?,?,?,?,?,?,?,?,?)";

// Parts of one "in" list per media deletion: well below SQLite's limit on bound values.
constexpr int kMediaBatch = 500;

void FillMessage(MessageRecordRow& row, const QStringList& values)
{
    row.msgID = values.value(0);
    row.msgSequence = values.value(1);
    row.friendUserID = values.value(2);
    row.msgSendOrRecv = MsgStore::ToInt(values.value(3));
    row.msgTime = values.value(4);
    row.msgStatus = MsgStore::ToInt(values.value(5));
    row.msgType = MsgStore::ToInt(values.value(6));
    row.msgContent = values.value(7);
    row.mediaIndex = values.value(8);
}

// The mediaIndex values of the rows of `table` under `keys` (at most `limit`, negative: all).
int MediaIndexes(const QString& table, const QVector<DBKeyField>& keys, int limit, QVector<QStringList>& rows)
{
    return DBAPI::selectRecord(table, QStringList{QStringLiteral("mediaIndex")}, &rows, keys, limit, 0);
}

// Deletes the MediaIndex rows whose index is one of `parts`, a batch of indexes per statement.
int DeleteMediaParts(const QStringList& parts)
{
    for (int start = 0; start < parts.size(); start += kMediaBatch) {
        DBKeyField key(QStringLiteral("mediaIndex"), parts.mid(start, kMediaBatch));
        key.fieldType = DBKeyField::kValueList;
        key.operatorType = DBKeyField::kIn;
        if (DBAPI::deleteRecord(QStringLiteral("MediaIndex"), QVector<DBKeyField>{key}) != 1)
            return 0;
    }
    return 1;
}

}  // namespace MsgOneToOne

int DBMessage::DB_MSG_SaveMsgRecord(const QString& account, const QString& friendUserID,
                                    MessageRecordRow& row)
{
    DB_TRACE("DBMessage::DB_MSG_SaveMsgRecord");
    const char* function = "DBMessage::DB_MSG_SaveMsgRecord";
    MsgStore::RecordAccount(account);
    const QString table = MsgStore::FriendTable(friendUserID, function);
    if (table.isEmpty())
        return 0;
    return MsgStore::InTransaction(function, [&] {
        // A message saved again replaces the stored one and its media rows (a new one, the usual
        // case, is no record missing).
        if (DBAPI::verifyRecord(
                table, QVector<DBKeyField>{MsgStore::Key(QStringLiteral("msgID"), row.msgID)}) == 1 &&
            DB_MSG_DeleteMsgRecord(account, friendUserID, row.msgID) != 1)
            return 0;
        const std::string sql = "insert into " + table.toStdString() +
                                "(msgID,msgSequence,friendUserID,msgSendOrRecv,msgTime,msgStatus,msgType,"
                                "msgContent,mediaIndex)values(?,?,?,?,?,?,?,?,?)";
        DBStatement(*dataDBCon, sql, function)
            .text(row.msgID)
            .text(row.msgSequence)
            .text(row.friendUserID)
            .number(row.msgSendOrRecv)
            .text(row.msgTime)
            .number(row.msgStatus)
            .number(row.msgType)
            .text(row.msgContent)
            .text(row.mediaIndex)
            .run();
        if (row.msgType == 2 &&
            !MsgStore::SaveMedia(account, row.mediaIndex, row.mediaList, &DB_MSG_SaveMediaMsgRecord))
            return 0;
        return 1;
    });
}

int DBMessage::DB_MSG_SaveMediaMsgRecord(const QString& account, const MediaIndexRow& row)
{
    DB_TRACE("DBMessage::DB_MSG_SaveMediaMsgRecord");
    const char* function = "DBMessage::DB_MSG_SaveMediaMsgRecord";
    MsgStore::RecordAccount(account);
    if (!dataDBCon)
        return 0;
    try {
        DBStatement(*dataDBCon, MsgOneToOne::kMediaInsert)
            .text(row.mediaIndex)
            .number(row.mediaType)
            .text(row.mediacontent)
            .text(row.mediaremark)
            .text(row.mediaSize)
            .number(row.mediatmpsize)
            .text(row.mediaFilepath)
            .text(row.mediaURL)
            .number(row.playTime)
            .run();
        return 1;
    } catch (const std::exception& e) {
        MsgStore::ReportError(function, e.what());
    }
    return 0;
}

int DBMessage::DB_MSG_checkSingleMsgRecord(const QString& account, const QString& friendUserID,
                                           const QString& msgID)
{
    const char* function = "DBMessage::DB_MSG_checkSingleMsgRecord";
    MsgStore::RecordAccount(account);
    const QString table = MsgStore::FriendTable(friendUserID, function);
    if (table.isEmpty())
        return 0;
    QVector<QStringList> rows;
    const int result =
        DBAPI::selectRecord(table, MsgStore::Columns(kTableMessageRecord), &rows,
                            QVector<DBKeyField>{MsgStore::Key(QStringLiteral("msgID"), msgID)}, 50, 0);
    if (result != 1) {
        DB_LOG(0, function, "查询数据库时发生异常：%s", "the select failed");
        return 0;
    }
    if (!rows.isEmpty())
        return 1;
    DB_LOG(1, function, "%s", "未能找到对应的记录");
    return 0;
}

int DBMessage::DB_MSG_GetMsgRecord(const QString& account, const QString& friendUserID,
                                   QList<MessageRecordRow>& out, int limit, int offset)
{
    DB_TRACE("DBMessage::DB_MSG_GetMsgRecord");
    MsgStore::RecordAccount(account);
    const QString table = MsgStore::FriendTable(friendUserID, "DBMessage::DB_MSG_GetMsgRecord");
    if (table.isEmpty())
        return 0;
    QVector<QStringList> rows;
    const int result = DBAPI::selectRecord(
        table, MsgStore::Columns(kTableMessageRecord), &rows,
        QVector<DBKeyField>{MsgStore::Key(QStringLiteral("friendUserID"), friendUserID)}, limit, offset);
    for (const QStringList& values : rows) {
        MessageRecordRow row;
        MsgOneToOne::FillMessage(row, values);
        if (row.msgType == 2)
            MsgStore::AppendMedia(account, row.mediaIndex, false, row.mediaList);
        out.append(row);
    }
    return result;
}

int DBMessage::DB_MSG_GetOwnMsgRecordsByStatus(const QString& account, const QList<int>& statuses,
                                               QList<MessageRecordRow>& out)
{
    DB_TRACE("DBMessage::DB_MSG_GetOwnMsgRecordsByStatus");
    MsgStore::RecordAccount(account);
    if (!dataDBCon)
        return 0;
    QStringList values;
    for (int status : statuses)
        values.append(QString::number(status));
    for (int digit = 0; digit < 10; ++digit) {
        QVector<QStringList> rows;
        DBAPI::selectRecord(
            QStringLiteral("message_record%1").arg(digit), MsgStore::Columns(kTableMessageRecord), &rows,
            QVector<DBKeyField>{MsgStore::Key(QStringLiteral("msgSendOrRecv"), QStringLiteral("1")),
                                DbStore::InKey(QStringLiteral("msgStatus"), values)},
            -1, 0);
        for (const QStringList& columns : rows) {
            MessageRecordRow row;
            MsgOneToOne::FillMessage(row, columns);
            if (row.msgType == 2)
                MsgStore::AppendMedia(account, row.mediaIndex, false, row.mediaList);
            out.append(row);
        }
    }
    return 1;
}

int DBMessage::DB_MSG_GetSingleMsgRecord(const QString& account, const QString& friendUserID,
                                         const QString& msgID, MessageRecordRow& out)
{
    DB_TRACE("DBMessage::DB_MSG_GetSingleMsgRecord");
    MsgStore::RecordAccount(account);
    const QString table = MsgStore::FriendTable(friendUserID, "DBMessage::DB_MSG_GetSingleMsgRecord");
    if (table.isEmpty())
        return 0;
    QVector<QStringList> rows;
    const int result =
        DBAPI::selectRecord(table, MsgStore::Columns(kTableMessageRecord), &rows,
                            QVector<DBKeyField>{MsgStore::Key(QStringLiteral("msgID"), msgID)}, 50, 0);
    for (const QStringList& values : rows) {
        MsgOneToOne::FillMessage(out, values);
        if (out.msgType == 2)
            MsgStore::AppendMedia(account, out.mediaIndex, false, out.mediaList);
    }
    return result;
}

int DBMessage::DB_MSG_GetMsgMediaRecord(const QString& account, const QString& mediaIndex, MediaIndexRow& out)
{
    DB_TRACE("DBMessage::DB_MSG_GetMsgMediaRecord");
    MsgStore::RecordAccount(account);
    return MsgStore::ReadMedia(QStringLiteral("MediaIndex"), mediaIndex, out);
}

QString DBMessage::DB_MSG_GetMsgMsgID(const QString&, const QString& friendUserID, const QString& msgSequence)
{
    DB_TRACE("DBMessage::DB_MSG_GetMsgMsgID");
    const QString table = MsgStore::FriendTable(friendUserID, "DBMessage::DB_MSG_GetMsgMsgID");
    if (table.isEmpty())
        return QString();
    // Ten tables hold every friend's messages, so the sequence alone could name another friend's
    // message: only a row of this friend answers.
    QVector<QStringList> rows;
    DBAPI::selectRecord(table, QStringList{QStringLiteral("msgID")}, &rows,
                        QVector<DBKeyField>{MsgStore::Key(QStringLiteral("msgSequence"), msgSequence),
                                            MsgStore::Key(QStringLiteral("friendUserID"), friendUserID)},
                        50, 0);
    return MsgStore::FirstValue(rows);
}

QString DBMessage::DB_MSG_GetReceivedMsgID(const QString&, const QString& friendUserID,
                                           const QString& msgSequence)
{
    DB_TRACE("DBMessage::DB_MSG_GetReceivedMsgID");
    const QString table = MsgStore::FriendTable(friendUserID, "DBMessage::DB_MSG_GetReceivedMsgID");
    if (table.isEmpty() || msgSequence.isEmpty())
        return QString();
    QVector<QStringList> rows;
    DBAPI::selectRecord(
        table, QStringList{QStringLiteral("msgID")}, &rows,
        QVector<DBKeyField>{MsgStore::Key(QStringLiteral("msgSequence"), msgSequence),
                            MsgStore::Key(QStringLiteral("friendUserID"), friendUserID),
                            MsgStore::Key(QStringLiteral("msgSendOrRecv"), QStringLiteral("2"))},
        1, 0);
    return MsgStore::FirstValue(rows);
}

int DBMessage::DB_MSG_ChangeMsgStatus(const QString& account, const QString& friendUserID,
                                      const QString& msgID, int status)
{
    DB_TRACE("DBMessage::DB_MSG_ChangeMsgStatus");
    const char* function = "DBMessage::DB_MSG_ChangeMsgStatus";
    MsgStore::RecordAccount(account);
    const QString table = MsgStore::FriendTable(friendUserID, function);
    if (table.isEmpty() || !dataDBCon)
        return 0;
    try {
        DBStatement(*dataDBCon, "update " + table.toStdString() + " set msgStatus = ? where msgID = ? ",
                    function)
            .number(status)
            .text(msgID)
            .run();
        return 1;
    } catch (const std::exception& e) {
        MsgStore::ReportError(function, e.what());
    }
    return 0;
}

int DBMessage::DB_MSG_UpdateMsgRecord(const QString&, const QString& friendUserID,
                                      const MessageRecordRow& row)
{
    DB_TRACE("DBMessage::DB_MSG_UpdateMsgRecord");
    if (row.msgID.isNull())
        return 0;
    const QString table = MsgStore::FriendTable(friendUserID, "DBMessage::DB_MSG_UpdateMsgRecord");
    if (table.isEmpty())
        return 0;
    return MsgStore::UpdateTimeSequenceStatus(
        table, row.msgTime, row.msgSequence, row.msgStatus,
        QVector<DBKeyField>{MsgStore::Key(QStringLiteral("msgID"), row.msgID)});
}

int DBMessage::DB_MSG_UpdateMsgMediaRecord(const QString& account, const QString& mediaIndex,
                                           const MediaIndexRow& values)
{
    DB_TRACE("DBMessage::DB_MSG_UpdateMsgMediaRecord");
    MsgStore::RecordAccount(account);
    return MsgStore::UpdateMedia(QStringLiteral("MediaIndex"), mediaIndex, values);
}

int DBMessage::DB_MSG_DeleteMsgRecord(const QString& account, const QString& friendUserID,
                                      const QString& msgID)
{
    DB_TRACE("DBMessage::DB_MSG_DeleteMsgRecord");
    MsgStore::RecordAccount(account);
    const QString table = MsgStore::FriendTable(friendUserID, "DBMessage::DB_MSG_DeleteMsgRecord");
    if (table.isEmpty())
        return 0;
    if (!dataDBCon)
        return 1;
    const QVector<DBKeyField> keys{MsgStore::Key(QStringLiteral("msgID"), msgID)};
    QVector<QStringList> rows;
    if (MsgOneToOne::MediaIndexes(table, keys, 50, rows) != 1 || DBAPI::deleteRecord(table, keys) != 1)
        return 0;
    return DBAPI::deleteRecord(QStringLiteral("MediaIndex"),
                               QVector<DBKeyField>{MsgStore::MediaKeys(MsgStore::LastValue(rows))});
}

int DBMessage::DB_MSG_DeleteOneFriendMsgsRecord(const QString& account, const QString& friendUserID)
{
    DB_TRACE("DBMessage::DB_MSG_DeleteOneFriendMsgsRecord");
    const char* function = "DBMessage::DB_MSG_DeleteOneFriendMsgsRecord";
    MsgStore::RecordAccount(account);
    if (friendUserID.isEmpty()) {
        DB_LOG(0, function, "%s", "Error: friendUserId is Empty!");
        return -1;
    }
    const QString table = MsgStore::FriendTable(friendUserID, function);
    if (table.isEmpty())
        return 0;
    if (!dataDBCon)
        return 1;
    return MsgStore::InTransaction(function, [&] {
        const QVector<DBKeyField> keys{MsgStore::Key(QStringLiteral("friendUserID"), friendUserID)};
        if (DBAPI::deleteRecord(
                QStringLiteral("MessageSession"),
                QVector<DBKeyField>{MsgStore::Key(QStringLiteral("sessionID"), friendUserID)}) != 1)
            return 0;
        // The media of every message of the friend go, each index once.
        QVector<QStringList> rows;
        if (MsgOneToOne::MediaIndexes(table, keys, -1, rows) != 1)
            return 0;
        QStringList parts;
        QSet<QString> seen;
        for (const QStringList& row : rows) {
            for (const QString& part : MsgStore::MediaParts(row.value(0))) {
                if (!seen.contains(part)) {
                    seen.insert(part);
                    parts.append(part);
                }
            }
        }
        if (DBAPI::deleteRecord(table, keys) != 1)
            return 0;
        return MsgOneToOne::DeleteMediaParts(parts);
    });
}
