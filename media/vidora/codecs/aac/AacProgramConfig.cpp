/*
 * Parses a program config element into an AacProgramConfig and gives callers a way to claim a slot
 * for one. The element counts come first, then the optional mixdown fields, and only then the
 * lists those counts size, so the reads must stay in stream order. A byte-aligned comment closes
 * the element and is skipped, not kept.
 */
#include "media/vidora/codecs/aac/AacProgramConfig.h"

#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/codecs/aac/AacCodec.h"
#include "media/vidora/codecs/aac/AacElements.h"

namespace {

// Each entry takes five bits, a flag and a 4-bit number, so a count of 2 consumes 10 bits and a
// count of 0 none.
void ReadPairs(TmxCheckedBits* bits, uint8_t (*entries)[2], int count)
{
    for (int i = 0; i < count; ++i) {
        entries[i][0] = static_cast<uint8_t>(bits->Read(1));
        entries[i][1] = static_cast<uint8_t>(bits->Read(4));
    }
}

void ReadTags(TmxCheckedBits* bits, uint8_t* tags, int count)
{
    for (int i = 0; i < count; ++i)
        tags[i] = static_cast<uint8_t>(bits->Read(4));
}

}  // namespace

void AacReadProgramConfig(TmxCheckedBits* bits, AacProgramConfig* pce)
{
    pce->objectType = static_cast<uint8_t>(bits->Read(2));
    pce->samplingFrequencyIndex = static_cast<uint8_t>(bits->Read(4));
    pce->numFront = static_cast<uint8_t>(bits->Read(4));
    pce->numSide = static_cast<uint8_t>(bits->Read(4));
    pce->numBack = static_cast<uint8_t>(bits->Read(4));
    pce->numLfe = static_cast<uint8_t>(bits->Read(2));
    pce->numAssocData = static_cast<uint8_t>(bits->Read(3));
    pce->numValidCc = static_cast<uint8_t>(bits->Read(4));
    pce->monoMixdownPresent = static_cast<uint8_t>(bits->Read(1));
    // With the flag at 0 the stream carries no element number, and the field keeps its earlier
    // value.
    if (pce->monoMixdownPresent)
        pce->monoMixdownElement = static_cast<uint8_t>(bits->Read(4));
    pce->stereoMixdownPresent = static_cast<uint8_t>(bits->Read(1));
    if (pce->stereoMixdownPresent)
        pce->stereoMixdownElement = static_cast<uint8_t>(bits->Read(4));
    pce->matrixMixdownPresent = static_cast<uint8_t>(bits->Read(1));
    if (pce->matrixMixdownPresent) {
        pce->matrixMixdownIdx = static_cast<uint8_t>(bits->Read(2));
        pce->pseudoSurround = static_cast<uint8_t>(bits->Read(1));
    }
    // The 4-bit counts reach 15, the room of each list; LFE (2 bits) and data (3 bits) as well.
    ReadPairs(bits, pce->front, pce->numFront);
    ReadPairs(bits, pce->side, pce->numSide);
    ReadPairs(bits, pce->back, pce->numBack);
    ReadTags(bits, pce->lfe, pce->numLfe);
    ReadTags(bits, pce->assocData, pce->numAssocData);
    ReadPairs(bits, pce->coupling, pce->numValidCc);
    // The comment length starts on a byte boundary; without this step padding bits would be read
    // as part of it.
    bits->Align();
    const uint32_t commentBytes = bits->Read(8);
    // At most 255 bytes, 2040 bits, are passed over.
    bits->Skip(int64_t(commentBytes) * 8);
    pce->used = 1;
}

// The tag that AacClaimSlot reports is dropped here; callers get the slot through out and the
// result code.
int AacClaimProgramConfig(TmxCheckedBits* bits, AacProgramConfig* slots[16], AacProgramConfig** out)
{
    int tag = 0;
    return AacClaimSlot(bits, kAacProgramConfigMinBits, slots, out, &tag);
}
