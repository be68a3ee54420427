#include "client/logic/Feed/CFeedMgr.h"

#include "client/api/FeedDataStream.h"
#include "client/api/MessageData.h"
#include "client/core/ClientConfig.h"
#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/KovPictureFunctions.h"
#include "client/core/KovTextFunctions.h"
#include "client/core/MsgHeader.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/db/DBBroadcast.h"
#include "client/db/DBContactInfo.h"
#include "client/logic/Feed/CFeed.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Login/CUser.h"
#include "client/logic/Transfer/DownloadService.h"
#include "client/logic/Transfer/UploadService.h"
#include "client/services/CAB/CABResults.h"
#include "client/services/OSE/OSEApi.h"
#include "client/services/OSE/OSEByteForm.h"
#include "xml/CXML.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace {

constexpr int kFeedErr = 0;
constexpr int kFeedWarn = 1;
constexpr int kFeedInfo = 2;
const char kMgrTimeForm[] = "yyyy-MM-dd hh:mm:ss";
// The upload operation of feed media.
constexpr qint32 kFeedUploadOperation = 4;

// -1 for an empty code text, else its decimal value.
int CodeOf(const QString& text)
{
    return text.isEmpty() ? -1 : text.toInt();
}

// A text for a log line.
QByteArray LatinText(const QString& text)
{
    return text.toUtf8();
}

// The picture a camera shows before a snapshot, which is never uploaded as a video's thumbnail.
QString DefaultCameraPicture()
{
    return QDir::current().absoluteFilePath(QStringLiteral("../Resources/Skins_1/Background/Camera_Bg.png"));
}

void RemoveInUserFolder(const QString& path)
{
    if (!path.isEmpty() && IsInUserDataFolder(path) && IsFileExist(path))
        QFile::remove(path);
}

}  // namespace

CFeedMgr* CFeedMgr::GetInstance()
{
    static CFeedMgr* instance = new CFeedMgr;
    return instance;
}

CFeedMgr::CFeedMgr()
{
    KovEventMgr::GetInstance()->Attach(this);
}

CFeedMgr::~CFeedMgr()
{
    m_feeds.clear();
    KovEventMgr::GetInstance()->Detach(this);
}

// ---- requests ----

bool CFeedMgr::UploadForPublish(qint32 kind, const QString& file, FeedPublishFeedInfo* record)
{
    if (CUploadService::GetInstance()->UploadFile(kFeedUploadOperation, file,
                                                  TransferContext::Make(kind, record), QString(), -1) == -1) {
        delete record;
        return false;
    }
    return true;
}

void CFeedMgr::PublishFeed(QString text, CMultiMediaInfo media)
{
    const char* function = "CFeedMgr::PublishFeed";
    RCS_LOG(kFeedErr, function, "%s", "------------- Begin publish feed! 001----------------");
    CUser* user = CUser::GetInstance();
    FeedPublishFeedInfo record;
    record.m_strSndUsr = user->GetUserID();
    record.m_strText = text;
    record.m_strAppId = QStringLiteral("900000");
    record.m_strPlayTime = QString::number(media.m_iPlayTime);
    record.m_strSize = media.m_strFileSize;
    record.m_strNickName = user->GetShowName();
    if (media.m_eType == MultiMedia_None) {
        record.m_strFeedClass = QStringLiteral("1");
        OSE_PublishFeed(1000, record);
        return;
    }
    record.m_strLocalFile = media.m_strSrcFile;
    if (!IsFileExist(record.m_strLocalFile)) {
        RCS_LOG(kFeedErr, function, "%s", "The MultiFile file is not exist!");
        emit sig_ChangeSendState(eLum::SENDS_FAILED);
        return;
    }
    qint32 kind = kFeedPublishUploadKind;
    QString file = record.m_strLocalFile;
    if (media.m_eType == MultiMedia_Video) {
        record.m_strLocalThumbnail = media.m_strThumbnailFile;
        record.m_strFeedClass = QStringLiteral("4");
        if (IsFileExist(record.m_strLocalThumbnail) && record.m_strLocalThumbnail != DefaultCameraPicture()) {
            kind = kFeedThumbnailUploadKind;
            file = record.m_strLocalThumbnail;
        }
    } else if (media.m_eType == MultiMedia_Image) {
        record.m_strFeedClass = QStringLiteral("2");
    } else {
        record.m_strFeedClass = QStringLiteral("3");
    }
    if (!UploadForPublish(kind, file, new FeedPublishFeedInfo(record))) {
        RCS_LOG(kFeedWarn, function, "%s", "Feed MultiFile UploadFile failed!");
        emit sig_ChangeSendState(eLum::SENDS_FAILED);
    }
}

