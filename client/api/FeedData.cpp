/*
 * Turns feed and comment requests into XML bodies and reads the answers back into fields and
 * lists. A request starts with a root element, stays positioned inside it and appends children in
 * the listed order; its text travels as a second small document inside a CDATA section. An answer
 * is opened at its result element, entered level by level and then read strictly forwards, so the
 * order of the read calls is part of the format. The document's current position is the state that
 * the helpers hand on to each other.
 */
#include "client/api/FeedData.h"

#include "client/api/DocumentText.h"
#include "xml/CXML.h"

#include <QtCore/QDateTime>

#include <cctype>
#include <cstring>
#include <initializer_list>

using mirelapi::FromDocument;
using mirelapi::ToDocument;

namespace {

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// Refers to the name and the value without copying them, so both must outlive the call; the lists
// here are used up within the statement that builds them.
struct Child
{
    const char* name;
    const QString* value;
};

// Writes the children in list order. An empty value still produces its element; a caller that
// wants it left out has to test for that itself.
void AddChildren(CXML& document, std::initializer_list<Child> children)
{
    for (const Child& c : children)
        document.AddElem(c.name, ToDocument(*c.value).c_str());
}

// The small document of a feed or comment text: "body", then for a publish the first media element
// whose URL is set.
std::string TextDocument(const QString& text, const FeedPublishFeedInfo* media)
{
    // There is no root element: the body and the media element stand side by side, which is the
    // form ReadTextDocument() walks through.
    CXML small;
    small.AddElem("body", ToDocument(text).c_str());
    if (media) {
        // At most one medium is written, image before audio before video. If both an image and a
        // video are set, only the image is sent.
        if (!media->m_strImage.isEmpty()) {
            small.AddElem("image");
            small.AddAttrib("src", ToDocument(media->m_strImage).c_str());
        } else if (!media->m_strAudio.isEmpty()) {
            small.AddElem("audio");
            small.AddAttrib("src", ToDocument(media->m_strAudio).c_str());
            if (!media->m_strPlayTime.isEmpty())
                small.AddAttrib("playtime", ToDocument(media->m_strPlayTime).c_str());
        } else if (!media->m_strVideo.isEmpty()) {
            small.AddElem("video");
            small.AddAttrib("src", ToDocument(media->m_strVideo).c_str());
            if (!media->m_strSize.isEmpty())
                small.AddAttrib("size", ToDocument(media->m_strSize).c_str());
            if (!media->m_strPlayTime.isEmpty())
                small.AddAttrib("playtime", ToDocument(media->m_strPlayTime).c_str());
            // Written even when empty, unlike the size and the play time above.
            small.AddAttrib("thumbnail", ToDocument(media->m_strThumbnail).c_str());
        }
    }
    return small.GetDoc();
}

void AddText(CXML& document, const QString& text, const FeedPublishFeedInfo* media)
{
    // As CDATA the inner markup stays plain text to the outer document and does not become child
    // elements of "txt".
    document.AddElem("txt", TextDocument(text, media).c_str(), CXML::CDataValue);
}

// A body: the declaration, the root and its children.
CXML StartBody(const char* root)
{
    // Callers rely on the returned document still being positioned inside the root, so that the
    // next element added becomes its child.
    CXML document(kDeclaration);
    document.AddElem(root);
    document.IntoElem();
    return document;
}

// Shared by reposts and comments, whose bodies differ only in the root's name. The text stands
// between "src" and "atTarget", which is why the children are added in two calls; the null media
// leaves only the "body" in it.
std::string RepostBody(const char* root, const FeedRepostFeedInfo& r)
{
    CXML document = StartBody(root);
    AddChildren(document, {{"accnt", &r.m_strAccount},
                           {"feedID", &r.m_strFeedId},
                           {"sndUsr", &r.m_strSndUsr},
                           {"src", &r.m_strSrc}});
    AddText(document, r.m_strText, nullptr);
    AddChildren(document, {{"atTarget", &r.m_strAtTarget}, {"nickName", &r.m_strNickName}});
    return document.GetDoc();
}

// For requests made up of plain children only, with no text document. The result is converted to a
// QString, while the builders with a text return UTF-8 bytes.
QString SimpleBody(const char* root, std::initializer_list<Child> children)
{
    CXML document = StartBody(root);
    AddChildren(document, children);
    return FromDocument(document.GetDoc());
}

// ---- reading ----

QString Data(const CXML& document)
{
    return FromDocument(document.GetData());
}

// Looks for the element after the last one found; on a hit sets the field from its data.
bool ReadChild(CXML& document, const char* name, QString& field)
{
    // On a miss the field keeps its earlier value, so a caller can set a default beforehand.
    if (!document.FindElem(name))
        return false;
    field = Data(document);
    return true;
}

// Looks for a child of a list entry after the child found last: the server writes the children in
// a fixed order, and one that stands before a child already read is not seen.
bool FindEntryChild(CXML& document, const char* name)
{
    return document.FindElem(name);
}

// The result may be ignored for optional children: a missing one leaves its field untouched, and
// the next search goes on from the child found last.
bool ReadEntryChild(CXML& document, const char* name, QString& field)
{
    if (!FindEntryChild(document, name))
        return false;
    field = Data(document);
    return true;
}

// The places a text document is read into. A null pointer means the value is not wanted, and the
// members' order matters, because callers fill them by position.
struct TextFields
{
    QString* text = nullptr;
    QString* image = nullptr;
    QString* audio = nullptr;
    QString* video = nullptr;
    QString* playTime = nullptr;
    QString* thumbnail = nullptr;
};

void ReadAttrib(const CXML& document, const char* name, QString* field)
{
    if (field)
        *field = FromDocument(document.GetAttrib(name));
}

// The data of the current element read as the small text document: "body", then (for feeds) the
// media elements one after the other. Two elements side by side make the document ill-formed, but
// it stays navigable.
void ReadTextDocument(const CXML& element, const TextFields& fields)
{
    // The data is a document of its own, so it gets a separate parser and the outer document keeps
    // its position.
    CXML small;
    small.SetDoc(element.GetData().c_str());
    small.ResetPos();
    // The search runs even when no text is wanted, because it moves the position past "body" for
    // the media that follow.
    if (small.FindElem("body") && fields.text)
        *fields.text = Data(small);
    // The image pointer stands for all media: comments pass only the text and stop here, feeds
    // pass the full set.
    if (!fields.image)
        return;
    if (small.FindElem("image"))
        ReadAttrib(small, "src", fields.image);
    if (small.FindElem("audio")) {
        ReadAttrib(small, "src", fields.audio);
        ReadAttrib(small, "playtime", fields.playTime);
    }
    // The play time shares one field with the audio, so a document holding both elements ends up
    // with the video's value.
    if (small.FindElem("video")) {
        ReadAttrib(small, "src", fields.video);
        ReadAttrib(small, "playtime", fields.playTime);
        ReadAttrib(small, "thumbnail", fields.thumbnail);
    }
}

// Expects the position inside "originFeed". The calls follow the order of the elements, and moving
// one up or down would make the search run past the others. Unlike the outer feed, no time, feed
// type or further origin is read.
void ReadOriginFeed(CXML& document, FeedPublishFeedInfo& f)
{
    ReadEntryChild(document, "feedID", f.m_strFeedId);
    ReadEntryChild(document, "sndUsr", f.m_strSndUsr);
    ReadEntryChild(document, "appID", f.m_strAppId);
    ReadEntryChild(document, "feedClass", f.m_strFeedClass);
    if (FindEntryChild(document, "txt"))
        ReadTextDocument(document, {&f.m_strText, &f.m_strImage, &f.m_strAudio, &f.m_strVideo,
                                    &f.m_strPlayTime, &f.m_strThumbnail});
    ReadEntryChild(document, "fwdCount", f.m_strFwdCount);
    ReadEntryChild(document, "cmntCount", f.m_strCmntCount);
    ReadEntryChild(document, "channel", f.m_strChannel);
    ReadEntryChild(document, "atTarget", f.m_strAtTarget);
    ReadEntryChild(document, "nickName", f.m_strNickName);
}

// Reads one feed entry the document has already been moved into. The sequence must stay as it is:
// if "fwdCount" were looked for before "txt", the text would lie behind the position and be
// missed.
void ReadFeed(CXML& document, FeedRecvFeedInfo& f)
{
    ReadEntryChild(document, "feedID", f.m_strFeedId);
    ReadEntryChild(document, "sndUsr", f.m_strSndUsr);
    if (FindEntryChild(document, "time"))
        f.m_strTime = FeedTimeText(document.GetData());
    ReadEntryChild(document, "appID", f.m_strAppId);
    ReadEntryChild(document, "feedClass", f.m_strFeedClass);
    if (FindEntryChild(document, "txt"))
        ReadTextDocument(document, {&f.m_strText, &f.m_strImage, &f.m_strAudio, &f.m_strVideo,
                                    &f.m_strPlayTime, &f.m_strThumbnail});
    ReadEntryChild(document, "feedType", f.m_strFeedType);
    // A feed without an origin skips this block and keeps the default fields. Stepping out again
    // is essential, since the counts that follow are siblings of "originFeed" and not its
    // children.
    if (FindEntryChild(document, "originFeed")) {
        document.IntoElem();
        ReadOriginFeed(document, f.m_originFeed);
        document.OutOfElem();
    }
    ReadEntryChild(document, "fwdCount", f.m_strFwdCount);
    ReadEntryChild(document, "cmntCount", f.m_strCmntCount);
    ReadEntryChild(document, "channel", f.m_strChannel);
    ReadEntryChild(document, "atTarget", f.m_strAtTarget);
    ReadEntryChild(document, "nickName", f.m_strNickName);
}

// Reads one comment entry in the same forward manner as ReadFeed().
void ReadComment(CXML& document, FeedCommentEntry& c)
{
    ReadEntryChild(document, "cmntID", c.m_strCmntId);
    ReadEntryChild(document, "objID", c.m_strObjId);
    ReadEntryChild(document, "objUsr", c.m_strObjUsr);
    if (FindEntryChild(document, "cmntTime"))
        c.m_strCmntTime = FeedTimeText(document.GetData());
    ReadEntryChild(document, "cmntUsr", c.m_strCmntUsr);
    // Only the first member is given; the others stay null, so media elements are not looked at.
    if (FindEntryChild(document, "cmntDesc"))
        ReadTextDocument(document, {&c.m_strText});
    ReadEntryChild(document, "channel", c.m_strChannel);
    ReadEntryChild(document, "attarget", c.m_strAtTarget);
    ReadEntryChild(document, "nickName", c.m_strNickName);
}

// Steps 1 to 4 of every answer of the first shape: the text loaded, "result" found and its
// "resultCode" attribute taken. An answer without a "result" element is unreadable.
bool OpenResult(const char* text, CXML& document, QString& resultCode)
{
    // A cheap test before parsing, which also turns away null. It matches "<resultCode" too, so
    // the element search below is still needed.
    if (!text || !std::strstr(text, "<result"))
        return false;
    document.SetDoc(text);
    document.ResetPos();
    if (!document.FindElem("result"))
        return false;
    resultCode = FromDocument(document.GetAttrib("resultCode"));
    return true;
}

// Into "result" and then into the wrapper; false when the wrapper is missing.
bool EnterWrapper(CXML& document, const char* wrapper)
{
    // Expects "result" to be the current element and leaves the position inside the wrapper, ready
    // for its children.
    document.IntoElem();
    if (!document.FindElem(wrapper))
        return false;
    document.IntoElem();
    return true;
}

// The result code is stored before the wrapper is looked for, so it is available even when this
// returns false. A missing "feedID" does not count as failure and leaves the id unchanged.
bool ParseFeedResult(const char* text, QString& resultCode, QString& feedId)
{
    CXML document;
    if (!OpenResult(text, document, resultCode) || !EnterWrapper(document, "feedResult"))
        return false;
    ReadChild(document, "feedID", feedId);
    return true;
}

// Reads lists of feeds and comments alike; the function passed in fills one entry and must leave
// the document on the level where it found it. Entries are appended, so a second call with the
// same list adds to it. On false the result code may already be set.
template <typename Entry, typename ReadEntry>
bool ParseList(const char* text, const char* wrapper, const char* listName, const char* entryName,
               QString& resultCode, QString& length, QList<Entry>& list, ReadEntry readEntry)
{
    CXML document;
    if (!OpenResult(text, document, resultCode) || !EnterWrapper(document, wrapper))
        return false;
    if (!document.FindElem(listName))
        return false;
    // The announced length is stored as text and not compared with the number of entries read.
    length = FromDocument(document.GetAttrib("length"));
    document.IntoElem();
    // An empty list ends the loop at once and still counts as success. Going into and out of each
    // entry in pairs keeps the search on the level of the entries.
    while (document.FindElem(entryName)) {
        document.IntoElem();
        Entry entry;
        readEntry(document, entry);
        list.append(entry);
        document.OutOfElem();
    }
    return true;
}

// The configuration answers: "result" holding the element "resultCode".
bool OpenConfigResult(const char* text, CXML& document, QString& resultCode)
{
    if (!text || !*text)
        return false;
    document.SetDoc(text);
    document.ResetPos();
    if (!document.FindElem("result"))
        return false;
    // Here the code is a child element and not an attribute, so the result has to be entered
    // first. The position stays behind "resultCode", from where further children can be read.
    document.IntoElem();
    return ReadChild(document, "resultCode", resultCode);
}

}  // namespace

