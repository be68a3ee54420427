// A record of each incoming file transfer (table FileTransport of the logged-in account's user
// database), so that an interrupted transfer can resume: the chat window looks up the friend's rows
// with the same file name, size and date whose local file is shorter than the offer.
//
// Static operations without state, each one generic operation of the core; 1 success (also when no
// row matched), 0 failure. The first argument is the user key, recorded as the core's current
// account. Output lists are appended to, never cleared.
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

// One FileTransport row. A null text is absent; only DB_File_ChangeTransportStatus tells it from an
// empty one, elsewhere it is written and compared as the empty text.
struct FileTransportRecord
{
    QString friendUserID;
    QString sendName;
    QString fileSize;
    QString fileDate;
    QString fileHash;
    QString localPath;
    QString localName;
    QString recvFileSize;
};

class DBFile
{
public:
    // The friend's transfers, in insertion order.
    static int DB_File_GetFileTransportList(const QString& userKey, const QString& friendUserID,
                                            QList<FileTransportRecord>& out);
    // The friend's transfers of that sender's file name, into `out` (last wins; unchanged when none).
    static int DB_File_GetSingleFileTransport(const QString& userKey, const QString& friendUserID,
                                              const QString& sendName, FileTransportRecord& out);
    // Inserts the record (no test for a stored one).
    static int DB_File_SaveFileTransport(const QString& userKey, const FileTransportRecord& record);
    // Sets the present fileDate, localPath, localName and recvFileSize of the rows matching the
    // record's friendUserID, sendName and localPath. 0 for an empty friendUserID or when none of the
    // four is present.
    static int DB_File_ChangeTransportStatus(const QString& userKey, const FileTransportRecord& record);
    // Deletes the rows matching all three texts.
    static int DB_File_DeleteFileTranspor(const QString& userKey, const QString& friendUserID,
                                          const QString& sendName, const QString& localPath);
};
