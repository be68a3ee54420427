/*
 * Plugs the friend service into the component frame. One static record holds the parser factory,
 * the command object and the stanza object, and both the accessors and the entry points reach them
 * through it. Initialising subscribes to host notifications, resets the stanza object and connects
 * it to the client's state changes; commands and notifications are then forwarded to the command
 * object.
 */
#include "components/chatlink/imcfriend/IMCFriendEntry.h"

#include "components/ZvsContract.h"
#include "components/chatlink/core/RcsZorvClient.h"
#include "components/chatlink/core/ServiceIds.h"
#include "components/chatlink/imcfriend/FriendParam.h"
#include "components/chatlink/imcfriend/IMCFriend.h"
#include "components/chatlink/imcfriend/IMCFriendProcess.h"

namespace IMCFRIEND {

namespace {

const ZvsServiceInfo kImcFriendInfo = {CHATLINK::kImcFriendId, 2012, 9, 16,
                                       "IMCFriend组件，提供第三方好友操作"};

// The service record: lives from the component's load to its unload.
struct CIMCFriendGlobal
{
    CXmlFactory factory;
    CIMCFriendProcess process;
    // Declared after process because it keeps that object's address. Members are destroyed in
    // reverse order, so the stanza object goes before the command object it points to.
    CIMCFriend imcFriend{&process};
};

CIMCFriendGlobal& TheImcFriendGlobal()
{
    // Built on the first call, whichever accessor or entry point makes it.
    static CIMCFriendGlobal global;
    return global;
}

// Adapts the four-argument entry point to the three-argument callback of the subscription.
// Initialise and uninitialise must pass this same function, or the subscription would not be found
// again.
int ImcFriendNotifyFromHost(const char* sender, int notifyId, CXML* document)
{
    return IMCFRIEND_XSCNtfCallBack(sender, notifyId, document, nullptr);
}

}  // namespace

CParserFactory* IMCFriendParserFactory()
{
    return &TheImcFriendGlobal().factory;
}

CIMCFriendProcess* IMCFriendProcessObject()
{
    return &TheImcFriendGlobal().process;
}

CIMCFriend* IMCFriendStanzaObject()
{
    return &TheImcFriendGlobal().imcFriend;
}

}  // namespace IMCFRIEND

int IMCFRIEND_XSCInformation(XSCInformationRecord* record)
{
    return ZvsFillInformation(record, IMCFRIEND::kImcFriendInfo);
}

int IMCFRIEND_XSCInitialize(void*)
{
    IMCFRIEND::CIMCFriendGlobal& global = IMCFRIEND::TheImcFriendGlobal();
    global.process.SubscribeNotifies(&IMCFRIEND::ImcFriendNotifyFromHost);
    global.process.BindThread();
    // Reset comes before the state signal is connected, so the first state is compared with 0 and
    // not with a value from an earlier life.
    global.imcFriend.Reset();
    if (CHATLINK::CRcsZorvClient* client = CHATLINK::ZorvClient()) {
        // Disconnecting first leaves exactly one connection even when the component is initialised
        // again on the same client.
        client->SignalStateChange.disconnect(&global.imcFriend);
        client->SignalStateChange.connect(&global.imcFriend, &IMCFRIEND::CIMCFriend::OnStateChange);
    }
    return 0;
}

int IMCFRIEND_XSCUninitialize(void*)
{
    IMCFRIEND::TheImcFriendGlobal().process.UnsubscribeNotifies(&IMCFRIEND::ImcFriendNotifyFromHost);
    return 0;
}

int IMCFRIEND_XSCCmdCallBack(int commandId, CXML* input, CXML* output)
{
    return IMCFRIEND::TheImcFriendGlobal().process.GatedCommand(commandId, input, output);
}

int IMCFRIEND_XSCNtfCallBack(const char* sender, int notifyId, CXML* document, void* extra)
{
    return IMCFRIEND::TheImcFriendGlobal().process.DispatchNotify(sender, notifyId, document, extra);
}

int IMCFRIEND_XSCFillEntries(XSCEntryPoint* table)
{
    return ZvsFillEntries(table, IMCFRIEND_XSCInitialize, IMCFRIEND_XSCUninitialize, IMCFRIEND_XSCInformation,
                          IMCFRIEND_XSCCmdCallBack, IMCFRIEND_XSCNtfCallBack);
}
