/*
 * Converts feed requests, feed and comment entries and server answers to QDataStream bytes and
 * back. Flat records get both operators from a member list expanded once with << and once with >>,
 * while records with a QList or with fields left out have theirs written by hand. A nested record
 * goes through its own operators, so a change to a request's layout also changes every answer that
 * embeds it. The bytes carry no type tag or field names, so the caller must read with the record
 * type that was written. Errors surface only as the stream's status, which the caller has to
 * check.
 */
#include "client/api/FeedDataStream.h"

namespace {

// Needs a stream operator for Entry. The count goes first because ReadList has no other way to
// find the end of the list.
template <typename Entry>
void WriteList(QDataStream& out, const QList<Entry>& list)
{
    // The cast fixes the count at 32 bits, the width ReadList extracts, whatever integer type
    // size() returns.
    out << static_cast<quint32>(list.size());
    for (const Entry& entry : list)
        out << entry;
}

// Replaces the list with the stream's entries, one at a time; empty when the stream runs short.
template <typename Entry>
void ReadList(QDataStream& in, QList<Entry>& list)
{
    // Entries from an earlier use of the record must not survive in front of the new ones.
    list.clear();
    quint32 count = 0;
    in >> count;
    // The count only bounds the loop. A comment entry is nine texts of at least four bytes each,
    // so a count of 1000 with 72 bytes left ends at the third entry at the latest instead of
    // running 1000 times.
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        Entry entry;
        in >> entry;
        // An entry cut off midway is only partly filled, so it is dropped before it can reach the
        // list.
        if (in.status() != QDataStream::Ok)
            break;
        list.append(entry);
    }
    // All or nothing: with a count of 3 and bytes for two entries, the two good ones go as well.
    // This also covers a stream that had already failed before the count was read.
    if (in.status() != QDataStream::Ok)
        list.clear();
}

}  // namespace

// One writer and one reader per record from a single member list, so the two orders cannot drift.
#define FEED_STREAM(Record, MEMBERS)                           \
    QDataStream& operator<<(QDataStream& out, const Record& r) \
    {                                                          \
        return out MEMBERS(<<);                                \
    }                                                          \
    QDataStream& operator>>(QDataStream& in, Record& r)        \
    {                                                          \
        return in MEMBERS(>>);                                 \
    }

// Each list starts with the operator and expects the record to be called r, so it can follow "out"
// or "in" directly. A field missing here is lost without an error: the reader leaves it at its
// previous value.
#define PUBLISH_MEMBERS(op)                                                                                  \
    op r.m_strFeedId op r.m_strSndUsr op r.m_strSpare1 op r.m_strAppId op r.m_strFeedClass op r.m_strText op \
        r.m_strImage op r.m_strAudio op r.m_strVideo op r.m_strLocalThumbnail op r.m_strThumbnail op         \
            r.m_strSize op r.m_strSpare2 op r.m_strFeedType op r.m_strFwdCount op r.m_strCmntCount op        \
                r.m_strChannel op r.m_strSpare4 op r.m_strAtTarget op r.m_strLocalFile op r.m_strPlayTime op \
                    r.m_strNickName
// Also serves FeedSendFeedComment, which adds no fields to its base.
#define REPOST_MEMBERS(op)                                                                                 \
    op r.m_strAccount op r.m_strFeedId op r.m_strSrc op r.m_strSndUsr op r.m_strText op r.m_strAtTarget op \
        r.m_strNickName
#define GET_COMMENT_MEMBERS(op)                                                                             \
    op r.m_strAccount op r.m_strFeedId op r.m_strSrc op r.m_strSndUsr op r.m_strLatestId op r.m_strCount op \
        r.m_strEndId
#define GET_ALL_COMMENT_MEMBERS(op) op r.m_strAccount op r.m_strStartId op r.m_strEndId op r.m_strCount
#define GET_RECV_FEED_MEMBERS(op) \
    op r.m_strAccount op r.m_strStartId op r.m_strOutId op r.m_strOrder op r.m_strCount op r.m_strEndId
#define GET_SEND_FEED_MEMBERS(op) \
    op r.m_strAccount op r.m_strFeedUsr op r.m_strStartId op r.m_strOutId op r.m_strCount
// Six texts, like FeedGetRecvFeed, but in another order. Bytes read as the wrong one of the two
// would succeed and put the order text into the out id.
#define GET_FEED_MEMBERS(op) \
    op r.m_strAccount op r.m_strStartId op r.m_strOrder op r.m_strSpare op r.m_strCount op r.m_strEndId
#define DEL_SEND_FEED_MEMBERS(op) op r.m_strAccount op r.m_strFeedList
#define DEL_COMMENT_MEMBERS(op) op r.m_strAccount op r.m_strCmntId op r.m_strSrc op r.m_strSndUsr
#define SET_CONFIG_MEMBERS(op) op r.m_strAccount op r.m_strRejectFlag
#define QUERY_CONFIG_MEMBERS(op) op r.m_strAccount
#define CMNT_ENTRY_MEMBERS(op)                                                                               \
    op r.m_strCmntId op r.m_strObjId op r.m_strObjUsr op r.m_strCmntTime op r.m_strCmntUsr op r.m_strText op \
        r.m_strChannel op r.m_strAtTarget op r.m_strNickName
