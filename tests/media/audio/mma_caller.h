/* The test caller of the audio library: loads a copy of the library file with dlopen, as an outside
 * component does, and reaches the exports through the table below. */
#ifndef MIREL_TEST_MMA_CALLER_H
#define MIREL_TEST_MMA_CALLER_H

#include "media/audio/mma.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct MmaApi
{
    void* module;
    int32_t (*Init)(const MMAInitParams*);
    int32_t (*Exit)(void);
    int32_t (*SetLog)(int32_t);
    int32_t (*SetCallback)(MMACallback, int32_t);
    int32_t (*SetCharset)(int32_t);
    int32_t (*GetCharset)(int32_t*);
    int32_t (*SetNetworkType)(int32_t);
    int32_t (*Open)(MMAHandle*, const MMAOpenParams*);
    int32_t (*Close)(MMAHandle);
    int32_t (*Start)(MMAHandle, int32_t);
    int32_t (*Stop)(MMAHandle, int32_t);
    int32_t (*SetMixing)(MMAHandle, int32_t);
    int32_t (*GetChannel)(MMAHandle, const int32_t**);
    int32_t (*TriggerDTMF)(MMAHandle, const void* const*, int32_t);
    int32_t (*GetNumCodecs)(int32_t*);
    int32_t (*GetCodecCaps)(int32_t, MMACodecCaps*);
    int32_t (*GetAllCodecCaps)(MMACodecCaps*, int32_t);
    int32_t (*InitTunnel)(const char*, int32_t);
    int32_t (*PreOpen)(void*, MMAPortRequest*);
    int32_t (*PostClose)(void*);
    int32_t (*SendRtcpApp)(int32_t, int32_t);
    /* Devices, volumes and sound files. */
    int32_t (*GetNumDevices)(int32_t, int32_t*);
    int32_t (*GetDeviceCaps)(int32_t, MMADeviceCaps*);
    int32_t (*SetDevicesName)(const char*, const char*);
    int32_t (*ModifyDevice)(MMAHandle, const MMADeviceChange*);
    int32_t (*SetSpeakerVolume)(int32_t, int32_t);
    int32_t (*GetSpeakerVolume)(int32_t, int32_t*);
    int32_t (*SetMicrophoneVolume)(int32_t, int32_t);
    int32_t (*GetMicrophoneVolume)(int32_t, int32_t*);
    int32_t (*ModifyCodec)(MMAHandle, const MMACodecSettings*);
    int32_t (*SetMicBoostStatu)(int32_t, int32_t);
    int32_t (*GetMicBoostStatu)(int32_t, int32_t*);
    int32_t (*SetMicAGCStatu)(int32_t);
    int32_t (*GetMicAGCStatu)(int32_t*);
    int32_t (*LoopStart)(const MMAOpenParams*);
    int32_t (*LoopStop)(void);
    int32_t (*RecordStart)(MMAHandle, const MMARecordRequest*);
    int32_t (*RecordStop)(MMAHandle);
    int32_t (*RecordPause)(MMAHandle, int32_t);
    int32_t (*RecordWavfileStart)(MMAHandle, const char*, int32_t);
    int32_t (*RecordWavfileStop)(MMAHandle);
    int32_t (*RecordWavfilePause)(MMAHandle, int32_t);
    int32_t (*RecordFile)(int32_t, const char*, int32_t, int32_t);
    int32_t (*PlayFile)(int32_t*, const MMAPlayFileParams*);
    int32_t (*PlayWavfileStart)(const char*, int32_t*);
    int32_t (*PlayWavfileStop)(int32_t);
    int32_t (*PlayWavfileIsPlaying)(int32_t, int32_t*);
} MmaApi;

/* Loads the library file; 0 on success, -1 when it or one of the exports is missing. */
int mma_load(const char* path, MmaApi* api);
void mma_unload(MmaApi* api);

/* An open record for a channel on loopback with the codec, from the local to the remote port. */
void mma_loopback_params(MMAOpenParams* params, int32_t payloadType, const char* name, const char* fmtp,
                         uint16_t localPort, uint16_t remotePort);

#ifdef __cplusplus
}
#endif

#endif
