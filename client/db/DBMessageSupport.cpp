#include "client/db/DBMessageSupport.h"

#include "client/db/DbLog.h"

#include <sqlite3.h>

namespace MsgStore {

void RecordAccount(const QString& account)
{
    dbAccount = account;
}

QString FriendTable(const QString& friendUserID, const char* function)
{
    if (friendUserID.isEmpty()) {
        DB_LOG(0, function, "%s", "refused an empty friend user id: it names no message table");
        return QString();
    }
    // The operator's user ids are numbers; an id that ends otherwise (a name) is kept in the table
    // of its last character's code modulo 10, so its messages are stored too. The table's name is
    // made of a digit alone, whatever the id holds.
    const ushort last = friendUserID.at(friendUserID.size() - 1).unicode();
    const ushort digit = last >= '0' && last <= '9' ? last - '0' : last % 10;
    return QLatin1String("message_record") + QString::number(digit);
}

DBKeyField Key(const QString& name, const QString& value)
{
    DBKeyField key(name, value);
    key.fieldType = DBKeyField::kSingleValue;
    key.isText = 1;
    return key;
}

DBKeyField MediaKeys(const QString& mediaIndex)
{
    DBKeyField key(QStringLiteral("mediaIndex"));
    key.fieldType = DBKeyField::kValueList;
    key.operatorType = DBKeyField::kIn;
    key.isText = 1;
    key.setFieldValue(mediaIndex, QStringLiteral("|"));
    return key;
}

QStringList MediaParts(const QString& mediaIndex)
{
    return mediaIndex.split(QLatin1Char('|'), Qt::KeepEmptyParts);
}

int ToInt(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

QStringList Columns(int tableId)
{
    QStringList columns;
    DBAPI::generateColumn(tableId, columns);
    return columns;
}

QStringList MediaValues(const MediaIndexRow& row)
{
    return {row.mediaIndex,
            QString::number(row.mediaType),
            row.mediacontent,
            row.mediaremark,
            row.mediaSize,
            QString::number(row.mediatmpsize),
            row.mediaFilepath,
            row.mediaURL,
            QString::number(row.playTime)};
}

void FillMedia(MediaIndexRow& row, const QStringList& values)
{
    row.mediaIndex = values.value(0);
    row.mediaType = ToInt(values.value(1));
    row.mediacontent = values.value(2);
    row.mediaremark = values.value(3);
    row.mediaSize = values.value(4);
    row.mediatmpsize = ToInt(values.value(5));
    row.mediaFilepath = values.value(6);
    row.mediaURL = values.value(7);
    row.playTime = ToInt(values.value(8));
}

int ReadMedia(const QString& table, const QString& mediaIndex, MediaIndexRow& out)
{
    QVector<QStringList> rows;
    const int result =
        DBAPI::selectRecord(table, Columns(kTableMediaIndex), &rows,
                            QVector<DBKeyField>{Key(QStringLiteral("mediaIndex"), mediaIndex)}, 50, 0);
    for (const QStringList& row : rows)
        FillMedia(out, row);
    return result;
}

void AppendMedia(const QString& account, const QString& mediaIndex, bool group, QList<MediaIndexRow>& out)
{
    for (const QString& part : MediaParts(mediaIndex)) {
        MediaIndexRow media;
        if (group)
            DBMessage::DB_MSG_GetGroupMediaMsgRecord(account, part, media);
        else
            DBMessage::DB_MSG_GetMsgMediaRecord(account, part, media);
        out.append(media);
    }
}

int UpdateMedia(const QString& table, const QString& mediaIndex, const MediaIndexRow& values)
{
    if (values.mediaIndex.isEmpty())
        return 0;
    QStringList names;
    QStringList texts;
    auto text = [&](const char* name, const QString& value) {
        if (!value.isNull()) {
            names.append(QLatin1String(name));
            texts.append(value);
        }
    };
    auto number = [&](const char* name, int value) {
        if (value >= 0) {
            names.append(QLatin1String(name));
            texts.append(QString::number(value));
        }
    };
    text("mediaURL", values.mediaURL);
    number("mediaType", values.mediaType);
    text("mediacontent", values.mediacontent);
    text("mediaremark", values.mediaremark);
    text("mediaSize", values.mediaSize);
    number("mediatmpsize", values.mediatmpsize);
    text("mediaFilepath", values.mediaFilepath);
    number("playTime", values.playTime);
    return DBAPI::updateRecord(table, names, texts,
                               QVector<DBKeyField>{Key(QStringLiteral("mediaIndex"), mediaIndex)});
}

bool SaveMedia(const QString& account, const QString& mediaIndex, QList<MediaIndexRow>& media,
               int (*save)(const QString&, const MediaIndexRow&))
{
    const QStringList parts = MediaParts(mediaIndex);
    const int n = std::min(parts.size(), media.size());
    for (int i = 0; i < n; ++i) {
        media[i].mediaIndex = parts.at(i);
        if (save(account, media.at(i)) != 1)
            return false;
    }
    return true;
}

void ReportError(const char* function, const char* text)
{
    DB_LOG(0, function, "%s", text);
}

QString FirstValue(const QVector<QStringList>& rows)
{
    return rows.isEmpty() ? QString() : rows.first().value(0);
}

QString LastValue(const QVector<QStringList>& rows)
{
    return rows.isEmpty() ? QString() : rows.last().value(0);
}

int UpdateTimeSequenceStatus(const QString& table, const QString& msgTime, const QString& msgSequence,
                             int msgStatus, const QVector<DBKeyField>& keys)
{
    QStringList names;
    QStringList values;
    if (!msgTime.isNull()) {
        names.append(QStringLiteral("msgTime"));
        values.append(msgTime);
    }
    if (!msgSequence.isNull()) {
        names.append(QStringLiteral("msgSequence"));
        values.append(msgSequence);
    }
    if (msgStatus >= 0) {
        names.append(QStringLiteral("msgStatus"));
        values.append(QString::number(msgStatus));
    }
    return DBAPI::updateRecord(table, names, values, keys);
}

Transaction::Transaction(sqlite3x::db_connection& connection) : m_connection(connection)
{
    m_nested = sqlite3_get_autocommit(connection.handle()) == 0;
    m_connection.execute_nonquery(m_nested ? "savepoint message_store;" : "begin;");
    m_open = true;
}

Transaction::~Transaction()
{
    if (!m_open)
        return;
    try {
        rollback();
    } catch (...) {
    }
}

void Transaction::commit()
{
    m_connection.execute_nonquery(m_nested ? "release message_store;" : "commit;");
    m_open = false;
}

void Transaction::rollback()
{
    m_open = false;
    if (m_nested) {
        m_connection.execute_nonquery("rollback to message_store;");
        m_connection.execute_nonquery("release message_store;");
    } else {
        m_connection.execute_nonquery("rollback;");
    }
}

}  // namespace MsgStore
