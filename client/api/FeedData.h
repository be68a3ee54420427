// The bodies of the feed-server requests and the readers of its answers: publishing, reposting and
// commenting feeds, fetching feeds and comments, deleting them, and the feed receive configuration.
//
// A body is an XML declaration, a line break and one root element whose children hold the record's
// fields. The text of a feed or a comment travels as a small document of its own ("body" and, for a
// publish, one media element beside it) inside a CDATA section of "txt". Every value crosses as
// UTF-8, like every other document of the program.
//
// The answer readers never throw and leave a field whose element is missing as it was; they answer
// false for an answer they cannot read (absent, without a "result" element, or without the parts
// the exchange needs). Each answer record except the feed lists starts with a copy of its request,
// which the feed worker fills so that the receiver knows what was asked.
#pragma once

#include "client/api/MessageXmlObj.h"
#include "client/core/XmlObj.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <string>

// A feed: the publish request, and the description of a feed inside answers (the origin of a
// repost). The comments name the elements the fields map to.
class FeedPublishFeedInfo : public MessageXmlObj
{
public:
    using MessageXmlObj::coder;
    using MessageXmlObj::parser;
    // Reads nothing from a document: true.
    bool parser(CXML* document) override;
    // The "publishFeed" body.
    std::string buildStr() override;

    QString m_strFeedId;  // "feedID" (answers only)
    QString m_strSndUsr;  // "sndUsr"
    QString m_strSpare1;
    QString m_strAppId = QStringLiteral("1");      // "appID"
    QString m_strFeedClass = QStringLiteral("1");  // "feedClass": 1 text, 2 picture, 3 voice, 4 video
    QString m_strText;                             // "body" in "txt"
    QString m_strImage;                            // "image" "src" in "txt"
    QString m_strAudio;                            // "audio" "src" in "txt"
    QString m_strVideo;                            // "video" "src" in "txt"
    QString m_strLocalThumbnail;                   // not written
    QString m_strThumbnail;                        // "video" "thumbnail" in "txt"
    QString m_strSize;                             // "video" "size" in "txt"
    QString m_strSpare2;
    QString m_strFeedType = QStringLiteral("1");   // 1 a feed of its own, 2 a repost (not written or read)
    QString m_strFwdCount = QStringLiteral("0");   // "fwdCount" (answers only)
    QString m_strCmntCount = QStringLiteral("0");  // "cmntCount" (answers only)
    QString m_strChannel;                          // "channel" (answers only; the body's is empty)
    QString m_strSpare4;
    QString m_strAtTarget = QStringLiteral("0");  // "atTarget"
    QString m_strLocalFile;                       // not written
    QString m_strPlayTime;                        // "playtime" of "audio" or "video" in "txt"
    QString m_strNickName;                        // "nickName"
};

// Reposting a feed ("repostFeed").
class FeedRepostFeedInfo : public MessageXmlObj
{
public:
    using MessageXmlObj::coder;
    using MessageXmlObj::parser;
    bool parser(CXML* document) override;
    std::string buildStr() override;

    QString m_strAccount;
    QString m_strFeedId;
    QString m_strSrc;
    QString m_strSndUsr;  // the sender of the feed reposted
    QString m_strText;
    QString m_strAtTarget;
    QString m_strNickName;
};

// Commenting on a feed ("postFeedCmnt"): the fields and body of a repost under another root.
class FeedSendFeedComment : public FeedRepostFeedInfo
{
public:
    std::string buildStr() override;
};

// The request records whose body comes from coder() as Unicode text.
class FeedGetFeedComment : public XmlObj
{
public:
    using XmlObj::coder;
    QString coder() override;  // "getFeedCmnt"

    QString m_strAccount;
    QString m_strFeedId;
    QString m_strSrc;
    QString m_strSndUsr;
    QString m_strLatestId;
    QString m_strCount;
    QString m_strEndId;
};

class FeedGetAllFeedComment : public XmlObj
{
public:
    using XmlObj::coder;
    QString coder() override;  // "getAllCmnt"

    QString m_strAccount;
    QString m_strStartId;
    QString m_strEndId;
    QString m_strCount;
};

class FeedGetRecvFeed : public XmlObj
{
public:
    using XmlObj::coder;
    QString coder() override;  // "getRcvFeed"

    QString m_strAccount;
    QString m_strStartId = QStringLiteral("0");
    QString m_strOutId = QStringLiteral("-1");
    QString m_strOrder;
    QString m_strCount = QStringLiteral("50");
    QString m_strEndId = QStringLiteral("0");
};

class FeedGetSendFeed : public XmlObj
{
public:
    using XmlObj::coder;
    QString coder() override;  // "getSndFeed"

    QString m_strAccount;
    QString m_strFeedUsr;
    QString m_strStartId;
    QString m_strOutId;
    QString m_strCount;
    QString m_strSpare1;  // the three spare texts travel nowhere
    QString m_strSpare2;
    QString m_strSpare3;
};

class FeedGetFeed : public XmlObj
{
public:
    using XmlObj::coder;
    QString coder() override;  // "getFeed"; "order" only when not empty

    QString m_strAccount;
    QString m_strStartId;
    QString m_strEndId;
    QString m_strCount = QStringLiteral("50");
    QString m_strSpare = QStringLiteral("-1");
    QString m_strOrder;
};

class FeedDelSendFeed : public XmlObj
{
public:
    using XmlObj::coder;
    QString coder() override;  // "delSndFeed"

    QString m_strAccount;
    QString m_strFeedList;
};

class FeedDelCommentById : public XmlObj
{
public:
    using XmlObj::coder;
    QString coder() override;  // "delCmntByID"

