#include "client/services/OSE/OSEWorker.h"

#include "client/api/FeedDataStream.h"
#include "client/core/GbkText.h"
#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"
#include "client/core/MsgHeader.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/services/OSE/KovOSEEvent.h"
#include "client/services/OSE/OSEBlackListRecords.h"
#include "client/services/OSE/OSEByteForm.h"
#include "client/services/OSE/OSEHttpConnection.h"
#include "client/services/OSE/OSEMessageIds.h"
#include "client/services/OSE/OSERequester.h"
#include "client/services/OSE/OSESettingsRecords.h"

#include <algorithm>
#include <type_traits>

namespace {

constexpr int kWorkerErr = 0;
constexpr int kWorkerWar = 1;
constexpr int kWorkerInf = 2;
constexpr int kPost = 1;
const char kUserAgent[] = "Mozilla/5.0";
const char kXmlUtf8[] = "text/xml; charset=UTF-8";
const char kAppXmlUtf8[] = "application/xml; charset=UTF-8";
const char kFeedPath[] = "lumeriaApp/devapp/ICommRec";
const char kSetServiceAction[] = "UMA.SCC_UMA_USER_MNG#notifyModUserServiceInfo";
const char kQueryServiceAction[] = "UMA.SCC_UMA_USER_MNG#queryUserServiceInfo";
const char kSetServiceActionQuoted[] = "\"UMA.SCC_UMA_USER_MNG#notifyModUserServiceInfo\"";
const char kQueryServiceActionQuoted[] = "\"UMA.SCC_UMA_USER_MNG#queryUserServiceInfo\"";

bool IsZero(const QString& code)
{
    return code == QLatin1String("0");
}

// The body of a text message up to its terminating zero byte.
QString TextOf(const QByteArray& body)
{
    const int end = body.indexOf('\0');
    return QString::fromUtf8(end < 0 ? body : body.left(end));
}

}  // namespace

OSEWorker::OSEWorker(const QString& baseUrl)
    : CIMEffectiveManager(kStackSize, kCapacity), m_baseUrl(QString(baseUrl.constData(), baseUrl.size()))
{
    // The address is a copy of its own characters: the worker thread reads it while the caller's
    // text may go on the GUI thread. Attaching builds the first authorization value.
    m_attached = KovAuthMgr::GetInstance().Attach(this);
}

OSEWorker::~OSEWorker()
{
    m_abort.store(true);
    JoinThread();
    if (!KovAuthMgr::GetInstance().Detach(this))
        RCS_LOG(kWorkerWar, "OSEWorker::~OSEWorker", "%s", "OSEWorker detach from KovAuthMgr failed!");
}

bool OSEWorker::OffDuty(qint32 timeoutMs)
{
    m_abort.store(true);
    return CIMEffectiveManager::OffDuty(timeoutMs);
}

QString OSEWorker::BuildAuth()
{
    const QByteArray pair = GbkText::ToByteArray(GetUserId() + QLatin1Char(':') + GetToken());
    return QStringLiteral("Basic ") + QString::fromLatin1(pair.toBase64());
}

const char* OSEWorker::PathOf(qint32 msgId)
{
    switch (msgId) {
        case kMsgOseSetShortMessageDnd:
        case kMsgOseSetOffLineMsgPolicy:
            return "lumeriaApp/openIntf/IRichMsgMgt/notifyModUserServiceInfo";
        case kMsgOseQueryFilterRule:
        case kMsgOseQueryOffLineMsgPolicy:
            return "lumeriaApp/openIntf/IRichMsgMgt/queryUserServiceInfo";
        case kMsgOseSetCommonConfig:
            return "lumeriaApp/openIntf/IXMPPMgt/setComCnfg";
        case kMsgOseQueryCommonConfig:
            return "lumeriaApp/openIntf/IXMPPMgt/queryComCnfg";
        case kMsgOseQuerySyncUploadTask:
            return "lumeriaApp/devapp/IUploadAndDownload";
        case kMsgOseSetBlackList:
            return "lumeriaApp/openIntf/ISubExt/setBlackList";
        case kMsgOseGetBlackList:
            return "lumeriaApp/openIntf/ISubExt/getBlackList";
        case FEED_PUBLISH_REQ:
        case FEED_REPOST_REQ:
        case FEED_SEND_COMMENT_REQ:
        case FEED_GET_COMMENT_REQ:
        case FEED_GET_ALL_COMMENT_REQ:
        case FEED_GET_RECV_FEED_REQ:
        case FEED_GET_SEND_FEED_REQ:
        case FEED_GET_FEED_REQ:
        case FEED_DEL_SEND_FEED_REQ:
        case FEED_DEL_COMMENT_REQ:
            return kFeedPath;
        case FEED_SET_RECV_CONFIG_REQ:
            return "lumeriaApp/openIntf/IXMPPMgt/setConfig";
        case FEED_QUERY_RECV_CONFIG_REQ:
            return "lumeriaApp/openIntf/IXMPPMgt/queryConfig";
        default:
            return "";
    }
}

