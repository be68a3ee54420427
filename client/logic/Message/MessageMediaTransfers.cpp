// The media transfers of the message manager: the results of the uploads of sent media (which
// continue the pending send) and of the downloads of received media, video downloads on request,
// the portraits of strangers and the upload progress table. The transfers run on the thread pool
// and report by events; everything here runs on the GUI thread. The data word of each transfer
// context is a heap copy made for the transfer, deleted here once its result is handled.
#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/KovTextFunctions.h"
#include "client/core/MsgHeader.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/logic/Message/MessageManager.h"
#include "client/logic/Message/MessageManagerServices.h"
#include "client/logic/Message/MessageQueue.h"
#include "client/logic/Message/ResumedUpload.h"

#include <QtCore/QDataStream>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace {

constexpr qint32 kMediaSentSeqId = 1000;
constexpr qint32 kDownloadTypeMedia = 2;
constexpr qint32 kDownloadTypePortrait = 1;

bool IsGroupKind(int kind)
{
    return kind == MessageKind_Group || kind == MessageKind_GroupNoSession ||
           kind == MessageKind_GroupEmoji || kind == MessageKind_GroupLocation;
}

// A user id that can name a file of its own: no separators, not "." or "..".
bool UsableAsFileName(const QString& id)
{
    return !id.isEmpty() && !id.contains(QLatin1Char('/')) && !id.contains(QLatin1Char('\\')) &&
           id != QLatin1String(".") && id != QLatin1String("..");
}

}  // namespace

void CMessageMgr::PostMediaSent(qint32 eventId, const QString& msgId, bool success)
{
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out.setVersion(kByteStreamVersion);
    out << msgId << success;
    KovEventMgr::Post(new KovBaseEvent(eventId, kMediaSentSeqId, body));
}

// ---- Uploads ---------------------------------------------------------------------------------

int CMessageMgr::Process_UploadMessageResult(const UploadFileResultInfo& result)
{
    switch (result.m_context.kind) {
        case kUploadMedium:
            return AppDataUploadMessagefile(result);
        case kUploadFrame:
            return AppDataUploadVideoCertainFrame(result);
        case kUploadResumed:
            return AppDataReBreakUpload(result);
        default:
            return -1;
    }
}

int CMessageMgr::SendUploadedMessage(CMessage& message, const QString& downloadUrl, bool tellQueue)
{
    CMultiMediaInfo& media = message.m_multiMediaInfo;
    media.m_strFileSize = QString::number(QFileInfo(media.m_strSrcFile).size());
    media.m_strUrl = downloadUrl;
    QString seqId;
    int sent = -1;
    switch (message.m_eType) {
        case MessageKind_OneToOne:
        case MessageKind_Stranger:
            sent = SendOnetoOneMsgToXmpp(message, seqId);
            break;
        case MessageKind_Group:
            sent = SendGroupMsgToXmpp(message, seqId);
            break;
        case MessageKind_OneToMore:
            sent = SendOnetoMoreMsgToXmpp(message, seqId);
            // The uploaded copy goes once the message is out for good: a message the queue holds
            // may be refused and sent again from that file, so the queue removes it when the
            // server took the message (each receiver's conversation keeps a copy of its own).
            if (!tellQueue && QFileInfo::exists(media.m_strSrcFile))
                QFile::remove(media.m_strSrcFile);
            break;
        default:
            break;
    }
    if (tellQueue)
        m_messageQueue->SetSeqID(message.m_strMsgID, seqId);
    int status = MessageStatus_Sent;
    if (sent != 0) {
        RCS_LOG(1, "CMessageMgr::SendUploadedMessage", "%s", "Send Message failed!");
        status = MessageStatus_Failed;
    }
    message.m_iStatus = status;
    // The message keeps the time of its first send and, when this send was refused, the id an
    // earlier one went under.
    if (message.m_strTime.isEmpty())
        message.m_strTime = GetCurrentTimeString();
    if (!seqId.isEmpty())
        message.m_strSeqID = seqId;
    message.UpdateToMsgDB();
    if (IsGroupKind(message.m_eType))
        StoreSendOutcome(message);  // the group row's sequence, time and status
    if (message.m_eType != MessageKind_OneToMore) {
        message.SaveToSessionDB();
        emit signalToRefreshRecentSessionList(message.m_strSessionID);
    }
    return status;
}

int CMessageMgr::AppDataUploadMessagefile(const UploadFileResultInfo& result)
{
    CMessage* data = result.m_context.Pointer<CMessage>();
    if (!data) {
        RCS_LOG(1, "CMessageMgr::AppDataUploadMessagefile", "%s", "The *pMessage is NULL!");
        return -1;
    }
    CMessage message = *data;
    CMessage stored;
    if (GetMessageByIndex(message, stored) != 0) {
        RCS_LOG(1, "CMessageMgr::AppDataUploadMessagefile", "%s", "The message has been deleted!");
        delete data;
        return -1;
    }
    emit Signal_MessageMultiMediaFileUploadEvent(message, result.m_result, false);
    int status = MessageStatus_Failed;
    if (result.m_result == UploadFileResult_Success) {
        status = SendUploadedMessage(message, result.m_strDownloadUrl, true);
    } else {
        // The stored row says what the user sees after a restart: the send failed (a resend from
        // the queue stores it at status 1 again).
        message.m_iStatus = MessageStatus_Failed;
        message.UpdateToMsgDB();
    }
    PostMediaSent(MessageQueue_MediaSent, stored.m_strMsgID, result.m_result == UploadFileResult_Success);
    emit Signal_MessageStatus(message, static_cast<MessageStatus>(status));
    delete data;
    return 0;
}

