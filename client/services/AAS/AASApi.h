// The authentication service's C-style API, called on the GUI thread. Each function copies what
// it needs of the caller's record, turns it into a request body, puts a MsgHeader in front and
// queues it on the authentication worker; 0 when queued, -1 when not (nothing is posted then).
// The result arrives later as a KovBaseEvent with the same message id and sequence id.
#pragma once

#include <QtCore/QtGlobal>

class AASLoginInfo;
class AASRefreshInfo;
class AASLogoutInfo;
class GraphicVerifyCode;
class struGetUnReadEmail;
struct ProxyTestInfo;

// Message ids of the requests and of their result events.
enum AASMessageId : qint32 {
    kMsgAASLogin = 0x1001,
    kMsgAASRefresh = 0x1002,
    kMsgAASLogout = 0x1004,
    kMsgAASVerifyCode = 0x1005,
    kMsgAASUnreadMail = 0x4014,
    kMsgAASProxyTest = 0x4015,
};

// Bodies: the text of the record's document (UTF-8).
qint32 AAS_Login(qint32 seqId, const AASLoginInfo* info);
qint32 AAS_Refresh(qint32 seqId, const AASRefreshInfo* info);
qint32 AAS_Logout(qint32 seqId, const AASLogoutInfo* info);
qint32 GetGraphicVerifyCode(qint32 seqId, const GraphicVerifyCode* info);
// Bodies: the record's byte-stream form.
qint32 GetUnReadEmailNumFunc(qint32 seqId, const struGetUnReadEmail* info);
qint32 TestProxyConnection(qint32 seqId, const ProxyTestInfo* info);

// Queues header {msgId, seqId, length} and the body on the worker; true when queued.
bool PostRequestToWorker(qint32 msgId, qint32 seqId, const char* body, qint32 length);
