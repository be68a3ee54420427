// One received datagram through the stack manager with a handler that answers INVITEs 486 and
// declines the rest (so other requests get the stack's 501). There is no socket: answers are
// printed and dropped.
#include "components/callsig/SipStackMgr.h"
#include "tests/components/callsig/InviteAnswerer.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

callsigtest::InviteAnswerer g_handler("fuzz", 486);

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
