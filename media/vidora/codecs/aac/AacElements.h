// The element store of a decoder instance: the records of the syntax elements of raw data blocks,
// kept per element type and element_instance_tag from block to block, so that the tools' states
// (overlap, noise generators, TNS and filter bank records) follow their element.
#pragma once

#include "media/vidora/Common/TmxBits.h"
#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/codecs/aac/AacChannelStream.h"
#include "media/vidora/codecs/aac/AacCodec.h"
#include "media/vidora/codecs/aac/AacProgramConfig.h"

#include <cstdint>

// single_channel_element and lfe_channel_element.
struct AacSingleElement
{
    uint8_t used;
    AacChannelStream stream;
};

// dynamic_range_info of a fill element; parsed and kept, not applied.
struct AacDrcInfo
{
    uint8_t pceTagPresent;
    uint8_t pceInstanceTag;
    uint8_t excludeMaskBits;  // exclude_mask bits read (7 per group, up to 9 groups)
    uint8_t excludeMask[63];
    uint8_t bandsPresent;
    uint8_t interpolationScheme;
    uint8_t bands;  // 1..16
    uint8_t progRefLevel;
    uint8_t bandTop[16];
    uint8_t dynRngSgn[16];
    uint8_t dynRngCtl[16];
};

// Element types by id_syn_ele.
enum AacElementType : uint8_t {
    AAC_ID_SCE = 0,
    AAC_ID_CPE = 1,
    AAC_ID_CCE = 2,
    AAC_ID_LFE = 3,
    AAC_ID_DSE = 4,
    AAC_ID_PCE = 5,
    AAC_ID_FIL = 6,
    AAC_ID_END = 7,
};

struct AacElementStore
{
    AacSingleElement* singles[16];
    AacPairElement* pairs[16];
    AacCouplingElement* couplings[16];
    AacSingleElement* lfes[16];
    AacProgramConfig* programConfigs[16];
    void* sbr[48];  // SBR records by (element type 0..2) x 16 + tag; created by the SBR parser
    AacDrcInfo* drc;
    uint8_t lastElementType;  // 7 (END) at creation
    uint8_t lastElementTag;
};

// Reads element_instance_tag into *tag and claims that slot of `table`, allocating its record on
// first use: 0 with *out set; AAC_BITS_EXHAUSTED when fewer than `minBits` are left before the
// tag, AAC_NO_MEMORY, or AAC_DUPLICATE_TAG for a slot already used in this block.
template <class Record>
int AacClaimSlot(TmxCheckedBits* bits, int minBits, Record* table[16], Record** out, int* tag)
{
    if (bits->BitsLeft() < minBits)
        return AAC_BITS_EXHAUSTED;
    *tag = static_cast<int>(bits->Read(4));
    Record*& slot = table[*tag];
    if (!slot) {
        slot = static_cast<Record*>(TmxMallocz(sizeof(Record)));
        if (!slot)
            return AAC_NO_MEMORY;
    } else if (slot->used) {
        return AAC_DUPLICATE_TAG;
    }
    *out = slot;
    return 0;
}

// A fill element after its id: extension payloads (fill data, data elements, dynamic range
// information into store->drc, SBR payloads, anything else stepped over). 0, 13 for fill bytes
// other than the fill pattern, or a code above 32 (34 when the element runs past its data, 33, 37
// for an SBR payload that follows no SCE, CPE or CCE).
int AacReadFillElement(TmxCheckedBits* bits, AacElementStore* store, AacStreamInfo* info);

// Releases every record of the store and what it owns, then the store.
void AacReleaseElementStore(AacElementStore* store);

// The sampling frequency index nearest to info->sampleRate (the standard's thresholds).
int AacSampleRateIndex(const AacStreamInfo* info);