void CFeedMgr::RepostFeed(const QString& feedId, const QString& publisherId, const QString& remark)
{
    FeedRepostFeedInfo record;
    record.m_strAccount = CUser::GetInstance()->GetUserID();
    record.m_strFeedId = feedId;
    record.m_strSrc = QStringLiteral("0");
    record.m_strSndUsr = publisherId;
    record.m_strText = remark;
    record.m_strNickName = CUser::GetInstance()->GetShowName();
    OSE_RepostFeed(1000, record);
}

int CFeedMgr::CommentFeed(const QString& feedId, const QString& publisherId, const QString& text)
{
    FeedSendFeedComment record;
    record.m_strAccount = CUser::GetInstance()->GetUserID();
    record.m_strFeedId = feedId;
    record.m_strSrc = QStringLiteral("0");
    record.m_strSndUsr = publisherId;
    record.m_strText = text;
    record.m_strAtTarget = QStringLiteral("0");
    record.m_strNickName = CUser::GetInstance()->GetShowName();
    return OSE_SendFeedCommment(1001, record);
}

void CFeedMgr::GetAllFeed(const QString& feedId, bool newer)
{
    FeedGetFeed record;
    record.m_strAccount = CUser::GetInstance()->GetUserID();
    record.m_strCount = QStringLiteral("25");
    if (feedId.isEmpty())
        record.m_strStartId = QStringLiteral("0");
    else if (newer)
        record.m_strEndId = feedId;
    else
        record.m_strStartId = feedId;
    OSE_GetFeed(1000, record);
}

void CFeedMgr::DelFeedByID(const QString& feedId)
{
    FeedDelSendFeed record;
    record.m_strAccount = CUser::GetInstance()->GetUserID();
    record.m_strFeedList = feedId + QStringLiteral(",0");
    OSE_GetDelSendFeed(1000, record);
}

void CFeedMgr::DelCommentByID(const QString& commentId, const QString& senderId)
{
    FeedDelCommentById record;
    record.m_strAccount = CUser::GetInstance()->GetUserID();
    record.m_strCmntId = commentId;
    record.m_strSrc = QStringLiteral("0");
    record.m_strSndUsr = senderId;
    OSE_DelCommentByID(1000, record);
}

void CFeedMgr::SetFeedConfig(bool reject)
{
    FeedSetRecvConfig record;
    record.m_strAccount = CUser::GetInstance()->GetUserID();
    record.m_strRejectFlag = reject ? QStringLiteral("1") : QStringLiteral("0");
    OSE_SetFeedConfig(1001, record);
}

void CFeedMgr::QueryFeedConfig()
{
    if (CUser::GetInstance()->IsOffline()) {
        RCS_LOG(kFeedInfo, "CFeedMgr::QueryFeedConfig", "%s", "User is unavailable!");
        return;
    }
    FeedQueryRecvConfig record;
    record.m_strAccount = CUser::GetInstance()->GetUserID();
    OSE_QueryFeedConfig(1001, record);
}

int CFeedMgr::GetFeedComment(const QString& feedId, const QString& publisherId, const QString& latestId,
                             const QString& endId)
{
    FeedGetFeedComment record;
    record.m_strAccount = CUser::GetInstance()->GetUserID();
    record.m_strFeedId = feedId;
    record.m_strSrc = QStringLiteral("0");
    record.m_strSndUsr = publisherId;
    record.m_strLatestId = latestId;
    record.m_strCount = QString::number(GetCmntNumPerPage());
    record.m_strEndId = endId;
    return OSE_GetFeedCommment(1001, record);
}

int CFeedMgr::GetAllFeedCmnt(const QString& startId, const QString& endId, int count)
{
    FeedGetAllFeedComment record;
    record.m_strAccount = CUser::GetInstance()->GetUserID();
    record.m_strStartId = startId;
    record.m_strEndId = endId;
    record.m_strCount = QString::number(count);
    return OSE_GetAllFeedCommment(1002, record);
}

