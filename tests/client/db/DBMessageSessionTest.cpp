// Recent-session entries: inserts never replace, deletes by type, the media of the last message,
// the strangers' entries turning into friends' entries, a failed insert reported as a failure.
#include "client/db/DBMessage.h"

#include "MessageStoreSupport.h"

#include <gtest/gtest.h>

namespace {

using dbtest::MessageStore;

// Adds an entry builder, a compact printer and a read-back helper to the shared message store. The
// tests write entries through DBMessage and compare what a later read returns, so both the order
// and the number of entries count.
class Sessions : public MessageStore
{
protected:
    // msgID is built from sessionID, so two entries for one session share it too ("s1" gives
    // "m-s1" twice). Such entries differ just in the type, group or time the test passes. No media
    // link is set here; a test that wants one adds it to the returned row.
    static MessageSessionRow Entry(const QString& sessionID, int type, const QString& groupID = QString(),
                                   const QString& time = "2012-01-01 10:00:00")
    {
        MessageSessionRow row;
        row.msgID = "m-" + sessionID;
        row.sessionID = sessionID;
        row.IDType = type;
        row.groupID = groupID;
        row.msgTime = time;
        row.msgType = 1;
        row.msgContent = "last words";
        row.unreadmsg = 3;
        row.receiversname = "Ann,Bo";
        return row;
    }

    // Gives one "sessionID/type" text per row, in the order read: a group member's entry of s1
    // becomes "s1/4". A single list comparison thus checks which entries are left, how many there
    // are and their order.
    static QStringList Sessions_(const QList<MessageSessionRow>& rows)
    {
        QStringList out;
        for (const MessageSessionRow& row : rows)
            out.append(row.sessionID + "/" + QString::number(row.IDType));
        return out;
    }

    // The status is checked with EXPECT_EQ because gtest's ASSERT macros return without a value
    // and cannot be used in a function that returns a list. After a failed read the test goes on
    // with whatever rows were collected.
    QList<MessageSessionRow> All()
    {
        QList<MessageSessionRow> rows;
        EXPECT_EQ(DBMessage::DB_MSG_GetMsgSessionRecord(kAccount, rows), 1);
        return rows;
    }
};

TEST_F(Sessions, SavesAddAndReadsReturnEveryField)
{
    EXPECT_FALSE(MessageSessionRow().msgTime.isEmpty());  // a new entry's time is no time stamp
    // Saved with the later time first, so reading in insert order would put "t2" at the front and
    // fail the check on row 0.
    ASSERT_EQ(DBMessage::DB_MSG_SaveMsgSessionRecord(kAccount, Entry("s1", kSessionFriend, "", "t2")), 1);
    ASSERT_EQ(DBMessage::DB_MSG_SaveMsgSessionRecord(kAccount, Entry("s1", kSessionFriend, "", "t1")), 1);
    const QList<MessageSessionRow> rows = All();
    ASSERT_EQ(rows.size(), 2);  // the same sessionID twice: two entries, ordered by time
    EXPECT_EQ(rows.at(0).msgTime, "t1");
    // The "t2" entry: saved first, read second.
    const MessageSessionRow& row = rows.at(1);
    EXPECT_EQ(row.msgID, "m-s1");
    EXPECT_EQ(row.sessionID, "s1");
    EXPECT_EQ(row.IDType, kSessionFriend);
    EXPECT_EQ(row.groupID, "");
    EXPECT_EQ(row.msgType, 1);
    EXPECT_EQ(row.msgContent, "last words");
    EXPECT_EQ(row.unreadmsg, 3);
    EXPECT_EQ(row.receiversname, "Ann,Bo");
    EXPECT_TRUE(row.mediaList.isEmpty());
}

TEST_F(Sessions, DeletesByType)
{
    // Five entries, each a near miss for one of the deletes: the two type-4 entries differ in
    // group, the friend's entry shares their sessionID, and the two entries of s2 differ in type.
    // The times t1 to t5 fix the order in which the rest is read.
    ASSERT_EQ(DBMessage::DB_MSG_SaveMsgSessionRecord(kAccount, Entry("s1", kSessionGroupMember, "g1", "t1")),
              1);
    ASSERT_EQ(DBMessage::DB_MSG_SaveMsgSessionRecord(kAccount, Entry("s1", kSessionGroupMember, "g2", "t2")),
              1);
    ASSERT_EQ(DBMessage::DB_MSG_SaveMsgSessionRecord(kAccount, Entry("s1", kSessionFriend, "", "t3")), 1);
    ASSERT_EQ(DBMessage::DB_MSG_SaveMsgSessionRecord(kAccount, Entry("s2", kSessionFriend, "", "t4")), 1);
    // A send to one friend has his id as its sessionID.
    ASSERT_EQ(DBMessage::DB_MSG_SaveMsgSessionRecord(kAccount, Entry("s2", kSessionOneToMany, "", "t5")), 1);

    // Type 3: only the send to many, not the friend's own conversation.
    EXPECT_EQ(DBMessage::DB_MSG_DeleteMsgSessionRecord(kAccount, "", "s2", kSessionOneToMany), 1);
    // s2/3 is gone and s2/1 stays, so the type took part in the match and not the sessionID alone.
    EXPECT_EQ(Sessions_(All()), QStringList({"s1/4", "s1/4", "s1/1", "s2/1"}));
    // Type 4: only the entry of that group and type.
    EXPECT_EQ(DBMessage::DB_MSG_DeleteMsgSessionRecord(kAccount, "g1", "s1", kSessionGroupMember), 1);
    EXPECT_EQ(Sessions_(All()), QStringList({"s1/4", "s1/1", "s2/1"}));
    // Any other type: every entry of the sessionID, the type-4 one included.
    EXPECT_EQ(DBMessage::DB_MSG_DeleteMsgSessionRecord(kAccount, "ignored", "s1", kSessionFriend), 1);
    // Neither entry of s1 had the group "ignored", yet both went: for this type the group argument
    // is not compared.
    EXPECT_EQ(Sessions_(All()), QStringList({"s2/1"}));
}

TEST_F(Sessions, MediaOfTheLastMessage)
{
    // The media row is stored by itself under "i1", before an entry refers to it. The link is
    // therefore resolved when the entry is read, by looking the index up in the stored media.
    ASSERT_EQ(DBMessage::DB_MSG_SaveMediaMsgSessionRecord(kAccount,
                                                          [] {
                                                              MediaIndexRow media = Media("pic");
                                                              media.mediaIndex = "i1";
                                                              return media;
                                                          }()),
              1);
    MessageSessionRow entry = Entry("s1", kSessionFriend);
    entry.msgType = 2;
    // Two indexes joined by "|": the first has a stored row, the second has none.
    entry.mediaIndex = "i1|missing";
    ASSERT_EQ(DBMessage::DB_MSG_SaveMsgSessionRecord(kAccount, entry), 1);
    // The same object is saved again with its link intact. As the link does not change, the
    // missing media of s2 can be put down to msgType.
    entry.sessionID = "s2";
    entry.msgType = 1;  // only type 2 follows the link
    ASSERT_EQ(DBMessage::DB_MSG_SaveMsgSessionRecord(kAccount, entry), 1);

    QList<MessageSessionRow> rows;
    ASSERT_EQ(DBMessage::DB_MSG_GetMsgSessionRecord(kAccount, "s1", rows), 1);
    ASSERT_EQ(rows.size(), 1);
    // The list is as long as the link, not as the rows found: "i1|missing" gives two items, so
    // positions in the list still match positions in the link.
    ASSERT_EQ(rows.at(0).mediaList.size(), 2);
    EXPECT_EQ(rows.at(0).mediaList.at(0).mediacontent, "pic");
    EXPECT_EQ(rows.at(0).mediaList.at(1).mediaType, -1);  // no row: the defaults
    rows.clear();
    ASSERT_EQ(DBMessage::DB_MSG_GetMsgSessionRecord(kAccount, "s2", rows), 1);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows.at(0).mediaList.isEmpty());
}

