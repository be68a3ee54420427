/*
 * Writes and reads feed, comment and media rows, using two routes to the database. Feed rows go
 * through hand-written SQL bound and read by position, while comment and media rows go through
 * DBAPI with column lists from generateColumn. A feed read takes two steps: ReadFeeds collects the
 * plain rows, then DB_MSG_GetSingleFeedMediaRecord fills each media part from the feed's
 * mediaIndex. The list saves wrap the single saves in one transaction on the shared dataDBCon,
 * which has to be tested for null before it is dereferenced. Exceptions from the feed SQL are
 * caught in the calling operation, logged and turned into 0.
 */
#include "client/db/DBBroadcast.h"

#include "client/db/DBStatement.h"
#include "client/db/DbStoreSupport.h"

namespace dbbroadcast {

using DbStore::TextField;

// Ties each column name to its member for both directions: ValueOf picks the value to insert,
// MapColumns and AssignRow put a selected row back. The lookup goes by name, so the order here
// need not match the table's.
const DbStore::Field<FeedCommentRecord> kCommentFields[] = {
    TextField("cmntID", &FeedCommentRecord::cmntID),
    TextField("feedID", &FeedCommentRecord::feedID),
    TextField("feedUserID", &FeedCommentRecord::feedUserID),
    TextField("cmntTime", &FeedCommentRecord::cmntTime),
    TextField("cmntUserName", &FeedCommentRecord::cmntUserName),
    TextField("cmntUsrID", &FeedCommentRecord::cmntUsrID),
    TextField("cmntDesc", &FeedCommentRecord::cmntDesc),
    TextField("channel", &FeedCommentRecord::channel),
};

const char kMediaTable[] = "FeedMediaMap";
const char kCommentTable[] = "feedComment";

// The twelve placeholders are filled by position in DB_MSG_SaveSingleFeedRecord. A column added or
// moved here needs the same change in that chain of text and number calls.
const char kInsertFeed[] =
    "insert into "
    "feed(channel,cmntCount,contenttype,feedContent,feedID,feedTime,feedType,fwdCount,mediaIndex,"
    "originFeedID ,"
    "publishUserID,publishUserName) values(?,?,?,?,?,?,?,?,?,?,?,?)";
// The order of these columns fixes the indexes 0 to 11 in ReadFeeds. It ends without a condition,
// so callers append their own where, order by or limit, each with a leading space.
const char kFeedColumns[] =
    "select channel, cmntCount, contenttype, feedContent, feedID, feedTime, feedType, fwdCount, mediaIndex, "
    "originFeedID, publishUserID, publishUserName from feed";
const char kNewestFirst[] = " order by feedTime desc";

// The media save and the media read use this list by position: mediaIndex, mediaType, mediaSize,
// mediaFilePath, mediaURL, playTime. If generateColumn gave another order, values would land in
// the wrong columns, since no field table maps them by name.
QStringList MediaColumns()
{
    QStringList columns;
    DBAPI::generateColumn(kTableFeedMediaMap, columns);
    return columns;
}

// Unlike the media columns, these are matched through kCommentFields, so the comment code does not
// depend on their order.
QStringList CommentColumns()
{
    QStringList columns;
    DBAPI::generateColumn(kTableFeedComment, columns);
    return columns;
}

// The feeds a statement yields, without their media parts.
QList<FeedRecord> ReadFeeds(const char* function, const std::string& sql, const QString* feedId)
{
    // Dereferences dataDBCon without a test, so the caller must have checked it. Exceptions pass
    // through to the caller's try block.
    DBStatement statement(*dataDBCon, sql, function);
    // A null feedId means the statement has no placeholder; a non-null one requires exactly one in
    // the SQL.
    if (feedId)
        statement.text(*feedId);
    // All rows are fetched into memory before any record is built, and the statement goes out of
    // scope on return, so the callers' media lookups do not run in the middle of this query.
    QVector<QStringList> rows;
    // 12 is the number of columns in kFeedColumns; row.at below relies on every row having that
    // many.
    statement.rows(12, rows);
    QList<FeedRecord> feeds;
    for (const QStringList& row : rows) {
        FeedRecord feed;
        feed.channel = row.at(0);
        feed.cmntCount = DbStore::ToInt(row.at(1));
        feed.contenttype = DbStore::ToInt(row.at(2));
        feed.feedContent = row.at(3);
        feed.feedID = row.at(4);
        feed.feedTime = row.at(5);
        feed.feedType = DbStore::ToInt(row.at(6));
        feed.fwdCount = DbStore::ToInt(row.at(7));
        feed.mediaIndex = row.at(8);
        feed.originFeedID = row.at(9);
        feed.publishUserID = row.at(10);
        feed.publishUserName = row.at(11);
        feeds.append(feed);
    }
    return feeds;
}

// Copies a feed's columns, not its media part, into `out`.
void CopyColumns(const FeedRecord& from, FeedRecord& out)
{
    // The incoming feed carries only the default media part (mediaType and playTime of -1). Saving
    // and restoring the target's own part keeps the assignment from wiping it, so it survives when
    // the later lookup finds no media row.
    const FeedMediaRecord media = out.media;
    out = from;
    out.media = media;
}

// Shared body of the full list and the page; they differ in the SQL and in whether each media
// lookup is logged. Without a connection it returns 1 and leaves `out` as it was.
int ListRead(const char* function, const QString& userKey, const std::string& sql, bool logLookups,
             QList<FeedRecord>& out)
{
    DbStore::SetCurrentUserKey(userKey);
    if (!dataDBCon) {
        DB_LOG(2, function, "%s", "data connection is null");
        return 1;
    }
    try {
        // Takes each feed by value because its media part is filled in before it is appended. If
        // an exception ends the loop, the feeds appended so far stay in `out` although the result
        // is 0.
        for (FeedRecord feed : ReadFeeds(function, sql, nullptr)) {
            // The lookup's code does not affect the result: a feed whose media row is not found is
            // still appended, with the default media part.
            const int code =
                DBBroadcast::DB_MSG_GetSingleFeedMediaRecord(userKey, feed.mediaIndex, feed.media);
            if (logLookups)
                DbStore::LogResult(function, "DB_MSG_GetSingleFeedMediaRecord", code);
            out.append(feed);
        }
        return 1;
    } catch (const std::exception& e) {
        DbStore::LogError(function, e);
    }
    return 0;
}

// Backs the three comment reads. keyNames and keyValues pair up by position and must have equal
// length; both are empty when all comments are wanted. The result is selectRecord's own code, and
// whatever rows it delivered are appended whichever code it gave.
int ReadComments(const char* function, const QString& userKey, const QStringList& keyNames,
                 const QStringList& keyValues, QList<FeedCommentRecord>& out)
{
    DbStore::SetCurrentUserKey(userKey);
    const QStringList columns = CommentColumns();
    QVector<QStringList> rows;
    const int code = DBAPI::selectRecord(QLatin1String(kCommentTable), columns, &rows, keyNames, keyValues);
    DbStore::LogResult(function, "selectRecord", code);
    // Worked out once from the same column list the select used, then applied to every row.
    const auto map = DbStore::MapColumns(kCommentFields, columns);
    for (const QStringList& row : rows) {
        FeedCommentRecord comment;
        DbStore::AssignRow(comment, map, row);
        out.append(comment);
    }
    return code;
}

}  // namespace dbbroadcast

