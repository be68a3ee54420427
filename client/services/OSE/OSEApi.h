// The feed-and-settings client API of the GUI thread. OSE_Init starts the worker once per process
// (the login logic calls it after every successful login answer; later calls keep the first
// address). Each request function turns its record into bytes (the common configuration into its
// XML text), puts a MsgHeader {message id, sequence id, body length} in front and queues both on
// the worker: 0 when the worker took the request, -1 when not (no worker yet, or its queue is
// full), and then no result will come. The result arrives later as a KovBaseEvent with the
// request's message id, the sequence id 1001 and the success flag.
#pragma once

#include "client/api/FeedData.h"
#include "client/services/OSE/OSEMessageIds.h"
#include "client/services/OSE/OSESettingsRecords.h"

#include <QtCore/QString>

// Creates the worker for the base address (ending with "/") when there is none; 0.
qint32 OSE_Init(const QString& baseUrl);
// Stops and deletes the worker; 0.
qint32 OSE_Uninit();
// Kept for callers that stop the API; does nothing. 0.
qint32 OSE_StopApi();

// The feed requests (results 0x9002 ... 0x9015; both feed pages answer with 0x900E) and the feed
// receive configuration (0x9017, 0x9019).
qint32 OSE_PublishFeed(qint32 seqId, const FeedPublishFeedInfo& request);
qint32 OSE_RepostFeed(qint32 seqId, const FeedRepostFeedInfo& request);
qint32 OSE_SendFeedCommment(qint32 seqId, const FeedSendFeedComment& request);
qint32 OSE_GetFeedCommment(qint32 seqId, const FeedGetFeedComment& request);
qint32 OSE_GetAllFeedCommment(qint32 seqId, const FeedGetAllFeedComment& request);
qint32 OSE_GetRecvFeed(qint32 seqId, const FeedGetRecvFeed& request);
qint32 OSE_GetSendFeed(qint32 seqId, const FeedGetSendFeed& request);
qint32 OSE_GetFeed(qint32 seqId, const FeedGetFeed& request);
qint32 OSE_GetDelSendFeed(qint32 seqId, const FeedDelSendFeed& request);
qint32 OSE_DelCommentByID(qint32 seqId, const FeedDelCommentById& request);
qint32 OSE_SetFeedConfig(qint32 seqId, const FeedSetRecvConfig& request);
qint32 OSE_QueryFeedConfig(qint32 seqId, const FeedQueryRecvConfig& request);

qint32 OSE_SetShortMessageDND(qint32 seqId, const ShortMessageDND& request);
qint32 OSE_QueryFilterRule(qint32 seqId, const ShortMessageDND& request);
qint32 OSE_Set_OffLineMsg_Property(qint32 seqId, const MODIFY_MSG_POLICY& request);
qint32 OSE_Query_OffLineMsg_Property(qint32 seqId, const QUERY_MSG_POLICY& request);
qint32 OSE_SetCommonConfig(qint32 seqId, const OSE_CommonConfig& config);
qint32 OSE_QueryCommonConfig(qint32 seqId, const QString& account);

namespace OSE {

// Queues header {msgId, seqId, length} and the body on the worker; true when queued.
bool PostRequestToWorker(qint32 msgId, qint32 seqId, const char* body, qint32 length);

}  // namespace OSE
