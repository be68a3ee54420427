/*
 * Builds messages from send requests, queues them and carries out each attempt the queue asks for.
 * SendMessageOut stores the message, then either starts the upload of its medium or passes it to
 * SendMsgToXmpp, which picks the one-to-one, one-to-many or group request. A text attempt ends
 * with its outcome stored; a media attempt ends with the upload merely started and the status
 * still at sending. SendOneToMoreSMMessage goes past the queue. The deletes and the recovery read
 * m_strOwner and the group request reads m_strMyID, so SetOwner and SetMyID have to come before
 * them.
 */
#include "client/logic/Message/MessageManager.h"

#include "client/api/MessageApi.h"
#include "client/api/XmppApi.h"
#include "client/core/ClientConfig.h"
#include "client/core/KovEventMgr.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/KovTextFunctions.h"
#include "client/core/UrlConfigMap.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/db/DBMessage.h"
#include "client/logic/Message/GroupMessageDocument.h"
#include "client/logic/Message/HistoryMessageManager.h"
#include "client/logic/Message/MessageEnvironment.h"
#include "client/logic/Message/MessageManagerServices.h"
#include "client/logic/Message/MessageQueue.h"
#include "platform/compframe/XSFrame.h"
#include "xml/CXML.h"

#include <QtCore/QFileInfo>

#include <algorithm>

namespace {

constexpr int kGroupSendCommand = 433;
constexpr int kMaxShortMessageReceivers = 50;
const char* const kCameraBackground = "../Resources/Skins_1/Background/Camera_Bg.png";

// Upload context kinds the media transfer results are told apart by.
constexpr int kUploadContextMedia = 3;
// Together with kUploadContextMedia this matches kUploadFrame (5) and kUploadMedium (3) of
// MediaContextKind, the kinds Process_UploadMessageResult tells results apart by, so a change here
// needs the same change there.
constexpr int kUploadContextFrame = 5;

QString BeforeAt(const QString& text)
{
    const int at = text.indexOf(QLatin1Char('@'));
    return at < 0 ? text : text.left(at);
}

}  // namespace

// Undoes the two replacements made for the message tables; a body sent again without this step
// would carry the storage markup to its receiver.
QString CMessageMgr::SentBodyFromStored(QString stored)
{
    stored.replace(QStringLiteral("<br/>"), QStringLiteral("\n"));
    stored.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    return stored;
}

void CMessageMgr::NoteReceivedThisRun(const QString& peer, const QString& msgId)
{
    auto it = m_receivedThisRun.find(peer);
    if (it == m_receivedThisRun.end())
        it = m_receivedThisRun.insert(peer, RecentMessageKeys(kReceivedKeptPerPeer));
    it->Note(msgId);
}

bool CMessageMgr::ReceivedThisRun(const QString& peer, const QString& msgId) const
{
    const auto it = m_receivedThisRun.constFind(peer);
    return it != m_receivedThisRun.constEnd() && it->Contains(msgId);
}

QList<CMessage> CMessageMgr::TakeStoredUnreadMessages(const QString& peerUserId)
{
    QList<MessageSessionRow> sessions;
    DBMessage::DB_MSG_GetMsgSessionRecord(CMessage::GetDBOwner(), peerUserId, sessions);
    int unread = 0;
    // A peer can have several session rows; the largest count is taken rather than the sum, and no
    // row at all leaves it at 0.
    for (const MessageSessionRow& session : sessions)
        unread = std::max(unread, session.unreadmsg);
    QList<CMessage> messages;
    if (unread <= 0)
        return messages;
    QList<MessageRecordRow> rows;
    HistoryMessageManager::GetInstance()->GetMsgRecordList(peerUserId, rows);
    // The rows come newest first; the newest received ones are those counted.
    for (const MessageRecordRow& row : rows) {
        if (messages.size() >= unread)
            break;
        // Own sent messages lie between the received ones and are passed over without using up the
        // count.
        if (row.msgSendOrRecv != 2)
            continue;
        // A message of this run is part of the count but has already reached the windows, so it
        // uses up one place: with a count of 3 and the newest received row from this run, 2 places
        // remain for older rows.
        if (ReceivedThisRun(peerUserId, row.msgID)) {
            --unread;
            continue;
        }
        CMessage message;
        message.ConvertFromDB(row);
        message.m_strMsgType = QStringLiteral("chat");
        message.m_strBody = SentBodyFromStored(message.m_strBody);
        messages.prepend(message);
    }
    // Clearing the count is what keeps a second call from handing over the same messages; the
    // early return above skips this because nothing is waiting then.
    DBMessage::DB_MSG_SetMsgSessionUnread(peerUserId, 0);
    return messages;
}

