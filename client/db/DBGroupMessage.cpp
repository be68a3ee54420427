// Group messages in GroupMessage, their media in GroupMediaMap, and the group system and
// authorisation notices (GroupSysInfo, AuthorizeInfo).
#include "client/db/DBMessage.h"

#include "client/db/DBMessageSupport.h"
#include "client/db/DBStatement.h"
#include "client/db/DbLog.h"

namespace MsgGroups {

const char kTable[] = "GroupMessage";
const char kMediaTable[] = "GroupMediaMap";

bool CarriesMedia(int msgType)
{
    return msgType >= 2 && msgType <= 5;
}

QStringList GroupMessageValues(const GroupMsgRecord& row)
{
    return {row.msgID,
            row.msgSequence,
            row.groupID,
            row.memberUserID,
            row.msgTime,
            QString::number(row.msgType),
            row.msgContent,
            row.mediaIndex,
            row.memberName,
            QString::number(row.msgRecvFlag),
            QString::number(row.msgSendOrRecv),
            QString::number(row.msgStatus)};
}

void FillGroupMessage(const QString& account, GroupMsgRecord& row, const QStringList& values)
{
    row.msgID = values.value(0);
    row.msgSequence = values.value(1);
    row.groupID = values.value(2);
    row.memberUserID = values.value(3);
    row.msgTime = values.value(4);
    row.msgType = MsgStore::ToInt(values.value(5));
    row.msgContent = values.value(6);
    row.mediaIndex = values.value(7);
    row.memberName = values.value(8);
    row.msgRecvFlag = MsgStore::ToInt(values.value(9));
    row.msgSendOrRecv = MsgStore::ToInt(values.value(10));
    row.msgStatus = MsgStore::ToInt(values.value(11));
    if (CarriesMedia(row.msgType))
        MsgStore::AppendMedia(account, row.mediaIndex, true, row.mediaList);
}

int ReadGroupMessages(const QString& account, const QVector<DBKeyField>& keys, QList<GroupMsgRecord>& out)
{
    QVector<QStringList> rows;
    const int result =
        DBAPI::selectRecord(QLatin1String(kTable), MsgStore::Columns(kTableGroupMessage), &rows, keys, 50, 0);
    for (const QStringList& values : rows) {
        GroupMsgRecord row;
        FillGroupMessage(account, row, values);
        out.append(row);
    }
    return result;
}

// Inserts the texts of one row with the generic insert; a refused insert is logged.
int InsertLogged(const char* function, const char* table, int tableId, const QStringList& values)
{
    if (DBAPI::insertRecord(QLatin1String(table), MsgStore::Columns(tableId), values) == 1)
        return 1;
    DB_LOG(0, function, "%s", "DBretCode is zero!");
    return 0;
}

// A save through the generic insert outside a transaction of its own.
int SaveRow(const char* function, const char* table, int tableId, const QStringList& values)
{
    if (!dataDBCon)
        return 0;
    try {
        return InsertLogged(function, table, tableId, values);
    } catch (const std::exception& e) {
        MsgStore::ReportError(function, e.what());
    }
    return 0;
}

}  // namespace MsgGroups

int DBMessage::DB_MSG_SaveGroupMsgRecord(const QString& account, const QString&, GroupMsgRecord& row)
{
    DB_TRACE("DBMessage::DB_MSG_SaveGroupMsgRecord");
    const char* function = "DBMessage::DB_MSG_SaveGroupMsgRecord";
    MsgStore::RecordAccount(account);
    return MsgStore::InTransaction(function, [&] {
        // The media rows go first, then the message.
        if (MsgGroups::CarriesMedia(row.msgType) &&
            !MsgStore::SaveMedia(account, row.mediaIndex, row.mediaList, &DB_MSG_SaveGroupMediaMsgRecord))
            return 0;
        return MsgGroups::InsertLogged(function, MsgGroups::kTable, kTableGroupMessage,
                                       MsgGroups::GroupMessageValues(row));
    });
}

