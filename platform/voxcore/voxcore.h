/* voxcore: the media engine's C interface, voice and video.
 *
 * Every entry point returns a 32-bit result, TS_OK (0) for success. Records are zeroed and filled by
 * the caller, begin with a mask of valid fields where they have one, and are read during the call
 * only. A channel is an integer id handed out by TSVoice_CreateChannel. The same header serves the
 * real engine (library voxcore) and the scripted fake (library voxcore_fake); a program links one.
 *
 * Threads: each running channel is served by the engine's media thread. Send hooks, audio hooks and
 * codec plug-ins are called on that thread only, and never after their unregistering or their
 * channel's stop has returned (both wait for a call in progress). */
#ifndef MIREL_VOXCORE_H
#define MIREL_VOXCORE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes. */
enum {
    TS_OK = 0,
    TS_ERR_FAILED = 1,      /* generic failure */
    TS_ERR_STATE = 2,       /* not initialised, channel not started, ... */
    TS_ERR_ARGUMENT = 3,    /* null pointer, bad selector, index past the last */
    TS_ERR_UNSUPPORTED = 4, /* unknown or unavailable codec, unknown hook point */
    TS_ERR_NOT_FOUND = 5,   /* no such channel, participant, handle or device */
    TS_ERR_IO = 6,          /* file or socket failure, or a file that is not a usable WAV */
    TS_ERR_BUSY = 7         /* already started or registered */
};

#define TS_DEVICE_NAME_SIZE 128

/* ---- Lifecycle ---- */
int32_t TS_Init(void);
/* Stops every channel, player and recorder and releases the devices. `flags` is kept for the
 * callers that pass 1 (audio); it changes nothing. */
int32_t TS_Exit(int32_t flags);
int32_t TS_SetLogPath(const char* folder);
int32_t TS_SetLogLevel(int32_t level); /* 0 to 3 */
int32_t TS_SetSampleTrace(int32_t on);

/* ---- Voice devices, process-wide ---- */
/* Copies the name of device `index` into `name` (TS_DEVICE_NAME_SIZE bytes); fails with
 * TS_ERR_ARGUMENT past the last device, which callers use to count them. */
int32_t TSVoice_EnumInputDevices(int32_t index, char* name);
int32_t TSVoice_EnumOutputDevices(int32_t index, char* name);
int32_t TSVoice_GetInputDevice(char* name);
int32_t TSVoice_SetInputDevice(const char* name);
int32_t TSVoice_GetOutputDevice(char* name);
int32_t TSVoice_SetOutputDevice(const char* name);

/* ---- Voice processing, process-wide ---- */
typedef enum TS_AudioParamSelector {
    ts_apm_system_mic_gain = 0,     /* value: uint16_t, 0..65535 */
    ts_apm_system_speaker_gain = 1, /* value: uint16_t, 0..65535 */
    ts_apm_mic_gain = 2,            /* value: float, 1.0 is unity */
    ts_apm_speaker_gain = 3,        /* value: float, 1.0 is unity */
    ts_apm_mic_mute = 4,            /* value: uint8_t, 0 or 1 */
    ts_apm_speaker_mute = 5,        /* value: uint8_t */
    ts_apm_system_mic_mute = 6,     /* value: uint8_t */
    ts_apm_loopback = 7             /* value: uint8_t: microphone straight to the speaker */
} TS_AudioParamSelector;
/* `value` points to the type the selector names. */
int32_t TSVoice_GetAudioParams(int32_t selector, void* value);
int32_t TSVoice_SetAudioParams(int32_t selector, const void* value);

/* Duplex processing switches; the callers address the bytes at 0, 16 and 19 and the AGC byte. */
typedef struct TS_RealDuplexParams
{
    uint8_t echo_cancel; /* byte 0 */
    uint8_t reserved1[15];
    uint8_t duplex; /* byte 16 */
    uint8_t reserved2[2];
    uint8_t direct_loop; /* byte 19 */
    uint8_t agc;         /* byte 20 */
    uint8_t reserved3[11];
} TS_RealDuplexParams;
int32_t TSVoice_GetRealDuplexParams(TS_RealDuplexParams* params);
int32_t TSVoice_SetRealDuplexParams(const TS_RealDuplexParams* params);

