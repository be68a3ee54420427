// Group messages in GroupMessage, their media in GroupMediaMap, and the group system and
// authorisation notices (GroupSysInfo, AuthorizeInfo).
#include "client/db/DBMessage.h"

#include "client/db/DBMessageSupport.h"
#include "client/db/DBStatement.h"
#include "client/db/DbLog.h"

using namespace DBMessageSupport;

namespace DBMessageGroups {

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
    row.msgType = ToInt(values.value(5));
    row.msgContent = values.value(6);
    row.mediaIndex = values.value(7);
    row.memberName = values.value(8);
    row.msgRecvFlag = ToInt(values.value(9));
    row.msgSendOrRecv = ToInt(values.value(10));
    row.msgStatus = ToInt(values.value(11));
    if (CarriesMedia(row.msgType))
        AppendMedia(account, row.mediaIndex, true, row.mediaList);
}

int ReadGroupMessages(const QString& account, const QVector<DBKeyField>& keys, QList<GroupMsgRecord>& out)
{
    QVector<QStringList> rows;
    const int result =
        DBAPI::selectRecord(QLatin1String(kTable), Columns(kTableGroupMessage), &rows, keys, 50, 0);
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
    if (DBAPI::insertRecord(QLatin1String(table), Columns(tableId), values) == 1)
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
        ReportError(function, e.what());
    }
    return 0;
}

}  // namespace DBMessageGroups

using namespace DBMessageGroups;

int DBMessage::DB_MSG_SaveGroupMsgRecord(const QString& account, const QString&, GroupMsgRecord& row)
{
    DB_TRACE("DBMessage::DB_MSG_SaveGroupMsgRecord");
    const char* function = "DBMessage::DB_MSG_SaveGroupMsgRecord";
    RecordAccount(account);
    return InTransaction(function, [&] {
        // The media rows go first, then the message.
        if (CarriesMedia(row.msgType) &&
            !SaveMedia(account, row.mediaIndex, row.mediaList, &DB_MSG_SaveGroupMediaMsgRecord))
            return 0;
        return InsertLogged(function, kTable, kTableGroupMessage, GroupMessageValues(row));
    });
}

int DBMessage::DB_MSG_SaveGroupMediaMsgRecord(const QString& account, const MediaIndexRow& row)
{
    DB_TRACE("DBMessage::DB_MSG_SaveGroupMediaMsgRecord");
    RecordAccount(account);
    return SaveRow("DBMessage::DB_MSG_SaveGroupMediaMsgRecord", kMediaTable, kTableGroupMediaMap,
                   MediaValues(row));
}

int DBMessage::DB_MSG_GetGroupMsgRecord(const QString& account, const QString& groupID,
                                        QList<GroupMsgRecord>& out, int, int)
{
    DB_TRACE("DBMessage::DB_MSG_GetGroupMsgRecord");
    RecordAccount(account);
    return ReadGroupMessages(account, QVector<DBKeyField>{Key(QStringLiteral("groupID"), groupID)}, out);
}

int DBMessage::DB_MSG_GetGroupUnReadMsgRecord(const QString& account, const QString& groupID, int recvFlag,
                                              QList<GroupMsgRecord>& out)
{
    DB_TRACE("DBMessage::DB_MSG_GetGroupUnReadMsgRecord");
    RecordAccount(account);
    return ReadGroupMessages(account,
                             QVector<DBKeyField>{Key(QStringLiteral("groupID"), groupID),
                                                 Key(QStringLiteral("msgRecvFlag"), QString::number(recvFlag))},
                             out);
}

int DBMessage::DB_MSG_GetGroupMsgRecordUnReadCount(const QString& account, const QString& groupID, int recvFlag)
{
    DB_TRACE("DBMessage::DB_MSG_GetGroupMsgRecordUnReadCount");
    RecordAccount(account);
    QVector<QStringList> rows;
    if (DBAPI::selectRecord(QLatin1String(kTable), QStringList{QStringLiteral("count(*)")}, &rows,
                            QVector<DBKeyField>{Key(QStringLiteral("groupID"), groupID),
                                                Key(QStringLiteral("msgRecvFlag"), QString::number(recvFlag))},
                            50, 0) != 1)
        return 0;
    return ToInt(FirstValue(rows));
}

