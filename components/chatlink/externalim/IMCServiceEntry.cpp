#include "components/chatlink/externalim/IMCServiceEntry.h"

#include "components/ZvsContract.h"
#include "components/chatlink/core/RcsZorvClient.h"
#include "components/chatlink/core/ServiceIds.h"
#include "components/chatlink/externalim/IMCService.h"
#include "components/chatlink/externalim/IMCServiceProcess.h"
#include "components/chatlink/externalim/ServiceParam.h"

namespace IMCSERVICE {

namespace {

const ZvsServiceInfo kImcServiceInfo = {CHATLINK::kImcServiceId, 2012, 9, 16,
                                        "IMCService组件，提供获取IM Connector能力，登录第三方IM系统等功能"};

// The service's singletons, in their order of creation; they live from load to unload.
struct ImcServiceGlobal
{
    CXmlFactory factory;
    CIMCServiceProcess process;
    CIMCService service{&process};
};

ImcServiceGlobal& TheImcServiceGlobal()
{
    static ImcServiceGlobal global;
    return global;
}

int ImcServiceNotifyFromHost(const char* sender, int notifyId, CXML* document)
{
    return IMCSERVICE_XSCNtfCallBack(sender, notifyId, document, nullptr);
}

}  // namespace

CParserFactory* IMCServiceParserFactory()
{
    return &TheImcServiceGlobal().factory;
}

CIMCServiceProcess* IMCServiceProcessObject()
{
    return &TheImcServiceGlobal().process;
}

CIMCService* IMCServiceObject()
{
    return &TheImcServiceGlobal().service;
}

}  // namespace IMCSERVICE

int IMCSERVICE_XSCInformation(XSCInformationRecord* record)
{
    return ZvsFillInformation(record, IMCSERVICE::kImcServiceInfo);
}

int IMCSERVICE_XSCInitialize(void*)
{
    IMCSERVICE::ImcServiceGlobal& global = IMCSERVICE::TheImcServiceGlobal();
    global.process.SubscribeNotifies(&IMCSERVICE::ImcServiceNotifyFromHost);
    global.process.BindThread();
    global.service.Reset();
    if (CHATLINK::CRcsZorvClient* client = CHATLINK::ZorvClient()) {
        client->SignalStateChange.disconnect(&global.service);
        client->SignalStateChange.connect(&global.service, &IMCSERVICE::CIMCService::OnRegStateChange);
    }
    return 0;
}

int IMCSERVICE_XSCUninitialize(void*)
{
    IMCSERVICE::ImcServiceGlobal& global = IMCSERVICE::TheImcServiceGlobal();
    global.process.UnsubscribeNotifies(&IMCSERVICE::ImcServiceNotifyFromHost);
    // Later commands fail with -1.
    global.process.UnbindThread();
    return 0;
}

int IMCSERVICE_XSCCmdCallBack(int commandId, CXML* input, CXML* output)
{
    return IMCSERVICE::TheImcServiceGlobal().process.GatedCommand(commandId, input, output);
}

int IMCSERVICE_XSCNtfCallBack(const char* sender, int notifyId, CXML* document, void* extra)
{
    return IMCSERVICE::TheImcServiceGlobal().process.DispatchNotify(sender, notifyId, document, extra);
}

int IMCSERVICE_XSCFillEntries(XSCEntryPoint* table)
{
    return ZvsFillEntries(table, IMCSERVICE_XSCInitialize, IMCSERVICE_XSCUninitialize,
                          IMCSERVICE_XSCInformation, IMCSERVICE_XSCCmdCallBack, IMCSERVICE_XSCNtfCallBack);
}
