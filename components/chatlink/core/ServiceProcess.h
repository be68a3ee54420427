// The command object of a protocol service that needs an open stream: it is bound to the XMPP
// thread between the service's initialise and (for some services) its uninitialise, lets a command
// through only while the stream is open (the logged-in gate with the service's root element), runs
// the standard command path and hands each posted parameter object to OnCommand on the XMPP thread.
#pragma once

#include "components/CZVSObject.h"
#include "components/ZvsCommand.h"
#include "platform/talkbase/MessageQueue.h"
#include "platform/talkbase/Sigslot.h"

#include <atomic>
#include <cstdint>

class CXML;

namespace CHATLINK {

class XmppThread;

// CZVSObject comes first: the command map's member pointers are called on it without adjustment.
class CServiceProcess : public CZVSObject,
                        public talk_base::MessageHandler,
                        public sigslot::has_slots,
                        public ZvsCommandSink
{
public:
    explicit CServiceProcess(const char* rootName) : m_rootName(rootName) {}

    // Binds to the XMPP thread of chatlink's client object (null when there is none).
    void BindThread();
    void UnbindThread() { m_thread.store(nullptr); }
    XmppThread* Thread() const { return m_thread.load(); }

    // The entry point's path: the gate (1104 unless the stream is open), then dispatch; without a
    // bound thread straight to dispatch, where the handlers answer -1.
    int GatedCommand(int commandId, CXML* input, CXML* output);

    void PostCommand(int messageId, ZVS_XMPP::CParserObj* parameters) override;
    void OnMessage(talk_base::Message* msg) override;

protected:
    // On the XMPP thread: a posted command; the parameter object passes to the callee.
    virtual void OnCommand(uint32_t commandId, ZVS_XMPP::CParserObj* parameters) = 0;

    // The standard handler: -1 without thread, else parse, answer and post or release.
    template <typename Parser>
    int RunCommand(int commandId, Parser* (*create)(), CXML* input, CXML* output)
    {
        LogOne* log = ComponentLogHandle();
        return ZvsRunCommand<Parser>(m_thread.load() ? this : nullptr, &log, commandId, create, input,
                                     output);
    }

private:
    static LogOne* ComponentLogHandle();

    const char* m_rootName;
    std::atomic<XmppThread*> m_thread{nullptr};
};

}  // namespace CHATLINK
