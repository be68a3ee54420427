// Byte forms of the feed records: each record's members in their stream order (read back item by
// item from the bytes), null and empty texts apart, nested records and lists in place, and every
// record rebuilt as it was written. Cut streams give empty lists rather than partial ones.
#include "client/api/FeedDataStream.h"
#include "client/core/MsgHeader.h"

#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QStringList>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

template <typename Record>
QByteArray Bytes(const Record& record)
{
    char* data = nullptr;
    int length = 0;
    ObjectToByteStream(record, &data, &length);
    QByteArray bytes(data, length);
    EXPECT_EQ(data[length], '\0');
    delete[] data;
    return bytes;
}

template <typename Record>
Record FromBytes(const QByteArray& bytes)
{
    Record record;
    ObjectFromByteStream(bytes.constData(), bytes.size(), &record);
    return record;
}

// Reads the stream as a run of texts (a null text as "<null>", an empty one as "").
QStringList Texts(const QByteArray& bytes, int count)
{
    QDataStream in(bytes);
    in.setVersion(kByteStreamVersion);
    QStringList out;
    for (int i = 0; i < count; ++i) {
        QString text;
        in >> text;
        out << (text.isNull() ? QStringLiteral("<null>") : text);
    }
    EXPECT_EQ(in.status(), QDataStream::Ok);
    EXPECT_TRUE(in.atEnd());
    return out;
}

// Member i gets "m<i>", except member 1, which stays null, and member 2, which is empty.
void Fill(const std::vector<QString*>& members)
{
    for (size_t i = 0; i < members.size(); ++i)
        *members[i] = i == 1 ? QString() : i == 2 ? QStringLiteral("") : QStringLiteral("m%1").arg(i);
}

QStringList Expected(const std::vector<int>& order)
{
    QStringList out;
    for (int i : order)
        out << (i == 1 ? QStringLiteral("<null>") : i == 2 ? QString() : QStringLiteral("m%1").arg(i));
    return out;
}

struct StreamCase
{
    const char* name;
    // Fills a record and gives its bytes and the bytes of the record read back and written again;
    // checks that the members that travel come back as they were (null, empty or text) and that
    // the others come back null.
    std::function<void(QByteArray& bytes, QByteArray& again)> run;
    std::vector<int> order;  // member indices (declaration order) in stream order
};

bool Same(const QString& a, const QString& b)
{
    return a == b && a.isNull() == b.isNull();
}

template <typename Record>
StreamCase StreamCaseOf(const char* name, std::function<std::vector<QString*>(Record&)> members,
                        std::vector<int> order)
{
    return {name,
            [members, order](QByteArray& bytes, QByteArray& again) {
                Record r;
                Fill(members(r));
                bytes = Bytes(r);
                Record back = FromBytes<Record>(bytes);
                again = Bytes(back);
                const std::vector<QString*> sent = members(r);
                const std::vector<QString*> got = members(back);
                for (size_t i = 0; i < sent.size(); ++i) {
                    const bool travels =
                        std::find(order.begin(), order.end(), static_cast<int>(i)) != order.end();
                    EXPECT_TRUE(travels ? Same(*sent[i], *got[i]) : got[i]->isNull()) << "member " << i;
                }
            },
            order};
}

std::vector<QString*> PublishMembers(FeedPublishFeedInfo& r)
{
    return {&r.m_strFeedId,    &r.m_strSndUsr,  &r.m_strSpare1, &r.m_strAppId,    &r.m_strFeedClass,
            &r.m_strText,      &r.m_strImage,   &r.m_strAudio,  &r.m_strVideo,    &r.m_strLocalThumbnail,
            &r.m_strThumbnail, &r.m_strSize,    &r.m_strSpare2, &r.m_strFeedType, &r.m_strFwdCount,
            &r.m_strCmntCount, &r.m_strChannel, &r.m_strSpare4, &r.m_strAtTarget, &r.m_strLocalFile,
            &r.m_strPlayTime,  &r.m_strNickName};
}

std::vector<QString*> RecvFeedMembers(FeedRecvFeedInfo& r)
{
    return {&r.m_strFrom,      &r.m_strTo,       &r.m_strMsgId,    &r.m_strFeedId,         &r.m_strSndUsr,
            &r.m_strTime,      &r.m_strAppId,    &r.m_strSpare1,   &r.m_strFeedClass,      &r.m_strText,
            &r.m_strImage,     &r.m_strAudio,    &r.m_strVideo,    &r.m_strLocalThumbnail, &r.m_strThumbnail,
            &r.m_strVideoSize, &r.m_strSpare3,   &r.m_strFeedType, &r.m_strFwdCount,       &r.m_strCmntCount,
            &r.m_strChannel,   &r.m_strAtTarget, &r.m_strPlayTime, &r.m_strNickName,       &r.m_strSpare4};
}