namespace {

CMessagePartner UserPartner(const QString& id)
{
    return CMessagePartner(id, Partner_User);
}

}  // namespace

CMessageMgr* CMessageMgr::GetInstance()
{
    // The instance is never deleted, so its destructor does not run at process end; the Detach
    // there serves managers that are destroyed, such as those of tests.
    static CMessageMgr* instance = new CMessageMgr;
    return instance;
}

CMessageMgr::CMessageMgr()
{
    KovEventMgr::GetInstance()->Attach(this);
    m_messageQueue = new MessageQueue(this);
    // One failure notice of the queue reaches three receivers, which Qt calls in the order of
    // these connects: two signals that pass the id on, then Slot_MutSendFail, which reports it as
    // a status.
    connect(m_messageQueue, &MessageQueue::SendMsgFail, this, &CMessageMgr::Signal_MessageSendFailed);
    connect(m_messageQueue, &MessageQueue::SendMsgFail, this, &CMessageMgr::OnEmitSendMsgFail);
    connect(m_messageQueue, &MessageQueue::SendMsgFail, this, &CMessageMgr::Slot_MutSendFail);
    connect(m_messageQueue, &MessageQueue::SendMsgSuccess, this, &CMessageMgr::Slot_MutSendSucc);
}

CMessageMgr::~CMessageMgr()
{
    KovEventMgr::GetInstance()->Detach(this);
    delete m_messageQueue;
}

// Called before a message is built, because CMessage keeps the own id and the data root class-wide
// and the current user may have changed since the last send. The member m_strMyID is not touched
// here.
void CMessageMgr::PrepareMessageTexts()
{
    CMessage::SetMyID(MessageEnvironment::Get().CurrentUserId());
    CMessage::SetUserDataRoot(MessageEnvironment::Get().UserDataRoot());
}

int CMessageMgr::SendOneToOneMessage(MessageSendMsgRequest request)
{
    if (request.m_strTo.isEmpty())
        return 0;
    PrepareMessageTexts();
    CMessage message;
    message.m_fromMessagePartner = UserPartner(request.m_strFrom);
    message.m_toMessagePartner = UserPartner(BeforeAt(request.m_strTo));
    message.m_eType = MessageKind_OneToOne;
    message.m_strMsgType = request.m_strType;
    message.m_strPerson = request.m_strPerson;
    message.m_strPersonNick = request.m_strNick;
    message.m_strPersonLogo = request.m_strLogo;
    message.m_strPersonSign = request.m_strSign;
    if (!request.m_strBody.isEmpty()) {
        message.m_iMsgContentType = 1;
        message.m_strBody = request.m_strBody;
    }
    CMultiMediaInfo& media = message.m_multiMediaInfo;
    // A message carries one medium: an image wins over an audio, and an audio over a video. A body
    // given along with it stays in m_strBody, but the content type becomes 2.
    if (!request.m_strImage.isEmpty() || !request.m_strAudio.isEmpty() || !request.m_strVideo.isEmpty()) {
        message.m_iMsgContentType = 2;
        media.m_iPlayTime = request.m_strPlayTime.toInt();
        if (!request.m_strImage.isEmpty()) {
            media.m_eType = MultiMedia_Image;
            media.m_strSrcFile = request.m_strImage;
        } else if (!request.m_strAudio.isEmpty()) {
            media.m_eType = MultiMedia_Audio;
            media.m_strSrcFile = request.m_strAudio;
        } else {
            media.m_eType = MultiMedia_Video;
            media.m_strSrcFile = request.m_strVideo;
            media.m_strThumbnailFile = request.m_strVideoFrame;
        }
    }
    // Checked after the media, so an emoji replaces the message kind and media type set above.
    // SendMessageOut has no upload for an emoji, so it goes out directly on the text path.
    if (!request.m_strEmojiTtid.isEmpty()) {
        message.m_strEmojiTtid = request.m_strEmojiTtid;
        message.m_strEmojiAlt = request.m_strEmojiAlt;
        message.m_iMsgContentType = 2;
        message.m_eType = MessageKind_Emoji;
        media.m_eType = MultiMedia_Emoji;
    }
    // This comes after the emoji step and so overrides its message kind: an emoji sent to a
    // stranger becomes MessageKind_Stranger, while its media type and emoji fields remain. Both
    // kinds go through SendOnetoOneMsgToXmpp.
    if (request.m_strPerson == QLatin1String("person"))
        message.m_eType = MessageKind_Stranger;
    message.m_strMsgID = request.m_strMsgId;
    return m_messageQueue->OnSendMessage(message);
}

