// The per-account key store (misc.db), the broadcast store, the file-transfer store and the
// address-book store.
#include "client/db/DBAddrBook.h"
#include "client/db/DBBroadcast.h"
#include "client/db/DBFile.h"
#include "client/db/DBMisc.h"

#include "DbTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>

namespace {

// Tests four small stores over two process-wide connections. MiscStore works on `miscDBCon`, which
// DBMisc::init switches from account to account, while UserStores runs the broadcast, file and
// address-book stores on the database of u1 behind `dataDBCon`. Records go in through a store and
// are checked through its reads or with raw SQL. Several reads answer 1 when nothing matches and
// leave the caller's record unchanged, so the tests put marker values such as "keep" in first.
// What a call answers on a closed connection differs between functions, and the tests pin that
// down for each one they try.
class MiscStore : public dbtest::DbFixture
{
protected:
    void TearDown() override
    {
        // The base closes the user database connections; the key store has a connection of its own
        // and has to be closed here, before the base clears the data root.
        DBMisc::close();
        DbFixture::TearDown();
    }

    static int Rows(const char* key)
    {
        // The key is bound, so a key containing a quote could be counted too. Parameter positions
        // start at 1.
        sqlite3x::db_command command(*miscDBCon, "select count(*) from misc where key = ?");
        command.bind_text(1, key);
        return command.execute_int();
    }
};

TEST_F(MiscStore, KeysPerAccount)
{
    // Without a connection: reads and the single save do nothing and succeed.
    MiscConfigRow row{"untouched", "x"};
    // Here 1 does not mean that anything was read or stored: the row keeps its old key. The list
    // save and the update answer 0 in the same situation, so callers cannot treat the four alike.
    EXPECT_EQ(DBMisc::DB_Misc_GetConfig("a", "Token", row), 1);
    EXPECT_EQ(DBMisc::DB_Misc_SaveSingleConfig("a", {"Token", "1"}), 1);
    EXPECT_EQ(DBMisc::DB_Misc_SaveConfig("a", {{"Token", "1"}}), 0);
    EXPECT_EQ(DBMisc::DB_Misc_UpdateSingleConfig("a", {"Token", "1"}), 0);
    EXPECT_EQ(row.key, "untouched");

    ASSERT_EQ(DBMisc::init("alice"), 1);
    const QString folder = DBAPI::userDBFolder("alice");
    EXPECT_TRUE(QFile::exists(folder + "/misc.db"));
    // Opening the key store also points the global userDBPath at the account's user.db, a
    // different file from the misc.db opened here.
    EXPECT_EQ(userDBPath, folder + "/user.db");
    EXPECT_FALSE(DBAPI::verifyTable("misc", miscDBCon));

    ASSERT_EQ(DBMisc::DB_Misc_SaveSingleConfig("alice", {"Token", "first"}), 1);
    // The key already exists, so its value is replaced; the count of 1 shows that no second row
    // was added.
    ASSERT_EQ(DBMisc::DB_Misc_SaveSingleConfig("alice", {"Token", QString::fromUtf8("第二")}), 1);
    EXPECT_EQ(Rows("Token"), 1);
    // A stored value is never replaced by an empty one.
    EXPECT_EQ(DBMisc::DB_Misc_SaveSingleConfig("alice", {"Token", ""}), 0);
    ASSERT_EQ(DBMisc::DB_Misc_GetConfig("alice", "Token", row), 1);
    EXPECT_EQ(row.value, QString::fromUtf8("第二"));
    MiscConfigRow missing{"keep", "me"};
    ASSERT_EQ(DBMisc::DB_Misc_GetConfig("alice", "absent", missing), 1);
    EXPECT_EQ(missing.key, "keep");

    // The key "a" appears twice and is stored once, with the later value "2". The quote in "b'"
    // must arrive as part of the key.
    ASSERT_EQ(DBMisc::DB_Misc_SaveConfig("alice", {{"a", "1"}, {"a", "2"}, {"b'", "3"}}), 1);
    EXPECT_EQ(DBMisc::DB_Misc_SaveConfig("alice", {}), 0);
    // The list enters with one element, and Token, "a" and "b'" are appended, which gives four.
    // Index 2 is therefore "a".
    QList<MiscConfigRow> all{{"before", ""}};
    ASSERT_EQ(DBMisc::DB_Misc_GetConfig("alice", all), 1);
    ASSERT_EQ(all.size(), 4);
    EXPECT_EQ(all[2].value, "2");
    ASSERT_EQ(DBMisc::DB_Misc_DeleteSingleConfig("alice", "a"), 1);
    EXPECT_EQ(Rows("a"), 0);

    // The same account keeps its connection; another account gets its own file.
    sqlite3x::db_connection* first = miscDBCon;
    ASSERT_EQ(DBMisc::init("alice"), 1);
    EXPECT_EQ(miscDBCon, first);
    ASSERT_EQ(DBMisc::init("bob"), 1);
    EXPECT_EQ(userDBPath, DBAPI::userDBFolder("bob") + "/user.db");
    EXPECT_EQ(Rows("Token"), 0);
    ASSERT_EQ(DBMisc::DB_Misc_SaveSingleConfig("bob", {"Token", "bob's"}), 1);
    // Going back to alice opens her file again. Her value is still there, and bob's Token under
    // the same key has not touched it.
    ASSERT_EQ(DBMisc::init("alice"), 1);
    ASSERT_EQ(DBMisc::DB_Misc_GetConfig("alice", "Token", row), 1);
    EXPECT_EQ(row.value, QString::fromUtf8("第二"));

    // An account that cannot name a folder opens nothing.
    EXPECT_EQ(DBMisc::init("../escape"), 0);
    EXPECT_EQ(miscDBCon, nullptr);
}

TEST_F(MiscStore, FailedSaveListKeepsNothing)
{
    ASSERT_EQ(DBMisc::init("carol"), 1);
    // SQLite has no nested begin, and this list save answers 0 when a transaction is already open.
    // The list saves of DBGroup, in contrast, join it.
    miscDBCon->execute_nonquery("begin;");
    EXPECT_EQ(DBMisc::DB_Misc_SaveConfig("carol", {{"k", "v"}}), 0);
    miscDBCon->execute_nonquery("rollback;");
    EXPECT_EQ(Rows("k"), 0);
}

class UserStores : public dbtest::DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        ASSERT_EQ(DBAPI::init("u1"), 1);
    }

    static std::string Value(const std::string& sql) { return dataDBCon->execute_string(sql); }
    static int Number(const std::string& sql) { return dataDBCon->execute_int(sql); }

    // The media index goes into both the feed and its media part, which links the two rows.
    // Without one, the feed is saved with no media row.
    static FeedRecord Feed(const QString& id, const QString& time, const QString& media = QString())
    {
        FeedRecord f;
        f.feedID = id;
        f.feedTime = time;
        f.feedContent = QString::fromUtf8("内容 ") + id;
        f.fwdCount = 1;
        f.channel = "2";
        f.mediaIndex = media;
        f.media.mediaIndex = media;
        f.media.mediaURL = "http://x/" + media;
        return f;
    }

    static FeedCommentRecord Comment(const QString& id, const QString& feed)
    {
        FeedCommentRecord c;
        c.cmntID = id;
        c.feedID = feed;
        c.cmntDesc = "desc " + id;
        c.cmntUsrID = "7";
        return c;
    }
};

