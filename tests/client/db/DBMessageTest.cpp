// One-to-one messages: the friend's table, saving again, media links, paging, updates, deletes that
// take every media row of the friend, a failed save that leaves nothing behind; hostile texts through
// every message store.
#include "client/db/DBGpNotes.h"
#include "client/db/DBMessage.h"

#include "MessageStoreSupport.h"

#include <gtest/gtest.h>

namespace {

using dbtest::MessageStore;

// Builders for messages with and without media, plus a reader that queries the media table with
// plain SQL. The tests save through DBMessage and then look at the result from both sides, so a
// stray or missing media row shows even when no message links to it.
class OneToOne : public MessageStore
{
protected:
    // A plain message without media. The sequence is derived from the id ("m1" gives "seq-m1"),
    // which the lookups by sequence rely on. friendId only fills the row; the table is chosen by
    // the separate id given to the save call.
    static MessageRecordRow Message(const QString& id, const QString& friendId, const QString& time,
                                    const QString& content = "hello")
    {
        MessageRecordRow row;
        row.msgID = id;
        row.msgSequence = "seq-" + id;
        row.friendUserID = friendId;
        row.msgSendOrRecv = 1;
        row.msgTime = time;
        row.msgStatus = 0;
        row.msgType = 1;
        row.msgContent = content;
        return row;
    }

    // Takes the row by value, so the caller's message stays as it was. The number of items is
    // independent of the number of indexes in mediaIndex: "a|b" with 3 items leaves the third
    // without an index. The items get their contents here, "item0", "item1" and so on, but not the
    // indexes of the link.
    static MessageRecordRow WithMedia(MessageRecordRow row, const QString& mediaIndex, int items)
    {
        row.msgType = 2;
        row.mediaIndex = mediaIndex;
        for (int i = 0; i < items; ++i)
            row.mediaList.append(Media("item" + QString::number(i)));
        return row;
    }