int DBMessage::DB_MSG_SaveGroupMediaMsgRecord(const QString& account, const MediaIndexRow& row)
{
    DB_TRACE("DBMessage::DB_MSG_SaveGroupMediaMsgRecord");
    MsgStore::RecordAccount(account);
    return MsgGroups::SaveRow("DBMessage::DB_MSG_SaveGroupMediaMsgRecord", MsgGroups::kMediaTable,
                              kTableGroupMediaMap, MsgStore::MediaValues(row));
}

int DBMessage::DB_MSG_GetGroupMsgRecord(const QString& account, const QString& groupID,
                                        QList<GroupMsgRecord>& out, int, int)
{
    DB_TRACE("DBMessage::DB_MSG_GetGroupMsgRecord");
    MsgStore::RecordAccount(account);
    return MsgGroups::ReadGroupMessages(
        account, QVector<DBKeyField>{MsgStore::Key(QStringLiteral("groupID"), groupID)}, out);
}

int DBMessage::DB_MSG_GetGroupUnReadMsgRecord(const QString& account, const QString& groupID, int recvFlag,
                                              QList<GroupMsgRecord>& out)
{
    DB_TRACE("DBMessage::DB_MSG_GetGroupUnReadMsgRecord");
    MsgStore::RecordAccount(account);
    return MsgGroups::ReadGroupMessages(
        account,
        QVector<DBKeyField>{MsgStore::Key(QStringLiteral("groupID"), groupID),
                            MsgStore::Key(QStringLiteral("msgRecvFlag"), QString::number(recvFlag))},
        out);
}

int DBMessage::DB_MSG_GetGroupMsgRecordUnReadCount(const QString& account, const QString& groupID,
                                                   int recvFlag)
{
    DB_TRACE("DBMessage::DB_MSG_GetGroupMsgRecordUnReadCount");
    MsgStore::RecordAccount(account);
    QVector<QStringList> rows;
    if (DBAPI::selectRecord(
            QLatin1String(MsgGroups::kTable), QStringList{QStringLiteral("count(*)")}, &rows,
            QVector<DBKeyField>{MsgStore::Key(QStringLiteral("groupID"), groupID),
                                MsgStore::Key(QStringLiteral("msgRecvFlag"), QString::number(recvFlag))},
            50, 0) != 1)
        return 0;
    return MsgStore::ToInt(MsgStore::FirstValue(rows));
}

int DBMessage::DB_MSG_UpdateGroupMsgRecordMsgRecvFlag(const QString& account, const QString& groupID,
                                                      int recvFlag)
{
    DB_TRACE("DBMessage::DB_MSG_UpdateGroupMsgRecordMsgRecvFlag");
    MsgStore::RecordAccount(account);
    return DBAPI::updateRecord(
        QLatin1String(MsgGroups::kTable), QStringList{QStringLiteral("msgRecvFlag")},
        QStringList{recvFlag != 0 ? QStringLiteral("0") : QStringLiteral("1")},
        QVector<DBKeyField>{MsgStore::Key(QStringLiteral("groupID"), groupID),
                            MsgStore::Key(QStringLiteral("msgRecvFlag"), QString::number(recvFlag))});
}

int DBMessage::DB_MSG_GetSingleGroupMsgRecord(const QString& account, const QString& groupID,
                                              const QString& msgID, GroupMsgRecord& out)
{
    DB_TRACE("DBMessage::DB_MSG_GetSingleGroupMsgRecord");
    MsgStore::RecordAccount(account);
    QVector<QStringList> rows;
    const int result =
        DBAPI::selectRecord(QLatin1String(MsgGroups::kTable), MsgStore::Columns(kTableGroupMessage), &rows,
                            QVector<DBKeyField>{MsgStore::Key(QStringLiteral("groupID"), groupID),
                                                MsgStore::Key(QStringLiteral("msgID"), msgID)},
                            50, 0);
    for (const QStringList& values : rows)
        MsgGroups::FillGroupMessage(account, out, values);
    return result;
}

int DBMessage::DB_MSG_GetGroupMediaMsgRecord(const QString& account, const QString& mediaIndex,
                                             MediaIndexRow& out)
{
    DB_TRACE("DBMessage::DB_MSG_GetGroupMediaMsgRecord");
    MsgStore::RecordAccount(account);
    return MsgStore::ReadMedia(QLatin1String(MsgGroups::kMediaTable), mediaIndex, out);
}