TEST_F(UserStores, FeedsAndTheirMedia)
{
    // No media index is given, so feedMediaMap must stay empty. The next save names "m1" and
    // writes both rows, with -1 for the media numbers left unset.
    ASSERT_EQ(DBBroadcast::DB_MSG_SaveSingleFeedRecord("sys", Feed("f0", "t00")), 1);
    EXPECT_EQ(Number("select count(*) from feedMediaMap"), 0);
    ASSERT_EQ(DBBroadcast::DB_MSG_SaveSingleFeedRecord("sys", Feed("f1", "t01", "m1")), 1);
    EXPECT_EQ(Value("select mediaIndex||'|'||mediaType||'|'||playTime from feedMediaMap"), "m1|-1|-1");

    FeedRecord read;
    ASSERT_EQ(DBBroadcast::DB_MSG_GetSingleFeedRecord("sys", "f1", read), 1);
    EXPECT_EQ(read.feedContent, QString::fromUtf8("内容 f1"));
    EXPECT_EQ(read.fwdCount, 1);
    EXPECT_EQ(read.media.mediaURL, "http://x/m1");

    // Pages are newest first: start 20, count 10 over 25 feeds gives the 21st to 25th newest.
    QList<FeedRecord> batch;
    // The times are padded to two digits because they are compared as text: "t2" would sort after
    // "t10", while "t02" sorts before it. With f0 and f1 from above this makes 25 feeds.
    for (int i = 2; i < 25; ++i)
        batch.append(Feed(QString("f%1").arg(i), QString("t%1").arg(i, 2, 10, QChar('0'))));
    ASSERT_EQ(DBBroadcast::DB_MSG_SaveFeedRecordList("sys", batch), 1);
    QList<FeedRecord> page;
    // The 20 newest, f24 down to f5, are skipped. Five are left although ten were asked for: f4,
    // f3, f2, f1, f0. The feed with media, f1, is at index 3.
    ASSERT_EQ(DBBroadcast::DB_MSG_GetFeedRecordListByPage("sys", 20, 10, page), 1);
    ASSERT_EQ(page.size(), 5);
    EXPECT_EQ(page.first().feedID, "f4");
    EXPECT_EQ(page.last().feedID, "f0");
    EXPECT_EQ(page.last().media.mediaType, -1);  // no media row: a new media part
    EXPECT_EQ(page[3].media.mediaURL, "http://x/m1");
    QList<FeedRecord> all;
    ASSERT_EQ(DBBroadcast::DB_MSG_GetFeedRecordList("sys", all), 1);
    EXPECT_EQ(all.size(), 25);
    EXPECT_EQ(all.first().feedID, "f24");

    // The last argument chooses what is written: 3 sets both counts to 7. A value of 4 is refused
    // with 0.
    ASSERT_EQ(DBBroadcast::DB_MSG_UpdateFeedFWDorCOMM("sys", "f1", 7, 3), 1);
    EXPECT_EQ(Value("select fwdCount||','||cmntCount from feed where feedID = 'f1'"), "7,7");
    EXPECT_EQ(DBBroadcast::DB_MSG_UpdateFeedFWDorCOMM("sys", "f1", 9, 4), 0);

    // A failed media insert is reported.
    dataDBCon->execute_nonquery(
        "create trigger refuse_media before insert on feedMediaMap begin select raise(abort, 'x'); end;");
    // The trigger refuses every insert into the media table from here on, so the saves further
    // down must not carry media.
    FeedMediaRecord media;
    media.mediaIndex = "m9";
    EXPECT_EQ(DBBroadcast::DB_MSG_SaveSingleFeedMediaRecord("sys", media), 0);

    // Replacing a feed removes its comments; deleting keeps the media row.
    ASSERT_EQ(DBBroadcast::DB_MSG_SaveFeedCommentList("sys", {Comment("c1", "f1"), Comment("c2", "f1")}), 1);
    // Built without a media index, so replacing the feed does not run into the trigger above.
    FeedRecord again = Feed("f1", "t01");
    ASSERT_EQ(DBBroadcast::DB_MSG_UpdateOneFeed("sys", again), 1);
    EXPECT_EQ(Number("select count(*) from feed where feedID = 'f1'"), 1);
    EXPECT_EQ(Number("select count(*) from feedComment"), 0);
    ASSERT_EQ(DBBroadcast::DB_MSG_DeleteSingleFeed("sys", "f1"), 1);
    // Deleting an id that is not stored also answers 1, so the answer does not tell whether a feed
    // was removed.
    EXPECT_EQ(DBBroadcast::DB_MSG_DeleteSingleFeed("sys", "none"), 1);
    FeedMediaRecord kept;
    // The media row of f1 has outlived both the replacement and the deletion of its feed; it goes
    // only when deleted by its own index.
    ASSERT_EQ(DBBroadcast::DB_MSG_GetSingleFeedMediaRecord("sys", "m1", kept), 1);
    EXPECT_EQ(kept.mediaIndex, "m1");
    ASSERT_EQ(DBBroadcast::DB_MSG_DeleteSingleFeedMediaRecord("sys", "m1"), 1);
    EXPECT_EQ(Number("select count(*) from feedMediaMap"), 0);

    // Without a connection the list read still answers 1 and leaves the list empty, while the
    // saves answer 0. An answer of 1 from the read is no proof that there are no feeds.
    ResetConnections();
    QList<FeedRecord> none;
    EXPECT_EQ(DBBroadcast::DB_MSG_GetFeedRecordList("sys", none), 1);
    EXPECT_EQ(DBBroadcast::DB_MSG_SaveSingleFeedRecord("sys", Feed("x", "t")), 0);
    EXPECT_EQ(DBBroadcast::DB_MSG_SaveFeedRecordList("sys", {Feed("x", "t")}), 0);
    EXPECT_EQ(DBBroadcast::DB_MSG_SaveFeedCommentList("sys", {Comment("c", "x")}), 0);
    EXPECT_TRUE(none.isEmpty());
}