int CMessageMgr::SendOneToMoreMessage(const QString& msgId, const QStringList& receivers, const QString& text,
                                      const CMultiMediaInfo& media)
{
    PrepareMessageTexts();
    CMessage message;
    message.m_fromMessagePartner = UserPartner(CMessage::GetMyID() + GetZorvclientXmppDomain());
    // The message is addressed to the multicast service; the real receivers travel in
    // m_receiverList, which SendOnetoMoreMsgToXmpp later splits by the form of their ids.
    message.m_toMessagePartner = UserPartner(GetMulticatJID());
    for (const QString& receiver : receivers)
        message.m_receiverList.AddPartner(UserPartner(receiver));
    message.m_eType = MessageKind_OneToMore;
    message.m_strMsgType = QStringLiteral("chat");
    if (!text.isEmpty()) {
        message.m_iMsgContentType = 1;
        message.m_strBody = text;
    }
    CMultiMediaInfo& own = message.m_multiMediaInfo;
    own.m_eType = media.m_eType;
    own.m_strSrcFile = media.m_strSrcFile;
    own.m_iPlayTime = media.m_iPlayTime;
    own.m_strFileSize = media.m_strFileSize;
    own.m_strThumbnailFile = media.m_strThumbnailFile;
    own.m_strRemark = media.m_strRemark;
    own.m_strContent = media.m_strContent;
    message.m_strMsgID = msgId;
    return m_messageQueue->OnSendMessage(message);
}

// Sends at once, without the queue: nothing is stored here, the id of the request is dropped, and
// a failed send is not repeated here.
int CMessageMgr::SendOneToMoreSMMessage(const QString&, const QStringList& receivers, const QString& text,
                                        const QString&)
{
    MessageSendMsgRequest request;
    request.m_strFrom = MessageEnvironment::Get().CurrentUserId() + GetZorvclientXmppDomain();
    request.m_strTo = GetMulticatJID();
    request.m_strType = QStringLiteral("sm");
    request.m_strReport = QStringLiteral("delivery");
    request.m_strBody = text;
    // With 60 receivers the first 50 are addressed, and the log line is the only trace of the
    // other 10.
    const int count = std::min<int>(receivers.size(), kMaxShortMessageReceivers);
    if (receivers.size() > count)
        RCS_LOG(1, "CMessageMgr::SendOneToMoreSMMessage", "only the first %d of %d receivers are addressed",
                count, static_cast<int>(receivers.size()));
    for (int i = 0; i < count; ++i) {
        const QString& receiver = receivers.at(i);
        // The length tells a user id from a phone number: up to 10 characters get the messenger's
        // own domain, 11 or more are formatted as a mobile number and get the mobile domain.
        const QString address = receiver.size() < 11 ? receiver + GetZorvclientXmppDomain()
                                                     : FormatMobileNumber(receiver) + GetMobileXmppDomain();
        request.m_addresses.append(qMakePair(address, QString()));
    }
    if (request.m_addresses.isEmpty())
        return -1;
    QString seqId;
    return Message_SendMessage(1001, request, &seqId);
}

int CMessageMgr::SendGroupPublicMessage(const QString& msgId, const QString& groupId, const QString& text,
                                        const CMultiMediaInfo& media)
{
    // Checked before anything is built or queued, so a message to an unknown group returns -1 and
    // leaves no row behind.
    if (!MessageManagerServices::Get().IsGroupExist(groupId)) {
        RCS_LOG(1, "CMessageMgr::SendGroupPublicMessage", "%s", "The group is not in groupmap!");
        return -1;
    }
    PrepareMessageTexts();
    CMessage message;
    message.m_fromMessagePartner = UserPartner(CMessage::GetMyID());
    message.m_toMessagePartner = CMessagePartner(QString(), Partner_Group, groupId);
    message.m_eType = MessageKind_Group;
    message.m_strMsgType = QStringLiteral("im-gp-public");
    message.m_iRecvFlag = 0;
    if (!text.isEmpty()) {
        message.m_iMsgContentType = 1;
        message.m_strBody = text;
    }
    if (!media.m_strSrcFile.isEmpty())
        message.m_iMsgContentType = 2;
    if (media.m_eType == MultiMedia_Emoji) {
        message.m_eType = MessageKind_GroupEmoji;
        message.m_iMsgContentType = 2;
        message.m_strEmojiAlt = media.m_strEmojiAlt;
        message.m_strEmojiTtid = media.m_strEmojiTtid;
    }
    message.m_multiMediaInfo = media;
    message.m_strMsgID = msgId;
    return m_messageQueue->OnSendMessage(message);
}