    // Ordering by rowid gives the order in which rows were inserted, so the result can be compared
    // with a list. A table name cannot be bound as an SQL parameter and is joined into the text,
    // so pass fixed names only.
    QStringList MediaIndexes(const std::string& table = "MediaIndex")
    {
        QStringList out;
        sqlite3x::db_command command(*dataDBCon, "select mediaIndex from " + table + " order by rowid");
        sqlite3x::db_reader reader = command.execute_reader();
        while (reader.read())
            out.append(QString::fromStdString(reader.get_string(0)));
        return out;
    }
};

TEST_F(OneToOne, SavingAgainReplacesTheMessageAndItsMedia)
{
    // Three items for two indexes: the third has nothing to be stored under and is left out, which
    // is why two media rows follow.
    MessageRecordRow first = WithMedia(Message("m1", "f13", "2012-01-01 10:00:00", "first"), "a|b", 3);
    ASSERT_EQ(DBMessage::DB_MSG_SaveMsgRecord(kAccount, "f13", first), 1);
    EXPECT_EQ(first.mediaList.at(0).mediaIndex, "a");  // the items carry the indexes they were saved under
    EXPECT_EQ(first.mediaList.at(1).mediaIndex, "b");
    EXPECT_EQ(MediaIndexes(), QStringList({"a", "b"}));

    // The same msgID with another link. The new index "c" does not overwrite "a" or "b", so the
    // save has to remove the old message's media itself; otherwise three rows would be left.
    MessageRecordRow second = WithMedia(Message("m1", "f13", "2012-01-01 10:00:05", "second"), "c", 1);
    ASSERT_EQ(DBMessage::DB_MSG_SaveMsgRecord(kAccount, "f13", second), 1);
    // "f13" ends in 3, hence message_record3.
    EXPECT_EQ(Rows("message_record3"), 1);
    EXPECT_EQ(MediaIndexes(), QStringList({"c"}));

    MessageRecordRow read;
    ASSERT_EQ(DBMessage::DB_MSG_GetSingleMsgRecord(kAccount, "f13", "m1", read), 1);
    EXPECT_EQ(read.msgContent, "second");
    EXPECT_EQ(read.msgTime, "2012-01-01 10:00:05");
    EXPECT_EQ(read.msgSequence, "seq-m1");
    EXPECT_EQ(read.msgSendOrRecv, 1);
    EXPECT_EQ(read.msgStatus, 0);
    ASSERT_EQ(read.mediaList.size(), 1);
    // The expected values are those Media() gives for "item0"; the remark, path and URL are built
    // from that text.
    const MediaIndexRow& media = read.mediaList.at(0);
    EXPECT_EQ(media.mediaIndex, "c");
    EXPECT_EQ(media.mediaType, 1);
    EXPECT_EQ(media.mediacontent, "item0");
    EXPECT_EQ(media.mediaremark, "remark item0");
    EXPECT_EQ(media.mediaSize, "1024");
    EXPECT_EQ(media.mediatmpsize, 512);
    EXPECT_EQ(media.mediaFilepath, "/tmp/item0");
    EXPECT_EQ(media.mediaURL, "http://files.example/item0");
    EXPECT_EQ(media.playTime, 7);
    // Integers are stored as integers.
    EXPECT_EQ(dataDBCon->execute_string("select typeof(mediatmpsize) || typeof(msgType) from MediaIndex, "
                                        "message_record3"),
              "integerinteger");
}

TEST_F(OneToOne, MediaLinks)
{
    // One combination of message type, link and number of items, with what must be stored and what
    // must come back.
    struct Case
    {
        int type;
        QString mediaIndex;
        int items;
        QStringList saved;  // MediaIndex rows written, in order
        int readBack;       // media items of the message read back
        int found;          // of which have a stored row
    };
    // Only type 2 stores and reads media. There the rows written are as many as the smaller of
    // indexes and items, while the items read back are as many as the indexes: "a|b" with 1 item
    // writes "a", reads 2 items and finds 1. An empty part counts as an index: "a||b" stores its
    // second item under "" and finds it again.
    const Case cases[] = {
        {2, "a|b", 3, {"a", "b"}, 2, 2}, {2, "a|b", 1, {"a"}, 2, 1}, {2, "a||b", 3, {"a", "", "b"}, 3, 3},
        {1, "a|b", 2, {}, 0, 0},         {0, "a", 1, {}, 0, 0},
    };
    // Numbers the cases: it gives each message its own id, so no case replaces the message of an
    // earlier one, and it names the case when a check fails.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        // Messages of earlier cases stay stored, and so would their media. Without this, the "b"
        // of the first case would be found by the second, which expects it to be missing.
        dataDBCon->execute_nonquery("delete from MediaIndex");
        MessageRecordRow row = WithMedia(Message("m" + QString::number(n), "f3", "t"), c.mediaIndex, c.items);
        // WithMedia() has set type 2; the type under test has to be set after it.
        row.msgType = c.type;
        ASSERT_EQ(DBMessage::DB_MSG_SaveMsgRecord(kAccount, "f3", row), 1);
        EXPECT_EQ(MediaIndexes(), c.saved);
        MessageRecordRow read;
        ASSERT_EQ(DBMessage::DB_MSG_GetSingleMsgRecord(kAccount, "f3", row.msgID, read), 1);
        ASSERT_EQ(read.mediaList.size(), c.readBack);
        int found = 0;
        for (const MediaIndexRow& media : read.mediaList) {
            // -1 is the type of a default item; those made by Media() have type 1.
            if (media.mediaType != -1)
                ++found;
            else  // an index without a row gives a default item
                EXPECT_TRUE(media.mediacontent.isEmpty() && media.mediatmpsize == -1 && media.playTime == -1);
        }
        EXPECT_EQ(found, c.found);
        ++n;
    }
}

