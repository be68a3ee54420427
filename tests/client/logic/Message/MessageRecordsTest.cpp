// The message records: parties and receiver lists, media suffixes and paths, sessions by kind, and
// the rows each kind writes into a real user database and reads back.
#include "client/core/ClientConfig.h"
#include "client/db/DBGpNotes.h"
#include "client/db/DBMessage.h"
#include "client/logic/Message/CMessage.h"

#include "MessageTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>

namespace {

using msgtest::kMe;

// The address is built from the type, not from which fields are filled. A user, mobile number or
// group is the id plus the domain for its type, while a group member is the group's address with
// the member's id after the slash.
TEST(MessagePartner, AddressesByType)
{
    EXPECT_EQ(CMessagePartner("20001", Partner_User).GetPartnerJID(), "20001" + GetZorvclientXmppDomain());
    EXPECT_EQ(CMessagePartner("20001", Partner_GroupMember, "g7").GetPartnerJID(),
              "g7" + GetGroupXmppDomain() + "/20001");
    EXPECT_EQ(CMessagePartner("", Partner_Group, "g7").GetPartnerJID(), "g7" + GetGroupXmppDomain());
    EXPECT_EQ(CMessagePartner("+8613800000000", Partner_Mobile).GetPartnerJID(),
              "+8613800000000" + GetMobileXmppDomain());
    // A Partner_Jid id is already a full address, so it passes through with no domain added.
    EXPECT_EQ(CMessagePartner("a@b/c", Partner_Jid).GetPartnerJID(), "a@b/c");
    // A type value with no address form gives an empty string, not the bare id.
    EXPECT_EQ(CMessagePartner("x", 9).GetPartnerJID(), "");

    // The getters also answer by type: an id stored in a group party, or a group stored in a
    // Partner_Jid party, stays hidden even though the constructor was given one.
    EXPECT_EQ(CMessagePartner("20001", Partner_GroupMember, "g7").GetUserID(), "20001");
    EXPECT_EQ(CMessagePartner("20001", Partner_Group, "g7").GetUserID(), "");
    EXPECT_EQ(CMessagePartner("20001", Partner_Group, "g7").GetGroupID(), "g7");
    EXPECT_EQ(CMessagePartner("20001", Partner_Jid, "g7").GetGroupID(), "");
}

TEST(MessagePartner, Equality)
{
    struct Case
    {
        CMessagePartner a, b;
        bool same;
    };
    // The fields compared depend on the type. Group members need the same id and the same group.
    // Group parties with different ids differ even within one group, although GetUserID reports no
    // id for them. Users ignore the group, so g1 and g2 still match.
    const Case cases[] = {
        {{"1", Partner_GroupMember, "g1"}, {"1", Partner_GroupMember, "g2"}, false},
        {{"1", Partner_GroupMember, "g1"}, {"1", Partner_GroupMember, "g1"}, true},
        {{"1", Partner_Group, "g1"}, {"2", Partner_Group, "g1"}, false},
        {{"1", Partner_Group, "g1"}, {"1", Partner_Group, "g1"}, true},
        {{"1", Partner_User}, {"1", Partner_Mobile}, false},
        {{"1", Partner_User, "g1"}, {"1", Partner_User, "g2"}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a.IsSamePartner(c.b), c.same)
            << c.a.ToString().toStdString() << c.b.ToString().toStdString();
}

TEST(MessagePartnerList, ReceiversTextParsedAndJoined)
{
    // Five entries go in and three come out: the empty one and "word", which is neither a number
    // nor a user id, are dropped. The eleven-digit number becomes a mobile party and gains the +86
    // prefix, while the short 20001 becomes a user.
    CMessagePartnerList list("13800000000,,20001,word,+8613911112222", "A,B,C");
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.At(0).m_eType, Partner_Mobile);
    EXPECT_EQ(list.At(1).m_eType, Partner_User);
    EXPECT_EQ(list.At(2).m_eType, Partner_Mobile);
    EXPECT_EQ(list.GetReceiversIDList(), "+8613800000000,20001,+8613911112222");
    EXPECT_EQ(list.GetNames(), "A,B,C");

    EXPECT_EQ(list.GetUserPartners().GetReceiversIDList(), "20001");
    EXPECT_EQ(list.GetMobilePartners().GetCount(), 2);

    // Parties that name no receiver contribute nothing; removing takes every equal party.
    list.AddPartner(CMessagePartner("g1", Partner_Group, "g1"));
    // Adding does not check for duplicates, so the list now holds five parties: the three parsed
    // ones, the group and a second copy of the first number. The joined text shows four because
    // the group names no receiver.
    list.AddPartner(CMessagePartner("13800000000", Partner_Mobile));
    EXPECT_EQ(list.GetReceiversIDList(), "+8613800000000,20001,+8613911112222,+8613800000000");
    EXPECT_TRUE(list.IsPartnerExist(CMessagePartner("13800000000", Partner_Mobile)));
    // The number is given without +86 yet matches both stored copies. The return value 0 means
    // success and is not a count of removed parties.
    EXPECT_EQ(list.RemovePartner(CMessagePartner("13800000000", Partner_Mobile)), 0);
    EXPECT_FALSE(list.IsPartnerExist(CMessagePartner("13800000000", Partner_Mobile)));
    // Five less the two equal mobiles leaves three, and the group is still one of them, although
    // the joined receiver text never shows it.
    EXPECT_EQ(list.GetCount(), 3);
}

TEST(MultiMediaInfo, SuffixFromAddress)
{
    struct Case
    {
        const char* url;
        const char* suffix;
    };
    // The fileid parameter decides when there is one, so the first address gives jpg and not the z
    // at its very end. The text after the last dot must also look like a suffix: "example/x" and
    // "/etc" contain a slash and fall back to dat, as does the fourteen-character ending. Text
    // without a dot or slash is taken whole, so "noaddress" returns itself.
    const Case cases[] = {
        {"http://f.example/get?fileid=abc.jpg&type=1&x=y.z", "jpg"},
        {"http://f.example/a.b/clip.amr", "amr"},
        {"http://f.example/download?fileid=v1.mp4", "mp4"},
        // What does not look like a suffix never reaches a file name.
        {"noaddress", "noaddress"},
        {"http://f.example/x", "dat"},
        {"http://f.example/get?fileid=a./../../etc", "dat"},
        {"http://f.example/get?fileid=a.toolongsuffix1", "dat"},
        {"", "dat"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMultiMediaInfo::GetFileSuffixFromUrl(c.url), c.suffix) << c.url;
}

// Fields are given values that differ from the defaults where those are checked below, such as
// m_bResendable set to false, so a field forgotten in a copy shows up as its default.
TEST(MessageRecords, CopiesKeepEveryField)
{
    CMessage m;
    m.m_strMsgID = "id1";
    m.m_fromMessagePartner = CMessagePartner("1", Partner_GroupMember, "g");
    m.m_receiverList = CMessagePartnerList("20001", "N");
    m.m_iSendCount = 3;
    m.m_bResendable = false;
    m.m_strBody = "b";
    m.m_iStatus = MessageStatus_Read;
    m.m_multiMediaInfo.m_strUrl = "u";
    m.m_multiMediaInfo.m_bDownloadOk = false;
    m.m_strPersonEmail = "e";
    m.m_bNoSession = true;
    CMessage copy(m);
    // Declared first and assigned on its own line so that the assignment operator runs; an
    // initialiser here would call the copy constructor a second time.
    CMessage assigned;
    assigned = m;
    // ToString can only reveal the fields it prints, so nested parties, lists and flags are also
    // compared one by one. A new field in CMessage needs its own check here.
    for (const CMessage* c : {&copy, &assigned}) {
        EXPECT_EQ(c->ToString(), m.ToString());
        EXPECT_EQ(c->m_fromMessagePartner.m_strGroupID, "g");
        EXPECT_EQ(c->m_receiverList.GetReceiversIDList(), "20001");
        EXPECT_EQ(c->m_receiverList.GetNames(), "N");
        EXPECT_FALSE(c->m_bResendable);
        EXPECT_FALSE(c->m_multiMediaInfo.m_bDownloadOk);
        EXPECT_EQ(c->m_strPersonEmail, "e");
        EXPECT_TRUE(c->m_bNoSession);
    }
    // Defaults of a fresh message.
    const CMessage fresh;
    EXPECT_EQ(fresh.m_iStatus, -1);
    EXPECT_EQ(fresh.m_eType, MessageKind_OneToOne);
    // The size is held as text, so the unset value is the string "-1" and not a number.
    EXPECT_EQ(fresh.m_multiMediaInfo.m_strFileSize, "-1");
    EXPECT_TRUE(fresh.m_bNewArrival);
    EXPECT_TRUE(fresh.m_bResendable);
}

// Fixture for the tests that need the store. Its two builders return a complete message, and each
// test then overrides just the fields it is about.
class MessageStoreRecords : public msgtest::MessageDb
{
protected:
    // Builds a text message from a peer to kMe. The message id and sequence come from the kind
    // alone, so two messages of one kind share an id unless the test replaces m_strMsgID. Content
    // type 1 means text without media; tests that attach media set it to 2.
    static CMessage Received(int kind, const QString& peer, const QString& body)
    {
        CMessage m;
        m.m_eType = kind;
        m.m_strMsgID = "m_" + QString::number(kind);
        m.m_fromMessagePartner = CMessagePartner(peer, Partner_User);
        m.m_toMessagePartner = CMessagePartner(kMe, Partner_User);
        m.m_strTime = "2026-12-17 08:00:00:000";
        m.m_strSeqID = "seq" + QString::number(kind);
        m.m_iMsgContentType = 1;
        m.m_strBody = body;
        m.m_iStatus = MessageStatus_Delivered;
        return m;
    }

    // The sender is kMe here, so despite being built on Received this is an outgoing message and
    // reads back with direction 1. The receiver has no id of its own, only a group.
    static CMessage ToGroup(int kind, const QString& group, const QString& body)
    {
        CMessage m = Received(kind, kMe, body);
        m.m_toMessagePartner = CMessagePartner(QString(), Partner_Group, group);
        return m;
    }
};

TEST_F(MessageStoreRecords, SessionsByKind)
{
    struct Case
    {
        int kind;
        int result;
        int type;
        const char* id;
    };
    // A result of 0 does not promise a session. Short messages, locations and group notices return
    // 0 and leave both outputs as they were, while MessageKind_GroupNoSession returns -1. Callers
    // must therefore preset the outputs and look at them as well as at the result.
    const Case cases[] = {
        {MessageKind_OneToOne, 0, 1, "20001"},
        {MessageKind_Stranger, 0, 9, "20001"},
        {MessageKind_Group, 0, 2, "g5"},
        {MessageKind_GroupNoSession, -1, -7, "untouched"},
        {MessageKind_OneToMore, 0, 3, "+8613800000000,20001"},
        {MessageKind_ShortMessage, 0, -7, "untouched"},
        {MessageKind_Location, 0, -7, "untouched"},
        {MessageKind_GroupNotice, 0, -7, "untouched"},
    };
    for (const Case& c : cases) {
        CMessage m = Received(c.kind, "20001", "x");
        // A group session is keyed by the group and not by the sender, so the expected id is g5
        // although the message comes from 20001.
        if (c.kind == MessageKind_Group)
            m.m_fromMessagePartner = CMessagePartner("20001", Partner_GroupMember, "g5");
        if (c.kind == MessageKind_OneToMore) {
            m.m_fromMessagePartner = CMessagePartner(kMe, Partner_User);
            // The session id of a one-to-many message is its joined receiver list in normalised
            // form, which is why the expected text starts with +86.
            m.m_receiverList = CMessagePartnerList("13800000000,20001", "");
        }
        // Reset on each pass to values that no kind produces, so an output left unwritten can be
        // told from one that was set.
        int type = -7;
        QString id = "untouched";
        EXPECT_EQ(m.GetSessionID(type, id), c.result) << c.kind;
        EXPECT_EQ(type, c.type) << c.kind;
        EXPECT_EQ(id, c.id) << c.kind;
    }
}

TEST_F(MessageStoreRecords, MediaPathsByType)
{
    CMultiMediaInfo media;
    media.m_strUUID = "abc.jpg";
    const struct
    {
        int type;
        const char* folder;
    } cases[] = {{MultiMedia_Image, "Image"}, {MultiMedia_Audio, "Audio"}, {MultiMedia_Video, "Video"}};
    for (const auto& c : cases) {
        media.m_eType = c.type;
        EXPECT_EQ(CMessage::GetMsgMultiMediaFilePath(media), UserFolder(c.folder) + "abc.jpg");
        // Asking for the path also creates the folder, so the call has a side effect on disk.
        EXPECT_TRUE(QDir(UserFolder(c.folder)).exists());
    }
    // The loop above created this folder. It is removed so that the last check can show that types
    // without a file neither return a path nor create it again.
    QDir(UserFolder("Image")).removeRecursively();
    for (int type : {MultiMedia_None, MultiMedia_Emoji, MultiMedia_Location}) {
        media.m_eType = type;
        EXPECT_EQ(CMessage::GetMsgMultiMediaFilePath(media), "");
    }
    EXPECT_FALSE(QDir(UserFolder("Image")).exists());
}

// Both kinds go to the same one-to-one records. Their ids differ because the builder derives them
// from the kind, so the second pass does not collide with the first.
TEST_F(MessageStoreRecords, OneToOneRoundTripWithStoredBodyForm)
{
    for (int kind : {MessageKind_OneToOne, MessageKind_Stranger}) {
        CMessage m = Received(kind, "20001", "a b\nc");
        m.m_iMsgContentType = 2;
        m.m_multiMediaInfo.m_eType = MultiMedia_Image;
        m.m_multiMediaInfo.m_strUUID = m.m_strMsgID + ".jpg";
        m.m_multiMediaInfo.m_strUrl = "http://f.example/get?fileid=x.jpg";
        m.m_multiMediaInfo.m_strFileSize = "2048";
        ASSERT_EQ(m.SaveToMsgDB(), 1);

        MessageRecordRow row;
        ASSERT_EQ(DBMessage::DB_MSG_GetSingleMsgRecord("", "20001", m.m_strMsgID, row), 1);
        // One-to-one bodies are stored in display form: the space becomes &nbsp; and the line
        // break becomes <br/>.
        EXPECT_EQ(row.msgContent, "a&nbsp;b<br/>c");
        ASSERT_EQ(row.mediaList.size(), 1);
        // The message never sets a path; saving derives it from the media type and m_strUUID.
        EXPECT_EQ(row.mediaList[0].mediaFilepath, UserFolder("Image") + m.m_strMsgID + ".jpg");

        CMessage back;
        // ConvertFromDB reports success as 0, while the save and read calls report it as 1.
        EXPECT_EQ(back.ConvertFromDB(row), 0);
        // The row does not preserve the stranger kind, so a message saved as MessageKind_Stranger
        // comes back as one to one.
        EXPECT_EQ(back.m_eType, MessageKind_OneToOne);
        EXPECT_EQ(back.m_strMsgID, m.m_strMsgID);
        EXPECT_EQ(back.m_fromMessagePartner.m_strID, "20001");
        EXPECT_EQ(back.m_toMessagePartner.m_strID, kMe);
        EXPECT_EQ(back.GetSendOrRecv(), 2);
        EXPECT_EQ(back.m_strTime, m.m_strTime);
        EXPECT_EQ(back.m_strSeqID, m.m_strSeqID);
        EXPECT_EQ(back.m_iStatus, MessageStatus_Delivered);
        EXPECT_EQ(back.m_iMsgContentType, 2);
        EXPECT_EQ(back.m_multiMediaInfo.m_strUUID, m.m_multiMediaInfo.m_strUUID);
        EXPECT_EQ(back.m_multiMediaInfo.m_strUrl, m.m_multiMediaInfo.m_strUrl);
        EXPECT_EQ(back.m_multiMediaInfo.m_strFileSize, "2048");
        EXPECT_EQ(back.m_multiMediaInfo.m_eType, MultiMedia_Image);
    }
}

TEST_F(MessageStoreRecords, GroupAndNoticeBodiesStayAsTheyAre)
{
    // The message carries no sender name. It is found through this table by the pair of group and
    // member, so a different group id would not match.
    memberNames.names.insert(qMakePair(QString("g5"), QString("20001")), "Member Name");
    CMessage received = Received(MessageKind_Group, "20001", "a b\nc");
    received.m_fromMessagePartner = CMessagePartner("20001", Partner_GroupMember, "g5");
    received.m_iRecvFlag = 1;
    ASSERT_EQ(received.SaveToMsgDB(), 1);
    CMessage sent = ToGroup(MessageKind_Group, "g5", "mine");
    // Both messages have the same kind and would share the builder's id, so this one needs its own
    // to be fetched separately.
    sent.m_strMsgID = "sent";
    ASSERT_EQ(sent.SaveToMsgDB(), 1);

    GroupMsgRecord row;
    ASSERT_EQ(DBMessage::DB_MSG_GetSingleGroupMsgRecord("", "g5", received.m_strMsgID, row), 1);
    // Unlike one-to-one messages, group bodies keep their plain spaces and line breaks.
    EXPECT_EQ(row.msgContent, "a b\nc");
    EXPECT_EQ(row.memberUserID, "20001");
    EXPECT_EQ(row.memberName, "Member Name");
    EXPECT_EQ(row.msgRecvFlag, 1);
    CMessage back;
    back.ConvertFromDB(row);
    EXPECT_EQ(back.m_eType, MessageKind_Group);
    EXPECT_EQ(back.m_fromMessagePartner.m_eType, Partner_GroupMember);
    EXPECT_EQ(back.GetPeerGroupID(), "g5");
    EXPECT_EQ(back.GetPeerUserID(), "20001");
    EXPECT_EQ(back.m_strSenderName, "Member Name");

    GroupMsgRecord mine;
    ASSERT_EQ(DBMessage::DB_MSG_GetSingleGroupMsgRecord("", "g5", "sent", mine), 1);
    CMessage mineBack;
    mineBack.ConvertFromDB(mine);
    EXPECT_EQ(mineBack.m_toMessagePartner.m_eType, Partner_Group);
    EXPECT_EQ(mineBack.GetPeerGroupID(), "g5");
    EXPECT_EQ(mineBack.GetSendOrRecv(), 1);

    // Notices have a table of their own, read through DBGpNotes, which is why the GroupMessage
    // count below stays at two: the received and the sent message.
    CMessage notice = ToGroup(MessageKind_GroupNotice, "g5", "notice b\nx");
    ASSERT_EQ(notice.SaveToMsgDB(), 1);
    QList<GroupMsgRecord> notes;
    ASSERT_EQ(DBGpNotes::GetMulNotes("", "g5", notes), 1);
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes[0].msgContent, "notice b\nx");
    EXPECT_EQ(Rows("GroupMessage"), 2);
}

// A sticker id that would leave the sticker folder is not kept, one to one or in a group.
TEST_F(MessageStoreRecords, AStickerIdOutsideTheStickerFolderIsNotKept)
{
    CMessage emoji = Received(MessageKind_Emoji, "20001", "");
    emoji.m_iMsgContentType = 2;
    emoji.m_multiMediaInfo.m_eType = MultiMedia_Emoji;
    // The two ids cover both ways out of a folder: this one climbs up with "..", and the group one
    // is an absolute path.
    emoji.m_strEmojiTtid = "../../../../usr/share/pixmaps/logo.png";
    CMessage groupEmoji = ToGroup(MessageKind_GroupEmoji, "g5", "");
    groupEmoji.m_iMsgContentType = 2;
    groupEmoji.m_multiMediaInfo.m_eType = MultiMedia_Emoji;
    groupEmoji.m_strEmojiTtid = "/dev/zero";
    // Saving still succeeds and still writes the media row; just the sticker id is replaced by an
    // empty value.
    ASSERT_EQ(emoji.SaveToMsgDB(), 1);
    ASSERT_EQ(groupEmoji.SaveToMsgDB(), 1);
    MessageRecordRow row;
    ASSERT_EQ(DBMessage::DB_MSG_GetSingleMsgRecord("", "20001", emoji.m_strMsgID, row), 1);
    ASSERT_EQ(row.mediaList.size(), 1);
    EXPECT_EQ(row.mediaList.first().mediacontent, QString());
    GroupMsgRecord group;
    ASSERT_EQ(DBMessage::DB_MSG_GetSingleGroupMsgRecord("", "g5", groupEmoji.m_strMsgID, group), 1);
    ASSERT_EQ(group.mediaList.size(), 1);
    EXPECT_EQ(group.mediaList.first().mediacontent, QString());
}

// These kinds have no media file. A sticker's id and alternative text go into the same content and
// remark columns that a location uses for its map address and place name, so both read back
// through m_multiMediaInfo.
TEST_F(MessageStoreRecords, LocationAndEmojiKeepTheirMedia)
{
    CMessage location = Received(MessageKind_Location, "20001", "");
    location.m_iMsgContentType = 2;
    location.m_multiMediaInfo.m_eType = MultiMedia_Location;
    location.m_multiMediaInfo.m_strContent = "map?la%2clo";
    location.m_multiMediaInfo.m_strRemark = "the place";
    CMessage emoji = Received(MessageKind_Emoji, "20001", "[smile] x");
    emoji.m_iMsgContentType = 2;
    emoji.m_multiMediaInfo.m_eType = MultiMedia_Emoji;
    emoji.m_strEmojiTtid = "001_3";
    emoji.m_strEmojiAlt = "smile";
    CMessage groupEmoji = ToGroup(MessageKind_GroupEmoji, "g5", "");
    groupEmoji.m_iMsgContentType = 2;
    groupEmoji.m_multiMediaInfo.m_eType = MultiMedia_Emoji;
    groupEmoji.m_strEmojiTtid = "002_1";
    groupEmoji.m_strEmojiAlt = "wave";
    CMessage groupLocation = ToGroup(MessageKind_GroupLocation, "g5", "");
    groupLocation.m_iMsgContentType = 2;
    groupLocation.m_multiMediaInfo.m_eType = MultiMedia_Location;
    groupLocation.m_multiMediaInfo.m_strContent = "map?1%2c2";
    groupLocation.m_multiMediaInfo.m_strRemark = "here";
    for (const CMessage* m : {&location, &emoji, &groupEmoji, &groupLocation})
        ASSERT_EQ(m->SaveToMsgDB(), 1) << m->m_eType;

    const struct
    {
        const CMessage* message;
        const char* content;
        const char* remark;
    } oneToOne[] = {{&location, "map?la%2clo", "the place"}, {&emoji, "001_3", "smile"}};
    for (const auto& c : oneToOne) {
        MessageRecordRow row;
        ASSERT_EQ(DBMessage::DB_MSG_GetSingleMsgRecord("", "20001", c.message->m_strMsgID, row), 1);
        // No m_strUUID was set, so the message id serves as the media index, and it comes back as
        // m_strUUID below.
        EXPECT_EQ(row.mediaIndex, c.message->m_strMsgID);
        // The emoji body "[smile] x" keeps its plain space, so the &nbsp; form used for one-to-one
        // messages does not apply here.
        EXPECT_EQ(row.msgContent, c.message->m_strBody);
        CMessage back;
        back.ConvertFromDB(row);
        EXPECT_EQ(back.m_multiMediaInfo.m_strContent, c.content);
        EXPECT_EQ(back.m_multiMediaInfo.m_strRemark, c.remark);
        EXPECT_EQ(back.m_multiMediaInfo.m_strUUID, c.message->m_strMsgID);
    }
    const struct
    {
        const CMessage* message;
        const char* content;
        const char* remark;
    } group[] = {{&groupEmoji, "002_1", "wave"}, {&groupLocation, "map?1%2c2", "here"}};
    for (const auto& c : group) {
        GroupMsgRecord row;
        ASSERT_EQ(DBMessage::DB_MSG_GetSingleGroupMsgRecord("", "g5", c.message->m_strMsgID, row), 1);
        CMessage back;
        back.ConvertFromDB(row);
        EXPECT_EQ(back.m_multiMediaInfo.m_strContent, c.content);
        EXPECT_EQ(back.m_multiMediaInfo.m_strRemark, c.remark);
    }
}

TEST_F(MessageStoreRecords, OneToManyWritesARowAndAFileCopyPerReceiver)
{
    CMessage m = Received(MessageKind_OneToMore, kMe, "a b");
    m.m_strMsgID = "mm1";
    m.m_receiverList = CMessagePartnerList("13800000000,20002", "X,Y");
    m.m_iMsgContentType = 2;
    m.m_multiMediaInfo.m_eType = MultiMedia_Video;
    m.m_multiMediaInfo.m_strUUID = "mm1.mp4";
    const QString video = UserFolder("Video") + "mm1.mp4";
    // The folders must exist before the source files are written, and the files must be there
    // before saving, because saving copies them for each receiver.
    QDir().mkpath(UserFolder("Video"));
    QDir().mkpath(UserFolder("Image"));
    ASSERT_TRUE(WriteFile(video, "video bytes"));
    m.m_multiMediaInfo.m_strThumbnailFile = UserFolder("Image") + "mm1.jpg";
    ASSERT_TRUE(WriteFile(m.m_multiMediaInfo.m_strThumbnailFile, "frame"));

    ASSERT_EQ(m.SaveToMsgDB(), 1);
    const struct
    {
        const char* receiver;
        const char* index;
    } receivers[] = {{"+8613800000000", "mm1+8613800000000.mp4"}, {"20002", "mm120002.mp4"}};
    // Each row is stored under the receiver's normalised id. The receiver is inserted before the
    // suffix of the media name, so mm1.mp4 for 20002 becomes mm120002.mp4, and the thumbnail
    // follows the same pattern.
    for (const auto& r : receivers) {
        MessageRecordRow row;
        ASSERT_EQ(DBMessage::DB_MSG_GetSingleMsgRecord("", r.receiver, "mm1", row), 1) << r.receiver;
        // The builder did set a sequence, but the rows of a one-to-many message do not take it
        // over.
        EXPECT_TRUE(row.msgSequence.isEmpty());
        EXPECT_EQ(row.msgSendOrRecv, 1);
        EXPECT_EQ(row.msgContent, "a b");
        EXPECT_EQ(row.mediaIndex, r.index);
        ASSERT_EQ(row.mediaList.size(), 1);
        EXPECT_EQ(row.mediaList[0].mediaFilepath, UserFolder("Video") + r.index);
        EXPECT_EQ(ReadFile(UserFolder("Video") + r.index), "video bytes");
        const QString frame = QString("mm1%1.jpg").arg(r.receiver);
        EXPECT_EQ(ReadFile(UserFolder("Image") + frame), "frame") << frame.toStdString();
    }
    int type = 0;
    QString id;
    m.GetSessionID(type, id);
    // The rows are split by receiver, yet the session remains a single one for the whole list.
    EXPECT_EQ(id, "+8613800000000,20002");
}

TEST_F(MessageStoreRecords, ReceiverGoesIntoTheFileNameNotIntoADottedFolder)
{
    // A user data root with a dot in a folder name: only the file name takes the receiver.
    dbtest::Root() = tmp.path() + "/dotted.root/";
    // The test's root and the one CMessage builds paths from are moved to the same place, so
    // expected and stored paths agree.
    CMessage::SetUserDataRoot(dbtest::Root());
    CMessage m = Received(MessageKind_OneToMore, kMe, "");
    m.m_strMsgID = "mm2";
    m.m_receiverList = CMessagePartnerList("20002", "");
    m.m_iMsgContentType = 2;
    m.m_multiMediaInfo.m_eType = MultiMedia_Image;
    m.m_multiMediaInfo.m_strUUID = "mm2.jpg";
    ASSERT_TRUE(QDir().mkpath(UserFolder("Image")));
    ASSERT_TRUE(WriteFile(UserFolder("Image") + "mm2.jpg", "pic"));
    ASSERT_EQ(m.SaveToMsgDB(), 1);
    MessageRecordRow row;
    ASSERT_EQ(DBMessage::DB_MSG_GetSingleMsgRecord("", "20002", "mm2", row), 1);
    ASSERT_EQ(row.mediaList.size(), 1);
    // The receiver goes in at the dot of the file name, giving mm220002.jpg. Splitting the path at
    // its first dot would put 20002 into "dotted.root" and point to a folder that does not exist.
    EXPECT_EQ(row.mediaList[0].mediaFilepath, UserFolder("Image") + "mm220002.jpg");
    EXPECT_EQ(ReadFile(UserFolder("Image") + "mm220002.jpg"), "pic");
}

TEST_F(MessageStoreRecords, KindsWithoutRowsWriteNothing)
{
    for (int kind : {MessageKind_ShortMessage, MessageKind_Notice}) {
        // The result 0 means that no row was written, as opposed to 1 for a stored message.
        EXPECT_EQ(Received(kind, "20001", "x").SaveToMsgDB(), 0);
        EXPECT_EQ(Received(kind, "20001", "x").UpdateToMsgDB(), 0);
    }
    EXPECT_EQ(Rows("message_record1"), 0);
}

TEST_F(MessageStoreRecords, UpdateRewritesStatusAndSequence)
{
    CMessage text = Received(MessageKind_OneToOne, "20001", "hello");
    ASSERT_EQ(text.SaveToMsgDB(), 1);
    text.m_iStatus = MessageStatus_Read;
    text.m_strSeqID = "seq-new";
    // A text message has no media row: the update's result is that of its message row.
    EXPECT_EQ(text.UpdateToMsgDB(), 1);
    MessageRecordRow row;
    ASSERT_EQ(DBMessage::DB_MSG_GetSingleMsgRecord("", "20001", text.m_strMsgID, row), 1);
    EXPECT_EQ(row.msgStatus, MessageStatus_Read);
    EXPECT_EQ(row.msgSequence, "seq-new");

    CMessage picture = Received(MessageKind_OneToOne, "20001", "");
    picture.m_strMsgID = "pic";
    picture.m_iMsgContentType = 2;
    picture.m_multiMediaInfo.m_eType = MultiMedia_Image;
    picture.m_multiMediaInfo.m_strUUID = "pic.jpg";
    ASSERT_EQ(picture.SaveToMsgDB(), 1);
    // The address belongs to the media row, so this shows that an update reaches that row too and
    // not just the message row.
    picture.m_multiMediaInfo.m_strUrl = "http://f.example/new";
    EXPECT_EQ(picture.UpdateToMsgDB(), 1);
    MediaIndexRow media;
    // Media rows are looked up by the media id, pic.jpg, and not by the message id.
    ASSERT_EQ(DBMessage::DB_MSG_GetMsgMediaRecord("", "pic.jpg", media), 1);
    EXPECT_EQ(media.mediaURL, "http://f.example/new");
}

TEST_F(MessageStoreRecords, SessionEntryIsReplaced)
{
    CMessage first = Received(MessageKind_Stranger, "20001", "one");
    ASSERT_EQ(first.SaveToSessionDB(), 1);
    // Saving the session also fills m_strSessionID in the message itself.
    EXPECT_EQ(first.m_strSessionID, "20001");
    CMessage second = Received(MessageKind_Stranger, "20001", "two");
    second.m_strMsgID = "second";
    second.m_multiMediaInfo.m_strUUID = "second.jpg";
    ASSERT_EQ(second.SaveToSessionDB(), 1);
    QList<MessageSessionRow> sessions;
    ASSERT_EQ(DBMessage::DB_MSG_GetMsgSessionRecord("", "20001", sessions), 1);
    ASSERT_EQ(sessions.size(), 1);
    EXPECT_EQ(sessions[0].msgID, "second");
    EXPECT_EQ(sessions[0].IDType, 9);
    // The second message keeps the builder's content type 1 and merely gains a media id, yet the
    // entry has type 2. The session's type is therefore not a plain copy of m_iMsgContentType.
    EXPECT_EQ(sessions[0].msgType, 2);
    EXPECT_EQ(sessions[0].msgContent, "two");

    // GetSessionID returns 0 for a location but sets no session, and saving turns that into -1
    // without touching the table or m_strSessionID.
    CMessage none = Received(MessageKind_Location, "20001", "x");
    EXPECT_EQ(none.SaveToSessionDB(), -1);
    EXPECT_TRUE(none.m_strSessionID.isEmpty());
    // A one-to-many message without receivers has nothing to form a session id from, so it is
    // refused as well.
    CMessage empty = Received(MessageKind_OneToMore, kMe, "x");
    EXPECT_EQ(empty.SaveToSessionDB(), -1);
}

TEST_F(MessageStoreRecords, MultiSendRowReadsBackWithReceivers)
{
    MultiSendMessageRow row;
    // Rows may hold numbers without a prefix; parsing the list on reading adds the +86.
    row.recvAddresslist = "13800000000,20002";
    row.receiversname = "X,Y";
    row.msgID = "ms1";
    row.msgTime = "2026-12-17 09:00:00:000";
    row.msgContent = "hi";
    row.msgStatus = 2;
    row.mediaIndex = "ms1.mp4";
    MediaIndexRow media;
    media.mediaType = MultiMedia_Video;
    row.mediaList.append(media);
    CMessage m;
    m.ConvertFromDB(row);
    EXPECT_EQ(m.m_eType, MessageKind_OneToMore);
    EXPECT_EQ(m.m_receiverList.GetReceiversIDList(), "+8613800000000,20002");
    EXPECT_EQ(m.m_receiverList.GetNames(), "X,Y");
    EXPECT_EQ(m.m_fromMessagePartner.m_strID, kMe);
    EXPECT_EQ(m.m_iMsgContentType, 2);
    // For a video the thumbnail path is derived, not stored: the suffix of the media index is
    // swapped, so ms1.mp4 gives ms1.jpg in the image folder.
    EXPECT_EQ(m.m_multiMediaInfo.m_strThumbnailFile, GetSnapShootConvertPath() + "ms1.jpg");
    EXPECT_EQ(GetSnapShootConvertPath(), UserFolder("Image"));
}

TEST_F(MessageStoreRecords, QuotesInPeerTextsAreStoredAsText)
{
    // The text holds both kinds of quote and a closing bracket, so pasted into a statement it
    // would end the literal early. It is used as id, sequence and body, and the id also serves as
    // a search key.
    const QString hostile = "x'); DROP TABLE message_record1; --\"";
    CMessage m = Received(MessageKind_OneToOne, "20001", hostile);
    m.m_strMsgID = hostile;
    m.m_strSeqID = hostile;
    ASSERT_EQ(m.SaveToMsgDB(), 1);
    MessageRecordRow row;
    ASSERT_EQ(DBMessage::DB_MSG_GetSingleMsgRecord("", "20001", hostile, row), 1);
    CMessage back;
    back.ConvertFromDB(row);
    EXPECT_EQ(back.m_strMsgID, hostile);
    EXPECT_EQ(back.m_strSeqID, hostile);
    // Reading does not turn the stored form back, so the spaces stay &nbsp; here, while the id and
    // sequence with the same text return unchanged. The quotes are not altered.
    EXPECT_EQ(back.m_strBody, QString(hostile).replace(" ", "&nbsp;"));
    EXPECT_EQ(DBMessage::DB_MSG_GetMsgMsgID("", "20001", hostile), hostile);
    // The count shows that the table still exists and holds exactly the one saved row.
    EXPECT_EQ(Rows("message_record1"), 1);
}

}  // namespace