std::vector<int> Range(int n)
{
    std::vector<int> out;
    for (int i = 0; i < n; ++i)
        out.push_back(i);
    return out;
}

TEST(FeedByteStream, TextsTravelWithTheirCountNullAndEmptyApart)
{
    FeedQueryRecvConfig null;
    FeedQueryRecvConfig empty;
    empty.m_strAccount = QStringLiteral("");
    FeedQueryRecvConfig text;
    text.m_strAccount = QStringLiteral("a\u00e9");
    EXPECT_EQ(Bytes(null).toHex(), "ffffffff");
    EXPECT_EQ(Bytes(empty).toHex(), "00000000");
    EXPECT_EQ(Bytes(text).toHex(), "00000004006100e9");
    EXPECT_TRUE(FromBytes<FeedQueryRecvConfig>(Bytes(null)).m_strAccount.isNull());
    const QString back = FromBytes<FeedQueryRecvConfig>(Bytes(empty)).m_strAccount;
    EXPECT_TRUE(back.isEmpty() && !back.isNull());
}

TEST(FeedByteStream, EveryRequestAndEntryWritesItsMembersInItsOrder)
{
    const StreamCase cases[] = {
        StreamCaseOf<FeedPublishFeedInfo>("publish", PublishMembers, Range(22)),
        StreamCaseOf<FeedRepostFeedInfo>(
            "repost",
            [](FeedRepostFeedInfo& r) {
                return std::vector<QString*>{&r.m_strAccount, &r.m_strFeedId, &r.m_strSrc,
                                             &r.m_strSndUsr,  &r.m_strText,   &r.m_strAtTarget,
                                             &r.m_strNickName};
            },
            Range(7)),
        StreamCaseOf<FeedSendFeedComment>(
            "comment",
            [](FeedSendFeedComment& r) {
                return std::vector<QString*>{&r.m_strAccount, &r.m_strFeedId, &r.m_strSrc,
                                             &r.m_strSndUsr,  &r.m_strText,   &r.m_strAtTarget,
                                             &r.m_strNickName};
            },
            Range(7)),
        StreamCaseOf<FeedGetFeedComment>(
            "comments of a feed",
            [](FeedGetFeedComment& r) {
                return std::vector<QString*>{&r.m_strAccount,  &r.m_strFeedId, &r.m_strSrc,  &r.m_strSndUsr,
                                             &r.m_strLatestId, &r.m_strCount,  &r.m_strEndId};
            },
            Range(7)),
        StreamCaseOf<FeedGetAllFeedComment>(
            "all comments",
            [](FeedGetAllFeedComment& r) {
                return std::vector<QString*>{&r.m_strAccount, &r.m_strStartId, &r.m_strEndId, &r.m_strCount};
            },
            Range(4)),
        StreamCaseOf<FeedGetRecvFeed>(
            "received feeds",
            [](FeedGetRecvFeed& r) {
                return std::vector<QString*>{&r.m_strAccount, &r.m_strStartId, &r.m_strOutId,
                                             &r.m_strOrder,   &r.m_strCount,   &r.m_strEndId};
            },
            Range(6)),
        StreamCaseOf<FeedGetSendFeed>(
            "sent feeds: the spare texts stay behind",
            [](FeedGetSendFeed& r) {
                return std::vector<QString*>{&r.m_strAccount, &r.m_strFeedUsr, &r.m_strStartId,
                                             &r.m_strOutId,   &r.m_strCount,   &r.m_strSpare1,
                                             &r.m_strSpare2,  &r.m_strSpare3};
            },
            Range(5)),
        StreamCaseOf<FeedGetFeed>("feeds: order and spare before count and end id",
                                  [](FeedGetFeed& r) {
                                      return std::vector<QString*>{&r.m_strAccount, &r.m_strStartId,
                                                                   &r.m_strEndId,   &r.m_strCount,
                                                                   &r.m_strSpare,   &r.m_strOrder};
                                  },
                                  {0, 1, 5, 4, 3, 2}),
        StreamCaseOf<FeedDelSendFeed>(
            "delete feeds",
            [](FeedDelSendFeed& r) {
                return std::vector<QString*>{&r.m_strAccount, &r.m_strFeedList};
            },
            Range(2)),
        StreamCaseOf<FeedDelCommentById>(
            "delete a comment",
            [](FeedDelCommentById& r) {
                return std::vector<QString*>{&r.m_strAccount, &r.m_strCmntId, &r.m_strSrc, &r.m_strSndUsr};
            },
            Range(4)),
        StreamCaseOf<FeedSetRecvConfig>(
            "set configuration",
            [](FeedSetRecvConfig& r) {
                return std::vector<QString*>{&r.m_strAccount, &r.m_strRejectFlag};
            },
            Range(2)),
        StreamCaseOf<FeedCommentEntry>(
            "comment entry",
            [](FeedCommentEntry& r) {
                return std::vector<QString*>{&r.m_strCmntId,   &r.m_strObjId,    &r.m_strObjUsr,
                                             &r.m_strCmntTime, &r.m_strCmntUsr,  &r.m_strText,
                                             &r.m_strChannel,  &r.m_strAtTarget, &r.m_strNickName};
            },
            Range(9)),
    };
    for (const StreamCase& c : cases) {
        QByteArray bytes;
        QByteArray again;
        c.run(bytes, again);
        EXPECT_EQ(Texts(bytes, static_cast<int>(c.order.size())), Expected(c.order)) << c.name;
        EXPECT_EQ(again, bytes) << c.name;
    }

    FeedGetSendFeed sent;
    sent.m_strSpare1 = "kept here";
    EXPECT_TRUE(FromBytes<FeedGetSendFeed>(Bytes(sent)).m_strSpare1.isNull());
}