int DBBroadcast::DB_MSG_SaveSingleFeedRecord(const QString& userKey, const FeedRecord& feed)
{
    const char* function = "DBBroadcast::DB_MSG_SaveSingleFeedRecord";
    DB_TRACE(function);
    DbStore::SetCurrentUserKey(userKey);
    if (!dataDBCon) {
        DB_LOG(2, function, "%s", "data connection is null");
        return 0;
    }
    try {
        // The calls bind in the column order of kInsertFeed, the first one filling channel and the
        // twelfth publishUserName.
        DBStatement(*dataDBCon, dbbroadcast::kInsertFeed, function)
            .text(feed.channel)
            .number(feed.cmntCount)
            .number(feed.contenttype)
            .text(feed.feedContent)
            .text(feed.feedID)
            .text(feed.feedTime)
            .number(feed.feedType)
            .number(feed.fwdCount)
            .text(feed.mediaIndex)
            .text(feed.originFeedID)
            .text(feed.publishUserID)
            .text(feed.publishUserName)
            .run();
        // An empty mediaIndex means the feed has no media row. Otherwise the row is stored under
        // feed.media.mediaIndex, while reads look it up by feed.mediaIndex, so the caller must set
        // both to the same text. The media save's answer does not change the result, which stands
        // for the feed row.
        if (!feed.mediaIndex.isEmpty())
            DB_MSG_SaveSingleFeedMediaRecord(userKey, feed.media);
        return 1;
    } catch (const std::exception& e) {
        DbStore::LogError(function, e);
    }
    return 0;
}

