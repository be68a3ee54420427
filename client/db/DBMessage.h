// The message stores of the user database: one-to-one messages and their media, the recent-session
// entries, group messages with their media and the group system and authorisation notices, short
// messages and one-to-many (multi-send) messages. All operations are static and keep no state; the
// records are plain values owned by the caller.
//
// Rules every operation keeps:
// - The first argument is the account (the logged-in user id). Unless an operation says otherwise it
//   is recorded as the database core's current account (dbAccount) and used for nothing else.
// - The one-to-one messages with a friend live in "message_record" followed by the last character
//   of the friend's user id, one of the ten tables message_record0 to message_record9, chosen from
//   the argument, never from a row. An id that is empty or does not end in a decimal digit names no
//   table: the operation is refused (logged at error level, result 0 or empty text) and runs no SQL.
// - Values are always bound; texts come back exactly as they were saved (client/core/GbkText.h).
// - Results: 1 success, 0 failure, unless stated otherwise. Reads append to the caller's list, or
//   overwrite the fields of the caller's record; they never clear it first. A read that finds
//   nothing is no failure.
// - A message row names its media rows in its mediaIndex column, the media indexes joined by "|"
//   (empty parts kept). One-to-one messages and session entries follow the link for msgType 2,
//   group messages for msgType 2 to 5, multi-send messages whenever mediaIndex is not empty. Each
//   index read back gives one media item, a default one when no media row has that index.
// - A save of a message with its media runs in one transaction: when any of its rows cannot be
//   written nothing of the save remains and the result is 0.
//
// All of it runs on the GUI thread over the one user connection (dataDBCon).
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

// One media item (picture, voice or video clip, file) of a message.
struct MediaIndexRow
{
    QString mediaIndex;
    int mediaType = -1;
    QString mediacontent;
    QString mediaremark;
    QString mediaSize;
    int mediatmpsize = -1;
    QString mediaFilepath;
    QString mediaURL;
    int playTime = -1;
};

// One one-to-one message with its media.
struct MessageRecordRow
{
    QString msgID;
    QString msgSequence;  // the message manager finds a sent message by it
    QString friendUserID;
    int msgSendOrRecv = -1;
    QString msgTime;  // time stamp text; messages are ordered by it as text
    int msgStatus = -1;
    int msgType = -1;  // 2: the message carries media rows
    QString msgContent;
    QString mediaIndex;  // the media indexes joined by "|"
    QList<MediaIndexRow> mediaList;
};

// IDType values of a session entry.
enum MessageSessionType {
    kSessionFriend = 1,
    kSessionGroup = 2,
    kSessionOneToMany = 3,    // a send to several friends; its sessionID lists their user ids
    kSessionGroupMember = 4,  // belongs to a group as well as to its sessionID
    kSessionStranger = 9,
};

// One recent-session entry with the media of its last message.
struct MessageSessionRow
{
    // What msgTime holds until the caller sets it: a character that no time stamp contains.
    static QString unsetTime() { return QString(QChar(0x00FF)); }

    QString msgID;
    QString sessionID;  // a friend's or stranger's user id, or the group's id
    int IDType = -1;
    QString groupID;
    QString msgTime = unsetTime();
    int msgType = -1;
    QString msgContent;
    int unreadmsg = -1;
    QString mediaIndex;
    QString receiversname;
    QList<MediaIndexRow> mediaList;
};

// One group message (or group notice, DBGpNotes.h) with its media.
struct GroupMsgRecord
{
    QString msgID;
    QString msgSequence;
    QString groupID;
    QString memberUserID;
    QString msgTime;
    int msgType = -1;  // 2 to 5: the message carries media rows
    QString msgContent;
    QString mediaIndex;
    QString memberName;
    int msgRecvFlag = -1;  // 1 received and not read yet, 0 read
    int msgSendOrRecv = -1;
    int msgStatus = -1;
    QList<MediaIndexRow> mediaList;
};

struct GroupSysInfoRow
{
    QString groupID;
    QString groupName;
    QString memberUserID;
    QString memberNick;
    QString msgTime;
    QString msgContent;
};

struct AuthorizeInfoRow
{
    QString msgTime;
    QString msgContent;
};

