/*
 * Ties the program to the chatlink components through one subscription table and carries their
 * data to the application bus. xmppApi_Init sends the log folder and then walks the table to
 * subscribe; xmppApi_Uninit walks the same table to unsubscribe, so a row added there is covered
 * at both ends. For posting, PostDataToAPP sends the text of a document, while IntToByteStream and
 * PostRequestToAPP work as a pair: the first allocates a buffer and the second posts and frees it.
 */
#include "client/api/XmppApi.h"

#include "client/api/ApiLog.h"
#include "client/api/GroupCallback.h"
#include "client/api/MediaCallback.h"
#include "client/api/MessageCallback.h"
#include "client/api/MessageXmlObj.h"
#include "client/api/PresenceApi.h"
#include "client/api/RegisterCallback.h"
#include "client/core/KovEventMgr.h"
#include "client/core/KovPathFunctions.h"
#include "platform/compframe/XSFrame.h"
#include "xml/CXML.h"

#include <QtCore/QDataStream>
#include <QtCore/QIODevice>

#include <cstring>

namespace mirelapi {

void LogDocument(const char* function, const char* prefix, const std::string& text)
{
    // The text is passed as an argument and not as the format, so a percent sign inside a document
    // is printed as it stands.
    API_LOG(API_LOG_INF, function, "\n%s", text.c_str());
    API_LOG(API_LOG_ERR, function, "%s\n%s", prefix, text.c_str());
}

}  // namespace mirelapi

