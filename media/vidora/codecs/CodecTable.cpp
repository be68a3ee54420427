/*
 * Maps an entry id to a function pointer in a codec's table and frees such tables. Neither
 * function depends on which codec filled the table, so one body of each serves all three name
 * prefixes through symbol aliases.
 */
#include "media/vidora/codecs/CodecTable.h"

#include "media/vidora/Common/TmxMemory.h"

extern "C" {

void* TAAC_GetInstance(const CodecTable* table, uint32_t id)
{
    if (!table)
        return nullptr;
    switch (id) {
        case CODEC_ENTRY_VERSION:
            return reinterpret_cast<void*>(table->GetVersion);
        case CODEC_ENTRY_CREATE:
            return reinterpret_cast<void*>(table->Create);
        case CODEC_ENTRY_DESTROY:
            return reinterpret_cast<void*>(table->Destroy);
        case CODEC_ENTRY_DECODE:
            return reinterpret_cast<void*>(table->Decode);
        case CODEC_ENTRY_LASTERROR:
            return reinterpret_cast<void*>(table->GetLastError);
        case CODEC_ENTRY_SETPARAM:
            return reinterpret_cast<void*>(table->SetParam);
        case CODEC_ENTRY_GETPARAM:
            return reinterpret_cast<void*>(table->GetParam);
        default:
            return nullptr;
    }
}

void* TAAC_Close(CodecTable* table)
{
    // The address passed is that of the parameter, so the caller's own pointer keeps its old value
    // unless it is assigned the null result.
    TmxFreeSafe(&table);
    return nullptr;
}

// One function each, under the names the other tables' users know.
void* TBMA_GetInstance(const CodecTable* table, uint32_t id) __attribute__((alias("TAAC_GetInstance")));
// An alias names its target by symbol, so the target needs C linkage and a definition in this same
// source file.
void* FAVC_GetInstance(const CodecTable* table, uint32_t id) __attribute__((alias("TAAC_GetInstance")));
void* TBMA_Close(CodecTable* table) __attribute__((alias("TAAC_Close")));
void* FAVC_Close(CodecTable* table) __attribute__((alias("TAAC_Close")));

}  // extern "C"
