// CMessage's rows in the message tables: writing and rewriting them by kind, the recent-session
// entry, and reading a message back from a stored row.
#include "client/logic/Message/CMessage.h"

#include "client/core/KovPathFunctions.h"
#include "client/core/KovPictureFunctions.h"
#include "client/core/PeerPathNames.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/db/DBGpNotes.h"
#include "client/db/DBMessage.h"
#include "client/logic/Message/GroupMemberNames.h"
#include "client/logic/Message/MessageEnvironment.h"

#include <QtCore/QFileInfo>
#include <QtCore/QStringList>

namespace {

// `name` with `receiver` inserted before its first "." (appended when it has none).
QString InsertBeforeFirstDot(const QString& name, const QString& receiver)
{
    // The receiver goes before the dot so that the extension survives: "ab.mp4" with "77" becomes
    // "ab77.mp4", and "ab" becomes "ab77".
    const int dot = name.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return name + receiver;
    return name.left(dot) + receiver + name.mid(dot);
}

// The same inside the file name of `path` only: a "." in a folder name stays where it is.
QString InsertIntoFileName(const QString& path, const QString& receiver)
{
    // Both separators are accepted. Without one, sep is -1, so left(0) is empty and mid(0) is the
    // whole text, which is then treated as a bare file name.
    const int sep = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.left(sep + 1) + InsertBeforeFirstDot(path.mid(sep + 1), receiver);
}

// Turns blanks and line breaks into markup for the stored body: "a b", a line break and "c" become
// "a&nbsp;b<br/>c". Neither replacement adds a character that the other looks for, so their order
// does not matter. Other characters, "<" and "&" included, stay as they are.
QString ToStoredOneToOneBody(QString body)
{
    body.replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
    body.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
    return body;
}

// Fills the fields that all kinds share. The caller adds the file path and play time, or the
// content and remark, as its kind needs them.
MediaIndexRow MediaRow(const CMultiMediaInfo& media, const QString& mediaIndex)
{
    MediaIndexRow row;
    row.mediaIndex = mediaIndex;
    row.mediaURL = media.m_strUrl;
    row.mediaSize = media.m_strFileSize;
    row.mediaType = media.m_eType;
    return row;
}

// A receiver's copy that is there already comes from an earlier attempt of the same message.
void CopyMedia(const QString& source, const QString& target)
{
    if (!target.isEmpty() && QFileInfo::exists(target))
        return;
    // A failed copy is only logged. It does not change the result of SaveToMsgDB, which comes from
    // the store call for the row.
    if (!CopyLocalFile(source, target))
        RCS_LOG(1, "CMessage::SaveToMsgDB", "%s", "Copy Video file failed!");
}

// A group message sent again (after a refusal, a time-out or a reconnect) keeps the row of its
// first send; the send's outcome updates that row. True when `row` is such a message's and its
// row is there.
bool SentGroupRowStored(const QString& owner, const GroupMsgRecord& row)
{
    // Received messages are not looked up. An empty id has to be ruled out because it would equal
    // the id of a record that the look-up left unfilled, and the message would pass for stored.
    if (row.msgSendOrRecv != 1 || row.msgID.isEmpty())
        return false;
    GroupMsgRecord stored;
    // The call's own result is not used: whether the row exists is decided by comparing the id
    // that came back.
    DBMessage::DB_MSG_GetSingleGroupMsgRecord(owner, row.groupID, row.msgID, stored);
    return stored.msgID == row.msgID;
}

}  // namespace

