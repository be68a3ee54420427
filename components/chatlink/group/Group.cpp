#include "components/chatlink/group/Group.h"

#include "components/chatlink/core/ChatlinkLog.h"
#include "components/chatlink/core/XmppThread.h"
#include "components/chatlink/engine/Constants.h"
#include "components/chatlink/engine/XmlElement.h"
#include "components/chatlink/engine/XmppClient.h"
#include "components/chatlink/group/GroupNotify.h"
#include "components/chatlink/group/GroupProcess.h"
#include "components/chatlink/group/GroupPushTasks.h"
#include "components/chatlink/group/GroupTasks.h"
#include "components/chatlink/group/XMLParserImpl.h"

namespace VELK_GROUP {

namespace {

const buzz::QName kQueryType(std::string(), "type");
const buzz::QName kSettingsX(std::string(), "x");

// The query as the server expects it: its namespace and, for the item queries, the query type.
void PrepareQuery(CGroupQueryParam& record, const char* ns, const char* type)
{
    record.m_pQueryElement->SetAttr(buzz::QN_XMLNS, ns);
    if (type)
        record.m_pQueryElement->SetAttr(kQueryType, type);
}

}  // namespace

CGroup::CGroup(CGroupProcess* process, std::unique_ptr<CGroupNotify> notify)
    : m_process(process),
      m_notify(notify ? std::move(notify) : std::unique_ptr<CGroupNotify>(new CGroupNotify))
{
}

CGroup::~CGroup() = default;

std::string CGroup::GroupDomain() const
{
    if (!m_groupDomain.empty())
        return m_groupDomain;
    return m_pXmppClient ? "group." + m_pXmppClient->settings().jid.domain() : std::string();
}

std::string CGroup::NextMessageId()
{
    std::string id;
    CHATLINK::XmppThread* thread = m_thread;
    if (!thread)
        return id;
    // The client belongs to the XMPP thread, which may end it at any moment: the id is drawn there.
    thread->Invoke([this, &id] {
        if (m_pXmppClient)
            id = m_pXmppClient->NextId();
    });
    return id;
}

void CGroup::OnRegStateChange(int state, buzz::XmppClient* client)
{
    if (state == m_regState)
        return;
    switch (state) {
        case 3:
            ConnectSignals();
            m_pXmppClient = client;
            if (!client)
                return;
            StartPushTasks();
            break;
        case 4:
            CHATLINK_LOG(CHATLINK::LOG_INFO, "STATE_CLOSING");
            break;
        case 5:
            if (m_regState == 3 || m_regState == 4) {
                DisconnectSignals();
                m_pXmppClient = nullptr;
            }
            CHATLINK_LOG(CHATLINK::LOG_INFO, "STATE_CLOSED");
            break;
        default:
            break;
    }
    m_regState = state;
}

void CGroup::StartPushTasks()
{
    const std::string domain = GroupDomain();
    CGroupNotify* notify = m_notify.get();

    CGroupPushMessageStanzaTask* stanzas = new CGroupPushMessageStanzaTask(m_pXmppClient, domain);
    stanzas->SignalInvite.connect(notify, &CGroupNotify::OnInvite);
    stanzas->SignalInviteDeclined.connect(notify, &CGroupNotify::OnInviteDeclined);
    stanzas->SignalApply.connect(notify, &CGroupNotify::OnJoinApplying);
    stanzas->SignalConfigNotify.connect(notify, &CGroupNotify::OnConfigUpdate);
    stanzas->SignalApplyDeclined.connect(notify, &CGroupNotify::OnApplyDeclined);
    stanzas->Start();

    CGroupPushMessageIMTask* messages = new CGroupPushMessageIMTask(m_pXmppClient, domain);
    messages->SignalGroupMessage.connect(notify, &CGroupNotify::OnRecvGroupMessage);
    messages->Start();

    CGroupPushPresenceStanzaTask* presences = new CGroupPushPresenceStanzaTask(m_pXmppClient, domain);
    presences->SignalMemberNotice.connect(notify, &CGroupNotify::OnMemberJoin);
    presences->SignalMemberQuit.connect(notify, &CGroupNotify::OnMemberRemoved);
    presences->SignalMemberKicked.connect(notify, &CGroupNotify::OnMemberKicked);
    presences->SignalGroupDestroyed.connect(notify, &CGroupNotify::OnDestroyed);
    presences->SignalNickChanged.connect(notify, &CGroupNotify::OnChangeNick);
    presences->Start();
}

void CGroup::ConnectSignals()
{
    // Once only, however often the engine reports an open stream.
    DisconnectSignals();
    CGroupProcess* p = m_process;
    if (!p)
        return;
    p->SignalServiceDiscovery.connect(this, &CGroup::SeviceDiscovery);
    p->SignalCreate.connect(this, &CGroup::CreateGroup);
    p->SignalGetConfigInfo.connect(this, &CGroup::GetConfigInfo);
    p->SignalChangeSettings.connect(this, &CGroup::ChangeSettings);
    p->SignalSendMessage.connect(this, &CGroup::SendGroupMsg);
    p->SignalQuit.connect(this, &CGroup::GroupQuit);
    p->SignalGrantAdmin.connect(this, &CGroup::GrantAdminPrivilege);
    p->SignalKickOut.connect(this, &CGroup::GroupKickOut);
    p->SignalGetMembersPs.connect(this, &CGroup::GroupGetMembersPs);
    p->SignalDelete.connect(this, &CGroup::GroupDelete);
    p->SignalSearch.connect(this, &CGroup::SearchGroup);
    p->SignalGetMember.connect(this, &CGroup::RequestGroupMemberList);
    p->SignalGetList.connect(this, &CGroup::SelectGroupList);
    p->SignalChangeMemberDesc.connect(this, &CGroup::ModifyCardInGroup);
    p->SignalApply.connect(this, &CGroup::Apply);
    p->SignalApplyAccept.connect(this, &CGroup::GroupApplyAccept);
    p->SignalApplyDecline.connect(this, &CGroup::GroupApplyDecline);
    p->SignalChangeNick.connect(this, &CGroup::GropuChangeNick);
    p->SignalInvite.connect(this, &CGroup::Invite);
    p->SignalInviteAccept.connect(this, &CGroup::InviteAccept);
    p->SignalInviteDecline.connect(this, &CGroup::InviteDecline);
}

void CGroup::DisconnectSignals()
{
    CGroupProcess* p = m_process;
    if (!p)
        return;
    p->SignalServiceDiscovery.disconnect(this);
    p->SignalCreate.disconnect(this);
    p->SignalGetConfigInfo.disconnect(this);
    p->SignalChangeSettings.disconnect(this);
    p->SignalSendMessage.disconnect(this);
    p->SignalQuit.disconnect(this);
    p->SignalGrantAdmin.disconnect(this);
    p->SignalKickOut.disconnect(this);
    p->SignalGetMembersPs.disconnect(this);
    p->SignalDelete.disconnect(this);
    p->SignalSearch.disconnect(this);
    p->SignalGetMember.disconnect(this);
    p->SignalGetList.disconnect(this);
    p->SignalChangeMemberDesc.disconnect(this);
    p->SignalApply.disconnect(this);
    p->SignalApplyAccept.disconnect(this);
    p->SignalApplyDecline.disconnect(this);
    p->SignalChangeNick.disconnect(this);
    p->SignalInvite.disconnect(this);
    p->SignalInviteAccept.disconnect(this);
    p->SignalInviteDecline.disconnect(this);
}

namespace {

// The checks every slot makes before it builds a stanza: the record, the client and the record's
// element (the invite family tests the element before the client). A refused record is freed.
template <typename Record>
std::unique_ptr<Record> Admit(Record* raw, buzz::XmppClient* client, const char* recordName,
                              bool needsElement, bool hasElement, const char* elementLog,
                              bool elementFirst = false)
{
    std::unique_ptr<Record> record(raw);
    if (!record) {
        CHATLINK_LOG(CHATLINK::LOG_ERROR, "%s is NULL!", recordName);
        return nullptr;
    }
    if (elementFirst && needsElement && !hasElement) {
        CHATLINK_LOG(CHATLINK::LOG_ERROR, "%s", elementLog);
        return nullptr;
    }
    if (!client) {
        CHATLINK_LOG(CHATLINK::LOG_ERROR, "m_pXmppClient is NULL!");
        return nullptr;
    }
    if (needsElement && !hasElement) {
        CHATLINK_LOG(CHATLINK::LOG_ERROR, "%s", elementLog);
        return nullptr;
    }
    return record;
}

template <typename Record>
std::unique_ptr<Record> AdmitQuery(Record* raw, buzz::XmppClient* client, const char* recordName,
                                   const char* elementLog = "pQueryElement is NULL!")
{
    return Admit(raw, client, recordName, true, raw && raw->m_pQueryElement, elementLog);
}

template <typename Task, typename Record>
void StartTask(Task* task, CGroupNotify* notify,
               void (CGroupNotify::*handler)(int, const CGroupBaseParam*, const buzz::XmlElement*))
{
    task->SignalResult.connect(notify, handler);
    task->Start();
}

}  // namespace

#define VELK_GROUP_START(Task, record, handler) \
    StartTask<Task, void>(new Task(m_pXmppClient, std::move(record)), m_notify.get(), &CGroupNotify::handler)

void CGroup::SeviceDiscovery(CGroupServiceDiscoveryParam* raw)
{
    auto record = Admit(raw, m_pXmppClient, "pServiceDiscoveryParam", false, false, nullptr);
    if (record)
        VELK_GROUP_START(CGroupSeviceDiscorveryTask, record, OnGroupSeviceDiscovery);
}

void CGroup::CreateGroup(CGroupCreateParam* raw)
{
    auto record = Admit(raw, m_pXmppClient, "pCreateParam", true, raw && raw->m_pApplyElement,
                        "pCreateParam->m_pApplyElement is NULL !");
    if (record)
        VELK_GROUP_START(CPresenceGroupCreateTask, record, OnGroupCreate);
}

void CGroup::Invite(CGroupInviteParam* raw)
{
    auto record = Admit(raw, m_pXmppClient, "pGroupInviteParam", true, raw && raw->m_pXmlElem,
                        "pGroupInviteParam->m_pXmlElem is NULL!", true);
    if (record)
        StartTask<CGroupInvite, void>(new CGroupInvite(m_pXmppClient, std::move(record)), m_notify.get(),
                                      &CGroupNotify::OnInviteError);
}

void CGroup::InviteAccept(CGroupInviteAcceptParam* raw)
{
    auto record = Admit(raw, m_pXmppClient, "pGroupInviteAcceptParam", true, raw && raw->m_pXmlElem,
                        "pGroupInviteAcceptParam->m_pXmlElem is NULL!", true);
    if (record)
        StartTask<CGroupInvite, void>(new CGroupInvite(m_pXmppClient, std::move(record)), m_notify.get(),
                                      &CGroupNotify::OnInviteAcceptError);
}

void CGroup::InviteDecline(CGroupInviteDeclineParam* raw)
{
    auto record = Admit(raw, m_pXmppClient, "pGroupInviteDeclineParam", true, raw && raw->m_pXmlElem,
                        "pGroupInviteDeclineParam->m_pXmlElem is NULL!", true);
    if (record)
        StartTask<CGroupInvite, void>(new CGroupInvite(m_pXmppClient, std::move(record)), m_notify.get(),
                                      &CGroupNotify::OnInviteDeclineError);
}

void CGroup::Apply(CGroupApplyParam* raw)
{
    auto record = Admit(raw, m_pXmppClient, "pGroupApplyParam", true, raw && raw->m_pApplyElement,
                        "pApplyElement is NULL!");
    if (record)
        VELK_GROUP_START(CGroupApplyTask, record, OnApply);
}

void CGroup::GroupApplyDecline(CGroupApplyDeclineParam* raw)
{
    auto record = Admit(raw, m_pXmppClient, "pGroupApplyDeclineParam", true, raw && raw->m_pDeclineElement,
                        "pDeclineElement is NULL!");
    if (record)
        VELK_GROUP_START(CGroupApplyDeclineTask, record, OnApplyFail);
}

void CGroup::GroupApplyAccept(CGroupApplyAcceptParam* raw)
{
    auto record = AdmitQuery(raw, m_pXmppClient, "pGroupApplyAcceptParam");
    if (!record)
        return;
    PrepareQuery(*record, NS_GROUP_ADMIN, nullptr);
    VELK_GROUP_START(CGroupIQApplyAcceptTask, record, OnGroupApplyAcceptResponse);
}

void CGroup::GroupQuit(CGroupQuitParam* raw)
{
    auto record = Admit(raw, m_pXmppClient, "pGroupQuitParam", false, false, nullptr);
    if (record)
        VELK_GROUP_START(CGroupQuitTask, record, OnMemberQuit);
}

void CGroup::GroupKickOut(CGroupKickOutParam* raw)
{
    auto record = AdmitQuery(raw, m_pXmppClient, "pGroupKickOutParam", "m_pQueryElement is NULL!");
    if (!record)
        return;
    PrepareQuery(*record, NS_GROUP_ADMIN, nullptr);
    VELK_GROUP_START(CGroupKickOutIqTask, record, OnMemberRemove);
}

void CGroup::GroupDelete(CGroupDeleteParam* raw)
{
    auto record = AdmitQuery(raw, m_pXmppClient, "pGroupDeleteParam");
    if (!record)
        return;
    PrepareQuery(*record, NS_GROUP_OWNER, nullptr);
    VELK_GROUP_START(CGroupDestoryTask, record, OnGroupDestory);
}

void CGroup::SelectGroupList(CGroupGetListParam* raw)
{
    auto record = AdmitQuery(raw, m_pXmppClient, "pGroupGetListParam");
    if (!record)
        return;
    PrepareQuery(*record, NS_GROUP_ITEMS, "group");
    VELK_GROUP_START(CGroupGetListTask, record, OnGroupGetList);
}

void CGroup::SearchGroup(CGroupSearchParam* raw)
{
    auto record = AdmitQuery(raw, m_pXmppClient, "pSearchParam");
    if (!record)
        return;
    PrepareQuery(*record, NS_GROUP_ITEMS, "search");
    VELK_GROUP_START(CGroupSearchTask, record, OnGroupSearch);
}

void CGroup::RequestGroupMemberList(CGroupGetMemberParam* raw)
{
    auto record = AdmitQuery(raw, m_pXmppClient, "pGetMemberParam");
    if (!record)
        return;
    PrepareQuery(*record, NS_GROUP_ITEMS, "member");
    VELK_GROUP_START(CGroupGetMemberTask, record, OnGroupGetMember);
}

void CGroup::GrantAdminPrivilege(CGrantAdminPrivilegeParam* raw)
{
    auto record = AdmitQuery(raw, m_pXmppClient, "pGrantAdminPrivilegeParam", "m_pQueryElement is NULL!");
    if (!record)
        return;
    PrepareQuery(*record, NS_GROUP_OWNER, nullptr);
    VELK_GROUP_START(CGroupGrantAdminPrivilegeTask, record, OnGroupSetAffiliation);
}

void CGroup::GetConfigInfo(CGroupGetConfigInfoParam* raw)
{
    auto record = Admit(raw, m_pXmppClient, "pGetConfigInfoParam", false, false, nullptr);
    if (record)
        VELK_GROUP_START(CGroupGetConfigInfoTask, record, OnGroupGetConfigInfo);
}

void CGroup::ChangeSettings(CGroupChangeSettingParam* raw)
{
    auto record = AdmitQuery(raw, m_pXmppClient, "pChangeSettingParam");
    if (!record)
        return;
    PrepareQuery(*record, NS_GROUP_OWNER, nullptr);
    buzz::XmlElement* x = record->m_pQueryElement->FirstNamed(kSettingsX);
    if (!x) {
        CHATLINK_LOG(CHATLINK::LOG_ERROR, "xElement is NULL!");
        return;
    }
    x->SetAttr(buzz::QN_XMLNS, NS_XDATA);
    x->SetAttr(kQueryType, "submit");
    VELK_GROUP_START(CGroupSettingSubmitTask, record, OnGroupSubmitConfigInfo);
}

void CGroup::GropuChangeNick(CGroupChangeNickParam* raw)
{
    auto record = Admit(raw, m_pXmppClient, "pChangeNickParam", false, false, nullptr);
    if (record)
        VELK_GROUP_START(CGroupChangeNickTask, record, OnChangeNickSuccessOrFail);
}

void CGroup::ModifyCardInGroup(CGroupChangeMemberDescParam* raw)
{
    auto record = AdmitQuery(raw, m_pXmppClient, "pChangeMemberDescParam");
    if (!record)
        return;
    PrepareQuery(*record, NS_GROUP_USER, nullptr);
    VELK_GROUP_START(CGroupChangeMemberDescTask, record, OnGroupChangeMemberDesc);
}

void CGroup::GroupGetMembersPs(CGroupGetMembersPsParam* raw)
{
    auto record = AdmitQuery(raw, m_pXmppClient, "pGetMembersPsParam");
    if (!record)
        return;
    PrepareQuery(*record, NS_GROUP_ITEMS, "presence");
    VELK_GROUP_START(CGroupGetMemberPresenceTask, record, OnGetMembersPs);
}

void CGroup::SendGroupMsg(CGroupSendMessageParam* raw)
{
    auto record = Admit(raw, m_pXmppClient, "pSendMessageParam", true, raw && raw->m_pMessageElement,
                        "pMessageElement is NULL!");
    if (!record)
        return;
    CGroupSendMessageTask* task = new CGroupSendMessageTask(m_pXmppClient, std::move(record));
    CGroupNotify* notify = m_notify.get();
    task->SignalSendSuccess.connect(notify, &CGroupNotify::OnMsgSendSuccess);
    task->SignalSendError.connect(notify, &CGroupNotify::OnMsgSendError);
    task->SignalSendTimeout.connect(notify, &CGroupNotify::OnMsgSendTimeOut);
    task->SignalSendFailed.connect(notify, &CGroupNotify::OnMsgSendFailed);
    task->Start();
}

#undef VELK_GROUP_START

}  // namespace VELK_GROUP
