/*
 * Puts two services in front of the host whose command and notification tables are empty. A macro
 * creates one static service object for each and wraps it in the plain functions the host calls,
 * which it reaches through the service's filler function. Initialize has to come first, since it
 * picks up the XMPP thread whose last state decides how Command answers. A command then either
 * stops at the logged-in gate or goes on to a dispatch that finds no entry.
 */
#include "components/chatlink/PendingServices.h"

#include "components/CZVSObject.h"
#include "components/ZvsCommand.h"
#include "components/ZvsContract.h"
#include "components/chatlink/core/ChatlinkLog.h"
#include "components/chatlink/core/RcsZorvClient.h"
#include "components/chatlink/core/ServiceIds.h"
#include "components/chatlink/core/XmppThread.h"

#include <atomic>

namespace {

// A service object with an empty command map, bound to the XMPP thread between initialise and
// uninitialise.
class CPendingService : public CZVSObject
{
    ZVS_DECLARE_MESSAGE_MAP()

public:
    // The root name is kept as a pointer and not copied, so it must outlive the service; the
    // string literals passed by the macro do.
    CPendingService(const ZvsServiceInfo& info, const char* root) : m_info(info), m_root(root) {}

    int Information(XSCInformationRecord* record) { return ZvsFillInformation(record, m_info); }
    // The callback given here and to Uninitialize must be the same function, as it is what ties
    // the subscription to its removal; the macro passes the service's NotifyFromHost to both.
    int Initialize(XSNotifyCallBack notify)
    {
        SubscribeNotifies(notify);
        CHATLINK::CRcsZorvClient* client = CHATLINK::ZorvClient();
        // The thread is looked up only here. When no client object exists at this moment the
        // pointer is null, and commands are gated as if the stream were closed until a later
        // Initialize finds a client.
        m_thread.store(client ? client->Thread() : nullptr);
        return 0;
    }
    int Uninitialize(XSNotifyCallBack notify)
    {
        UnsubscribeNotifies(notify);
        return 0;
    }
    // The return value alone does not tell whether the stream is open. For the service with root
    // "ps", a command while it is closed returns 0 with 1104 in the output document, while the
    // same command on an open stream returns -1.
    int Command(int id, CXML* input, CXML* output)
    {
        // One load serves the whole call, so the null test and the LastState call below use the
        // same pointer even if Initialize stores another one meanwhile.
        CHATLINK::XmppThread* thread = m_thread.load();
        // The gate takes the address of a log pointer, so the current handle is copied into a
        // local variable; it is null while no log is open.
        LogOne* log = CHATLINK::ComponentLog();
        if (!ZvsLoggedInGate(thread ? thread->LastState() : 0, m_root, output, &log))
            return 0;
        // Reached only when the gate lets the command through; with the empty table no id has a
        // handler.
        return DispatchCommand(id, input, output);
    }

private:
    ZvsServiceInfo m_info;
    const char* m_root;
    std::atomic<CHATLINK::XmppThread*> m_thread{nullptr};
};

// The table holds just its end marker. A new command needs its entry placed before that marker,
// and a handler in the class.
const ZVSCommandEntry CPendingService::s_commands[] = {ZVS_END_COMMANDS};
const ZVSNotifyEntry CPendingService::s_notifies[] = {ZVS_END_NOTIFIES};
ZVS_IMPLEMENT_MESSAGE_MAP(CPendingService, CZVSObject)

}  // namespace

// The five entry points and the filler of one pending service.
#define CHATLINK_PENDING_SERVICE(PREFIX, id, year, description, root)                                    \
    namespace {                                                                                          \
    CPendingService g_##PREFIX##Service({id, year, 9, 16, description}, root);                           \
    int PREFIX##_XSCNtfCallBack(const char* sender, int notifyId, CXML* document, void* extra)           \
    {                                                                                                    \
        return g_##PREFIX##Service.DispatchNotify(sender, notifyId, document, extra);                    \
    }                                                                                                    \
    int PREFIX##_NotifyFromHost(const char* sender, int notifyId, CXML* document)                        \
    {                                                                                                    \
        return PREFIX##_XSCNtfCallBack(sender, notifyId, document, nullptr);                             \
    }                                                                                                    \
    int PREFIX##_XSCInformation(XSCInformationRecord* record)                                            \
    {                                                                                                    \
        return g_##PREFIX##Service.Information(record);                                                  \
    }                                                                                                    \
    int PREFIX##_XSCInitialize(void*)                                                                    \
    {                                                                                                    \
        return g_##PREFIX##Service.Initialize(&PREFIX##_NotifyFromHost);                                 \
    }                                                                                                    \
    int PREFIX##_XSCUninitialize(void*)                                                                  \
    {                                                                                                    \
        return g_##PREFIX##Service.Uninitialize(&PREFIX##_NotifyFromHost);                               \
    }                                                                                                    \
    int PREFIX##_XSCCmdCallBack(int commandId, CXML* input, CXML* output)                                \
    {                                                                                                    \
        return g_##PREFIX##Service.Command(commandId, input, output);                                    \
    }                                                                                                    \
    }                                                                                                    \
    int PREFIX##_XSCFillEntries(XSCEntryPoint* table)                                                    \
    {                                                                                                    \
        return ZvsFillEntries(table, PREFIX##_XSCInitialize, PREFIX##_XSCUninitialize, PREFIX##_XSCInformation, \
                              PREFIX##_XSCCmdCallBack, PREFIX##_XSCNtfCallBack);                          \
    }

// The first argument is pasted into the function names, so it must match the XSCFillEntries
// declaration in the header. That filler is the only name visible outside; the object and its
// callbacks stay in an unnamed namespace, and the prefix keeps the two services apart.
CHATLINK_PENDING_SERVICE(PRESENCE, CHATLINK::kPresenceId, 2011, "Presence组件，提供在线状态，加好友等功能", "ps")
CHATLINK_PENDING_SERVICE(MESSAGE, CHATLINK::kMessageId, 2011, "Message组件，提供IM、SMS、文件传输等功能",
                         "im")