TEST_F(OneToOne, TheTableIsChosenByTheIdsLastCharacter)
{
    // The row names "f13", while the saves below pass ids of their own. "3" and "f13" lead to the
    // same table because the last character is the same.
    MessageRecordRow row = Message("m1", "f13", "t");
    ASSERT_EQ(DBMessage::DB_MSG_SaveMsgRecord(kAccount, "3", row), 1);
    row.msgID = "m2";
    ASSERT_EQ(DBMessage::DB_MSG_SaveMsgRecord(kAccount, "f13", row), 1);
    EXPECT_EQ(Rows("message_record3"), 2);
    // The row's own friendUserID does not choose the table.
    row.msgID = "m3";
    ASSERT_EQ(DBMessage::DB_MSG_SaveMsgRecord(kAccount, "x8", row), 1);
    EXPECT_EQ(Rows("message_record8"), 1);
    // Finds m1, which was saved under "3": the check picks table 3 from "13" and does not compare
    // the friend. "14" looks in table 4, where nothing is stored.
    EXPECT_EQ(DBMessage::DB_MSG_checkSingleMsgRecord(kAccount, "13", "m1"), 1);
    EXPECT_EQ(DBMessage::DB_MSG_checkSingleMsgRecord(kAccount, "14", "m1"), 0);

    // An id that ends in another character (a name, say) is kept in the table of that character's
    // code modulo 10: "b" is 98, so table 8. The table name is a digit whatever the id holds.
    for (const QString& other : {QString("bob"), QString("f3'"), QString("x;drop")}) {
        SCOPED_TRACE(other.toStdString());
        // Works out the table the same way as the store is expected to: "bob" ends in "b", 98,
        // table 8; "f3'" ends in an apostrophe, 39, table 9; "x;drop" ends in "p", 112, table 2.
        const ushort last = other.at(other.size() - 1).unicode();
        const std::string table = "message_record" + std::to_string(last % 10);
        // Compared as a difference because a table may be in use already: message_record8 holds m3
        // from above when "bob" is saved.
        const int before = Rows(table);
        MessageRecordRow message = Message("n-" + other, other, "t");
        message.msgSequence = "seq-" + other;
        ASSERT_EQ(DBMessage::DB_MSG_SaveMsgRecord(kAccount, other, message), 1);
        EXPECT_EQ(Rows(table), before + 1);
        // This and the calls after it each choose the table anew from the id. If one of them chose
        // differently from the save, it would miss the row.
        EXPECT_EQ(DBMessage::DB_MSG_GetMsgMsgID(kAccount, other, "seq-" + other), "n-" + other);
        EXPECT_EQ(DBMessage::DB_MSG_ChangeMsgStatus(kAccount, other, "n-" + other, 2), 1);
        MessageRecordRow single;
        DBMessage::DB_MSG_GetSingleMsgRecord(kAccount, other, "n-" + other, single);
        EXPECT_EQ(single.msgStatus, 2);
        ASSERT_EQ(DBMessage::DB_MSG_DeleteMsgRecord(kAccount, other, "n-" + other), 1);
    }

    // An empty id names no table: refused, no statement runs.
    {
        const QString bad;
        // Has to come before the calls, so that the count of 0 at the end covers every one of
        // them.
        CountStatements();
        MessageRecordRow message = Message("m9", bad, "t");
        QList<MessageRecordRow> list;
        MessageRecordRow single;
        EXPECT_EQ(DBMessage::DB_MSG_SaveMsgRecord(kAccount, bad, message), 0);
        EXPECT_EQ(DBMessage::DB_MSG_checkSingleMsgRecord(kAccount, bad, "m1"), 0);
        EXPECT_EQ(DBMessage::DB_MSG_GetMsgRecord(kAccount, bad, list, 20, 0), 0);
        EXPECT_EQ(DBMessage::DB_MSG_GetSingleMsgRecord(kAccount, bad, "m1", single), 0);
        EXPECT_EQ(DBMessage::DB_MSG_GetMsgMsgID(kAccount, bad, "seq-m1"), QString());
        EXPECT_EQ(DBMessage::DB_MSG_ChangeMsgStatus(kAccount, bad, "m1", 3), 0);
        EXPECT_EQ(DBMessage::DB_MSG_UpdateMsgRecord(kAccount, bad, message), 0);
        EXPECT_EQ(DBMessage::DB_MSG_DeleteMsgRecord(kAccount, bad, "m1"), 0);
        // This delete reports an empty id with -1, not with 0 like the calls above it.
        EXPECT_EQ(DBMessage::DB_MSG_DeleteOneFriendMsgsRecord(kAccount, bad), -1);
        EXPECT_EQ(statements, 0);
        EXPECT_TRUE(list.isEmpty());
    }
    // Still m1 and m2: "f3'" went to table 9 in spite of the 3 in it, and the refused calls added
    // nothing.
    EXPECT_EQ(Rows("message_record3"), 2);
}

