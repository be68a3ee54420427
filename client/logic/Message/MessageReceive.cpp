// The receive side of the message manager: the event dispatch and how a received document
// becomes a stored and signalled message.
#include "client/api/MessageCallback.h"
#include "client/core/ClientConfig.h"
#include "client/core/KovBaseEvent.h"
#include "client/core/KovPictureFunctions.h"
#include "client/core/KovTextFunctions.h"
#include "client/core/UrlConfigMap.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/db/DBMessage.h"
#include "client/db/DbLog.h"
#include "client/logic/Message/GroupMessageDocument.h"
#include "client/logic/Message/MessageEnvironment.h"
#include "client/logic/Message/MessageManager.h"
#include "client/logic/Message/MessageManagerServices.h"
#include "xml/CXML.h"

#include <algorithm>

#include <QtCore/QDataStream>
#include <QtCore/QDateTime>
#include <QtCore/QTimer>

namespace {

constexpr int kReceivedGroupResult = 0x5015;
constexpr int kGroupReceived = 0x5016;
constexpr int kUploadResult = 0x7006;
constexpr int kDownloadResult = 0x7009;
constexpr int kDownloadProgress = 0x9020;
constexpr int kUploadProgress = 0x9021;
constexpr int kVoipEvent = 0xB009;
constexpr int kResumeRefused = 0xB018;
constexpr int kResumeUnknown = 0xB019;
constexpr int kMyStatusInvisible = 6;
// How long a non-friend's messages wait for the profile before they are shown with what the
// messages themselves carry.
constexpr int kStrangerWaitMs = 30000;
const char* const kTimeFormat = "yyyy-MM-dd hh:mm:ss";

QString ReceivedUserPart(const QString& text)
{
    const int at = text.indexOf(QLatin1Char('@'));
    return at < 0 ? text : text.left(at);
}

// Step 5 of a one-to-one receive: the first medium of image, audio, video.
void TakeMedia(const MessageRecvdMessage& received, CMessage& message)
{
    if (received.m_strImage.isEmpty() && received.m_strAudio.isEmpty() && received.m_strVideo.isEmpty())
        return;
    message.m_iMsgContentType = 2;
    CMultiMediaInfo media;
    bool number = false;
    media.m_iPlayTime = received.m_strPlayTime.toInt(&number);
    if (!number)
        media.m_iPlayTime = 0;
    if (!received.m_strImage.isEmpty()) {
        media.m_eType = MultiMedia_Image;
        media.m_strUrl = received.m_strImage;
    } else if (!received.m_strAudio.isEmpty()) {
        media.m_eType = MultiMedia_Audio;
        media.m_strUrl = received.m_strAudio;
    } else {
        media.m_eType = MultiMedia_Video;
        media.m_strUrl = received.m_strVideo;
        media.m_strThumbnailUrl = received.m_strThumbnail;
    }
    media.m_strFileSize = received.m_strSize;
    message.m_multiMediaInfo = media;
}

}  // namespace