namespace {

// The one-to-one row of kinds 1 and 6 (and the base of 7 and 8).
MessageRecordRow OneToOneRow(const CMessage& m)
{
    // Peer and direction come from the message's partners and the shared own id, so that id has to
    // be set before a row is built. The media list gets exactly one entry, even for a plain text,
    // which lets callers use mediaList.first() without a check.
    MessageRecordRow row;
    row.msgID = m.m_strMsgID;
    row.msgSequence = m.m_strSeqID;
    row.friendUserID = m.GetPeerUserID();
    row.msgSendOrRecv = m.GetSendOrRecv();
    row.msgTime = m.m_strTime;
    row.msgStatus = m.m_iStatus;
    row.msgType = m.m_iMsgContentType;
    row.msgContent = m.m_strBody;
    row.mediaIndex = m.m_multiMediaInfo.m_strUUID;
    MediaIndexRow media = MediaRow(m.m_multiMediaInfo, m.m_multiMediaInfo.m_strUUID);
    media.mediaFilepath = CMessage::GetMsgMultiMediaFilePath(m.m_multiMediaInfo);
    media.playTime = m.m_multiMediaInfo.m_iPlayTime;
    row.mediaList.append(media);
    return row;
}

// Builds the row for the group kinds, the group notice included. The member is the sender, also
// when that is the own user, and the member's name is looked up by group and member id rather than
// taken from m_strSenderName. As in OneToOneRow, the media list has exactly one entry.
GroupMsgRecord GroupRow(const CMessage& m)
{
    GroupMsgRecord row;
    row.msgID = m.m_strMsgID;
    row.msgSequence = m.m_strSeqID;
    row.groupID = m.GetPeerGroupID();
    row.memberUserID = m.m_fromMessagePartner.GetUserID();
    row.msgTime = m.m_strTime;
    row.msgType = m.m_iMsgContentType;
    row.msgContent = m.m_strBody;
    row.msgSendOrRecv = m.GetSendOrRecv();
    row.msgStatus = m.m_iStatus;
    row.msgRecvFlag = m.m_iRecvFlag;
    row.mediaIndex = m.m_multiMediaInfo.m_strUUID;
    row.memberName = GroupMemberNames::DisplayName(row.groupID, row.memberUserID);
    MediaIndexRow media = MediaRow(m.m_multiMediaInfo, m.m_multiMediaInfo.m_strUUID);
    media.mediaFilepath = CMessage::GetMsgMultiMediaFilePath(m.m_multiMediaInfo);
    media.playTime = m.m_multiMediaInfo.m_iPlayTime;
    row.mediaList.append(media);
    return row;
}

// The row of one receiver of a one-to-many message: the receiver is put into the media index and
// the media file name, so each receiver has a copy of its own.
MessageRecordRow ReceiverRow(const CMessage& m, const QString& receiver)
{
    const CMultiMediaInfo& info = m.m_multiMediaInfo;
    MessageRecordRow row;
    row.msgID = m.m_strMsgID;
    row.friendUserID = receiver;
    // Marked as sent without comparing ids, as the row stands for one addressee of a message the
    // own user sends out.
    row.msgSendOrRecv = 1;
    row.msgTime = m.m_strTime;
    row.msgStatus = m.m_iStatus;
    row.msgType = m.m_iMsgContentType;
    row.msgContent = m.m_strBody;
    // With no UUID the index stays empty. Inserting the receiver into an empty name would give the
    // receiver's id alone, which would look like a medium.
    row.mediaIndex = info.m_strUUID.isEmpty() ? QString() : InsertBeforeFirstDot(info.m_strUUID, receiver);
    MediaIndexRow media = MediaRow(info, row.mediaIndex);
    const QString path = CMessage::GetMsgMultiMediaFilePath(info);
    // For a picture, clip or video without a UUID the path is just the folder, so a path that is
    // not empty does not yet prove that there is a file.
    if (!path.isEmpty() && !info.m_strUUID.isEmpty())
        media.mediaFilepath = InsertIntoFileName(path, receiver);
    media.playTime = info.m_iPlayTime;
    row.mediaList.append(media);
    return row;
}

// The list is one text with commas between the ids. Empty parts are dropped, so "a,,b" gives two
// receivers, and an empty list gives none.
QStringList Receivers(const CMessage& m)
{
    return m.m_receiverList.GetReceiversIDList().split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// Where a receiver's copy of the video frame goes: the frame's folder up to "Image" and the
// separator after it, the message id and the frame's suffix, with the receiver in the name.
QString ReceiverThumbnailPath(const CMessage& m, const QString& receiver)
{
    const QString& thumbnail = m.m_multiMediaInfo.m_strThumbnailFile;
    // The last match counts, so a folder named "Image" higher up in the path does not cut it
    // short. Each search gives -1 when nothing is found, and the larger value wins.
    int image =
        qMax(thumbnail.lastIndexOf(QLatin1String("Image/")), thumbnail.lastIndexOf(QLatin1String("Image\\")));
    if (image < 0)
        return QString();
    // 6 is the length of "Image" plus its separator. For "/d/Image/f.jpg", message id "m1" and
    // receiver "77", the folder is "/d/Image/" and the copy's name "m177.jpg".
    const QString folder = thumbnail.left(image + 6);
    return folder +
           InsertBeforeFirstDot(m.m_strMsgID + QLatin1Char('.') + GetFileSuffix(thumbnail), receiver);
}

}  // namespace

// Builds the row for the message's kind and passes it to the store. The message itself is not
// changed: escaped bodies, receiver names and replaced media indexes exist only in the row.
int CMessage::SaveToMsgDB() const
{
    const QString owner = GetDBOwner();
    switch (m_eType) {
        case MessageKind_OneToOne:
        case MessageKind_Stranger: {
            MessageRecordRow row = OneToOneRow(*this);
            // Only this kind of row gets the escaped body; the other kinds store m_strBody as it
            // is.
            row.msgContent = ToStoredOneToOneBody(m_strBody);
            return DBMessage::DB_MSG_SaveMsgRecord(owner, row.friendUserID, row);
        }
        case MessageKind_Group:
        case MessageKind_GroupNoSession: {
            GroupMsgRecord row = GroupRow(*this);
            // Reports success without writing, so a resend neither adds a second row nor
            // overwrites the status kept in the first one.
            if (SentGroupRowStored(owner, row))
                return 1;
            return DBMessage::DB_MSG_SaveGroupMsgRecord(owner, row.groupID, row);
        }
        case MessageKind_OneToMore: {
            // Stays 0 when there are no receivers. Otherwise it ends as the result for the last
            // receiver, and earlier results are overwritten.
            int result = 0;
            const QString mediaPath = GetMsgMultiMediaFilePath(m_multiMediaInfo);
            for (const QString& receiver : Receivers(*this)) {
                MessageRecordRow row = ReceiverRow(*this, receiver);
                result = DBMessage::DB_MSG_SaveMsgRecord(owner, receiver, row);
                // Texts have no file to copy, and with an empty UUID mediaPath would name the
                // folder, not a file.
                if (mediaPath.isEmpty() || m_multiMediaInfo.m_strUUID.isEmpty())
                    continue;
                // The target is the path just written into this receiver's row, so row and file
                // agree. The copy is made whatever the store call returned.
                CopyMedia(mediaPath, row.mediaList.first().mediaFilepath);
                if (m_multiMediaInfo.m_eType == MultiMedia_Video) {
                    // A video also has a still frame, which gets a copy for each receiver. That
                    // path is not part of the row.
                    const QString target = ReceiverThumbnailPath(*this, receiver);
                    if (target.isEmpty())
                        RCS_LOG(1, "CMessage::SaveToMsgDB", "%s", "Copy Video file failed!");
                    else
                        CopyMedia(m_multiMediaInfo.m_strThumbnailFile, target);
                }
            }
            return result;
        }
        case MessageKind_Location:
        case MessageKind_Emoji: {
            MessageRecordRow row = OneToOneRow(*this);
            // A location or emoji is indexed by the message id instead of a media UUID. The row
            // and its media entry have to carry the same index.
            row.mediaIndex = m_strMsgID;
            MediaIndexRow media = MediaRow(m_multiMediaInfo, m_strMsgID);
            if (m_eType == MessageKind_Location) {
                media.mediacontent = m_multiMediaInfo.m_strContent;
                media.mediaremark = m_multiMediaInfo.m_strRemark;
            } else {
                // The sticker id becomes a path below the sticker folder: a bad one is not kept.
                media.mediacontent = IsSafePeerPathName(m_strEmojiTtid, 2) ? m_strEmojiTtid : QString();
                media.mediaremark = m_strEmojiAlt;
            }
            // Replaces the entry that OneToOneRow added, so the list still holds one entry, now
            // without the file path and play time set there.
            row.mediaList = {media};
            return DBMessage::DB_MSG_SaveMsgRecord(owner, row.friendUserID, row);
        }
        case MessageKind_GroupEmoji:
        case MessageKind_GroupLocation: {
            GroupMsgRecord row = GroupRow(*this);
            if (SentGroupRowStored(owner, row))
                return 1;
            row.mediaIndex = m_strMsgID;
            // A reference into the row's list: the entry made by GroupRow is changed in place, so
            // nothing has to be put back.
            MediaIndexRow& media = row.mediaList.first();
            media.mediaIndex = m_strMsgID;
            if (m_eType == MessageKind_GroupEmoji) {
                // The same path check as for the one-to-one emoji: a refused id is stored empty,
                // while the alternative text is still kept.
                media.mediacontent = IsSafePeerPathName(m_strEmojiTtid, 2) ? m_strEmojiTtid : QString();
                media.mediaremark = m_strEmojiAlt;
            } else {
                media.mediacontent = m_multiMediaInfo.m_strContent;
                media.mediaremark = m_multiMediaInfo.m_strRemark;
            }
            return DBMessage::DB_MSG_SaveGroupMsgRecord(owner, row.groupID, row);
        }
        case MessageKind_GroupNotice: {
            GroupMsgRecord row = GroupRow(*this);
            // Notices go to the group-notes table instead of the group message table, without the
            // look-up for an earlier send.
            return DBGpNotes::AddOneNote(owner, row.groupID, row);
        }
        default:
            return 0;
    }
}

// Rebuilds the rows with the same helpers as SaveToMsgDB, so ids and media indexes match those
// saved, provided the message id, partners and UUID have not changed since. Files are not copied
// again.
int CMessage::UpdateToMsgDB() const
{
    const QString owner = GetDBOwner();
    // A message without a medium has no media row: only its message row is rewritten, so its
    // result is that of the row.
    const bool hasMedia = !m_multiMediaInfo.m_strUUID.isEmpty();
    switch (m_eType) {
        case MessageKind_OneToOne:
        case MessageKind_Stranger: {
            const MessageRecordRow row = OneToOneRow(*this);
            int result = DBMessage::DB_MSG_UpdateMsgRecord(owner, row.friendUserID, row);
            // When there is a medium, the result of its update replaces that of the message row.
            if (hasMedia)
                result = DBMessage::DB_MSG_UpdateMsgMediaRecord(owner, row.mediaIndex, row.mediaList.first());
            return result;
        }
        case MessageKind_Group:
        case MessageKind_GroupNoSession: {
            const GroupMsgRecord row = GroupRow(*this);
            int result = DBMessage::DB_MSG_UpdateGroupMsgRecord(owner, row.groupID, row);
            if (hasMedia)
                result =
                    DBMessage::DB_MSG_UpdateGroupMediaRecord(owner, row.mediaIndex, row.mediaList.first());
            return result;
        }
        case MessageKind_OneToMore: {
            int result = 0;
            for (const QString& receiver : Receivers(*this)) {
                // Yields the same index for each receiver as at the save, for example "ab77.mp4"
                // for UUID "ab.mp4" and receiver "77", so the update reaches that receiver's own
                // media row.
                const MessageRecordRow row = ReceiverRow(*this, receiver);
                result = DBMessage::DB_MSG_UpdateMsgRecord(owner, receiver, row);
                if (hasMedia)
                    result =
                        DBMessage::DB_MSG_UpdateMsgMediaRecord(owner, row.mediaIndex, row.mediaList.first());
            }
            return result;
        }
        default:
            return 0;
    }
}

int CMessage::SaveToSessionDB()
{
    int sessionType = -1;
    QString sessionId;
    // The return value is not needed: kind 4 and the kinds without a session both leave sessionId
    // empty, which the next check catches. An empty peer, group or receiver list ends there as
    // well.
    GetSessionID(sessionType, sessionId);
    if (sessionId.isEmpty()) {
        RCS_LOG(1, "CMessage::SaveToSessionDB", "%s", "Get sessionId failed!");
        return -1;
    }
    MessageSessionRow row;
    row.sessionID = sessionId;
    row.IDType = sessionType;
    row.msgID = m_strMsgID;
    row.msgTime = m_strTime;
    // Derived from the presence of a medium, not copied from m_iMsgContentType: 1 without a UUID,
    // 2 with one.
    row.msgType = m_multiMediaInfo.m_strUUID.isEmpty() ? 1 : 2;
    row.msgContent = m_strBody;
    row.mediaIndex = m_multiMediaInfo.m_strUUID;
    row.receiversname = m_receiverList.GetNames();
    // The old entry goes first, so that the session is listed once, with its newest message. Id
    // and type together name the entry, as a stranger and a one-to-one session can share an id.
    DBMessage::DB_MSG_DeleteMsgSessionRecord(GetMyID(), QString(""), sessionId, sessionType);
    const int result = DBMessage::DB_MSG_SaveMsgSessionRecord(GetDBOwner(), row);
    // Remembered whatever the save returned. This assignment is why the method is not const,
    // unlike the other two writers.
    m_strSessionID = sessionId;
    return result;
}

namespace {

// Refreshes the texts shared by all messages, not just those of the one being filled. Each
// ConvertFromDB calls it before GetMyID; otherwise rows read after a change of user would name the
// previous user as their own party.
void TakeCurrentUser()
{
    const MessageEnvironment& environment = MessageEnvironment::Get();
    CMessage::SetMyID(environment.CurrentUserId());
    CMessage::SetUserDataRoot(environment.UserDataRoot());
}

// Takes single values because the three row types have no common base. With an empty media list
// the message keeps the medium it had before the call, which matters when an object is filled a
// second time.
void FillCommon(CMessage& m, const QString& msgId, const QString& time, const QString& sequence,
                int contentType, const QString& body, int status, const QString& mediaIndex,
                const QList<MediaIndexRow>& media)
{
    m.m_strMsgID = msgId;
    m.m_strTime = time;
    m.m_strSeqID = sequence;
    m.m_iMsgContentType = contentType;
    m.m_strBody = body;
    m.m_iStatus = status;
    if (!media.isEmpty()) {
        // One message carries one medium, so further entries of the list are ignored.
        const MediaIndexRow& first = media.first();
        CMultiMediaInfo& info = m.m_multiMediaInfo;
        info.m_strUUID = first.mediaIndex;
        info.m_strUrl = first.mediaURL;
        info.m_strFileSize = first.mediaSize;
        info.m_eType = first.mediaType;
        info.m_iPlayTime = first.playTime;
        info.m_strRemark = first.mediaremark;
        info.m_strContent = first.mediacontent;
        // The frame's path is not read from the media row but worked out from the message row's
        // index: "ab.mp4" gives "ab.jpg" below the snapshot folder. Whether that file exists is
        // not checked.
        if (info.m_eType == MultiMedia_Video) {
            QString frame = mediaIndex;
            frame.remove(QStringLiteral(".mp4"));
            info.m_strThumbnailFile = GetSnapShootConvertPath() + frame + QStringLiteral(".jpg");
        }
    }
}

}  // namespace

int CMessage::ConvertFromDB(const MessageRecordRow& row)
{
    TakeCurrentUser();
    // Rows of strangers come back as kind 1 too, since both kinds are saved in the same form and
    // the row's kind is not consulted.
    m_eType = MessageKind_OneToOne;
    const CMessagePartner peer(row.friendUserID, Partner_User);
    const CMessagePartner self(GetMyID(), Partner_User);
    // 1 means sent by the own user; any other value counts as received. Placing the partners this
    // way makes GetPeerUserID and GetSendOrRecv give back what the row says.
    if (row.msgSendOrRecv == 1) {
        m_fromMessagePartner = self;
        m_toMessagePartner = peer;
    } else {
        m_fromMessagePartner = peer;
        m_toMessagePartner = self;
    }
    FillCommon(*this, row.msgID, row.msgTime, row.msgSequence, row.msgType, row.msgContent, row.msgStatus,
               row.mediaIndex, row.mediaList);
    return 0;
}

int CMessage::ConvertFromDB(const GroupMsgRecord& row)
{
    TakeCurrentUser();
    m_eType = MessageKind_Group;
    const CMessagePartner self(GetMyID(), Partner_User);
    if (row.msgSendOrRecv == 1) {
        m_fromMessagePartner = self;
        // The group id sits on the receiver here and on the sender for a received message.
        // GetPeerGroupID reads the party that is not the own user, so it finds the group in both
        // cases.
        m_toMessagePartner = CMessagePartner(QString(), Partner_Group, row.groupID);
    } else {
        m_fromMessagePartner = CMessagePartner(row.memberUserID, Partner_GroupMember, row.groupID);
        m_toMessagePartner = self;
        // Set for received messages only; for a sent one m_strSenderName is left as it was.
        m_strSenderName = row.memberName;
    }
    FillCommon(*this, row.msgID, row.msgTime, row.msgSequence, row.msgType, row.msgContent, row.msgStatus,
               row.mediaIndex, row.mediaList);
    return 0;
}

int CMessage::ConvertFromDB(const MultiSendMessageRow& row)
{
    TakeCurrentUser();
    m_eType = MessageKind_OneToMore;
    // Ids and names come from two parallel texts of the row. m_toMessagePartner is not set, as the
    // addressees of this kind are in the list alone.
    m_receiverList = CMessagePartnerList(row.recvAddresslist, row.receiversname);
    m_fromMessagePartner = CMessagePartner(GetMyID(), Partner_User);
    // The content type is derived here: 1 (text) when the row has no media index, else 2 (medium).
    FillCommon(*this, row.msgID, row.msgTime, row.msgSequence, row.mediaIndex.isEmpty() ? 1 : 2,
               row.msgContent, row.msgStatus, row.mediaIndex, row.mediaList);
    return 0;
}
