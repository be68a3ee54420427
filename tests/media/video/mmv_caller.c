/*
 * Binds the video library at run time: mmv_load opens the given file, looks up the exports by
 * their "MMV" names and stores the addresses in the caller's MmvApi table. The table ends up
 * either completely filled or all zero, so after a return of 0 every field can be called until
 * mmv_unload closes the library and clears them. mmv_loopback_params works without a loaded
 * library.
 */
#include "tests/media/video/mmv_caller.h"

#include <dlfcn.h>
#include <string.h>

/* Expects `api` and an int `missing` in the calling scope. The address is stored through a void**
   because ISO C defines no conversion from the void* of dlsym to a function pointer. */
#define MMV_RESOLVE(field, name)                                  \
    do {                                                          \
        *(void**)(&api->field) = dlsym(api->module, "MMV" name); \
        if (!api->field)                                          \
            missing = 1;                                          \
    } while (0)

int mmv_load(const char* path, MmvApi* api)
{
    int missing = 0;
    memset(api, 0, sizeof *api);
    api->module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!api->module)
        return -1;
    MMV_RESOLVE(Init, "Init");
    MMV_RESOLVE(Exit, "Exit");
    MMV_RESOLVE(SetCharset, "SetCharset");
    MMV_RESOLVE(GetCharset, "GetCharset");
    MMV_RESOLVE(SetNetworkType, "SetNetworkType");
    MMV_RESOLVE(GetErrorText, "GetErrorText");
    MMV_RESOLVE(Open, "Open");
    MMV_RESOLVE(Close, "Close");
    MMV_RESOLVE(Start, "Start");
    MMV_RESOLVE(Stop, "Stop");
    MMV_RESOLVE(EnableSrtpSend, "EnableSrtpSend");
    MMV_RESOLVE(EnableSrtpRecv, "EnableSrtpRecv");
    MMV_RESOLVE(PreOpen, "PreOpen");
    MMV_RESOLVE(PostClose, "PostClose");
    MMV_RESOLVE(ModifyTrans, "ModifyTrans");
    MMV_RESOLVE(InitTunnel, "InitTunnel");
    MMV_RESOLVE(ModifyRender, "ModifyRender");
    MMV_RESOLVE(GetCaptureCount, "GetCaptureCount");
    MMV_RESOLVE(GrabScreen, "GrabScreen");
    MMV_RESOLVE(SynScrcam, "SynScrcam");
    MMV_RESOLVE(SyncamRegion, "SyncamRegion");
    MMV_RESOLVE(GetCodecsCount, "GetCodecsCount");
    MMV_RESOLVE(GetCodecCaps, "GetCodecCaps");
    MMV_RESOLVE(BuildFmtp, "BuildFmtp");
    MMV_RESOLVE(NegotiateFmtp, "NegotiateFmtp");
    MMV_RESOLVE(ModifyCodec, "ModifyCodec");
    MMV_RESOLVE(SendKeyFrame, "SendKeyFrame");
    MMV_RESOLVE(Snap, "Snap");
    MMV_RESOLVE(Record, "Record");
    MMV_RESOLVE(BindAudio, "BindAudio");
    /* One absent export fails the whole load; unloading here leaves no open handle behind. */
    if (missing) {
        mmv_unload(api);
        return -1;
    }
    return 0;
}

void mmv_unload(MmvApi* api)
{
    /* Null after a failed load or an earlier unload, so calling this twice is harmless. */
    if (api->module)
        dlclose(api->module);
    memset(api, 0, sizeof *api);
}

void mmv_loopback_params(MMVOpenParams* p, uint16_t payloadType, const char* name, const char* fmtp,
                         uint16_t localPort, uint16_t remotePort)
{
    memset(p, 0, sizeof *p);
    /* Only the pointers are stored: name and fmtp must live as long as the record is used. */
    p->encoder.name = name;
    p->encoder.payloadType = payloadType;
    p->encoder.picture = 2;
    p->encoder.bitrate = 128;
    p->encoder.frameRate = 15;
    p->encoder.fmtp = fmtp;
    p->decoder.name = name;
    p->decoder.payloadType = payloadType;
    p->decoder.picture = 2;
    p->trans.localAddress = "127.0.0.1";
    p->trans.remoteAddress = "127.0.0.1";
    p->trans.localPort = localPort;
    p->trans.remotePort = remotePort;
}