void CMessageMgr::customEvent(QEvent* event)
{
    auto* base = dynamic_cast<KovBaseEvent*>(event);
    if (!base) {
        RCS_LOG(1, "CMessageMgr::customEvent", "%s", "The *kovBaseEvent is NULL!");
        return;
    }
    const QByteArray body = base->GetBody();
    switch (base->GetMsgId()) {
        case MESSAGE_EVENT_SEND_RESULT: {
            CXML document(body.constData());
            MessageSendMessageResponse response;
            response.parser(&document);
            CallBack_SendMessage(response);
            break;
        }
        case MESSAGE_EVENT_NOTICE: {
            CXML document(body.constData());
            NoticeRecvdNotice notice;
            notice.parser(&document);
            if (!notice.m_strFrom.isEmpty())
                CallBack_RecieveImNotice(notice);
            break;
        }
        case MESSAGE_EVENT_RECV_MESSAGE: {
            CXML document(body.constData());
            MessageRecvdMessage received;
            received.parser(&document);
            const QString& type = received.m_strType;
            if (type == QLatin1String("im-em") || type == QLatin1String("im-fndbrdcst") ||
                type == QLatin1String("im-fndcmnt") || type == QLatin1String("im-recommend") ||
                type == QLatin1String("im-mms"))
                break;
            if (received.m_strFrom.isEmpty())
                break;
            // System notices are the secretary's: from anyone else "im-sys" is an ordinary message
            // of its real sender.
            if (type == QLatin1String("im-sys") &&
                ReceivedUserPart(received.m_strFrom) == GetSecretaryAccount())
                CallBack_RecieveImNotice(received);
            else
                CallBack_RecieveImMessage(received);
            break;
        }
        case MESSAGE_EVENT_READ_REPORT: {
            CXML document(body.constData());
            MessageRecvReadReport report;
            report.parser(&document);
            CallBack_RecieveMessageReport(report);
            break;
        }
        case kReceivedGroupResult: {
            CXML document(body.constData());
            CallBack_GroupMessage(document);
            break;
        }
        case kGroupReceived: {
            CXML document(body.constData());
            CallBack_RecieveGroupMessage(document);
            break;
        }
        case kDownloadProgress: {
            QDataStream in(body);
            in.setVersion(QDataStream::Qt_4_6);
            DownloadProgressData progress;
            in >> progress;
            if (in.status() == QDataStream::Ok)
                emit Signal_MultiMediaMessageDownloadingEvent(progress);
            break;
        }
        case kUploadProgress: {
            QDataStream in(body);
            in.setVersion(QDataStream::Qt_4_6);
            DownloadProgressData progress;
            in >> progress;
            if (in.status() != QDataStream::Ok)
                break;
            emit Signal_StartUploadVideoProgress(progress.m_strTransferId);
            AddUploadProgress(progress.m_strTransferId, progress.m_iValue);
            break;
        }
        case kUploadResult: {
            QDataStream in(body);
            in.setVersion(QDataStream::Qt_4_6);
            UploadFileResultInfo result;
            in >> result;
            if (in.status() == QDataStream::Ok)
                Process_UploadMessageResult(result);
            break;
        }
        case kDownloadResult: {
            QDataStream in(body);
            in.setVersion(QDataStream::Qt_4_6);
            DownloadFileResultInfo result;
            in >> result;
            if (in.status() == QDataStream::Ok)
                Process_DownloadMessageResult(result);
            break;
        }
        case kVoipEvent: {
            CXML document(body.constData());
            VoIPMessage voip;
            voip.parser(&document);
            RCS_LOG(2, "CMessageMgr::customEvent", "收到VoIP：%s事件",
                    voip.m_strEventType.toUtf8().constData());
            emit Signal_VoipMessage(voip);
            break;
        }
        case kResumeRefused:
        case kResumeUnknown: {
            if (body.isEmpty())
                break;
            QDataStream in(body);
            in.setVersion(QDataStream::Qt_4_6);
            QString msgId;
            in >> msgId;
            if (in.status() == QDataStream::Ok)
                emit Signal_reBrokenTransferFailed(msgId);
            break;
        }
        default:
            break;
    }
}