/* Levels of the last 20 ms of microphone and speaker signal, 0..65535. */
int32_t TSVoice_GetMicLevel(uint32_t* level);
int32_t TSVoice_GetSpeakerLevel(uint32_t* level);

/* ---- Voice channels ---- */
enum { TS_PACKET_RTP = 0, TS_PACKET_RTCP = 1 };

/* Called on the engine's media thread with each outgoing packet of a channel on external
 * transport; `kind` is TS_PACKET_RTP or TS_PACKET_RTCP. The bytes are valid during the call. */
typedef int32_t (*TS_SendHook)(void* user, int32_t kind, const uint8_t* data, int32_t length);

enum { TS_TRANSPORT_EXTERNAL = 0, TS_TRANSPORT_ENGINE = 1 };
typedef struct TS_VoiceStartParams
{
    int32_t transport; /* TS_TRANSPORT_EXTERNAL or TS_TRANSPORT_ENGINE */
    TS_SendHook send_hook;
    void* user;
    /* Engine transport only: RTP on the ports given, RTCP on each port + 1. Datagrams from any
     * address but the remote one are dropped. */
    char local_address[64];
    uint16_t local_port;
    char remote_address[64];
    uint16_t remote_port;
} TS_VoiceStartParams;

int32_t TSVoice_CreateChannel(int32_t* channel);
int32_t TSVoice_StartChannel(int32_t channel, const TS_VoiceStartParams* params);
int32_t TSVoice_StopChannel(int32_t channel);
int32_t TSVoice_DeleteChannel(int32_t channel);

/* The codec format record: encoder settings of a channel and the format a plug-in answers. */
enum {
    TS_FMT_NAME = 1 << 0,
    TS_FMT_PAYLOAD_TYPE = 1 << 1,
    TS_FMT_SAMPLE_WIDTH = 1 << 2,
    TS_FMT_SAMPLES = 1 << 3,
    TS_FMT_PARAMETER = 1 << 4,
    TS_FMT_EXTRA = 1 << 5,
    TS_FMT_OPTION = 1 << 9,
    TS_FMT_LAST = 1 << 10
};
typedef struct TS_CodecFormat
{
    uint32_t mask;
    const char* name;     /* engine codec name, e.g. "G.711 uLaw" */
    int32_t payload_type; /* 0..127 */
    int32_t sample_width; /* bytes per sample, 2 */
    int32_t samples;      /* samples per packet (channels) or per frame (plug-ins) */
    int32_t parameter;    /* codec parameter: AMR mode 0..7, G.726 bit rate in kbit/s */
    uint16_t extra16;
    uint8_t extra8;
    uint32_t option_value;
    uint32_t option_mask;
    uint8_t last;
} TS_CodecFormat;
/* Known names: "G.711 uLaw", "G.711 ALaw", "G.729", "GSM AMR NB", "SPIRIT IP-MR Ver2.5" (G.726),
 * and any name a plug-in registered on the channel answers. "iLBC" is refused with
 * TS_ERR_UNSUPPORTED. */
int32_t TSVoice_SetEncoderParams(int32_t channel, const TS_CodecFormat* format);
int32_t TSVoice_GetEncoderParams(int32_t channel, TS_CodecFormat* format);

/* Adaptive rate switching: stored and answered; the engine sends at the set codec rate. */
typedef struct TS_ArsParams
{
    uint8_t enable;
    int32_t mode;
    int32_t rates[3]; /* bit/s */
} TS_ArsParams;
int32_t TSVoice_GetArsParams(int32_t channel, TS_ArsParams* params);
int32_t TSVoice_SetArsParams(int32_t channel, const TS_ArsParams* params);

/* Whether the channel's received sound is mixed into the speaker (on by default). */
int32_t TSVoice_SetMixing(int32_t channel, int32_t on, int32_t flags);