QString OSEWorker::AnswerPart(const QString& answer, int status)
{
    const QString statusTag = QStringLiteral("<result resultCode=\"%1\">").arg(status);
    if (answer.isEmpty())
        return statusTag;
    QString part = answer;
    part.replace(QLatin1String("Result"), QLatin1String("result"));
    if (!part.contains(QLatin1String("resultCode"), Qt::CaseInsensitive))
        return statusTag;
    return part;
}

QString OSEWorker::DeliveryDocument(const QString& request, const QString& answerPart)
{
    return QStringLiteral("<OSERequest>\r\n%1</OSERequest>\r\n<OSERespones>\r\n%2\r\n</OSERespones>")
        .arg(request, answerPart);
}

int OSEWorker::OnMessage(MessageItem* item)
{
    static const char kFn[] = "OSEWorker::OnMessage";
    const int headerSize = GetMsgHeaderSize();
    if (!item || !item->pData || item->iLength < headerSize) {
        RCS_LOG(kWorkerErr, kFn, "%s", "MsgHeaderFromByteStream failed!");
        return 0;
    }
    // Requests still queued when the worker stops are dropped without an exchange.
    if (IsStopping())
        return 0;
    MsgHeader header;
    MsgHeaderFromByteStream(item->pData, item->iLength, &header);
    const qint32 msgId = static_cast<qint32>(header.msgId);
    RCS_LOG(kWorkerInf, kFn, "MsgID = %d, SeqId = %d", msgId, static_cast<qint32>(header.seqId));
    // Ids without a path (result ids among them) are dropped.
    if (!*PathOf(msgId))
        return 0;
    // The body and its trailing zero byte, never past the end of the item.
    const QByteArray body(item->pData + headerSize, item->iLength - headerSize);
    Handle(msgId, body, item->pTarget);
    return 0;
}

bool OSEWorker::PostResponseToAPP(int msgId, int seqId, const char* body, int bodyLen, bool result)
{
    QByteArray bytes;
    if (body && bodyLen > 0)
        bytes = QByteArray(body, bodyLen);
    else
        RCS_LOG(kWorkerWar, "OSEWorker::PostResponseToAPP", "%s",
                " 输入参数不合法 NULL == pBodyStream || 0 >= iBodyLen!");
    KovEventMgr::Post(new KovBaseEvent(msgId, seqId, bytes, result));
    return true;
}

bool OSEWorker::PostResponseToAPP(eLum::ELumObject* receiver, int msgId, int seqId, const char* body,
                                  int bodyLen, bool result)
{
    QByteArray bytes;
    if (body && bodyLen > 0)
        bytes = QByteArray(body, bodyLen);
    else
        RCS_LOG(kWorkerWar, "OSEWorker::PostResponseToAPP", "%s",
                " 输入参数不合法 NULL == pBodyStream || 0 >= iBodyLen!");
    auto* event = new eLum::KovOSEEvent(msgId, seqId, bytes, result);
    event->SetTarget(receiver);
    KovEventMgr::Post(event);
    return true;
}

