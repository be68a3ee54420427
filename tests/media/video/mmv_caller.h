/* The test caller of the video library: loads a copy of the library file with dlopen, as an outside
 * component does, and reaches every export through the table below. */
#ifndef MIREL_TEST_MMV_CALLER_H
#define MIREL_TEST_MMV_CALLER_H

#include "media/video/mmv.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct MmvApi
{
    void* module;
    int32_t (*Init)(const MMVInitParams*);
    int32_t (*Exit)(void);
    int32_t (*SetCharset)(int32_t);
    int32_t (*GetCharset)(int32_t*);
    int32_t (*SetNetworkType)(int32_t);
    int32_t (*GetErrorText)(int32_t, void*, int32_t);
    int32_t (*Open)(MMVHandle*, const MMVOpenParams*);
    int32_t (*Close)(MMVHandle);
    int32_t (*Start)(MMVHandle, int32_t);
    int32_t (*Stop)(MMVHandle, int32_t);
    int32_t (*EnableSrtpSend)(MMVHandle, const MMVSrtpKey*);
    int32_t (*EnableSrtpRecv)(MMVHandle, const MMVSrtpKey*);
    int32_t (*PreOpen)(MMVPairHandle*, MMVPortRequest*);
    int32_t (*PostClose)(MMVPairHandle);
    int32_t (*ModifyTrans)(MMVHandle, const MMVTransParams*);
    int32_t (*InitTunnel)(const char*, int32_t);
    int32_t (*ModifyRender)(MMVHandle, const MMVRenderParams*, int32_t);
    int32_t (*GetCaptureCount)(int32_t*);
    int32_t (*GrabScreen)(MMVHandle, MMVWindow, const MMVRect*);
    int32_t (*SynScrcam)(MMVHandle, int32_t);
    int32_t (*SyncamRegion)(MMVHandle, const MMVRect*);
    int32_t (*GetCodecsCount)(int32_t*);
    int32_t (*GetCodecCaps)(int32_t, MMVCodecCaps*);
    int32_t (*BuildFmtp)(int32_t, char*);
    int32_t (*NegotiateFmtp)(const char*, char*, const char*);
    int32_t (*ModifyCodec)(MMVHandle, const MMVCodecParams*, int32_t);
    int32_t (*SendKeyFrame)(MMVHandle);
    int32_t (*Snap)(MMVHandle, const MMVSnapParams*);
    int32_t (*Record)(MMVHandle, const MMVRecordParams*);
    int32_t (*BindAudio)(MMVHandle, const int32_t*);
} MmvApi;

/* Loads the library file; 0 on success, -1 when it or one of the exports is missing. */
int mmv_load(const char* path, MmvApi* api);
void mmv_unload(MmvApi* api);

/* An open record for a channel on loopback: the codec by its payload type and name with the fmtp,
 * QCIF, 15 frames per second, 128 kbit/s, from the local to the remote port. */
void mmv_loopback_params(MMVOpenParams* params, uint16_t payloadType, const char* name, const char* fmtp,
                         uint16_t localPort, uint16_t remotePort);

#ifdef __cplusplus
}
#endif

#endif