namespace {

// The order of registerNotify: register, presence, message, media, group.
const NotifySubscription kSubscriptions[] = {
    {XMPP_REGISTER_ID, 4096, REGISTERCALLBACK::RegStatus_Ntf},
    {XMPP_REGISTER_ID, 4097, REGISTERCALLBACK::DeregStatus_Ntf},
    {XMPP_REGISTER_ID, 4101, REGISTERCALLBACK::NetState_Ntf},
    {XMPP_PRESENCE_ID, 4096, PSCALLBACK::FriendStatus_Ntf},
    {XMPP_PRESENCE_ID, 4097, PSCALLBACK::Unavailable_Ntf},
    {XMPP_PRESENCE_ID, 4099, PSCALLBACK::AddFriend_Ntf},
    {XMPP_PRESENCE_ID, 4098, PSCALLBACK::AddRespones_Ntf},
    {XMPP_PRESENCE_ID, 4100, PSCALLBACK::AuthRequest_Ntf},
    {XMPP_PRESENCE_ID, 4101, PSCALLBACK::AuthRequest_Ntf},
    {XMPP_PRESENCE_ID, 4102, PSCALLBACK::ConfirmRespones_Ntf},
    {XMPP_PRESENCE_ID, 4103, PSCALLBACK::DelRespones_Ntf},
    {XMPP_PRESENCE_ID, 4104, PSCALLBACK::DelFriend_Ntf},
    {XMPP_MESSAGE_ID, 4112, MESSAGECALLBACK::RecvNoticeNtfCallBack},
    {XMPP_MESSAGE_ID, 4106, MESSAGECALLBACK::RecvMessageNtfCallBack},
    {XMPP_MESSAGE_ID, 4107, MESSAGECALLBACK::RecvReadReportNtfCallBack},
    {XMPP_MESSAGE_ID, 4111, MESSAGECALLBACK::SendMessageNtfCallBack},
    {XMPP_MESSAGE_ID, 4098, MESSAGECALLBACK::RecvFILE_STATECallBack},
    {XMPP_MESSAGE_ID, 4096, MESSAGECALLBACK::RecvFILE_INVITECallBack},
    {XMPP_MESSAGE_ID, 4097, MESSAGECALLBACK::RecvFILE_INVITEAcceptCallBack},
    {XMPP_MESSAGE_ID, 4099, MESSAGECALLBACK::RecvFILE_FTClosedCallBack},
    {XMPP_MESSAGE_ID, 4100, MESSAGECALLBACK::RecvFILE_DeclinedCallBack},
    {XMPP_MESSAGE_ID, 4110, MESSAGECALLBACK::RecvEmailNotify},
    {XMPP_MESSAGE_ID, 4113, MESSAGECALLBACK::RecvMessageNtfCallBack},
    {MEDIA_AVDECK_ID, 4106, MEDIACALLBACK::RecvMediaPlayStatusNtfCallBack},
    {MEDIA_AVDECK_ID, 4107, MEDIACALLBACK::RecvMediaPlayFinishedNtfCallBack},
    {MEDIA_AVDECK_ID, 4101, MEDIACALLBACK::RecvMediaRecordStatusNtfCallBack},
    {MEDIA_AVDECK_ID, 4102, MEDIACALLBACK::RecvMediaRecordFinishedNtfCallBack},
    {MEDIA_AVDECK_ID, 4096, MEDIACALLBACK::RecvVideoPreviewStatusNtfCallBack},
    {XMPP_GROUP_ID, 4097, GROUPCALLBACK::Create_NtfCallBack},
    {XMPP_GROUP_ID, 4117, GROUPCALLBACK::GetList_NtfCallBack},
    {XMPP_GROUP_ID, 4118, GROUPCALLBACK::Search_NtfCallBack},
    {XMPP_GROUP_ID, 4100, GROUPCALLBACK::Invite_NtfCallBack},
    {XMPP_GROUP_ID, 4101, GROUPCALLBACK::RejectInvite_NtfCallBack},
    {XMPP_GROUP_ID, 4135, GROUPCALLBACK::NewMemJion_NtfCallBack},
    {XMPP_GROUP_ID, 4125, GROUPCALLBACK::ChangeNick_NtfCallBack},
    {XMPP_GROUP_ID, 4126, GROUPCALLBACK::ChangeInfo_NtfCallBack},
    {XMPP_GROUP_ID, 4105, GROUPCALLBACK::Apply_NtfCallBack},
    {XMPP_GROUP_ID, 4107, GROUPCALLBACK::AcceptApply_NtfCallBack},
    {XMPP_GROUP_ID, 4106, GROUPCALLBACK::RejectApply_NtfCallBack},
    {XMPP_GROUP_ID, 4110, GROUPCALLBACK::QuitGroup_NtfCallBack},
    {XMPP_GROUP_ID, 4111, GROUPCALLBACK::Kick_NtfCallBack},
    {XMPP_GROUP_ID, 4112, GROUPCALLBACK::Kicked_NtfCallBack},
    {XMPP_GROUP_ID, 4120, GROUPCALLBACK::GetMember_NtfCallBack},
    {XMPP_GROUP_ID, 4115, GROUPCALLBACK::Delete_NtfCallBack},
    {XMPP_GROUP_ID, 4116, GROUPCALLBACK::Delete_NtfCallBack},
    {XMPP_GROUP_ID, 4130, GROUPCALLBACK::GroupMessage_NtfCallBack},
    {XMPP_GROUP_ID, 443, GROUPCALLBACK::GroupMessage_NtfCallBack2},
    {XMPP_GROUP_ID, 4131, GROUPCALLBACK::GroupRecieveMessage_NtfCallBack},
    {XMPP_GROUP_ID, 4127, GROUPCALLBACK::GetGroupMemberPs_NtfCallBack},
    {XMPP_GROUP_ID, 4122, GROUPCALLBACK::GetGroupConfig_NtfCallBack},
    {XMPP_GROUP_ID, 4123, GROUPCALLBACK::SubmitGroupConfig_NtfCallBack},
    {XMPP_GROUP_ID, 4136, GROUPCALLBACK::GroupConfigUpdate_NtfCallBack},
    {XMPP_GROUP_ID, 4140, GROUPCALLBACK::Invite_ErrorNtfCallBack},
    {XMPP_GROUP_ID, 4141, GROUPCALLBACK::AcceptInvite_ErrorNtfCallBack},
    {XMPP_GROUP_ID, 4142, GROUPCALLBACK::RejectInvite_ErrorNtfCallBack},
    {XMPP_GROUP_ID, 4139, GROUPCALLBACK::Apply_ErrorNtfCallBack},
    {XMPP_GROUP_ID, 4143, GROUPCALLBACK::RejectApply_ErrorNtfCallBack},
    {XMPP_GROUP_ID, 4137, GROUPCALLBACK::QuitGroup_ErrorNtfCallBack},
    {XMPP_GROUP_ID, 4121, GROUPCALLBACK::SetAffiliation_NtfCallBack},
};

}  // namespace

