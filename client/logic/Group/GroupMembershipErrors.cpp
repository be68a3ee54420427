// The group service's error answers to the own membership requests (invite, accept or decline an
// invitation, apply, decline an application, leave): each is parsed with its request's adapter and
// announced with its error code and reason; an answer without an error code changes nothing, but
// for the leave, whose success comes in the same form.
#include "client/core/rcs/RcsLogSlots.h"
#include "client/logic/Group/CGroup.h"
#include "client/logic/Group/CGroupMgr.h"
#include "client/logic/Group/GroupAdapters.h"

namespace {

// Parses the document; true (logged under `what`) when it carries an error code.
template <typename Adapter>
bool Failed(CXML& document, Adapter& adapter, const char* what)
{
    adapter.parser(&document);
    if (adapter.m_nErrorCode == 0)
        return false;
    RCS_LOG(1, "CGroupMgr", "%s failed!ErrorCode:%d, ErrorReason:%s", what, adapter.m_nErrorCode,
            adapter.m_strErrorReason.toUtf8().constData());
    return true;
}

}  // namespace

void CGroupMgr::ErrorCallBack_InviteGroup(CXML& document)
{
    InviteAdapter a;
    if (Failed(document, a, "Invite2Group"))
        emit SignalError_Invited(a.m_group, uint(a.m_nErrorCode), a.m_strErrorReason);
}

void CGroupMgr::ErrorCallBack_AcceptInviteGroup(CXML& document)
{
    AcceptAdapter a;
    if (Failed(document, a, "AcceptInviteGroup"))
        emit SignalError_Invited_Accept(uint(a.m_nErrorCode), a.m_strErrorReason);
}

void CGroupMgr::ErrorCallBack_RejectInviteGroup(CXML& document)
{
    DeclineAdapter a;
    if (Failed(document, a, "RejectInviteGroup"))
        emit SignalError_Invited_Reject(uint(a.m_nErrorCode), a.m_strErrorReason);
}

void CGroupMgr::ErrorCallBack_ApplyGroup(CXML& document)
{
    ApplyToGroupAdapter a;
    if (Failed(document, a, "Apply2Group"))
        emit SignalError_Applyed(a.m_group, uint(a.m_nErrorCode), a.m_strErrorReason);
}

void CGroupMgr::ErrorCallBack_RejectApplyGroup(CXML& document)
{
    DeclineAdapter a;
    a.m_strMode = QStringLiteral("apply");
    if (!Failed(document, a, "RejectApply2Admin"))
        return;
    CGroupDetail group;
    group.m_strGroupID = a.m_strGroupID;
    emit SignalError_Applyed_Reject(group, uint(a.m_nErrorCode), a.m_strErrorReason);
}

void CGroupMgr::ErrorCallBack_QuitGroup(CXML& document)
{
    QuitGroupAdapter a;
    if (!Failed(document, a, "QuitGroup")) {
        // The group service answers the own leave in this form too, with no error code when it
        // went through: for a group the user is in and does not own, the user has left it.
        const QString groupId = a.m_strGroupID;
        if (document.FindByPath("/group/error-code") && IsGroupExist(groupId) &&
            GetGroupSummary(groupId).m_nAffiliation != Affiliation_Owner)
            Process_QuitGroupRst(groupId);
        return;
    }
    CGroupDetail group;
    if (!CGroup::LoadGroupDetailFromDB(a.m_strGroupID, group))
        group.m_strGroupID = a.m_strGroupID;
    emit SignalError_Quit_Group(group, uint(a.m_nErrorCode), a.m_strErrorReason);
}
