// One chat message as the program holds it from its creation (by a window or the receive path)
// until it is shown, stored, queued, resent or read back: the head CMessageIndex (id, parties,
// kind, send bookkeeping) and CMessage with the content, status and medium. Plain values passed by
// value and as signal arguments (registered meta type). CMessage also writes itself into the
// message tables and computes the recent-session entry it belongs to.
//
// The kind (m_eType) decides table, session and sender:
//   kind  what                         tables                       session (type, id)
//   1     one-to-one                   one-to-one row + media       1, peer user id
//   2     short message                nothing (its own table)      none
//   3     group                        group row + media            2, group id
//   4     group table, no session      as 3                         failure (-1)
//   5     one-to-many                  one one-to-one row each      3, receivers
//   6     one-to-one with a non-friend as 1                         9, peer user id
//   7/8   one-to-one location / emoji  one-to-one row + media       none
//   9/10  group emoji / location       group row + media            none
//   11    received recommendation      nothing                      none
//   12    group notice                 a group-notes row            none
#pragma once

#include "client/logic/Message/CMessagePartner.h"
#include "client/logic/Message/CMultiMediaInfo.h"

#include <QtCore/QMetaType>
#include <QtCore/QString>

struct MessageRecordRow;
struct GroupMsgRecord;
struct MultiSendMessageRow;

// Status of a message: -1 until a send starts, then 1, then 2 or 101; 3 and 4 with receipts (4 is
// final).
enum MessageStatus : int {
    MessageStatus_Unset = -1,
    MessageStatus_Sending = 1,
    MessageStatus_Sent = 2,
    MessageStatus_Delivered = 3,
    MessageStatus_Read = 4,
    MessageStatus_Failed = 101,
};

// Kinds of a message (CMessageIndex::m_eType), see the table above.
enum MessageKind : int {
    MessageKind_OneToOne = 1,
    MessageKind_ShortMessage = 2,
    MessageKind_Group = 3,
    MessageKind_GroupNoSession = 4,
    MessageKind_OneToMore = 5,
    MessageKind_Stranger = 6,
    MessageKind_Location = 7,
    MessageKind_Emoji = 8,
    MessageKind_GroupEmoji = 9,
    MessageKind_GroupLocation = 10,
    MessageKind_Notice = 11,
    MessageKind_GroupNotice = 12,
};

class CMessageIndex
{
public:
    QString GetID() const { return m_strMsgID; }
    int GetKind() const { return m_eType; }
    QString ToString() const;

    QString m_strMsgID;
    CMessagePartner m_fromMessagePartner;
    CMessagePartner m_toMessagePartner;
    // The sender's display name when the one who made the record knows it (a group row keeps the
    // member's name); empty otherwise. The message view titles the message with it.
    QString m_strSenderName;
    int m_eType = MessageKind_OneToOne;
    QString m_strPeerUserID;   // set by MakeOneToOneMessageIndex
    QString m_strPeerGroupID;  // set by MakeGroupMessageIndex
    CMessagePartnerList m_receiverList;
    int m_iSendCount = 0;
    // When the send queue first took the message (its own count, 0 before): what waits goes out
    // in this order.
    quint64 m_iQueueOrder = 0;
    bool m_bResendable = true;
};

// Look-up keys of stored messages: kind 1 with the peer, kind 3 with the group.
CMessageIndex MakeOneToOneMessageIndex(const QString& msgId, const QString& peerUserId);
CMessageIndex MakeGroupMessageIndex(const QString& msgId, const QString& groupId);

class CMessage : public CMessageIndex
{
public:
    // The sender's user id when it is not the own id, else the receiver's.
    QString GetPeerUserID() const;
    // The group id of the same party.
    QString GetPeerGroupID() const;
    // 1 when the own user sent the message, else 2.
    int GetSendOrRecv() const;
    // A picture, voice clip, video or location (an emoji is not).
    bool IsMediaMessage() const;
    // The message type is none of "chat", "im-usage", "im-locshare", "im-recommend".
    bool IsPlainImType() const;

    // The local file of a picture, voice clip or video: the own image, audio or video folder
    // (created when missing) followed by m_strUUID; empty for other media types.
    static QString GetMsgMultiMediaFilePath(const CMultiMediaInfo& media);
    // The own image, video and audio folders below the user data root, created when missing.
    static QString GetImageFolder();
    static QString GetVideoFolder();
    static QString GetAudioFolder();

    // The recent-session entry of the message (type, id) by kind; 0, or -1 for kind 4. Other
    // kinds without a session leave both untouched.
    int GetSessionID(int& sessionType, QString& sessionId) const;

    // Writes the message into the message tables by kind: the result of the last store call (1
    // success, 0 failure), 0 for the kinds that write nothing.
    int SaveToMsgDB() const;
    // Rewrites the stored rows of kinds 1, 3, 4, 5 and 6; 0 for other kinds.
    int UpdateToMsgDB() const;
    // Replaces the recent-session entry; the save's result, -1 when the message has no session.
    int SaveToSessionDB();

    // Fill the message from a stored row: one-to-one (kind 1), group (kind 3) or multi-send (kind
    // 5). They first take the own id and user data root from the current user. Return 0.
    int ConvertFromDB(const MessageRecordRow& row);
    int ConvertFromDB(const GroupMsgRecord& row);
    int ConvertFromDB(const MultiSendMessageRow& row);

    // Texts shared by every message: the own user id, the user data root and the owner text
    // passed first to every store call (nothing sets it: it stays empty).
    static void SetMyID(const QString& id);
    static void SetUserDataRoot(const QString& root);
    static void SetDBOwner(const QString& owner);
    static QString GetMyID();
    static QString GetUserDataRoot();
    static QString GetDBOwner();

    QString ToString() const;

    QString m_strTime;           // "yyyy-MM-dd hh:mm:ss:zzz"
    QString m_strSeqID;          // the XMPP component's id of the send, stored as msgSequence
    int m_iMsgContentType = -1;  // 1 text, 2 medium, emoji or location, 6 headline notice
    QString m_strBody;
    QString m_strReportRequest;
    QString m_strMsgType;
    int m_iStatus = MessageStatus_Unset;
    int m_iGroupPolicy = -1;
    int m_iRecvFlag = -1;
    CMultiMediaInfo m_multiMediaInfo;
    QString m_strPerson;  // "person" when the sender's card is carried
    QString m_strPersonNick;
    QString m_strPersonLogo;
    QString m_strPersonSign;
    QString m_strPersonMobile;
    QString m_strPersonEmail;
    int m_iReasonCode = -1;
    QString m_strNoticeState;
    bool m_bNoticeFlag = false;
    QString m_strEmojiAlt;
    QString m_strEmojiTtid;
    bool m_bNewArrival = true;
    bool m_bNoSession = false;
    QString m_strSessionID;
};

Q_DECLARE_METATYPE(CMessage)
Q_DECLARE_METATYPE(CMessageIndex)

// Registers CMessage and CMessageIndex for queued connections; start-up calls it once.
void RegisterMessageMetaTypes();