int CMessageMgr::CallBack_RecieveImMessage(const MessageRecvdMessage& received)
{
    PrepareMessageTexts();
    const QString myId = CMessage::GetMyID();
    const CMessagePartner sender(ReceivedUserPart(received.m_strFrom), Partner_User);
    CMessage message;
    message.m_fromMessagePartner = sender;
    message.m_toMessagePartner = CMessagePartner(myId, Partner_User);
    message.m_strPeerUserID = sender.GetUserID();
    message.m_strMsgID = CreateUuidString();
    message.m_eType = MessageKind_OneToOne;
    message.m_bNoticeFlag = false;
    message.m_strSeqID = received.m_strMsgId;
    message.m_strTime = received.m_strDelayStamp;
    message.m_strReportRequest = received.m_strReport;
    message.m_strMsgType = received.m_strType;
    if (!received.m_strBody.isEmpty()) {
        message.m_iMsgContentType = 1;
        message.m_strBody = received.m_strBody;
    }
    TakeMedia(received, message);

    const MessageManagerServices& services = MessageManagerServices::Get();
    if (services.MyStatus() == kMyStatusInvisible && !m_peerList.contains(message.m_strPeerUserID)) {
        MessageSendReadResponse response;
        response.m_strTo = message.m_strPeerUserID;
        response.m_strId = message.m_strSeqID;
        SendMessageResponse(response);
        AddPendingReport(message, QStringLiteral("received"));
    } else {
        if (message.m_strReportRequest == QLatin1String("all") ||
            message.m_strReportRequest == QLatin1String("delivery"))
            SendMessageReport(message, QStringLiteral("received"));
        if (message.IsPlainImType())
            return 0;
    }
    // A typing state or an empty message: its receipt went, there is nothing to store or show.
    if (received.ShowsNothing())
        return 0;

    if (message.m_strMsgType == QLatin1String("im-locshare")) {
        CMultiMediaInfo media = message.m_multiMediaInfo;
        media.m_strRemark = received.m_strLocationDesc;
        media.m_strContent = UrlConfigMap::MapLink(received.m_strLatitude, received.m_strLongitude);
        media.m_eType = MultiMedia_Location;
        message.m_iMsgContentType = 2;
        message.m_eType = MessageKind_Location;
        message.m_multiMediaInfo = media;
    }
    if (!received.m_strEmojiTtid.isEmpty()) {
        message.m_strEmojiTtid = received.m_strEmojiTtid;
        message.m_strEmojiAlt = received.m_strEmojiAlt;
        message.m_iMsgContentType = 2;
        message.m_eType = MessageKind_Emoji;
        message.m_multiMediaInfo.m_eType = MultiMedia_Emoji;
    }
    if (sender.GetUserID() == myId) {
        message.m_strTime = GetCurrentTimeString();
        emit Signal_IToIMessage(message);
        return 0;
    }
    // A received message is a copy only of a message received from the same sender under the
    // same id, never of one's own message under that id. Copies come two ways: the server hands
    // a message out again, stamped as kept, when the program ended before acknowledging it; and
    // a sender whose send was not acknowledged in time sends it again under its first id, live.
    // Neither is stored or shown twice. The panel counts a message unread in its session only
    // after it was stored, so a program that ended in between left it stored but uncounted, and
    // no window would ever show it: such a text is announced again from its stored row when the
    // server hands it out again.
    const QString peer = message.m_strPeerUserID;
    const QString storedId = message.m_strSeqID.isEmpty()
                                 ? QString()
                                 : DBMessage::DB_MSG_GetReceivedMsgID(m_strOwner, peer, message.m_strSeqID);
    if (!storedId.isEmpty()) {
        RCS_LOG(2, "CMessageMgr::CallBack_RecieveImMessage", "message %s is stored already",
                message.m_strSeqID.toUtf8().constData());
        if (!received.m_strDelayStamp.isEmpty() && !message.IsMediaMessage() &&
            !ReceivedThisRun(peer, storedId) && !CountedUnread(peer)) {
            message.m_strMsgID = storedId;
            NoteReceivedThisRun(peer, storedId);
            message.m_strTime = LocalReceiveTime(message.m_strTime);
            emit Signal_RecvMessage(message);
        }
        return 0;
    }
    // Received by this run but not stored yet (waiting for the sender's profile, or for its file).
    if (!message.m_strSeqID.isEmpty() &&
        !m_recentReceived.Note(QStringLiteral("u\n%1\n%2").arg(peer, message.m_strSeqID))) {
        RCS_LOG(2, "CMessageMgr::CallBack_RecieveImMessage", "message %s came again",
                message.m_strSeqID.toUtf8().constData());
        return 0;
    }
    if (services.IsFriend(sender.GetUserID()) || sender.GetUserID() == GetSecretaryAccount()) {
        RecvMessage(message);
        return 0;
    }
    HoldStrangerMessage(received, message);
    return 0;
}

void CMessageMgr::HoldStrangerMessage(const MessageRecvdMessage& received, CMessage& message)
{
    // A sender who is not known yet may be a friend whose list has not come (the messages that
    // waited for a first login arrive with it): the message is kept whether or not it carries a
    // person card, and told a stranger's or a friend's when it is released.
    message.m_strPersonNick = received.m_strNick;
    message.m_strPersonSign = received.m_strSign;
    message.m_strPersonLogo = received.m_strLogo;
    const QString userId = message.m_strPeerUserID;
    const bool first = !m_strangerMessages.contains(userId);
    m_strangerMessages.insert(userId, message);
    if (!first)
        return;  // one profile request per waiting user
    MessageManagerServices::Get().RequestFriendInfo(userId);
    // A profile that never comes must not keep the messages: after the wait they are released
    // with the sender's card from the messages.
    StrangerProfile provisional;
    provisional.m_strAccount = userId;
    provisional.m_strName = received.m_strNick;
    QTimer::singleShot(kStrangerWaitMs, this, [this, userId, provisional] {
        if (m_strangerMessages.contains(userId))
            ReleaseStranger(userId, provisional);
    });
}

