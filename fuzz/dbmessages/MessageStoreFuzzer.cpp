// Message ids, friend and group ids, texts and media index lists arrive from peers: whatever they
// hold, saving, reading, updating and deleting messages with them must end in results, never in a
// crash, and whatever was saved must read back unchanged.
#include "client/core/KovPathFunctions.h"
#include "client/db/DBAPI.h"
#include "client/db/DBGpNotes.h"
#include "client/db/DBMessage.h"
#include "fuzz/common/FuzzTemp.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

QString Root()
{
    static const QString root =
        QString::fromStdString(FuzzTempFolder() + "/mirel-fuzz-messages-" + std::to_string(::getpid()) + "/");
    return root;
}

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

// The input is up to five fields separated by 0x1F: friend id, message id, content, media index
// list, group id. A field may hold any bytes (read as UTF-8 with replacement).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool opened = [] {
        SetUserDataRootSource(&Root);
        return DBAPI::init("fuzz") == 1;
    }();
    if (!opened)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const QList<QByteArray> parts = bytes.split('\x1f');
    auto field = [&](int i) { return i < parts.size() ? QString::fromUtf8(parts.at(i)) : QString(""); };
    const QString friendId = field(0);
    const QString id = field(1);
    const QString content = field(2);
    const QString mediaIndex = field(3);
    const QString groupId = field(4);

    MessageRecordRow row;
    row.msgID = id;
    row.msgSequence = id;
    row.friendUserID = friendId;
    row.msgType = 2;
    row.msgContent = content;
    row.mediaIndex = mediaIndex;
    row.mediaList.append(MediaIndexRow());
    row.mediaList.append(MediaIndexRow());
    // Every non-empty friend id names a table: ids that end in a digit use it, the others the
    // table of their last character's code, so only an empty id is refused.
    const int saved = DBMessage::DB_MSG_SaveMsgRecord("fuzz", friendId, row);
    Require(saved == (friendId.isEmpty() ? 0 : 1));
    if (saved == 1) {
        MessageRecordRow read;
        Require(DBMessage::DB_MSG_GetSingleMsgRecord("fuzz", friendId, id, read) == 1);
        Require(read.msgContent == content && read.mediaIndex == mediaIndex);
        QList<MessageRecordRow> page;
        DBMessage::DB_MSG_GetMsgRecord("fuzz", friendId, page, 5, 0);
        Require(DBMessage::DB_MSG_GetMsgMsgID("fuzz", friendId, id) == id);
        row.msgStatus = 3;
        DBMessage::DB_MSG_UpdateMsgRecord("fuzz", friendId, row);
        Require(DBMessage::DB_MSG_DeleteMsgRecord("fuzz", friendId, id) == 1);
    }

    GroupMsgRecord group;
    group.msgID = id;
    group.groupID = groupId;
    group.msgType = 3;
    group.msgContent = content;
    group.mediaIndex = mediaIndex;
    group.mediaList.append(MediaIndexRow());
    Require(DBMessage::DB_MSG_SaveGroupMsgRecord("fuzz", groupId, group) == 1);
    Require(DBGpNotes::AddOneNote("fuzz", groupId, group) == 1);
    GroupMsgRecord last_;
    Require(DBGpNotes::GetLastNote("fuzz", groupId, last_) == 1);
    Require(last_.msgContent == content && last_.groupID == groupId);
    Require(DBMessage::DB_MSG_GetGroupMsgRecordUnReadCount("fuzz", groupId, -1) == 1);
    DBMessage::DB_MSG_DeleteGroupMsgRecrodList("fuzz", groupId);
    DBGpNotes::DelMulNotes("fuzz", groupId);

    MessageSessionRow session;
    session.sessionID = friendId;
    session.groupID = groupId;
    session.msgContent = content;
    Require(DBMessage::DB_MSG_SaveMsgSessionRecord("fuzz", session) == 1);
    DBMessage::DB_MSG_DeleteOneFriendMsgsRecord("fuzz", friendId);
    DBMessage::DB_MSG_DeleteMsgSessionRecord("fuzz", groupId, friendId, kSessionGroupMember);
    // Nothing is left behind for the next input.
    for (const char* table : {"MessageSession", "MediaIndex", "GroupMediaMap", "GroupMessage", "GroupNote"})
        dataDBCon->execute_nonquery(std::string("delete from ") + table);
    return 0;
}
