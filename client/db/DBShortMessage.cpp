// Short messages in ShortMessage and one-to-many messages in MultiSendMessage (their media in
// MediaIndex, beside those of the one-to-one messages).
#include "client/db/DBMessage.h"

#include "client/db/DBMessageSupport.h"
#include "client/db/DbLog.h"

namespace MsgShort {

const char kShortTable[] = "ShortMessage";
const char kMultiTable[] = "MultiSendMessage";

void FillMultiSend(const QString& account, MultiSendMessageRow& row, const QStringList& values)
{
    row.recvAddresslist = values.value(0);
    row.msgID = values.value(1);
    row.msgSequence = values.value(2);
    row.msgTime = values.value(3);
    row.msgContent = values.value(4);
    row.msgStatus = MsgStore::ToInt(values.value(5));
    row.mediaIndex = values.value(6);
    row.receiversname = values.value(7);
    if (!row.mediaIndex.isEmpty())
        MsgStore::AppendMedia(account, row.mediaIndex, false, row.mediaList);
}

// The condition of one multi-send row: its receivers and its id, in that order.
QVector<DBKeyField> MultiSendKeys(const QString& recvAddresslist, const QString& msgID)
{
    return {MsgStore::Key(QStringLiteral("recvAddresslist"), recvAddresslist),
            MsgStore::Key(QStringLiteral("msgID"), msgID)};
}

}  // namespace MsgShort

int DBMessage::DB_MSG_SaveSingleSMSRecord(const QString& account, const ShortMessageRow& row)
{
    DB_TRACE("DBMessage::DB_MSG_SaveSingleSMSRecord");
    const char* function = "DBMessage::DB_MSG_SaveSingleSMSRecord";
    MsgStore::RecordAccount(account);
    if (!dataDBCon)
        return 0;
    const QStringList values{row.msgID,      row.msgSequence,
                             row.recvMSISDN, QString::number(row.msgSendOrRecv),
                             row.msgTime,    QString::number(row.msgStatus),
                             row.msgContent};
    if (DBAPI::insertRecord(QLatin1String(MsgShort::kShortTable), MsgStore::Columns(kTableShortMessage),
                            values) != 1) {
        DB_LOG(0, function, "%s", "DBretCode is zero!");
        return 0;
    }
    return 1;
}

int DBMessage::DB_MSG_SaveSMSRecord(const QString& account, const QList<ShortMessageRow>& rows)
{
    DB_TRACE("DBMessage::DB_MSG_SaveSMSRecord");
    MsgStore::RecordAccount(account);
    if (!DBAPI::reopenUserConnection(account))
        return 0;
    int result = 0;
    const int outcome = MsgStore::InTransaction("DBMessage::DB_MSG_SaveSMSRecord", [&] {
        for (const ShortMessageRow& row : rows) {
            result = DB_MSG_SaveSingleSMSRecord(account, row);
            if (result != 1)
                return 0;
        }
        return 1;
    });
    return outcome == 1 ? result : 0;
}

int DBMessage::DB_MSG_GetSMSRecord(const QString& account, QList<ShortMessageRow>& out)
{
    DB_TRACE("DBMessage::DB_MSG_GetSMSRecord");
    MsgStore::RecordAccount(account);
    QVector<QStringList> rows;
    const int result =
        DBAPI::selectRecord(QLatin1String(MsgShort::kShortTable), MsgStore::Columns(kTableShortMessage),
                            &rows, QVector<DBKeyField>{}, 50, 0);
    for (const QStringList& values : rows) {
        ShortMessageRow row;
        row.msgID = values.value(0);
        row.msgSequence = values.value(1);
        row.recvMSISDN = values.value(2);
        row.msgSendOrRecv = MsgStore::ToInt(values.value(3));
        row.msgTime = values.value(4);
        row.msgStatus = MsgStore::ToInt(values.value(5));
        row.msgContent = values.value(6);
        out.append(row);
    }
    return result;
}

int DBMessage::DB_MSG_DeleteSmsMsgRecord(const QString& account, const QString& msgID)
{
    DB_TRACE("DBMessage::DB_MSG_DeleteSmsMsgRecord");
    MsgStore::RecordAccount(account);
    return DBAPI::deleteRecord(QLatin1String(MsgShort::kShortTable),
                               QVector<DBKeyField>{MsgStore::Key(QStringLiteral("msgID"), msgID)});
}

