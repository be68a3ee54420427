#include "client/services/Portal/PortalWorker.h"

#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"
#include "client/core/MsgHeader.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/services/AAS/XMLHttpTransport.h"
#include "client/services/Portal/GroupTreeAnswers.h"
#include "client/services/Portal/GroupTreeRequests.h"
#include "client/services/Portal/PortalAccountDocuments.h"
#include "client/services/Portal/PortalMessageIds.h"
#include "client/services/Portal/PortalText.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

constexpr int kWorkerErr = 0;
constexpr int kWorkerWar = 1;
constexpr int kWorkerInf = 2;
const char kUserAgent[] = "Mozilla/5.0";

const char kNetworkFailed[] = "网络异常，请稍后重试。";
const char kRequestFailed[] = "请求发送失败，请稍后重试。";
const char kMobileBoundElsewhere[] = "该手机号码已绑定其它Mirel帐号。";
const char kSystemBusy[] = "系统忙，请稍后重试。";

// The worker's description of a failed request: the network text for a network failure, the
// sending text for everything else (also for an answer whose code is not a success).
QString FailureText(int transportResult)
{
    return QString::fromUtf8(transportResult == 1 ? kNetworkFailed : kRequestFailed);
}

bool IsZeroText(const QString& code)
{
    return code == QLatin1String("0");
}

qint32 TimeoutMs(qint64 seconds)
{
    const qint64 ms = seconds * 1000;
    return static_cast<qint32>(std::max<qint64>(std::numeric_limits<qint32>::min(),
                                                std::min<qint64>(ms, std::numeric_limits<qint32>::max())));
}

}  // namespace

PortalWorker::PortalWorker(const QString& baseUrl)
    : CIMEffectiveManager(kStackSize, kCapacity), m_baseUrl(QString(baseUrl.constData(), baseUrl.size()))
{
    // The address is a copy of its own characters: the worker thread reads it while the caller's
    // text may go on the GUI thread.
    // Attaching hands over the credentials held now and builds the first authorization value.
    m_attached = KovAuthMgr::GetInstance().Attach(this);
}

PortalWorker::~PortalWorker()
{
    m_abort.store(true);
    JoinThread();
    if (!KovAuthMgr::GetInstance().Detach(this))
        RCS_LOG(kWorkerWar, "PortalWorker::~PortalWorker", "%s",
                "PortalWorker detach from KovAuthMgr failed!");
    m_attached = false;
}

bool PortalWorker::OffDuty(qint32 timeoutMs)
{
    m_abort.store(true);
    return CIMEffectiveManager::OffDuty(timeoutMs);
}

QString PortalWorker::BuildAuth()
{
    RCS_LOG(kWorkerInf, "PortalWorker::BuildAuth", "%s", "User token update!");
    const QByteArray pair = (GetUserId() + QLatin1Char(':') + GetToken()).toUtf8();
    return QStringLiteral("Basic ") + QString::fromLatin1(pair.toBase64());
}

bool PortalWorker::ReadsAsZero(const QString& code)
{
    qint32 value = -1;
    return PortalText::LeadingNumber(code, &value) && value == 0;
}

const char* PortalWorker::ServletPath(qint32 msgId, bool isEmail)
{
    switch (msgId) {
        case kMsgPortalInviteUser:
            return "Portal/servlet/inviteUserServlet";
        case kMsgPortalModifyPwd:
            return "Portal/servlet/modifyPasswordServlet";
        case kMsgPortalGetBindIdentity:
            return "Portal/servlet/getMSISDNVerifyCodeServlet";
        case kMsgPortalBindUser:
            return isEmail ? "Portal/servlet/getBindEmailLinkServlet" : "Portal/servlet/bindMobileServlet";
        case kMsgPortalCancelBind:
            return "Portal/servlet/unBindServlet";
        case kMsgPortalQueryRNSMSSection:
            return "Portal/servlet/queryRNSMSSectionsServlet";
        case kMsgPortalGetOwnerRootGroup:
            return "Portal/servlet/getOwnerRootGroupServlet";
        case kMsgPortalGetRelationalGroupInfo:
            return "Portal/servlet/getRelationalGroupInfoServlet";
        case kMsgPortalJoinToGroup:
            return "Portal/servlet/joinToGroupServlet";
        case kMsgPortalSendNoticeToGroups:
            return "Portal/servlet/noticeToGroupsServlet";
        case kMsgPortalGetGroupAllTree:
            return "Portal/servlet/getGroupTreeServlet";
        case kMsgPortalGetGroupTreeMember:
            return "Portal/servlet/getGroupMemberInfoServlet";
        case kMsgPortalGetGroupTreeMemberByPage:
            return "Portal/servlet/getGroupMemberInfoByPageServlet";
        default:
            return "";
    }
}