void CFeedMgr::RequestGetVideoFile(const QString& feedId)
{
    const char* function = "CFeedMgr::RequestGetVideoFile";
    CFeedData data;
    GetFeedByID(feedId, data);
    if (data.GetMediaType() != MultiMedia_Video) {
        RCS_LOG(kFeedInfo, function, "%s", "The request download file is not video!");
        return;
    }
    const QString local = data.GetMedia().m_strSrcFile;
    if (IsFileExist(local)) {
        RCS_LOG(kFeedInfo, function, "%s", "The video file has existed!");
        return;
    }
    // The clip goes only to a place inside the user data folder.
    if (!IsInUserDataFolder(local))
        return;
    // Kind 11 carries a CFeed wherever it is set: the feed here is its own part.
    auto* copy = new CFeed;
    copy->OwnPart() = data;
    if (CDownloadService::GetInstance()->DownloadFile(2, data.GetMediaUrl(), local,
                                                      TransferContext::Make(kFeedMediaDownloadKind, copy),
                                                      feedId, 3) != 0)
        delete copy;
}

int CFeedMgr::GetFeedByID(const QString& feedId, CFeedData& out) const
{
    if (feedId.isEmpty() || m_feeds.isEmpty())
        return -1;
    out = m_feeds.value(feedId, CFeedData());
    return 0;
}

int CFeedMgr::GetFeedFromDB(int start, int pageCount, CFeedList& list)
{
    if (start + pageCount == 0)
        return 0;
    QList<FeedRecord> rows;
    if (DBBroadcast::DB_MSG_GetFeedRecordListByPage(CUser::GetInstance()->GetSysID(), start, pageCount,
                                                    rows) != 1) {
        RCS_LOG(kFeedInfo, "CFeedMgr::GetFeedFromDB",
                "CFeedMgr::GetFeedFromDB LoadError iStart=%d,iPageCount=%d", start, pageCount);
        return -1;
    }
    for (const FeedRecord& row : rows) {
        CFeed feed;
        feed.ConvertFromDB(row);
        if (!feed.GetOwnPart().GetFeedID().isEmpty())
            list.append(feed);
    }
    return 0;
}

int CFeedMgr::DeleteFeedCacheExcept(const CFeedList& kept)
{
    const QString key = CUser::GetInstance()->GetSysID();
    QList<FeedRecord> rows;
    DBBroadcast::DB_MSG_GetFeedRecordList(key, rows);
    for (const FeedRecord& row : rows) {
        if (kept.IsFeedInList(row.feedID) || kept.IsOriginFeedInList(row.feedID))
            continue;
        if (!row.feedID.isEmpty())
            DBBroadcast::DB_MSG_DeleteSingleFeed(key, row.feedID);
        if (!row.mediaIndex.isEmpty()) {
            DBBroadcast::DB_MSG_DeleteSingleFeedMediaRecord(key, row.mediaIndex);
            CFeedData data;
            data.ConvertFromDB(row);
            RemoveInUserFolder(data.GetFeedBigImageFilePath());
            RemoveInUserFolder(data.GetFeedMediaFilePath());
        }
    }
    return 0;
}

QString CFeedMgr::GetDisplayName(const QString& userId, const QString& fallbackName)
{
    if (userId.isEmpty())
        return userId;
    CUser* user = CUser::GetInstance();
    if (userId == user->GetUserID())
        return user->GetShowName();
    CFriendMgr* friends = CFriendMgr::GetInstance();
    if (friends->isFriend(userId))
        return friends->GetFriendSummaryInfo(userId).GetNickOrUserID();
    if (!fallbackName.isEmpty())
        return fallbackName;
    OtherContactInfoRow row;
    if (DBContactInfo::DB_SNS_GetSingleOtherContactInfo(user->GetSysID(), row, userId)) {
        if (!row.nickName.isEmpty())
            return row.nickName;
        if (!row.userName.isEmpty())
            return row.userName;
    }
    return userId;
}

DownloadFileResultInfo CFeedMgr::MakeDownloadResult(CFeed* feed, const Rcs::RDownloadResult& result)
{
    DownloadFileResultInfo info;
    info.m_strUrl = QString::fromStdString(result.url);
    info.m_strLocalPath = QString::fromStdString(result.localPath);
    // The medium is the one of the part the download fetched: the origin's for a repost.
    const int type = !feed                                   ? 0
                     : feed->GetOwnPart().GetFeedType() == 2 ? feed->GetOriginPart().GetMediaType()
                                                             : feed->GetOwnPart().GetMediaType();
    info.m_iType = type == 1 ? 0 : 2;
    info.m_context =
        TransferContext::Make(type == 3 ? kFeedThumbnailDownloadKind : kFeedMediaDownloadKind, feed);
    info.m_result = result.success ? DownloadFileResult_Success : DownloadFileResult_Failure;
    return info;
}

