/*
 * Keeps the message service's command object, core and file-transfer manager as process-wide
 * atomics and routes the host's calls to them. Initialisation builds the three, wires them
 * together and publishes the command object last. Commands and notifications start by loading that
 * one pointer and answer "unhandled" while it is null. Uninitialisation swaps the pointers out
 * first, so new calls stop finding the objects, and then leaves their deletion to the XMPP thread.
 */
#include "components/chatlink/message/MessageEntry.h"

#include "components/ZvsCommand.h"
#include "components/ZvsContract.h"
#include "components/chatlink/core/ChatlinkLog.h"
#include "components/chatlink/core/RcsZorvClient.h"
#include "components/chatlink/core/ServiceIds.h"
#include "components/chatlink/core/XmppThread.h"
#include "components/chatlink/message/FileTransManager.h"
#include "components/chatlink/message/Message.h"
#include "components/chatlink/message/MessageParams.h"
#include "components/chatlink/message/MessageProcess.h"

#include <atomic>
#include <functional>
#include <mutex>

namespace MESSAGE {

namespace {

const ZvsServiceInfo kMessageInfo = {CHATLINK::kMessageId, 2011, 9, 16,
                                     "Message组件，提供IM、SMS、文件传输等功能"};

// The service global: the command object and the core are built at initialisation (again after an
// uninitialisation, so that the component can be loaded a second time into the same process).
struct MessageGlobal
{
    CXmlFactory factory;
    std::atomic<CMessageProcess*> process{nullptr};
    std::atomic<CMessage*> core{nullptr};
    std::atomic<CFileTransManager*> files{nullptr};
};

MessageGlobal& TheMessageGlobal()
{
    // Built on first use, which C++ guarantees to happen once even if several threads arrive
    // together.
    static MessageGlobal global;
    return global;
}

// A plain function with a fixed address, so that the pointer used to subscribe can be given again
// to unsubscribe. It feeds host notifications into the normal entry point with no extra data.
int MessageNotifyFromHost(const char* sender, int notifyId, CXML* document)
{
    return MESSAGE_XSCNtfCallBack(sender, notifyId, document, nullptr);
}

}  // namespace

CParserFactory* MessageParserFactory()
{
    // The factory is a member of the global itself, so this pointer is valid before initialisation
    // and after uninitialisation, unlike those of the getters below.
    return &TheMessageGlobal().factory;
}

CMessageProcess* MessageProcessObject()
{
    return TheMessageGlobal().process.load();
}

CMessage* MessageCore()
{
    return TheMessageGlobal().core.load();
}

CFileTransManager* FileTransManager()
{
    return TheMessageGlobal().files.load();
}

}  // namespace MESSAGE

int MESSAGE_XSCInformation(XSCInformationRecord* record)
{
    return ZvsFillInformation(record, MESSAGE::kMessageInfo);
}

int MESSAGE_XSCInitialize(void*)
{
    MESSAGE::MessageGlobal& global = MESSAGE::TheMessageGlobal();
    // A second initialisation while the service is up succeeds and keeps the existing objects.
    if (global.process.load())
        return 0;
    MESSAGE::CMessageProcess* process = new MESSAGE::CMessageProcess;
    MESSAGE::CMessage* core = new MESSAGE::CMessage;
    MESSAGE::CFileTransManager* files = new MESSAGE::CFileTransManager;
    core->SetProcess(process);
    files->SetProcess(process);
    process->SubscribeNotifies(&MESSAGE::MessageNotifyFromHost);
    process->MessageInitialize(core, files);
    // The command object is stored last because the entry points test that pointer: whoever sees
    // it set also finds the core and the manager in place.
    global.files.store(files);
    global.core.store(core);
    global.process.store(process);
    return 0;
}

int MESSAGE_XSCUninitialize(void*)
{
    MESSAGE::MessageGlobal& global = MESSAGE::TheMessageGlobal();
    // The exchange hands the pointer to one caller only, so a repeated uninitialisation finds null
    // and returns without deleting anything twice.
    MESSAGE::CMessageProcess* process = global.process.exchange(nullptr);
    if (!process)
        return 0;
    // The subscription ends before the command object is torn down, so that it does not outlive
    // the object it serves.
    process->UnsubscribeNotifies(&MESSAGE::MessageNotifyFromHost);
    process->MessageUnInitialize();
    MESSAGE::CMessage* core = global.core.exchange(nullptr);
    MESSAGE::CFileTransManager* files = global.files.exchange(nullptr);
    // All three are used on the XMPP thread (signals, posted commands, the receivers, the
    // sessions): they go there.
    CHATLINK::RunOnXmppThread([process, core, files] {
        // The core and the manager let go of the command object's signals as it goes.
        if (core)
            core->SetProcess(nullptr);
        if (files)
            files->SetProcess(nullptr);
        delete files;
        CHATLINK_LOG(CHATLINK::LOG_INFO, "delete m_pMessageProcess");
        delete process;
        CHATLINK_LOG(CHATLINK::LOG_INFO, "delete m_pMessage");
        // The core goes last, and its destructor may still have to close an open session.
        // CloseSession then skips the command object's signals, because the pointer to that
        // deleted object was cleared above.
        delete core;
    });
    return 0;
}

int MESSAGE_XSCCmdCallBack(int commandId, CXML* input, CXML* output)
{
    MESSAGE::CMessageProcess* process = MESSAGE::TheMessageGlobal().process.load();
    if (!process)
        return ZVS_RET_UNHANDLED;
    // The type list does not depend on a session, so its command passes without the login check.
    // Every other command must get through the gate first, with state 0 standing in when there is
    // no thread yet; a refused one returns 0 without being dispatched.
    if (commandId != MESSAGE::CMessageProcess::CMD_MESSAGE_CONFIG) {
        CHATLINK::XmppThread* thread = process->Thread();
        LogOne* log = CHATLINK::ComponentLog();
        if (!ZvsLoggedInGate(thread ? thread->LastState() : 0, "im", output, &log))
            return 0;
    }
    return process->DispatchCommand(commandId, input, output);
}

int MESSAGE_XSCNtfCallBack(const char* sender, int notifyId, CXML* document, void* extra)
{
    // Notifications have no login check; they need only an initialised service.
    MESSAGE::CMessageProcess* process = MESSAGE::TheMessageGlobal().process.load();
    return process ? process->DispatchNotify(sender, notifyId, document, extra) : ZVS_RET_UNHANDLED;
}

int MESSAGE_XSCFillEntries(XSCEntryPoint* table)
{
    return ZvsFillEntries(table, MESSAGE_XSCInitialize, MESSAGE_XSCUninitialize, MESSAGE_XSCInformation,
                          MESSAGE_XSCCmdCallBack, MESSAGE_XSCNtfCallBack);
}
