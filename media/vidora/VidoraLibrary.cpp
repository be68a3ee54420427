// libvidora.so, the play engine library: the engine's folders joined into one shared library that
// exports only the engine's C interfaces (vidora.map). So far those are the codec tables of the
// decoders (FAVC_*, TAAC_*, the TBMA_ lookups, Amr*); the engine and player interfaces join them
// later.
#include "media/vidora/Decoder/TmxCodecTable.h"
#include "media/vidora/codecs/aac/AacCodec.h"

// The library's exports all live in its folders' archives; this reference keeps the linker from
// leaving the codec tables out.
extern "C" __attribute__((visibility("default"), used)) void* const kVidoraExports[] = {
    reinterpret_cast<void*>(&FAVC_Init),      reinterpret_cast<void*>(&FAVC_GetInstance),
    reinterpret_cast<void*>(&FAVC_Close),     reinterpret_cast<void*>(&TAAC_GetInstance),
    reinterpret_cast<void*>(&TAAC_Close),     reinterpret_cast<void*>(&TBMA_GetInstance),
    reinterpret_cast<void*>(&TBMA_Close),     reinterpret_cast<void*>(&AmrInit),
    reinterpret_cast<void*>(&AmrGetInstance), reinterpret_cast<void*>(&AmrClose),
    reinterpret_cast<void*>(&TAAC_Init),
};
