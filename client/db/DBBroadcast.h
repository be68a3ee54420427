// The feeds (broadcasts) the client knows, their comments and the media descriptors of their
// pictures and clips (tables feed, feedComment and feedMediaMap of the logged-in account's user
// database).
//
// Static operations without state; 1 success, 0 failure. The first argument is the user key,
// recorded as the core's current account (not by DB_MSG_SaveSingleFeedComment). Output lists are
// appended to, never cleared. A feed names its media row by its mediaIndex text.
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

// One feedMediaMap row.
struct FeedMediaRecord
{
    QString mediaIndex;
    qint32 mediaType = -1;
    QString mediaSize;
    QString mediaFilePath;
    QString mediaURL;
    qint32 playTime = -1;
};

// One feed row with its media part.
struct FeedRecord
{
    QString feedID;
    QString publishUserID;
    QString publishUserName;
    QString feedTime;
    qint32 contenttype = 0;
    QString feedContent;
    qint32 feedType = 0;
    QString originFeedID;
    qint32 fwdCount = 0;
    qint32 cmntCount = 0;
    QString channel;  // a decimal number
    QString mediaIndex;
    FeedMediaRecord media;
};

// One feedComment row; cmntID is its primary key.
struct FeedCommentRecord
{
    QString cmntID;
    QString feedID;
    QString feedUserID;
    QString cmntTime;
    QString cmntUserName;
    QString cmntUsrID;
    QString cmntDesc;
    QString channel;
};

class DBBroadcast
{
public:
    // Single saves of each feed in one transaction; the last one's result, 0 for an empty list.
    static int DB_MSG_SaveFeedRecordList(const QString& userKey, const QList<FeedRecord>& feeds);
    // Inserts the feed (no test for a stored one) and, when it names one, its media row.
    static int DB_MSG_SaveSingleFeedRecord(const QString& userKey, const FeedRecord& feed);
    // The insert's answer.
    static int DB_MSG_SaveSingleFeedMediaRecord(const QString& userKey, const FeedMediaRecord& media);
    static int DB_MSG_GetSingleFeedMediaRecord(const QString& userKey, const QString& mediaIndex,
                                               FeedMediaRecord& out);
    // Feed reads fill the media part of each feed as well; 1 also without the user connection.
    static int DB_MSG_GetSingleFeedRecord(const QString& userKey, const QString& feedId, FeedRecord& out);
    // Every feed, newest feedTime first.
    static int DB_MSG_GetFeedRecordList(const QString& userKey, QList<FeedRecord>& out);
    // At most `count` feeds after the `start` newest ones.
    static int DB_MSG_GetFeedRecordListByPage(const QString& userKey, int start, int count,
                                              QList<FeedRecord>& out);
    // Kind 1 sets fwdCount, 2 cmntCount, 3 both, to `count`; 0 for any other kind.
    static int DB_MSG_UpdateFeedFWDorCOMM(const QString& userKey, const QString& feedId, int count, int kind);
    // Deletes the feed's rows and comments, then saves the record.
    static int DB_MSG_UpdateOneFeed(const QString& userKey, const FeedRecord& feed);
    // Single saves of each comment in one transaction; the last one's result, 0 for an empty list.
    static int DB_MSG_SaveFeedCommentList(const QString& userKey, const QList<FeedCommentRecord>& comments);
    // 0 when a comment of that id is stored already.
    static int DB_MSG_SaveSingleFeedComment(const QString& userKey, const FeedCommentRecord& comment);
    static int DB_MSG_GetFeedCommentList(const QString& userKey, QList<FeedCommentRecord>& out);
    static int DB_MSG_GetFeedCommentListByFeedID(const QString& userKey, const QString& feedId,
                                                 QList<FeedCommentRecord>& out);
    static int DB_MSG_GetFeedCommentListBycmntID(const QString& userKey, const QString& cmntId,
                                                 QList<FeedCommentRecord>& out);
    // Note the order: the comment id before the feed id.
    static int DB_MSG_DeleteSingleFeedComment(const QString& userKey, const QString& cmntId,
                                              const QString& feedId);
    // Deletes the feed's rows and its comments (its media row stays); the comments delete's result.
    static int DB_MSG_DeleteSingleFeed(const QString& userKey, const QString& feedId);
    static int DB_MSG_DeleteSingleFeedMediaRecord(const QString& userKey, const QString& mediaIndex);
};
