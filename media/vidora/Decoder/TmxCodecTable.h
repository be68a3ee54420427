// Codec operation tables: the CodecTable of the plug-in interface (media/vidora/codecs), looked up
// by entry id through the one lookup function, for AAC (TAAC_Init), MPEG audio (TBMA_Init) and
// H.264; the AMR table has the same seven entries in its own order and is fetched by index.
//
// The engine exports FAVC_Init (H.264 over libavcodec), TAAC_Init and TBMA_Init (the engine's AAC
// and MPEG audio decoders) and Amr* (AMR-NB over opencore-amrnb). A program may register another
// init function for the AAC or MPEG audio wrappers with TmxRegisterCodecInit; without one the
// wrappers take TAAC_Init and TBMA_Init.
#pragma once

#include "media/vidora/codecs/CodecTable.h"

#include <cstdint>

using TmxCodecInfo = CodecGetVersionFn;
using TmxCodecCreate = CodecCreateFn;
using TmxCodecDestroy = CodecDestroyFn;
// (instance, input, length, address of output pointer, address of output length) -> input bytes
// consumed (audio) or a positive value when a picture came out (video).
using TmxCodecDecode = CodecDecodeFn;
using TmxCodecStatus = CodecGetLastErrorFn;  // above 32: an error
using TmxCodecSetParam = CodecSetParamFn;
using TmxCodecGetParam = CodecGetParamFn;

using TmxCodecInit = CodecTable* (*)();

extern "C" {

// The H.264 table: info, create, destroy, decode, status, set-param, get-param.
CodecTable* FAVC_Init();

// The AMR-NB table, by index: 0 info, 1 create, 2 destroy, 3 decode, 4 set-param (0: most frames
// per decode call; 1: non-zero counts frames without decoding), 5 get-param (0 samples per frame,
// 1 sample rate, 2 channels, 3 the frames-per-call setting), 6 status.
void** AmrInit();
void* AmrGetInstance(void** table, int index);
// Frees an engine block (the AMR table among others).
void AmrClose(void* block);

}  // extern "C"

// Which init function makes the table for the AAC (514) and MPEG audio (515) wrappers; null
// (the default) leaves them with TAAC_Init and TBMA_Init.
void TmxRegisterCodecInit(uint32_t codec, TmxCodecInit init);
TmxCodecInit TmxRegisteredCodecInit(uint32_t codec);