void CMessageMgr::ReleaseKnownSenders()
{
    const MessageManagerServices& services = MessageManagerServices::Get();
    for (const QString& userId : m_strangerMessages.uniqueKeys()) {
        if (services.IsFriend(userId) || userId == GetSecretaryAccount())
            ReleaseStranger(userId, StrangerProfile());
    }
}

int CMessageMgr::Process_Cab_FriendDetail(const QList<StrangerProfile>& profiles)
{
    if (profiles.isEmpty())
        return -1;
    for (const StrangerProfile& profile : profiles) {
        if (!m_strangerMessages.contains(profile.m_strAccount))
            continue;
        // An outside portrait is fetched first and its result releases the user; any other
        // portrait (built in, none, or the address book's) is not waited for.
        const QString& photo = profile.m_strPhotoUrl;
        if (!photo.isEmpty() && !photo.contains(QLatin1String("PortraitID")) &&
            RequestStrangerPortrait(profile))
            continue;
        ReleaseStranger(profile.m_strAccount, profile);
    }
    return 0;
}

void CMessageMgr::ReleaseStranger(const QString& userId, const StrangerProfile& profile)
{
    m_strangerDetails.remove(userId);
    const MessageManagerServices& services = MessageManagerServices::Get();
    const bool known = services.IsFriend(userId) || userId == GetSecretaryAccount();
    // QMultiMap returns the values of one key newest first; they are shown in arrival order.
    QList<CMessage> messages = m_strangerMessages.values(userId);
    m_strangerMessages.remove(userId);
    for (int i = messages.size() - 1; i >= 0; --i) {
        CMessage message = messages.at(i);
        if (!known) {
            message.m_eType = MessageKind_Stranger;
            message.m_bNoticeFlag = true;
            if (message.m_strPersonNick.isEmpty())
                message.m_strPersonNick = profile.m_strName;
        }
        RecvMessage(message);
    }
}

// A notice of the service as a one-to-one text from the secretary (from nobody when the notice
// names no sender), under a new message id.
static CMessage NoticeAsSecretaryMessage(const QString& from, const QString& seqId, const QString& body)
{
    CMessage message;
    message.m_fromMessagePartner =
        CMessagePartner(from.isEmpty() ? QString() : GetSecretaryAccount(), Partner_User);
    message.m_toMessagePartner = CMessagePartner();
    message.m_strMsgID = CreateUuidString();
    message.m_eType = MessageKind_OneToOne;
    message.m_strSeqID = seqId;
    if (!body.isEmpty()) {
        message.m_iMsgContentType = 1;
        message.m_strBody = body;
    }
    return message;
}

int CMessageMgr::CallBack_RecieveImNotice(const NoticeRecvdNotice& notice)
{
    CMessage message = NoticeAsSecretaryMessage(notice.m_strFrom, notice.m_strMsgId, notice.m_strBody);
    if (!notice.m_strSrc.isEmpty()) {
        message.m_iMsgContentType = 2;
        CMultiMediaInfo media;
        media.m_eType = notice.m_mediaKind;
        media.m_iPlayTime = notice.m_strPlayTime.toInt();
        media.m_strFileSize = notice.m_strSize;
        media.m_strUrl = notice.m_strSrc;
        message.m_multiMediaInfo = media;
    }
    return RecvMessage(message);
}

int CMessageMgr::CallBack_RecieveImNotice(const MessageRecvdMessage& notice)
{
    CMessage message = NoticeAsSecretaryMessage(notice.m_strFrom, notice.m_strMsgId, notice.m_strBody);
    TakeMedia(notice, message);
    return RecvMessage(message);
}

QString CMessageMgr::LocalReceiveTime(const QString& utc)
{
    if (utc.isEmpty())
        return GetCurrentTimeString();
    QDateTime time = QDateTime::fromString(utc, QString::fromLatin1(kTimeFormat));
    time.setTimeSpec(Qt::UTC);
    return time.isValid() ? time.toLocalTime().toString(QString::fromLatin1(kTimeFormat))
                          : GetCurrentTimeString();
}