TEST(FeedByteStream, AReceivedFeedSwapsTwoPairsAndCarriesItsOriginWhole)
{
    FeedRecvFeedInfo feed;
    Fill(RecvFeedMembers(feed));
    // Declaration 0..24 with the origin feed between feed type (17) and forward count (18); the
    // spare text after the application id goes first, the nick name before the play time.
    const QByteArray bytes = Bytes(feed);
    const QStringList texts = Texts(bytes, 25 + 22);
    QStringList expected = Expected({0, 1, 2, 3, 4, 5, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17});
    const QStringList origin = {QStringLiteral("<null>"),
                                QStringLiteral("<null>"),
                                QStringLiteral("<null>"),
                                "1",
                                "1",
                                "<null>",
                                "<null>",
                                "<null>",
                                "<null>",
                                "<null>",
                                "<null>",
                                "<null>",
                                "<null>",
                                "1",
                                "0",
                                "0",
                                "<null>",
                                "<null>",
                                "0",
                                "<null>",
                                "<null>",
                                "<null>"};
    expected << origin << Expected({18, 19, 20, 21, 23, 22, 24});
    EXPECT_EQ(texts, expected);

    FeedRecvFeedInfo back = FromBytes<FeedRecvFeedInfo>(bytes);
    EXPECT_EQ(back.m_strAppId, "m6");
    EXPECT_EQ(back.m_strSpare1, "m7");
    EXPECT_EQ(back.m_strPlayTime, "m22");
    EXPECT_EQ(back.m_strNickName, "m23");
    EXPECT_EQ(back.m_originFeed.m_strAppId, "1");
    EXPECT_EQ(Bytes(back), bytes);
}

