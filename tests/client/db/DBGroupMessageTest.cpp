// Group messages: media of types 2 to 5, one group's message never touching another's, all of a
// group's messages newest first, unread counts and read marks, deleting a group's history, a failed
// save that leaves nothing behind, and the system and authorisation notices.
#include "client/db/DBMessage.h"

#include "MessageStoreSupport.h"

#include <gtest/gtest.h>

namespace {

using dbtest::MessageStore;

class GroupMessages : public MessageStore
{
protected:
    static GroupMsgRecord Message(const QString& id, const QString& group, const QString& time,
                                  int recvFlag = 1)
    {
        GroupMsgRecord row;
        row.msgID = id;
        row.msgSequence = "seq-" + id;
        row.groupID = group;
        row.memberUserID = "member";
        row.msgTime = time;
        row.msgType = 1;
        row.msgContent = "content of " + id;
        row.memberName = "Member";
        row.msgRecvFlag = recvFlag;
        row.msgSendOrRecv = 1;
        row.msgStatus = 0;
        return row;
    }

    static GroupMsgRecord WithMedia(GroupMsgRecord row, int type, const QString& mediaIndex, int items)
    {
        row.msgType = type;
        row.mediaIndex = mediaIndex;
        for (int i = 0; i < items; ++i)
            row.mediaList.append(Media(row.msgID + "-item" + QString::number(i)));
        return row;
    }

