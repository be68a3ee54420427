#include "tests/media/audio/mma_caller.h"

#include <dlfcn.h>
#include <string.h>

#define MMA_RESOLVE(field, name)                                 \
    do {                                                         \
        *(void**)(&api->field) = dlsym(api->module, "MMA" name); \
        if (!api->field)                                         \
            missing = 1;                                         \
    } while (0)

int mma_load(const char* path, MmaApi* api)
{
    int missing = 0;
    memset(api, 0, sizeof *api);
    api->module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!api->module)
        return -1;
    MMA_RESOLVE(Init, "Init");
    MMA_RESOLVE(Exit, "Exit");
    MMA_RESOLVE(SetLog, "SetLog");
    MMA_RESOLVE(SetCallback, "SetCallback");
    MMA_RESOLVE(SetCharset, "SetCharset");
    MMA_RESOLVE(GetCharset, "GetCharset");
    MMA_RESOLVE(SetNetworkType, "SetNetworkType");
    MMA_RESOLVE(Open, "Open");
    MMA_RESOLVE(Close, "Close");
    MMA_RESOLVE(Start, "Start");
    MMA_RESOLVE(Stop, "Stop");
    MMA_RESOLVE(SetMixing, "SetMixing");
    MMA_RESOLVE(GetChannel, "GetChannel");
    MMA_RESOLVE(TriggerDTMF, "TriggerDTMF");
    MMA_RESOLVE(GetNumCodecs, "GetNumCodecs");
    MMA_RESOLVE(GetCodecCaps, "GetCodecCaps");
    MMA_RESOLVE(GetAllCodecCaps, "GetAllCodecCaps");
    MMA_RESOLVE(InitTunnel, "InitTunnel");
    MMA_RESOLVE(PreOpen, "PreOpen");
    MMA_RESOLVE(PostClose, "PostClose");
    MMA_RESOLVE(SendRtcpApp, "SendRtcpApp");
    if (missing) {
        mma_unload(api);
        return -1;
    }
    return 0;
}

void mma_unload(MmaApi* api)
{
    if (api->module)
        dlclose(api->module);
    memset(api, 0, sizeof *api);
}

void mma_loopback_params(MMAOpenParams* p, int32_t payloadType, const char* name, const char* fmtp,
                         uint16_t localPort, uint16_t remotePort)
{
    memset(p, 0, sizeof *p);
    p->codecName = name;
    p->payloadType = payloadType;
    p->fmtp = fmtp;
    p->localAddress = "127.0.0.1";
    p->remoteAddress = "127.0.0.1";
    p->localPort = localPort;
    p->remotePort = remotePort;
    p->packetTime = 20;
    p->telephoneEventPayloadType = 100;
}