bool CMessageMgr::CountedUnread(const QString& peerUserId)
{
    QList<MessageSessionRow> sessions;
    DBMessage::DB_MSG_GetMsgSessionRecord(CMessage::GetDBOwner(), peerUserId, sessions);
    return std::any_of(sessions.begin(), sessions.end(),
                       [](const MessageSessionRow& session) { return session.unreadmsg > 0; });
}

int CMessageMgr::RecvMessage(const CMessage& received)
{
    // One log line per received message, not the store's traces of each of its calls.
    const DbQuietTraces quiet;
    CMessage message = received;
    message.m_strMsgID = CreateUuidString();
    NoteReceivedThisRun(message.m_strPeerUserID, message.m_strMsgID);
    message.m_strTime = LocalReceiveTime(message.m_strTime);
    CMultiMediaInfo& media = message.m_multiMediaInfo;
    if (media.m_eType != MultiMedia_None) {
        if (media.m_eType == MultiMedia_Location) {
            message.SaveToMsgDB();
            emit Signal_RecvMessage(message);
        } else {
            media.m_strUUID =
                message.m_strMsgID + QLatin1Char('.') + CMultiMediaInfo::GetFileSuffixFromUrl(media.m_strUrl);
        }
    }
    const bool mediaMessage = message.IsMediaMessage();
    if (!mediaMessage)
        message.SaveToMsgDB();
    if (message.m_eType == MessageKind_GroupNotice && !mediaMessage) {
        emit Signal_GroupNoticeCome(message);
        emit Signal_RecvMessage(message);
        return 0;
    }
    message.SaveToSessionDB();
    if (!mediaMessage) {
        RCS_LOG(2, "CMessageMgr::RecvMessage", "%s", "The recieved message is text message");
        emit Signal_RecvMessage(message);
    } else if (media.m_eType != MultiMedia_Location) {
        // The medium itself is fetched by the media transfers; until their result the message is
        // shown from what the document carried.
        RCS_LOG(2, "CMessageMgr::RecvMessage", "%s", "The recieved message is multimedia message");
        if (media.m_eType == MultiMedia_Video) {
            media.m_strThumbnailFile =
                GetSnapShootConvertPath() + message.m_strMsgID + QStringLiteral(".jpg");
            media.m_strSrcFile = CMessage::GetMsgMultiMediaFilePath(media);
            if (media.m_strThumbnailUrl.isEmpty()) {
                emit Signal_RecvMessage(message);
                message.SaveToMsgDB();
            } else {
                StartReceivedDownload(message);  // stored and shown when the thumbnail is in
            }
        } else {
            // The local file stays empty until the download has put it there: a window shows a
            // picture placeholder or a voice block for the message now and fills it in when the
            // message comes again with its file.
            media.m_strSrcFile.clear();
            message.m_bNewArrival = true;
            emit Signal_RecvMessage(message);
            StartReceivedDownload(message);
        }
    }
    emit signalToRefreshRecentSessionList(message.m_strSessionID);
    return 0;
}