QString DBMessage::DB_MSG_GetGroupMsgID(const QString&, const QString& groupID, const QString& msgSequence)
{
    DB_TRACE("DBMessage::DB_MSG_GetGroupMsgID");
    QVector<QStringList> rows;
    DBAPI::selectRecord(QLatin1String(MsgGroups::kTable), QStringList{QStringLiteral("msgID")}, &rows,
                        QVector<DBKeyField>{MsgStore::Key(QStringLiteral("msgSequence"), msgSequence),
                                            MsgStore::Key(QStringLiteral("groupID"), groupID)},
                        50, 0);
    return MsgStore::FirstValue(rows);
}

QString DBMessage::DB_MSG_GetMemberGroupMsgID(const QString&, const QString& groupID,
                                              const QString& memberUserID, const QString& msgSequence)
{
    DB_TRACE("DBMessage::DB_MSG_GetMemberGroupMsgID");
    if (msgSequence.isEmpty())
        return QString();
    QVector<QStringList> rows;
    DBAPI::selectRecord(QLatin1String(MsgGroups::kTable), QStringList{QStringLiteral("msgID")}, &rows,
                        QVector<DBKeyField>{MsgStore::Key(QStringLiteral("msgSequence"), msgSequence),
                                            MsgStore::Key(QStringLiteral("groupID"), groupID),
                                            MsgStore::Key(QStringLiteral("memberUserID"), memberUserID)},
                        1, 0);
    return MsgStore::FirstValue(rows);
}

int DBMessage::DB_MSG_UpdateGroupMsgRecord(const QString&, const QString& groupID, const GroupMsgRecord& row)
{
    DB_TRACE("DBMessage::DB_MSG_UpdateGroupMsgRecord");
    if (row.msgID.isNull())
        return 0;
    // The group update leaves the status alone (it has a call of its own).
    return MsgStore::UpdateTimeSequenceStatus(
        QLatin1String(MsgGroups::kTable), row.msgTime, row.msgSequence, -1,
        QVector<DBKeyField>{MsgStore::Key(QStringLiteral("msgID"), row.msgID),
                            MsgStore::Key(QStringLiteral("groupID"), groupID)});
}

int DBMessage::DB_MSG_UpdateGroupMediaRecord(const QString& account, const QString& mediaIndex,
                                             const MediaIndexRow& values)
{
    DB_TRACE("DBMessage::DB_MSG_UpdateGroupMediaRecord");
    MsgStore::RecordAccount(account);
    return MsgStore::UpdateMedia(QLatin1String(MsgGroups::kMediaTable), mediaIndex, values);
}

int DBMessage::DB_MSG_ChangeGroupMsgStatus(const QString& account, const QString& groupID,
                                           const QString& msgID, int status)
{
    DB_TRACE("DBMessage::DB_MSG_ChangeGroupMsgStatus");
    const char* function = "DBMessage::DB_MSG_ChangeGroupMsgStatus";
    MsgStore::RecordAccount(account);
    if (!dataDBCon)
        return 0;
    try {
        DBStatement(*dataDBCon, "update GroupMessage set msgStatus = ? where msgID = ?  and groupID = ? ",
                    function)
            .number(status)
            .text(msgID)
            .text(groupID)
            .run();
        return 1;
    } catch (const std::exception& e) {
        MsgStore::ReportError(function, e.what());
    }
    return 0;
}

int DBMessage::DB_MSG_DeleteGroupMsgRecrod(const QString& account, const QString& groupID,
                                           const QString& msgID)
{
    DB_TRACE("DBMessage::DB_MSG_DeleteGroupMsgRecrod");
    MsgStore::RecordAccount(account);
    const QVector<DBKeyField> keys{MsgStore::Key(QStringLiteral("msgID"), msgID),
                                   MsgStore::Key(QStringLiteral("groupID"), groupID)};
    QVector<QStringList> rows;
    if (DBAPI::selectRecord(QLatin1String(MsgGroups::kTable), QStringList{QStringLiteral("mediaIndex")},
                            &rows, keys, 50, 0) != 1 ||
        DBAPI::deleteRecord(QLatin1String(MsgGroups::kTable), keys) != 1)
        return 0;
    return DBAPI::deleteRecord(QLatin1String(MsgGroups::kMediaTable),
                               QVector<DBKeyField>{MsgStore::MediaKeys(MsgStore::LastValue(rows))});
}