// One short message to a mobile number.
struct ShortMessageRow
{
    QString msgID;
    QString msgSequence;
    QString recvMSISDN;  // the receiver's mobile number
    int msgSendOrRecv = -1;
    QString msgTime;
    int msgStatus = -1;
    QString msgContent;
};

// One message sent to a list of receivers, identified by recvAddresslist and msgID together.
struct MultiSendMessageRow
{
    QString recvAddresslist;  // the receivers' ids
    QString msgID;
    QString msgSequence;
    QString msgTime;
    QString msgContent;
    int msgStatus = -1;
    QString mediaIndex;
    QString receiversname;
    QList<MediaIndexRow> mediaList;
};

class DBMessage
{
public:
    // ---- One-to-one messages (message_record0..9) and their media (MediaIndex) -------------------

    // Saves `row` into the friend's table, replacing a stored message of the same msgID together
    // with its old media rows. For msgType 2 the media items are saved too, item i under the i-th
    // part of row.mediaIndex (as many as both have; the items' mediaIndex fields are set). 0 without
    // a user connection or when any row cannot be written (nothing of the save remains).
    static int DB_MSG_SaveMsgRecord(const QString& account, const QString& friendUserID,
                                    MessageRecordRow& row);
    // Inserts one media row (never looks for one with the same index). 0 without a user connection
    // or on a database error.
    static int DB_MSG_SaveMediaMsgRecord(const QString& account, const MediaIndexRow& row);
    // 1 when the friend's table has a message `msgID`, else 0 (also on an error).
    static int DB_MSG_checkSingleMsgRecord(const QString& account, const QString& friendUserID,
                                           const QString& msgID);
    // Appends the friend's messages: ordered by msgTime then msgSendOrRecv, `limit` of them after
    // `offset` (a negative limit: all), the page newest first. The select's result.
    static int DB_MSG_GetMsgRecord(const QString& account, const QString& friendUserID,
                                   QList<MessageRecordRow>& out, int limit, int offset);
    // Appends the messages of every friend table that the own user sent (msgSendOrRecv 1) and that
    // stand at one of `statuses`, with their media; table by table, each table's newest first.
    // 0 without a user connection, else 1.
    static int DB_MSG_GetOwnMsgRecordsByStatus(const QString& account, const QList<int>& statuses,
                                               QList<MessageRecordRow>& out);
    // Writes message `msgID` into `out` (unchanged when there is none) and appends its media.
    static int DB_MSG_GetSingleMsgRecord(const QString& account, const QString& friendUserID,
                                         const QString& msgID, MessageRecordRow& out);
    // Writes the media row of `mediaIndex` into `out` (unchanged when there is none).
    static int DB_MSG_GetMsgMediaRecord(const QString& account, const QString& mediaIndex,
                                        MediaIndexRow& out);
    // The msgID of the newest message with `msgSequence`, or empty text. Does not record the account.
    static QString DB_MSG_GetMsgMsgID(const QString& account, const QString& friendUserID,
                                      const QString& msgSequence);
    // The msgID of a message received from the friend under `msgSequence`, or empty text: what
    // the friend sent, never one's own message under the same id. Does not record the account.
    static QString DB_MSG_GetReceivedMsgID(const QString& account, const QString& friendUserID,
                                           const QString& msgSequence);
    static int DB_MSG_ChangeMsgStatus(const QString& account, const QString& friendUserID,
                                      const QString& msgID, int status);
    // Sets msgTime and msgSequence (when not null) and msgStatus (when 0 or more) of message
    // row.msgID; 0 when row.msgID is null or nothing is set. Does not record the account.
    static int DB_MSG_UpdateMsgRecord(const QString& account, const QString& friendUserID,
                                      const MessageRecordRow& row);
    // Sets the media fields of `values` that are set (texts not null, integers 0 or more) in the
    // media rows of `mediaIndex`; 0 when values.mediaIndex is empty.
    static int DB_MSG_UpdateMsgMediaRecord(const QString& account, const QString& mediaIndex,
                                           const MediaIndexRow& values);
    // Deletes message `msgID` and the media rows its mediaIndex names. 1 also without a user
    // connection (nothing to delete); 0 when a deletion fails.
    static int DB_MSG_DeleteMsgRecord(const QString& account, const QString& friendUserID,
                                      const QString& msgID);
    // Deletes the friend's session entries, every message of the friend and the media rows they
    // name, in one transaction. -1 for an empty id; 1 also without a user connection; 0 on failure.
    static int DB_MSG_DeleteOneFriendMsgsRecord(const QString& account, const QString& friendUserID);

