#include "media/vidora/Decoder/TmxCodecTable.h"

#include "media/vidora/Common/TmxMemory.h"

#include <atomic>

namespace {

std::atomic<TmxCodecInit> g_aacInit{nullptr};
std::atomic<TmxCodecInit> g_mpegInit{nullptr};

// Positions of the operations in an id-ordered table.
int SlotOf(uint32_t id)
{
    switch (id) {
        case kTmxOpInfo:
            return 0;
        case kTmxOpCreate:
            return 1;
        case kTmxOpDestroy:
            return 2;
        case kTmxOpDecode:
            return 3;
        case kTmxOpStatus:
            return 4;
        case kTmxOpSetParam:
            return 5;
        case kTmxOpGetParam:
            return 6;
        default:
            return -1;
    }
}

}  // namespace

extern "C" {

void* FAVC_GetInstance(void** table, uint32_t id)
{
    const int slot = SlotOf(id);
    return table && slot >= 0 ? table[slot] : nullptr;
}

void FAVC_Close(void** table)
{
    TmxFreeSafe(&table);
}

void* TAAC_GetInstance(void** table, uint32_t id)
{
    return FAVC_GetInstance(table, id);
}
void TAAC_Close(void** table)
{
    FAVC_Close(table);
}
void* TBMA_GetInstance(void** table, uint32_t id)
{
    return FAVC_GetInstance(table, id);
}
void TBMA_Close(void** table)
{
    FAVC_Close(table);
}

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