int CMessageMgr::AppDataUploadVideoCertainFrame(const UploadFileResultInfo& result)
{
    CMessage* data = result.m_context.Pointer<CMessage>();
    if (!data) {
        RCS_LOG(1, "CMessageMgr::AppDataUploadVideoCertainFrame", "%s", "The *pMessage is NULL!");
        return -1;
    }
    CMessage message = *data;
    CMultiMediaInfo& media = message.m_multiMediaInfo;
    media.m_strThumbnailUrl = result.m_strDownloadUrl;
    emit Signal_MessageMultiMediaFileUploadEvent(message, result.m_result, true);
    bool videoStarted = true;
    if (result.m_result == UploadFileResult_Success) {
        message.UpdateToMsgDB();
        auto* copy = new CMessage(message);
        if (MessageManagerServices::Get().UploadMessageFile(media.m_strSrcFile, kUploadMedium, copy,
                                                            message.m_strMsgID, 3) == 0) {
            SetUploadTotal(message.m_strMsgID, QFileInfo(media.m_strSrcFile).size());
        } else {
            // No result will come for a video upload that did not start: the send failed now.
            delete copy;
            videoStarted = false;
            message.m_iStatus = MessageStatus_Failed;
            message.UpdateToMsgDB();
            emit Signal_MessageStatus(message, MessageStatus_Failed);
        }
    } else if (result.m_result == UploadFileResult_Failure) {
        emit Signal_MessageStatus(message, MessageStatus_Failed);
    }
    PostMediaSent(MessageQueue_FrameSent, message.m_strMsgID, result.m_result == UploadFileResult_Success);
    if (!videoStarted)
        PostMediaSent(MessageQueue_MediaSent, message.m_strMsgID, false);
    delete data;
    return 0;
}

int CMessageMgr::AppDataReBreakUpload(const UploadFileResultInfo& result)
{
    auto* task = result.m_context.Pointer<UploadTaskInfo>();
    if (!task) {
        RCS_LOG(1, "CMessageMgr::AppDataReBreakUpload", "%s", "The *pMessage is NULL!");
        return -1;
    }
    CMessage message = task->message;
    emit Signal_MessageMultiMediaFileUploadEvent(message, result.m_result, false);
    int status = MessageStatus_Failed;
    if (result.m_result == UploadFileResult_Success)
        status = SendUploadedMessage(message, task->downloadURL, false);
    emit Signal_MessageStatus(message, static_cast<MessageStatus>(status));
    delete task;
    return 0;
}

// ---- Downloads -------------------------------------------------------------------------------

void CMessageMgr::StartReceivedDownload(const CMessage& message)
{
    const CMultiMediaInfo& media = message.m_multiMediaInfo;
    MessageManagerServices& services = MessageManagerServices::Get();
    auto* copy = new CMessage(message);
    if (media.m_eType == MultiMedia_Video) {
        if (services.DownloadFile(kDownloadTypeMedia, media.m_strThumbnailUrl, media.m_strThumbnailFile,
                                  TransferContext::Make(kDownloadThumbnail, copy), QString(), -1) != 0) {
            delete copy;
            DownloadedThumbnail(message, DownloadFileResult_Failure);
        }
        return;
    }
    if (services.DownloadFile(kDownloadTypeMedia, media.m_strUrl, CMessage::GetMsgMultiMediaFilePath(media),
                              TransferContext::Make(kDownloadMedium, copy), message.m_strMsgID, -1) != 0) {
        delete copy;
        DownloadedMedium(message, DownloadFileResult_Failure);
    }
}

int CMessageMgr::RequestDownloadVideo(const CMessageIndex& key)
{
    CMessage stored;
    if (GetMessageByIndex(key, stored) != 0) {
        RCS_LOG(1, "CMessageMgr::RequestDownloadVideo", "%s", "The message has been deleted!");
        return -1;
    }
    const CMultiMediaInfo& media = stored.m_multiMediaInfo;
    const QString path = CMessage::GetMsgMultiMediaFilePath(media);
    if (path.isEmpty())
        return -1;
    if (QFileInfo::exists(path)) {
        RCS_LOG(1, "CMessageMgr::RequestDownloadVideo", "%s", "The video file has existed!");
        return -1;
    }
    auto* copy = new CMessage(stored);
    if (MessageManagerServices::Get().DownloadFile(kDownloadTypeMedia, media.m_strUrl, path,
                                                   TransferContext::Make(kDownloadMedium, copy),
                                                   key.m_strMsgID, 3) != 0) {
        delete copy;
        return -1;
    }
    return 0;
}