int DBBroadcast::DB_MSG_SaveSingleFeedMediaRecord(const QString& userKey, const FeedMediaRecord& media)
{
    const char* function = "DBBroadcast::DB_MSG_SaveSingleFeedMediaRecord";
    DB_TRACE(function);
    DbStore::SetCurrentUserKey(userKey);
    if (!dataDBCon) {
        DB_LOG(2, function, "%s", "data connection is null");
        return 0;
    }
    // The insert's own answer: a media row that was not stored is reported.
    return DBAPI::insertRecord(
        QLatin1String(dbbroadcast::kMediaTable), dbbroadcast::MediaColumns(),
        QStringList{media.mediaIndex, QString::number(media.mediaType), media.mediaSize, media.mediaFilePath,
                    media.mediaURL, QString::number(media.playTime)});
}

int DBBroadcast::DB_MSG_SaveFeedRecordList(const QString& userKey, const QList<FeedRecord>& feeds)
{
    const char* function = "DBBroadcast::DB_MSG_SaveFeedRecordList";
    DB_TRACE(function);
    DbStore::SetCurrentUserKey(userKey);
    if (!dataDBCon) {
        DB_LOG(2, function, "%s", "data connection is null");
        return 0;
    }
    try {
        // Groups the inserts into one commit; leaving the block through an exception before commit
        // rolls them back.
        sqlite3x::db_transaction transaction(*dataDBCon, true);
        int result = 0;
        for (const FeedRecord& feed : feeds) {
            // The single save catches its own SQL exceptions and returns 0, so one failing feed
            // does not stop the loop. With three feeds of which the second fails, the first and
            // third are committed and the result is 1, the third's.
            result = DB_MSG_SaveSingleFeedRecord(userKey, feed);
            DbStore::LogResult(function, "DB_MSG_SaveSingleFeedRecord", result);
        }
        transaction.commit();
        return result;
    } catch (const std::exception& e) {
        DbStore::LogError(function, e);
    }
    return 0;
}

// Returns the select's code, not whether a row was found. With no match `out` keeps its previous
// contents, which is why callers can rely on the defaults or on an older media part staying in
// place.
int DBBroadcast::DB_MSG_GetSingleFeedMediaRecord(const QString& userKey, const QString& mediaIndex,
                                                 FeedMediaRecord& out)
{
    const char* function = "DBBroadcast::DB_MSG_GetSingleFeedMediaRecord";
    DB_TRACE(function);
    DbStore::SetCurrentUserKey(userKey);
    QVector<QStringList> rows;
    const int code = DBAPI::selectRecord(
        QLatin1String(dbbroadcast::kMediaTable), dbbroadcast::MediaColumns(), &rows,
        QVector<DBKeyField>{DbStore::Key(QStringLiteral("mediaIndex"), mediaIndex)}, 50, 0);
    DbStore::LogResult(function, "selectRecord", code);
    // Should several rows come back, each overwrites the one before and the last remains.
    for (const QStringList& row : rows) {
        out.mediaIndex = row.value(0);
        out.mediaType = DbStore::ToInt(row.value(1));
        out.mediaSize = row.value(2);
        out.mediaFilePath = row.value(3);
        out.mediaURL = row.value(4);
        out.playTime = DbStore::ToInt(row.value(5));
    }
    return code;
}