extern "C" {

int xmppApi_Init()
{
    API_TRACE("xmppApi_Init");
    // The log folder is sent before the first subscription. The answers of the three steps are
    // dropped, so a failed step doesn't keep the next one from running.
    initBraidFrame();
    registerComponent();
    registerNotify();
    return 0;
}

int xmppApi_Uninit()
{
    API_TRACE("xmppApi_Uninit");
    // Undoes the start in reverse order, with the subscriptions going first.
    unregisterNotify();
    unregisterComponent();
    freeBraidFrame();
    return 0;
}

bool initBraidFrame()
{
    return true;
}

bool freeBraidFrame()
{
    return true;
}

bool unregisterComponent()
{
    return true;
}

bool registerComponent()
{
    static const char kFn[] = "registerComponent";
    API_TRACE(kFn);
    const QString logPath = GetClientPath(kPathLog);
    API_LOG(API_LOG_INF, kFn, "chatlink log path: %s", logPath.toUtf8().constData());

    CXML input;
    CXML output;
    StruSetXmppLog request;
    // The coder writes the request from this member, so it has to be set before the call.
    request.m_strLogPath = logPath;
    request.coder(&input);
    // Puts the document's position back to the start after the coder has written to it, before the
    // host gets it.
    input.ResetPos();
    XSExecuteCommand(XMPP_CHATLINK_ID, 1, &input, &output);

    StruSetXmppLogOut answer;
    answer.parser(&output);
    bool isNumber = false;
    // toInt gives 0 both for "0" and for text that is no number; `isNumber` keeps the two apart.
    // An answer of "0" is logged as 0, while an empty or unreadable one is logged as -1.
    const int ret = answer.m_strRet.toInt(&isNumber, 10);
    API_LOG(API_LOG_INF, kFn, "set log path result: %s (%d)", answer.m_strRet.toUtf8().constData(),
            isNumber ? ret : -1);
    return true;
}

bool registerNotify()
{
    API_TRACE("registerNotify");
    int result = -1;
    // Goes through the whole table even when a row fails, and each row overwrites `result`. An
    // empty table would leave it at -1 and answer false.
    for (const NotifySubscription& row : kSubscriptions)
        result = XSSubNotify(row.componentId, row.notifyId, row.callback);
    return result == 0;
}

bool unregisterNotify()
{
    API_TRACE("unregisterNotify");
    int result = -1;
    // Passes the same component, id and callback as the subscription did, which is why both loops
    // read the one table.
    for (const NotifySubscription& row : kSubscriptions)
        result = XSUnsubNotify(row.componentId, row.notifyId, row.callback);
    return result == 0;
}

int PostDataToAPP(int msgId, int seqId, CXML* document)
{
    static const char kFn[] = "PostDataToAPP";
    // A null document is replaced by an empty one, so an event is posted in that case too. The
    // copy has to live until the end of the function because `text` may refer to its contents.
    const CXML copy = document ? *document : CXML();
    const std::string& text = copy.GetDoc();
    API_LOG(API_LOG_INF, kFn, "xmpp velk callBack:%d,%s", msgId, text.c_str());
    API_LOG(API_LOG_ERR, kFn, "xmpp velk callBack:%d,%s", msgId, text.c_str());
    PostEventToAPP(msgId, seqId, text.data(), static_cast<qint32>(text.size()));
    return 0;
}

bool PostRequestToAPP(int msgId, int seqId, char* body, int length)
{
    // A refused buffer still belongs to the caller, who has to free it when the answer is false.
    if (!body || length <= 0) {
        API_LOG(API_LOG_ERR, "PostRequestToAPP", "%s", "The pBodyStream can not be null!");
        return false;
    }
    PostEventToAPP(msgId, seqId, body, length);
    // The buffer must come from new char[], as IntToByteStream makes it; a stack or malloc buffer
    // must not be passed. After a true answer the caller's pointer is no longer valid.
    delete[] body;
    return true;
}

int IntToByteStream(const int* value, char** buffer, int* length)
{
    // The inner block ends the stream's life before `bytes` is read.
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.setByteOrder(QDataStream::BigEndian);
        // A qint32 takes 4 bytes, highest first: 258 becomes 0, 0, 1, 2. A null `value` is written
        // as 0, which a receiver can't tell from a real 0.
        stream << static_cast<qint32>(value ? *value : 0);
    }
    // The extra byte stays zero and ends the buffer like a C string. It isn't counted in `length`:
    // an int gives a buffer of 5 bytes and a length of 4.
    char* out = new char[static_cast<size_t>(bytes.size()) + 1];
    std::memset(out, 0, static_cast<size_t>(bytes.size()) + 1);
    std::memcpy(out, bytes.constData(), static_cast<size_t>(bytes.size()));
    // Ownership passes to the caller here. Without a place to store the pointer, the buffer is
    // freed at once.
    if (buffer)
        *buffer = out;
    else
        delete[] out;
    // Set even when no buffer was asked for, so a caller can use the function just to learn the
    // size.
    if (length)
        *length = bytes.size();
    return 0;
}

}  // extern "C"