int DBMessage::DB_MSG_UpdateGroupMsgRecordMsgRecvFlag(const QString& account, const QString& groupID,
                                                      int recvFlag)
{
    DB_TRACE("DBMessage::DB_MSG_UpdateGroupMsgRecordMsgRecvFlag");
    RecordAccount(account);
    return DBAPI::updateRecord(QLatin1String(kTable), QStringList{QStringLiteral("msgRecvFlag")},
                               QStringList{recvFlag != 0 ? QStringLiteral("0") : QStringLiteral("1")},
                               QVector<DBKeyField>{Key(QStringLiteral("groupID"), groupID),
                                                   Key(QStringLiteral("msgRecvFlag"), QString::number(recvFlag))});
}

int DBMessage::DB_MSG_GetSingleGroupMsgRecord(const QString& account, const QString& groupID,
                                              const QString& msgID, GroupMsgRecord& out)
{
    DB_TRACE("DBMessage::DB_MSG_GetSingleGroupMsgRecord");
    RecordAccount(account);
    QVector<QStringList> rows;
    const int result = DBAPI::selectRecord(
        QLatin1String(kTable), Columns(kTableGroupMessage), &rows,
        QVector<DBKeyField>{Key(QStringLiteral("groupID"), groupID), Key(QStringLiteral("msgID"), msgID)}, 50, 0);
    for (const QStringList& values : rows)
        FillGroupMessage(account, out, values);
    return result;
}

int DBMessage::DB_MSG_GetGroupMediaMsgRecord(const QString& account, const QString& mediaIndex,
                                             MediaIndexRow& out)
{
    DB_TRACE("DBMessage::DB_MSG_GetGroupMediaMsgRecord");
    RecordAccount(account);
    return ReadMedia(QLatin1String(kMediaTable), mediaIndex, out);
}

QString DBMessage::DB_MSG_GetGroupMsgID(const QString&, const QString& groupID, const QString& msgSequence)
{
    DB_TRACE("DBMessage::DB_MSG_GetGroupMsgID");
    QVector<QStringList> rows;
    DBAPI::selectRecord(QLatin1String(kTable), QStringList{QStringLiteral("msgID")}, &rows,
                        QVector<DBKeyField>{Key(QStringLiteral("msgSequence"), msgSequence),
                                            Key(QStringLiteral("groupID"), groupID)},
                        50, 0);
    return FirstValue(rows);
}

int DBMessage::DB_MSG_UpdateGroupMsgRecord(const QString&, const QString& groupID, const GroupMsgRecord& row)
{
    DB_TRACE("DBMessage::DB_MSG_UpdateGroupMsgRecord");
    if (row.msgID.isNull())
        return 0;
    QStringList names;
    QStringList values;
    if (!row.msgTime.isNull()) {
        names.append(QStringLiteral("msgTime"));
        values.append(row.msgTime);
    }
    if (!row.msgSequence.isNull()) {
        names.append(QStringLiteral("msgSequence"));
        values.append(row.msgSequence);
    }
    return DBAPI::updateRecord(
        QLatin1String(kTable), names, values,
        QVector<DBKeyField>{Key(QStringLiteral("msgID"), row.msgID), Key(QStringLiteral("groupID"), groupID)});
}

int DBMessage::DB_MSG_UpdateGroupMediaRecord(const QString& account, const QString& mediaIndex,
                                             const MediaIndexRow& values)
{
    DB_TRACE("DBMessage::DB_MSG_UpdateGroupMediaRecord");
    RecordAccount(account);
    return UpdateMedia(QLatin1String(kMediaTable), mediaIndex, values);
}