TEST_F(OneToOne, PagesAreOrderedByTimeNewestFirst)
{
    // 50 messages of friend f3 saved out of order, with a tie on time broken by direction, and
    // messages of another friend in the same table.
    for (int k = 0; k < 50; ++k) {
        // 17 and 50 have no common factor, so i takes each value from 0 to 49 exactly once, in the
        // order 0, 17, 34, 1, 18 and so on. Insert order therefore cannot pass for time order.
        const int i = (k * 17) % 50;
        // Two neighbours share a minute: 18 and 19 both get 10:09. The ids are padded to two
        // digits, so m07 and not m7.
        MessageRecordRow row = Message(QString("m%1").arg(i, 2, 10, QChar('0')), "f3",
                                       QString("2012-01-01 10:%1").arg(i / 2, 2, 10, QChar('0')));
        // Breaks the tie within a minute. Read newest first, the message with direction 1 comes
        // before the one with 0, so m19 comes before m18.
        row.msgSendOrRecv = i % 2;
        ASSERT_EQ(DBMessage::DB_MSG_SaveMsgRecord(kAccount, "f3", row), 1);
        // "g3" shares the table and the time, so a page that did not filter by friend would hold
        // these messages as well.
        MessageRecordRow other = Message("o" + row.msgID, "g3", row.msgTime);
        ASSERT_EQ(DBMessage::DB_MSG_SaveMsgRecord(kAccount, "g3", other), 1);
    }
    auto ids = [](const QList<MessageRecordRow>& rows) {
        QStringList out;
        for (const MessageRecordRow& row : rows)
            out.append(row.msgID);
        return out;
    };
    QList<MessageRecordRow> page;
    // The last two arguments are the page size and the offset. The offset counts from the oldest
    // message, while the rows of a page are returned newest first: offset 0 covers m00 to m19 and
    // begins with m19.
    ASSERT_EQ(DBMessage::DB_MSG_GetMsgRecord(kAccount, "f3", page, 20, 0), 1);
    ASSERT_EQ(page.size(), 20);
    EXPECT_EQ(page.first().msgID, "m19");  // the 20 oldest, newest of them first
    EXPECT_EQ(page.last().msgID, "m00");
    EXPECT_EQ(ids(page).mid(0, 3), QStringList({"m19", "m18", "m17"}));

    // Reads append; the next page follows.
    ASSERT_EQ(DBMessage::DB_MSG_GetMsgRecord(kAccount, "f3", page, 20, 40), 1);
    // Offset 40 leaves ten messages, m40 to m49, behind the 20 already in the list. A short last
    // page is no failure.
    ASSERT_EQ(page.size(), 30);
    EXPECT_EQ(page.at(20).msgID, "m49");
    EXPECT_EQ(page.last().msgID, "m40");

    EXPECT_EQ(DBMessage::DB_MSG_GetMsgMsgID(kAccount, "f3", "seq-m07"), "m07");
    EXPECT_EQ(DBMessage::DB_MSG_GetMsgMsgID(kAccount, "f3", "nosuch"), QString());
}