/* ---- Codec plug-ins ----
 * A plug-in is an object with a table of five entries; its encoder and decoder sides are objects
 * whose first member points to their own tables. The engine calls every entry with the object as
 * first argument, on its media thread. */
typedef struct TS_CodecInfo
{
    uint32_t mask; /* bit 0 name, bit 1 kind, bit 2 frame sizes, bit 3 rates */
    const char* name;
    int32_t kind;
    int32_t frame_samples;
    int32_t max_packet_samples;
    int32_t rate_count;
    const int32_t* rates;
} TS_CodecInfo;
typedef struct TS_EncodeArgs
{
    const int16_t* samples;
    int32_t sample_count;
    uint8_t* packet;       /* out: the plug-in's buffer, valid until its next call */
    int32_t packet_length; /* out */
} TS_EncodeArgs;
typedef struct TS_DecodeArgs
{
    const uint8_t* packet;
    int32_t packet_length;
    int16_t* samples;     /* out: the plug-in's buffer */
    int32_t sample_count; /* out */
    int32_t sample_width; /* out: bytes per sample */
} TS_DecodeArgs;
typedef struct TS_CodecPluginTable
{
    int32_t (*reserved)(void* plugin);
    int32_t (*get_encoder)(void* plugin, void** encoder, void** encoder_again);
    int32_t (*get_decoder)(void* plugin, void** decoder, void** decoder_again);
    int32_t (*get_info)(void* plugin, TS_CodecInfo* info);
    int32_t (*get_format)(void* plugin, TS_CodecFormat* format);
} TS_CodecPluginTable;
typedef struct TS_CodecEncoderTable
{
    int32_t (*release)(void* encoder);
    int32_t (*reserved)(void* encoder);
    int32_t (*get_format)(void* encoder, TS_CodecFormat* format);
    int32_t (*set_format)(void* encoder, const TS_CodecFormat* format);
    int32_t (*encode)(void* encoder, TS_EncodeArgs* args);
} TS_CodecEncoderTable;
typedef struct TS_CodecDecoderTable
{
    int32_t (*release)(void* decoder);
    int32_t (*reserved)(void* decoder);
    int32_t (*decode)(void* decoder, TS_DecodeArgs* args);
} TS_CodecDecoderTable;
/* The plug-in's name (its info) becomes a codec name of the channel. Unregistering waits for a call
 * in progress; the object may be destroyed once it returns. */
int32_t TSVoice_RegisterCodec(int32_t channel, const TS_CodecPluginTable* table, void* plugin);
int32_t TSVoice_UnregisterCodec(int32_t channel, const TS_CodecPluginTable* table, void* plugin);

/* ---- DTMF ---- */
enum { TS_DTMF_PARAMS = 4 };
typedef struct TS_DTMFParams
{
    uint8_t inband; /* 1: tones in the sound; 0: RFC 2833 events, payload type 101 */
    int32_t volume; /* event volume, 0..63 dB below the reference (10 by default) */
} TS_DTMFParams;
int32_t TSVoice_GetDTMFParams(int32_t channel, int32_t selector, TS_DTMFParams* params);
int32_t TSVoice_SetDTMFParams(int32_t channel, int32_t selector, const TS_DTMFParams* params);
/* Sends the digits "0"-"9", "*", "#", "A"-"D" in order, each lasting `duration_ms`; other
 * characters fail the call with TS_ERR_ARGUMENT and nothing is sent. */
int32_t TSVoice_PushDTMFString(int32_t channel, const char* digits, int32_t duration_ms);

/* ---- RTCP ---- */
int32_t TSVoice_GetParticipantCount(int32_t channel, int32_t* count);
int32_t TSVoice_EnumParticipants(int32_t channel, int32_t index, uint32_t* ssrc);
typedef struct TS_RTCPReport
{
    uint32_t ssrc;         /* the stream's source the report is about */
    uint8_t fraction_lost; /* lost share of the last interval, in 1/256 */
    int32_t cumulative_lost;
    uint32_t highest_sequence;
    uint32_t jitter;     /* interarrival jitter in 8 kHz timestamp units */
    uint32_t round_trip; /* in 1/65536 s; 0 until known */
    uint32_t packets;    /* sender's packet count (sender reports) */
    uint32_t octets;
} TS_RTCPReport;
/* reports[0]: how we receive the participant's stream (our own measures); reports[1]: how the
 * participant reports receiving ours, with the round trip; reports[2]: the participant's last sender
 * report counts. */
