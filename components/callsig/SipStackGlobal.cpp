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
