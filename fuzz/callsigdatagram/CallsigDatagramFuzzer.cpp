// One received datagram through the stack manager with a handler that answers INVITEs 486 and
// declines the rest (so other requests get the stack's 501). There is no socket: answers are
// printed and dropped.
#include "components/callsig/SipStackMgr.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

class BusyHandler : public ISipStackEvent
{
public:
    int OnSipStackEvent(sipwire_event* event) override
    {
        const char* method = event->message ? qsip_message_get_method(event->message) : nullptr;
        if (!method || std::strcmp(method, "INVITE") != 0)
            return -1;
        qsip_message* answer = nullptr;
        if (sipwire_message_build_response(&answer, 486, event->tid) == 0)
            sipwire_message_send_response(event->tid, answer);
        return 0;
    }
    const char* GetModuleName() override { return "fuzz"; }
};

BusyHandler g_handler;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static unsigned runs = 0;
    CALLSIG::CSipStackMgr& mgr = CALLSIG::CSipStackMgr::Instance();
    // A fresh stack now and then, so that transactions of earlier inputs do not pile up.
    if (runs++ % 1000 == 0) {
        mgr.SetCycleMs(600000);
        mgr.SetProgramFolder("/nonexistent");
        mgr.RegisterHandler(&g_handler);
        mgr.Initial();
    }
    mgr.QueueDatagram("127.0.0.1", 5099, std::string(reinterpret_cast<const char*>(data), size));
    mgr.RunCycle();
    return 0;
}