int32_t TS_RTCP_GetParticipantReports(int32_t channel, uint32_t ssrc, TS_RTCPReport reports[3]);

/* ---- Packets in ---- */
/* Hands a received datagram of a channel on external transport to the engine. Malformed packets
 * are dropped and counted; the call copies the bytes and returns at once. */
int32_t TSVoice_PushMediaPacket(int32_t channel, int32_t kind, const uint8_t* data, int32_t length);

/* ---- Audio hooks ---- */
typedef enum TS_AudioHookPoint {
    ts_adhp_audiodevice_input = 1,
    ts_adhp_encoder_input = 6,
    ts_adhp_decoder_output = 7
} TS_AudioHookPoint;
enum { TS_HOOK_SAMPLES = 1 };
enum { TS_SAMPLE_INT16 = 0, TS_SAMPLE_INT32 = 1 };
typedef struct TS_AudioHookData
{
    int32_t kind; /* TS_HOOK_SAMPLES */
    void* user;
    int32_t point;
    int32_t sample_rate; /* 8000 */
    int32_t format;      /* TS_SAMPLE_INT16 */
    int32_t count;
    int16_t* samples; /* may be changed in place */
} TS_AudioHookData;
typedef void (*TS_AudioHook)(TS_AudioHookData* data);
/* One hook per point and channel. `flags` is kept for the callers that pass 2. */
int32_t TSVoice_AudioDataHook_Register(int32_t channel, int32_t point, TS_AudioHook hook, void* user,
                                       int32_t flags);
int32_t TSVoice_AudioDataHook_Unregister(int32_t channel, int32_t point);

/* ---- Sound files ---- */
enum {
    TS_PLAY_FILE = 0x40,   /* file is valid */
    TS_PLAY_TARGET = 0x80, /* channel / to_channel are valid */
    TS_PLAY_REPEAT = 0x100 /* repeat is valid */
};
typedef struct TS_PlaySoundSettings
{
    uint32_t mask;
    const char* file;   /* a WAV file: PCM 8 or 16 bit, mu-law or A-law, mono or stereo, any rate */
    int32_t channel;    /* target channel when to_channel is 1 */
    uint8_t to_channel; /* 1: mixed into the channel's sent sound; 0: played on the output device */
    uint8_t to_device;
    uint8_t repeat; /* 1: start again at the end until stopped */
} TS_PlaySoundSettings;
int32_t TSPlaySound_StartEx(const TS_PlaySoundSettings* settings, int32_t* handle);
int32_t TSPlaySound_Stop(int32_t handle);
/* `playing` becomes 1 while the sound plays. */
int32_t TSPlaySound_IsPlaying(int32_t handle, int32_t* playing);

enum { TS_RECORD_MIC = 0x30000, TS_RECORD_PLAYOUT = 0x3, TS_RECORD_BOTH = 0x30003 };
typedef void (*TS_RecordCallback)(void* user, const int16_t* pcm, int32_t bytes);
typedef struct TS_RecordSoundSettings
{
    int32_t channel;  /* the channel whose sound is recorded; -1 for the devices alone */
    uint32_t source;  /* TS_RECORD_MIC, TS_RECORD_PLAYOUT or TS_RECORD_BOTH */
    const char* file; /* a WAV file to write (16-bit mono 8000 Hz), or null with a callback */
    TS_RecordCallback callback;
    void* user;
} TS_RecordSoundSettings;
int32_t TSRecordSound_StartEx(const TS_RecordSoundSettings* settings, int32_t* handle);
int32_t TSRecordSound_Stop(int32_t handle);
enum { TS_RECORD_PAUSE = 2 };
typedef struct TS_RecordParams
{
    uint32_t mask;
    uint8_t pause;
} TS_RecordParams;
int32_t TSRecordSound_SetParams(int32_t handle, const TS_RecordParams* params);