int DBMessage::DB_MSG_DeleteGroupMsgRecrodList(const QString& account, const QString& groupID)
{
    DB_TRACE("DBMessage::DB_MSG_DeleteGroupMsgRecrodList");
    const char* function = "DBMessage::DB_MSG_DeleteGroupMsgRecrodList";
    MsgStore::RecordAccount(account);
    QVector<QStringList> rows;
    if (DBAPI::selectRecord(QLatin1String(MsgGroups::kTable), QStringList{QStringLiteral("msgID")}, &rows,
                            QVector<DBKeyField>{MsgStore::Key(QStringLiteral("groupID"), groupID)}, 50,
                            0) != 1)
        return 0;
    int result = 0;
    const int outcome = MsgStore::InTransaction(function, [&] {
        for (const QStringList& row : rows) {
            result = DB_MSG_DeleteGroupMsgRecrod(account, groupID, row.value(0));
            if (result != 1)
                break;
        }
        // An empty group commits its empty transaction.
        return result == 1 || rows.isEmpty() ? 1 : 0;
    });
    return outcome == 1 ? result : 0;
}

int DBMessage::DB_MSG_SaveGroupSysInfo(const QString& account, const GroupSysInfoRow& row)
{
    DB_TRACE("DBMessage::DB_MSG_SaveGroupSysInfo");
    MsgStore::RecordAccount(account);
    return MsgGroups::SaveRow(
        "DBMessage::DB_MSG_SaveGroupSysInfo", "GroupSysInfo", kTableGroupSysInfo,
        {row.groupID, row.groupName, row.memberUserID, row.memberNick, row.msgTime, row.msgContent});
}

int DBMessage::DB_MSG_GetGroupSysInfo(const QString& account, const QString& groupID,
                                      QList<GroupSysInfoRow>& out)
{
    DB_TRACE("DBMessage::DB_MSG_GetGroupSysInfo");
    MsgStore::RecordAccount(account);
    QVector<QStringList> rows;
    const int result =
        DBAPI::selectRecord(QStringLiteral("GroupSysInfo"), MsgStore::Columns(kTableGroupSysInfo), &rows,
                            QVector<DBKeyField>{MsgStore::Key(QStringLiteral("groupID"), groupID)}, 50, 0);
    for (const QStringList& values : rows) {
        GroupSysInfoRow row;
        row.groupID = values.value(0);
        row.groupName = values.value(1);
        row.memberUserID = values.value(2);
        row.memberNick = values.value(3);
        row.msgTime = values.value(4);
        row.msgContent = values.value(5);
        out.append(row);
    }
    return result;
}

int DBMessage::DB_MSG_SaveAuthorizeInfo(const QString& account, const AuthorizeInfoRow& row)
{
    DB_TRACE("DBMessage::DB_MSG_SaveAuthorizeInfo");
    MsgStore::RecordAccount(account);
    return MsgGroups::SaveRow("DBMessage::DB_MSG_SaveAuthorizeInfo", "AuthorizeInfo", kTableAuthorizeInfo,
                              {row.msgTime, row.msgContent});
}

int DBMessage::DB_MSG_GetAuthorizeInfo(const QString& account, QList<AuthorizeInfoRow>& out)
{
    DB_TRACE("DBMessage::DB_MSG_GetAuthorizeInfo");
    MsgStore::RecordAccount(account);
    QVector<QStringList> rows;
    const int result =
        DBAPI::selectRecord(QStringLiteral("AuthorizeInfo"), MsgStore::Columns(kTableAuthorizeInfo), &rows,
                            QVector<DBKeyField>{}, 50, 0);
    for (const QStringList& values : rows) {
        AuthorizeInfoRow row;
        row.msgTime = values.value(0);
        row.msgContent = values.value(1);
        out.append(row);
    }
    return result;
}