int CMessageMgr::CallBack_RecieveGroupMessage(CXML& document)
{
    GroupMessageFields fields;
    ReadGroupMessageDocument(document, fields);
    const MessageManagerServices& services = MessageManagerServices::Get();
    if (!services.IsGroupExist(fields.groupId)) {
        RCS_LOG(1, "CMessageMgr::CallBack_RecieveGroupMessage", "The group %s is not exist!",
                fields.groupId.toUtf8().constData());
        return -1;
    }
    int policy = services.GroupMsgPolicy(fields.groupId);
    if (policy == 0)
        policy = 2;
    if (policy == 5) {
        if (fields.type != QLatin1String("headline"))
            return 0;
    } else if (policy < 1 || policy > 4) {
        return 0;
    }
    PrepareMessageTexts();
    CMessage message;
    message.m_fromMessagePartner = CMessagePartner(fields.senderId, Partner_GroupMember, fields.groupId);
    CMessagePartner own(CMessage::GetMyID(), Partner_User);
    own.SetGroupID(fields.groupId);
    message.m_toMessagePartner = own;
    message.m_eType = MessageKind_Group;
    message.m_strSeqID = fields.id;
    message.m_iGroupPolicy = policy;
    message.m_strTime = fields.time;
    message.m_strMsgType = fields.type;
    if (!fields.body.isEmpty()) {
        message.m_iMsgContentType = 1;
        message.m_strBody = fields.body;
    }
    CMultiMediaInfo& media = message.m_multiMediaInfo;
    if (!fields.image.isEmpty()) {
        message.m_iMsgContentType = 2;
        media.m_eType = MultiMedia_Image;
        media.m_strUrl = fields.image;
    } else if (!fields.audio.isEmpty()) {
        message.m_iMsgContentType = 2;
        media.m_eType = MultiMedia_Audio;
        media.m_strUrl = fields.audio;
        media.m_iPlayTime = fields.audioPlayTime.toInt();
    } else if (!fields.video.isEmpty()) {
        message.m_iMsgContentType = 2;
        media.m_eType = MultiMedia_Video;
        media.m_strUrl = fields.video;
        media.m_iPlayTime = fields.videoPlayTime.toInt();
        media.m_strThumbnailUrl = fields.videoThumbnail;
        media.m_strFileSize = QString::number(fields.videoSize.toLongLong());
    }
    if (fields.type == QLatin1String("im-gp-locshare")) {
        media.m_strRemark = fields.locationDesc;
        media.m_strContent = UrlConfigMap::MapLink(fields.latitude, fields.longitude);
        message.m_iMsgContentType = 2;
        message.m_eType = MessageKind_GroupLocation;
        media.m_eType = MultiMedia_Location;
    }
    if (!fields.emojiTtid.isEmpty()) {
        message.m_strEmojiTtid = fields.emojiTtid;
        message.m_strEmojiAlt = fields.emojiAlt;
        message.m_iMsgContentType = 2;
        message.m_eType = MessageKind_GroupEmoji;
        media.m_eType = MultiMedia_Emoji;
    }
    if (fields.type == QLatin1String("headline")) {
        message.m_iMsgContentType = 6;
        message.m_eType = MessageKind_GroupNotice;
    }
    message.m_iRecvFlag = policy == 4 ? 1 : 0;
    if (GroupCopy(message))
        return 0;
    return RecvMessage(message);
}

bool CMessageMgr::GroupCopy(const CMessage& message)
{
    // A sender whose send was not acknowledged sends it once more under the same id: the copy
    // received already from that member is kept, the new one dropped. Another member's message
    // under the same id is not such a copy.
    if (message.m_strSeqID.isEmpty())
        return false;
    const QString group = message.GetPeerGroupID();
    const QString member = message.m_fromMessagePartner.GetUserID();
    const bool stored =
        !DBMessage::DB_MSG_GetMemberGroupMsgID(m_strOwner, group, member, message.m_strSeqID).isEmpty();
    if (!stored &&
        m_recentReceived.Note(QStringLiteral("g\n%1\n%2\n%3").arg(group, member, message.m_strSeqID)))
        return false;
    RCS_LOG(2, "CMessageMgr::CallBack_RecieveGroupMessage", "group message %s is received already",
            message.m_strSeqID.toUtf8().constData());
    return true;
}

bool CMessageMgr::GetUnReadGroupMsgRecord(const QString& groupId, QList<CMessage>& out)
{
    QList<GroupMsgRecord> rows;
    if (DBMessage::DB_MSG_GetGroupUnReadMsgRecord(m_strOwner, groupId, 1, rows) != 1) {
        RCS_LOG(1, "CMessageMgr::GetUnReadGroupMsgRecord",
                "Get group UnReadMsgRecord failed from db, group=%s", groupId.toUtf8().constData());
        return false;
    }
    QList<CMessage> result;
    for (const GroupMsgRecord& row : rows) {
        PrepareMessageTexts();
        CMessage message;
        message.ConvertFromDB(row);
        message.m_fromMessagePartner = CMessagePartner(row.memberUserID, Partner_GroupMember, row.groupID);
        CMessagePartner own(CMessage::GetMyID(), Partner_User);
        own.SetGroupID(row.groupID);
        message.m_toMessagePartner = own;
        message.m_eType = MessageKind_Group;
        result.append(message);
    }
    out = result;
    return true;
}
