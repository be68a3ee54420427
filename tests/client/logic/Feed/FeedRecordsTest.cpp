// The feed records over the logged-in user's real database: conversions from the server's
// records (media index, media and thumbnail files, origins), the disk layout and the refusal of
// server ids and extensions that would leave the user folder, the round trip through the feed
// tables, the comments' rows and the display names.
#include "client/api/FeedData.h"
#include "client/db/DBBroadcast.h"
#include "client/logic/Feed/CFeed.h"
#include "client/logic/Feed/CFeedCmnt.h"
#include "client/logic/Feed/CFeedMgr.h"
#include "tests/client/logic/Friend/FriendMgrTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace {

// Converts server records into feeds and comments, stores them in the test user's database and
// reads them back. A received or published record becomes a CFeed with an own part and, for a
// repost, an origin part; SaveToDB writes them as separate rows, and ConvertFromDB joins them
// again through the origin id. The same conversion picks the file names on disk, so ids,
// extensions and stored paths are checked there before they become a path. Later tests cover
// comments, display names, download results and a database that refuses to work.
class FeedRecordsTest : public friendtest::FriendFixture
{
protected:
    // The root is cleaned because the tests compare whole path strings, where a doubled slash or a
    // dot segment would make equal places differ.
    QString UserFolder() const { return QDir::cleanPath(dbtest::Root()) + QStringLiteral("/Users/me/"); }

    // A plain received feed without media, which each test extends. The comment count "x" is
    // deliberately not a number, and the emoji in the text lies outside the 16-bit range, so it
    // takes two QChars.
    static FeedRecvFeedInfo Received(const QString& id)
    {
        FeedRecvFeedInfo r;
        r.m_strFeedId = id;
        r.m_strSndUsr = QStringLiteral("stranger");
        r.m_strNickName = QStringLiteral("Str");
        r.m_strTime = QStringLiteral("2026-01-02 03:04:05");
        r.m_strText = QStringLiteral("hi \U0001F600");
        r.m_strFeedType = QStringLiteral("1");
        r.m_strFwdCount = QStringLiteral("3");
        r.m_strCmntCount = QStringLiteral("x");
        r.m_strChannel = QStringLiteral("6");
        return r;
    }
};

TEST(FeedUrlExtension, TakesThePartAfterTheLastDotOfTheFileId)
{
    const struct
    {
        const char* url;
        const char* extension;
    } cases[] = {
        {"http://h/path/a.jpg", "jpg"},
        {"http://h/get?fileid=x.png&t=1", "png"},
        {"http://h/get?fileid=abc&t=1", "dat"},  // "fileid=abc" is no extension a file may carry
        {"http://h/a.", ""},
        {"", ""},
        {"http://h/get?fileid=x./../../etc", "dat"},
        {"http://h/a.verylongextension", "dat"},
        {"http://h/a.jpg\n", "dat"},
    };
    // Only characters fit for an extension pass. In "x./../../etc" the last dot stands before
    // "/etc", so the part after it contains a slash and becomes "dat". An address that ends in a
    // dot, or is empty, gives an empty extension instead of "dat".
    for (const auto& c : cases)
        EXPECT_EQ(FeedUrlExtension(QString::fromLatin1(c.url)), QString::fromLatin1(c.extension)) << c.url;
}

