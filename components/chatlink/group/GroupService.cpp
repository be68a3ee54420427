/*
 * Runs the group service for the host: one global pointer holds the service object, and the entry
 * points load it on each call. Initialising builds the service, binds it to the client's XMPP
 * thread and then publishes the pointer; uninitialising withdraws the pointer first and hands the
 * deletion to the XMPP thread. Commands pass a login check before they reach the command object,
 * while notifications go to it directly.
 */
#include "components/chatlink/group/GroupService.h"

#include "components/ZvsContract.h"
#include "components/chatlink/core/RcsZorvClient.h"
#include "components/chatlink/core/ServiceIds.h"
#include "components/chatlink/core/XmppThread.h"
#include "xml/CXML.h"

#include <atomic>
#include <functional>

namespace VELK_GROUP {

namespace {

const ZvsServiceInfo kGroupInfo = {CHATLINK::kGroupId, 2011, 9, 16,
                                   "Group组件，提供群组、群组聊天等相关功能"};

// The service object while the service is initialised.
std::atomic<CGroupService*> g_service{nullptr};

// The same function must be passed when subscribing and unsubscribing, as the entry points below
// do.
int GroupNotifyFromHost(const char* sender, int notifyId, CXML* document)
{
    return GROUP_XSCNtfCallBack(sender, notifyId, document, nullptr);
}

}  // namespace

// Members are built in declaration order: factory, command object, group object. The factory's
// callback uses m_group, which is built last, so it must not run before this constructor has
// finished.
CGroupService::CGroupService(CGroupNotify::Sink sink)
    : m_factory([this] { return m_group.NextMessageId(); }),
      m_process(&m_factory),
      m_group(&m_process, std::unique_ptr<CGroupNotify>(new CGroupNotify(std::move(sink))))
{
}

CGroupService::~CGroupService()
{
    // Runs while all the members still exist, since they are destroyed only after this body.
    m_group.DisconnectSignals();
}

void CGroupService::Initialize(CHATLINK::CRcsZorvClient* client, XSNotifyCallBack notify)
{
    if (notify)
        m_process.SubscribeNotifies(notify);
    // A null client is accepted: both objects get a null thread, no state signal is connected, and
    // Command answers that the user is not logged in.
    CHATLINK::XmppThread* thread = client ? client->Thread() : nullptr;
    m_group.SetXmppThread(thread);
    m_process.SetXmppThread(thread);
    if (client)
        client->SignalStateChange.connect(&m_group, &CGroup::OnRegStateChange);
}

void CGroupService::Uninitialize(XSNotifyCallBack notify)
{
    if (notify)
        m_process.UnsubscribeNotifies(notify);
    // Without a thread Command refuses whatever arrives from here on.
    m_process.SetXmppThread(nullptr);
}

int CGroupService::Command(int commandId, CXML* input, CXML* output)
{
    CHATLINK::XmppThread* thread = m_process.XmppThread();
    // The refusal travels in the output document as "ret" under "group"; the function's own return
    // value is still 0.
    if (!thread || thread->LastState() != ZVS_ENGINE_STATE_OPEN) {
        if (output) {
            output->AddElem("group");
            output->AddChildElem("ret", static_cast<int>(ZVS_RET_NOT_LOGGED_IN));
        }
        return 0;
    }
    return m_process.DispatchCommand(commandId, input, output);
}

}  // namespace VELK_GROUP

int GROUP_XSCInformation(XSCInformationRecord* record)
{
    return ZvsFillInformation(record, VELK_GROUP::kGroupInfo);
}

int GROUP_XSCInitialize(void*)
{
    // A repeated call leaves the running service as it is and reports success.
    if (VELK_GROUP::g_service.load())
        return 0;
    VELK_GROUP::CGroupService* service = new VELK_GROUP::CGroupService;
    service->Initialize(CHATLINK::ZorvClient(), &VELK_GROUP::GroupNotifyFromHost);
    // Stored after Initialize, so an entry point never loads a service that is not yet bound. A
    // notification arriving before this is answered as unhandled.
    VELK_GROUP::g_service.store(service);
    return 0;
}

int GROUP_XSCUninitialize(void*)
{
    // The exchange gives the pointer to one caller only, so a second call finds null and cannot
    // delete the service again.
    VELK_GROUP::CGroupService* service = VELK_GROUP::g_service.exchange(nullptr);
    if (!service)
        return 0;
    service->Uninitialize(&VELK_GROUP::GroupNotifyFromHost);
    // The group object and its tasks' records live on the XMPP thread: the service goes there.
    CHATLINK::RunOnXmppThread([service] { delete service; });
    return 0;
}

int GROUP_XSCCmdCallBack(int commandId, CXML* input, CXML* output)
{
    VELK_GROUP::CGroupService* service = VELK_GROUP::g_service.load();
    // Gives the same answer as a closed session, so the caller needs no separate case for a
    // service that is not running.
    if (!service) {
        if (output) {
            output->AddElem("group");
            output->AddChildElem("ret", static_cast<int>(ZVS_RET_NOT_LOGGED_IN));
        }
        return 0;
    }
    return service->Command(commandId, input, output);
}

int GROUP_XSCNtfCallBack(const char* sender, int notifyId, CXML* document, void* extra)
{
    VELK_GROUP::CGroupService* service = VELK_GROUP::g_service.load();
    return service ? service->Process().DispatchNotify(sender, notifyId, document, extra) : ZVS_RET_UNHANDLED;
}

int GROUP_FillEntryPoints(XSCEntryPoint* table)
{
    return ZvsFillEntries(table, GROUP_XSCInitialize, GROUP_XSCUninitialize, GROUP_XSCInformation,
                          GROUP_XSCCmdCallBack, GROUP_XSCNtfCallBack);
}

int GROUP_XSCFillEntries(XSCEntryPoint* table)
{
    return GROUP_FillEntryPoints(table);
}
