// The command object of the register service: 101 register, 102 deregister and 106 network check
// are parsed and answered on the host's calling thread and handed to the XMPP thread, where the
// three signals below pass them to the session core. The service never refuses a command for want
// of a login.
#pragma once

#include "components/CZVSObject.h"
#include "components/ZvsCommand.h"
#include "platform/talkbase/MessageQueue.h"
#include "platform/talkbase/Sigslot.h"

#include <atomic>

class CXML;

namespace CHATLINK {
class XmppThread;
}

namespace REGISTER {

class CRegister;
class CRegisterConfig;
class CNetStateParam;

// CZVSObject comes first: the command map's member pointers are called on it without adjustment.
class CRegisterProcess : public CZVSObject,
                         public talk_base::MessageHandler,
                         public sigslot::has_slots,
                         public ZvsCommandSink
{
    ZVS_DECLARE_MESSAGE_MAP()

public:
    enum { CMD_REGISTER = 101, CMD_DEREGISTER = 102, CMD_NET_CHECK = 106 };

    int Register(CXML* input, CXML* output);
    int Deregister(CXML* input, CXML* output);
    int NetMonitor(CXML* input, CXML* output);

    // Takes the XMPP thread from chatlink's client object and connects the signals to the core.
    void RegisterInitialize(CRegister* core);
    // Forgets the XMPP thread: later commands answer -1.
    void RegisterUnInitialize();

    void OnMessage(talk_base::Message* msg) override;
    void PostCommand(int messageId, ZVS_XMPP::CParserObj* parameters) override;

    CHATLINK::XmppThread* Thread() const { return m_thread.load(); }

    sigslot::signal1<CRegisterConfig*> SignalRegister;
    sigslot::signal0<> SignalDeregister;
    sigslot::signal1<CNetStateParam*> SignalNetCheck;

private:
    std::atomic<CHATLINK::XmppThread*> m_thread{nullptr};
};

}  // namespace REGISTER
