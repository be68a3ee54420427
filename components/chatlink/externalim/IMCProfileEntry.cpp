#include "components/chatlink/externalim/IMCProfileEntry.h"

#include "components/ZvsContract.h"
#include "components/chatlink/core/RcsZorvClient.h"
#include "components/chatlink/core/ServiceIds.h"
#include "components/chatlink/externalim/IMCProfile.h"
#include "components/chatlink/externalim/IMCProfileProcess.h"
#include "components/chatlink/externalim/ProfileParam.h"

namespace IMCPROFILE {

namespace {

const ZvsServiceInfo kImcProfileInfo = {CHATLINK::kImcProfileId, 2012, 9, 16,
                                        "IMCProfile组件，提供获取IM Connector能力，登录第三方IM系统等功能"};

// The service's singletons, in their order of creation; they live from load to unload.
struct ImcProfileGlobal
{
    CXmlFactory factory;
    CIMCProfileProcess process;
    CIMCProfile profile{&process};
};

ImcProfileGlobal& TheImcProfileGlobal()
{
    static ImcProfileGlobal global;
    return global;
}

int ImcProfileNotifyFromHost(const char* sender, int notifyId, CXML* document)
{
    return IMCPROFILE_XSCNtfCallBack(sender, notifyId, document, nullptr);
}

}  // namespace

CParserFactory* IMCProfileParserFactory()
{
    return &TheImcProfileGlobal().factory;
}

CIMCProfileProcess* IMCProfileProcessObject()
{
    return &TheImcProfileGlobal().process;
}

CIMCProfile* IMCProfileObject()
{
    return &TheImcProfileGlobal().profile;
}

}  // namespace IMCPROFILE

int IMCPROFILE_XSCInformation(XSCInformationRecord* record)
{
    return ZvsFillInformation(record, IMCPROFILE::kImcProfileInfo);
}

int IMCPROFILE_XSCInitialize(void*)
{
    IMCPROFILE::ImcProfileGlobal& global = IMCPROFILE::TheImcProfileGlobal();
    global.process.SubscribeNotifies(&IMCPROFILE::ImcProfileNotifyFromHost);
    global.process.BindThread();
    global.profile.Reset();
    if (CHATLINK::CRcsZorvClient* client = CHATLINK::ZorvClient()) {
        client->SignalStateChange.disconnect(&global.profile);
        client->SignalStateChange.connect(&global.profile, &IMCPROFILE::CIMCProfile::OnRegStateChange);
    }
    return 0;
}

int IMCPROFILE_XSCUninitialize(void*)
{
    // The XMPP thread is kept: commands that pass the gate afterwards are still posted.
    IMCPROFILE::TheImcProfileGlobal().process.UnsubscribeNotifies(&IMCPROFILE::ImcProfileNotifyFromHost);
    return 0;
}

int IMCPROFILE_XSCCmdCallBack(int commandId, CXML* input, CXML* output)
{
    return IMCPROFILE::TheImcProfileGlobal().process.GatedCommand(commandId, input, output);
}

int IMCPROFILE_XSCNtfCallBack(const char* sender, int notifyId, CXML* document, void* extra)
{
    return IMCPROFILE::TheImcProfileGlobal().process.DispatchNotify(sender, notifyId, document, extra);
}

int IMCPROFILE_XSCFillEntries(XSCEntryPoint* table)
{
    return ZvsFillEntries(table, IMCPROFILE_XSCInitialize, IMCPROFILE_XSCUninitialize,
                          IMCPROFILE_XSCInformation, IMCPROFILE_XSCCmdCallBack, IMCPROFILE_XSCNtfCallBack);
}