void CFeedMgr::DownloadFinished(void* context, Rcs::RDownloadResult* result)
{
    auto* feed = static_cast<CFeed*>(context);
    const DownloadFileResultInfo info = MakeDownloadResult(feed, result ? *result : Rcs::RDownloadResult());
    char* bytes = nullptr;
    int length = 0;
    ObjectToByteStream(info, &bytes, &length);
    if (!bytes || length <= 0) {
        delete[] bytes;
        RCS_LOG(kFeedErr, "CFeedMgr::DownloadFinished", "%s", "The stream or len is error!");
        // Nobody will receive the copy, so it goes here.
        delete feed;
        return;
    }
    PostEventToAPP(kFeedDownloadFinishedMsgId, kFeedDownloadFinishedSeqId, bytes, length);
    delete[] bytes;
}

// ---- events ----

void CFeedMgr::customEvent(QEvent* event)
{
    auto* base = dynamic_cast<KovBaseEvent*>(event);
    if (!base)
        return;
    const bool ok = base->GetResult();
    const QByteArray body = base->GetBody();
    // Records are read only from a successful event; a failed one leaves them empty.
    const auto read = [&](auto& record) {
        if (ok)
            ObjectFromByteStream(body.constData(), body.size(), &record);
    };
    switch (base->GetMsgId()) {
        case FEED_PUBLISH_RES: {
            if (!ok) {
                emit sig_ChangeSendState(eLum::SENDS_FAILED);
                break;
            }
            FeedPublishFeedResponse r;
            read(r);
            Process_Feed_PublishFeedResponse(r);
            break;
        }
        case FEED_REPOST_RES: {
            FeedRepostFeedResponse r;
            read(r);
            Process_Feed_RepostFeedResponse(r);
            break;
        }
        case FEED_SEND_COMMENT_RES: {
            FeedSendFeedCommentResponse r;
            read(r);
            Process_Feed_SendFeedCommetResponse(r);
            break;
        }
        case FEED_GET_COMMENT_RES: {
            FeedGetFeedCommentRspon r;
            read(r);
            Process_Feed_GetFeedCommentResponse(r);
            break;
        }
        case FEED_GET_ALL_COMMENT_RES: {
            if (!ok)
                break;
            FeedGetAllFeedCommentRspon r;
            read(r);
            Process_Feed_GetAllFeedCmntResp(r);
            break;
        }
        case FEED_GET_RECV_FEED_RES: {
            FeedGetRecvFeedResponse r;
            read(r);
            Process_Feed_GetRecvFeedResponse(r);
            break;
        }
        case FEED_GET_SEND_FEED_RES: {
            FeedGetRecvFeedResponse r;
            read(r);
            Process_Feed_GetSendFeedResponse(r);
            break;
        }
        case FEED_DEL_SEND_FEED_RES: {
            // A failed deletion still carries the request it answers, which names the feed.
            FeedDelSendFeedResponse r;
            ObjectFromByteStream(body.constData(), body.size(), &r);
            if (!ok)
                r.m_strResultCode.clear();
            Process_Feed_DelSendFeedResponse(r);
            break;
        }
        case FEED_DEL_COMMENT_RES: {
            FeedDelCommentByIdResponse r;
            read(r);
            Process_Feed_DelCommentByIdResponse(r);
            break;
        }
        case FEED_SET_RECV_CONFIG_RES: {
            if (!ok) {
                emit signalSetConfigResponse(-1, -1);
                break;
            }
            FeedSetRecvConfigResponse r;
            read(r);
            Process_Feed_SetFeedRecvConfigResponse(r);
            break;
        }
        case FEED_QUERY_RECV_CONFIG_RES: {
            if (!ok) {
                emit signalQueryConfigResponse(-1, -1);
                break;
            }
            FeedQueryRecvConfigRes r;
            read(r);
            Process_Feed_QueryFeedRecvConfigResponse(r);
            break;
        }
        case CUploadService::kResultEvent:
            HandleUploadResult(ok, body);
            break;
        case CDownloadService::kResultEvent: {
            DownloadFileResultInfo info;
            read(info);
            Process_Feed_DownloadEvent(info);
            break;
        }
        case 0x2003: {
            struFriendDetiailInfoSet profiles;
            read(profiles);
            if (profiles.Context.type == 21 || profiles.Context.type == 22)
                break;
            Process_Cab_FriendDetail(profiles);
            break;
        }
        case 0x4007: {
            // The received message's document, read as the message manager reads it.
            CXML document(body.constData());
            MessageRecvdMessage message;
            message.parser(&document);
            if (message.m_strType == QLatin1String("im-fndbrdcst"))
                Process_Feed_RecvFeed();
            break;
        }
        case 0xB003:
            emit sig_BindMicroblog(ok);
            break;
        case 0xB004:
            emit sig_need_bindMicroblog();
            break;
        case 0xB005:
            emit sig_UnBindMicroblog(ok);
            break;
        case 0xB007:
        case 0xB008:
            emit sig_SinaSendState(ok ? eLum::SINA_SENT : eLum::SINA_FAILED);
            break;
        default:
            break;
    }
}

