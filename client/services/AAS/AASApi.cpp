#include "client/services/AAS/AASApi.h"

#include "client/core/MsgHeader.h"
#include "client/core/log/LogOne.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/services/AAS/AASLoginInfo.h"
#include "client/services/AAS/AASLogoutInfo.h"
#include "client/services/AAS/AASRefreshInfo.h"
#include "client/services/AAS/AASWorkerInterface.h"
#include "client/services/AAS/GraphicVerifyCode.h"
#include "client/services/AAS/ProxyTestInfo.h"
#include "client/services/AAS/struGetUnReadEmail.h"

namespace {

const char kFn[] = "AAS API";

template <typename Record>
qint32 PostDocument(qint32 msgId, qint32 seqId, const Record* info)
{
    if (!info) {
        RCS_LOG(0, kFn, "PostRequestToWorker error : msgid=%d, seqid=%d", msgId, seqId);
        return -1;
    }
    Record copy(*info);
    const QByteArray body = copy.coder().toUtf8();
    if (!PostRequestToWorker(msgId, seqId, body.constData(), body.size())) {
        RCS_LOG(0, kFn, "PostRequestToWorker error : msgid=%d, seqid=%d", msgId, seqId);
        return -1;
    }
    return 0;
}

template <typename Record>
qint32 PostStream(qint32 msgId, qint32 seqId, const Record* info)
{
    if (!info)
        return -1;
    char* bytes = nullptr;
    int length = 0;
    ObjectToByteStream(*info, &bytes, &length);
    if (!bytes || length <= 0) {
        delete[] bytes;
        return -1;
    }
    const bool queued = PostRequestToWorker(msgId, seqId, bytes, length);
    delete[] bytes;
    if (!queued) {
        RCS_LOG(0, kFn, "PostRequestToWorker error : msgid=%d, seqid=%d", msgId, seqId);
        return -1;
    }
    return 0;
}

}  // namespace

bool PostRequestToWorker(qint32 msgId, qint32 seqId, const char* body, qint32 length)
{
    if (!body || length <= 0) {
        RCS_LOG(0, kFn, "The stream or len is error : msgid=%d, seqid=%d", msgId, seqId);
        return false;
    }
    MsgHeader header;
    header.msgId = static_cast<quint32>(msgId);
    header.seqId = static_cast<quint32>(seqId);
    header.bodyLength = static_cast<quint32>(length);
    char* headerBytes = nullptr;
    int headerLength = 0;
    if (MsgHeaderToByteStream(header, &headerBytes, &headerLength) != 0 || !headerBytes) {
        RCS_LOG(0, kFn, "MsgHeaderToByteStream error : msgid=%d, seqid=%d", msgId, seqId);
        delete[] headerBytes;
        return false;
    }
    const bool queued = AASWorkerInterface::Message(headerBytes, headerLength, body, length) == 0;
    delete[] headerBytes;
    if (!queued)
        RCS_LOG(0, kFn, "Message error : msgid=%d, seqid=%d", msgId, seqId);
    return queued;
}

qint32 AAS_Login(qint32 seqId, const AASLoginInfo* info)
{
    return PostDocument(kMsgAASLogin, seqId, info);
}

qint32 AAS_Refresh(qint32 seqId, const AASRefreshInfo* info)
{
    return PostDocument(kMsgAASRefresh, seqId, info);
}

qint32 AAS_Logout(qint32 seqId, const AASLogoutInfo* info)
{
    return PostDocument(kMsgAASLogout, seqId, info);
}

qint32 GetGraphicVerifyCode(qint32 seqId, const GraphicVerifyCode* info)
{
    return PostDocument(kMsgAASVerifyCode, seqId, info);
}

qint32 GetUnReadEmailNumFunc(qint32 seqId, const struGetUnReadEmail* info)
{
    return PostStream(kMsgAASUnreadMail, seqId, info);
}

qint32 TestProxyConnection(qint32 seqId, const ProxyTestInfo* info)
{
    return PostStream(kMsgAASProxyTest, seqId, info);
}