int PortalWorker::OnMessage(MessageItem* item)
{
    static const char kFn[] = "PortalWorker::OnMessage";
    if (!m_attached) {
        RCS_LOG(kWorkerErr, kFn, "%s", "PortalWorker attach to KovAuthMgr failed, can't deal message!");
        return -1;
    }
    const int headerSize = GetMsgHeaderSize();
    if (!item || !item->pData || item->iLength < headerSize) {
        RCS_LOG(kWorkerErr, kFn, "%s", "MsgHeaderFromByteStream failed!");
        return -1;
    }
    // Requests still queued when the worker stops are dropped without an exchange.
    if (IsStopping())
        return -1;
    MsgHeader header;
    MsgHeaderFromByteStream(item->pData, item->iLength, &header);
    const qint32 msgId = static_cast<qint32>(header.msgId);
    const qint32 seqId = static_cast<qint32>(header.seqId);
    // The dispatch line goes to standard output, as the authentication worker's does; flushed, so
    // that it is not held back behind a pipe's buffer until the program ends.
    std::printf("PortalWorker::OnMessage, MsgID = %d, SeqId = %d\n", msgId, seqId);
    std::fflush(stdout);
    // The body as the header counts it, never past the end of the item.
    const int available = item->iLength - headerSize;
    const int length =
        static_cast<int>(std::min<quint32>(header.bodyLength, static_cast<quint32>(available)));
    const QByteArray body(item->pData + headerSize, length);
    switch (msgId) {
        case kMsgPortalInviteUser:
            return _On_Invite_User(body);
        case kMsgPortalModifyPwd:
            return _On_Modify_Pwd(body);
        case kMsgPortalGetBindIdentity:
            return _On_Get_Bind_Identity(body);
        case kMsgPortalBindUser:
            return _On_Bind_EmailorPhone(body);
        case kMsgPortalCancelBind:
            return _On_Cancel_Bind(body);
        case kMsgPortalQueryRNSMSSection:
            return _On_Query_RNSMS_Section(body);
        case kMsgPortalGetOwnerRootGroup:
            _On_Get_Group_RootTree(body);
            return -1;
        case kMsgPortalGetRelationalGroupInfo:
            _On_Get_Group_ReleationalTree(body);
            return -1;
        case kMsgPortalJoinToGroup:
            _On_Join_GroupTree(body);
            return -1;
        case kMsgPortalSendNoticeToGroups:
            _On_Send_GroupTree_Notice(body);
            return -1;
        case kMsgPortalGetGroupAllTree:
            _On_Get_All_GroupTree(body);
            return -1;
        case kMsgPortalGetGroupTreeMember:
            _On_Get_Group_TreeMember(body);
            return -1;
        case kMsgPortalGetGroupTreeMemberByPage:
            _On_Get_Group_TreeMemberByPage(body);
            return -1;
        default:
            RCS_LOG(kWorkerInf, kFn, "消息不属于portal，消息号%d.", msgId);
            return -1;
    }
}

template <typename Request, typename Result>
int PortalWorker::Exchange(qint32 msgId, const Request& request, Result& result, qint32 timeoutSeconds,
                           bool withAuth, bool isEmail)
{
    XMLHttpTransport transport(QString::fromLatin1(kUserAgent));
    transport.SetTimeout(TimeoutMs(timeoutSeconds));
    transport.SetAbortFlag(&m_abort);
    if (withAuth)
        transport.SetRequestHeader(QStringLiteral("Authorization"), GetAuthorization());
    const QString url =
        QStringLiteral("%1%2").arg(m_baseUrl, QString::fromLatin1(ServletPath(msgId, isEmail)));
    // The coder is not const; the transport codes a copy of its own.
    Request sent(request);
    return transport.requestAAS(url, &sent, &result, XMLHttpTransport::kPost);
}

template <typename Result>
int PortalWorker::PostResult(qint32 msgId, const Result& result, bool success)
{
    char* bytes = nullptr;
    int length = 0;
    ObjectToByteStream(result, &bytes, &length);
    if (!bytes || length <= 0) {
        delete[] bytes;
        RCS_LOG(kWorkerWar, "PortalWorker::PostResult", "%s", "NULL == pStream || 0 == iLen");
        return -1;
    }
    KovEventMgr::Post(new KovBaseEvent(msgId, kPortalResultSeqId, QByteArray(bytes, length), success));
    delete[] bytes;
    return success ? 0 : -1;
}

int PortalWorker::_On_Invite_User(const QByteArray& body)
{
    Request_Invite_User request;
    Res_Invite_User result;
    ObjectFromByteStream(body.constData(), body.size(), &request);
    const int rc = Exchange(kMsgPortalInviteUser, request, result, request.timeout, true);
    result.request = request;
    const bool success = rc == 0 && IsZeroText(result.retCode);
    if (!success)
        result.retDesc = FailureText(rc);
    return PostResult(kMsgPortalInviteUser, result, success);
}

int PortalWorker::_On_Modify_Pwd(const QByteArray& body)
{
    Modify_User_Pwd request;
    Modify_PWD_RES result;
    ObjectFromByteStream(body.constData(), body.size(), &request);
    const int rc = Exchange(kMsgPortalModifyPwd, request, result, request.timeout, true);
    result.request = request;
    const bool success = rc == 0 && IsZeroText(result.retCode);
    if (!success)
        result.retDesc = FailureText(rc);
    return PostResult(kMsgPortalModifyPwd, result, success);
}