int DBBroadcast::DB_MSG_GetSingleFeedRecord(const QString& userKey, const QString& feedId, FeedRecord& out)
{
    const char* function = "DBBroadcast::DB_MSG_GetSingleFeedRecord";
    DB_TRACE(function);
    DbStore::SetCurrentUserKey(userKey);
    if (!dataDBCon) {
        DB_LOG(0, function, "%s", "data connection is null");
        return 1;
    }
    try {
        const std::string sql = std::string(dbbroadcast::kFeedColumns) + " where feedID = ? ";
        // Inserting does not test for a stored feed, so the loop copes with several rows of one
        // id, the last one winning. An unknown id runs it zero times: `out` is unchanged and the
        // result is still 1.
        for (const FeedRecord& feed : dbbroadcast::ReadFeeds(function, sql, &feedId)) {
            // Must come before the media lookup, which uses the mediaIndex just copied into `out`.
            dbbroadcast::CopyColumns(feed, out);
            DB_MSG_GetSingleFeedMediaRecord(userKey, out.mediaIndex, out.media);
        }
        return 1;
    } catch (const std::exception& e) {
        DbStore::LogError(function, e);
    }
    return 0;
}

int DBBroadcast::DB_MSG_GetFeedRecordList(const QString& userKey, QList<FeedRecord>& out)
{
    const char* function = "DBBroadcast::DB_MSG_GetFeedRecordList";
    DB_TRACE(function);
    return dbbroadcast::ListRead(
        function, userKey, std::string(dbbroadcast::kFeedColumns) + dbbroadcast::kNewestFirst, false, out);
}

int DBBroadcast::DB_MSG_GetFeedRecordListByPage(const QString& userKey, int start, int count,
                                                QList<FeedRecord>& out)
{
    const char* function = "DBBroadcast::DB_MSG_GetFeedRecordListByPage";
    DB_TRACE(function);
    // SQLite's two-number limit takes the offset first: start 20 and count 10 give "limit 20,10",
    // the 21st to 30th newest feeds. A negative count means no upper bound to SQLite.
    const std::string sql = std::string(dbbroadcast::kFeedColumns) + dbbroadcast::kNewestFirst + " limit " +
                            std::to_string(start) + "," + std::to_string(count);
    return dbbroadcast::ListRead(function, userKey, sql, true, out);
}

// Stores `count` as the new absolute value; it does not add to the stored one.
int DBBroadcast::DB_MSG_UpdateFeedFWDorCOMM(const QString& userKey, const QString& feedId, int count,
                                            int kind)
{
    DB_TRACE("DBBroadcast::DB_MSG_UpdateFeedFWDorCOMM");
    DbStore::SetCurrentUserKey(userKey);
    QStringList names;
    if (kind == 1 || kind == 3)
        names << QStringLiteral("fwdCount");
    if (kind == 2 || kind == 3)
        names << QStringLiteral("cmntCount");
    if (names.isEmpty())
        return 0;
    QStringList values;
    // One value per chosen column, as updateRecord gets two parallel lists. Kind 3 with count 5
    // gives fwdCount and cmntCount with "5" and "5".
    for (int i = 0; i < names.size(); ++i)
        values << QString::number(count);
    return DBAPI::updateRecord(QStringLiteral("feed"), names, values, QStringLiteral("feedID"), feedId);
}

int DBBroadcast::DB_MSG_UpdateOneFeed(const QString& userKey, const FeedRecord& feed)
{
    const char* function = "DBBroadcast::DB_MSG_UpdateOneFeed";
    DB_TRACE(function);
    DbStore::SetCurrentUserKey(userKey);
    // Deleting comes first because the save is a plain insert that would not replace the old row.
    // The outcome is only logged, so a feed not stored yet is simply inserted. The feed's stored
    // comments are removed here too and are not put back.
    DbStore::LogResult(function, "DB_MSG_DeleteSingleFeed", DB_MSG_DeleteSingleFeed(userKey, feed.feedID));
    const int code = DB_MSG_SaveSingleFeedRecord(userKey, feed);
    DbStore::LogResult(function, "DB_MSG_SaveSingleFeedRecord", code);
    return code;
}

int DBBroadcast::DB_MSG_SaveSingleFeedComment(const QString& userKey, const FeedCommentRecord& comment)
{
    Q_UNUSED(userKey);
    const char* function = "DBBroadcast::DB_MSG_SaveSingleFeedComment";
    DB_TRACE(function);
    const QStringList columns = dbbroadcast::CommentColumns();
    QStringList values;
    // Builds the values in the order of `columns`, so the two lists passed to insertRecord stay
    // parallel.
    for (const QString& column : columns)
        values << DbStore::ValueOf(dbbroadcast::kCommentFields, comment, column);
    const int code = DBAPI::insertRecord(QLatin1String(dbbroadcast::kCommentTable), columns, values);
    DbStore::LogResult(function, "insertRecord", code);
    return code;
}

