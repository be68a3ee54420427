// Group notices: media saved before the notice and read back per index, deleting a group's notices,
// the latest notice of a group (and of no other), the order of a group's list, a failed save.
#include "client/db/DBGpNotes.h"

#include "MessageStoreSupport.h"

#include <gtest/gtest.h>

namespace {

using dbtest::MessageStore;

class GroupNotes : public MessageStore
{
protected:
    static GroupMsgRecord Note(const QString& id, const QString& group, const QString& time, int type = 1,
                               const QString& mediaIndex = QString(), int items = 0)
    {
        GroupMsgRecord note;
        note.msgID = id;
        note.msgSequence = "seq-" + id;
        note.groupID = group;
        note.memberUserID = "owner";
        note.msgTime = time;
        note.msgType = type;
        note.msgContent = "notice " + id;
        note.mediaIndex = mediaIndex;
        note.memberName = "Owner";
        note.msgRecvFlag = 1;
        note.msgSendOrRecv = 1;
        note.msgStatus = 0;
        for (int i = 0; i < items; ++i)
            note.mediaList.append(Media(id + "-" + QString::number(i)));
        return note;
    }

    static QStringList Ids(const QList<GroupMsgRecord>& notes)
    {
        QStringList out;
        for (const GroupMsgRecord& note : notes)
            out.append(note.msgID);
        return out;
    }
};

TEST_F(GroupNotes, MediaAreSavedFirstAndReadBackPerIndex)
{
    GroupMsgRecord pictures = Note("n1", "g1", "t1", 3, "a|b", 2);
    ASSERT_EQ(DBGpNotes::AddOneNote(kAccount, "unused", pictures), 1);
    GroupMsgRecord threeIndexes = Note("n2", "g1", "t2", 5, "c|d|a", 2);
    ASSERT_EQ(DBGpNotes::AddOneNote(kAccount, "unused", threeIndexes), 1);
    GroupMsgRecord text = Note("n3", "g1", "t3", 1, "e", 1);
    ASSERT_EQ(DBGpNotes::AddOneNote(kAccount, "unused", text), 1);
    EXPECT_EQ(Rows("GroupMediaMap"), 4);  // a, b, c, d
    EXPECT_EQ(Rows("GroupNote"), 3);

    GroupMsgRecord read;
    ASSERT_EQ(DBGpNotes::GetOneNote(kAccount, "g1", "n1", read), 1);
    EXPECT_EQ(read.msgContent, "notice n1");
    EXPECT_EQ(read.memberName, "Owner");
    EXPECT_EQ(read.msgType, 3);
    ASSERT_EQ(read.mediaList.size(), 2);
    EXPECT_EQ(read.mediaList.at(1).mediacontent, "n1-1");

    GroupMsgRecord three;
    ASSERT_EQ(DBGpNotes::GetOneNote(kAccount, "g1", "n2", three), 1);
    ASSERT_EQ(three.mediaList.size(), 3);
    EXPECT_EQ(three.mediaList.at(2).mediacontent, "n1-0");  // whatever row has the third index

    GroupMsgRecord plain;
    ASSERT_EQ(DBGpNotes::GetOneNote(kAccount, "g1", "n3", plain), 1);
    EXPECT_TRUE(plain.mediaList.isEmpty());
    GroupMsgRecord kept = Note("keep", "g", "t");
    ASSERT_EQ(DBGpNotes::GetOneNote(kAccount, "g2", "n1", kept), 1);
    EXPECT_EQ(kept.msgID, "keep");
}

TEST_F(GroupNotes, DeletingNotices)
{
    EXPECT_EQ(DBGpNotes::DelMulNotes(kAccount, "empty"), 0);
    for (int i = 0; i < 3; ++i) {
        GroupMsgRecord note =
            Note(QString("n%1").arg(i), "g1", QString("t%1").arg(i), 2, QString("g1-%1").arg(i), 1);
        ASSERT_EQ(DBGpNotes::AddOneNote(kAccount, "g1", note), 1);
    }
    GroupMsgRecord other = Note("n0", "g2", "t0", 2, "g2-0", 1);
    ASSERT_EQ(DBGpNotes::AddOneNote(kAccount, "g2", other), 1);

    EXPECT_EQ(DBGpNotes::DelOneNote(kAccount, "g1", "n0"), 1);
    EXPECT_EQ(Rows("GroupNote"), 3);
    EXPECT_EQ(Rows("GroupMediaMap"), 3);
    EXPECT_EQ(DBGpNotes::DelMulNotes(kAccount, "g1"), 1);
    EXPECT_EQ(Rows("GroupNote"), 1);
    EXPECT_EQ(Rows("GroupMediaMap", "mediaIndex = 'g2-0'"), 1);
    EXPECT_EQ(Rows("GroupMediaMap"), 1);
}

TEST_F(GroupNotes, TheLatestNoticeIsTheLatestOfThatGroup)
{
    const QString quoted = "g'1\" or 1=1 --";
    GroupMsgRecord record = Note("unchanged", "x", "x");
    EXPECT_EQ(DBGpNotes::GetLastNote(kAccount, quoted, record), 1);
    EXPECT_EQ(record.msgID, "unchanged");

    GroupMsgRecord first = Note("n1", quoted, "2012-01-01 09:00:00", 2, "p", 1);
    GroupMsgRecord second = Note("n2", quoted, "2012-01-01 10:00:00");
    GroupMsgRecord elsewhere = Note("n3", "g2", "2012-01-01 10:00:00");  // same time, another group
    ASSERT_EQ(DBGpNotes::AddOneNote(kAccount, "", first), 1);
    ASSERT_EQ(DBGpNotes::AddOneNote(kAccount, "", second), 1);
    ASSERT_EQ(DBGpNotes::AddOneNote(kAccount, "", elsewhere), 1);

    ASSERT_EQ(DBGpNotes::GetLastNote(kAccount, quoted, record), 1);
    EXPECT_EQ(record.msgID, "n2");
    EXPECT_EQ(record.groupID, quoted);
    EXPECT_EQ(record.msgSequence, "seq-n2");
    EXPECT_EQ(record.memberUserID, "owner");
    EXPECT_EQ(record.memberName, "Owner");
    EXPECT_EQ(record.msgTime, "2012-01-01 10:00:00");
    EXPECT_EQ(record.msgContent, "notice n2");
    EXPECT_EQ(record.msgRecvFlag, 1);
    EXPECT_EQ(record.msgSendOrRecv, 1);
    EXPECT_EQ(record.msgStatus, 0);

    GroupMsgRecord other;
    ASSERT_EQ(DBGpNotes::GetLastNote(kAccount, "g2", other), 1);
    EXPECT_EQ(other.msgID, "n3");

    // The list: most recently saved first, in front of what the list held.
    QList<GroupMsgRecord> notes{Note("old", "x", "x")};
    ASSERT_EQ(DBGpNotes::GetMulNotes(kAccount, quoted, notes), 1);
    EXPECT_EQ(Ids(notes), QStringList({"n2", "n1", "old"}));
    EXPECT_EQ(notes.at(1).mediaList.size(), 1);

    DBAPI::closeUserDatabase();
    EXPECT_EQ(DBGpNotes::GetLastNote(kAccount, quoted, record), 0);
    EXPECT_EQ(DBGpNotes::AddOneNote(kAccount, "", first), 0);
}

TEST_F(GroupNotes, AFailedSaveLeavesNothing)
{
    FailInsertsOf("GroupNote");
    GroupMsgRecord note = Note("n1", "g1", "t1", 4, "a|b", 2);
    note.msgContent = "boom";
    EXPECT_EQ(DBGpNotes::AddOneNote(kAccount, "g1", note), 0);
    EXPECT_EQ(Rows("GroupNote"), 0);
    EXPECT_EQ(Rows("GroupMediaMap"), 0);
}

}  // namespace