int CMessageMgr::SendMessageOut(CMessage& message)
{
    // Every kind of message passes here on every attempt. A message keeps what its first attempt
    // gave it: its time (a resend or a message a previous run left unsent keeps its place in the
    // conversation), its one row (each save replaces it) and its component id (m_strSeqID, which
    // each sender hands on so that the message goes again under it and its receiver can tell the
    // copy).
    if (message.m_strTime.isEmpty())
        message.m_strTime = GetCurrentTimeString();
    // A resend can arrive with a failed status, so the status is put back to sending before any of
    // the saves below.
    message.m_iStatus = MessageStatus_Sending;
    CMultiMediaInfo& media = message.m_multiMediaInfo;
    const int type = media.m_eType;
    // Emoji and location messages have a media type too but nothing to upload, so they take the
    // text path at the end.
    const bool uploaded = type == MultiMedia_Image || type == MultiMedia_Audio || type == MultiMedia_Video;
    if (uploaded) {
        RCS_LOG(2, "CMessageMgr::SendMessageOut", "%s", "The message is multimedia message!");
        message.m_iMsgContentType = 2;
        // The name follows from the message id and so stays the same on a resend: id 42 and suffix
        // jpg give 42.jpg.
        media.m_strUUID = message.m_strMsgID + QLatin1Char('.') + GetFileSuffix(media.m_strSrcFile);
        MessageManagerServices& services = MessageManagerServices::Get();
        CMessage* copy = nullptr;
        int started = -1;
        if (type == MultiMedia_Video) {
            media.m_strSrcFile = CMessage::GetMsgMultiMediaFilePath(media);
            message.SaveToMsgDB();
            const QFileInfo frame(media.m_strThumbnailFile);
            // A thumbnail that is missing or is the camera background picture does not count as a
            // frame. Absolute paths are compared because the constant is relative to the working
            // directory.
            const bool realFrame = !media.m_strThumbnailFile.isEmpty() && frame.exists() &&
                                   frame.absoluteFilePath() !=
                                       QFileInfo(QString::fromLatin1(kCameraBackground)).absoluteFilePath();
            if (realFrame) {
                // The upload outlives this call while the message belongs to the caller, so a heap
                // copy goes along as its context. Once the upload has started, the copy is no
                // longer this function's to delete.
                copy = new CMessage(message);
                started = services.UploadMessageFile(media.m_strThumbnailFile, kUploadContextFrame, copy,
                                                     QString(), -1);
            } else {
                RCS_LOG(1, "CMessageMgr::SendMessageOut", "%s", "The video frame file is not exist!");
                if (!QFileInfo::exists(media.m_strSrcFile)) {
                    RCS_LOG(1, "CMessageMgr::SendMessageOut", "%s", "The video frame file is not exist!");
                    return -1;
                }
                copy = new CMessage(message);
                started = services.UploadMessageFile(media.m_strSrcFile, kUploadContextMedia, copy,
                                                     message.m_strMsgID, 3);
                // The total is entered only for an upload that began; GetUploadProgress measures
                // against it and returns -1 for an id without an entry.
                if (started == 0)
                    SetUploadTotal(message.m_strMsgID, QFileInfo(media.m_strSrcFile).size());
            }
        } else {
            if (type == MultiMedia_Image) {
                const QString target = CMessage::GetMsgMultiMediaFilePath(media);
                // The copy is skipped when the image already lies at its target, as on a resend,
                // or when a file of that name is there from an earlier attempt.
                if (target != media.m_strSrcFile && !QFileInfo::exists(target) &&
                    !CopyLocalFile(media.m_strSrcFile, target)) {
                    RCS_LOG(1, "CMessageMgr::SendMessageOut", "%s", "Copy file failed!");
                    return -1;
                }
                media.m_strSrcFile = target;
            } else {
                media.m_strSrcFile = CMessage::GetMsgMultiMediaFilePath(media);
            }
            message.SaveToMsgDB();
            copy = new CMessage(message);
            started =
                services.UploadMessageFile(media.m_strSrcFile, kUploadContextMedia, copy, QString(), -1);
        }
        if (started != 0) {
            // No upload result will ever come for a refused upload: the copy goes, the message is
            // marked failed and the queue counts the attempt as failed.
            delete copy;
            message.m_iStatus = MessageStatus_Failed;
            message.UpdateToMsgDB();
            emit Signal_MessageStatus(message, MessageStatus_Failed);
            return -1;
        }
        // Started, not sent: the row stays at sending and the session list is not touched on this
        // path. The final status depends on the upload result, which comes later.
        return 0;
    }

    // Stored before it is handed on, so a process that ends between the two leaves the message at
    // status 1 for the next run to send.
    message.SaveToMsgDB();
    RCS_LOG(2, "CMessageMgr::SendMessageOut", "%s", "The message is text message");
    int result = 0;
    // Starts as failed because SendMsgToXmpp writes the status only on success.
    int status = MessageStatus_Failed;
    QString seqId;
    if (SendMsgToXmpp(message, seqId, status) != 0) {
        RCS_LOG(1, "CMessageMgr::SendMessageOut", "%s", "Send the text message failed!");
        result = -1;
    } else {
        RCS_LOG(2, "CMessageMgr::SendMessageOut", "%s", "Send the text message success");
        // The id is taken over only after success; on failure the message keeps the one it had,
        // ready for the next attempt.
        message.m_strSeqID = seqId;
    }
    message.m_iStatus = status;
    StoreSendOutcome(message);
    if (!message.m_bNoSession)
        message.SaveToSessionDB();
    if (message.m_iStatus == MessageStatus_Failed) {
        result = -1;
        emit Signal_MessageStatus(message, MessageStatus_Failed);
    }
    // Emitted after the session entry is written, so that a window reading the list again finds
    // the new state.
    if (!message.m_bNoSession)
        emit signalToRefreshRecentSessionList(message.m_strSessionID);
    return result;
}

