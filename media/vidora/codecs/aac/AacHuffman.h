// Huffman decoding of scalefactors and spectra (the codebooks of ISO/IEC 14496-3) with packed
// multi-level lookup tables over a 64-bit cache refilled eight bytes at a time.
//
// A run of codes is read by an AacHuffReader that starts at the position of the block's checked
// reader and is synced back after the run. It never reads outside the block's data: past the end
// it takes zero bytes and counts them, and the sync marks the block's reader as overrun.
#pragma once

#include "media/vidora/Common/TmxBits.h"

#include <cstdint>

struct AacIcsInfo;
struct AacStreamInfo;

struct AacHuffReader
{
    uint64_t cache;  // the next bits, left-aligned
    int valid;       // bits of cache that are stream bits
    int64_t next;    // index of the next byte to load (may pass the end)
    const uint8_t* data;
    int64_t length;  // bytes
};

// Starts at the position of `bits`.
void AacHuffBegin(AacHuffReader* r, const TmxCheckedBits& bits);
// Moves `bits` to the reader's position; past the end of the data that overruns `bits`.
void AacHuffEnd(const AacHuffReader& r, TmxCheckedBits* bits);
// The position in bits from the start of the data.
int64_t AacHuffPosition(const AacHuffReader& r);
// The next n bits (1..24).
uint32_t AacHuffReadBits(AacHuffReader* r, int n);

// The next scalefactor-codebook difference (-60..60).
int AacHuffScalefactor(AacHuffReader* r);
// `count` values (a multiple of 4) of quad codebook 1..4, signs applied.
void AacHuffQuads(int16_t* out, AacHuffReader* r, int codebook, int count);
// `count` values (a multiple of 2) of pair codebook 5..11, signs and escapes applied.
void AacHuffPairs(int count, int16_t* out, AacHuffReader* r, int codebook);

// spectral_data of one channel stream from `bits`. Long windows: band b's values at its offset,
// bands of codebooks 0 and 12 to 15 untouched. EIGHT_SHORT: packed, group by group, the coded
// bands one after another, within a band the group's windows one after another. `codebooks` holds
// the section codebook of each band, group after group (max_sfb entries each).
void AacDecodeSpectrumLong(int16_t* spectrum, TmxCheckedBits* bits, const uint8_t* codebooks,
                           const AacIcsInfo* ics, const AacStreamInfo* info);
void AacDecodeSpectrumShort(int16_t* spectrum, TmxCheckedBits* bits, const uint8_t* codebooks,
                            const AacIcsInfo* ics, const AacStreamInfo* info);

// The packed table of codebook 0 (scalefactor) .. 11: the first-level width, then the levels.
// Entry e: a node when e & 31 is 0 (next level of (e >> 5) & 15 bits at (e >> 9) entries from the
// current level's first entry), else a leaf of e & 31 bits with its value in the upper bits.
const int32_t* AacHuffTable(int codebook);