// A copy is looked for among what the friend sent: one's own message and another friend's under
// the same sequence are not it.
TEST_F(OneToOne, AReceivedMessageIsFoundOnlyAmongTheFriendsOwn)
{
    // Message() sets direction 1, one's own message; the received ones in this test are set to 2.
    MessageRecordRow mine = Message("mine", "f1", "t1");
    mine.msgSequence = "same";
    MessageRecordRow otherFriends = Message("other", "f11", "t1");
    otherFriends.msgSequence = "same";
    otherFriends.msgSendOrRecv = 2;
    ASSERT_EQ(DBMessage::DB_MSG_SaveMsgRecord(kAccount, "f1", mine), 1);
    ASSERT_EQ(DBMessage::DB_MSG_SaveMsgRecord(kAccount, "f11", otherFriends), 1);  // the same table
    // Asked while the table holds nothing but the two near misses, one with the wrong direction
    // and one from the wrong friend. A lookup that dropped either condition would return an id
    // here.
    EXPECT_EQ(DBMessage::DB_MSG_GetReceivedMsgID(kAccount, "f1", "same"), QString());
    MessageRecordRow his = Message("his", "f1", "t2");
    his.msgSequence = "same";
    his.msgSendOrRecv = 2;
    ASSERT_EQ(DBMessage::DB_MSG_SaveMsgRecord(kAccount, "f1", his), 1);
    EXPECT_EQ(DBMessage::DB_MSG_GetReceivedMsgID(kAccount, "f1", "same"), "his");
    // An empty sequence finds nothing, even with a received message of this friend stored.
    EXPECT_EQ(DBMessage::DB_MSG_GetReceivedMsgID(kAccount, "f1", QString()), QString());
}

TEST_F(OneToOne, MissingMessagesAreNoFailure)
{
    // Filled in beforehand to show that a read without a match leaves the output as it was. Its
    // return value is still 1, so a caller who must know whether the message exists needs
    // DB_MSG_checkSingleMsgRecord or a row with recognisable start values.
    MessageRecordRow kept = Message("keep", "f1", "t", "unchanged");
    EXPECT_EQ(DBMessage::DB_MSG_GetSingleMsgRecord(kAccount, "f1", "nosuch", kept), 1);
    EXPECT_EQ(kept.msgContent, "unchanged");
    EXPECT_EQ(DBMessage::DB_MSG_checkSingleMsgRecord(kAccount, "f1", "nosuch"), 0);
    MediaIndexRow media = Media("kept");
    EXPECT_EQ(DBMessage::DB_MSG_GetMsgMediaRecord(kAccount, "nosuch", media), 1);
    EXPECT_EQ(media.mediacontent, "kept");
}

TEST_F(OneToOne, UpdatesWriteOnlyWhatIsSet)
{
    MessageRecordRow row = WithMedia(Message("m1", "f5", "t1"), "p", 1);
    ASSERT_EQ(DBMessage::DB_MSG_SaveMsgRecord(kAccount, "f5", row), 1);

    // A new row has every field unset: texts are null and numbers are -1. An update writes the
    // fields that differ from this; msgID is the key and does not count as something to write.
    MessageRecordRow change;
    change.msgID = "m1";
    EXPECT_EQ(DBMessage::DB_MSG_UpdateMsgRecord(kAccount, "f5", change), 0);  // nothing to set
    change.msgID = QString();
    change.msgStatus = 4;
    EXPECT_EQ(DBMessage::DB_MSG_UpdateMsgRecord(kAccount, "f5", change), 0);  // no msgID
    change.msgID = "m1";
    ASSERT_EQ(DBMessage::DB_MSG_UpdateMsgRecord(kAccount, "f5", change), 1);
    // Back to the unset mark, so the second update writes the time alone. The status 4 checked
    // below is left from the first update.
    change.msgStatus = -1;
    change.msgTime = "t2";
    ASSERT_EQ(DBMessage::DB_MSG_UpdateMsgRecord(kAccount, "f5", change), 1);
    MessageRecordRow read;
    DBMessage::DB_MSG_GetSingleMsgRecord(kAccount, "f5", "m1", read);
    EXPECT_EQ(read.msgStatus, 4);
    EXPECT_EQ(read.msgTime, "t2");
    EXPECT_EQ(read.msgSequence, "seq-m1");
    EXPECT_EQ(DBMessage::DB_MSG_ChangeMsgStatus(kAccount, "f5", "m1", 9), 1);
    // The second argument is an SQL condition that restricts the rows counted.
    EXPECT_EQ(Rows("message_record5", "msgStatus = 9"), 1);

    // Media: a null text stays, an empty one is written; the key is the argument.
    MediaIndexRow values;
    EXPECT_EQ(DBMessage::DB_MSG_UpdateMsgMediaRecord(kAccount, "p", values), 0);  // no own index
    // The values must carry an index of their own for the update to run, though the row is looked
    // up by the argument "p". The row is still found under "p" below, so "ignored" is not written.
    values.mediaIndex = "ignored";
    // Empty but not null: this clears the stored URL, while the path, left null, keeps its value.
    values.mediaURL = "";
    values.mediatmpsize = 2048;
    ASSERT_EQ(DBMessage::DB_MSG_UpdateMsgMediaRecord(kAccount, "p", values), 1);
    MediaIndexRow media;
    DBMessage::DB_MSG_GetMsgMediaRecord(kAccount, "p", media);
    EXPECT_EQ(media.mediaURL, "");
    EXPECT_EQ(media.mediatmpsize, 2048);
    EXPECT_EQ(media.mediaFilepath, "/tmp/item0");
    EXPECT_EQ(media.playTime, 7);
}