TEST_F(FeedRecordsTest, ReceivedFeedsNameTheirMediaInsideTheUserFolder)
{
    // Picture and video are both set to show which one decides. The thumbnail has its own address,
    // so its file takes "png" from there and not "mp4" from the video.
    FeedRecvFeedInfo picture = Received(QStringLiteral("101"));
    picture.m_strImage = QStringLiteral("http://h/get?fileid=p.jpg&x=1");
    picture.m_strVideo = QStringLiteral("http://h/v.mp4");
    picture.m_strThumbnail = QStringLiteral("http://h/t.png");
    picture.m_strPlayTime = QStringLiteral("9");
    CFeed feed;
    ASSERT_EQ(feed.toRecvFeed(picture), 0);
    const CFeedData& own = feed.GetOwnPart();
    // The video comes last and wins; its media index comes from its own address.
    EXPECT_EQ(own.GetMediaType(), 3);
    EXPECT_EQ(own.GetMediaIndex(), QStringLiteral("101.mp4"));
    EXPECT_EQ(own.GetMedia().m_iPlayTime, 9);
    // The file name is the feed id plus the extension of the address: 101 and "mp4" give
    // Video/101.mp4. Nothing else from the address reaches the path.
    EXPECT_EQ(own.GetMedia().m_strSrcFile, UserFolder() + QStringLiteral("Video/101.mp4"));
    EXPECT_TRUE(QDir(UserFolder() + QStringLiteral("Video")).exists());
    EXPECT_TRUE(own.GetMedia().m_strThumbnailFile.endsWith(QStringLiteral("/101.png")));
    EXPECT_TRUE(IsInUserDataFolder(own.GetMedia().m_strThumbnailFile))
        << own.GetMedia().m_strThumbnailFile.toStdString();
    EXPECT_EQ(own.GetFeedClass(), 4);
    EXPECT_TRUE(own.GetFeedBigImageFilePath().isEmpty());
    // The unreadable count "x" becomes 0 and doesn't make the conversion fail, while "3" is taken
    // as 3.
    EXPECT_EQ(own.GetCmntCount(), 0);
    EXPECT_EQ(own.GetFwdCount(), 3);
    EXPECT_EQ(own.GetPublishUserName(), QStringLiteral("Str"));

    // A received picture whose address has no extension gets no media index and no file.
    FeedRecvFeedInfo bare = Received(QStringLiteral("102"));
    bare.m_strImage = QStringLiteral("http://h/a.");
    CFeed noExtension;
    noExtension.toRecvFeed(bare);
    EXPECT_TRUE(noExtension.GetOwnPart().GetMediaIndex().isEmpty());
    EXPECT_TRUE(noExtension.GetOwnPart().GetFeedMediaFilePath().isEmpty());

    // A server id that could name another place never becomes a path.
    for (const char* hostile : {"../../x", "a/b", "a\\b", "..", "x\n",
                                "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"}) {
        // Each id is paired with a harmless picture address, so the id alone must be what keeps
        // the paths empty. The stored source file and both file getters are checked, since a
        // caller may use any of them.
        FeedRecvFeedInfo evil = Received(QString::fromLatin1(hostile));
        evil.m_strImage = QStringLiteral("http://h/p.jpg");
        evil.m_strVideo.clear();
        CFeed f;
        f.toRecvFeed(evil);
        EXPECT_TRUE(f.GetOwnPart().GetMedia().m_strSrcFile.isEmpty()) << hostile;
        EXPECT_TRUE(f.GetMediaFile().isEmpty()) << hostile;
        EXPECT_TRUE(f.GetBigImageFile().isEmpty()) << hostile;
    }
    // This path begins with the user folder but climbs out through its dot segments, so comparing
    // the start of the string wouldn't be enough.
    EXPECT_FALSE(IsInUserDataFolder(UserFolder() + QStringLiteral("../../../outside")));
    EXPECT_FALSE(IsInUserDataFolder(QStringLiteral("/etc/passwd")));
}

