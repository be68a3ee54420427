// The history service over a real user database: reads, and deletions that take the messages'
// media files and video frames with them.
#include "client/db/DBGpNotes.h"
#include "client/db/DBMessage.h"
#include "client/logic/Message/HistoryMessageManager.h"

#include "MessageTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace {

// Each test plants rows through DBMessage and one-byte files through Touch, acts through
// `history`, then checks both sides: the disk with Exists and the tables with Rows.
class History : public msgtest::MessageDb
{
protected:
    void SetUp() override
    {
        msgtest::MessageDb::SetUp();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without the two
        // folders that Touch writes into.
        ASSERT_TRUE(QDir().mkpath(UserFolder("Image")));
        ASSERT_TRUE(QDir().mkpath(UserFolder("Video")));
    }

    // Uses EXPECT because gtest's ASSERT macros need a function returning void; a failed write is
    // reported and the test goes on.
    QString Touch(const QString& path)
    {
        EXPECT_TRUE(WriteFile(path, "x")) << path.toStdString();
        return path;
    }

    // Sets only the type and the path. The tests pair type 3 with .mp4 files and type 1 with
    // pictures.
    static MediaIndexRow Media(const QString& path, int type)
    {
        MediaIndexRow media;
        media.mediaType = type;
        media.mediaFilepath = path;
        return media;
    }

    // A stored one-to-one message of `peer` with the given media rows.
    static void SaveMessage(const QString& peer, const QString& id, const QList<MediaIndexRow>& media,
                            const QString& time = "2026-12-17 08:00:00:000")
    {
        MessageRecordRow row;
        row.msgID = id;
        row.friendUserID = peer;
        row.msgTime = time;
        row.msgType = media.isEmpty() ? 1 : 2;
        QStringList indexes;
        for (int i = 0; i < media.size(); ++i)
            indexes << id + "_" + QString::number(i);
        // One index per media row, joined by a bar: id "two" with two rows gives "two_0|two_1",
        // and a message without media gets an empty string.
        row.mediaIndex = indexes.join("|");
        row.mediaList = media;
        // ASSERT leaves only this helper, not the calling test, so after a failed save the later
        // checks still run.
        ASSERT_EQ(DBMessage::DB_MSG_SaveMsgRecord("", peer, row), 1);
    }

    // Unlike SaveMessage, this stores exactly one media row and uses the bare message id as its
    // index, with no "_0" suffix.
    static void SaveGroupMessage(const QString& group, const QString& id, const MediaIndexRow& media)
    {
        GroupMsgRecord row;
        row.msgID = id;
        row.groupID = group;
        row.msgTime = "2026-12-17 08:00:00:000";
        row.msgType = 2;
        row.mediaIndex = id;
        row.mediaList = {media};
        ASSERT_EQ(DBMessage::DB_MSG_SaveGroupMsgRecord("", group, row), 1);
    }

    static bool Exists(const QString& path) { return QFileInfo::exists(path); }

    // The singleton is shared by all tests in the process and not owned here, so anything it
    // remembers outlives a single fixture.
    HistoryMessageManager& history = *HistoryMessageManager::GetInstance();
};

TEST_F(History, VideoMessageTakesItsFramesAlong)
{
    const QString video = Touch(UserFolder("Video") + "abc.mp4");
    const QString frame = Touch(UserFolder("Image") + "abc.jpg");
    const QString thumbnail = Touch(UserFolder("Image") + "abc.jpg.150.png");
    // Differs from the frame's name in one letter, so a deletion that matched names too loosely
    // would take it as well.
    const QString other = Touch(UserFolder("Image") + "abd.jpg");
    SaveMessage("20001", "v1", {Media(video, 3)});
    // A path written by an earlier installation on another system: the frames are found by name.
    const QString winFrame = Touch(UserFolder("Image") + "win.jpg");
    const QString winThumbnail = Touch(UserFolder("Image") + "win.jpg.150.png");
    // The test creates no file at this path; the deletion must still answer 0 and find both frames
    // from the name part "win".
    SaveMessage("20001", "v2", {Media("C:\\Users\\10001\\Video\\win.mp4", 3)});

    EXPECT_EQ(history.DeleteMsgRecord("20001", "v1"), 0);
    EXPECT_EQ(history.DeleteMsgRecord("20001", "v2"), 0);
    for (const QString& gone : {video, frame, thumbnail, winFrame, winThumbnail})
        EXPECT_FALSE(Exists(gone)) << gone.toStdString();
    EXPECT_TRUE(Exists(other));
    // The peer's last digit picks the table: 20001 is stored in message_record1, 20002 in
    // message_record2.
    EXPECT_EQ(Rows("message_record1"), 0);
}

