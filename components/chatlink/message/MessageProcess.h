// The command object of the message service: 312 send message and 313 send receipt are parsed and
// answered on the host's calling thread and handed to the XMPP thread, where the two send signals
// pass them to the message core; 321 replaces the core's type list at once, on the calling thread,
// and works before any login.
#pragma once

#include "components/CZVSObject.h"
#include "components/ZvsCommand.h"
#include "platform/talkbase/MessageQueue.h"
#include "platform/talkbase/Sigslot.h"

#include <atomic>
#include <string>

class CXML;

namespace CHATLINK {
class XmppThread;
}

namespace MESSAGE {

class CMessage;
class CMessageSendMessageParam;
class CMessageSendReportParam;

// CZVSObject comes first: the command map's member pointers are called on it without adjustment.
class CMessageProcess : public CZVSObject,
                        public talk_base::MessageHandler,
                        public sigslot::has_slots,
                        public ZvsCommandSink
{
    ZVS_DECLARE_MESSAGE_MAP()

public:
    enum { CMD_SEND_MESSAGE = 312, CMD_SEND_REPORT = 313, CMD_MESSAGE_CONFIG = 321 };

    int SendMessageA(CXML* input, CXML* output);
    int SendReport(CXML* input, CXML* output);
    int MessageConfig(CXML* input, CXML* output);

    // Takes the XMPP thread from chatlink's client object and connects the signals to the core.
    void MessageInitialize(CMessage* core);
    // Forgets the XMPP thread: later commands 312 and 313 answer -1.
    void MessageUnInitialize();

    void OnMessage(talk_base::Message* msg) override;
    void PostCommand(int messageId, ZVS_XMPP::CParserObj* parameters) override;

    CHATLINK::XmppThread* Thread() const { return m_thread.load(); }

    sigslot::signal1<const std::string&> SignalMessageConfig;
    // The receiver takes over the parameters; with no receiver connected they are dropped.
    sigslot::signal1<CMessageSendMessageParam*> SignalSendMessage;
    sigslot::signal1<CMessageSendReportParam*> SignalSendReport;

private:
    std::atomic<CHATLINK::XmppThread*> m_thread{nullptr};
};

}  // namespace MESSAGE
