#include "client/services/Portal/PortalApi.h"

#include "client/core/MsgHeader.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/services/Portal/PortalWorkerInterface.h"
#include "client/services/common/ServiceQueue.h"

namespace {

constexpr int kApiErr = 0;

// The front the request functions queue on; null until Portal_Init.
PortalWorkerInterface* g_portal = nullptr;

// The common body of the request functions.
template <typename Record>
qint32 Portal_Request(qint32 msgId, qint32 seqId, const Record& record)
{
    static const char kFn[] = "Portal_Request";
    char* body = nullptr;
    int length = 0;
    ObjectToByteStream(record, &body, &length);
    if (!body || length <= 0) {
        delete[] body;
        RCS_LOG(kApiErr, kFn, "%s", "The pBodyStream is Null!");
        return -1;
    }
    const bool queued = Portal::PostRequestToWorker(msgId, seqId, body, length);
    if (!queued)
        RCS_LOG(kApiErr, kFn, "PostRequestToWorker failed : msgid=%d, seqid=%d", msgId, seqId);
    // The worker queue keeps its own copy.
    delete[] body;
    return queued ? 0 : -1;
}

template <typename Record>
qint32 Request(const char* name, qint32 msgId, qint32 seqId, const Record& record)
{
    const qint32 result = Portal_Request(msgId, seqId, record);
    if (result != 0)
        RCS_LOG(kApiErr, name, "%s failed : seqid=%d", name, seqId);
    return result;
}

}  // namespace

qint32 Portal_Init(const QString& baseUrl)
{
    RCS_FUNC_TRACE("Portal_Init");
    g_portal = PortalWorkerInterface::Instance(baseUrl);
    return 0;
}

qint32 Portal_Uninit()
{
    RCS_FUNC_TRACE("Portal_Uninit");
    PortalWorkerInterface::Uninit();
    g_portal = nullptr;
    return 0;
}

namespace Portal {

bool PostRequestToWorker(qint32 msgId, qint32 seqId, const char* body, qint32 length)
{
    static const char kFn[] = "PostRequestToWorker";
    if (!body || length <= 0) {
        RCS_LOG(kApiErr, kFn, "The stream or len is error : msgid=%d, seqid=%d", msgId, seqId);
        return false;
    }
    PortalWorkerInterface* portal = g_portal;
    if (!portal) {
        RCS_LOG(kApiErr, kFn, "The portal is not started : msgid=%d, seqid=%d", msgId, seqId);
        return false;
    }
    const QByteArray headerBytes = ServiceQueue::HeaderBytes(msgId, static_cast<quint32>(seqId), length);
    const bool queued = !headerBytes.isEmpty() &&
                        portal->Message(headerBytes.constData(), headerBytes.size(), body, length) == 0;
    return queued;
}

}  // namespace Portal

qint32 Regist_InviteUser(qint32 seqId, const Request_Invite_User& request)
{
    return Request("Regist_InviteUser", kMsgPortalInviteUser, seqId, request);
}

qint32 Modify_UserPwd(qint32 seqId, const Modify_User_Pwd& request)
{
    return Request("Modify_UserPwd", kMsgPortalModifyPwd, seqId, request);
}

qint32 GetBindIdentity(qint32 seqId, const struGetBindIdentity& request)
{
    return Request("GetBindIdentity", kMsgPortalGetBindIdentity, seqId, request);
}

qint32 BindUser(qint32 seqId, const struBindInfo& request)
{
    return Request("BindUser", kMsgPortalBindUser, seqId, request);
}

qint32 CancelBind(qint32 seqId, const struCancelBind& request)
{
    return Request("CancelBind", kMsgPortalCancelBind, seqId, request);
}

qint32 QueryRNSMSSection(qint32 seqId, const struQueryRNSMSSection& request)
{
    return Request("QueryRNSMSSection", kMsgPortalQueryRNSMSSection, seqId, request);
}

qint32 GetOwerRootGroup(qint32 seqId, const struGetGroupRootTree& request)
{
    return Request("GetOwerRootGroup", kMsgPortalGetOwnerRootGroup, seqId, request);
}

qint32 GetRelationalGroupInfo(qint32 seqId, const struGetTreeItemInfo& request)
{
    return Request("GetRelationalGroupInfo", kMsgPortalGetRelationalGroupInfo, seqId, request);
}

qint32 JoinToGroup(qint32 seqId, const struJoinGroupTreeInvite& request)
{
    return Request("JoinToGroup", kMsgPortalJoinToGroup, seqId, request);
}

qint32 SendNoticeToGroups(qint32 seqId, const struSendGroupTreeNotice& request)
{
    return Request("SendNoticeToGroups", kMsgPortalSendNoticeToGroups, seqId, request);
}

qint32 GetGroupAllTree(qint32 seqId, const struGetAllGroupTree& request)
{
    return Request("GetGroupAllTree", kMsgPortalGetGroupAllTree, seqId, request);
}

qint32 GetGroupTreeMemberInfo(qint32 seqId, const struGetGroupTreeMember& request)
{
    return Request("GetGroupTreeMemberInfo", kMsgPortalGetGroupTreeMember, seqId, request);
}

qint32 GetGroupTreeMemberInfoByPage(qint32 seqId, const struGetGroupTreeMemberByPage& request)
{
    return Request("GetGroupTreeMemberInfoByPage", kMsgPortalGetGroupTreeMemberByPage, seqId, request);
}