TEST_F(FeedRecordsTest, PublishAnswersAndOriginsConvert)
{
    // The publish answer carries the new feed id itself and the content in the request it echoes,
    // so the conversion has to read both.
    FeedPublishFeedResponse answer;
    answer.m_request.m_strSndUsr = QStringLiteral("me");
    answer.m_request.m_strNickName = QStringLiteral("ignored");
    answer.m_request.m_strText = QStringLiteral("pic");
    answer.m_request.m_strImage = QStringLiteral("http://h/a.");
    answer.m_strFeedId = QStringLiteral("77");
    CFeed feed;
    ASSERT_EQ(feed.toPublishFeed(answer), 0);
    const CFeedData& own = feed.GetOwnPart();
    EXPECT_EQ(own.GetFeedID(), QStringLiteral("77"));
    // The answer names no channel; the conversion from a publish record fills in 6.
    EXPECT_EQ(own.GetChannel(), 6);
    // The own id names the own show name whatever the record says.
    EXPECT_EQ(own.GetPublishUserName(), CUser::GetInstance()->GetShowName());
    // From a publish record an address without extension leaves the bare id as media index.
    EXPECT_EQ(own.GetMediaIndex(), QStringLiteral("77"));
    // With an empty extension the dot remains: id 77 gives "77." and the big picture "77.big.".
    // The received feed 102 above, with the same address, gets no path at all.
    EXPECT_EQ(own.GetFeedMediaFilePath(), UserFolder() + QStringLiteral("Image/77."));
    EXPECT_EQ(own.GetFeedBigImageFilePath(), UserFolder() + QStringLiteral("Image/77.big."));
    EXPECT_TRUE(feed.GetOriginPart().GetFeedID().isEmpty());

    CFeedData earlier, later;
    earlier.feedTime = QStringLiteral("2026-01-02 03:04:05");
    later.feedTime = QStringLiteral("2026-01-02 03:04:06");
    EXPECT_TRUE(earlier.IsNotLaterThan(later));
    // Equal times count as not later, so a feed passes when compared with itself.
    EXPECT_TRUE(earlier.IsNotLaterThan(earlier));
    EXPECT_FALSE(later.IsNotLaterThan(earlier));

    CFeedData fresh;
    EXPECT_EQ(fresh.GetFeedType(), 1);
    EXPECT_EQ(fresh.GetContentType(), 1);
    // A media type outside the known ones gives class 0, yet the content type still moves from 1
    // to 2 because a medium is set.
    fresh.media.m_eType = 7;
    EXPECT_EQ(fresh.GetFeedClass(), 0);
    EXPECT_EQ(fresh.GetContentType(), 2);
}

