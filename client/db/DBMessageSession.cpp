// Recent-session entries in MessageSession.
#include "client/db/DBMessage.h"

#include "client/db/DBMessageSupport.h"
#include "client/db/DbLog.h"

namespace MsgSessions {

const char kTable[] = "MessageSession";

// Reads the entries under `keys` (the generic select orders them by msgTime and keeps 100).
int ReadSessions(const QString& account, const QVector<DBKeyField>& keys, QList<MessageSessionRow>& out)
{
    QVector<QStringList> rows;
    const int result = DBAPI::selectRecord(QLatin1String(kTable), MsgStore::Columns(kTableMessageSession),
                                           &rows, keys, 50, 0);
    for (const QStringList& values : rows) {
        MessageSessionRow row;
        row.msgID = values.value(0);
        row.IDType = MsgStore::ToInt(values.value(1));
        row.groupID = values.value(2);
        row.sessionID = values.value(3);
        row.msgTime = values.value(4);
        row.msgType = MsgStore::ToInt(values.value(5));
        row.msgContent = values.value(6);
        row.mediaIndex = values.value(7);
        row.unreadmsg = MsgStore::ToInt(values.value(8));
        row.receiversname = values.value(9);
        if (row.msgType == 2)
            MsgStore::AppendMedia(account, row.mediaIndex, false, row.mediaList);
        out.append(row);
    }
    return result;
}

}  // namespace MsgSessions

int DBMessage::DB_MSG_SaveMsgSessionRecord(const QString& account, const MessageSessionRow& row)
{
    DB_TRACE("DBMessage::DB_MSG_SaveMsgSessionRecord");
    MsgStore::RecordAccount(account);
    if (!dataDBCon)
        return 0;
    const QStringList values{row.msgID,
                             QString::number(row.IDType),
                             row.groupID,
                             row.sessionID,
                             row.msgTime,
                             QString::number(row.msgType),
                             row.msgContent,
                             row.mediaIndex,
                             QString::number(row.unreadmsg),
                             row.receiversname};
    if (DBAPI::insertRecord(QLatin1String(MsgSessions::kTable), MsgStore::Columns(kTableMessageSession),
                            values) != 1) {
        DB_LOG(0, "DBMessage::DB_MSG_SaveMsgSessionRecord", "%s", "DBretCode is zero!");
        return 0;
    }
    return 1;
}

int DBMessage::DB_MSG_SaveMediaMsgSessionRecord(const QString& account, const MediaIndexRow& row)
{
    DB_TRACE("DBMessage::DB_MSG_SaveMediaMsgSessionRecord");
    return DB_MSG_SaveMediaMsgRecord(account, row);
}

int DBMessage::DB_MSG_GetMsgSessionRecord(const QString& account, QList<MessageSessionRow>& out)
{
    DB_TRACE("DBMessage::DB_MSG_GetMsgSessionRecord");
    MsgStore::RecordAccount(account);
    return MsgSessions::ReadSessions(account, QVector<DBKeyField>{}, out);
}

int DBMessage::DB_MSG_GetMsgSessionRecord(const QString& account, const QString& sessionID,
                                          QList<MessageSessionRow>& out)
{
    DB_TRACE("DBMessage::DB_MSG_GetMsgSessionRecord");
    MsgStore::RecordAccount(account);
    return MsgSessions::ReadSessions(
        account, QVector<DBKeyField>{MsgStore::Key(QStringLiteral("sessionID"), sessionID)}, out);
}

int DBMessage::DB_MSG_GetMsgSessionRecord(const QString& account, const QString& sessionID, int IDType,
                                          QList<MessageSessionRow>& out)
{
    DB_TRACE("DBMessage::DB_MSG_GetMsgSessionRecord");
    MsgStore::RecordAccount(account);
    return MsgSessions::ReadSessions(
        account,
        QVector<DBKeyField>{MsgStore::Key(QStringLiteral("sessionID"), sessionID),
                            MsgStore::Key(QStringLiteral("IDType"), QString::number(IDType))},
        out);
}

int DBMessage::DB_MSG_GetStrangerMsgSessionRecord(const QString& account, QList<MessageSessionRow>& out)
{
    DB_TRACE("DBMessage::DB_MSG_GetStrangerMsgSessionRecord");
    MsgStore::RecordAccount(account);
    return MsgSessions::ReadSessions(
        account,
        QVector<DBKeyField>{MsgStore::Key(QStringLiteral("IDType"), QString::number(kSessionStranger))}, out);
}

int DBMessage::DB_MSG_DeleteMsgSessionRecord(const QString& account, const QString& groupID,
                                             const QString& sessionID, int IDType)
{
    DB_TRACE("DBMessage::DB_MSG_DeleteMsgSessionRecord");
    MsgStore::RecordAccount(account);
    QVector<DBKeyField> keys{MsgStore::Key(QStringLiteral("sessionID"), sessionID)};
    if (IDType == kSessionGroupMember) {
        keys.append(MsgStore::Key(QStringLiteral("groupID"), groupID));
        keys.append(MsgStore::Key(QStringLiteral("IDType"), QString::number(IDType)));
    } else if (IDType == kSessionOneToMany) {
        keys.append(MsgStore::Key(QStringLiteral("IDType"), QString::number(IDType)));
    }
    return DBAPI::deleteRecord(QLatin1String(MsgSessions::kTable), keys);
}

int DBMessage::DB_MSG_GetMsgSessionType(const QString& sessionID, int& IDType)
{
    DB_TRACE("DBMessage::DB_MSG_GetMsgSessionType");
    QVector<QStringList> rows;
    const int result = DBAPI::selectRecord(
        QLatin1String(MsgSessions::kTable), QStringList{QStringLiteral("IDType")}, &rows,
        QVector<DBKeyField>{MsgStore::Key(QStringLiteral("sessionID"), sessionID)}, 50, 0);
    for (const QStringList& row : rows)
        IDType = MsgStore::ToInt(row.value(0));
    return result;
}

int DBMessage::DB_MSG_SetMsgSessionType(const QString& sessionID, int IDType)
{
    DB_TRACE("DBMessage::DB_MSG_SetMsgSessionType");
    return DBAPI::updateRecord(QLatin1String(MsgSessions::kTable), QStringList{QStringLiteral("IDType")},
                               QStringList{QString::number(IDType)}, QStringLiteral("sessionID"), sessionID);
}

int DBMessage::DB_MSG_SetMsgSessionUnread(const QString& sessionID, int unread)
{
    DB_TRACE("DBMessage::DB_MSG_SetMsgSessionUnread");
    return DBAPI::updateRecord(QLatin1String(MsgSessions::kTable), QStringList{QStringLiteral("unreadmsg")},
                               QStringList{QString::number(unread)}, QStringLiteral("sessionID"), sessionID);
}
