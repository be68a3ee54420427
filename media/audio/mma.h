/* The audio library's C interface: voice channels over the media engine, with the library's own
 * UDP sockets (optionally through the tunnel library), the codec table, DTMF, AMR payload forms and
 * link quality events. Records are the caller's memory, read during the call only. Every export
 * returns one of the MMA_* codes. */
#ifndef MIREL_MMA_H
#define MIREL_MMA_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    MMA_OK = 0,
    MMA_FAILED = 1,
    MMA_BAD_HANDLE = 3,
    MMA_BAD_PARAM = 4,
    MMA_NO_MEMORY = 5,
    MMA_NOT_SUPPORTED = 15
};

enum {
    MMA_FIRST_PACKET = 1,
    MMA_SYSTEM_MIC_GAIN = 3,
    MMA_SYSTEM_SPEAKER_GAIN = 4,
    MMA_PACKET_LOSS = 5,
    MMA_WAVEIN_CHANGED = 6,
    MMA_WAVEOUT_CHANGED = 7,
    MMA_MIC_LEVEL = 9,
    MMA_SPEAKER_LEVEL = 16,
    MMA_NO_PEER_REPORT = 17,
    MMA_NO_MEDIA = 18,
    MMA_LINK_QUALITY = 20,
    MMA_LINK_STATS = 21
};

/* Direction bits of MMAStart and MMAStop. */
enum { MMA_SEND = 0x30000, MMA_RECEIVE = 0x3 };

typedef void* MMAHandle;
/* (channel or null, event, user value, pointer to the event's value or null) */
typedef void (*MMACallback)(MMAHandle channel, int32_t event, int32_t user, void* value);

typedef struct MMAInitParams
{
    const char* logBase; /* folder under which "log/medialog/" is made; null: the library's folder */
} MMAInitParams;

/* Event 21. */
typedef struct MMALinkStats
{
    int32_t lossPercent;
    int32_t delayMs;
    int32_t jitterMs;
} MMALinkStats;

typedef struct MMAOpenParams
{
    int32_t reserved0;
    int32_t inputDevice;  /* index in the engine's enumeration, used when no microphone name is set */
    int32_t outputDevice; /* likewise for the speaker */
    const char* recordPath;
    uint32_t recordFlags;
    const char* codecName; /* SDP encoding name; null counts as empty */
    int32_t payloadType;
    int32_t codecParameter;
    const char* fmtp; /* null counts as empty */
    const char* localAddress;
    const char* remoteAddress;
    int32_t tos; /* 1..63: type of service of the RTP socket (shifted left by 2) */
    uint16_t localPort;
    uint16_t remotePort;
    int32_t packetTime; /* ms; 0 or above 60 means 20 */
    int32_t telephoneEventPayloadType;
    MMACallback callback;
    int32_t user;
} MMAOpenParams;

typedef struct MMACodecCaps
{
    uint8_t mediaKind; /* 2 */
    uint8_t reserved1;
    uint16_t reserved2;
    char media[16]; /* "audio" */
    char name[16];
    char engineName[128];
    int32_t payloadType;
    int32_t rateModes;
    int32_t frameMs;
    int32_t packetMs;
    int32_t maxPacketMs;
    int32_t reserved3;
} MMACodecCaps;

typedef struct MMAPortRequest
{
    const char* localAddress;
    uint16_t port; /* in: the first port to try; out: the chosen even port */
    int32_t range; /* ports to try from the first */
} MMAPortRequest;

int32_t MMAInit(const MMAInitParams* params);
int32_t MMAExit(void);
int32_t MMASetLog(int32_t level);
int32_t MMATraceSample(int32_t on);
int32_t MMASetCallback(MMACallback callback, int32_t user);
int32_t MMASetCharset(int32_t mode);
int32_t MMAGetCharset(int32_t* mode);
int32_t MMASetNetworkType(int32_t type);

int32_t MMAOpen(MMAHandle* out, const MMAOpenParams* params);
int32_t MMAClose(MMAHandle handle);
int32_t MMAStart(MMAHandle handle, int32_t directions);
int32_t MMAStop(MMAHandle handle, int32_t directions);
int32_t MMASetMixing(MMAHandle handle, int32_t on);
int32_t MMAGetChannel(MMAHandle handle, const int32_t** out);
/* `digitRef` points to a pointer to the digit value: its first byte out of band, its first 32-bit
 * word in band. Digits 0..9, 10 '*', 11 '#'. */
int32_t MMATriggerDTMF(MMAHandle handle, const void* const* digitRef, int32_t outOfBand);
int32_t MMAGetNumCodecs(int32_t* out);
int32_t MMAGetCodecCaps(int32_t index, MMACodecCaps* caps);
int32_t MMAGetAllCodecCaps(MMACodecCaps* caps, int32_t count);

/* ---- Devices and volumes ---- */
enum { MMA_DEVICE_INPUT = 0x1, MMA_DEVICE_OUTPUT = 0x10000 };

typedef struct MMADeviceCaps
{
    char name[128]; /* with its end zero */
    uint8_t reserved[12];
    uint32_t direction; /* in: MMA_DEVICE_INPUT or MMA_DEVICE_OUTPUT (input wins when both are set) */
} MMADeviceCaps;

/* Flags of MMADeviceChange. */
enum {
    MMA_CHANGE_INPUT = 0x1,      /* make the input device at inputDevice the engine's */
    MMA_CHANGE_TEST_SOUND = 0x2, /* play soundPath into the channel; without a path stop it */
    MMA_CHANGE_OUTPUT = 0x1000,  /* make the output device at outputDevice the engine's */
    MMA_CHANGE_RECORD = 0x2000   /* record the channel to recordPath; without a path stop */
};
/* recordFlags: bit 0 plays the test sound on the output device instead of into the channel; the
 * record bits are those of MMAOpenParams. */