TEST_F(UserStores, FeedComments)
{
    EXPECT_EQ(DBBroadcast::DB_MSG_SaveFeedCommentList("sys", {}), 0);
    // A repeated id is not stored again; the list answers for its last comment.
    EXPECT_EQ(DBBroadcast::DB_MSG_SaveFeedCommentList("sys", {Comment("c1", "f"), Comment("c1", "f")}), 0);
    // "c1" is still stored from the list before, although that list answered 0. Now "c1" is
    // refused again, but "c2" comes last and succeeds, so the answer is 1.
    EXPECT_EQ(DBBroadcast::DB_MSG_SaveFeedCommentList("sys", {Comment("c1", "f"), Comment("c2", "f")}), 1);
    ASSERT_EQ(DBBroadcast::DB_MSG_SaveSingleFeedComment("", Comment("c3", "g")), 1);
    // Two records already in the list plus the three stored comments make five: the read appends.
    QList<FeedCommentRecord> list{Comment("x", "y"), Comment("z", "y")};
    ASSERT_EQ(DBBroadcast::DB_MSG_GetFeedCommentList("sys", list), 1);
    EXPECT_EQ(list.size(), 5);
    QList<FeedCommentRecord> ofFeed;
    ASSERT_EQ(DBBroadcast::DB_MSG_GetFeedCommentListByFeedID("sys", "f", ofFeed), 1);
    ASSERT_EQ(ofFeed.size(), 2);
    EXPECT_EQ(ofFeed[1].cmntDesc, "desc c2");
    EXPECT_EQ(ofFeed[1].cmntUsrID, "7");
    QList<FeedCommentRecord> byId;
    ASSERT_EQ(DBBroadcast::DB_MSG_GetFeedCommentListBycmntID("sys", "c3", byId), 1);
    ASSERT_EQ(byId.size(), 1);
    EXPECT_EQ(DBBroadcast::DB_MSG_DeleteSingleFeedComment("sys", "f", "c1"), 1);  // wrong order: nothing
    EXPECT_EQ(Number("select count(*) from feedComment"), 3);
    // The comment id comes first, then the feed id, and both must match the row. The swapped call
    // above also answered 1, so only the counts show the difference.
    EXPECT_EQ(DBBroadcast::DB_MSG_DeleteSingleFeedComment("sys", "c1", "f"), 1);
    EXPECT_EQ(Number("select count(*) from feedComment"), 2);
}

