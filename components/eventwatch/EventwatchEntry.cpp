// The five exported entry points of eventwatch and its component-wide objects, made in this order
// when the library is loaded: the document factory, the SIP event handler with the registry, the
// command object and the SIP message configuration (which reads "sip_cfg.conf" from "./" at once).
#include "components/ZvsContract.h"
#include "components/eventwatch/SubProcess.h"
#include "components/eventwatch/SubSipProcess.h"
#include "components/eventwatch/SubcribeCfg.h"

#include <memory>

#define EVENTWATCH_EXPORT extern "C" __attribute__((visibility("default")))

EVENTWATCH_EXPORT int EVENTWATCH_XSCNtfCallBack(const char* sender, int notifyId, CXML* document,
                                                void* extra);

namespace {

using namespace EVENTWATCH;

const ZvsServiceInfo kEventwatchInfo = {kEventwatchId, 2011, 3, 23, "", 40, 63, 256};

struct Eventwatch
{
    Eventwatch()
        : factory(new CXmlCEventwatchFactory),
          sip(new CSubSipProcess(factory.get(), nullptr)),
          process(new CSubProcess(factory.get(), sip.get())),
          cfg(new CSubSipCfg)
    {
        sip->SetConfig(cfg.get());
        process->SetConfig(cfg.get());
    }
    // Deleted in the order made.
    ~Eventwatch()
    {
        factory.reset();
        sip.reset();
        process.reset();
        cfg.reset();
    }
    std::unique_ptr<CEventwatchParserFactory> factory;
    std::unique_ptr<CSubSipProcess> sip;
    std::unique_ptr<CSubProcess> process;
    std::unique_ptr<CSubSipCfg> cfg;
};

Eventwatch g_eventwatch;

int EventwatchNotifyFromHost(const char* sender, int notifyId, CXML* document)
{
    return EVENTWATCH_XSCNtfCallBack(sender, notifyId, document, nullptr);
}

}  // namespace

EVENTWATCH_EXPORT int EVENTWATCH_XSCInformation(XSCInformationRecord* record)
{
    return ZvsFillInformation(record, kEventwatchInfo);
}

EVENTWATCH_EXPORT int EVENTWATCH_XSCInitialize(void*)
{
    g_eventwatch.process->SubscribeNotifies(&EventwatchNotifyFromHost);
    const int result = callsig_RegisterHandler(g_eventwatch.sip.get());
    if (result == 0)
        g_eventwatch.sip->SetIdCounter(10000);
    return result;
}

EVENTWATCH_EXPORT int EVENTWATCH_XSCUninitialize(void*)
{
    g_eventwatch.process->UnsubscribeNotifies(&EventwatchNotifyFromHost);
    const int result = callsig_DeRegisterHandler(g_eventwatch.sip.get());
    g_eventwatch.sip->ClearMap();
    return result;
}

EVENTWATCH_EXPORT int EVENTWATCH_XSCCmdCallBack(int commandId, CXML* input, CXML* output)
{
    return g_eventwatch.process->DispatchCommand(commandId, input, output);
}

EVENTWATCH_EXPORT int EVENTWATCH_XSCNtfCallBack(const char* sender, int notifyId, CXML* document, void* extra)
{
    return g_eventwatch.process->DispatchNotify(sender, notifyId, document, extra);
}