int CFeedMgr::Process_Feed_PublishFeedResponse(const FeedPublishFeedResponse& answer)
{
    RCS_LOG(kFeedErr, "CFeedMgr::Process_Feed_PublishFeedResponse", "%s",
            "------------- End publish feed! 001----------------");
    CFeed feed;
    feed.toPublishFeed(answer);
    const CFeedData& own = feed.GetOwnPart();
    const int code = CodeOf(answer.m_strResultCode);
    if (code == 0) {
        if (!own.feedID.isEmpty())
            m_feeds.insert(own.feedID, own);
        const QString src = answer.m_request.m_strLocalFile;
        switch (own.GetMediaType()) {
            case MultiMedia_Image: {
                const QString big = own.GetFeedBigImageFilePath();
                if (!big.isEmpty())
                    CopyLocalFile(src, big);
                feed.DownloadMultiMediaFile();
                break;
            }
            case MultiMedia_Audio: {
                const QString media = own.GetFeedMediaFilePath();
                if (!media.isEmpty())
                    CopyLocalFile(src, media);
                break;
            }
            case MultiMedia_Video: {
                const QString media = own.GetFeedMediaFilePath();
                if (!media.isEmpty())
                    CopyLocalFile(src, media);
                if (IsSafeFeedFileId(own.feedID)) {
                    const QString frame = GetVideoFramePath(own.feedID);
                    if (IsInUserDataFolder(frame))
                        CopyLocalFile(answer.m_request.m_strLocalThumbnail, frame);
                }
                break;
            }
            default:
                break;
        }
        emit sig_ChangeSendState(eLum::SENDS_SENT);
    } else {
        emit sig_ChangeSendState(eLum::SENDS_FAILED);
    }
    emit signalPublishFeedResponse(code, feed);
    if (!own.feedID.isEmpty())
        m_feeds.insert(own.feedID, own);
    return code;
}

int CFeedMgr::Process_Feed_RepostFeedResponse(const FeedRepostFeedResponse& answer)
{
    // A refused, empty or id-less answer is a failure the windows see as -1, never as an empty
    // success.
    if (answer.m_strResultCode.isEmpty() || answer.m_strResultCode.toInt() != 0 ||
        answer.m_strFeedId.isEmpty()) {
        const int text = answer.m_strResultCode.toInt();
        RCS_LOG(kFeedInfo, "CFeedMgr::Process_Feed_RepostFeedResponse", "ResultCode = %d", text);
        const int code = text != 0 ? text : -1;
        emit signal_ForwardResponse(code, CFeed());
        return code;
    }
    const QString repostedId = answer.m_request.m_strFeedId;
    CFeedData origin;
    if (GetFeedByID(repostedId, origin) == -1) {
        emit signal_ForwardResponse(-1, CFeed());
        return -1;
    }
    CUser* user = CUser::GetInstance();
    CFeed repost;
    CFeedData& own = repost.OwnPart();
    own.feedID = answer.m_strFeedId;
    own.publishUserID = user->GetUserID();
    own.publishUserName = user->GetShowName();
    own.feedTime = GetServerDateTime().toString(QLatin1String(kMgrTimeForm));
    own.feedContent = answer.m_request.m_strText;
    own.feedType = 2;
    own.originFeedID = repostedId;
    own.fwdCount = 0;
    own.cmntCount = 0;
    own.channel = 6;
    repost.OriginPart() = origin;
    if (!m_feeds.contains(own.feedID))
        m_feeds.insert(own.feedID, own);
    if (!repostedId.isEmpty()) {
        if (!m_feeds.contains(repostedId))
            m_feeds.insert(repostedId, origin);
        m_feeds[repostedId].fwdCount = origin.fwdCount + 1;
        emit signalFeedFwdCount(repostedId, m_feeds[repostedId].fwdCount);
    }
    emit signal_ForwardResponse(0, repost);
    return 0;
}

