// The five exported entry points of avdeck: initialise makes the component global (the parameter
// factory, the command object, the session controller) and opens the component log
// "VelkMedia.log"; uninitialise closes the log first, then ends the global.
#include "components/ZvsContract.h"
#include "components/avdeck/Media.h"
#include "components/avdeck/MediaLog.h"
#include "components/avdeck/MediaProcess.h"

#define AVDECK_EXPORT extern "C" __attribute__((visibility("default")))

// Declared ahead of its definition because AvdeckNotifyFromHost, the adapter given to
// SubscribeNotifies, calls it.
AVDECK_EXPORT int AVDECK_XSCNtfCallBack(const char* sender, int notifyId, CXML* document, void* extra);

namespace {

const ZvsServiceInfo kAvdeckInfo = {AVDECK::kMediaComponentId, 2011, 9, 16,
                                    "Media组件，提供录音、录像等媒体相关功能"};

// The command object of the initialised global; null outside initialise and uninitialise.
AVDECK::CMediaProcess* g_mediaProcess = nullptr;

void OpenMediaLog()
{
    using AVDECK::g_mediaLog;
    // A log that is already open keeps its file settings and only has its level set again.
    if (g_mediaLog) {
        g_mediaLog->SetLevel(2);
        return;
    }
    g_mediaLog = CreateLog("VelkMedia.log");
    if (g_mediaLog) {
        g_mediaLog->SetFileCount(2);
        g_mediaLog->SetMaxSizeKB(5120);
        g_mediaLog->SetLevel(2);
    }
}

int MediaUnInitialize()
{
    // Clearing the pointer lets a later initialise create the log anew instead of taking the
    // branch for an open one.
    if (AVDECK::g_mediaLog) {
        MEDIA_LOG_INFO("AVDECK::CMediaProcess::MediaUnInitialize", "MediaUnInitialize, Log Close!");
        PauseLog(&AVDECK::g_mediaLog);
        AVDECK::g_mediaLog = nullptr;
    }
    return 0;
}

// Adapts the three-argument subscription callback to the exported four-argument entry, with a null
// extra. Subscribe and unsubscribe must both be given this same function.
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
    // A repeated call skips the set-up and goes straight to the subscription.
    if (!g_mediaProcess) {
        AVDECK::CMediaGlobal* global = AVDECK::CMediaGlobal::GetInstance();
        // g_mediaProcess is still null on this path, so the entry points keep refusing work and a
        // later initialise tries again.
        if (!global || global->Init() != 0)
            return -1;
        // Borrowed: CMediaGlobal owns the object, so this pointer must be cleared before UnInit
        // destroys it.
        g_mediaProcess = global->Process();
        OpenMediaLog();
        MEDIA_LOG_INFO("AVDECK::CMediaGlobal::Init", "VELK_XMPP_12.1.12.1");
    }
    g_mediaProcess->SubscribeNotifies(&AvdeckNotifyFromHost);
    return 0;
}

AVDECK_EXPORT int AVDECK_XSCUninitialize(void*)
{
    if (!g_mediaProcess)
        return 0;
    // Unsubscribing needs the live command object, so it comes first. Once the pointer is null,
    // commands and notifications get -1 while the rest is taken down.
    g_mediaProcess->UnsubscribeNotifies(&AvdeckNotifyFromHost);
    g_mediaProcess = nullptr;
    MediaUnInitialize();
    AVDECK::CMediaGlobal::GetInstance()->UnInit();
    AVDECK::CMediaGlobal::Release();
    return 0;
}

AVDECK_EXPORT int AVDECK_XSCCmdCallBack(int commandId, CXML* input, CXML* output)
{
    // Before initialise and after uninitialise there is nothing to dispatch to, and the caller
    // gets -1.
    return g_mediaProcess ? g_mediaProcess->DispatchCommand(commandId, input, output) : -1;
}

AVDECK_EXPORT int AVDECK_XSCNtfCallBack(const char* sender, int notifyId, CXML* document, void* extra)
{
    return g_mediaProcess ? g_mediaProcess->DispatchNotify(sender, notifyId, document, extra) : -1;
}