TEST_F(FeedRecordsTest, ARepostAndItsOriginRoundTripThroughTheDatabase)
{
    FeedRecvFeedInfo repost = Received(QStringLiteral("201"));
    repost.m_strFeedType = QStringLiteral("2");
    repost.m_originFeed.m_strFeedId = QStringLiteral("200");
    repost.m_originFeed.m_strSndUsr = QStringLiteral("other");
    repost.m_originFeed.m_strText = QStringLiteral("origin \U0001F44D");
    repost.m_originFeed.m_strAudio = QStringLiteral("http://h/get?fileid=c.amr");
    repost.m_originFeed.m_strPlayTime = QStringLiteral("4");
    CFeed feed;
    feed.toRecvFeed(repost);
    ASSERT_EQ(feed.GetOwnPart().GetOriginFeedID(), QStringLiteral("200"));
    // The repost has no medium of its own, so the media getters answer from the origin: type 2,
    // and a file named after the origin's id 200, not after 201.
    EXPECT_EQ(feed.GetMediaFileType(), 2);
    EXPECT_EQ(feed.GetMediaFile(), UserFolder() + QStringLiteral("Audio/200.amr"));
    CMultiMediaInfo media;
    ASSERT_TRUE(feed.GetMultiMediaFileInfo(media));
    EXPECT_EQ(media.m_strSrcFile, feed.GetMediaFile());
    // One call stores two rows, 201 and its origin 200. The feed classes return 0 for success,
    // whereas the DBBroadcast calls return 1.
    ASSERT_EQ(feed.SaveToDB(), 0);
    // Saved again (a page fetched twice): still one row per feed, with the last counters.
    feed.OwnPart().fwdCount = 5;
    ASSERT_EQ(feed.SaveToDB(), 0);
    QList<FeedRecord> all;
    ASSERT_EQ(DBBroadcast::DB_MSG_GetFeedRecordList(friendtest::kOwn, all), 1);
    EXPECT_EQ(all.size(), 2);

    FeedRecord row;
    ASSERT_EQ(DBBroadcast::DB_MSG_GetSingleFeedRecord(friendtest::kOwn, QStringLiteral("201"), row), 1);
    CFeed back;
    ASSERT_EQ(back.ConvertFromDB(row), 0);
    // Own and origin parts go through the same comparison. Texts are joined and numbers put into a
    // vector, so one check covers many fields, and a failure shows both sides in full.
    for (const auto& pair : {std::make_pair(&feed.GetOwnPart(), &back.GetOwnPart()),
                             std::make_pair(&feed.GetOriginPart(), &back.GetOriginPart())}) {
        const CFeedData& a = *pair.first;
        const CFeedData& b = *pair.second;
        EXPECT_EQ(
            a.feedID + a.publishUserID + a.publishUserName + a.feedTime + a.feedContent + a.originFeedID,
            b.feedID + b.publishUserID + b.publishUserName + b.feedTime + b.feedContent + b.originFeedID);
        EXPECT_EQ(QVector<int>({a.feedType, a.fwdCount, a.cmntCount, a.channel, a.GetMediaType(),
                                a.media.m_iPlayTime}),
                  QVector<int>({b.feedType, b.fwdCount, b.cmntCount, b.channel, b.GetMediaType(),
                                b.media.m_iPlayTime}));
        // The local path must survive too. It lies inside the user folder, so it's taken back from
        // the row, unlike the moved path further down.
        EXPECT_EQ(a.GetMediaIndex() + a.GetMediaUrl() + a.media.m_strSrcFile,
                  b.GetMediaIndex() + b.GetMediaUrl() + b.media.m_strSrcFile);
    }
    EXPECT_EQ(back.GetOriginPart().GetFeedContent(), QStringLiteral("origin \U0001F44D"));

    // An origin row that is not there: the store answers, the origin keeps its first values.
    FeedRecord orphan = row;
    orphan.originFeedID = QStringLiteral("999");
    CFeed lonely;
    lonely.ConvertFromDB(orphan);
    // The origin id stays although no such row exists. A missing row is an ordinary answer; the id
    // is dropped only when the store can't be read, as the last test shows.
    EXPECT_EQ(lonely.GetOwnPart().GetOriginFeedID(), QStringLiteral("999"));
    EXPECT_TRUE(lonely.GetOriginPart().GetFeedID().isEmpty());
    // A stored path outside the user folder is not taken.
    FeedRecord moved = row;
    // Without an origin id the conversion has no second row to look up, so the result depends on
    // the media path alone.
    moved.originFeedID.clear();
    moved.mediaIndex = QStringLiteral("x.jpg");
    moved.media.mediaIndex = QStringLiteral("x.jpg");
    moved.media.mediaFilePath = QStringLiteral("/etc/passwd");
    CFeedData data;
    data.ConvertFromDB(moved);
    EXPECT_TRUE(data.media.m_strSrcFile.isEmpty());

    // A feed without an id can't be stored, since the id is what names its row.
    EXPECT_EQ(CFeedData().SaveToDB(), -1);
    CFeedList list;
    list.append(feed);
    // The default feed has no id. It's in the list so that the search for an empty id has
    // something it could wrongly match, and the answer must still be false.
    list.append(CFeed());
    EXPECT_TRUE(list.IsFeedInList(QStringLiteral("201")));
    EXPECT_TRUE(list.IsOriginFeedInList(QStringLiteral("200")));
    EXPECT_FALSE(list.IsFeedInList(QString()));
    EXPECT_FALSE(CFeedList().IsFeedInList(QStringLiteral("201")));
}