int CMessageMgr::Process_DownloadMessageResult(const DownloadFileResultInfo& result)
{
    const qint32 kind = result.m_context.kind;
    if (kind != kDownloadMedium && kind != kDownloadThumbnail && kind != kDownloadStrangerPortrait)
        return -1;
    if (result.m_context.data == 0) {
        RCS_LOG(1, "CMessageMgr::Process_DownloadMessageResult", "%s", "The pointer *pMessage is NULL!");
        return -1;
    }
    if (kind == kDownloadStrangerPortrait) {
        auto* profile = result.m_context.Pointer<StrangerProfile>();
        // The user is released whether the portrait came or not.
        if (m_strangerMessages.contains(profile->m_strAccount))
            ReleaseStranger(profile->m_strAccount, *profile);
        delete profile;
        return 0;
    }
    auto* data = result.m_context.Pointer<CMessage>();
    if (kind == kDownloadMedium)
        DownloadedMedium(*data, result.m_result);
    else
        DownloadedThumbnail(*data, result.m_result);
    delete data;
    return 0;
}

void CMessageMgr::DownloadedMedium(CMessage message, DownloadFileResult result)
{
    CMultiMediaInfo& media = message.m_multiMediaInfo;
    if (result == DownloadFileResult_Success) {
        RCS_LOG(2, "CMessageMgr::DownloadedMedium", "%s", "Download the multimedia file success");
        media.m_strSrcFile = CMessage::GetMsgMultiMediaFilePath(media);
        if (media.m_eType == MultiMedia_Image) {
            bool number = false;
            qint64 expected = media.m_strFileSize.toLongLong(&number);
            if (!number)
                expected = 0;
            const qint64 real = QFileInfo(media.m_strSrcFile).size();
            RCS_LOG(2, "CMessageMgr::DownloadedMedium", "%d------%d", static_cast<int>(expected),
                    static_cast<int>(real));
            // More than one percent missing: the picture is cut short.
            if (expected - real > expected / 100) {
                QFile::remove(media.m_strSrcFile);
                media.m_bDownloadOk = false;
                result = DownloadFileResult_Failure;
            }
        }
    } else {
        media.m_bDownloadOk = false;
    }
    if (media.m_eType == MultiMedia_Video) {
        if (result == DownloadFileResult_Success)
            message.UpdateToMsgDB();
        emit Signal_MessageMultiMediaFileDownloadEvent(message, result, false);
        return;
    }
    // A medium that did not arrive is stored all the same, so the conversation keeps the message
    // and the window can offer the download again.
    message.SaveToMsgDB();
    message.m_bNewArrival = false;
    emit Signal_RecvMessage(message);
}

void CMessageMgr::DownloadedThumbnail(CMessage message, DownloadFileResult result)
{
    CMultiMediaInfo& media = message.m_multiMediaInfo;
    media.m_strSrcFile = CMessage::GetMsgMultiMediaFilePath(media);
    if (result != DownloadFileResult_Success)
        media.m_bDownloadOk = false;
    emit Signal_MessageMultiMediaFileDownloadEvent(message, result, true);
    if (result == DownloadFileResult_Success)
        RCS_LOG(2, "CMessageMgr::DownloadedThumbnail", "%s", "Download the video frame success");
    // A video whose thumbnail did not come is stored and shown without it.
    message.SaveToMsgDB();
    emit Signal_RecvMessage(message);
}

bool CMessageMgr::RequestStrangerPortrait(const StrangerProfile& profile)
{
    const QString& photo = profile.m_strPhotoUrl;
    if (!photo.startsWith(QLatin1String("http://")) && !photo.startsWith(QLatin1String("https://")))
        return false;
    const QString folder = GetClientPath(kPathUserContactFace, CMessage::GetMyID());
    if (folder.isEmpty() || !UsableAsFileName(profile.m_strAccount))
        return false;
    auto* copy = new StrangerProfile(profile);
    copy->m_strPhotoUrl = QStringLiteral("%1%2.%3").arg(folder, profile.m_strAccount, QStringLiteral("jpg"));
    if (MessageManagerServices::Get().DownloadFile(kDownloadTypePortrait, photo, copy->m_strPhotoUrl,
                                                   TransferContext::Make(kDownloadStrangerPortrait, copy),
                                                   QString(), -1) != 0) {
        delete copy;
        return false;
    }
    return true;
}

// ---- Upload progress -------------------------------------------------------------------------

void CMessageMgr::SetUploadTotal(const QString& msgId, qint64 bytes)
{
    m_uploadProgress[msgId].first = bytes;
}

void CMessageMgr::AddUploadProgress(const QString& msgId, qint64 bytes)
{
    auto it = m_uploadProgress.find(msgId);
    if (it != m_uploadProgress.end())
        it.value().second += bytes;
}

float CMessageMgr::GetUploadProgress(const QString& msgId) const
{
    auto it = m_uploadProgress.constFind(msgId);
    if (it == m_uploadProgress.constEnd())
        return -1.0f;
    if (it.value().first <= 0)
        return 0.0f;
    return static_cast<float>(static_cast<double>(it.value().second) / static_cast<double>(it.value().first));
}
