// The ten SBR Huffman codebooks of ISO/IEC 14496-3 (Annex 4.A) as codeword lists, each by value
// from its smallest delta up. The SBR payload parser packs them into its lookup slots; the noise
// floors' frequency codebooks are the envelopes' 3.0 dB ones.
#pragma once

#include "media/vidora/codecs/aac/AacHuffmanCodebooks.h"

enum SbrCodebookId {
    SBR_T_ENV_1_5DB = 0,
    SBR_F_ENV_1_5DB,
    SBR_T_ENV_BAL_1_5DB,
    SBR_F_ENV_BAL_1_5DB,
    SBR_T_ENV_3_0DB,
    SBR_F_ENV_3_0DB,
    SBR_T_ENV_BAL_3_0DB,
    SBR_F_ENV_BAL_3_0DB,
    SBR_T_NOISE_3_0DB,
    SBR_T_NOISE_BAL_3_0DB,
    SBR_CODEBOOK_COUNT
};

struct SbrCodebook
{
    const AacCodeword* codes;  // codes[i] codes the value minValue + i
    int count;
    int minValue;
    int longest;  // the longest codeword, bits
};

extern const SbrCodebook kSbrCodebooks[SBR_CODEBOOK_COUNT];