TEST_F(OneToOne, DeletesTakeTheMediaOfEveryMessage)
{
    // 120 messages of f7 with media, more than any page, and one of another friend in the same
    // table, with a session entry each.
    for (int i = 0; i < 120; ++i) {
        // Two media rows per message, such as f7-5a and f7-5b for m5. The time is padded to three
        // digits so that its text order agrees with the number.
        MessageRecordRow row =
            WithMedia(Message(QString("m%1").arg(i), "f7", QString("t%1").arg(i, 3, 10, QChar('0'))),
                      QString("f7-%1a|f7-%1b").arg(i), 2);
        ASSERT_EQ(DBMessage::DB_MSG_SaveMsgRecord(kAccount, "f7", row), 1);
    }
    // "g7" shares message_record7 with "f7". Its message, media row and session entry must outlive
    // the deletes below.
    MessageRecordRow other = WithMedia(Message("o1", "g7", "t"), "g7-a", 1);
    ASSERT_EQ(DBMessage::DB_MSG_SaveMsgRecord(kAccount, "g7", other), 1);
    for (const QString& session : {QString("f7"), QString("g7")}) {
        MessageSessionRow entry;
        entry.sessionID = session;
        entry.IDType = kSessionFriend;
        ASSERT_EQ(DBMessage::DB_MSG_SaveMsgSessionRecord(kAccount, entry), 1);
    }
    // 120 messages with 2 media rows each, and one more for g7.
    ASSERT_EQ(Rows("MediaIndex"), 241);

    // One message with its media.
    EXPECT_EQ(DBMessage::DB_MSG_DeleteMsgRecord(kAccount, "f7", "m5"), 1);
    // 119 messages of f7 are left, plus the one of g7.
    EXPECT_EQ(Rows("message_record7"), 120);
    // In LIKE, "_" stands for exactly one character: the pattern matches f7-5a and f7-5b but not
    // f7-50a, whose message is still stored.
    EXPECT_EQ(Rows("MediaIndex", "mediaIndex like 'f7-5_'"), 0);
    EXPECT_EQ(Rows("MediaIndex"), 239);

    // An empty id changes nothing.
    EXPECT_EQ(DBMessage::DB_MSG_DeleteOneFriendMsgsRecord(kAccount, ""), -1);
    // Both session entries are still there, so the refused call did not remove the entries before
    // giving up on the id.
    EXPECT_EQ(Rows("MessageSession"), 2);

    // The whole friend: session entry, messages, every media row.
    EXPECT_EQ(DBMessage::DB_MSG_DeleteOneFriendMsgsRecord(kAccount, "f7"), 1);
    EXPECT_EQ(Rows("message_record7"), 1);
    EXPECT_EQ(MediaIndexes(), QStringList({"g7-a"}));
    EXPECT_EQ(Rows("MessageSession"), 1);
    EXPECT_EQ(Rows("MessageSession", "sessionID = 'g7'"), 1);
}