enum {
    MMA_TEST_SOUND_ON_DEVICE = 0x1,
    MMA_RECORD_BOTH_SIDES = 0xC0000,
    MMA_RECORD_PEER_SIDE = 0x80000,
    MMA_RECORD_LOCAL_SIDE = 0x40000
};
typedef struct MMADeviceChange
{
    uint32_t flags;
    int32_t inputDevice;
    const char* soundPath;
    int32_t outputDevice;
    const char* recordPath;
    uint32_t recordFlags;
} MMADeviceChange;

/* MMAModifyCodec: engine-wide gains and mutes; every member is 32 bits. */
enum {
    MMA_CODEC_SYSTEM_MIC_GAIN = 0x1,
    MMA_CODEC_MIC_GAIN = 0x2,
    MMA_CODEC_SYSTEM_SPEAKER_GAIN = 0x1000,
    MMA_CODEC_SPEAKER_GAIN = 0x2000
};
#define MMA_CODEC_MUTE 0x80000000u /* apply both mute bits */
enum { MMA_MUTE_MIC = 0x1, MMA_MUTE_SPEAKER = 0x10000 };
typedef struct MMACodecSettings
{
    uint32_t flags;
    int32_t reserved1[3];
    int32_t systemMicGain;     /* percent, 0..100 */
    int32_t systemSpeakerGain; /* percent, 0..100 */
    int32_t micGainStep;       /* the engine gain is step + 1.0 */
    int32_t speakerGainStep;
    int32_t reserved2[3];
    uint32_t mute; /* MMA_MUTE_MIC, MMA_MUTE_SPEAKER */
} MMACodecSettings;

int32_t MMAGetNumDevices(int32_t direction, int32_t* out);
int32_t MMAGetDeviceCaps(int32_t index, MMADeviceCaps* caps);
/* Either may be null (that side stays); channels opened later use the names. */
int32_t MMASetDevicesName(const char* microphone, const char* speaker);
int32_t MMAModifyDevice(MMAHandle handle, const MMADeviceChange* change);
int32_t MMASetSpeakerVolume(int32_t device, int32_t percent);
int32_t MMAGetSpeakerVolume(int32_t device, int32_t* out);
int32_t MMASetMicrophoneVolume(int32_t device, int32_t percent);
int32_t MMAGetMicrophoneVolume(int32_t device, int32_t* out);
int32_t MMAModifyCodec(MMAHandle handle, const MMACodecSettings* settings);
int32_t MMASetMicBoostStatu(int32_t device, int32_t on);
int32_t MMAGetMicBoostStatu(int32_t device, int32_t* out);
int32_t MMASetMicAGCStatu(int32_t on);
int32_t MMAGetMicAGCStatu(int32_t* out);
/* The microphone heard on the speaker; of `params` only the callback and user value are read. */
int32_t MMALoopStart(const MMAOpenParams* params);
int32_t MMALoopStop(void);

/* ---- Sound files ---- */
/* Record modes: both sides, the peer's side (the channel's playout), the local side (the
 * microphone). Any other non-zero mode records both. */
enum { MMA_RECORD_BOTH = 0x30003, MMA_RECORD_PEER = 0x3, MMA_RECORD_LOCAL = 0x30000 };

typedef struct MMARecordRequest
{
    const char* path; /* ".wav" or ".mp3", in any case */
    int32_t mode;
} MMARecordRequest;

typedef struct MMAPlayFileParams
{
    int32_t outputDevice;
    const char* path;
    int32_t repeat; /* above 1: the sound starts again at its end until stopped */
} MMAPlayFileParams;

int32_t MMARecordStart(MMAHandle handle, const MMARecordRequest* request);
int32_t MMARecordStop(MMAHandle handle);
int32_t MMARecordPause(MMAHandle handle, int32_t pause);
int32_t MMARecordWavfileStart(MMAHandle handle, const char* path, int32_t mode);
int32_t MMARecordWavfileStop(MMAHandle handle);
int32_t MMARecordWavfilePause(MMAHandle handle, int32_t pause);
/* The microphone alone into a file; a null path stops. */
int32_t MMARecordFile(int32_t inputDevice, const char* path, int32_t extra1, int32_t extra2);
/* The ring sound: *handleRef 0 starts `play`, else stops that sound and sets *handleRef to 0. */
int32_t MMAPlayFile(int32_t* handleRef, const MMAPlayFileParams* play);
int32_t MMAPlayWavfileStart(const char* path, int32_t* out);
int32_t MMAPlayWavfileStop(int32_t handle);
int32_t MMAPlayWavfileIsPlaying(int32_t handle, int32_t* out);

int32_t MMAInitTunnel(const char* name, int32_t enable);
int32_t MMAPreOpen(void* context, MMAPortRequest* ports);
int32_t MMAPostClose(void* value);

/* Offered for callers that expect them; they do nothing. */
int32_t MMAGetTransCaps(void);
int32_t MMAModifyTrans(MMAHandle handle, const void* params);
int32_t MMABuildFmtp(void);
int32_t MMANegotiateFmtp(void);
int32_t MMAGetErrorText(void);
int32_t MMASendRtcpApp(int32_t a, int32_t b);
int32_t MMAGetRecycleStatus(MMAHandle handle);
int32_t MMASetRecycleStatus(int32_t value);
int32_t MMAEnableSrtpSend(void);
int32_t MMADisableSrtpSend(void);
int32_t MMAEnableSrtpRecv(void);
int32_t MMADisableSrtpRecv(void);

#ifdef __cplusplus
}
#endif

#endif
