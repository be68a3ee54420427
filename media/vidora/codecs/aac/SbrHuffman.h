// Huffman decoding of SBR envelope and noise-floor deltas: twelve codebook slots packed into one
// table of 16-bit multi-level entries, read through a copy of the payload's reader whose 32-bit
// cache is refilled byte by byte.
#pragma once

#include "media/vidora/codecs/aac/SbrHeader.h"

#include <cstdint>

constexpr int SBR_SLOT_COUNT = 12;

// A copy of an SbrBits position with a left-aligned cache. Bits past the payload's end read as
// zero; the sync back marks the payload's reader as overrun when the copy went past it.
struct SbrHuffReader
{
    uint32_t cache;  // the next bits, left-aligned; the bits below `valid` are zero
    int valid;
    int64_t next;  // bit index of the next byte to load (byte aligned)
    const uint8_t* data;
    int64_t end;  // bits
};

// Starts at the position of `bits`.
void SbrHuffBegin(SbrHuffReader* r, const SbrBits& bits);
// Moves `bits` to the copy's position when the copy is ahead of it.
void SbrHuffSync(const SbrHuffReader& r, SbrBits* bits);
int64_t SbrHuffPosition(const SbrHuffReader& r);
// The next n bits (1..24), refilled byte by byte.
uint32_t SbrHuffReadBits(SbrHuffReader* r, int n);

// `count` deltas of codebook slot 0..11.
void SbrHuffmanDecode(int8_t* out, SbrHuffReader* r, int slot, int count);

// The codeword list (SbrCodebookId) a slot decodes.
int SbrSlotCodebook(int slot);
