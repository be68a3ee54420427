// The Huffman codebooks of ISO/IEC 14496-3 as codeword lists: entry 0 the scalefactor codebook,
// entries 1 to 11 the spectral codebooks of those numbers.
#pragma once

#include <cstdint>

struct AacCodeword
{
    uint8_t length;  // bits
    uint32_t code;   // the codeword in its low `length` bits
};

struct AacCodebook
{
    const AacCodeword* codes;  // by codebook index
    int count;
};

extern const AacCodebook kAacCodebooks[12];
