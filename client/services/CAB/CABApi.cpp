/*
 * Offers the contact and address-book calls as plain functions that queue work for the CAB worker.
 * A typed request is serialized by CAB_Request, framed with a message header by QueueOnWorker and
 * passed to CABWorkerInterface, so a result of 0 means the worker took it, not that the server
 * answered. Avatar and picture transfers take another way: they call upload and download hooks
 * directly on the caller's thread. Those hooks are shared state behind one lock and have to be
 * installed first, since without them the transfers return -1.
 */
#include "client/services/CAB/CABApi.h"

#include "client/core/KovAuthMgr.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/MsgHeader.h"
#include "client/core/PeerPathNames.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/services/CAB/CABMessageIds.h"
#include "client/services/CAB/CABWorkerInterface.h"

#include <QtCore/QDir>

#include <mutex>

namespace {

constexpr int kApiErr = 0;
constexpr int kApiWar = 1;

// Guards both hooks below. It is held only while they are replaced or copied, not during a
// transfer.
std::mutex g_hookLock;
AvatarUploadHook g_uploadHook;
AvatarDownloadHook g_downloadHook;

// Frames one request body with its header and queues both on the worker; true when it took them.
bool QueueOnWorker(int msgId, int seqId, const char* body, int bodyLength)
{
    static const char kFn[] = "PostRequestToWorker";
    if (!body || bodyLength <= 0) {
        RCS_LOG(kApiErr, kFn, "The stream or len is error : msgid=%d, seqid=%d", msgId, seqId);
        return false;
    }
    MsgHeader header;
    header.msgId = static_cast<quint32>(msgId);
    header.seqId = static_cast<quint32>(seqId);
    // The cast cannot wrap, because lengths of zero or less were refused above.
    header.bodyLength = static_cast<quint32>(bodyLength);
    char* headerBytes = nullptr;
    int headerLength = 0;
    if (MsgHeaderToByteStream(header, &headerBytes, &headerLength) != 0 || !headerBytes) {
        // Covers both ways into this branch: deleting null does nothing, and a buffer allocated
        // before the failure is released.
        delete[] headerBytes;
        RCS_LOG(kApiWar, kFn, "%s", "MsgHeaderToByteStream failed!");
        return false;
    }
    const qint32 rc = CABWorkerInterface::Message(headerBytes, headerLength, body, bodyLength);
    // The header buffer belongs to this function and is released whether or not the worker
    // accepted the message; the body stays with the caller.
    delete[] headerBytes;
    if (rc != 0) {
        RCS_LOG(kApiWar, kFn, "%s", "Message failed!");
        return false;
    }
    return true;
}

// Serializes the record into a heap buffer that this function owns once serialization succeeded,
// and releases it whether or not queueing worked. The worker's refusal is turned into -1.
template <typename T>
int CAB_Request(int msgId, int seqId, const T& record)
{
    char* body = nullptr;
    int length = 0;
    if (ObjectToByteStream(record, &body, &length) != 0)
        return -1;
    if (!body || length <= 0) {
        delete[] body;
        RCS_LOG(kApiErr, "CAB_Request", "The stream or len is error : msgid=%d, seqid=%d", msgId, seqId);
        return -1;
    }
    const bool queued = QueueOnWorker(msgId, seqId, body, length);
    if (!queued)
        RCS_LOG(kApiErr, "CAB_Request", "PostRequestToWorker failed : msgid=%d, seqid=%d", msgId, seqId);
    delete[] body;
    return queued ? 0 : -1;
}

// Adds the public function's name to the log, so a failure can be traced to the call that caused
// it; the lower levels log only the message and sequence numbers.
template <typename T>
int SendRequest(const char* function, int msgId, int seqId, const T& record)
{
    const int rc = CAB_Request(msgId, seqId, record);
    if (rc != 0)
        RCS_LOG(kApiErr, function, "%s failed!", function);
    return rc;
}

}  // namespace

// Only checks that the worker interface can be obtained; no request is queued.
int CAB_Init()
{
    if (!CABWorkerInterface::Instance()) {
        RCS_LOG(kApiErr, "CAB_Init", "%s", "The CABWorkerInterface can not be null.");
        return -1;
    }
    return 0;
}

int CAB_ReInit(QString)
{
    return 0;
}

