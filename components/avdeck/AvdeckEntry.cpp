// The five exported entry points of avdeck and the component global: the component log
// "VelkMedia.log", the parameter factory, the command object and what answers its signals, made at
// initialise and ended at uninitialise (the log first).
#include "components/ZvsContract.h"
#include "components/avdeck/MediaLog.h"
#include "components/avdeck/MediaProcess.h"
#include "components/avdeck/MediaStandIn.h"

#define AVDECK_EXPORT extern "C" __attribute__((visibility("default")))

AVDECK_EXPORT int AVDECK_XSCNtfCallBack(const char* sender, int notifyId, CXML* document, void* extra);

namespace {

const ZvsServiceInfo kAvdeckInfo = {AVDECK::kMediaComponentId, 2011, 9, 16,
                                    "Media组件，提供录音、录像等媒体相关功能"};

AVDECK::CXmlFactory* g_factory = nullptr;
AVDECK::CMediaProcess* g_mediaProcess = nullptr;
AVDECK::CMediaStandIn* g_standIn = nullptr;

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
    using AVDECK::g_mediaLog;
    if (!g_mediaProcess) {
        g_mediaLog = CreateLog("VelkMedia.log");
        if (g_mediaLog) {
            g_mediaLog->SetFileCount(2);
            g_mediaLog->SetMaxSizeKB(5120);
            g_mediaLog->SetLevel(2);
            g_mediaLog->LogWithLocation(2, "AVDECK_XSCInitialize", __FILE__, __LINE__, "avdeck initialised");
        }
        g_factory = new AVDECK::CXmlFactory;
        g_mediaProcess = new AVDECK::CMediaProcess(g_factory);
        g_standIn = new AVDECK::CMediaStandIn(g_mediaProcess);
    }
    g_mediaProcess->SubscribeNotifies(&AvdeckNotifyFromHost);
    return 0;
}

AVDECK_EXPORT int AVDECK_XSCUninitialize(void*)
{
    if (!g_mediaProcess)
        return 0;
    g_mediaProcess->UnsubscribeNotifies(&AvdeckNotifyFromHost);
    PauseLog(&AVDECK::g_mediaLog);
    AVDECK::g_mediaLog = nullptr;
    delete g_standIn;
    g_standIn = nullptr;
    delete g_mediaProcess;
    g_mediaProcess = nullptr;
    delete g_factory;
    g_factory = nullptr;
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
