#include "components/chatlink/presence/PresenceService.h"

#include "components/ZvsCommand.h"
#include "components/ZvsContract.h"
#include "components/chatlink/core/ChatlinkLog.h"
#include "components/chatlink/core/RcsZorvClient.h"
#include "components/chatlink/core/ServiceIds.h"
#include "components/chatlink/core/XmppThread.h"
#include "components/chatlink/presence/Presence.h"
#include "components/chatlink/presence/PresenceProcess.h"
#include "components/chatlink/presence/XMLParserImpl.h"

#include <atomic>
#include <functional>

namespace PRESENCE {

namespace {

const ZvsServiceInfo kPresenceInfo = {CHATLINK::kPresenceId, 2011, 9, 16,
                                      "Presence组件，提供在线状态，加好友等功能"};

// Built at initialisation (again after an uninitialisation, for a second load into the process).
struct PresenceGlobal
{
    CXmlFactory factory;
    std::atomic<CPresenceProcess*> process{nullptr};
    std::atomic<CPresence*> core{nullptr};
};

PresenceGlobal& ThePresenceGlobal()
{
    static PresenceGlobal global;
    return global;
}

int PresenceNotifyFromHost(const char* sender, int notifyId, CXML* document)
{
    return PRESENCE_XSCNtfCallBack(sender, notifyId, document, nullptr);
}

}  // namespace

CParserFactory* PresenceParserFactory()
{
    return &ThePresenceGlobal().factory;
}

CPresenceProcess* PresenceProcessObject()
{
    return ThePresenceGlobal().process.load();
}

CPresence* PresenceCore()
{
    return ThePresenceGlobal().core.load();
}

}  // namespace PRESENCE

int PRESENCE_XSCInformation(XSCInformationRecord* record)
{
    return ZvsFillInformation(record, PRESENCE::kPresenceInfo);
}

int PRESENCE_XSCInitialize(void*)
{
    PRESENCE::PresenceGlobal& global = PRESENCE::ThePresenceGlobal();
    if (global.process.load())
        return 0;
    PRESENCE::CPresenceProcess* process = new PRESENCE::CPresenceProcess;
    PRESENCE::CPresence* core = new PRESENCE::CPresence;
    core->SetProcess(process);
    process->SubscribeNotifies(&PRESENCE::PresenceNotifyFromHost);
    process->PresenceInitialize(core);
    global.core.store(core);
    global.process.store(process);
    return 0;
}

int PRESENCE_XSCUninitialize(void*)
{
    PRESENCE::PresenceGlobal& global = PRESENCE::ThePresenceGlobal();
    PRESENCE::CPresenceProcess* process = global.process.exchange(nullptr);
    if (!process)
        return 0;
    process->UnsubscribeNotifies(&PRESENCE::PresenceNotifyFromHost);
    process->PresenceUnInitialize();
    PRESENCE::CPresence* core = global.core.exchange(nullptr);
    // Both are used on the XMPP thread: they go there (their connections end with them).
    CHATLINK::RunOnXmppThread([process, core] {
        delete process;
        delete core;
    });
    return 0;
}

int PRESENCE_XSCCmdCallBack(int commandId, CXML* input, CXML* output)
{
    PRESENCE::CPresenceProcess* process = PRESENCE::ThePresenceGlobal().process.load();
    if (!process)
        return ZVS_RET_UNHANDLED;
    CHATLINK::XmppThread* thread = process->Thread();
    LogOne* log = CHATLINK::ComponentLog();
    if (!ZvsLoggedInGate(thread ? thread->LastState() : 0, "ps", output, &log))
        return 0;
    return process->DispatchCommand(commandId, input, output);
}

int PRESENCE_XSCNtfCallBack(const char* sender, int notifyId, CXML* document, void* extra)
{
    PRESENCE::CPresenceProcess* process = PRESENCE::ThePresenceGlobal().process.load();
    return process ? process->DispatchNotify(sender, notifyId, document, extra) : ZVS_RET_UNHANDLED;
}

int PRESENCE_XSCFillEntries(XSCEntryPoint* table)
{
    return ZvsFillEntries(table, PRESENCE_XSCInitialize, PRESENCE_XSCUninitialize, PRESENCE_XSCInformation,
                          PRESENCE_XSCCmdCallBack, PRESENCE_XSCNtfCallBack);
}
