#include "components/chatlink/core/ServiceProcess.h"

#include "components/chatlink/core/ChatlinkLog.h"
#include "components/chatlink/core/RcsZorvClient.h"
#include "components/chatlink/core/ServiceSupport.h"
#include "components/chatlink/core/XmppThread.h"

namespace CHATLINK {

void CServiceProcess::BindThread()
{
    CRcsZorvClient* client = ZorvClient();
    m_thread.store(client ? client->Thread() : nullptr);
}

int CServiceProcess::GatedCommand(int commandId, CXML* input, CXML* output)
{
    // A thread kept past the main service's end is not read: only the live client's thread counts.
    XmppThread* thread = m_thread.load();
    // Unbound (before initialise, or after an uninitialise that unbinds): the handlers answer -1.
    if (!thread)
        return DispatchCommand(commandId, input, output);
    CRcsZorvClient* client = ZorvClient();
    const bool live = client && client->Thread() == thread;
    LogOne* log = ComponentLog();
    if (!ZvsLoggedInGate(live ? thread->LastState() : 0, m_rootName, output, &log))
        return 0;
    return DispatchCommand(commandId, input, output);
}

void CServiceProcess::PostCommand(int messageId, ZVS_XMPP::CParserObj* parameters)
{
    XmppThread* thread = m_thread.load();
    if (!thread) {
        delete parameters;
        return;
    }
    thread->Post(this, static_cast<uint32_t>(messageId), new CCommandData(parameters));
}

void CServiceProcess::OnMessage(talk_base::Message* msg)
{
    ZVS_XMPP::CParserObj* parameters = TakeCommand(msg);
    OnCommand(msg->message_id, parameters);
}

LogOne* CServiceProcess::ComponentLogHandle()
{
    return ComponentLog();
}

}  // namespace CHATLINK
