// The group manager's answers that do not come from the group service's lists: group searches,
// the chat-bar notices, the tree-group owners' trees, the transfer and address-book results of
// group logos and member pictures, and the own presence and profile changes.
#include "client/core/DirectoryLayout.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/KovPictureFunctions.h"
#include "client/core/KovTextFunctions.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/logic/Group/CGroup.h"
#include "client/logic/Group/CGroupMember.h"
#include "client/logic/Group/CGroupMgr.h"
#include "client/logic/Group/GroupAdapters.h"
#include "client/logic/Group/GroupTransfers.h"
#include "client/logic/Login/CUser.h"
#include "client/services/CAB/CABRecords.h"
#include "client/services/CAB/CABResults.h"
#include "client/services/Portal/GroupTreeRequests.h"
#include "client/services/Portal/PortalApi.h"

#include <QtCore/QTimer>

#include <limits>

namespace {

const qint32 kPortalSeqId = 1000;

QString MemberName(const CGroupMemberDetail& member)
{
    return member.m_strNick.isEmpty() ? member.m_strUserID : member.m_strNick;
}

}  // namespace

// ---- Pending requests --------------------------------------------------------------------------

qint32 CGroupMgr::AddContext(const PendingContext& pending)
{
    const qint32 id = m_nextContext;
    m_nextContext = m_nextContext == std::numeric_limits<qint32>::max() ? 1 : m_nextContext + 1;
    m_pendingContexts.insert(id, pending);
    return id;
}

TransferContext CGroupMgr::AddTransferContext(const PendingContext& pending)
{
    return TransferContext{pending.kind, static_cast<qintptr>(AddContext(pending))};
}

RequestContext CGroupMgr::AddRequestContext(const PendingContext& pending)
{
    return RequestContext{pending.kind, AddContext(pending)};
}

bool CGroupMgr::TakeContext(qint32 kind, qintptr data, PendingContext* pending)
{
    if (data <= 0 || data > std::numeric_limits<qint32>::max())
        return false;
    const auto it = m_pendingContexts.find(static_cast<qint32>(data));
    if (it == m_pendingContexts.end() || it->kind != kind)
        return false;
    *pending = it.value();
    m_pendingContexts.erase(it);
    return true;
}

void CGroupMgr::StartDownload(const PendingContext& pending, const QString& url, const QString& file)
{
    const TransferContext context = AddTransferContext(pending);
    PendingContext refused;
    if (GroupTransfers::Get().DownloadFile(url, file, context) != 0)
        TakeContext(context.kind, context.data, &refused);
}

void CGroupMgr::StartUpload(const PendingContext& pending, const QString& file)
{
    const TransferContext context = AddTransferContext(pending);
    PendingContext refused;
    if (GroupTransfers::Get().UploadFile(file, context) != 0)
        TakeContext(context.kind, context.data, &refused);
}

void CGroupMgr::StartProfileRequest(const PendingContext& pending, const QStringList& userIds)
{
    const RequestContext context = AddRequestContext(pending);
    PendingContext refused;
    if (GroupTransfers::Get().RequestProfiles(userIds, context) != 0)
        TakeContext(context.type, context.value, &refused);
}

// ---- Search ------------------------------------------------------------------------------------

int CGroupMgr::Request_SearchGroup(int mode, const QStringList& keywords, quint16 pageId, quint16 pageSize,
                                   bool getInfo)
{
    CUser* user = CUser::GetInstance();
    if (user->IsOffline()) {
        RCS_LOG(1, "CGroupMgr::Request_SearchGroup", "%s", "Current User is offline!");
        return 18;
    }
    SearchGroupAdapter adapter;
    adapter.m_strUserID = user->GetUserID();
    adapter.m_strCndType = SearchModeToString(mode);
    adapter.m_cndValues = keywords;
    adapter.m_nPageID = pageId;
    adapter.m_nPageSize = pageSize;
    adapter.m_appExtend.insert(QStringLiteral("IsGetInfo"),
                               getInfo ? QStringLiteral("true") : QStringLiteral("false"));
    return ExecuteGroupCommand(GroupCommand_Search, adapter);
}