int DBMessage::DB_MSG_ChangeGroupMsgStatus(const QString& account, const QString& groupID, const QString& msgID,
                                           int status)
{
    DB_TRACE("DBMessage::DB_MSG_ChangeGroupMsgStatus");
    const char* function = "DBMessage::DB_MSG_ChangeGroupMsgStatus";
    RecordAccount(account);
    if (!dataDBCon)
        return 0;
    try {
        DBStatement(*dataDBCon, "update GroupMessage set msgStatus = ? where msgID = ?  and groupID = ? ", function)
            .number(status)
            .text(msgID)
            .text(groupID)
            .run();
        return 1;
    } catch (const std::exception& e) {
        ReportError(function, e.what());
    }
    return 0;
}

int DBMessage::DB_MSG_DeleteGroupMsgRecrod(const QString& account, const QString& groupID, const QString& msgID)
{
    DB_TRACE("DBMessage::DB_MSG_DeleteGroupMsgRecrod");
    RecordAccount(account);
    const QVector<DBKeyField> keys{Key(QStringLiteral("msgID"), msgID), Key(QStringLiteral("groupID"), groupID)};
    QVector<QStringList> rows;
    if (DBAPI::selectRecord(QLatin1String(kTable), QStringList{QStringLiteral("mediaIndex")}, &rows, keys, 50, 0) !=
            1 ||
        DBAPI::deleteRecord(QLatin1String(kTable), keys) != 1)
        return 0;
    return DBAPI::deleteRecord(QLatin1String(kMediaTable), QVector<DBKeyField>{MediaKeys(LastValue(rows))});
}

int DBMessage::DB_MSG_DeleteGroupMsgRecrodList(const QString& account, const QString& groupID)
{
    DB_TRACE("DBMessage::DB_MSG_DeleteGroupMsgRecrodList");
    const char* function = "DBMessage::DB_MSG_DeleteGroupMsgRecrodList";
    RecordAccount(account);
    QVector<QStringList> rows;
    if (DBAPI::selectRecord(QLatin1String(kTable), QStringList{QStringLiteral("msgID")}, &rows,
                            QVector<DBKeyField>{Key(QStringLiteral("groupID"), groupID)}, 50, 0) != 1)
        return 0;
    int result = 0;
    const int outcome = InTransaction(function, [&] {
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
    RecordAccount(account);
    return SaveRow("DBMessage::DB_MSG_SaveGroupSysInfo", "GroupSysInfo", kTableGroupSysInfo,
                   {row.groupID, row.groupName, row.memberUserID, row.memberNick, row.msgTime, row.msgContent});
}

int DBMessage::DB_MSG_GetGroupSysInfo(const QString& account, const QString& groupID,
                                      QList<GroupSysInfoRow>& out)
{
    DB_TRACE("DBMessage::DB_MSG_GetGroupSysInfo");
    RecordAccount(account);
    QVector<QStringList> rows;
    const int result = DBAPI::selectRecord(QStringLiteral("GroupSysInfo"), Columns(kTableGroupSysInfo), &rows,
                                           QVector<DBKeyField>{Key(QStringLiteral("groupID"), groupID)}, 50, 0);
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
    RecordAccount(account);
    return SaveRow("DBMessage::DB_MSG_SaveAuthorizeInfo", "AuthorizeInfo", kTableAuthorizeInfo,
                   {row.msgTime, row.msgContent});
}

int DBMessage::DB_MSG_GetAuthorizeInfo(const QString& account, QList<AuthorizeInfoRow>& out)
{
    DB_TRACE("DBMessage::DB_MSG_GetAuthorizeInfo");
    RecordAccount(account);
    QVector<QStringList> rows;
    const int result = DBAPI::selectRecord(QStringLiteral("AuthorizeInfo"), Columns(kTableAuthorizeInfo), &rows,
                                           QVector<DBKeyField>{}, 50, 0);
    for (const QStringList& values : rows) {
        AuthorizeInfoRow row;
        row.msgTime = values.value(0);
        row.msgContent = values.value(1);
        out.append(row);
    }
    return result;
}
