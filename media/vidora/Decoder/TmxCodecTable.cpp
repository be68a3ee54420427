/*
 * Holds the AMR table's bounds-checked lookup and release, and two atomic slots for init functions
 * that replace the built-in AAC and MPEG audio ones.
 */
#include "media/vidora/Decoder/TmxCodecTable.h"

#include "media/vidora/Common/TmxMemory.h"

#include <atomic>

namespace {

std::atomic<TmxCodecInit> g_aacInit{nullptr};
std::atomic<TmxCodecInit> g_mpegInit{nullptr};

}  // namespace

extern "C" {

void* AmrGetInstance(void** table, int index)
{
    return table && index >= 0 && index < 7 ? table[index] : nullptr;
}

void AmrClose(void* block)
{
    if (block)
        TmxFree(&block);
}

}  // extern "C"

// Codes other than 0x202 and 0x203 are ignored; passing null empties a slot again.
void TmxRegisterCodecInit(uint32_t codec, TmxCodecInit init)
{
    if (codec == 0x202)
        g_aacInit = init;
    else if (codec == 0x203)
        g_mpegInit = init;
}

TmxCodecInit TmxRegisteredCodecInit(uint32_t codec)
{
    if (codec == 0x202)
        return g_aacInit.load();
    if (codec == 0x203)
        return g_mpegInit.load();
    return nullptr;
}