int PortalWorker::_On_Get_Bind_Identity(const QByteArray& body)
{
    struGetBindIdentity request;
    struReturn result;
    ObjectFromByteStream(body.constData(), body.size(), &request);
    // The verification code is asked for without the user's authorization.
    const int rc = Exchange(kMsgPortalGetBindIdentity, request, result, request.timeout, false);
    const bool success = rc == 0 && IsZeroText(result.retCode);
    if (!success)
        result.retDesc = FailureText(rc);
    if (result.retCode == QLatin1String("209002600")) {
        if (request.operType == QLatin1String("0"))
            result.retDesc = QString::fromUtf8(kMobileBoundElsewhere);
        else if (request.operType == QLatin1String("1"))
            result.retDesc = QString::fromUtf8(kSystemBusy);
    }
    return PostResult(kMsgPortalGetBindIdentity, result, success);
}

int PortalWorker::_On_Bind_EmailorPhone(const QByteArray& body)
{
    struBindInfo request;
    struReturn result;
    ObjectFromByteStream(body.constData(), body.size(), &request);
    const int rc = Exchange(kMsgPortalBindUser, request, result, request.timeout, true, request.isEmail);
    result.target = request.isEmail ? request.emailAddr : request.MSISDN;
    result.isEmail = request.isEmail;
    const bool success = rc == 0 && ReadsAsZero(result.retCode);
    if (!success)
        result.retDesc = FailureText(rc);
    return PostResult(kMsgPortalBindUser, result, success);
}

int PortalWorker::_On_Cancel_Bind(const QByteArray& body)
{
    struCancelBind request;
    struReturn result;
    ObjectFromByteStream(body.constData(), body.size(), &request);
    const int rc = Exchange(kMsgPortalCancelBind, request, result, request.timeout, true);
    result.target = request.operType;
    result.isEmail = request.operType != QLatin1String("0") && request.operType != QLatin1String("2");
    const bool success = rc == 0 && ReadsAsZero(result.retCode);
    if (!success)
        result.retDesc = FailureText(rc);
    return PostResult(kMsgPortalCancelBind, result, success);
}

int PortalWorker::_On_Query_RNSMS_Section(const QByteArray& body)
{
    struQueryRNSMSSection request;
    Res_Query_RNSMS_Section result;
    ObjectFromByteStream(body.constData(), body.size(), &request);
    const int rc = Exchange(kMsgPortalQueryRNSMSSection, request, result, request.timeout, true);
    const bool success = rc == 0 && ReadsAsZero(result.retCode);
    if (!success)
        result.retDesc = FailureText(rc);
    return PostResult(kMsgPortalQueryRNSMSSection, result, success);
}

namespace {

// The common body of the tree handlers: exchange, success from retcode, failure text.
template <typename Request, typename Result, typename Run, typename Post>
int TreeRequest(const QByteArray& body, Run run, Post post)
{
    Request request;
    Result result;
    ObjectFromByteStream(body.constData(), body.size(), &request);
    const int rc = run(request, result);
    const bool success = rc == 0 && PortalWorker::ReadsAsZero(result.retcode);
    if (!success)
        result.retdesc = FailureText(rc);
    return post(result, success);
}

}  // namespace

#define PORTAL_TREE_HANDLER(Method, Id, Request, Result)                                         \
    int PortalWorker::Method(const QByteArray& body)                                             \
    {                                                                                            \
        return TreeRequest<Request, Result>(                                                     \
            body, [this](Request& q, Result& r) { return Exchange(Id, q, r, q.timeout, true); }, \
            [this](const Result& r, bool ok) { return PostResult(Id, r, ok); });                 \
    }

PORTAL_TREE_HANDLER(_On_Get_Group_RootTree, kMsgPortalGetOwnerRootGroup, struGetGroupRootTree,
                    struGetGroupRootTreeRes)
PORTAL_TREE_HANDLER(_On_Get_Group_ReleationalTree, kMsgPortalGetRelationalGroupInfo, struGetTreeItemInfo,
                    struGetTreeItemInfoRes)
PORTAL_TREE_HANDLER(_On_Join_GroupTree, kMsgPortalJoinToGroup, struJoinGroupTreeInvite, struJoinGroupTreeRes)
PORTAL_TREE_HANDLER(_On_Send_GroupTree_Notice, kMsgPortalSendNoticeToGroups, struSendGroupTreeNotice,
                    struSendGroupTreeNoticeRes)
PORTAL_TREE_HANDLER(_On_Get_All_GroupTree, kMsgPortalGetGroupAllTree, struGetAllGroupTree,
                    struGetAllGroupTreeRes)
PORTAL_TREE_HANDLER(_On_Get_Group_TreeMember, kMsgPortalGetGroupTreeMember, struGetGroupTreeMember,
                    struGetGroupTreeMemberRes)
PORTAL_TREE_HANDLER(_On_Get_Group_TreeMemberByPage, kMsgPortalGetGroupTreeMemberByPage,
                    struGetGroupTreeMemberByPage, struGetGroupTreeMemberRes)

#undef PORTAL_TREE_HANDLER