TEST_F(OneToOne, AFailedSaveLeavesTheStoredMessage)
{
    MessageRecordRow old = WithMedia(Message("m1", "f3", "t1", "old"), "a", 1);
    ASSERT_EQ(DBMessage::DB_MSG_SaveMsgRecord(kAccount, "f3", old), 1);
    FailInsertsOf("message_record3");
    // Has the id of the stored message, so a successful save would replace it together with its
    // media. "boom" makes the insert fail, and whatever the save had removed by then must be back:
    // the old text and the media row "a".
    MessageRecordRow replacement = WithMedia(Message("m1", "f3", "t2", "boom"), "b", 1);
    EXPECT_EQ(DBMessage::DB_MSG_SaveMsgRecord(kAccount, "f3", replacement), 0);
    MessageRecordRow read;
    ASSERT_EQ(DBMessage::DB_MSG_GetSingleMsgRecord(kAccount, "f3", "m1", read), 1);
    EXPECT_EQ(read.msgContent, "old");
    EXPECT_EQ(MediaIndexes(), QStringList({"a"}));

    // A media row that cannot be written undoes the message as well.
    FailInsertsOf("MediaIndex", "mediacontent");
    // The message row itself can be written, as its text is the default "hello". The failure comes
    // from the media item alone, so message and media must be saved as one unit.
    MessageRecordRow withBadMedia = WithMedia(Message("m2", "f3", "t3"), "c", 1);
    withBadMedia.mediaList[0].mediacontent = "boom";
    EXPECT_EQ(DBMessage::DB_MSG_SaveMsgRecord(kAccount, "f3", withBadMedia), 0);
    EXPECT_EQ(DBMessage::DB_MSG_checkSingleMsgRecord(kAccount, "f3", "m2"), 0);
    EXPECT_EQ(MediaIndexes(), QStringList({"a"}));
}

TEST_F(OneToOne, NoUserConnection)
{
    // With the connection closed, saves, reads and updates return 0, while the deletes return 1.
    // Code that calls a delete cannot take 1 as proof that a database was open.
    DBAPI::closeUserDatabase();
    MessageRecordRow row = Message("m1", "f1", "t");
    QList<MessageRecordRow> list;
    EXPECT_EQ(DBMessage::DB_MSG_SaveMsgRecord(kAccount, "f1", row), 0);
    EXPECT_EQ(DBMessage::DB_MSG_SaveMediaMsgRecord(kAccount, Media("x")), 0);
    EXPECT_EQ(DBMessage::DB_MSG_GetMsgRecord(kAccount, "f1", list, 20, 0), 0);
    EXPECT_EQ(DBMessage::DB_MSG_ChangeMsgStatus(kAccount, "f1", "m1", 1), 0);
    // Nothing stored, nothing to delete.
    EXPECT_EQ(DBMessage::DB_MSG_DeleteMsgRecord(kAccount, "f1", "m1"), 1);
    EXPECT_EQ(DBMessage::DB_MSG_DeleteOneFriendMsgsRecord(kAccount, "f1"), 1);
    EXPECT_EQ(dataDBCon, nullptr);
    EXPECT_EQ(dbAccount, kAccount);  // recorded as the current account
}