namespace {

// Whether an answer goes to a record's reader: a 200 answer with a body, or a 201 answer.
bool Readable(int status, const QString& answer)
{
    return (status == 200 && !answer.isEmpty()) || status == 201;
}

using OSE::BytesOf;
using OSE::RecordOf;

// The do-not-disturb and policy answers: the result record, with the request echoed when
// `echo`, when `success` accepts the status and what was read; else false with no body.
template <typename Request, typename Result, typename Success>
OSEWorker::Outcome RecordOutcome(const QByteArray& requestBody, int status, const QString& answer,
                                 Success success, bool echo)
{
    Result result;
    if (Readable(status, answer))
        result.parser(answer.toUtf8().constData());
    OSEWorker::Outcome outcome;
    if (!success(status, result))
        return outcome;
    if (echo)
        result.request = RecordOf<Request>(requestBody);
    outcome.result = true;
    outcome.body = BytesOf(result);
    return outcome;
}

// A feed answer: status 200 or 201 is a result true with whatever the record's reader found in
// the answer. Any other status (or no connection) is a result false with the record's empty
// fields; in both cases the record carries the request it answers (where it has room for one),
// so that a failed deletion still names its feed.
template <typename Request, typename Result>
OSEWorker::Outcome FeedOutcome(const QByteArray& requestBody, int status, const QString& answer)
{
    Result result;
    if constexpr (!std::is_void<Request>::value)
        result.m_request = RecordOf<Request>(requestBody);
    const bool answered = status == 200 || status == 201;
    if (answered && !answer.isEmpty())
        result.parser(answer.toUtf8().constData());
    return OSEWorker::Outcome{answered, BytesOf(result)};
}

}  // namespace

qint32 OSEWorker::ResultIdOf(qint32 msgId)
{
    if (msgId == FEED_GET_FEED_REQ)
        return static_cast<qint32>(FEED_GET_RECV_FEED_RES);
    return IsFeedRequest(msgId) ? msgId + 1 : msgId;
}

bool OSEWorker::IsFeedRequest(qint32 msgId)
{
    return PathOf(msgId) == kFeedPath || msgId == FEED_SET_RECV_CONFIG_REQ ||
           msgId == FEED_QUERY_RECV_CONFIG_REQ;
}

OSEWorker::Outcome OSEWorker::ReadAnswer(qint32 msgId, const QByteArray& requestBody, int status,
                                         const QString& answer)
{
    switch (msgId) {
        case kMsgOseSetShortMessageDnd:
            return RecordOutcome<ShortMessageDND, Msg_CAB2APP_ShortMessageDNDRst>(
                requestBody, status, answer,
                [](int code, const Msg_CAB2APP_ShortMessageDNDRst& r) {
                    return code == 200 && IsZero(r.retCode);
                },
                true);
        case kMsgOseQueryFilterRule:
            return RecordOutcome<ShortMessageDND, Msg_SMSDND_FilterRule>(
                requestBody, status, answer,
                [](int code, const Msg_SMSDND_FilterRule& r) { return code == 200 && IsZero(r.retCode); },
                false);
        // The policy answers count on status 200 with a readable answer (one that holds a return
        // code, whatever its value): an empty or broken 200 answer is a failure, so it never reads
        // as the policy "not received".
        case kMsgOseSetOffLineMsgPolicy:
            return RecordOutcome<MODIFY_MSG_POLICY, MODIFY_MSG_POLICY_RES>(
                requestBody, status, answer,
                [](int code, const MODIFY_MSG_POLICY_RES& r) { return code == 200 && !r.retCode.isEmpty(); },
                true);
        case kMsgOseQueryOffLineMsgPolicy:
            return RecordOutcome<QUERY_MSG_POLICY, QUERY_MSG_POLICY_RES>(
                requestBody, status, answer,
                [](int code, const QUERY_MSG_POLICY_RES& r) { return code == 200 && !r.retCode.isEmpty(); },
                true);
        case kMsgOseSetCommonConfig:
        case kMsgOseQueryCommonConfig:
            // Always true: a failure shows as the status tag inside the delivery document.
            return Outcome{true, DeliveryDocument(TextOf(requestBody), AnswerPart(answer, status)).toUtf8()};
        case kMsgOseQuerySyncUploadTask:
            return Outcome{true, AnswerPart(answer, status).toUtf8()};
        case kMsgOseSetBlackList: {
            const auto request = RecordOf<eLum::ReqSetBlackdata>(requestBody);
            eLum::RespSetBlackdata result;
            if (Readable(status, answer))
                eLum::ReadSetBlackListAnswer(answer.toUtf8().constData(), result);
            // The result names exactly the requested users, so that a failed change can be undone.
            result.oprType = request.oprType;
            result.flag = request.flag;
            result.entries.clear();
            for (const BlackListItem& entry : request.blackList) {
                BlackListItem item;
                item.name = entry.name;
                result.entries.append(item);
            }
            return Outcome{IsZero(result.retCode), BytesOf(result)};
        }
        case kMsgOseGetBlackList: {
            eLum::RespGetBlackList result;
            if (Readable(status, answer))
                eLum::ReadGetBlackListAnswer(answer.toUtf8().constData(), result);
            // A list read from a failed answer is never handed on as the server's list.
            if (!IsZero(result.retCode))
                result.blackList.clear();
            return Outcome{IsZero(result.retCode), BytesOf(result)};
        }
        case FEED_PUBLISH_REQ:
            return FeedOutcome<FeedPublishFeedInfo, FeedPublishFeedResponse>(requestBody, status, answer);
        case FEED_REPOST_REQ:
            return FeedOutcome<FeedRepostFeedInfo, FeedRepostFeedResponse>(requestBody, status, answer);
        case FEED_SEND_COMMENT_REQ:
            return FeedOutcome<FeedSendFeedComment, FeedSendFeedCommentResponse>(requestBody, status, answer);
        case FEED_GET_COMMENT_REQ:
            return FeedOutcome<FeedGetFeedComment, FeedGetFeedCommentRspon>(requestBody, status, answer);
        case FEED_GET_ALL_COMMENT_REQ:
            return FeedOutcome<FeedGetAllFeedComment, FeedGetAllFeedCommentRspon>(requestBody, status,
                                                                                  answer);
        case FEED_GET_RECV_FEED_REQ:
        case FEED_GET_SEND_FEED_REQ:
        case FEED_GET_FEED_REQ:
            return FeedOutcome<void, FeedGetRecvFeedResponse>(requestBody, status, answer);
        case FEED_DEL_SEND_FEED_REQ:
            return FeedOutcome<FeedDelSendFeed, FeedDelSendFeedResponse>(requestBody, status, answer);
        case FEED_DEL_COMMENT_REQ:
            return FeedOutcome<FeedDelCommentById, FeedDelCommentByIdResponse>(requestBody, status, answer);
        case FEED_SET_RECV_CONFIG_REQ:
            return FeedOutcome<FeedSetRecvConfig, FeedSetRecvConfigResponse>(requestBody, status, answer);
        case FEED_QUERY_RECV_CONFIG_REQ:
            return FeedOutcome<FeedQueryRecvConfig, FeedQueryRecvConfigRes>(requestBody, status, answer);
        default:
            return Outcome();
    }
}