TEST_F(FeedRecordsTest, CommentsReplaceTheirRowAndNameTheirWriter)
{
    StoreFriend(QStringLiteral("sys-fr"), QStringLiteral("fr"));
    // The manager's friend map is filled directly, because the display name is looked up there and
    // must show the nickname set here.
    CFriendMgrTestAccess::Friends(mgr).insert(QStringLiteral("fr"), CFriendSummary());
    CFriendMgrTestAccess::Friends(mgr)[QStringLiteral("fr")].m_strUserID = QStringLiteral("fr");
    CFriendMgrTestAccess::Friends(mgr)[QStringLiteral("fr")].m_strNickName = QStringLiteral("Friendly");
    OtherContactInfoRow stranger;
    stranger.friendUserID = QStringLiteral("str");
    stranger.userName = QStringLiteral("Stored Name");
    ASSERT_EQ(DBContactInfo::DB_SNS_SaveOtherContactInfo(friendtest::kOwn, {stranger}), 1);

    // The table walks through the order of the sources. The own id and a friend's nickname win
    // over the given fallback; for others the fallback comes first, then the stored contact name,
    // then the id itself. An empty id gives an empty name even with a fallback.
    const struct
    {
        const char* user;
        const char* fallback;
        QString name;
    } names[] = {
        {"", "x", QString()},
        {"me", "x", CUser::GetInstance()->GetShowName()},
        {"fr", "x", QStringLiteral("Friendly")},
        {"str", "given", QStringLiteral("given")},
        {"str", "", QStringLiteral("Stored Name")},
        {"nobody", "", QStringLiteral("nobody")},
    };
    for (const auto& n : names)
        EXPECT_EQ(CFeedMgr::GetDisplayName(QString::fromLatin1(n.user), QString::fromLatin1(n.fallback)),
                  n.name)
            << n.user;

    FeedCommentEntry entry;
    entry.m_strCmntId = QStringLiteral("c1");
    entry.m_strObjId = QStringLiteral("f1");
    entry.m_strObjUsr = QStringLiteral("me");
    entry.m_strCmntUsr = QStringLiteral("fr");
    entry.m_strText = QStringLiteral("first");
    // The writer is a friend, so the name sent by the server must lose against "Friendly".
    entry.m_strNickName = QStringLiteral("server name");
    CFeedCmnt comment;
    comment.ConvertFrom(entry);
    EXPECT_EQ(comment.GetCmntUserName(), QStringLiteral("Friendly"));
    ASSERT_EQ(comment.SaveToDB(), 0);
    // Saving the same comment id again must replace the row. The query below finds one row with
    // the second text, where a plain insert would leave two or fail.
    comment.cmntDesc = QStringLiteral("second \U0001F600");
    ASSERT_EQ(comment.SaveToDB(), 0);
    QList<FeedCommentRecord> rows;
    ASSERT_EQ(DBBroadcast::DB_MSG_GetFeedCommentListByFeedID(QString(), QStringLiteral("f1"), rows), 1);
    ASSERT_EQ(rows.size(), 1);
    CFeedCmnt back;
    back.ConvertFrom(rows[0]);
    EXPECT_EQ(back.GetCmntDesc(), QStringLiteral("second \U0001F600"));
    EXPECT_EQ(back.GetCmntUserName(), QStringLiteral("Friendly"));

    FeedCommentRecord empty;
    // Only the comment id is set. The missing channel is written as "0", and without a feed to
    // belong to the comment is refused with -1.
    empty.cmntID = QStringLiteral("c2");
    CFeedCmnt noChannel;
    noChannel.ConvertFrom(empty);
    FeedCommentRecord written;
    noChannel.ConvertTo(written);
    EXPECT_EQ(written.channel, QStringLiteral("0"));
    EXPECT_EQ(noChannel.SaveToDB(), -1);

    // The answer to a comment the user sent: the account is its writer and the sender field names
    // the feed's owner. The own writer gets the own show name, and the channel is set to 6.
    FeedSendFeedCommentResponse sent;
    sent.m_request.m_strAccount = QStringLiteral("me");
    sent.m_request.m_strFeedId = QStringLiteral("f1");
    sent.m_request.m_strSndUsr = QStringLiteral("fr");
    sent.m_request.m_strText = QStringLiteral("mine");
    sent.m_strCmntId = QStringLiteral("c3");
    CFeedCmnt mine;
    mine.ConvertFrom(sent);
    EXPECT_EQ(mine.GetChannel(), 6);
    EXPECT_EQ(mine.GetFeedUserID(), QStringLiteral("fr"));
    EXPECT_EQ(mine.GetCmntUserName(), CUser::GetInstance()->GetShowName());
}

