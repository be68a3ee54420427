// Codec operation tables: seven function pointers that a codec's init function returns in a
// zero-filled TmxMallocZero block, and that its close function releases with TmxFree. The AAC, MPEG
// audio and H.264 tables are looked up by 32-bit operation ids, the AMR table by index.
//
// The engine exports FAVC_* (H.264 over libavcodec) and Amr* (AMR-NB over opencore-amrnb). The AAC
// and MPEG audio tables (TAAC_Init, TBMA_Init) come from the engine's own audio decoders; until a
// program registers them with TmxRegisterCodecInit, their wrappers' Open fails and such a track is
// not decoded.
#pragma once

#include <cstdint>

extern "C" {

using TmxCodecInfo = uint32_t (*)();
using TmxCodecCreate = void* (*)();
using TmxCodecDestroy = void (*)(void* instance);
// (instance, input, length, address of output pointer, address of output length) -> input bytes
// consumed (audio) or a positive value when a picture came out (video).
using TmxCodecDecode = int (*)(void* instance, const uint8_t* input, int length, uint8_t** output,
                               int* outputLength);
using TmxCodecStatus = int (*)(void* instance);  // above 32: an error
using TmxCodecSetParam = int (*)(void* instance, uint32_t id, int32_t value);
using TmxCodecGetParam = int32_t (*)(void* instance, uint32_t id);

// The operation ids of the id-ordered tables.
enum TmxCodecOp : uint32_t {
    kTmxOpInfo = 0x203DC758,
    kTmxOpCreate = 0x0D65E65C,
    kTmxOpDestroy = 0x0E3DE65C,
    kTmxOpDecode = 0x0E3CD64E,
    kTmxOpStatus = 0x0F71C619,
    kTmxOpSetParam = 0x1D38F34E,
    kTmxOpGetParam = 0x1140F2DE,
};

using TmxCodecInit = void** (*)();

// The H.264 table: info, create, destroy, decode, status, set-param, get-param.
void** FAVC_Init();
// The entry of `table` for operation `id`; null for a null table or another id.
void* FAVC_GetInstance(void** table, uint32_t id);
void FAVC_Close(void** table);
// The same lookup and release for the AAC and MPEG audio tables.
void* TAAC_GetInstance(void** table, uint32_t id);
void TAAC_Close(void** table);
void* TBMA_GetInstance(void** table, uint32_t id);
void TBMA_Close(void** table);

// The AMR-NB table, by index: 0 info, 1 create, 2 destroy, 3 decode, 4 set-param (0: most frames
// per decode call; 1: non-zero counts frames without decoding), 5 get-param (0 samples per frame,
// 1 sample rate, 2 channels, 3 the frames-per-call setting), 6 status.
void** AmrInit();
void* AmrGetInstance(void** table, int index);
// Frees an engine block (the AMR table among others).
void AmrClose(void* block);

}  // extern "C"

// Which init function makes the table for the AAC (514) and MPEG audio (515) wrappers; null
// (the default) leaves them without a table.
void TmxRegisterCodecInit(uint32_t codec, TmxCodecInit init);
TmxCodecInit TmxRegisteredCodecInit(uint32_t codec);
