// What the message stores (DBMessage*.cpp, DBGpNotes.cpp) share: key-field conditions, the friend's
// message table, the media link, integer texts, the error report of the saves and a transaction
// that nests. Internal to the database core.
#pragma once

#include "client/db/DBAPI.h"
#include "client/db/DBMessage.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVector>

#include <exception>

namespace MsgStore {

// Records `account` as the database core's current account.
void RecordAccount(const QString& account);

// "message_record" followed by a decimal digit: the last character of `friendUserID` when that is
// a digit, else that character's code modulo 10. Empty text for an empty id, logged at error level
// under `function`.
QString FriendTable(const QString& friendUserID, const char* function);

// One condition column = text value.
DBKeyField Key(const QString& name, const QString& value);
// mediaIndex in the parts of `mediaIndex` split at "|" (empty parts kept, so an empty text names the
// rows with an empty index).
DBKeyField MediaKeys(const QString& mediaIndex);
// `mediaIndex` split at "|", empty parts kept.
QStringList MediaParts(const QString& mediaIndex);

// Base 10; 0 for text that is not a number.
int ToInt(const QString& text);

// The standard column list of a table (DBAPI::generateColumn).
QStringList Columns(int tableId);

// A media row's values in the media column order, integers as decimal text.
QStringList MediaValues(const MediaIndexRow& row);
// Fills `row` from the media columns of `values`.
void FillMedia(MediaIndexRow& row, const QStringList& values);
// Appends one media item per part of `mediaIndex`, found or not, read from GroupMediaMap when
// `group`, else from MediaIndex.
void AppendMedia(const QString& account, const QString& mediaIndex, bool group, QList<MediaIndexRow>& out);
// Reads the media row of `mediaIndex` of `table` (MediaIndex or GroupMediaMap) into `out`.
int ReadMedia(const QString& table, const QString& mediaIndex, MediaIndexRow& out);
// Sets the fields of `values` that are set (texts not null, integers 0 or more) in the rows of
// `table` whose mediaIndex is `mediaIndex`; 0 when values.mediaIndex is empty.
int UpdateMedia(const QString& table, const QString& mediaIndex, const MediaIndexRow& values);
// Saves the first n media items of `media` (n: the smaller of the item count and the number of
// parts of `mediaIndex`), item i under part i, through `save`. False when one save fails.
bool SaveMedia(const QString& account, const QString& mediaIndex, QList<MediaIndexRow>& media,
               int (*save)(const QString&, const MediaIndexRow&));

// The report of a save that met a database error: the text at error level under `function` and
// "error" followed by the text on standard output.
void ReportError(const char* function, const char* text);

// The first column of the first row handed back, or empty text.
QString FirstValue(const QVector<QStringList>& rows);
// The first column of the last row handed back, or empty text.
QString LastValue(const QVector<QStringList>& rows);

// The update of a message row's time, sequence and status in `table` for the rows of `keys`: a
// null text, or a negative status, leaves that column as it is. 1 on success, 0 otherwise.
int UpdateTimeSequenceStatus(const QString& table, const QString& msgTime, const QString& msgSequence,
                             int msgStatus, const QVector<DBKeyField>& keys);

// A transaction on the user connection that also works inside another one: at the outermost level
// "begin" / "commit", inside a running transaction a savepoint that is released or rolled back to.
// Left open, the destructor rolls back (and never throws). Failures of begin and commit throw.
class Transaction
{
public:
    explicit Transaction(sqlite3x::db_connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();

private:
    sqlite3x::db_connection& m_connection;
    bool m_nested = false;
    bool m_open = false;
};

// The pattern of the saves: runs `body` (which returns the result) in a transaction; a result other
// than 1 rolls back, a result of 1 commits. A database error is reported (ReportError), rolls back
// and gives 0. Without a user connection: 0.
template <typename Body>
int InTransaction(const char* function, Body&& body)
{
    if (!dataDBCon)
        return 0;
    try {
        Transaction transaction(*dataDBCon);
        const int result = body();
        if (result == 1)
            transaction.commit();
        else
            transaction.rollback();
        return result;
    } catch (const std::exception& e) {
        ReportError(function, e.what());
    } catch (...) {
        ReportError(function, "unknown error");
    }
    return 0;
}

}  // namespace MsgStore