int DBBroadcast::DB_MSG_SaveFeedCommentList(const QString& userKey, const QList<FeedCommentRecord>& comments)
{
    const char* function = "DBBroadcast::DB_MSG_SaveFeedCommentList";
    DB_TRACE(function);
    DbStore::SetCurrentUserKey(userKey);
    // Has to precede the transaction, which dereferences dataDBCon.
    if (!DbStore::EnsureUserConnection(function))
        return 0;
    if (comments.isEmpty())
        return 0;
    try {
        sqlite3x::db_transaction transaction(*dataDBCon, true);
        int result = 0;
        // A refused comment does not end the loop. If the first of two is new and the second's id
        // is already stored, the first is kept and the result is 0.
        for (const FeedCommentRecord& comment : comments)
            result = DB_MSG_SaveSingleFeedComment(userKey, comment);
        transaction.commit();
        return result;
    } catch (const std::exception& e) {
        DbStore::LogError(function, e);
    }
    return 0;
}

int DBBroadcast::DB_MSG_GetFeedCommentList(const QString& userKey, QList<FeedCommentRecord>& out)
{
    const char* function = "DBBroadcast::DB_MSG_GetFeedCommentList";
    DB_TRACE(function);
    return dbbroadcast::ReadComments(function, userKey, {}, {}, out);
}

int DBBroadcast::DB_MSG_GetFeedCommentListByFeedID(const QString& userKey, const QString& feedId,
                                                   QList<FeedCommentRecord>& out)
{
    const char* function = "DBBroadcast::DB_MSG_GetFeedCommentListByFeedID";
    DB_TRACE(function);
    return dbbroadcast::ReadComments(function, userKey, {QStringLiteral("feedID")}, {feedId}, out);
}

// As cmntID is the primary key, this adds at most one comment to `out`.
int DBBroadcast::DB_MSG_GetFeedCommentListBycmntID(const QString& userKey, const QString& cmntId,
                                                   QList<FeedCommentRecord>& out)
{
    const char* function = "DBBroadcast::DB_MSG_GetFeedCommentListBycmntID";
    DB_TRACE(function);
    return dbbroadcast::ReadComments(function, userKey, {QStringLiteral("cmntID")}, {cmntId}, out);
}

// Both ids are QStrings, so a swapped pair still compiles; the key names below tie each argument
// to its column.
int DBBroadcast::DB_MSG_DeleteSingleFeedComment(const QString& userKey, const QString& cmntId,
                                                const QString& feedId)
{
    DB_TRACE("DBBroadcast::DB_MSG_DeleteSingleFeedComment");
    DbStore::SetCurrentUserKey(userKey);
    return DBAPI::deleteRecord(
        QLatin1String(dbbroadcast::kCommentTable),
        {DbStore::Key(QStringLiteral("cmntID"), cmntId), DbStore::Key(QStringLiteral("feedID"), feedId)});
}

int DBBroadcast::DB_MSG_DeleteSingleFeed(const QString& userKey, const QString& feedId)
{
    DB_TRACE("DBBroadcast::DB_MSG_DeleteSingleFeed");
    DbStore::SetCurrentUserKey(userKey);
    // Both tables have a feedID column, so one key serves both deletes. To remove the media row as
    // well, read the feed's mediaIndex before this call, because it is gone with the feed row.
    const QVector<DBKeyField> ofFeed{DbStore::Key(QStringLiteral("feedID"), feedId)};
    DBAPI::deleteRecord(QStringLiteral("feed"), ofFeed);
    return DBAPI::deleteRecord(QLatin1String(dbbroadcast::kCommentTable), ofFeed);
}

// Leaves the feed rows alone: a feed still naming this mediaIndex is listed afterwards with the
// default media part.
int DBBroadcast::DB_MSG_DeleteSingleFeedMediaRecord(const QString& userKey, const QString& mediaIndex)
{
    DbStore::SetCurrentUserKey(userKey);
    return DBAPI::deleteRecord(QLatin1String(dbbroadcast::kMediaTable),
                               QVector<DBKeyField>{DbStore::Key(QStringLiteral("mediaIndex"), mediaIndex)});
}