TEST_F(OneToOne, HostileTextsComeBackUnchanged)
{
    // Texts that break a statement built by joining strings, and others that test the storage:
    // characters beyond 16 bits, a length above 65535, the "|" that separates media indexes, and
    // the LIKE wildcards "%" and "_".
    const QStringList texts{
        "it's \"quoted\"",
        "'; DROP TABLE message_record3; --",
        QString::fromUtf8("\xF0\x9F\x98\x80 emoji, 你好, \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7"),
        QString(65536, QChar('x')) + QString::fromUtf8("\xF0\x9F\x8E\x89"),
        "a|b%_\\n\t",
    };
    int n = 0;
    for (const QString& text : texts) {
        SCOPED_TRACE(n);
        // Both kinds of quote and an SQL comment mark, so the key columns are tested like the
        // contents.
        const QString id = "id'" + QString::number(n) + "\"--";
        // The appended 3 sends every message to message_record3, the table named in the second
        // text. The first 20 characters differ from text to text, so each friend has exactly one
        // message.
        const QString friendId = text.left(20) + "3";  // any id ending in a digit

        // The index has a quote but no "|"; the text itself cannot serve as index because the last
        // one contains "|" and would be split in two.
        MessageRecordRow message = WithMedia(Message(id, friendId, "t", text), "m'" + QString::number(n), 1);
        message.mediaList[0].mediacontent = text;
        ASSERT_EQ(DBMessage::DB_MSG_SaveMsgRecord(kAccount, friendId, message), 1);
        QList<MessageRecordRow> messages;
        ASSERT_EQ(DBMessage::DB_MSG_GetMsgRecord(kAccount, friendId, messages, 20, 0), 1);
        ASSERT_EQ(messages.size(), 1);
        // Compared inside EXPECT_TRUE, so a mismatch does not print a text of more than 65536
        // characters.
        EXPECT_TRUE(messages.at(0).msgContent == text);
        EXPECT_TRUE(messages.at(0).msgID == id);
        EXPECT_TRUE(messages.at(0).friendUserID == friendId);
        ASSERT_EQ(messages.at(0).mediaList.size(), 1);
        EXPECT_TRUE(messages.at(0).mediaList.at(0).mediacontent == text);

        MessageSessionRow session;
        session.sessionID = friendId;
        session.msgContent = text;
        ASSERT_EQ(DBMessage::DB_MSG_SaveMsgSessionRecord(kAccount, session), 1);
        QList<MessageSessionRow> sessions;
        ASSERT_EQ(DBMessage::DB_MSG_GetMsgSessionRecord(kAccount, friendId, sessions), 1);
        ASSERT_EQ(sessions.size(), 1);
        EXPECT_TRUE(sessions.at(0).msgContent == text);

        GroupMsgRecord group;
        group.msgID = id;
        // The text is the group's id as well, so it also has to work as the key of the lookup
        // below and of the group's notes.
        group.groupID = text;
        group.msgContent = text;
        ASSERT_EQ(DBMessage::DB_MSG_SaveGroupMsgRecord(kAccount, text, group), 1);
        GroupMsgRecord groupRead;
        ASSERT_EQ(DBMessage::DB_MSG_GetSingleGroupMsgRecord(kAccount, text, id, groupRead), 1);
        EXPECT_TRUE(groupRead.msgContent == text);
        ASSERT_EQ(DBGpNotes::AddOneNote(kAccount, text, group), 1);
        GroupMsgRecord noteRead;
        ASSERT_EQ(DBGpNotes::GetLastNote(kAccount, text, noteRead), 1);
        EXPECT_TRUE(noteRead.msgContent == text);

        // Read back after the loop, because the read of short messages takes no id and returns the
        // whole list.
        ShortMessageRow sms;
        sms.msgID = id;
        sms.msgContent = text;
        ASSERT_EQ(DBMessage::DB_MSG_SaveSMSRecord(kAccount, {sms}), 1);
        MultiSendMessageRow multi;
        // The receivers are part of a multi-send message's key, so here too the text is both key
        // and content.
        multi.recvAddresslist = text;
        multi.msgID = id;
        multi.msgContent = text;
        ASSERT_EQ(DBMessage::DB_MSG_SaveMultiSendMessage(kAccount, multi), 1);
        MultiSendMessageRow multiRead;
        ASSERT_EQ(DBMessage::DB_MSG_GetSingleMultiSendMessage(kAccount, id, multiRead), 1);
        EXPECT_TRUE(multiRead.recvAddresslist == text && multiRead.msgContent == text);
        ++n;
    }
    QList<ShortMessageRow> sms;
    ASSERT_EQ(DBMessage::DB_MSG_GetSMSRecord(kAccount, sms), 1);
    ASSERT_EQ(sms.size(), texts.size());
    // The short messages come back in the order they were saved, so position i belongs to text i.
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_TRUE(sms.at(i).msgContent == texts.at(i)) << i;
    EXPECT_EQ(Rows("message_record3"), texts.size());  // nothing dropped, nothing spliced
}

}  // namespace
