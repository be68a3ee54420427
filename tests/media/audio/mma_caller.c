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
    MMA_RESOLVE(GetNumDevices, "GetNumDevices");
    MMA_RESOLVE(GetDeviceCaps, "GetDeviceCaps");
    MMA_RESOLVE(SetDevicesName, "SetDevicesName");
    MMA_RESOLVE(ModifyDevice, "ModifyDevice");
    MMA_RESOLVE(SetSpeakerVolume, "SetSpeakerVolume");
    MMA_RESOLVE(GetSpeakerVolume, "GetSpeakerVolume");
    MMA_RESOLVE(SetMicrophoneVolume, "SetMicrophoneVolume");
    MMA_RESOLVE(GetMicrophoneVolume, "GetMicrophoneVolume");
    MMA_RESOLVE(ModifyCodec, "ModifyCodec");
    MMA_RESOLVE(SetMicBoostStatu, "SetMicBoostStatu");
    MMA_RESOLVE(GetMicBoostStatu, "GetMicBoostStatu");
    MMA_RESOLVE(SetMicAGCStatu, "SetMicAGCStatu");
    MMA_RESOLVE(GetMicAGCStatu, "GetMicAGCStatu");
    MMA_RESOLVE(LoopStart, "LoopStart");
    MMA_RESOLVE(LoopStop, "LoopStop");
    MMA_RESOLVE(RecordStart, "RecordStart");
    MMA_RESOLVE(RecordStop, "RecordStop");
    MMA_RESOLVE(RecordPause, "RecordPause");
    MMA_RESOLVE(RecordWavfileStart, "RecordWavfileStart");
    MMA_RESOLVE(RecordWavfileStop, "RecordWavfileStop");
    MMA_RESOLVE(RecordWavfilePause, "RecordWavfilePause");
    MMA_RESOLVE(RecordFile, "RecordFile");
    MMA_RESOLVE(PlayFile, "PlayFile");
    MMA_RESOLVE(PlayWavfileStart, "PlayWavfileStart");
    MMA_RESOLVE(PlayWavfileStop, "PlayWavfileStop");
    MMA_RESOLVE(PlayWavfileIsPlaying, "PlayWavfileIsPlaying");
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
