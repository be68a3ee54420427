#include "components/chatlink/voip/VoIPEntry.h"

#include "components/ZvsContract.h"
#include "components/chatlink/core/RcsZorvClient.h"
#include "components/chatlink/core/ServiceIds.h"
#include "components/chatlink/core/XmppThread.h"
#include "components/chatlink/voip/VoIP.h"
#include "components/chatlink/voip/VoIPParam.h"
#include "components/chatlink/voip/VoIPProcess.h"

namespace VOIP {

namespace {

const ZvsServiceInfo kVoipInfo = {CHATLINK::kVoipId, 2011, 9, 16, "VoIP组件，提供在线状态，加好友等功能"};

// The service record: lives from the component's load to its unload.
struct VoipGlobal
{
    CXmlFactory factory;
    CVoIPProcess process;
    CVoIP voip{&process};
};

VoipGlobal& TheVoipGlobal()
{
    static VoipGlobal global;
    return global;
}

int VoipNotifyFromHost(const char* sender, int notifyId, CXML* document)
{
    return VOIP_XSCNtfCallBack(sender, notifyId, document, nullptr);
}

// The session id of a call request, drawn on the XMPP thread (the client's id generator is that
// thread's alone, and the client may end there at any time).
std::string DrawSessionId()
{
    CHATLINK::CRcsZorvClient* client = CHATLINK::ZorvClient();
    CHATLINK::XmppThread* thread = TheVoipGlobal().process.Thread();
    if (!client || !thread || thread != client->Thread() || !thread->IsRunning())
        return std::string();
    std::string id;
    thread->Invoke([&id] { id = TheVoipGlobal().voip.NextSessionId(); });
    return id;
}

}  // namespace

CParserFactory* VoIPParserFactory()
{
    return &TheVoipGlobal().factory;
}

CVoIPProcess* VoIPProcessObject()
{
    return &TheVoipGlobal().process;
}

CVoIP* VoIPStanzaObject()
{
    return &TheVoipGlobal().voip;
}

}  // namespace VOIP

int VOIP_XSCInformation(XSCInformationRecord* record)
{
    return ZvsFillInformation(record, VOIP::kVoipInfo);
}

int VOIP_XSCInitialize(void*)
{
    VOIP::VoipGlobal& global = VOIP::TheVoipGlobal();
    global.process.SubscribeNotifies(&VOIP::VoipNotifyFromHost);
    global.process.BindThread();
    global.voip.Reset();
    VOIP::SetSessionIdSource(&VOIP::DrawSessionId);
    if (CHATLINK::CRcsZorvClient* client = CHATLINK::ZorvClient()) {
        client->SignalStateChange.disconnect(&global.voip);
        client->SignalStateChange.connect(&global.voip, &VOIP::CVoIP::OnStateChange);
    }
    return 0;
}

int VOIP_XSCUninitialize(void*)
{
    VOIP::TheVoipGlobal().process.UnsubscribeNotifies(&VOIP::VoipNotifyFromHost);
    return 0;
}

int VOIP_XSCCmdCallBack(int commandId, CXML* input, CXML* output)
{
    return VOIP::TheVoipGlobal().process.GatedCommand(commandId, input, output);
}

int VOIP_XSCNtfCallBack(const char* sender, int notifyId, CXML* document, void* extra)
{
    return VOIP::TheVoipGlobal().process.DispatchNotify(sender, notifyId, document, extra);
}

int VOIP_XSCFillEntries(XSCEntryPoint* table)
{
    return ZvsFillEntries(table, VOIP_XSCInitialize, VOIP_XSCUninitialize, VOIP_XSCInformation,
                          VOIP_XSCCmdCallBack, VOIP_XSCNtfCallBack);
}
