// The five exported entry points of chatlink's main service. Initialising it loads the nine
// protocol services into this process through the host; uninitialising unloads them.
#include "client/core/log/FunctionTrace.h"
#include "components/ZvsContract.h"
#include "components/chatlink/ChatlinkGlobal.h"
#include "components/chatlink/ChatlinkProcess.h"
#include "components/chatlink/core/ChatlinkLog.h"
#include "components/chatlink/core/RcsZorvClient.h"
#include "components/chatlink/core/ServiceIds.h"
#include "components/chatlink/externalim/IMCAvatarEntry.h"
#include "components/chatlink/externalim/IMCProfileEntry.h"
#include "components/chatlink/externalim/IMCServiceEntry.h"
#include "components/chatlink/group/GroupService.h"
#include "components/chatlink/imcfriend/IMCFriendEntry.h"
#include "components/chatlink/message/MessageEntry.h"
#include "components/chatlink/presence/PresenceService.h"
#include "components/chatlink/register/RegisterEntry.h"
#include "components/chatlink/voip/VoIPEntry.h"
#include "platform/compframe/XSFrame.h"

#define CHATLINK_EXPORT extern "C" __attribute__((visibility("default")))

CHATLINK_EXPORT int CHATLINK_XSCNtfCallBack(const char* sender, int notifyId, CXML* document, void* extra);

namespace {

const ZvsServiceInfo kChatlinkInfo = {CHATLINK::kChatlinkId, 2011, 9, 16,
                                      "Chatlink组件，提供在线状态，加好友等功能"};

int ChatlinkNotifyFromHost(const char* sender, int notifyId, CXML* document)
{
    return CHATLINK_XSCNtfCallBack(sender, notifyId, document, nullptr);
}

struct StaticService
{
    const char* logName;
    XSCFillEntriesProc filler;
};

// Load order of the nine protocol services.
const StaticService kChatlinkServices[] = {
    {"PRESENCE", PRESENCE_XSCFillEntries},   {"MESSAGE", MESSAGE_XSCFillEntries},
    {"GROUP", GROUP_XSCFillEntries},         {"VOIP", VOIP_XSCFillEntries},
    {"AVATAR", IMCAVATAR_XSCFillEntries},    {"PROFILE", IMCPROFILE_XSCFillEntries},
    {"IMCFRIEND", IMCFRIEND_XSCFillEntries}, {"IMCSERVICE", IMCSERVICE_XSCFillEntries},
    {"REGISTER", REGISTER_XSCFillEntries},
};

// Unload order.
const char* const kChatlinkUnloadOrder[] = {
    CHATLINK::kGroupId,      CHATLINK::kMessageId,   CHATLINK::kPresenceId,
    CHATLINK::kVoipId,       CHATLINK::kRegisterId,  CHATLINK::kImcAvatarId,
    CHATLINK::kImcProfileId, CHATLINK::kImcFriendId, CHATLINK::kImcServiceId,
};

}  // namespace

CHATLINK_EXPORT int CHATLINK_XSCInformation(XSCInformationRecord* record)
{
    return ZvsFillInformation(record, kChatlinkInfo);
}

CHATLINK_EXPORT int CHATLINK_XSCInitialize(void*)
{
    LogOne* traceLog = CHATLINK::ComponentLog();
    FunctionTrace trace(&traceLog, "CHATLINK_XSCInitialize", __FILE__, __LINE__);
    CHATLINK::CChatlinkGlobal* global = CHATLINK::CChatlinkGlobal::Instance();
    global->Init();
    traceLog = CHATLINK::ComponentLog();
    for (const StaticService& service : kChatlinkServices) {
        CHATLINK_LOG(CHATLINK::LOG_INFO, "XSCMLoadStatic %s", service.logName);
        XSCMLoadStatic(service.filler, 0, 0);  // a service that fails to load is skipped
    }
    if (global->m_process)
        global->m_process->SubscribeNotifies(&ChatlinkNotifyFromHost);
    if (global->m_client && !global->m_client->Init())
        CHATLINK_LOG(CHATLINK::LOG_ERROR, "start xmpp thread fail");
    return 0;
}

CHATLINK_EXPORT int CHATLINK_XSCUninitialize(void*)
{
    for (const char* identifier : kChatlinkUnloadOrder)
        XSCMUnload(identifier, 1);
    CHATLINK::CChatlinkGlobal* global = CHATLINK::CChatlinkGlobal::Instance();
    int result = 0;
    if (global->m_process) {
        global->m_process->UnsubscribeNotifies(&ChatlinkNotifyFromHost);
        result = global->m_process->ChatlinkUnInitialize();
    }
    global->UnInit();
    CHATLINK::CChatlinkGlobal::ReleaseInstance();
    return result;
}

CHATLINK_EXPORT int CHATLINK_XSCCmdCallBack(int commandId, CXML* input, CXML* output)
{
    CHATLINK::CChatlinkGlobal* global = CHATLINK::CChatlinkGlobal::Instance();
    return global->m_process ? global->m_process->DispatchCommand(commandId, input, output)
                             : ZVS_RET_UNHANDLED;
}

CHATLINK_EXPORT int CHATLINK_XSCNtfCallBack(const char* sender, int notifyId, CXML* document, void* extra)
{
    CHATLINK::CChatlinkGlobal* global = CHATLINK::CChatlinkGlobal::Instance();
    return global->m_process ? global->m_process->DispatchNotify(sender, notifyId, document, extra)
                             : ZVS_RET_UNHANDLED;
}