    // ---- Recent-session entries (MessageSession) ---------------------------------------------

    // Inserts `row` (never replaces: the caller deletes the old entry first). Its media are not
    // saved here. 0 without a user connection or when the row cannot be written.
    static int DB_MSG_SaveMsgSessionRecord(const QString& account, const MessageSessionRow& row);
    // The same as DB_MSG_SaveMediaMsgRecord.
    static int DB_MSG_SaveMediaMsgSessionRecord(const QString& account, const MediaIndexRow& row);
    // Appends the entries (ordered by msgTime, at most 100): all of them; those of `sessionID`; those
    // of `sessionID` with `IDType`.
    static int DB_MSG_GetMsgSessionRecord(const QString& account, QList<MessageSessionRow>& out);
    static int DB_MSG_GetMsgSessionRecord(const QString& account, const QString& sessionID,
                                          QList<MessageSessionRow>& out);
    static int DB_MSG_GetMsgSessionRecord(const QString& account, const QString& sessionID, int IDType,
                                          QList<MessageSessionRow>& out);
    // Appends the strangers' entries (IDType 9).
    static int DB_MSG_GetStrangerMsgSessionRecord(const QString& account, QList<MessageSessionRow>& out);
    // Deletes the entries of `sessionID`; for IDType 4 only the one of that group and type, for
    // IDType 3 only the send to many of that sessionID (a send to one friend has his user id as
    // sessionID, which is not his own conversation's entry).
    static int DB_MSG_DeleteMsgSessionRecord(const QString& account, const QString& groupID,
                                             const QString& sessionID, int IDType);
    // Writes the IDType of the entries of `sessionID` into `IDType` (the last wins; unchanged when
    // there is none).
    static int DB_MSG_GetMsgSessionType(const QString& sessionID, int& IDType);
    // Sets the IDType of every entry of `sessionID`.
    static int DB_MSG_SetMsgSessionType(const QString& sessionID, int IDType);
    // Sets the unread count of every entry of `sessionID` (kept for the recent list of the next run).
    static int DB_MSG_SetMsgSessionUnread(const QString& sessionID, int unread);

    // ---- Group messages (GroupMessage), their media (GroupMediaMap) and notices ----------------