void CMessageMgr::StoreSendOutcome(const CMessage& message)
{
    switch (message.m_eType) {
        case MessageKind_Group:
        case MessageKind_GroupNoSession:
        case MessageKind_GroupEmoji:
        case MessageKind_GroupLocation: {
            // A second save of a group message would store a second row: the stored one gets its
            // sequence, time and status instead.
            GroupMsgRecord row;
            row.msgID = message.m_strMsgID;
            row.msgSequence = message.m_strSeqID;
            row.msgTime = message.m_strTime;
            const QString group = message.GetPeerGroupID();
            DBMessage::DB_MSG_UpdateGroupMsgRecord(m_strOwner, group, row);
            DBMessage::DB_MSG_ChangeGroupMsgStatus(m_strOwner, group, message.m_strMsgID, message.m_iStatus);
            break;
        }
        default:
            message.SaveToMsgDB();  // replaces the row stored before the hand-over
            break;
    }
}

int CMessageMgr::SendMsgToXmpp(CMessage& message, QString& seqId, int& status)
{
    int result = 0;
    switch (message.m_eType) {
        case MessageKind_OneToOne:
        case MessageKind_Stranger:
        case MessageKind_Emoji:
        case MessageKind_Location:
            result = SendOnetoOneMsgToXmpp(message, seqId);
            break;
        case MessageKind_Group:
        case MessageKind_GroupEmoji:
        case MessageKind_GroupLocation:
            result = SendGroupMsgToXmpp(message, seqId);
            break;
        case MessageKind_OneToMore:
            result = SendOnetoMoreMsgToXmpp(message, seqId);
            break;
        default:
            break;
    }
    // Left as it was on failure, so the caller's starting value decides what a failed send is
    // stored as.
    if (result == 0)
        status = MessageStatus_Sent;
    return result;
}

int CMessageMgr::SendOnetoOneMsgToXmpp(CMessage& message, QString& seqId)
{
    MessageSendMsgRequest request;
    request.m_strFrom = message.m_fromMessagePartner.GetPartnerJID();
    request.m_strTo = message.m_toMessagePartner.GetPartnerJID();
    request.m_strType = message.m_strMsgType;
    request.m_strReport = QStringLiteral("all");
    request.m_strEarlierId = message.m_strSeqID;
    request.m_strBody = message.m_strBody;
    request.m_strPerson = message.m_strPerson;
    request.m_strNick = message.m_strPersonNick;
    request.m_strLogo = message.m_strPersonLogo;
    request.m_strSign = message.m_strPersonSign;
    if (!message.m_strEmojiTtid.isEmpty()) {
        request.m_strEmojiAlt = message.m_strEmojiAlt;
        request.m_strEmojiTtid = message.m_strEmojiTtid;
    }
    const CMultiMediaInfo& media = message.m_multiMediaInfo;
    // For media the request carries the server URLs, not the local files, so they must be set by
    // the time this runs; SendMessageOut uploads these three types instead of coming here
    // directly.
    if (media.m_eType == MultiMedia_Image || media.m_eType == MultiMedia_Audio ||
        media.m_eType == MultiMedia_Video) {
        request.m_strPlayTime = QString::number(media.m_iPlayTime);
        if (media.m_eType == MultiMedia_Image)
            request.m_strImage = media.m_strUrl;
        else if (media.m_eType == MultiMedia_Audio)
            request.m_strAudio = media.m_strUrl;
        else {
            request.m_strVideo = media.m_strUrl;
            request.m_strThumbnail = media.m_strThumbnailUrl;
        }
        request.m_strSize = media.m_strFileSize;
    }
    return Message_SendMessage(1001, request, &seqId);
}

