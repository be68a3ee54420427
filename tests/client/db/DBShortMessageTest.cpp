// Short messages saved as a list in one transaction, and multi-send messages identified by their
// receivers and id, with their media and pages.
#include "client/db/DBMessage.h"

#include "MessageStoreSupport.h"

#include <gtest/gtest.h>

namespace {

using dbtest::MessageStore;

// Builders for the two kinds of message, short and multi-send. The tests save them through
// DBMessage, then check the reads and the row counts, above all after a save that fails part of
// the way.
class ShortMessages : public MessageStore
{
protected:
    // The sequence and the time are derived from the id, so one row can be recognised by several
    // fields. The content can be set because "boom" is what makes an insert fail in the failure
    // tests.
    static ShortMessageRow Sms(const QString& id, const QString& content = "hi")
    {
        ShortMessageRow row;
        row.msgID = id;
        row.msgSequence = "seq-" + id;
        row.recvMSISDN = "13800000000";
        row.msgSendOrRecv = 0;
        row.msgTime = "t-" + id;
        row.msgStatus = 2;
        row.msgContent = content;
        return row;
    }

    // The id and the receivers are separate arguments because together they identify a row; tests
    // vary one and keep the other. Media is left unset.
    static MultiSendMessageRow Multi(const QString& id, const QString& receivers, const QString& time)
    {
        MultiSendMessageRow row;
        row.recvAddresslist = receivers;
        row.msgID = id;
        row.msgSequence = "seq-" + id;
        row.msgTime = time;
        row.msgContent = "to all";
        row.msgStatus = 1;
        row.receiversname = "Ann,Bo";
        return row;
    }
};

TEST_F(ShortMessages, AListIsSavedWhole)
{
    // An empty list returns 0, the same value as a failed save, so a caller with nothing to save
    // should not take it for a database error.
    EXPECT_EQ(DBMessage::DB_MSG_SaveSMSRecord(kAccount, {}), 0);
    ASSERT_EQ(DBMessage::DB_MSG_SaveSMSRecord(kAccount, {Sms("s1"), Sms("s2"), Sms("s3")}), 1);
    QList<ShortMessageRow> rows;
    ASSERT_EQ(DBMessage::DB_MSG_GetSMSRecord(kAccount, rows), 1);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(2).msgID, "s3");
    EXPECT_EQ(rows.at(2).msgSequence, "seq-s3");
    EXPECT_EQ(rows.at(2).recvMSISDN, "13800000000");
    EXPECT_EQ(rows.at(2).msgSendOrRecv, 0);
    EXPECT_EQ(rows.at(2).msgTime, "t-s3");
    EXPECT_EQ(rows.at(2).msgStatus, 2);
    EXPECT_EQ(rows.at(2).msgContent, "hi");

    // One row that cannot be written keeps the whole list out, also when a later one could be.
    FailInsertsOf("ShortMessage");
    // The bad row stands in the middle: s4 before it must be undone and s6 after it must not be
    // written. The count below stays at the 3 rows saved earlier.
    EXPECT_EQ(DBMessage::DB_MSG_SaveSMSRecord(kAccount, {Sms("s4"), Sms("s5", "boom"), Sms("s6")}), 0);
    EXPECT_EQ(DBMessage::DB_MSG_SaveSingleSMSRecord(kAccount, Sms("s7", "boom")), 0);
    EXPECT_EQ(Rows("ShortMessage"), 3);

    EXPECT_EQ(DBMessage::DB_MSG_DeleteSmsMsgRecord(kAccount, "s2"), 1);
    EXPECT_EQ(Rows("ShortMessage"), 2);
}

TEST_F(ShortMessages, AListSaveOpensTheUserDatabase)
{
    DBAPI::closeUserDatabase();
    // Has to run before the list save, which leaves the connection open. The single save does not
    // open the database and returns 0; the one row counted at the end comes from the list.
    EXPECT_EQ(DBMessage::DB_MSG_SaveSingleSMSRecord(kAccount, Sms("s1")), 0);
    ASSERT_EQ(DBMessage::DB_MSG_SaveSMSRecord(kAccount, {Sms("s1")}), 1);
    ASSERT_NE(dataDBCon, nullptr);
    EXPECT_EQ(Rows("ShortMessage"), 1);
}