    // Saves `row` (a second save stores a second row); for msgType 2 to 5 its media items first, as
    // DB_MSG_SaveMsgRecord does. `groupID` is not used: the row's groupID counts.
    static int DB_MSG_SaveGroupMsgRecord(const QString& account, const QString& groupID, GroupMsgRecord& row);
    // Inserts one media row into GroupMediaMap. 0 without a user connection or when it cannot be
    // written.
    static int DB_MSG_SaveGroupMediaMsgRecord(const QString& account, const MediaIndexRow& row);
    // Appends all of the group's messages, newest first (`limit` and `offset` have no effect).
    static int DB_MSG_GetGroupMsgRecord(const QString& account, const QString& groupID,
                                        QList<GroupMsgRecord>& out, int limit, int offset);
    // Appends the group's messages with msgRecvFlag `recvFlag`, newest first.
    static int DB_MSG_GetGroupUnReadMsgRecord(const QString& account, const QString& groupID, int recvFlag,
                                              QList<GroupMsgRecord>& out);
    // The number of the group's messages with msgRecvFlag `recvFlag`; 0 on failure.
    static int DB_MSG_GetGroupMsgRecordUnReadCount(const QString& account, const QString& groupID,
                                                   int recvFlag);
    // Turns msgRecvFlag `recvFlag` of the group's messages into 0 (or into 1 when `recvFlag` is 0).
    static int DB_MSG_UpdateGroupMsgRecordMsgRecvFlag(const QString& account, const QString& groupID,
                                                      int recvFlag);
    static int DB_MSG_GetSingleGroupMsgRecord(const QString& account, const QString& groupID,
                                              const QString& msgID, GroupMsgRecord& out);
    static int DB_MSG_GetGroupMediaMsgRecord(const QString& account, const QString& mediaIndex,
                                             MediaIndexRow& out);
    // Does not record the account.
    static QString DB_MSG_GetGroupMsgID(const QString& account, const QString& groupID,
                                        const QString& msgSequence);
    // The msgID of the message of the member `memberUserID` in the group under `msgSequence`, or
    // empty text: another member's message under the same id is not it. Does not record the
    // account.
    static QString DB_MSG_GetMemberGroupMsgID(const QString& account, const QString& groupID,
                                              const QString& memberUserID, const QString& msgSequence);
    // Sets msgTime and msgSequence (when not null); 0 without msgID. Does not record the account.
    static int DB_MSG_UpdateGroupMsgRecord(const QString& account, const QString& groupID,
                                           const GroupMsgRecord& row);
    static int DB_MSG_UpdateGroupMediaRecord(const QString& account, const QString& mediaIndex,
                                             const MediaIndexRow& values);
    static int DB_MSG_ChangeGroupMsgStatus(const QString& account, const QString& groupID,
                                           const QString& msgID, int status);
    // Deletes message `msgID` of the group and the media rows it names.
    static int DB_MSG_DeleteGroupMsgRecrod(const QString& account, const QString& groupID,
                                           const QString& msgID);
    // Deletes every message of the group with its media, in one transaction; 0 when the group has no
    // message or a deletion fails (then nothing is deleted). The group's session entry stays.
    static int DB_MSG_DeleteGroupMsgRecrodList(const QString& account, const QString& groupID);
    static int DB_MSG_SaveGroupSysInfo(const QString& account, const GroupSysInfoRow& row);
    static int DB_MSG_GetGroupSysInfo(const QString& account, const QString& groupID,
                                      QList<GroupSysInfoRow>& out);
    static int DB_MSG_SaveAuthorizeInfo(const QString& account, const AuthorizeInfoRow& row);
    static int DB_MSG_GetAuthorizeInfo(const QString& account, QList<AuthorizeInfoRow>& out);

    // ---- Short messages (ShortMessage) and multi-send messages (MultiSendMessage) -------------

    static int DB_MSG_SaveSingleSMSRecord(const QString& account, const ShortMessageRow& row);
    // Saves every row in one transaction (opening the user connection when there is none): 1, or 0
    // for an empty list or when a row cannot be written (then none is kept).
    static int DB_MSG_SaveSMSRecord(const QString& account, const QList<ShortMessageRow>& rows);
    // Appends every short message in database order.
    static int DB_MSG_GetSMSRecord(const QString& account, QList<ShortMessageRow>& out);
    static int DB_MSG_DeleteSmsMsgRecord(const QString& account, const QString& msgID);
    // Saves `row`; when its mediaIndex is not null its media items into MediaIndex first, as
    // DB_MSG_SaveMsgRecord does.
    static int DB_MSG_SaveMultiSendMessage(const QString& account, MultiSendMessageRow& row);
    // Appends `limit` messages after `offset`, newest first.
    static int DB_MSG_GetMultiSendMessage(const QString& account, QList<MultiSendMessageRow>& out, int limit,
                                          int offset);
    static int DB_MSG_GetSingleMultiSendMessage(const QString& account, const QString& msgID,
                                                MultiSendMessageRow& out);
    // Sets msgStatus (0 or more), msgSequence and msgTime (not null) of the row of row.recvAddresslist
    // and row.msgID; 0 when row.msgID is empty.
    static int DB_MSG_UpdateMultiSendMessage(const QString& account, const MultiSendMessageRow& row);
    static int DB_MSG_DeleteMultiSendMessage(const QString& account, const QString& msgID,
                                             const QString& recvAddresslist);
    // Does not record the account.
    static QString DB_MSG_GetMultiSendMessageMsgID(const QString& account, const QString& recvAddresslist,
                                                   const QString& msgSequence);
};