int CMessageMgr::SendOnetoMoreMsgToXmpp(CMessage& message, QString& seqId)
{
    MessageSendMsgRequest im;
    im.m_strFrom = message.m_fromMessagePartner.GetUserID();
    im.m_strTo = message.m_toMessagePartner.GetUserID();
    im.m_strReport = QStringLiteral("all");
    im.m_strBody = message.m_strBody;
    // Copied at this point so that both requests share the sender, the service address, the report
    // kind and the body; type and addresses differ and are set afterwards.
    MessageSendMsgRequest sm = im;
    im.m_strType = QStringLiteral("chat");
    sm.m_strType = QStringLiteral("sm");
    const QString myId = CMessage::GetMyID();
    for (const CMessagePartner& receiver : message.m_receiverList.Partners()) {
        const QString id = receiver.GetUserID();
        // Ids of more than 10 characters count as phone numbers and go by short message, as does
        // the user's own id; the rest, such as a 9-character id, go by IM.
        if (id.size() > 10 || id == myId)
            sm.m_addresses.append(qMakePair(FormatMobileNumber(id) + GetMobileXmppDomain(), QString()));
        else
            im.m_addresses.append(qMakePair(id + GetZorvclientXmppDomain(), QString()));
    }
    const CMultiMediaInfo& media = message.m_multiMediaInfo;
    switch (media.m_eType) {
        case MultiMedia_Image:
            im.m_strImage = media.m_strUrl;
            break;
        case MultiMedia_Audio:
            im.m_strAudio = media.m_strUrl;
            im.m_strPlayTime = QString::number(media.m_iPlayTime);
            break;
        case MultiMedia_Video:
            im.m_strVideo = media.m_strUrl;
            im.m_strPlayTime = QString::number(media.m_iPlayTime);
            im.m_strVideoFrame = media.m_strThumbnailFile;
            im.m_strThumbnail = media.m_strThumbnailUrl;
            im.m_strSize = media.m_strFileSize;
            break;
        case MultiMedia_Location: {
            im.m_strType = QStringLiteral("im-locshare");
            im.m_strLocationDesc = media.m_strRemark;
            // Taking the map address off the stored link leaves the two coordinates:
            // "39.9%2c116.4" gives latitude 39.9 and longitude 116.4. The split always yields at
            // least one part, so first() and last() have an element to return.
            const QString coordinates = QString(media.m_strContent).remove(UrlConfigMap::GetMapUrl());
            const QStringList parts = coordinates.split(QStringLiteral("%2c"));
            im.m_strLatitude = parts.first();
            im.m_strLongitude = parts.last();
            break;
        }
        default:
            break;
    }
    if (im.m_addresses.isEmpty() && sm.m_addresses.isEmpty())
        return -1;
    // Both requests go when the receivers are of both kinds, so no receiver is dropped; the send
    // fails when either request fails. The queue follows the IM request's id; the short-message
    // request goes under that id with "-sm" added, so a resend of either keeps its first id.
    int result = 0;
    if (!im.m_addresses.isEmpty()) {
        im.m_strEarlierId = message.m_strSeqID;
        if (Message_SendMessage(1001, im, &seqId) != 0)
            result = -1;
    }
    if (!sm.m_addresses.isEmpty()) {
        // If the IM request got the id A7, this one goes under A7-sm. With short-message receivers
        // only, there is no IM request to share the id with, so the message's own id is used
        // unchanged.
        if (im.m_addresses.isEmpty())
            sm.m_strEarlierId = message.m_strSeqID;
        else if (!seqId.isEmpty() || !message.m_strSeqID.isEmpty())
            sm.m_strEarlierId = (seqId.isEmpty() ? message.m_strSeqID : seqId) + QStringLiteral("-sm");
        // Kept apart from seqId so that it does not overwrite the IM request's id; it becomes
        // seqId only when no IM request was made.
        QString smId;
        if (Message_SendMessage(1001, sm, &smId) != 0)
            result = -1;
        else if (im.m_addresses.isEmpty())
            seqId = smId;
    }
    return result;
}