    QList<GroupMsgRecord> All(const QString& group)
    {
        QList<GroupMsgRecord> rows;
        EXPECT_EQ(DBMessage::DB_MSG_GetGroupMsgRecord(kAccount, group, rows, 10, 0), 1);
        return rows;
    }
};

TEST_F(GroupMessages, MediaOfTypesTwoToFive)
{
    GroupMsgRecord pictures = WithMedia(Message("m1", "g1", "t1"), 3, "a|b", 2);
    ASSERT_EQ(DBMessage::DB_MSG_SaveGroupMsgRecord(kAccount, "unused", pictures), 1);
    GroupMsgRecord text = WithMedia(Message("m2", "g1", "t2"), 1, "c", 1);
    ASSERT_EQ(DBMessage::DB_MSG_SaveGroupMsgRecord(kAccount, "unused", text), 1);
    EXPECT_EQ(Rows("GroupMediaMap"), 2);
    EXPECT_EQ(Rows("MediaIndex"), 0);

    GroupMsgRecord read;
    ASSERT_EQ(DBMessage::DB_MSG_GetSingleGroupMsgRecord(kAccount, "g1", "m1", read), 1);
    EXPECT_EQ(read.msgType, 3);
    EXPECT_EQ(read.memberName, "Member");
    EXPECT_EQ(read.msgRecvFlag, 1);
    ASSERT_EQ(read.mediaList.size(), 2);
    EXPECT_EQ(read.mediaList.at(0).mediaIndex, "a");
    EXPECT_EQ(read.mediaList.at(1).mediacontent, "m1-item1");
    EXPECT_EQ(read.mediaList.at(1).mediatmpsize, 512);
    GroupMsgRecord plain;
    ASSERT_EQ(DBMessage::DB_MSG_GetSingleGroupMsgRecord(kAccount, "g1", "m2", plain), 1);
    EXPECT_EQ(plain.mediaIndex, "c");
    EXPECT_TRUE(plain.mediaList.isEmpty());

    MediaIndexRow values;
    values.mediaIndex = "a";
    values.mediaFilepath = "/downloads/a.png";
    ASSERT_EQ(DBMessage::DB_MSG_UpdateGroupMediaRecord(kAccount, "a", values), 1);
    MediaIndexRow media;
    ASSERT_EQ(DBMessage::DB_MSG_GetGroupMediaMsgRecord(kAccount, "a", media), 1);
    EXPECT_EQ(media.mediaFilepath, "/downloads/a.png");
    EXPECT_EQ(media.mediacontent, "m1-item0");
}

TEST_F(GroupMessages, OneGroupsMessageLeavesTheOthersAlone)
{
    GroupMsgRecord first = WithMedia(Message("same", "g1", "t1"), 2, "g1-a", 1);
    GroupMsgRecord second = WithMedia(Message("same", "g2", "t1"), 2, "g2-a", 1);
    ASSERT_EQ(DBMessage::DB_MSG_SaveGroupMsgRecord(kAccount, "", first), 1);
    ASSERT_EQ(DBMessage::DB_MSG_SaveGroupMsgRecord(kAccount, "", second), 1);

    GroupMsgRecord change;
    change.msgID = "same";
    change.msgTime = "t9";
    EXPECT_EQ(DBMessage::DB_MSG_UpdateGroupMsgRecord(kAccount, "g1", change), 1);
    EXPECT_EQ(DBMessage::DB_MSG_ChangeGroupMsgStatus(kAccount, "g1", "same", 5), 1);
    GroupMsgRecord read;
    ASSERT_EQ(DBMessage::DB_MSG_GetSingleGroupMsgRecord(kAccount, "g2", "same", read), 1);
    EXPECT_EQ(read.msgTime, "t1");
    EXPECT_EQ(read.msgStatus, 0);
    EXPECT_EQ(read.mediaList.size(), 1);
    EXPECT_EQ(DBMessage::DB_MSG_GetGroupMsgID(kAccount, "g2", "seq-same"), "same");
    EXPECT_EQ(DBMessage::DB_MSG_GetGroupMsgID(kAccount, "g3", "seq-same"), QString());
    // A member's message under a sequence: another member's under the same one is not it.
    EXPECT_EQ(DBMessage::DB_MSG_GetMemberGroupMsgID(kAccount, "g2", "member", "seq-same"), "same");
    EXPECT_EQ(DBMessage::DB_MSG_GetMemberGroupMsgID(kAccount, "g2", "another", "seq-same"), QString());

    EXPECT_EQ(DBMessage::DB_MSG_DeleteGroupMsgRecrod(kAccount, "g1", "same"), 1);
    EXPECT_EQ(Rows("GroupMessage"), 1);
    EXPECT_EQ(Rows("GroupMediaMap", "mediaIndex = 'g2-a'"), 1);
    EXPECT_EQ(Rows("GroupMediaMap"), 1);

    change.msgID = QString();
    EXPECT_EQ(DBMessage::DB_MSG_UpdateGroupMsgRecord(kAccount, "g2", change), 0);
}

TEST_F(GroupMessages, AllOfAGroupNewestFirstAndUnreadCounts)
{
    for (int k = 0; k < 30; ++k) {
        const int i = (k * 7) % 30;
        GroupMsgRecord row = Message(QString("m%1").arg(i, 2, 10, QChar('0')), "g1",
                                     QString("t%1").arg(i, 2, 10, QChar('0')), i < 3 ? 1 : 0);
        ASSERT_EQ(DBMessage::DB_MSG_SaveGroupMsgRecord(kAccount, "g1", row), 1);
    }
    GroupMsgRecord other = Message("o1", "g2", "t50");
    ASSERT_EQ(DBMessage::DB_MSG_SaveGroupMsgRecord(kAccount, "g2", other), 1);
    ASSERT_EQ(DBMessage::DB_MSG_SaveGroupMsgRecord(kAccount, "g2", other), 1);  // saved twice: two rows

    const QList<GroupMsgRecord> rows = All("g1");  // limit 10: still all 30
    ASSERT_EQ(rows.size(), 30);
    EXPECT_EQ(rows.first().msgID, "m29");
    EXPECT_EQ(rows.last().msgID, "m00");
    EXPECT_EQ(All("g2").size(), 2);

    EXPECT_EQ(DBMessage::DB_MSG_GetGroupMsgRecordUnReadCount(kAccount, "g1", 1), 3);
    EXPECT_EQ(DBMessage::DB_MSG_GetGroupMsgRecordUnReadCount(kAccount, "g2", 1), 2);
    QList<GroupMsgRecord> unread;
    ASSERT_EQ(DBMessage::DB_MSG_GetGroupUnReadMsgRecord(kAccount, "g1", 1, unread), 1);
    ASSERT_EQ(unread.size(), 3);
    EXPECT_EQ(unread.first().msgID, "m02");

    // Marking read turns the unread ones to 0; the read ones keep 0.
    EXPECT_EQ(DBMessage::DB_MSG_UpdateGroupMsgRecordMsgRecvFlag(kAccount, "g1", 1), 1);
    EXPECT_EQ(DBMessage::DB_MSG_GetGroupMsgRecordUnReadCount(kAccount, "g1", 1), 0);
    EXPECT_EQ(DBMessage::DB_MSG_GetGroupMsgRecordUnReadCount(kAccount, "g1", 0), 30);
    EXPECT_EQ(DBMessage::DB_MSG_GetGroupMsgRecordUnReadCount(kAccount, "g2", 1), 2);
    // With 0 the read ones become unread.
    EXPECT_EQ(DBMessage::DB_MSG_UpdateGroupMsgRecordMsgRecvFlag(kAccount, "g1", 0), 1);
    EXPECT_EQ(DBMessage::DB_MSG_GetGroupMsgRecordUnReadCount(kAccount, "g1", 1), 30);

    DBAPI::closeUserDatabase();
    EXPECT_EQ(DBMessage::DB_MSG_GetGroupMsgRecordUnReadCount(kAccount, "g1", 1), 0);
}

TEST_F(GroupMessages, DeletingAGroupsHistory)
{
    EXPECT_EQ(DBMessage::DB_MSG_DeleteGroupMsgRecrodList(kAccount, "empty"), 0);
    for (int i = 0; i < 60; ++i) {
        GroupMsgRecord row = WithMedia(Message(QString("m%1").arg(i), "g1", QString::number(100 + i)), 4,
                                       QString("g1-%1").arg(i), 1);
        ASSERT_EQ(DBMessage::DB_MSG_SaveGroupMsgRecord(kAccount, "g1", row), 1);
    }
    GroupMsgRecord other = WithMedia(Message("o1", "g2", "t"), 5, "g2-a", 1);
    ASSERT_EQ(DBMessage::DB_MSG_SaveGroupMsgRecord(kAccount, "g2", other), 1);
    EXPECT_EQ(DBMessage::DB_MSG_DeleteGroupMsgRecrodList(kAccount, "g1"), 1);
    EXPECT_EQ(Rows("GroupMessage"), 1);
    EXPECT_EQ(Rows("GroupMediaMap"), 1);
    EXPECT_EQ(Rows("GroupMediaMap", "mediaIndex = 'g2-a'"), 1);
}

TEST_F(GroupMessages, AFailedSaveLeavesNothing)
{
    FailInsertsOf("GroupMessage");
    GroupMsgRecord row = WithMedia(Message("m1", "g1", "t1"), 2, "a|b", 2);
    row.msgContent = "boom";
    EXPECT_EQ(DBMessage::DB_MSG_SaveGroupMsgRecord(kAccount, "g1", row), 0);
    EXPECT_EQ(Rows("GroupMessage"), 0);
    EXPECT_EQ(Rows("GroupMediaMap"), 0);  // the media rows written first are undone too

    FailInsertsOf("GroupMediaMap", "mediacontent");
    MediaIndexRow media = Media("boom");
    EXPECT_EQ(DBMessage::DB_MSG_SaveGroupMediaMsgRecord(kAccount, media), 0);
    GroupMsgRecord withBadMedia = WithMedia(Message("m2", "g1", "t2"), 2, "c", 1);
    withBadMedia.mediaList[0].mediacontent = "boom";
    EXPECT_EQ(DBMessage::DB_MSG_SaveGroupMsgRecord(kAccount, "g1", withBadMedia), 0);
    EXPECT_EQ(Rows("GroupMessage"), 0);
}

TEST_F(GroupMessages, SystemAndAuthorisationNotices)
{
    GroupSysInfoRow info{"g1", "Group", "member", "Nick", "t1", "joined"};
    ASSERT_EQ(DBMessage::DB_MSG_SaveGroupSysInfo(kAccount, info), 1);
    info.groupID = "g2";
    ASSERT_EQ(DBMessage::DB_MSG_SaveGroupSysInfo(kAccount, info), 1);
    QList<GroupSysInfoRow> infos;
    ASSERT_EQ(DBMessage::DB_MSG_GetGroupSysInfo(kAccount, "g1", infos), 1);
    ASSERT_EQ(infos.size(), 1);
    EXPECT_EQ(infos.at(0).groupName, "Group");
    EXPECT_EQ(infos.at(0).memberUserID, "member");
    EXPECT_EQ(infos.at(0).memberNick, "Nick");
    EXPECT_EQ(infos.at(0).msgTime, "t1");
    EXPECT_EQ(infos.at(0).msgContent, "joined");

    ASSERT_EQ(DBMessage::DB_MSG_SaveAuthorizeInfo(kAccount, {"t1", "first"}), 1);
    ASSERT_EQ(DBMessage::DB_MSG_SaveAuthorizeInfo(kAccount, {"t2", "second"}), 1);
    QList<AuthorizeInfoRow> notices;
    ASSERT_EQ(DBMessage::DB_MSG_GetAuthorizeInfo(kAccount, notices), 1);
    ASSERT_EQ(notices.size(), 2);
    EXPECT_EQ(notices.at(1).msgContent, "second");

    DBAPI::closeUserDatabase();
    EXPECT_EQ(DBMessage::DB_MSG_SaveGroupSysInfo(kAccount, info), 0);
    EXPECT_EQ(DBMessage::DB_MSG_SaveAuthorizeInfo(kAccount, {"t3", "third"}), 0);
}

TEST_F(GroupMessages, SavesNestInACallersTransaction)
{
    FailInsertsOf("GroupMessage");
    dataDBCon->execute_nonquery("begin");
    GroupMsgRecord good = WithMedia(Message("m1", "g1", "t1"), 2, "a", 1);
    GroupMsgRecord bad = WithMedia(Message("m2", "g1", "t2"), 2, "b", 1);
    bad.msgContent = "boom";
    EXPECT_EQ(DBMessage::DB_MSG_SaveGroupMsgRecord(kAccount, "g1", good), 1);
    EXPECT_EQ(DBMessage::DB_MSG_SaveGroupMsgRecord(kAccount, "g1", bad), 0);  // undoes only itself
    EXPECT_EQ(Rows("GroupMessage"), 1);
    EXPECT_EQ(Rows("GroupMediaMap"), 1);
    EXPECT_EQ(DBMessage::DB_MSG_DeleteGroupMsgRecrodList(kAccount, "g1"), 1);
    EXPECT_EQ(Rows("GroupMessage"), 0);
    dataDBCon->execute_nonquery("rollback");  // the caller's decision holds for all of it
    EXPECT_EQ(Rows("GroupMessage"), 0);
    EXPECT_EQ(Rows("GroupMediaMap"), 0);
    EXPECT_EQ(DBMessage::DB_MSG_SaveGroupMsgRecord(kAccount, "g1", good), 1);
    EXPECT_EQ(Rows("GroupMessage"), 1);
}

}  // namespace