TEST_F(Sessions, StrangersBecomeFriends)
{
    // Two entries for one stranger, since inserts never replace; the change of type further down
    // has to reach both. The friend's entry s1 must stay out of the strangers' list.
    ASSERT_EQ(DBMessage::DB_MSG_SaveMsgSessionRecord(kAccount, Entry("s9", kSessionStranger)), 1);
    ASSERT_EQ(DBMessage::DB_MSG_SaveMsgSessionRecord(kAccount, Entry("s9", kSessionStranger)), 1);
    ASSERT_EQ(DBMessage::DB_MSG_SaveMsgSessionRecord(kAccount, Entry("s1", kSessionFriend)), 1);
    QList<MessageSessionRow> strangers;
    ASSERT_EQ(DBMessage::DB_MSG_GetStrangerMsgSessionRecord(kAccount, strangers), 1);
    EXPECT_EQ(Sessions_(strangers), QStringList({"s9/9", "s9/9"}));

    // 77 is a type no entry here has. For an unknown session the call still returns 1 and leaves
    // the variable alone, so a caller has to set a start value to recognise that nothing was
    // found.
    int type = 77;
    EXPECT_EQ(DBMessage::DB_MSG_GetMsgSessionType("nosuch", type), 1);
    EXPECT_EQ(type, 77);
    EXPECT_EQ(DBMessage::DB_MSG_GetMsgSessionType("s9", type), 1);
    EXPECT_EQ(type, kSessionStranger);

    // Matches by sessionID alone, so one call converts both entries of s9.
    EXPECT_EQ(DBMessage::DB_MSG_SetMsgSessionType("s9", kSessionFriend), 1);
    strangers.clear();
    ASSERT_EQ(DBMessage::DB_MSG_GetStrangerMsgSessionRecord(kAccount, strangers), 1);
    EXPECT_TRUE(strangers.isEmpty());
    QList<MessageSessionRow> rows;
    ASSERT_EQ(DBMessage::DB_MSG_GetMsgSessionRecord(kAccount, "s9", kSessionFriend, rows), 1);
    EXPECT_EQ(rows.size(), 2);
    rows.clear();
    // s1 exists, but as a friend. The type in this overload filters the rows, and an empty result
    // still counts as success.
    ASSERT_EQ(DBMessage::DB_MSG_GetMsgSessionRecord(kAccount, "s1", kSessionGroup, rows), 1);
    EXPECT_TRUE(rows.isEmpty());
}

TEST_F(Sessions, AFailedInsertIsAFailure)
{
    // Goes together with the text "boom" set two lines on: an entry meant to fail carries it in
    // msgContent.
    FailInsertsOf("MessageSession");
    MessageSessionRow entry = Entry("s1", kSessionFriend);
    entry.msgContent = "boom";
    EXPECT_EQ(DBMessage::DB_MSG_SaveMsgSessionRecord(kAccount, entry), 0);
    EXPECT_TRUE(All().isEmpty());
    // Without a connection the save returns 0 and dataDBCon stays null, so saving an entry does
    // not open the user database by itself.
    DBAPI::closeUserDatabase();
    EXPECT_EQ(DBMessage::DB_MSG_SaveMsgSessionRecord(kAccount, Entry("s1", kSessionFriend)), 0);
    EXPECT_EQ(dataDBCon, nullptr);
}

}  // namespace
