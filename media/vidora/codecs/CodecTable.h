// The codec plug-in interface. A codec's init function (TAAC_Init for AAC) returns a CodecTable of
// seven entry points in a TmxMallocz block; the engine fetches the entries by 32-bit id through
// the one lookup function and releases the table with the one close function. Each of the two is
// exported under three names (TAAC_, TBMA_ and FAVC_), since every table has this form.
#pragma once

#include <cstdint>

extern "C" {

using CodecGetVersionFn = uint32_t (*)();
using CodecCreateFn = void* (*)();
using CodecDestroyFn = void (*)(void* codec);
// (codec, input, input bytes, address of the PCM pointer, address of the PCM byte count) -> input
// bytes consumed; the two outputs are set to null and 0 first.
using CodecDecodeFn = int32_t (*)(void* codec, const uint8_t* data, int32_t length, uint8_t** pcm,
                                  int32_t* pcmLength);
// The result of the last Decode: 0 success, 1..32 a recoverable condition of the input, above 32
// a failure of the call; -1 for a null codec.
using CodecGetLastErrorFn = int32_t (*)(void* codec);
using CodecSetParamFn = void (*)(void* codec, uint32_t id, int32_t value);
using CodecGetParamFn = int32_t (*)(void* codec, uint32_t id);

// The seven entries in slot order.
struct CodecTable
{
    CodecGetVersionFn GetVersion;
    CodecCreateFn Create;
    CodecDestroyFn Destroy;
    CodecDecodeFn Decode;
    CodecGetLastErrorFn GetLastError;
    CodecSetParamFn SetParam;
    CodecGetParamFn GetParam;
};

// The entry of `table` that `id` names (the CODEC_ENTRY_* ids); null for a null table or another
// id. TBMA_GetInstance and FAVC_GetInstance are this same function.
void* TAAC_GetInstance(const CodecTable* table, uint32_t id);
void* TBMA_GetInstance(const CodecTable* table, uint32_t id);
void* FAVC_GetInstance(const CodecTable* table, uint32_t id);
// Releases a table made by any init function (null does nothing); returns null. TBMA_Close and
// FAVC_Close are this same function.
void* TAAC_Close(CodecTable* table);
void* TBMA_Close(CodecTable* table);
void* FAVC_Close(CodecTable* table);

}  // extern "C"

// Entry ids, the keys of the lookup.
constexpr uint32_t CODEC_ENTRY_VERSION = 0x203DC758;
constexpr uint32_t CODEC_ENTRY_CREATE = 0x0D65E65C;
constexpr uint32_t CODEC_ENTRY_DESTROY = 0x0E3DE65C;
constexpr uint32_t CODEC_ENTRY_DECODE = 0x0E3CD64E;
constexpr uint32_t CODEC_ENTRY_LASTERROR = 0x0F71C619;
constexpr uint32_t CODEC_ENTRY_SETPARAM = 0x1D38F34E;
constexpr uint32_t CODEC_ENTRY_GETPARAM = 0x1140F2DE;

// Parameters every audio codec shares (set).
// Most frames (AAC: raw data blocks) one Decode call decodes; default 1.
constexpr uint32_t CODEC_PARAM_MAX_FRAMES = 0x1A357619;
// Scan mode (0 or 1): frames are parsed for the stream information only, no PCM comes out, and the
// frame limit grows instead of ending the call.
constexpr uint32_t CODEC_PARAM_SCAN = 0x1A2DC74F;
// Strict header checks (0 or 1).
constexpr uint32_t CODEC_PARAM_STRICT = 0x1D79C4CD;
// Accepted without effect.
constexpr uint32_t CODEC_PARAM_IGNORED = 0x1374B000;

// Stream information every audio codec shares (get).
constexpr uint32_t CODEC_INFO_OBJECT_TYPE = 0x0B65E000;  // MPEG-4 audio object type, 0 before a header
constexpr uint32_t CODEC_INFO_BITRATE = 0x0C79C2DE;
constexpr uint32_t CODEC_INFO_CHANNELS = 0x0D4987D7;      // channels of the last decoded frame
constexpr uint32_t CODEC_INFO_FRAME_LENGTH = 0x107163D8;  // samples per channel per frame
constexpr uint32_t CODEC_INFO_SAMPLE_RATE = 0x1D41C3DB;   // Hz, 0 before a header

// The kernel-set word of the portable kernels, stored by every codec object that has them (the AAC
// decoder without SSE2, the MPEG audio decoder always).
constexpr uint32_t AAC_KERNEL_SET_PLAIN = 0x22247000;