int CAB_Uninit()
{
    if (CABWorkerInterface::Uninit() != 0) {
        RCS_LOG(kApiErr, "CAB_Uninit", "%s", "CABWorkerInterface::Uninit failed!");
        return -1;
    }
    return 0;
}

// Does no work and reports success; the worker interface is shut down by CAB_Uninit.
int CAB_StopApi()
{
    return 0;
}

int CAB_GetContactLists(int seqId, const CABRequestGetContactList& request)
{
    return SendRequest("CAB_GetContactLists", kMsgCABGetContactLists, seqId, request);
}

int CAB_GetFriendDetails(int seqId, const CABRequestFriendDetail& request)
{
    return SendRequest("CAB_GetFriendDetails", kMsgCABGetFriendDetails, seqId, request);
}

int CAB_GetFriendInfoByUserID(int seqId, const CABRequestGetInfoByUserID& request)
{
    return SendRequest("CAB_GetFriendInfoByUserID", kMsgCABGetFriendInfoByUserID, seqId, request);
}

int CAB_SearchUsers(int seqId, const CABRequestSearchUser& request)
{
    return SendRequest("CAB_SearchUsers", kMsgCABSearchUsers, seqId, request);
}

int CAB_RequestAddrBook(int seqId, const CABReqAddrBook& request)
{
    return SendRequest("CAB_RequestAddrBook", kMsgCABRequestAddrBook, seqId, request);
}

int CAB_RequestAddrBookUserID(int seqId, const CABReqAddrBookUserID& request)
{
    return SendRequest("CAB_RequestAddrBookUserID", kMsgCABRequestAddrBookUserID, seqId, request);
}

int CAB_RequestSuggest(int seqId, const CABRequestSuggest& request)
{
    return SendRequest("CAB_RequestSuggest", kMsgCABRequestSuggest, seqId, request);
}

int CAB_UpdateSelfInfo(int seqId, const CABRequestUpdateSelfInfo& request)
{
    return SendRequest("CAB_UpdateSelfInfo", kMsgCABUpdateSelfInfo, seqId, request);
}

int CAB_GetSelfInfo(int seqId, const CABRequestGetSelfInfo& request)
{
    return SendRequest("CAB_GetSelfInfo", kMsgCABGetSelfInfo, seqId, request);
}

int CAB_CreateContactList(int seqId, const CreateContactList& request)
{
    return SendRequest("CAB_CreateContactList", kMsgCABCreateContactList, seqId, request);
}

int CAB_UpdateContactList(int seqId, const UpdateContactList& request)
{
    return SendRequest("CAB_UpdateContactList", kMsgCABUpdateContactList, seqId, request);
}

int CAB_DeleteContactList(int seqId, const DeleteContactList& request)
{
    return SendRequest("CAB_DeleteContactList", kMsgCABDeleteContactList, seqId, request);
}

int CAB_EditFriendInfo(int seqId, const CABFriendInfoSet& request)
{
    return SendRequest("CAB_EditFriendInfo", kMsgCABEditFriendInfo, seqId, request);
}

// The spelling of the function name differs from that of its message id, so a search for one does
// not find the other.
int CAB_Movo2ContactList(int seqId, const Move2ContactList& request)
{
    return SendRequest("CAB_Movo2ContactList", kMsgCABMove2ContactList, seqId, request);
}

int CAB_GetFriendRemarkInfo(int seqId, const CABReqGetFriendRemarkInfo& request)
{
    return SendRequest("CAB_GetFriendRemarkInfo", kMsgCABGetFriendRemarkInfo, seqId, request);
}

int CAB_GetMyAppInfo(int seqId, const CABGetAppInfo& request)
{
    return SendRequest("CAB_GetMyAppInfo", kMsgCABGetMyAppInfo, seqId, request);
}

// Takes the same record type as CAB_GetMyAppInfo; only the message id tells the worker which list
// is wanted. CAB_AddApp and CAB_DeleteApp share a record type in the same way.
int CAB_GetSysAppInfo(int seqId, const CABGetAppInfo& request)
{
    return SendRequest("CAB_GetSysAppInfo", kMsgCABGetSysAppInfo, seqId, request);
}