TEST_F(UserStores, FileTransfersForResume)
{
    FileTransportRecord offer;
    offer.friendUserID = "bob";
    offer.sendName = QString::fromUtf8("报告.pdf");
    offer.fileSize = "1000";
    offer.fileDate = "2012-01-01";
    offer.localPath = "/home/u/Recv/report.pdf";
    offer.recvFileSize = "100";
    ASSERT_EQ(DBFile::DB_File_SaveFileTransport("sys", offer), 1);
    EXPECT_EQ(dbAccount, "sys");
    // Saving the same offer again adds a second row; nothing merges the two. The list below
    // therefore grows from two to four.
    ASSERT_EQ(DBFile::DB_File_SaveFileTransport("sys", offer), 1);

    QList<FileTransportRecord> list{FileTransportRecord(), FileTransportRecord()};
    ASSERT_EQ(DBFile::DB_File_GetFileTransportList("sys", "bob", list), 1);
    EXPECT_EQ(list.size(), 4);
    EXPECT_EQ(list[3].sendName, offer.sendName);
    EXPECT_EQ(DBFile::DB_File_GetFileTransportList("sys", "nobody", list), 1);
    EXPECT_EQ(list.size(), 4);

    // Only the present texts change, on the rows of the same friend, file name and local path.
    FileTransportRecord progress;
    progress.friendUserID = "bob";
    progress.sendName = offer.sendName;
    progress.localPath = offer.localPath;
    progress.recvFileSize = "600";
    ASSERT_EQ(DBFile::DB_File_ChangeTransportStatus("sys", progress), 1);
    FileTransportRecord found;
    ASSERT_EQ(DBFile::DB_File_GetSingleFileTransport("sys", "bob", offer.sendName, found), 1);
    EXPECT_EQ(found.recvFileSize, "600");
    EXPECT_EQ(found.fileDate, "2012-01-01");
    EXPECT_EQ(found.fileSize, "1000");
    FileTransportRecord untouched;
    untouched.sendName = "keep";
    // A file name that is not stored answers 1 and leaves the record alone, as "keep" shows.
    ASSERT_EQ(DBFile::DB_File_GetSingleFileTransport("sys", "bob", "other.pdf", untouched), 1);
    EXPECT_EQ(untouched.sendName, "keep");

    FileTransportRecord nothing;
    // A friend alone neither picks a file nor gives a text to change, so the answer is 0.
    nothing.friendUserID = "bob";
    EXPECT_EQ(DBFile::DB_File_ChangeTransportStatus("sys", nothing), 0);
    EXPECT_EQ(DBFile::DB_File_ChangeTransportStatus("sys", FileTransportRecord()), 0);

    // The local path takes part in the match: another path deletes nothing, yet the answer is 1.
    // With the right path both copies go at once.
    ASSERT_EQ(DBFile::DB_File_DeleteFileTranspor("sys", "bob", offer.sendName, "/elsewhere"), 1);
    EXPECT_EQ(Number("select count(*) from FileTransport"), 2);
    ASSERT_EQ(DBFile::DB_File_DeleteFileTranspor("sys", "bob", offer.sendName, offer.localPath), 1);
    EXPECT_EQ(Number("select count(*) from FileTransport"), 0);
}