/* ---- Video ----
 * Capture is process-wide: one capture device feeds the capture render callback (a local preview)
 * and every started video channel. Video channel ids come from their own range, so
 * TSVoice_PushMediaPacket takes received datagrams of voice and video channels alike. Render
 * callbacks, the captured-frame hook and send hooks run on the engine's video threads and never
 * after their unregistering, the capture's stop or their channel's stop has returned. */
enum { TS_VIDEO_DEVICE_NAME_SIZE = 256 };
/* Answered by TSVideo_SetCaptureState when the capture already is in the asked state. */
enum { TS_VIDEO_NO_CHANGE = 27 };

int32_t TSVideo_GetDeviceCount(int32_t* count);
/* Copies the name of capture device `index` (at most `capacity` bytes with the end zero) and its
 * length; TS_ERR_ARGUMENT past the last device. */
int32_t TSVideo_EnumCaptureDevices(int32_t index, char* name, int32_t capacity, int32_t* length);
int32_t TSVideo_SetCaptureDevice(const char* name);
int32_t TSVideo_SetCaptureFrameSize(int32_t width, int32_t height);
int32_t TSVideo_SetCaptureFrameRate(float frames_per_second);
/* 1 starts, 0 stops the capture; stopping waits for a frame in progress. */
int32_t TSVideo_SetCaptureState(int32_t on);

/* A picture handed to a render callback: 24-bit blue-green-red rows, top row first. */
typedef struct TS_VideoFrame
{
    int32_t width;
    int32_t height;
    int32_t reserved;
    uint8_t* pixels; /* valid during the call */
    int32_t stride;  /* bytes per row */
} TS_VideoFrame;
typedef void (*TS_VideoRenderCallback)(void* user, const TS_VideoFrame* frame, int32_t x, int32_t y);
typedef struct TS_VideoRenderParams
{
    int32_t enable; /* 1: call the callback with each picture; 0: no calls */
    void* user;
    TS_VideoRenderCallback callback;
    int32_t reserved1;
    int32_t width; /* the pictures are scaled to this size; 0 keeps the source's */
    int32_t height;
    int32_t x; /* passed through to the callback */
    int32_t y;
} TS_VideoRenderParams;
/* The callback of the captured pictures (preview). Changing or disabling it waits for a call in
 * progress. */
int32_t TSVideo_SetCaptureRender(const TS_VideoRenderParams* params);

/* Called with each outgoing RTP or RTCP packet of a video channel (the bytes are valid during the
 * call); `reserved` is 0. */
typedef int32_t (*TS_VideoSendHook)(void* user, int32_t kind, const uint8_t* data, int32_t length,
                                    int32_t reserved);
enum { TS_VIDEO_SECURITY_NONE = 0, TS_VIDEO_SECURITY_SRTP = 2 };
typedef struct TS_VideoStartParams
{
    int32_t reserved0;
    TS_VideoSendHook send_hook;
    void* user;
    uint8_t external_transport; /* 1: packets go to the send hook (the only transport of video) */
    uint8_t receive_only;       /* 0: the channel sends the captured pictures */
    int32_t security;           /* TS_VIDEO_SECURITY_SRTP: protect with the SRTP parameters set */
} TS_VideoStartParams;

int32_t TSVideo_CreateChannel(int32_t* channel);
int32_t TSVideo_DeleteChannel(int32_t channel);
int32_t TSVideo_StartChannel(int32_t channel, const TS_VideoStartParams* params);
int32_t TSVideo_StopChannel(int32_t channel);
/* 1: the channel sends no pictures (it keeps receiving). */
int32_t TSVideo_SetMute(int32_t channel, int32_t on);
/* The next picture the channel sends is a key (intra) frame. */
int32_t TSVideo_SendKeyFrame(int32_t channel);