TEST_F(History, EveryMediaFileOfAMessageGoes)
{
    const QString first = Touch(UserFolder("Image") + "p1.jpg");
    const QString second = Touch(UserFolder("Image") + "p2.jpg");
    SaveMessage("20001", "two", {Media(first, 1), Media(second, 1)});
    EXPECT_EQ(history.DeleteMsgRecord("20001", "two"), 0);
    EXPECT_FALSE(Exists(first));
    EXPECT_FALSE(Exists(second));
    // The media rows must go together with the message row, or they would point at files that no
    // longer exist.
    EXPECT_EQ(Rows("MediaIndex"), 0);
}

TEST_F(History, MissingMessageStillAsksTheStore)
{
    const QString kept = Touch(UserFolder("Image") + "kept.jpg");
    SaveMessage("20001", "text", {});
    // For a one-to-one message, an id that matches no row still counts as success, and files of
    // other names stay.
    EXPECT_EQ(history.DeleteMsgRecord("20001", "absent"), 0);
    EXPECT_TRUE(Exists(kept));
    EXPECT_EQ(history.DeleteMsgRecord("20001", "text"), 0);
    EXPECT_EQ(Rows("message_record1"), 0);
    // An empty id names no table: the store refuses, and so does the deletion.
    EXPECT_EQ(history.DeleteMsgRecord("", "text"), -1);
}

TEST_F(History, ClearingAConversationRemovesTheFilesOfAllItsMessages)
{
    QStringList files;
    for (int i = 0; i < 60; ++i) {
        files << Touch(UserFolder("Image") + QString("c%1.jpg").arg(i));
        // The index becomes a two-digit minute: 7 gives 08:07 and 59 gives 08:59. More than 60
        // messages would run past the valid minutes.
        SaveMessage("20001", QString("c%1").arg(i), {Media(files.last(), 1)},
                    QString("2026-12-17 08:%1:00:000").arg(i, 2, 10, QChar('0')));
    }
    // A second peer's message shows that clearing is limited to one conversation; it is the single
    // row counted at the end.
    SaveMessage("20002", "elsewhere", {});
    QList<MessageRecordRow> rows;
    // Return codes differ by call: this read answers 1 on success, while the deletion below
    // answers 0.
    ASSERT_EQ(history.GetMsgRecordList("20001", rows), 1);
    EXPECT_EQ(rows.size(), 60);

    EXPECT_EQ(history.DeleteOneFriendMsgsRecord("20001"), 0);
    for (const QString& file : files)
        EXPECT_FALSE(Exists(file)) << file.toStdString();
    // Emptied first so that rows left from the earlier read cannot be taken for the result of the
    // second one.
    rows.clear();
    history.GetMsgRecordList("20001", rows);
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_EQ(Rows("message_record2"), 1);
}

