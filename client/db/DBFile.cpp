#include "client/db/DBFile.h"

#include "client/db/DbStoreSupport.h"

namespace dbfile {

const char kTable[] = "FileTransport";

QStringList Columns()
{
    QStringList columns;
    DBAPI::generateColumn(kTableFileTransport, columns);
    return columns;
}

QStringList Values(const FileTransportRecord& r)
{
    return {r.friendUserID, r.sendName,  r.fileSize,  r.fileDate,
            r.fileHash,     r.localPath, r.localName, r.recvFileSize};
}

void Assign(FileTransportRecord& r, const QStringList& row)
{
    QString* fields[] = {&r.friendUserID, &r.sendName,  &r.fileSize,  &r.fileDate,
                         &r.fileHash,     &r.localPath, &r.localName, &r.recvFileSize};
    for (int i = 0; i < 8 && i < row.size(); ++i)
        *fields[i] = row.at(i);
}

int Read(const char* function, const QVector<DBKeyField>& keys, QList<FileTransportRecord>* out,
         FileTransportRecord* into)
{
    QVector<QStringList> rows;
    const int code = DBAPI::selectRecord(QLatin1String(kTable), Columns(), &rows, keys, 50, 0);
    DbStore::LogResult(function, "selectRecord", code);
    for (const QStringList& row : rows) {
        if (into) {
            Assign(*into, row);
        } else {
            FileTransportRecord record;
            Assign(record, row);
            out->append(record);
        }
    }
    return code;
}

}  // namespace dbfile

int DBFile::DB_File_GetFileTransportList(const QString& userKey, const QString& friendUserID,
                                         QList<FileTransportRecord>& out)
{
    const char* function = "DBFile::DB_File_GetFileTransportList";
    DB_TRACE(function);
    DbStore::SetCurrentUserKey(userKey);
    return dbfile::Read(function, {DbStore::Key(QStringLiteral("friendUserID"), friendUserID)}, &out,
                        nullptr);
}

int DBFile::DB_File_GetSingleFileTransport(const QString& userKey, const QString& friendUserID,
                                           const QString& sendName, FileTransportRecord& out)
{
    const char* function = "DBFile::DB_File_GetSingleFileTransport";
    DB_TRACE(function);
    DbStore::SetCurrentUserKey(userKey);
    return dbfile::Read(function,
                        {DbStore::Key(QStringLiteral("friendUserID"), friendUserID),
                         DbStore::Key(QStringLiteral("sendName"), sendName)},
                        nullptr, &out);
}

int DBFile::DB_File_SaveFileTransport(const QString& userKey, const FileTransportRecord& record)
{
    DB_TRACE("DBFile::DB_File_SaveFileTransport");
    DbStore::SetCurrentUserKey(userKey);
    return DBAPI::insertRecord(QLatin1String(dbfile::kTable), dbfile::Columns(), dbfile::Values(record));
}

int DBFile::DB_File_ChangeTransportStatus(const QString& userKey, const FileTransportRecord& record)
{
    DB_TRACE("DBFile::DB_File_ChangeTransportStatus");
    DbStore::SetCurrentUserKey(userKey);
    if (record.friendUserID.isEmpty())
        return 0;
    QStringList names;
    QStringList values;
    const struct
    {
        const char* column;
        const QString& text;
    } changes[] = {
        {"fileDate", record.fileDate},
        {"localPath", record.localPath},
        {"localName", record.localName},
        {"recvFileSize", record.recvFileSize},
    };
    for (const auto& change : changes) {
        if (change.text.isNull())
            continue;
        names << QLatin1String(change.column);
        values << change.text;
    }
    if (names.isEmpty())
        return 0;
    return DBAPI::updateRecord(
        QLatin1String(dbfile::kTable), names, values,
        QVector<DBKeyField>{DbStore::Key(QStringLiteral("friendUserID"), record.friendUserID),
                            DbStore::Key(QStringLiteral("sendName"), record.sendName),
                            DbStore::Key(QStringLiteral("localPath"), record.localPath)});
}

int DBFile::DB_File_DeleteFileTranspor(const QString& userKey, const QString& friendUserID,
                                       const QString& sendName, const QString& localPath)
{
    DB_TRACE("DBFile::DB_File_DeleteFileTranspor");
    DbStore::SetCurrentUserKey(userKey);
    return DBAPI::deleteRecord(QLatin1String(dbfile::kTable),
                               QVector<DBKeyField>{DbStore::Key(QStringLiteral("friendUserID"), friendUserID),
                                                   DbStore::Key(QStringLiteral("sendName"), sendName),
                                                   DbStore::Key(QStringLiteral("localPath"), localPath)});
}