/* Video codec names: "SPIRIT H.263" (H.263+, RFC 4629), "SPIRIT H.264" (RFC 6184, single NAL
 * units and FU-A), "SPIRIT MPEG-4" (MPEG-4 part 2, RFC 3016). */
typedef struct TS_VideoEncoderParams
{
    const char* name; /* on Get: the engine's own copy of the name */
    int32_t payload_type;
    int32_t bitrate; /* bit/s */
    float frame_rate;
    int32_t key_interval_ms; /* a key frame at least this often; 0 only on request */
    int32_t width;
    int32_t height;
    int32_t quality_min; /* kept as given (callers pass 0 and 255) */
    int32_t quality_max;
} TS_VideoEncoderParams;
int32_t TSVideo_GetEncoderParams(int32_t channel, TS_VideoEncoderParams* params);
int32_t TSVideo_SetEncoderParams(int32_t channel, const TS_VideoEncoderParams* params);
/* The codec of received packets with payload type `payload_type`. */
int32_t TSVideo_SetDecoderPayload(int32_t channel, const char* name, int32_t payload_type);

/* Decoder settings of stream `index` (0): stored and answered. */
typedef struct TS_VideoDecodeSettings
{
    int32_t options;
    int32_t frame_rate;
} TS_VideoDecodeSettings;
int32_t TSVideo_GetDecodeSettings(int32_t channel, int32_t index, TS_VideoDecodeSettings* settings);
int32_t TSVideo_SetDecodeSettings(int32_t channel, int32_t index, const TS_VideoDecodeSettings* settings);
/* The callback of the channel's decoded pictures, stream `index` (0). */
int32_t TSVideo_SetRenderParams(int32_t channel, int32_t index, const TS_VideoRenderParams* params);

/* Adaptive rate switching of video: stored and answered; the encoder keeps the set rate. */
typedef struct TS_VideoArsParams
{
    uint8_t enable;
    int32_t mode;
    int32_t min_bitrate;
    int32_t max_bitrate;
    int32_t min_frame_rate;
    int32_t max_frame_rate;
    int32_t reserved[2];
} TS_VideoArsParams;
int32_t TSVideo_GetArsParams(int32_t channel, TS_VideoArsParams* params);
int32_t TSVideo_SetArsParams(int32_t channel, const TS_VideoArsParams* params);

/* SRTP with AES-128 counter mode and HMAC-SHA1 with an 80-bit tag. */
typedef struct TS_SRTPParams
{
    int32_t cipher_key_length; /* 16 */
    int32_t auth_key_length;   /* 16 */
    int32_t reserved1;
    int32_t reserved2;
    int32_t auth_tag_bits; /* 80 */
    uint8_t key[30];       /* master key (16 bytes) and master salt (14 bytes) */
} TS_SRTPParams;
/* 1 protects the channel's packets once SRTP parameters are set; 0 sends and takes plain RTP. */
int32_t TSVideo_SetEncryption(int32_t channel, int32_t on);
/* The keys of sending and of receiving; a null record leaves that direction as it is. */
int32_t TSVideo_SetSRTPParams(int32_t channel, const TS_SRTPParams* send, const TS_SRTPParams* receive);

/* The captured-frame hook: each picture a channel is about to encode, as I420 (Y plane, then U and
 * V at half size), which the hook may change in place. */
enum { TS_VIDEO_HOOK_CAPTURED = 1 };
typedef struct TS_VideoHookData
{
    int32_t kind; /* TS_VIDEO_HOOK_CAPTURED */
    void* user;
    int32_t width;
    int32_t height;
    uint8_t* i420;
    int32_t length; /* width * height * 3 / 2 */
} TS_VideoHookData;
typedef void (*TS_VideoHook)(TS_VideoHookData* data);
int32_t TSVideo_VideoDataHook_Register(int32_t channel, int32_t point, TS_VideoHook hook, void* user);
int32_t TSVideo_VideoDataHook_Unregister(int32_t channel, int32_t point);

#ifdef __cplusplus
}
#endif

#endif