int CFeedMgr::Process_Feed_SendFeedCommetResponse(const FeedSendFeedCommentResponse& answer)
{
    if (answer.m_strResultCode.isEmpty() || answer.m_strResultCode.toInt() != 0 ||
        answer.m_strCmntId.isEmpty()) {
        const int text = answer.m_strResultCode.toInt();
        RCS_LOG(kFeedInfo, "CFeedMgr::Process_Feed_SendFeedCommetResponse", "ResultCode = %d", text);
        const int code = text != 0 ? text : -1;
        emit signal_CommentResponse(code, CFeedCmnt());
        return code;
    }
    CFeedCmnt comment;
    comment.feedID = answer.m_request.m_strFeedId;
    comment.cmntID = answer.m_strCmntId;
    comment.feedUserID = answer.m_request.m_strSndUsr;
    comment.cmntTime = GetServerDateTime().toString(QLatin1String(kMgrTimeForm));
    comment.cmntUsrID = answer.m_request.m_strAccount;
    comment.cmntUserName = CUser::GetInstance()->GetShowName();
    comment.cmntDesc = answer.m_request.m_strText;
    CFeedData found;
    if (GetFeedByID(comment.feedID, found) == 0 && !found.feedID.isEmpty() &&
        m_feeds.contains(found.feedID)) {
        m_feeds[found.feedID].cmntCount = found.cmntCount + 1;
        emit signalFeedCmntCount(found.feedID, found.cmntCount + 1);
    }
    emit signal_CommentResponse(0, comment);
    return 0;
}

int CFeedMgr::ConvertToFeedList(const FeedGetRecvFeedResponse& answer, CFeedList& list)
{
    if (answer.m_strResultCode.toInt() != 0)
        return -1;
    for (const FeedRecvFeedInfo& entry : answer.m_list) {
        CFeed feed;
        feed.toRecvFeed(entry);
        list.append(feed);
    }
    return 0;
}

int CFeedMgr::ConvertFrom(const FeedGetFeedCommentRspon& answer, CFeedCmntList& list)
{
    const int code = answer.m_strResultCode.toInt();
    if (code != 0)
        return code;
    for (const FeedCommentEntry& entry : answer.m_list) {
        CFeedCmnt comment;
        comment.ConvertFrom(entry);
        list.append(comment);
    }
    return 0;
}

int CFeedMgr::Process_Feed_GetRecvFeedResponse(const FeedGetRecvFeedResponse& answer)
{
    if (answer.m_strResultCode.isEmpty() || answer.m_strResultCode.toInt() != 0)
        return -1;
    if (answer.m_strListLength.toInt() == 0)
        return 0;
    CFeedList list;
    const int code = ConvertToFeedList(answer, list);
    emit signalGetRecvFeedListResponse(code, list);
    emit signalRecvFeed(false);
    for (const CFeed& feed : list) {
        if (feed.IsMultiMediaFileNeedDownload())
            feed.DownloadMultiMediaFile();
        const CFeedData& own = feed.GetOwnPart();
        if (!own.feedID.isEmpty() && !m_feeds.contains(own.feedID))
            m_feeds.insert(own.feedID, own);
        const QString originId = own.originFeedID;
        if (originId.isEmpty())
            continue;
        const int n = feed.GetOriginPart().fwdCount;
        auto entry = m_feeds.find(originId);
        if (entry != m_feeds.end()) {
            if (n >= entry->fwdCount) {
                entry->fwdCount = n;
                emit signalFeedFwdCount(originId, n);
            }
        } else {
            CFeedData origin = feed.GetOriginPart();
            origin.fwdCount = n + 1;
            m_feeds.insert(originId, origin);
        }
    }
    return code;
}

