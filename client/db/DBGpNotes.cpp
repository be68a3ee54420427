#include "client/db/DBGpNotes.h"

#include "client/db/DBMessageSupport.h"
#include "client/db/DBStatement.h"
#include "client/db/DbLog.h"

namespace MsgNotes {

const char kTable[] = "GroupNote";
const char kMediaTable[] = "GroupMediaMap";

// The latest notice of a group: the msgTime of its most recently saved notice, and the group's
// notices with that msgTime.
const char kLastNote[] =
    "select  _ID,msgID,msgSequence,groupID,memberUserID,memberName,msgTime,msgType,msgContent,mediaIndex,"
    "msgRecvFlag,msgSendOrRecv,msgStatus  from GroupNote where msgTime=(select max(msgTime) from GroupNote "
    "where _ID=(select max(_ID) from GroupNote where groupID=?)) and groupID=?";

bool CarriesMedia(int msgType)
{
    return msgType >= 2 && msgType <= 5;
}

// Fills `record` from `values` in the column order of `order` (indexes of msgID, msgSequence,
// groupID, memberUserID, msgTime, msgType, msgContent, mediaIndex, memberName, msgRecvFlag,
// msgSendOrRecv, msgStatus) and appends its media.
void FillNote(const QString& account, GroupMsgRecord& record, const QStringList& values,
              const int (&order)[12])
{
    record.msgID = values.value(order[0]);
    record.msgSequence = values.value(order[1]);
    record.groupID = values.value(order[2]);
    record.memberUserID = values.value(order[3]);
    record.msgTime = values.value(order[4]);
    record.msgType = MsgStore::ToInt(values.value(order[5]));
    record.msgContent = values.value(order[6]);
    record.mediaIndex = values.value(order[7]);
    record.memberName = values.value(order[8]);
    record.msgRecvFlag = MsgStore::ToInt(values.value(order[9]));
    record.msgSendOrRecv = MsgStore::ToInt(values.value(order[10]));
    record.msgStatus = MsgStore::ToInt(values.value(order[11]));
    if (CarriesMedia(record.msgType))
        MsgStore::AppendMedia(account, record.mediaIndex, true, record.mediaList);
}

// The standard column list of GroupNote.
const int kColumnOrder[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
// The columns of kLastNote after _ID.
const int kLastNoteOrder[12] = {1, 2, 3, 4, 6, 7, 8, 9, 5, 10, 11, 12};

int SelectNotes(const QVector<DBKeyField>& keys, QVector<QStringList>& rows)
{
    return DBAPI::selectRecord(QLatin1String(kTable), MsgStore::Columns(kTableGroupNote), &rows, keys, 50, 0);
}

}  // namespace MsgNotes

int DBGpNotes::AddOneNote(const QString& account, const QString&, GroupMsgRecord& record)
{
    DB_TRACE("DBGpNotes::AddOneNote");
    const char* function = "DBGpNotes::AddOneNote";
    MsgStore::RecordAccount(account);
    return MsgStore::InTransaction(function, [&] {
        if (MsgNotes::CarriesMedia(record.msgType) &&
            !MsgStore::SaveMedia(account, record.mediaIndex, record.mediaList,
                                 &DBMessage::DB_MSG_SaveGroupMediaMsgRecord))
            return 0;
        const QStringList values{record.msgID,
                                 record.msgSequence,
                                 record.groupID,
                                 record.memberUserID,
                                 record.msgTime,
                                 QString::number(record.msgType),
                                 record.msgContent,
                                 record.mediaIndex,
                                 record.memberName,
                                 QString::number(record.msgRecvFlag),
                                 QString::number(record.msgSendOrRecv),
                                 QString::number(record.msgStatus)};
        if (DBAPI::insertRecord(QLatin1String(MsgNotes::kTable), MsgStore::Columns(kTableGroupNote),
                                values) != 1) {
            DB_LOG(0, function, "%s", "DBretCode is zero!");
            return 0;
        }
        return 1;
    });
}

int DBGpNotes::DelOneNote(const QString& account, const QString& groupID, const QString& msgID)
{
    DB_TRACE("DBGpNotes::DelOneNote");
    MsgStore::RecordAccount(account);
    const QVector<DBKeyField> keys{MsgStore::Key(QStringLiteral("msgID"), msgID),
                                   MsgStore::Key(QStringLiteral("groupID"), groupID)};
    QVector<QStringList> rows;
    if (DBAPI::selectRecord(QLatin1String(MsgNotes::kTable), QStringList{QStringLiteral("mediaIndex")}, &rows,
                            keys, 50, 0) != 1 ||
        DBAPI::deleteRecord(QLatin1String(MsgNotes::kTable), keys) != 1)
        return 0;
    return DBAPI::deleteRecord(QLatin1String(MsgNotes::kMediaTable),
                               QVector<DBKeyField>{MsgStore::MediaKeys(MsgStore::LastValue(rows))});
}

int DBGpNotes::DelMulNotes(const QString& account, const QString& groupID)
{
    DB_TRACE("DBGpNotes::DelMulNotes");
    MsgStore::RecordAccount(account);
    QVector<QStringList> rows;
    if (DBAPI::selectRecord(QLatin1String(MsgNotes::kTable), QStringList{QStringLiteral("msgID")}, &rows,
                            QVector<DBKeyField>{MsgStore::Key(QStringLiteral("groupID"), groupID)}, 50,
                            0) != 1)
        return 0;
    int result = 0;
    const int outcome = MsgStore::InTransaction("DBGpNotes::DelMulNotes", [&] {
        for (const QStringList& row : rows) {
            result = DelOneNote(account, groupID, row.value(0));
            if (result != 1)
                return 0;
        }
        return 1;
    });
    return outcome == 1 ? result : 0;
}

int DBGpNotes::GetOneNote(const QString& account, const QString& groupID, const QString& msgID,
                          GroupMsgRecord& record)
{
    DB_TRACE("DBGpNotes::GetOneNote");
    MsgStore::RecordAccount(account);
    QVector<QStringList> rows;
    const int result =
        MsgNotes::SelectNotes(QVector<DBKeyField>{MsgStore::Key(QStringLiteral("groupID"), groupID),
                                                  MsgStore::Key(QStringLiteral("msgID"), msgID)},
                              rows);
    for (const QStringList& values : rows)
        MsgNotes::FillNote(account, record, values, MsgNotes::kColumnOrder);
    return result;
}

int DBGpNotes::GetLastNote(const QString& account, const QString& groupID, GroupMsgRecord& record)
{
    DB_TRACE("DBGpNotes::GetLastNote");
    const char* function = "DBGpNotes::GetLastNote";
    MsgStore::RecordAccount(account);
    if (!dataDBCon)
        return 0;
    try {
        QVector<QStringList> rows;
        DBStatement(*dataDBCon, MsgNotes::kLastNote, function).text(groupID).text(groupID).rows(13, rows);
        for (const QStringList& values : rows)
            MsgNotes::FillNote(account, record, values, MsgNotes::kLastNoteOrder);
        return 1;
    } catch (const std::exception& e) {
        MsgStore::ReportError(function, e.what());
    }
    return 0;
}

int DBGpNotes::GetMulNotes(const QString& account, const QString& groupID, QList<GroupMsgRecord>& records)
{
    DB_TRACE("DBGpNotes::GetMulNotes");
    MsgStore::RecordAccount(account);
    QVector<QStringList> rows;
    const int result =
        MsgNotes::SelectNotes(QVector<DBKeyField>{MsgStore::Key(QStringLiteral("groupID"), groupID)}, rows);
    for (const QStringList& values : rows) {
        GroupMsgRecord record;
        MsgNotes::FillNote(account, record, values, MsgNotes::kColumnOrder);
        records.prepend(record);
    }
    return result;
}