    QString m_strAccount;
    QString m_strCmntId;
    QString m_strSrc;
    QString m_strSndUsr;
};

class FeedSetRecvConfig : public XmlObj
{
public:
    using XmlObj::coder;
    QString coder() override;  // "root" with "account" and "rejectFeed"

    QString m_strAccount;
    QString m_strRejectFlag;  // "1" stops receiving feeds, "0" receives them
};

class FeedQueryRecvConfig : public XmlObj
{
public:
    using XmlObj::coder;
    QString coder() override;  // "root" with "account"

    QString m_strAccount;
};

// One entry of a comment list.
class FeedCommentEntry : public XmlObj
{
public:
    QString m_strCmntId;    // "cmntID"
    QString m_strObjId;     // "objID"
    QString m_strObjUsr;    // "objUsr"
    QString m_strCmntTime;  // "cmntTime" as local "yyyy-MM-dd hh:mm:ss"
    QString m_strCmntUsr;   // "cmntUsr"
    QString m_strText;      // "body" of the small document in "cmntDesc"
    QString m_strChannel;   // "channel"
    QString m_strAtTarget;  // "attarget" (lower case in comments)
    QString m_strNickName;  // "nickName"
};

// One entry of a feed list.
class FeedRecvFeedInfo : public XmlObj
{
public:
    QString m_strFrom;  // the three message texts stay empty
    QString m_strTo;
    QString m_strMsgId;
    QString m_strFeedId;  // "feedID"
    QString m_strSndUsr;  // "sndUsr"
    QString m_strTime;    // "time" as local "yyyy-MM-dd hh:mm:ss"
    QString m_strAppId;   // "appID"
    QString m_strSpare1;
    QString m_strFeedClass;       // "feedClass"
    QString m_strText;            // "body" in "txt"
    QString m_strImage;           // "image" "src" in "txt"
    QString m_strAudio;           // "audio" "src" in "txt"
    QString m_strVideo;           // "video" "src" in "txt"
    QString m_strLocalThumbnail;  // the parsers leave it empty
    QString m_strThumbnail;       // "video" "thumbnail" in "txt"
    QString m_strVideoSize;       // not read
    QString m_strSpare3;
    QString m_strFeedType;             // "feedType": a new feed or a repost
    FeedPublishFeedInfo m_originFeed;  // "originFeed": the reposted feed
    QString m_strFwdCount;             // "fwdCount"
    QString m_strCmntCount;            // "cmntCount"
    QString m_strChannel;              // "channel"
    QString m_strAtTarget;             // "atTarget"
    QString m_strPlayTime;             // "playtime" of "audio" or "video" in "txt"
    QString m_strNickName;             // "nickName"
    QString m_strSpare4;
};

// Answers. parser() takes the answer text as the server sent it.
class FeedPublishFeedResponse : public XmlObj
{
public:
    bool parser(const char* text) override;
    FeedPublishFeedInfo m_request;
    QString m_strResultCode;  // attribute "resultCode" of "result"; "0" is success
    QString m_strFeedId;      // "feedID" in "feedResult"
};

class FeedRepostFeedResponse : public XmlObj
{
public:
    bool parser(const char* text) override;
    FeedRepostFeedInfo m_request;
    QString m_strResultCode;
    QString m_strFeedId;
};

// True only when "cmntID" was found; the result code is kept either way.
class FeedSendFeedCommentResponse : public XmlObj
{
public:
    bool parser(const char* text) override;
    FeedSendFeedComment m_request;
    QString m_strResultCode;
    QString m_strCmntId;  // "cmntID" in "cmntResult"
};

class FeedGetFeedCommentRspon : public XmlObj
{
public:
    bool parser(const char* text) override;
    FeedGetFeedComment m_request;
    QString m_strResultCode;
    QString m_strListLength;  // the "length" the server wrote; the list holds what was there
    QList<FeedCommentEntry> m_list;
};

class FeedGetAllFeedCommentRspon : public XmlObj
{
public:
    bool parser(const char* text) override;
    FeedGetAllFeedComment m_request;
    QString m_strResultCode;
    QString m_strListLength;
    QList<FeedCommentEntry> m_list;
};

// The answer of the three feed fetches (no copied request).
class FeedGetRecvFeedResponse : public XmlObj
{
public:
    bool parser(const char* text) override;
    QString m_strResultCode;
    QString m_strListLength;
    QList<FeedRecvFeedInfo> m_list;
};

class FeedDelSendFeedResponse : public XmlObj
{
public:
    bool parser(const char* text) override;
    FeedDelSendFeed m_request;
    QString m_strResultCode;
};

class FeedDelCommentByIdResponse : public XmlObj
{
public:
    bool parser(const char* text) override;
    FeedDelCommentById m_request;
    QString m_strResultCode;
};

// The configuration answers carry the result code as the element "resultCode".
class FeedSetRecvConfigResponse : public XmlObj
{
public:
    bool parser(const char* text) override;
    FeedSetRecvConfig m_request;
    QString m_strResultCode;
};

// False without "rejectFeed"; the result code is kept.
class FeedQueryRecvConfigRes : public XmlObj
{
public:
    bool parser(const char* text) override;
    FeedQueryRecvConfig m_request;
    QString m_strResultCode;
    QString m_strRejectFlag;  // "rejectFeed"
};

// A "time" or "cmntTime" value (decimal seconds since 1970 UTC) as local "yyyy-MM-dd hh:mm:ss";
// a text that is no number reads as 0.
QString FeedTimeText(const std::string& seconds);