int CFeedMgr::Process_Feed_GetSendFeedResponse(const FeedGetRecvFeedResponse& answer)
{
    CFeedList list;
    const int code = ConvertToFeedList(answer, list);
    emit signalGetRecvFeedListResponse(code, list);
    for (const CFeed& feed : list)
        if (feed.IsMultiMediaFileNeedDownload())
            feed.DownloadMultiMediaFile();
    return code;
}

int CFeedMgr::Process_Feed_GetFeedCommentResponse(const FeedGetFeedCommentRspon& answer)
{
    const int total = answer.m_strListLength.toInt();
    const int code = answer.m_strResultCode.toInt();
    if (code != 0 || total == 0) {
        RCS_LOG(kFeedInfo, "CFeedMgr::Process_Feed_GetFeedCommentResponse",
                "CFeedMgr::Process_Feed_GetFeedCommentResponse return                      code=%d", code);
        return -1;
    }
    CFeedCmntList list;
    ConvertFrom(answer, list);
    const QString feedId = answer.m_request.m_strFeedId;
    if (!feedId.isEmpty() && m_feeds.contains(feedId))
        m_feeds[feedId].cmntCount = total;
    emit signalGetFeedCommentResponse(0, feedId, list);
    return 0;
}

int CFeedMgr::Process_Feed_GetAllFeedCmntResp(const FeedGetAllFeedCommentRspon& answer)
{
    const int total = answer.m_strListLength.toInt();
    const int code = answer.m_strResultCode.toInt();
    if (code != 0 || total == 0) {
        RCS_LOG(kFeedInfo, "CFeedMgr::Process_Feed_GetAllFeedCmntResp",
                "CFeedMgr::Process_Feed_GetFeedCommentResponse return                      code=%d", code);
        return -1;
    }
    return 0;
}

int CFeedMgr::Process_Feed_DelSendFeedResponse(const FeedDelSendFeedResponse& answer)
{
    const int code = CodeOf(answer.m_strResultCode);
    // The feed is named from the request's echo whatever the answer, so that the list can tell
    // its item that the deletion failed.
    const QString feedId = answer.m_request.m_strFeedList.split(QLatin1Char(',')).value(0);
    if (code == 0) {
        CFeedData data;
        if (GetFeedByID(feedId, data) == 0) {
            RemoveInUserFolder(data.GetFeedMediaFilePath());
            RemoveInUserFolder(data.GetFeedBigImageFilePath());
        }
    } else {
        RCS_LOG(kFeedInfo, "CFeedMgr::Process_Feed_DelSendFeedResponse",
                "CFeedMgr::Process_Feed_DelSendFeedResponse  return code=%s",
                LatinText(answer.m_strResultCode).constData());
    }
    emit signalDeleteFeedResponse(code, feedId);
    return 0;
}

int CFeedMgr::Process_Feed_DelCommentByIdResponse(const FeedDelCommentByIdResponse& answer)
{
    const int code = CodeOf(answer.m_strResultCode);
    if (code != 0)
        RCS_LOG(kFeedInfo, "CFeedMgr::Process_Feed_DelCommentByIdResponse",
                "CFeedMgr::Process_Feed_DelCommentByIdResponse return code=%s",
                LatinText(answer.m_strResultCode).constData());
    emit signalDeleteCommentResponse(code, answer.m_request.m_strCmntId);
    return 0;
}

int CFeedMgr::Process_Feed_SetFeedRecvConfigResponse(const FeedSetRecvConfigResponse& answer)
{
    int code = CodeOf(answer.m_strResultCode);
    const int value = answer.m_request.m_strRejectFlag.toInt();
    if (code != 0) {
        code = -1;
        RCS_LOG(kFeedInfo, "CFeedMgr::Process_Feed_SetFeedRecvConfigResponse",
                "CFeedMgr::Process_Feed_SetFeedRecvConfigResponse return code=%s",
                LatinText(answer.m_strResultCode).constData());
    }
    emit signalSetConfigResponse(code, value);
    return 0;
}

int CFeedMgr::Process_Feed_QueryFeedRecvConfigResponse(const FeedQueryRecvConfigRes& answer)
{
    int code = CodeOf(answer.m_strResultCode);
    const int value = answer.m_strRejectFlag.toInt();
    if (code != 0) {
        code = -1;
        RCS_LOG(kFeedInfo, "CFeedMgr::Process_Feed_QueryFeedRecvConfigResponse",
                "CFeedMgr::Process_Feed_QueryFeedRecvConfigResponse return code=%s",
                LatinText(answer.m_strResultCode).constData());
    }
    emit signalQueryConfigResponse(code, value);
    return 0;
}

