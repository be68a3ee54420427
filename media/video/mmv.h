/* The video library's C interface: video channels over the media engine, with the library's own
 * UDP port pairs, drawing into X11 windows, window grab with a camera inset, and the SDP format
 * parameters of its codecs. Records are the caller's memory, read during the call only; window
 * handles are X11 window ids. Every export returns one of the MMV_* codes. */
#ifndef MIREL_MMV_H
#define MIREL_MMV_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    MMV_OK = 0,
    MMV_FAILED = 1,
    MMV_NOT_INITIALIZED = 2,
    MMV_BAD_HANDLE = 3,
    MMV_BAD_PARAM = 4,
    MMV_NO_MEMORY = 5
};

typedef unsigned long MMVWindow; /* an X11 window id, or a memory surface id */
typedef void* MMVHandle;         /* a channel */
typedef void* MMVPairHandle;     /* a port pair of MMVPreOpen */

typedef struct MMVInitParams
{
    const char* logBase; /* folder under which "log/medialog/" is made; null: the library's folder */
} MMVInitParams;

typedef struct MMVRect
{
    int32_t x, y, width, height;
} MMVRect;

enum { MMV_DEVICE_CHANGE_REFUSED = 4 };
typedef struct MMVDeviceParams
{
    uint32_t flags;
    int32_t device; /* capture device index */
    int32_t reserved;
    const char* text;
} MMVDeviceParams;

enum { MMV_CODEC_BITRATE = 1, MMV_CODEC_FRAMERATE = 2, MMV_CODEC_PICTURE = 8 };
typedef struct MMVCodecParams
{
    uint32_t flags;
    const char* name; /* "H263", "H264", "MP4V-ES" */
    uint16_t payloadType;
    uint16_t picture; /* picture-size index 0..5 */
    int32_t bitrate;  /* kbit/s */
    uint16_t frameRate;
    uint16_t fallbackRate; /* frame rate below 5: non-zero 15, zero 30 */
    const char* fmtp;
} MMVCodecParams;

enum { MMV_TRANS_PORT = 1, MMV_TRANS_ADDRESS = 2 };
typedef struct MMVTransParams
{
    uint32_t flags;
    const char* localAddress;
    const char* remoteAddress;
    uint16_t localPort;
    uint16_t remotePort;
    uint8_t reserved[16];
} MMVTransParams;

enum { MMV_RENDER_WINDOW = 1, MMV_RENDER_RECT = 2, MMV_RENDER_RECT2 = 4 };
typedef struct MMVRenderParams
{
    uint32_t flags;
    MMVWindow window;
    MMVRect rect;  /* destination in the window */
    MMVRect rect2; /* traced only */
} MMVRenderParams;

typedef struct MMVOpenParams
{
    MMVDeviceParams device;
    MMVCodecParams encoder;
    MMVCodecParams decoder;
    MMVTransParams trans;
    MMVRenderParams local;
    MMVRenderParams remote;
    MMVPairHandle pair; /* from MMVPreOpen, or null */
    int32_t value1, value2;
} MMVOpenParams;

typedef struct MMVSrtpKey
{
    int32_t reserved;
    int32_t digits; /* hexadecimal digits of the key */
    uint8_t reserved2[16];
    const char* key;
} MMVSrtpKey;

typedef struct MMVPortRequest
{
    const char* address;
    uint16_t port; /* in: the first RTP port to try; out: the one found */
    uint8_t reserved[14];
    uint32_t range; /* low 16 bits: ports the search may cover */
} MMVPortRequest;

typedef struct MMVCodecCaps
{
    uint8_t kind; /* 2 */
    uint8_t reserved1;
    uint16_t reserved2;
    char name[16];
    char text[32];
    char engineName[128];
    int32_t payloadType;
    int32_t reserved3[6];
} MMVCodecCaps;