int CMessageMgr::SendGroupMsgToXmpp(CMessage& message, QString& seqId)
{
    CXML input;
    // The sender comes from m_strMyID, which SetMyID sets and PrepareMessageTexts does not. A
    // refused id returns -1 before the command is run.
    if (!WriteGroupSendDocument(message, m_strMyID, &input)) {
        RCS_LOG(1, "CMessageMgr::SendGroupMsgToXmpp", "%s", "The group or sender id is not a bare id!");
        return -1;
    }
    CXML output;
    const int code = XSExecuteCommand(XMPP_GROUP_ID, kGroupSendCommand, &input, &output);
    if (code != 0) {
        RCS_LOG(1, "CMessageMgr::SendGroupMsgToXmpp", "The velk_braid error: %d", code);
        return -1;
    }
    // The answer's id is what the group's acknowledgement names: without it the queue could not
    // match the acknowledgement and would send the message again at every reconnect.
    output.ResetPos();
    if (output.FindElem("group")) {
        output.IntoElem();
        if (output.FindElem("id"))
            seqId = QString::fromUtf8(output.GetData().c_str());
    }
    return 0;
}

void CMessageMgr::SendMessageResponse(MessageSendReadResponse response)
{
    if (MessageManagerServices::Get().IsOffline()) {
        RCS_LOG(1, "CMessageMgr::SendMessageResponse", "%s", "User is unavailable!");
        return;
    }
    const QString suffix = GetZorvclientXmppDomain();
    // The domain is added only when missing: "alice" gets it, while an address that already
    // contains it is not given a second one.
    if (!response.m_strTo.contains(suffix))
        response.m_strTo += suffix;
    Message_SendMessageResponse(1001, response);
}

void CMessageMgr::GetHelpFromSecretary()
{
    if (MessageManagerServices::Get().IsOffline()) {
        RCS_LOG(1, "CMessageMgr::GetHelpFromSecretary", "%s", "User is unavailable!");
        return;
    }
    MessageSendMsgRequest request;
    request.m_strFrom = MessageEnvironment::Get().CurrentUserId();
    request.m_strTo = GetSecretaryAccount();
    request.m_strType = QStringLiteral("im-usage");
    request.m_strMsgId = CreateUuidString();
    SendOneToOneMessage(request);
}

bool CMessageMgr::canSMFriends(const QString& userId)
{
    if (userId.isEmpty()) {
        RCS_LOG(1, "CMessageMgr::canSMFriends", "%s", "the _IdOrNum is exceptional");
        return false;
    }
    if (userId == GetSecretaryAccount())
        return false;
    const MessageManagerServices& services = MessageManagerServices::Get();
    // Home locations 0 and 1 decide by themselves. For any other value the answer rests on the
    // user's own side: home location 1 and a number that IsMyNumRNSection accepts.
    switch (services.FriendHomeLocation(userId)) {
        case 0:
            return false;
        case 1:
            return true;
        default:
            return services.MyHomeLocation().toInt() == 1 && services.IsMyNumRNSection();
    }
}

bool CMessageMgr::IsFreeSM(const QString& idOrNumber)
{
    if (idOrNumber.isEmpty()) {
        RCS_LOG(1, "CMessageMgr::IsFreeSM", "%s", "the _IdOrNum is exceptional");
        return false;
    }
    const MessageManagerServices& services = MessageManagerServices::Get();
    const QString myId = MessageEnvironment::Get().CurrentUserId();
    QString userId = idOrNumber;
    // A value of 11 characters is taken as a phone number and must lead to a friend's user id,
    // which FriendBoundToNumber writes into userId; an unbound number gives false. Any other
    // length is used as a user id directly.
    if (idOrNumber.size() == 11 && !services.FriendBoundToNumber(idOrNumber, userId))
        return false;
    if (userId == myId)
        return services.MyHomeLocation() == QLatin1String("1");
    return services.FriendHomeLocation(userId) == 1;
}

