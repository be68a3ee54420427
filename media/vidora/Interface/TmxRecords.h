// The records the play engine's layers share: codec and colour-space numbers, the host's
// configuration record, the media and content information a demuxer fills, and the audio format
// and render geometry handed to the output path.
#pragma once

#include <cstddef>
#include <cstdint>

// Codec numbers: the high byte is the media type (1 video, 2 audio), the low byte the codec.
enum TmxCodec : uint32_t {
    kTmxVideoNone = 0x101,
    kTmxVideoH264 = 0x102,
    kTmxVideoMpeg4 = 0x103,
    kTmxVideoH263 = 0x104,
    kTmxVideoUnsupported = 0x1FF,
    kTmxAudioNone = 0x201,
    kTmxAudioAac = 0x202,
    kTmxAudioMpeg = 0x203,
    kTmxAudioAmrNb = 0x204,
    kTmxAudioAmrWb = 0x205,
    kTmxAudioPcm = 0x206,
    kTmxAudioUnsupported = 0x2FF,
};

// Media types of a codec number or a packet type (bits 8-15).
constexpr uint32_t kTmxMediaVideo = 0x100;
constexpr uint32_t kTmxMediaAudio = 0x200;
constexpr uint32_t TmxMediaTypeOf(uint32_t codec)
{
    return codec & 0xFF00;
}

// Colour spaces of the video output.
enum TmxColorSpace : uint32_t {
    kTmxYuvFirst = 0x3001,
    kTmxYuvLast = 0x3006,
    kTmxRgb32 = 0x3101,
    kTmxRgb32Alt = 0x3102,
    kTmxRgbRefused = 0x3103,
    kTmxRgb16 = 0x3104,
    kTmxRgb16Alt = 0x3105,
    kTmxColorUnknown = 0x3FFF,
};

// TmxConfig: the host's configuration, 117 numbered 32-bit fields (callers zero the record
// first). Fields 11, 48 and 50 carry addresses; on a 64-bit system those do not fit 32 bits, so
// the three addresses live in the pointer members behind the numbered fields and the numbered
// slots 11, 48 and 50 stay unused. The record is therefore sizeof(TmxConfig) bytes (496 on
// x86_64, not 468): TmxGetConfigInfo and TmxSetConfigInfo copy sizeof(TmxConfig) bytes.
enum TmxConfigField : int {
    kTmxCfgVideoRender = 0,  // 0 decode only, 1 draw into the window, 2 raise event 26 per frame
    kTmxCfgVideoDecode = 1,  // 0 no video decode engine; other values choose the decoder
    kTmxCfgColorSpace = 2,   // output colour space (TmxColorSpace), 0 = no video renderer
    kTmxCfgPosX = 3,
    kTmxCfgPosY = 4,
    kTmxCfgOutWidth = 5,  // 0: the picture's own size
    kTmxCfgOutHeight = 6,
    kTmxCfgDither = 7,
    kTmxCfgKeepOutSize = 10,  // non-zero: keep fields 5 and 6 when the picture size changes
    kTmxCfgWindow = 11,       // address: TmxConfig::window
    kTmxCfgAudioRender = 44,  // only 1 plays
    kTmxCfgVolume = 45,       // 0-100
    kTmxCfgAudioDecode = 46,
    kTmxCfgEqualiserOn = 47,
    kTmxCfgEqualiser = 48,  // address: TmxConfig::equaliser
    kTmxCfgSpectrumOn = 49,
    kTmxCfgSpectrum = 50,  // address: TmxConfig::spectrum
    kTmxCfgBitrate = 83,   // source read rate in bit/s; 0 is stored as kTmxDefaultBitrate
    kTmxCfgMaxBandwidth = 84,
    kTmxConfigFieldCount = 117,
};

constexpr int32_t kTmxDefaultBitrate = 500000;

struct TmxConfig
{
    int32_t field[kTmxConfigFieldCount];
    void* window;     // field 11: address of the native window handle
    void* equaliser;  // field 48: address of the 44-byte equaliser record
    void* spectrum;   // field 50: address of the spectrum set-up (mode, band count)
};

// Stores `in` into `out` the way the engine keeps a configuration: a zero read rate (field 83)
// becomes kTmxDefaultBitrate.
void TmxStoreConfig(TmxConfig* out, const TmxConfig* in);

// TmxMediaInfo: what a demuxer reports of its stream (12 fields, 48 bytes).
struct TmxMediaInfo
{
    int32_t container;   // 2 MP4/RTP, 3 AAC, 4 MPEG audio, 5 AMR, 7 TMXM, 0 none
    int32_t durationMs;  // 0: no duration (live)
    int32_t audioCodec;  // TmxCodec
    int32_t audioBitrate;
    int32_t sampleRate;  // Hz
    int32_t channels;
    int32_t bitsPerSample;  // 0 is taken as 16
    int32_t videoCodec;     // TmxCodec
    int32_t videoDataRate;  // where the container states it
    int32_t width;
    int32_t height;
    int32_t frameRate;  // where the container states it
};
static_assert(sizeof(TmxMediaInfo) == 48, "TmxMediaInfo is 48 bytes");

// TmxContentInfo: 1536 bytes whose layout belongs to the demuxer that fills them.
constexpr size_t kTmxContentInfoSize = 1536;
struct TmxContentInfo
{
    uint8_t bytes[kTmxContentInfoSize];
};

// TmxAudioFormat: handed to an audio renderer and its output device when they open.
struct TmxAudioFormat
{
    int32_t channels;
    int32_t bitsPerSample;
    int32_t sampleRate;
    int32_t formatTag;  // always kTmxAudioPcm (518)
};

// TmxRenderGeometry: handed to a video renderer and its output device.
struct TmxRenderGeometry
{
    int32_t videoWidth;  // the decoded picture
    int32_t videoHeight;
    int32_t outWidth;
    int32_t outHeight;
    int32_t x;
    int32_t y;
    int32_t dither;
    int32_t colorSpace;
};
