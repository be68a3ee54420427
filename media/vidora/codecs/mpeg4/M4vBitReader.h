// The bit reader of the MPEG-4 part 2 / H.263 video decoder: a two-word window over one access
// unit, read most significant bit first, with the byte-alignment and stuffing rules of both
// syntaxes, absolute repositioning, start-code location and the marker searches the picture
// decoders resynchronise with. It never reads a byte at or past the data end: bits past the end
// read as 0 and the callers test for the end with M4vBitsAtEnd.
#pragma once

#include <cstdint>

struct M4vBitReader
{
    uint32_t word = 0;  // the next stream bits, left-aligned; bits beyond the valid ones are 0
    uint32_t next = 0;  // the bits that follow the current word, left-aligned
    const uint8_t* data = nullptr;
    int32_t readPoint = 0;    // byte index of the next bytes to load
    int32_t valid = 0;        // valid bits of the current word (negative after reading past the end)
    int32_t nextValid = 0;    // valid bits of the next word
    int32_t bitCount = 0;     // bits consumed since the start of the data (keeps counting past the end)
    int32_t dataEnd = 0;      // length of the data in bytes; a marker search may lower it once
    int32_t endSearched = 0;  // 1 once a marker search has lowered the data end
};

void M4vBitsInit(M4vBitReader* r, const uint8_t* data, int32_t length);
void M4vBitsReset(M4vBitReader* r);
int M4vBitsFill(M4vBitReader* r);
int M4vBitsAtEnd(const M4vBitReader* r);
int M4vBitsShowAfterStuffing(M4vBitReader* r, int n, uint32_t* value);
int M4vBitsShowAligned(M4vBitReader* r, int n, uint32_t* value);
int M4vBitsSkipStuffing(M4vBitReader* r);
void M4vBitsAlign(M4vBitReader* r);
int M4vBitsCheckStuffing(M4vBitReader* r);
int M4vBitsCheckZeroStuffing(M4vBitReader* r);
int M4vBitsSeek(M4vBitReader* r, int32_t bitPosition);
int M4vBitsNextStartCode(M4vBitReader* r);
int M4vBitsNextShortStartCode(M4vBitReader* r);
int M4vFindResyncMarker(M4vBitReader* r, int markerLength);
int M4vFindSliceStartCode(M4vBitReader* r);
int M4vFindGobStartCode(M4vBitReader* r);
int M4vFindMotionMarker(M4vBitReader* r);
int M4vFindDCMarker(M4vBitReader* r);

// Refills the window as M4vBitsFill does for a window of 0 to 31 valid bits with four or more
// bytes still to load: the window's bits and the next word's, side by side in 64 bits, take one
// whole 32-bit load behind them when together they hold fewer than 32 bits, and are split into
// the two words again.
inline void M4vBitsRefillWhole(M4vBitReader* r)
{
    const int32_t v = r->valid;
    uint64_t window = (uint64_t(r->word) << 32) | (uint64_t(r->next) << (32 - v));
    int32_t held = v + r->nextValid;
    if (held < 32) {
        const uint8_t* p = r->data + r->readPoint;
        const uint32_t loaded = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        r->readPoint += 4;
        window |= uint64_t(loaded) << (32 - held);
        held += 32;
    }
    r->word = uint32_t(window >> 32);
    r->next = uint32_t(window);
    r->valid = 32;
    r->nextValid = held - 32;
}

// Whether M4vBitsRefillWhole may refill the window (not past the end, four bytes to load).
inline bool M4vBitsCanRefillWhole(const M4vBitReader* r)
{
    return r->valid >= 0 && r->dataEnd - r->readPoint >= 4;
}

inline void M4vBitsRefill(M4vBitReader* r)
{
    if (M4vBitsCanRefillWhole(r))
        M4vBitsRefillWhole(r);
    else
        M4vBitsFill(r);
}

// The reads of the hot path, inline: the next n bits (1 to 32) shown or consumed; the window is
// refilled only when it holds fewer than n bits.
inline int M4vBitsShow(M4vBitReader* r, int n, uint32_t* value)
{
    if (r->valid < n)
        M4vBitsRefill(r);
    *value = n >= 32 ? r->word : r->word >> (32 - n);
    return 0;
}

inline int M4vBitsShow32(M4vBitReader* r, uint32_t* value)
{
    return M4vBitsShow(r, 32, value);
}

inline int M4vBitsShow15(M4vBitReader* r, uint32_t* value)
{
    return M4vBitsShow(r, 15, value);
}

inline int M4vBitsShow13(M4vBitReader* r, uint32_t* value)
{
    return M4vBitsShow(r, 13, value);
}

inline uint32_t M4vBitsRead(M4vBitReader* r, int n)
{
    if (n <= 0)
        return 0;
    uint32_t value = 0;
    M4vBitsShow(r, n, &value);
    r->word = n >= 32 ? 0 : r->word << n;
    r->valid -= n;
    r->bitCount += n;
    return value;
}

// Consumes n (1 to 31) bits just shown: the window already holds them, or all there are.
inline void M4vBitsSkipShown(M4vBitReader* r, int n)
{
    r->word <<= n;
    r->valid -= n;
    r->bitCount += n;
}

inline uint32_t M4vBitsRead1(M4vBitReader* r)
{
    return M4vBitsRead(r, 1);
}

inline uint32_t M4vBitsRead32(M4vBitReader* r)
{
    return M4vBitsRead(r, 32);
}

// The next n bits (1 to 32), not consumed.
inline uint32_t M4vBitsPeek(M4vBitReader* r, int n)
{
    uint32_t value = 0;
    M4vBitsShow(r, n, &value);
    return value;
}