TEST_F(UserStores, AddressBook)
{
    // Only the id and the user vary. The email and number are derived from the id, so a record
    // read back shows which entry it came from.
    auto entry = [](const QString& id, const QString& user) {
        AddrBookInfoRecord e;
        e.contactID = id;
        e.email = id + "@example.org";
        e.Mobile = "138" + id;
        e.contactUserID = user;
        e.addfriendPrivacy = 2;
        return e;
    };
    EXPECT_EQ(DBAddrBook::DB_SaveAddrBookInfoVec({}), 0);
    ASSERT_EQ(DBAddrBook::DB_ClearAddrBookInfoVec(), 1);
    ASSERT_EQ(DBAddrBook::DB_SaveAddrBookInfoVec({entry("1", ""), entry("2", "u2"), entry("3", "")}), 1);
    QList<AddrBookInfoRecord> all;
    ASSERT_EQ(DBAddrBook::DB_GetAddrBookInfoVec(all), 1);
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[1].contactUserID, "u2");
    EXPECT_EQ(all[1].addfriendPrivacy, 2);
    EXPECT_EQ(all[2].email, "3@example.org");

    // Updates rewrite every column of stored entries only, all or nothing.
    AddrBookInfoRecord cleared = entry("2", "");
    // Entry "9" is not stored and is skipped, not inserted. Updating "2" is enough for an answer
    // of 1; "9" alone changes no row and gives 0.
    EXPECT_EQ(DBAddrBook::DB_UpdateSingleAddrBookInfo("", {entry("9", "u9"), cleared}), 1);
    // The ifnull tells an empty text from NULL: the result "1|" means that "u2" was overwritten
    // with empty text, not with NULL, and that there is still one row.
    EXPECT_EQ(Value("select count(*)||'|'||ifnull(max(contactUserID), 'null') from addrbookinfo where "
                    "contactID = '2'"),
              "1|");
    EXPECT_EQ(DBAddrBook::DB_UpdateSingleAddrBookInfo("", {entry("9", "u9")}), 0);
    dataDBCon->execute_nonquery(
        "create trigger refuse_update before update on addrbookinfo when new.contactID = '3' begin select "
        "raise(abort, 'x'); end;");
    // Entry "1" is updated before the trigger refuses "3". The whole list has to be undone, so the
    // user of "1" must be empty again and not "u1".
    EXPECT_EQ(DBAddrBook::DB_UpdateSingleAddrBookInfo("", {entry("1", "u1"), entry("3", "u3")}), 0);
    EXPECT_EQ(Value("select contactUserID from addrbookinfo where contactID = '1'"), "");

    AddrBookInfoRecord one;
    one.contactID = "keep";
    ASSERT_EQ(DBAddrBook::DB_GetSingleAddrBookInfo("missing", one), 1);
    EXPECT_EQ(one.contactID, "keep");
    EXPECT_TRUE(DBAddrBook::DB_CheckAddrBookInfoExist("2"));
    // The text has to be compared as one plain id. Joined into the statement, its quotes would end
    // the literal and make the condition true for every row.
    EXPECT_FALSE(DBAddrBook::DB_CheckAddrBookInfoExist("x' or '1'='1"));
    ASSERT_EQ(DBAddrBook::DB_DeleteSingleAddrBookInfo("missing"), 1);
    ASSERT_EQ(DBAddrBook::DB_DeleteSingleAddrBookInfo("2"), 1);
    EXPECT_EQ(Number("select count(*) from addrbookinfo"), 2);

    ResetConnections();
    QList<AddrBookInfoRecord> none;
    EXPECT_EQ(DBAddrBook::DB_GetAddrBookInfoVec(none), 1);
    EXPECT_EQ(DBAddrBook::DB_ClearAddrBookInfoVec(), 1);
    // Without a connection the check answers true, even though "2" was deleted above. True is
    // therefore no proof that an entry is stored.
    EXPECT_TRUE(DBAddrBook::DB_CheckAddrBookInfoExist("2"));
    // Saves and updates answer 0 without a connection, whereas the read and the clearing above
    // answer 1 without having done anything.
    EXPECT_EQ(DBAddrBook::DB_SaveAddrBookInfoVec({entry("4", "")}), 0);
    EXPECT_EQ(DBAddrBook::DB_UpdateSingleAddrBookInfo("", {entry("4", "")}), 0);
    EXPECT_TRUE(none.isEmpty());
}

}  // namespace
