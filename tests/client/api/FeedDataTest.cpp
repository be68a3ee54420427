// The feed-server bodies and answers: every request body as the server receives it, and the answer
// readers with their rules (lists taken as they stand whatever "length" says, children searched
// forward in a fixed order, times turned into local texts, the lower-case "attarget" of comments,
// and the answers that cannot be read).
#include "client/api/FeedData.h"

#include <gtest/gtest.h>

#include <QtCore/QByteArray>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>

namespace {

// The bodies are compared byte by byte, so this declaration counts with its CRLF. The answers used
// in the reader tests have no line end after the declaration, or no declaration at all.
const std::string kFeedHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// Brings QString results and literals to UTF-8 bytes, so that the bodies from coder() and those
// from buildStr() can be compared as std::string in one table.
std::string Utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

// A fixed zone without daylight saving, so that converted times read the same everywhere.
class FeedTimeZone : public ::testing::Test
{
protected:
    // In a POSIX TZ value the sign is reversed: "CST-8" is a zone eight hours ahead of UTC, so
    // second 0 reads as 08:00 on 1 January 1970. The C library takes the new value over with
    // tzset().
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        // A TZ that is set but empty differs from one that is absent, so the flag is kept apart
        // from the text. The text is copied because the pointer from getenv may no longer hold
        // after setenv.
        m_hadTz = tz != nullptr;
        if (tz)
            m_tz = tz;
        setenv("TZ", "CST-8", 1);
        tzset();
    }
    // The environment belongs to the whole process, so the earlier zone is put back for the tests
    // that follow. The second tzset() is needed for the C library to drop the fixed zone again.
    void TearDown() override
    {
        if (m_hadTz)
            setenv("TZ", m_tz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_hadTz = false;
    std::string m_tz;
};

// One row of the table: a label for the failure message, a function that fills a record and writes
// its body, and the exact bytes expected. The function runs in the loop at the end of the test,
// not when the table is built.
struct BodyCase
{
    const char* name;
    std::function<std::string()> build;
    std::string expected;
};

TEST(FeedBodies, EveryRequestBodyIsWrittenExactly)
{
    // Puts non-ASCII text, the three characters < & > and a CDATA end into one string. Two cases
    // use it, publish and comment, and both must escape it in the same way.
    const QString text = QStringLiteral("春天 <&> ]]> end");
    // The text stands escaped in the small document, so a "]]>" in it cannot end the CDATA section.

    const BodyCase cases[] = {
        {"publish with a picture and a video: only the picture",
         [&] {
             FeedPublishFeedInfo p;
             p.m_strFeedId = "f0";  // not a field of the body
             p.m_strSndUsr = "13800000001";
             p.m_strAppId = "900000";
             p.m_strFeedClass = "2";
             // The text passes through two layers. It is escaped as the content of a body element,
             // and that small document then stands unescaped inside the CDATA section of txt. A
             // reader therefore has to parse twice to get the text back.
             p.m_strText = text;
             p.m_strImage = "http://m.test/p.jpg";
             p.m_strVideo = "http://m.test/v.mp4";
             p.m_strChannel = "6";  // never written: the body's channel is empty
             p.m_strNickName = QStringLiteral("小明");
             return p.buildStr();
         },
         kFeedHead +
             "<publishFeed>\r\n<feed>\r\n<sndUsr>13800000001</sndUsr>\r\n<appID>900000</appID>\r\n"
             "<feedClass>2</feedClass>\r\n<txt><![CDATA[<body>" +
             Utf8(QStringLiteral("春天 &lt;&amp;&gt; ]]&gt; end")) + "</body>\r\n" +
             "<image "
             "src=\"http://m.test/p.jpg\"/>\r\n]]></txt>\r\n<channel/>\r\n<atTarget>0</"
             "atTarget>\r\n<nickName>" +
             Utf8(QStringLiteral("小明")) + "</nickName>\r\n</feed>\r\n</publishFeed>\r\n"},
        {"publish of a video without thumbnail: size, play time and an empty thumbnail",
         [] {
             // App id, feed class and at-target are not touched, so the body shows their initial
             // values 1, 1 and 0. Channel and the unset nick name still appear, as empty elements;
             // they are not left out.
             FeedPublishFeedInfo p;
             p.m_strSndUsr = "u";
             p.m_strText = "v";
             p.m_strVideo = "http://m.test/v.mp4";
             p.m_strSize = "2048";
             p.m_strPlayTime = "9";
             return p.buildStr();
         },
         kFeedHead +
             "<publishFeed>\r\n<feed>\r\n<sndUsr>u</sndUsr>\r\n<appID>1</appID>\r\n<feedClass>1</"
             "feedClass>\r\n"
             "<txt><![CDATA[<body>v</body>\r\n<video src=\"http://m.test/v.mp4\" size=\"2048\" "
             "playtime=\"9\" "
             "thumbnail=\"\"/>\r\n]]></txt>\r\n<channel/>\r\n<atTarget>0</atTarget>\r\n<nickName/>\r\n</"
             "feed>\r\n"
             "</publishFeed>\r\n"},
        {"publish of a voice clip before a video; text only leaves the media out",
         [] {
             // The play time field is shared by voice and video, and the element that is written
             // carries it. With both addresses set the audio element wins: it gets playtime 3 and
             // no size attribute, and the video does not appear.
             FeedPublishFeedInfo p;
             p.m_strAudio = "http://m.test/a.amr";
             p.m_strVideo = "http://m.test/v.mp4";
             p.m_strPlayTime = "3";
             // An untouched record gives a complete body too: the sender and the text become empty
             // elements and the CDATA section holds just the empty body element. The bar between
             // the two results lets one case compare both.
             FeedPublishFeedInfo plain;
             return p.buildStr() + "|" + plain.buildStr();
         },
         kFeedHead +
             "<publishFeed>\r\n<feed>\r\n<sndUsr/>\r\n<appID>1</appID>\r\n<feedClass>1</feedClass>\r\n"
             "<txt><![CDATA[<body/>\r\n<audio src=\"http://m.test/a.amr\" playtime=\"3\"/>\r\n]]></txt>\r\n"
             "<channel/>\r\n<atTarget>0</atTarget>\r\n<nickName/>\r\n</feed>\r\n</publishFeed>\r\n|" +
             kFeedHead +
             "<publishFeed>\r\n<feed>\r\n<sndUsr/>\r\n<appID>1</appID>\r\n<feedClass>1</feedClass>\r\n"
             "<txt><![CDATA[<body/>\r\n]]></txt>\r\n<channel/>\r\n<atTarget>0</atTarget>\r\n<nickName/>\r\n</"
             "feed>\r\n"
             "</publishFeed>\r\n"},
        {"repost",
         [] {
             // Element order is fixed per request and differs between them, whatever order the
             // fields are set in. Here and in the comment body sndUsr comes before src; in the
             // query for one feed's comments and in the deletion of a comment it comes after.
             FeedRepostFeedInfo r;
             r.m_strAccount = "acc";
             r.m_strFeedId = "77";
             r.m_strSrc = "0";
             r.m_strSndUsr = "owner";
             r.m_strText = QStringLiteral("转发");
             r.m_strAtTarget = "0";
             r.m_strNickName = QStringLiteral("Zoë");
             return r.buildStr();
         },
         kFeedHead +
             "<repostFeed>\r\n<accnt>acc</accnt>\r\n<feedID>77</feedID>\r\n<sndUsr>owner</sndUsr>\r\n"
             "<src>0</src>\r\n<txt><![CDATA[<body>" +
             Utf8(QStringLiteral("转发")) + "</body>\r\n]]></txt>\r\n<atTarget>0</atTarget>\r\n<nickName>" +
             Utf8(QStringLiteral("Zoë")) + "</nickName>\r\n</repostFeed>\r\n"},
        {"comment",
         [&] {
             // Owner, at-target and nick name are left unset and come out as empty elements. A new
             // comment's at-target is thus empty, where that of a new publish record is 0.
             FeedSendFeedComment c;
             c.m_strAccount = "acc";
             c.m_strFeedId = "77";
             c.m_strSrc = "0";
             c.m_strText = text;
             return c.buildStr();
         },
         kFeedHead +
             "<postFeedCmnt>\r\n<accnt>acc</accnt>\r\n<feedID>77</feedID>\r\n<sndUsr/>\r\n<src>0</src>\r\n"
             "<txt><![CDATA[<body>" +
             Utf8(QStringLiteral("春天 &lt;&amp;&gt; ]]&gt; end")) +
             "</body>\r\n]]></txt>\r\n<atTarget/>\r\n<nickName/>\r\n</postFeedCmnt>\r\n"},
        {"comments of one feed",
         [] {
             // With every element of this body filled by a different field, a swapped pair would
             // show: the paging part must read latestID 5, count 20, endID 1. The result of
             // coder() is a QString, hence the conversion.
             FeedGetFeedComment g;
             g.m_strAccount = "acc";
             g.m_strFeedId = "77";
             g.m_strSrc = "0";
             g.m_strSndUsr = "owner";
             g.m_strLatestId = "5";
             g.m_strCount = "20";
             g.m_strEndId = "1";
             return Utf8(g.coder());
         },
         kFeedHead +
             "<getFeedCmnt>\r\n<accnt>acc</accnt>\r\n<feedID>77</feedID>\r\n<src>0</src>\r\n"
             "<sndUsr>owner</sndUsr>\r\n<latestID>5</latestID>\r\n<count>20</count>\r\n<endID>1</endID>\r\n"
             "</getFeedCmnt>\r\n"},
        {"all comments",
         [] {
             // The end id is not set but keeps its place as an empty element between startID and
             // count. In the getFeed body endID comes after count, so the paging part cannot be
             // shared between the two as it stands.
             FeedGetAllFeedComment g;
             g.m_strAccount = "acc";
             g.m_strStartId = "0";
             g.m_strCount = "10";
             return Utf8(g.coder());
         },
         kFeedHead +
             "<getAllCmnt>\r\n<accnt>acc</accnt>\r\n<startID>0</startID>\r\n<endID/>\r\n<count>10</count>\r\n"
             "</getAllCmnt>\r\n"},
        {"received feeds with their initial paging values and an empty order",
         [] {
             // Setting just the account brings out the initial values: start 0, out -1, end 0 and
             // count 50. A change to one of these defaults in the record changes what is sent and
             // fails here.
             FeedGetRecvFeed g;
             g.m_strAccount = "acc";
             return Utf8(g.coder());
         },
         kFeedHead +
             "<getRcvFeed>\r\n<accnt>acc</accnt>\r\n<startID>0</startID>\r\n<outID>-1</outID>\r\n<order/>\r\n"
             "<endID>0</endID>\r\n<count>50</count>\r\n</getRcvFeed>\r\n"},
        {"sent feeds without the spare texts",
         [] {
             FeedGetSendFeed g;
             g.m_strAccount = "acc";
             g.m_strFeedUsr = "friend";
             g.m_strStartId = "0";
             g.m_strOutId = "-1";
             g.m_strCount = "50";
             // The field is filled so that the case can show it has no element in the body; an
             // empty one would prove nothing.
             g.m_strSpare1 = "x";
             return Utf8(g.coder());
         },
         kFeedHead +
             "<getSndFeed>\r\n<accnt>acc</accnt>\r\n<feedUsr>friend</feedUsr>\r\n<startID>0</startID>\r\n"
             "<outID>-1</outID>\r\n<count>50</count>\r\n</getSndFeed>\r\n"},
        {"feeds: no order element while the order is empty",
         [] {
             // The count is not set and reads 50. Unlike getRcvFeed, which writes an empty order
             // element, this body drops the element altogether when there is no order.
             FeedGetFeed g;
             g.m_strAccount = "acc";
             g.m_strStartId = "3";
             g.m_strEndId = "9";
             return Utf8(g.coder());
         },
         kFeedHead +
             "<getFeed>\r\n<accnt>acc</accnt>\r\n<startID>3</startID>\r\n<count>50</count>\r\n<endID>9</"
             "endID>\r\n"
             "</getFeed>\r\n"},
        {"feeds with an order",
         [] {
             // When present, the order stands between startID and count. Start and end are unset
             // and come out empty here, while FeedGetRecvFeed starts both at 0.
             FeedGetFeed g;
             g.m_strAccount = "acc";
             g.m_strOrder = "desc";
             return Utf8(g.coder());
         },
         kFeedHead +
             "<getFeed>\r\n<accnt>acc</accnt>\r\n<startID/>\r\n<order>desc</order>\r\n<count>50</count>\r\n"
             "<endID/>\r\n</getFeed>\r\n"},
        {"delete own feeds",
         [] {
             // The element is spelled feedlist, all in lower case, unlike the mixed case of feedID
             // elsewhere. The comparison is exact, so the spelling is part of what is checked.
             FeedDelSendFeed d;
             d.m_strAccount = "acc";
             d.m_strFeedList = "77";
             return Utf8(d.coder());
         },
         kFeedHead + "<delSndFeed>\r\n<accnt>acc</accnt>\r\n<feedlist>77</feedlist>\r\n</delSndFeed>\r\n"},
        {"delete a comment",
         [] {
             FeedDelCommentById d;
             d.m_strAccount = "acc";
             d.m_strCmntId = "c1";
             d.m_strSrc = "0";
             d.m_strSndUsr = "owner";
             return Utf8(d.coder());
         },
         kFeedHead + "<delCmntByID>\r\n<accnt>acc</accnt>\r\n<cmntID>c1</cmntID>\r\n<src>0</src>\r\n"
                     "<sndUsr>owner</sndUsr>\r\n</delCmntByID>\r\n"},
        {"set the receive configuration",
         [] {
             // The two configuration bodies follow other naming than the rest: the outer element
             // is root, the account is spelled out instead of accnt, and m_strRejectFlag is
             // written as rejectFeed.
             FeedSetRecvConfig s;
             s.m_strAccount = "acc";
             s.m_strRejectFlag = "1";
             return Utf8(s.coder());
         },
         kFeedHead + "<root>\r\n<account>acc</account>\r\n<rejectFeed>1</rejectFeed>\r\n</root>\r\n"},
        {"query the receive configuration",
         [] {
             FeedQueryRecvConfig q;
             q.m_strAccount = "acc";
             return Utf8(q.coder());
         },
         kFeedHead + "<root>\r\n<account>acc</account>\r\n</root>\r\n"},
    };
    // EXPECT and not ASSERT, so that one wrong body is reported by its name and the remaining rows
    // still run.
    for (const BodyCase& c : cases)
        EXPECT_EQ(c.build(), c.expected) << c.name;
}

// A feed list as the server writes it: "length" names three entries, two are there. The first is a
// repost whose origin feed carries a picture; the second has its "feedType" after "originFeed" and
// no sender.
const char kFeedList[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<result resultCode=\"0\"><feedSet><feedLst length=\"3\">"
    "<feed><feedID>101</feedID><sndUsr>a</sndUsr><time>86400</time><appID>900000</appID>"
    "<feedClass>3</feedClass>"
    "<txt><![CDATA[<body>\xE4\xBD\xA0\xE5\xA5\xBD &amp; x</body><audio src=\"http://m/a.amr\" "
    "playtime=\"4\"/>]]></txt>"
    "<feedType>2</feedType>"
    "<originFeed><feedID>55</feedID><sndUsr>b</sndUsr><appID>900000</appID><feedClass>2</feedClass>"
    "<txt><![CDATA[<body>orig</body><image src=\"http://m/p.jpg\"/>]]></txt><fwdCount>4</fwdCount>"
    "<cmntCount>1</cmntCount><channel>6</channel><atTarget>0</atTarget><nickName>B</nickName></originFeed>"
    "<fwdCount>0</fwdCount><cmntCount>2</cmntCount><channel>6</channel><atTarget>0</atTarget>"
    "<nickName>\xE5\xB0\x8F\xE6\x98\x8E</nickName></feed>"
    "<feed><feedID>102</feedID><time>soon</time>"
    "<txt><![CDATA[<body>clip</body><video src=\"http://m/v.mp4\" size=\"99\" playtime=\"7\" "
    "thumbnail=\"http://m/t.jpg\"/>]]></txt>"
    "<originFeed><feedID>1</feedID></originFeed><feedType>1</feedType><nickName>N</nickName></feed>"
    "</feedLst></feedSet></result>";

TEST_F(FeedTimeZone, FeedListsReadTheEntriesThatAreThere)
{
    FeedGetRecvFeedResponse r;
    ASSERT_TRUE(r.parser(kFeedList));
    EXPECT_EQ(r.m_strResultCode, "0");
    // The length attribute is kept as the text it was, 3, although two entries were read. Callers
    // that need the number of feeds have to take the size of the list.
    EXPECT_EQ(r.m_strListLength, "3");
    // ASSERT, because the index accesses 0 and 1 below would be out of range on a shorter list.
    ASSERT_EQ(r.m_list.size(), 2);

    const FeedRecvFeedInfo& a = r.m_list[0];
    EXPECT_EQ(a.m_strFeedId, "101");
    EXPECT_EQ(a.m_strSndUsr, "a");
    // 86400 seconds are exactly one day after the start of 1970 in UTC; with the zone eight hours
    // ahead this reads 08:00 on 2 January.
    EXPECT_EQ(a.m_strTime, "1970-01-02 08:00:00");
    EXPECT_EQ(a.m_strAppId, "900000");
    EXPECT_EQ(a.m_strFeedClass, "3");
    // The outer parse hands over the CDATA content untouched, with the ampersand still an entity.
    // It becomes a plain ampersand when that content is parsed as a document of its own, which
    // also yields the audio address and play time.
    EXPECT_EQ(a.m_strText, QStringLiteral("你好 & x"));
    EXPECT_EQ(a.m_strAudio, "http://m/a.amr");
    EXPECT_EQ(a.m_strPlayTime, "4");
    EXPECT_TRUE(a.m_strImage.isEmpty());
    EXPECT_EQ(a.m_strFeedType, "2");
    EXPECT_EQ(a.m_strCmntCount, "2");
    EXPECT_EQ(a.m_strChannel, "6");
    EXPECT_EQ(a.m_strNickName, QStringLiteral("小明"));
    // The answer has no elements for these three fields, and reading a list leaves them empty.
    EXPECT_TRUE(a.m_strFrom.isEmpty() && a.m_strTo.isEmpty() && a.m_strMsgId.isEmpty());
    // The origin feed is the same record type that is used for publishing, so its txt is split in
    // the same way into text and picture address.
    const FeedPublishFeedInfo& o = a.m_originFeed;
    EXPECT_EQ(
        o.m_strFeedId + "|" + o.m_strSndUsr + "|" + o.m_strFeedClass + "|" + o.m_strText + "|" + o.m_strImage,
        "55|b|2|orig|http://m/p.jpg");
    // Joins the fields in the order fwdCount 4, cmntCount 1, channel 6, atTarget 0 and nick name
    // B. They differ from the outer feed's counts 0 and 2, so a mix-up of the two levels would
    // show.
    EXPECT_EQ(o.m_strFwdCount + o.m_strCmntCount + o.m_strChannel + o.m_strAtTarget + o.m_strNickName,
              "4160B");

    // Not a number: the start of 1970. The children are searched forward in their fixed order: a
    // "feedType" behind "originFeed" is read, and the origin before it is then not seen, so the
    // origin keeps its initial values.
    const FeedRecvFeedInfo& b = r.m_list[1];
    EXPECT_EQ(b.m_strTime, "1970-01-01 08:00:00");
    EXPECT_EQ(b.m_strFeedType, "1");
    // Null and not just empty: with the element missing the field is never assigned. The nick name
    // at the end of the entry is still read, so a missing child does not stop the search for later
    // ones.
    EXPECT_TRUE(b.m_strSndUsr.isNull());
    EXPECT_EQ(b.m_strNickName, "N");
    EXPECT_EQ(b.m_strVideo + "|" + b.m_strPlayTime + "|" + b.m_strThumbnail,
              "http://m/v.mp4|7|http://m/t.jpg");
    // The video element carries size 99, but reading an entry does not pass it on. Address, play
    // time and thumbnail are the attributes taken over.
    EXPECT_TRUE(b.m_strVideoSize.isEmpty());
    EXPECT_TRUE(b.m_originFeed.m_strFeedId.isEmpty());
    // These are the initial values of a publish record: app id 1, feed class 1, forward count 0
    // and at-target 0. Had the skipped origin been read, its feed id checked above would be 1.
    EXPECT_EQ(b.m_originFeed.m_strAppId + b.m_originFeed.m_strFeedClass + b.m_originFeed.m_strFwdCount +
                  b.m_originFeed.m_strAtTarget,
              "1100");
}

TEST_F(FeedTimeZone, CommentListsReadTheLowerCaseAtTargets)
{
    // The first entry spells attarget in lower case, the second atTarget with a capital T. The
    // second also lacks most children, so it shows that an incomplete comment still counts as an
    // entry.
    const char answer[] =
        "<result resultCode=\"0\"><cmntSet><cmntLst length=\"2\">"
        "<comment><cmntID>c1</cmntID><objID>101</objID><objUsr>a</objUsr><cmntTime>3600</cmntTime>"
        "<cmntUsr>b</cmntUsr><cmntDesc><![CDATA[<body>\xE5\xA5\xBD</body>]]></cmntDesc><channel>6</channel>"
        "<attarget>x</attarget><nickName>B</nickName></comment>"
        "<comment><cmntID>c2</cmntID><atTarget>y</atTarget></comment>"
        "</cmntLst></cmntSet></result>";
    FeedGetFeedCommentRspon one;
    FeedGetAllFeedCommentRspon all;
    ASSERT_TRUE(one.parser(answer));
    ASSERT_TRUE(all.parser(answer));
    // The list of one feed and the list of all comments have the same format, so both readers get
    // the same answer and must give equal entries. Pointers are used so that the lists are not
    // copied.
    for (const QList<FeedCommentEntry>* list : {&one.m_list, &all.m_list}) {
        ASSERT_EQ(list->size(), 2);
        const FeedCommentEntry& c = list->at(0);
        // The parts are c1, 101, a, b and 6, joined without separators.
        EXPECT_EQ(c.m_strCmntId + c.m_strObjId + c.m_strObjUsr + c.m_strCmntUsr + c.m_strChannel, "c1101ab6");
        // 3600 seconds are 01:00 in UTC and 09:00 in the fixed zone.
        EXPECT_EQ(c.m_strCmntTime, "1970-01-01 09:00:00");
        EXPECT_EQ(c.m_strText, QStringLiteral("好"));
        EXPECT_EQ(c.m_strAtTarget, "x");
        EXPECT_EQ(c.m_strNickName, "B");
        // The name is matched with its case: atTarget with a capital T is not taken, and the value
        // y is lost.
        EXPECT_TRUE(list->at(1).m_strAtTarget.isEmpty());
    }
    EXPECT_EQ(one.m_strListLength, "2");
}

TEST(FeedAnswers, ResultsOfPublishingCommentingAndDeleting)
{
    // For these readers true means that the answer could be read, not that the server accepted the
    // request. Callers have to look at m_strResultCode as well, as the codes 7 and 5 below show.
    FeedPublishFeedResponse publish;
    EXPECT_TRUE(
        publish.parser("<result resultCode=\"0\"><feedResult><feedID>900</feedID></feedResult></result>"));
    EXPECT_EQ(publish.m_strResultCode + "|" + publish.m_strFeedId, "0|900");

    FeedRepostFeedResponse repost;
    // The empty wrapper is enough for a repost: the answer counts as read and the feed id stays
    // null.
    EXPECT_TRUE(repost.parser("<result resultCode=\"7\"><feedResult/></result>"));
    EXPECT_EQ(repost.m_strResultCode, "7");
    EXPECT_TRUE(repost.m_strFeedId.isNull());

    FeedSendFeedCommentResponse comment;
    EXPECT_TRUE(
        comment.parser("<result resultCode=\"0\"><cmntResult><cmntID>c9</cmntID></cmntResult></result>"));
    EXPECT_EQ(comment.m_strCmntId, "c9");
    FeedSendFeedCommentResponse noId;
    // Unlike the repost, a comment answer without its id is a failure. The result code is read
    // before the id is looked for, so it is available even though the reader returns false.
    EXPECT_FALSE(noId.parser("<result resultCode=\"3\"><cmntResult/></result>"));
    EXPECT_EQ(noId.m_strResultCode, "3");

    FeedDelSendFeedResponse del;
    EXPECT_TRUE(del.parser("<result resultCode=\"0\"/>"));
    EXPECT_EQ(del.m_strResultCode, "0");
    FeedDelCommentByIdResponse delComment;
    // A deletion needs nothing but the result element; children in it are ignored, and a code
    // other than 0 is still a readable answer.
    EXPECT_TRUE(delComment.parser("<result resultCode=\"5\"><anything/></result>"));
    EXPECT_EQ(delComment.m_strResultCode, "5");

    FeedSetRecvConfigResponse set;
    // The configuration answers carry the result code in a child element, where the other answers
    // have it as an attribute of result.
    EXPECT_TRUE(set.parser("<result><resultCode>0</resultCode></result>"));
    EXPECT_EQ(set.m_strResultCode, "0");
    FeedQueryRecvConfigRes query;
    EXPECT_TRUE(query.parser("<result><resultCode>0</resultCode><rejectFeed>1</rejectFeed></result>"));
    EXPECT_EQ(query.m_strResultCode + query.m_strRejectFlag, "01");
    FeedQueryRecvConfigRes noFlag;
    // The flag is required, but the code 2 was already stored when the search for it failed.
    EXPECT_FALSE(noFlag.parser("<result><resultCode>2</resultCode></result>"));
    EXPECT_EQ(noFlag.m_strResultCode, "2");
    // "rejectFeed" is looked for after "resultCode".
    FeedQueryRecvConfigRes early;
    EXPECT_FALSE(early.parser("<result><rejectFeed>1</rejectFeed><resultCode>0</resultCode></result>"));
    EXPECT_TRUE(early.m_strRejectFlag.isNull());
}

// Answers that cannot be read give false and leave the record as it was: absent, empty, without a
// "result" element (a proxy's error page, say), or without the parts the exchange needs.
TEST(FeedAnswers, UnreadableAnswersAreFailures)
{
    // Hides ten unrelated record types behind one signature. Every function creates a new record,
    // so a code it hands back comes from this one text and not from an earlier one.
    struct Parser
    {
        const char* name;
        std::function<bool(const char*, QString&)> parse;  // the result code read
    };
    // The order of the rows matters: the loops at the end of the test pick rows by position, 0
    // publish, 1 repost, 3 comments, 4 all comments and 5 feeds. A new row belongs at the end, or
    // those numbers must be changed with it.
    const Parser parsers[] = {
        {"publish",
         [](const char* t, QString& rc) {
             FeedPublishFeedResponse r;
             bool ok = r.parser(t);
             rc = r.m_strResultCode;
             return ok;
         }},
        {"repost",
         [](const char* t, QString& rc) {
             FeedRepostFeedResponse r;
             bool ok = r.parser(t);
             rc = r.m_strResultCode;
             return ok;
         }},
        {"comment",
         [](const char* t, QString& rc) {
             FeedSendFeedCommentResponse r;
             bool ok = r.parser(t);
             rc = r.m_strResultCode;
             return ok;
         }},
        {"comments",
         [](const char* t, QString& rc) {
             FeedGetFeedCommentRspon r;
             bool ok = r.parser(t);
             rc = r.m_strResultCode;
             return ok;
         }},
        {"all comments",
         [](const char* t, QString& rc) {
             FeedGetAllFeedCommentRspon r;
             bool ok = r.parser(t);
             rc = r.m_strResultCode;
             return ok;
         }},
        {"feeds",
         [](const char* t, QString& rc) {
             FeedGetRecvFeedResponse r;
             bool ok = r.parser(t);
             rc = r.m_strResultCode;
             return ok;
         }},
        {"delete feeds",
         [](const char* t, QString& rc) {
             FeedDelSendFeedResponse r;
             bool ok = r.parser(t);
             rc = r.m_strResultCode;
             return ok;
         }},
        {"delete comment",
         [](const char* t, QString& rc) {
             FeedDelCommentByIdResponse r;
             bool ok = r.parser(t);
             rc = r.m_strResultCode;
             return ok;
         }},
        {"set config",
         [](const char* t, QString& rc) {
             FeedSetRecvConfigResponse r;
             bool ok = r.parser(t);
             rc = r.m_strResultCode;
             return ok;
         }},
        {"query config",
         [](const char* t, QString& rc) {
             FeedQueryRecvConfigRes r;
             bool ok = r.parser(t);
             rc = r.m_strResultCode;
             return ok;
         }},
    };
    // The last text differs from the expected root by one letter, so the root name has to match as
    // a whole and not by its beginning.
    const char* unreadable[] = {nullptr, "", "<html><body>502 Bad Gateway</body></html>", "<results/>"};
    for (const Parser& p : parsers) {
        for (const char* text : unreadable) {
            QString code;
            EXPECT_FALSE(p.parse(text, code)) << p.name << " on " << (text ? text : "(null)");
            // A null code shows that the field was not assigned, not even with an empty text.
            EXPECT_TRUE(code.isNull()) << p.name;
        }
    }
    // A "result" without the wrapper or list of its exchange: false, the result code kept.
    for (int i : {0, 1, 3, 4, 5}) {
        QString code;
        EXPECT_FALSE(parsers[i].parse("<result resultCode=\"9\"><other/></result>", code)) << parsers[i].name;
        EXPECT_EQ(code, "9") << parsers[i].name;
    }
    // Goes one level deeper: both wrappers are present but neither has its inner list, cmntLst or
    // feedLst. One text serves both readers, since each looks for its own wrapper.
    for (int i : {3, 5}) {
        QString code;
        EXPECT_FALSE(parsers[i].parse("<result resultCode=\"0\"><cmntSet/><feedSet/></result>", code));
    }
}

TEST(FeedAnswers, ARecordKeepsWhatAnUnreadableAnswerDoesNotCarry)
{
    FeedGetRecvFeedResponse r;
    // A value set beforehand makes the difference visible between a field left alone and one that
    // is cleared; on a new record both would look empty.
    r.m_strResultCode = "earlier";
    EXPECT_FALSE(r.parser("not xml at all"));
    EXPECT_EQ(r.m_strResultCode, "earlier");
    FeedDelSendFeedResponse d;
    // The response holds the request it belongs to. Parsing must not reset it, so that the handler
    // of the answer can still tell which feeds were to be deleted.
    d.m_request.m_strFeedList = "77";
    EXPECT_TRUE(d.parser("<result resultCode=\"0\"/>"));
    EXPECT_EQ(d.m_request.m_strFeedList, "77");
}

}  // namespace
