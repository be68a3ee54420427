// The five exported entry points of avdeck and its component log "VelkMedia.log", open between
// initialise and uninitialise.
#include "client/core/log/LogOne.h"
#include "components/ZvsContract.h"
#include "components/avdeck/MediaProcess.h"

#define AVDECK_EXPORT extern "C" __attribute__((visibility("default")))

AVDECK_EXPORT int AVDECK_XSCNtfCallBack(const char* sender, int notifyId, CXML* document, void* extra);

namespace {

const ZvsServiceInfo kAvdeckInfo = {"{63A0A594-2554-5ac0-22EA-1B6945B7139C}", 2011, 9, 16,
                                    "Media组件，提供录音、录像等媒体相关功能"};

AVDECK::CMediaProcess* g_mediaProcess = nullptr;
LogOne* g_mediaLog = nullptr;

int AvdeckNotifyFromHost(const char* sender, int notifyId, CXML* document)
{
    return AVDECK_XSCNtfCallBack(sender, notifyId, document, nullptr);
}

}  // namespace

AVDECK_EXPORT int AVDECK_XSCInformation(XSCInformationRecord* record)
{
    return ZvsFillInformation(record, kAvdeckInfo);
}

AVDECK_EXPORT int AVDECK_XSCInitialize(void*)
{
    if (!g_mediaProcess) {
        g_mediaLog = CreateLog("VelkMedia.log");
        if (g_mediaLog) {
            g_mediaLog->SetFileCount(2);
            g_mediaLog->SetMaxSizeKB(5120);
            g_mediaLog->SetLevel(2);
            g_mediaLog->LogWithLocation(2, "AVDECK_XSCInitialize", __FILE__, __LINE__, "avdeck initialised");
        }
        g_mediaProcess = new AVDECK::CMediaProcess;
    }
    g_mediaProcess->SubscribeNotifies(&AvdeckNotifyFromHost);
    return 0;
}

AVDECK_EXPORT int AVDECK_XSCUninitialize(void*)
{
    if (!g_mediaProcess)
        return 0;
    g_mediaProcess->UnsubscribeNotifies(&AvdeckNotifyFromHost);
    PauseLog(&g_mediaLog);
    g_mediaLog = nullptr;
    delete g_mediaProcess;
    g_mediaProcess = nullptr;
    return 0;
}

AVDECK_EXPORT int AVDECK_XSCCmdCallBack(int commandId, CXML* input, CXML* output)
{
    return g_mediaProcess ? g_mediaProcess->DispatchCommand(commandId, input, output) : -1;
}

AVDECK_EXPORT int AVDECK_XSCNtfCallBack(const char* sender, int notifyId, CXML* document, void* extra)
{
    return g_mediaProcess ? g_mediaProcess->DispatchNotify(sender, notifyId, document, extra) : -1;
}