TEST(FeedByteStream, ResultsCarryTheirRequestAndTheirLists)
{
    FeedGetRecvFeedResponse feeds;
    feeds.m_strResultCode = "0";
    feeds.m_strListLength = "5";
    FeedRecvFeedInfo entry;
    entry.m_strFeedId = "101";
    entry.m_originFeed.m_strFeedId = "55";
    entry.m_originFeed.m_strText = QStringLiteral("");
    feeds.m_list << entry << FeedRecvFeedInfo();
    const FeedGetRecvFeedResponse f = FromBytes<FeedGetRecvFeedResponse>(Bytes(feeds));
    EXPECT_EQ(f.m_strListLength, "5");
    ASSERT_EQ(f.m_list.size(), 2);
    EXPECT_EQ(f.m_list[0].m_strFeedId, "101");
    EXPECT_EQ(f.m_list[0].m_originFeed.m_strFeedId, "55");
    EXPECT_TRUE(f.m_list[0].m_originFeed.m_strText.isEmpty() && !f.m_list[0].m_originFeed.m_strText.isNull());
    EXPECT_TRUE(f.m_list[1].m_originFeed.m_strText.isNull());

    FeedGetRecvFeedResponse none;
    none.m_strResultCode = "0";
    EXPECT_EQ(Bytes(none).right(4).toHex(), "00000000");
    FeedGetRecvFeedResponse stale;
    stale.m_list << FeedRecvFeedInfo();
    ObjectFromByteStream(Bytes(none).constData(), Bytes(none).size(), &stale);
    EXPECT_TRUE(stale.m_list.isEmpty());

    FeedGetFeedCommentRspon comments;
    comments.m_request.m_strFeedId = "101";
    comments.m_strResultCode = "0";
    FeedCommentEntry c;
    c.m_strCmntId = "c1";
    c.m_strNickName = QStringLiteral("小明");
    comments.m_list << c;
    const FeedGetFeedCommentRspon cr = FromBytes<FeedGetFeedCommentRspon>(Bytes(comments));
    EXPECT_EQ(cr.m_request.m_strFeedId, "101");
    ASSERT_EQ(cr.m_list.size(), 1);
    EXPECT_EQ(cr.m_list[0].m_strNickName, QStringLiteral("小明"));

    FeedGetAllFeedCommentRspon all;
    all.m_request.m_strCount = "10";
    all.m_list << c << c;
    EXPECT_EQ(FromBytes<FeedGetAllFeedCommentRspon>(Bytes(all)).m_list.size(), 2);
    EXPECT_EQ(FromBytes<FeedGetAllFeedCommentRspon>(Bytes(all)).m_request.m_strCount, "10");

    FeedPublishFeedResponse publish;
    publish.m_request.m_strText = QStringLiteral("文");
    publish.m_strResultCode = "0";
    publish.m_strFeedId = "900";
    const QByteArray pb = Bytes(publish);
    EXPECT_EQ(pb.left(Bytes(publish.m_request).size()), Bytes(publish.m_request));
    const FeedPublishFeedResponse p = FromBytes<FeedPublishFeedResponse>(pb);
    EXPECT_EQ(p.m_request.m_strText + p.m_strResultCode + p.m_strFeedId, QStringLiteral("文0900"));

    FeedRepostFeedResponse repost;
    repost.m_request.m_strNickName = "n";
    repost.m_strFeedId = "901";
    const FeedRepostFeedResponse rp = FromBytes<FeedRepostFeedResponse>(Bytes(repost));
    EXPECT_EQ(rp.m_request.m_strNickName + rp.m_strFeedId, "n901");
    FeedSendFeedCommentResponse sent;
    sent.m_request.m_strAtTarget = "0";
    sent.m_strCmntId = "c9";
    const FeedSendFeedCommentResponse sr = FromBytes<FeedSendFeedCommentResponse>(Bytes(sent));
    EXPECT_EQ(sr.m_request.m_strAtTarget + sr.m_strCmntId, "0c9");
    FeedDelSendFeedResponse del;
    del.m_request.m_strFeedList = "77";
    del.m_strResultCode = QStringLiteral("");
    const FeedDelSendFeedResponse dr = FromBytes<FeedDelSendFeedResponse>(Bytes(del));
    EXPECT_EQ(dr.m_request.m_strFeedList, "77");
    EXPECT_TRUE(dr.m_strResultCode.isEmpty() && !dr.m_strResultCode.isNull());
    FeedDelCommentByIdResponse delc;
    delc.m_request.m_strCmntId = "c1";
    delc.m_strResultCode = "0";
    EXPECT_EQ(FromBytes<FeedDelCommentByIdResponse>(Bytes(delc)).m_request.m_strCmntId, "c1");
    FeedSetRecvConfigResponse set;
    set.m_request.m_strRejectFlag = "1";
    set.m_strResultCode = "0";
    EXPECT_EQ(Texts(Bytes(set), 3), QStringList({"<null>", "1", "0"}));
    FeedQueryRecvConfigRes query;
    query.m_request.m_strAccount = "a";
    query.m_strResultCode = "0";
    query.m_strRejectFlag = "1";
    EXPECT_EQ(Texts(Bytes(query), 3), QStringList({"a", "0", "1"}));
}

TEST(FeedByteStream, ACutStreamGivesAnEmptyList)
{
    FeedGetRecvFeedResponse feeds;
    feeds.m_list << FeedRecvFeedInfo() << FeedRecvFeedInfo();
    QByteArray bytes = Bytes(feeds);
    bytes.chop(10);
    EXPECT_TRUE(FromBytes<FeedGetRecvFeedResponse>(bytes).m_list.isEmpty());
    // A count far beyond the bytes costs nothing.
    const QByteArray huge = QByteArray::fromHex(
        "ffffffff"
        "ffffffff"
        "7fffffff");
    EXPECT_TRUE(FromBytes<FeedGetRecvFeedResponse>(huge).m_list.isEmpty());
}

}  // namespace
