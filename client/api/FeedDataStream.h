// Byte forms of the feed records, in which requests travel to the feed-server worker and answers
// come back inside application events (ObjectToByteStream and ObjectFromByteStream of the core).
// Every member is a text (a null text and an empty one stay apart) or a list of records; a nested
// record is written in place in its own form. Each reader assigns the members in the order its
// writer wrote them. A list that a cut or hostile stream cannot fill comes back empty, and its
// count is never trusted for an allocation.
#pragma once

#include "client/api/FeedData.h"

#include <QtCore/QDataStream>

// Message ids of the requests (to the worker) and of the results (on the event bus).
enum FeedMessageId : quint32 {
    FEED_PUBLISH_REQ = 0x9001,
    FEED_PUBLISH_RES = 0x9002,
    FEED_REPOST_REQ = 0x9004,
    FEED_REPOST_RES = 0x9005,
    FEED_SEND_COMMENT_REQ = 0x9007,
    FEED_SEND_COMMENT_RES = 0x9008,
    FEED_GET_COMMENT_REQ = 0x9009,
    FEED_GET_COMMENT_RES = 0x900A,
    FEED_GET_ALL_COMMENT_REQ = 0x900B,
    FEED_GET_ALL_COMMENT_RES = 0x900C,
    FEED_GET_RECV_FEED_REQ = 0x900D,
    FEED_GET_RECV_FEED_RES = 0x900E,  // also the result of FEED_GET_FEED_REQ
    FEED_GET_SEND_FEED_REQ = 0x900F,
    FEED_GET_SEND_FEED_RES = 0x9010,
    FEED_GET_FEED_REQ = 0x9011,
    FEED_DEL_SEND_FEED_REQ = 0x9012,
    FEED_DEL_SEND_FEED_RES = 0x9013,
    FEED_DEL_COMMENT_REQ = 0x9014,
    FEED_DEL_COMMENT_RES = 0x9015,
    FEED_SET_RECV_CONFIG_REQ = 0x9016,
    FEED_SET_RECV_CONFIG_RES = 0x9017,
    FEED_QUERY_RECV_CONFIG_REQ = 0x9018,
    FEED_QUERY_RECV_CONFIG_RES = 0x9019,
};

#define FEED_STREAM_OPERATORS(Record)                           \
    QDataStream& operator<<(QDataStream& out, const Record& r); \
    QDataStream& operator>>(QDataStream& in, Record& r);

// Requests.
FEED_STREAM_OPERATORS(FeedPublishFeedInfo)
FEED_STREAM_OPERATORS(FeedRepostFeedInfo)  // also FeedSendFeedComment
FEED_STREAM_OPERATORS(FeedGetFeedComment)
FEED_STREAM_OPERATORS(FeedGetAllFeedComment)
FEED_STREAM_OPERATORS(FeedGetRecvFeed)
FEED_STREAM_OPERATORS(FeedGetSendFeed)  // the spare texts are not written; read back they are empty
FEED_STREAM_OPERATORS(FeedGetFeed)      // account, start id, order, spare, count, end id
FEED_STREAM_OPERATORS(FeedDelSendFeed)
FEED_STREAM_OPERATORS(FeedDelCommentById)
FEED_STREAM_OPERATORS(FeedSetRecvConfig)
FEED_STREAM_OPERATORS(FeedQueryRecvConfig)

// List entries. A received feed swaps two pairs against its declaration: the spare text after the
// application id goes before it, and the nick name before the play time.
FEED_STREAM_OPERATORS(FeedCommentEntry)
FEED_STREAM_OPERATORS(FeedRecvFeedInfo)

// Results: the copied request (where there is one), then the answer's own members.
FEED_STREAM_OPERATORS(FeedPublishFeedResponse)
FEED_STREAM_OPERATORS(FeedRepostFeedResponse)
FEED_STREAM_OPERATORS(FeedSendFeedCommentResponse)
FEED_STREAM_OPERATORS(FeedGetFeedCommentRspon)
FEED_STREAM_OPERATORS(FeedGetAllFeedCommentRspon)
FEED_STREAM_OPERATORS(FeedGetRecvFeedResponse)
FEED_STREAM_OPERATORS(FeedDelSendFeedResponse)
FEED_STREAM_OPERATORS(FeedDelCommentByIdResponse)
FEED_STREAM_OPERATORS(FeedSetRecvConfigResponse)
FEED_STREAM_OPERATORS(FeedQueryRecvConfigRes)

#undef FEED_STREAM_OPERATORS