/* A snapshot: the next picture of a side into a BMP file. */
enum { MMV_SIDE_LOCAL = 1, MMV_SIDE_REMOTE = 2 };
typedef struct MMVSnapParams
{
    const char* path;
    int32_t side;
    MMVRect crop; /* counted from the top left corner; a width or height of 0: the whole picture */
} MMVSnapParams;

/* A recording of the remote picture into an AVI file. */
typedef struct MMVRecordParams
{
    const char* path;
    int32_t reserved;
    int32_t direction;  /* traced only */
    int32_t layout[10]; /* traced only */
    int32_t audio;      /* non-zero: a sound track from the bound voice channel */
} MMVRecordParams;

typedef void (*MMVCallback)(int32_t event, int32_t value, int32_t user);

int32_t MMVInit(const MMVInitParams* params);
int32_t MMVExit(void);
int32_t MMVSetCharset(int32_t mode);
int32_t MMVGetCharset(int32_t* mode);
int32_t MMVSetCallback(MMVCallback callback, int32_t user);
int32_t MMVSetLog(void);
int32_t MMVTraceSample(void);
int32_t MMVGetErrorText(int32_t code, void* text, int32_t size);
int32_t MMVGetTransCaps(void* caps);
int32_t MMVSetNetworkType(int32_t type);

int32_t MMVOpen(MMVHandle* out, const MMVOpenParams* params);
int32_t MMVClose(MMVHandle channel);
int32_t MMVStart(MMVHandle channel, int32_t sides); /* 1 local capture, 2 remote rendering */
int32_t MMVStop(MMVHandle channel, int32_t sides);
int32_t MMVEnableSrtpSend(MMVHandle channel, const MMVSrtpKey* key);
int32_t MMVDisableSrtpSend(MMVHandle channel);
int32_t MMVEnableSrtpRecv(MMVHandle channel, const MMVSrtpKey* key);
int32_t MMVDisableSrtpRecv(MMVHandle channel);

int32_t MMVPreOpen(MMVPairHandle* out, MMVPortRequest* request);
int32_t MMVPostClose(MMVPairHandle pair);
int32_t MMVModifyTrans(MMVHandle channel, const MMVTransParams* trans);
int32_t MMVInitTunnel(const char* name, int32_t enable);

int32_t MMVModifyRender(MMVHandle channel, const MMVRenderParams* render, int32_t side);
int32_t MMVGetCaptureCount(int32_t* count);
int32_t MMVGetCaptureCaps(int32_t index, char* name);
int32_t MMVGrabScreen(MMVHandle channel, MMVWindow window, const MMVRect* rect);
int32_t MMVSynScrcam(MMVHandle channel, int32_t on);
int32_t MMVSyncamRegion(MMVHandle channel, const MMVRect* rect);

int32_t MMVGetCodecsCount(int32_t* count);
int32_t MMVGetCodecCaps(int32_t index, MMVCodecCaps* caps);
int32_t MMVBuildFmtp(int32_t payloadType, char* text);
int32_t MMVNegotiateFmtp(const char* codec, char* answer, const char* offer);

int32_t MMVModifyDevice(MMVHandle channel, const MMVDeviceParams* device);
int32_t MMVModifyCodec(MMVHandle channel, const MMVCodecParams* codec, int32_t apply);
int32_t MMVSendKeyFrame(MMVHandle channel);

/* 0: the file is open and takes the side's next picture; 1: a snapshot is pending or held (2 s),
 * or the file failed; 4: no path, a side other than 1 and 2, or a crop outside the picture. */
int32_t MMVSnap(MMVHandle channel, const MMVSnapParams* request);
/* A request starts a recording, null stops it (1: nothing to stop). */
int32_t MMVRecord(MMVHandle channel, const MMVRecordParams* request);
/* The engine id of the voice channel whose sound recordings take (MMAGetChannel gives it). */
int32_t MMVBindAudio(MMVHandle channel, const int32_t* voiceChannel);

#ifdef __cplusplus
}
#endif

#endif