int DBMessage::DB_MSG_SaveMultiSendMessage(const QString& account, MultiSendMessageRow& row)
{
    DB_TRACE("DBMessage::DB_MSG_SaveMultiSendMessage");
    const char* function = "DBMessage::DB_MSG_SaveMultiSendMessage";
    MsgStore::RecordAccount(account);
    return MsgStore::InTransaction(function, [&] {
        if (!row.mediaIndex.isNull() &&
            !MsgStore::SaveMedia(account, row.mediaIndex, row.mediaList, &DB_MSG_SaveMediaMsgRecord))
            return 0;
        const QStringList values{row.recvAddresslist, row.msgID,        row.msgSequence,
                                 row.msgTime,         row.msgContent,   QString::number(row.msgStatus),
                                 row.mediaIndex,      row.receiversname};
        if (DBAPI::insertRecord(QLatin1String(MsgShort::kMultiTable),
                                MsgStore::Columns(kTableMultiSendMessage), values) != 1) {
            DB_LOG(0, function, "%s", "DBretCode is zero!");
            return 0;
        }
        return 1;
    });
}

int DBMessage::DB_MSG_GetMultiSendMessage(const QString& account, QList<MultiSendMessageRow>& out, int limit,
                                          int offset)
{
    DB_TRACE("DBMessage::DB_MSG_GetMultiSendMessage");
    MsgStore::RecordAccount(account);
    QVector<QStringList> rows;
    const int result =
        DBAPI::selectRecord(QLatin1String(MsgShort::kMultiTable), MsgStore::Columns(kTableMultiSendMessage),
                            &rows, QVector<DBKeyField>{}, limit, offset);
    for (const QStringList& values : rows) {
        MultiSendMessageRow row;
        MsgShort::FillMultiSend(account, row, values);
        out.append(row);
    }
    return result;
}

int DBMessage::DB_MSG_GetSingleMultiSendMessage(const QString& account, const QString& msgID,
                                                MultiSendMessageRow& out)
{
    DB_TRACE("DBMessage::DB_MSG_GetSingleMultiSendMessage");
    MsgStore::RecordAccount(account);
    QVector<QStringList> rows;
    const int result =
        DBAPI::selectRecord(QLatin1String(MsgShort::kMultiTable), MsgStore::Columns(kTableMultiSendMessage),
                            &rows, QVector<DBKeyField>{MsgStore::Key(QStringLiteral("msgID"), msgID)}, 50, 0);
    for (const QStringList& values : rows)
        MsgShort::FillMultiSend(account, out, values);
    return result;
}

int DBMessage::DB_MSG_UpdateMultiSendMessage(const QString& account, const MultiSendMessageRow& row)
{
    DB_TRACE("DBMessage::DB_MSG_UpdateMultiSendMessage");
    MsgStore::RecordAccount(account);
    if (row.msgID.isEmpty())
        return 0;
    QStringList names;
    QStringList values;
    if (row.msgStatus >= 0) {
        names.append(QStringLiteral("msgStatus"));
        values.append(QString::number(row.msgStatus));
    }
    if (!row.msgSequence.isNull()) {
        names.append(QStringLiteral("msgSequence"));
        values.append(row.msgSequence);
    }
    if (!row.msgTime.isNull()) {
        names.append(QStringLiteral("msgTime"));
        values.append(row.msgTime);
    }
    return DBAPI::updateRecord(QLatin1String(MsgShort::kMultiTable), names, values,
                               MsgShort::MultiSendKeys(row.recvAddresslist, row.msgID));
}

int DBMessage::DB_MSG_DeleteMultiSendMessage(const QString& account, const QString& msgID,
                                             const QString& recvAddresslist)
{
    DB_TRACE("DBMessage::DB_MSG_DeleteMultiSendMessage");
    MsgStore::RecordAccount(account);
    return DBAPI::deleteRecord(QLatin1String(MsgShort::kMultiTable),
                               MsgShort::MultiSendKeys(recvAddresslist, msgID));
}

QString DBMessage::DB_MSG_GetMultiSendMessageMsgID(const QString&, const QString& recvAddresslist,
                                                   const QString& msgSequence)
{
    DB_TRACE("DBMessage::DB_MSG_GetMultiSendMessageMsgID");
    QVector<QStringList> rows;
    DBAPI::selectRecord(
        QLatin1String(MsgShort::kMultiTable), QStringList{QStringLiteral("msgID")}, &rows,
        QVector<DBKeyField>{MsgStore::Key(QStringLiteral("msgSequence"), msgSequence),
                            MsgStore::Key(QStringLiteral("recvAddresslist"), recvAddresslist)},
        50, 0);
    return MsgStore::FirstValue(rows);
}