int CAB_AddApp(int seqId, const CABAppIDs& request)
{
    return SendRequest("CAB_AddApp", kMsgCABAddApp, seqId, request);
}

int CAB_DeleteApp(int seqId, const CABAppIDs& request)
{
    return SendRequest("CAB_DeleteApp", kMsgCABDeleteApp, seqId, request);
}

// Replaces both hooks in one step under the lock; passing an empty hook turns that kind of
// transfer off. A transfer that already took its copy goes on with the old hook, so whatever that
// hook refers to must stay alive until it returns.
void CAB_SetAvatarTransferHooks(AvatarUploadHook upload, AvatarDownloadHook download)
{
    std::lock_guard<std::mutex> lock(g_hookLock);
    g_uploadHook = std::move(upload);
    g_downloadHook = std::move(download);
}

int CAB_DownloadPicture(qint32 kind, const QString& url, const QString& file, const RequestContext& context)
{
    // The hook is copied under the lock and called after it is released. A long transfer then does
    // not block other callers, and a hook that itself sets new hooks does not deadlock.
    AvatarDownloadHook download;
    {
        std::lock_guard<std::mutex> lock(g_hookLock);
        download = g_downloadHook;
    }
    return download ? download(kind, url, file, context) : -1;
}

bool IsSafeFileName(const QString& name)
{
    return IsSafePeerPathName(name, 1);
}

// Only the first file of the list is uploaded, and an empty list gives -1 without calling the
// hook. The sequence number is ignored because nothing goes through the worker queue.
int CAB_SetPersonalAvatar(int, qint32 operation, const QStringList& files)
{
    AvatarUploadHook upload;
    {
        std::lock_guard<std::mutex> lock(g_hookLock);
        upload = g_uploadHook;
    }
    const int rc = (upload && !files.isEmpty())
                       ? upload(operation, files.first(), RequestContext{kAvatarUploadContextType, 0})
                       : -1;
    if (rc != 0)
        RCS_LOG(kApiWar, "CAB_SetPersonalAvatar", "%s", "Upload File Failed!");
    return rc;
}

int CAB_DownFriendAvatar(int, const FriendFaceInfo& info)
{
    static const char kFn[] = "CAB_DownFriendAvatar";
    // The picture goes to the current account's folder, where every reader looks for it; the
    // friend's id only names the file.
    const QString folder = GetClientPath(kPathUserContactFace, KovAuthMgr::GetInstance().GetUserId());
    // The id becomes part of a path, so it is checked before any folder is created or path is
    // built. An empty folder would otherwise leave a bare relative file name.
    if (folder.isEmpty() || !IsSafeFileName(info.friendUserID)) {
        RCS_LOG(kApiWar, kFn, "%s", "the friend's id cannot name a picture file");
        return -1;
    }
    // The folder must exist before the hook receives a file path inside it; mkpath also creates
    // missing parent folders.
    if (!QDir(folder).exists() && !QDir().mkpath(folder)) {
        RCS_LOG(kApiWar, kFn, "%s", "创建头像文件夹失败(dir.mkpath)!");
        return -1;
    }
    AvatarDownloadHook download;
    {
        std::lock_guard<std::mutex> lock(g_hookLock);
        download = g_downloadHook;
    }
    // The parts are joined without a separator, so folder has to end with one: the id "u1" gives
    // the folder text followed by "u1.jpg".
    const int rc = download ? download(1, info.faceUrl, folder + info.friendUserID + QStringLiteral(".jpg"),
                                       RequestContext{kAvatarDownloadContextType, 0})
                            : -1;
    if (rc != 0)
        RCS_LOG(kApiWar, kFn, "%s", "Download personal avarat failed!");
    return rc;
}

// The request is already XML text, so it goes to QueueOnWorker directly instead of through
// CAB_Request, and under a fixed sequence number rather than one from the caller. The result is 0
// in either case; a refused message shows up only in the log.
int CAB_GetOthersFace(const CAB_GetFriendFace& request)
{
    const QByteArray xml = request.ToXml().toUtf8();
    if (!QueueOnWorker(kMsgCABGetOthersFace, kCABOthersFaceRequestSeq, xml.constData(), xml.size()))
        RCS_LOG(kApiErr, "CAB_GetOthersFace", "%s", "CAB_GetOthersFace failed!");
    return 0;
}