namespace {

// The document of a request that builds its own bytes.
template <typename Record>
QString BuiltText(const QByteArray& body)
{
    Record record = RecordOf<Record>(body);
    const std::string bytes = record.buildStr();
    return QString::fromUtf8(bytes.data(), static_cast<int>(bytes.size()));
}

template <typename Record>
QString CodedText(const QByteArray& body)
{
    return RecordOf<Record>(body).coder();
}

}  // namespace

QString OSEWorker::RequestText(qint32 msgId, const QByteArray& body) const
{
    switch (msgId) {
        case kMsgOseSetShortMessageDnd:
        case kMsgOseQueryFilterRule:
            return RecordOf<ShortMessageDND>(body).coder();
        case kMsgOseSetOffLineMsgPolicy:
            return RecordOf<MODIFY_MSG_POLICY>(body).coder();
        case kMsgOseQueryOffLineMsgPolicy:
            return RecordOf<QUERY_MSG_POLICY>(body).coder();
        case kMsgOseSetCommonConfig:
        case kMsgOseQueryCommonConfig:
            return TextOf(body);
        case kMsgOseQuerySyncUploadTask:
            // The query names the logged-in user, written with the XML class so that the id is
            // escaped; the text that came with the message is not read.
            return eLum::SyncUploadTaskQueryXml(GetUserId());
        case kMsgOseSetBlackList:
            return eLum::MakeSetBlackListXml(RecordOf<eLum::ReqSetBlackdata>(body));
        case kMsgOseGetBlackList:
            return eLum::MakeGetBlackListXml(RecordOf<eLum::ReqGetBlackList>(body));
        case FEED_PUBLISH_REQ:
            return BuiltText<FeedPublishFeedInfo>(body);
        case FEED_REPOST_REQ:
            return BuiltText<FeedRepostFeedInfo>(body);
        case FEED_SEND_COMMENT_REQ:
            return BuiltText<FeedSendFeedComment>(body);
        case FEED_GET_COMMENT_REQ:
            return CodedText<FeedGetFeedComment>(body);
        case FEED_GET_ALL_COMMENT_REQ:
            return CodedText<FeedGetAllFeedComment>(body);
        case FEED_GET_RECV_FEED_REQ:
            return CodedText<FeedGetRecvFeed>(body);
        case FEED_GET_SEND_FEED_REQ:
            return CodedText<FeedGetSendFeed>(body);
        case FEED_GET_FEED_REQ:
            return CodedText<FeedGetFeed>(body);
        case FEED_DEL_SEND_FEED_REQ:
            return CodedText<FeedDelSendFeed>(body);
        case FEED_DEL_COMMENT_REQ:
            return CodedText<FeedDelCommentById>(body);
        case FEED_SET_RECV_CONFIG_REQ:
            return CodedText<FeedSetRecvConfig>(body);
        case FEED_QUERY_RECV_CONFIG_REQ:
            return CodedText<FeedQueryRecvConfig>(body);
        default:
            return QString();
    }
}

