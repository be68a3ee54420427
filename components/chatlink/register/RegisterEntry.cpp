#include "components/chatlink/register/RegisterEntry.h"

#include "components/ZvsContract.h"
#include "components/chatlink/core/RcsZorvClient.h"
#include "components/chatlink/core/ServiceIds.h"
#include "components/chatlink/core/XmppThread.h"
#include "components/chatlink/register/Register.h"
#include "components/chatlink/register/RegisterConfig.h"
#include "components/chatlink/register/RegisterProcess.h"

#include <atomic>
#include <functional>

namespace REGISTER {

namespace {

const ZvsServiceInfo kRegisterInfo = {CHATLINK::kRegisterId, 2011, 9, 16,
                                      "Register组件，提供登录、鉴权、查询服务器状态等功能"};

// The service global: built at the first initialisation (and again after an uninitialisation, so
// that the component can be loaded a second time into the same process).
struct RegisterGlobal
{
    CXmlFactory factory;
    std::atomic<CRegisterProcess*> process{nullptr};
    CRegister* core = nullptr;
};

RegisterGlobal& TheRegisterGlobal()
{
    static RegisterGlobal global;
    return global;
}

int RegisterNotifyFromHost(const char* sender, int notifyId, CXML* document)
{
    return REGISTER_XSCNtfCallBack(sender, notifyId, document, nullptr);
}

}  // namespace

CParserFactory* RegisterParserFactory()
{
    return &TheRegisterGlobal().factory;
}

CRegisterProcess* RegisterProcessObject()
{
    return TheRegisterGlobal().process.load();
}

CRegister* RegisterCore()
{
    return TheRegisterGlobal().core;
}

}  // namespace REGISTER

int REGISTER_XSCInformation(XSCInformationRecord* record)
{
    return ZvsFillInformation(record, REGISTER::kRegisterInfo);
}

int REGISTER_XSCInitialize(void*)
{
    REGISTER::RegisterGlobal& global = REGISTER::TheRegisterGlobal();
    if (global.process.load())
        return 0;
    REGISTER::CRegisterProcess* process = new REGISTER::CRegisterProcess;
    global.core = new REGISTER::CRegister;
    process->SubscribeNotifies(&REGISTER::RegisterNotifyFromHost);
    process->RegisterInitialize(global.core);
    global.process.store(process);
    return 0;
}

int REGISTER_XSCUninitialize(void*)
{
    REGISTER::RegisterGlobal& global = REGISTER::TheRegisterGlobal();
    REGISTER::CRegisterProcess* process = global.process.exchange(nullptr);
    if (!process)
        return 0;
    process->UnsubscribeNotifies(&REGISTER::RegisterNotifyFromHost);
    process->RegisterUnInitialize();
    REGISTER::CRegister* core = global.core;
    global.core = nullptr;
    // Both are used on the XMPP thread (signals, posted commands, the heartbeat): they go there.
    CHATLINK::RunOnXmppThread([process, core] {
        delete process;
        delete core;
    });
    return 0;
}

int REGISTER_XSCCmdCallBack(int commandId, CXML* input, CXML* output)
{
    REGISTER::CRegisterProcess* process = REGISTER::TheRegisterGlobal().process.load();
    return process ? process->DispatchCommand(commandId, input, output) : ZVS_RET_UNHANDLED;
}

int REGISTER_XSCNtfCallBack(const char* sender, int notifyId, CXML* document, void* extra)
{
    REGISTER::CRegisterProcess* process = REGISTER::TheRegisterGlobal().process.load();
    return process ? process->DispatchNotify(sender, notifyId, document, extra) : ZVS_RET_UNHANDLED;
}

int REGISTER_XSCFillEntries(XSCEntryPoint* table)
{
    return ZvsFillEntries(table, REGISTER_XSCInitialize, REGISTER_XSCUninitialize, REGISTER_XSCInformation,
                          REGISTER_XSCCmdCallBack, REGISTER_XSCNtfCallBack);
}