void CGroupMgr::CallBack_SearchGroup(CXML& document)
{
    SearchGroupAdapter adapter;
    adapter.parser(&document);
    SearchListVec kept;
    for (const GroupSearchItem& item : adapter.m_results) {
        const int type = item.group.m_nGroupType;
        if (type == GroupType_ChatBar || type == GroupType_Preassigned || type == GroupType_PreassignedTree) {
            RCS_LOG(2, "CGroupMgr::CallBack_SearchGroup", "Search result %s of type %d left out",
                    item.group.m_strGroupID.toUtf8().constData(), type);
            continue;
        }
        kept.append(item);
    }
    if (adapter.m_appExtend.value(QStringLiteral("IsGetInfo")) == QLatin1String("true"))
        emit Response_SearchGroupInfo(QString(), kept);
    else
        emit Response_SearchGroup(QString(), kept);
}

// ---- Chat-bar notices --------------------------------------------------------------------------

QString CGroupMgr::GetTmpGroupNewMemberText(int mode, const GroupMemberVec& members) const
{
    QString text;
    if (mode == 1 || mode == 2) {
        if (mode == 1)
            text = tr("您邀请");
        for (const CGroupMemberDetail& member : members)
            text += MemberName(member) + QLatin1Char(',');
        text += tr("加入了聊吧.");
    } else if (mode == 3) {
        const QString own = CUser::GetInstance()->GetUserID();
        QString inviter;
        QString names;
        for (const CGroupMemberDetail& member : members) {
            if (member.m_nAffiliation == Affiliation_Owner)
                inviter = MemberName(member);
            else if (member.m_strUserID != own)
                names += MemberName(member) + QLatin1Char(',');
        }
        text = inviter + tr("邀请您,") + names + tr("加入聊吧.");
    } else {
        return QString();
    }
    const int comma = text.lastIndexOf(QLatin1Char(','));
    if (comma >= 0)
        text.remove(comma, 1);
    return text;
}

CMessage CGroupMgr::MakeTmpGroupNewMemberMessage(const QString& groupId, const QString& text) const
{
    const QString own = CUser::GetInstance()->GetUserID();
    CMessage::SetMyID(own);
    CMessage::SetUserDataRoot(GetUserDataRoot());
    CMessage message;
    message.m_strMsgID = CreateUuidString();
    message.m_fromMessagePartner = CMessagePartner(QString(), Partner_Group, groupId);
    message.m_toMessagePartner = CMessagePartner(own, Partner_User);
    message.m_eType = MessageKind_Group;
    message.m_strBody = text;
    message.m_iMsgContentType = 4;
    message.m_strMsgType = QStringLiteral("im-gp-public");
    message.m_iStatus = MessageStatus_Sent;
    message.m_strTime = GetServerDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return message;
}

// ---- Tree-group owners -------------------------------------------------------------------------

int CGroupMgr::Request_GetGroupAllTree(const QString& account)
{
    CUser* user = CUser::GetInstance();
    if (user->IsOffline())
        return 18;
    struGetAllGroupTree request;
    request.timeout = 30;
    request.token = user->GetToken();
    request.account = account;
    if (GetGroupAllTree(kPortalSeqId, request) != 0) {
        RCS_LOG(1, "CGroupMgr::Request_GetGroupAllTree", "%s", "The tree request was refused");
        return 2;
    }
    return 1;
}

void CGroupMgr::RequestNextTreeOwner()
{
    if (m_treeOwners.isEmpty())
        return;
    Request_GetGroupAllTree(m_treeOwners.takeFirst());
    if (m_treeOwners.isEmpty())
        return;
    if (!m_treeTimer) {
        m_treeTimer = new QTimer(this);
        m_treeTimer->setSingleShot(true);
        connect(m_treeTimer, &QTimer::timeout, this, &CGroupMgr::RequestNextTreeOwner);
    }
    m_treeTimer->start(kTreeRequestSpacingMs);
}

// ---- Transfers and profiles --------------------------------------------------------------------

void CGroupMgr::Process_UploadResultData(const UploadFileResultInfo& result)
{
    PendingContext pending;
    if (!TakeContext(kContextLogoUpload, result.m_context.data, &pending))
        return;
    CGroupDetail detail = pending.group;
    if (result.m_result == UploadFileResult_Failure) {
        emit SignalUploadGroupLogoFailed(detail);
        return;
    }
    detail.m_strLogoURL = result.m_strDownloadUrl;
    CGroup::SubmitConfigInternal(detail);
}

