#include "components/chatlink/externalim/IMCAvatarEntry.h"

#include "components/ZvsContract.h"
#include "components/chatlink/core/RcsZorvClient.h"
#include "components/chatlink/core/ServiceIds.h"
#include "components/chatlink/externalim/AvatarParam.h"
#include "components/chatlink/externalim/IMCAvatar.h"
#include "components/chatlink/externalim/IMCAvatarProcess.h"

namespace IMCAVATAR {

namespace {

const ZvsServiceInfo kImcAvatarInfo = {CHATLINK::kImcAvatarId, 2012, 9, 16,
                                       "IMCAvatar组件，提供获取IM Connector能力，登录第三方IM系统等功能"};

// The service's singletons, in their order of creation; they live from load to unload.
struct ImcAvatarGlobal
{
    CXmlFactory factory;
    CIMCAvatarProcess process;
    CIMCAvatar avatar{&process};
};

ImcAvatarGlobal& TheImcAvatarGlobal()
{
    static ImcAvatarGlobal global;
    return global;
}

int ImcAvatarNotifyFromHost(const char* sender, int notifyId, CXML* document)
{
    return IMCAVATAR_XSCNtfCallBack(sender, notifyId, document, nullptr);
}

}  // namespace

CParserFactory* IMCAvatarParserFactory()
{
    return &TheImcAvatarGlobal().factory;
}

CIMCAvatarProcess* IMCAvatarProcessObject()
{
    return &TheImcAvatarGlobal().process;
}

CIMCAvatar* IMCAvatarObject()
{
    return &TheImcAvatarGlobal().avatar;
}

}  // namespace IMCAVATAR

int IMCAVATAR_XSCInformation(XSCInformationRecord* record)
{
    return ZvsFillInformation(record, IMCAVATAR::kImcAvatarInfo);
}

int IMCAVATAR_XSCInitialize(void*)
{
    IMCAVATAR::ImcAvatarGlobal& global = IMCAVATAR::TheImcAvatarGlobal();
    global.process.SubscribeNotifies(&IMCAVATAR::ImcAvatarNotifyFromHost);
    global.process.BindThread();
    global.avatar.Reset();
    if (CHATLINK::CRcsZorvClient* client = CHATLINK::ZorvClient()) {
        client->SignalStateChange.disconnect(&global.avatar);
        client->SignalStateChange.connect(&global.avatar, &IMCAVATAR::CIMCAvatar::OnRegStateChange);
    }
    return 0;
}

int IMCAVATAR_XSCUninitialize(void*)
{
    // The XMPP thread is kept: commands that pass the gate afterwards are still posted.
    IMCAVATAR::TheImcAvatarGlobal().process.UnsubscribeNotifies(&IMCAVATAR::ImcAvatarNotifyFromHost);
    return 0;
}

int IMCAVATAR_XSCCmdCallBack(int commandId, CXML* input, CXML* output)
{
    return IMCAVATAR::TheImcAvatarGlobal().process.GatedCommand(commandId, input, output);
}

int IMCAVATAR_XSCNtfCallBack(const char* sender, int notifyId, CXML* document, void* extra)
{
    return IMCAVATAR::TheImcAvatarGlobal().process.DispatchNotify(sender, notifyId, document, extra);
}

int IMCAVATAR_XSCFillEntries(XSCEntryPoint* table)
{
    return ZvsFillEntries(table, IMCAVATAR_XSCInitialize, IMCAVATAR_XSCUninitialize, IMCAVATAR_XSCInformation,
                          IMCAVATAR_XSCCmdCallBack, IMCAVATAR_XSCNtfCallBack);
}
