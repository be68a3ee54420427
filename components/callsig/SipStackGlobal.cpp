// The exported entry points of the SIP stack beside the component contract: the process's one
// stack manager, started, stopped and given handlers.
#include "components/callsig/SipStackMgr.h"

using CALLSIG::CSipStackMgr;

int callsig_Initial()
{
    return CSipStackMgr::Instance().Initial() == 0 ? 0 : -1;
}

void callsig_Release()
{
    CSipStackMgr::Instance().Release();
}

int callsig_RegisterHandler(ISipStackEvent* handler)
{
    return CSipStackMgr::Instance().RegisterHandler(handler);
}

int callsig_DeRegisterHandler(ISipStackEvent* handler)
{
    return CSipStackMgr::Instance().DeRegisterHandler(handler);
}

int callsig_GetPresetRouteHost(char* host, int size)
{
    if (!host || size <= 0)
        return -1;
    const std::string route = CSipStackMgr::Instance().PresetRouteHost();
    const size_t n = std::min(route.size(), static_cast<size_t>(size - 1));
    std::memcpy(host, route.data(), n);
    host[n] = 0;
    return static_cast<int>(route.size());
}

int callsig_GetPresetRoutePort()
{
    return CSipStackMgr::Instance().PresetRoutePort();
}