void CGroupMgr::Process_DownloadResultData(const DownloadFileResultInfo& result)
{
    const qint32 kind = result.m_context.kind;
    if (kind != kContextLogoDownload && kind != kContextMemberFace && kind != kContextTreeLogo)
        return;
    PendingContext pending;
    if (!TakeContext(kind, result.m_context.data, &pending) || result.m_result == DownloadFileResult_Failure)
        return;
    if (kind == kContextLogoDownload) {
        const CGroupDetail& detail = pending.group;
        if (IsGroupExist(detail.m_strGroupID)) {
            CGroup::Save2DB(detail);
            UpdateGroupSummaryFromDB(detail.m_strGroupID);
        }
        emit Signal_GroupConfigUpdate(detail);
    } else if (kind == kContextMemberFace) {
        CGroupMember::SaveFace2DB(pending.member);
        emit Signal_MemberFaceDownload(pending.member.m_strUserID, pending.member.m_strLogoPath);
    } else {
        CGroup::SaveTree2DB(pending.tree);
        InsertTreeGroup(pending.tree);
        emit Signal_GroupTreeLogo(pending.tree);
    }
}

void CGroupMgr::Process_NotFriendInfo(const struFriendDetiailInfoSet& answer)
{
    const RequestContext context = answer.Context;
    PendingContext pending;
    if (context.type == kContextQuitProfile) {
        if (!TakeContext(kContextQuitProfile, context.value, &pending))
            return;
        if (!answer.ProfileList.isEmpty()) {
            CGroupMemberDetail member;
            member.m_strUserID = answer.ProfileList.first().Account;
            member.m_strNick = answer.ProfileList.first().DisplayName;
            emit Signal_Member_Quit(pending.group, member);
        }
    } else if (context.type == kContextStrangerFaces) {
        if (!TakeContext(kContextStrangerFaces, context.value, &pending))
            return;
        CGroupMember().RefreshNotFriendsStatus(answer.ProfileList);
    }
}

void CGroupMgr::Process_MemberFaceResult(const QString& xml)
{
    if (xml.isEmpty())
        return;
    CAB_GetFaceResult result;
    if (!result.FromXml(xml) || result.faceType != 2 || !result.isSuccess)
        return;
    QString path = result.facePath;
    // Only a file of the user's contact-face folder is looked at (and possibly renamed to the
    // suffix of its real format); a path the answer names elsewhere is left alone.
    const QString folder = GetClientPath(kPathUserContactFace, CUser::GetInstance()->GetUserID());
    if (folder.isEmpty() || !IsPathInside(path, folder) || IsImageSuffixRight(path) == -1)
        return;
    CGroupMemberDetail member;
    member.m_strUserID = result.friendUserID;
    member.m_strLogoPath = path;
    CGroupMember::SaveFace2DB(member);
    emit Signal_MemberFaceDownload(result.friendUserID, path);
}

// ---- Own presence and profile ------------------------------------------------------------------

void CGroupMgr::slotUserPsChange(bool ok, int show)
{
    if (!ok)
        return;
    emit Signal_UserShowChanged(show);
    if (show == 8)
        SetAllGroupMemberOffLine();
}

void CGroupMgr::SetAllGroupMemberOffLine()
{
    for (const QString& groupId : GetAllGroupIDs()) {
        GroupMemberVec members;
        QStringList ids = CGroup::StoredMemberIDs(groupId);
        ids.sort();
        for (const QString& userId : qAsConst(ids)) {
            SetMemberPresence(groupId, userId, 8);
            CGroupMemberDetail member;
            member.m_strUserID = userId;
            member.m_nPresence = 8;
            members.append(member);
        }
        emit Response_GetMemberPresence(groupId, members, 0, QString());
    }
}

void CGroupMgr::slotUserInfoChange(bool ok, const QString& /*text*/)
{
    if (!ok)
        return;
    CUser* user = CUser::GetInstance();
    emit Signal_MemberInfo(user->GetUserID());
    emit Signal_MemberFaceDownload(user->GetUserID(), user->GetFacePath());
}

void CGroupMgr::slotGroupFriendFaceDownload(const QString& userId, bool /*success*/, const QString& facePath)
{
    emit Signal_MemberFaceDownload(userId, facePath);
}

QStringList CGroupMgr::vecIsInGroup(const QString& userId) const
{
    QStringList groups;
    for (const QString& groupId : GetAllGroupIDs())
        if (CGroup::StoredMemberIDs(groupId).contains(userId))
            groups << groupId;
    return groups;
}
