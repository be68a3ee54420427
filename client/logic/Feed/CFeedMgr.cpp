#include "client/logic/Feed/CFeedMgr.h"

#include "client/core/KovEventMgr.h"
#include "client/core/MsgHeader.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/db/DBContactInfo.h"
#include "client/logic/Feed/CFeed.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Login/CUser.h"

namespace {

constexpr int kFeedErr = 0;

}  // namespace

CFeedMgr* CFeedMgr::GetInstance()
{
    static CFeedMgr* instance = new CFeedMgr;
    return instance;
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
    const int type = feed ? feed->GetOwnPart().GetMediaType() : 0;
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
