// The portal client API of the GUI thread. Portal_Init starts the portal worker once per process
// (the login logic calls it after every successful login answer; later calls keep the first
// address). Each request function turns its record into bytes, puts a MsgHeader {message id,
// sequence id, body length} in front and queues both on the worker: 0 when the worker took the
// request, -1 when not (no worker yet, or its queue is full), and then no result will come. The
// record stays the caller's. The result arrives later as a KovBaseEvent with the request's
// message id, the sequence id 1001 and the success flag; its payload is the result record's byte
// form.
#pragma once

#include "client/services/Portal/GroupTreeRequests.h"
#include "client/services/Portal/PortalAccountDocuments.h"
#include "client/services/Portal/PortalMessageIds.h"

#include <QtCore/QString>

// Creates the worker for the portal base address (ending with "/") when there is none; 0.
qint32 Portal_Init(const QString& baseUrl);
// Stops and deletes the worker; 0.
qint32 Portal_Uninit();

qint32 Regist_InviteUser(qint32 seqId, const Request_Invite_User& request);
qint32 Modify_UserPwd(qint32 seqId, const Modify_User_Pwd& request);
qint32 GetBindIdentity(qint32 seqId, const struGetBindIdentity& request);
qint32 BindUser(qint32 seqId, const struBindInfo& request);
qint32 CancelBind(qint32 seqId, const struCancelBind& request);
qint32 QueryRNSMSSection(qint32 seqId, const struQueryRNSMSSection& request);
qint32 GetOwerRootGroup(qint32 seqId, const struGetGroupRootTree& request);
qint32 GetRelationalGroupInfo(qint32 seqId, const struGetTreeItemInfo& request);
qint32 JoinToGroup(qint32 seqId, const struJoinGroupTreeInvite& request);
qint32 SendNoticeToGroups(qint32 seqId, const struSendGroupTreeNotice& request);
qint32 GetGroupAllTree(qint32 seqId, const struGetAllGroupTree& request);
qint32 GetGroupTreeMemberInfo(qint32 seqId, const struGetGroupTreeMember& request);
qint32 GetGroupTreeMemberInfoByPage(qint32 seqId, const struGetGroupTreeMemberByPage& request);

namespace Portal {

// Queues header {msgId, seqId, length} and the body on the worker; true when queued.
bool PostRequestToWorker(qint32 msgId, qint32 seqId, const char* body, qint32 length);

}  // namespace Portal
