#include "client/services/OSE/OSEApi.h"

#include "client/api/FeedDataStream.h"
#include "client/core/MsgHeader.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/services/OSE/OSEWorkerInterface.h"
#include "client/services/common/ServiceQueue.h"

namespace {

constexpr int kApiErr = 0;

// The front the request functions queue on; null until OSE_Init.
OSEWorkerInterface* g_ose = nullptr;

template <typename Record>
qint32 OSE_Request(qint32 msgId, qint32 seqId, const Record& record)
{
    char* body = nullptr;
    int length = 0;
    ObjectToByteStream(record, &body, &length);
    if (!body || length <= 0) {
        delete[] body;
        RCS_LOG(kApiErr, "OSE_Request", "%s", "The pBodyStream is Null!");
        return -1;
    }
    const bool queued = OSE::PostRequestToWorker(msgId, seqId, body, length);
    if (!queued)
        RCS_LOG(kApiErr, "OSE_Request", "PostRequestToWorker failed : msgid=%d, seqid=%d", msgId, seqId);
    delete[] body;
    return queued ? 0 : -1;
}

qint32 Checked(const char* name, qint32 result)
{
    if (result != 0)
        RCS_LOG(kApiErr, name, "%s failed", name);
    return result;
}

qint32 PostText(const char* name, qint32 msgId, qint32 seqId, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return Checked(name, OSE::PostRequestToWorker(msgId, seqId, bytes.constData(), bytes.size()) ? 0 : -1);
}

}  // namespace

qint32 OSE_Init(const QString& baseUrl)
{
    RCS_FUNC_TRACE("OSE_Init");
    g_ose = OSEWorkerInterface::Instance(baseUrl);
    if (!g_ose)
        RCS_LOG(kApiErr, "OSE_Init", "%s", "The OSEWorkerInterface can not be null");
    return 0;
}

qint32 OSE_Uninit()
{
    RCS_FUNC_TRACE("OSE_Uninit");
    OSEWorkerInterface::Uninit();
    g_ose = nullptr;
    return 0;
}

qint32 OSE_StopApi()
{
    return 0;
}

namespace OSE {

bool PostRequestToWorker(qint32 msgId, qint32 seqId, const char* body, qint32 length)
{
    static const char kFn[] = "PostRequestToWorker";
    if (!body || length <= 0) {
        RCS_LOG(kApiErr, kFn, "The stream or len is error : msgid=%d, seqid=%d", msgId, seqId);
        return false;
    }
    OSEWorkerInterface* ose = g_ose;
    if (!ose)
        return false;
    const QByteArray headerBytes = ServiceQueue::HeaderBytes(msgId, static_cast<quint32>(seqId), length);
    const bool queued = !headerBytes.isEmpty() &&
                        ose->Message(headerBytes.constData(), headerBytes.size(), body, length) == 0;
    return queued;
}

}  // namespace OSE

qint32 OSE_SetShortMessageDND(qint32 seqId, const ShortMessageDND& request)
{
    return Checked("OSE_SetShortMessageDND", OSE_Request(kMsgOseSetShortMessageDnd, seqId, request));
}

qint32 OSE_QueryFilterRule(qint32 seqId, const ShortMessageDND& request)
{
    return Checked("OSE_QueryFilterRule", OSE_Request(kMsgOseQueryFilterRule, seqId, request));
}

qint32 OSE_Set_OffLineMsg_Property(qint32 seqId, const MODIFY_MSG_POLICY& request)
{
    return Checked("OSE_Set_OffLineMsg_Property", OSE_Request(kMsgOseSetOffLineMsgPolicy, seqId, request));
}

qint32 OSE_Query_OffLineMsg_Property(qint32 seqId, const QUERY_MSG_POLICY& request)
{
    return Checked("OSE_Query_OffLineMsg_Property",
                   OSE_Request(kMsgOseQueryOffLineMsgPolicy, seqId, request));
}

qint32 OSE_SetCommonConfig(qint32 seqId, const OSE_CommonConfig& config)
{
    OSE_CommonConfig copy(config);
    return PostText("OSE_SetCommonConfig", kMsgOseSetCommonConfig, seqId, copy.coder());
}

qint32 OSE_QueryCommonConfig(qint32 seqId, const QString& account)
{
    return PostText("OSE_QueryCommonConfig", kMsgOseQueryCommonConfig, seqId,
                    MakeQueryCommonConfigXml(account));
}

qint32 OSE_PublishFeed(qint32 seqId, const FeedPublishFeedInfo& request)
{
    return Checked("OSE_PublishFeed", OSE_Request(FEED_PUBLISH_REQ, seqId, request));
}

qint32 OSE_RepostFeed(qint32 seqId, const FeedRepostFeedInfo& request)
{
    return Checked("OSE_RepostFeed", OSE_Request(FEED_REPOST_REQ, seqId, request));
}

qint32 OSE_SendFeedCommment(qint32 seqId, const FeedSendFeedComment& request)
{
    return Checked("OSE_SendFeedCommment", OSE_Request(FEED_SEND_COMMENT_REQ, seqId,
                                                       static_cast<const FeedRepostFeedInfo&>(request)));
}

qint32 OSE_GetFeedCommment(qint32 seqId, const FeedGetFeedComment& request)
{
    return Checked("Feed_GetFeedCommment", OSE_Request(FEED_GET_COMMENT_REQ, seqId, request));
}

qint32 OSE_GetAllFeedCommment(qint32 seqId, const FeedGetAllFeedComment& request)
{
    return Checked("Feed_GetAllFeedCommment", OSE_Request(FEED_GET_ALL_COMMENT_REQ, seqId, request));
}

qint32 OSE_GetRecvFeed(qint32 seqId, const FeedGetRecvFeed& request)
{
    return Checked("OSE_GetRecvFeed", OSE_Request(FEED_GET_RECV_FEED_REQ, seqId, request));
}

qint32 OSE_GetSendFeed(qint32 seqId, const FeedGetSendFeed& request)
{
    return Checked("OSE_GetSendFeed", OSE_Request(FEED_GET_SEND_FEED_REQ, seqId, request));
}

qint32 OSE_GetFeed(qint32 seqId, const FeedGetFeed& request)
{
    return Checked("OSE_GetFeed", OSE_Request(FEED_GET_FEED_REQ, seqId, request));
}

qint32 OSE_GetDelSendFeed(qint32 seqId, const FeedDelSendFeed& request)
{
    return Checked("OSE_GetDelSendFeed", OSE_Request(FEED_DEL_SEND_FEED_REQ, seqId, request));
}

qint32 OSE_DelCommentByID(qint32 seqId, const FeedDelCommentById& request)
{
    return Checked("OSE_DelCommentByID", OSE_Request(FEED_DEL_COMMENT_REQ, seqId, request));
}

qint32 OSE_SetFeedConfig(qint32 seqId, const FeedSetRecvConfig& request)
{
    return Checked("OSE_SetFeedConfig", OSE_Request(FEED_SET_RECV_CONFIG_REQ, seqId, request));
}

qint32 OSE_QueryFeedConfig(qint32 seqId, const FeedQueryRecvConfig& request)
{
    return Checked("OSE_QueryFeedConfig", OSE_Request(FEED_QUERY_RECV_CONFIG_REQ, seqId, request));
}