// Converts a count of seconds since 1970 in UTC to local time. Leading spaces and one sign are
// accepted and reading stops at the first other character: " 60abc" counts as 60, and an empty
// text as 0, the start of 1970.
QString FeedTimeText(const std::string& seconds)
{
    size_t i = 0;
    while (i < seconds.size() && std::isspace(static_cast<unsigned char>(seconds[i])))
        ++i;
    bool negative = false;
    if (i < seconds.size() && (seconds[i] == '+' || seconds[i] == '-'))
        negative = seconds[i++] == '-';
    // Clamped to about +-9000 years, where the calendar conversion still holds.
    const qint64 limit = Q_INT64_C(284012568000);
    qint64 value = 0;
    for (; i < seconds.size() && std::isdigit(static_cast<unsigned char>(seconds[i])); ++i) {
        // Clamping after each digit also prevents overflow: the value never exceeds the limit
        // before it is multiplied, so the largest intermediate result is about 2.8 million
        // million, far within 64 bits.
        value = value * 10 + (seconds[i] - '0');
        if (value > limit)
            value = limit;
    }
    if (negative)
        value = -value;
    return QDateTime::fromSecsSinceEpoch(value, Qt::UTC)
        .toLocalTime()
        .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

bool FeedPublishFeedInfo::parser(CXML*)
{
    return true;
}

// The fields go one level deeper than in the other requests, into "feed" inside the root. There is
// no need to step out again, since the whole document is returned whatever the position.
std::string FeedPublishFeedInfo::buildStr()
{
    CXML document = StartBody("publishFeed");
    document.AddElem("feed");
    document.IntoElem();
    AddChildren(document, {{"sndUsr", &m_strSndUsr}, {"appID", &m_strAppId}, {"feedClass", &m_strFeedClass}});
    // Passing the object itself lets the text document pick up its image, audio or video.
    AddText(document, m_strText, this);
    // Written without a value, but still present in the body.
    document.AddElem("channel");
    AddChildren(document, {{"atTarget", &m_strAtTarget}, {"nickName", &m_strNickName}});
    return document.GetDoc();
}

bool FeedRepostFeedInfo::parser(CXML*)
{
    return true;
}

std::string FeedRepostFeedInfo::buildStr()
{
    return RepostBody("repostFeed", *this);
}

// Same body as a repost, under a different root.
std::string FeedSendFeedComment::buildStr()
{
    return RepostBody("postFeedCmnt", *this);
}

QString FeedGetFeedComment::coder()
{
    return SimpleBody("getFeedCmnt", {{"accnt", &m_strAccount},
                                      {"feedID", &m_strFeedId},
                                      {"src", &m_strSrc},
                                      {"sndUsr", &m_strSndUsr},
                                      {"latestID", &m_strLatestId},
                                      {"count", &m_strCount},
                                      {"endID", &m_strEndId}});
}

QString FeedGetAllFeedComment::coder()
{
    return SimpleBody("getAllCmnt", {{"accnt", &m_strAccount},
                                     {"startID", &m_strStartId},
                                     {"endID", &m_strEndId},
                                     {"count", &m_strCount}});
}

QString FeedGetRecvFeed::coder()
{
    return SimpleBody("getRcvFeed", {{"accnt", &m_strAccount},
                                     {"startID", &m_strStartId},
                                     {"outID", &m_strOutId},
                                     {"order", &m_strOrder},
                                     {"endID", &m_strEndId},
                                     {"count", &m_strCount}});
}

QString FeedGetSendFeed::coder()
{
    return SimpleBody("getSndFeed", {{"accnt", &m_strAccount},
                                     {"feedUsr", &m_strFeedUsr},
                                     {"startID", &m_strStartId},
                                     {"outID", &m_strOutId},
                                     {"count", &m_strCount}});
}

// Built by hand because "order" is optional here and has to stand between "startID" and "count";
// FeedGetRecvFeed::coder() writes that element even when it is empty.
QString FeedGetFeed::coder()
{
    CXML document = StartBody("getFeed");
    AddChildren(document, {{"accnt", &m_strAccount}, {"startID", &m_strStartId}});
    if (!m_strOrder.isEmpty())
        AddChildren(document, {{"order", &m_strOrder}});
    AddChildren(document, {{"count", &m_strCount}, {"endID", &m_strEndId}});
    return FromDocument(document.GetDoc());
}

QString FeedDelSendFeed::coder()
{
    return SimpleBody("delSndFeed", {{"accnt", &m_strAccount}, {"feedlist", &m_strFeedList}});
}

QString FeedDelCommentById::coder()
{
    return SimpleBody(
        "delCmntByID",
        {{"accnt", &m_strAccount}, {"cmntID", &m_strCmntId}, {"src", &m_strSrc}, {"sndUsr", &m_strSndUsr}});
}

// The two configuration requests use the root name "root" and spell the account element out,
// unlike the feed requests with "accnt".
QString FeedSetRecvConfig::coder()
{
    return SimpleBody("root", {{"account", &m_strAccount}, {"rejectFeed", &m_strRejectFlag}});
}

QString FeedQueryRecvConfig::coder()
{
    return SimpleBody("root", {{"account", &m_strAccount}});
}

bool FeedPublishFeedResponse::parser(const char* text)
{
    return ParseFeedResult(text, m_strResultCode, m_strFeedId);
}

bool FeedRepostFeedResponse::parser(const char* text)
{
    return ParseFeedResult(text, m_strResultCode, m_strFeedId);
}

// Stricter than ParseFeedResult(): an answer without "cmntID" is a failure, although the result
// code has been stored by then.
bool FeedSendFeedCommentResponse::parser(const char* text)
{
    if (!text || !*text)
        return false;
    CXML document;
    document.SetDoc(text);
    document.ResetPos();
    if (!document.FindElem("result"))
        return false;
    m_strResultCode = FromDocument(document.GetAttrib("resultCode"));
    return EnterWrapper(document, "cmntResult") && ReadChild(document, "cmntID", m_strCmntId);
}

// Expects comment entries in "cmntLst" inside "cmntSet"; FeedGetAllFeedCommentRspon reads the same
// layout.
bool FeedGetFeedCommentRspon::parser(const char* text)
{
    return ParseList(text, "cmntSet", "cmntLst", "comment", m_strResultCode, m_strListLength, m_list,
                     ReadComment);
}

bool FeedGetAllFeedCommentRspon::parser(const char* text)
{
    return ParseList(text, "cmntSet", "cmntLst", "comment", m_strResultCode, m_strListLength, m_list,
                     ReadComment);
}

// Same walk as for comments, with the feed names and ReadFeed() for the entries.
bool FeedGetRecvFeedResponse::parser(const char* text)
{
    return ParseList(text, "feedSet", "feedLst", "feed", m_strResultCode, m_strListLength, m_list, ReadFeed);
}

// Deletions answer with a code only. True means the answer was readable; whether the deletion
// succeeded is told by the code.
bool FeedDelSendFeedResponse::parser(const char* text)
{
    CXML document;
    return OpenResult(text, document, m_strResultCode);
}

bool FeedDelCommentByIdResponse::parser(const char* text)
{
    CXML document;
    return OpenResult(text, document, m_strResultCode);
}

bool FeedSetRecvConfigResponse::parser(const char* text)
{
    CXML document;
    return OpenConfigResult(text, document, m_strResultCode);
}

// The flag must follow the result code in the answer, since the search continues from there.
// Without it this returns false, with the code already stored.
bool FeedQueryRecvConfigRes::parser(const char* text)
{
    CXML document;
    if (!OpenConfigResult(text, document, m_strResultCode))
        return false;
    return ReadChild(document, "rejectFeed", m_strRejectFlag);
}
