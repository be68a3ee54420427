// program_config_element of ISO/IEC 14496-3: read and kept, to stay in step with the bit stream
// and to describe ADIF streams.
#pragma once

#include "media/vidora/Common/TmxBits.h"

#include <cstdint>

struct AacProgramConfig
{
    uint8_t used;  // read in the current header or block
    uint8_t objectType;
    uint8_t samplingFrequencyIndex;
    uint8_t monoMixdownPresent;
    uint8_t monoMixdownElement;
    uint8_t stereoMixdownPresent;
    uint8_t stereoMixdownElement;
    uint8_t matrixMixdownPresent;
    uint8_t matrixMixdownIdx;
    uint8_t pseudoSurround;
    uint8_t numFront, numSide, numBack, numLfe, numAssocData, numValidCc;
    uint8_t front[15][2];  // {is_cpe, element_instance_tag}
    uint8_t side[15][2];
    uint8_t back[15][2];
    uint8_t lfe[3];
    uint8_t assocData[7];
    uint8_t coupling[15][2];  // {cc_element_is_ind_sw, element_instance_tag}
};

// Bits a program config element needs at least, tag included.
constexpr int kAacProgramConfigMinBits = 42;

// Reads the element after its element_instance_tag into `pce` (byte alignment relative to the
// reader's start). Counts the element's fields up to their room; the reader's overrun flag tells
// whether it ran past its data.
void AacReadProgramConfig(TmxCheckedBits* bits, AacProgramConfig* pce);

// Claims the slot of element_instance_tag in `slots` (read from `bits`), allocating its record on
// first use: 0 with *out set, AAC_BITS_EXHAUSTED when fewer than kAacProgramConfigMinBits are left,
// AAC_DUPLICATE_TAG for a slot used since the flags were cleared, AAC_NO_MEMORY.
int AacClaimProgramConfig(TmxCheckedBits* bits, AacProgramConfig* slots[16], AacProgramConfig** out);