void CFeedMgr::HandleUploadResult(bool ok, const QByteArray& body)
{
    if (!ok) {
        emit sig_ChangeSendState(eLum::SENDS_FAILED);
        return;
    }
    UploadFileResultInfo info;
    ObjectFromByteStream(body.constData(), body.size(), &info);
    const qint32 kind = info.m_context.kind;
    const bool ours = kind == kFeedPublishUploadKind || kind == kFeedThumbnailUploadKind;
    if (ours && (info.m_result == UploadFileResult_Failure || info.m_strDownloadUrl.isEmpty())) {
        RCS_LOG(kFeedErr, "CFeedMgr::customEvent", "%s", "Feed MultiFile UploadFile filed!");
        // The pending publish ends here, and its record with it.
        delete info.m_context.Pointer<FeedPublishFeedInfo>();
        emit sig_ChangeSendState(eLum::SENDS_FAILED);
        return;
    }
    Process_Feed_UploadEvent(info);
}

int CFeedMgr::Process_Feed_UploadEvent(const UploadFileResultInfo& info)
{
    const qint32 kind = info.m_context.kind;
    if (kind != kFeedPublishUploadKind && kind != kFeedThumbnailUploadKind)
        return -1;
    auto* record = info.m_context.Pointer<FeedPublishFeedInfo>();
    if (!record)
        return -1;
    const bool uploaded = info.m_result == UploadFileResult_Success;
    if (kind == kFeedPublishUploadKind) {
        if (uploaded) {
            if (record->m_strFeedClass == QLatin1String("2"))
                record->m_strImage = info.m_strDownloadUrl;
            else if (record->m_strFeedClass == QLatin1String("3"))
                record->m_strAudio = info.m_strDownloadUrl;
            else if (record->m_strFeedClass == QLatin1String("4"))
                record->m_strVideo = info.m_strDownloadUrl;
            OSE_PublishFeed(1000, *record);
        }
        delete record;
        return 0;
    }
    record->m_strThumbnail = info.m_strDownloadUrl;
    if (uploaded &&
        !UploadForPublish(kFeedPublishUploadKind, record->m_strLocalFile, new FeedPublishFeedInfo(*record))) {
        RCS_LOG(kFeedErr, "CFeedMgr::Process_Feed_UploadEvent", "%s", "Feed Upload MultiFile failed!");
        emit sig_ChangeSendState(eLum::SENDS_FAILED);
    }
    delete record;
    return 0;
}

int CFeedMgr::Process_Feed_DownloadEvent(const DownloadFileResultInfo& info)
{
    const qint32 kind = info.m_context.kind;
    if (kind != kFeedMediaDownloadKind && kind != kFeedThumbnailDownloadKind)
        return -1;
    CFeed* feed = info.m_context.Pointer<CFeed>();
    const QString feedId = feed ? feed->GetOwnPart().GetFeedID() : QString();
    emit signalFeedDownloadEvent(info.m_result, feedId, info.m_iType, info.m_strLocalPath,
                                 kind == kFeedThumbnailDownloadKind);
    delete feed;
    return 0;
}

int CFeedMgr::Process_Cab_FriendDetail(const struFriendDetiailInfoSet& profiles)
{
    if (profiles.resultCode.isEmpty())
        return -1;
    const int code = profiles.resultCode.toInt();
    if (code != 0)
        return code;
    for (const Msg_CAB2APP_GetFriendDetails& profile : profiles.ProfileList) {
        const QString name = profile.DisplayName.isEmpty() ? profile.Name : profile.DisplayName;
        if (!name.isEmpty())
            emit signalUserDisplayName(profile.UserID, name);
    }
    return 0;
}

int CFeedMgr::Process_Feed_RecvFeed()
{
    emit signalRecvFeed(true);
    return 0;
}

void CFeedMgr::Process_Feed_RecvFeedComment(const QString& feedId)
{
    if (feedId.isEmpty())
        return;
    CFeedData feed;
    GetFeedByID(feedId, feed);
    if (feed.publishUserID == CUser::GetInstance()->GetUserID())
        return;
    emit signalRecvFeedComment(feedId);
    if (!feed.feedID.isEmpty())
        emit signalFeedCmntCount(feedId, feed.cmntCount + 1);
}