// Here the frame is looked up by message id: deleting gm1 removes gm1.jpg but leaves clip.jpg,
// although the video is clip.mp4. One-to-one messages go by the video's name instead.
TEST_F(History, GroupVideoFrameIsNamedAfterTheMessage)
{
    const QString video = Touch(UserFolder("Video") + "clip.mp4");
    const QString byMessage = Touch(UserFolder("Image") + "gm1.jpg");
    const QString byFile = Touch(UserFolder("Image") + "clip.jpg");
    SaveGroupMessage("g5", "gm1", Media(video, 3));
    EXPECT_EQ(history.DeleteGroupMsgRecordWithMsgID("g5", "gm1"), 0);
    EXPECT_FALSE(Exists(video));
    EXPECT_FALSE(Exists(byMessage));
    EXPECT_TRUE(Exists(byFile));
    EXPECT_EQ(Rows("GroupMessage"), 0);
}

TEST_F(History, ClearingAGroupRemovesAllItsFiles)
{
    QStringList files;
    for (int i = 0; i < 55; ++i) {
        files << Touch(UserFolder("Image") + QString("g%1.jpg").arg(i));
        SaveGroupMessage("g5", QString("g%1").arg(i), Media(files.last(), 1));
    }
    QList<GroupMsgRecord> rows;
    ASSERT_EQ(history.GetGroupMsgRecordList("g5", rows), 1);
    EXPECT_EQ(rows.size(), 55);
    EXPECT_EQ(history.DeleteGroupMsgRecordList("g5"), 0);
    for (const QString& file : files)
        EXPECT_FALSE(Exists(file)) << file.toStdString();
    EXPECT_EQ(Rows("GroupMessage"), 0);
    // Nothing left to delete is reported by the store as a failed deletion.
    EXPECT_EQ(history.DeleteGroupMsgRecordList("g5"), -1);
}

TEST_F(History, SingleReadsAndNotices)
{
    SaveMessage("20001", "s1", {});
    MessageRecordRow row;
    // Single reads answer non-zero when the row is found and 0 when it is absent, so 0 does not
    // mean success as it does for the message deletions.
    EXPECT_NE(history.GetSingleMsgRecord("20001", "s1", row), 0);
    EXPECT_EQ(row.msgID, "s1");
    // Carries a marker value to prove that a failed look-up leaves the caller's row as it was.
    MessageRecordRow untouched;
    untouched.msgContent = "mine";
    EXPECT_EQ(history.GetSingleMsgRecord("20001", "absent", untouched), 0);
    EXPECT_EQ(untouched.msgContent, "mine");

    SaveGroupMessage("g5", "gs", Media("", 1));
    GroupMsgRecord group;
    EXPECT_NE(history.GetSingleGroupMsgRecord("", "g5", "gs", group), 0);
    EXPECT_EQ(group.msgID, "gs");
    EXPECT_EQ(history.GetSingleGroupMsgRecord("", "g5", "absent", group), 0);

    GroupMsgRecord note;
    note.msgID = "n1";
    note.groupID = "g5";
    note.msgContent = "notice";
    ASSERT_EQ(DBGpNotes::AddOneNote("", "g5", note), 1);
    QList<GroupMsgRecord> notes;
    ASSERT_EQ(history.GetGroupNotes("g5", notes), 1);
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes[0].msgContent, "notice");
    // Deleting notices reports success as 1, not as the 0 that the message deletions return.
    EXPECT_EQ(history.DeleteGroupNotes("g5"), 1);
    notes.clear();
    history.GetGroupNotes("g5", notes);
    EXPECT_TRUE(notes.isEmpty());
}

// Needs neither database nor folders, hence a plain TEST outside the fixture.
TEST(HistoryNames, MediaNamePart)
{
    // The name starts after the last slash or backslash and ends before the last dot in what
    // remains: "abc.tar.gz" gives "abc.tar", and the dot in the folder "a.b" does not cut "noext".
    const struct
    {
        const char* path;
        const char* name;
    } cases[] = {
        {"C:\\Users\\1\\Video\\abc.mp4", "abc"},
        {"/home/u/Video/abc.mp4", "abc"},
        {"abc.tar.gz", "abc.tar"},
        {"/a.b/noext", "noext"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HistoryMessageManager::MediaNamePart(c.path), c.name) << c.path;
}

}  // namespace
