#include "client/services/OSE/OSEWorker.h"

#include "client/core/GbkText.h"
#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"
#include "client/core/MsgHeader.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/services/OSE/KovOSEEvent.h"
#include "client/services/OSE/OSEBlackListRecords.h"
#include "client/services/OSE/OSEHttpConnection.h"
#include "client/services/OSE/OSEMessageIds.h"
#include "client/services/OSE/OSERequester.h"
#include "client/services/OSE/OSESettingsRecords.h"

#include <algorithm>

namespace {

constexpr int kWorkerErr = 0;
constexpr int kWorkerWar = 1;
constexpr int kWorkerInf = 2;
constexpr int kPost = 1;
const char kUserAgent[] = "Mozilla/5.0";
const char kXmlUtf8[] = "text/xml; charset=UTF-8";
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
    // The body and its trailing zero byte, never past the end of the item.
    const QByteArray body(item->pData + headerSize, item->iLength - headerSize);
    switch (msgId) {
        case kMsgOseSetShortMessageDnd:
            _On_Set_SMS_DND(body);
            break;
        case kMsgOseQueryFilterRule:
            _On_Query_Dnd_Rule(body);
            break;
        case kMsgOseSetOffLineMsgPolicy:
            _On_Modify_Plcy(body);
            break;
        case kMsgOseQueryOffLineMsgPolicy:
            _On_Query_Plcy(body);
            break;
        case kMsgOseSetCommonConfig:
            _On_Set_CommonConfig(body);
            break;
        case kMsgOseQueryCommonConfig:
            _On_Query_CommonConfig(body);
            break;
        case kMsgOseQuerySyncUploadTask:
            _On_Query_SyncUploadTaskInfo(body, item->pTarget);
            break;
        case kMsgOseSetBlackList:
            _On_SetBlackList(body);
            break;
        case kMsgOseGetBlackList:
            _On_GetBlackList(body);
            break;
        default:
            break;
    }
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

void OSEWorker::Prepare(OSEHttpConnection& connection)
{
    connection.SetTimeout(kTimeoutMs);
    connection.SetAbortFlag(&m_abort);
    // One whole value, read under the observer's lock.
    connection.AddHeader("Authorization", GetAuthorization().toLatin1().constData());
}

int OSEWorker::ExchangeText(qint32 msgId, const QString& request, QString* answer)
{
    OSEHttpConnection connection(kUserAgent);
    Prepare(connection);
    connection.AddHeader("Content-Type", kXmlUtf8);
    return connection.requestOSE(UrlOf(msgId).constData(), request, *answer, kPost);
}

QByteArray OSEWorker::UrlOf(qint32 msgId) const
{
    return (m_baseUrl + QString::fromLatin1(PathOf(msgId))).toUtf8();
}

template <typename Record>
int OSEWorker::PostRecord(qint32 msgId, const Record& record, bool result)
{
    char* bytes = nullptr;
    int length = 0;
    ObjectToByteStream(record, &bytes, &length);
    if (!bytes || length <= 0) {
        delete[] bytes;
        RCS_LOG(kWorkerErr, "OSEWorker::PostRecord", "The stream or len is error : msgid = %d", msgId);
        return -1;
    }
    const bool posted = PostResponseToAPP(msgId, kOseResultSeqId, bytes, length, result);
    delete[] bytes;
    if (!posted)
        RCS_LOG(kWorkerErr, "OSEWorker::PostRecord", "PostResponseToAPP failed : msgid = %d", msgId);
    return posted && result ? 0 : -1;
}

int OSEWorker::PostFailure(qint32 msgId, int status)
{
    RCS_LOG(kWorkerErr, "OSEWorker", "The httpRequest return code is error : %d", status);
    if (!PostResponseToAPP(msgId, kOseResultSeqId, nullptr, 0, false))
        RCS_LOG(kWorkerErr, "OSEWorker", "PostResponseToAPP failed : msgid = %d", msgId);
    return -1;
}

template <typename Request, typename Result, typename Success>
int OSEWorker::ExchangeRecord(qint32 msgId, const QByteArray& body, const char* soapAction, Success success,
                              bool echoRequest)
{
    Request request;
    Result result;
    ObjectFromByteStream(body.constData(), body.size(), &request);
    OSEHttpConnection connection(kUserAgent);
    Prepare(connection);
    connection.AddHeader("SOAPAction", soapAction);
    const int status = connection.requestOSE(UrlOf(msgId).constData(), request, result, kPost);
    if (!success(status, result))
        return PostFailure(msgId, status);
    if (echoRequest)
        result.request = request;
    return PostRecord(msgId, result, true);
}

int OSEWorker::_On_Set_SMS_DND(const QByteArray& body)
{
    return ExchangeRecord<ShortMessageDND, Msg_CAB2APP_ShortMessageDNDRst>(
        kMsgOseSetShortMessageDnd, body, kSetServiceAction,
        [](int status, const Msg_CAB2APP_ShortMessageDNDRst& r) {
            return status == 200 && IsZero(r.retCode);
        },
        true);
}

int OSEWorker::_On_Query_Dnd_Rule(const QByteArray& body)
{
    return ExchangeRecord<ShortMessageDND, Msg_SMSDND_FilterRule>(
        kMsgOseQueryFilterRule, body, kQueryServiceAction,
        [](int status, const Msg_SMSDND_FilterRule& r) { return status == 200 && IsZero(r.retCode); }, false);
}

// The policy answers count on status 200 with a readable answer (one that holds a return code,
// whatever its value): an empty or broken 200 answer is a failure, so it never reads as the
// policy "not received".
int OSEWorker::_On_Modify_Plcy(const QByteArray& body)
{
    return ExchangeRecord<MODIFY_MSG_POLICY, MODIFY_MSG_POLICY_RES>(
        kMsgOseSetOffLineMsgPolicy, body, kSetServiceActionQuoted,
        [](int status, const MODIFY_MSG_POLICY_RES& r) { return status == 200 && !r.retCode.isEmpty(); },
        true);
}

int OSEWorker::_On_Query_Plcy(const QByteArray& body)
{
    return ExchangeRecord<QUERY_MSG_POLICY, QUERY_MSG_POLICY_RES>(
        kMsgOseQueryOffLineMsgPolicy, body, kQueryServiceActionQuoted,
        [](int status, const QUERY_MSG_POLICY_RES& r) { return status == 200 && !r.retCode.isEmpty(); },
        true);
}

int OSEWorker::ExchangeCommonConfig(qint32 msgId, const QByteArray& body, const char* logName)
{
    const QString request = TextOf(body);
    QString answer;
    const int status = ExchangeText(msgId, request, &answer);
    RCS_LOG(kWorkerInf, "OSEWorker", "%s, Request:%s.", logName, request.toUtf8().constData());
    RCS_LOG(kWorkerInf, "OSEWorker", "%s, Respones:%s.", logName, answer.toUtf8().constData());
    const QString delivery = DeliveryDocument(request, AnswerPart(answer, status));
    const QByteArray bytes = delivery.toUtf8();
    if (!PostResponseToAPP(msgId, kOseResultSeqId, bytes.constData(), bytes.size(), true))
        RCS_LOG(kWorkerErr, "OSEWorker", "PostResponseToAPP failed : msgid = %d", msgId);
    return 0;
}

int OSEWorker::_On_Set_CommonConfig(const QByteArray& body)
{
    return ExchangeCommonConfig(kMsgOseSetCommonConfig, body, "Set_CommonConfig");
}

int OSEWorker::_On_Query_CommonConfig(const QByteArray& body)
{
    return ExchangeCommonConfig(kMsgOseQueryCommonConfig, body, "Query_CommonConfig");
}

int OSEWorker::_On_Query_SyncUploadTaskInfo(const QByteArray&, eLum::ELumObject* receiver)
{
    // The query names the logged-in user, written with the XML class so that the id is escaped.
    const QString request = eLum::SyncUploadTaskQueryXml(GetUserId());
    QString answer;
    const int status = ExchangeText(kMsgOseQuerySyncUploadTask, request, &answer);
    RCS_LOG(kWorkerInf, "OSEWorker", "Query_SyncUploadTaskInfo, Request:%s.", request.toUtf8().constData());
    RCS_LOG(kWorkerInf, "OSEWorker", "Query_SyncUploadTaskInfo, Respones:%s.", answer.toUtf8().constData());
    const QByteArray bytes = AnswerPart(answer, status).toUtf8();
    PostResponseToAPP(receiver, kMsgOseQuerySyncUploadTask, kOseResultSeqId, bytes.constData(), bytes.size(),
                      true);
    return 0;
}

template <typename Request, typename Result, typename Code, typename Read>
Request OSEWorker::ExchangeBlackList(qint32 msgId, const QByteArray& body, Result* result, Code code,
                                     Read read)
{
    Request request;
    ObjectFromByteStream(body.constData(), body.size(), &request);
    QString answer;
    const int status = ExchangeText(msgId, code(request), &answer);
    // As for every record exchange: a 200 answer with a body, or a 201 answer, is read.
    if ((status == 200 && !answer.isEmpty()) || status == 201)
        read(answer.toUtf8().constData(), *result);
    return request;
}

int OSEWorker::_On_SetBlackList(const QByteArray& body)
{
    eLum::RespSetBlackdata result;
    const eLum::ReqSetBlackdata request = ExchangeBlackList<eLum::ReqSetBlackdata>(
        kMsgOseSetBlackList, body, &result, &eLum::MakeSetBlackListXml, &eLum::ReadSetBlackListAnswer);
    // The result names exactly the requested users, so that a failed change can be undone.
    result.oprType = request.oprType;
    result.flag = request.flag;
    result.entries.clear();
    for (const BlackListItem& entry : request.blackList) {
        BlackListItem item;
        item.name = entry.name;
        result.entries.append(item);
    }
    PostRecord(kMsgOseSetBlackList, result, IsZero(result.retCode));
    return 0;
}

int OSEWorker::_On_GetBlackList(const QByteArray& body)
{
    eLum::RespGetBlackList result;
    ExchangeBlackList<eLum::ReqGetBlackList>(kMsgOseGetBlackList, body, &result, &eLum::MakeGetBlackListXml,
                                             &eLum::ReadGetBlackListAnswer);
    // A list read from a failed answer is never handed on as the server's list.
    if (!IsZero(result.retCode))
        result.blackList.clear();
    PostRecord(kMsgOseGetBlackList, result, IsZero(result.retCode));
    return 0;
}