int OSEWorker::Handle(qint32 msgId, const QByteArray& body, eLum::ELumObject* receiver)
{
    static const char kFn[] = "OSEWorker::Handle";
    const QString request = RequestText(msgId, body);
    // The feed receive configuration goes with an empty user agent.
    const bool feedConfig = msgId == FEED_SET_RECV_CONFIG_REQ || msgId == FEED_QUERY_RECV_CONFIG_REQ;
    OSEHttpConnection connection(feedConfig ? "" : kUserAgent);
    connection.SetTimeout(kTimeoutMs);
    connection.SetAbortFlag(&m_abort);
    if (feedConfig)
        connection.AddHeader("Content-Type", kAppXmlUtf8);
    // One whole value, read under the observer's lock.
    connection.AddHeader("Authorization", GetAuthorization().toLatin1().constData());
    // The rule and policy services keep the connection's "text/xml;UTF-8" and name their SOAP
    // action (the policy service quoted); the others send "text/xml; charset=UTF-8".
    const char* logName = nullptr;
    switch (msgId) {
        case kMsgOseSetShortMessageDnd:
            connection.AddHeader("SOAPAction", kSetServiceAction);
            break;
        case kMsgOseQueryFilterRule:
            connection.AddHeader("SOAPAction", kQueryServiceAction);
            break;
        case kMsgOseSetOffLineMsgPolicy:
            connection.AddHeader("SOAPAction", kSetServiceActionQuoted);
            break;
        case kMsgOseQueryOffLineMsgPolicy:
            connection.AddHeader("SOAPAction", kQueryServiceActionQuoted);
            break;
        case kMsgOseSetCommonConfig:
            logName = "Set_CommonConfig";
            connection.AddHeader("Content-Type", kXmlUtf8);
            break;
        case kMsgOseQueryCommonConfig:
            logName = "Query_CommonConfig";
            connection.AddHeader("Content-Type", kXmlUtf8);
            break;
        case kMsgOseQuerySyncUploadTask:
            logName = "Query_SyncUploadTaskInfo";
            connection.AddHeader("Content-Type", kXmlUtf8);
            break;
        default:
            // The feed requests keep the connection's "text/xml;UTF-8"; the receive configuration
            // set its own type above.
            if (IsFeedRequest(msgId))
                break;
            connection.AddHeader("Content-Type", kXmlUtf8);
            break;
    }
    QString answer;
    const QByteArray url = (m_baseUrl + QString::fromLatin1(PathOf(msgId))).toUtf8();
    const int status = connection.requestOSE(url.constData(), request, answer, kPost);
    if (logName) {
        RCS_LOG(kWorkerInf, kFn, "%s, Request:%s.", logName, request.toUtf8().constData());
        RCS_LOG(kWorkerInf, kFn, "%s, Respones:%s.", logName, answer.toUtf8().constData());
    }
    const Outcome outcome = ReadAnswer(msgId, body, status, answer);
    if (!outcome.result)
        RCS_LOG(kWorkerErr, kFn, "The httpRequest return code is error : %d", status);
    if (outcome.result && outcome.body.isEmpty()) {
        RCS_LOG(kWorkerErr, kFn, "The stream or len is error : msgid = %d", msgId);
        return -1;
    }
    const bool posted = msgId == kMsgOseQuerySyncUploadTask
                            ? PostResponseToAPP(receiver, msgId, kOseResultSeqId, outcome.body.constData(),
                                                outcome.body.size(), outcome.result)
                            : PostResponseToAPP(ResultIdOf(msgId), kOseResultSeqId, outcome.body.constData(),
                                                outcome.body.size(), outcome.result);
    if (!posted)
        RCS_LOG(kWorkerErr, kFn, "PostResponseToAPP failed : msgid = %d", msgId);
    return posted && outcome.result ? 0 : -1;
}