// The origin feed is streamed through FeedPublishFeedInfo's operators, adding its 22 texts in the
// middle of this record's own 25.
#define RECV_FEED_MEMBERS(op)                                                                                \
    op r.m_strFrom op r.m_strTo op r.m_strMsgId op r.m_strFeedId op r.m_strSndUsr op r.m_strTime op          \
        r.m_strSpare1 op r.m_strAppId op r.m_strFeedClass op r.m_strText op r.m_strImage op r.m_strAudio op  \
            r.m_strVideo op r.m_strLocalThumbnail op r.m_strThumbnail op r.m_strVideoSize op                 \
                r.m_strSpare3 op r.m_strFeedType op r.m_originFeed op r.m_strFwdCount op r.m_strCmntCount op \
                    r.m_strChannel op r.m_strAtTarget op r.m_strNickName op r.m_strPlayTime op r.m_strSpare4

FEED_STREAM(FeedPublishFeedInfo, PUBLISH_MEMBERS)
FEED_STREAM(FeedRepostFeedInfo, REPOST_MEMBERS)
FEED_STREAM(FeedGetFeedComment, GET_COMMENT_MEMBERS)
FEED_STREAM(FeedGetAllFeedComment, GET_ALL_COMMENT_MEMBERS)
FEED_STREAM(FeedGetRecvFeed, GET_RECV_FEED_MEMBERS)
FEED_STREAM(FeedGetFeed, GET_FEED_MEMBERS)
FEED_STREAM(FeedDelSendFeed, DEL_SEND_FEED_MEMBERS)
FEED_STREAM(FeedDelCommentById, DEL_COMMENT_MEMBERS)
FEED_STREAM(FeedSetRecvConfig, SET_CONFIG_MEMBERS)
FEED_STREAM(FeedQueryRecvConfig, QUERY_CONFIG_MEMBERS)
FEED_STREAM(FeedCommentEntry, CMNT_ENTRY_MEMBERS)
FEED_STREAM(FeedRecvFeedInfo, RECV_FEED_MEMBERS)

// The spare texts of a sent-feeds request stay behind: the reader clears them.
QDataStream& operator<<(QDataStream& out, const FeedGetSendFeed& r)
{
    return out GET_SEND_FEED_MEMBERS(<<);
}

QDataStream& operator>>(QDataStream& in, FeedGetSendFeed& r)
{
    in GET_SEND_FEED_MEMBERS(>>);
    // The record passed in may have been used before, and nothing in the stream would overwrite
    // these three.
    r.m_strSpare1.clear();
    r.m_strSpare2.clear();
    r.m_strSpare3.clear();
    return in;
}

// The request's static type picks its operators, so one list fits answers with different request
// records.
#define REQUEST_RESULT_MEMBERS(op) op r.m_request op r.m_strResultCode
#define FEED_RESULT_MEMBERS(op) op r.m_request op r.m_strResultCode op r.m_strFeedId
#define COMMENT_RESULT_MEMBERS(op) op r.m_request op r.m_strResultCode op r.m_strCmntId
#define QUERY_RESULT_MEMBERS(op) op r.m_request op r.m_strResultCode op r.m_strRejectFlag

// Answers holding a list are not among these, because a member list can only chain operators and
// has no place to call WriteList or ReadList.
FEED_STREAM(FeedPublishFeedResponse, FEED_RESULT_MEMBERS)
FEED_STREAM(FeedRepostFeedResponse, FEED_RESULT_MEMBERS)
FEED_STREAM(FeedSendFeedCommentResponse, COMMENT_RESULT_MEMBERS)
FEED_STREAM(FeedDelSendFeedResponse, REQUEST_RESULT_MEMBERS)
FEED_STREAM(FeedDelCommentByIdResponse, REQUEST_RESULT_MEMBERS)
FEED_STREAM(FeedSetRecvConfigResponse, REQUEST_RESULT_MEMBERS)
FEED_STREAM(FeedQueryRecvConfigRes, QUERY_RESULT_MEMBERS)

// The lists: the length text as the server wrote it, then the entries with their own count.
QDataStream& operator<<(QDataStream& out, const FeedGetFeedCommentRspon& r)
{
    // The length text and the written count are independent: if the server wrote "50" but 12
    // entries were parsed, both "50" and 12 travel.
    out << r.m_request << r.m_strResultCode << r.m_strListLength;
    WriteList(out, r.m_list);
    return out;
}

QDataStream& operator>>(QDataStream& in, FeedGetFeedCommentRspon& r)
{
    in >> r.m_request >> r.m_strResultCode >> r.m_strListLength;
    // Must come after the three members above, as in the writer. On failure only the list is
    // emptied, so an empty list alone does not tell a broken stream from an answer without
    // entries.
    ReadList(in, r.m_list);
    return in;
}

QDataStream& operator<<(QDataStream& out, const FeedGetAllFeedCommentRspon& r)
{
    out << r.m_request << r.m_strResultCode << r.m_strListLength;
    WriteList(out, r.m_list);
    return out;
}

QDataStream& operator>>(QDataStream& in, FeedGetAllFeedCommentRspon& r)
{
    in >> r.m_request >> r.m_strResultCode >> r.m_strListLength;
    ReadList(in, r.m_list);
    return in;
}

QDataStream& operator<<(QDataStream& out, const FeedGetRecvFeedResponse& r)
{
    // Starts directly with the result code, since this answer has no request member; reading it
    // like the comment answers would shift every field.
    out << r.m_strResultCode << r.m_strListLength;
    WriteList(out, r.m_list);
    return out;
}

QDataStream& operator>>(QDataStream& in, FeedGetRecvFeedResponse& r)
{
    in >> r.m_strResultCode >> r.m_strListLength;
    ReadList(in, r.m_list);
    return in;
}