TEST_F(ShortMessages, MultiSendRowsAreKeyedByReceiversAndId)
{
    MultiSendMessageRow first = Multi("m1", "a,b", "t1");
    ASSERT_EQ(DBMessage::DB_MSG_SaveMultiSendMessage(kAccount, first), 1);
    // The same id with other receivers makes a second row and does not replace the first.
    MultiSendMessageRow sameId = Multi("m1", "a,c", "t2");
    ASSERT_EQ(DBMessage::DB_MSG_SaveMultiSendMessage(kAccount, sameId), 1);

    // Only the two key fields, the status and the time are set. The sequence, content and names
    // stay as saved, as the last checks show.
    MultiSendMessageRow change;
    change.recvAddresslist = "a,c";
    change.msgID = "m1";
    change.msgStatus = 4;
    change.msgTime = "t3";
    ASSERT_EQ(DBMessage::DB_MSG_UpdateMultiSendMessage(kAccount, change), 1);
    // The receivers alone are not enough: without an id the update is refused.
    change.msgID = "";
    EXPECT_EQ(DBMessage::DB_MSG_UpdateMultiSendMessage(kAccount, change), 0);
    // One row, not two: the message to "a,b" has the same id but was not touched.
    EXPECT_EQ(Rows("MultiSendMessage", "msgStatus = 4 and msgTime = 't3'"), 1);
    EXPECT_EQ(DBMessage::DB_MSG_GetMultiSendMessageMsgID(kAccount, "a,b", "seq-m1"), "m1");
    EXPECT_EQ(DBMessage::DB_MSG_GetMultiSendMessageMsgID(kAccount, "x", "seq-m1"), QString());

    // The id comes first and the receivers second, the reverse of the receivers-first order in the
    // lookup above. Both are strings, so the compiler will not notice them swapped.
    EXPECT_EQ(DBMessage::DB_MSG_DeleteMultiSendMessage(kAccount, "m1", "a,b"), 1);
    QList<MultiSendMessageRow> rows;
    ASSERT_EQ(DBMessage::DB_MSG_GetMultiSendMessage(kAccount, rows, 10, 0), 1);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0).recvAddresslist, "a,c");
    EXPECT_EQ(rows.at(0).msgSequence, "seq-m1");
    EXPECT_EQ(rows.at(0).msgContent, "to all");
    EXPECT_EQ(rows.at(0).receiversname, "Ann,Bo");
    EXPECT_EQ(rows.at(0).msgStatus, 4);
}

TEST_F(ShortMessages, MultiSendMediaAndPages)
{
    MultiSendMessageRow withMedia = Multi("m1", "a", "t01");
    withMedia.mediaIndex = "x|y";
    // Three items for two indexes; "z" has none left and is not stored.
    withMedia.mediaList = {Media("x"), Media("y"), Media("z")};
    ASSERT_EQ(DBMessage::DB_MSG_SaveMultiSendMessage(kAccount, withMedia), 1);
    // An empty, not null, index saves the item under an empty index, and reads follow no link.
    MultiSendMessageRow emptyIndex = Multi("m2", "a", "t02");
    emptyIndex.mediaIndex = "";
    emptyIndex.mediaList = {Media("e")};
    ASSERT_EQ(DBMessage::DB_MSG_SaveMultiSendMessage(kAccount, emptyIndex), 1);
    // Two rows from m1 and one from m2.
    EXPECT_EQ(Rows("MediaIndex"), 3);
    EXPECT_EQ(Rows("MediaIndex", "mediaIndex = ''"), 1);

    MultiSendMessageRow read;
    ASSERT_EQ(DBMessage::DB_MSG_GetSingleMultiSendMessage(kAccount, "m1", read), 1);
    ASSERT_EQ(read.mediaList.size(), 2);
    EXPECT_EQ(read.mediaList.at(1).mediacontent, "y");
    MultiSendMessageRow noMedia;
    ASSERT_EQ(DBMessage::DB_MSG_GetSingleMultiSendMessage(kAccount, "m2", noMedia), 1);
    EXPECT_TRUE(noMedia.mediaList.isEmpty());
    // Filled in to show that a read without a match returns 1 and leaves the row as it was.
    MultiSendMessageRow kept = Multi("keep", "k", "tk");
    ASSERT_EQ(DBMessage::DB_MSG_GetSingleMultiSendMessage(kAccount, "nosuch", kept), 1);
    EXPECT_EQ(kept.msgID, "keep");

    // Brings the total to twelve messages. The times are padded, t03 to t12, because they are
    // compared as text, where "t9" would sort after "t12".
    for (int i = 3; i <= 12; ++i) {
        MultiSendMessageRow row = Multi(QString("m%1").arg(i), "a", QString("t%1").arg(i, 2, 10, QChar('0')));
        ASSERT_EQ(DBMessage::DB_MSG_SaveMultiSendMessage(kAccount, row), 1);
    }
    QList<MultiSendMessageRow> page;
    // Page size 5, offset 5, here counted from the newest message: m12 to m8 are skipped and m7 to
    // m3 returned. One-to-one messages count their offset from the oldest.
    ASSERT_EQ(DBMessage::DB_MSG_GetMultiSendMessage(kAccount, page, 5, 5), 1);
    QStringList ids;
    for (const MultiSendMessageRow& row : page)
        ids.append(row.msgID);
    EXPECT_EQ(ids, QStringList({"m7", "m6", "m5", "m4", "m3"}));  // the sixth to tenth newest

    FailInsertsOf("MultiSendMessage");
    // The link and the media item are valid; the message text alone makes the save fail. Finding
    // no row under "f" shows that no media is left without its message.
    MultiSendMessageRow failing = Multi("m20", "a", "t20");
    failing.msgContent = "boom";
    failing.mediaIndex = "f";
    failing.mediaList = {Media("f")};
    EXPECT_EQ(DBMessage::DB_MSG_SaveMultiSendMessage(kAccount, failing), 0);
    EXPECT_EQ(Rows("MediaIndex", "mediaIndex = 'f'"), 0);
}

}  // namespace