// The message kind decides which delete is called; a kind not listed returns -1 without touching
// the store. The database calls answer 1 for success, which this method and the two friend and
// group deletes below turn into 0, and anything else into -1.
int CMessageMgr::RemoveMessage(const CMessage& message)
{
    int stored = 0;
    switch (message.m_eType) {
        case MessageKind_OneToOne:
        case MessageKind_Stranger:
            stored =
                DBMessage::DB_MSG_DeleteMsgRecord(m_strOwner, message.GetPeerUserID(), message.m_strMsgID);
            break;
        case MessageKind_ShortMessage:
            stored = DBMessage::DB_MSG_DeleteSmsMsgRecord(m_strOwner, message.m_strMsgID);
            break;
        case MessageKind_Group:
            stored = DBMessage::DB_MSG_DeleteGroupMsgRecrod(m_strOwner, message.GetPeerGroupID(),
                                                            message.m_strMsgID);
            break;
        case MessageKind_OneToMore:
            stored = DBMessage::DB_MSG_DeleteMultiSendMessage(
                m_strOwner, message.m_receiverList.GetReceiversIDList(), message.m_strMsgID);
            break;
        default:
            return -1;
    }
    return stored == 1 ? 0 : -1;
}

int CMessageMgr::ResendStoredMessage(const CMessageIndex& key)
{
    CMessage message;
    if (GetMessageByIndex(key, message) != 0)
        return -1;
    return m_messageQueue->OnSendMessage(message);
}

int CMessageMgr::DeleteFriendMessages(const QString& userId)
{
    return DBMessage::DB_MSG_DeleteOneFriendMsgsRecord(m_strOwner, userId) == 1 ? 0 : -1;
}

int CMessageMgr::DeleteGroupMessages(const QString& groupId)
{
    return DBMessage::DB_MSG_DeleteGroupMsgRecrodList(m_strOwner, groupId) == 1 ? 0 : -1;
}

// Both copies have to agree: the manager's own queries use m_strOwner, while
// TakeStoredUnreadMessages asks by the class-wide owner of CMessage.
void CMessageMgr::SetOwner(const QString& owner)
{
    m_strOwner = owner;
    CMessage::SetDBOwner(owner);
}

void CMessageMgr::SetMyID(const QString& id)
{
    m_strMyID = id;
    CMessage::SetMyID(id);
}

void CMessageMgr::Slot_MutSendSucc(const QString& msgId)
{
    if (msgId.isEmpty()) {
        RCS_LOG(1, "CMessageMgr::Slot_MutSendSucc", "%s", "消息Id为空");
        return;
    }
    emit signalMulSendStatus(msgId, MessageStatus_Sent);
}

void CMessageMgr::Slot_MutSendFail(const QString& msgId)
{
    if (msgId.isEmpty()) {
        RCS_LOG(1, "CMessageMgr::Slot_MutSendFail", "%s", "消息Id为空");
        return;
    }
    emit signalMulSendStatus(msgId, 3);
}

int CMessageMgr::RecoverUnsentMessages()
{
    if (m_bRecovered)
        return 0;
    // Set before the work, so a later call returns 0 even if this one found nothing. The owner has
    // to be set by then, since the query below reads m_strOwner.
    m_bRecovered = true;
    PrepareMessageTexts();
    QList<MessageRecordRow> rows;
    DBMessage::DB_MSG_GetOwnMsgRecordsByStatus(m_strOwner, {MessageStatus_Sending, MessageStatus_Failed},
                                               rows);
    QList<CMessage> unsent;
    for (const MessageRecordRow& row : rows) {
        // A message the queue still holds would otherwise be queued a second time.
        if (m_messageQueue->Holds(row.msgID))
            continue;
        CMessage message;
        message.ConvertFromDB(row);
        if (message.IsMediaMessage())
            continue;  // a medium is resent from its chat window, once its file is checked
        unsent.append(message);
    }
    // Times are compared as text; the stable sort keeps messages with the same time in the order
    // the query returned them.
    std::stable_sort(unsent.begin(), unsent.end(),
                     [](const CMessage& a, const CMessage& b) { return a.m_strTime < b.m_strTime; });
    for (CMessage& message : unsent) {
        // SendOnetoOneMsgToXmpp copies m_strMsgType into the request, so a row that brings none
        // gets the ordinary chat type.
        if (message.m_strMsgType.isEmpty())
            message.m_strMsgType = QStringLiteral("chat");
        message.m_strBody = SentBodyFromStored(message.m_strBody);
        message.m_iSendCount = 0;
        m_messageQueue->OnSendMessage(message);
    }
    if (!unsent.isEmpty())
        RCS_LOG(2, "CMessageMgr::RecoverUnsentMessages", "%d stored messages handed to the send queue again",
                static_cast<int>(unsent.size()));
    return unsent.size();
}
