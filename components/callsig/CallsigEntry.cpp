// The five exported entry points of callsig.
#include "components/ZvsContract.h"
#include "components/callsig/SipStackProcess.h"

#define CALLSIG_EXPORT extern "C" __attribute__((visibility("default")))

CALLSIG_EXPORT int CALLSIG_XSCNtfCallBack(const char* sender, int notifyId, CXML* document, void* extra);

namespace {

const char kCallsigId[] = "{5A746ABD-5095-0108-3A18-E91E16290270}";
const ZvsServiceInfo kCallsigInfo = {kCallsigId, 2010, 5, 4, "", 40, 64, 256};

CALLSIG::CSipStackProcess g_sipStackProcess;

int CallsigNotifyFromHost(const char* sender, int notifyId, CXML* document)
{
    return CALLSIG_XSCNtfCallBack(sender, notifyId, document, nullptr);
}

}  // namespace

CALLSIG_EXPORT int CALLSIG_XSCInformation(XSCInformationRecord* record)
{
    return ZvsFillInformation(record, kCallsigInfo);
}

CALLSIG_EXPORT int CALLSIG_XSCInitialize(void*)
{
    g_sipStackProcess.SubscribeNotifies(&CallsigNotifyFromHost);
    return 0;
}

CALLSIG_EXPORT int CALLSIG_XSCUninitialize(void*)
{
    g_sipStackProcess.UnsubscribeNotifies(&CallsigNotifyFromHost);
    CALLSIG::CSipStackMgr::Instance().Release();
    g_sipStackProcess.CloseLog();
    return 0;
}

CALLSIG_EXPORT int CALLSIG_XSCCmdCallBack(int commandId, CXML* input, CXML* output)
{
    return g_sipStackProcess.DispatchCommand(commandId, input, output);
}

CALLSIG_EXPORT int CALLSIG_XSCNtfCallBack(const char* sender, int notifyId, CXML* document, void* extra)
{
    return g_sipStackProcess.DispatchNotify(sender, notifyId, document, extra);
}