TEST(FeedDownloads, TheResultNamesItsKindAndType)
{
    const struct
    {
        int mediaType;
        bool repost;  // the medium is the origin's
        qint32 kind;
        // Media type 3 gives kind 16, and types 1 and 2 give kind 11. The type is 0 for media type
        // 1 and 2 otherwise, so {3, true} expects 16 and 2, the same as without a repost.
        qint32 type;
    } cases[] = {{1, false, 11, 0}, {2, false, 11, 2}, {3, false, 16, 2}, {3, true, 16, 2}, {1, true, 11, 0}};
    for (const auto& c : cases) {
        CFeed feed;
        // Feed type 2 makes the feed a repost, and the medium is then set on the origin part
        // alone. A result that looked only at the own part would miss it.
        feed.OwnPart().feedType = c.repost ? 2 : 1;
        (c.repost ? feed.OriginPart() : feed.OwnPart()).media.m_eType = c.mediaType;
        Rcs::RDownloadResult result;
        result.success = true;
        result.url = "http://h/x";
        result.localPath = "/tmp/x";
        const DownloadFileResultInfo info = CFeedMgr::MakeDownloadResult(&feed, result);
        EXPECT_EQ(info.m_context.kind, c.kind);
        EXPECT_EQ(info.m_iType, c.type);
        // The context carries the bare pointer, not a copy. The feed lives on the stack here, so
        // this result must not be delivered to the manager, which frees the contexts of its own
        // kinds.
        EXPECT_EQ(info.m_context.Pointer<CFeed>(), &feed);
        EXPECT_EQ(info.m_result, DownloadFileResult_Success);
        EXPECT_EQ(info.m_strUrl, QStringLiteral("http://h/x"));
    }
}

}  // namespace

namespace {

// A store that refuses: a repost whose origin row cannot be written is not saved, and a repost
// whose origin cannot be read loses its origin id.
TEST_F(FeedRecordsTest, StoreFailuresAreReported)
{
    FeedRecvFeedInfo repost = Received(QStringLiteral("301"));
    repost.m_strFeedType = QStringLiteral("2");
    repost.m_originFeed.m_strFeedId = QStringLiteral("300");
    CFeed feed;
    feed.toRecvFeed(repost);
    // The trigger aborts the insert of row 300 only. Row 301 isn't blocked, so the failure
    // reported by SaveToDB comes from the origin.
    dataDBCon->execute_nonquery(
        "create trigger refuse before insert on feed when new.feedID = '300' begin select raise(abort, "
        "'no'); end");
    EXPECT_EQ(feed.SaveToDB(), -1);
    FeedRecord row;
    // The repost's own row is there and still names its origin. The second half of the test needs
    // this row as input, so it must be read before the table is dropped.
    ASSERT_EQ(DBBroadcast::DB_MSG_GetSingleFeedRecord(friendtest::kOwn, QStringLiteral("301"), row), 1);
    EXPECT_EQ(row.originFeedID, QStringLiteral("300"));

    // Without the table the lookup of the origin fails as a query instead of finding no row.
    // That's the case in which the conversion clears the origin id, while the feed's own fields,
    // taken from the row in memory, stay.
    dataDBCon->execute_nonquery("drop table feed");
    CFeed back;
    back.ConvertFromDB(row);
    EXPECT_TRUE(back.GetOwnPart().GetOriginFeedID().isEmpty());
    EXPECT_EQ(back.GetOwnPart().GetFeedID(), QStringLiteral("301"));
}

}  // namespace
